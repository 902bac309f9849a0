// The custom tree: heights by level, node positions, its check boxes and separators, the
// 64-bit scroll position, hover reports and the hand-down of check states on release.
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TreeFixture.h"
#include "kit/ControlEvent.h"
#include "kit/DuiScrollVertical.h"
#include "kit/lists/DuiTreeCtrl.h"
#include "kit/lists/DuiTreeCtrlVorsel.h"

namespace {

using treetest::TreeTest;

// Groups the tests of the custom tree's row heights, lookups and attribute parsing; it adds
// nothing to TreeTest.
class VorselModel : public TreeTest {};

TEST_F(VorselModel, RowsTakeTheirHeightByLevel) {
  auto tree = Make<CDuiTreeCtrlVorsel>();
  tree->ApplyAttribute(L"row-height", L"40", TRUE);
  tree->ApplyAttribute(L"level1-row-height", L"24", TRUE);
  tree->ApplyAttribute(L"level2-row-height", L"20", TRUE);
  tree->InsertColumn(L"second", 30, 0);
  const int a = Add(*tree, 0, L"A");
  const int a1 = Add(*tree, a, L"A1");
  const int a1a = Add(*tree, a1, L"A1a");
  const int b = Add(*tree, 0, L"B");
  // Level 0 rows use row-height 40, level 1 rows 24 and level 2 rows 20, so the tops are A 0, A1
  // 40, A1a 40 + 24 = 64 and B 64 + 20 = 84, with B ending at 124.
  const int tops[] = {0, 40, 64, 84};
  const int ids[] = {a, a1, a1a, b};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tops[i], tree->GetNode(ids[i])->rowRect.top) << i;
  EXPECT_EQ(124, tree->GetNode(b)->rowRect.bottom);
  EXPECT_EQ(124, tree->GetContentHeight());
  EXPECT_EQ(124, tree->GetVerticalBar()->GetRange());
  // The second column's header is 40 high, so the per-level heights change only the rows.
  EXPECT_EQ(40, tree->GetColumns()[1].headerRect.bottom) << "headers keep \"row-height\"";

  // With false the bounds count shown rows; with true they count list positions. Shown rows 1..2
  // are A1 and A1a, 24 + 20 = 44. Through position 1 is A plus A1, 40 + 24 = 64. A range running
  // past the end stops at the last row, so 2..99 is 20 + 40 = 60.
  struct Case {
    const char* what;
    int actual;
    int expected;
  } sums[] = {
      {"shown rows 1..2", tree->GetRowsHeight(1, 2, false), 44},
      {"list positions 0..3", tree->GetRowsHeight(0, 3, true), 124},
      {"through position 1", tree->GetRowsHeightThrough(1), 64},
      {"through a negative position", tree->GetRowsHeightThrough(-1), 0},
      {"past the end", tree->GetRowsHeight(2, 99, false), 60},
  };
  for (const Case& c : sums) EXPECT_EQ(c.expected, c.actual) << c.what;

  // Collapsing A hides A1 and A1a, so B moves up to 40 and the content becomes 40 + 40 = 80.
  tree->ToggleNode(a);
  EXPECT_EQ(0, tree->GetNode(a)->rowRect.top);
  EXPECT_EQ(40, tree->GetNode(b)->rowRect.top);
  EXPECT_EQ(80, tree->GetContentHeight());
  EXPECT_EQ(40, tree->GetRowsHeight(1, 1, false)) << "B is shown row 1 now";
  // By list position the hidden A1 and A1a still count, so 0..2 is 40 + 24 + 20 = 84.
  EXPECT_EQ(84, tree->GetRowsHeight(0, 2, true)) << "by position, hidden rows count";
}

