// Tab controls in a real dialog: the pointer through SendInput, keys through the dialog's
// key routing, the events at the handler, and slides on the dialog's own timer.
#include <windows.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/ControlBudget.h"
#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DuiPanel.h"
#include "kit/lists/DuiTabCtrl.h"
#include "tests/kit/KitFixture.h"
#include "tests/kit/lists/ListDialogFixture.h"
#include "platform/MessagePump.h"
#include "tests/support/KeyboardInput.h"
#include "tests/support/MessagePumping.h"

namespace {

class TabDialog : public liststest::DialogRowTest {
 protected:
  void SetUp() override {
    m_kit.Write(L"tab.bmp", kittest::BitmapFileBytes(180, 20, [](int x, int) {
                  return x < 60 ? RGB(0, 120, 0) : x < 120 ? RGB(220, 160, 0) : RGB(0, 60, 220);
                }));
    liststest::DialogRowTest::SetUp();
    ParkPointer();
  }

  // Tabs of 60 x 20 at (10, 10); pages below the strip. Tab "a" carries a tip, "b" a
  // title too long for its tab, "o" is an outlink with an action.
  CDuiTabCtrl* OpenTabs(const std::string& attributes = "", bool withOutlink = true) {
    Open("<tabctrl name=\"tabs\" pos=\"10,10,290,250\" " + attributes +
         "><tab name=\"a\" image=\"tab.bmp\" tip=\"page a\" pos=\"0,20,-0,-0\">"
         "<rect name=\"key_a\" pos=\"10,10,150,34\" color=\"200,0,0\" duimsg=\"keydown\"/></tab>"
         "<tab name=\"b\" image=\"tab.bmp\" title=\"a title much too long for sixty pixels\" pos=\"0,20,-0,-0\">"
         "<rect name=\"key_b\" pos=\"10,10,150,34\" color=\"0,0,200\" duimsg=\"keydown\"/></tab>"
         + std::string(withOutlink ? "<tab name=\"o\" image=\"tab.bmp\" outlink=\"true\" action=\"dlg:about\"/>" : "") +
         "</tabctrl>",
         320, 280);
    return Named<CDuiTabCtrl>(L"tabs");
  }

  static CPoint TabCenter(int index) { return CPoint(10 + index * 60 + 30, 20); }

  std::vector<liststest::HandledEvent> TabEvents(UINT msg) const {
    std::vector<liststest::HandledEvent> found;
    for (const auto& e : m_handler.Of(msg)) {
      if (e.name == L"tabs") found.push_back(e);
    }
    return found;
  }
};

TEST_F(TabDialog, ClicksSwitchTabsReportPressesAndRunActions) {
  liststest::RecordingHooks hooks;
  CDuiTabCtrl* tabs = OpenTabs();
  DuiSystem::ObtainInstance()->AppendDialog(m_dialog.get());
  ASSERT_NE(nullptr, tabs);
  struct Step {
    int tab;
    size_t presses;  // EVENT_PRESS reports of the tab control so far
    int current;
  };
  const Step steps[] = {
      {1, 1, 1},  // a plain tab
      {1, 1, 1},  // the current tab again: nothing
      {2, 2, 1},  // the outlink reports and stays out
      {0, 3, 0},
  };
  for (const Step& s : steps) {
    const CPoint point = TabCenter(s.tab);
    MoveTo(point);
    MoveTo(CPoint(point.x + 2, point.y));
    CPoint screen = point;
    m_dialog->ClientToScreen(&screen);
    testsupport::ClickAt(screen.x, screen.y);
    testsupport::PumpUntil([&] { return TabEvents(EVENT_PRESS).size() >= s.presses; }, 1000);
    testsupport::PumpPending();
    ASSERT_EQ(s.presses, TabEvents(EVENT_PRESS).size()) << s.tab;
    EXPECT_EQ(static_cast<WPARAM>(s.tab), TabEvents(EVENT_PRESS).back().wParam);
    EXPECT_EQ(s.current, tabs->GetCurrentTab());
    EXPECT_TRUE(tabs->GetTabEntry(s.current)->page->IsVisible());
    EXPECT_FALSE(tabs->GetTabEntry(1 - s.current)->page->IsVisible());
  }
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !hooks.shown.empty(); }));
  EXPECT_STREQ(L"about", hooks.shown[0].first);
  EXPECT_EQ(1u, hooks.shown.size());
}

