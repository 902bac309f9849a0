// Reads and writes single registry values, opening the key for each call and closing it
// again before returning, so nothing stays open between the kit's background events.
#pragma once

#include <windows.h>

#include "platform/CString.h"
#include "platform/RegKey.h"

class CRegValueHelper {
 public:
  // Data
  HKEY m_hRoot;

  // Construction
  explicit CRegValueHelper(HKEY root = HKEY_CURRENT_USER) : m_hRoot(root) {}

  // Operations
  // The reads open keyPath below the object's root; the root argument is not used (callers
  // pass 0). A key that cannot be opened, a missing value or one of another type gives the
  // default.
  DWORD GetDword(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, DWORD defaultValue);
  // REG_SZ or REG_EXPAND_SZ (not expanded) of any length.
  CString GetString(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, const CString& defaultValue);

  // The writes open keyPath below the object's root and, when that fails, create it below
  // the root argument. FALSE when the key can be neither opened nor created, or the value
  // cannot be written.
  BOOL SetDword(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, DWORD value);
  BOOL SetString(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, const CString& text);

 private:
  // Implementation
  BOOL OpenForWriting(CRegKey& key, HKEY root, LPCWSTR keyPath);
};
