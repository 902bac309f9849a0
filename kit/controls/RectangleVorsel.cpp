#include "kit/controls/RectangleVorsel.h"

#include <cwchar>

#include "kit/ColorText.h"
#include "kit/controls/Rectangle.h"

CRectangleVorsel::CRectangleVorsel(HWND host, CDuiObject* parent) : CControlBase(host, parent) {}

CRectangleVorsel::CRectangleVorsel(HWND host, CDuiObject* parent, UINT id, CRect rc,
                                   Gdiplus::ARGB color, BOOL visible)
    : CControlBase(host, parent, id, rc, visible, FALSE, FALSE), m_color(color) {}

void CRectangleVorsel::SetColor(Gdiplus::ARGB color) {
  m_color = color;
  RequestRedraw(TRUE, FALSE);
}

BOOL CRectangleVorsel::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
}

HRESULT CRectangleVorsel::ApplyAttribute(CString name, CString value, BOOL loading) {
  HRESULT result = CControlBase::ApplyAttribute(name, value, loading);
  if (result != E_FAIL) return result;
  if (name == L"color") {
    ParseColorText(value, m_color, m_color);
    return 1;
  }
  return E_FAIL;
}

void CRectangleVorsel::DrawContent(CDC* pDC, CRect) {
  if (BeginImageRefresh(pDC)) FillRectangleLook(GetImageCacheDC(), m_bounds.Size(), m_color);
  PresentImageFrame(pDC);
}
