#include "kit/XmlAccess.h"

#include <cwchar>
#include <string>

#include "kit/ControlBudget.h"

namespace {

// pugixml's flag that turns whitespace in attribute values into spaces; the kit never
// wants it, so it is cleared from whatever a caller passes.
constexpr unsigned int kParseWconvAttribute = 0x40;

bool NameIs(const pugi::xml_node& node, LPCWSTR name) {
  return node.type() == pugi::node_element && name != nullptr && wcscmp(node.name(), name) == 0;
}

// Every walk of the kit's loaders passes here: an element reached while a load is open is
// counted against the load, and past its limit the walk finds no further element, so a
// new tag or kind of item is counted without its loader knowing.
pugi::xml_node Counted(pugi::xml_node node) {
  if (node.type() == pugi::node_element && !kit::ControlBudget::TakeElement(node.internal_object())) {
    return pugi::xml_node();
  }
  return node;
}

// The same for text: a value read while a load is open costs its characters, and past the
// load's share it is cut. Only the value that straddles the limit needs a copy; each later
// one is empty.
LPCWSTR Counted(LPCWSTR text) {
  const size_t length = wcslen(text);
  if (length == 0) return text;
  size_t kept = kit::ControlBudget::TakeText(text, length);
  if (kept == length) return text;
  if (kept == 0) return L"";
  if (IS_HIGH_SURROGATE(text[kept - 1])) --kept;  // no half of a character
  static std::wstring cut;
  cut.assign(text, kept);
  return cut.c_str();
}

}  // namespace

LPCWSTR XmlAttributeHandle::GetName() const { return m_attribute ? m_attribute.name() : L""; }

LPCWSTR XmlAttributeHandle::GetValue() const { return m_attribute ? Counted(m_attribute.value()) : L""; }

XmlAttributeHandle XmlAttributeHandle::GetNext() const {
  return XmlAttributeHandle(m_attribute.next_attribute());
}

LPCWSTR XmlNodeHandle::GetName() const { return m_node ? m_node.name() : L""; }

LPCWSTR XmlNodeHandle::GetValue() const { return m_node ? Counted(m_node.value()) : L""; }

XmlNodeHandle XmlNodeHandle::GetFirstChild() const { return XmlNodeHandle(Counted(m_node.first_child())); }

XmlNodeHandle XmlNodeHandle::GetLastChild() const { return XmlNodeHandle(Counted(m_node.last_child())); }

XmlNodeHandle XmlNodeHandle::GetNextSibling() const { return XmlNodeHandle(Counted(m_node.next_sibling())); }

XmlNodeHandle XmlNodeHandle::GetChild(LPCWSTR name) const {
  for (pugi::xml_node child = m_node.first_child(); child; child = child.next_sibling()) {
    if (NameIs(child, name)) return XmlNodeHandle(Counted(child));
  }
  return XmlNodeHandle();
}

XmlNodeHandle XmlNodeHandle::GetNextSiblingNamed(LPCWSTR name) const {
  for (pugi::xml_node next = m_node.next_sibling(); next; next = next.next_sibling()) {
    if (NameIs(next, name)) return XmlNodeHandle(Counted(next));
  }
  return XmlNodeHandle();
}

XmlAttributeHandle XmlNodeHandle::GetFirstAttribute() const {
  return XmlAttributeHandle(m_node.first_attribute());
}

XmlAttributeHandle XmlNodeHandle::GetAttribute(LPCWSTR name) const {
  if (name == nullptr) return XmlAttributeHandle();
  // pugixml compares attribute names exactly, which is what the kit's formats want.
  return XmlAttributeHandle(m_node.attribute(name));
}

XmlNodeHandle XmlDocumentHolder::GetChild(LPCWSTR name) const {
  return XmlNodeHandle(m_document).GetChild(name);
}

pugi::xml_parse_result XmlDocumentHolder::LoadFromText(LPCWSTR text, unsigned int options) {
  size_t length = text ? wcslen(text) : 0;
  m_document.reset();
  // load_buffer copies the characters, so the caller's text is neither kept nor changed.
  return m_document.load_buffer(text ? text : L"", length * sizeof(wchar_t),
                                options & ~kParseWconvAttribute, pugi::encoding_wchar);
}

pugi::xml_parse_result XmlDocumentHolder::LoadFromFile(LPCWSTR path) {
  m_document.reset();
  if (path == nullptr) {
    pugi::xml_parse_result missing;
    missing.status = pugi::status_file_not_found;
    return missing;
  }
  // pugixml opens the file with _wfopen("rb"), reads it whole and closes it in every case.
  return m_document.load_file(path, kParseFile, pugi::encoding_auto);
}
