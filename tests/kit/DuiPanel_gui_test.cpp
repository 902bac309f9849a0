#include <gtest/gtest.h>

#include <windows.h>

#include "kit/DuiPanel.h"
#include "kit/DuiScrollVertical.h"
#include "kit/DuiSystem.h"
#include "kit/XmlAccess.h"
#include "tests/kit/KitFixture.h"
#include "tests/kit/TestControls.h"

namespace {

// A panel hosted by a real window asks that window to repaint, in window coordinates.
TEST(PanelInWindow, RepaintRequestsLandInsideThePanelInItsWindow) {
  kittest::ScratchKit kit;
  kit.Start();
  HWND window = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(nullptr, window);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  UpdateWindow(window);

  kittest::RecordingParent parent(CRect(0, 0, 480, 360));
  {
    XmlDocumentHolder doc;
    ASSERT_TRUE(doc.LoadFromText(LR"(<div pos="20,30,220,130"><rect pos="0,0,100,400"/></div>)", 0));
    CDuiPanel panel(window, &parent);
    panel.LoadFromXmlNode(doc.GetChild(L"div"), TRUE);
    ASSERT_EQ(2u + 1u, panel.GetChildren().size());  // the child got the panel's window
    EXPECT_TRUE(panel.GetVerticalBar()->IsVisible());

    ValidateRect(window, nullptr);
    panel.OnChildRedraw(CRect(20, 30, 120, 60), TRUE, panel.GetChildren()[2]);
    RECT dirty = {};
    ASSERT_TRUE(GetUpdateRect(window, &dirty, FALSE));
    EXPECT_EQ(CRect(20, 30, 220, 130), CRect(dirty));

    // Scrolled to the end, a repaint request for content far below the panel still
    // lands inside the panel's rectangle in the window.
    panel.SetScrollPosition(400);
    ValidateRect(window, nullptr);
    panel.OnChildRedraw(CRect(20, 380, 120, 430), TRUE, panel.GetChildren()[2]);
    ASSERT_TRUE(GetUpdateRect(window, &dirty, FALSE));
    EXPECT_EQ(CRect(20, 30, 220, 130), CRect(dirty));
  }
  DestroyWindow(window);
}

}  // namespace
