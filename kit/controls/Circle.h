// "circle": a smoothed filled ellipse in one ARGB colour. Its look is one pixel wider and
// taller than the control, so the smoothed right and bottom edges are not cut.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include "kit/ControlFactoryRecord.h"
#include "kit/controls/ColorShape.h"

class CCircle : public CColorShape {
 public:
  // The form the control registry uses.
  CCircle(HWND host, CDuiObject* parent);
  // The form for circles that code builds; never hit by the mouse.
  CCircle(HWND host, CDuiObject* parent, UINT id, CRect rc, Gdiplus::ARGB color, BOOL visible);
  ~CCircle() override = default;

  static LPCWSTR GetFactoryTag() { return L"circle"; }

  // Attributes
  // Repaints the look when the control shows.
  using CColorShape::SetColor;

  // Overridables
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
};