TEST_F(TabDialog, TooltipsFollowTheMouseOverTabs) {
  CDuiTabCtrl* tabs = OpenTabs();
  ASSERT_NE(nullptr, tabs);
  Repaint();  // titles are measured when the strip renders
  ASSERT_TRUE(tabs->GetTabEntry(1)->titleClipped);
  // Onto another tab: it is hovered first, its tip comes with the next move.
  MoveTo(TabCenter(1));
  EXPECT_EQ(1, tabs->GetHoverTab());
  EXPECT_EQ(-1, tabs->GetTooltipTab());
  MoveTo(CPoint(TabCenter(1).x + 3, 20));
  EXPECT_EQ(1, tabs->GetTooltipTab());
  // Over the current tab the tip shows at once, and the current tab is not hovered.
  MoveTo(TabCenter(0));
  EXPECT_EQ(0, tabs->GetTooltipTab());
  EXPECT_EQ(-1, tabs->GetHoverTab());
  // The outlink tab has neither a cut title nor a page tip.
  MoveTo(TabCenter(2));
  EXPECT_EQ(2, tabs->GetHoverTab());
  MoveTo(CPoint(TabCenter(2).x + 3, 20));
  EXPECT_EQ(-1, tabs->GetTooltipTab());
  MoveTo(CPoint(305, 265));  // out of the control
  EXPECT_EQ(-1, tabs->GetHoverTab());
}

TEST_F(TabDialog, OneKeyPressReachesTheCurrentPageOnce) {
  CDuiTabCtrl* tabs = OpenTabs();
  ASSERT_NE(nullptr, tabs);
  tabs->SelectTab(1);
  testsupport::PumpPending();
  MoveTo(CPoint(200, 150));  // over the page, so the page is the hovered path too
  auto keyReports = [&](LPCWSTR name) {
    size_t n = 0;
    for (const auto& e : m_handler.Of(EVENT_KEY_PRESS)) n += e.name == name ? 1 : 0;
    return n;
  };
  for (int press = 1; press <= 3; ++press) {
    ASSERT_TRUE(testsupport::PressKeyAndWait(VK_F7, testsupport::kNoModifier, &platform::PumpMessage));
    testsupport::PumpPending();
    EXPECT_EQ(static_cast<size_t>(press), keyReports(L"key_b"));
  }
  EXPECT_EQ(0u, keyReports(L"key_a"));
}

// Selecting, deleting and inserting tabs while slides run on the dialog's timer, and
// closing the dialog in the middle of a slide.
TEST_F(TabDialog, SlidesSurviveTabChangesAndTheDialogGoingMidSlide) {
  std::mt19937 random(21);
  for (int round = 0; round < 4; ++round) {
    // Without the outlink tab: a strip left with only an outlink has no current tab.
    CDuiTabCtrl* tabs = OpenTabs("animate=\"1\" animate-count=\"6\"", false);
    ASSERT_NE(nullptr, tabs);
    for (int step = 0; step < 40; ++step) {
      const int count = tabs->GetTabCount();
      switch (random() % 4) {
        case 0:
        case 1:
          if (count > 0) tabs->SelectTab(static_cast<int>(random() % count));
          break;
        case 2:
          if (count > 1) tabs->DeleteTab(static_cast<int>(random() % count));
          break;
        default: {
          CDuiPanel* page = tabs->CreatePagePanel();
          ASSERT_NE(nullptr, page);
          page->SetBounds(CRect(10, 30, 290, 250));
          tabs->AppendChild(page);
          tabs->InsertTabWithImageFile(-1, 100 + step, L"", L"new", L"", L"tab.bmp", page, FALSE, 0);
          break;
        }
      }
      const DWORD until = GetTickCount() + static_cast<DWORD>(random() % 60);
      while (static_cast<LONG>(GetTickCount() - until) < 0) testsupport::PumpPending();
    }
    // Settles: exactly one page is shown.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !tabs->IsRunning(); }));
    Repaint();
    int shown = 0;
    for (int i = 0; i < tabs->GetTabCount(); ++i) {
      if (tabs->GetTabEntry(i)->page != nullptr && tabs->GetTabEntry(i)->page->IsVisible()) ++shown;
    }
    EXPECT_EQ(1, shown) << "round " << round;

    // A slide starts and the dialog goes before it ends.
    tabs->SelectTab(tabs->GetCurrentTab() == 0 ? tabs->GetTabCount() - 1 : 0);
    testsupport::PumpPending();
    m_dialog->DestroyWindow();
    m_dialog.reset();
    testsupport::PumpPending();
  }
}

