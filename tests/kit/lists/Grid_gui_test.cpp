// Both grids in a real dialog: real pointer input ends in the handler with the grid's
// codes, a column edge is dragged with the real button held, link cells queue their
// actions as clicks, and the custom grid reports the pointer's moves.
#include <gtest/gtest.h>

#include "kit/ControlEvent.h"
#include "kit/DuiScrollHorizontal.h"
#include "kit/lists/DuiGridCtrl.h"
#include "kit/lists/DuiGridCtrlVorsel.h"
#include "tests/kit/lists/ListDialogFixture.h"

namespace {

enum GridClass { kPlain, kVorsel };

class GridDialogTest : public liststest::DialogRowTest, public ::testing::WithParamInterface<GridClass> {
 protected:
  std::string Tag() const { return GetParam() == kPlain ? "gridctrl" : "gridctrlvorsel"; }
  std::string GridXml(const std::string& attributes, const std::string& content) const {
    return "<" + Tag() + " name=\"grid\" id=\"88\" pos=\"10,10,318,260\" " + attributes + ">" + content + "</" +
           Tag() + ">";
  }
  CDuiGridCtrlBase* TheGrid() { return Named<CDuiGridCtrlBase>(L"grid"); }

  static void Button(DWORD flags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(INPUT));
  }
};

INSTANTIATE_TEST_SUITE_P(BothGrids, GridDialogTest, ::testing::Values(kPlain, kVorsel),
                         [](const auto& info) { return std::string(info.param == kPlain ? "Plain" : "Vorsel"); });

TEST_P(GridDialogTest, PointerInputEndsInTheHandlerWithRowAndCell) {
  Open(GridXml("img-check=\"check.bmp\"",
               "<column width=\"120\"/><column/>"
               "<row check=\"1\"><item title=\"a\"/><item title=\"b\"/></row>"
               "<row><item title=\"c\"/><item title=\"d\"/></row>"));
  CDuiGridCtrlBase* grid = TheGrid();
  ASSERT_NE(nullptr, grid);
  Repaint();
  const CPoint cell(10 + 200, 10 + 70);  // row 1, cell 1
  MoveTo(cell);
  m_handler.events.clear();
  ASSERT_TRUE(ClickAndWaitFor(cell, EVENT_PRESS));
  const auto presses = m_handler.Of(EVENT_PRESS);
  ASSERT_EQ(1u, presses.size());
  EXPECT_EQ(88u, presses[0].id);
  EXPECT_STREQ(L"grid", presses[0].name);
  EXPECT_EQ(1u, presses[0].wParam);
  EXPECT_EQ(1, presses[0].lParam);

  const CRect box = grid->GetRow(0)->rcCheck;
  ASSERT_FALSE(box.IsRectEmpty());
  const CPoint boxPoint(10 + box.CenterPoint().x, 10 + box.CenterPoint().y);
  MoveTo(boxPoint);
  ASSERT_TRUE(ClickAndWaitFor(boxPoint, EVENT_CHECK_CHANGED));
  const auto checks = m_handler.Of(EVENT_CHECK_CHANGED);
  EXPECT_EQ(0u, checks[0].wParam);
  EXPECT_EQ(0, checks[0].lParam);
  EXPECT_EQ(0, grid->GetRowCheck(0));
  EXPECT_EQ(1u, m_handler.Of(EVENT_PRESS).size()) << "a press on the box is no row press";
}

TEST_P(GridDialogTest, HoverReportsComeOnlyFromTheCustomGrid) {
  Open(GridXml("", "<column/><row><item title=\"a\"/></row>"));
  Repaint();
  ParkPointer();
  m_handler.events.clear();
  for (const CPoint at : {CPoint(100, 30), CPoint(110, 40), CPoint(300, 270)}) {  // the last outside the grid
    m_dialog->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  }
  const auto hovers = m_handler.Of(EVENT_HOVER);
  if (GetParam() == kPlain) {
    EXPECT_TRUE(hovers.empty());
  } else {
    ASSERT_EQ(2u, hovers.size());
    for (const auto& e : hovers) {
      EXPECT_EQ(88u, e.id);
      EXPECT_EQ(0u, e.wParam);
      EXPECT_EQ(0, e.lParam);
    }
  }
}

