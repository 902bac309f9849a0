// "rectvorsel": the filled rectangle under a class and tag of its own, whose colour code
// may change while it shows.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include "kit/ControlFactoryRecord.h"
#include "kit/controls/ColorShape.h"

class CRectangleVorsel : public CColorShape {
 public:
  // The form the control registry uses.
  CRectangleVorsel(HWND host, CDuiObject* parent);
  // The form for rectangles that code builds; never hit by the mouse.
  CRectangleVorsel(HWND host, CDuiObject* parent, UINT id, CRect rc, Gdiplus::ARGB color, BOOL visible);
  ~CRectangleVorsel() override = default;

  static LPCWSTR GetFactoryTag() { return L"rectvorsel"; }

  // Attributes
  // Repaints the look when the control shows.
  using CColorShape::SetColor;

  // Overridables
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
};
