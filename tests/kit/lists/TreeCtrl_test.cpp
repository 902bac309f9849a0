// The tree control: node order and lookups, the XML form, attributes, layout, collapsing,
// scrolling, painting coverage and the release's visit of child nodes.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TreeFixture.h"
#include "kit/ControlEvent.h"
#include "kit/DuiScrollVertical.h"
#include "kit/controls/Rectangle.h"
#include "kit/lists/DuiTreeCtrl.h"
#include "kit/lists/DuiTreeCtrlVorsel.h"

namespace {

using treetest::TreeTest;

// Groups the tests of node order, lookups, cell storage and deletion; it adds nothing to TreeTest.
class TreeModel : public TreeTest {};

// Ids are handed out in insertion order from 1: A=1, A1=2, A1a=3, B=4, A2=5, A1b=6, C=7, D=8, so
// the next id is 9. A new child goes after the whole subtree under its parent, which is why A2
// lands after A1a, and A1b lands after A1a rather than right after A1.
TEST_F(TreeModel, NewNodesFollowTheirParentsLastDescendant) {
  auto tree = Make<CDuiTreeCtrl>();
  const int a = Add(*tree, 0, L"A");
  const int a1 = Add(*tree, a, L"A1");
  Add(*tree, a1, L"A1a");
  Add(*tree, 0, L"B");
  Add(*tree, a, L"A2");
  EXPECT_EQ("A A1 A1a A2 B", Keys(*tree)) << "after the grandchild's subtree, not right after A1";
  Add(*tree, a1, L"A1b");
  EXPECT_EQ("A A1 A1a A1b A2 B", Keys(*tree));
  // Parent 99 does not exist, so C goes to the end and still counts as one level down.
  const int orphan = Add(*tree, 99, L"C");
  EXPECT_EQ("A A1 A1a A1b A2 B C", Keys(*tree)) << "an unknown parent appends";
  EXPECT_EQ(1, tree->GetNodeLevel(orphan));
  Add(*tree, 0, L"D");
  // D is placed before C because C's parent id is 99, not 0, so C is not part of the top-level run
  // that D follows.
  EXPECT_EQ("A A1 A1a A1b A2 B D C", Keys(*tree)) << "top-level nodes follow the last top-level subtree";
  EXPECT_EQ(9, tree->GetNextNodeIdValue());
}

// The stored order is A, dup, dup under dup, Dup, B. So A's last descendant is Dup at index 3, the
// root's is B at index 4, and B, having no children, gives -1. For an unknown id, node lookups
// give 0 while index and check lookups give -1.
TEST_F(TreeModel, Lookups) {
  auto tree = Make<CDuiTreeCtrl>();
  const int a = Add(*tree, 0, L"A");      // 1
  const int a1 = Add(*tree, a, L"dup");   // 2
  const int a2 = Add(*tree, a, L"Dup");   // 3
  const int a1x = Add(*tree, a1, L"dup"); // 4
  const int b = Add(*tree, 0, L"B");      // 5
  struct Case {
    const char* what;
    int actual;
    int expected;
  } cases[] = {
      {"first of two equal keys", tree->FindNodeByKey(L"dup"), a1},
      {"keys compare case-sensitively", tree->FindNodeByKey(L"Dup"), a2},
      {"no such key", tree->FindNodeByKey(L"none"), 0},
      {"parent", tree->GetParentNode(a1x), a1},
      {"parent of no node", tree->GetParentNode(77), 0},
      {"first child", tree->GetFirstChildNode(a), a1},
      {"first top-level node", tree->GetFirstChildNode(0), a},
      {"sibling is never the node given", tree->GetSiblingNode(a1, a), a2},
      {"previous sibling of a first child", tree->GetPrevSiblingNode(a1), 0},
      {"previous sibling across a subtree", tree->GetPrevSiblingNode(a2), a1},
      {"previous sibling of no node", tree->GetPrevSiblingNode(77), 0},
      {"previous top-level sibling", tree->GetPrevSiblingNode(b), a},
      {"child count", tree->GetChildNodeCount(a), 2},
      {"last descendant of A", tree->FindLastDescendantIndex(a), 3},
      {"last descendant of the root", tree->FindLastDescendantIndex(0), 4},
      {"last descendant of a leaf", tree->FindLastDescendantIndex(b), -1},
      {"level of a grandchild", tree->GetNodeLevel(a1x), 2},
      {"index of no node", tree->FindNodeIndex(77), -1},
      {"check of no node", tree->GetNodeCheck(77), -1},
  };
  // Each case carries its own label, so a failing row names itself.
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.actual) << c.what;
}

// A node inserted under an id that does not exist yet becomes that id's ancestor once a
// node with the id is inserted below it: a loop of parents, refused.
TEST_F(TreeModel, AParentLoopIsRefusedAndWalksStayBounded) {
  auto tree = Make<CDuiTreeCtrl>();
  // Id 3 is not taken yet, so X's parent is only a number until some node receives id 3.
  const int x = Add(*tree, 3, L"X");  // id 1 under the future id 3
  const int y = Add(*tree, x, L"Y");  // id 2
  // Z would receive id 3 under Y, closing the chain Z → Y → X → Z. The refusal returns 0 and
  // leaves both the count and the next id unchanged.
  EXPECT_EQ(0, Add(*tree, y, L"Z")) << "id 3 under Y would be its own ancestor";
  EXPECT_EQ(2, tree->GetNodeCount());
  EXPECT_EQ(3, tree->GetNextNodeIdValue()) << "the refused id is not used up";
  TreeEntry self;
  // The entry would get the next id, 3, with parent 3, pointing at itself. InsertNodeEntry refuses
  // it with 0, as Add refuses Z.
  EXPECT_EQ(0, tree->InsertNodeEntry(self, 3)) << "a node cannot be its own parent";

  // Now id 3 exists at the top, so X and Y hang under T. The level counts steps up to the top: Y →
  // X → T gives 2.
  const int t = Add(*tree, 0, L"T");  // id 3, now X's parent
  EXPECT_EQ(3, t);
  EXPECT_EQ(2, tree->GetNodeLevel(y));
  // Collapsing T hides X and Y, even though they stand before T in the stored order.
  tree->ToggleNode(t);
  EXPECT_EQ("T", ShownKeys(*tree));
  tree->ExpandToNode(y);
  EXPECT_EQ("X Y T", ShownKeys(*tree)) << "X was inserted before T existed";
}