TEST_F(VorselModel, LookupsOfTheCustomTree) {
  auto tree = Make<CDuiTreeCtrlVorsel>();
  const int a = Add(*tree, 0, L"A");
  const int a1 = Add(*tree, a, L"A1");
  const int a2 = Add(*tree, a, L"A2");
  const int b = Add(*tree, 0, L"B");
  struct Case {
    const char* what;
    int actual;
    int expected;
  } cases[] = {
      {"next sibling over a subtree", tree->GetNextSiblingNode(a), b},
      {"next sibling of a first child", tree->GetNextSiblingNode(a1), a2},
      {"last child", tree->GetNextSiblingNode(a2), 0},
      {"no such node", tree->GetNextSiblingNode(77), 0},
      {"id at 2", tree->GetNodeIdAt(2), a2},
      {"id at -1", tree->GetNodeIdAt(-1), 1},
      {"id at the count", tree->GetNodeIdAt(4), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.actual) << c.what;
  EXPECT_TRUE(tree->MatchesTag(L"treectrlvorsel"));
  EXPECT_TRUE(tree->MatchesTag(L"div"));
  EXPECT_FALSE(tree->MatchesTag(L"treectrl"));
  // The custom tree answers to its own tag and to "div" but not to "treectrl", and it is not a
  // CDuiTreeCtrl.
  EXPECT_EQ(nullptr, dynamic_cast<CDuiTreeCtrl*>(tree.get()));
}

TEST_F(VorselModel, AttributesAndNodePositions) {
  auto tree = Load<CDuiTreeCtrlVorsel>(LR"(<tree pos="0,0,200,120" level1-row-height="x" tab-num="2"
        tree-status="0" suojin="0" img-check-small="small.bmp">
      <column/>
      <node id="a" toggle-pos-x="4" checkbox-pos-x="+12" leftimage-pos-x="-3" word-pos-x="9px"
            collapse-pos-x="px" hovercolor-pos-x="" hovercolor-width="70" image-left-show="1">
        <item><rect name="shown" pos="0,0,10,10"/><rect name="unshown" show="0" pos="0,0,10,10"/></item>
      </node>
    </tree>)");
  // "x" has no leading digits, so level1-row-height becomes 0. Level 2 is not set and keeps 30.
  EXPECT_EQ(0, tree->GetLevel1RowHeight()) << "no number reads as 0";
  EXPECT_EQ(30, tree->GetLevel2RowHeight());
  EXPECT_EQ(2, tree->GetTabNumber());
  EXPECT_EQ(0, tree->GetTreeStatus());
  EXPECT_EQ(0, tree->GetIndentLevelOne());
  EXPECT_EQ(6, tree->GetSmallCheckImageSlot().width);
  // An empty image name and an unknown attribute name both fail with E_FAIL.
  EXPECT_EQ(E_FAIL, tree->ApplyAttribute(L"img-check-small", L"", TRUE));
  EXPECT_EQ(E_FAIL, tree->ApplyAttribute(L"no-such-name", L"1", TRUE));

  // Positions are read from their leading digits with an optional sign. "+12" gives 12, "9px"
  // gives 9 and "px" gives 0. Only an empty value leaves the default of -1.
  const TreeNodeLayout& layout = tree->GetNodes()[0].layout;
  EXPECT_EQ(4, layout.toggleX);
  EXPECT_EQ(12, layout.checkBoxX);
  EXPECT_EQ(-3, layout.leftImageX);
  EXPECT_EQ(9, layout.textX) << "leading digits";
  EXPECT_EQ(0, layout.collapseX) << "no digits read as 0";
  EXPECT_EQ(-1, layout.hoverBandX) << "empty is the default";
  EXPECT_EQ(70, layout.hoverBandWidth);
  EXPECT_EQ(1, layout.imageLeftShow);

  // The cell controls keep what their own XML says until a paint places them.
  EXPECT_TRUE(tree->FindChildByName(L"shown")->IsVisible());
  // show="0" on a cell control still hides it before any paint.
  EXPECT_FALSE(tree->FindChildByName(L"unshown")->IsVisible());

  // Nodes added through code carry none of the XML position attributes. They get toggleX -1 and
  // imageLeftShow 0.
  const int added = Add(*tree, 0, L"b");
  EXPECT_EQ(-1, tree->GetNode(added)->layout.toggleX) << "inserted nodes take the defaults";
  EXPECT_EQ(0, tree->GetNode(added)->layout.imageLeftShow);
}

// Each case loads a 50-pixel level-0 row and a 30-pixel level-1 leaf, with or without a toggle
// image and a small check image.
TEST_F(VorselModel, CheckRectanglesByLevel) {
  struct Case {
    bool toggle;
    bool small;
    CRect top;    // the level-0 node at checkbox-pos-x 12
    // The level-0 box sits 10 x 10 at checkbox-pos-x 12, 3 below its row top. The child's 6 x 6
    // box sits at 53, 3 below its row top of 50.
    CRect child;  // its level-1 leaf
  } cases[] = {
      {false, true, CRect(12, 3, 22, 13), CRect(10, 53, 16, 59)},
      {true, true, CRect(12, 3, 22, 13), CRect(20, 53, 26, 59)},
      {false, false, CRect(12, 3, 22, 13), CRect()},
  };
  for (const Case& c : cases) {
    // The child's checkbox-pos-x of 80 has no effect on its box rectangle.
    auto tree = Load<CDuiTreeCtrlVorsel>(std::wstring(LR"(<tree pos="0,0,200,120" row-height="50"
          level1-row-height="30" img-check="six.bmp" )") +
                                         (c.toggle ? L"img-toggle=\"six.bmp\" " : L"") +
                                         (c.small ? L"img-check-small=\"small.bmp\" " : L"") + LR"(>
        <column/>
        <node id="a" check="0" checkbox-pos-x="12"><node id="a1" check="1" checkbox-pos-x="80"/></node>
      </tree>)");
    SCOPED_TRACE(testing::Message() << c.toggle << c.small);
    // The level-0 box is the same in all three cases.
    EXPECT_EQ(c.top, tree->GetNodes()[0].checkRect);
    // Level 1: toggle indent + 15 x 1 - 5, wherever its own position draws the box.
    const CRect child = tree->GetNodes()[1].checkRect;
    // Any empty rectangle passes where an empty one is expected, whatever its coordinates.
    EXPECT_TRUE(c.child == child || (c.child.IsRectEmpty() && child.IsRectEmpty()))
        << child.left << "," << child.top << "," << child.right << "," << child.bottom;
  }
}

// ---------------------------------------------------------------------------------------
// Scrolling

class VorselScroll : public TreeTest {};

// 2000 rows of 30 pixels: position x range passes 32 bits.
TEST_F(VorselScroll, PositionArithmeticHoldsPast46000Pixels) {
  // 2000 rows of 30 give a range of 60000. Position times offset span reaches 60000 x 59880, about
  // 3.6e9, which is past the 2^31 limit once the content passes about 46341 pixels.
  auto tree = Make<CDuiTreeCtrlVorsel>();
  tree->ApplyAttribute(L"row-height", L"30", TRUE);
  for (int i = 0; i < 2000; ++i) Add(*tree, 0, L"r");
  ASSERT_EQ(60000, tree->GetVerticalBar()->GetRange());
  tree->GetVerticalBar()->SetPosition(60000);
  // The last position maps to content minus view, 60000 - 120 = 59880.
  EXPECT_EQ(59880, tree->UpdateScrollOffset());
  // Row 1995 spans 59850..59880, so its bottom reaches 59880 and 30 pixels of it lie above the
  // view.
  EXPECT_EQ(1995, tree->GetFirstVisibleRow()) << "the first row whose bottom reaches the offset";
  EXPECT_EQ(30, tree->GetRowOffset());
  EXPECT_GE(tree->GetPageHeight(), tree->GetRowOffset() + 120LL) << "the rows cover the view";
  tree->GetVerticalBar()->SetPosition(30000);
  // 30000 x 59880 / 60000 = 29940.
  EXPECT_EQ(29940, tree->UpdateScrollOffset());

  // Row 1500 ends at 1501 x 30 = 45030. Scrolling it into view puts the offset at 45030 - 120 =
  // 44910, and the offset stays pending until the next UpdateScrollOffset.
  ASSERT_TRUE(tree->EnsureNodeVisible(tree->GetNodeIdAt(1500)));
  EXPECT_TRUE(tree->IsScrollOffsetPending());
  const int offset = tree->GetScrollOffset();
  EXPECT_EQ(1501 * 30 - 120, offset) << "the row's bottom at the view's bottom";
  EXPECT_EQ(offset, tree->UpdateScrollOffset()) << "the paint keeps the offset as set";
  EXPECT_FALSE(tree->IsScrollOffsetPending());
  // A second update has to turn the bar position back into the same offset, so the rounding
  // between position and offset must not drift.
  EXPECT_EQ(offset, tree->UpdateScrollOffset()) << "and the bar's position stands for the same offset";
}

TEST_F(VorselScroll, AContentThatFitsScrollsToTheTop) {
  auto tree = Make<CDuiTreeCtrlVorsel>();
  tree->ApplyAttribute(L"row-height", L"40", TRUE);
  const int a = Add(*tree, 0, L"a");
  // Content is 40 + 5 x 30 = 190, and with a 120 view the full position gives an offset of 70.
  for (int i = 0; i < 5; ++i) Add(*tree, a, L"k");  // 40 + 5 x 30 = 190
  tree->GetVerticalBar()->SetPosition(190);
  EXPECT_EQ(70, tree->UpdateScrollOffset());
  // After the collapse only the 40-pixel row remains. It fits, so the wheel is refused, the offset
  // and position return to 0 and the bar hides.
  tree->ToggleNode(a);
  EXPECT_FALSE(tree->HandleScroll(TRUE, 1, CPoint(10, 10))) << "one row of 40 fits";
  EXPECT_EQ(0, tree->UpdateScrollOffset());
  EXPECT_EQ(0, tree->GetScrollPosition());
  EXPECT_FALSE(tree->GetVerticalBar()->IsVisible());
}

TEST_F(VorselScroll, EnsuredNodesAreWhollyInTheView) {
  // Rows of 45, 25 and 17 are tried under views of 120 and 70. The 70 view holds only one 45 row
  // with little to spare.
  for (int view : {120, 70}) {
    auto tree = Make<CDuiTreeCtrlVorsel>(CRect(0, 0, kWidth, view));
    tree->ApplyAttribute(L"row-height", L"45", TRUE);
    tree->ApplyAttribute(L"level1-row-height", L"25", TRUE);
    tree->ApplyAttribute(L"level2-row-height", L"17", TRUE);
    std::vector<int> ids;
    // There are 5 groups, each with 3 middles that each hold a leaf, giving 35 ids.
    for (int g = 0; g < 5; ++g) {
      const int top = Add(*tree, 0, L"g");
      ids.push_back(top);
      for (int k = 0; k < 3; ++k) {
        const int mid = Add(*tree, top, L"k");
        ids.push_back(mid);
        ids.push_back(Add(*tree, mid, L"leaf"));
      }
    }
    for (size_t step = 0; step < ids.size(); ++step) {
      // 11 shares no factor with 35, so step x 11 mod 35 visits each id once and in a scattered
      // order.
      const int id = ids[(step * 11) % ids.size()];
      // Every expanded top-level node except the target's own ancestors is collapsed, which
      // changes the row layout before each ensure.
      for (const TreeEntry& node : tree->GetNodes()) {
        if (node.parentId == 0 && node.id != id && !node.collapsed && node.id != tree->GetParentNode(id) &&
            node.id != tree->GetParentNode(tree->GetParentNode(id))) {
          tree->ToggleNode(node.id);
        }
      }
      ASSERT_TRUE(tree->EnsureNodeVisible(id));
      const int offset = tree->UpdateScrollOffset();
      const CRect row = tree->GetNode(id)->rowRect;
      SCOPED_TRACE(testing::Message() << "view " << view << " node " << id);
      EXPECT_GE(row.top, offset);
      EXPECT_LE(row.bottom, offset + view);
      const int position = tree->GetScrollPosition();
      // A second ensure on a row already wholly in view must leave the bar where it is.
      tree->EnsureNodeVisible(id);
      EXPECT_EQ(position, tree->GetScrollPosition()) << "already in view";
    }
  }
}

// ---------------------------------------------------------------------------------------
// Painting

class VorselPaint : public TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    const COLORREF white = RGB(255, 255, 255);
    // The separator is a white strip 20 x 2.
    m_kit.Write(L"sep.bmp", treetest::StripBmp(20, 2, 1, &white));
  }
  // A (checked, with a child and a toggle), its child A1, then the leaf B.
  std::unique_ptr<CDuiTreeCtrlVorsel> Sample(const std::wstring& attributes) {
    // Rows are A 0..40 at level 0, A1 40..70 at level 1 and B 70..110 at level 0. Boxes sit 3
    // below each row top.
    auto tree = Load<CDuiTreeCtrlVorsel>(LR"(<tree pos="0,0,200,120" row-height="40" level1-row-height="30"
          bk-transparent="0" img-check="six.bmp" img-toggle="six.bmp" img-sep="sep.bmp" )" + attributes + LR"(>
        <column/>
        <node id="A" check="1" checkbox-pos-x="20" toggle-pos-x="2">
          <node id="A1" check="0" checkbox-pos-x="50"/>
        </node>
        <node id="B" check="0" checkbox-pos-x="20"/>
      </tree>)");
    // The canvas is cleared first, so any pixel left in the background colour proves nothing was
    // drawn there.
    Canvas().Fill(controltest::kBackground);
    tree->DrawContent(Dc(), tree->GetBounds());
    return tree;
  }
  bool Is(int x, int y, COLORREF color) const { return testsupport::Near(At(x, y), color, 10); }
};

