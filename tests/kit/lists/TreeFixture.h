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

// A 24-bit bottom-up BMP of `frames` frames of frameWidth x height side by side, frame i
// filled with colors[i].
inline std::string StripBmp(int frameWidth, int height, int frames, const COLORREF* colors) {
  const int width = frameWidth * frames;
  const int stride = (width * 3 + 3) / 4 * 4;
  std::string bmp(54 + stride * height, '\0');
  auto put32 = [&bmp](size_t at, unsigned value) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<unsigned>(bmp.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  bmp[26] = 1;
  bmp[28] = 24;
  put32(34, stride * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const COLORREF c = colors[x / frameWidth];
      const size_t at = 54 + y * stride + x * 3;
      bmp[at] = static_cast<char>(GetBValue(c));
      bmp[at + 1] = static_cast<char>(GetGValue(c));
      bmp[at + 2] = static_cast<char>(GetRValue(c));
    }
  }
  return bmp;
}

// The small check strip of the custom tree: six frames of 6 x 6 in darker colours.
const COLORREF kSmallFrameColors[6] = {RGB(120, 0, 0), RGB(0, 120, 0),   RGB(0, 0, 120),
                                       RGB(120, 120, 0), RGB(0, 120, 120), RGB(120, 0, 120)};

class TreeTest : public controltest::KitCanvasTest {
 protected:
  // A tree of class T over the given rectangle with one column as wide as the tree.
  void SetUp() override {
    KitCanvasTest::SetUp();
    m_kit.Write(L"small.bmp", StripBmp(6, 6, 6, kSmallFrameColors));
  }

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
