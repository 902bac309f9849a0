#include "kit/ObjectWatch.h"

#include "kit/DuiObject.h"
#include "kit/DuiSystem.h"

ObjectWatch::ObjectWatch(CDuiObject* object, CWndHold::Kind kind)
    : m_object(object), m_window(nullptr), m_kitGeneration(DuiSystem::CurrentGeneration()) {
  if (auto* wnd = dynamic_cast<CWnd*>(object)) {
    m_window = wnd->GetSafeHwnd();
    m_hold.emplace(wnd, kind);
  } else {
    m_window = object != nullptr ? object->GetObjectWindow() : nullptr;
    m_hold.emplace(m_window, kind);
  }
}

ObjectWatch::ObjectWatch(const WeakRef<CDuiObject>& object, HWND window, CWndHold::Kind kind)
    : m_object(object), m_window(window), m_kitGeneration(DuiSystem::CurrentGeneration()) {
  m_hold.emplace(object.Get() != nullptr ? window : HWND(nullptr), kind);
}

bool ObjectWatch::Lost() const {
  const CDuiObject* object = m_object.Get();
  if (object == nullptr || object->IsDeleteAsked()) return true;
  if (m_window != nullptr && !::IsWindow(m_window)) return true;
  return DuiSystem::CurrentGeneration() != m_kitGeneration;
}

CDuiObject* ObjectWatch::Get() const { return Lost() ? nullptr : m_object.Get(); }