TEST_F(VorselPaint, CheckBoxesTogglesAndSeparators) {
  auto tree = Sample(L"img-check-small=\"small.bmp\"");
  EXPECT_TRUE(Is(5, 20, controltest::kFrameColors[3])) << "A's toggle at its own x, expanded";
  EXPECT_TRUE(Is(25, 8, controltest::kFrameColors[2])) << "A's big box, checked";
  EXPECT_TRUE(Is(52, 45, treetest::kSmallFrameColors[0])) << "A1's small box at its own x";
  EXPECT_TRUE(Is(25, 78, controltest::kFrameColors[0])) << "B's big box";
  // No separator is drawn above the first node or above level-1 rows. B's separator lies on its
  // top edge at 70.
  EXPECT_TRUE(Is(100, 0, controltest::kBackground)) << "no separator above node 1";
  EXPECT_TRUE(Is(100, 40, controltest::kBackground)) << "none above a level-1 row";
  EXPECT_TRUE(Is(100, 70, RGB(255, 255, 255))) << "B's separator at its top edge";
  // B has no toggle-pos-x, so no toggle is drawn for it.
  EXPECT_TRUE(Is(5, 80, controltest::kBackground)) << "B has no toggle position: no toggle";
}

TEST_F(VorselPaint, StatusZeroOnTabTwoShowsTheSixthFrame) {
  auto tree = Sample(L"img-check-small=\"small.bmp\" tree-status=\"0\" tab-num=\"2\"");
  // tree-status 0 together with tab-num 2 switches every box to frame 5, both the big and the
  // small ones.
  EXPECT_TRUE(Is(25, 8, controltest::kFrameColors[5]));
  EXPECT_TRUE(Is(52, 45, treetest::kSmallFrameColors[5]));
  EXPECT_TRUE(Is(25, 78, controltest::kFrameColors[5]));
  auto other = Sample(L"img-check-small=\"small.bmp\" tree-status=\"1\" tab-num=\"2\"");
  // With tree-status 1 the checked A keeps frame 2.
  EXPECT_TRUE(Is(25, 8, controltest::kFrameColors[2])) << "tab 2 alone changes nothing";
}

