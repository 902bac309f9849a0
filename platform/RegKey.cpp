/*
 * Wraps one registry key handle. Create and Open swap in a new handle only after the registry
 * hands one back, and Close and the destructor release it. The value routines read and write
 * through m_hKey, checking type and size on reads so that a caller gets ERROR_INVALID_DATA instead
 * of misread bytes.
 */
#include "RegKey.h"

#include <cwchar>

CRegKey::~CRegKey() {
  Close();
}

LONG CRegKey::Create(HKEY parent, LPCWSTR keyName, LPWSTR className, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES security, LPDWORD disposition) {
  HKEY key = nullptr;
  DWORD created = 0;
  LONG result = RegCreateKeyExW(parent, keyName, 0, className, options, access, security, &key, &created);
  // The disposition is written even when creation fails, as 0 in that case.
  if (disposition != nullptr) *disposition = created;
  if (result != ERROR_SUCCESS) return result;
  // The old key is closed only after the new one opened, so a failed Create or Open keeps the key
  // held before.
  Close();
  m_hKey = key;
  return ERROR_SUCCESS;
}

LONG CRegKey::Open(HKEY parent, LPCWSTR keyName, REGSAM access) {
  HKEY key = nullptr;
  LONG result = RegOpenKeyExW(parent, keyName, 0, access, &key);
  if (result != ERROR_SUCCESS) return result;
  Close();
  m_hKey = key;
  return ERROR_SUCCESS;
}

LONG CRegKey::Close() {
  // Nothing open counts as success. The handle is cleared even when RegCloseKey fails, so it is
  // never closed twice.
  if (m_hKey == nullptr) return ERROR_SUCCESS;
  LONG result = RegCloseKey(m_hKey);
  m_hKey = nullptr;
  return result;
}

LONG CRegKey::QueryDWORDValue(LPCWSTR valueName, DWORD& value) {
  DWORD type = REG_NONE;
  DWORD data = 0;
  DWORD size = sizeof(data);
  LONG result = RegQueryValueExW(m_hKey, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
  // Data larger than four bytes cannot be a DWORD, whatever its type says.
  if (result == ERROR_MORE_DATA) return ERROR_INVALID_DATA;
  if (result != ERROR_SUCCESS) return result;
  // A REG_DWORD of any size but four, say two bytes, is refused, and value is left alone.
  if (type != REG_DWORD || size != sizeof(data)) return ERROR_INVALID_DATA;
  value = data;
  return ERROR_SUCCESS;
}

LONG CRegKey::SetDWORDValue(LPCWSTR valueName, DWORD value) {
  return RegSetValueExW(m_hKey, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof(value));
}

LONG CRegKey::QueryStringValue(LPCWSTR valueName, LPWSTR value, ULONG* chars) {
  if (chars == nullptr) return ERROR_INVALID_PARAMETER;
  const ULONG room = *chars;
  DWORD type = REG_NONE;
  // The registry counts bytes; a buffer of room characters holds room * 2 bytes.
  DWORD bytes = value != nullptr ? room * sizeof(wchar_t) : 0;
  LONG result = RegQueryValueExW(m_hKey, valueName, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
  *chars = (bytes + sizeof(wchar_t) - 1) / sizeof(wchar_t);
  if (result != ERROR_SUCCESS) return result;
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    if (value != nullptr && room > 0) value[0] = L'\0';
    return ERROR_INVALID_DATA;
  }
  // A null buffer asks only for the size; empty data gives an empty string.
  if (value == nullptr || bytes == 0) {
    if (value != nullptr && room > 0) value[0] = L'\0';
    return ERROR_SUCCESS;
  }
  // Data written by hand (or by a narrow writer) need not end with a zero character; such
  // data is refused rather than read past its end.
  if (bytes % sizeof(wchar_t) != 0 || value[bytes / sizeof(wchar_t) - 1] != L'\0') {
    value[0] = L'\0';
    return ERROR_INVALID_DATA;
  }
  return ERROR_SUCCESS;
}

LONG CRegKey::SetStringValue(LPCWSTR valueName, LPCWSTR value, DWORD type) {
  if (value == nullptr) return ERROR_INVALID_PARAMETER;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_PARAMETER;
  // The terminator is counted, so "ab" writes 6 bytes.
  const size_t bytes = (std::wcslen(value) + 1) * sizeof(wchar_t);
  return RegSetValueExW(m_hKey, valueName, 0, type, reinterpret_cast<const BYTE*>(value),
                        static_cast<DWORD>(bytes));
}