// Every tab's page is a control and draws from the load's control budget, whether its tab
// is written in the dialog or in the tab control's "tabxml" file: a dialog whose pages bring
// it to the limit is built whole and says nothing; past it the dialog is refused with one
// ERROR, however many tabs are left. A tab file loaded on its own into a shown control keeps
// the tabs whose pages were built, each with its page, and says so once. Nothing here
// deletes what it handles, so the suite is not one of the heap-checked ones, under which
// five thousand pages take minutes.
TEST(PagesOfTabsPerLoad, DrawFromTheControlBudgetInlineAndInTabFiles) {
  kittest::ScratchKit kit;
  kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"));
  kit.Start();
  const int limit = static_cast<int>(kit::ControlBudget::kMaxControlsPerLoad);
  auto tabs = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "<tab title=\"p" + std::to_string(i) + "\"/>";
    return text;
  };
  auto open = [&](const std::string& body) {
    EXPECT_TRUE(testsupport::WriteFileBytes(kit.File(L"kit.log"), ""));
    kit.Write(L"xml\\dlg_tabs.xml",
              "<?xml version=\"1.0\"?>\n<dlg width=\"300\" height=\"200\"><body>" + body + "</body></dlg>\n");
    auto window = std::make_unique<CDlgBase>(102, nullptr);
    window->SetXmlName(L"dlg_tabs.xml");
    window->Create(102);
    testsupport::PumpPending();
    return window;
  };
  auto pagesOf = [](CTabCtrlBase* control) {
    int pages = 0;
    for (int i = 0; i < control->GetTabCount(); ++i) pages += control->GetTabEntry(i)->page != nullptr ? 1 : 0;
    return pages;
  };
  const std::vector<std::string> refused = {
      "The dialog dlg_tabs.xml cannot be built: it and the files it includes hold more than 5000 controls"};

  for (const std::string tag : {"tabctrl", "tabctrlvorsel"}) {
    const struct {
      const char* label;
      bool inFile;
      int pages;
    } cases[] = {
        // The tab control is one control of the load, its pages the others.
        {"inline, at the limit", false, limit - 1},
        {"inline, one past", false, limit},
        {"in its tabxml= file, at the limit", true, limit - 1},
        {"in its tabxml= file, far past", true, 4 * limit},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(tag + ", " + c.label);
      const bool fits = c.pages < limit;
      if (c.inFile) kit.Write(L"xml\\tabs.xml", "<?xml version=\"1.0\"?>\n<" + tag + ">" + tabs(c.pages) + "</" + tag + ">\n");
      auto window = open("<" + tag + " name=\"tabs\" pos=\"0,0,300,200\">" +
                         (c.inFile ? std::string("<tab tabxml=\"tabs.xml\"/>") : tabs(c.pages)) + "</" + tag + ">");
      EXPECT_EQ(fits, ::IsWindow(window->GetSafeHwnd()) != FALSE);
      if (fits) {
        auto* control = dynamic_cast<CTabCtrlBase*>(window->FindControlByName(L"tabs"));
        ASSERT_NE(nullptr, control);
        EXPECT_EQ(c.pages, control->GetTabCount());
        EXPECT_EQ(c.pages, pagesOf(control));
        window->DestroyWindow();
      }
      EXPECT_EQ(fits ? std::vector<std::string>{} : refused, kittest::ErrorLines(kit.File(L"kit.log")));
      window.reset();
      testsupport::PumpPending();
    }

    // Loaded on its own, the file is a load of its own.
    SCOPED_TRACE(tag + ", a tab file loaded into a shown control");
    kit.Write(L"xml\\tabs.xml", "<?xml version=\"1.0\"?>\n<" + tag + ">" + tabs(2 * limit) + "</" + tag + ">\n");
    auto window = open("<" + tag + " name=\"tabs\" pos=\"0,0,300,200\"><tab title=\"first\"/></" + tag + ">");
    auto* control = dynamic_cast<CTabCtrlBase*>(window->FindControlByName(L"tabs"));
    ASSERT_NE(nullptr, control);
    control->LoadTabXml(L"tabs.xml");
    EXPECT_EQ(1 + limit, control->GetTabCount());
    EXPECT_EQ(1 + limit, pagesOf(control));
    EXPECT_EQ(0, control->GetCurrentTab());
    EXPECT_EQ(std::vector<std::string>{"Load xml tabs.xml: only its first 5000 controls are built"},
              kittest::ErrorLines(kit.File(L"kit.log")));
    window->DestroyWindow();
    window.reset();
    testsupport::PumpPending();
  }
}

}  // namespace