TEST_F(VorselPaint, WithoutTheSmallImageNoCheckBoxIsDrawn) {
  // Without img-check-small even the big level-0 boxes are left out.
  auto tree = Sample(L"");
  EXPECT_TRUE(Is(25, 8, controltest::kBackground));
  EXPECT_TRUE(Is(25, 78, controltest::kBackground));
}

// Rows of 45, 25 and 17 pixels under a view of 120, at every offset: each line of the view
// shows the veiled background, so each belongs to a row the paint prepared.
TEST_F(VorselPaint, EveryLineOfTheViewBelongsToADrawnRow) {
  // Each drawn row shows the background veiled with white at 178 of 255. A line that lacks this
  // veil belongs to no prepared row.
  const COLORREF veiled = controltest::BlendColor(controltest::kBackground, RGB(255, 255, 255), 178);
  auto tree = Make<CDuiTreeCtrlVorsel>();
  tree->ApplyAttribute(L"row-height", L"45", TRUE);
  tree->ApplyAttribute(L"level1-row-height", L"25", TRUE);
  tree->ApplyAttribute(L"level2-row-height", L"17", TRUE);
  for (int g = 0; g < 3; ++g) {
    const int top = Add(*tree, 0, L"g");
    const int mid = Add(*tree, top, L"k");
    Add(*tree, mid, L"leaf");
  }
  const int content = static_cast<int>(tree->GetContentHeight());
  // Three groups of 45 + 25 + 17 give 261 pixels. The offsets run from 0 to 261 - 120 = 141.
  ASSERT_EQ(3 * (45 + 25 + 17), content);
  for (int offset = 0; offset <= content - kHeight; ++offset) {
    const int range = tree->GetVerticalBar()->GetRange();
    // The position is rounded up so that the tree's rounding down maps it back to exactly this
    // offset. For offset 1 that is (261 + 140) / 141 = 2, and 2 x 141 / 261 = 1. A plain 261 / 141
    // = 1 would map back to 0.
    tree->GetVerticalBar()->SetPosition((offset * range + (content - kHeight) - 1) / (content - kHeight));
    Canvas().Fill(controltest::kBackground);
    tree->SetImageCurrent(FALSE);
    tree->DrawContent(Dc(), tree->GetBounds());
    ASSERT_EQ(offset, tree->GetScrollOffset());
    int bad = 0;
    for (int y = 0; y < kHeight; ++y) bad += testsupport::Near(At(100, y), veiled, 6) ? 0 : 1;
    EXPECT_EQ(0, bad) << "offset " << offset;
  }
}

