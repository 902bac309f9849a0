/*
 * Fills the control's cached image with its one colour through GDI+ when a refresh begins, then
 * presents the cached frame. The fill is shared with the other filled rectangle control.
 */
#include "kit/controls/Rectangle.h"

void FillRectangleLook(CDC* cache, CSize size, Gdiplus::ARGB color) {
  Gdiplus::Graphics graphics(cache->GetSafeHdc());
  // A SolidBrush blends by the colour's alpha over what the cache already holds.
  Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
  graphics.FillRectangle(&brush, 0, 0, size.cx, size.cy);
}

CRectangle::CRectangle(HWND host, CDuiObject* parent) : CColorShape(host, parent) {}

CRectangle::CRectangle(HWND host, CDuiObject* parent, CRect rc, Gdiplus::ARGB color)
    : CColorShape(host, parent, static_cast<UINT>(-1), rc, color, TRUE) {}

void CRectangle::DrawContent(CDC* pDC, CRect) {
  if (BeginImageRefresh(pDC)) FillRectangleLook(GetImageCacheDC(), m_bounds.Size(), m_color);
  PresentImageFrame(pDC);
}