TEST_P(GridDialogTest, LinkCellQueuesItsActionAsAClick) {
  liststest::RecordingHooks hooks;
  CDlgBase& dlg = Open(GridXml("", "<column width=\"120\"/><column/>"
                                   "<row><item title=\"a\"/><item link=\"Open\" linkaction=\"dlg:opened\"/></row>"));
  DuiSystem::ObtainInstance()->AppendDialog(&dlg);
  Repaint();
  const CPoint link(10 + 200, 10 + 25);
  MoveTo(link);
  m_handler.events.clear();
  ASSERT_TRUE(ClickAndWaitFor(link, EVENT_PRESS));
  ASSERT_EQ(1u, m_handler.Of(EVENT_PRESS).size());
  EXPECT_EQ(1, m_handler.Of(EVENT_PRESS)[0].lParam);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !hooks.shown.empty(); }));
  EXPECT_STREQ(L"opened", hooks.shown[0].first);
  EXPECT_EQ(&dlg, hooks.shown[0].second);
}

TEST_P(GridDialogTest, ColumnEdgeFollowsARealDrag) {
  Open(GridXml("modify-column-width=\"1\" header-height=\"30\"",
               "<column width=\"100\"/><column width=\"80\"/><column/><row><item title=\"a\"/></row>"));
  CDuiGridCtrlBase* grid = TheGrid();
  Repaint();
  const CPoint edge(10 + 100, 10 + 12);
  MoveTo(edge);
  EXPECT_TRUE(grid->IsOverColumnEdge());
  Button(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return grid->GetDragState() == 2; }));
  MoveTo(CPoint(edge.x + 15, edge.y));
  MoveTo(CPoint(edge.x + 30, edge.y));
  Button(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return grid->GetDragColumn() == -1; }));
  EXPECT_EQ(130, grid->GetColumn(0)->width);
  EXPECT_EQ(80, grid->GetColumn(1)->width);
  EXPECT_EQ(CRect(130, 0, 210, 50), CRect(grid->GetColumn(1)->rcHeader));
}

TEST_P(GridDialogTest, CellControlsSitInTheirCellsAndHandlersMayDeleteRows) {
  std::string rows;
  for (int i = 0; i < 8; ++i) {
    rows += "<row check=\"0\"><item title=\"t\"/><item><rect name=\"c" + std::to_string(i) +
            "\" pos=\"4,4,24,24\" color=\"00FF00\"/></item></row>";
  }
  Open(GridXml("img-check=\"check.bmp\" down-row=\"1\"", "<column width=\"120\"/><column/>" + rows));
  CDuiGridCtrlBase* grid = TheGrid();
  Repaint();
  // Row 0's control at (cell left + 4, row top + 1 + 4) in the dialog, shown and drawn.
  CControlBase* first = m_dialog->FindControlByName(L"c0");
  ASSERT_NE(nullptr, first);
  EXPECT_TRUE(first->IsVisible());
  EXPECT_EQ(CRect(10 + 120 + 4, 10 + 1 + 4, 10 + 120 + 24, 10 + 1 + 24), first->GetBounds());
  HDC dc = ::GetDC(m_dialog->m_hWnd);
  EXPECT_EQ(RGB(0, 255, 0), ::GetPixel(dc, 10 + 120 + 10, 10 + 10));
  ::ReleaseDC(m_dialog->m_hWnd, dc);
  EXPECT_FALSE(m_dialog->FindControlByName(L"c6")->IsVisible());

  int calls = 0;
  m_handler.onEvent = [&](const liststest::HandledEvent& e) {
    if (e.msg == EVENT_HOVER) return;
    if (++calls % 3 == 0) {
      grid->ClearRows();
    } else {
      grid->DeleteRow(static_cast<int>(e.wParam));
    }
  };
  for (int round = 0; round < 5; ++round) {
    while (grid->GetRowCount() < 4) {
      const int row = grid->InsertRow(L"", -1, 0, L"", -1, L"", 0, 0);
      grid->SetSubItemLink(row, 0, L"go", L"dlg:x", -1, 0, L"");
    }
    Repaint();
    for (const CPoint at : {CPoint(10 + 15, 10 + 60), CPoint(10 + 60, 10 + 60), CPoint(10 + 200, 10 + 10)}) {
      const LPARAM xy = MAKELPARAM(at.x, at.y);
      m_dialog->SendMessage(WM_MOUSEMOVE, 0, xy);
      m_dialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, xy);
      m_dialog->SendMessage(WM_LBUTTONUP, 0, xy);
      m_dialog->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, xy);
      m_dialog->SendMessage(WM_LBUTTONUP, 0, xy);
    }
  }
  testsupport::PumpPending();
  EXPECT_GT(calls, 5);
  EXPECT_TRUE(::IsWindow(m_dialog->m_hWnd));
}

