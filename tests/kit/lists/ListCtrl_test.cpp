// The list control without a window: attributes, rows from XML and the row interface, the
// layout and scroll tables, the painted pixels and the mouse handlers' reports.
#include <gtest/gtest.h>

#include <functional>

#include "kit/ControlEvent.h"
#include "kit/PictureBudget.h"
#include "kit/DuiScrollVertical.h"
#include "kit/controls/Area.h"
#include "kit/lists/DuiListCtrl.h"
#include "tests/kit/lists/ListFixture.h"

namespace {

using liststest::kBackground;
using liststest::kCheckColors;
using liststest::Veiled;
using testsupport::Near;
using testsupport::PixelCanvas;

class ListTest : public liststest::RowControlTest {
 protected:
  // Loads a listctrl element from its attributes and row markup; the default rectangle is 208 by
  // 200.
  std::unique_ptr<CDuiListCtrl> List(const std::wstring& attributes, const std::wstring& rows,
                                     CRect rc = CRect(0, 0, 208, 200)) {
    return Load<CDuiListCtrl>(L"<listctrl " + attributes + L">" + rows + L"</listctrl>", rc);
  }
  // Builds n rows titled r0, r1 and so on, each carrying the same extra attributes.
  static std::wstring Rows(int n, const std::wstring& attributes = L"") {
    std::wstring text;
    for (int i = 0; i < n; ++i) text += L"<row title=\"r" + std::to_wstring(i) + L"\" " + attributes + L"/>";
    return text;
  }
};

TEST_F(ListTest, AttributesAnswerAsTheListDefinesThem) {
  // One attribute applied to a fresh list: its value, the loading flag, the expected result and a
  // check on the list afterwards.
  struct Case {
    LPCWSTR name;
    LPCWSTR value;
    BOOL loading;
    HRESULT result;
    std::function<bool(const CDuiListCtrl&)> holds;
  };
  // Results: 1 where the list handles the value, 0 for the skin and font names applied when not
  // loading, and E_FAIL for unknown names, empty values and files or skins that do not resolve.
  // Colours gain an opaque alpha from three components (FF0000 becomes 0xFFFF0000), and four
  // components put alpha first (128,1,2,3 becomes 0x80010203).
  const Case cases[] = {
      {L"crtext", L"FF0000", FALSE, 1, [](auto& l) { return l.GetTextColor() == 0xFFFF0000; }},
      {L"crhover", L"0,255,0", FALSE, 1, [](auto& l) { return l.GetHoverColor() == 0xFF00FF00; }},
      {L"crrowhover", L"128,1,2,3", TRUE, 1, [](auto& l) { return l.GetRowHoverColor() == 0x80010203; }},
      {L"crsep", L"nonsense", TRUE, 1, [](auto&) { return true; }},
      {L"row-height", L"32", FALSE, 1, [](auto& l) { return l.GetRowHeight() == 32; }},
      {L"bk-transparent", L"70", FALSE, 1, [](auto& l) { return l.GetBkTransparent() == 70; }},
      // The list's flags are numbers only.
      {L"wrap", L"1", FALSE, 1, [](auto& l) { return l.IsWrap() == 1; }},
      {L"wrap", L"true", FALSE, 1, [](auto& l) { return l.IsWrap() == 0; }},
      {L"down-row", L"2", FALSE, 1, [](auto& l) { return l.KeepsPressedRow() == 2; }},
      {L"row-tip", L"0", FALSE, 1, [](auto& l) { return !l.HasRowTips(); }},
      {L"img-check", L"check.bmp", TRUE, 1, [](auto& l) { return l.GetCheckImage().width == 16; }},
      {L"img-check", L"skin:checks", FALSE, 0, [](auto& l) { return l.GetCheckImage().height == 16; }},
      {L"img-check", L"", TRUE, E_FAIL, [](auto& l) { return l.GetCheckImage().image == nullptr; }},
      {L"img-sep", L"missing.bmp", TRUE, E_FAIL, [](auto& l) { return l.GetSeparatorImage().image == nullptr; }},
      {L"img-sep", L"skin:unknown", TRUE, E_FAIL, [](auto&) { return true; }},
      {L"font-title", L"heading", TRUE, 1, [](auto& l) { return l.GetTitleFontSize() == 18 && l.GetTitleFontStyle() == 1; }},
      {L"font-title", L"heading", FALSE, 0, [](auto&) { return true; }},
      {L"font-title", L"nosuch", TRUE, E_FAIL, [](auto& l) { return l.GetTitleFontSize() == 12; }},
      {L"font-title", L"", TRUE, E_FAIL, [](auto&) { return true; }},
      {L"no-such-attribute", L"1", TRUE, E_FAIL, [](auto&) { return true; }},
      // The panel answers first.
      {L"scroll-width", L"12", TRUE, 1, [](auto& l) { return l.GetScrollWidth() == 12; }},
  };
  for (const Case& c : cases) {
    // A new list for each case keeps one attribute's effect out of the next check.
    CDuiListCtrl list(nullptr, &m_parent);
    EXPECT_EQ(c.result, list.ApplyAttribute(c.name, c.value, c.loading)) << kittest::Narrow(c.name) << "=" << kittest::Narrow(c.value);
    EXPECT_TRUE(c.holds(list)) << kittest::Narrow(c.name) << "=" << kittest::Narrow(c.value);
  }
}

TEST_F(ListTest, TagsAndDefaults) {
  CDuiListCtrl list(nullptr, &m_parent);
  // Tag matching is case-sensitive: the list answers to its own tag and to its base tag "div", but
  // not to "ListCtrl".
  EXPECT_TRUE(list.MatchesTag(L"listctrl"));
  EXPECT_TRUE(list.MatchesTag(L"div"));
  EXPECT_FALSE(list.MatchesTag(L"ListCtrl"));
  EXPECT_STREQ(L"div", list.GetBaseTag());
  // Defaults: no hovered row, a row hover colour with zero alpha, and double clicks taken.
  EXPECT_EQ(-1, list.GetHoverRow());
  EXPECT_EQ(0xE1404040, list.GetTextColor());
  EXPECT_EQ(0x00808080u, list.GetRowHoverColor());
  EXPECT_TRUE(list.TakesDoubleClicks());
  // Bars 1 and 2, then the colour area 3.
  ASSERT_EQ(3u, list.GetChildren().size());
  EXPECT_EQ(3u, list.GetChildren()[2]->GetObjectId());
  EXPECT_EQ(3u, list.GetArea()->GetObjectId());
  // The system builds a list for the exact tag and nothing for the tag in another case.
  std::unique_ptr<CControlBase> built(m_system->CreateControlForTag(L"listctrl", m_host, &m_parent));
  EXPECT_NE(nullptr, dynamic_cast<CDuiListCtrl*>(built.get()));
  EXPECT_EQ(nullptr, m_system->CreateControlForTag(L"ListCtrl", m_host, &m_parent));
}

TEST_F(ListTest, RowsReadFromXml) {
  // The string value "who" replaces "[who]" in row 1's title.
  m_system->SetStringValue(L"who", L"World");
  auto list = List(L"img-count=\"2\" image=\"strip.bmp\"",
                   L"<row/>"
                   L"<row id=\"a\" title=\"[who]\" content=\"c\" time=\"t\" check=\"0\" image=\"1\" right-img=\"row.bmp\""
                   L" crtext=\"255,0,0\" link1=\"L1\" linkaction1=\"link:x\" link2=\"L2\" linkaction2=\"dlg:y\"/>"
                   L"<row check=\"1\" image=\"skin:face\" right-img=\"missing.png\" crtext=\"0,0,0,0\"/>");
  ASSERT_EQ(3, list->GetRowCount());
  const ListEntry* empty = list->GetRow(0);
  // A row with no attributes gets -1 for check and both image indexes, no picture, no colour and
  // an empty title.
  EXPECT_EQ(-1, empty->check);
  EXPECT_EQ(-1, empty->imageIndex);
  EXPECT_EQ(-1, empty->rightImageIndex);
  EXPECT_EQ(nullptr, empty->image);
  EXPECT_FALSE(empty->hasColor);
  EXPECT_STREQ(L"", empty->title);

  const ListEntry* full = list->GetRow(1);
  EXPECT_STREQ(L"World", full->title);
  EXPECT_STREQ(L"a", full->id);
  EXPECT_EQ(0, full->check);
  // image="1" picks frame 1 of the control's two-frame strip, and right-img names a file, so the
  // right index stays -1 while a picture loads.
  EXPECT_EQ(1, full->imageIndex);
  EXPECT_EQ(10, full->imageWidth) << "a frame of the control's strip";
  EXPECT_EQ(-1, full->rightImageIndex);
  ASSERT_NE(nullptr, full->rightImage);
  EXPECT_EQ(20, full->rightImageWidth);
  EXPECT_TRUE(full->hasColor);
  EXPECT_EQ(0xFFFF0000, full->color);
  EXPECT_STREQ(L"dlg:y", full->link2Action);

  const ListEntry* skin = list->GetRow(2);
  // A skin name loads a picture, a file that fails leaves none, and an all-zero colour does not
  // count as a row colour.
  EXPECT_EQ(1, skin->check);
  ASSERT_NE(nullptr, skin->image);
  EXPECT_EQ(20, skin->imageHeight);
  EXPECT_EQ(nullptr, skin->rightImage) << "a file that does not load leaves no image";
  EXPECT_FALSE(skin->hasColor);
  // Row 1 has content, so the list is not single-line.
  EXPECT_FALSE(list->IsSingleLine());
}

// A file beside the program is read and decoded again for each picture of a row when rows
// do not share: a thousand rows held a thousand copies.
TEST_F(ListTest, RowsNamingOnePictureHoldOneDecodedCopy) {
  // The pixels held before the load; row.bmp and skin:face below resolve to the same picture, and
  // 1000 rows should add one 20 by 20 copy.
  const uint64_t before = kit::HeldPicturePixels();
  auto list = List(L"", Rows(1000, L"image=\"row.bmp\" right-img=\"skin:face\""));
  ASSERT_EQ(1000, list->GetRowCount());
  ASSERT_NE(nullptr, list->GetRow(0)->image);
  for (int i = 0; i < list->GetRowCount(); ++i) {
    // Every row's picture and right picture share row 0's pointer.
    ASSERT_EQ(list->GetRow(0)->image, list->GetRow(i)->image) << "row " << i;
    ASSERT_EQ(list->GetRow(0)->image, list->GetRow(i)->rightImage) << "row " << i;
  }
  EXPECT_EQ(before + 20 * 20, kit::HeldPicturePixels());
  // A row inserted later loads its picture on its own.
  list->InsertRow(-1, L"", L"late", L"", L"", -1, 0, L"row.bmp", -1, L"", L"", L"", L"", L"", -1);
  // A row inserted after the load does not share the loaded copy, yet gets the same 20-pixel
  // width.
  EXPECT_NE(list->GetRow(0)->image, list->GetRow(1000)->image);
  EXPECT_EQ(20, list->GetRow(1000)->imageWidth);
}

TEST_F(ListTest, RowInterfaceIndexesAndLineMode) {
  auto list = List(L"", Rows(3));
  // Index 5 is past the end of three rows, so the row is appended and gets index 3; index 0 puts
  // the new row first.
  EXPECT_EQ(3, list->InsertRow(5, L"end", -1, 0, -1, L"", L"", L"", L""));
  EXPECT_EQ(0, list->InsertRow(0, L"first", 1, 0, -1, L"", L"", L"", L""));
  EXPECT_STREQ(L"r0", list->GetRow(1)->title);
  // The old first row moves to index 1 and is laid out at y 50..100, 200 wide, since the bar takes
  // the last 8 of 208 pixels.
  EXPECT_EQ(CRect(0, 50, 200, 100), CRect(list->GetRow(1)->rcRow));
  EXPECT_EQ(nullptr, list->GetRow(-1));
  EXPECT_EQ(nullptr, list->GetRow(5));
  EXPECT_EQ(-1, list->GetRowCheck(5));
  // Out-of-range indexes are refused: GetRow gives null, GetRowCheck gives -1, SetRowCheck does
  // nothing and DeleteRow returns false.
  list->SetRowCheck(9, 1);  // ignored
  list->SetRowColor(0, 0xFF123456);
  EXPECT_TRUE(list->GetRow(0)->hasColor);
  EXPECT_FALSE(list->DeleteRow(5));
  EXPECT_FALSE(list->DeleteRow(-1));

  // Rows without content keep the list single-line; one row with content turns that off, and
  // deleting it or clearing the list does not turn it back on.
  EXPECT_TRUE(list->IsSingleLine());
  list->InsertRow(-1, L"", L"t", L"content", L"", -1, 0, L"", -1, L"", L"", L"", L"", L"", -1);
  EXPECT_FALSE(list->IsSingleLine());
  EXPECT_TRUE(list->DeleteRow(list->GetRowCount() - 1));
  list->ClearRows();
  EXPECT_FALSE(list->IsSingleLine()) << "stays two-line";
}

// An insertion lays out only the rows it moves, yet leaves every rectangle and the bar as
// laying all rows out again would: rows stacked from 0, no check box or link rectangle
// left from an earlier paint, the range the rows' height.
TEST_F(ListTest, InsertedRowsLeaveTheRectanglesOfAFullLayout) {
  PixelCanvas canvas(208, 200);
  const struct {
    int index;
    int at;
  } cases[] = {{-1, 20}, {99, 20}, {0, 0}, {10, 10}, {19, 19}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    auto list = List(L"img-check=\"check.bmp\"", Rows(20, L"check=\"1\" link1=\"Open\" link2=\"More\""));
    // Painting at the top, middle and bottom of the bar lays out every row's check box and link
    // rectangles before the insert.
    for (int position : {0, 500, 1000}) {
      list->GetVerticalBar()->SetPosition(position);
      Paint(*list, canvas);
    }
    ASSERT_FALSE(CRect(list->GetRow(9)->rcCheck).IsRectEmpty()) << "painted rows hold their parts";
    ASSERT_FALSE(CRect(list->GetRow(19)->rcLink1).IsRectEmpty());
    EXPECT_EQ(c.at, list->InsertRow(c.index, L"new", 1, 0, -1, L"Open", L"", L"", L""));
    ASSERT_EQ(21, list->GetRowCount());
    EXPECT_STREQ(L"new", list->GetRow(c.at)->title);
    for (int i = 0; i < 21; ++i) {
      const ListEntry& row = *list->GetRow(i);
      // Rows are stacked 50 high from 0 with no gap, each 200 wide.
      EXPECT_EQ(CRect(0, 50 * i, 200, 50 * (i + 1)), CRect(row.rcRow)) << i;
      EXPECT_TRUE(CRect(row.rcCheck).IsRectEmpty() && CRect(row.rcLink1).IsRectEmpty() &&
                  CRect(row.rcLink2).IsRectEmpty())
          << i;
    }
    // The range is the height of all 21 rows, and 1050 exceeds the 200-pixel view, so the bar
    // shows.
    EXPECT_EQ(21 * 50, list->GetVerticalBar()->GetRange());
    EXPECT_TRUE(list->GetVerticalBar()->IsVisible());
  }
}

TEST_F(ListTest, ScrollBarShowsExactlyWhenRowsOverflow) {
  const struct {
    int rows;
    int height;
    bool shown;
  } cases[] = {{10, 500, false}, {11, 500, true}, {3, 300, false}, {5, 200, true}};
  for (const auto& c : cases) {
    auto list = List(L"", Rows(c.rows), CRect(0, 0, 208, c.height));
    CDuiScrollVertical* bar = list->GetVerticalBar();
    EXPECT_EQ(c.shown, bar->IsVisible() != FALSE) << c.rows << " rows in " << c.height;
    EXPECT_EQ(c.rows * 50, bar->GetRange());
    // The bar's 8-pixel strip and the area left of it keep their bounds whether or not the bar
    // shows.
    EXPECT_EQ(CRect(200, 0, 208, c.height), bar->GetBounds());
    EXPECT_EQ(CRect(0, 0, 200, c.height), list->GetArea()->GetBounds());
  }
}

TEST_F(ListTest, ClearingKeepsTheBarsRangeAndPositionUntilTheNextInsert) {
  auto list = List(L"", Rows(20));
  list->GetVerticalBar()->SetPosition(600);
  list->ClearRows();
  // Clearing hides the bar but leaves its range (1000) and position (600); the next insert sets
  // the range to the one row's 50 pixels.
  EXPECT_FALSE(list->GetVerticalBar()->IsVisible());
  EXPECT_EQ(1000, list->GetVerticalBar()->GetRange());
  EXPECT_EQ(600, list->GetVerticalBar()->GetPosition());
  list->InsertRow(-1, L"x", -1, 0, -1, L"", L"", L"", L"");
  EXPECT_EQ(50, list->GetVerticalBar()->GetRange());
  EXPECT_FALSE(list->GetVerticalBar()->IsVisible());
}

TEST_F(ListTest, PaintDerivesVisibleRowsFromTheBar) {
  PixelCanvas canvas(208, 300);
  {
    auto list = List(L"", Rows(20), CRect(0, 0, 208, 200));
    // At full position the offset is the range minus the view, 1000 - 200 = 800: the first row is
    // 800 / 50 = 16, and the last is capped at row 19.
    list->GetVerticalBar()->SetPosition(list->GetVerticalBar()->GetRange());
    Paint(*list, canvas);
    EXPECT_EQ(800, list->GetScrollOffset());
    EXPECT_EQ(16, list->GetFirstVisibleRow());
    EXPECT_EQ(19, list->GetLastVisibleRow());
    // Half way: offset 400, rows 8 to 12.
    list->GetVerticalBar()->SetPosition(500);
    Paint(*list, canvas);
    // Position 500 of range 1000 maps onto the 800 scrollable pixels as 400; rows 8 to 12 show,
    // since (400 + 200) / 50 = 12 counts the row whose top touches the bottom edge.
    EXPECT_EQ(400, list->GetScrollOffset());
    EXPECT_EQ(8, list->GetFirstVisibleRow());
    EXPECT_EQ(12, list->GetLastVisibleRow());
  }
  {
    auto list = List(L"", Rows(3), CRect(0, 0, 208, 300));
    Paint(*list, canvas);
    EXPECT_EQ(0, list->GetFirstVisibleRow());
    EXPECT_EQ(2, list->GetLastVisibleRow());
    // Three rows in 300 pixels do not overflow, so a scroll is refused.
    EXPECT_FALSE(list->HandleScroll(TRUE, 1, CPoint(10, 10)));
    // A position the rows cannot use goes back to 0 at the next paint.
    list->SetScrollPosition(40);
    Paint(*list, canvas);
    EXPECT_EQ(0, list->GetVerticalBar()->GetPosition());
  }
  {
    auto list = List(L"", Rows(20), CRect(0, 0, 208, 200));
    // One step down moves the bar to 10; stepping up twice returns TRUE both times while the
    // position stops at 0.
    EXPECT_TRUE(list->HandleScroll(TRUE, 1, CPoint(10, 10)));
    EXPECT_EQ(10, list->GetVerticalBar()->GetPosition());
    EXPECT_TRUE(list->HandleScroll(TRUE, 0, CPoint(10, 10)));
    EXPECT_TRUE(list->HandleScroll(TRUE, 0, CPoint(10, 10)));
    EXPECT_EQ(0, list->GetVerticalBar()->GetPosition());
  }
}

// Every row shows whole after EnsureRowVisible and one paint, whatever the sizes.
TEST_F(ListTest, EnsureRowVisibleShowsTheWholeRowAfterOnePaint) {
  PixelCanvas canvas(208, 400);
  const struct {
    int rows;
    int height;
    int view;
  } cases[] = {{20, 50, 200}, {7, 33, 100}, {50, 17, 333}, {3, 50, 300}, {40, 24, 25}, {13, 61, 397}};
  for (const auto& c : cases) {
    auto list = List(L"row-height=\"" + std::to_wstring(c.height) + L"\"", Rows(c.rows), CRect(0, 0, 208, c.view));
    Paint(*list, canvas);
    for (int order = 0; order < 2; ++order) {
      for (int k = 0; k < c.rows; ++k) {
        const int row = order == 0 ? k : c.rows - 1 - k;
        ASSERT_TRUE(list->EnsureRowVisible(row));
        Paint(*list, canvas);
        const int offset = list->GetScrollOffset();
        // The whole row must lie inside the view: its top at or below the offset and its bottom at
        // or above the offset plus the view.
        EXPECT_LE(offset, row * c.height) << c.rows << "x" << c.height << " in " << c.view << ", row " << row;
        EXPECT_GE(offset + c.view, (row + 1) * c.height) << c.rows << "x" << c.height << " in " << c.view << ", row " << row;
        EXPECT_GE(list->GetVerticalBar()->GetPosition(), 0);
        EXPECT_LE(list->GetVerticalBar()->GetPosition(), list->GetVerticalBar()->GetRange());
      }
    }
  }
  // A row in view does not move the list; the last row of 20 shows rows 16 to 19.
  auto list = List(L"", Rows(20), CRect(0, 0, 208, 200));
  Paint(*list, canvas);
  // Row 2 is already in view at offset 0, so the bar stays put.
  list->EnsureRowVisible(2);
  EXPECT_EQ(0, list->GetVerticalBar()->GetPosition());
  list->EnsureRowVisible(19);
  Paint(*list, canvas);
  EXPECT_EQ(16, list->GetFirstVisibleRow());
  // A negative row leaves the list at its top.
  list->EnsureRowVisible(-4);
  Paint(*list, canvas);
  EXPECT_EQ(0, list->GetScrollOffset());
}

TEST_F(ListTest, UnusableRowHeightsPaintAsOnePixelRows) {
  PixelCanvas canvas(208, 200);
  // A zero, negative or unreadable row height becomes one pixel: 300 rows give a range of 300.
  for (LPCWSTR value : {L"0", L"-5", L"abc"}) {
    auto list = List(std::wstring(L"row-height=\"") + value + L"\"", Rows(300), CRect(0, 0, 208, 200));
    EXPECT_EQ(300, list->GetVerticalBar()->GetRange()) << kittest::Narrow(value);
    Paint(*list, canvas);
    EXPECT_GE(list->GetImageCacheSize().cy, 200);
    // With 1-pixel rows in a 200-pixel view, rows 0 to 199 fill it and row 200 sits on the bottom
    // edge.
    EXPECT_EQ(200, list->GetLastVisibleRow()) << "the row cut by the bottom edge counts";
  }
}

TEST_F(ListTest, PaintsVeilChecksImagesAndSeparators) {
  PixelCanvas canvas(208, 260);
  auto list = List(L"img-check=\"check.bmp\" crsep=\"0000FF\" img-count=\"2\" image=\"strip.bmp\"",
                   L"<row check=\"1\"/><row check=\"0\" image=\"row.bmp\"/><row check=\"7\" image=\"1\" right-img=\"0\"/>"
                   L"<row image=\"tall.bmp\"/>",
                   CRect(0, 0, 208, 260));
  Paint(*list, canvas);
  // Check frames: 2 for checked, 0 otherwise (7 draws unchecked); 3 pixels below the top.
  EXPECT_TRUE(Near(canvas.At(8, 3 + 8), kCheckColors[2], 3));
  EXPECT_TRUE(Near(canvas.At(8, 50 + 3 + 8), kCheckColors[0], 3));
  EXPECT_TRUE(Near(canvas.At(8, 100 + 3 + 8), kCheckColors[0], 3));
  // Row 1's box spans x 0..16 and y 53..69: 16 square, 3 below the row's top.
  EXPECT_EQ(CRect(0, 53, 16, 69), CRect(list->GetRow(1)->rcCheck));
  // The row's own picture after the box, a strip frame at each end.
  EXPECT_TRUE(Near(canvas.At(19 + 10, 50 + 3 + 10), liststest::kRowImageColor, 3));
  EXPECT_TRUE(Near(canvas.At(19 + 5, 100 + 3 + 5), liststest::kStripColors[1], 3));
  // The right picture is a 10-pixel strip frame ending one pixel short of the area's right edge at
  // 200: x 189..198.
  EXPECT_TRUE(Near(canvas.At(200 - 10 - 1 + 5, 100 + 3 + 5), liststest::kStripColors[0], 3));
  // A picture taller than half the row is centred: (50 - 40) / 2 + 1.
  EXPECT_TRUE(Near(canvas.At(3, 150 + 6), liststest::kTallImageColor, 3));
  EXPECT_FALSE(Near(canvas.At(3, 150 + 5), liststest::kTallImageColor, 3));
  // The separator on the first line below each row, W - 2 long.
  EXPECT_TRUE(Near(canvas.At(100, 50), RGB(0, 0, 255), 3));
  EXPECT_TRUE(Near(canvas.At(197, 100), RGB(0, 0, 255), 3));
  EXPECT_FALSE(Near(canvas.At(198, 100), RGB(0, 0, 255), 3));
  // The veil, between the rows' parts and below the last row.
  EXPECT_TRUE(Near(canvas.At(120, 25), Veiled(kBackground, 30), 2));
  EXPECT_TRUE(Near(canvas.At(120, 250), Veiled(kBackground, 30), 2));
  // The strip under the bar is not the list's.
  EXPECT_EQ(kBackground, canvas.At(204, 25));

  // Under the mouse: frame 4 for the checked row, 1 for an unchecked one.
  EXPECT_TRUE(list->HandleMouseMove(0, CPoint(150, 20)));
  Paint(*list, canvas);
  EXPECT_TRUE(Near(canvas.At(8, 11), kCheckColors[4], 3));
  list->HandleMouseMove(0, CPoint(150, 70));
  Paint(*list, canvas);
  EXPECT_TRUE(Near(canvas.At(8, 61), kCheckColors[1], 3));
  EXPECT_TRUE(Near(canvas.At(8, 11), kCheckColors[2], 3));
}

TEST_F(ListTest, HoverBandAndMiddleAlignment) {
  PixelCanvas canvas(208, 200);
  {
    auto list = List(L"", Rows(3), CRect(0, 0, 208, 200));
    list->HandleMouseMove(0, CPoint(100, 60));
    Paint(*list, canvas);
    // The default row hover colour has zero alpha, so the hovered row looks like the unhovered
    // veil.
    EXPECT_TRUE(Near(canvas.At(150, 60), Veiled(kBackground, 30), 2)) << "the default band has no alpha";
  }
  {
    auto list = List(L"crrowhover=\"00FF00\" valign=\"middle\"", L"<row image=\"row.bmp\"/><row/>", CRect(0, 0, 208, 200));
    list->HandleMouseMove(0, CPoint(100, 60));
    Paint(*list, canvas);
    // An opaque green hover colour fills row 1 while row 0 keeps the veil.
    EXPECT_TRUE(Near(canvas.At(150, 60), RGB(0, 255, 0), 2));
    EXPECT_TRUE(Near(canvas.At(150, 20), Veiled(kBackground, 30), 2));
    // (50 - 20) / 2 + 1 = 16 rather than 3.
    EXPECT_TRUE(Near(canvas.At(10, 16), liststest::kRowImageColor, 3));
    EXPECT_FALSE(Near(canvas.At(10, 15), liststest::kRowImageColor, 3));
  }
}

// A title wider than its box shows as the row's tooltip once per row and scroll offset.
TEST_F(ListTest, TruncatedTitlesShowAsRowTips) {
  // A recording parent captures the tooltips and hides the list asks for.
  kittest::RecordingParent dialog(CRect(0, 0, 400, 400), L"dlg");
  PixelCanvas canvas(208, 200);
  CDuiListCtrl list(m_host, &dialog);
  list.SetBounds(CRect(0, 0, 208, 200));
  const CString longTitle(L"A title far too long to fit into the narrow box of this list at all");
  list.InsertRow(-1, longTitle, -1, 0, -1, L"", L"", L"", L"");
  list.InsertRow(-1, L"Short", -1, 0, -1, L"", L"", L"", L"");
  // Drawing measures each title and marks the one that does not fit.
  list.DrawContent(canvas.dc(), list.GetBounds());
  ASSERT_TRUE(list.GetRow(0)->titleTruncated);
  ASSERT_FALSE(list.GetRow(1)->titleTruncated);

  // The first move into a row only finds it; later moves within the same row show the tip once.
  list.HandleMouseMove(0, CPoint(50, 20));  // finds the row
  EXPECT_TRUE(dialog.tooltips.empty());
  list.HandleMouseMove(0, CPoint(51, 20));
  list.HandleMouseMove(0, CPoint(52, 21));
  ASSERT_EQ(1u, dialog.tooltips.size());
  EXPECT_EQ(longTitle, dialog.tooltips[0].text);
  // The tip covers the row's rectangle in the area and is given the list's full width.
  EXPECT_EQ(CRect(0, 0, 200, 50), dialog.tooltips[0].rc);
  EXPECT_EQ(208, dialog.tooltips[0].width) << "as wide as the list";
  EXPECT_EQ(0, list.GetTipRow());

  // A row that fits hides the tip; "row-tip" 0 shows none.
  list.HandleMouseMove(0, CPoint(50, 70));
  list.HandleMouseMove(0, CPoint(51, 70));
  // Moving into a row whose title fits hides the tip once and clears the tip row.
  EXPECT_EQ(1, dialog.tooltipHides);
  EXPECT_EQ(-1, list.GetTipRow());
  list.ApplyAttribute(L"row-tip", L"0", FALSE);
  list.HandleMouseMove(0, CPoint(50, 20));
  list.HandleMouseMove(0, CPoint(51, 20));
  // With row-tip 0, returning to the long row asks for no further tip.
  EXPECT_EQ(1u, dialog.tooltips.size());
}

// A row title many times wider than its row shows what GDI+ shows of the whole title
// however it is aligned: the same as a title that is the start of it and overflows the
// row by far less (which is drawn whole).
TEST_F(ListTest, LongTitlesShowWhatTheWholeTitleShowsUnderEveryAlignment) {
  std::wstring words;
  // The title grows to at least 20000 characters; the first 300 are already too wide for the row.
  for (int i = 1; words.size() < 20000; ++i) words += L"w" + std::to_wstring(i) + L" ";
  PixelCanvas whole(208, 200), cut(208, 200), untitled(208, 200);
  for (const wchar_t* align : {L"left", L"center", L"right"}) {
    for (const wchar_t* valign : {L"top", L"middle"}) {
      SCOPED_TRACE(kittest::Narrow(align) + " " + kittest::Narrow(valign));
      const std::wstring attributes = std::wstring(L"align=\"") + align + L"\" valign=\"" + valign + L"\"";
      auto overflowing = List(attributes, L"<row title=\"" + words.substr(0, 300) + L"\"/>");
      auto longer = List(attributes, L"<row title=\"" + words + L"\"/>");
      auto empty = List(attributes, L"<row title=\"\"/>");
      Paint(*overflowing, whole);
      Paint(*longer, cut);
      Paint(*empty, untitled);
      int differing = 0, inked = 0;
      // Only row 0's area (200 by 50) is compared: the full title must paint exactly as its first
      // 300 characters do, and the 300-character title must differ from an untitled row in more
      // than 50 pixels.
      for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 200; ++x) {
          differing += cut.At(x, y) != whole.At(x, y) ? 1 : 0;
          inked += whole.At(x, y) != untitled.At(x, y) ? 1 : 0;
        }
      }
      EXPECT_GT(inked, 50) << "the title shows";
      EXPECT_EQ(0, differing);
    }
  }
}

