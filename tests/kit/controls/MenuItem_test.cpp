// A menu row without a window: what its attributes answer, the looks the mouse and the
// flags give it, the events it reports, and its radio group.
#include <windows.h>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "kit/ControlEvent.h"
#include "kit/controls/MenuItem.h"
#include "tests/kit/KitFixture.h"
#include "tests/kit/TestControls.h"

namespace {

// A parent that lists its rows the way a menu's window does.
class RowHolder : public kittest::RecordingParent {
 public:
  RowHolder() : RecordingParent(CRect(0, 0, 200, 200)) {}
  const std::vector<CControlBase*>* GetWindowControls() const override { return &controls; }
};

class MenuItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    m_kit.Start();
  }
  void TearDown() override { m_rows.clear(); }

  // A row 100 x 30 at (0, 30 * index) with the given attributes applied as loaded.
  CMenuItem* AddRow(std::initializer_list<std::pair<LPCWSTR, LPCWSTR>> attributes) {
    auto row = std::make_unique<CMenuItem>(nullptr, &m_parent);
    for (const auto& attribute : attributes) row->ApplyAttribute(attribute.first, attribute.second, TRUE);
    const int top = 30 * static_cast<int>(m_rows.size());
    row->SetBounds(CRect(0, top, 100, top + 30));
    m_parent.controls.push_back(row.get());
    m_rows.push_back(std::move(row));
    return m_rows.back().get();
  }

  kittest::ScratchKit m_kit;
  RowHolder m_parent;
  std::vector<std::unique_ptr<CMenuItem>> m_rows;
};

TEST_F(MenuItemTest, AttributeResults) {
  CMenuItem* row = AddRow({});
  struct Case {
    LPCWSTR name, value;
    BOOL loading;
    HRESULT result;
  };
  const Case cases[] = {
      {L"select", L"1", FALSE, 1},   {L"separator", L"0", FALSE, 1}, {L"menu", L"more.xml", FALSE, 1},
      {L"check", L"", TRUE, E_FAIL}, {L"check", L"true", TRUE, 1},  {L"check", L"no", FALSE, 0},
      {L"group", L"g", FALSE, 1},    {L"value", L"v", FALSE, 1},     {L"crhover", L"FF0000", FALSE, 1},
      {L"title", L"Row", TRUE, 1},   {L"nosuch", L"1", TRUE, E_FAIL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, row->ApplyAttribute(c.name, c.value, c.loading)) << kittest::Narrow(c.name);
  }
  EXPECT_TRUE(row->IsCheckItem());
  EXPECT_FALSE(row->IsChecked());  // the last "check" was not "true"
  EXPECT_EQ(CString(L"more.xml"), row->GetMenuFile());
  EXPECT_EQ(CString(L"g"), row->GetGroupName());
  EXPECT_EQ(0xFFFF0000u, row->GetHoverColor());
  EXPECT_EQ(static_cast<UINT>(VALIGN_MIDDLE), row->GetVerticalAlignment());

  // "check" before "select" finds no check item and changes nothing.
  CMenuItem* early = AddRow({{L"check", L"true"}, {L"select", L"1"}});
  EXPECT_FALSE(early->IsChecked());
  EXPECT_FALSE(AddRow({})->SetChecked(TRUE));
}

