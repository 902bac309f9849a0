// "tabctrlvorsel": the custom tab control. It is the tab control of CTabCtrlBase with its
// own tag, "tabxml" files rooted at "tabctrlvorsel", and "show-icon-num" on its tabs:
// while a tab that names another tab this way is current, the vertical strip shows the
// named tab's entry in the selected look, and the current tab takes over that entry's
// rectangle until the next layout.
#pragma once

#include "kit/lists/TabCtrlBase.h"

class CDuiTabCtrlVorsel : public CTabCtrlBase {
 public:
  // The form the control registry uses.
  CDuiTabCtrlVorsel(HWND host, CDuiObject* parent) : CTabCtrlBase(host, parent) {}
  // The form for tab controls that code builds itself.
  CDuiTabCtrlVorsel(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title = CString(),
                    BOOL visible = TRUE, BOOL disabled = FALSE, BOOL response = TRUE)
      : CTabCtrlBase(host, parent, id, rc, title, visible, disabled, response) {}
  ~CDuiTabCtrlVorsel() override = default;

  static LPCWSTR GetFactoryTag() { return L"tabctrlvorsel"; }

  // Operations
  using CTabCtrlBase::InsertTabWithImageFile;
  // The file form with the new tab's show-icon-num.
  BOOL InsertTabWithImageFile(int frameCount, int id, CString name, CString title, CString action, CString file,
                              CDuiPanel* page, BOOL outlink, int width, int showIconNum);

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }

 protected:
  LPCWSTR GetTabXmlRootTag() const override { return GetFactoryTag(); }
  int ReadShowIconNum(XmlNodeHandle element) const override;
  void BeforeCurrentEntryComposed() override;
};
