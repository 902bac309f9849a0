// "chkbtn": a check box. A click, Space while it has the focus, or its shortcut key turns
// the flag over; only the click reports an event.
#pragma once

#include <windows.h>

#include "kit/ControlFactoryRecord.h"
#include "kit/controls/CheckControlBase.h"

class CCheckButton : public CCheckControlBase {
 public:
  // The form the control registry uses.
  CCheckButton(HWND host, CDuiObject* parent);
  CCheckButton(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title, BOOL visible,
               BOOL disabled);
  ~CCheckButton() override = default;

  static LPCWSTR GetFactoryTag() { return L"chkbtn"; }

  // Operations
  // Stores the value as given and shows the resting look; nothing while disabled. No
  // event. Returns the flag as it now stands.
  BOOL SetChecked(BOOL checked);

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }

 protected:
  BOOL ApplyChecked(BOOL checked) override { return SetChecked(checked); }
  void CheckByClick() override { m_checked = !m_checked; }
  void CheckByKey() override { SetChecked(!m_checked); }
};
