// The list in a real dialog: pointer input through SendInput reaches the handler with the
// list's codes, link actions run as queued clicks, and handlers may delete rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DuiScrollVertical.h"
#include "kit/lists/DuiGridCtrl.h"
#include "kit/lists/DuiListCtrl.h"
#include "kit/lists/DuiTreeCtrl.h"
#include "tests/kit/KitFixture.h"
#include "tests/kit/lists/ListDialogFixture.h"
#include "tests/support/MessagePumping.h"

namespace {

using liststest::HandledEvent;

// Dialog fixture shared by the tests below; they use its Open, Named, Repaint, MoveTo,
// ClickAndWaitFor, m_dialog and the recording m_handler.
class ListDialogTest : public liststest::DialogRowTest {};

// List id 77 placed at 10,10 in the dialog: row 0 starts checked, row 1 carries two links whose
// actions start with "dlg:", and row 2 is plain. With 50-pixel rows, list-relative y 0..49 is row
// 0, 50..99 row 1, 100..149 row 2.
const char kListBody[] =
    "<listctrl name=\"list\" id=\"77\" pos=\"10,10,218,260\" img-check=\"check.bmp\">"
    "<row title=\"one\" check=\"1\"/>"
    "<row title=\"two\" link1=\"Open\" linkaction1=\"dlg:first\" link2=\"More\" linkaction2=\"dlg:second\"/>"
    "<row title=\"three\"/>"
    "</listctrl>";

TEST_F(ListDialogTest, PointerInputEndsInTheHandlerWithTheListsCodes) {
  Open(kListBody);
  auto* list = Named<CDuiListCtrl>(L"list");
  ASSERT_NE(nullptr, list);
  Repaint();
  // Row 2: a press away from any link.
  MoveTo(CPoint(60, 10 + 125));
  // List-relative y 125 falls in row 2 (125 / 50 = 2), and x 50 is past the check box, so the
  // press reports the row and not a toggle.
  ASSERT_TRUE(ClickAndWaitFor(CPoint(60, 10 + 125), EVENT_PRESS));
  ASSERT_EQ(1u, m_handler.events.size());
  EXPECT_EQ(77u, m_handler.events[0].id);
  EXPECT_STREQ(L"list", m_handler.events[0].name);
  EXPECT_EQ(EVENT_PRESS, m_handler.events[0].msg);
  // wParam carries the row index and lParam the link index; -1 means the press hit no link, while
  // the second link of a row reports 1 in the next test.
  EXPECT_EQ(2u, m_handler.events[0].wParam);
  EXPECT_EQ(-1, m_handler.events[0].lParam);

  // Row 0's check box: the release toggles it.
  const CRect box = list->GetRow(0)->rcCheck;
  // The check box rectangle exists only after Repaint has laid the row out; an empty one would
  // send the click nowhere useful.
  ASSERT_FALSE(box.IsRectEmpty());
  // rcCheck is relative to the list, so the list's origin (10,10) is added to get the dialog
  // point.
  const CPoint boxPoint(10 + box.CenterPoint().x, 10 + box.CenterPoint().y);
  MoveTo(boxPoint);
  ASSERT_TRUE(ClickAndWaitFor(boxPoint, EVENT_CHECK_CHANGED));
  ASSERT_EQ(2u, m_handler.events.size());
  EXPECT_EQ(EVENT_CHECK_CHANGED, m_handler.events[1].msg);
  // wParam is the row and lParam its new state: row 0 started at 1, and the release flips it to 0,
  // as GetRowCheck confirms below.
  EXPECT_EQ(0u, m_handler.events[1].wParam);
  EXPECT_EQ(0, m_handler.events[1].lParam);
  EXPECT_EQ(0, list->GetRowCheck(0));
}

TEST_F(ListDialogTest, PressOnALinkQueuesItsActionAsAClick) {
  liststest::RecordingHooks hooks;
  CDlgBase& dlg = Open(kListBody);
  // Registers the dialog with the system instance; the recorded show below must name this dialog
  // alongside the action.
  DuiSystem::ObtainInstance()->AppendDialog(&dlg);
  auto* list = Named<CDuiListCtrl>(L"list");
  Repaint();
  const CRect link2 = list->GetRow(1)->rcLink2;
  const CRect link1 = list->GetRow(1)->rcLink1;
  ASSERT_FALSE(link2.IsRectEmpty());
  // The second link lies to the right of the first, so a press at its centre cannot land on the
  // first link's rectangle.
  ASSERT_LT(link1.left, link2.left) << "link2 is the rightmost";
  const CPoint at(10 + link2.CenterPoint().x, 10 + link2.CenterPoint().y);
  MoveTo(at);
  ASSERT_TRUE(ClickAndWaitFor(at, EVENT_PRESS));
  EXPECT_EQ(EVENT_PRESS, m_handler.events[0].msg);
  EXPECT_EQ(1u, m_handler.events[0].wParam);
  EXPECT_EQ(1, m_handler.events[0].lParam);
  // The link's action does not run inside the press; it runs later as a queued click, so messages
  // are pumped until the hooks record a show.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !hooks.shown.empty(); }));
  // "second" is what follows "dlg:" in row 1's linkaction2.
  EXPECT_STREQ(L"second", hooks.shown[0].first);
  EXPECT_EQ(&dlg, hooks.shown[0].second);
}

TEST_F(ListDialogTest, DoubleClickAndWheelThroughTheDialog) {
  // 20 rows of 50 pixels in a 200-pixel-tall list give 1000 pixels of rows, so there is room to
  // scroll.
  std::string body = "<listctrl name=\"list\" pos=\"10,10,218,210\">";
  for (int i = 0; i < 20; ++i) body += "<row title=\"r" + std::to_string(i) + "\"/>";
  body += "</listctrl>";
  Open(body);
  auto* list = Named<CDuiListCtrl>(L"list");
  Repaint();
  MoveTo(CPoint(60, 80));
  // One notch down. WM_MOUSEWHEEL carries screen coordinates, so 40 is added on each axis to the
  // client point 60,80; the later button message carries the client point itself.
  m_dialog->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                        MAKELPARAM(40 + 60, 40 + 80));
  testsupport::PumpPending();
  EXPECT_GT(list->GetVerticalBar()->GetPosition(), 0);
  Repaint();
  // The paint after the wheel turns the bar's position into the pixel offset that the hit test
  // uses.
  const int offset = list->GetScrollOffset();
  EXPECT_GT(offset, 0);
  // The row under client y 80 is found from the list's top at 10 plus the offset, divided by the
  // row height: an offset of 8 would give (70 + 8) / 50 = row 1.
  const int row = (80 - 10 + offset) / 50;
  m_dialog->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, 80));
  testsupport::PumpPending();
  auto doubles = m_handler.Of(EVENT_DOUBLE_CLICK);
  ASSERT_EQ(1u, doubles.size());
  EXPECT_EQ(static_cast<WPARAM>(row), doubles[0].wParam);
  EXPECT_EQ(-1, doubles[0].lParam);
}

