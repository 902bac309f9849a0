// A kit started over a scratch application folder that the test fills with files.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/DuiSystem.h"
#include "tests/support/TestPaths.h"

namespace kittest {

class ScratchKit {
 public:
  ScratchKit() {
    DuiSystem::DestroyInstance();
    DuiSystem::SetAppFolder(m_dir.Path());
  }
  ~ScratchKit() {
    DuiSystem::DestroyInstance();
    DuiSystem::SetAppFolder(CString());
  }
  ScratchKit(const ScratchKit&) = delete;
  ScratchKit& operator=(const ScratchKit&) = delete;

  const CString& Folder() const { return m_dir.Path(); }
  CString File(LPCWSTR relative) const { return m_dir.File(relative); }

  // Writes UTF-8 bytes to a file below the folder, creating its sub-folder.
  void Write(LPCWSTR relative, const std::string& bytes) const {
    CString path = File(relative);
    int slash = path.ReverseFind(L'\\');
    CreateDirectoryW(path.Left(slash), nullptr);
    ASSERT_TRUE(testsupport::WriteFileBytes(path, bytes)) << "cannot write fixture";
  }

  DuiSystem* Start(LPCWSTR resourceFile = L"", int languageId = 1033, LPCWSTR style = L"",
                   UINT templateId = 0) const {
    return new DuiSystem(nullptr, languageId, resourceFile, 7, templateId, style);
  }

 private:
  testsupport::ScratchDir m_dir;
};

// The resource XML around the given "res" entries.
inline std::string ResourceXml(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n" + entries + "</root>\n";
}

inline std::string ReadText(const CString& path) {
  std::string bytes;
  testsupport::ReadFileBytes(path, bytes);
  return bytes;
}

// Splits at CR LF; a trailing piece without a line end is kept as the last line.
inline std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The text of each ERROR line of the log file at path, after its time and source.
inline std::vector<std::string> ErrorLines(const CString& path) {
  std::vector<std::string> errors;
  for (const std::string& line : SplitCrLf(ReadText(path))) {
    if (line.compare(0, 6, "ERROR ") == 0) errors.push_back(line.substr(line.find(" : ") + 3));
  }
  return errors;
}

inline std::string Narrow(const CString& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace kittest
