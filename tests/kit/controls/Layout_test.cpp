// The split layout: panes built from "layout-div" elements, their geometry, bar drags with
// their clamps, resizes, the mouse states with the cursor, and the bars' pictures.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/DuiPanel.h"
#include "kit/DuiSystem.h"
#include "kit/XmlAccess.h"
#include "kit/controls/DuiLayout.h"
#include "tests/kit/BitmapFile.h"
#include "tests/kit/KitFixture.h"
#include "tests/kit/PixelCanvas.h"
#include "tests/kit/TestControls.h"

namespace {

using testsupport::Near;

// The two colours differ in every channel, so a pixel check can tell the split picture, the thumb
// and the white background apart.
const COLORREF kSplitColor = RGB(0, 0, 200);
const COLORREF kThumbColor = RGB(200, 0, 0);

class Layouts : public ::testing::Test {
 protected:
  void SetUp() override {
    // The split picture is 4 wide and 6 high. A vertical layout takes its bar width of 4 from it,
    // and a horizontal one its bar height of 6. The thumb is 8 x 4, centred on each bar.
    m_kit.Write(L"split.bmp", kittest::BitmapFileBytes(4, 6, [](int, int) { return kSplitColor; }));
    m_kit.Write(L"thumb.bmp", kittest::BitmapFileBytes(8, 4, [](int, int) { return kThumbColor; }));
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    m_kit.Start();
  }

  // A layout loaded from "<layout attributes>panes</layout>" inside the 200 x 400 parent.
  std::unique_ptr<CDuiLayout> Load(const std::string& attributes, const std::string& panes) {
    // The caller owns the returned layout. Its parent is the 200 x 400 recording parent, so pos
    // "0,0,-0,-0" makes it fill that parent.
    const std::string xml = "<layout " + attributes + ">" + panes + "</layout>";
    XmlDocumentHolder doc;
    EXPECT_EQ(pugi::status_ok, doc.LoadFromText(CString(xml.c_str()), XmlDocumentHolder::kParseDefault).status);
    auto layout = std::make_unique<CDuiLayout>(nullptr, &m_parent);
    layout->LoadFromXmlNode(doc.GetChild(L"layout"), TRUE);
    return layout;
  }
  // Each pane pairs a panel with the bar after it. These helpers read the panel's bounds and the
  // bar's rectangle.
  static CRect PanelOf(CDuiLayout& layout, int index) { return layout.GetPane(index)->panel->GetBounds(); }
  static CRect BarOf(CDuiLayout& layout, int index) { return layout.GetPane(index)->splitRect; }

