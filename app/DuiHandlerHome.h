// A second event handler of the application, kept for dialogs that want one: it logs the
// events it receives and answers none of them. The application attaches it nowhere.
#pragma once

#include <windows.h>

#include "kit/DuiHandler.h"
#include "platform/CString.h"

class CDuiHandlerHome : public CDuiHandler {
 protected:
  // Reserved; 0 after construction and otherwise unused.
  DWORD m_reserved1 = 0;
  DWORD m_reserved2 = 0;

 public:
  static const wchar_t kClassName[];  // "CDuiHandlerHome", for the log

  // Construction
  CDuiHandlerHome() = default;
  ~CDuiHandlerHome() override = default;

  // Attributes
  DWORD GetReserved1() const { return m_reserved1; }
  DWORD GetReserved2() const { return m_reserved2; }

  // Overridables
  void OnObjectReady() override {}
  // Logs every event but EVENT_HOVER at DEBUG; always 0.
  LRESULT OnDuiMessage(UINT uID, CString name, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnTimerEvent(UINT timerId, CString timerName) override { (void)timerId, (void)timerName; }
};
