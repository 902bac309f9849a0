/*
 * Holds the colour-per-look state that text buttons share and drives it from the mouse. Moves
 * switch between normal and hover. A press inside the active area sets pressed and tells the
 * parent, and a release inside after that press runs OnClicked, returns to hover and reports a
 * click. ChangeState and ShowState turn each change of look into one redraw request without
 * rebuilding the cache. Each colour attribute overwrites a single slot of m_colors.
 */
#include "kit/controls/TextButtonBase.h"

#include "kit/ColorText.h"
#include "kit/ControlEvent.h"

// One colour per look; each answers 1 whether loading or not.
const kit::AttributeRow<CTextButtonBase> CTextButtonBase::kAttributes[] = {
    {L"crtext", &CTextButtonBase::ApplyLookColor<TEXT_STATE_NORMAL>},
    {L"crhover", &CTextButtonBase::ApplyLookColor<TEXT_STATE_HOVER>},
    {L"crpush", &CTextButtonBase::ApplyLookColor<TEXT_STATE_PRESSED>},
    {L"crdisable", &CTextButtonBase::ApplyLookColor<TEXT_STATE_DISABLED>},
};

CTextButtonBase::CTextButtonBase(HWND host, CDuiObject* parent, const TextButtonColors& colors)
    : CControlBaseFont(host, parent),
      m_colors{colors.text, colors.hover, colors.pressed, colors.disabled} {}

CTextButtonBase::CTextButtonBase(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title,
                                 const TextButtonColors& colors, BOOL visible, BOOL disabled)
    : CControlBaseFont(host, parent, id, rc, title, visible, disabled, TRUE, CString(), 12, 0),
      m_colors{colors.text, colors.hover, colors.pressed, colors.disabled} {}

HRESULT CTextButtonBase::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CControlBaseFont>(*this, kAttributes, name, value, loading);
}

// There is one instantiation per look index, so each attribute row writes only its own slot.
template <int Look>
HRESULT CTextButtonBase::ApplyLookColor(const CString& value, BOOL) {
  ParseColorText(value, m_colors[Look], m_colors[Look]);
  return 1;
}

BOOL CTextButtonBase::ChangeState(int state) {
  // An unchanged state asks for no redraw and answers FALSE.
  if (state == m_state) return FALSE;
  m_state = state;
  RequestRedraw(FALSE, FALSE);
  return TRUE;
}

BOOL CTextButtonBase::ShowState(int state, BOOL lookChanged) {
  // A redraw is requested at most once: either for the new state, or, when only the pointer-driven
  // look changed, for that alone.
  if (ChangeState(state)) return TRUE;
  if (!lookChanged) return FALSE;
  RequestRedraw(FALSE, FALSE);
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Input

BOOL CTextButtonBase::HandleMouseMove(UINT, CPoint point) {
  // While pressed, moves never drop to hover or normal; the pressed look holds until the release.
  if (m_disable || m_state == TEXT_STATE_PRESSED) return FALSE;
  const BOOL noted = NotePointer(point);
  return ShowState(GetActiveRect().PtInRect(point) ? TEXT_STATE_HOVER : TEXT_STATE_NORMAL, noted);
}

BOOL CTextButtonBase::HandleLeftButtonDown(UINT, CPoint point) {
  if (m_disable || !GetActiveRect().PtInRect(point)) return FALSE;
  // The press is reported even when the state was already pressed; the return value only says
  // whether the look changed.
  const BOOL changed = ChangeState(TEXT_STATE_PRESSED);
  ReportToParent(EVENT_PRESS, 0, 0);
  return changed;
}

// The parent hears of the click last: its answer may delete the button.
BOOL CTextButtonBase::HandleLeftButtonUp(UINT, CPoint point) {
  if (m_disable) return FALSE;
  const BOOL noted = NotePointer(point);
  // A release outside the active area goes back to normal with no click, even after a press
  // inside.
  if (!GetActiveRect().PtInRect(point)) return ShowState(TEXT_STATE_NORMAL, noted);
  const BOOL clicked = m_state == TEXT_STATE_PRESSED;
  if (clicked) OnClicked();
  const BOOL changed = ShowState(TEXT_STATE_HOVER, noted);
  if (clicked) ReportToParent(EVENT_CLICK, 0, 0);
  return changed;
}

CDC* CTextButtonBase::BeginLookColumns(CDC* pDC) {
  // The cache is asked for one column per look, TEXT_STATE_COUNT of them.
  if (!BeginImageRefresh(pDC, TEXT_STATE_COUNT)) return nullptr;
  return GetImageCacheDC();
}

void CTextButtonBase::ApplyDisabledLook(BOOL disable) {
  // An unchanged flag leaves the state alone, so a repeated enable keeps a current hover or press.
  if (disable == m_disable) return;
  m_disable = disable;
  ChangeState(disable ? TEXT_STATE_DISABLED : TEXT_STATE_NORMAL);
}
