// Taken across a call that may take an object of the kit away: a handler's answer, a
// nested message loop, a task. While it lives it holds the object's window object and the
// windows above it (CWndHold), so a deletion asked meanwhile waits until the watch ends;
// Lost then tells, through the one survival test (LifetimeWatch), whether the object may
// still be used afterwards. UI thread only.
#pragma once

#include <windows.h>

#include <optional>

#include "platform/Lifetime.h"
#include "platform/Wnd.h"

class CDuiObject;

class ObjectWatch {
 public:
  // Watches a dialog, a popup or a control; a window object is held even before it has
  // a window, and its window then is the one it must keep. A control is held through the
  // window object it is drawn in, so that one removed meanwhile is not freed until the
  // watch ends.
  explicit ObjectWatch(CDuiObject* object, CWndHold::Kind kind = CWndHold::kOnTheWay);
  // Watches an object that must keep `window` (its own, or the one its controls live in),
  // found again through a reference; a NULL window is not checked. The window is held
  // only while the object still exists.
  ObjectWatch(const WeakRef<CDuiObject>& object, HWND window, CWndHold::Kind kind);
  ObjectWatch(const ObjectWatch&) = delete;
  ObjectWatch& operator=(const ObjectWatch&) = delete;

  // TRUE when the object is gone or out of its tree, its deletion was asked, it lost the
  // window it had, or the kit it was watched under was released since.
  bool Lost() const;
  // The object, or NULL once Lost.
  CDuiObject* Get() const;

 private:
  std::optional<CWndHold> m_hold;
  LifetimeWatch<CDuiObject> m_watch;
};
