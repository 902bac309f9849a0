#include "kit/controls/DuiText.h"

#include <shlwapi.h>

#include <algorithm>
#include <cwchar>

#include "kit/ColorText.h"
#include "kit/ControlEvent.h"
#include "kit/DrawUtils.h"
#include "kit/DuiScrollVertical.h"
#include "kit/DuiSystem.h"
#include "kit/ImageSlot.h"
#include "kit/controls/Area.h"
#include "kit/controls/TextPainter.h"

namespace {

// No clipping at the layout's edges, trailing spaces counted: the text wraps at the
// layout width and is never cut off at its bottom.
const INT kTextFormatFlags = Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces;
const int kPictureGap = 5;  // pixels between the left picture and the text

// "crtext" and "crmark": decimal parts when there is a comma, else six hex digits.
void ReadPlainColor(const CString& value, Gdiplus::ARGB& color) {
  if (value.Find(L',') >= 0) {
    ParseColorText(value, color, color);
  } else {
    ParseHexColor(value, color);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

CDuiText::CDuiText(HWND host, CDuiObject* parent) : CControlBaseFont(host, parent) { CreateChildren(); }

CDuiText::CDuiText(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title, Gdiplus::ARGB textColor,
                   BOOL visible, BOOL disabled)
    : CControlBaseFont(host, parent, id, rc, title, visible, disabled, TRUE, CString(), 12, 0),
      m_textColor(textColor) {
  CreateChildren();
  ApplyBounds(rc);
}

// The whole left picture is one frame. The bar stays hidden until a paint finds the text
// taller than the control.
void CDuiText::CreateChildren() {
  SetImageFrameCount(1);
  m_scrollBar = new CDuiScrollVertical(m_hostWnd, this, CRect());
  m_scrollBar->SetVisibleFlag(FALSE);
  AppendChild(m_scrollBar);
  m_area = new CArea(m_hostWnd, this, kAreaId, CRect());
  AppendChild(m_area);
}

BOOL CDuiText::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Attributes

// The sizes, "crtext", "crmark" and "mask" answer 1 whether loading or not.
const kit::AttributeRow<CDuiText> CDuiText::kAttributes[] = {
    {L"img-scroll", &CDuiText::ApplyScrollImageAttribute},
    {L"scroll-width", kit::IntField<&CDuiText::m_scrollWidth, kit::kAnswerOne>{}},
    {L"crtext", &CDuiText::ApplyTextColor},
    {L"crhover", kit::MarkedColorField<&CDuiText::m_hoverColor, &CDuiText::m_hasHoverColor>{}},
    {L"crshadow", kit::MarkedColorField<&CDuiText::m_shadowColor, &CDuiText::m_hasShadowColor>{}},
    {L"crback", kit::MarkedColorField<&CDuiText::m_backColor, &CDuiText::m_hasBackColor>{}},
    {L"crmark", &CDuiText::ApplyMarkColor},
    {L"mask", kit::TextField<&CDuiText::m_markText, kit::kAnswerOne>{}},
    {L"bk-transparent", kit::IntField<&CDuiText::m_backTransparency, kit::kAnswerOne>{}},
};

HRESULT CDuiText::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CControlBaseFont>(*this, kAttributes, name, value, loading);
}

// The bar cuts the picture into its own cells; a failed load keeps the flag as it was.
HRESULT CDuiText::ApplyScrollImageAttribute(CString value, BOOL loading) {
  CString name;
  if (m_scrollBar == nullptr || !ImageSlot::ResolveAttributeText(value, name)) return E_FAIL;
  if (!m_scrollBar->LoadImageBySpec(name)) return E_FAIL;
  m_scrollImage = TRUE;
  return HandledResult(loading);
}

HRESULT CDuiText::ApplyTextColor(const CString& value, BOOL) {
  ReadPlainColor(value, m_textColor);
  return 1;
}

HRESULT CDuiText::ApplyMarkColor(const CString& value, BOOL) {
  ReadPlainColor(value, m_markColor);
  return 1;
}

int CDuiText::TextLeft() const {
  return GetImage() != nullptr ? GetImageFrameWidth() + kPictureGap : 0;
}

int CDuiText::GetTextLayoutWidth() const {
  return m_bounds.Width() - TextLeft() - (m_scrollImage ? m_scrollWidth : 0);
}

// ---------------------------------------------------------------------------------------
// Operations

void CDuiText::RepaintRefreshed() {
  if (!m_show || m_parent == nullptr) return;
  SetImageCurrent(FALSE);
  m_parent->OnChildRedraw(m_bounds, TRUE, this);
}

void CDuiText::SetMarkText(CString mark) {
  if (mark == m_markText) return;
  m_markText = mark;
  RepaintRefreshed();
}

void CDuiText::SetTitleAndMarkText(CString title, CString mark) {
  if (title == m_title && mark == m_markText) return;
  m_title = title;
  m_markText = mark;
  RepaintRefreshed();
}

void CDuiText::SetMark(CString mark, Gdiplus::ARGB color, int start) {
  if (mark == m_markText && color == m_markColor && start == m_markStart) return;
  m_markText = mark;
  m_markColor = color;
  m_markStart = start;
  RepaintRefreshed();
}

void CDuiText::SetTitleAndMark(CString title, CString mark, Gdiplus::ARGB color, int start) {
  if (title == m_title && mark == m_markText && color == m_markColor && start == m_markStart) return;
  m_title = title;
  m_markText = mark;
  m_markColor = color;
  m_markStart = start;
  RepaintRefreshed();
}

// Measured at the width the plain form is drawn at, so the range covers every line the
// paint shows and the last one can be scrolled into view.
int CDuiText::MeasureContentHeight() {
  CMemoryDC dc;
  int height = 0;
  if (dc.GetSafeHdc() != nullptr) {
    TextPainter painter(&dc, m_fontFace, m_fontSize, m_fontStyle);
    painter.SetFormatFlags(kTextFormatFlags);
    height = painter.MeasureWrappedHeight(m_title, GetTextLayoutWidth());
  }
  if (m_scrollBar != nullptr) {
    m_scrollBar->SetVisibleFlag(height > m_bounds.Height() ? TRUE : FALSE);
    m_scrollBar->SetRange(height);
  }
  return height;
}

// ---------------------------------------------------------------------------------------
// Overridables

void CDuiText::ApplyBounds(CRect rc) {
  m_bounds = rc;
  for (CControlBase* child : m_children) {
    if (child == nullptr) continue;
    if (child->GetObjectId() == kScrollBarId && m_scrollImage) {
      child->SetBounds(CRect(rc.right - m_scrollWidth, rc.top, rc.right, rc.bottom));
    } else if (child->GetObjectId() == kAreaId) {
      child->SetBounds(CRect(rc.left, rc.top, rc.right - m_scrollWidth, rc.bottom));
    }
  }
}

BOOL CDuiText::ChangeMouseState(int state) {
  if (state == m_mouseState) return FALSE;
  m_mouseState = state;
  RepaintRefreshed();
  return TRUE;
}

BOOL CDuiText::HandleMouseMove(UINT, CPoint point) {
  if (m_disable || m_mouseState == 2) return FALSE;
  return ChangeMouseState(m_bounds.PtInRect(point) ? 1 : 0);
}

BOOL CDuiText::HandleLeftButtonDown(UINT, CPoint point) {
  if (m_disable || !m_bounds.PtInRect(point)) return FALSE;
  return ChangeMouseState(2);
}

BOOL CDuiText::HandleLeftButtonUp(UINT, CPoint point) {
  if (m_disable) return FALSE;
  return ChangeMouseState(m_bounds.PtInRect(point) ? 1 : 0);
}

// The wheel scrolls by the bar's line step, also when the bar has no picture and so was
// never placed.
BOOL CDuiText::HandleScroll(BOOL, UINT direction, CPoint) {
  if (m_scrollBar == nullptr || !m_scrollBar->IsVisible()) return FALSE;
  if (m_scrollBar->ScrollLines(direction == 1 ? 1 : -1)) RepaintRefreshed();
  return TRUE;
}

LRESULT CDuiText::OnChildEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) {
  DispatchControlEvent(id, event, wParam, lParam);
  return 0;
}

LRESULT CDuiText::DispatchControlEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) {
  if (id == kScrollBarId && event == EVENT_VALUE_CHANGED) RepaintRefreshed();
  return CControlBaseFont::DispatchControlEvent(id, event, wParam, lParam);
}

