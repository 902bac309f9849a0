// Both grid classes without a window, each table run against "gridctrl" and
// "gridctrlvorsel" with a column of expected values per class: attributes, XML, layout,
// scrolling, painted pixels, hit tests and the reports of the mouse handlers.
#include <gtest/gtest.h>

#include <functional>

#include "kit/ControlEvent.h"
#include "kit/PictureBudget.h"
#include "kit/DuiScrollHorizontal.h"
#include "kit/DuiScrollVertical.h"
#include "kit/lists/DuiGridCtrl.h"
#include "kit/lists/DuiGridCtrlVorsel.h"
#include "tests/kit/lists/ListFixture.h"

namespace {

using liststest::kBackground;
using liststest::kCheckColors;
using liststest::Veiled;
using testsupport::Near;
using testsupport::PixelCanvas;

// Selects which grid class each parameterised test builds and loads: kPlain gives CDuiGridCtrl
// with the tag "gridctrl", and kVorsel gives CDuiGridCtrlVorsel with the tag "gridctrlvorsel".
enum GridClass { kPlain, kVorsel };

// Picks the expected value of the class under test.
template <class V>
V Per(GridClass which, V plain, V vorsel) {
  // Both arguments are evaluated before the choice, so each must be a plain value. Where int
  // literals would deduce the wrong type for a comparison, callers name V themselves, as
  // Per<size_t>(Which(), 0, 1) does against vector sizes.
  return which == kPlain ? plain : vorsel;
}

// Adds gtest's parameter to the row-control fixture, whose m_host, m_parent, m_system and m_kit
// the tests use, so every TEST_P below runs once per grid class.
class GridTest : public liststest::RowControlTest, public ::testing::WithParamInterface<GridClass> {
 protected:
  GridClass Which() const { return GetParam(); }
  LPCWSTR Tag() const { return Per(Which(), L"gridctrl", L"gridctrlvorsel"); }

  // Builds a grid with no XML, parented to m_parent and sized by nothing, for tests that need the
  // class defaults fresh per case. It returns the base pointer in a unique_ptr, so the test owns
  // it.
  std::unique_ptr<CDuiGridCtrlBase> Make() {
    if (Which() == kPlain) return std::make_unique<CDuiGridCtrl>(m_host, &m_parent);
    return std::make_unique<CDuiGridCtrlVorsel>(m_host, &m_parent);
  }

  // Wraps the attributes and content in an element named by the class's tag and loads it with the
  // concrete type. For kVorsel, Grid(L"row-height=\"30\"", L"<column/>") loads <gridctrlvorsel
  // row-height="30"><column/></gridctrlvorsel> into 0,0,408,300. An empty attribute string still
  // leaves a space after the tag name.
  std::unique_ptr<CDuiGridCtrlBase> Grid(const std::wstring& attributes, const std::wstring& content,
                                         CRect rc = CRect(0, 0, 408, 300)) {
    const std::wstring xml = std::wstring(L"<") + Tag() + L" " + attributes + L">" + content + L"</" + Tag() + L">";
    if (Which() == kPlain) return Load<CDuiGridCtrl>(xml, rc);
    return Load<CDuiGridCtrlVorsel>(xml, rc);
  }

  // Makes n rows with ids r0, r1 and so on, each carrying the same extra attributes and inner
  // items. Rows(2, L"check=\"0\"") gives <row id="r0" check="0"></row><row id="r1"
  // check="0"></row>.
  static std::wstring Rows(int n, const std::wstring& attributes = L"", const std::wstring& items = L"") {
    std::wstring text;
    for (int i = 0; i < n; ++i) text += L"<row id=\"r" + std::to_wstring(i) + L"\" " + attributes + L">" + items + L"</row>";
    return text;
  }

  void PaintGrid(CDuiGridCtrlBase& grid, PixelCanvas& canvas) { Paint(grid, canvas); }

