/*
 * Creates a per-process scratch key under the real HKEY_CURRENT_USER and redirects
 * HKEY_CURRENT_USER to it while active. On destruction it lifts the redirection and deletes the
 * scratch key tree.
 */
#include "UserKeyOverride.h"

namespace testsupport {

ScopedUserKeyOverride::ScopedUserKeyOverride(LPCWSTR label) {
  m_path = std::wstring(L"Software\\TessamondTests\\") + label + L"-" + std::to_wstring(GetCurrentProcessId());
  // Removes any key already at that path so each object starts from an empty key.
  RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
  if (RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key,
                      nullptr) == ERROR_SUCCESS)
    Resume();
}

ScopedUserKeyOverride::~ScopedUserKeyOverride() {
  // Lifting the redirection first makes the delete below use the real HKEY_CURRENT_USER.
  Suspend();
  if (m_key) RegCloseKey(m_key);
  RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
}

void ScopedUserKeyOverride::Suspend() {
  if (m_active) RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  m_active = false;
}

bool ScopedUserKeyOverride::Resume() {
  m_active = m_key != nullptr && RegOverridePredefKey(HKEY_CURRENT_USER, m_key) == ERROR_SUCCESS;
  return m_active;
}

}  // namespace testsupport