  kittest::ScratchKit m_kit;
  kittest::RecordingParent m_parent{CRect(0, 0, 200, 400)};
};

// "%30" is a percentage of the layout's height; a plain number is pixels. The last pane has no
// position and takes what is left.
const char kTwoPanes[] = "<layout-div div-pos=\"%30\"/><layout-div/>";
const char kThreePanes[] = "<layout-div div-pos=\"100\"/><layout-div div-pos=\"100\"/><layout-div/>";

TEST_F(Layouts, PanesAndBarsShareTheBounds) {
  auto layout = Load("pos=\"0,0,-0,-0\" split-width=\"6\"", kTwoPanes);
  ASSERT_EQ(2, layout->GetPaneCount());
  // 30 percent of 400 puts the bar at 120 and, with split-width 6, ends it at 126. The first panel
  // stops one pixel short of the bar, at 119.
  EXPECT_EQ(CRect(0, 0, 200, 119), PanelOf(*layout, 0));
  EXPECT_EQ(CRect(0, 120, 200, 126), BarOf(*layout, 0));
  EXPECT_EQ(CRect(0, 126, 200, 400), PanelOf(*layout, 1));
  EXPECT_EQ(2u, layout->GetChildren().size()) << "the panels are the layout's children";
  EXPECT_TRUE(layout->GetPane(0)->panel->MatchesTag(L"div"));
  // A percentage pane answers its resolved pixels (120). A null pane answers 0, and indices
  // outside 0..count-1 give no pane.
  EXPECT_EQ(120, layout->GetPanePosition(layout->GetPane(0)));
  EXPECT_EQ(0, layout->GetPanePosition(nullptr));
  EXPECT_EQ(nullptr, layout->GetPane(2));
  EXPECT_EQ(nullptr, layout->GetPane(-1));

  // Side by side, with the bar's width from the split picture and a centred thumb.
  auto columns = Load("pos=\"0,0,-0,-0\" layout-type=\"vertical\" img-split=\"split.bmp\" img-thumb=\"thumb.bmp\"",
                      "<layout-div div-pos=\"50\"/><layout-div/>");
  EXPECT_EQ(4, columns->GetSplitWidth());
  EXPECT_EQ(CRect(0, 0, 49, 400), PanelOf(*columns, 0));
  EXPECT_EQ(CRect(50, 0, 54, 400), BarOf(*columns, 0));
  // The bar spans x 50..54, so the 8-pixel thumb centred on x 52 spans 48..56. Its 4 pixels
  // centred on y 200 span 198..202.
  EXPECT_EQ(CRect(48, 198, 56, 202), columns->GetPane(0)->thumbRect);
  EXPECT_EQ(CRect(54, 0, 200, 400), PanelOf(*columns, 1));
}

TEST_F(Layouts, AttributesAnswerAsTheirTableSays) {
  CDuiLayout layout(nullptr, &m_parent);
  struct Case {
    LPCWSTR name;
    LPCWSTR value;
    HRESULT result;
  };
  // Only "vertical" matches, so the capitalised "Horizontal" fails. "mask" is not a layout
  // attribute. The answers 0 and 1 are checked as given, not just as success.
  const Case cases[] = {
      {L"layout-type", L"vertical", 0},    {L"layout-type", L"Horizontal", E_FAIL}, {L"split-width", L"5", 1},
      {L"split-imm", L"0", 0},             {L"img-split", L"split.bmp", 1},         {L"img-split", L"", E_FAIL},
      {L"img-split", L"skin:none", E_FAIL}, {L"img-thumb", L"gone.bmp", E_FAIL},     {L"mask", L"1", E_FAIL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, layout.ApplyAttribute(c.name, c.value, TRUE)) << kittest::Narrow(c.name) << " "
                                                                        << kittest::Narrow(c.value);
  }
  EXPECT_EQ(LAYOUT_VERTICAL, layout.GetLayoutType()) << "an unknown type keeps the type";
  EXPECT_EQ(5, layout.GetSplitWidth());
  EXPECT_FALSE(layout.SplitsImmediately());
  // A name that resolves to nothing keeps the picture; one that fails to load leaves none.
  layout.ApplyBounds(CRect(0, 0, 100, 100));
  ASSERT_NE(nullptr, layout.GetSplitImage());
  EXPECT_EQ(E_FAIL, layout.ApplySplitImageAttribute(L"skin:none", TRUE));
  EXPECT_NE(nullptr, layout.GetSplitImage());
  EXPECT_EQ(E_FAIL, layout.ApplySplitImageAttribute(L"missing.bmp", TRUE));
  EXPECT_EQ(nullptr, layout.GetSplitImage());
  EXPECT_TRUE(layout.LoadSplitImageFile(L"split.bmp"));
  // A failed resource load leaves no split picture even after a good file load.
  EXPECT_FALSE(layout.LoadSplitImageResource(4242, L"PNG"));
  EXPECT_EQ(nullptr, layout.GetSplitImage());
  EXPECT_EQ(nullptr, layout.GetThumbImage());
  // Every value tried here, "1", "true" and "7", turns immediate splitting on, also when not
  // loading.
  for (LPCWSTR on : {L"1", L"true", L"7"}) {
    layout.ApplyAttribute(L"split-imm", on, FALSE);
    EXPECT_TRUE(layout.SplitsImmediately()) << kittest::Narrow(on);
  }
}

// The parent is 400 high. A position past 400 is stored as 400, a negative one as 0, and
// min-pos/max-pos narrow the range further.
TEST_F(Layouts, PanePositionsAreHeldToTheirLimits) {
  struct Case {
    const char* pane;  // attributes of the first "layout-div"
    int asked;
    int stored;
  };
  const Case cases[] = {
      {"div-pos=\"100\"", 250, 250}, {"div-pos=\"100\"", 900, 400}, {"div-pos=\"100\"", -20, 0},
      {"div-pos=\"100\" min-pos=\"50\"", 30, 50}, {"div-pos=\"100\" max-pos=\"300\"", 350, 300},
      {"div-pos=\"100\" min-pos=\"50\" max-pos=\"300\"", 900, 300},
  };
  for (const Case& c : cases) {
    auto layout = Load("pos=\"0,0,-0,-0\" split-width=\"6\"", std::string("<layout-div ") + c.pane + "/><layout-div/>");
    EXPECT_EQ(c.stored, layout->SetPanePosition(0, c.asked)) << c.pane << " " << c.asked;
    EXPECT_EQ(c.stored, layout->GetPane(0)->position);
    EXPECT_EQ(c.stored, BarOf(*layout, 0).top);
  }
  auto layout = Load("pos=\"0,0,-0,-0\" split-width=\"6\"", kTwoPanes);
  // An index with no pane returns the asked value unchanged.
  EXPECT_EQ(77, layout->SetPanePosition(5, 77)) << "no such pane";
  layout->SetDisabledFlag(TRUE);
  // A disabled layout returns the asked value but leaves the position at -1, its value for a
  // percentage pane.
  EXPECT_EQ(200, layout->SetPanePosition(0, 200));
  EXPECT_EQ(-1, layout->GetPane(0)->position) << "disabled: nothing changes";
}

TEST_F(Layouts, FirstBarFollowsThePointerOrJumpsOnRelease) {
  for (bool immediately : {true, false}) {
    auto layout = Load(std::string("pos=\"0,0,-0,-0\" split-width=\"6\" split-imm=\"") + (immediately ? "1" : "0") + "\"",
                       kTwoPanes);
    // y 122 falls inside the bar at 120..126. The press starts a drag on pane 0 and puts the bar's
    // top at the pointer.
    EXPECT_TRUE(layout->HandleLeftButtonDown(0, CPoint(50, 122)));
    EXPECT_EQ(LAYOUT_MOUSE_DRAGGING, layout->GetMouseState());
    EXPECT_EQ(0, layout->GetDraggedPane());
    EXPECT_EQ(122, BarOf(*layout, 0).top) << "the bar's top at the pointer";
    EXPECT_TRUE(layout->HandleMouseMove(MK_LBUTTON, CPoint(50, 250)));
    // With split-imm on, each move places the bar. With it off, the bar waits at 122 and jumps to
    // the release point, 300.
    EXPECT_EQ(immediately ? 250 : 122, BarOf(*layout, 0).top);
    layout->HandleLeftButtonUp(0, CPoint(50, 300));
    EXPECT_EQ(immediately ? 250 : 300, BarOf(*layout, 0).top);
    EXPECT_EQ(-1, layout->GetDraggedPane());
    EXPECT_EQ(CRect(0, BarOf(*layout, 0).bottom, 200, 400), PanelOf(*layout, 1));
  }
}

// Each pane's extent is measured from its own start, so a later bar stays under the
// pointer instead of jumping by the panes before it.
TEST_F(Layouts, LaterBarDragsWithoutJumping) {
  // The first pane ends at 100 and its bar at 106, so the second pane starts at 106 and its 100
  // pixels put its bar at 206..212.
  auto layout = Load("pos=\"0,0,-0,-0\" split-width=\"6\"", kThreePanes);
  EXPECT_EQ(CRect(0, 206, 200, 212), BarOf(*layout, 1));
  EXPECT_EQ(106, layout->GetPaneStart(1));

  layout->HandleLeftButtonDown(0, CPoint(50, 208));
  EXPECT_EQ(1, layout->GetDraggedPane());
  EXPECT_EQ(208, BarOf(*layout, 1).top);
  // Pressing at 208 stores the position relative to the pane's start: 208 - 106 = 102.
  EXPECT_EQ(102, layout->GetPane(1)->position);

  const struct {
    int y;
    int barTop;
  } moves[] = {{300, 300}, {150, 150}, {1000, 400} /* the span left from the pane's start */, {50, 106}};
  for (const auto& move : moves) {
    layout->HandleMouseMove(MK_LBUTTON, CPoint(50, move.y));
    EXPECT_EQ(move.barTop, BarOf(*layout, 1).top) << move.y;
    EXPECT_EQ(CRect(0, 0, 200, 99), PanelOf(*layout, 0)) << "the first pane stays";
  }
  layout->HandleLeftButtonUp(0, CPoint(50, 50));
  EXPECT_EQ(0, layout->GetPane(1)->position);
}

// A pane lives as long as its panel. Whichever way code takes panels away, even in the
// middle of a drag, the panes go with them and the layout, its positions and its bars
// work on with what is left.
TEST_F(Layouts, RemovedPanelsTakeTheirPanesAlong) {
  struct Case {
    const char* how;
    void (*remove)(CDuiLayout&);
    std::vector<std::string> left;  // names of the panels still in panes, in order
  };
  // The press at 208 drags pane "b", so the first case removes the dragged pane itself. The id
  // 99999 matches no child, so only the name "a" selects.
  const Case cases[] = {
      {"the dragged pane's panel", [](CDuiLayout& l) { l.RemoveChild(l.FindChildByName(L"b")); }, {"a", "c"}},
      {"the first panel by name", [](CDuiLayout& l) { l.RemoveChildByIdOrName(L"a", 99999); }, {"b", "c"}},
      {"every div", [](CDuiLayout& l) { l.RemoveChildrenWithTag(L"div"); }, {}},
      {"every child", [](CDuiLayout& l) { l.RemoveAllChildren(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    auto layout = Load("pos=\"0,0,-0,-0\" split-width=\"6\"",
                       "<layout-div name=\"a\" div-pos=\"100\"/><layout-div name=\"b\" div-pos=\"100\"/>"
                       "<layout-div name=\"c\"/>");
    ASSERT_TRUE(layout->HandleLeftButtonDown(0, CPoint(50, 208)));
    ASSERT_EQ(1, layout->GetDraggedPane());

    c.remove(*layout);
    ASSERT_EQ(static_cast<int>(c.left.size()), layout->GetPaneCount());
    for (size_t i = 0; i < c.left.size(); ++i) {
      CDuiPanel* panel = layout->GetPane(static_cast<int>(i))->panel;
      ASSERT_NE(nullptr, panel);
      EXPECT_EQ(CString(c.left[i].c_str()), panel->GetObjectName());
      // Every surviving pane still refers to a panel that is in the layout's tree.
      EXPECT_TRUE(layout->IsInSubtree(panel));
    }
    EXPECT_EQ(-1, layout->GetDraggedPane()) << "the drag ends";
    EXPECT_EQ(LAYOUT_MOUSE_NORMAL, layout->GetMouseState());

    // The mouse, the positions and a resize, all with the panels that are left.
    layout->HandleMouseMove(MK_LBUTTON, CPoint(50, 250));
    layout->HandleLeftButtonUp(0, CPoint(50, 250));
    layout->SetBounds(CRect(0, 0, 200, 300));
    layout->HandleLeftButtonDown(0, CPoint(50, 102));
    layout->HandleMouseMove(MK_LBUTTON, CPoint(50, 50));
    layout->HandleLeftButtonUp(0, CPoint(50, 50));
    if (c.left.empty()) {
      // With no panes left, SetPanePosition answers as for an index with no pane, returning the
      // asked 30.
      EXPECT_EQ(30, layout->SetPanePosition(0, 30)) << "no pane is left to place";
      EXPECT_FALSE(layout->HandleLeftButtonDown(0, CPoint(50, 102))) << "no bar is left to drag";
    } else {
      // The drag to 50 leaves the bar at 50..56, so the first panel ends at 49 and the second
      // starts at 56.
      EXPECT_EQ(CRect(0, 0, 200, 49), PanelOf(*layout, 0)) << "the dragged bar is at 50";
      EXPECT_EQ(CRect(0, 56, 200, 300), PanelOf(*layout, 1));
    }
  }
}

TEST_F(Layouts, ResizeKeepsDraggedPanesAndResolvesTheOthersAgain) {
  auto dragged = Load("pos=\"0,0,-0,-0\" split-width=\"6\"", kTwoPanes);
  auto proportional = Load("pos=\"0,0,-0,-0\" split-width=\"6\"", kTwoPanes);
  // The pixel position set here survives the resize unchanged. The percentage pane is resolved
  // again against the new height.
  dragged->SetPanePosition(0, 150);
  for (CDuiLayout* layout : {dragged.get(), proportional.get()}) layout->SetBounds(CRect(0, 0, 300, 200));
  EXPECT_EQ(150, BarOf(*dragged, 0).top) << "pixels stay pixels";
  EXPECT_EQ(60, BarOf(*proportional, 0).top) << "30 percent of 200";
  EXPECT_EQ(CRect(0, 66, 300, 200), PanelOf(*proportional, 1));
}

TEST_F(Layouts, MouseOverABarGivesTheSizingCursorAndOverTheThumbState1) {
  for (bool vertical : {false, true}) {
    auto layout = Load(std::string("pos=\"0,0,-0,-0\" split-width=\"6\" img-thumb=\"thumb.bmp\"") +
                           (vertical ? " layout-type=\"vertical\"" : ""),
                       "<layout-div div-pos=\"100\"/><layout-div/>");
    const CRect thumb = layout->GetPane(0)->thumbRect;
    const CRect bar = BarOf(*layout, 0);
    // Each bar direction gets its own system cursor, loaded with a null instance. The third case
    // expects the cursor at 32512 away from every bar.
    const HCURSOR sizing = LoadCursorW(nullptr, MAKEINTRESOURCEW(vertical ? 32644 : 32645));
    const struct {
      CPoint point;
      int state;
      BOOL overBar;
      HCURSOR cursor;
    } cases[] = {
        {thumb.CenterPoint(), LAYOUT_MOUSE_OVER_THUMB, TRUE, sizing},
        {CPoint(bar.left + 1, bar.top + 1), LAYOUT_MOUSE_NORMAL, TRUE, sizing},
        {CPoint(150, 300), LAYOUT_MOUSE_NORMAL, FALSE, LoadCursorW(nullptr, MAKEINTRESOURCEW(32512))},
    };
    for (const auto& c : cases) {
      layout->HandleMouseMove(0, c.point);
      EXPECT_EQ(c.state, layout->GetMouseState()) << vertical;
      EXPECT_EQ(c.overBar, layout->IsOverBar()) << vertical;
      EXPECT_EQ(c.cursor, layout->GetCursor()) << vertical;
    }
    // A press away from any bar returns FALSE and starts no drag.
    EXPECT_FALSE(layout->HandleLeftButtonDown(0, CPoint(150, 300))) << "no bar there";
    EXPECT_EQ(-1, layout->GetDraggedPane());
  }
}

TEST_F(Layouts, EveryBarShowsTheSplitPictureAndTheThumb) {
  auto layout = Load("pos=\"0,0,-0,-0\" img-split=\"split.bmp\" img-thumb=\"thumb.bmp\"",
                     "<layout-div div-pos=\"30\"/><layout-div div-pos=\"30\"/><layout-div/>");
  // ReapplyPosition fits the layout to the parent's new 100 x 120 bounds before painting.
  m_parent.SetBounds(CRect(0, 0, 100, 120));
  layout->ReapplyPosition();
  testsupport::PixelCanvas canvas(100, 120);
  canvas.Fill(RGB(255, 255, 255));
  layout->DrawTree(canvas.dc(), CRect(0, 0, 100, 120));
  // Bars at 30..36 and 66..72; thumbs 8 x 4 centred on them.
  for (int barTop : {30, 66}) {
    // Sampled away from the centred thumb, at x 5 and x 75, the bar shows the split colour within
    // a tolerance of 4 per channel. The x 75 sample shows the picture stretched across the bar.
    EXPECT_TRUE(Near(canvas.At(5, barTop + 1), kSplitColor, 4)) << barTop;
    EXPECT_TRUE(Near(canvas.At(75, barTop + 3), kSplitColor, 4)) << "stretched across " << barTop;
    // The thumb spans x 46..54 and y barTop+1..barTop+5, so (50, barTop+2) falls inside it.
    EXPECT_TRUE(Near(canvas.At(50, barTop + 2), kThumbColor, 4)) << "thumb on the bar at " << barTop;
  }
  // y 100 lies in the third pane, which has no bar, so that pixel keeps the white fill.
  EXPECT_EQ(RGB(255, 255, 255), canvas.At(50, 100)) << "the last pane has no bar";
}

TEST_F(Layouts, AnswersOnlyItsOwnTag) {
  // The tag factory builds the control, and the unique_ptr frees it.
  std::unique_ptr<CControlBase> built(DuiSystem::ObtainInstance()->CreateControlForTag(L"layout", nullptr, &m_parent));
  ASSERT_NE(nullptr, dynamic_cast<CDuiLayout*>(built.get()));
  // Unlike its panels, the layout itself does not answer to "div".
  EXPECT_FALSE(built->MatchesTag(L"div"));
}

}  // namespace
