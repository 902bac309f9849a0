// "rect": the control's rectangle filled with one ARGB colour, blended over what lies
// beneath by the colour's alpha.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include "kit/ControlFactoryRecord.h"
#include "kit/controls/ColorShape.h"

class CRectangle : public CColorShape {
 public:
  // The form the control registry uses.
  CRectangle(HWND host, CDuiObject* parent);
  // The form for rectangles that code builds: no id of its own (-1), visible, never hit by
  // the mouse.
  CRectangle(HWND host, CDuiObject* parent, CRect rc, Gdiplus::ARGB color);
  ~CRectangle() override = default;

  static LPCWSTR GetFactoryTag() { return L"rect"; }

  // Attributes
  Gdiplus::ARGB GetFillColor() const { return m_color; }

  // Overridables
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
};

// The look the filled rectangles share: color over the background, (0, 0) to size.
void FillRectangleLook(CDC* cache, CSize size, Gdiplus::ARGB color);
