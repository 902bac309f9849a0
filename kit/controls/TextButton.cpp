#include "kit/controls/TextButton.h"

#include <cwchar>

#include "kit/ControlEvent.h"
#include "kit/controls/TextPainter.h"

namespace {

const TextButtonColors kDefaultColors = {0xFF2786E6, 0xFF5DA9F2, 0xFF1570EB, 0xFF808080};

}  // namespace

CTextButton::CTextButton(HWND host, CDuiObject* parent) : CTextButtonBase(host, parent, kDefaultColors) {}

CTextButton::CTextButton(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title,
                         Gdiplus::ARGB textColor, Gdiplus::ARGB hoverColor, Gdiplus::ARGB pressedColor,
                         Gdiplus::ARGB disabledColor, BOOL visible, BOOL disabled)
    : CTextButtonBase(host, parent, id, rc, title, {textColor, hoverColor, pressedColor, disabledColor},
                      visible, disabled) {}

BOOL CTextButton::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Input: the whole control is the active area.

BOOL CTextButton::HandleMouseMove(UINT, CPoint point) {
  if (m_disable || m_state == TEXT_STATE_PRESSED) return FALSE;
  return ChangeState(m_bounds.PtInRect(point) ? TEXT_STATE_HOVER : TEXT_STATE_NORMAL);
}

BOOL CTextButton::HandleLeftButtonDown(UINT, CPoint point) {
  if (m_disable || !m_bounds.PtInRect(point)) return FALSE;
  const BOOL changed = ChangeState(TEXT_STATE_PRESSED);
  ReportToParent(EVENT_PRESS, 0, 0);
  return changed;
}

BOOL CTextButton::HandleLeftButtonUp(UINT, CPoint point) {
  if (m_disable) return FALSE;
  if (!m_bounds.PtInRect(point)) return ChangeState(TEXT_STATE_NORMAL);
  if (m_state == TEXT_STATE_PRESSED) ReportToParent(EVENT_CLICK, 0, 0);
  return ChangeState(TEXT_STATE_HOVER);
}

// ---------------------------------------------------------------------------------------
// Drawing

void CTextButton::DrawContent(CDC* pDC, CRect) {
  if (!m_subShow) return;
  if (BeginImageRefresh(pDC, TEXT_STATE_COUNT)) {
    CDC* cache = GetImageCacheDC();
    const int width = m_bounds.Width();
    const int height = m_bounds.Height();
    for (int i = 1; i < TEXT_STATE_COUNT; ++i) {
      cache->BitBlt(i * width, 0, width, height, pDC, m_bounds.left, m_bounds.top, SRCCOPY);
    }
    TextPainter painter(cache, m_fontFace, m_fontSize, m_fontStyle);
    painter.SetAlignment(m_align, m_valign);
    for (int i = 0; i < TEXT_STATE_COUNT; ++i) {
      painter.Draw(m_title, ToRectF(i * width, 0, width, height), m_colors[i]);
    }
  }
  PresentImageFrame(pDC, m_state);
}
