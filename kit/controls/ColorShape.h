// The filled shapes ("rect", "rectvorsel", "circle") share one ARGB colour, set by the
// "color" attribute, and answer only their own tag.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include "kit/ControlBase.h"

class CColorShape : public CControlBase {
 protected:
  // Alpha 254 by default: a nearly opaque white that lets 1/255 of the background through.
  Gdiplus::ARGB m_color = 0xFEFFFFFF;

 public:
  CColorShape(HWND host, CDuiObject* parent) : CControlBase(host, parent) {}
  // Shapes that code builds are never hit by the mouse.
  CColorShape(HWND host, CDuiObject* parent, UINT id, CRect rc, Gdiplus::ARGB color, BOOL visible)
      : CControlBase(host, parent, id, rc, visible, FALSE, FALSE), m_color(color) {}
  ~CColorShape() override = default;

  // Attributes
  Gdiplus::ARGB GetColor() const { return m_color; }

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;

 protected:
  // Repaints the look when the control shows.
  void SetColor(Gdiplus::ARGB color);

 private:
  static const kit::AttributeRow<CColorShape> kAttributes[];
};
