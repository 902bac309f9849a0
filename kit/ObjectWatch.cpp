#include "kit/ObjectWatch.h"

#include "kit/DuiObject.h"

namespace {

// The window a watched object must keep: a window object's own, else the one its
// controls live in.
HWND WindowOf(CDuiObject* object) {
  if (auto* wnd = dynamic_cast<CWnd*>(object)) return wnd->GetSafeHwnd();
  return object != nullptr ? object->GetObjectWindow() : nullptr;
}

}  // namespace

ObjectWatch::ObjectWatch(CDuiObject* object, CWndHold::Kind kind) : m_watch(object, WindowOf(object)) {
  if (auto* wnd = dynamic_cast<CWnd*>(object)) {
    m_hold.emplace(wnd, kind);
  } else {
    m_hold.emplace(WindowOf(object), kind);
  }
}

ObjectWatch::ObjectWatch(const WeakRef<CDuiObject>& object, HWND window, CWndHold::Kind kind)
    : m_watch(object, window) {
  m_hold.emplace(object.Get() != nullptr ? window : HWND(nullptr), kind);
}

bool ObjectWatch::Lost() const { return m_watch.Lost(); }

CDuiObject* ObjectWatch::Get() const { return m_watch.Get(); }
