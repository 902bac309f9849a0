#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ControlBudget.h"
#include "kit/DuiPanel.h"
#include "kit/DuiScrollHorizontal.h"
#include "kit/DuiScrollVertical.h"
#include "kit/DuiSystem.h"
#include "kit/IncludeChain.h"
#include "kit/XmlAccess.h"
#include "tests/kit/KitFixture.h"
#include "tests/kit/PixelCanvas.h"
#include "tests/kit/TestControls.h"

using kittest::RecordingParent;
using kittest::ResourceXml;
using kittest::ScratchKit;
using kittest::SwatchControl;

namespace {

// A panel that keeps the rectangles it asks the host window to repaint.
class RecordingPanel : public CDuiPanel {
 public:
  using CDuiPanel::CDuiPanel;
  // A null rectangle is recorded as an empty CRect. The base is not called, so no real window is
  // invalidated.
  void InvalidateInHost(LPCRECT rc, BOOL) override { invalidated.push_back(rc != nullptr ? CRect(*rc) : CRect()); }
  std::vector<CRect> invalidated;
};

// A control that stands for one with a native window: it records what it is told.
class WindowedControl : public CControlBase {
 public:
  using CControlBase::CControlBase;
  // Each call is recorded, so a test can see a hidden panel hide this control's window without
  // touching its visible flag.
  void ShowOwnedWindow(BOOL show) override { shown.push_back(show); }
  // The fixed 42 lets a test check that the panel hands back the child's own result.
  LRESULT DispatchControlEvent(UINT id, UINT event, WPARAM, LPARAM) override {
    dispatched.push_back({id, event});
    return 42;
  }
  std::vector<BOOL> shown;
  std::vector<std::pair<UINT, UINT>> dispatched;
};

// Every test runs on a fresh scratch kit, and every panel it loads hangs below m_dialog unless the
// test gives another parent.
class Panels : public ::testing::Test {
 protected:
  void SetUp() override {
    // The resource file must be written before Start, so the started system finds the log file
    // that Log() later reads.
    m_kit.Write(L"xml\\resource.xml", ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"));
    m_system = m_kit.Start();
  }

  // A panel in the dialog stand-in, loaded from xml.
  std::unique_ptr<RecordingPanel> Load(LPCWSTR xml, CDuiObject* parent = nullptr) {
    XmlDocumentHolder doc;
    EXPECT_TRUE(doc.LoadFromText(xml, 0));
    // The panel gets no window handle of its own; whether its children load depends on the parent
    // chain above it.
    auto panel = std::make_unique<RecordingPanel>(nullptr, parent != nullptr ? parent : &m_dialog);
    panel->LoadFromXmlNode(doc.GetChild(L"div"), TRUE);
    return panel;
  }

  // Reads the whole log each time; tests that need only new lines cut off the text read before.
  std::string Log() const { return kittest::ReadText(m_system->GetLogPath()); }

  ScratchKit m_kit;
  DuiSystem* m_system = nullptr;
  RecordingParent m_dialog{CRect(0, 0, 800, 600), L"dlg"};
};

// Both bars come first, with ids 1 and 2; "area" and "frame" go to the decorations, and the
// unknown tag is dropped.
TEST_F(Panels, BuildsChildrenAndPutsDecorationsAside) {
  auto panel = Load(LR"(<div name="p" pos="10,20,310,220">
      <rect name="a" pos="0,0,100,50"/>
      <area name="deco" pos="0,0,10,10"/>
      <nosuchtag name="x"/>
      <frame name="edge" pos="0,0,10,10"/>
      <div name="inner" pos="0,60,250,120"/>
    </div>)");
  EXPECT_TRUE(panel->AreChildrenLoaded());
  const auto& children = panel->GetChildren();
  ASSERT_EQ(4u, children.size());
  EXPECT_EQ(panel->GetVerticalBar(), children[0]);
  EXPECT_EQ(panel->GetHorizontalBar(), children[1]);
  EXPECT_EQ(1u, children[0]->GetObjectId());
  EXPECT_EQ(2u, children[1]->GetObjectId());
  EXPECT_EQ(L"a", children[2]->GetObjectName());
  EXPECT_EQ(L"inner", children[3]->GetObjectName());
  ASSERT_EQ(2u, panel->GetDecorations().size());
  EXPECT_EQ(L"deco", panel->GetDecorations()[0]->GetObjectName());
  EXPECT_EQ(L"edge", panel->GetDecorations()[1]->GetObjectName());
  // Children place themselves inside the panel; the content is measured from its corner.
  EXPECT_EQ(CRect(10, 80, 260, 140), children[3]->GetBounds());
  // The inner div sits at 10,80,260,140 in a panel whose corner is 10,20, so the content is 140-20
  // = 120 high and 260-10 = 250 wide. The bars are 8 wide along the right and bottom edges: 310-8
  // = 302 and 220-8 = 212. Neither is shown: 120 fits in 200 and 250 fits in 300.
  EXPECT_EQ(120, panel->GetContentHeight());
  EXPECT_EQ(250, panel->GetContentWidth());
  EXPECT_EQ(CRect(302, 20, 310, 220), panel->GetVerticalBar()->GetBounds());
  EXPECT_EQ(CRect(10, 212, 310, 220), panel->GetHorizontalBar()->GetBounds());
  EXPECT_FALSE(panel->GetVerticalBar()->IsVisible());
  EXPECT_FALSE(panel->GetHorizontalBar()->IsVisible());
}

// A "div" tag yields a panel that takes double clicks and matches only its own tag.
TEST_F(Panels, RegistryBuildsPanelsAndChildrenNeedAWindowToLiveIn) {
  std::unique_ptr<CControlBase> control(m_system->CreateControlForTag(L"div", nullptr, &m_dialog));
  ASSERT_NE(nullptr, dynamic_cast<CDuiPanel*>(control.get()));
  EXPECT_TRUE(control->TakesDoubleClicks());
  EXPECT_TRUE(control->MatchesTag(L"div"));
  EXPECT_FALSE(control->MatchesTag(L"control"));

  // Without a dialog or popup above it a panel has no window to give its children.
  RecordingParent plain(CRect(0, 0, 800, 600));
  auto orphan = Load(LR"(<div pos="0,0,100,100"><rect pos="0,0,10,10"/></div>)", &plain);
  // Under the plain parent only the two bars are children: the rect is not added, yet the panel
  // still counts its children as loaded.
  EXPECT_EQ(2u, orphan->GetChildren().size());
  EXPECT_TRUE(orphan->AreChildrenLoaded());
}

// Content 500 high in a panel 200 high; the offset is (content - view) * position / range.
TEST_F(Panels, ScrollsContentByTheBarPosition) {
  struct Case {
    LPCWSTR childPos;
    BOOL barShown;
    int range;
    int position;
    int offset;
  };
  const Case cases[] = {
      {L"0,0,100,500", TRUE, 500, 250, 150},
      {L"0,0,100,500", TRUE, 500, 500, 300},
      {L"0,0,100,200", FALSE, 200, 100, 0},  // exactly as tall as the panel
      {L"0,0,100,120", FALSE, 120, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kittest::Narrow(c.childPos));
    CString xml;
    xml.Format(L"<div pos=\"0,0,300,200\"><rect pos=\"%s\"/></div>", c.childPos);
    auto panel = Load(xml);
    EXPECT_EQ(c.barShown, panel->GetVerticalBar()->IsVisible());
    EXPECT_EQ(c.range, panel->GetVerticalBar()->GetRange());
    panel->SetScrollPosition(c.position);
    EXPECT_EQ(c.position, panel->GetScrollPosition());
    EXPECT_EQ(c.offset, panel->GetVerticalOffset());
    CPoint point(10, 10);
    // MapPointToContent answers whether the vertical bar is shown and moves the point down by the
    // offset either way.
    EXPECT_EQ(c.barShown, panel->MapPointToContent(point));
    EXPECT_EQ(CPoint(10, 10 + c.offset), point);
  }
}

// Position 1000 is kept as given; the offset follows the same formula, (500 - 200) * 1000 / 500 =
// 600, and the dialog gets one redraw naming the panel.
TEST_F(Panels, ScrollPositionIsStoredUnclampedAndRepainted) {
  auto panel = Load(LR"(<div pos="0,0,300,200"><rect pos="0,0,100,500"/></div>)");
  m_dialog.redraws.clear();
  panel->SetScrollPosition(1000);
  EXPECT_EQ(1000, panel->GetScrollPosition());
  EXPECT_EQ(600, panel->GetVerticalOffset());  // beyond the 300 the content overflows by
  ASSERT_EQ(1u, m_dialog.redraws.size());
  EXPECT_EQ(panel.get(), m_dialog.redraws[0].child);

  // An empty range never divides: no content, no offset.
  auto empty = Load(LR"(<div pos="0,0,300,200"/>)");
  empty->SetScrollPosition(50);
  EXPECT_EQ(0, empty->GetVerticalOffset());
  EXPECT_EQ(0, empty->GetHorizontalOffset());
}

// Each notch moves 10: direction 1 goes down and 0 goes up, so {1, 1, 1} reaches 30 and {1, 0, 0}
// goes 10, 0, 0, never below 0. Content exactly 200 high still scrolls although the bar is hidden;
// 199 does not, and scroll="0" turns the wheel off.
TEST_F(Panels, WheelMovesTheVerticalBarByLineSteps) {
  struct Case {
    LPCWSTR xml;
    std::vector<UINT> directions;
    BOOL result;
    int position;
  };
  const Case cases[] = {
      {LR"(<div pos="0,0,300,200"><rect pos="0,0,100,500"/></div>)", {1, 1, 1}, TRUE, 30},
      {LR"(<div pos="0,0,300,200"><rect pos="0,0,100,500"/></div>)", {1, 0, 0}, TRUE, 0},
      // Content as tall as the panel: the wheel still counts and moves the bar.
      {LR"(<div pos="0,0,300,200"><rect pos="0,0,100,200"/></div>)", {1}, TRUE, 10},
      {LR"(<div pos="0,0,300,200"><rect pos="0,0,100,199"/></div>)", {1}, FALSE, 0},
      {LR"(<div pos="0,0,300,200" scroll="0"><rect pos="0,0,100,500"/></div>)", {1}, FALSE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kittest::Narrow(c.xml));
    auto panel = Load(c.xml);
    BOOL result = FALSE;
    // Only the result of the last notch is checked.
    for (UINT direction : c.directions) result = panel->RouteScroll(TRUE, direction, CPoint(150, 100));
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.position, panel->GetScrollPosition());
  }
  // Near the end the wheel stops at the range.
  auto panel = Load(LR"(<div pos="0,0,300,200"><rect pos="0,0,100,500"/></div>)");
  // From 495 one notch down would reach 505; the position stops at the range, 500.
  panel->SetScrollPosition(495);
  EXPECT_TRUE(panel->RouteScroll(FALSE, 1, CPoint(150, 100)));
  EXPECT_EQ(500, panel->GetScrollPosition());
}

// With "left-button-flag" a release that reaches the panel ends a drag of the vertical
// bar's thumb; without it the drag goes on.
TEST_F(Panels, LeftButtonFlagEndsAThumbDrag) {
  for (int flag : {0, 1}) {
    SCOPED_TRACE(flag);
    CString xml;
    xml.Format(L"<div pos=\"0,0,300,200\" left-button-flag=\"%d\"><rect pos=\"0,0,100,500\"/></div>", flag);
    // Content 500 in a 200 high panel, so the vertical bar is shown and has a thumb to press.
    auto panel = Load(xml);
    CDuiScrollVertical* bar = panel->GetVerticalBar();
    ASSERT_TRUE(bar->IsThumbVisible());
    bar->RouteLeftButtonDown(0, bar->GetThumbRect().CenterPoint());
    // Pressing the thumb's centre puts the bar in thumb state 2, which the release below either
    // ends (state 0) or leaves.
    ASSERT_EQ(2, bar->GetThumbState());
    EXPECT_EQ(flag != 0, panel->HandleLeftButtonUp(0, CPoint(50, 50)) != FALSE);
    EXPECT_EQ(flag != 0 ? 0 : 2, bar->GetThumbState());
    // The press gave the bar the stand-in's focus; the panel goes at the loop's end, and a
    // dialog forgets the focus of a control it loses.
    m_dialog.focus = nullptr;
  }
}

// A child given id 1 is placed where the vertical bar goes, 12 wide here from scroll-width: 300 -
// 12 = 288.
TEST_F(Panels, ReservedIdsArePlacedAsBarsAndContentNeverShrinks) {
  auto panel = Load(LR"(<div pos="100,100,300,300" scroll-width="12">
      <rect id="1" name="fake" pos="0,0,10,10"/>
      <rect pos="0,0,50,150"/>
    </div>)");
  EXPECT_EQ(150, panel->GetContentHeight());
  // The stray child lies above and left of the panel at 100,100, so measured from the panel's
  // corner its extent is negative; the content keeps its 150 high and 50 wide from the other rect.
  auto* stray = new SwatchControl(nullptr, panel.get());
  stray->SetBounds(CRect(0, 0, 40, 40));  // left of and above the panel
  panel->AppendChild(stray);
  panel->SetBounds(CRect(100, 100, 300, 300));
  EXPECT_EQ(CRect(288, 100, 300, 300), panel->FindChildByName(L"fake")->GetBounds());
  EXPECT_EQ(CRect(288, 100, 300, 300), panel->GetVerticalBar()->GetBounds());
  EXPECT_EQ(CRect(100, 288, 300, 300), panel->GetHorizontalBar()->GetBounds());
  EXPECT_EQ(150, panel->GetContentHeight());
  EXPECT_EQ(50, panel->GetContentWidth());
}

// The content scrolls inside the panel's viewport and never paints outside it.
TEST_F(Panels, DrawsScrolledContentClippedToThePanel) {
  // The panel is 100 high and its two children stack to 200, so the range is 200 and the offset is
  // (200 - 100) * position / 200: 0, 100 and 50 for the three positions.
  auto panel = Load(LR"(<div pos="0,0,200,100"/>)");
  auto* top = new SwatchControl(nullptr, panel.get(), RGB(200, 0, 0));
  auto* bottom = new SwatchControl(nullptr, panel.get(), RGB(0, 200, 0));
  top->SetBounds(CRect(0, 0, 150, 100));
  bottom->SetBounds(CRect(0, 100, 150, 200));
  panel->AppendChild(top);
  panel->AppendChild(bottom);
  panel->SetBounds(CRect(0, 0, 200, 100));
  ASSERT_EQ(200, panel->GetContentHeight());

  struct Case {
    int position;
    COLORREF inside;
  };
  // At 0 the red top child shows at y 40; at 200, offset 100, y 40 shows content y 140 in the
  // green child; at 100, offset 50, y 40 shows content y 90, still red.
  for (const Case& c : {Case{0, RGB(200, 0, 0)}, Case{200, RGB(0, 200, 0)}, Case{100, RGB(200, 0, 0)}}) {
    SCOPED_TRACE(c.position);
    testsupport::PixelCanvas canvas(300, 300);
    canvas.Fill(RGB(255, 255, 255));
    panel->SetScrollPosition(c.position);
    panel->DrawTree(canvas.dc(), CRect(0, 0, 300, 300));
    EXPECT_TRUE(testsupport::Near(canvas.At(50, 40), c.inside, 2));
    EXPECT_TRUE(testsupport::Near(canvas.At(50, 150), RGB(255, 255, 255), 2));  // below the panel
    // The children are 150 wide, so x 170 inside the 200 wide panel shows only the white canvas.
    EXPECT_TRUE(testsupport::Near(canvas.At(170, 40), RGB(255, 255, 255), 2));  // beside the content
  }
  // Halfway the seam between the two children sits in the middle of the viewport.
  testsupport::PixelCanvas canvas(300, 300);
  canvas.Fill(RGB(255, 255, 255));
  panel->SetScrollPosition(100);
  panel->DrawTree(canvas.dc(), CRect(0, 0, 300, 300));
  // Offset 50 moves the seam at content y 100 to y 50: y 45 is red and y 55 green.
  EXPECT_TRUE(testsupport::Near(canvas.At(50, 45), RGB(200, 0, 0), 2));
  EXPECT_TRUE(testsupport::Near(canvas.At(50, 55), RGB(0, 200, 0), 2));
}

// Empty, inverted and zero-height bounds; the test only checks that drawing, mapping and the wheel
// return without crashing.
TEST_F(Panels, DrawingSurvivesPanelsWithoutArea) {
  for (CRect rc : {CRect(0, 0, 0, 0), CRect(100, 100, 50, 50), CRect(0, 0, 200, 0)}) {
    auto panel = Load(LR"(<div pos="0,0,200,100"/>)");
    auto* child = new SwatchControl(nullptr, panel.get());
    child->SetBounds(CRect(0, 0, 150, 400));
    panel->AppendChild(child);
    panel->SetBounds(rc);
    panel->SetScrollPosition(300);
    testsupport::PixelCanvas canvas(300, 300);
    panel->DrawTree(canvas.dc(), CRect(0, 0, 300, 300));
    panel->DrawChildren(canvas.dc(), CRect(0, 0, 300, 300));
    CPoint point(1, 1);
    panel->MapPointToContent(point);
    panel->RouteScroll(TRUE, 1, CPoint(0, 0));
  }
}

// Visibility and the disabled flag go down the whole tree, grandchildren and bars included.
TEST_F(Panels, ShowsHidesAndDisablesWithItsChildren) {
  auto panel = Load(LR"(<div pos="0,0,300,200"><div name="inner" pos="0,0,100,100"><rect name="deep"/></div></div>)");
  auto* windowed = new WindowedControl(nullptr, panel.get());
  panel->AppendChild(windowed);
  CControlBase* inner = panel->FindChildByName(L"inner");
  ASSERT_NE(nullptr, inner);

  // Hiding clears the flag of ordinary children but only hides the windowed control's window, and
  // showing shows it again.
  panel->SetVisibleFlag(FALSE);
  EXPECT_FALSE(panel->IsVisible());
  EXPECT_FALSE(inner->IsVisible());
  EXPECT_TRUE(windowed->IsVisible());  // its own flag stays; its window goes
  EXPECT_EQ(std::vector<BOOL>{FALSE}, windowed->shown);
  panel->SetVisibleFlag(TRUE);
  EXPECT_TRUE(inner->IsVisible());
  EXPECT_EQ((std::vector<BOOL>{FALSE, TRUE}), windowed->shown);

  panel->SetDisabledFlag(TRUE);
  for (CControlBase* control : {static_cast<CControlBase*>(panel.get()), inner, panel->FindChildByName(L"deep"),
                                static_cast<CControlBase*>(windowed),
                                static_cast<CControlBase*>(panel->GetVerticalBar())}) {
    EXPECT_TRUE(control->IsDisabled()) << kittest::Narrow(control->GetObjectName());
  }
}

// The child is built with id 55; its report and the panel's OnChildEvent both reach its
// DispatchControlEvent, so two calls are recorded, and the panel returns the child's 42.
TEST_F(Panels, ChildEventsGoBackToTheChild) {
  auto panel = Load(LR"(<div pos="0,0,300,200"/>)");
  auto* child = new WindowedControl(nullptr, panel.get(), 55, CRect(0, 0, 10, 10), TRUE, FALSE, TRUE);
  panel->AppendChild(child);
  child->ReportToParent(2, 0, 0);
  EXPECT_EQ(42, panel->OnChildEvent(55, 2, 0, 0));
  ASSERT_EQ(2u, child->dispatched.size());
  EXPECT_EQ(std::make_pair(55u, 2u), child->dispatched[0]);
}

TEST_F(Panels, RepaintsAreMovedByTheOffsetAndRefreshSiblingsOnTop) {
  auto panel = Load(LR"(<div pos="0,0,200,100"><rect name="under" pos="0,100,150,200"/><rect name="over" pos="0,150,150,190"/><rect name="apart" pos="0,20,20,30"/></div>)");
  // Content 200 in a 100 high panel at position 200: (200 - 100) * 200 / 200 = 100.
  panel->SetScrollPosition(200);  // offset 100
  CControlBase* under = panel->FindChildByName(L"under");
  CControlBase* over = panel->FindChildByName(L"over");
  CControlBase* apart = panel->FindChildByName(L"apart");
  for (CControlBase* c : {under, over, apart}) c->SetImageCurrent(TRUE);
  panel->invalidated.clear();
  // Redrawing "under" marks it and "over", which overlaps it, as needing a new image; "apart" at y
  // 20-30 does not overlap and keeps its image.
  panel->OnChildRedraw(CRect(0, 100, 150, 200), TRUE, under);
  EXPECT_FALSE(under->IsImageCurrent());
  EXPECT_FALSE(over->IsImageCurrent());
  EXPECT_TRUE(apart->IsImageCurrent());
  ASSERT_EQ(1u, panel->invalidated.size());
  // The host is asked to repaint the panel's rectangle, not the child's rectangle moved by the
  // offset.
  EXPECT_EQ(CRect(0, 0, 200, 100), panel->invalidated[0]);

  panel->invalidated.clear();
  // A redraw that names no child returns 0 and asks the host for nothing.
  EXPECT_EQ(0, panel->OnChildRedraw(CRect(0, 0, 10, 10), TRUE, nullptr));
  EXPECT_TRUE(panel->invalidated.empty());
}

TEST_F(Panels, RemovedBarsAreForgotten) {
  auto panel = Load(LR"(<div pos="0,0,300,200"><rect name="r" pos="0,0,100,500"/></div>)");
  // Removing the vertical bar clears the panel's pointer to it; the horizontal bar is untouched.
  EXPECT_TRUE(panel->RemoveChild(panel->GetVerticalBar()));
  EXPECT_EQ(nullptr, panel->GetVerticalBar());
  EXPECT_NE(nullptr, panel->GetHorizontalBar());
  // Without a vertical bar the position stays 0, the wheel reports nothing handled, and its
  // picture attribute fails, yet layout and drawing still run.
  panel->SetScrollPosition(100);
  EXPECT_EQ(0, panel->GetScrollPosition());
  EXPECT_FALSE(panel->RouteScroll(TRUE, 1, CPoint(10, 10)));
  panel->SetBounds(CRect(0, 0, 300, 100));
  EXPECT_EQ(E_FAIL, panel->ApplyAttribute(L"img-scroll", L"bar.png", TRUE));
  testsupport::PixelCanvas canvas(300, 300);
  panel->DrawTree(canvas.dc(), CRect(0, 0, 300, 300));
  // RemoveAllChildren forgets the horizontal bar too, so the SetBounds after it must not touch it.
  panel->RemoveAllChildren();
  EXPECT_EQ(nullptr, panel->GetHorizontalBar());
  panel->SetBounds(CRect(0, 0, 300, 200));
}

// The results differ by the loading flag: an absent "xml" file answers 1 while loading and 0
// otherwise. Empty values, missing pictures and the name "Scroll" in another case give E_FAIL.
TEST_F(Panels, AttributesAnswerAsTheKitExpects) {
  auto panel = Load(LR"(<div/>)");
  struct Case {
    LPCWSTR name;
    LPCWSTR value;
    BOOL loading;
    HRESULT result;
  };
  const Case cases[] = {
      {L"scroll-width", L"12", FALSE, 1},   {L"left-button-flag", L"1", FALSE, 1},
      {L"scroll", L"0", TRUE, 1},           {L"xml", L"", TRUE, E_FAIL},
      {L"xml", L"absent.xml", TRUE, 1},     {L"xml", L"absent.xml", FALSE, 0},
      {L"plugin", L"", TRUE, E_FAIL},       {L"plugin", L"Absent.dll", FALSE, 0},
      {L"img-scroll", L"", TRUE, E_FAIL},   {L"img-scrollh", L"absent.png", TRUE, E_FAIL},
      {L"img-scroll", L"skin:none", TRUE, E_FAIL}, {L"Scroll", L"0", TRUE, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kittest::Narrow(c.name));
    EXPECT_EQ(c.result, panel->ApplyAttribute(c.name, c.value, c.loading));
  }
  // The bars take their pictures through their own loaders.
  const CString picture = testsupport::DataFile(L"images\\nine-frames.png");
  // "img-scroll" gives a picture to the vertical bar only; "img-scrollh" gives one to the
  // horizontal bar.
  EXPECT_EQ(1, panel->ApplyAttribute(L"img-scroll", picture, TRUE));
  EXPECT_NE(nullptr, panel->GetVerticalBar()->GetImage());
  EXPECT_EQ(nullptr, panel->GetHorizontalBar()->GetImage());
  EXPECT_EQ(0, panel->ApplyAttribute(L"img-scrollh", picture, FALSE));
  EXPECT_NE(nullptr, panel->GetHorizontalBar()->GetImage());
  // The values set by the first cases stay: scroll-width 12, left-button-flag 1 and scroll off;
  // the absent plugin leaves none.
  EXPECT_EQ(12, panel->GetScrollWidth());
  EXPECT_EQ(1, panel->GetLeftButtonFlag());
  EXPECT_FALSE(panel->IsScrollOn());
  EXPECT_EQ(nullptr, panel->GetPlugin());
}

TEST_F(Panels, LoadsFurtherContentFromXmlFiles) {
  m_kit.Write(L"page.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<div scroll-width="12"><rect name="from-file" pos="0,0,50,400"/></div>)");
  m_kit.Write(L"nodiv.xml", R"(<?xml version="1.0"?><dlg/>)");
  m_kit.Write(L"self.xml", R"(<?xml version="1.0"?><div xml="self.xml"><rect name="again" pos="0,0,5,5"/></div>)");

  auto panel = Load(LR"(<div pos="0,0,300,200"><rect name="own" pos="0,0,10,10"/></div>)");
  // The file's children join the panel's own, and its div's attributes apply too: scroll-width 12,
  // and content 400 high makes the bar shown.
  EXPECT_TRUE(panel->LoadXmlFile(L"page.xml"));
  EXPECT_EQ(L"page.xml", panel->GetXmlName());
  EXPECT_NE(nullptr, panel->FindChildByName(L"own"));
  EXPECT_NE(nullptr, panel->FindChildByName(L"from-file"));
  EXPECT_EQ(12, panel->GetScrollWidth());
  EXPECT_EQ(400, panel->GetContentHeight());
  EXPECT_TRUE(panel->GetVerticalBar()->IsVisible());

  EXPECT_FALSE(panel->LoadXmlFile(L"absent.xml"));
  EXPECT_FALSE(panel->LoadXmlFile(L"nodiv.xml"));
  const std::string log = Log();
  // Each failure writes a log line naming the file, with the reason when the file has no div.
  EXPECT_NE(std::string::npos, log.find("CDuiPanel::LoadXmlFile absent.xml failed"));
  EXPECT_NE(std::string::npos, log.find("CDuiPanel::LoadXmlFile nodiv.xml failed, not found div node"));

  // The "xml" attribute loads quietly; a file that includes itself is read once.
  auto quiet = Load(LR"(<div xml="page.xml" pos="0,0,300,200"/>)");
  EXPECT_NE(nullptr, quiet->FindChildByName(L"from-file"));
  auto looping = Load(LR"(<div xml="self.xml" pos="0,0,300,200"/>)");
  EXPECT_NE(nullptr, looping->FindChildByName(L"again"));
}

// How many "needle" lines the log holds.
size_t CountLines(const std::string& log, const std::string& needle) {
  size_t count = 0;
  // The search restarts one character past each match, so every occurrence is counted.
  for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) ++count;
  return count;
}

