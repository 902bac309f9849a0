#include "kit/DuiButton.h"

#include <shlwapi.h>

#include <algorithm>

#include "kit/ColorText.h"
#include "kit/ControlEvent.h"
#include "kit/DrawUtils.h"
#include "kit/SharedFonts.h"
#include "kit/DuiSystem.h"
#include "kit/IntText.h"

namespace {

const int kNineGridBorder = 4;          // pixels of each look kept unscaled at its edges
const int kTitleSpaceForPicture = 20;   // a picture over a title moves up by half of this
const Gdiplus::ARGB kGreyText = 0xFF808080;
const Gdiplus::ARGB kFocusFrameColor = 0xFF808080;
const UINT kSpaceKey = 32;

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

CDuiButton::CDuiButton(HWND host, CDuiObject* parent) : CControlBaseFont(host, parent) { InitButtonDefaults(); }

CDuiButton::CDuiButton(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title, BOOL visible, BOOL disabled)
    : CControlBaseFont(host, parent, id, rc, title, visible, disabled, TRUE, CString(), 12, 0) {
  InitButtonDefaults();
  m_textColor = 0xE1404040;
}

void CDuiButton::InitButtonDefaults() {
  m_tabStop = TRUE;
  m_align = ALIGN_CENTER;
  m_valign = VALIGN_MIDDLE;
}

CImageButton::CImageButton(HWND host, CDuiObject* parent) : CDuiButton(host, parent) {
  m_animate = TRUE;
  m_maxIndex = 10;
}

CImageButton::CImageButton(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title, BOOL visible,
                           BOOL disabled)
    : CDuiButton(host, parent, id, rc, title, visible, disabled) {
  m_animate = TRUE;
  m_maxIndex = 10;
}

// ---------------------------------------------------------------------------------------
// Attributes

int CDuiButton::GetShownFrame() const {
  if (m_animationIndex != 0 && m_running && m_animate) return 3 + m_animationIndex;
  return m_state;
}

// ---------------------------------------------------------------------------------------
// Operations

HRESULT CDuiButton::ApplyButtonImageAttribute(CString value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  CString name = value;
  if (value.Left(5) == L"skin:") {
    name = DuiSystem::LookupSkinImageIfAny(value);
    if (name.IsEmpty()) return E_FAIL;
  }
  BOOL loaded = FALSE;
  if (name.Find(L'.') >= 0) {
    loaded = LoadButtonImageFile(name);
  } else {
    const UINT id = static_cast<UINT>(kit::ParseIntText(name));
    loaded = LoadButtonImageResource(id, L"PNG") || LoadButtonImageResource(id, L"BMP");
  }
  return loaded ? HandledResult(loading) : E_FAIL;
}

BOOL CDuiButton::LoadButtonImageFile(CString name) { return m_buttonImage.LoadFile(name, m_imageEcm, 1); }

BOOL CDuiButton::LoadButtonImageResource(UINT id, CString type) {
  return m_buttonImage.LoadResource(id, type, m_imageEcm, 1);
}

// ---------------------------------------------------------------------------------------
// Overridables

BOOL CDuiButton::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
}

BOOL CImageButton::MatchesTag(LPCTSTR tag) const {
  if (tag == nullptr) return FALSE;
  return (wcscmp(tag, GetFactoryTag()) == 0 || wcscmp(tag, CDuiButton::GetFactoryTag()) == 0) ? TRUE : FALSE;
}

// Only a positive number or the exact word "true" turns the focus frame on.
const kit::AttributeRow<CDuiButton> CDuiButton::kAttributes[] = {
    {L"crtext", kit::ColorField<&CDuiButton::m_textColor, kit::kAnswerOne>{}},
    {L"animate", kit::NumberFlagField<&CDuiButton::m_animate, kit::kAnswerZero>{}},
    {L"maxindex", kit::IntField<&CDuiButton::m_maxIndex, kit::kAnswerZero>{}},
    {L"img-btn", &CDuiButton::ApplyButtonImage},
    {L"showfocus", kit::FlagField<&CDuiButton::m_showFocus, kit::kAnswerOne>{}},
};

