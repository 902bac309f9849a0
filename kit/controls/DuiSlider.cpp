#include "kit/controls/DuiSlider.h"

#include <algorithm>

#include "kit/ControlEvent.h"
#include "kit/DrawUtils.h"
#include "kit/controls/TextPainter.h"
#include "platform/WideFormat.h"

namespace {

const int kLookCount = 4;       // cached looks, one per thumb look
const int kOwnImageBorder = 2;  // pixels of each frame of the control's own strip kept unscaled
const INT kTextFormatFlags = Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces;

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

CDuiSlider::CDuiSlider(HWND host, CDuiObject* parent) : CControlBaseFont(host, parent) {
  InitDefaults();
  SetValue(0);
}

CDuiSlider::CDuiSlider(HWND host, CDuiObject* parent, UINT id, CRect rc, int value, BOOL visible, BOOL disabled)
    : CControlBaseFont(host, parent, id, rc, CString(), visible, disabled, TRUE, CString(), 12, 0) {
  InitDefaults();
  SetValue(value);
}

// The control's own image holds two frames: the track and the filled part.
void CDuiSlider::InitDefaults() {
  m_align = ALIGN_CENTER;
  m_valign = VALIGN_MIDDLE;
  m_frameCount = 2;
}

// ---------------------------------------------------------------------------------------
// Attributes

int CDuiSlider::GetFillWidth() const {
  const long long width = m_bounds.Width();
  if (m_maxValue <= 0 || width <= 0) return 0;
  // In 64 bits: a value from XML may be far above the maximum.
  return static_cast<int>(std::clamp(width * m_value / m_maxValue, 0LL, width));
}

// Centred on the value's place, kept inside the control. With a maximum of 0 or less the
// thumb stays at the start.
int CDuiSlider::GetThumbOffset() const {
  const long long width = m_bounds.Width();
  if (m_maxValue <= 0) return 0;
  long long x = width * m_value / m_maxValue - m_thumbWidth / 2;
  if (x <= 0) x = 0;
  if (x >= width - m_thumbWidth) x = width - m_thumbWidth;
  return static_cast<int>(x);
}

CString CDuiSlider::GetDisplayText() const {
  const std::wstring text = platform::FormatWide(L"%s%d%s", static_cast<LPCWSTR>(m_title), m_value,
                                                 m_maxValue == 100 ? L"%" : L"");
  return CString(text.c_str());
}

// ---------------------------------------------------------------------------------------
// Operations

void CDuiSlider::RedrawLook(BOOL refreshImage) {
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, refreshImage, this);
}

void CDuiSlider::PlaceThumb() {
  const int x = m_bounds.left + GetThumbOffset();
  m_thumbRect = CRect(x, m_bounds.top, x + m_thumbWidth, m_bounds.top + m_thumbHeight);
}

int CDuiSlider::SetValue(int value) {
  if (m_disable || value < 0) return m_value;
  if (value > m_maxValue) value = m_maxValue;
  if (value < 0 || value == m_value) return m_value;
  m_value = value;
  PlaceThumb();
  RedrawLook(TRUE);
  return m_value;
}

int CDuiSlider::SetValueFromPoint(int x) {
  const long long width = m_bounds.Width();
  if (width <= 0 || m_maxValue <= 0) return m_value;
  const long long v = std::clamp(static_cast<long long>(m_maxValue) * (x - m_bounds.left) / width, 0LL,
                                 static_cast<long long>(m_maxValue));
  if (v == m_value) return m_value;
  m_value = static_cast<int>(v);
  PlaceThumb();
  RedrawLook(TRUE);
  // The handler may take the slider away: the value is not read back afterwards.
  const int reported = m_value;
  ReportToParent(EVENT_VALUE_CHANGED, static_cast<WPARAM>(reported), 0);
  return reported;
}

// ---------------------------------------------------------------------------------------
// Overridables

const kit::AttributeRow<CDuiSlider> CDuiSlider::kAttributes[] = {
    {L"value", kit::IntField<&CDuiSlider::m_value, kit::kAnswerOne>{}},
    {L"max-value", kit::IntField<&CDuiSlider::m_maxValue, kit::kAnswerOne>{}},
    {L"img-back", kit::ImageField<&CDuiSlider::m_backImage>{}},
    {L"img-fore", kit::ImageField<&CDuiSlider::m_foreImage>{}},
    {L"img-thumb", kit::ImageField<&CDuiSlider::m_thumbImage, kLookCount>{}},
    {L"slider-height", kit::IntField<&CDuiSlider::m_sliderHeight, kit::kAnswerOne>{}},
    {L"thumb-width", kit::IntField<&CDuiSlider::m_thumbWidth, kit::kAnswerOne>{}},
    {L"thumb-height", kit::IntField<&CDuiSlider::m_thumbHeight, kit::kAnswerOne>{}},
    {L"thumb-top", kit::IntField<&CDuiSlider::m_thumbTop, kit::kAnswerOne>{}},
    {L"head-len", kit::IntField<&CDuiSlider::m_headLength, kit::kAnswerOne>{}},
    {L"crtext", kit::ColorField<&CDuiSlider::m_textColor, kit::kAnswerOne>{}},
    {L"show-text", kit::FlagField<&CDuiSlider::m_showText, kit::kAnswerZero>{}},
};

