// An open registry key with the operations the application needs, freeing its handle when
// it goes away.
//
// Results are Win32 error codes (ERROR_SUCCESS on success), as the registry API returns
// them. The object owns at most one key at a time: Create and Open close the key held
// before.
#pragma once

#include <windows.h>

class CRegKey {
 public:
  // Data
  HKEY m_hKey = nullptr;

  // Construction
  CRegKey() noexcept = default;
  ~CRegKey();
  CRegKey(const CRegKey&) = delete;
  CRegKey& operator=(const CRegKey&) = delete;

  // Attributes
  operator HKEY() const { return m_hKey; }  // NOLINT: passed straight to the registry API

  // Operations
  // Opens keyName below parent, creating it (and the keys above it) when it is missing.
  LONG Create(HKEY parent, LPCWSTR keyName, LPWSTR className = nullptr,
              DWORD options = REG_OPTION_NON_VOLATILE, REGSAM access = KEY_READ | KEY_WRITE,
              LPSECURITY_ATTRIBUTES security = nullptr, LPDWORD disposition = nullptr);
  // Opens an existing key below parent.
  LONG Open(HKEY parent, LPCWSTR keyName, REGSAM access = KEY_READ | KEY_WRITE);
  LONG Close();

  // Reads a REG_DWORD value; data of any other type or size gives ERROR_INVALID_DATA and
  // leaves value alone.
  LONG QueryDWORDValue(LPCWSTR valueName, DWORD& value);
  LONG SetDWORDValue(LPCWSTR valueName, DWORD value);

  // Reads REG_SZ or REG_EXPAND_SZ data (not expanded). *chars is the room in value, in
  // characters with the terminator, and receives the size the data needs, also in
  // characters with the terminator. value may be null to ask for the size only. Data that
  // does not fit gives ERROR_MORE_DATA; data of another type, or not ending with a zero
  // character, gives ERROR_INVALID_DATA and an empty value.
  LONG QueryStringValue(LPCWSTR valueName, LPWSTR value, ULONG* chars);
  // Writes the text with its terminating zero; type is REG_SZ or REG_EXPAND_SZ.
  LONG SetStringValue(LPCWSTR valueName, LPCWSTR value, DWORD type = REG_SZ);
};
