// Check boxes driven through the kit's input routes, as a dialog hands them its messages.
#include <gtest/gtest.h>

#include "CheckFixture.h"
#include "kit/ControlEvent.h"
#include "kit/controls/CheckButton.h"
#include "kit/controls/DuiRadioButton.h"

namespace {

// The control goes into the window's list, which the WindowParent destructor deletes, so tests
// must not free it themselves.
class CheckRouting : public controltest::KitCanvasTest {
 protected:
  template <typename T>
  T* Add(CRect rc) {
    auto* control = new T(nullptr, &m_window);
    control->ApplyBounds(rc);
    m_window.controls.push_back(control);
    return control;
  }

  controltest::WindowParent m_window{CRect(0, 0, kWidth, kHeight), L"dlg"};
};

// Press, release, double click, release: the double click counts as a second press, so two toggles
// leave it unchecked, with two click events.
TEST_F(CheckRouting, DoubleClickArrivesAsASecondPressAndTogglesTwice) {
  auto* box = Add<CCheckButton>(CRect(10, 10, 110, 30));
  const CPoint p(20, 20);
  box->RouteLeftButtonDown(MK_LBUTTON, p);
  box->RouteLeftButtonUp(0, p);
  box->RouteLeftDoubleClick(MK_LBUTTON, p);
  box->RouteLeftButtonUp(0, p);
  EXPECT_FALSE(box->IsChecked());
  ASSERT_EQ(2u, m_window.events.size());
  EXPECT_EQ(static_cast<UINT>(EVENT_CLICK), m_window.events[0].event);
  EXPECT_EQ(static_cast<UINT>(EVENT_CLICK), m_window.events[1].event);
}

// The press moves the dialog's focus; Space then reaches only the box that holds it.
TEST_F(CheckRouting, PressMovesTheFocusAndSpaceFollowsIt) {
  auto* first = Add<CCheckButton>(CRect(10, 10, 110, 30));
  auto* second = Add<CCheckButton>(CRect(10, 40, 110, 60));
  first->RouteLeftButtonDown(MK_LBUTTON, CPoint(20, 20));
  first->RouteLeftButtonUp(0, CPoint(20, 20));
  EXPECT_TRUE(first->HasKeyboardFocus());
  second->RouteLeftButtonDown(MK_LBUTTON, CPoint(20, 50));
  second->RouteLeftButtonUp(0, CPoint(20, 50));
  EXPECT_FALSE(first->HasKeyboardFocus());
  EXPECT_TRUE(second->HasKeyboardFocus());
  EXPECT_EQ(second, m_window.focus);

  // Space goes to every control, yet only the focused second box toggles. The first stays checked
  // from its click, and no new event appears.
  for (CControlBase* control : m_window.controls) control->RouteKeyDown(VK_SPACE, 1, 0);
  EXPECT_TRUE(first->IsChecked()) << "from its click only";
  EXPECT_FALSE(second->IsChecked()) << "clicked, then turned back by Space";
  EXPECT_EQ(2u, m_window.events.size()) << "Space reports no click";
}

// A radio group in the dialog's own list: clicks move the choice.
TEST_F(CheckRouting, ClicksMoveTheChoiceOfARadioGroupInTheDialog) {
  // Clicking b unchecks a, and a's group value reads b's "1", so the group shares one value.
  auto* a = Add<CDuiRadioButton>(CRect(10, 10, 110, 30));
  auto* b = Add<CDuiRadioButton>(CRect(10, 40, 110, 60));
  a->ApplyAttribute(L"value", L"0", TRUE);
  b->ApplyAttribute(L"value", L"1", TRUE);
  a->SetChecked(TRUE);
  b->RouteLeftButtonDown(MK_LBUTTON, CPoint(20, 50));
  b->RouteLeftButtonUp(0, CPoint(20, 50));
  EXPECT_FALSE(a->IsChecked());
  EXPECT_TRUE(b->IsChecked());
  EXPECT_EQ(L"1", a->GetGroupValue());
}

}  // namespace