HRESULT CDuiSlider::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CControlBaseFont>(*this, kAttributes, name, value, loading);
}

// "pos" comes last in an element, so the sizes left at 0 come from the images and
// attributes given with it.
void CDuiSlider::ApplyBounds(CRect rc) {
  CControlBaseFont::ApplyBounds(rc);
  if (m_sliderHeight == 0) m_sliderHeight = m_bounds.Height() - m_thumbTop;
  if (m_thumbWidth == 0) m_thumbWidth = m_thumbImage.width;
  if (m_thumbHeight == 0) m_thumbHeight = m_thumbImage.height;
  PlaceThumb();
}

BOOL CDuiSlider::HandleMouseMove(UINT, CPoint point) {
  const int previousState = m_thumbState;
  const BOOL previousInside = m_mouseInside;
  if (!m_disable) {
    if (m_thumbState == SLIDER_THUMB_DRAGGED) {
      SetValueFromPoint(point.x);
      return TRUE;
    }
    if (!m_pressedInside) {
      m_mouseInside = m_bounds.PtInRect(point);
      m_thumbState = (m_mouseInside && m_thumbRect.PtInRect(point)) ? SLIDER_THUMB_HOVER : SLIDER_THUMB_NORMAL;
    }
  }
  if (m_thumbState == previousState && m_mouseInside == previousInside && m_imageCurrent) return FALSE;
  SetImageCurrent(FALSE);
  RedrawLook(FALSE);
  return TRUE;
}

// A press on the thumb starts a drag; a press on the track jumps there without one.
BOOL CDuiSlider::HandleLeftButtonDown(UINT, CPoint point) {
  const int previousState = m_thumbState;
  if (!m_disable) {
    if (m_thumbRect.PtInRect(point)) m_thumbState = SLIDER_THUMB_DRAGGED;
    SetValueFromPoint(point.x);
  }
  if (m_thumbState == previousState) return FALSE;
  RedrawLook(FALSE);
  return TRUE;
}

BOOL CDuiSlider::HandleLeftButtonUp(UINT, CPoint point) {
  const int previousState = m_thumbState;
  if (!m_disable) m_thumbState = m_thumbRect.PtInRect(point) ? SLIDER_THUMB_HOVER : SLIDER_THUMB_NORMAL;
  if (m_thumbState == previousState) return FALSE;
  RedrawLook(FALSE);
  return TRUE;
}

// All four looks are cached side by side; the thumb state picks the one shown.
void CDuiSlider::DrawContent(CDC* pDC, CRect) {
  const int width = m_bounds.Width();
  const int height = m_bounds.Height();
  if (BeginImageRefresh(pDC, kLookCount)) {
    CDC* cache = GetImageCacheDC();
    {
      Gdiplus::Graphics graphics(cache->GetSafeHdc());
      const int thumbX = GetThumbOffset();
      for (int i = 0; i < kLookCount; ++i) {
        DrawTrack(graphics, i * width, width);
        if (Gdiplus::Image* thumb = m_thumbImage.image.get()) {
          graphics.DrawImage(thumb, Gdiplus::Rect(i * width + thumbX, 0, m_thumbWidth, m_thumbHeight),
                             i * m_thumbImage.width, 0, m_thumbImage.width, m_thumbImage.height, Gdiplus::UnitPixel);
        }
      }
    }
    if (m_showText) {
      TextPainter painter(cache, m_fontFace, m_fontSize, m_fontStyle);
      painter.SetAlignment(m_align, m_valign);
      painter.SetFormatFlags(kTextFormatFlags);
      const CString text = GetDisplayText();
      for (int i = 0; i < kLookCount; ++i) painter.Draw(text, ToRectF(i * width, 0, width, height), m_textColor);
    }
  }
  PresentImageFrame(pDC, m_thumbState);
}

// With a fore image the back and fore images are drawn; else the control's own
// two-frame strip. An empty fill draws nothing of the filled part.
void CDuiSlider::DrawTrack(Gdiplus::Graphics& graphics, int left, int width) {
  const int top = m_thumbTop;
  const int bottom = m_thumbTop + m_sliderHeight;
  const int fill = GetFillWidth();
  if (Gdiplus::Image* fore = m_foreImage.image.get()) {
    if (Gdiplus::Image* back = m_backImage.image.get()) {
      DrawNineGridImageWithBorders(CRect(left, top, left + width, bottom), m_headLength, 0, &graphics, back, 0,
                                   m_backImage.width, m_backImage.height, m_headLength, 0);
    }
    if (fill > 0) {
      DrawNineGridImageWithBorders(CRect(left, top, left + fill, bottom), m_headLength, 0, &graphics, fore, 0,
                                   m_foreImage.width, m_foreImage.height, m_headLength, 0);
    }
    return;
  }
  Gdiplus::Image* strip = m_image.image.get();
  if (strip == nullptr) return;
  const int fw = m_image.width;
  const int ih = m_image.height;
  DrawNineGridImage(kOwnImageBorder, CRect(left, top, left + width, bottom), &graphics, strip, 0, 0, fw, ih);
  if (fill > 0) DrawNineGridImage(kOwnImageBorder, CRect(left, top, left + fill, bottom), &graphics, strip, fw, 0, fw, ih);
}