// The second argument, not entry.parentId, decides the parent, and the id the tree chose is
// written back into the entry.
TEST_F(TreeModel, InsertNodeEntryTakesTheParentFromItsArgument) {
  auto tree = Make<CDuiTreeCtrl>();
  const int a = Add(*tree, 0, L"A");
  TreeEntry entry;
  entry.key = L"B";
  entry.parentId = 42;
  const int b = tree->InsertNodeEntry(entry, a);
  EXPECT_EQ(a, tree->GetParentNode(b));
  EXPECT_EQ(b, entry.id);
}

// With four columns in all, column 3 is the last one a cell may be set in.
TEST_F(TreeModel, CellsAreMadeOnDemandUpToTheColumn) {
  auto tree = Make<CDuiTreeCtrl>();
  for (int i = 0; i < 3; ++i) tree->InsertColumn(L"more", 20, 0);
  const int a = Add(*tree, 0, L"A");
  // No cell exists until one is set, so the lookup gives null rather than an empty cell.
  EXPECT_EQ(nullptr, tree->GetSubItem(a, 0));
  EXPECT_TRUE(tree->SetSubItem(a, 3, L"four", L"", FALSE, -1, 0, L""));
  // Setting column 3 fills columns 0 to 2 with blank cells: empty title, image index -1 and colour
  // 0.
  ASSERT_EQ(4u, tree->GetNode(a)->cells.size());
  for (int k = 0; k < 3; ++k) {
    const TreeCell& cell = tree->GetNode(a)->cells[k];
    EXPECT_TRUE(cell.title.IsEmpty());
    EXPECT_EQ(-1, cell.imageIndex);
    EXPECT_EQ(0u, cell.color);
  }
  EXPECT_EQ(L"four", tree->GetSubItem(a, 3)->title);
  // A column past the last one and an unknown node both return FALSE. AddSubItemControl refuses
  // column 4 the same way.
  EXPECT_FALSE(tree->SetSubItem(a, 4, L"x", L"", FALSE, -1, 0, L"")) << "no fifth column";
  EXPECT_FALSE(tree->SetSubItem(77, 0, L"x", L"", FALSE, -1, 0, L""));
  EXPECT_FALSE(tree->AddSubItemControl(a, 4, nullptr));
}

TEST_F(TreeModel, DeletingANodeKeepsItsChildrenAndDropsItsControls) {
  auto tree = Make<CDuiTreeCtrl>();
  const int a = Add(*tree, 0, L"A");
  const int a1 = Add(*tree, a, L"A1");
  // Once AddSubItemControl succeeds, the tree becomes the control's parent and counts it among its
  // children. Deleting the node drops that child again.
  auto* control = new CRectangle(nullptr, nullptr);
  control->SetBounds(CRect(0, 0, 10, 10));
  ASSERT_TRUE(tree->AddSubItemControl(a, 0, control));
  EXPECT_EQ(tree.get(), control->GetParent());
  EXPECT_FALSE(control->IsVisible()) << "hidden until a paint places it";
  const size_t children = tree->GetChildren().size();
  // Deleting A takes its control out of the tree's children but leaves A1 in place. A1 still
  // counts one level, as a node under an unknown parent does.
  EXPECT_TRUE(tree->DeleteNode(a));
  EXPECT_EQ(children - 1, tree->GetChildren().size());
  EXPECT_EQ("A1", Keys(*tree));
  EXPECT_EQ(1, tree->GetNodeLevel(a1)) << "one level under a parent that is gone";
  // A second delete of the same id reports failure.
  EXPECT_FALSE(tree->DeleteNode(a));
}

// ---------------------------------------------------------------------------------------
// XML

class TreeXml : public TreeTest {};

// The first column is 80 wide, and the second takes the remaining 120 of the 200-pixel position;
// headers are 50 high. Node a lists three items but there are only two columns, so the third item
// and its rect are dropped.
TEST_F(TreeXml, ColumnsNodesItemsAndCellControls) {
  auto tree = Load<CDuiTreeCtrl>(LR"(<tree pos="0,0,200,120">
      <column title="[product]" width="80"/>
      <column crtext="FF0000"/>
      <node id="a" check="0" collapse="true">
        <item title="t" link="L" collapse="1"/>
        <item title="t2" content="c2" link="lnk" linkaction="link:x" font-title="1"/>
        <item title="beyond"><rect name="beyond" pos="0,0,5,5"/></item>
        <node id="a1" check="" collapse="1" image="3">
          <item title="cc" font-title="1" image="2"><rect name="inner" pos="0,0,10,10"/></item>
          <node id="a1a" image="six.bmp"/>
        </node>
      </node>
      <node id="b" check="1" right-img="skin:nosuch"/>
    </tree>)");
  ASSERT_EQ(2u, tree->GetColumns().size());
  EXPECT_EQ(L"Tessamond", tree->GetColumns()[0].title);
  EXPECT_EQ(CRect(0, 0, 80, 50), tree->GetColumns()[0].headerRect);
  EXPECT_EQ(CRect(80, 0, 200, 50), tree->GetColumns()[1].headerRect) << "the rest of the width";
  // The six-digit colour text gains a full alpha byte.
  EXPECT_EQ(0xFFFF0000u, tree->GetColumns()[1].color);
  EXPECT_EQ("a a1 a1a b", Keys(*tree));

  const TreeEntry& a = tree->GetNodes()[0];
  // check="0" gives 0, while a1's empty check="" gives -1.
  EXPECT_EQ(0, a.check);
  EXPECT_FALSE(a.collapsed) << "only \"1\" collapses";
  ASSERT_EQ(2u, a.cells.size()) << "no cell beyond the last column";
  EXPECT_TRUE(a.cells[0].isToggle) << "collapse wins over link and title";
  EXPECT_EQ(L"lnk", a.cells[1].link);
  EXPECT_EQ(L"link:x", a.cells[1].linkAction);
  EXPECT_TRUE(a.cells[1].title.IsEmpty()) << "a link cell keeps no title";
  EXPECT_FALSE(a.cells[1].useTitleFont);
  EXPECT_EQ(nullptr, tree->FindChildByName(L"beyond")) << "nor its controls";

  const TreeEntry& a1 = tree->GetNodes()[1];
  EXPECT_EQ(-1, a1.check);
  EXPECT_TRUE(a1.collapsed);
  // image="3" has no dot, so it is read as an index. a1a's "six.bmp" loads a file 60 wide and
  // leaves the index at -1.
  EXPECT_EQ(3, a1.imageIndex);
  EXPECT_TRUE(a1.cells[0].useTitleFont);
  EXPECT_EQ(2, a1.cells[0].imageIndex);
  CControlBase* inner = tree->FindChildByName(L"inner");
  ASSERT_NE(nullptr, inner);
  EXPECT_FALSE(inner->IsVisible());
  ASSERT_EQ(1u, a1.cells[0].controls.size());
  EXPECT_EQ(inner, a1.cells[0].controls[0]);

  const TreeEntry& a1a = tree->GetNodes()[2];
  // a1 is collapsed in the file, so a1a is already marked hidden after loading, before any paint.
  EXPECT_TRUE(a1a.hidden) << "under a collapsed parent";
  ASSERT_NE(nullptr, a1a.image.get()) << "a text with a dot is a file";
  EXPECT_EQ(60, a1a.imageWidth);
  EXPECT_EQ(-1, a1a.imageIndex);
  const TreeEntry& b = tree->GetNodes()[3];
  EXPECT_EQ(nullptr, b.rightImage.get());
  EXPECT_EQ(-1, b.rightImageIndex) << "an unknown skin name is no image";
}

