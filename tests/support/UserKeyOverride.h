// Redirects HKEY_CURRENT_USER of the test process to a fresh scratch key for the lifetime of
// the object, so code under test reads and writes "the user's" registry without touching
// the prefix's real settings. The scratch key is removed afterwards.
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

class ScopedUserKeyOverride {
 public:
  explicit ScopedUserKeyOverride(LPCWSTR label);
  ~ScopedUserKeyOverride();
  ScopedUserKeyOverride(const ScopedUserKeyOverride&) = delete;
  ScopedUserKeyOverride& operator=(const ScopedUserKeyOverride&) = delete;

  bool IsActive() const { return m_active; }
  // The scratch key that stands in for HKEY_CURRENT_USER.
  HKEY Key() const { return m_key; }
  // Its path below the real HKEY_CURRENT_USER.
  const std::wstring& Path() const { return m_path; }
  // Lifts and restores the redirection (to look at the real key in between).
  void Suspend();
  bool Resume();

 private:
  std::wstring m_path;
  HKEY m_key = nullptr;
  bool m_active = false;
};

}  // namespace testsupport