HRESULT CDuiButton::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CControlBaseFont>(*this, kAttributes, name, value, loading);
}

HRESULT CDuiButton::ApplyButtonImage(const CString& value, BOOL loading) {
  return ApplyButtonImageAttribute(value, loading);
}

void CDuiButton::DrawContent(CDC* pDC, CRect) {
  const int width = m_bounds.Width();
  const int height = m_bounds.Height();
  // A negative step count from XML would leave the four looks only.
  const int steps = m_maxIndex > 0 ? m_maxIndex : 0;
  if (BeginFramedRefresh(pDC, steps + 4)) {
    m_looksDrawn = 0;
    // Looks drawn later show the focus as it is now, as if all were drawn at once.
    m_looksFocused = m_focused && m_showFocus;
  }
  // Bits 0 to 3 stand for the four states, bit 4 for all the animation steps.
  const int frame = GetShownFrame();
  const int look = frame < 4 ? std::max(frame, 0) : 4;
  if ((m_looksDrawn & (1u << look)) == 0) {
    m_looksDrawn |= 1u << look;
    if (CDC* cache = GetImageCacheDC()) {
      if (look < 4) {
        RenderLooks(cache, width, height, look, look + 1);
      } else {
        RenderLooks(cache, width, height, 4, steps + 4);
      }
    }
  }
  PresentImageFrame(pDC, frame);
}

// A button of none of them is a clickable area over the background: it keeps none of its
// looks, fourteen columns of its size for an image button.
BOOL CDuiButton::HasLook() const {
  return m_image.image != nullptr || m_buttonImage.image != nullptr || !m_title.IsEmpty() ||
         (m_focused && m_showFocus);
}

// The cache strip holds the four state looks, then one frame per animation step; every
// column starts as the background under the button. Columns from to to (not included) are
// drawn here: a look when it is first shown, the steps once the animation first shows one,
// as most buttons are never hovered. A column holds only the part of its look the window
// shows, so each look is drawn clipped to its column.
void CDuiButton::RenderLooks(CDC* cache, int width, int height, int from, int to) {
  const int steps = m_maxIndex > 0 ? m_maxIndex : 0;
  const int stride = GetFrameStride();
  Gdiplus::Graphics graphics(cache->GetSafeHdc());
  auto clipTo = [&](int frame) {
    const CRect column = GetFrameColumn(frame);
    graphics.SetClip(Gdiplus::Rect(column.left, column.top, column.Width(), column.Height()));
  };
  cache->SetBkMode(TRANSPARENT);
  Gdiplus::Image* strip = m_image.image.get();
  const int fw = m_image.width;
  const int ih = m_image.height;

  for (int i = from; i < std::min(to, 4); ++i) {
    clipTo(i);
    const int left = i * stride;
    if (strip != nullptr) {
      DrawNineGridImage(kNineGridBorder, CRect(left, 0, left + width, height), &graphics, strip, i * fw, 0, fw, ih);
    }
    if (m_looksFocused) {
      Gdiplus::Pen pen(Gdiplus::Color(kFocusFrameColor), 1.0f);
      pen.SetDashStyle(Gdiplus::DashStyleDot);
      graphics.DrawRectangle(&pen, left + 3, 3, width - 7, height - 7);
    }
  }

  for (int k = std::max(from - 3, 1); k <= std::min(to - 4, steps); ++k) {
    if (strip == nullptr) break;
    clipTo(3 + k);
    const int left = (3 + k) * stride;
    const Gdiplus::Rect target(left, 0, width, height);
    const float share = static_cast<float>(k) / static_cast<float>(steps);
    Gdiplus::ColorMatrix matrix = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}}};
    Gdiplus::ImageAttributes attributes;
    matrix.m[3][3] = 1.0f - share;
    attributes.SetColorMatrix(&matrix);
    graphics.DrawImage(strip, target, 0, 0, fw, ih, Gdiplus::UnitPixel, &attributes);
    matrix.m[3][3] = share;
    attributes.SetColorMatrix(&matrix);
    graphics.DrawImage(strip, target, fw, 0, fw, ih, Gdiplus::UnitPixel, &attributes);
  }

  if (Gdiplus::Image* picture = m_buttonImage.image.get()) {
    const int pw = m_buttonImage.width;
    const int ph = m_buttonImage.height;
    const int titleSpace = m_title.IsEmpty() ? 0 : kTitleSpaceForPicture;
    for (int j = from; j < to; ++j) {
      // The pressed look shows the picture one pixel lower and to the right.
      const int shift = j == BUTTON_PRESSED ? 1 : 0;
      clipTo(j);
      const int x = j * stride + (width - pw) / 2 + shift;
      const int y = (height - titleSpace - ph) / 2 + shift;
      graphics.DrawImage(picture, Gdiplus::Rect(x, y, pw, ph), 0, 0, pw, ph, Gdiplus::UnitPixel);
    }
  }

  if (!m_title.IsEmpty()) RenderTitle(graphics, width, height, from, to, clipTo);
  graphics.ResetClip();
}

