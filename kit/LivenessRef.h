// A reference that reads NULL once the object it names is deleted, for the kit's objects
// and handlers: work that runs later (a queued task, an opened popup) and objects that
// outlive one another (a handler and the dialog it serves) keep one instead of a plain
// pointer. The object owns a token that lives exactly as long as it does; the reference
// watches that token. UI thread only: the object may not be deleted while Get's result
// is in use.
#pragma once

#include <memory>

template <class T>
class LivenessRef {
 public:
  LivenessRef() = default;
  T* Get() const { return m_alive.expired() ? nullptr : m_object; }
  // Whether it was made for an object at all (that object may be gone since).
  bool IsSet() const { return m_object != nullptr; }

 private:
  // Only the class itself hands out references, from the token it owns.
  friend T;
  LivenessRef(T* object, const std::shared_ptr<int>& alive) : m_object(object), m_alive(alive) {}

  T* m_object = nullptr;
  std::weak_ptr<int> m_alive;
};

class CDuiObject;
class CDuiHandler;
using DuiObjectRef = LivenessRef<CDuiObject>;
using DuiHandlerRef = LivenessRef<CDuiHandler>;
