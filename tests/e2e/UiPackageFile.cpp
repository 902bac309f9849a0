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
  const bool ok = ReadFile(h, m_bytes.data(), DWORD(m_bytes.size()), &read, nullptr) && read == m_bytes.size();
  CloseHandle(h);
  return ok && m_archive.Open(m_bytes.data(), m_bytes.size());
}

std::string UiPackageFile::ReadMember(LPCWSTR name) const {
  std::vector<BYTE> bytes;
  if (m_archive.Extract(name, bytes, 0x1000000) != ZipResult::Ok) return {};
  return std::string(bytes.begin(), bytes.end());
}

CString UiPackageFile::LookupXmlEntry(LPCWSTR name) const {
  const std::string index = ReadMember(L"xml/resource.xml");
  pugi::xml_document doc;
  if (!doc.load_buffer(index.data(), index.size(), pugi::parse_default, pugi::encoding_utf8)) return CString();
  for (pugi::xml_node res : doc.child(L"root").children(L"res")) {
    if (wcscmp(res.attribute(L"type").value(), L"xml") == 0 && wcscmp(res.attribute(L"name").value(), name) == 0) {
      return CString(res.attribute(L"file").value());
    }
  }
  return CString();
}

}  // namespace e2e
