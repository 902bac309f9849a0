#include "kit/controls/LinkButton.h"

#include <shellapi.h>

#include <cwchar>

#include "kit/ControlEvent.h"
#include "kit/controls/TextPainter.h"

namespace {

// The pressed colour starts equal to the hover colour.
const TextButtonColors kDefaultColors = {0xFF2786E6, 0xFF1570EB, 0xFF1570EB, 0xFF808080};

}  // namespace

CLinkButton::CLinkButton(HWND host, CDuiObject* parent) : CTextButtonBase(host, parent, kDefaultColors) {}

CLinkButton::CLinkButton(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title, CString href,
                         Gdiplus::ARGB textColor, Gdiplus::ARGB hoverColor, Gdiplus::ARGB pressedColor,
                         Gdiplus::ARGB disabledColor, BOOL visible, BOOL disabled)
    : CTextButtonBase(host, parent, id, rc, title, {textColor, hoverColor, pressedColor, disabledColor},
                      visible, disabled),
      m_href(href) {}

BOOL CLinkButton::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
}

HRESULT CLinkButton::ApplyAttribute(CString name, CString value, BOOL loading) {
  HRESULT result = CTextButtonBase::ApplyAttribute(name, value, loading);
  if (result != E_FAIL) return result;
  if (name != L"href") return E_FAIL;
  m_href = ExpandText(value);
  return 1;
}

// ---------------------------------------------------------------------------------------
// Input: only the drawn title is active.

BOOL CLinkButton::HandleMouseMove(UINT, CPoint point) {
  if (m_disable || m_state == TEXT_STATE_PRESSED) return FALSE;
  return ChangeState(m_linkRect.PtInRect(point) ? TEXT_STATE_HOVER : TEXT_STATE_NORMAL);
}

BOOL CLinkButton::HandleLeftButtonDown(UINT, CPoint point) {
  if (m_disable || !m_linkRect.PtInRect(point)) return FALSE;
  const BOOL changed = ChangeState(TEXT_STATE_PRESSED);
  ReportToParent(EVENT_PRESS, 0, 0);
  return changed;
}

// The launch's result is not examined: a failed launch still counts as a click.
BOOL CLinkButton::HandleLeftButtonUp(UINT, CPoint point) {
  if (m_disable) return FALSE;
  if (!m_linkRect.PtInRect(point)) return ChangeState(TEXT_STATE_NORMAL);
  const BOOL clicked = m_state == TEXT_STATE_PRESSED;
  if (clicked && !m_href.IsEmpty()) {
    ::ShellExecuteW(nullptr, L"open", m_href, nullptr, nullptr, SW_SHOWNORMAL);
  }
  const BOOL changed = ChangeState(TEXT_STATE_HOVER);
  if (clicked) ReportToParent(EVENT_CLICK, 0, 0);
  return changed;
}

// ---------------------------------------------------------------------------------------
// Drawing

// The title keeps to the left whatever the alignment, so the link rectangle starts at the
// control's left edge; only the vertical alignment moves it.
void CLinkButton::DrawContent(CDC* pDC, CRect) {
  if (BeginImageRefresh(pDC, TEXT_STATE_COUNT)) {
    CDC* cache = GetImageCacheDC();
    const int width = m_bounds.Width();
    const int height = m_bounds.Height();
    for (int i = 1; i < TEXT_STATE_COUNT; ++i) {
      cache->BitBlt(i * width, 0, width, height, pDC, m_bounds.left, m_bounds.top, SRCCOPY);
    }
    TextPainter painter(cache, m_fontFace, m_fontSize, m_fontStyle);
    const CSize text = painter.Measure(m_title);
    int y0 = 0;
    if (m_valign == VALIGN_MIDDLE) y0 = (height - text.cy) / 2;
    if (m_valign == VALIGN_BOTTOM) y0 = height - text.cy;
    m_linkRect.SetRect(m_bounds.left, m_bounds.top + y0, m_bounds.left + text.cx, m_bounds.top + y0 + text.cy);
    for (int i = 0; i < TEXT_STATE_COUNT; ++i) {
      painter.Draw(m_title, ToRectF(i * width, y0, width, text.cy), m_colors[i]);
    }
  }
  PresentImageFrame(pDC, m_state);
}
