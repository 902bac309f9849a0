#include "kit/XmlAccess.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kit/ControlBudget.h"

namespace {

// pugixml's flag that turns whitespace in attribute values into spaces; the kit never
// wants it, so it is cleared from whatever a caller passes.
constexpr unsigned int kParseWconvAttribute = 0x40;

bool NameIs(const pugi::xml_node& node, LPCWSTR name) {
  return node.type() == pugi::node_element && name != nullptr && wcscmp(node.name(), name) == 0;
}

// Elements nearly always have a few attributes, compared pairwise; many go through a set.
constexpr size_t kPairwiseAttributes = 16;

bool HasRepeatedNames(pugi::xml_node element, size_t count) {
  if (count <= kPairwiseAttributes) {
    for (pugi::xml_attribute at = element.first_attribute(); at; at = at.next_attribute()) {
      for (pugi::xml_attribute later = at.next_attribute(); later; later = later.next_attribute()) {
        if (wcscmp(at.name(), later.name()) == 0) return true;
      }
    }
    return false;
  }
  std::unordered_set<std::wstring_view> seen;
  for (pugi::xml_attribute at = element.first_attribute(); at; at = at.next_attribute()) {
    if (!seen.insert(at.name()).second) return true;
  }
  return false;
}

// Leaves element with the attributes kept, in their order. pugixml removes one attribute
// after searching the element's list for it, so a long list is rebuilt instead.
void KeepOnly(pugi::xml_node element, const std::vector<pugi::xml_attribute>& kept) {
  std::vector<std::pair<std::wstring, std::wstring>> copies;
  copies.reserve(kept.size());
  for (const pugi::xml_attribute& at : kept) copies.emplace_back(at.name(), at.value());
  element.remove_attributes();
  for (const auto& [name, value] : copies) element.append_attribute(name.c_str()).set_value(value.c_str());
}

// A value pays its characters whole or not at all: a value cut short would build an
// element with part of what its markup says.
template <typename Holder>
bool PayText(Holder holder) {
  const size_t length = wcslen(holder.value());
  return length == 0 || kit::ControlBudget::TakeText(length);
}

// The next node in document order after node and everything it holds.
pugi::xml_node NextPast(pugi::xml_node node) {
  for (; node && node.type() != pugi::node_document; node = node.parent()) {
    if (pugi::xml_node next = node.next_sibling()) return next;
  }
  return pugi::xml_node();
}

// pugixml frees a node's children one stack frame a level, so a deep nest freed whole
// overflows the stack. Freed from its leaves up, one childless node at a time, the walk
// needs no stack at all.
void FreeNode(pugi::xml_node node) {
  pugi::xml_node at = node;
  for (;;) {
    while (pugi::xml_node child = at.last_child()) at = child;
    if (at == node) break;
    pugi::xml_node parent = at.parent();
    parent.remove_child(at);
    at = parent;
  }
  pugi::xml_node parent = node.parent();
  parent.remove_child(node);
}

// Cuts node and every node after it in document order, so that what is left is whole
// elements, each with all its attributes and text, before the cut.
void CutFrom(pugi::xml_node node) {
  for (pugi::xml_node level = node; level && level.type() != pugi::node_document; level = level.parent()) {
    while (pugi::xml_node later = level.next_sibling()) FreeNode(later);
  }
  FreeNode(node);
}

// An element may name an attribute more than once; its controls apply each name once, with
// the last value, the one that won when every value was applied in turn. That one keeps
// its own place, so it still follows whatever stood between the repeats. Then each
// attribute pays for itself and its value; false when one passes the load's share.
bool PayForAttributes(pugi::xml_node element) {
  const pugi::xml_attribute first = element.first_attribute();
  if (!first) return true;
  size_t count = 0;
  for (pugi::xml_attribute at = first; at; at = at.next_attribute()) ++count;
  if (HasRepeatedNames(element, count)) {
    std::vector<pugi::xml_attribute> kept;
    std::unordered_set<std::wstring_view> seen;
    for (pugi::xml_attribute at = element.last_attribute(); at; at = at.previous_attribute()) {
      if (seen.insert(at.name()).second) kept.push_back(at);
    }
    std::reverse(kept.begin(), kept.end());
    KeepOnly(element, kept);
  }
  for (pugi::xml_attribute at = element.first_attribute(); at; at = at.next_attribute()) {
    if (!kit::ControlBudget::TakeAttribute() || !PayText(at)) return false;
  }
  return true;
}

// Walks a parsed document once in document order: each element keeps one attribute of a
// name, and pays for itself, its attributes and its text in the load in progress (none
// outside a load). The first element that does not fit, or whose attributes or text do not,
// is cut with everything after it, so a loader meets only whole elements that were paid for.
// False when the document was cut.
bool PayForDocument(pugi::xml_document& document) {
  pugi::xml_node node = document.first_child();
  while (node) {
    if (node.type() == pugi::node_element) {
      if (!kit::ControlBudget::TakeElement() || !PayForAttributes(node)) {
        CutFrom(node);
        return false;
      }
    } else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
      if (!PayText(node)) {
        // The text belongs to its element: the element goes with it.
        pugi::xml_node holder = node.parent();
        CutFrom(holder.type() == pugi::node_element ? holder : node);
        return false;
      }
    }
    pugi::xml_node child = node.first_child();
    node = child ? child : NextPast(node);
  }
  return true;
}

