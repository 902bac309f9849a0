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
  // Whether references still reach the object.
  bool IsReachable() const { return m_record->reachable.load(); }
  // TRUE once the window object's deletion was asked or is under way.
  bool IsDeleteAsked() const { return m_record->deleteAsked || m_record->deleting; }

 protected:
  ~Lifetime() { EndReach(); }
  // Every reference reads NULL from now on. The first destructor of a class that
  // shares the record calls it, so nothing reaches a half-destroyed object.
  void EndReach() { m_record->reachable.store(false); }

 private:
  const std::shared_ptr<Record> m_record = std::make_shared<Record>();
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
