#include "kit/ObjectWatch.h"

#include "kit/ControlBase.h"
#include "kit/DuiObject.h"

namespace {

// The window object a watched object lives by: its own, or for a control the one it is
// drawn in, which frees it once it is taken out of its tree (CControlBase::RemoveChild).
CWnd* WindowObjectOf(CDuiObject* object) {
  if (auto* wnd = dynamic_cast<CWnd*>(object)) return wnd;
  if (auto* control = dynamic_cast<CControlBase*>(object)) return control->FindHostWindowObject();
  return nullptr;
}

// The window a watched object must keep: that window object's, else the one its controls
// live in.
HWND WindowOf(CDuiObject* object) {
  if (CWnd* wnd = WindowObjectOf(object)) return wnd->GetSafeHwnd();
  return object != nullptr ? object->GetObjectWindow() : nullptr;
}

}  // namespace

ObjectWatch::ObjectWatch(CDuiObject* object, CWndHold::Kind kind) : m_watch(object, WindowOf(object)) {
  if (CWnd* wnd = WindowObjectOf(object)) {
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
