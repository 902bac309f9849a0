// Tab controls loaded from XML text under a recording parent: what a load makes of the
// "tab" elements and "tabxml" files, the strip's layout, the tab operations, the slide
// driven tick by tick, pixels of the strip and of one slide frame, and the custom
// strip's show-icon-num.
#include <windows.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/ControlEvent.h"
#include "kit/DuiPanel.h"
#include "kit/lists/DuiTabCtrl.h"
#include "kit/lists/DuiTabCtrlVorsel.h"
#include "tests/kit/lists/TabFixture.h"

namespace {

using tabtest::Describe;
using tabtest::Tab;
using tabtest::TabTest;

// ---------------------------------------------------------------------------------------
// Loading

TEST_F(TabTest, LoadDecidesTabsCurrentTabAndShownPage) {
  // Besides its two tabs, more.xml sets tab-height to 30; the last check of this test reads that
  // height back to show that an included file's own attributes reach the control.
  WriteTabFile(L"more.xml", "tabctrl", "tab-height=\"30\"",
               "<tab name=\"m1\" image=\"tab.bmp\"/><tab name=\"m2\" image=\"tab.bmp\"/>");
  // self.xml includes itself. The case that loads it expects "s:0 z:1", so the inner reference
  // adds nothing and loading goes on with the tab after it.
  WriteTabFile(L"self.xml", "tabctrl", "", "<tab name=\"s\" image=\"tab.bmp\"/><tab tabxml=\"self.xml\"/>");
  // ping.xml and pong.xml include each other. Loading ping gives "p:0 q:1", so the chain stops
  // when pong reaches back to ping.
  WriteTabFile(L"ping.xml", "tabctrl", "", "<tab name=\"p\"/><tab tabxml=\"pong.xml\"/>");
  WriteTabFile(L"pong.xml", "tabctrl", "", "<tab name=\"q\"/><tab tabxml=\"ping.xml\"/>");
  struct Case {
    const wchar_t* tabs;
    const char* expected;
  };
  // Describe writes each tab as name:id, with a leading "-" when the tab is hidden, then the
  // current and hovered indices and the names of the shown pages. In these rows the last visible
  // tab marked active becomes current. A hidden active tab passes to the next visible one. A
  // duplicate name drops that tab, and any file it would include. An including tab leaves only the
  // file's tabs, which take ids by position: m1:1 and m2:2.
  const Case cases[] = {
      {L"", "| cur 0 hover -1 | shown"},
      {L"<tab name=\"a\"/><tab name=\"b\"/><tab name=\"c\"/>", "a:0 b:1 c:2 | cur 0 hover -1 | shown a"},
      {L"<tab name=\"a\"/><tab name=\"b\" active=\"true\"/><tab name=\"c\" active=\"true\"/>",
       "a:0 b:1 c:2 | cur 2 hover 2 | shown c"},
      {L"<tab name=\"a\" active=\"1\"/><tab name=\"b\"/>", "a:0 b:1 | cur 0 hover -1 | shown a"},
      {L"<tab name=\"a\" visible=\"0\"/><tab name=\"b\"/>", "-a:0 b:1 | cur 1 hover 1 | shown b"},
      {L"<tab name=\"a\" show=\"false\"/><tab name=\"b\" visible=\"true\" show=\"0\"/>",
       "-a:0 b:1 | cur 1 hover 1 | shown b"},
      {L"<tab name=\"a\"/><tab name=\"b\" visible=\"0\" active=\"true\"/><tab name=\"c\"/>",
       "a:0 -b:1 c:2 | cur 2 hover 2 | shown c"},
      {L"<tab name=\"a\" visible=\"0\"/><tab name=\"b\" visible=\"no\"/>", "-a:0 -b:1 | cur -1 hover -1 | shown"},
      {L"<tab name=\"a\"/><tab name=\"a\" id=\"9\"/><tab/><tab/>", "a:0 :1 :2 | cur 0 hover -1 | shown a"},
      {L"<tab name=\"a\" id=\"7\"/><tab tabxml=\"more.xml\" name=\"x\" id=\"40\"/><tab name=\"b\"/>",
       "a:7 m1:1 m2:2 b:3 | cur 0 hover -1 | shown a"},
      {L"<tab name=\"a\"/><tab name=\"a\" tabxml=\"more.xml\"/>", "a:0 | cur 0 hover -1 | shown a"},
      {L"<tab tabxml=\"self.xml\"/><tab name=\"z\"/>", "s:0 z:1 | cur 0 hover -1 | shown s"},
      {L"<tab tabxml=\"ping.xml\"/>", "p:0 q:1 | cur 0 hover -1 | shown p"},
      {L"<tab tabxml=\"missing.xml\"/><tab name=\"z\"/>", "z:0 | cur 0 hover -1 | shown z"},
  };
  // Each case builds a fresh control. AreTabsLoaded must hold even when nothing was loaded or the
  // included file is missing.
  for (const Case& c : cases) {
    auto tabs = LoadTabs(L"", c.tabs);
    EXPECT_EQ(c.expected, Describe(*tabs)) << kittest::Narrow(c.tabs);
    EXPECT_TRUE(tabs->AreTabsLoaded());
  }
  // The included file's own attributes change the control.
  EXPECT_EQ(30, LoadTabs(L"", L"<tab tabxml=\"more.xml\"/>")->GetTabHeight());
}

TEST_F(TabTest, IncludingItselfIsRefusedAndLogged) {
  // The log file is configured through resource.xml, which takes effect only after the system is
  // destroyed and started again.
  m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"));
  DuiSystem::DestroyInstance();
  m_system = m_kit.Start();
  WriteTabFile(L"self.xml", "tabctrl", "", "<tab name=\"s\"/><tab tabxml=\"self.xml\"/>");
  // The outer tab brings in self.xml once; its own self-reference is refused. That leaves the
  // single tab "s".
  auto tabs = LoadTabs(L"", L"<tab tabxml=\"self.xml\"/>");
  EXPECT_EQ(1, tabs->GetTabCount());
  tabs.reset();
  DuiSystem::DestroyInstance();
  // The log is read only after both the control and the system are gone.
  const std::string log = kittest::ReadText(m_kit.File(L"kit.log"));
  EXPECT_NE(std::string::npos, log.find("self.xml skipped, it includes itself")) << log;
}

TEST_F(TabTest, EverySpellingOfAFileIsTheSameFileWhenItIncludesItself) {
  m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"));
  DuiSystem::DestroyInstance();
  m_system = m_kit.Start();
  // Eight ways to name xml\tabs.xml, and a page whose "div" names it once more.
  const char* spellings[] = {"tabs.xml",    "TABS.xml",     "xml\\tabs.xml", "XML\\Tabs.xml",
                             "xml/tabs.xml", "xml:tabs.xml", "Tabs.XML",       ".\\TABS.xml"};
  // The page's div names the same file again, in yet another case and with a forward slash.
  std::string tabs = "<tab name=\"t\"/><tab name=\"page\" div=\"xml/TABS.XML\"/>";
  for (const char* spelling : spellings) tabs += std::string("<tab tabxml=\"") + spelling + "\"/>";
  WriteTabFile(L"xml\\tabs.xml", "tabctrl", "", tabs);

  // None of the eight tabxml spellings adds a tab, so only "t" and "page" remain.
  auto loaded = LoadTabs(L"", L"<tab tabxml=\"tabs.xml\"/>");
  EXPECT_EQ("t:0 page:1 | cur 0 hover -1 | shown t", Describe(*loaded));
  loaded.reset();
  DuiSystem::DestroyInstance();
  const std::string log = kittest::ReadText(m_kit.File(L"kit.log"));
  size_t refusals = 0;
  for (size_t at = log.find("skipped, it includes itself"); at != std::string::npos;
       at = log.find("skipped, it includes itself", at + 1)) {
    ++refusals;
  }
  // Nine refusals are expected: one for each of the eight spellings and one for the div.
  EXPECT_EQ(9u, refusals) << log;
}

TEST_F(TabTest, PagesTakeTheTabElementAndTitlesComeFromThem) {
  m_kit.Write(L"page.xml", "<?xml version=\"1.0\"?><div><rect name=\"fromfile\" pos=\"0,0,10,10\"/></div>");
  // One element feeds the page: name, scroll, pos, tip, the div file and the inline children. Only
  // the title stays on the tab entry.
  auto tabs = LoadTabs(L"", L"<tab name=\"a\" title=\"Alpha\" tip=\"about a\" div=\"page.xml\" scroll=\"1\" "
                            L"pos=\"0,20,-0,-0\"><rect name=\"inner\" pos=\"0,0,5,5\"/></tab>");
  const TabEntry* tab = tabs->GetTabEntry(0);
  ASSERT_NE(nullptr, tab->page);
  EXPECT_EQ(CString(L"Alpha"), tab->title);
  EXPECT_EQ(CString(L"a"), tab->page->GetObjectName());
  // With pos "0,20,-0,-0", the page spans from 20 down to the bottom of the 200 x 100 control that
  // LoadTabs gives by default.
  EXPECT_EQ(CRect(0, 20, 200, 100), tab->page->GetBounds());
  EXPECT_TRUE(tab->page->IsScrollOn());
  EXPECT_NE(nullptr, tab->page->FindChildByName(L"fromfile"));
  EXPECT_NE(nullptr, tab->page->FindChildByName(L"inner"));
  EXPECT_EQ(CString(L"about a"), tab->page->GetTipText());
}

TEST_F(TabTest, WithoutAWindowTabsComeWithoutPages) {
  XmlDocumentHolder doc;
  ASSERT_TRUE(doc.LoadFromText(L"<tabctrl pos=\"0,0,100,40\"><tab name=\"a\"/><tab name=\"b\"/></tabctrl>", 0));
  // There is no host window, so no page is ever built. The control must still count the tabs and
  // survive selecting, keys and deletion.
  CDuiTabCtrl tabs(nullptr, &m_parent);
  tabs.LoadFromXmlNode(doc.GetChild(L"tabctrl"), TRUE);
  ASSERT_EQ(2, tabs.GetTabCount());
  EXPECT_EQ(nullptr, tabs.GetTabEntry(0)->page);
  // Selection does not move to tab 1 here. After DeleteTab(0) the current index is 0.
  EXPECT_EQ(0, tabs.SelectTab(1));
  EXPECT_FALSE(tabs.HandleKeyDown('A', 1, 0));
  tabs.DeleteTab(0);
  EXPECT_EQ(0, tabs.GetCurrentTab());
}

TEST_F(TabTest, AttributesAnswerAsTheirRowsSay) {
  CDuiTabCtrl tabs(m_host, &m_parent);
  struct Case {
    const wchar_t* name;
    const wchar_t* value;
    HRESULT loading;
  };
  // The third column is what ApplyAttribute returns while loading. Names and keywords are matched
  // case-sensitively: "Vertical" fails where "vertical" is taken.
  const Case cases[] = {
      {L"tab-type", L"vertical", 0},  {L"tab-type", L"Vertical", E_FAIL}, {L"tabimg-mode", L"mid", 0},
      {L"tabimg-mode", L"top", E_FAIL}, {L"img-hover", L"", E_FAIL},     {L"img-hover", L"nothing.png", E_FAIL},
      {L"img-tabbtn", L"btn.bmp", 1},   {L"tabbtnpos", L"", E_FAIL},      {L"tabbtnpos", L"|5, -2", 1},
      {L"item-width", L"x", 1},         {L"crtext", L"10,20,30", 1},      {L"tab-left-pading", L"4", 1},
      {L"animate-count", L"0", 1},      {L"bogus", L"1", E_FAIL},         {L"title", L"T", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.loading, tabs.ApplyAttribute(c.name, c.value, TRUE)) << kittest::Narrow(c.name);
  }
  EXPECT_EQ(1, tabs.GetTabType());
  EXPECT_EQ(2, tabs.GetTabImageMode());
  EXPECT_EQ(8, tabs.GetTabButtonImageSlot().width);
  EXPECT_EQ(2, tabs.GetButtonPosCount());
  // crtext "10,20,30" comes back with an opaque alpha: 10, 20 and 30 are 0x0A, 0x14 and 0x1E,
  // which gives 0xFF0A141E.
  EXPECT_EQ(0xFF0A141Eu, tabs.GetTextColor());
  // The same attribute applied outside loading returns 0.
  EXPECT_EQ(0, tabs.ApplyAttribute(L"img-tabbtn", L"btn.bmp", FALSE));
  // Zero, negative and unparsable counts each leave the animate count at 1.
  for (const wchar_t* count : {L"0", L"-3", L"many"}) {
    tabs.ApplyAttribute(L"animate-count", count, TRUE);
    EXPECT_EQ(1, tabs.GetAnimateCount()) << kittest::Narrow(count);
  }
  // The three defaults the tab control changes.
  CDuiTabCtrlVorsel custom(m_host, &m_parent);
  // Both tab control classes share these defaults from CTabCtrlBase.
  for (CTabCtrlBase* control : {static_cast<CTabCtrlBase*>(&tabs), static_cast<CTabCtrlBase*>(&custom)}) {
    EXPECT_EQ(static_cast<UINT>(ALIGN_CENTER), control->GetHorizontalAlignment());
    EXPECT_EQ(static_cast<UINT>(VALIGN_MIDDLE), control->GetVerticalAlignment());
    EXPECT_EQ(3, control->GetImageFrameCount());
  }
}

// ---------------------------------------------------------------------------------------
// Layout

TEST_F(TabTest, TabsAreSizedByTheSettingsTheFitAndTheFirstTab) {
  struct Case {
    const wchar_t* attributes;
    int itemWidth;
    int tabHeight;
    int secondLeft;  // where the second tab starts
  };
  // Columns are item width, tab height and the left edge of the second tab, for five tabs in a
  // 300-pixel control. A minimum width above the fit wins even when it overflows: 70 x 5 = 350.
  // With 50 pixels of padding on each side, the fit is (300 - 100) / 5 = 40, and the second tab
  // starts at 50 + 40 = 90. The separator adds 4 pixels between tabs, giving 24.
  const Case cases[] = {
      {L"", 20, 10, 20},                                          // the first tab's frame
      {L"item-width=\"50\" tab-height=\"16\"", 50, 16, 50},
      {L"item-width=\"100\" item-width-min=\"60\"", 60, 10, 60},  // 300 / 5 = 60
      {L"item-width=\"100\" item-width-min=\"70\"", 70, 10, 70},  // overflows the control
      {L"item-width=\"40\" item-width-min=\"30\"", 40, 10, 40},
      {L"item-width=\"100\" item-width-min=\"40\" tab-left-pading=\"50\" tab-right-pading=\"50\"", 40, 10, 90},
      {L"img-hover=\"hover.bmp\"", 25, 24, 25},                   // the hover frame
      {L"img-sep=\"sep.bmp\"", 20, 10, 24},
  };
  const std::wstring five = Tab(L"a") + Tab(L"b") + Tab(L"c") + Tab(L"d") + Tab(L"e");
  for (const Case& c : cases) {
    auto tabs = LoadTabs(c.attributes, five, CRect(0, 0, 300, 100));
    EXPECT_EQ(c.itemWidth, tabs->GetItemWidth()) << kittest::Narrow(c.attributes);
    EXPECT_EQ(c.tabHeight, tabs->GetTabHeight()) << kittest::Narrow(c.attributes);
    EXPECT_EQ(c.secondLeft, tabs->GetTabEntry(1)->tabRect.left) << kittest::Narrow(c.attributes);
    EXPECT_EQ(c.tabHeight, tabs->GetTabEntry(1)->tabRect.Height()) << kittest::Narrow(c.attributes);
  }
}

// However many tabs one load brings, written in the control or in its "tabxml" file, the
// strip is laid out and repainted as often as for two tabs, and every tab gets its place.
TEST_F(TabTest, ALoadLaysItsStripOutOnceHoweverManyTabsItBrings) {
  // This builds count tabs named t0, t1 and so on, each with the fixture's default attributes.
  auto tabsXml = [](int count) {
    std::wstring text;
    for (int i = 0; i < count; ++i) text += Tab(L"t" + std::to_wstring(i));
    return text;
  };
  for (const wchar_t* tag : {L"tabctrl", L"tabctrlvorsel"}) {
    for (const bool inFile : {false, true}) {
      // The repaint counts for 2 tabs and for 400 tabs are compared after both rounds.
      size_t repaints[2] = {};
      const int counts[2] = {2, 400};
      for (int round = 0; round < 2; ++round) {
        const int count = counts[round];
        SCOPED_TRACE(kittest::Narrow(CString(tag)) + (inFile ? " from its file, " : " inline, ") +
                     std::to_string(count) + " tabs");
        const std::wstring tabs = tabsXml(count);
        if (inFile) {
          WriteTabFile(L"many.xml", kittest::Narrow(CString(tag)), "", kittest::Narrow(CString(tabs.c_str())));
        }
        const std::wstring xml = std::wstring(L"<") + tag + L" pos=\"0,0,300,100\">" +
                                 (inFile ? L"<tab tabxml=\"many.xml\"/>" : tabs) + L"</" + tag + L">";
        XmlDocumentHolder doc;
        ASSERT_TRUE(doc.LoadFromText(xml.c_str(), 0));
        std::unique_ptr<CControlBase> built(m_system->CreateControlForTag(tag, m_host, &m_parent));
        auto* control = dynamic_cast<CTabCtrlBase*>(built.get());
        ASSERT_NE(nullptr, control);
        // Redraws are cleared just before the load, so only the redraws this load asks for are
        // counted.
        m_parent.redraws.clear();
        control->LoadFromXmlNode(doc.GetChild(tag), TRUE);
        for (const auto& redraw : m_parent.redraws) repaints[round] += redraw.child == control ? 1 : 0;
        ASSERT_EQ(count, control->GetTabCount());
        // Each tab is 20 x 10. With 400 tabs the last one spans 7980 to 8000, far past the
        // 300-pixel control.
        EXPECT_EQ(CRect(20 * (count - 1), 0, 20 * count, 10), control->GetTabEntry(count - 1)->tabRect);
        EXPECT_EQ(CRect(20, 0, 40, 10), control->GetTabEntry(1)->tabRect);
        EXPECT_EQ(0, control->GetCurrentTab());
        EXPECT_TRUE(control->GetTabEntry(0)->page->IsVisible());
        EXPECT_FALSE(control->GetTabEntry(count - 1)->page->IsVisible());
      }
      EXPECT_EQ(repaints[0], repaints[1]) << kittest::Narrow(CString(tag)) << (inFile ? " from its file" : " inline");
    }
  }
}

TEST_F(TabTest, VerticalStripStacksTabsDownTheLeft) {
  auto tabs = LoadTabs(L"tab-type=\"vertical\" tab-top-pading=\"5\" img-sep=\"sep.bmp\"", Tab(L"a") + Tab(L"b"),
                       CRect(10, 20, 210, 220));
  // In the vertical strip the first tab's frame sets the tab width (20) and item height (10).
  EXPECT_EQ(20, tabs->GetTabWidth());
  EXPECT_EQ(10, tabs->GetItemHeight());
  // The first tab starts at the control's top (20) plus 5 pixels of top padding, so it runs from
  // 25 to 35.
  EXPECT_EQ(CRect(10, 25, 30, 35), tabs->GetTabEntry(0)->tabRect);
  EXPECT_EQ(CRect(10, 37, 30, 47), tabs->GetTabEntry(1)->tabRect);  // after a 2-pixel separator
  // The separator sits between the tabs. It is 4 wide, taken from the left of the strip, and 2
  // tall.
  EXPECT_EQ(CRect(10, 35, 14, 37), tabs->GetSeparatorRects()[0]);
  // The strip spans the whole height of the control and the tabs' width.
  EXPECT_EQ(CRect(10, 20, 30, 220), tabs->GetStripRect());
}

TEST_F(TabTest, HiddenTabsTakeNoRoomAndButtonsFollowTheirTabs) {
  auto tabs = LoadTabs(L"img-tabbtn=\"btn.bmp\" img-sep=\"sep.bmp\" item-width=\"40\" tab-height=\"20\"",
                       Tab(L"a") + Tab(L"b") + Tab(L"c"), CRect(10, 10, 300, 100));
  // 40 - 8 - 3 from the tab's left, 6 down, relative to the control.
  EXPECT_EQ(CRect(29, 6, 37, 14), tabs->GetTabEntry(0)->buttonRect);
  // Tab b starts 44 pixels after tab a: 40 of tab plus 4 of separator. Its button therefore sits
  // at 29 + 44 = 73.
  EXPECT_EQ(CRect(73, 6, 81, 14), tabs->GetTabEntry(1)->buttonRect);
  tabs->SetTabVisible(1, FALSE);
  // A hidden tab keeps its entry but loses its tab rect, its button rect and the separator after
  // it.
  EXPECT_EQ(CRect(), tabs->GetTabEntry(1)->tabRect);
  EXPECT_EQ(CRect(), tabs->GetTabEntry(1)->buttonRect);
  EXPECT_EQ(CRect(), tabs->GetSeparatorRects()[1]);
  // Tab c moves into b's place: 10 + 44 = 54 on screen. Its button lands where b's was.
  EXPECT_EQ(CRect(54, 10, 94, 30), tabs->GetTabEntry(2)->tabRect);
  EXPECT_EQ(CRect(73, 6, 81, 14), tabs->GetTabEntry(2)->buttonRect);
  EXPECT_FALSE(tabs->IsTabVisibleByName(L"b"));
  // The strip accepts the mouse only over tabs, while the page area below accepts it everywhere.
  EXPECT_FALSE(tabs->AcceptsMouseAt(0, CPoint(200, 15)));  // the strip's empty end
  EXPECT_TRUE(tabs->AcceptsMouseAt(0, CPoint(60, 15)));
  EXPECT_TRUE(tabs->AcceptsMouseAt(0, CPoint(200, 60)));   // the page area

  auto placed = LoadTabs(L"img-tabbtn=\"btn.bmp\" tabbtnpos=\"%50,-4\" item-width=\"40\" tab-height=\"20\"",
                         Tab(L"a"), CRect(0, 0, 100, 100));
  // "%50" sets x to half the 40-pixel item width, giving 20. The button keeps the 8-pixel width of
  // btn.bmp.
  EXPECT_EQ(CRect(20, 19, 28, 27), placed->GetTabEntry(0)->buttonRect);  // 3 + (20 - 4) down
}

// ---------------------------------------------------------------------------------------
// Operations

TEST_F(TabTest, DeletingMovesTheIndicesWithTheirTabs) {
  struct Case {
    int current;
    int deleted;
    const char* expected;
  };
  // The columns are the tab made current before the delete and the index deleted. Ids stay with
  // their tabs while indices shift: after tab 0 goes, c keeps id 2 but sits at index 1. An index
  // past the end changes nothing.
  const Case cases[] = {
      {2, 0, "b:1 c:2 d:3 | cur 1 hover -1 | shown c"},  // the same tab stays current
      {2, 2, "a:0 b:1 d:3 | cur 2 hover -1 | shown d"},  // the next tab takes its place
      {3, 3, "a:0 b:1 c:2 | cur 2 hover -1 | shown c"},  // the last visible one
      {1, 3, "a:0 b:1 c:2 | cur 1 hover -1 | shown b"},
      {1, 7, "a:0 b:1 c:2 d:3 | cur 1 hover -1 | shown b"},
  };
  for (const Case& c : cases) {
    auto tabs = LoadTabs(L"", Tab(L"a") + Tab(L"b") + Tab(L"c") + Tab(L"d"));
    tabs->SelectTab(c.current);
    tabs->DeleteTab(c.deleted);
    EXPECT_EQ(c.expected, Describe(*tabs)) << c.current << " " << c.deleted;
  }

  // The previous and the hovered tab move down with their tabs, or go with them.
  auto tabs = LoadTabs(L"", Tab(L"a") + Tab(L"b") + Tab(L"c") + Tab(L"d"));
  // Selecting 1 and then 3 makes b the previous tab and d the current one.
  tabs->SelectTab(1);
  tabs->SelectTab(3);
  tabs->HandleMouseMove(0, tabs->GetTabEntry(2)->tabRect.CenterPoint());
  ASSERT_EQ(2, tabs->GetHoverTab());
  // Removing a tab in front of all three shifts each of them down by one.
  tabs->DeleteTab(0);
  EXPECT_EQ(0, tabs->GetPreviousTab());
  EXPECT_EQ(1, tabs->GetHoverTab());
  EXPECT_EQ(2, tabs->GetCurrentTab());
  // Index 1 is now the hovered tab c. Deleting it clears the hover instead of passing it on.
  tabs->DeleteTab(1);
  EXPECT_EQ(-1, tabs->GetHoverTab());
  // Deleting b, the previous tab, clears the previous index.
  tabs->DeleteTabByName(L"b");
  EXPECT_EQ(-1, tabs->GetPreviousTab());
  EXPECT_EQ("d:3 | cur 0 hover -1 | shown d", Describe(*tabs));
}

TEST_F(TabTest, SelectingReportsAndShowsOnlyTheNewPage) {
  auto tabs = LoadTabs(L"", Tab(L"a") + Tab(L"b") + Tab(L"o", L"outlink=\"true\" action=\"link:x\""));
  m_parent.events.clear();
  // Selecting the current tab or an index past the end reports nothing.
  EXPECT_EQ(0, tabs->SelectTab(0));  // already current
  EXPECT_EQ(0, tabs->SelectTab(5));
  EXPECT_TRUE(m_parent.events.empty());
  // The outlink tab reports a press with its index in wParam, but the current tab stays where it
  // was.
  EXPECT_EQ(0, tabs->SelectTab(2));  // outlink: reported, stays
  EXPECT_EQ(0, tabs->SelectTab(1));
  ASSERT_EQ(2u, m_parent.events.size());
  EXPECT_EQ(static_cast<UINT>(EVENT_PRESS), m_parent.events[0].event);
  EXPECT_EQ(2u, m_parent.events[0].wParam);
  EXPECT_EQ(1u, m_parent.events[1].wParam);
  EXPECT_EQ("a:0 b:1 o:2 | cur 1 hover -1 | shown b", Describe(*tabs));
  // A real switch records the tab it left as the previous tab.
  EXPECT_EQ(0, tabs->GetPreviousTab());
}

// A parent whose handler deletes tabs, or the whole control, while it takes the press.
class DeletingParent : public kittest::RecordingParent {
 public:
  using RecordingParent::RecordingParent;
  // The press is recorded first, then onPress runs while the control is still inside the
  // selection.
  LRESULT OnChildEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) override {
    RecordingParent::OnChildEvent(id, event, wParam, lParam);
    if (onPress) onPress();
    return 0;
  }
  std::function<void()> onPress;
};