// Keeps the parent's reported events with the given code, in the order they came.
std::vector<kittest::ReportedEvent> Events(const kittest::RecordingParent& parent, UINT event) {
  std::vector<kittest::ReportedEvent> found;
  for (const auto& e : parent.events) {
    if (e.event == event) found.push_back(e);
  }
  return found;
}

TEST_F(ListTest, CheckBoxesToggleOnReleaseAndPressesReportRows) {
  PixelCanvas canvas(208, 200);
  auto list = List(L"img-check=\"check.bmp\"", L"<row check=\"1\"/><row check=\"7\"/><row/>");
  Paint(*list, canvas);
  const CPoint box0(8, 10), box1(8, 60), beside(120, 60);
  list->HandleMouseMove(0, box0);
  // A press on a check box returns FALSE and reports nothing; only the release toggles and
  // reports.
  EXPECT_FALSE(list->HandleLeftButtonDown(0, box0));
  EXPECT_TRUE(m_parent.events.empty()) << "a press on the box reports nothing";
  EXPECT_TRUE(list->HandleLeftButtonUp(0, box0));
  ASSERT_EQ(1u, m_parent.events.size());
  EXPECT_EQ(EVENT_CHECK_CHANGED, m_parent.events[0].event);
  // wParam is the row, lParam its new state (1 toggled to 0), and id the list's object id.
  EXPECT_EQ(0u, m_parent.events[0].wParam);
  EXPECT_EQ(0, m_parent.events[0].lParam);
  EXPECT_EQ(list->GetObjectId(), m_parent.events[0].id);

  list->HandleMouseMove(0, box1);
  list->HandleLeftButtonUp(0, box1);
  // Any state other than 1 counts as unchecked, so 7 toggles to 1.
  EXPECT_EQ(1, list->GetRowCheck(1)) << "7 toggles to 1";

  m_parent.events.clear();
  list->HandleMouseMove(0, beside);
  EXPECT_TRUE(list->HandleLeftButtonDown(0, beside));
  ASSERT_EQ(1u, m_parent.events.size());
  EXPECT_EQ(EVENT_PRESS, m_parent.events[0].event);
  // A press beside the box reports the row with link -1, and the release there returns FALSE.
  EXPECT_EQ(1u, m_parent.events[0].wParam);
  EXPECT_EQ(-1, m_parent.events[0].lParam);
  EXPECT_FALSE(list->HandleLeftButtonUp(0, beside));

  // A double click on a box still reports the row, with -1.
  m_parent.events.clear();
  EXPECT_TRUE(list->HandleLeftDoubleClick(0, box0));
  ASSERT_EQ(1u, m_parent.events.size());
  EXPECT_EQ(EVENT_DOUBLE_CLICK, m_parent.events[0].event);
  EXPECT_EQ(0u, m_parent.events[0].wParam);
  EXPECT_EQ(-1, m_parent.events[0].lParam);
  // y 190 lies below the last of three rows (they end at 150), so the double click hits no row and
  // reports nothing.
  EXPECT_FALSE(list->HandleLeftDoubleClick(0, CPoint(100, 190)));
}

