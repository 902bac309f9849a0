// The one lifetime record an object of the program keeps, and the one weak reference
// that watches it.
//
// Windows (CWnd), the kit's objects (dialogs, popups, controls) and its handlers all
// derive, virtually, from Lifetime: an object that is both a window and a kit object (a
// dialog, a popup) has a single record, so every reference to it answers alike at every
// point of its deletion. The record says whether the object is still there for the rest
// of the program and, for a window object, holds what its deferred deletion needs (see
// CWnd::DeleteWhenReleased and CWndHold): the holds on it, whether its deletion was asked
// and the frees put off meanwhile.
//
// UI thread only, apart from WeakRef::Get, which any thread may call (the object it gives
// may only be used on the UI thread).
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class CWnd;

class Lifetime {
 public:
  struct Record {
    // Cleared when the object is destroyed, or when it leaves the program's reach for good
    // before that (a control taken out of its tree): every reference then reads NULL.
    std::atomic<bool> reachable{true};
    // The window object this record belongs to; NULL for objects that are not windows.
    CWnd* window = nullptr;
    // The holds on the window object (CWndHold), a deletion asked while one was on, the
    // deletion under way, and what FreeWhenReleased put off, in the order asked.
    int holds = 0;
    bool deleteAsked = false;
    bool deleting = false;
    std::vector<std::function<void()>> frees;
    // The kit the object was built under (0: none); a control takes its parent's.
    unsigned generation = 0;
  };

  Lifetime() = default;
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;

  Record& LifetimeRecord() const { return *m_record; }
  const std::shared_ptr<Record>& SharedLifetimeRecord() const { return m_record; }
  // Whether references still reach the object: FALSE once it left its tree for good.
  bool IsReachable() const { return m_record->reachable.load(); }
  // TRUE once the window object's deletion was asked or is under way.
  bool IsDeleteAsked() const { return m_record->deleteAsked || m_record->deleting; }

  // The kit running now, by its number (0: none). The kit gives every instance it starts a
  // number never given before and sets it here for as long as the instance runs, so that
  // work begun under one kit can tell when that kit was released, even if another was
  // started since at the same address.
  static unsigned CurrentGeneration() { return s_currentGeneration; }
  static void SetCurrentGeneration(unsigned generation) { s_currentGeneration = generation; }

 protected:
  ~Lifetime() { EndReach(); }
  // Every reference reads NULL from now on. The first destructor of a class that
  // shares the record calls it, so nothing reaches a half-destroyed object.
  void EndReach() { m_record->reachable.store(false); }

 private:
  const std::shared_ptr<Record> m_record = std::make_shared<Record>();
  static inline unsigned s_currentGeneration = 0;
};

// A reference that reads NULL once the object it names is destroyed or has left the
// program's reach: work that runs later (a queued task, an opened popup), objects that
// outlive one another (a handler and the dialog it serves) and a control's quick pointers
// to its own children keep one instead of a plain pointer. Cheap to copy.
template <class T>
class WeakRef {
 public:
  WeakRef() = default;
  WeakRef(std::nullptr_t) {}
  WeakRef(T* object) : m_object(object) {
    if (object != nullptr) m_record = object->SharedLifetimeRecord();
  }

  T* Get() const {
    const std::shared_ptr<Lifetime::Record> record = m_record.lock();
    return record != nullptr && record->reachable.load() ? m_object : nullptr;
  }
  operator T*() const { return Get(); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  // Whether it was made for an object at all (that object may be gone since).
  bool IsSet() const { return m_object != nullptr; }

 private:
  T* m_object = nullptr;
  std::weak_ptr<Lifetime::Record> m_record;
};

// The one test of whether an object survived a call that may have taken it away: a report
// to a handler, a nested message loop, a task, a handler's own call. Made before the call;
// afterwards Lost answers, in one place for every caller, whether the object may still be
// used: not when it was destroyed or left the program's reach (a control taken out of its
// tree), when its deletion was asked, when the window it was watched with is gone, or when
// the kit it was watched under was released (a kit started since takes nothing away).
// Holding the object meanwhile is the caller's part (CWndHold, ObjectWatch). UI thread only.
template <class T>
class LifetimeWatch {
 public:
  // A NULL window is not checked.
  explicit LifetimeWatch(const WeakRef<T>& object, HWND window = nullptr)
      : m_object(object), m_window(window), m_generation(Lifetime::CurrentGeneration()) {}
  explicit LifetimeWatch(T* object, HWND window = nullptr) : LifetimeWatch(WeakRef<T>(object), window) {}

  bool Lost() const {
    const T* object = m_object.Get();
    if (object == nullptr || object->IsDeleteAsked()) return true;
    if (m_window != nullptr && !::IsWindow(m_window)) return true;
    return m_generation != 0 && Lifetime::CurrentGeneration() != m_generation;
  }
  // The object, or NULL once Lost.
  T* Get() const { return Lost() ? nullptr : m_object.Get(); }
  // The object while it exists, lost or not: what may still be read of it after the call.
  T* Remaining() const { return m_object.Get(); }
  // The kit the watch began under (0: none).
  unsigned Generation() const { return m_generation; }

 private:
  WeakRef<T> m_object;
  HWND m_window;
  unsigned m_generation;
};
