// What the actions of controls need from the kit's dialogs and menus: opening a dialog,
// opening a menu and finding a dialog by name. The kit holds one set of hooks; tests put a
// recording one in its place.
#pragma once

#include <windows.h>

#include "kit/DuiObject.h"
#include "platform/CString.h"
#include "platform/Geometry.h"

class CControlBase;
class CDuiObject;

class IActionHooks {
 public:
  virtual ~IActionHooks() = default;
  // "dlg:": opens the dialog of that name modally with owner as its owner object (the
  // opener's dialog, or NULL) and returns when it has ended.
  virtual void ShowDialog(const CString& name, CDuiObject* owner) = 0;
  // "menu:": loads the menu file for control, with anchor (screen coordinates) as its
  // top-left corner, moves it by the control's "menupos" marks (ControlActions'
  // AlignMenuRect), shows it and lets it close itself. A menu that fails to load is
  // deleted and nothing is shown.
  virtual void OpenMenu(CControlBase* control, const CString& menuFile, CPoint anchor) = 0;
  // The first dialog of the kit with that name (exact), NULL when there is none.
  virtual CDuiObject* FindDialogByName(const CString& name) = 0;

  // The hooks in use: the kit's own unless others were installed.
  static IActionHooks* Current();
  // Puts hooks in place (not owned; NULL puts the kit's own back) and returns those that
  // were in use.
  static IActionHooks* Install(IActionHooks* hooks);
};

// The kit's own hooks.
class CKitActionHooks : public IActionHooks {
 public:
  void ShowDialog(const CString& name, CDuiObject* owner) override;
  void OpenMenu(CControlBase* control, const CString& menuFile, CPoint anchor) override;
  CDuiObject* FindDialogByName(const CString& name) override;

 private:
  // The control whose menu was refused on the press still held down, and its file.
  WeakRef<CControlBase> m_refusedOnPress;
  CString m_refusedFile;
};
