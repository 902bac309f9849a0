// "rectvorsel": the filled rectangle under a class and tag of its own, whose colour code
// may change while it shows.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include "kit/ControlBase.h"
#include "kit/ControlFactoryRecord.h"

class CRectangleVorsel : public CControlBase {
 protected:
  Gdiplus::ARGB m_color = 0xFEFFFFFF;

 public:
  // The form the control registry uses.
  CRectangleVorsel(HWND host, CDuiObject* parent);
  // The form for rectangles that code builds; never hit by the mouse.
  CRectangleVorsel(HWND host, CDuiObject* parent, UINT id, CRect rc, Gdiplus::ARGB color,
                   BOOL visible);
  ~CRectangleVorsel() override = default;

  static LPCWSTR GetFactoryTag() { return L"rectvorsel"; }
  static CControlBase* CreateIfTag(LPCWSTR tag, HWND host, CDuiObject* parent) {
    return CreateControlIfTag<CRectangleVorsel>(tag, host, parent);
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
