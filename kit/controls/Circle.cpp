/*
 * Paints a filled ellipse through an image cache. When the cache is stale or missing, it copies
 * the background under the control into the cache and fills a smoothed ellipse over it. Then it
 * copies the cache to the target.
 */
#include "kit/controls/Circle.h"

CCircle::CCircle(HWND host, CDuiObject* parent) : CColorShape(host, parent) {}

CCircle::CCircle(HWND host, CDuiObject* parent, UINT id, CRect rc, Gdiplus::ARGB color, BOOL visible)
    : CColorShape(host, parent, id, rc, color, visible) {}

void CCircle::DrawContent(CDC* pDC, CRect) {
  // The cache is one pixel larger each way than the bounds; for example, a control 20 wide becomes
  // 21 columns, so the anti-aliased right and bottom edges are not cut.
  const int width = m_bounds.Width() + 1;
  const int height = m_bounds.Height() + 1;
  if (pDC == nullptr || m_bounds.Width() <= 0 || m_bounds.Height() <= 0) return;
  if (!m_imageCurrent || GetImageCacheDC() == nullptr) {
    PrepareImageCache(width, height, pDC);
    CDC* cache = GetImageCacheDC();
    if (cache == nullptr) return;
    // The background is copied in first so the smoothed edge pixels blend with what lies under the
    // control.
    cache->BitBlt(0, 0, width, height, pDC, m_bounds.left, m_bounds.top, SRCCOPY);
    Gdiplus::Graphics graphics(cache->GetSafeHdc());
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    Gdiplus::SolidBrush brush{Gdiplus::Color(m_color)};
    graphics.FillEllipse(&brush, 0, 0, m_bounds.Width(), m_bounds.Height());
  }
  CDC* cache = GetImageCacheDC();
  if (cache != nullptr) pDC->BitBlt(m_bounds.left, m_bounds.top, width, height, cache, 0, 0, SRCCOPY);
}
