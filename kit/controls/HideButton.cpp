#include "kit/controls/HideButton.h"

#include <cwchar>

#include "kit/ColorText.h"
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

const kit::AttributeRow<CHideButton> CHideButton::kAttributes[] = {
    {L"crtip", kit::ColorField<&CHideButton::m_tipColor, kit::kAnswerOne>{}},
    {L"text", kit::TextField<&CHideButton::m_text, kit::kAnswerOne>{}},
};

HRESULT CHideButton::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CTextButtonBase>(*this, kAttributes, name, value, loading);
}

// ---------------------------------------------------------------------------------------
// Input: the title is the active area (as far as it is drawn, inside the control); the
// whole control decides whether it shows. A disabled hide button keeps its look and
// ignores the mouse.

CRect CHideButton::GetActiveRect() const {
  CRect active;
  active.IntersectRect(m_titleRect, m_bounds);
  return active;
}

BOOL CHideButton::NotePointer(CPoint point) {
  const BOOL wasInside = m_mouseInside;
  m_mouseInside = m_bounds.PtInRect(point) ? TRUE : FALSE;
  return wasInside != m_mouseInside;
}

// ---------------------------------------------------------------------------------------
// Drawing

// Column 0 holds the leading text alone; columns 1 to 3 add the title in the normal,
// hover and pressed colours.
void CHideButton::DrawContent(CDC* pDC, CRect) {
  if (CDC* cache = BeginLookColumns(pDC)) {
    const int width = m_bounds.Width();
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
