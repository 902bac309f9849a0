// "rect": the control's rectangle filled with one ARGB colour, blended over what lies
// beneath by the colour's alpha.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include "kit/ControlBase.h"
#include "kit/ControlFactoryRecord.h"

class CRectangle : public CControlBase {
 protected:
  // Alpha 254 by default: a nearly opaque white that lets 1/255 of the background through.
  Gdiplus::ARGB m_color = 0xFEFFFFFF;

 public:
  // The form the control registry uses.
  CRectangle(HWND host, CDuiObject* parent);
  // The form for rectangles that code builds: no id of its own (-1), visible, never hit by
  // the mouse.
  CRectangle(HWND host, CDuiObject* parent, CRect rc, Gdiplus::ARGB color);
  ~CRectangle() override = default;

  static LPCWSTR GetFactoryTag() { return L"rect"; }
  static CControlBase* CreateIfTag(LPCWSTR tag, HWND host, CDuiObject* parent) {
    return CreateControlIfTag<CRectangle>(tag, host, parent);
  }

  // Attributes
  Gdiplus::ARGB GetFillColor() const { return m_color; }

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
};

// The look the filled rectangles share: color over the background, (0, 0) to size.
void FillRectangleLook(CDC* cache, CSize size, Gdiplus::ARGB color);
