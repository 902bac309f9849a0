// "area": a colour wash over what lies beneath, its transparency running from the top row
// to the bottom row. Lists, trees and the text control use one as their hover band.
#pragma once

#include <windows.h>

#include "kit/ControlBase.h"
#include "kit/ControlFactoryRecord.h"

class CArea : public CControlBase {
 protected:
  int m_beginTransparency;  // percent at the top row: 0 opaque, 100 invisible
  int m_endTransparency;    // percent toward the bottom row
  COLORREF m_color = RGB(255, 255, 255);

 public:
  // The form the control registry uses: white at half transparency.
  CArea(HWND host, CDuiObject* parent);
  // The form the list controls use for their hover band: invisible until they set it,
  // and never hit by the mouse.
  CArea(HWND host, CDuiObject* parent, UINT id, CRect rc);
  ~CArea() override = default;

  static LPCWSTR GetFactoryTag() { return L"area"; }

  // Attributes
  int GetBeginTransparency() const { return m_beginTransparency; }
  int GetEndTransparency() const { return m_endTransparency; }
  COLORREF GetColor() const { return m_color; }

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;

 private:
  static const kit::AttributeRow<CArea> kAttributes[];
};