TEST_F(ListTest, DownRowKeepsThePressedRowAndReportsItAgain) {
  PixelCanvas canvas(208, 200);
  auto list = List(L"down-row=\"1\"", Rows(4));
  Paint(*list, canvas);
  const CPoint row2(100, 120);
  list->HandleMouseMove(0, row2);
  EXPECT_EQ(2, list->GetHoverRow());
  // With down-row set, the press makes row 2 the pressed row and clears the hover.
  EXPECT_TRUE(list->HandleLeftButtonDown(0, row2));
  EXPECT_EQ(2, list->GetPressedRow());
  EXPECT_EQ(-1, list->GetHoverRow());
  const size_t redraws = m_parent.redraws.size();
  list->HandleMouseMove(0, CPoint(101, 121));
  // The pressed row is never taken as hovered while the mouse stays on it.
  EXPECT_EQ(-1, list->GetHoverRow()) << "the pressed row is not hovered";
  // Pressing the pressed row again reports it again but asks for no redraw.
  EXPECT_TRUE(list->HandleLeftButtonDown(0, row2));
  EXPECT_EQ(redraws, m_parent.redraws.size()) << "no repaint for the second press";
  auto presses = Events(m_parent, EVENT_PRESS);
  ASSERT_EQ(2u, presses.size());
  EXPECT_EQ(2u, presses[1].wParam);
  // Leaving the list clears the hovered row.
  list->HandleMouseMove(0, CPoint(100, 20));
  EXPECT_EQ(0, list->GetHoverRow());
  list->HandleMouseMove(0, CPoint(300, 20));
  EXPECT_EQ(-1, list->GetHoverRow());
}

