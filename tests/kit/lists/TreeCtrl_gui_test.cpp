// Trees in a real dialog: the pointer through SendInput, the events at the handler.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/lists/DuiTreeCtrlBase.h"
#include "tests/kit/KitFixture.h"
#include "tests/kit/controls/CheckFixture.h"
#include "tests/support/MessagePumping.h"

namespace {

constexpr UINT kTemplate = 102;

struct Message {
  CString name;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

class RecordingHandler : public CDuiHandler {
 public:
  LRESULT OnDuiMessage(UINT, CString name, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (name == L"tree") messages.push_back({name, uMsg, wParam, lParam});
    return 0;
  }
  std::vector<Message> Of(UINT msg) const {
    std::vector<Message> found;
    for (const Message& m : messages) {
      if (m.msg == msg) found.push_back(m);
    }
    return found;
  }
  std::vector<Message> messages;
};

class TreeDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"six.bmp", controltest::SixFrameStrip());
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    m_kit.Start();
    SetCursorPos(0, 0);
  }
  void TearDown() override {
    m_dialog.reset();
    testsupport::PumpPending();
  }

  // A dialog holding one tree at (10, 10) of 250 x 180 with rows of 30 pixels, check
  // boxes and toggles of 10 x 10: P (checked 0) with children C1 and C2 (checked 0), then
  // the top-level leaf L; or the nodes given.
  CDuiTreeCtrlBase* Open(LPCWSTR tag, const std::string& extra = "", std::string nodes = "") {
    const std::string t = kittest::Narrow(tag);
    if (nodes.empty()) {
      nodes = "<node id=\"P\" check=\"0\" toggle-pos-x=\"0\" checkbox-pos-x=\"10\"><item title=\"parent\"/>"
              "<node id=\"C1\" check=\"0\"><item title=\"one\"/></node>"
              "<node id=\"C2\" check=\"0\"><item title=\"two\"/></node>"
              "</node>"
              "<node id=\"L\" check=\"1\" checkbox-pos-x=\"10\"><item title=\"leaf\"/></node>";
    }
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"300\" height=\"220\"><body>"
        "<" + t + " name=\"tree\" pos=\"10,10,260,190\" img-check=\"six.bmp\" img-toggle=\"six.bmp\" "
        "row-height=\"30\" " + extra + "><column/>" + nodes + "</" + t + "></body></dlg>";
    m_handler = new RecordingHandler;
    DuiSystem::ObtainInstance()->AddHandlerUnique(m_handler);
    m_dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
    m_dialog->SetXmlSource(CString(xml.c_str()));
    m_dialog->BindHandler(m_handler);
    EXPECT_TRUE(m_dialog->Create(kTemplate));
    m_dialog->ShowWindow(SW_SHOW);
    m_dialog->SetForegroundWindow();
    testsupport::PumpPending();
    return dynamic_cast<CDuiTreeCtrlBase*>(m_dialog->FindControlByName(L"tree"));
  }

  // A point of the tree's content (x from its left, y from its first row) on the screen.
  CPoint Screen(int x, int y) const {
    CPoint p(10 + x, 10 + y);
    m_dialog->ClientToScreen(&p);
    return p;
  }

  // The pointer moves there first, as a person's does, and the tree sees the move.
  void MoveTo(CDuiTreeCtrlBase& tree, int x, int y) {
    const CPoint p = Screen(x, y);
    SetCursorPos(p.x, p.y);
    ASSERT_TRUE(testsupport::PumpUntil([&] {
      CPoint now;
      GetCursorPos(&now);
      return now == p;
    }));
    testsupport::PumpPending();
    (void)tree;
  }

  void Click(CDuiTreeCtrlBase& tree, int x, int y) {
    MoveTo(tree, x, y);
    testsupport::PressAndRelease();
  }

  void DoubleClick(CDuiTreeCtrlBase& tree, int x, int y) {
    MoveTo(tree, x, y);
    INPUT input[4] = {};
    for (int i = 0; i < 4; ++i) {
      input[i].type = INPUT_MOUSE;
      input[i].mi.dwFlags = i % 2 == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    }
    SendInput(4, input, sizeof(INPUT));
  }

  bool WaitFor(UINT msg, size_t count) {
    return testsupport::PumpUntil([&] { return m_handler->Of(msg).size() >= count; }, 3000);
  }

  kittest::ScratchKit m_kit;
  std::unique_ptr<CDlgBase> m_dialog;
  RecordingHandler* m_handler = nullptr;
};