// Nodes nested thousands of levels deep, as a file can hold them: loaded without a frame
// of the thread's stack per level, laid out by level, with lookups, collapsing and a
// custom tree's levels as for a shallow tree.
TEST_F(TreeXml, NodesNestedThousandsDeep) {
  // Node n2000 is collapsed, so n2001 and everything below it, leaf included, is hidden.
  const int depth = 3000;
  std::wstring xml = L"<tree img-toggle=\"six.bmp\"><column title=\"a\"/>";
  for (int i = 0; i < depth; ++i) {
    xml += L"<node id=\"n" + std::to_wstring(i) + L"\"" + (i == 2000 ? L" collapse=\"1\"" : L"") +
           L"><item title=\"t\"/>";
  }
  xml += L"<node id=\"leaf\"/>";
  for (int i = 0; i < depth; ++i) xml += L"</node>";
  // leaf closes inside n2999. The node named after follows only once all 3000 nodes are closed, so
  // it is top level.
  xml += L"<node id=\"after\"/></tree>";
  // Both tree kinds run the same checks through the shared base pointer.
  for (bool custom : {false, true}) {
    SCOPED_TRACE(custom ? "custom tree" : "tree");
    std::unique_ptr<CDuiTreeCtrlBase> tree;
    if (custom) {
      tree = Load<CDuiTreeCtrlVorsel>(xml);
    } else {
      tree = Load<CDuiTreeCtrl>(xml);
    }
    ASSERT_EQ(depth + 2, tree->GetNodeCount());
    const std::vector<TreeEntry>& nodes = tree->GetNodes();
    EXPECT_EQ(L"n0", nodes[0].key);
    EXPECT_EQ(L"n2999", nodes[depth - 1].key);
    EXPECT_EQ(L"leaf", nodes[depth].key);
    EXPECT_EQ(L"after", nodes[depth + 1].key) << "a top-level node after the deep subtree";
    const int deepest = nodes[depth].id;
    // leaf sits under n0 to n2999, 3000 steps from the top.
    EXPECT_EQ(depth, tree->GetNodeLevel(deepest));
    EXPECT_EQ(nodes[depth - 1].id, tree->GetParentNode(deepest));
    // n0's last descendant is leaf at index 3000; the root's is after, at 3001.
    EXPECT_EQ(depth, tree->FindLastDescendantIndex(nodes[0].id));
    EXPECT_EQ(depth + 1, tree->FindLastDescendantIndex(0));
    // The shown rows are n0 to n2000 (2001 rows) plus after.
    EXPECT_EQ(2001 + 1, tree->GetVisibleRowCount()) << "all below n2000 hidden, and the last top-level node";
    // n1999 is 1999 levels down. Each level indents by 10, and its own toggle slot adds 10 more:
    // 10 × 1999 + 10 = 20000.
    EXPECT_EQ(10 * (1999 + 1), nodes[1999].cells[0].rect.left) << "indents follow the level";
    // An insertion below the deepest node: placed after it, one level deeper.
    const int below = Add(*tree, deepest, L"below");
    // below follows leaf at index 3001 and pushes after to 3002.
    EXPECT_EQ(depth + 1, tree->FindNodeIndex(below));
    EXPECT_EQ(depth + 1, tree->GetNodeLevel(below));
    tree->ExpandToNode(below);
    // Opening the whole chain shows all 3000 n nodes, leaf, below and after: 3003 rows.
    EXPECT_EQ(depth + 3, tree->GetVisibleRowCount());
  }
}

// Three results occur: 1 for most names, 0 for img-toggle outside loading, and E_FAIL for an
// unknown name, an empty or missing image, or an unknown or empty font. The plain tree refuses
// img-check-small, which the custom tree takes in the layout test below.
TEST_F(TreeXml, AttributeResults) {
  auto tree = Make<CDuiTreeCtrl>();
  struct Case {
    LPCWSTR name;
    LPCWSTR value;
    BOOL loading;
    HRESULT expected;
  } cases[] = {
      {L"crtext", L"not a colour", FALSE, 1},
      {L"row-height", L"abc", FALSE, 1},
      {L"grid-tip", L"0", TRUE, 1},
      {L"img-check", L"", TRUE, E_FAIL},
      {L"img-check", L"missing.png", TRUE, E_FAIL},
      {L"img-check", L"six.bmp", TRUE, 1},
      {L"img-toggle", L"six.bmp", FALSE, 0},
      {L"img-collapse", L"six.bmp", TRUE, 1},
      {L"img-sep", L"six.bmp", TRUE, 1},
      {L"font-title", L"nosuch", TRUE, E_FAIL},
      {L"font-title", L"", TRUE, E_FAIL},
      {L"no-such-name", L"1", TRUE, E_FAIL},
      {L"img-check-small", L"six.bmp", TRUE, E_FAIL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, tree->ApplyAttribute(c.name, c.value, c.loading)) << kittest::Narrow(c.name) << "=" << kittest::Narrow(c.value);
  }
  // row-height "abc" still returns 1 and leaves the height at 0.
  EXPECT_EQ(0, tree->GetRowHeight()) << "\"abc\" reads as 0";
  EXPECT_EQ(10, tree->GetToggleImageSlot().width);
  // The collapse slot divides the 60-pixel image by eight, and integer division gives 7. The
  // separator slot keeps the whole 60.
  EXPECT_EQ(7, tree->GetCollapseImageSlot().width) << "eight frames of 60 pixels";
  EXPECT_EQ(60, tree->GetSeparatorImageSlot().width);
  // Both failed font-title calls leave the size at 12.
  EXPECT_EQ(12, tree->GetTitleFontSize()) << "an unknown font changes nothing";
  EXPECT_TRUE(tree->MatchesTag(L"treectrl"));
  EXPECT_TRUE(tree->MatchesTag(L"div"));
  EXPECT_FALSE(tree->MatchesTag(L"treectrlvorsel"));
}

