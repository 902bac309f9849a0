// A slider in a real dialog dragged with real mouse input: the handler hears every new
// value, and the thumb ends under the pointer.
#include <gtest/gtest.h>

#include "ControlDialogFixture.h"
#include "kit/ControlEvent.h"
#include "kit/controls/DuiSlider.h"

namespace {

using testsupport::DragFromTo;

class SliderDrag : public kittest::ControlDialogTest {};

TEST_F(SliderDrag, DraggingTheThumbReportsValueChangesToTheHandler) {
  Open(320, 120, "<slider name=\"s\" pos=\"40,40,240,70\" thumb-width=\"10\" thumb-height=\"30\"/>");
  auto* slider = Named<CDuiSlider>(L"s");
  ASSERT_NE(nullptr, slider);

  // From the thumb at value 0 to x 190 of the 200-wide slider, then back to its left.
  ASSERT_TRUE(DragFromTo(Screen(44, 55), Screen(230, 55), 5));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return slider->GetValue() == 95; }));
  auto changes = m_handler->Of(L"s", EVENT_VALUE_CHANGED);
  ASSERT_GE(changes.size(), 2u) << "the press and the moves report";
  EXPECT_EQ(95u, changes.back().wParam);
  for (size_t i = 1; i < changes.size(); ++i) EXPECT_GT(changes[i].wParam, changes[i - 1].wParam);
  EXPECT_EQ(SLIDER_THUMB_HOVER, slider->GetThumbState()) << "released on the thumb";

  ASSERT_TRUE(DragFromTo(Screen(230, 55), Screen(10, 55), 3));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return slider->GetValue() == 0; }));
  EXPECT_EQ(0u, m_handler->Of(L"s", EVENT_VALUE_CHANGED).back().wParam) << "left of the slider gives 0";
  EXPECT_EQ(SLIDER_THUMB_NORMAL, slider->GetThumbState());
}

TEST_F(SliderDrag, DragFromTheTrackOnlyJumps) {
  Open(320, 120, "<slider name=\"s\" pos=\"40,40,240,70\" thumb-width=\"10\" thumb-height=\"30\"/>");
  auto* slider = Named<CDuiSlider>(L"s");
  ASSERT_NE(nullptr, slider);
  ASSERT_TRUE(DragFromTo(Screen(190, 55), Screen(90, 55), 3));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !m_handler->Of(L"s", EVENT_VALUE_CHANGED).empty(); }));
  testsupport::PumpPending();
  EXPECT_EQ(75, slider->GetValue()) << "the press jumped; the moves of a track press set nothing";
  EXPECT_EQ(1u, m_handler->Of(L"s", EVENT_VALUE_CHANGED).size());
}

}  // namespace
