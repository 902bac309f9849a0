/*
 * Reads one dialog's XML out of the UI package and works out where a named control sits in a
 * window, so tests can aim at it. LoadFromPackage keeps the raw XML and the expanded title.
 * GetAttribute and FindControl parse that kept XML again on each call. FindControl places each
 * control from the outermost one inward, each inside its parent's rectangle, and FindOnScreen
 * turns the centre of the result into screen coordinates.
 */
#include "tests/e2e/DialogLayout.h"

#include <vector>

#include <pugixml.hpp>

#include "kit/PositionText.h"
#include "tests/e2e/UiPackageFile.h"

namespace e2e {

namespace {

// The kit's placement of one control inside its parent: four edges, or two edges and the
// control's "width" and "height".
bool PlaceWithin(const pugi::xml_node& control, const CRect& parent, CRect& out) {
  EdgeTerm terms[kMaxEdgeTerms];
  const int count = ParseEdgeTerms(control.attribute(L"pos").value(), terms);
  // Any other count, such as 3, leaves the control unplaceable, and FindControl then gives an
  // empty rectangle.
  if (count != 2 && count != 4) return false;
  // Horizontal terms resolve against the parent's right and left edges, vertical ones against its
  // bottom and top.
  out.left = ResolveEdgeTerm(parent.right, parent.left, &terms[0]);
  out.top = ResolveEdgeTerm(parent.bottom, parent.top, &terms[1]);
  if (count == 4) {
    out.right = ResolveEdgeTerm(parent.right, parent.left, &terms[2]);
    out.bottom = ResolveEdgeTerm(parent.bottom, parent.top, &terms[3]);
  } else {
    // Two terms with left 10 and width 50 give right 60. A missing width reads as 0, and the
    // resulting empty rectangle is later treated as not found.
    out.right = out.left + control.attribute(L"width").as_int();
    out.bottom = out.top + control.attribute(L"height").as_int();
  }
  return true;
}

pugi::xml_node FindNamed(const pugi::xml_node& root, const CString& name) {
  return root.find_node([&](const pugi::xml_node& node) {
    // find_node searches depth-first, so the first element in document order with this name wins.
    return node.type() == pugi::node_element && name == node.attribute(L"name").value();
  });
}

}  // namespace

CString DialogLayout::GetAttribute(const CString& name, LPCWSTR attribute, int index) const {
  pugi::xml_document doc;
  if (!doc.load_buffer(m_xml.data(), m_xml.size(), pugi::parse_default, pugi::encoding_utf8)) return CString();
  pugi::xml_node node = FindNamed(doc.document_element(), name);
  // With an index, the attribute comes from that child of the named node. Running out of children
  // yields an empty node and an empty string.
  if (index >= 0) {
    node = node.first_child();
    for (int i = 0; node && i < index; ++i) node = node.next_sibling();
  }
  return CString(node.attribute(attribute).value());
}

CRect DialogLayout::FindControl(const CString& name, const CRect& client) const {
  pugi::xml_document doc;
  if (!doc.load_buffer(m_xml.data(), m_xml.size(), pugi::parse_default, pugi::encoding_utf8)) return CRect();
  const pugi::xml_node dlg = doc.document_element();
  const pugi::xml_node target = FindNamed(dlg, name);
  if (!target) return CRect();
  // The chain of controls from the one below "base" or "body" down to the target.
  std::vector<pugi::xml_node> chain;
  // Prepending keeps the outermost control first. A "base" or "body" directly under the root is
  // never placed itself, because the client rectangle stands for it.
  for (pugi::xml_node node = target; node && node != dlg; node = node.parent()) {
    const std::wstring tag = node.name();
    if (node.parent() == dlg && (tag == L"base" || tag == L"body")) break;
    chain.insert(chain.begin(), node);
  }
  CRect rc = client;
  for (const pugi::xml_node& node : chain) {
    CRect placed;
    if (!PlaceWithin(node, rc, placed)) return CRect();
    rc = placed;
  }
  return rc;
}

bool DialogLayout::LoadFromPackage(const CString& packagePath, LPCWSTR dialogName) {
  UiPackageFile package;
  if (!package.Open(packagePath)) return false;
  const CString file = package.LookupXmlEntry(dialogName);
  if (file.IsEmpty()) return false;
  // The bytes are kept even when they fail to parse below.
  m_xml = package.ReadMember(file);
  pugi::xml_document doc;
  if (!doc.load_buffer(m_xml.data(), m_xml.size(), pugi::parse_default, pugi::encoding_utf8)) return false;
  m_title = package.ExpandStrings(doc.document_element().attribute(L"title").value());
  return true;
}

bool DialogLayout::FindOnScreen(HWND window, const CString& name, POINT& screen) const {
  CRect client;
  if (!GetClientRect(window, &client)) return false;
  const CRect control = FindControl(name, client);
  // Empty covers every failure: a parse error, an unknown name, an unplaceable link or a zero-size
  // control.
  if (control.IsRectEmpty()) return false;
  screen = control.CenterPoint();
  return ClientToScreen(window, &screen) != FALSE;
}

}  // namespace e2e