TEST_F(Panels, EverySpellingOfAFileIsTheSameFileWhenItIncludesItself) {
  // Eight ways to name xml\pg.xml. Were they eight files, each load would go on with the
  // seven not yet open: 8! loads.
  const char* spellings[] = {"pg.xml",    "PG.xml",     "xml\\pg.xml", "XML\\Pg.xml",
                             "xml/pg.xml", "xml:pg.xml", "Pg.XML",       ".\\PG.xml"};
  // The page holds one leaf and eight child panels, each naming the page itself in another
  // spelling.
  std::string page = R"(<?xml version="1.0"?><div><rect name="leaf" pos="0,0,5,5"/>)";
  for (const char* spelling : spellings) page += std::string(R"(<div xml=")") + spelling + R"("/>)";
  m_kit.Write(L"xml\\pg.xml", page + "</div>");

  // The outer panel loads xml\pg.xml through "pg.xml"; every inner panel is then refused, so the
  // leaf appears only once.
  auto panel = Load(LR"(<div xml="pg.xml" pos="0,0,300,200"/>)");
  EXPECT_NE(nullptr, panel->FindChildByName(L"leaf"));
  // Each inner spelling is refused at once: none of them loads the file again.
  EXPECT_EQ(8u, CountLines(Log(), "skipped, it includes itself"));
  for (CControlBase* child : panel->GetChildren()) {
    if (auto* inner = dynamic_cast<CDuiPanel*>(child)) {
      EXPECT_EQ(nullptr, inner->FindChildByName(L"leaf"));
    }
  }
}

// Panels below PANEL (itself included) that loaded a file.
int PanelsLoadedFromFiles(CControlBase* control) {
  int count = 0;
  if (auto* panel = dynamic_cast<CDuiPanel*>(control); panel != nullptr && !panel->GetXmlName().IsEmpty()) ++count;
  for (CControlBase* child : control->GetChildren()) count += PanelsLoadedFromFiles(child);
  return count;
}

TEST_F(Panels, FilesThatIncludeTheNextTwiceStopAtABudgetPerLoad) {
  // fan<k>.xml includes fan<k-1>.xml twice: fan30.xml stands for 2^31 - 1 loads.
  m_kit.Write(L"fan0.xml", R"(<?xml version="1.0"?><div><rect name="leaf" pos="0,0,5,5"/></div>)");
  for (int k = 1; k <= 30; ++k) {
    const std::string inner = "<div xml=\"fan" + std::to_string(k - 1) + ".xml\"/>";
    m_kit.Write((L"fan" + std::to_wstring(k) + L".xml").c_str(),
                "<?xml version=\"1.0\"?><div>" + inner + inner + "</div>");
  }
  const char refusal[] = "skipped, one load includes at most 1000 files";

  auto fan = Load(LR"(<div xml="fan30.xml" pos="0,0,300,200"/>)");
  // The load stops after exactly 1000 files, and the refusal is logged once, not once per refused
  // panel.
  EXPECT_EQ(1000, PanelsLoadedFromFiles(fan.get()));
  EXPECT_EQ(1u, CountLines(Log(), refusal)) << "one line per load";

  // The next load has a budget of its own: a small fan loads whole.
  auto small = Load(LR"(<div xml="fan3.xml" pos="0,0,300,200"/>)");
  // A fresh load starts with a fresh budget: all 15 panels of fan3 load, and no refusal is added.
  EXPECT_EQ(15, PanelsLoadedFromFiles(small.get()));
  EXPECT_EQ(1u, CountLines(Log(), refusal));
}

TEST_F(Panels, PanelsSideBySideShareTheLoadsBudgetOfFiles) {
  // Each panel's file is entered and left before the next: the chain is empty between
  // them, yet they are one load's files. One load holds one panel more than its share.
  m_kit.Write(L"leaf.xml", R"(<?xml version="1.0"?><div><rect name="leaf" pos="0,0,5,5"/></div>)");
  const char refusal[] = "skipped, one load includes at most 1000 files";
  std::wstring xml = L"<div pos=\"0,0,300,200\">";
  // kMaxFilesPerLoad + 1 sibling panels each load leaf.xml.
  for (size_t i = 0; i <= kit::IncludeChain::kMaxFilesPerLoad; ++i) xml += L"<div xml=\"leaf.xml\"/>";
  xml += L"</div>";
  {
    // The scope makes this one load, so the siblings share its budget: the last one is refused.
    const kit::ControlBudget::Scope load(L"siblings.xml");
    auto siblings = Load(xml.c_str());
    EXPECT_EQ(int(kit::IncludeChain::kMaxFilesPerLoad), PanelsLoadedFromFiles(siblings.get()));
  }
  EXPECT_EQ(1u, CountLines(Log(), refusal)) << "one line per load";

  // The next load has a budget of its own, and outside every load each file is one.
  {
    const kit::ControlBudget::Scope load(L"few.xml");
    auto few = Load(LR"(<div pos="0,0,300,200"><div xml="leaf.xml"/><div xml="leaf.xml"/></div>)");
    EXPECT_EQ(2, PanelsLoadedFromFiles(few.get()));
  }
  // Without a scope each sibling's file counts as a load of its own, so all of them load and
  // nothing more is logged.
  auto alone = Load(xml.c_str());
  EXPECT_EQ(int(kit::IncludeChain::kMaxFilesPerLoad) + 1, PanelsLoadedFromFiles(alone.get()));
  EXPECT_EQ(1u, CountLines(Log(), refusal));
}

TEST_F(Panels, NestingStopsAtTheLimitAndStillDraws) {
  // Panels with area, one inside the other, so drawing goes down every level.
  auto nested = [](int levels) {
    std::wstring xml;
    // The pos with -0 corners gives each panel area inside its parent, so drawing reaches every
    // level.
    for (int i = 0; i < levels; ++i) xml += L"<div pos=\"0,0,-0,-0\">";
    for (int i = 0; i < levels; ++i) xml += L"</div>";
    return xml;
  };
  m_kit.Write(L"deep.xml", "<?xml version=\"1.0\"?>" + kittest::Narrow(nested(5000).c_str()));
  struct Case {
    std::wstring xml;
    int depth;  // panels in the chain, the loaded one included
    const char* logged;
    bool oneLoad;  // loaded inside one load, rather than each file a load of its own
  };
  // Each load says it once, naming the file: a load of the same file again says it again.
  const std::wstring twice = LR"(<div pos="0,0,300,200"><div xml="deep.xml"/><div xml="deep.xml"/></div>)";
  // The first case is 1000 panels inline and passes untouched. Loading deep.xml under an outer
  // panel stops the chain at 2000 panels, the outer one included, and logs the file's name;
  // loading it again logs again. Two loads of deep.xml inside one scope log once. The inline
  // 100000 levels come from no file, so the message names none.
  const Case cases[] = {
      {nested(1000), 1000, nullptr, false},
      {LR"(<div xml="deep.xml" pos="0,0,300,200"/>)", 2000,
       "Load xml deep.xml: controls nested deeper than 2000", false},
      {LR"(<div xml="deep.xml" pos="0,0,300,200"/>)", 2000,
       "Load xml deep.xml: controls nested deeper than 2000", false},
      {twice, 2000, "Load xml deep.xml: controls nested deeper than 2000", true},
      {nested(100000), 2000, "Load xml : controls nested deeper than 2000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    const std::string before = Log();
    std::optional<kit::ControlBudget::Scope> load;
    // The scope covers only the Load; it ends before the tree is walked and drawn.
    if (c.oneLoad) load.emplace(L"twice.xml");
    auto panel = Load(c.xml.c_str());
    load.reset();
    int depth = 1;
    // Follows the last panel child at each level; depth is bumped once more on the step that finds
    // none, hence depth - 1 below.
    for (CDuiPanel* level = panel.get(); level != nullptr; ++depth) {
      CDuiPanel* inner = nullptr;
      for (CControlBase* child : level->GetChildren()) {
        if (auto* candidate = dynamic_cast<CDuiPanel*>(child)) inner = candidate;
      }
      level = inner;
    }
    EXPECT_EQ(c.depth, depth - 1);
    // Only lines added by this case are checked, since the log keeps the earlier cases' lines.
    const std::string added = Log().substr(before.size());
    EXPECT_EQ(c.logged != nullptr ? 1u : 0u, CountLines(added, "controls nested deeper than")) << added;
    if (c.logged != nullptr) {
      EXPECT_NE(std::string::npos, added.find(c.logged)) << added;
    }
    testsupport::PixelCanvas canvas(300, 300);
    // Drawing must still run through a tree cut off at the limit.
    panel->DrawTree(canvas.dc(), CRect(0, 0, 300, 300));
  }
}

}  // namespace
