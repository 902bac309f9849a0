// "textbtn": the whole control is a button whose title changes colour on hover and press.
// With "sub-show" off it draws nothing but still takes the mouse.
#pragma once

#include <windows.h>

#include "kit/ControlFactoryRecord.h"
#include "kit/controls/TextButtonBase.h"

class CTextButton : public CTextButtonBase {
 public:
  // The form the control registry uses.
  CTextButton(HWND host, CDuiObject* parent);
  CTextButton(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title, Gdiplus::ARGB textColor,
              Gdiplus::ARGB hoverColor, Gdiplus::ARGB pressedColor, Gdiplus::ARGB disabledColor,
              BOOL visible, BOOL disabled);
  ~CTextButton() override = default;

  static LPCWSTR GetFactoryTag() { return L"textbtn"; }

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  void SetDisabledFlag(BOOL disable) override { ApplyDisabledLook(disable); }
};