// ---------------------------------------------------------------------------------------
// Drawing
//
// The cache holds the whole text, as tall as the text or the control, whichever is
// taller; the rows the scroll position selects are copied to the target.

void CDuiText::DrawContent(CDC* pDC, CRect) {
  if (!m_subShow) return;
  const int width = m_bounds.Width();
  const int height = m_bounds.Height();
  // Without its bar the text shows from the top.
  const int position = m_scrollBar != nullptr ? m_scrollBar->GetPosition() : 0;
  const int range = m_scrollBar != nullptr ? m_scrollBar->GetRange() : 0;
  m_contentHeight = MeasureContentHeight();

  int offset = 0;
  if (m_contentHeight > height && range > 0) {
    offset = static_cast<int>(static_cast<long long>(m_contentHeight - height) * position / range);
    offset = std::clamp(offset, 0, m_contentHeight - height);
  }
  if (width <= 0 || height <= 0 || pDC == nullptr) return;

  // The cache holds the rows shown, as far as the window shows them; the text is laid out
  // whole over them.
  CRect area = GetShownPart(pDC);
  if (area.IsRectEmpty()) return;
  area.OffsetRect(0, offset);
  if (PrepareImageCacheArea(area, pDC)) {
    CDC* cache = GetImageCacheDC();
    PaintBackground(cache, pDC, offset);
    PaintText(cache, height);
  }
  CDC* cache = GetImageCacheDC();
  if (cache == nullptr) return;
  pDC->BitBlt(m_bounds.left, m_bounds.top, width, height, cache, 0, offset, SRCCOPY);
}

