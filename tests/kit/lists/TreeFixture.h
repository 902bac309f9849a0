// A kit with a six-frame strip of 10 x 10 frames (check boxes and toggles), a parent that
// stands in for the dialog and records what the trees report, and small tree builders.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/XmlAccess.h"
#include "kit/lists/DuiTreeCtrlBase.h"
#include "tests/kit/controls/CheckFixture.h"

namespace treetest {

class TreeTest : public controltest::KitCanvasTest {
 protected:
  // A tree of class T over the given rectangle with one column as wide as the tree.
  template <typename T>
  std::unique_ptr<T> Make(CRect rc = CRect(0, 0, kWidth, kHeight)) {
    auto tree = std::make_unique<T>(nullptr, &m_dlg);
    tree->SetBounds(rc);
    tree->InsertColumn(L"name", -1, 0);
    return tree;
  }

  // A tree of class T loaded from the XML of its element.
  template <typename T>
  std::unique_ptr<T> Load(const std::wstring& xml) {
    auto tree = std::make_unique<T>(nullptr, &m_dlg);
    XmlDocumentHolder doc;
    EXPECT_EQ(pugi::status_ok, doc.LoadFromText(xml.c_str(), XmlDocumentHolder::kParseDefault).status);
    XmlNodeHandle root = doc.GetChild(L"tree");
    EXPECT_TRUE(tree->LoadFromXmlNode(root, TRUE));
    return tree;
  }

  // The keys of the nodes in display order, joined by spaces.
  static std::string Keys(const CDuiTreeCtrlBase& tree) {
    std::string keys;
    for (const TreeEntry& node : tree.GetNodes()) {
      if (!keys.empty()) keys += ' ';
      keys += kittest::Narrow(node.key);
    }
    return keys;
  }

  // The keys of the shown nodes.
  static std::string ShownKeys(const CDuiTreeCtrlBase& tree) {
    std::string keys;
    for (const TreeEntry& node : tree.GetNodes()) {
      if (node.hidden) continue;
      if (!keys.empty()) keys += ' ';
      keys += kittest::Narrow(node.key);
    }
    return keys;
  }

  static int Add(CDuiTreeCtrlBase& tree, int parent, LPCWSTR key, int check = -1) {
    return tree.InsertNode(parent, key, CString(), FALSE, -1, 0, CString(), -1, CString(), check);
  }

  std::vector<kittest::ReportedEvent> EventsOf(UINT event) const {
    std::vector<kittest::ReportedEvent> found;
    for (const kittest::ReportedEvent& e : m_dlg.events) {
      if (e.event == event) found.push_back(e);
    }
    return found;
  }

  kittest::RecordingParent m_dlg{CRect(0, 0, kWidth, kHeight), L"dlg"};
};

}  // namespace treetest
