/*
 * Paints the rectvorsel control the same way as the rect control: the shared fill goes into the
 * image cache when a refresh begins, and then the cached frame is presented.
 */
#include "kit/controls/RectangleVorsel.h"

#include "kit/controls/Rectangle.h"

CRectangleVorsel::CRectangleVorsel(HWND host, CDuiObject* parent) : CColorShape(host, parent) {}

CRectangleVorsel::CRectangleVorsel(HWND host, CDuiObject* parent, UINT id, CRect rc, Gdiplus::ARGB color,
                                   BOOL visible)
    : CColorShape(host, parent, id, rc, color, visible) {}

void CRectangleVorsel::DrawContent(CDC* pDC, CRect) {
  if (BeginImageRefresh(pDC)) FillRectangleLook(GetImageCacheDC(), m_bounds.Size(), m_color);
  PresentImageFrame(pDC);
}
