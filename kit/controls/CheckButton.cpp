/*
 * Builds the check box on its shared check-control base and sets its flag directly, with no redraw
 * when the value stays the same.
 */
#include "kit/controls/CheckButton.h"

#include <cwchar>

CCheckButton::CCheckButton(HWND host, CDuiObject* parent) : CCheckControlBase(host, parent) {}

CCheckButton::CCheckButton(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title,
                           BOOL visible, BOOL disabled)
    : CCheckControlBase(host, parent, id, rc, title, visible, disabled) {}

BOOL CCheckButton::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
}

BOOL CCheckButton::SetChecked(BOOL checked) {
  if (m_disable) return m_checked;
  // StoreChecked resets the look even when the flag is unchanged, but only a real change asks for
  // a redraw.
  if (StoreChecked(checked)) RequestRedraw(FALSE, FALSE);
  return m_checked;
}
