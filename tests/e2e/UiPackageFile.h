// The UI package beside a program, read from outside the program: its members, and the
// dialog files its resource index names. Tests use it to find where the program will
// place a control and to write variants of the resource index beside the program.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/ZipArchive.h"

namespace e2e {

class UiPackageFile {
  std::vector<BYTE> m_bytes;
  CZipArchive m_archive;

 public:
  // Operations
  bool Open(const CString& path);
  // A member's bytes (name with "\" or "/"); empty when it cannot be read.
  std::string ReadMember(LPCWSTR name) const;
  // The file the resource index gives for an "xml" entry, as "res" entries name it; "" when none.
  CString LookupXmlEntry(LPCWSTR name) const;
  // The file the resource index gives for an "img" entry; "" when none.
  CString LookupImageEntry(LPCWSTR name) const;
  // The text with each "[name]" replaced by the index's "str" entry of that name, as the
  // kit shows titles.
  CString ExpandStrings(const CString& text) const;
};

}  // namespace e2e