// Only the rows that will be shown: a colour, or white with what lies beneath blended
// over it at the background transparency.
void CDuiText::PaintBackground(CDC* cache, CDC* pDC, int offset) {
  const CRect shown(0, offset, m_bounds.Width(), offset + m_bounds.Height());
  if (m_hasBackColor != 0) {
    const Gdiplus::Color back(m_backColor);
    FillOpaqueRect(cache, shown, RGB(back.GetR(), back.GetG(), back.GetB()));
    return;
  }
  FillOpaqueRect(cache, shown, RGB(255, 255, 255));
  BlendWithVerticalFade(shown, cache, pDC, m_bounds, m_backTransparency, m_backTransparency);
}

void CDuiText::PaintText(CDC* cache, int height) {
  TextPainter painter(cache, m_fontFace, m_fontSize, m_fontStyle);
  painter.SetFormatFlags(kTextFormatFlags);
  painter.SetAlignment(m_align, m_valign);

  const int x = TextLeft();
  if (Gdiplus::Image* picture = GetImage()) {
    const int pictureWidth = GetImageFrameWidth();
    const int pictureHeight = GetImageHeight();
    painter.GetGraphics().DrawImage(picture, Gdiplus::Rect(0, (height - pictureHeight) / 2, pictureWidth, pictureHeight),
                                    0, 0, pictureWidth, pictureHeight, Gdiplus::UnitPixel);
  }

  int found = -1;
  if (!m_markText.IsEmpty() && m_markStart >= 0 && m_markStart <= m_title.GetLength()) {
    found = m_title.Find(m_markText, m_markStart);
  }

  if (found < 0) {
    const int layoutWidth = GetTextLayoutWidth();
    if (layoutWidth <= 0) return;  // no column is left for the text
    const int layoutHeight = std::max(m_contentHeight, height);
    if (m_hasShadowColor) painter.Draw(m_title, ToRectF(x + 1, 1, layoutWidth, layoutHeight), m_shadowColor);
    const BOOL hover = m_mouseState == 1 && m_hasHoverColor;
    painter.Draw(m_title, ToRectF(x, 0, layoutWidth, layoutHeight), hover ? m_hoverColor : m_textColor);
    return;
  }

  // The marked form keeps to one line: the part before the mark, the mark in its own
  // colour, and the rest, each placed after the measured width of what came before.
  const CString before = m_title.Left(found);
  const CString after = m_title.Mid(found + m_markText.GetLength());
  const int beforeWidth = before.IsEmpty() ? 0 : static_cast<int>(painter.Measure(before).cx);
  const int markWidth = static_cast<int>(painter.Measure(m_markText).cx);
  auto at = [](int px, int py) {
    return Gdiplus::PointF(static_cast<Gdiplus::REAL>(px), static_cast<Gdiplus::REAL>(py));
  };
  if (m_hasShadowColor) {
    painter.DrawAt(before, at(x + 1, 1), m_shadowColor);
    painter.DrawAt(m_markText, at(x + beforeWidth + 3, 1), m_shadowColor);
  }
  painter.DrawAt(before, at(x, 0), m_textColor);
  painter.DrawAt(m_markText, at(x + beforeWidth + 2, 0), m_markColor);
  if (m_hasShadowColor) painter.DrawAt(after, at(x + beforeWidth + markWidth + 5, 1), m_shadowColor);
  painter.DrawAt(after, at(x + beforeWidth + markWidth + 4, 0), m_textColor);
}
