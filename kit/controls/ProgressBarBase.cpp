#include "kit/controls/ProgressBarBase.h"

#include <shlwapi.h>

#include <algorithm>

#include "kit/DrawUtils.h"
#include "kit/controls/TextPainter.h"
#include "platform/WideFormat.h"

namespace {

const int kOwnImageBorder = 2;  // pixels of each frame of the control's own strip kept unscaled
// No clipping, trailing spaces measured.
const INT kTextFormatFlags = Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces;

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

CProgressBarBase::CProgressBarBase(HWND host, CDuiObject* parent) : CControlBaseFont(host, parent) {
  InitDefaults();
  SetValue(0);
}

CProgressBarBase::CProgressBarBase(HWND host, CDuiObject* parent, UINT id, CRect rc, int value, BOOL visible,
                                   BOOL disabled)
    : CControlBaseFont(host, parent, id, rc, CString(), visible, disabled, TRUE, CString(), 12, 0) {
  InitDefaults();
  SetValue(value);
}

// The control's own image holds two frames: the track and the filled part.
void CProgressBarBase::InitDefaults() {
  m_align = ALIGN_CENTER;
  m_valign = VALIGN_MIDDLE;
  m_frameCount = 2;
}

// ---------------------------------------------------------------------------------------
// Attributes

int CProgressBarBase::GetFillWidth() const {
  if (m_maxValue <= 0) return 0;
  const long long width = m_bounds.Width();
  if (width <= 0) return 0;
  // In 64 bits: a value from XML may be far above the maximum.
  const long long fill = width * m_value / m_maxValue;
  return static_cast<int>(std::clamp(fill, 0LL, width));
}

CString CProgressBarBase::GetDisplayText() const {
  const std::wstring text = platform::FormatWide(L"%s%d%s", static_cast<LPCWSTR>(m_title), m_value,
                                                 m_maxValue == 100 ? L"%" : L"");
  return CString(text.c_str());
}

// ---------------------------------------------------------------------------------------
// Operations

void CProgressBarBase::RedrawRefreshed() {
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, TRUE, this);
}

int CProgressBarBase::SetValue(int value) {
  if (m_disable || value < 0) return m_value;
  if (value > m_maxValue) value = m_maxValue;
  // A maximum below 0 would make the clamped value negative: ignored like any negative.
  if (value < 0 || value == m_value) return m_value;
  m_value = value;
  RedrawRefreshed();
  return m_value;
}

BOOL CProgressBarBase::SetRunning(BOOL running) {
  if (m_disable) return m_running;
  running = running ? TRUE : FALSE;
  const BOOL changed = running != m_running;
  m_running = running;
  if (changed) RedrawRefreshed();
  return m_running;
}

// ---------------------------------------------------------------------------------------
// Overridables

const kit::AttributeRow<CProgressBarBase> CProgressBarBase::kAttributes[] = {
    {L"value", kit::IntField<&CProgressBarBase::m_value, kit::kAnswerOne>{}},
    {L"max-value", kit::IntField<&CProgressBarBase::m_maxValue, kit::kAnswerOne>{}},
    {L"timer-count", kit::IntField<&CProgressBarBase::m_ticksPerStep, kit::kAnswerOne>{}},
    {L"run", &CProgressBarBase::ApplyRun},
    {L"img-back", kit::ImageField<&CProgressBarBase::m_backImage>{}},
    {L"img-fore", kit::ImageField<&CProgressBarBase::m_foreImage>{}},
    {L"head-len", kit::IntField<&CProgressBarBase::m_headLength, kit::kAnswerOne>{}},
    {L"crtext", kit::ColorField<&CProgressBarBase::m_textColor, kit::kAnswerOne>{}},
    {L"show-text", kit::FlagField<&CProgressBarBase::m_showText, kit::kAnswerZero>{}},
};

HRESULT CProgressBarBase::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CControlBaseFont>(*this, kAttributes, name, value, loading);
}

// Only the exact word "true" starts the animation.
HRESULT CProgressBarBase::ApplyRun(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  SetRunning(value == L"true" ? TRUE : FALSE);
  return HandledResult(loading);
}

// "Reached or passed": a bar whose value came from XML above its maximum wraps as well.
BOOL CProgressBarBase::HandleTimerTick() {
  if (!m_running || !m_show) return FALSE;
  if (++m_tickCount < m_ticksPerStep) return FALSE;
  m_tickCount = 0;
  ++m_value;
  if (m_value >= m_maxValue) m_value = 0;
  if (m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, TRUE, this);
  return TRUE;
}

void CProgressBarBase::DrawContent(CDC* pDC, CRect) {
  if (BeginImageRefresh(pDC)) {
    const int width = m_bounds.Width();
    const int height = m_bounds.Height();
    CDC* cache = GetImageCacheDC();
    {
      Gdiplus::Graphics graphics(cache->GetSafeHdc());
      DrawTrack(graphics, width, height, GetFillWidth());
    }
    if (m_showText) {
      TextPainter painter(cache, m_fontFace, m_fontSize, m_fontStyle);
      painter.SetAlignment(m_align, m_valign);
      painter.SetFormatFlags(kTextFormatFlags);
      painter.Draw(GetDisplayText(), ToRectF(0, 0, width, height), m_textColor);
    }
  }
  PresentImageFrame(pDC);
}

void CProgressBarBase::DrawTrack(Gdiplus::Graphics& graphics, int width, int height, int fillWidth) {
  DrawTrackImages(graphics, width, height, fillWidth);
}

void CProgressBarBase::DrawStretchedImage(Gdiplus::Graphics& graphics, const ImageSlot& slot, int width,
                                          int height) {
  if (slot.image == nullptr || width <= 0) return;
  DrawNineGridImageWithBorders(CRect(0, 0, width, height), m_headLength, 0, &graphics, slot.image.get(), 0,
                               slot.width, slot.height, m_headLength, 0);
}

// With a fore image the back and fore images are drawn (a back image alone is not); else
// the control's own two-frame strip. An empty fill draws nothing of the filled part.
void CProgressBarBase::DrawTrackImages(Gdiplus::Graphics& graphics, int width, int height, int fillWidth) {
  if (m_foreImage.image != nullptr) {
    DrawStretchedImage(graphics, m_backImage, width, height);
    if (fillWidth > 0) DrawStretchedImage(graphics, m_foreImage, fillWidth, height);
    return;
  }
  Gdiplus::Image* strip = m_image.image.get();
  if (strip == nullptr) return;
  const int fw = m_image.width;
  const int ih = m_image.height;
  DrawNineGridImage(kOwnImageBorder, CRect(0, 0, width, height), &graphics, strip, 0, 0, fw, ih);
  if (fillWidth > 0) DrawNineGridImage(kOwnImageBorder, CRect(0, 0, fillWidth, height), &graphics, strip, fw, 0, fw, ih);
}
