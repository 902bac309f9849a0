#include "kit/ActionHooks.h"

#include "kit/DlgBase.h"
#include "kit/DuiSystem.h"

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
  DuiSystem::ObtainInstance()->ShowDialogFromXml(name, owner, CString(), TRUE);
}

// FIXME: a CDuiMenu (face ResolveFontFace(""), size 12, style 0, auto-close off, owner the
// control) loaded with LoadMenuXml (file, the control's dialog window through popups,
// 1044, "", anchor), then AlignMenuRect, SW_SHOW and auto-close on; deleted when loading
// fails.
void CKitActionHooks::OpenMenu(CControlBase*, const CString& menuFile, CPoint) {
  DuiSystem::ObtainInstance()->WriteLog(LOGSEV_ERROR, L"Cannot open menu %s: no menus yet", (LPCWSTR)menuFile);
}

CDuiObject* CKitActionHooks::FindDialogByName(const CString& name) {
  return DuiSystem::ObtainInstance()->FindDialogByName(name);
}
