// The strip's pixels, the slide driven tick by tick and one slide frame read back, and
// what the custom tab control does differently.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/ControlEvent.h"
#include "tests/kit/lists/TabFixture.h"

namespace {

using liststest::kBackground;
using tabtest::kPageColors;
using tabtest::kTabLooks;
using tabtest::Tab;
using TabDraw = tabtest::TabTest;
using testsupport::PixelCanvas;

// A page filled with one colour.
std::wstring ColorPage(const std::wstring& name, COLORREF color, const std::wstring& extra = L"") {
  // Builds a tab whose page starts 10 pixels below the strip and is filled by one rect of the
  // given colour, written as decimal "r,g,b", so RGB(200, 0, 0) becomes color="200,0,0".
  return L"<tab name=\"" + name + L"\" image=\"tab.bmp\" pos=\"0,10,-0,-0\" " + extra + L"><rect pos=\"0,0,-0,-0\" color=\"" +
         std::to_wstring(GetRValue(color)) + L"," + std::to_wstring(GetGValue(color)) + L"," +
         std::to_wstring(GetBValue(color)) + L"\"/></tab>";
}

// Each case gives slide attributes, bounds, the tab shown first, the tab selected, and the offset
// expected after every tick.
TEST_F(TabDraw, SlideStepsUntilTheNewPageIsIn) {
  struct Case {
    const wchar_t* attributes;
    CRect rc;
    int from;
    int to;
    std::vector<int> offsets;
  };
  // Horizontal steps are width / count: 200 / 4 = 50, negative toward a lower index, and 200 / 3 =
  // 66 reaches 264 on the fourth tick. A count of 0 or a non-number gives one full step, a 3-pixel
  // width is expected to step by 1, and the vertical case steps by height, 100 / 4 = 25.
  const Case cases[] = {
      {L"animate-count=\"4\"", CRect(0, 0, 200, 100), 0, 2, {50, 100, 150, 200}},
      {L"animate-count=\"4\"", CRect(0, 0, 200, 100), 2, 0, {-50, -100, -150, -200}},
      {L"animate-count=\"3\"", CRect(0, 0, 200, 100), 0, 1, {66, 132, 198, 264}},  // the last step overshoots
      {L"animate-count=\"0\"", CRect(0, 0, 200, 100), 0, 1, {200}},
      {L"animate-count=\"x\"", CRect(0, 0, 200, 100), 1, 0, {-200}},
      {L"animate-count=\"10\"", CRect(0, 0, 3, 100), 0, 1, {1, 2, 3}},  // narrower than the count
      {L"animate-count=\"4\" tab-type=\"vertical\"", CRect(0, 0, 200, 100), 0, 1, {25, 50, 75, 100}},
  };
  for (const Case& c : cases) {
    const std::wstring active = L"active=\"true\"";
    std::wstring tabs;
    for (int i = 0; i < 3; ++i) tabs += Tab(std::to_wstring(i), i == c.from ? active : L"");
    auto control = LoadTabs(std::wstring(L"animate=\"1\" ") + c.attributes, tabs, c.rc);
    // No slide runs yet, so a tick reports no work.
    EXPECT_FALSE(control->HandleTimerTick());
    control->SelectTab(c.to);
    ASSERT_TRUE(control->IsRunning()) << kittest::Narrow(c.attributes);
    std::vector<int> offsets;
    // Cleared so the check after the loop sees only the slide's redraws.
    m_parent.redraws.clear();
    // The 1000-tick cap makes a slide that never stops fail the test instead of hanging it.
    while (control->IsRunning() && offsets.size() < 1000) {
      EXPECT_TRUE(control->HandleTimerTick());
      // Type 1 is read through the Y offset, matching the vertical case whose steps follow the
      // height.
      offsets.push_back(control->GetTabType() == 1 ? control->GetSlideOffsetY() : control->GetSlideOffsetX());
    }
    EXPECT_EQ(c.offsets, offsets) << kittest::Narrow(c.attributes);
    EXPECT_FALSE(control->HandleTimerTick());
    ASSERT_FALSE(m_parent.redraws.empty());
    // The slide's last redraw does not ask for the cached image to be rebuilt.
    EXPECT_FALSE(m_parent.redraws.back().refreshImage);
  }
}

TEST_F(TabDraw, ASlideFrameShowsTheLeavingPageBesideTheEnteringOne) {
  auto tabs = LoadTabs(L"animate=\"1\" animate-count=\"4\"",
                       ColorPage(L"a", kPageColors[0]) + ColorPage(L"b", kPageColors[1]));
  PixelCanvas canvas(220, 120);
  tabs->SelectTab(1);
  tabs->HandleTimerTick();
  tabs->HandleTimerTick();  // halfway: 100 of 200 pixels
  canvas.Fill(kBackground);
  tabs->DrawTree(canvas.dc(), CRect(0, 0, 220, 120));
  // At offset 100 the leaving page covers x 0 to 100 and the entering one x 100 to 200; x 210 lies
  // past the 200-pixel control.
  EXPECT_EQ(kPageColors[0], canvas.At(50, 60));
  EXPECT_EQ(kPageColors[1], canvas.At(150, 60));
  EXPECT_EQ(kBackground, canvas.At(210, 60));
  // Only the entering page is flagged visible, yet the leaving one is still drawn.
  EXPECT_FALSE(tabs->GetTabEntry(0)->page->IsVisible());
  EXPECT_TRUE(tabs->GetTabEntry(1)->page->IsVisible());

  // Back the other way: the new page enters from the left.
  tabs->SelectTab(0);
  // One tick into the slide back, page 0 is expected at x 25 and page 1 still at x 100.
  tabs->HandleTimerTick();
  canvas.Fill(kBackground);
  tabs->DrawTree(canvas.dc(), CRect(0, 0, 220, 120));
  EXPECT_EQ(kPageColors[0], canvas.At(25, 60));
  EXPECT_EQ(kPageColors[1], canvas.At(100, 60));

  // A control that shrank under a running slide holds the offset within its width.
  tabs->HandleTimerTick();
  tabs->HandleTimerTick();
  // Shrunk to 80 pixels mid-slide; the draw must keep the offset within that width, so x 40 shows
  // page 0.
  tabs->SetBounds(CRect(0, 0, 80, 100));
  canvas.Fill(kBackground);
  tabs->DrawTree(canvas.dc(), CRect(0, 0, 220, 120));
  EXPECT_EQ(kPageColors[0], canvas.At(40, 60));
  EXPECT_TRUE(tabs->GetTabEntry(0)->page->IsVisible());
}

// Reads the looks of the strip's entries: the x (horizontal) or y (vertical) of each.
std::vector<COLORREF> EntryLooks(PixelCanvas& canvas, BOOL vertical, int count) {
  std::vector<COLORREF> looks;
  // Horizontal entries are sampled at centres 20 pixels apart on row 5, vertical ones 10 apart at
  // x 10; entry 2 is read at (50, 5) or (10, 25).
  for (int i = 0; i < count; ++i) looks.push_back(vertical ? canvas.At(10, i * 10 + 5) : canvas.At(i * 20 + 10, 5));
  return looks;
}

TEST_F(TabDraw, StripShowsCurrentAndHoveredTabsInTheirLooks) {
  auto tabs = LoadTabs(L"", Tab(L"a") + Tab(L"b") + Tab(L"c") + Tab(L"d"));
  PixelCanvas canvas(220, 120);
  // The outside move clears hover, then (50, 5) lands on entry 2, spanning x 40 to 60.
  tabs->HandleMouseMove(0, CPoint(-5, -5));
  tabs->HandleMouseMove(0, CPoint(50, 5));
  Paint(*tabs, canvas);
  // Current entry 0 takes look 2, hovered entry 2 look 1, the rest look 0.
  EXPECT_EQ((std::vector<COLORREF>{kTabLooks[2], kTabLooks[0], kTabLooks[1], kTabLooks[0]}),
            EntryLooks(canvas, FALSE, 4));
  EXPECT_EQ(CSize(200, 60), tabs->GetImageCacheSize());
  EXPECT_EQ(kBackground, canvas.At(100, 5));  // past the last tab

  // Hover and clicks compose from the bands already rendered.
  tabs->HandleLeftButtonDown(0, CPoint(50, 5));
  canvas.Fill(kBackground);
  tabs->DrawContent(canvas.dc(), tabs->GetBounds());
  EXPECT_TRUE(tabs->IsImageCurrent());
  EXPECT_EQ((std::vector<COLORREF>{kTabLooks[0], kTabLooks[0], kTabLooks[2], kTabLooks[0]}),
            EntryLooks(canvas, FALSE, 4));

  // A strip without height draws nothing and keeps no cache.
  auto flat = LoadTabs(L"", L"<tab name=\"a\"/><tab name=\"b\"/>");
  Paint(*flat, canvas);
  EXPECT_EQ(kBackground, canvas.At(10, 0));
  EXPECT_EQ(CSize(0, 0), flat->GetImageCacheSize());
}

TEST_F(TabDraw, TabButtonsPressAndReportWithoutSwitching) {
  // Tab 1's button has its own rect; its state is 1 on hover and 2 when pressed.
  auto tabs = LoadTabs(L"img-tabbtn=\"btn.bmp\" item-width=\"40\" tab-height=\"20\"", Tab(L"a") + Tab(L"b"));
  const CPoint button = tabs->GetTabEntry(1)->buttonRect.CenterPoint();
  EXPECT_TRUE(tabs->HandleMouseMove(0, button));
  EXPECT_EQ(1, tabs->GetTabEntry(1)->buttonState);
  m_parent.events.clear();
  // Pressing reports EVENT_TAB_BUTTON with tab index 1 in wParam and leaves tab 0 current.
  EXPECT_TRUE(tabs->HandleLeftButtonDown(0, button));
  EXPECT_EQ(2, tabs->GetTabEntry(1)->buttonState);
  ASSERT_EQ(1u, m_parent.events.size());
  EXPECT_EQ(static_cast<UINT>(EVENT_TAB_BUTTON), m_parent.events[0].event);
  EXPECT_EQ(1u, m_parent.events[0].wParam);
  EXPECT_EQ(0, tabs->GetCurrentTab());
  // Release returns false and keeps the pressed state; only the next move sets hover again.
  EXPECT_FALSE(tabs->HandleLeftButtonUp(0, button));
  EXPECT_EQ(2, tabs->GetTabEntry(1)->buttonState);
  tabs->HandleMouseMove(0, button);
  EXPECT_EQ(1, tabs->GetTabEntry(1)->buttonState);
}

// ---------------------------------------------------------------------------------------
// The custom tab control

TEST_F(TabDraw, CustomStripShowsTheNamedTabInTheSelectedLook) {
  struct Case {
    const wchar_t* showIconNum;  // on the current tab 0
    BOOL vertical;
    std::vector<COLORREF> looks;
  };
  const COLORREF n = kTabLooks[0];
  const COLORREF s = kTabLooks[2];
  // A vertical strip draws the entry numbered by tab 0's show-icon-num in the selected look;
  // empty, out-of-range, negative or non-numeric values fall back to entry 0, and a horizontal
  // strip ignores the number.
  const Case cases[] = {
      {L"", TRUE, {s, n, n}},    {L"0", TRUE, {s, n, n}},   {L"2", TRUE, {n, n, s}},
      {L"1", TRUE, {n, s, n}},   {L"9", TRUE, {s, n, n}},   {L"-1", TRUE, {s, n, n}},
      {L"two", TRUE, {s, n, n}}, {L"2", FALSE, {s, n, n}},
  };
  PixelCanvas canvas(220, 120);
  for (const Case& c : cases) {
    // The attribute is written only for a non-empty number.
    const std::wstring extra = *c.showIconNum != L'\0' ? L"show-icon-num=\"" + std::wstring(c.showIconNum) + L"\"" : L"";
    auto tabs = LoadTabs<CDuiTabCtrlVorsel>(c.vertical ? L"tab-type=\"vertical\"" : L"",
                                            Tab(L"a", extra) + Tab(L"b") + Tab(L"c"));
    tabs->HandleMouseMove(0, CPoint(-5, -5));
    Paint(*tabs, canvas);
    EXPECT_EQ(c.looks, EntryLooks(canvas, c.vertical, 3)) << kittest::Narrow(c.showIconNum) << " " << c.vertical;
  }
}

TEST_F(TabDraw, CurrentTabKeepsTheNamedEntryUntilTheNextLayout) {
  auto tabs = LoadTabs<CDuiTabCtrlVorsel>(L"tab-type=\"vertical\"",
                                          Tab(L"a", L"show-icon-num=\"2\"") + Tab(L"b") + Tab(L"c"));
  PixelCanvas canvas(220, 120);
  tabs->HandleMouseMove(0, CPoint(-5, -5));
  Paint(*tabs, canvas);
  // After the layout painting runs, tab 0's entry takes the rect of entry 2, which it names.
  EXPECT_EQ(tabs->GetTabEntry(2)->tabRect, tabs->GetTabEntry(0)->tabRect);
  // The named entry answers as the current tab: no hover, no switch.
  const CPoint named(10, 25);
  tabs->HandleMouseMove(0, named);
  EXPECT_EQ(-1, tabs->GetHoverTab());
  m_parent.events.clear();
  // A click on that entry counts as one on the current tab: false, and nothing reported.
  EXPECT_FALSE(tabs->HandleLeftButtonDown(0, named));
  EXPECT_TRUE(m_parent.events.empty());
  tabs->RefreshTabLayout();
  EXPECT_EQ(CRect(0, 0, 20, 10), tabs->GetTabEntry(0)->tabRect);

  // Tabs without an image keep 0; tabs with a frame of the control image keep the number.
  auto plain = LoadTabs<CDuiTabCtrlVorsel>(L"", L"<tab name=\"a\" show-icon-num=\"1\"/>"
                                                L"<tab name=\"b\" img-index=\"0\" show-icon-num=\"1\"/>");
  // A tab with no image keeps 0 whatever it asks for; one using frame 0 of the control image keeps
  // 1.
  EXPECT_EQ(0, plain->GetTabEntry(0)->showIconNum);
  EXPECT_EQ(1, plain->GetTabEntry(1)->showIconNum);
  // A tab inserted with its own image file and 1 as the last argument keeps 1.
  plain->InsertTabWithImageFile(-1, 3, L"c", L"C", L"", L"tab.bmp", nullptr, FALSE, 0, 1);
  EXPECT_EQ(1, plain->GetTabEntry(2)->showIconNum);
}

TEST_F(TabDraw, CustomControlHasItsOwnTagAndFileRoot) {
  WriteTabFile(L"plain.xml", "tabctrl", "", "<tab name=\"p\"/>");
  WriteTabFile(L"custom.xml", "tabctrlvorsel", "", "<tab name=\"c\"/>");
  // Both controls load both files, but each takes a tab only from the file whose root tag is its
  // own.
  auto custom = LoadTabs<CDuiTabCtrlVorsel>(L"", L"<tab tabxml=\"plain.xml\"/><tab tabxml=\"custom.xml\"/>");
  auto plain = LoadTabs(L"", L"<tab tabxml=\"plain.xml\"/><tab tabxml=\"custom.xml\"/>");
  EXPECT_EQ("c:0 | cur 0 hover -1 | shown c", tabtest::Describe(*custom));
  EXPECT_EQ("p:0 | cur 0 hover -1 | shown p", tabtest::Describe(*plain));
  // Matching is exact: neither the other control's tag nor a mixed-case spelling matches.
  EXPECT_TRUE(custom->MatchesTag(L"tabctrlvorsel"));
  EXPECT_FALSE(custom->MatchesTag(L"tabctrl"));
  EXPECT_FALSE(plain->MatchesTag(L"tabctrlvorsel"));
  EXPECT_FALSE(plain->MatchesTag(L"TabCtrl"));
  EXPECT_EQ(nullptr, plain->GetBaseTag());
}

TEST_F(TabDraw, HidingAPanelHidesThePagesOfTheTabControlOnly) {
  auto panel = Load<CDuiPanel>(L"<div pos=\"0,0,300,300\">"
                               L"<tabctrl name=\"plain\" pos=\"0,0,200,100\"><tab name=\"p\" image=\"tab.bmp\"/></tabctrl>"
                               L"<tabctrlvorsel name=\"custom\" pos=\"0,100,200,200\"><tab name=\"c\" image=\"tab.bmp\"/>"
                               L"</tabctrlvorsel></div>",
                               CRect(0, 0, 300, 300));
  auto* plain = dynamic_cast<CDuiTabCtrl*>(panel->FindChildByName(L"plain"));
  auto* custom = dynamic_cast<CDuiTabCtrlVorsel*>(panel->FindChildByName(L"custom"));
  ASSERT_NE(nullptr, plain);
  ASSERT_NE(nullptr, custom);
  // Hiding the panel clears the visible flag of the plain control's pages, not of its strip, and
  // leaves the custom control's page flagged visible.
  panel->SetVisibleFlag(FALSE);
  EXPECT_FALSE(plain->GetTabEntry(0)->page->IsVisible());
  EXPECT_TRUE(custom->GetTabEntry(0)->page->IsVisible());
  EXPECT_TRUE(plain->IsVisible());  // the strip stays
  panel->SetVisibleFlag(TRUE);
  EXPECT_TRUE(plain->GetTabEntry(0)->page->IsVisible());
}

}  // namespace