TEST_F(TabTest, AHandlerThatDeletesTabsDuringThePressLeavesOnePageShown) {
  DeletingParent parent(CRect(0, 0, 400, 400));
  XmlDocumentHolder doc;
  ASSERT_TRUE(doc.LoadFromText((L"<tabctrl pos=\"0,0,200,100\" animate=\"1\">" + Tab(L"a") + Tab(L"b") + Tab(L"c") +
                                Tab(L"d") + L"</tabctrl>").c_str(), 0));
  auto tabs = std::make_unique<CDuiTabCtrl>(m_host, &parent);
  tabs->LoadFromXmlNode(doc.GetChild(L"tabctrl"), TRUE);
  // Everything but the last tab is deleted from within the press of SelectTab(3). The slide that
  // animate would start is abandoned, and d is shown alone.
  parent.onPress = [&] {
    while (tabs->GetTabCount() > 1) tabs->DeleteTab(0);
  };
  tabs->SelectTab(3);
  EXPECT_EQ("d:3 | cur 0 hover -1 | shown d", Describe(*tabs));
  EXPECT_FALSE(tabs->IsRunning());  // the page it left is gone

  // The whole control let go of in the press: its owner frees it once the selection has
  // returned, as the kit frees a removed control once the way in returns.
  std::unique_ptr<CDuiTabCtrl> letGo;
  // Moving the control into letGo empties tabs while SelectTab is still running on it. letGo is
  // reset only after SelectTab returns.
  parent.onPress = [&] {
    if (tabs) letGo = std::move(tabs);
  };
  // After the first part only d is left. Adding a tab makes index 1 a real switch, so the press,
  // and with it the handler, fires.
  CDuiPanel* page = tabs->CreatePagePanel();
  tabs->AppendChild(page);
  tabs->InsertTabWithImageFile(-1, 5, L"e", L"E", L"", L"", page, FALSE, 30);
  tabs->SelectTab(1);
  EXPECT_EQ(nullptr, tabs);
  letGo.reset();
}