TEST_F(VorselPaint, ControlsWithoutSubShowAreLeftWhereTheyAre) {
  auto tree = Load<CDuiTreeCtrlVorsel>(LR"(<tree pos="0,0,200,120">
      <column/>
      <node id="a"><item><rect name="placed" pos="0,0,10,10"/><rect name="kept" sub-show="0" pos="5,5,15,15"/></item></node>
    </tree>)");
  CControlBase* placed = tree->FindChildByName(L"placed");
  CControlBase* kept = tree->FindChildByName(L"kept");
  const CRect before = kept->GetBounds();
  tree->DrawContent(Dc(), tree->GetBounds());
  EXPECT_EQ(before, kept->GetBounds());
  // A control without sub-show is moved into its cell, one pixel below the row top. One with
  // sub-show="0" keeps its bounds.
  EXPECT_EQ(CRect(0, 1, 10, 11), placed->GetBounds()) << "inside the cell, one pixel below the row top";
  EXPECT_TRUE(placed->IsVisible());
}

// ---------------------------------------------------------------------------------------
// Mouse

class VorselMouse : public TreeTest {
 protected:
  // P (collapsed, with C1, its child C1a, and C2), the leaf Q, then R with its child R1.
  std::unique_ptr<CDuiTreeCtrlVorsel> Sample(int pCheck, int qCheck) {
    // The 400-pixel view holds every row. P is inserted collapsed with check pCheck, and its
    // descendants are checked 1 except R1.
    auto tree = Make<CDuiTreeCtrlVorsel>(CRect(0, 0, kWidth, 400));
    tree->ApplyAttribute(L"img-check", L"six.bmp", TRUE);
    tree->ApplyAttribute(L"img-check-small", L"small.bmp", TRUE);
    const int p = tree->InsertNode(0, L"P", L"", TRUE, -1, 0, L"", -1, L"", pCheck);
    const int c1 = Add(*tree, p, L"C1", 1);
    Add(*tree, c1, L"C1a", 1);
    Add(*tree, p, L"C2", 1);
    Add(*tree, 0, L"Q", qCheck);
    const int r = Add(*tree, 0, L"R", 1);
    Add(*tree, r, L"R1", 0);
    return tree;
  }
  // Reports of check changes as "key=state".
  std::vector<std::string> Checks(const CDuiTreeCtrlBase& tree) const {
    std::vector<std::string> found;
    for (const kittest::ReportedEvent& e : EventsOf(EVENT_CHECK_CHANGED)) {
      // Ids no longer in the tree, such as deleted nodes, are reported as "?".
      const int index = tree.FindNodeIndex(static_cast<int>(e.wParam));
      const std::string key = index >= 0 ? kittest::Narrow(tree.GetNodes()[index].key) : "?";
      found.push_back(key + "=" + std::to_string(static_cast<int>(e.lParam)));
    }
    return found;
  }
  // The move comes first so the release lands on the hovered row. The press must be taken before
  // the release is seen.
  void Release(CDuiTreeCtrlVorsel& tree, CPoint point) {
    tree.HandleMouseMove(0, point);
    EXPECT_TRUE(tree.HandleLeftButtonDown(0, point));
    tree.HandleLeftButtonUp(0, point);
  }
};

