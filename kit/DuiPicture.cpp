#include "kit/DuiPicture.h"

#include <shlwapi.h>

#include <algorithm>

#include "kit/DrawUtils.h"

namespace {

// Compared exactly: "Frame" or "MID" are not modes.
const kit::AttributeWord kModeWords[] = {
    {L"normal", PICTURE_NORMAL}, {L"tile", PICTURE_TILE}, {L"extrude", PICTURE_EXTRUDE},
    {L"frame", PICTURE_FRAME},   {L"mid", PICTURE_MID},
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

// The picture is the whole image: one frame, whatever count a base class starts with.
CDuiPicture::CDuiPicture(HWND host, CDuiObject* parent) : CControlBaseFont(host, parent) {
  m_frameCount = 1;
}

CDuiPicture::CDuiPicture(HWND host, CDuiObject* parent, CRect rc)
    : CControlBaseFont(host, parent, 903, rc, CString(), TRUE, FALSE, TRUE, CString(), 12, 0) {
  m_frameCount = 1;
}

// ---------------------------------------------------------------------------------------
// Operations

void CDuiPicture::RedrawRefreshed() {
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, TRUE, this);
}

BOOL CDuiPicture::SetFrameMode(int frameSize) {
  if (m_drawMode == PICTURE_FRAME && m_frameSize == frameSize) return FALSE;
  m_drawMode = PICTURE_FRAME;
  m_frameSize = frameSize;
  RedrawRefreshed();
  return TRUE;
}

BOOL CDuiPicture::SetMidMode(int leftWidth, int topHeight, int rightWidth, int bottomHeight) {
  m_leftWidth = leftWidth;
  m_topHeight = topHeight;
  m_rightWidth = rightWidth;
  m_bottomHeight = bottomHeight;
  m_drawMode = PICTURE_MID;
  RedrawRefreshed();
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Overridables

BOOL CDuiPicture::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
}

// The border and size attributes always answer 1: they are read once, while loading.
const kit::AttributeRow<CDuiPicture> CDuiPicture::kAttributes[] = {
    {L"framesize", kit::IntField<&CDuiPicture::m_frameSize, kit::kAnswerOne>{}},
    {L"width-lt", kit::IntField<&CDuiPicture::m_leftWidth, kit::kAnswerOne>{}},
    {L"height-lt", kit::IntField<&CDuiPicture::m_topHeight, kit::kAnswerOne>{}},
    {L"width-rb", kit::IntField<&CDuiPicture::m_rightWidth, kit::kAnswerOne>{}},
    {L"height-rb", kit::IntField<&CDuiPicture::m_bottomHeight, kit::kAnswerOne>{}},
    {L"mode", kit::WordField<&CDuiPicture::m_drawMode, kModeWords, kit::kAnswerZero>{}},
};

HRESULT CDuiPicture::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CControlBaseFont>(*this, kAttributes, name, value, loading);
}

void CDuiPicture::DrawContent(CDC* pDC, CRect rcUpdate) {
  if (HasClearCentre()) {
    DrawBorderOnly(pDC, rcUpdate);
    return;
  }
  if (BeginImageRefresh(pDC)) {
    Gdiplus::Graphics graphics(GetImageCacheDC()->GetSafeHdc());
    DrawByMode(graphics, CRect(0, 0, m_bounds.Width(), m_bounds.Height()));
  }
  PresentImageFrame(pDC);
}

BOOL CDuiPicture::HasClearCentre() const {
  Gdiplus::Image* image = m_image.image.get();
  const int fw = m_image.width;
  const int ih = m_image.height;
  if (m_drawMode == PICTURE_FRAME) {
    return IsClearImagePart(image, m_frameSize, m_frameSize, fw - 2 * m_frameSize, ih - 2 * m_frameSize) ? TRUE
                                                                                                       : FALSE;
  }
  if (m_drawMode == PICTURE_MID) {
    return IsClearImagePart(image, m_leftWidth, m_topHeight, fw - m_leftWidth - m_rightWidth,
                            ih - m_topHeight - m_bottomHeight)
               ? TRUE
               : FALSE;
  }
  return FALSE;
}

// A border around nothing (a window's frame) is drawn where it shows, straight into the
// target: a picture of the whole area would hold mostly the background again. Drawing is
// held to the update, where the background has just been laid, so the border's soft
// pixels are blended once.
void CDuiPicture::DrawBorderOnly(CDC* pDC, CRect rcUpdate) {
  CRect shown;
  if (pDC == nullptr || !shown.IntersectRect(m_bounds, rcUpdate)) return;
  Gdiplus::Graphics graphics(pDC->GetSafeHdc());
  graphics.SetClip(Gdiplus::Rect(shown.left, shown.top, shown.Width(), shown.Height()));
  DrawByMode(graphics, m_bounds);
}

// Only the first frame of the strip is ever drawn (fw wide), into area (the whole cache,
// or the control's place in the target). Without an image only the background shows.
void CDuiPicture::DrawByMode(Gdiplus::Graphics& graphics, CRect area) {
  const int width = area.Width();
  const int height = area.Height();
  Gdiplus::Image* image = m_image.image.get();
  const int fw = m_image.width;
  const int ih = m_image.height;
  if (image == nullptr || fw <= 0 || ih <= 0) return;

  switch (m_drawMode) {
    case PICTURE_NORMAL: {
      int x = (width - fw) / 2;
      if (m_align == ALIGN_LEFT) x = 0;
      if (m_align == ALIGN_RIGHT) x = width - fw;
      int y = (height - ih) / 2;
      if (m_valign == VALIGN_TOP) y = 0;
      if (m_valign == VALIGN_BOTTOM) y = height - ih;
      graphics.DrawImage(image, Gdiplus::Rect(area.left + x, area.top + y, fw, ih), 0, 0, fw, ih, Gdiplus::UnitPixel);
      break;
    }
    case PICTURE_TILE:
      // Tiles at the right and bottom edges are cut from the image's top-left part, not
      // scaled.
      for (int i = 0; i <= width / fw; ++i) {
        for (int j = 0; j <= height / ih; ++j) {
          const int restWidth = width - i * fw;
          const int restHeight = height - j * ih;
          if (restWidth < 0 || restHeight < 0) continue;
          const int tileWidth = std::min(restWidth, fw);
          const int tileHeight = std::min(restHeight, ih);
          if (tileWidth == 0 || tileHeight == 0) continue;
          graphics.DrawImage(image, Gdiplus::Rect(area.left + i * fw, area.top + j * ih, tileWidth, tileHeight), 0,
                             0, tileWidth, tileHeight, Gdiplus::UnitPixel);
        }
      }
      break;
    case PICTURE_EXTRUDE:
      graphics.DrawImage(image, Gdiplus::Rect(area.left, area.top, width, height), 0, 0, fw, ih, Gdiplus::UnitPixel);
      break;
    case PICTURE_FRAME:
      DrawNineGridImage(m_frameSize, area, &graphics, image, 0, 0, fw, ih);
      break;
    case PICTURE_MID:
      DrawNineGridImageWithBorders(area, m_leftWidth, m_topHeight, &graphics, image, 0, fw, ih, m_rightWidth,
                                   m_bottomHeight);
      break;
    default:
      break;
  }
}
