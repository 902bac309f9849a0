#include "kit/controls/HideButton.h"

#include <cwchar>

#include "kit/ColorText.h"
#include "kit/ControlEvent.h"
#include "kit/controls/TextPainter.h"

namespace {

const TextButtonColors kDefaultColors = {0xFF2786E6, 0xFF5DA9F2, 0xFF1570EB, 0xFF808080};
// Between the leading text and the title.
const int kGap = 10;

}  // namespace

CHideButton::CHideButton(HWND host, CDuiObject* parent) : CTextButtonBase(host, parent, kDefaultColors) {}

CHideButton::CHideButton(HWND host, CDuiObject* parent, UINT id, CRect rc, CString text, CString title,
                         Gdiplus::ARGB tipColor, Gdiplus::ARGB textColor, Gdiplus::ARGB hoverColor,
                         Gdiplus::ARGB pressedColor, Gdiplus::ARGB disabledColor, BOOL visible,
                         BOOL disabled)
    : CTextButtonBase(host, parent, id, rc, title, {textColor, hoverColor, pressedColor, disabledColor},
                      visible, disabled),
      m_tipColor(tipColor),
      m_text(text) {}

BOOL CHideButton::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
}

HRESULT CHideButton::ApplyAttribute(CString name, CString value, BOOL loading) {
  HRESULT result = CTextButtonBase::ApplyAttribute(name, value, loading);
  if (result != E_FAIL) return result;
  if (name == L"crtip") {
    ParseColorText(value, m_tipColor, m_tipColor);
    return 1;
  }
  if (name == L"text") {
    m_text = ExpandText(value);
    return 1;
  }
  return E_FAIL;
}

// ---------------------------------------------------------------------------------------
// Input: the title is the active area; the whole control decides whether it shows. A
// disabled hide button keeps its look and ignores the mouse.

BOOL CHideButton::HandleMouseMove(UINT, CPoint point) {
  if (m_disable || m_state == TEXT_STATE_PRESSED) return FALSE;
  const BOOL wasInside = m_mouseInside;
  const int oldState = m_state;
  m_mouseInside = m_bounds.PtInRect(point) ? TRUE : FALSE;
  m_state = (m_mouseInside && m_titleRect.PtInRect(point)) ? TEXT_STATE_HOVER : TEXT_STATE_NORMAL;
  if (wasInside == m_mouseInside && oldState == m_state) return FALSE;
  RequestRedraw(FALSE, FALSE);
  return TRUE;
}

BOOL CHideButton::HandleLeftButtonDown(UINT, CPoint point) {
  if (m_disable || !m_titleRect.PtInRect(point)) return FALSE;
  const BOOL changed = ChangeState(TEXT_STATE_PRESSED);
  ReportToParent(EVENT_PRESS, 0, 0);
  return changed;
}

BOOL CHideButton::HandleLeftButtonUp(UINT, CPoint point) {
  if (m_disable) return FALSE;
  if (!m_titleRect.PtInRect(point)) {
    if (!m_bounds.PtInRect(point)) m_mouseInside = FALSE;
    return ChangeState(TEXT_STATE_NORMAL);
  }
  if (m_state == TEXT_STATE_PRESSED) ReportToParent(EVENT_CLICK, 0, 0);
  return ChangeState(TEXT_STATE_HOVER);
}

// ---------------------------------------------------------------------------------------
// Drawing

// Column 0 holds the leading text alone; columns 1 to 3 add the title in the normal,
// hover and pressed colours.
void CHideButton::DrawContent(CDC* pDC, CRect) {
  if (BeginImageRefresh(pDC, TEXT_STATE_COUNT)) {
    CDC* cache = GetImageCacheDC();
    const int width = m_bounds.Width();
    const int height = m_bounds.Height();
    for (int i = 1; i < TEXT_STATE_COUNT; ++i) {
      cache->BitBlt(i * width, 0, width, height, pDC, m_bounds.left, m_bounds.top, SRCCOPY);
    }
    TextPainter painter(cache, m_fontFace, m_fontSize, m_fontStyle);
    painter.SetAlignment(m_align, m_valign);
    const CSize lead = painter.Measure(m_text);
    const CSize title = painter.Measure(m_title);
    const int titleLeft = lead.cx + kGap;
    m_titleRect.SetRect(m_bounds.left + titleLeft, m_bounds.top, m_bounds.left + titleLeft + title.cx,
                        m_bounds.top + title.cy);
    for (int i = 0; i < TEXT_STATE_COUNT; ++i) {
      painter.Draw(m_text, ToRectF(i * width, 0, titleLeft, lead.cy), m_tipColor);
      if (i > 0) {
        painter.Draw(m_title, ToRectF(i * width + titleLeft, 0, width - titleLeft, title.cy), m_colors[i - 1]);
      }
    }
  }
  PresentImageFrame(pDC, GetShownColumn());
}
