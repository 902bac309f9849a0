/*
 * The constructor copies the key to an aside key named by the process id and then deletes the
 * original. The destructor deletes whatever the program wrote, copies the aside key back and
 * removes it. When the key did not exist, m_saved stays false and nothing is restored.
 */
#include "tests/e2e/UserKeySnapshot.h"

namespace e2e {

namespace {

bool CopyKey(const CString& from, const CString& to) {
  HKEY source = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, from, 0, KEY_READ, &source) != ERROR_SUCCESS) return false;
  HKEY target = nullptr;
  bool ok = RegCreateKeyExW(HKEY_CURRENT_USER, to, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &target, nullptr) ==
            ERROR_SUCCESS;
  if (ok) ok = RegCopyTreeW(source, nullptr, target) == ERROR_SUCCESS;
  if (target != nullptr) RegCloseKey(target);
  RegCloseKey(source);
  return ok;
}

}  // namespace

UserKeySnapshot::UserKeySnapshot(const CString& path) : m_path(path) {
  m_savedPath.Format(L"Software\\TessamondTestSaved\\%lu", GetCurrentProcessId());
  // Clears an aside key left by an earlier run with the same process id.
  RegDeleteTreeW(HKEY_CURRENT_USER, m_savedPath);
  m_saved = CopyKey(m_path, m_savedPath);
  Clear();
}

UserKeySnapshot::~UserKeySnapshot() {
  Clear();
  if (m_saved) {
    CopyKey(m_savedPath, m_path);
    RegDeleteTreeW(HKEY_CURRENT_USER, m_savedPath);
  }
}

void UserKeySnapshot::Clear() { RegDeleteTreeW(HKEY_CURRENT_USER, m_path); }

}  // namespace e2e
