// "circle": a smoothed filled ellipse in one ARGB colour. Its look is one pixel wider and
// taller than the control, so the smoothed right and bottom edges are not cut.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include "kit/ControlBase.h"
#include "kit/ControlFactoryRecord.h"

class CCircle : public CControlBase {
 protected:
  Gdiplus::ARGB m_color = 0xFEFFFFFF;

 public:
  // The form the control registry uses.
  CCircle(HWND host, CDuiObject* parent);
  // The form for circles that code builds; never hit by the mouse.
  CCircle(HWND host, CDuiObject* parent, UINT id, CRect rc, Gdiplus::ARGB color, BOOL visible);
  ~CCircle() override = default;

  static LPCWSTR GetFactoryTag() { return L"circle"; }
  static CControlBase* CreateIfTag(LPCWSTR tag, HWND host, CDuiObject* parent) {
    return CreateControlIfTag<CCircle>(tag, host, parent);
  }

  // Attributes
  Gdiplus::ARGB GetColor() const { return m_color; }
  // Repaints the look when the control shows.
  void SetColor(Gdiplus::ARGB color);

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
};
