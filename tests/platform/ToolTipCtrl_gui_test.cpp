// The tooltip wrapper: one tool for a rectangle of a window, changed and removed again.
#include <gtest/gtest.h>

#include "platform/ToolTipCtrl.h"

namespace {

// The owner is a popup made from a class registered with no styles. The test adds one tool,
// changes it and removes it, and then checks that destroying the owner also takes the tooltip
// window.
TEST(ToolTipCtrl, ToolForARectangleIsAddedUpdatedAndRemoved) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, CWnd::RegisterWndClass(0), L"", WS_POPUP,
                             RECT{0, 0, 300, 200}, nullptr));
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&owner));
  // Create ties the new window to this object, so handle lookup finds `tip`.
  EXPECT_EQ(&tip, CWnd::FromHandle(tip.m_hWnd));
  EXPECT_EQ(owner.m_hWnd, tip.GetOwner());
  EXPECT_EQ(0, tip.GetToolCount());

  const RECT area = {10, 20, 110, 60};
  // Tools are keyed by owner handle and id; id 2 was never added, so GetToolRect fails, even with
  // a null output.
  ASSERT_TRUE(tip.AddTool(owner.m_hWnd, L"Saves the settings", &area, 1));
  EXPECT_EQ(1, tip.GetToolCount());
  RECT got = {};
  EXPECT_TRUE(tip.GetToolRect(owner.m_hWnd, 1, &got));
  EXPECT_EQ(CRect(area), CRect(got));
  EXPECT_EQ(CString(L"Saves the settings"), tip.GetToolText(owner.m_hWnd, 1));
  EXPECT_FALSE(tip.GetToolRect(owner.m_hWnd, 2, nullptr));

  tip.UpdateTipText(L"Restores the defaults", owner.m_hWnd, 1);
  EXPECT_EQ(CString(L"Restores the defaults"), tip.GetToolText(owner.m_hWnd, 1));
  const RECT moved = {0, 0, 50, 50};
  // The 100x40 rectangle is replaced with a 50x50 one at the origin.
  tip.SetToolRect(owner.m_hWnd, 1, &moved);
  EXPECT_TRUE(tip.GetToolRect(owner.m_hWnd, 1, &got));
  EXPECT_EQ(CRect(moved), CRect(got));

  tip.SetMaxTipWidth(180);
  EXPECT_EQ(180, tip.GetMaxTipWidth());
  tip.Activate(TRUE);
  // A mouse move at (30,30), inside the moved rectangle, is relayed; no result is checked.
  MSG msg = {owner.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(30, 30), GetTickCount(), {30, 30}};
  tip.RelayEvent(&msg);

  tip.DelTool(owner.m_hWnd, 1);
  EXPECT_EQ(0, tip.GetToolCount());
  // The tooltip goes with its owner.
  HWND tipWindow = tip.m_hWnd;
  owner.DestroyWindow();
  EXPECT_FALSE(IsWindow(tipWindow));
  // Destroying the owner destroys the tooltip and also clears the object's handle.
  EXPECT_EQ(nullptr, tip.m_hWnd);
}

}  // namespace