using DeletingParent = liststest::RowDeletingParent<CDuiListCtrl>;

TEST_F(ListTest, HandlersMayDeleteRowsInsideEveryEvent) {
  DeletingParent parent(CRect(0, 0, 400, 400));
  PixelCanvas canvas(208, 200);
  CDuiListCtrl list(nullptr, &parent);
  list.ApplyAttribute(L"img-check", L"check.bmp", TRUE);
  list.SetBounds(CRect(0, 0, 208, 200));
  // The parent deletes rows of this list from inside its event handlers.
  parent.rows = &list;
  for (int round = 0; round < 30; ++round) {
    while (list.GetRowCount() < 6) list.InsertRow(-1, L"row", round % 2, 0, -1, L"a", L"link:x", L"", L"");
    // Every fifth round turns on down-row, so pressed-row handling also runs while rows vanish.
    if (round % 5 == 0) list.ApplyAttribute(L"down-row", L"1", FALSE);
    canvas.Fill(kBackground);
    list.SetImageCurrent(FALSE);
    list.DrawContent(canvas.dc(), list.GetBounds());
    // Row 1's check box, row 1's body, row 3's body and row 0's check box.
    for (const CPoint pt : {CPoint(8, 60), CPoint(120, 60), CPoint(120, 160), CPoint(8, 10)}) {
      list.HandleMouseMove(0, pt);
      list.HandleLeftButtonDown(0, pt);
      list.HandleLeftButtonUp(0, pt);
      list.HandleLeftDoubleClick(0, pt);
      // Dispatches a press for row 9, which never exists among six rows.
      list.DispatchControlEvent(list.GetObjectId(), EVENT_PRESS, 9, 0);
    }
  }
  // More than one deleting call per round shows the events kept reaching the parent.
  EXPECT_GT(parent.count, 30);
}

}  // namespace