TEST_F(TreeDialog, PressCheckToggleAndDoubleClickReachTheHandler) {
  CDuiTreeCtrlBase* opened = Open(L"treectrl");
  ASSERT_NE(nullptr, opened);
  CDuiTreeCtrlBase& tree = *opened;
  const int p = tree.FindNodeByKey(L"P");
  const int c1 = tree.FindNodeByKey(L"C1");
  const int c2 = tree.FindNodeByKey(L"C2");
  const int l = tree.FindNodeByKey(L"L");

  // A click on P's text: a press with the cell, then the visit of P's direct children.
  Click(tree, 120, 15);
  ASSERT_TRUE(WaitFor(EVENT_PRESS, 1));
  EXPECT_EQ(static_cast<WPARAM>(p), m_handler->Of(EVENT_PRESS)[0].wParam);
  EXPECT_EQ(0, m_handler->Of(EVENT_PRESS)[0].lParam);
  ASSERT_TRUE(WaitFor(EVENT_CHECK_CHANGED, 2));
  EXPECT_EQ(static_cast<WPARAM>(c1), m_handler->Of(EVENT_CHECK_CHANGED)[0].wParam);
  EXPECT_EQ(static_cast<WPARAM>(c2), m_handler->Of(EVENT_CHECK_CHANGED)[1].wParam);

  // L's check box (x 0..10, 3 below its row top at 90): checked 1 becomes 0; no press.
  m_handler->messages.clear();
  Click(tree, 5, 98);
  ASSERT_TRUE(WaitFor(EVENT_CHECK_CHANGED, 1));
  EXPECT_EQ(static_cast<WPARAM>(l), m_handler->Of(EVENT_CHECK_CHANGED)[0].wParam);
  EXPECT_EQ(0, m_handler->Of(EVENT_CHECK_CHANGED)[0].lParam);
  EXPECT_EQ(0, tree.GetNodeCheck(l));
  EXPECT_TRUE(m_handler->Of(EVENT_PRESS).empty());

  // P's toggle (x 0..10): collapses it, C1 and C2 go.
  Click(tree, 5, 15);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return tree.GetNode(p)->collapsed != FALSE; }));
  EXPECT_TRUE(tree.GetNode(c1)->hidden);
  EXPECT_EQ(2, tree.GetVisibleRowCount());

  // A double click on L's row, now the second row.
  m_handler->messages.clear();
  DoubleClick(tree, 120, 45);
  ASSERT_TRUE(WaitFor(EVENT_DOUBLE_CLICK, 1));
  EXPECT_EQ(static_cast<WPARAM>(l), m_handler->Of(EVENT_DOUBLE_CLICK)[0].wParam);
  EXPECT_EQ(0, m_handler->Of(EVENT_DOUBLE_CLICK)[0].lParam);
}

// With "down-row", the pressed row stops being the hover row; its check box still works.
TEST_F(TreeDialog, ThePressedRowKeepsItsCheckBox) {
  CDuiTreeCtrlBase* opened = Open(L"treectrl", "down-row=\"1\"");
  ASSERT_NE(nullptr, opened);
  CDuiTreeCtrlBase& tree = *opened;
  const int c1 = tree.FindNodeByKey(L"C1");
  Click(tree, 120, 45);
  ASSERT_TRUE(WaitFor(EVENT_PRESS, 1));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return tree.GetPressedNode() == 1; }));
  EXPECT_EQ(-1, tree.GetHoverNode());
  // C1's box: level 1 behind the 10-pixel toggle column, 3 below its row top at 30.
  Click(tree, 15, 38);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return tree.GetNodeCheck(c1) == 1; }));
  EXPECT_EQ(1u, m_handler->Of(EVENT_PRESS).size()) << "a press on the check box is not a row press";
}

