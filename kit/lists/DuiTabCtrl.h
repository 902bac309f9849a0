// "tabctrl": the tab control. Everything it does is CTabCtrlBase's; this class gives it
// its tag and the root element of its "tabxml" files.
#pragma once

#include "kit/lists/TabCtrlBase.h"

class CDuiTabCtrl : public CTabCtrlBase {
 public:
  // The form the control registry uses.
  CDuiTabCtrl(HWND host, CDuiObject* parent) : CTabCtrlBase(host, parent) {}
  // The form for tab controls that code builds itself.
  CDuiTabCtrl(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title = CString(), BOOL visible = TRUE,
              BOOL disabled = FALSE, BOOL response = TRUE)
      : CTabCtrlBase(host, parent, id, rc, title, visible, disabled, response) {}
  ~CDuiTabCtrl() override = default;

  static LPCWSTR GetFactoryTag() { return L"tabctrl"; }

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }

 protected:
  LPCWSTR GetTabXmlRootTag() const override { return GetFactoryTag(); }
};
