// The custom button and picture clicked with real mouse input in a dialog: what reaches
// the event handler, against the kit's own button.
#include <gtest/gtest.h>

#include "ControlDialogFixture.h"
#include "kit/ControlEvent.h"

namespace {

class VorselClicks : public kittest::ControlDialogTest {
 protected:
  void OpenControls() {
    Open(320, 160,
         "<button name=\"plain\" pos=\"20,20,100,50\"/>"
         "<buttonvorsel name=\"custom\" pos=\"120,20,200,50\"/>"
         "<imgvorsel name=\"spot\" pos=\"20,80,100,130\"/>");
  }
  // A real press at one client point and release at another.
  void PressAndReleaseAt(CPoint press, CPoint release) {
    const POINT from = Screen(press.x, press.y);
    const POINT to = Screen(release.x, release.y);
    ASSERT_TRUE(testsupport::MoveCursorTo(from.x, from.y));
    testsupport::PressLeft();
    ASSERT_TRUE(testsupport::MoveCursorTo(to.x, to.y));
    testsupport::ReleaseLeft();
    Pump();
  }
};

TEST_F(VorselClicks, CustomButtonReportsThePressButNeverAMouseClick) {
  OpenControls();
  PressAndReleaseAt(CPoint(60, 35), CPoint(60, 35));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !m_handler->Of(L"plain", EVENT_CLICK).empty(); }));

  PressAndReleaseAt(CPoint(160, 35), CPoint(160, 35));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !m_handler->Of(L"custom", EVENT_PRESS).empty(); }));
  Pump();
  EXPECT_TRUE(m_handler->Of(L"custom", EVENT_CLICK).empty());
  EXPECT_FALSE(m_handler->Of(L"custom", EVENT_HOVER).empty()) << "moves over it are reported";
}

TEST_F(VorselClicks, CustomPictureReportsPressAndReleaseWithTheirPoints) {
  OpenControls();
  // Released outside: the picture that took the press still gets the release.
  PressAndReleaseAt(CPoint(50, 100), CPoint(250, 140));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !m_handler->Of(L"spot", EVENT_CLICK).empty(); }));
  const auto presses = m_handler->Of(L"spot", EVENT_PRESS);
  ASSERT_EQ(1u, presses.size());
  EXPECT_EQ(50, static_cast<int>(presses[0].wParam));
  EXPECT_EQ(100, static_cast<int>(presses[0].lParam));
  const auto clicks = m_handler->Of(L"spot", EVENT_CLICK);
  ASSERT_EQ(1u, clicks.size());
  EXPECT_EQ(250, static_cast<int>(clicks[0].wParam));
  EXPECT_EQ(140, static_cast<int>(clicks[0].lParam));
}

}  // namespace