// ---------------------------------------------------------------------------------------
// Keys and the wheel

// Counts the keys it is offered and declines them.
class KeyCounter : public CControlBase {
 public:
  // The counter sits at (0, 30, 50, 50) inside its page. It uses id 77 and the flags the base
  // constructor takes.
  KeyCounter(HWND host, CDuiObject* parent) : CControlBase(host, parent, 77, CRect(0, 30, 50, 50), TRUE, FALSE, TRUE) {}
  // Returning FALSE lets routing carry on along the other paths. A count above one would show that
  // the same press arrived twice.
  BOOL HandleKeyDown(UINT, UINT, UINT) override {
    ++keys;
    return FALSE;
  }
  int keys = 0;
};

TEST_F(TabTest, AKeyPressReachesTheCurrentPageOnce) {
  auto tabs = LoadTabs(L"", Tab(L"a") + Tab(L"b"));
  KeyCounter* counters[2];
  for (int i = 0; i < 2; ++i) {
    counters[i] = new KeyCounter(m_host, tabs->GetTabEntry(i)->page);
    tabs->GetTabEntry(i)->page->AppendChild(counters[i]);
  }
  tabs->SelectTab(1);
  {
    // A window offers one press along several paths: the hovered control, then all.
    const CControlBase::KeyPressScope press;
    // Within one KeyPressScope the page and the control are each offered the same press. Only page
    // b's counter may see it, and only once.
    tabs->GetTabEntry(1)->page->RouteKeyDown('K', 1, 0);
    tabs->RouteKeyDown('K', 1, 0);
    tabs->RouteKeyDown('K', 1, 0);
  }
  EXPECT_EQ(0, counters[0]->keys);
  EXPECT_EQ(1, counters[1]->keys);
  {
    // A new scope is a new press, so the counter sees it again.
    const CControlBase::KeyPressScope press;
    tabs->RouteKeyDown('K', 1, 0);
  }
  EXPECT_EQ(2, counters[1]->keys);
}

TEST_F(TabTest, TheWheelOverTheCurrentTabScrollsItsPage) {
  // The 400-pixel-tall rect makes page a scrollable.
  auto tabs = LoadTabs(L"", L"<tab name=\"a\" image=\"tab.bmp\" scroll=\"1\" pos=\"0,10,-0,-0\">"
                            L"<rect pos=\"0,0,50,400\" color=\"1,2,3\"/></tab>" + Tab(L"b"));
  CDuiPanel* page = tabs->GetTabEntry(0)->page;
  ASSERT_EQ(0, page->GetScrollPosition());
  // Tab b covers x 20 to 40, so (30, 5) is over tab b, which is not current. The wheel is declined
  // and page a does not move.
  EXPECT_FALSE(tabs->HandleScroll(TRUE, 1, CPoint(30, 5)));  // over another tab
  EXPECT_EQ(0, page->GetScrollPosition());
  // At (10, 5), over the current tab a, the wheel scrolls a's page.
  EXPECT_TRUE(tabs->HandleScroll(TRUE, 1, CPoint(10, 5)));
  EXPECT_GT(page->GetScrollPosition(), 0);
}

}  // namespace