TEST_F(VorselMouse, ReleasesHandTheCheckStateDown) {
  // Rows of 50 while P is collapsed: P 0, Q 50, R 100, R1 150. P's box at x -1..9.
  struct Case {
    const char* what;
    int pCheck;
    int qCheck;
    CPoint point;
    std::vector<std::string> reports;
  } cases[] = {
      {"P's row expands it", 0, 1, CPoint(100, 25), {"C1=0", "C1a=0", "C2=0"}},
      {"P's box", 0, 1, CPoint(5, 8), {"P=1", "C1=1", "C1a=1", "C2=1"}},
      {"P without a box", -1, 1, CPoint(100, 25), {"C1=-1", "C1a=-1", "C2=-1"}},
      {"the checked leaf Q", 0, 1, CPoint(100, 75), {"Q=0"}},
      {"the leaf Q without a box", 0, -1, CPoint(100, 75), {}},
      {"R, whose subtree ends the list", 0, 1, CPoint(100, 125), {"R1=1"}},
  };
  for (const Case& c : cases) {
    auto tree = Sample(c.pCheck, c.qCheck);
    m_dlg.events.clear();
    Release(*tree, c.point);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.reports, Checks(*tree));
    EXPECT_TRUE(EventsOf(EVENT_PRESS).empty());
    // Releases never report a press, and the pressed node returns to -1.
    EXPECT_EQ(-1, tree->GetPressedNode());
  }
  auto tree = Sample(-1, 1);
  Release(*tree, CPoint(100, 25));
  EXPECT_FALSE(tree->GetNode(tree->FindNodeByKey(L"P"))->collapsed);
  // A check of -1 is handed down like any other state, and the release still expands P.
  EXPECT_EQ(-1, tree->GetNodeCheck(tree->FindNodeByKey(L"C1a")));
}

