// Paths the tests work with: the source tree (for fixture files) and fresh scratch folders.
#pragma once

#include <string>

#include "platform/CString.h"

namespace testsupport {

// The project's source folder as a Windows path, with a trailing backslash.
CString SourceDir();

// A fixture file under tests/data (relative name with backslashes).
CString DataFile(LPCWSTR relative);

// A new empty folder under the temporary folder, removed with its content on destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  // The folder with a trailing backslash.
  const CString& Path() const { return m_path; }
  CString File(LPCWSTR name) const { return m_path + name; }

 private:
  CString m_path;
};

// Whole-file helpers for fixtures and assertions.
bool WriteFileBytes(const CString& path, const std::string& bytes);
bool ReadFileBytes(const CString& path, std::string& bytes);

}  // namespace testsupport