  // Keeps the reports m_parent recorded with the given event code, in arrival order, so index 0 is
  // the earliest. The result is returned by value, so later reports do not change a vector already
  // taken.
  std::vector<kittest::ReportedEvent> Events(UINT event) const {
    std::vector<kittest::ReportedEvent> found;
    for (const auto& e : m_parent.events) {
      if (e.event == event) found.push_back(e);
    }
    return found;
  }
};

// The name generator makes each test name end in Plain or Vorsel instead of a bare parameter
// index.
INSTANTIATE_TEST_SUITE_P(BothGrids, GridTest, ::testing::Values(kPlain, kVorsel),
                         [](const auto& info) { return std::string(info.param == kPlain ? "Plain" : "Vorsel"); });

// Each case applies one attribute to a fresh grid, compares the returned HRESULT with that class's
// column, and then runs a predicate on the grid's state.
TEST_P(GridTest, AttributesAnswerAsTheGridDefinesThem) {
  struct Case {
    LPCWSTR name;
    LPCWSTR value;
    // Passed as ApplyAttribute's third argument. The same name and value can answer differently
    // with it: "font-title"="heading" expects 1 with TRUE and 0 with FALSE.
    BOOL loading;
    HRESULT plain;
    HRESULT vorsel;
    // Runs after the call whether it succeeded or not. For a rejected value it pins what the
    // getter still holds, such as a title font size of 12 after "nosuch".
    std::function<bool(const CDuiGridCtrlBase&)> holds;
  };
  // Rejected values get E_FAIL: the mixed-case "Middle", the spelling "centre", an empty header
  // image, a missing file, an unknown skin name and an unknown attribute. The flag rows show "yes"
  // reading as off while "1", "2" and "true" read as on.
  const Case cases[] = {
      {L"valign-header", L"bottom", TRUE, 0, 0, [](auto& g) { return g.GetHeaderVAlign() == 0x2000u; }},
      {L"valign-header", L"Middle", TRUE, E_FAIL, E_FAIL, [](auto& g) { return g.GetHeaderVAlign() == 0x1000u; }},
      {L"align-header", L"right", TRUE, 0, 0, [](auto& g) { return g.GetHeaderAlign() == 0x8000u; }},
      {L"align-header", L"centre", TRUE, E_FAIL, E_FAIL, [](auto& g) { return g.GetHeaderAlign() == 0x4000u; }},
      {L"img-check", L"check.bmp", TRUE, 1, 1, [](auto& g) { return g.GetCheckImage().width == 16; }},
      {L"img-check", L"skin:checks", FALSE, 0, 0, [](auto& g) { return g.GetCheckImage().height == 16; }},
      {L"img-header", L"", TRUE, E_FAIL, E_FAIL, [](auto& g) { return g.GetHeaderImage().image == nullptr; }},
      {L"img-colsep", L"skin:nothing", TRUE, E_FAIL, E_FAIL, [](auto&) { return true; }},
      {L"img-sep", L"missing.bmp", TRUE, E_FAIL, E_FAIL, [](auto& g) { return g.GetSeparatorImage().image == nullptr; }},
      {L"font-title", L"heading", TRUE, 1, 1, [](auto& g) { return g.GetTitleFontSize() == 18; }},
      {L"font-title", L"heading", FALSE, 0, 0, [](auto&) { return true; }},
      {L"font-title", L"nosuch", TRUE, E_FAIL, E_FAIL, [](auto& g) { return g.GetTitleFontSize() == 12; }},
      {L"crheader", L"255,0,0", FALSE, 1, 1, [](auto& g) { return g.GetHeaderColor() == 0xFFFF0000; }},
      {L"crtext", L"FF0000", FALSE, 1, 1, [](auto& g) { return g.GetTextColor() == 0xFFFF0000; }},
      {L"row-height", L"30", FALSE, 1, 1, [](auto& g) { return g.GetRowHeight() == 30; }},
      {L"header-height", L"24", FALSE, 1, 1, [](auto& g) { return g.GetHeaderHeight() == 24; }},
      {L"left-pos", L"12", FALSE, 1, 1, [](auto& g) { return g.GetLeftPos() == 12; }},
      // The grid's flags take a positive number or "true".
      {L"wrap", L"true", FALSE, 1, 1, [](auto& g) { return g.IsWrap() == TRUE; }},
      {L"wrap", L"1", FALSE, 1, 1, [](auto& g) { return g.IsWrap() == TRUE; }},
      {L"wrap", L"yes", FALSE, 1, 1, [](auto& g) { return g.IsWrap() == FALSE; }},
      {L"down-row", L"2", FALSE, 1, 1, [](auto& g) { return g.IsDownRow() == TRUE; }},
      {L"grid-tip", L"0", FALSE, 1, 1, [](auto& g) { return g.HasGridTips() == FALSE; }},
      {L"column-sep", L"true", TRUE, 0, 0, [](auto& g) { return g.HasColumnSeparators() == TRUE; }},
      {L"modify-column-width", L"1", TRUE, 0, 0, [](auto& g) { return g.CanModifyColumnWidth() == TRUE; }},
      // A number, not a flag: "true" reads as 0.
      {L"show-left-image", L"true", TRUE, E_FAIL, 0, [](auto&) { return true; }},
      {L"show-left-image", L"-1", TRUE, E_FAIL, 0, [](auto&) { return true; }},
      {L"bk-transparent", L"50", FALSE, 1, 1, [](auto& g) { return g.GetBkTransparent() == 50; }},
      {L"no-such-attribute", L"1", TRUE, E_FAIL, E_FAIL, [](auto&) { return true; }},
      {L"scroll-width", L"10", TRUE, 1, 1, [](auto&) { return true; }},
  };
  // A new grid per case keeps one case's state out of the next. The label "name=value" tags each
  // failure message.
  for (const Case& c : cases) {
    auto grid = Make();
    const std::string label = kittest::Narrow(c.name) + "=" + kittest::Narrow(c.value);
    // The two "show-left-image" rows are the only cases whose expected HRESULT differs between the
    // classes: E_FAIL for the plain grid and 0 for the custom one.
    EXPECT_EQ(Per(Which(), c.plain, c.vorsel), grid->ApplyAttribute(c.name, c.value, c.loading)) << label;
    EXPECT_TRUE(c.holds(*grid)) << label;
  }
  // The loop cannot check the stored "show-left-image" value, so it is read back here. The plain
  // grid reads 1 after both "true" and "-1" although it answered E_FAIL. The custom grid stores 0
  // and then -1.
  auto grid = Make();
  grid->ApplyAttribute(L"show-left-image", L"true", TRUE);
  EXPECT_EQ(Per(Which(), 1, 0), grid->GetShowLeftImage());
  grid->ApplyAttribute(L"show-left-image", L"-1", TRUE);
  EXPECT_EQ(Per(Which(), 1, -1), grid->GetShowLeftImage());
}

// A grid matches its own tag and the shared base tag "div", but not the other grid's tag. It also
// reports that it takes double clicks.
TEST_P(GridTest, EachClassAnswersItsOwnTagOnly) {
  auto grid = Make();
  EXPECT_EQ(Per(Which(), TRUE, FALSE), grid->MatchesTag(L"gridctrl"));
  EXPECT_EQ(Per(Which(), FALSE, TRUE), grid->MatchesTag(L"gridctrlvorsel"));
  EXPECT_TRUE(grid->MatchesTag(L"div"));
  EXPECT_STREQ(Tag(), grid->GetTag());
  EXPECT_STREQ(L"div", grid->GetBaseTag());
  EXPECT_TRUE(grid->TakesDoubleClicks());
  // The system's tag factory must build an object of the right class for the tag. The test owns it
  // through the unique_ptr.
  std::unique_ptr<CControlBase> built(m_system->CreateControlForTag(Tag(), m_host, &m_parent));
  ASSERT_NE(nullptr, built);
  EXPECT_STREQ(Tag(), built->GetTag());
}

TEST_P(GridTest, ColumnsRowsAndItemsFromXml) {
  // Must come before loading, because the bracketed column title "[who]" is resolved to this
  // string value while the XML is read.
  m_system->SetStringValue(L"who", L"World");
  auto grid = Grid(L"img-count=\"2\" image=\"strip.bmp\"",
                   L"<column title=\"[who]\" width=\"100\" crtext=\"0,255,0\" align=\"right\" valign=\"bottom\"/>"
                   L"<column title=\"B\" align=\"middle\"/>"
                   L"<row/>"
                   L"<row id=\"x\" check=\"1\" image=\"1\" right-img=\"row.bmp\" crtext=\"FF0000\" crback=\"0,0,255\">"
                   L"<item title=\"t\" content=\"c\" font-title=\"1\" image=\"skin:face\" crtext=\"255,0,0\"/>"
                   L"<item title=\"ignored\" link=\"Go\" linkaction=\"dlg:z\" font-title=\"1\"><rect name=\"in\" pos=\"0,0,10,10\"/></item>"
                   L"<item title=\"dropped\"><rect name=\"dropped\"/></item>"
                   L"</row>"
                   L"<row check=\"0\"><item title=\"a\" font-title=\"true\"/></row>");
  // Three items in the second row meet only two columns, so the row keeps two cells. The third
  // item and the rect inside it are dropped.
  ASSERT_EQ(2, grid->GetColumnCount());
  EXPECT_STREQ(L"World", grid->GetColumn(0)->title);
  EXPECT_EQ(0xFF00FF00, grid->GetColumn(0)->textColor);
  EXPECT_EQ(0x8000u, grid->GetColumn(0)->align);
  EXPECT_EQ(0x2000u, grid->GetColumn(0)->valign);
  // A column without a width reads -1, the value the layout treats as a rest column. The align
  // "middle" leaves 0xFFFFu, the value later tests pass to AddColumn for both alignments.
  EXPECT_EQ(-1, grid->GetColumn(1)->width);
  EXPECT_EQ(0xFFFFu, grid->GetColumn(1)->align);
  ASSERT_EQ(3, grid->GetRowCount());

  // An empty <row/> has check -1, no colour flags and no cells. Its userFlag differs by class: 0
  // in the plain grid and 1 in the custom one.
  const GridLine* empty = grid->GetRow(0);
  EXPECT_EQ(-1, empty->check);
  EXPECT_FALSE(empty->hasTextColor);
  EXPECT_FALSE(empty->hasBackColor);
  EXPECT_TRUE(empty->cells.empty());
  EXPECT_EQ(Per(Which(), 0, 1), empty->userFlag);
  EXPECT_EQ(0, empty->userValue);

  const GridLine* full = grid->GetRow(1);
  EXPECT_EQ(1, full->check);
  // With img-count="2" on the grid, image="1" on the row selects index 1 and gives an image width
  // of 10.
  EXPECT_EQ(1, full->imageIndex);
  EXPECT_EQ(10, full->imageWidth);
  ASSERT_NE(nullptr, full->rightImage);
  EXPECT_TRUE(full->hasTextColor);
  EXPECT_EQ(0xFF0000FF, full->backColor);
  ASSERT_EQ(2u, full->cells.size()) << "the third item has no column";
  EXPECT_TRUE(full->cells[0].useTitleFont);
  EXPECT_EQ(0xFFFF0000, full->cells[0].textColor);
  ASSERT_NE(nullptr, full->cells[0].image);
  // A cell with a link has its title emptied ("ignored" becomes ""). Even with font-title="1" it
  // does not use the title font, yet the rect nested in it is kept as a cell control.
  EXPECT_STREQ(L"Go", full->cells[1].link);
  EXPECT_STREQ(L"", full->cells[1].title);
  EXPECT_FALSE(full->cells[1].useTitleFont);
  ASSERT_EQ(1u, full->cells[1].controls.size());
  CControlBase* inCell = full->cells[1].controls[0];
  EXPECT_STREQ(L"in", inCell->GetObjectName());
  EXPECT_FALSE(inCell->IsVisible()) << "hidden until a paint places it";
  // The cell control is a named child of the grid, so FindChildByName reaches it. The rect in the
  // dropped third item never became a child.
  EXPECT_EQ(inCell, grid->FindChildByName(L"in"));
  EXPECT_EQ(nullptr, grid->FindChildByName(L"dropped"));
  EXPECT_FALSE(grid->GetRow(2)->cells[0].useTitleFont) << "only \"1\" asks for the title font";
  // An item without crtext leaves its cell text colour at 0.
  EXPECT_EQ(0u, grid->GetRow(2)->cells[0].textColor);
}

// Rows and cells naming one picture file hold one decoded copy of it.
TEST_P(GridTest, RowsAndCellsNamingOnePictureHoldOneDecodedCopy) {
  // Reads the picture pixel counter before loading, so the check below measures only what this
  // grid adds.
  const uint64_t before = kit::HeldPicturePixels();
  auto grid = Grid(L"", L"<column title=\"a\"/><column title=\"b\"/>" +
                            Rows(300, L"image=\"row.bmp\"", L"<item image=\"row.bmp\"/><item image=\"skin:face\"/>"));
  ASSERT_EQ(300, grid->GetRowCount());
  const kit::lists::SharedImage first = grid->GetRow(0)->image;
  ASSERT_NE(nullptr, first);
  // Across 300 rows there are 900 picture references, counting the row image and both cells. Every
  // one must be the very same shared pointer, including the cell that names "skin:face".
  for (int i = 0; i < grid->GetRowCount(); ++i) {
    ASSERT_EQ(first, grid->GetRow(i)->image) << "row " << i;
    ASSERT_EQ(first, grid->GetSubItem(i, 0)->image) << "row " << i;
    ASSERT_EQ(first, grid->GetSubItem(i, 1)->image) << "row " << i;
  }
  // One decoded 20 by 20 picture adds 400 pixels to the counter. 900 separate copies would add
  // 360,000.
  EXPECT_EQ(before + 20 * 20, kit::HeldPicturePixels());
}

// Three columns and two rows make column 3 and row 2 the first out-of-range indexes, and row -1 is
// rejected as well. Each such call returns FALSE and changes nothing.
TEST_P(GridTest, CellOperations) {
  auto grid = Grid(L"", L"<column width=\"100\"/><column width=\"100\"/><column/>" + Rows(2));
  EXPECT_FALSE(grid->SetSubItem(0, 3, L"x", L"", FALSE, -1, 0, L""));
  EXPECT_FALSE(grid->SetSubItem(2, 0, L"x", L"", FALSE, -1, 0, L""));
  EXPECT_FALSE(grid->SetSubItemLink(-1, 0, L"x", L"", -1, 0, L""));
  // Setting cell 2 of a row without cells creates cells 0 and 1 first. They take this call's
  // title-font choice (TRUE) and their own column rectangles, so cell 1 spans 100 to 200.
  EXPECT_TRUE(grid->SetSubItem(0, 2, L"third", L"", TRUE, -1, 0, L""));
  ASSERT_EQ(3u, grid->GetRow(0)->cells.size());
  EXPECT_TRUE(grid->GetSubItem(0, 0)->useTitleFont) << "cells made on the way take the call's choice";
  EXPECT_EQ(CRect(100, 0, 200, 50), CRect(grid->GetSubItem(0, 1)->rcCell));
  // Rewriting an existing cell replaces its title but keeps the title-font choice it already had.
  EXPECT_TRUE(grid->SetSubItem(0, 2, L"again", L"c", FALSE, -1, 0xFF010203, L""));
  EXPECT_TRUE(grid->GetSubItem(0, 2)->useTitleFont) << "an existing cell keeps it";
  EXPECT_STREQ(L"again", grid->GetSubItem(0, 2)->title);
  EXPECT_EQ(nullptr, grid->GetSubItem(1, 0));
  EXPECT_EQ(nullptr, grid->GetSubItem(0, 3));
  // A check read outside 0..count-1 gives -1. A colour set on row 9 of 2 has no effect the test
  // can see.
  EXPECT_EQ(-1, grid->GetRowCheck(-1));
  EXPECT_EQ(-1, grid->GetRowCheck(2));
  grid->SetRowCheck(1, 1);
  EXPECT_EQ(1, grid->GetRowCheck(1));
  grid->SetRowColor(9, 0xFF000000);  // ignored

  // Controls placed by code, removed by pointer, by name, with their row, or by the panel.
  auto* a = new CControlBase(m_host, grid.get());
  auto* b = new CControlBase(m_host, grid.get());
  b->ApplyAttribute(L"name", L"b", TRUE);
  auto* c = new CControlBase(m_host, grid.get());
  // Column 3 does not exist and the control is null, so the call fails.
  EXPECT_FALSE(grid->AddSubItemControl(0, 3, nullptr));
  EXPECT_TRUE(grid->AddSubItemControl(1, 1, a));
  EXPECT_TRUE(grid->AddSubItemControl(1, 1, b));
  EXPECT_TRUE(grid->AddSubItemControl(0, 0, c));
  EXPECT_EQ(2u, grid->GetSubItem(1, 1)->controls.size());
  // Given b's name together with its id, the call removes only b, leaving a in cell 1,1.
  EXPECT_TRUE(grid->RemoveSubItemControlByIdOrName(L"b", b->GetObjectId()));
  EXPECT_EQ(1u, grid->GetSubItem(1, 1)->controls.size());
  EXPECT_TRUE(grid->RemoveChild(c)) << "removed by the panel's own path";
  EXPECT_TRUE(grid->GetSubItem(0, 0)->controls.empty());
  // A control made with the dialog as its parent reports and repaints through the grid.
  auto* foreign = new CControlBase(m_host, &m_parent);
  EXPECT_TRUE(grid->AddSubItemControl(1, 0, foreign));
  EXPECT_EQ(grid.get(), foreign->GetParent());
  m_parent.redraws.clear();
  // No redraw recorded by the dialog may name the foreign control as the child. Its repaint must
  // arrive through the grid, or not at all.
  foreign->RequestRedraw(TRUE, TRUE);
  for (const auto& redraw : m_parent.redraws) EXPECT_NE(foreign, redraw.child) << "a repaint passed the grid by";
  const size_t children = grid->GetChildren().size();
  // Row 1 holds a and foreign, so deleting it drops the grid's children by exactly two. A second
  // DeleteRow(1) fails because only row 0 is left.
  EXPECT_TRUE(grid->DeleteRow(1));
  EXPECT_EQ(children - 2, grid->GetChildren().size()) << "the row's controls go with it";
  EXPECT_FALSE(grid->DeleteRow(1));
}

// Each case checks the total column width, which bars show, the vertical range, and the bar
// rectangles. The bars are 8 pixels thick: the vertical one runs from below the header to the
// bottom, and the horizontal one stops 8 short of the right edge.
TEST_P(GridTest, LayoutAndScrollBars) {
  struct Case {
    std::wstring content;
    std::wstring attributes;
    CRect rc;
    int total;
    bool vertical;
    bool horizontal;
    int vRange;
  };
  // The ranges are the full extents, not the overflow. Five rows of 50 give 250, two rows give 100
  // even with the bar hidden, and two 300-pixel columns give a horizontal range of 600. The last
  // case offsets rc to show that the bars follow the grid's position.
  const Case cases[] = {
      {L"<column width=\"100\"/><column/>", L"", CRect(0, 0, 400, 300), 400, false, false, 0},
      {L"<column width=\"300\"/><column width=\"300\"/>", L"", CRect(0, 0, 400, 300), 600, false, true, 0},
      {L"<column/>" + Rows(5), L"header-height=\"30\"", CRect(0, 0, 400, 140), 400, true, false, 250},
      {L"<column/>" + Rows(2), L"header-height=\"30\"", CRect(0, 0, 400, 140), 400, false, false, 100},
      {L"<column width=\"50\"/>" + Rows(3), L"", CRect(10, 10, 410, 160), 50, false, false, 150},
  };
  for (const Case& c : cases) {
    auto grid = Grid(c.attributes, c.content, c.rc);
    EXPECT_EQ(c.total, grid->GetTotalColumnWidth());
    EXPECT_EQ(c.vertical, grid->GetVerticalBar()->IsVisible() != FALSE) << c.total;
    EXPECT_EQ(c.horizontal, grid->GetHorizontalBar()->IsVisible() != FALSE) << c.total;
    EXPECT_EQ(c.vRange, grid->GetVerticalBar()->GetRange());
    EXPECT_EQ(CRect(c.rc.right - 8, c.rc.top + grid->GetHeaderHeight(), c.rc.right, c.rc.bottom),
              grid->GetVerticalBar()->GetBounds());
    if (c.horizontal) {
      EXPECT_EQ(CRect(c.rc.left, c.rc.bottom - 8, c.rc.right - 8, c.rc.bottom), grid->GetHorizontalBar()->GetBounds());
      EXPECT_EQ(c.total, grid->GetHorizontalBar()->GetRange());
    }
  }
  // A rest column spans to the grid's right edge; a column after it starts there.
  auto grid = Grid(L"", L"<column width=\"100\"/><column/><column width=\"40\"/>" + Rows(1), CRect(0, 0, 400, 300));
  // With widths 100, rest and 40 in a 400-wide grid, the rest column fills 100 to 400 and the
  // 40-pixel column lies past the right edge. The row rectangle ends at 392, 8 short of the grid,
  // while the header does not.
  EXPECT_EQ(CRect(100, 0, 400, 50), CRect(grid->GetColumn(1)->rcHeader));
  EXPECT_EQ(CRect(400, 0, 440, 50), CRect(grid->GetColumn(2)->rcHeader));
  EXPECT_EQ(CRect(0, 0, 392, 50), CRect(grid->GetRow(0)->rcRow));
  // A new width lays the rest column out again.
  grid->SetBounds(CRect(0, 0, 500, 300));
  EXPECT_EQ(CRect(100, 0, 500, 50), CRect(grid->GetColumn(1)->rcHeader));
  EXPECT_EQ(60, grid->SetColumnWidth(0, 60, -1));
  EXPECT_EQ(CRect(60, 0, 500, 50), CRect(grid->GetColumn(1)->rcHeader));
  EXPECT_EQ(0, grid->SetColumnWidth(7, 60, -1));
}

// An appended row is laid out alone, yet every rectangle and the bar end as laying all
// rows out again leaves them: rows and cells stacked from 0, no check box left from a paint.
TEST_P(GridTest, AppendedRowsLeaveTheRectanglesOfAFullLayout) {
  // The grid is 220 tall, so painting at scroll positions 0, 500 and 1000 draws all 20 rows. That
  // gives each row a check rectangle before the appends.
  PixelCanvas canvas(420, 320);
  auto grid = Grid(L"img-check=\"check.bmp\"",
                   L"<column width=\"100\"/><column/>" +
                       Rows(20, L"check=\"1\"", L"<item title=\"a\"/><item title=\"b\"/>"),
                   CRect(0, 0, 408, 220));
  for (int position : {0, 500, 1000}) {
    grid->GetVerticalBar()->SetPosition(position);
    PaintGrid(*grid, canvas);
  }
  ASSERT_FALSE(CRect(grid->GetRow(19)->rcCheck).IsRectEmpty()) << "painted rows hold their check boxes";
  // Two appends, 21 and then 22 rows, with a paint between them. The second append therefore meets
  // rows whose check boxes that paint filled in again.
  for (int n = 21; n <= 22; ++n) {
    EXPECT_EQ(n - 1, grid->InsertRow(L"new", -1, 0, L"", -1, L"", 1, 0));
    grid->SetSubItem(n - 1, 1, L"cell", L"", FALSE, -1, 0, L"");
    for (int i = 0; i < n; ++i) {
      const GridLine& row = *grid->GetRow(i);
      // Rows stack at 50 per row and end at 400, while a cell reaches the grid's full 408. Row 20
      // spans 1000 to 1050, and the vertical range becomes 1050 after the first append.
      EXPECT_EQ(CRect(0, 50 * i, 400, 50 * (i + 1)), CRect(row.rcRow)) << i;
      EXPECT_TRUE(CRect(row.rcCheck).IsRectEmpty()) << i;
      EXPECT_EQ(CRect(100, 50 * i, 408, 50 * (i + 1)), CRect(row.cells[1].rcCell)) << i;
    }
    EXPECT_EQ(n * 50, grid->GetVerticalBar()->GetRange());
    PaintGrid(*grid, canvas);
  }
}

TEST_P(GridTest, PaintDerivesOffsetsAndTheWheelFollowsTheRowsWindow) {
  PixelCanvas canvas(420, 320);
  {
    // Twenty rows of 50 under a 20-pixel header leave a 200-pixel row window. The furthest scroll
    // is therefore 1000 - 200 = 800, which puts row 16 (800 / 50) first and row 19 last.
    auto grid = Grid(L"header-height=\"20\"", L"<column/>" + Rows(20), CRect(0, 0, 408, 220));
    grid->GetVerticalBar()->SetPosition(grid->GetVerticalBar()->GetRange());
    PaintGrid(*grid, canvas);
    EXPECT_EQ(1000 + 20 - 220, grid->GetScrollY());
    EXPECT_EQ(16, grid->GetFirstVisibleRow());
    EXPECT_EQ(19, grid->GetLastVisibleRow());
    EXPECT_GE(grid->GetImageCacheSize().cx, 408);
  }
  {
    // 4 rows of 50 under a 30-pixel header in 220: the rows (200) overflow their
    // window (190) though not the grid, so the bar shows and the wheel moves it.
    auto grid = Grid(L"header-height=\"30\"", L"<column/>" + Rows(4), CRect(0, 0, 408, 220));
    EXPECT_TRUE(grid->GetVerticalBar()->IsVisible());
    // With step 1, the wheel moves the bar from 0 to 10. Three rows (150) fit the 190-pixel
    // window, so the same call on that grid returns FALSE.
    EXPECT_TRUE(grid->HandleScroll(TRUE, 1, CPoint(10, 100)));
    EXPECT_EQ(10, grid->GetVerticalBar()->GetPosition());
    auto fits = Grid(L"header-height=\"30\"", L"<column/>" + Rows(3), CRect(0, 0, 408, 220));
    EXPECT_FALSE(fits->HandleScroll(TRUE, 1, CPoint(10, 100)));
  }
  {
    // Two 300-pixel columns in a content width of 400 (408 less the 8-pixel bar) can scroll at
    // most 600 - 400 = 200.
    auto grid = Grid(L"", L"<column width=\"300\"/><column width=\"300\"/>" + Rows(2), CRect(0, 0, 408, 300));
    grid->GetHorizontalBar()->SetPosition(grid->GetHorizontalBar()->GetRange());
    PaintGrid(*grid, canvas);
    EXPECT_EQ(600 - 400, grid->GetScrollX());
    EXPECT_EQ(408, grid->GetImageCacheSize().cx) << "the surface holds what the grid shows, not every column";
  }
  // "0", "-3" and "x" are not usable row heights. Each must still leave row 30 as the last visible
  // of 50 in a 30-pixel grid, and a surface at least as tall as the grid.
  for (LPCWSTR height : {L"0", L"-3", L"x"}) {
    auto grid = Grid(std::wstring(L"row-height=\"") + height + L"\"", L"<column/>" + Rows(50), CRect(0, 0, 408, 30));
    PaintGrid(*grid, canvas);
    EXPECT_EQ(30, grid->GetLastVisibleRow()) << kittest::Narrow(height);
    EXPECT_GE(grid->GetImageCacheSize().cy, 30);
  }
}

TEST_P(GridTest, EnsureRowVisibleShowsTheWholeRowAfterOnePaint) {
  PixelCanvas canvas(420, 420);
  // Views vary so that the header, odd row heights and a window barely taller than a row are all
  // covered. In {9, 33, 17, 150} the row window is 133, so showing row 8 (top 264) needs a scroll
  // between 164 and 264.
  const struct {
    int rows, height, header, view;
  } cases[] = {{20, 50, 0, 200}, {20, 50, 30, 230}, {9, 33, 17, 150}, {60, 19, 25, 397}, {5, 40, 10, 60}};
  for (const auto& c : cases) {
    auto grid = Grid(L"row-height=\"" + std::to_wstring(c.height) + L"\" header-height=\"" + std::to_wstring(c.header) + L"\"",
                     L"<column/>" + Rows(c.rows), CRect(0, 0, 408, c.view));
    PaintGrid(*grid, canvas);
    // Rows are visited top-down and then bottom-up, so EnsureRowVisible must scroll both forward
    // and back.
    for (int order = 0; order < 2; ++order) {
      for (int k = 0; k < c.rows; ++k) {
        const int row = order == 0 ? k : c.rows - 1 - k;
        grid->EnsureRowVisible(row);
        PaintGrid(*grid, canvas);
        // The row's top in the row window is its offset from the first row less the scroll. It
        // must be at least 0, and its bottom must fit within the view less the header.
        const int top = row * c.height - grid->GetScrollY();
        EXPECT_GE(top, 0) << c.rows << "x" << c.height << "/" << c.header << " in " << c.view << ", row " << row;
        EXPECT_LE(top + c.height, c.view - c.header) << c.rows << "x" << c.height << "/" << c.header << " in " << c.view << ", row " << row;
      }
    }
  }
}

TEST_P(GridTest, PaintsChecksImagesFillsAndSeparators) {
  PixelCanvas canvas(420, 320);
  auto grid = Grid(L"img-check=\"check.bmp\" crsep=\"0000FF\" crrowhover=\"00FF00\"",
                   L"<column width=\"200\"/><column/>"
                   L"<row check=\"1\"><item title=\"\"/></row>"
                   L"<row check=\"0\" image=\"row.bmp\"><item/></row>"
                   L"<row crback=\"FF00FF\"/>",
                   CRect(0, 0, 408, 300));
  PaintGrid(*grid, canvas);
  // The custom grid draws the check box 7 pixels further right. The box is 16 wide, so adding 8
  // samples its centre.
  const int checkX = Per(Which(), 0, 7);
  // Row 0 (check 1) shows frame 2 of the check image and row 1 (check 0) shows frame 0. Row 1's
  // box sits 3 pixels below its row top of 50.
  EXPECT_TRUE(Near(canvas.At(checkX + 8, 3 + 8), kCheckColors[2], 3));
  EXPECT_TRUE(Near(canvas.At(checkX + 8, 50 + 3 + 8), kCheckColors[0], 3));
  EXPECT_EQ(CRect(checkX, 53, checkX + 16, 69), CRect(grid->GetRow(1)->rcCheck));
  // The row's own picture after the box (the custom grid draws it 7 further right).
  const int imageX = 19 + Per(Which(), 0, 7);
  EXPECT_TRUE(Near(canvas.At(imageX + 1, 53 + 10), liststest::kRowImageColor, 3));
  EXPECT_FALSE(Near(canvas.At(imageX - 1, 53 + 10), liststest::kRowImageColor, 3));
  // A back colour fills the whole content width; the separator is one line under each row.
  EXPECT_TRUE(Near(canvas.At(300, 125), RGB(255, 0, 255), 2));
  EXPECT_TRUE(Near(canvas.At(399, 125), RGB(255, 0, 255), 2));
  EXPECT_TRUE(Near(canvas.At(300, 50), RGB(0, 0, 255), 2));
  EXPECT_TRUE(Near(canvas.At(300, 250), Veiled(kBackground, 30), 2));

  // Hovered: frame 4, and the fill stops 20 short in the custom grid.
  grid->HandleMouseMove(0, CPoint(300, 20));
  PaintGrid(*grid, canvas);
  EXPECT_TRUE(Near(canvas.At(checkX + 8, 11), kCheckColors[4], 3));
  EXPECT_TRUE(Near(canvas.At(300, 25), RGB(0, 255, 0), 2));
  EXPECT_TRUE(Near(canvas.At(390, 25), Per(Which(), RGB(0, 255, 0), Veiled(kBackground, 30)), 2));
  // Moving the hover to row 1 changes its box from frame 0 to frame 1.
  grid->HandleMouseMove(0, CPoint(300, 70));
  PaintGrid(*grid, canvas);
  EXPECT_TRUE(Near(canvas.At(checkX + 8, 61), kCheckColors[1], 3));
}

TEST_P(GridTest, HeaderImageAndColumnSeparators) {
  PixelCanvas canvas(420, 320);
  // Both bitmaps are written before the grid loads, so the attributes find the files.
  m_kit.Write(L"colsep.bmp", kittest::BitmapFileBytes(3, 4, [](int, int) { return RGB(250, 0, 0); }));
  m_kit.Write(L"header.bmp", kittest::BitmapFileBytes(8, 8, [](int, int) { return RGB(0, 120, 0); }));
  auto grid = Grid(L"header-height=\"30\" img-header=\"header.bmp\" img-colsep=\"colsep.bmp\" column-sep=\"1\" "
                   L"modify-column-width=\"1\"",
                   L"<column width=\"100\"/><column width=\"100\"/><column/>" + Rows(2), CRect(0, 0, 408, 300));
  PaintGrid(*grid, canvas);
  EXPECT_TRUE(Near(canvas.At(50, 15), RGB(0, 120, 0), 4));
  // At x 101, just past column 0's edge, the plain grid draws the separator image both in the
  // header and over the rows. The custom grid shows the header image there and the background
  // below it.
  const COLORREF separator = Per(Which(), RGB(250, 0, 0), RGB(0, 120, 0));
  EXPECT_TRUE(Near(canvas.At(101, 10), separator, 4)) << "in the header";
  const COLORREF overRows = Per(Which(), RGB(250, 0, 0), Veiled(kBackground, 30));
  EXPECT_TRUE(Near(canvas.At(201, 60), overRows, 4)) << "over the rows";
  // The edge zone is as wide in both grids: 2 left of the edge to 3 + 2 right of it.
  EXPECT_EQ(CRect(98, 0, 105, 50), grid->ColumnEdgeZone(0));
  // Only columns 0..2 exist, so -1, 3 and 1000 give an empty zone.
  for (int column : {-1, 3, 1000}) EXPECT_EQ(CRect(), grid->ColumnEdgeZone(column)) << column;
}

// A cell that asks for the title font shows its link in the title font and colour; a
// plain link cell keeps the link colour.
TEST_P(GridTest, LinkCellsDrawInTheTitleFontWhenTheCellAsks) {
  PixelCanvas canvas(420, 320);
  auto grid = Grid(L"crtext=\"FF0000\" crtitle=\"0000FF\" font-title=\"heading\"",
                   L"<column width=\"300\"/><column/>" + Rows(2));
  // The title font is chosen before the link is set, and the assert after it shows the link call
  // leaves that choice in place. Row 1 gets its cell from the link call alone, without the title
  // font.
  ASSERT_TRUE(grid->SetSubItem(0, 0, L"", L"", TRUE, -1, 0, L""));
  ASSERT_TRUE(grid->SetSubItemLink(0, 0, L"WWWW", L"", -1, 0, L""));
  ASSERT_TRUE(grid->SetSubItemLink(1, 0, L"WWWW", L"", -1, 0, L""));
  ASSERT_TRUE(grid->GetSubItem(0, 0)->useTitleFont);
  ASSERT_FALSE(grid->GetSubItem(1, 0)->useTitleFont);
  PaintGrid(*grid, canvas);
  // Ink of one hue in a row: pixels where that channel leads the other two clearly.
  auto ink = [&](int top, int channel) {
    int count = 0;
    for (int y = top; y < top + 50; ++y) {
      for (int x = 0; x < 300; ++x) {
        const COLORREF c = canvas.At(x, y);
        const int rgb[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
        count += (rgb[channel] - rgb[(channel + 1) % 3] > 60 && rgb[channel] - rgb[(channel + 2) % 3] > 60) ? 1 : 0;
      }
    }
    return count;
  };
  EXPECT_GT(ink(0, 2), 20) << "the title colour";
  EXPECT_EQ(0, ink(0, 0)) << "no link colour";
  EXPECT_GT(ink(50, 0), 20) << "the link colour";
  EXPECT_EQ(0, ink(50, 2));
}

TEST_P(GridTest, TextStartOffsetsAndAutomaticLeftPosition) {
  PixelCanvas canvas(420, 320);
  {
    // Default "left-pos" 0: the text starts after the check box, 5 further left in the
    // custom grid; a cell control's rectangle follows the text's right edge.
    auto grid = Grid(L"img-check=\"check.bmp\"",
                     L"<column width=\"200\"/><column/><row check=\"0\"><item title=\"t\"><rect name=\"c\" pos=\"0,0,-0,-0\"/></item></row>");
    PaintGrid(*grid, canvas);
    CControlBase* control = grid->FindChildByName(L"c");
    ASSERT_NE(nullptr, control);
    EXPECT_EQ(CRect(19, 1, 200 - Per(Which(), 0, 5), 49), control->GetBounds());
    EXPECT_TRUE(control->IsVisible());
  }
  if (Which() == kVorsel) {
    // In the custom grid, "left-pos" 44 survives a paint without rows. After the first insert it
    // becomes 10, and after a second row it becomes 30. The two rows differ in the seventh
    // InsertRow argument, -1 and then 0.
    auto grid = Grid(L"show-left-image=\"0\" left-pos=\"44\"", L"<column width=\"200\"/><column/>");
    PaintGrid(*grid, canvas);
    EXPECT_EQ(44, grid->GetLeftPos()) << "without rows it keeps its value";
    grid->InsertRow(L"", -1, 0, L"", -1, L"", -1, 0);
    PaintGrid(*grid, canvas);
    EXPECT_EQ(10, grid->GetLeftPos());
    grid->InsertRow(L"", -1, 0, L"", -1, L"", 0, 0);
    PaintGrid(*grid, canvas);
    EXPECT_EQ(30, grid->GetLeftPos());
  } else {
    // The plain grid keeps 44 from "left-pos" with rows present.
    auto grid = Grid(L"show-left-image=\"0\" left-pos=\"44\"", L"<column/>" + Rows(2));
    PaintGrid(*grid, canvas);
    EXPECT_EQ(44, grid->GetLeftPos());
  }
  // A non-zero "left-pos" puts the first cell's text there whatever is before it.
  auto grid = Grid(L"img-check=\"check.bmp\" left-pos=\"60\"",
                   L"<column width=\"200\"/><row check=\"1\" image=\"row.bmp\"><item><rect name=\"c\" pos=\"0,0,-0,-0\"/></item></row>");
  // With left-pos 60, the control's left edge is 60 even though a check box and a row image come
  // before the text.
  PaintGrid(*grid, canvas);
  EXPECT_EQ(60, grid->FindChildByName(L"c")->GetBounds().left);
}

TEST_P(GridTest, CellControlsAreHiddenWhenScrolledOutOrNotWhole) {
  PixelCanvas canvas(420, 320);
  std::wstring rows;
  for (int i = 0; i < 10; ++i) {
    rows += L"<row><item><rect name=\"c" + std::to_wstring(i) + L"\" pos=\"2,2,30,30\"/></item>"
            L"<item><rect name=\"low" + std::to_wstring(i) + L"\" pos=\"2,40,30,90\"/></item></row>";
  }
  auto grid = Grid(L"", L"<column width=\"100\"/><column width=\"100\"/>" + rows, CRect(0, 0, 408, 200));
  PaintGrid(*grid, canvas);
  EXPECT_TRUE(grid->FindChildByName(L"c0")->IsVisible());
  // The "c" controls sit 2 in from the cell and 1 + 2 below the row top, so row 0 gives (2, 3, 30,
  // 31). The "low" controls start 40 down: low0 spans 41 to 91 inside the 200-pixel grid, while
  // low3 (191 to 241) runs past its bottom.
  EXPECT_EQ(CRect(2, 3, 30, 31), grid->FindChildByName(L"c0")->GetBounds());
  EXPECT_TRUE(grid->FindChildByName(L"c2")->IsVisible());
  EXPECT_FALSE(grid->FindChildByName(L"c4")->IsVisible()) << "partly below the grid";
  EXPECT_FALSE(grid->FindChildByName(L"c6")->IsVisible()) << "not painted";
  // Shown when whole inside the grid, even beyond its own cell; hidden when it is not.
  EXPECT_TRUE(grid->FindChildByName(L"low0")->IsVisible());
  EXPECT_FALSE(grid->FindChildByName(L"low3")->IsVisible());

  grid->GetVerticalBar()->SetPosition(grid->GetVerticalBar()->GetRange());
  PaintGrid(*grid, canvas);
  // Ten rows of 50 in a 200-pixel grid scroll at most 300. Row 9 then starts at 450 - 300 = 150,
  // so c9 lands at 153 and low9 at 102, 191. Low9 runs past 200 and stays hidden.
  EXPECT_EQ(300, grid->GetScrollY());
  EXPECT_FALSE(grid->FindChildByName(L"c0")->IsVisible());
  EXPECT_TRUE(grid->FindChildByName(L"c9")->IsVisible());
  EXPECT_EQ(CRect(2, 153, 30, 181), grid->FindChildByName(L"c9")->GetBounds());
  EXPECT_EQ(CRect(102, 191, 130, 241), grid->FindChildByName(L"low9")->GetBounds()) << "the second cell's control";
  EXPECT_FALSE(grid->FindChildByName(L"low9")->IsVisible());
}

TEST_P(GridTest, PressesChecksDoubleClicksAndRightButton) {
  PixelCanvas canvas(420, 320);
  auto grid = Grid(L"img-check=\"check.bmp\"",
                   L"<column width=\"150\"/><column width=\"150\"/>"
                   L"<row check=\"0\"><item title=\"a\"/><item title=\"b\"/></row>"
                   L"<row><item title=\"c\"/></row>");
  PaintGrid(*grid, canvas);
  // The box's centre: 8 pixels in, plus 7 in the custom grid.
  const CPoint box(Per(Which(), 0, 7) + 8, 10);
  grid->HandleMouseMove(0, box);
  // Pressing on the box returns FALSE and reports no press. The release reports the check change
  // with the row in wParam (0) and 1 in lParam, for a row that began at check 0.
  EXPECT_FALSE(grid->HandleLeftButtonDown(0, box));
  EXPECT_TRUE(Events(EVENT_PRESS).empty());
  EXPECT_TRUE(grid->HandleLeftButtonUp(0, box));
  auto checks = Events(EVENT_CHECK_CHANGED);
  ASSERT_EQ(1u, checks.size());
  EXPECT_EQ(0u, checks[0].wParam);
  EXPECT_EQ(1, checks[0].lParam);
  EXPECT_FALSE(grid->HandleLeftDoubleClick(0, box)) << "a double click on a box reports nothing";

  // Row 0 has two cells, while row 1 has only one. A press at x 200 reports cell 1 in row 0 and -1
  // in row 1.
  const CPoint secondCell(200, 20), noCell(200, 70);
  grid->HandleMouseMove(0, secondCell);
  EXPECT_TRUE(grid->HandleLeftButtonDown(0, secondCell));
  grid->HandleMouseMove(0, noCell);
  EXPECT_TRUE(grid->HandleLeftButtonDown(0, noCell));
  auto presses = Events(EVENT_PRESS);
  ASSERT_EQ(2u, presses.size());
  EXPECT_EQ(0u, presses[0].wParam);
  EXPECT_EQ(1, presses[0].lParam);
  EXPECT_EQ(1u, presses[1].wParam);
  EXPECT_EQ(-1, presses[1].lParam) << "row 1 has no second cell";

  // Each button call in this test follows a move to the same point. The double click therefore
  // lands on row 0, cell 1.
  EXPECT_TRUE(grid->HandleLeftDoubleClick(0, secondCell));
  auto doubles = Events(EVENT_DOUBLE_CLICK);
  ASSERT_EQ(1u, doubles.size());
  EXPECT_EQ(1, doubles[0].lParam);

  grid->HandleMouseMove(0, secondCell);
  // Right-button down and up each report once, and the release carries the cell under the pointer
  // (1).
  EXPECT_TRUE(grid->HandleRightButtonDown(0, secondCell));
  EXPECT_TRUE(grid->HandleRightButtonUp(0, secondCell));
  ASSERT_EQ(1u, Events(EVENT_RBUTTON_DOWN).size());
  ASSERT_EQ(1u, Events(EVENT_RBUTTON_UP).size());
  EXPECT_EQ(1, Events(EVENT_RBUTTON_UP)[0].lParam);
}

TEST_P(GridTest, DownRowAndCustomLeftEdgePress) {
  PixelCanvas canvas(420, 320);
  auto grid = Grid(L"down-row=\"1\" img-check=\"check.bmp\"", L"<column/>" + Rows(4, L"check=\"0\"", L"<item title=\"x\"/>"));
  PaintGrid(*grid, canvas);
  // Row 2 of four 50-pixel rows spans 100 to 150, so y 120 falls in it. With down-row set, the
  // press records 2 as the pressed row.
  const CPoint row2(200, 120);
  grid->HandleMouseMove(0, row2);
  EXPECT_TRUE(grid->HandleLeftButtonDown(0, row2));
  EXPECT_EQ(2, grid->GetPressedRow());
  grid->HandleMouseMove(0, CPoint(201, 121));
  EXPECT_TRUE(grid->HandleLeftButtonDown(0, row2)) << "the pressed row reports again";
  ASSERT_EQ(2u, Events(EVENT_PRESS).size());
  EXPECT_EQ(2u, Events(EVENT_PRESS)[1].wParam);

  // 3 pixels in is the box in the plain grid and a row press in the custom one; 8 pixels
  // in is the box in both.
  m_parent.events.clear();
  grid->HandleMouseMove(0, CPoint(3, 10));
  grid->HandleLeftButtonDown(0, CPoint(3, 10));
  grid->HandleLeftButtonUp(0, CPoint(3, 10));
  EXPECT_EQ(Per<size_t>(Which(), 0, 1), Events(EVENT_PRESS).size());
  EXPECT_EQ(Per<size_t>(Which(), 1, 0), Events(EVENT_CHECK_CHANGED).size());
  // Here only a move and a release happen at x 8, with no press, yet both grids report a check
  // change. This gives 2 changes in total for the plain grid and 1 for the custom one.
  grid->HandleMouseMove(0, CPoint(8, 60));
  grid->HandleLeftButtonUp(0, CPoint(8, 60));
  EXPECT_EQ(Per<size_t>(Which(), 2, 1), Events(EVENT_CHECK_CHANGED).size());
}

TEST_P(GridTest, HoverReportsOnlyFromTheCustomGrid) {
  PixelCanvas canvas(420, 320);
  auto empty = Grid(L"", L"<column/>");
  empty->HandleMouseMove(0, CPoint(20, 20));
  EXPECT_TRUE(m_parent.events.empty()) << "no rows, no report";
  auto grid = Grid(L"", L"<column/>" + Rows(2));
  PaintGrid(*grid, canvas);
  // Four moves cover a new row, the same row one pixel over, a second row, and a point past the
  // 408-pixel grid. The custom grid sends three hover reports for them, each with 0 in both
  // parameters.
  for (const CPoint pt : {CPoint(20, 20), CPoint(21, 20), CPoint(20, 70), CPoint(500, 20)}) grid->HandleMouseMove(0, pt);
  auto hovers = Events(EVENT_HOVER);
  ASSERT_EQ(Per<size_t>(Which(), 0, 3), hovers.size());
  for (const auto& e : hovers) {
    EXPECT_EQ(0u, e.wParam);
    EXPECT_EQ(0, e.lParam);
  }
  if (Which() == kVorsel) {
    // The move past the grid leaves no hovered row (-1). Moving back to y 70 hovers row 1.
    auto* custom = static_cast<CDuiGridCtrlVorsel*>(grid.get());
    EXPECT_EQ(-1, custom->GetHoverRow());
    custom->HandleMouseMove(0, CPoint(20, 70));
    EXPECT_EQ(1, custom->GetHoverRow());
    // With two rows, -1 and 2 are out of range. Only the in-range setters are read back.
    custom->SetRowUserData(-1, 5);
    custom->SetRowUserData(2, 5);
    custom->SetRowUserData(1, 5);
    custom->SetRowUserFlag(1, 7);
    custom->SetRowUserValue(0, 9);
    EXPECT_EQ(5, grid->GetRow(1)->userData);
    EXPECT_EQ(7, grid->GetRow(1)->userFlag);
    EXPECT_EQ(9, grid->GetRow(0)->userValue);
  }
}

TEST_P(GridTest, DraggingAColumnEdge) {
  PixelCanvas canvas(420, 320);
  auto grid = Grid(L"modify-column-width=\"1\" header-height=\"30\"",
                   L"<column width=\"100\"/><column width=\"80\"/><column/>" + Rows(2), CRect(0, 0, 408, 300));
  PaintGrid(*grid, canvas);
  // A press at x 100, on column 0's right edge in the header, starts a drag whose state reads 2.
  EXPECT_TRUE(grid->HandleLeftButtonDown(0, CPoint(100, 10)));
  EXPECT_EQ(2, grid->GetDragState());
  grid->HandleMouseMove(MK_LBUTTON, CPoint(120, 10));
  // The width follows the release's x (130), not the last move's (120). Column 1 keeps 80 and
  // shifts to 130 to 210, and the drag column is reset to -1.
  grid->HandleLeftButtonUp(0, CPoint(130, 10));
  EXPECT_EQ(130, grid->GetColumn(0)->width);
  EXPECT_EQ(80, grid->GetColumn(1)->width);
  EXPECT_EQ(CRect(130, 0, 210, 50), CRect(grid->GetColumn(1)->rcHeader));
  EXPECT_EQ(-1, grid->GetDragColumn());
  // The rest column's edge: its width becomes the pointer's distance from its left edge.
  grid->MoveColumnEdge(2, 350);
  EXPECT_EQ(350 - 210, grid->GetColumn(2)->width);
  // Narrower than nothing: unchanged.
  grid->MoveColumnEdge(0, -20);
  EXPECT_EQ(130, grid->GetColumn(0)->width);
  // Column 9 does not exist; the call only has to return.
  grid->MoveColumnEdge(9, 20);
}

TEST_P(GridTest, TruncatedCellsShowTipsFromTheSecondMove) {
  // The grid gets its own recording dialog so that tooltip requests can be read back.
  kittest::RecordingParent dialog(CRect(0, 0, 420, 320), L"dlg");
  PixelCanvas canvas(420, 320);
  std::unique_ptr<CDuiGridCtrlBase> grid;
  if (Which() == kPlain) {
    grid = std::make_unique<CDuiGridCtrl>(m_host, &dialog);
  } else {
    grid = std::make_unique<CDuiGridCtrlVorsel>(m_host, &dialog);
  }
  grid->SetBounds(CRect(0, 0, 408, 300));
  grid->AddColumn(L"", 60, 0, 0xFFFF, 0xFFFF);
  grid->AddColumn(L"", -1, 0, 0xFFFF, 0xFFFF);
  grid->InsertRow(L"", -1, 0, L"", -1, L"", -1, 0);
  const CString longTitle(L"Much too long for sixty pixels");
  grid->SetSubItem(0, 0, longTitle, L"", FALSE, -1, 0, L"");
  grid->SetSubItem(0, 1, L"fits", L"", FALSE, -1, 0, L"");
  // Drawing decides truncation. The long title overflows the 60-pixel column, while "fits" does
  // not in the rest column.
  grid->DrawContent(canvas.dc(), grid->GetBounds());
  ASSERT_TRUE(grid->GetSubItem(0, 0)->titleTruncated);
  ASSERT_FALSE(grid->GetSubItem(0, 1)->titleTruncated);

  grid->HandleMouseMove(0, CPoint(20, 20));
  EXPECT_TRUE(dialog.tooltips.empty()) << "the move that finds the row shows no tip";
  // The first move only finds the row. Of the next two moves, just one tooltip is recorded,
  // carrying the full title and the cell rectangle of 60 by 50.
  grid->HandleMouseMove(0, CPoint(21, 20));
  grid->HandleMouseMove(0, CPoint(22, 20));
  ASSERT_EQ(1u, dialog.tooltips.size());
  EXPECT_EQ(longTitle, dialog.tooltips[0].text);
  EXPECT_EQ(CRect(0, 0, 60, 50), dialog.tooltips[0].rc);
  EXPECT_EQ(0, grid->GetTipItem());
  // A move onto a cell that fits clears the tip item to -1 and records no new tooltip.
  grid->HandleMouseMove(0, CPoint(200, 20));
  EXPECT_EQ(-1, grid->GetTipItem()) << "a cell that fits hides the tip";
  EXPECT_EQ(1u, dialog.tooltips.size());
}

using DeletingParent = liststest::RowDeletingParent<CDuiGridCtrlBase>;

TEST_P(GridTest, HandlersMayDeleteRowsInsideEveryEvent) {
  // This parent deletes rows, or all rows, from inside the grid's own reports once parent.rows
  // points at the grid.
  DeletingParent parent(CRect(0, 0, 420, 320));
  PixelCanvas canvas(420, 320);
  std::unique_ptr<CDuiGridCtrlBase> grid;
  if (Which() == kPlain) {
    grid = std::make_unique<CDuiGridCtrl>(m_host, &parent);
  } else {
    grid = std::make_unique<CDuiGridCtrlVorsel>(m_host, &parent);
  }
  grid->ApplyAttribute(L"img-check", L"check.bmp", TRUE);
  grid->SetBounds(CRect(0, 0, 408, 300));
  grid->AddColumn(L"a", 150, 0, 0xFFFF, 0xFFFF);
  grid->AddColumn(L"b", -1, 0, 0xFFFF, 0xFFFF);
  parent.rows = grid.get();
  // Each of 30 rounds refills the grid to six rows, each with a title, a link and a cell control.
  // Every fifth round turns down-row on, and the grid is redrawn after its image cache is marked
  // stale, so the new rows are laid out before the pointer calls.
  for (int round = 0; round < 30; ++round) {
    while (grid->GetRowCount() < 6) {
      const int row = grid->InsertRow(L"", -1, 0, L"", -1, L"", round % 2, 0);
      grid->SetSubItem(row, 0, L"t", L"", FALSE, -1, 0, L"");
      grid->SetSubItemLink(row, 1, L"go", L"", -1, 0, L"");
      grid->AddSubItemControl(row, 1, new CControlBase(m_host, grid.get()));
    }
    if (round % 5 == 0) grid->ApplyAttribute(L"down-row", L"1", FALSE);
    canvas.Fill(kBackground);
    grid->SetImageCurrent(FALSE);
    grid->DrawContent(canvas.dc(), grid->GetBounds());
    // The points hit row 1's box area, row 1's link cell, row 3 and row 0. Each runs the full
    // sequence of button handlers, so rows can vanish between calls on the same point.
    for (const CPoint pt : {CPoint(8, 60), CPoint(200, 60), CPoint(200, 160), CPoint(10, 10)}) {
      grid->HandleMouseMove(0, pt);
      grid->HandleLeftButtonDown(0, pt);
      grid->HandleLeftButtonUp(0, pt);
      grid->HandleLeftDoubleClick(0, pt);
      grid->HandleRightButtonDown(0, pt);
      grid->HandleRightButtonUp(0, pt);
    }
  }
  // More than 30 deletions shows the handlers kept reporting after rows were removed beneath them.
  EXPECT_GT(parent.count, 30);
}

}  // namespace
