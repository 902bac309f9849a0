#include "kit/controls/Rectangle.h"

#include <cwchar>

#include "kit/ColorText.h"

void FillRectangleLook(CDC* cache, CSize size, Gdiplus::ARGB color) {
  Gdiplus::Graphics graphics(cache->GetSafeHdc());
  Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
  graphics.FillRectangle(&brush, 0, 0, size.cx, size.cy);
}

CRectangle::CRectangle(HWND host, CDuiObject* parent) : CControlBase(host, parent) {}

CRectangle::CRectangle(HWND host, CDuiObject* parent, CRect rc, Gdiplus::ARGB color)
    : CControlBase(host, parent, static_cast<UINT>(-1), rc, TRUE, FALSE, FALSE), m_color(color) {}

BOOL CRectangle::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
}

HRESULT CRectangle::ApplyAttribute(CString name, CString value, BOOL loading) {
  HRESULT result = CControlBase::ApplyAttribute(name, value, loading);
  if (result != E_FAIL) return result;
  if (name == L"color") {
    ParseColorText(value, m_color, m_color);
    return 1;
  }
  return E_FAIL;
}

void CRectangle::DrawContent(CDC* pDC, CRect) {
  if (BeginImageRefresh(pDC)) FillRectangleLook(GetImageCacheDC(), m_bounds.Size(), m_color);
  PresentImageFrame(pDC);
}