// ---------------------------------------------------------------------------------------
// Layout

class TreeLayout : public TreeTest {};

// A repeatable pseudo-random forest: each new node goes under one of the nodes so far, or
// (the first one, and about one in four) at the top level.
struct Forest {
  // The generator's state: the same seed always gives the same forest.
  unsigned seed;
  std::vector<int> ids;

  // A linear congruential step. The bits above the low 16 are reduced modulo bound, giving 0 to
  // bound − 1.
  unsigned Next(unsigned bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % bound;
  }
  // An empty list gives 0 without drawing a number. Otherwise one draw decides the one-in-four
  // top-level case and, if that fails, a second draw picks an existing id.
  int Parent() { return ids.empty() || Next(4) == 0 ? 0 : ids[Next(static_cast<unsigned>(ids.size()))]; }
};

// Add's fourth argument is the check state: P and C unchecked, L checked. P's row holds its toggle
// at 0–10 and its box at 10–20. C, a leaf one level down, puts its box at the 10 of its indent,
// and L, a top-level leaf, puts its box at 0. The box's top depends on row height and valign as
// the cases list.
TEST_F(TreeLayout, RowsCheckBoxesAndIndents) {
  struct Case {
    int rowHeight;
    LPCWSTR valign;
    int checkTop;
  } cases[] = {{50, L"top", 3}, {18, L"top", 5}, {50, L"middle", 21}};
  for (const Case& c : cases) {
    auto tree = Make<CDuiTreeCtrl>();
    tree->ApplyAttribute(L"row-height", std::to_wstring(c.rowHeight).c_str(), TRUE);
    tree->ApplyAttribute(L"valign", c.valign, TRUE);
    tree->ApplyAttribute(L"img-toggle", L"six.bmp", TRUE);
    tree->ApplyAttribute(L"img-check", L"six.bmp", TRUE);
    const int p = Add(*tree, 0, L"P", 0);
    const int child = Add(*tree, p, L"C", 0);
    const int leaf = Add(*tree, 0, L"L", 1);
    tree->SetSubItem(p, 0, L"p", L"", FALSE, -1, 0, L"");
    tree->SetSubItem(leaf, 0, L"l", L"", FALSE, -1, 0, L"");
    tree->RecalcLayout();
    const int h = c.rowHeight;
    SCOPED_TRACE(h);
    EXPECT_EQ(CRect(0, 0, 192, h), tree->GetNode(p)->rowRect);
    EXPECT_EQ(CRect(10, c.checkTop, 20, c.checkTop + 10), tree->GetNode(p)->checkRect) << "past its own toggle";
    EXPECT_EQ(CRect(10, h + c.checkTop, 20, h + c.checkTop + 10), tree->GetNode(child)->checkRect)
        << "a leaf's box sits where its toggle would be";
    EXPECT_EQ(CRect(0, 2 * h + c.checkTop, 10, 2 * h + c.checkTop + 10), tree->GetNode(leaf)->checkRect);
    EXPECT_EQ(10, tree->GetNode(p)->cells[0].rect.left) << "a parent's first cell starts after its toggle";
    EXPECT_EQ(0, tree->GetNode(leaf)->cells[0].rect.left);
    EXPECT_EQ(2 * h, tree->GetNode(leaf)->cells[0].rect.top);
  }
}

// Without img-toggle, the level-1 child's box and first cell start at 0, as a top-level node's
// would.
TEST_F(TreeLayout, WithoutAToggleImageNothingIsIndented) {
  auto tree = Make<CDuiTreeCtrl>();
  tree->ApplyAttribute(L"img-check", L"six.bmp", TRUE);
  const int p = Add(*tree, 0, L"P", 0);
  const int c = Add(*tree, p, L"C", 0);
  tree->SetSubItem(c, 0, L"c", L"", FALSE, -1, 0, L"");
  tree->RecalcLayout();
  EXPECT_EQ(0, tree->GetNode(c)->checkRect.left);
  EXPECT_EQ(0, tree->GetNode(c)->cells[0].rect.left);
}

