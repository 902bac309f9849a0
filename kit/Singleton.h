// Base of a class that has one object per process. The object registers itself while it
// is built and unregisters while it is torn down; the class decides how the object is
// created and reached (DuiSystem::ObtainInstance, for the kit).
#pragma once

template <typename T>
class Singleton {
 protected:
  static inline T* s_singleton = nullptr;

  Singleton() { s_singleton = static_cast<T*>(this); }
  ~Singleton() {
    // A second object built while the first lives has taken the pointer over; leave it.
    if (s_singleton == static_cast<T*>(this)) s_singleton = nullptr;
  }

 public:
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

  static T* GetSingletonPtr() { return s_singleton; }
};