TEST_F(ListDialogTest, AHandlerDeletingRowsInsideEachEventBreaksNothing) {
  // down-row keeps the pressed row; every row is checked and has a link, so presses, toggles and
  // link hits can all reach the handler.
  std::string body = "<listctrl name=\"list\" pos=\"10,10,218,260\" img-check=\"check.bmp\" down-row=\"1\">";
  for (int i = 0; i < 6; ++i) body += "<row title=\"r\" check=\"1\" link1=\"go\" linkaction1=\"dlg:x\"/>";
  body += "</listctrl>";
  liststest::RecordingHooks hooks;
  Open(body);
  auto* list = Named<CDuiListCtrl>(L"list");
  int calls = 0;
  // Every fourth handled event clears the whole list; the others delete the row named in wParam,
  // which may already be gone, and DeleteRow rejects an index out of range.
  m_handler.onEvent = [&](const HandledEvent& e) {
    if (++calls % 4 == 0) {
      list->ClearRows();
    } else {
      list->DeleteRow(static_cast<int>(e.wParam));
    }
  };
  for (int round = 0; round < 6; ++round) {
    while (list->GetRowCount() < 4) list->InsertRow(-1, L"r", 1, 0, -1, L"go", L"dlg:x", L"", L"");
    Repaint();
    // Plain clicks through the window's messages, so each is handled when the call returns.
    for (const CPoint at : {CPoint(18, 10 + 60), CPoint(120, 10 + 60), CPoint(120, 10 + 10)}) {
      const LPARAM xy = MAKELPARAM(at.x, at.y);
      m_dialog->SendMessage(WM_MOUSEMOVE, 0, xy);
      m_dialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, xy);
      m_dialog->SendMessage(WM_LBUTTONUP, 0, xy);
      // A double click comes after the first release, as Windows sends it, so the handler may
      // delete rows between any two of these messages.
      m_dialog->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, xy);
      m_dialog->SendMessage(WM_LBUTTONUP, 0, xy);
    }
  }
  testsupport::PumpPending();
  // More than one handled event per round proves the handler kept being reached while rows
  // vanished under it.
  EXPECT_GT(calls, 6);
  EXPECT_TRUE(::IsWindow(m_dialog->m_hWnd));
}

}  // namespace

