#include "kit/ActionHooks.h"

#include "kit/ControlActions.h"
#include "kit/ControlBase.h"
#include "kit/DlgBase.h"
#include "kit/DuiSystem.h"
#include "kit/SafeLog.h"
#include "kit/controls/DuiMenu.h"

namespace {

CKitActionHooks g_kitHooks;
IActionHooks* g_hooks = nullptr;  // UI thread only

}  // namespace

IActionHooks* IActionHooks::Current() { return g_hooks != nullptr ? g_hooks : &g_kitHooks; }

IActionHooks* IActionHooks::Install(IActionHooks* hooks) {
  IActionHooks* previous = Current();
  g_hooks = hooks;
  return previous;
}

void CKitActionHooks::ShowDialog(const CString& name, CDuiObject* owner) {
  if (DuiSystem* kit = DuiSystem::Existing()) kit->ShowDialogFromXml(name, owner, CString(), TRUE);
}

// "menu:" acts on every event the control reports, and a button reports a press and then
// a click: the control opens one menu, and another only once that one is closing. A menu
// refused on the press for its size is not loaded again for the click that ends the press,
// so one click of the user reads and refuses the file once.
void CKitActionHooks::OpenMenu(CControlBase* control, const CString& menuFile, CPoint anchor) {
  if (control == nullptr) return;
  if (const CDlgPopup* open = control->GetOpenPopup()) {
    if (open->MatchesTag(L"menu") && open->IsWindowOpen()) return;
  }
  const BOOL buttonDown = (::GetKeyState(VK_LBUTTON) & 0x8000) != 0;
  if (!buttonDown && m_refusedOnPress.Get() == control && m_refusedFile == menuFile) {
    m_refusedOnPress = nullptr;
    return;
  }
  m_refusedOnPress = nullptr;
  CDlgBase* dialog = control->GetOwnerDialog(TRUE);
  BOOL refusedLogged = FALSE;
  CDuiMenu* menu = CDuiMenu::LoadForOpener(control, dialog != nullptr ? dialog->GetSafeHwnd() : nullptr, menuFile,
                                           anchor, nullptr, &refusedLogged);
  if (menu == nullptr) {
    if (refusedLogged) {
      if (buttonDown) {
        m_refusedOnPress = control;
        m_refusedFile = menuFile;
      }
      return;
    }
    kitlog::LogSafely(LOGSEV_ERROR, L"Cannot open menu %s", (LPCWSTR)menuFile);
    return;
  }
  control->RememberPopup(menu);
  CRect rc;
  menu->GetWindowRect(&rc);
  menu->ShowAt(ControlActions::AlignMenuRect(rc, control->GetMenuPosCount(), control->GetMenuPos()));
}

CDuiObject* CKitActionHooks::FindDialogByName(const CString& name) {
  DuiSystem* kit = DuiSystem::Existing();
  return kit != nullptr ? kit->FindDialogByName(name) : nullptr;
}
