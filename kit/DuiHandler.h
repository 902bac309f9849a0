// The base of the application's event handlers. An application derives its handler from
// it, overrides the notifications it cares about and attaches it to a dialog or control;
// the kit then owns it and calls it on the UI thread for the events that reach it.
//
// The kit never calls the three notifications directly but through DeliverObjectReady,
// DeliverDuiMessage and DeliverTimerEvent, which keep an exception thrown by the
// application's code from leaving the handler: it is logged at LOGSEV_ERROR instead.
#pragma once

#include <windows.h>

#include <memory>

#include "kit/LivenessRef.h"
#include "platform/CString.h"

class CControlBase;
class CDuiObject;

class CDuiHandler {
 protected:
  // The dialog or control served, not owned. A handler outlives the dialogs the kit
  // deletes, so it forgets the object when the object goes: its lookups then find nothing.
  DuiObjectRef m_object;
  // Lives exactly as long as the handler; what holds the handler watches it (DuiHandlerRef).
  std::shared_ptr<int> m_aliveToken = std::make_shared<int>(0);

 public:
  CDuiHandler() = default;
  virtual ~CDuiHandler() = default;
  CDuiHandler(const CDuiHandler&) = delete;
  CDuiHandler& operator=(const CDuiHandler&) = delete;

  // Attributes
  CDuiObject* GetAttachedObject() const { return m_object.Get(); }
  void AttachObject(CDuiObject* object);
  DuiHandlerRef GetRef() { return DuiHandlerRef(this, m_aliveToken); }

  // Operations on the controls under the attached object, found by the kit's lookups.
  CControlBase* FindControlById(UINT id);
  CControlBase* FindControlByName(CString name);
  // Shows or hides the named control and has its parent repaint the area it covers.
  void ShowControl(CString name, BOOL bShow);
  void SetControlDisabled(CString name, BOOL bDisable);
  // Only controls that have a title (text-and-image controls) take or give one.
  void SetControlTitle(CString name, CString title);
  CString GetControlTitle(CString name);

  // The kit's entry points into the handler: each calls its notification and answers 0
  // (or nothing) when the application's code throws.
  void DeliverObjectReady();
  LRESULT DeliverDuiMessage(UINT uID, const CString& name, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void DeliverTimerEvent(UINT timerId, const CString& timerName);

  // Overridables
  // The attached dialog has built its controls.
  virtual void OnObjectReady() {}
  // A control event (uMsg a ControlEvent code) or a message of the kit's own (reserved ids).
  virtual LRESULT OnDuiMessage(UINT uID, CString name, UINT uMsg, WPARAM wParam, LPARAM lParam);
  // A named timer of the main dialog fired.
  virtual void OnTimerEvent(UINT timerId, CString timerName) { (void)timerId, (void)timerName; }
};