TEST_F(VorselMouse, OneHoverReportPerRowEntered) {
  auto empty = Make<CDuiTreeCtrlVorsel>();
  empty->HandleMouseMove(0, CPoint(100, 10));
  EXPECT_TRUE(EventsOf(EVENT_HOVER).empty()) << "no nodes, no report";

  auto tree = Sample(0, 1);
  m_dlg.events.clear();
  // The first three points stay in P's row 0..50 and report once. 60 enters Q's row 50..100, and x
  // 300 leaves the tree.
  for (CPoint p : {CPoint(100, 10), CPoint(110, 12), CPoint(120, 14), CPoint(130, 60), CPoint(300, 10)}) {
    tree->HandleMouseMove(0, p);
  }
  const auto hovers = EventsOf(EVENT_HOVER);
  ASSERT_EQ(3u, hovers.size()) << "entering P, entering Q, leaving the tree";
  // The report carries the pointer's x and y.
  EXPECT_EQ(100u, hovers[0].wParam);
  EXPECT_EQ(10, hovers[0].lParam);
  EXPECT_EQ(130u, hovers[1].wParam);
  EXPECT_EQ(60, hovers[1].lParam);
  EXPECT_EQ(-1, tree->GetHoverNode());
}

// A handler that deletes nodes from inside the reports of a hand-down.
TEST_F(VorselMouse, HandDownSurvivesAHandlerThatDeletesNodes) {
  class DeletingParent : public kittest::RecordingParent {
   public:
    using RecordingParent::RecordingParent;
    LRESULT OnChildEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) override {
      RecordingParent::OnChildEvent(id, event, wParam, lParam);
      if (event == EVENT_CHECK_CHANGED && onCheck) onCheck(static_cast<int>(wParam));
      return 0;
    }
    std::function<void(int)> onCheck;
  };
  for (int mode = 0; mode < 3; ++mode) {
    // The tree is built on this parent directly so the reports reach the deleting handler.
    DeletingParent parent(CRect(0, 0, kWidth, kHeight), L"dlg");
    CDuiTreeCtrlVorsel tree(nullptr, &parent);
    tree.SetBounds(CRect(0, 0, kWidth, 400));
    tree.InsertColumn(L"c", -1, 0);
    const int p = Add(tree, 0, L"P", 0);
    std::vector<int> kids;
    for (int i = 0; i < 4; ++i) kids.push_back(Add(tree, p, L"k", 1));
    // onCheck runs inside each check report, so the nodes are deleted while the hand-down is still
    // walking them.
    parent.onCheck = [&](int id) {
      if (mode == 0) tree.DeleteNode(kids[3]);
      if (mode == 1 && id == kids[0]) tree.DeleteNode(p);
      if (mode == 2) tree.DeleteAllNodes();
    };
    tree.HandleMouseMove(0, CPoint(100, 25));
    tree.HandleLeftButtonUp(0, CPoint(100, 25));  // collapses P, then hands 0 down
    size_t reports = 0;
    for (const kittest::ReportedEvent& e : parent.events) reports += e.event == EVENT_CHECK_CHANGED ? 1 : 0;
    // The expected counts are 3 when the last child goes during the first report, 4 when P goes
    // during kids[0]'s report, and 1 when everything goes.
    EXPECT_EQ(mode == 0 ? 3u : mode == 1 ? 4u : 1u, reports) << "mode " << mode;
  }
}

}  // namespace