namespace {

// Rows of lists and grids and nodes of trees count together against what one load reads:
// at the limit every row is read and nothing is logged; past it the rows before are kept
// and one ERROR names the file and the limit, however many more the file holds.
TEST(RowsPerLoad, ALoadReadsAtMostItsShareOfRowsAndSaysSoOnce) {
  // A scratch kit whose resources send the log to kit.log, read back below for ERROR lines.
  kittest::ScratchKit kit;
  kit.Write(L"xml\\resource.xml",
            kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"));
  kit.Start();
  // The list (60000) and the grid (30000) use 90000 of the limit, leaving 10000 for the tree and
  // the last list.
  const int limit = 100000;
  auto elements = [](const char* format, int count) {
    std::string text;
    char line[96];
    // Each element is formatted with its index; the 96-byte buffer fits every format used here.
    for (int i = 0; i < count; ++i) {
      std::snprintf(line, sizeof(line), format, i);
      text += line;
    }
    return text;
  };
  // A list, a grid and a tree of nested nodes; the tree is read last.
  auto dialog = [&](int treeNodes, int lastListRows) {
    // Each node is opened inside the one before and all are closed at the end, so the tree is
    // nested treeNodes deep.
    std::string closing;
    for (int i = 0; i < treeNodes; ++i) closing += "</node>";
    return "<?xml version=\"1.0\"?>\n<dlg width=\"300\" height=\"200\"><body>"
           "<listctrl name=\"list\" pos=\"0,0,100,100\">" +
           elements("<row title=\"r%d\"/>", 60000) +
           "</listctrl><gridctrl name=\"grid\" pos=\"0,0,100,100\"><column/>" +
           elements("<row><item title=\"g%d\"/></row>", 30000) +
           "</gridctrl><treectrl name=\"tree\" pos=\"0,0,100,100\"><column/>" +
           elements("<node id=\"n%d\">", treeNodes) + closing + "</treectrl>" +
           "<listctrl name=\"last\" pos=\"0,0,100,100\">" + elements("<row title=\"l%d\"/>", lastListRows) +
           "</listctrl></body></dlg>\n";
  };
  // For each load: the nodes the tree holds, the rows of the list after it, how many nodes the
  // tree should keep, and whether one ERROR line is expected.
  const struct {
    const char* label;
    int treeNodes;
    int lastListRows;
    int treeKept;
    bool logged;
  } cases[] = {
      {"at the limit", limit - 90000, 0, limit - 90000, false},
      {"nodes and rows past it", limit - 90000 + 500, 20, limit - 90000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The log is emptied before each case so ErrorLines sees only this load's lines.
    ASSERT_TRUE(testsupport::WriteFileBytes(kit.File(L"kit.log"), ""));
    kit.Write(L"xml\\dlg_rows.xml", dialog(c.treeNodes, c.lastListRows));
    auto window = std::make_unique<CDlgBase>(102, nullptr);
    window->SetXmlName(L"dlg_rows.xml");
    ASSERT_TRUE(window->Create(102));
    testsupport::PumpPending();
    EXPECT_EQ(60000, dynamic_cast<CDuiListCtrl*>(window->FindControlByName(L"list"))->GetRowCount());
    EXPECT_EQ(30000, dynamic_cast<CDuiGridCtrl*>(window->FindControlByName(L"grid"))->GetRowCount());
    EXPECT_EQ(c.treeKept, dynamic_cast<CDuiTreeCtrl*>(window->FindControlByName(L"tree"))->GetNodeCount());
    // The last list is read after the tree: it has no rows in the first case and falls past the
    // limit in the second.
    EXPECT_EQ(0, dynamic_cast<CDuiListCtrl*>(window->FindControlByName(L"last"))->GetRowCount());
    const std::vector<std::string> expected =
        c.logged
            ? std::vector<
                  std::string>{"Load xml dlg_rows.xml: only its first 100000 rows and tree nodes are read"}
            : std::vector<std::string>{};
    // Exactly one line, even though the second case holds 500 extra nodes and 20 extra rows past
    // the limit.
    EXPECT_EQ(expected, kittest::ErrorLines(kit.File(L"kit.log")));
    window->DestroyWindow();
    // Destroying the window and pumping before the next case keeps one load's window and messages
    // out of the next.
    window.reset();
    testsupport::PumpPending();
  }
}

}  // namespace
