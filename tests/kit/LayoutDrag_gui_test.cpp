// A split layout in a real dialog whose bars are dragged with real mouse input.
#include <gtest/gtest.h>

#include "ControlDialogFixture.h"
#include "kit/DuiPanel.h"
#include "kit/controls/DuiLayout.h"

namespace {

using testsupport::DragFromTo;

class LayoutDrag : public kittest::ControlDialogTest {
 protected:
  // Builds a 300 by 300 dialog split into three stacked panes, the first two 80 high and the last
  // taking the rest, with bars 6 thick; splitImmediately is written as given into split-imm.
  CDuiLayout* OpenLayout(const char* splitImmediately) {
    Open(300, 300,
         std::string("<layout name=\"split\" pos=\"0,0,-0,-0\" split-width=\"6\" split-imm=\"") + splitImmediately +
             "\">"
             "<layout-div div-pos=\"80\"/><layout-div div-pos=\"80\"><rect name=\"fill\" pos=\"0,0,-0,-0\"/></layout-div>"
             "<layout-div/></layout>");
    return Named<CDuiLayout>(L"split");
  }
};

TEST_F(LayoutDrag, FirstAndLaterBarsFollowThePointer) {
  CDuiLayout* layout = OpenLayout("1");
  ASSERT_NE(nullptr, layout);
  // Each bar sits under its pane: the first at 80 to 86, then the second pane's 80 pixels, 86 to
  // 166, then its bar.
  ASSERT_EQ(CRect(0, 80, 300, 86), layout->GetPane(0)->splitRect);
  ASSERT_EQ(CRect(0, 166, 300, 172), layout->GetPane(1)->splitRect);

  // The press at 82 lands inside the first bar.
  ASSERT_TRUE(DragFromTo(Screen(150, 82), Screen(150, 120), 4));
  EXPECT_EQ(120, layout->GetPane(0)->splitRect.top);
  // The second bar's top is 206, which is 120 plus the 6 of the bar plus the 80 of the pane.
  EXPECT_EQ(206, layout->GetPane(1)->splitRect.top) << "the next pane keeps its extent and moves along";
  EXPECT_EQ(CRect(0, 126, 300, 205), layout->FindChildByName(L"fill")->GetBounds());

  // The second bar's top goes to the pointer, as the first bar's does, rather than jumping
  // by the extent of the panes above it.
  ASSERT_TRUE(DragFromTo(Screen(150, 208), Screen(150, 250), 4));
  EXPECT_EQ(250, layout->GetPane(1)->splitRect.top);
  EXPECT_EQ(120, layout->GetPane(0)->splitRect.top);
  // The last pane begins 6 below the moved bar, at 256, and still reaches the layout's bottom at
  // 300.
  EXPECT_EQ(CRect(0, 256, 300, 300), layout->GetPane(2)->panel->GetBounds());
  EXPECT_EQ(LAYOUT_MOUSE_OVER_THUMB, layout->GetMouseState()) << "released on the bar";
  EXPECT_EQ(-1, layout->GetDraggedPane());
}

TEST_F(LayoutDrag, WithoutImmediateSplitThePanesChangeOnRelease) {
  CDuiLayout* layout = OpenLayout("0");
  ASSERT_NE(nullptr, layout);
  // 83 lies inside the first bar, 80 to 86.
  testsupport::MoveCursorTo(Screen(150, 83).x, Screen(150, 83).y);
  testsupport::PressLeft();
  // Waits until the press has become a drag before the pointer moves.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return layout->GetMouseState() == LAYOUT_MOUSE_DRAGGING; }));
  const POINT target = Screen(150, 150);
  testsupport::MoveCursorTo(target.x, target.y);
  EXPECT_EQ(83, layout->GetPane(0)->splitRect.top) << "the press fixes the bar at the pointer, the moves do not";
  testsupport::ReleaseLeft();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return layout->GetPane(0)->splitRect.top == 150; }));
}

}  // namespace