void CDuiButton::RenderTitle(Gdiplus::Graphics& graphics, int width, int height, int from, int to,
                              const std::function<void(int)>& clipTo) {
  std::unique_ptr<Gdiplus::Font> ownFont;
  Gdiplus::Font* font = kit::ObtainFont(m_fontFace, m_fontSize, m_fontStyle, ownFont);
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  CSize extent;
  MeasureStringExtent(font, extent, &format, m_title);

  int x0 = 0;
  if (m_align == ALIGN_CENTER) x0 = (width - extent.cx) / 2;
  if (m_align == ALIGN_RIGHT) x0 = width - extent.cx;
  int y0 = 0;
  if (m_valign == VALIGN_MIDDLE) y0 = (height - extent.cy) / 2;
  if (m_valign == VALIGN_BOTTOM) y0 = height - extent.cy;
  if (m_buttonImage.image) y0 += m_buttonImage.height / 2;

  Gdiplus::SolidBrush textBrush{Gdiplus::Color(m_textColor)};
  Gdiplus::SolidBrush greyBrush{Gdiplus::Color(kGreyText)};
  // Only what can show goes to GDI+: the frames differ in place only, not in size.
  const Gdiplus::RectF frame(0, 0, static_cast<Gdiplus::REAL>(width - x0), static_cast<Gdiplus::REAL>(extent.cy));
  const CString shown = ShownTextPart(m_title, &format, frame, font != nullptr ? font->GetHeight(&graphics) : 0);
  for (int j = from; j < to; ++j) {
    const int shift = j == BUTTON_PRESSED ? 1 : 0;
    clipTo(j);
    const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(j * GetFrameStride() + x0 + shift), static_cast<Gdiplus::REAL>(y0 + shift),
                                static_cast<Gdiplus::REAL>(width - x0), static_cast<Gdiplus::REAL>(extent.cy));
    graphics.DrawString(shown, shown.GetLength(), font, layout, &format, j == BUTTON_DISABLED ? &greyBrush : &textBrush);
  }
}

// ---------------------------------------------------------------------------------------
// Input and state

void CDuiButton::RedrawFrame() {
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, FALSE, this);
}

// A button disabled while its hover animation runs stops the animation, so the disabled
// look is shown rather than a frozen animation step.
void CDuiButton::SetDisabledFlag(BOOL disable) {
  if (disable == m_disable) return;
  m_disable = disable;
  m_state = disable ? BUTTON_DISABLED : BUTTON_NORMAL;
  if (disable) m_running = FALSE;
  RedrawFrame();
}

