// Tab controls loaded from XML text: a scratch kit with a three-look tab picture, a tab
// button strip and a hover picture, and a short text form of what a load made.
#pragma once

#include <windows.h>

#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "kit/DuiPanel.h"
#include "kit/lists/DuiTabCtrl.h"
#include "kit/lists/DuiTabCtrlVorsel.h"
#include "tests/kit/lists/ListFixture.h"

namespace tabtest {

// The three frames of a tab picture (normal, hover, selected), 20 x 10 each.
inline const COLORREF kTabLooks[3] = {RGB(0, 120, 0), RGB(220, 160, 0), RGB(0, 60, 220)};
inline const COLORREF kPageColors[2] = {RGB(210, 0, 0), RGB(0, 0, 210)};

class TabTest : public liststest::RowControlTest {
 protected:
  void SetUp() override {
    m_kit.Write(L"tab.bmp", kittest::BitmapFileBytes(60, 10, [](int x, int) { return kTabLooks[x / 20]; }));
    m_kit.Write(L"btn.bmp", kittest::BitmapFileBytes(32, 8, [](int, int) { return RGB(9, 9, 9); }));
    m_kit.Write(L"hover.bmp", kittest::BitmapFileBytes(50, 24, [](int, int) { return RGB(1, 1, 1); }));
    liststest::RowControlTest::SetUp();
  }

  template <class T = CDuiTabCtrl>
  std::unique_ptr<T> LoadTabs(const std::wstring& attributes, const std::wstring& tabs,
                              CRect rc = CRect(0, 0, 200, 100)) {
    std::wostringstream xml;
    xml << L"<" << T::GetFactoryTag() << L" pos=\"" << rc.left << L"," << rc.top << L"," << rc.right << L","
        << rc.bottom << L"\" " << attributes << L">" << tabs << L"</" << T::GetFactoryTag() << L">";
    return Load<T>(xml.str(), rc);
  }

  void WriteTabFile(LPCWSTR name, const std::string& root, const std::string& attributes, const std::string& tabs) {
    m_kit.Write(name, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + root + " " + attributes + ">" + tabs + "</" +
                          root + ">");
  }
};

// "name:id" per tab ("-" before a hidden one), then the current and hovered tab and the
// names of the pages shown.
inline std::string Describe(CTabCtrlBase& tabs) {
  std::ostringstream out;
  for (int i = 0; i < tabs.GetTabCount(); ++i) {
    const TabEntry* tab = tabs.GetTabEntry(i);
    out << (tab->visible ? "" : "-") << kittest::Narrow(tab->name) << ":" << tab->id << " ";
  }
  out << "| cur " << tabs.GetCurrentTab() << " hover " << tabs.GetHoverTab() << " | shown";
  for (int i = 0; i < tabs.GetTabCount(); ++i) {
    const TabEntry* tab = tabs.GetTabEntry(i);
    if (tab->page != nullptr && tab->page->IsVisible()) out << " " << kittest::Narrow(tab->name);
  }
  return out.str();
}

inline std::wstring Tab(const std::wstring& name, const std::wstring& extra = L"") {
  return L"<tab name=\"" + name + L"\" image=\"tab.bmp\" pos=\"0,10,-0,-0\" " + extra + L"/>";
}

}  // namespace tabtest
