/*
 * Checks radio-button groups: checking one button unchecks the others of its group, the group's
 * value comes from the checked member, clicks and keys change the check, and each state draws its
 * own strip frame. Buttons are added to a panel the way the XML loader adds them: attributes
 * first, then appended. The group walk covers the siblings in the same container, or a window's
 * own control list when the parent is a dialog or popup. Buttons sharing a "group" name in one
 * container form a group, and buttons without one form a single unnamed group in that container.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "CheckFixture.h"
#include "kit/ControlEvent.h"
#include "kit/controls/CheckButton.h"
#include "kit/controls/DuiRadioButton.h"

namespace {

using controltest::kFrameColors;
using testsupport::Near;

// A container control whose children are the group candidates.
class RadioGroups : public controltest::KitCanvasTest {
 protected:
  // The panel covers the whole canvas, and every Add call without an explicit parent puts buttons
  // under it.
  void SetUp() override {
    KitCanvasTest::SetUp();
    m_panel = std::make_unique<CControlBase>(nullptr, &m_parent);
    m_panel->ApplyBounds(CRect(0, 0, kWidth, kHeight));
  }

  // A radio button in parent, built from attributes as the XML loader does: attributes
  // first, then it joins the list.
  CDuiRadioButton* Add(CControlBase* parent, std::vector<std::pair<LPCWSTR, LPCWSTR>> attributes) {
    // Attributes are applied before AppendChild, so a "check" read during loading acts while the
    // button is not yet among its siblings.
    auto* radio = new CDuiRadioButton(nullptr, parent);
    for (const auto& [name, value] : attributes) radio->ApplyAttribute(name, value, TRUE);
    // The n-th child added to a container goes 20 pixels below the one before: y 10..30 for the
    // first, 30..50 for the second.
    radio->ApplyBounds(CRect(10, 10 + 20 * static_cast<int>(parent->GetChildren().size()), 110,
                             30 + 20 * static_cast<int>(parent->GetChildren().size())));
    parent->AppendChild(radio);
    return radio;
  }
  CDuiRadioButton* Add(std::vector<std::pair<LPCWSTR, LPCWSTR>> attributes) {
    return Add(m_panel.get(), std::move(attributes));
  }

  kittest::RecordingParent m_parent{CRect(0, 0, kWidth, kHeight)};
  std::unique_ptr<CControlBase> m_panel;
};

TEST_F(RadioGroups, CheckingOneUnchecksTheRestOfItsGroupOnly) {
  CDuiRadioButton* a1 = Add({{L"group", L"repair"}, {L"value", L"1"}, {L"check", L"true"}});
  CDuiRadioButton* a2 = Add({{L"group", L"repair"}, {L"value", L"2"}});
  CDuiRadioButton* b1 = Add({{L"group", L"retain"}, {L"check", L"true"}});
  auto* box = new CCheckButton(nullptr, m_panel.get());
  box->SetChecked(TRUE);
  m_panel->AppendChild(box);

  // a2 reads the group value from the checked a1.
  EXPECT_EQ(L"1", a2->GetGroupValue());
  EXPECT_EQ(TRUE, a2->SetChecked(TRUE));
  EXPECT_FALSE(a1->IsChecked());
  // State 0 is the unchecked, enabled look without hover.
  EXPECT_EQ(0, a1->GetState());
  EXPECT_TRUE(b1->IsChecked()) << "another group";
  EXPECT_TRUE(box->IsChecked()) << "not a radio button";
  EXPECT_EQ(L"2", a1->GetGroupValue());

  // Unchecking walks too, and leaves the group without a value.
  a2->SetChecked(FALSE);
  EXPECT_EQ(L"", a1->GetGroupValue());
  EXPECT_TRUE(b1->IsChecked());
  // UncheckGroup answers TRUE whenever there is a parent to walk, even with nothing left checked.
  // A button with no parent answers FALSE.
  EXPECT_TRUE(a1->UncheckGroup());
  CDuiRadioButton orphan(nullptr, nullptr);
  EXPECT_FALSE(orphan.UncheckGroup());
}

// Hidden and disabled members are unchecked as well, so a group never holds two checked
// buttons; a disabled member keeps its disabled look.
TEST_F(RadioGroups, HiddenAndDisabledMembersNeverStayCheckedBesideAnother) {
  // No "group" attribute, so all three buttons share the panel's unnamed group.
  CDuiRadioButton* hidden = Add({{L"check", L"true"}});
  hidden->SetVisibleFlag(FALSE);
  CDuiRadioButton* disabled = Add({});
  disabled->SetChecked(TRUE);
  EXPECT_FALSE(hidden->IsChecked());
  disabled->SetDisabledFlag(TRUE);
  // State 5 is checked and disabled; after plain is checked, state 3 is unchecked and disabled.
  EXPECT_EQ(5, disabled->GetState());
  CDuiRadioButton* plain = Add({});
  plain->SetChecked(TRUE);
  EXPECT_FALSE(disabled->IsChecked());
  EXPECT_EQ(3, disabled->GetState());
  EXPECT_FALSE(hidden->IsChecked());
  // Without a "value" attribute the value is empty.
  EXPECT_EQ(L"", disabled->GetValue());
}

// The group's value comes from a checked member the user can see and change: one hidden
// or disabled after it was checked gives none, whichever member is asked.
TEST_F(RadioGroups, GroupValueSkipsHiddenAndDisabledMembers) {
  const struct {
    const char* label;
    void (*change)(CDuiRadioButton*);
    LPCWSTR value;
  } cases[] = {
      {"shown and enabled", [](CDuiRadioButton*) {}, L"1"},
      {"hidden", [](CDuiRadioButton* r) { r->SetVisibleFlag(FALSE); }, L""},
      {"disabled", [](CDuiRadioButton* r) { r->SetDisabledFlag(TRUE); }, L""},
      {"hidden, then shown again", [](CDuiRadioButton* r) { r->SetVisibleFlag(FALSE); r->SetVisibleFlag(TRUE); }, L"1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from an empty panel, so positions and group membership restart.
    m_panel->RemoveAllChildren();
    CDuiRadioButton* checked = Add({{L"group", L"repair"}, {L"value", L"1"}, {L"check", L"true"}});
    CDuiRadioButton* other = Add({{L"group", L"repair"}, {L"value", L"2"}});
    c.change(checked);
    ASSERT_TRUE(checked->IsChecked());
    EXPECT_EQ(c.value, checked->GetGroupValue());
    EXPECT_EQ(c.value, other->GetGroupValue());
  }
}

TEST_F(RadioGroups, GroupsStayInsideTheirContainer) {
  CControlBase* left = new CControlBase(nullptr, m_panel.get());
  CControlBase* right = new CControlBase(nullptr, m_panel.get());
  m_panel->AppendChild(left);
  m_panel->AppendChild(right);
  CDuiRadioButton* outer = Add({{L"group", L"mode"}, {L"check", L"true"}});
  // The same group name in different containers makes separate groups, so all three stay checked.
  CDuiRadioButton* l1 = Add(left, {{L"group", L"mode"}, {L"check", L"true"}});
  CDuiRadioButton* r1 = Add(right, {{L"group", L"mode"}, {L"check", L"true"}});
  EXPECT_TRUE(outer->IsChecked());
  EXPECT_TRUE(l1->IsChecked());
  EXPECT_TRUE(r1->IsChecked());

  // Without a group attribute the buttons of one container are one group.
  CDuiRadioButton* n1 = Add(left, {{L"check", L"true"}});
  CDuiRadioButton* n2 = Add(left, {{L"check", L"true"}});
  EXPECT_FALSE(n1->IsChecked());
  EXPECT_TRUE(n2->IsChecked());
  EXPECT_TRUE(l1->IsChecked()) << "a named group is not the unnamed one";
}

// As the XML loader builds them: the later of two marked members wins, also when "check"
// comes before "group" in the element.
TEST_F(RadioGroups, LoadingKeepsOneCheckedMemberWhateverTheAttributeOrder) {
  CDuiRadioButton* first = Add({{L"group", L"g"}, {L"check", L"true"}});
  // "check" before "group": the second button still joins group g and unchecks the first.
  CDuiRadioButton* second = Add({{L"check", L"true"}, {L"group", L"g"}});
  EXPECT_FALSE(first->IsChecked());
  EXPECT_TRUE(second->IsChecked());
  EXPECT_EQ(L"g", second->GetGroupName());
}

TEST_F(RadioGroups, ClickAlwaysChecksAndReportsEvenWhenChecked) {
  CControlBase panel(nullptr, &m_parent);
  auto* a = new CDuiRadioButton(nullptr, &panel);
  auto* b = new CDuiRadioButton(nullptr, &panel);
  panel.AppendChild(a);
  panel.AppendChild(b);
  a->ApplyBounds(CRect(10, 10, 110, 30));
  b->ApplyBounds(CRect(10, 40, 110, 60));
  b->SetChecked(TRUE);
  // A full press and release inside a's bounds checks it. State 4 is checked with the pointer over
  // it.
  a->HandleLeftButtonDown(MK_LBUTTON, CPoint(20, 20));
  a->HandleLeftButtonUp(0, CPoint(20, 20));
  EXPECT_TRUE(a->IsChecked());
  EXPECT_FALSE(b->IsChecked());
  EXPECT_EQ(4, a->GetState());

  // A second click on the checked button: still checked, the group walked again.
  b->ClearChecked();
  // Re-checking b unchecks a again before the double click.
  b->SetChecked(TRUE);
  EXPECT_FALSE(a->IsChecked());
  a->HandleLeftButtonDown(MK_LBUTTON, CPoint(20, 20));
  a->HandleLeftButtonUp(0, CPoint(20, 20));
  a->HandleLeftButtonDown(MK_LBUTTON, CPoint(20, 20));
  a->HandleLeftButtonUp(0, CPoint(20, 20));
  EXPECT_TRUE(a->IsChecked());
  EXPECT_FALSE(b->IsChecked());
}

TEST_F(RadioGroups, ClicksReachTheParentAndKeysDoNot) {
  controltest::ProbingParent parent(CRect(0, 0, kWidth, kHeight));
  CDuiRadioButton radio(nullptr, &parent);
  radio.ApplyBounds(CRect(10, 10, 110, 30));
  radio.ApplyAttribute(L"shortcut", L"Ctrl+R", TRUE);
  BOOL seen = -1;
  // The probe runs when the parent receives an event, so seen records whether the button was
  // already checked at that moment.
  parent.probe = [&] { seen = radio.IsChecked(); };
  for (int i = 0; i < 2; ++i) {
    radio.HandleLeftButtonDown(MK_LBUTTON, CPoint(20, 20));
    radio.HandleLeftButtonUp(0, CPoint(20, 20));
  }
  EXPECT_EQ(TRUE, seen);
  ASSERT_EQ(2u, parent.events.size());
  // Two clicks give two events, and the second is a click event even though the button was already
  // checked.
  EXPECT_EQ(static_cast<UINT>(EVENT_CLICK), parent.events[1].event);

  radio.ClearChecked();
  // The shortcut checks the button. Neither the shortcut nor Space adds an event, so the count
  // stays at 2.
  EXPECT_TRUE(radio.HandleKeyDown('R', 1, VK_CONTROL));
  EXPECT_TRUE(radio.IsChecked());
  radio.SetKeyboardFocus(TRUE);
  EXPECT_TRUE(radio.HandleKeyDown(VK_SPACE, 1, 0));
  EXPECT_TRUE(radio.IsChecked()) << "Space never unchecks a radio button";
  radio.SetDisabledFlag(TRUE);
  radio.ClearChecked();
  // Disabled, the shortcut is refused and the button stays unchecked.
  EXPECT_FALSE(radio.HandleKeyDown('R', 1, VK_CONTROL));
  EXPECT_FALSE(radio.IsChecked());
  EXPECT_EQ(2u, parent.events.size());
}

TEST_F(RadioGroups, WindowsWalkTheirOwnControlList) {
  // For dialog and popup parents the group comes from the window's own control list, not from
  // children.
  for (LPCWSTR tag : {L"dlg", L"popup"}) {
    controltest::WindowParent window(CRect(0, 0, kWidth, kHeight), tag);
    auto* a = new CDuiRadioButton(nullptr, &window);
    auto* b = new CDuiRadioButton(nullptr, &window);
    window.controls = {a, b};
    a->SetChecked(TRUE);
    b->SetChecked(TRUE);
    EXPECT_FALSE(a->IsChecked()) << tag;
    EXPECT_EQ(L"", a->GetGroupValue()) << tag;
    EXPECT_TRUE(b->UncheckGroup());
    EXPECT_TRUE(b->IsChecked()) << tag << ": the walk skips the button itself";
  }
}

TEST_F(RadioGroups, GroupAndValueExpandStringReferences) {
  // Bracketed references in "group" and "value" are expanded when applied.
  CDuiRadioButton* radio = Add({{L"group", L"[product]-mode"}, {L"value", L"[product]"}, {L"check", L"true"}});
  EXPECT_EQ(L"Tessamond-mode", radio->GetGroupName());
  EXPECT_EQ(L"Tessamond", radio->GetValue());
  EXPECT_EQ(L"Tessamond", radio->GetGroupValue());
  // "href" is not a radio-button attribute, and "check" refuses an empty value.
  EXPECT_EQ(E_FAIL, radio->ApplyAttribute(L"href", L"x", TRUE));
  EXPECT_EQ(E_FAIL, radio->ApplyAttribute(L"check", L"", TRUE));
}

TEST_F(RadioGroups, SixLooksComeFromTheStrip) {
  CDuiRadioButton radio(nullptr, &m_parent, 7, CRect(10, 10, 110, 30), L"Ask", TRUE, FALSE);
  ASSERT_TRUE(radio.SetImageFile(L"six.bmp"));
  const struct {
    BOOL checked;
    BOOL disabled;
    BOOL hover;
    int state;
  } looks[] = {{FALSE, FALSE, FALSE, 0}, {FALSE, FALSE, TRUE, 1}, {TRUE, FALSE, FALSE, 2},
               {FALSE, TRUE, FALSE, 3},  {TRUE, FALSE, TRUE, 4},  {TRUE, TRUE, FALSE, 5}};
  for (const auto& look : looks) {
    // Re-enabled first, so SetChecked and the hover move act before the disabled flag is set for
    // the look.
    radio.SetDisabledFlag(FALSE);
    radio.SetChecked(look.checked);
    if (look.hover) radio.HandleMouseMove(0, CPoint(50, 20));
    radio.SetDisabledFlag(look.disabled);
    radio.DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
    EXPECT_EQ(look.state, radio.GetState());
    EXPECT_TRUE(Near(At(15, 20), kFrameColors[look.state], 2)) << look.state;
  }
}

}  // namespace