TEST_F(MenuItemTest, LooksFollowTheMouseAndTheFlags) {
  CMenuItem* plain = AddRow({});
  CMenuItem* check = AddRow({{L"select", L"1"}, {L"check", L"true"}});
  const CPoint onCheck(50, 45), away(50, 150);

  // A checked check row: hover 4, rest 2; disabled 5 and back to 2.
  check->HandleMouseMove(0, onCheck);
  EXPECT_EQ(MENU_ITEM_CHECKED_HOVER, check->GetState());
  check->HandleMouseMove(0, away);
  EXPECT_EQ(MENU_ITEM_PRESSED, check->GetState());
  check->SetDisabledFlag(TRUE);
  EXPECT_EQ(MENU_ITEM_CHECKED_DISABLED, check->GetState());
  check->SetDisabledFlag(FALSE);
  EXPECT_EQ(MENU_ITEM_PRESSED, check->GetState());

  // Press and release on it: the press reports the flag before the change, the release
  // changes it silently and keeps the look of before until the mouse moves again.
  check->HandleMouseMove(0, onCheck);
  check->HandleLeftButtonDown(0, onCheck);
  ASSERT_EQ(1u, m_parent.events.size());
  EXPECT_EQ(static_cast<UINT>(EVENT_CHECK_CHANGED), m_parent.events[0].event);
  EXPECT_EQ(1u, m_parent.events[0].wParam);
  EXPECT_EQ(1, m_parent.events[0].lParam);
  EXPECT_FALSE(check->HandleLeftButtonUp(0, onCheck));  // no change of look, no repaint asked
  EXPECT_FALSE(check->IsChecked());
  EXPECT_EQ(MENU_ITEM_CHECKED_HOVER, check->GetState());
  check->HandleMouseMove(0, onCheck);
  EXPECT_EQ(MENU_ITEM_HOVER, check->GetState());
  check->HandleMouseMove(0, away);
  EXPECT_EQ(MENU_ITEM_NORMAL, check->GetState());
  EXPECT_EQ(1u, m_parent.events.size());

  // A plain row pressed and released outside reports only the press and rests.
  const CPoint onPlain(50, 15);
  plain->HandleMouseMove(0, onPlain);
  plain->HandleLeftButtonDown(0, onPlain);
  EXPECT_EQ(MENU_ITEM_PRESSED, plain->GetState());
  plain->HandleLeftButtonUp(0, away);
  EXPECT_EQ(MENU_ITEM_NORMAL, plain->GetState());
  ASSERT_EQ(2u, m_parent.events.size());
  EXPECT_EQ(static_cast<UINT>(EVENT_PRESS), m_parent.events[1].event);
  // Pressed and released on it: the click.
  plain->HandleMouseMove(0, onPlain);
  plain->HandleLeftButtonDown(0, onPlain);
  EXPECT_TRUE(plain->HandleLeftButtonUp(0, onPlain));
  EXPECT_EQ(MENU_ITEM_HOVER, plain->GetState());
  ASSERT_EQ(4u, m_parent.events.size());
  EXPECT_EQ(static_cast<UINT>(EVENT_CLICK), m_parent.events[3].event);
}

TEST_F(MenuItemTest, RadioRowsKeepOneOfTheirGroupChecked) {
  CMenuItem* a = AddRow({{L"select", L"1"}, {L"group", L"g"}, {L"value", L"a"}, {L"check", L"true"}});
  CMenuItem* b = AddRow({{L"select", L"1"}, {L"group", L"g"}, {L"value", L"b"}});
  CMenuItem* other = AddRow({{L"select", L"1"}, {L"group", L"h"}, {L"check", L"true"}});
  EXPECT_EQ(CString(L"a"), b->GetGroupValue());

  auto choose = [](CMenuItem* row) {
    const CPoint centre = row->GetBounds().CenterPoint();
    row->HandleMouseMove(0, centre);
    row->HandleLeftButtonDown(0, centre);
    row->HandleLeftButtonUp(0, centre);
  };
  choose(b);
  EXPECT_TRUE(b->IsChecked());
  EXPECT_FALSE(a->IsChecked());
  EXPECT_TRUE(other->IsChecked());  // another group
  choose(b);                        // chosen again: stays checked
  EXPECT_TRUE(b->IsChecked());
  EXPECT_EQ(CString(L"b"), a->GetGroupValue());

  // Setting the flag walks the group too; a disabled row neither changes nor is changed.
  a->SetDisabledFlag(TRUE);
  EXPECT_FALSE(a->SetChecked(TRUE));
  a->SetDisabledFlag(FALSE);
  EXPECT_TRUE(a->SetChecked(TRUE));
  EXPECT_FALSE(b->IsChecked());
}

}  // namespace
