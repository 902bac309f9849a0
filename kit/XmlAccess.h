// Read-only access to parsed XML: the kit's own small values over pugixml.
//
// XmlNodeHandle and XmlAttributeHandle are cheap copies of a reference into a document
// held by an XmlDocumentHolder. They stay meaningful only while that document lives and
// is not reloaded. An empty handle answers every question with an empty handle or the
// empty text "" (never a null pointer), so callers can always build a string from it.
#pragma once

#include <windows.h>

#include <pugixml.hpp>

class XmlAttributeHandle {
 public:
  XmlAttributeHandle() = default;
  explicit XmlAttributeHandle(pugi::xml_attribute attribute) : m_attribute(attribute) {}

  BOOL IsValid() const { return m_attribute ? TRUE : FALSE; }
  LPCWSTR GetName() const;
  LPCWSTR GetValue() const;
  // The next attribute of the same element in document order.
  XmlAttributeHandle GetNext() const;

 private:
  pugi::xml_attribute m_attribute;
};

class XmlNodeHandle {
 public:
  XmlNodeHandle() = default;
  explicit XmlNodeHandle(pugi::xml_node node) : m_node(node) {}

  BOOL IsValid() const { return m_node ? TRUE : FALSE; }
  // The tag of an element; "" for text nodes.
  LPCWSTR GetName() const;
  // A text node's text; "" for an element.
  LPCWSTR GetValue() const;

  // Navigation over nodes of any kind the parser kept (elements and text).
  XmlNodeHandle GetFirstChild() const;
  XmlNodeHandle GetLastChild() const;
  XmlNodeHandle GetNextSibling() const;
  // Navigation to elements whose name matches exactly (case-sensitive).
  XmlNodeHandle GetChild(LPCWSTR name) const;
  XmlNodeHandle GetNextSiblingNamed(LPCWSTR name) const;

  XmlAttributeHandle GetFirstAttribute() const;
  // Exact, case-sensitive name; empty when absent.
  XmlAttributeHandle GetAttribute(LPCWSTR name) const;

 private:
  pugi::xml_node m_node;
};

class XmlDocumentHolder {
 public:
  // pugixml's parse flags as the kit's callers pass them.
  static constexpr unsigned int kParseMinimal = 0x00;   // references and line ends as written
  static constexpr unsigned int kParseDefault = 0x74;   // CDATA, escapes, line ends, attribute whitespace
  static constexpr unsigned int kParseFile = 0x34;      // the default set less attribute whitespace conversion

  XmlDocumentHolder() = default;
  ~XmlDocumentHolder() = default;
  XmlDocumentHolder(const XmlDocumentHolder&) = delete;
  XmlDocumentHolder& operator=(const XmlDocumentHolder&) = delete;

  // The top-level element of that exact name; empty after a failed load.
  XmlNodeHandle GetChild(LPCWSTR name) const;

  // Both loads throw away the current tree first, whether they succeed or not. Callers
  // look at the status only: pugi::status_ok means loaded.
  // An element keeps one attribute of each name, the last, where it stands. Every parse
  // pays a load's budget as it is parsed, every time it is parsed: the load in progress
  // (kit::ControlBudget::Scope), or with none open a load of its own for this one document
  // (kit::ControlBudget::ParseLoad), named by the file's path, or "the XML text". A document
  // past the bytes left is not parsed and reads as empty, and the first element that passes
  // a share of elements, attributes or text is cut with every node after it, so that a
  // caller walks only whole elements within the budget. Cut and freed without recursion in
  // the depth of the markup.
  // The text is copied; attribute whitespace conversion is always left out.
  pugi::xml_parse_result LoadFromText(LPCWSTR text, unsigned int options);
  // For a document read in another form first (a package member's UTF-8 bytes): PayBytes
  // pays its bytes into the load in progress before the caller spends anything on decoding
  // them, and throws away the current tree; false when the load has no room left for it,
  // which then reads as empty. LoadFromPaidText parses the decoded text as LoadFromText
  // does without paying again; when no load took the bytes (none was open) the text pays
  // as LoadFromText's does, in a load of its own.
  bool PayBytes(size_t bytes);
  pugi::xml_parse_result LoadFromPaidText(LPCWSTR text, unsigned int options);
  // The last load passed a limit of the load's budget, which says so in its one line: the
  // empty or cut document needs no line of its own.
  bool IsUnpaid() const { return m_unpaid; }
  // Encoding from the byte-order mark or declaration, UTF-8 when neither says.
  pugi::xml_parse_result LoadFromFile(LPCWSTR path);

 private:
  // Empties the tree and pays bytes into the load in progress; false when they do not fit.
  bool TakeBytes(size_t bytes);
  // Parses text and pays for what it holds, its bytes already paid.
  pugi::xml_parse_result Parse(LPCWSTR text, unsigned int options);

  pugi::xml_document m_document;
  bool m_unpaid = false;
  // PayBytes paid into a load for the next LoadFromPaidText.
  bool m_paid = false;
};
