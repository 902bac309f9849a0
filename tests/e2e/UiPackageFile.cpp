/*
 * Reads the whole package file into memory and opens the zip archive over those bytes; every later
 * call extracts members from that archive. Each lookup re-reads and re-parses the resource index
 * member "xml/resource.xml" on every call and hands it to IndexEntry, which picks one attribute of
 * a matching "res" entry. Open comes first: the other calls read through the archive it opens.
 */
#include "tests/e2e/UiPackageFile.h"

#include <pugixml.hpp>

namespace e2e {

bool UiPackageFile::Open(const CString& path) {
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  GetFileSizeEx(h, &size);
  m_bytes.resize(size_t(size.QuadPart));
  DWORD read = 0;
  // A read shorter than the file size fails Open even when ReadFile itself succeeds.
  const bool ok = ReadFile(h, m_bytes.data(), DWORD(m_bytes.size()), &read, nullptr) && read == m_bytes.size();
  CloseHandle(h);
  return ok && m_archive.Open(m_bytes.data(), m_bytes.size());
}

std::string UiPackageFile::ReadMember(LPCWSTR name) const {
  std::vector<BYTE> bytes;
  // A failed extraction gives an empty string, which callers cannot tell apart from an empty
  // member.
  if (m_archive.Extract(name, bytes, 0x1000000) != ZipResult::Ok) return {};
  return std::string(bytes.begin(), bytes.end());
}

namespace {

// The attribute of the index's last "res" entry of that type and name; "" when none.
CString IndexEntry(const std::string& index, LPCWSTR type, LPCWSTR name, LPCWSTR attribute) {
  pugi::xml_document doc;
  // An index that does not parse gives "", the same as an index with no matching entry.
  if (!doc.load_buffer(index.data(), index.size(), pugi::parse_default, pugi::encoding_utf8)) return CString();
  CString value;
  for (pugi::xml_node res : doc.child(L"root").children(L"res")) {
    if (wcscmp(res.attribute(L"type").value(), type) == 0 && wcscmp(res.attribute(L"name").value(), name) == 0) {
      value = res.attribute(attribute).value();
    }
  }
  return value;
}

}  // namespace

CString UiPackageFile::LookupXmlEntry(LPCWSTR name) const {
  return IndexEntry(ReadMember(L"xml/resource.xml"), L"xml", name, L"file");
}

CString UiPackageFile::LookupImageEntry(LPCWSTR name) const {
  return IndexEntry(ReadMember(L"xml/resource.xml"), L"img", name, L"file");
}

// Text up to each "[" is copied, then the name's value or, for an unknown name, the bracketed text
// as it was. For "Hi [app] [x" with str "app" = "Tool": the first pass gives "Hi Tool" and from =
// 8, the next "[" has no "]" so the loop ends, and " [x" is appended, giving "Hi Tool [x".
CString UiPackageFile::ExpandStrings(const CString& text) const {
  const std::string index = ReadMember(L"xml/resource.xml");
  CString out;
  int from = 0;
  for (;;) {
    const int open = text.Find(L'[', from);
    const int close = open < 0 ? -1 : text.Find(L']', open);
    if (close < 0) break;
    const CString name = text.Mid(open + 1, close - open - 1);
    const CString value = IndexEntry(index, L"str", name, L"value");
    out += text.Mid(from, open - from);
    out += value.IsEmpty() ? text.Mid(open, close - open + 1) : value;
    from = close + 1;
  }
  return out + text.Mid(from);
}

}  // namespace e2e
