// "buttonvorsel": the kit's push button under a class and tag of its own, reporting every
// mouse move over it and acting on the press rather than on the click. Everything else
// (looks, attributes, keys, the hover animation) is the push button's own code.
#pragma once

#include <windows.h>

#include "kit/ControlFactoryRecord.h"
#include "kit/DuiButton.h"

class CDuiButtonVorsel : public CDuiButton {
 public:
  // The form the control registry uses.
  CDuiButtonVorsel(HWND host, CDuiObject* parent) : CDuiButton(host, parent) {}
  CDuiButtonVorsel(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title = CString(), BOOL visible = TRUE,
                   BOOL disabled = FALSE)
      : CDuiButton(host, parent, id, rc, title, visible, disabled) {}
  ~CDuiButtonVorsel() override = default;

  static LPCWSTR GetFactoryTag() { return L"buttonvorsel"; }

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override {
    return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
  }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  // EVENT_HOVER for every move inside while enabled, then the push button's hover logic.
  BOOL HandleMouseMove(UINT flags, CPoint point) override;
  // EVENT_PRESS without the pressed look, so the release reports no click.
  BOOL HandleLeftButtonDown(UINT flags, CPoint point) override;
};