// The controls in a grid's cells are placed as the grid paints its rows. A paint that
// leaves them where they were asks for no paint more, and they show over their row.
TEST_P(GridDialogTest, CellControlsLeftInPlaceAskForNoFurtherPaint) {
  std::string cell;
  for (const char* colour : {"0000FF", "00FF00", "FF0000"}) {
    cell += std::string("<rect name=\"c") + colour + "\" pos=\"4,4,24,24\" color=\"" + colour + "\"/>";
  }
  // Rows far below the window hold controls too: hidden, they stay hidden without a request.
  std::string below;
  for (int i = 0; i < 40; ++i) below += "<row><item title=\"b\"/><item><rect pos=\"4,4,24,24\"/></item></row>";
  Open(GridXml("", "<column width=\"120\"/><column/><row><item title=\"t\"/><item>" + cell + "</item></row>" +
                       below));
  CDuiGridCtrlBase* grid = TheGrid();
  ASSERT_NE(nullptr, grid);
  Repaint();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !::GetUpdateRect(m_dialog->m_hWnd, nullptr, FALSE); }));
  CControlBase* top = m_dialog->FindControlByName(L"cFF0000");
  ASSERT_NE(nullptr, top);
  for (int paint = 0; paint < 2; ++paint) {
    // The grid draws its rows again, as after a change of one of them.
    grid->SetVisibleAndRedraw(TRUE);
    m_dialog->UpdateWindow();
    EXPECT_FALSE(::GetUpdateRect(m_dialog->m_hWnd, nullptr, FALSE)) << paint;
    HDC dc = ::GetDC(m_dialog->m_hWnd);
    EXPECT_EQ(RGB(0xFF, 0, 0), ::GetPixel(dc, top->GetBounds().left + 5, top->GetBounds().top + 5) & 0xFFFFFF);
    ::ReleaseDC(m_dialog->m_hWnd, dc);
  }
}

// A grid far wider than its window keeps a drawing surface of what the window shows, not
// of all its columns (2000 columns of 40 pixels used to take a surface 80,000 pixels wide;
// 20,000 passed the budget and left the grid undrawn), and draws the columns in view,
// also after a scroll to its far right.
TEST_P(GridDialogTest, ManyColumnsKeepASurfaceOfWhatShows) {
  std::string content;
  for (int i = 0; i < 2000; ++i) content += "<column width=\"40\" title=\"c\"/>";
  for (int i = 0; i < 20; ++i) content += "<row crback=\"3060A0\"><item title=\"\"/></row>";
  Open(GridXml("", content));
  CDuiGridCtrlBase* grid = TheGrid();
  ASSERT_NE(nullptr, grid);
  Repaint();
  const CRect bounds = grid->GetBounds();
  auto rowsPixel = [&] {
    HDC dc = ::GetDC(m_dialog->m_hWnd);
    const COLORREF colour = ::GetPixel(dc, bounds.left + 150, bounds.bottom - 40);
    ::ReleaseDC(m_dialog->m_hWnd, dc);
    return colour;
  };
  EXPECT_EQ(RGB(0x30, 0x60, 0xA0), rowsPixel());
  EXPECT_LE(grid->GetImageCacheSize().cx, bounds.Width());

  CDuiScrollBar* bar = nullptr;
  for (CControlBase* child : grid->GetChildren()) {
    if (auto* horizontal = dynamic_cast<CDuiScrollHorizontal*>(child)) bar = horizontal;
  }
  ASSERT_NE(nullptr, bar);
  ASSERT_GT(bar->GetRange(), 0);
  bar->SetPosition(bar->GetRange());
  grid->DispatchControlEvent(bar->GetObjectId(), EVENT_VALUE_CHANGED, 0, 0);
  Repaint();
  EXPECT_GT(grid->GetScrollX(), 2000 * 40 - bounds.Width() - 40);
  EXPECT_EQ(RGB(0x30, 0x60, 0xA0), rowsPixel());
  EXPECT_LE(grid->GetImageCacheSize().cx, bounds.Width());
}

}  // namespace
