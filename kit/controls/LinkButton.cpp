#include "kit/ActionLauncher.h"
#include "kit/controls/LinkButton.h"

#include <shellapi.h>

#include <cwchar>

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

const kit::AttributeRow<CLinkButton> CLinkButton::kAttributes[] = {
    {L"href", kit::TextField<&CLinkButton::m_href, kit::kAnswerOne>{}},
};

HRESULT CLinkButton::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CTextButtonBase>(*this, kAttributes, name, value, loading);
}

// The launch's result is not examined: a failed launch still counts as a click.
void CLinkButton::OnClicked() {
  if (!m_href.IsEmpty()) IActionLauncher::Current()->OpenLink(m_href);
}

// ---------------------------------------------------------------------------------------
// Drawing

// The title keeps to the left whatever the alignment, so the link rectangle starts at the
// control's left edge; only the vertical alignment moves it.
void CLinkButton::DrawContent(CDC* pDC, CRect) {
  if (CDC* cache = BeginLookColumns(pDC)) {
    const int width = m_bounds.Width();
    const int height = m_bounds.Height();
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
