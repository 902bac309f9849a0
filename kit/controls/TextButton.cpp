/*
 * Builds the "textbtn" control on the shared text-button base. The registry constructor starts it
 * with fixed default colours, and the other constructor takes all four colours from the caller.
 * Drawing asks the cache for the column of the current look, paints the title there when a DC
 * comes back, and then presents that look.
 */
#include "kit/controls/TextButton.h"

#include <algorithm>
#include <cwchar>

#include "kit/controls/TextPainter.h"

namespace {

// The four colours follow TextButtonColors order: normal text, hover, pressed, disabled.
const TextButtonColors kDefaultColors = {0xFF2786E6, 0xFF5DA9F2, 0xFF1570EB, 0xFF808080};

}  // namespace

CTextButton::CTextButton(HWND host, CDuiObject* parent) : CTextButtonBase(host, parent, kDefaultColors) {}

CTextButton::CTextButton(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title,
                         Gdiplus::ARGB textColor, Gdiplus::ARGB hoverColor, Gdiplus::ARGB pressedColor,
                         Gdiplus::ARGB disabledColor, BOOL visible, BOOL disabled)
    : CTextButtonBase(host, parent, id, rc, title, {textColor, hoverColor, pressedColor, disabledColor},
                      visible, disabled) {}

BOOL CTextButton::MatchesTag(LPCTSTR tag) const {
  // A null tag never matches, and the comparison is exact and case-sensitive.
  return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Drawing

void CTextButton::DrawContent(CDC* pDC, CRect) {
  // With sub-show off even PresentLook is skipped, while the base class still handles the mouse.
  if (!m_subShow) return;
  BeginLookRefresh(pDC);
  // The clamp keeps the index inside m_colors' four entries; for example, a state of 5 draws with
  // slot 3, the disabled look.
  const int look = std::clamp(m_state, 0, TEXT_STATE_COUNT - 1);
  int left = 0;
  // The title is drawn only when a column DC is handed back, starting at x offset left;
  // PresentLook runs either way.
  if (CDC* cache = TakeLookColumn(look, left)) {
    TextPainter painter(cache, m_fontFace, m_fontSize, m_fontStyle);
    painter.SetAlignment(m_align, m_valign);
    // The layout is as wide and tall as the control's bounds, so alignment works against the whole
    // control.
    painter.Draw(m_title, ToRectF(left, 0, m_bounds.Width(), m_bounds.Height()), m_colors[look]);
  }
  PresentLook(pDC, look);
}
