#include "kit/controls/DuiAnimateImage.h"

#include <cstdlib>

#include "kit/ComposedLooks.h"
#include "kit/DrawUtils.h"
#include "kit/IntText.h"

// ---------------------------------------------------------------------------------------
// Construction

CDuiAnimateImage::CDuiAnimateImage(HWND host, CDuiObject* parent) : CControlBaseFont(host, parent) {
  m_frameCount = 10;
}

CDuiAnimateImage::CDuiAnimateImage(HWND host, CDuiObject* parent, UINT id, CRect rc, BOOL visible, BOOL disabled)
    : CControlBaseFont(host, parent, id, rc, CString(), visible, disabled, TRUE, CString(), 12, 0) {
  m_frameCount = 10;
}

// ---------------------------------------------------------------------------------------
// Operations

// Every frame is in the cached image already: only the frame shown changes.
void CDuiAnimateImage::RedrawFrame() {
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, FALSE, this);
}

HRESULT CDuiAnimateImage::SetMaxIndex(CString value, BOOL loading) {
  Gdiplus::Image* image = m_image.image.get();
  if (value.IsEmpty() || image == nullptr) return E_FAIL;
  // A count below 1 cuts the strip into nothing.
  const int n = kit::ParseIntText(value);
  if (n <= 0) return E_FAIL;
  m_frameTotal = n;
  m_frameCount = n;
  m_image.width = static_cast<int>(image->GetWidth()) / n;
  m_image.height = static_cast<int>(image->GetHeight());
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, TRUE, this);
  return HandledResult(loading);
}

BOOL CDuiAnimateImage::SetRunning(BOOL running) {
  if (m_disable) return FALSE;
  running = running ? TRUE : FALSE;
  const BOOL changed = running != m_running;
  m_running = running;
  if (changed) RedrawFrame();
  return m_running;
}

// ---------------------------------------------------------------------------------------
// Overridables

const kit::AttributeRow<CDuiAnimateImage> CDuiAnimateImage::kAttributes[] = {
    {L"index", kit::IntField<&CDuiAnimateImage::m_index, kit::kAnswerOne>{}},
    {L"maxindex", &CDuiAnimateImage::ApplyMaxIndex},
    {L"timer-count", kit::IntField<&CDuiAnimateImage::m_ticksPerFrame, kit::kAnswerOne>{}},
    {L"run", &CDuiAnimateImage::ApplyRun},
};

HRESULT CDuiAnimateImage::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CControlBaseFont>(*this, kAttributes, name, value, loading);
}

HRESULT CDuiAnimateImage::ApplyMaxIndex(const CString& value, BOOL loading) { return SetMaxIndex(value, loading); }

// Only the exact word "true" runs; a disabled control keeps its flag but answers as handled.
HRESULT CDuiAnimateImage::ApplyRun(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  SetRunning(value == L"true" ? TRUE : FALSE);
  return HandledResult(loading);
}

// An index set beyond the strip is wrapped by the next step.
BOOL CDuiAnimateImage::HandleTimerTick() {
  if (!m_running || !m_show) return FALSE;
  if (++m_tickCounter < m_ticksPerFrame) return FALSE;
  m_tickCounter = 0;
  if (++m_index >= m_frameTotal) m_index = 0;
  if (m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, FALSE, this);
  return TRUE;
}

// Every frame is cached side by side, each aligned in a box of the control's size over
// the background; the index picks the one shown. Nothing shows while sub-show is off.
void CDuiAnimateImage::DrawContent(CDC* pDC, CRect) {
  if (!m_subShow) return;
  const int width = m_bounds.Width();
  const int height = m_bounds.Height();
  if (BeginImageRefresh(pDC, m_frameTotal)) {
    CDC* cache = GetImageCacheDC();
    if (Gdiplus::Image* strip = m_image.image.get()) {
      const int fw = m_image.width;
      const int ih = m_image.height;
      CPoint offset;
      ComputeAlignmentOffset(width, AlignToDrawTextFlags(m_align), fw, offset, height, ih,
                             VAlignToDrawTextFlags(m_valign));
      auto drawFrames = [&](Gdiplus::Graphics& graphics) {
        for (int i = 0; i < m_frameTotal; ++i) {
          graphics.DrawImage(strip, Gdiplus::Rect(i * width + offset.x, offset.y, fw, ih), i * fw, 0, fw, ih,
                             Gdiplus::UnitPixel);
        }
      };
      Gdiplus::Graphics graphics(cache->GetSafeHdc());
      // A call a frame is dear under Wine: every frame of a strip that each lies within its
      // own box comes from one composed copy of them all once another control of the same
      // size showed them.
      const bool framesInBoxes = offset.x >= 0 && offset.y >= 0 && offset.x + fw <= width && offset.y + ih <= height;
      if (!framesInBoxes || !kit::DrawComposedLook(graphics, strip, {fw, ih, offset.x, offset.y, m_frameTotal},
                                                   CRect(0, 0, m_frameTotal * width, height), drawFrames)) {
        drawFrames(graphics);
      }
    }
  }
  PresentImageFrame(pDC, GetShownFrame());
}
