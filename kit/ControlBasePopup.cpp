// The popups a control opens: menus, drop-down lists and pickers anchored to it.
#include "kit/ControlBase.h"
#include "kit/DlgPopup.h"

BOOL CControlBase::OpenPopup(CDlgPopup* popup, UINT uMessageID, CRect rc) {
  // Closes any popup this control already has open first, since m_popup remembers only one.
  ClosePopup();
  if (popup == nullptr) return FALSE;
  POINT corner = {rc.left, rc.top};
  if (m_hostWnd != nullptr) ::ClientToScreen(m_hostWnd, &corner);
  // Shifts rc so its top-left lands on the screen corner while keeping its size: client (10,20)
  // mapped to screen (110,220) moves rc by (100,200).
  rc.OffsetRect(corner.x - rc.left, corner.y - rc.top);
  m_popup = popup;
  if (popup->CreatePopup(rc, uMessageID, m_hostWnd)) return TRUE;
  // A popup whose creation failed is passed to FreeUnopenedPopup and forgotten, so ClosePopup
  // never sees it.
  FreeUnopenedPopup(m_popup);
  m_popup = nullptr;
  return FALSE;
}

void CControlBase::RememberPopup(CDlgPopup* popup) {
  m_popup = popup;
}

void CControlBase::ClosePopup() {
  if (CDlgPopup* popup = GetOpenPopup()) {
    if (popup->IsWindow()) popup->RequestCloseNow();
  }
  m_popup = nullptr;
}