BOOL CDuiButton::SetKeyboardFocus(BOOL focus) {
  if (!m_show || m_disable) return FALSE;
  m_focused = focus;
  // The focus frame is part of the cached looks: they are rendered again.
  if (m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, TRUE, this);
  return TRUE;
}

BOOL CDuiButton::HandleMouseMove(UINT, CPoint point) {
  // A pressed button keeps its look until the release.
  if (m_disable || m_state == BUTTON_PRESSED) return FALSE;
  const int state = m_bounds.PtInRect(point) ? BUTTON_HOVER : BUTTON_NORMAL;
  if (state == m_state) return FALSE;
  m_state = state;
  if (m_animate) {
    if (!m_show) return TRUE;
    // An animation under way turns round by itself; a resting one starts, entering
    // half-way to the hover look.
    if (m_animationIndex == 0 || m_animationIndex == m_maxIndex) {
      if (m_animationIndex == 0) m_animationIndex = m_maxIndex / 2;
      StartAnimation();
    }
  }
  RedrawFrame();
  return TRUE;
}

BOOL CDuiButton::HandleLeftButtonDown(UINT, CPoint point) {
  const int previous = m_state;
  if (!m_disable && m_bounds.PtInRect(point)) {
    m_state = BUTTON_PRESSED;
    if (m_animate) {
      m_running = FALSE;
      m_animationIndex = m_maxIndex;
    }
    m_focused = TRUE;
    ReportToParent(EVENT_PRESS, 0, 0);
  }
  if (m_state == previous) return FALSE;
  RedrawFrame();
  return TRUE;
}

BOOL CDuiButton::HandleLeftButtonUp(UINT, CPoint point) {
  if (m_disable) return FALSE;
  const int previous = m_state;
  BOOL click = FALSE;
  if (m_bounds.PtInRect(point)) {
    m_state = BUTTON_HOVER;
    click = previous == BUTTON_PRESSED;
  } else {
    // Released elsewhere: no click, and the look fades from hover back to normal.
    m_state = BUTTON_NORMAL;
    if (m_animate) {
      m_animationIndex = m_maxIndex;
      StartAnimation();
    }
  }
  if (m_state == previous) return FALSE;
  RedrawFrame();
  if (click) ReportToParent(EVENT_CLICK, 0, 0);
  return TRUE;
}

// Space on the focused button, or its shortcut, presses and clicks it without changing
// its look. A disabled button answers neither.
BOOL CDuiButton::HandleKeyDown(UINT key, UINT, UINT modifiers) {
  if (m_disable) return FALSE;
  const BOOL space = m_focused && key == kSpaceKey && modifiers == 0;
  const BOOL shortcut = m_shortcutKey != 0 && key == m_shortcutKey && modifiers == m_shortcutModifiers;
  if (!space && !shortcut) return FALSE;
  // A handler of the press may take the button away: then there is nothing to click
  // (a control out of its tree reports nothing).
  ReportToParent(EVENT_PRESS, 0, 0);
  ReportToParent(EVENT_CLICK, 0, 0);
  return TRUE;
}

void CDuiButton::StartAnimation() {
  m_running = TRUE;
  WantTimerTicks();
}

// One animation step toward the look of the state; runs on the UI thread, where the
// owning window's timer ticks are delivered.
// A resting button has nothing to do on a tick: ticks need not reach it until it starts.
BOOL CDuiButton::HandleTimerTick() {
  if (!m_running) return CControlBaseFont::HandleTimerTick();
  if (m_state == BUTTON_NORMAL && m_animationIndex > 0) --m_animationIndex;
  if (m_state == BUTTON_HOVER && m_animationIndex < m_maxIndex) ++m_animationIndex;
  if (m_animationIndex <= 0 || m_animationIndex >= m_maxIndex) m_running = FALSE;
  RedrawFrame();
  return TRUE;
}