// The custom tree: a hover report with the pointer's place, a release on a parent's row
// collapsing it and handing its check state down, a release on a leaf's box.
TEST_F(TreeDialog, CustomTreeReportsHoversAndHandsChecksDown) {
  CDuiTreeCtrlBase* opened = Open(L"treectrlvorsel", "img-check-small=\"six.bmp\"");
  ASSERT_NE(nullptr, opened);
  CDuiTreeCtrlBase& tree = *opened;
  const int p = tree.FindNodeByKey(L"P");
  const int c1 = tree.FindNodeByKey(L"C1");
  const int c2 = tree.FindNodeByKey(L"C2");
  const int l = tree.FindNodeByKey(L"L");

  MoveTo(tree, 120, 15);
  ASSERT_TRUE(WaitFor(EVENT_HOVER, 1));
  EXPECT_EQ(130u, m_handler->Of(EVENT_HOVER).back().wParam) << "client coordinates";
  EXPECT_EQ(25, m_handler->Of(EVENT_HOVER).back().lParam);

  Click(tree, 120, 15);
  ASSERT_TRUE(WaitFor(EVENT_CHECK_CHANGED, 2));
  EXPECT_TRUE(tree.GetNode(p)->collapsed);
  const auto checks = m_handler->Of(EVENT_CHECK_CHANGED);
  ASSERT_EQ(2u, checks.size());
  EXPECT_EQ(static_cast<WPARAM>(c1), checks[0].wParam);
  EXPECT_EQ(static_cast<WPARAM>(c2), checks[1].wParam);
  EXPECT_EQ(0, checks[1].lParam);
  EXPECT_TRUE(m_handler->Of(EVENT_PRESS).empty()) << "the custom tree reports no presses";

  // L is the second row now; its box at checkbox-pos-x 10, 3 below the row top at 30.
  m_handler->messages.clear();
  Click(tree, 15, 38);
  ASSERT_TRUE(WaitFor(EVENT_CHECK_CHANGED, 1));
  EXPECT_EQ(static_cast<WPARAM>(l), m_handler->Of(EVENT_CHECK_CHANGED)[0].wParam);
  EXPECT_EQ(0, m_handler->Of(EVENT_CHECK_CHANGED)[0].lParam);
}

// The controls in a tree's cells are placed as the tree paints its rows. A paint that
// leaves them where they were asks for no paint more, and they show over their row.
TEST_F(TreeDialog, CellControlsLeftInPlaceAskForNoFurtherPaint) {
  for (LPCWSTR tag : {L"treectrl", L"treectrlvorsel"}) {
    SCOPED_TRACE(kittest::Narrow(tag));
    std::string cell;
    for (const char* colour : {"0000FF", "00FF00", "FF0000"}) {
      cell += std::string("<rect name=\"c") + colour + "\" pos=\"4,4,24,24\" sub-show=\"1\" color=\"" + colour + "\"/>";
    }
    CDuiTreeCtrlBase* tree = Open(tag, "", "<node><item title=\"a\">" + cell + "</item></node>");
    ASSERT_NE(nullptr, tree);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !::GetUpdateRect(m_dialog->m_hWnd, nullptr, FALSE); }));
    for (int paint = 0; paint < 2; ++paint) {
      // The tree draws its rows again, as after a change of one of them.
      tree->SetVisibleAndRedraw(TRUE);
      m_dialog->UpdateWindow();
      EXPECT_FALSE(::GetUpdateRect(m_dialog->m_hWnd, nullptr, FALSE)) << paint;
      CControlBase* top = m_dialog->FindControlByName(L"cFF0000");
      ASSERT_NE(nullptr, top);
      const CRect last = top->GetBounds();
      HDC dc = ::GetDC(m_dialog->m_hWnd);
      EXPECT_EQ(RGB(0xFF, 0, 0), ::GetPixel(dc, last.left + 5, last.top + 5) & 0xFFFFFF);
      ::ReleaseDC(m_dialog->m_hWnd, dc);
    }
    m_dialog->DestroyWindow();
    m_dialog.reset();
    testsupport::PumpPending();
  }
}

}  // namespace