// Collapsing and expanding, in a pseudo-random forest: the shown rows are exactly those
// whose ancestors are all expanded, stacked without gaps, and the controls of the others
// are hidden.
TEST_F(TreeLayout, ShownRowsAreThoseWithEveryAncestorExpanded) {
  // Forty rows of 20 take 800 pixels, so every row fits inside the 2000-pixel view.
  auto tree = Make<CDuiTreeCtrl>(CRect(0, 0, kWidth, 2000));
  tree->ApplyAttribute(L"row-height", L"20", TRUE);
  Forest forest{7, {}};
  auto next = [&forest](unsigned bound) { return forest.Next(bound); };
  std::vector<int>& ids = forest.ids;
  // Each node's first cell holds one rectangle, so visibility can be checked node by node.
  for (int i = 0; i < 40; ++i) {
    const int parent = forest.Parent();
    const int id = Add(*tree, parent, std::to_wstring(i).c_str());
    auto* control = new CRectangle(nullptr, nullptr);
    control->ApplyAttribute(L"pos", L"0,0,-0,-0", TRUE);
    tree->AddSubItemControl(id, 0, control);
    ids.push_back(id);
  }
  // Walks parent ids up to 0 and returns true at the first collapsed one. This is the model the
  // tree's hidden flags are checked against.
  auto collapsedAncestor = [&](const TreeEntry& node) {
    for (int parent = node.parentId; parent != 0; parent = tree->GetParentNode(parent)) {
      if (tree->GetNode(parent)->collapsed) return true;
    }
    return false;
  };
  // Each round toggles a random node, then paints, since the checks read the state the paint
  // leaves.
  for (int round = 0; round < 30; ++round) {
    tree->ToggleNode(ids[next(static_cast<unsigned>(ids.size()))]);
    tree->SetImageCurrent(FALSE);
    tree->DrawContent(Dc(), tree->GetBounds());
    int row = 0;
    for (const TreeEntry& node : tree->GetNodes()) {
      ASSERT_EQ(collapsedAncestor(node), node.hidden != FALSE) << "node " << node.id << " round " << round;
      for (CControlBase* control : node.cells[0].controls) {
        EXPECT_EQ(!node.hidden, control->IsVisible() != FALSE) << "node " << node.id << " round " << round;
      }
      if (node.hidden) continue;
      // Shown rows must sit at 20-pixel steps, with no gap where hidden rows are skipped.
      EXPECT_EQ(row * 20, node.rowRect.top);
      ++row;
    }
    EXPECT_EQ(row, tree->GetVisibleRowCount());
  }
}