// What the load of a text parsed with no load in progress calls it in its line.
constexpr wchar_t kTextSource[] = L"the XML text";

// A document the load cannot pay for is not parsed: it reads as well-formed and empty.
pugi::xml_parse_result Unpaid() {
  pugi::xml_parse_result unpaid;
  unpaid.status = pugi::status_ok;
  return unpaid;
}

}  // namespace

LPCWSTR XmlAttributeHandle::GetName() const { return m_attribute ? m_attribute.name() : L""; }

LPCWSTR XmlAttributeHandle::GetValue() const { return m_attribute ? m_attribute.value() : L""; }

XmlAttributeHandle XmlAttributeHandle::GetNext() const {
  return XmlAttributeHandle(m_attribute.next_attribute());
}

LPCWSTR XmlNodeHandle::GetName() const { return m_node ? m_node.name() : L""; }

LPCWSTR XmlNodeHandle::GetValue() const { return m_node ? m_node.value() : L""; }

XmlNodeHandle XmlNodeHandle::GetFirstChild() const { return XmlNodeHandle(m_node.first_child()); }

XmlNodeHandle XmlNodeHandle::GetLastChild() const { return XmlNodeHandle(m_node.last_child()); }

XmlNodeHandle XmlNodeHandle::GetNextSibling() const { return XmlNodeHandle(m_node.next_sibling()); }

XmlNodeHandle XmlNodeHandle::GetChild(LPCWSTR name) const {
  for (pugi::xml_node child = m_node.first_child(); child; child = child.next_sibling()) {
    if (NameIs(child, name)) return XmlNodeHandle(child);
  }
  return XmlNodeHandle();
}

XmlNodeHandle XmlNodeHandle::GetNextSiblingNamed(LPCWSTR name) const {
  for (pugi::xml_node next = m_node.next_sibling(); next; next = next.next_sibling()) {
    if (NameIs(next, name)) return XmlNodeHandle(next);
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
  const kit::ControlBudget::ParseLoad load(kTextSource);
  m_paid = false;
  if (!TakeBytes(text ? wcslen(text) : 0)) return Unpaid();
  return Parse(text, options);
}

bool XmlDocumentHolder::PayBytes(size_t bytes) {
  m_paid = false;
  // With no load in progress there is nothing to pay into yet: the parse that follows
  // opens a load of its own and pays there.
  if (!kit::ControlBudget::InLoad()) {
    m_document.reset();
    m_unpaid = false;
    return true;
  }
  m_paid = TakeBytes(bytes);
  return m_paid;
}

pugi::xml_parse_result XmlDocumentHolder::LoadFromPaidText(LPCWSTR text, unsigned int options) {
  // Bytes a load took pay for one parse; a text whose bytes no load took pays as any text.
  if (!std::exchange(m_paid, false)) return LoadFromText(text, options);
  return Parse(text, options);
}

pugi::xml_parse_result XmlDocumentHolder::LoadFromFile(LPCWSTR path) {
  m_document.reset();
  m_unpaid = false;
  m_paid = false;
  if (path == nullptr) {
    pugi::xml_parse_result missing;
    missing.status = pugi::status_file_not_found;
    return missing;
  }
  const kit::ControlBudget::ParseLoad load(path);
  // A file that cannot be measured is left to the parser, which says why it cannot be read.
  WIN32_FILE_ATTRIBUTE_DATA about{};
  if (::GetFileAttributesExW(path, GetFileExInfoStandard, &about)) {
    const unsigned long long bytes = (static_cast<unsigned long long>(about.nFileSizeHigh) << 32) | about.nFileSizeLow;
    if (!TakeBytes(bytes > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(bytes))) return Unpaid();
  }
  // pugixml opens the file with _wfopen("rb"), reads it whole and closes it in every case.
  const pugi::xml_parse_result result = m_document.load_file(path, kParseFile, pugi::encoding_auto);
  if (result.status == pugi::status_ok) m_unpaid = !PayForDocument(m_document);
  return result;
}

bool XmlDocumentHolder::TakeBytes(size_t bytes) {
  m_document.reset();
  m_unpaid = !kit::ControlBudget::TakeDocument(bytes);
  return !m_unpaid;
}

pugi::xml_parse_result XmlDocumentHolder::Parse(LPCWSTR text, unsigned int options) {
  const size_t length = text ? wcslen(text) : 0;
  m_document.reset();
  // load_buffer copies the characters, so the caller's text is neither kept nor changed.
  const pugi::xml_parse_result result = m_document.load_buffer(
      text ? text : L"", length * sizeof(wchar_t), options & ~kParseWconvAttribute, pugi::encoding_wchar);
  if (result.status == pugi::status_ok) m_unpaid = !PayForDocument(m_document);
  return result;
}
