// Counts the messages a window object is handling, nested ones included, so that an object
// whose window goes while one of them runs is deleted only once the outermost returns:
// the code that dispatched the message still reads the object on its way out.
#pragma once

namespace platform {

class DispatchDepth {
 public:
  // Held by the window procedure for one message (also on the way out of an exception);
  // the outermost one deletes owner when a deletion was asked for meanwhile.
  template <typename Owner>
  class Scope {
   public:
    Scope(DispatchDepth& depth, Owner* owner) : m_depth(depth), m_owner(owner) { ++m_depth.m_count; }
    ~Scope() {
      if (--m_depth.m_count == 0 && m_depth.m_deletePending) {
        // Cleared first: a message the owner's destructor itself sets off opens a scope
        // of its own, which must not delete the owner a second time.
        m_depth.m_deletePending = false;
        delete m_owner;
      }
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    DispatchDepth& m_depth;
    Owner* m_owner;
  };

  // True when the owner may be deleted now; otherwise the outermost scope deletes it.
  bool DeleteNowOrLater() {
    if (m_count == 0) return true;
    m_deletePending = true;
    return false;
  }

 private:
  int m_count = 0;
  bool m_deletePending = false;
};

}  // namespace platform
