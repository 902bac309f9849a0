/*
 * Builds fixture paths from the build-time TM_SOURCE_DIR and reads or writes whole files in one
 * call. ScratchDir creates a uniquely named folder under the temporary folder and deletes it with
 * its content on destruction. Its path keeps a trailing backslash, which File() appends names to
 * and the destructor strips.
 */
#include "TestPaths.h"

#include <shellapi.h>

#include <atomic>

namespace testsupport {

CString SourceDir() {
  CString dir(TM_SOURCE_DIR);
  if (dir.Right(1) != L"\\") dir += L'\\';
  return dir;
}

CString DataFile(LPCWSTR relative) { return SourceDir() + L"tests\\data\\" + relative; }

ScratchDir::ScratchDir() {
  static std::atomic<int> counter{0};
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // The name combines the process id, the low 16 bits of the tick count and a process-wide
  // counter. When the name exists, CreateDirectoryW fails and the next attempt takes a new counter
  // value. After 1000 failures m_path stays empty and the destructor does nothing.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    CString candidate;
    candidate.Format(L"%stm-%lu-%d-%d\\", temp, GetCurrentProcessId(), GetTickCount() & 0xFFFF,
                     counter++);
    if (CreateDirectoryW(candidate, nullptr)) {
      m_path = candidate;
      return;
    }
  }
}

ScratchDir::~ScratchDir() {
  if (m_path.IsEmpty()) return;
  // SHFileOperation wants a double-terminated list and no trailing backslash.
  CString from = m_path.Left(m_path.GetLength() - 1);
  std::wstring list(from.GetString());
  list.push_back(L'\0');
  SHFILEOPSTRUCTW op = {};
  op.wFunc = FO_DELETE;
  op.pFrom = list.c_str();
  op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  SHFileOperationW(&op);
}

bool WriteFileBytes(const CString& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // For empty bytes WriteFile is skipped, so the file is only created or truncated and written
  // stays 0, matching size 0.
  BOOL ok = bytes.empty() || WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
  return ok && written == bytes.size();
}

bool ReadFileBytes(const CString& path, std::string& bytes) {
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  GetFileSizeEx(h, &size);
  bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  BOOL ok = bytes.empty() || ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(h);
  return ok && read == bytes.size();
}

}  // namespace testsupport
