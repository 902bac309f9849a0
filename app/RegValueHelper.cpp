/*
 * Reads and writes single registry values through a CRegKey opened for read and write access on
 * each call. Reads open below m_hRoot and return the caller's default on any failure. Writes go
 * through OpenForWriting, which creates the key under the root argument when opening fails.
 */
#include "RegValueHelper.h"

#include <vector>

namespace {

const REGSAM kAccess = KEY_READ | KEY_WRITE;

}  // namespace

DWORD CRegValueHelper::GetDword(HKEY /*root*/, LPCWSTR keyPath, LPCWSTR valueName, DWORD defaultValue) {
  CRegKey key;
  if (key.Open(m_hRoot, keyPath, kAccess) != ERROR_SUCCESS) return defaultValue;
  DWORD value = 0;
  if (key.QueryDWORDValue(valueName, value) != ERROR_SUCCESS) return defaultValue;
  return value;
}

CString CRegValueHelper::GetString(HKEY /*root*/, LPCWSTR keyPath, LPCWSTR valueName,
                                   const CString& defaultValue) {
  CRegKey key;
  if (key.Open(m_hRoot, keyPath, kAccess) != ERROR_SUCCESS) return defaultValue;
  // Ask for the size first; the value may change between the calls, so grow and ask again
  // while it reports more data.
  ULONG chars = 0;
  if (key.QueryStringValue(valueName, nullptr, &chars) != ERROR_SUCCESS) return defaultValue;
  // At most four reads: a value that keeps outgrowing each reported size ends in the default.
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::vector<wchar_t> buffer(chars + 1, L'\0');
    ULONG room = static_cast<ULONG>(buffer.size());
    LONG result = key.QueryStringValue(valueName, buffer.data(), &room);
    if (result == ERROR_SUCCESS) return CString(buffer.data());
    if (result != ERROR_MORE_DATA) return defaultValue;
    // On ERROR_MORE_DATA, room holds the size now needed. For example, a value that grew from 10
    // to 30 characters makes the next try allocate 31.
    chars = room;
  }
  return defaultValue;
}

BOOL CRegValueHelper::SetDword(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, DWORD value) {
  CRegKey key;
  if (!OpenForWriting(key, root, keyPath)) return FALSE;
  return key.SetDWORDValue(valueName, value) == ERROR_SUCCESS;
}

BOOL CRegValueHelper::SetString(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, const CString& text) {
  CRegKey key;
  if (!OpenForWriting(key, root, keyPath)) return FALSE;
  return key.SetStringValue(valueName, text) == ERROR_SUCCESS;
}

BOOL CRegValueHelper::OpenForWriting(CRegKey& key, HKEY root, LPCWSTR keyPath) {
  if (key.Open(m_hRoot, keyPath, kAccess) == ERROR_SUCCESS) return TRUE;
  CRegKey created;
  if (created.Create(root, keyPath, nullptr, REG_OPTION_NON_VOLATILE, kAccess) != ERROR_SUCCESS) return FALSE;
  // The created key is closed and opened again below m_hRoot, so the key handed back is opened the
  // same way as on the first attempt.
  created.Close();
  return key.Open(m_hRoot, keyPath, kAccess) == ERROR_SUCCESS;
}
