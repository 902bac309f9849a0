#include "kit/controls/DlgSkin.h"

#include "kit/ControlBase.h"
#include "kit/ControlEvent.h"

namespace {
// The choice a picker is sending on this thread (the UI thread); 0 between sends.
LPARAM g_choiceBeingSent = 0;
}  // namespace

BOOL CDlgSkin::IsChoiceBeingSent(LPARAM choice) {
  return choice != 0 && choice == g_choiceBeingSent;
}

void CDlgSkin::SendChoice(HWND owner, UINT message, LPARAM choice) {
  if (owner == nullptr) return;
  const LPARAM outer = g_choiceBeingSent;
  g_choiceBeingSent = choice;
  ::SendMessageW(owner, message, kChoiceMade, choice);
  g_choiceBeingSent = outer;
}

// The picker adds nothing at creation and paints nothing beyond its controls.
void CDlgSkin::OnPopupCreated(CRect) {}

void CDlgSkin::PaintPopupContent(CDC*, CRect) {}

LRESULT CDlgSkin::RouteEventToControl(UINT uID, UINT uEvent, WPARAM, LPARAM lParam) {
  CControlBase* control = FindControlById(uID);
  if (control == nullptr) return 0;
  const CString name = control->GetObjectName();
  if (name == L"skin.button.image") {
    if (uEvent == EVENT_CLICK && !m_imagePage) SwitchPage(TRUE, -kPageButtonSpacing);
  } else if (name == L"skin.button.color") {
    if (uEvent == EVENT_CLICK && m_imagePage) SwitchPage(FALSE, kPageButtonSpacing);
  } else if (name == L"skin.box.color" || name == L"skin.box.image") {
    // Sent, not posted: the choice lives on the select box's stack until it returns.
    if (uEvent == EVENT_PRESS && IsWindow()) SendChoice(GetParent(), m_messageId, lParam);
  } else if (name == L"skin.button.customize") {
    // Posted, so that the press is over before the owner opens its file dialog.
    if (uEvent == EVENT_PRESS) PostToParentWindow(m_messageId, kChooseFile, lParam);
  }
  return 0;
}

void CDlgSkin::SwitchPage(BOOL imagePage, int offset) {
  m_imagePage = imagePage;
  if (CControlBase* marker = FindControlByName(L"skin.pic.select")) {
    CRect rc = marker->GetBounds();
    rc.OffsetRect(offset, 0);
    SetControlBounds(marker, rc);
  }
  CControlBase* hidden = FindControlByName(imagePage ? L"skin.box.color" : L"skin.box.image");
  CControlBase* shown = FindControlByName(imagePage ? L"skin.box.image" : L"skin.box.color");
  if (hidden != nullptr) hidden->SetVisibleAndRedraw(FALSE);
  if (shown != nullptr) shown->SetVisibleAndRedraw(TRUE);
}
