// Keeps a key of the real HKEY_CURRENT_USER out of a test's way: the key is moved aside
// when the object is made and put back as it was when it goes, whatever the program under
// test wrote in between. The program runs in another process, so the test process cannot
// redirect its registry; it shares the prefix's registry instead, and the desktop lock
// keeps other tests off it meanwhile.
#pragma once

#include <windows.h>

#include "platform/CString.h"

namespace e2e {

class UserKeySnapshot {
  CString m_path;
  CString m_savedPath;
  bool m_saved = false;

 public:
  // path below HKEY_CURRENT_USER, e.g. "Software\\Tessamond".
  explicit UserKeySnapshot(const CString& path);
  ~UserKeySnapshot();
  UserKeySnapshot(const UserKeySnapshot&) = delete;
  UserKeySnapshot& operator=(const UserKeySnapshot&) = delete;

  // Operations
  // Removes whatever the program wrote under the key so far.
  void Clear();
};

}  // namespace e2e