// A node inserted through the interface lays out only the rows from its place on, yet
// every row, check box, first cell and the bar end as a full layout leaves them, in a
// pseudo-random forest with collapsed nodes, for both trees.
TEST_F(TreeLayout, InsertionsLeaveTheLayoutOfAFullPass) {
  // One row's geometry; comparing whole vectors catches any row out of place.
  struct Row {
    CRect row, check, cell;
    bool operator==(const Row& other) const {
      return row == other.row && check == other.check && cell == other.cell;
    }
  };
  auto snapshot = [](CDuiTreeCtrlBase& tree) {
    std::vector<Row> rows;
    for (const TreeEntry& node : tree.GetNodes()) {
      if (node.hidden) continue;
      rows.push_back(
          {node.rowRect, node.checkRect, node.cells.empty() ? CRect() : CRect(node.cells[0].rect)});
    }
    // The last entry packs the shown row count and the bar's range into a rectangle, so they are
    // compared along with the rows.
    rows.push_back(
        {CRect(tree.GetVisibleRowCount(), tree.GetVerticalBar()->GetRange(), 0, 0), CRect(), CRect()});
    return rows;
  };
  // The custom tree is also given img-check-small, the attribute the plain tree refuses.
  for (bool custom : {false, true}) {
    SCOPED_TRACE(custom ? "custom tree" : "tree");
    std::unique_ptr<CDuiTreeCtrlBase> tree;
    if (custom) {
      tree = Make<CDuiTreeCtrlVorsel>();
      tree->ApplyAttribute(L"img-check-small", L"small.bmp", TRUE);
    } else {
      tree = Make<CDuiTreeCtrl>();
    }
    tree->ApplyAttribute(L"row-height", L"20", TRUE);
    tree->ApplyAttribute(L"img-toggle", L"six.bmp", TRUE);
    tree->ApplyAttribute(L"img-check", L"six.bmp", TRUE);
    Forest forest{11, {}};
    for (int i = 0; i < 60; ++i) {
      const int parent = forest.Parent();
      // The fourth argument is true for about one draw in five, which gives the collapsed nodes.
      // The last argument is -1, 0 or 1 for the check state.
      const int id = tree->InsertNode(parent, std::to_wstring(i).c_str(), L"t", forest.Next(5) == 0, -1, 0,
                                      L"", -1, L"", static_cast<int>(forest.Next(3)) - 1);
      ASSERT_NE(0, id);
      forest.ids.push_back(id);
      // The layout the insertion alone leaves is taken first, then compared with what a full
      // RecalcLayout gives.
      const std::vector<Row> inserted = snapshot(*tree);
      tree->RecalcLayout();
      ASSERT_TRUE(inserted == snapshot(*tree)) << "after node " << i << " under " << parent;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Scrolling

class TreeScroll : public TreeTest {};

// The view is 120 high over rows of 50, and the cases fit offset = position × (range − view) /
// range, with range = rows × 50. For example, 250 × 380 / 500 = 190, so the first row is 190 / 50
// = 3. Position 1 gives 0.76, truncated to 0, and three rows give 40 × 30 / 150 = 8. Two rows (100
// pixels) fit, so the bar hides.
TEST_F(TreeScroll, OffsetFromTheBarPosition) {
  struct Case {
    int rows;
    int position;
    int offset;
    int firstRow;
    bool barShown;
  } cases[] = {
      {10, 0, 0, 0, true},     {10, 250, 190, 3, true}, {10, 500, 380, 7, true},
      {10, 1, 0, 0, true},     {2, 50, 0, 0, false},    {3, 40, 8, 0, true},
  };
  for (const Case& c : cases) {
    auto tree = Make<CDuiTreeCtrl>();
    for (int i = 0; i < c.rows; ++i) Add(*tree, 0, L"r");
    tree->SetScrollPosition(c.position);
    tree->UpdateScrollOffset();
    SCOPED_TRACE(testing::Message() << c.rows << " rows at " << c.position);
    EXPECT_EQ(c.offset, tree->GetScrollOffset());
    EXPECT_EQ(c.firstRow, tree->GetFirstVisibleRow());
    EXPECT_EQ(c.barShown, tree->GetVerticalBar()->IsVisible() != FALSE);
    EXPECT_EQ(c.rows * 50, tree->GetVerticalBar()->GetRange());
    if (!c.barShown) {
      EXPECT_EQ(0, tree->GetScrollPosition()) << "a content that fits scrolls back to 0";
    }
  }
}

// Two rows of 50 fit in the view, so the wheel is refused. A third row makes 150 pixels and the
// wheel moves: 0 scrolls up and stays clamped at 0, 1 scrolls down by 10.
TEST_F(TreeScroll, WheelMovesOnlyAContentTallerThanTheView) {
  auto tree = Make<CDuiTreeCtrl>();
  Add(*tree, 0, L"a");
  Add(*tree, 0, L"b");
  EXPECT_FALSE(tree->HandleScroll(TRUE, 1, CPoint(10, 10)));
  Add(*tree, 0, L"c");
  EXPECT_TRUE(tree->HandleScroll(TRUE, 0, CPoint(10, 10)));
  EXPECT_EQ(0, tree->GetScrollPosition()) << "no lower than 0";
  EXPECT_TRUE(tree->HandleScroll(TRUE, 1, CPoint(10, 10)));
  EXPECT_EQ(10, tree->GetScrollPosition());
}

// Every node, ensured visible, lies wholly in the view the next paint shows, also with
// collapsed subtrees before it; a node already in view does not move the bar.
TEST_F(TreeScroll, EnsuredNodesAreWhollyInTheView) {
  // The pairs include views that are not a whole number of rows, such as 75 over rows of 20 or 33.
  for (int view : {120, 75, 50}) {
    for (int rowHeight : {50, 20, 33}) {
      auto tree = Make<CDuiTreeCtrl>(CRect(0, 0, kWidth, view));
      tree->ApplyAttribute(L"row-height", std::to_wstring(rowHeight).c_str(), TRUE);
      std::vector<int> ids;
      // Six top-level groups, each one node with four children: 30 ids.
      for (int g = 0; g < 6; ++g) {
        const int top = Add(*tree, 0, L"g");
        ids.push_back(top);
        for (int k = 0; k < 4; ++k) ids.push_back(Add(*tree, top, L"k"));
      }
      for (size_t step = 0; step < ids.size(); ++step) {
        // Collapse every group but the node's, then scroll to it.
        const int id = ids[(step * 7) % ids.size()];
        for (const TreeEntry& node : tree->GetNodes()) {
          // A top-level node stays open only if it is the target or the target's parent, so at
          // most the target's group is expanded.
          if (node.parentId == 0 && node.id != id && node.id != tree->GetParentNode(id)) {
            if (!node.collapsed) tree->ToggleNode(node.id);
          }
        }
        ASSERT_TRUE(tree->EnsureNodeVisible(id));
        // Turns the bar position that EnsureNodeVisible set into the pixel offset the next paint
        // uses.
        const int offset = tree->UpdateScrollOffset();
        const CRect row = tree->GetNode(id)->rowRect;
        SCOPED_TRACE(testing::Message() << "view " << view << " row " << rowHeight << " node " << id);
        EXPECT_GE(row.top, offset);
        EXPECT_LE(row.bottom, offset + view);
        const int position = tree->GetScrollPosition();
        tree->EnsureNodeVisible(id);
        EXPECT_EQ(position, tree->GetScrollPosition()) << "already in view";
      }
      // An unknown id returns FALSE.
      EXPECT_FALSE(tree->EnsureNodeVisible(999));
    }
  }
}

// ---------------------------------------------------------------------------------------
// Painting

class TreePaint : public TreeTest {};

// A view of 120 pixels over rows of 50, at every offset into a row: each line of the view
// shows the veiled background, so each belongs to a row the paint prepared.
TEST_F(TreePaint, EveryLineOfTheViewBelongsToADrawnRow) {
  const COLORREF veiled = controltest::BlendColor(controltest::kBackground, RGB(255, 255, 255), 178);
  for (int first : {0, 3}) {
    for (int inRow = 0; inRow < 50; ++inRow) {
      auto tree = Make<CDuiTreeCtrl>();
      for (int i = 0; i < 10; ++i) Add(*tree, 0, L"r");
      // Offsets 0–49 and 150–199 put a row boundary at every line of the view. For example, offset
      // 151 gives position (151 × 500 + 379) / 380 = 199, and 199 × 380 / 500 = 151.24 reads back
      // as 151.
      const int offset = first * 50 + inRow;
      // The smallest position whose offset is this one: 500 of range over 380 pixels.
      tree->GetVerticalBar()->SetPosition((offset * 500 + 379) / 380);
      Canvas().Fill(controltest::kBackground);
      tree->SetImageCurrent(FALSE);
      tree->DrawContent(Dc(), tree->GetBounds());
      ASSERT_EQ(offset, tree->GetScrollOffset());
      int bad = 0;
      // Counts lines at x 100 that lie more than 6 away from the expected colour; a line no row
      // covered shows up here.
      for (int y = 0; y < kHeight; ++y) bad += testsupport::Near(At(100, y), veiled, 6) ? 0 : 1;
      EXPECT_EQ(0, bad) << "offset " << offset;
    }
  }
}

TEST_F(TreePaint, CheckAndToggleFramesFollowStateAndHover) {
  auto tree = Make<CDuiTreeCtrl>();
  tree->ApplyAttribute(L"img-check", L"six.bmp", TRUE);
  tree->ApplyAttribute(L"img-toggle", L"six.bmp", TRUE);
  tree->ApplyAttribute(L"bk-transparent", L"0", TRUE);
  // P is added checked and C unchecked, which picks the check frames tested below.
  const int p = Add(*tree, 0, L"P", 1);
  Add(*tree, p, L"C", 0);
  tree->DrawContent(Dc(), tree->GetBounds());
  // Row P: toggle at x 0 (expanded: frame 3), check box at x 10 (checked: frame 2).
  EXPECT_TRUE(testsupport::Near(At(5, 20), controltest::kFrameColors[3], 10));
  EXPECT_TRUE(testsupport::Near(At(15, 8), controltest::kFrameColors[2], 10));
  // Row C (level 1, leaf): its check box at x 10, unchecked: frame 0.
  EXPECT_TRUE(testsupport::Near(At(15, 58), controltest::kFrameColors[0], 10));

  // The hover holds a row index, so P's row is 0.
  tree->HandleMouseMove(0, CPoint(100, 20));
  EXPECT_EQ(0, tree->GetHoverNode());
  // The hover stays on P through the toggle, so the next paint uses the hovered frames for both
  // images.
  tree->ToggleNode(p);
  tree->SetImageCurrent(FALSE);
  tree->DrawContent(Dc(), tree->GetBounds());
  EXPECT_TRUE(testsupport::Near(At(5, 20), controltest::kFrameColors[1], 10)) << "collapsed, hovered";
  EXPECT_TRUE(testsupport::Near(At(15, 8), controltest::kFrameColors[4], 10)) << "checked, hovered";
}

// ---------------------------------------------------------------------------------------
// Release and the visit of child nodes

class TreeRelease : public TreeTest {};

// A parent that deletes nodes from inside the reports it gets.
class DeletingParent : public kittest::RecordingParent {
 public:
  using RecordingParent::RecordingParent;
  // Records the event first, so the record holds it even when the handler below deletes nodes.
  LRESULT OnChildEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) override {
    RecordingParent::OnChildEvent(id, event, wParam, lParam);
    if (onEvent) onEvent(event, wParam);
    return 0;
  }
  std::function<void(UINT, WPARAM)> onEvent;
};

TEST_F(TreeRelease, ChildrenOfANestedNodeTakeItsCheckEvenWhenTheHandlerDeletesNodes) {
  // Mode 0 deletes a later child on each report. Mode 1 deletes N itself when the first child is
  // reported. Mode 2 clears the tree on the first report.
  for (int mode = 0; mode < 3; ++mode) {
    DeletingParent parent(CRect(0, 0, kWidth, kHeight), L"dlg");
    auto tree = std::make_unique<CDuiTreeCtrl>(nullptr, &parent);
    tree->SetBounds(CRect(0, 0, kWidth, kHeight));
    tree->ApplyAttribute(L"img-check", L"six.bmp", TRUE);
    const int top = Add(*tree, 0, L"T");
    const int n = Add(*tree, top, L"N", 0);
    std::vector<int> kids;
    // N starts unchecked and its children checked. The click on N's box reports N with 1, then
    // reports each child with 1.
    for (int i = 0; i < 3; ++i) kids.push_back(Add(*tree, n, L"k", 1));
    parent.onEvent = [&](UINT event, WPARAM wParam) {
      if (event != EVENT_CHECK_CHANGED) return;
      if (mode == 0) tree->DeleteNode(kids[2]);                              // a later child
      if (mode == 1 && static_cast<int>(wParam) == kids[0]) tree->DeleteNode(n);  // the node
      if (mode == 2) tree->DeleteAllNodes();
    };
    // Row N is the second row: its check box at (0, 53)..(10, 63).
    tree->HandleMouseMove(0, CPoint(5, 55));
    // The hover is a row index, and N is the second row.
    ASSERT_EQ(1, tree->GetHoverNode());
    EXPECT_TRUE(tree->HandleLeftButtonUp(0, CPoint(5, 55)));
    std::vector<std::pair<int, int>> reports;
    for (const kittest::ReportedEvent& e : parent.events) {
      if (e.event == EVENT_CHECK_CHANGED) reports.push_back({static_cast<int>(e.wParam), static_cast<int>(e.lParam)});
    }
    SCOPED_TRACE(mode);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(std::make_pair(n, 1), reports[0]);
    if (mode == 0) {
      // N's own report already deletes kids[2]; later deletes of the same id do nothing more.
      ASSERT_EQ(3u, reports.size()) << "the deleted child is not visited";
      EXPECT_EQ(std::make_pair(kids[0], 1), reports[1]);
      EXPECT_EQ(std::make_pair(kids[1], 1), reports[2]);
    } else {
      // In mode 1 the visit stops after kids[0], whose report deleted N: two reports. In mode 2 it
      // stops after N's own report: one.
      EXPECT_EQ(mode == 1 ? 2u : 1u, reports.size());
    }
  }
}

// ---------------------------------------------------------------------------------------
// Presses and tips

class TreePress : public TreeTest {};

// down-row decides whether the row under a press stays marked pressed (index 0) instead of
// returning to the hover once the button is let go.
TEST_F(TreePress, DownRowKeepsThePressedRowApartFromTheHover) {
  for (int downRow : {0, 1}) {
    auto tree = Make<CDuiTreeCtrl>();
    tree->ApplyAttribute(L"down-row", std::to_wstring(downRow).c_str(), TRUE);
    const int a = Add(*tree, 0, L"A");
    tree->SetSubItem(a, 0, L"a", L"", FALSE, -1, 0, L"");
    // Cleared so that only this round's presses are counted.
    m_dlg.events.clear();
    const CPoint p(100, 20);
    tree->HandleMouseMove(0, p);
    EXPECT_TRUE(tree->HandleLeftButtonDown(MK_LBUTTON, p));
    tree->HandleLeftButtonUp(0, p);
    tree->HandleMouseMove(0, p);
    // Cleared so that only what the second press asks to repaint is checked.
    m_dlg.redraws.clear();
    EXPECT_EQ(downRow ? 0 : -1, tree->GetPressedNode());
    EXPECT_EQ(downRow ? -1 : 0, tree->GetHoverNode());
    const BOOL second = tree->HandleLeftButtonDown(MK_LBUTTON, p);
    SCOPED_TRACE(downRow);
    ASSERT_EQ(2u, EventsOf(EVENT_PRESS).size()) << "every press on the row is reported";
    EXPECT_EQ(static_cast<WPARAM>(a), EventsOf(EVENT_PRESS)[1].wParam);
    EXPECT_EQ(0, EventsOf(EVENT_PRESS)[1].lParam);
    EXPECT_TRUE(second);
    if (downRow) {
      EXPECT_TRUE(m_dlg.redraws.empty()) << "a press again on the pressed row repaints nothing";
    }
  }
}

// Columns 140 and 40 wide put column 1 at x 140 to 180, where the long title is cut.
TEST_F(TreePress, ATruncatedTitleShowsItsTipOnce) {
  for (int gridTip : {1, 0}) {
    auto tree = std::make_unique<CDuiTreeCtrl>(nullptr, &m_dlg);
    tree->SetBounds(CRect(0, 0, kWidth, kHeight));
    tree->ApplyAttribute(L"grid-tip", std::to_wstring(gridTip).c_str(), TRUE);
    tree->InsertColumn(L"wide", 140, 0);
    tree->InsertColumn(L"narrow", 40, 0);
    const int a = Add(*tree, 0, L"A");
    tree->SetSubItem(a, 0, L"fits", L"", FALSE, -1, 0, L"");
    tree->SetSubItem(a, 1, L"a title far too long for forty pixels", L"", FALSE, -1, 0, L"");
    // The paint measures titles and sets titleTruncated, so it must run before the moves.
    tree->DrawContent(Dc(), tree->GetBounds());
    ASSERT_TRUE(tree->GetSubItem(a, 1)->titleTruncated);
    ASSERT_FALSE(tree->GetSubItem(a, 0)->titleTruncated);
    m_dlg.tooltips.clear();
    m_dlg.tooltipHides = 0;
    SCOPED_TRACE(gridTip);
    // The first move finds the row; the next ones, on the same cell, choose the tip.
    for (int x : {150, 155, 160}) tree->HandleMouseMove(0, CPoint(x, 20));
    if (gridTip) {
      ASSERT_EQ(1u, m_dlg.tooltips.size()) << "shown once for the cell";
      EXPECT_EQ(L"a title far too long for forty pixels", m_dlg.tooltips[0].text);
      EXPECT_EQ(CRect(140, 0, 180, 50), m_dlg.tooltips[0].rc);
      // x 100 is in column 0, whose title fits.
      tree->HandleMouseMove(0, CPoint(100, 20));
      EXPECT_EQ(1u, m_dlg.tooltips.size());
      EXPECT_GE(m_dlg.tooltipHides, 1) << "a cell that fits hides the tip";
      EXPECT_EQ(0, tree->GetLastTipNode());
    } else {
      tree->HandleMouseMove(0, CPoint(100, 20));
      EXPECT_TRUE(m_dlg.tooltips.empty());
      EXPECT_EQ(0, m_dlg.tooltipHides) << "nor is one removed";
    }
  }
}

// A cell image handed to another cell outlives the node it came from and is freed once.
TEST_F(TreeModel, CellImagesAreSharedBetweenTheRecordsHoldingThem) {
  auto tree = Make<CDuiTreeCtrl>();
  const int a = Add(*tree, 0, L"A");
  const int b = Add(*tree, 0, L"B");
  // The last argument names the cell's image file.
  ASSERT_TRUE(tree->SetSubItem(a, 0, L"a", L"", FALSE, -1, 0, L"six.bmp"));
  // The weak_ptr observes the image without keeping it alive, so expired() shows when the last
  // holder lets go.
  std::weak_ptr<Gdiplus::Image> watch = tree->GetSubItem(a, 0)->image;
  TreeCell copy = *tree->GetSubItem(a, 0);
  tree->SetSubItemInfo(b, 0, copy);
  // Resetting the copy leaves b's cell as the only holder once A is deleted.
  copy = TreeCell();
  tree->DeleteNode(a);
  ASSERT_FALSE(watch.expired());
  EXPECT_EQ(60u, tree->GetSubItem(b, 0)->image->GetWidth());
  tree->DeleteNode(b);
  EXPECT_TRUE(watch.expired());
}

// A handler may let go of the tree from inside any report; its owner frees it once the
// route that reported has returned, as the kit frees a control removed from its window
// once the way in returns. The route goes on soundly with the tree given up.
TEST_F(TreeRelease, AHandlerMayDeleteTheTreeFromInsideItsReports) {
  // On the chosen event the handler moves the tree into letGo. parent.tree then reads null, while
  // the object stays alive until letGo.reset() runs after the calls return.
  class OwningParent : public kittest::RecordingParent {
   public:
    using RecordingParent::RecordingParent;
    LRESULT OnChildEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) override {
      RecordingParent::OnChildEvent(id, event, wParam, lParam);
      if (event == deleteOn && tree) letGo = std::move(tree);
      return 0;
    }
    UINT deleteOn = 0;
    std::unique_ptr<CDuiTreeCtrlBase> tree;
    std::unique_ptr<CDuiTreeCtrlBase> letGo;  // freed when the route has returned
  };
  struct Case {
    UINT event;
    CPoint point;
  } cases[] = {
      {EVENT_PRESS, CPoint(100, 25)},         // the press on P's row
      {EVENT_CHECK_CHANGED, CPoint(5, 8)},    // P's check box
      {EVENT_CHECK_CHANGED, CPoint(100, 25)}, // the visit of P's children after a release
      {EVENT_DOUBLE_CLICK, CPoint(100, 25)},
  };
  for (const Case& c : cases) {
    OwningParent parent(CRect(0, 0, kWidth, kHeight), L"dlg");
    parent.deleteOn = c.event;
    parent.tree = std::make_unique<CDuiTreeCtrl>(nullptr, &parent);
    // The raw pointer is used for the calls; each later call is guarded by parent.tree, so nothing
    // more is sent once the tree is let go.
    CDuiTreeCtrlBase* tree = parent.tree.get();
    tree->SetBounds(CRect(0, 0, kWidth, kHeight));
    tree->ApplyAttribute(L"img-check", L"six.bmp", TRUE);
    const int p = Add(*tree, 0, L"P", 0);
    for (int i = 0; i < 3; ++i) Add(*tree, p, L"k", 0);
    // The move comes first so the tree knows which row the press lands on.
    tree->HandleMouseMove(0, c.point);
    if (parent.tree) tree->HandleLeftButtonDown(MK_LBUTTON, c.point);
    if (parent.tree) tree->HandleLeftButtonUp(0, c.point);
    if (parent.tree) tree->HandleLeftDoubleClick(MK_LBUTTON, c.point);
    // Every case must reach its event and let go of the tree.
    EXPECT_EQ(nullptr, parent.tree.get()) << "event " << c.event;
    parent.letGo.reset();
  }
  // The custom tree's hover report.
  OwningParent parent(CRect(0, 0, kWidth, kHeight), L"dlg");
  parent.deleteOn = EVENT_HOVER;
  // The custom tree reports a hover on a mouse move, and the handler lets the tree go from inside
  // that report.
  parent.tree = std::make_unique<CDuiTreeCtrlVorsel>(nullptr, &parent);
  parent.tree->SetBounds(CRect(0, 0, kWidth, kHeight));
  Add(*parent.tree, 0, L"P");
  // Returns TRUE even though the tree was given up inside the report.
  EXPECT_TRUE(parent.tree->HandleMouseMove(0, CPoint(100, 25)));
  EXPECT_EQ(nullptr, parent.tree.get());
  parent.letGo.reset();
}

}  // namespace
