// The drop-down list without a window: the layout of its entries with and without
// descriptions, a fixed height that needs the scroll bar, its own attributes beside the
// popup's, and the index checks of every operation on entries.
#include <windows.h>

#include <vector>

#include <gtest/gtest.h>

#include "kit/DuiScrollVertical.h"
#include "kit/controls/PopupList.h"
#include "tests/kit/BitmapFile.h"
#include "tests/kit/KitFixture.h"

namespace {

struct Span {
  int top;
  int bottom;
};

class PopupListLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    m_kit.Start();
    m_list = new CPopupList;  // a list without a window is freed by hand
  }
  void TearDown() override { delete m_list; }

  void Fill(const std::vector<const wchar_t*>& descriptions) {
    int i = 0;
    for (const wchar_t* desc : descriptions) {
      CString name;
      name.Format(L"entry %d", i);
      CString value;
      value.Format(L"%d", i++);
      m_list->AddItem(name, desc, value, 0, L"", 0xFF000000, 0xFF808080);
    }
  }
  std::vector<Span> Spans() const {
    std::vector<Span> out;
    for (int i = 0; i < m_list->GetItemCount(); ++i) out.push_back({m_list->GetItemRect(i).top, m_list->GetItemRect(i).bottom});
    return out;
  }

  kittest::ScratchKit m_kit;
  CPopupList* m_list = nullptr;
};

TEST_F(PopupListLayout, EntriesAreStackedWithTallerCurrentAndNeighboursWhenDescriptionsExist) {
  struct Case {
    const char* label;
    std::vector<const wchar_t*> descriptions;
    int current;
    int contentHeight;
    std::vector<Span> spans;
  } cases[] = {
      {"no descriptions", {L"", L"", L""}, 0, 76, {{2, 26}, {26, 50}, {50, 74}}},
      {"one description, current 1", {L"", L"more", L""}, 1, 114, {{2, 35}, {35, 79}, {79, 112}}},
      {"one description, current 0", {L"", L"more", L""}, 0, 114, {{2, 46}, {46, 79}, {79, 103}}},
      {"a single entry with a description", {L"more"}, 0, 48, {{2, 46}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    delete m_list;
    m_list = new CPopupList;
    Fill(c.descriptions);
    m_list->SetCurrentItem(c.current);
    EXPECT_EQ(c.current, m_list->GetCurrentItem());
    EXPECT_EQ(c.contentHeight, m_list->GetContentHeight());
    const std::vector<Span> spans = Spans();
    ASSERT_EQ(c.spans.size(), spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
      EXPECT_EQ(c.spans[i].top, spans[i].top) << i;
      EXPECT_EQ(c.spans[i].bottom, spans[i].bottom) << i;
      EXPECT_EQ(2, m_list->GetItemRect(int(i)).left);
      EXPECT_EQ(191 - 2, m_list->GetItemRect(int(i)).right);
    }
    EXPECT_FALSE(m_list->GetScrollBar()->IsVisible());
  }
}

TEST_F(PopupListLayout, AFixedHeightBelowTheContentNarrowsTheEntriesForTheScrollBar) {
  m_list->SetListHeight(50);
  Fill({L"", L"", L""});
  EXPECT_EQ(76, m_list->GetContentHeight());
  CDuiScrollVertical* bar = m_list->GetScrollBar();
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_EQ(CRect(191 - 9, 1, 191 - 1, 49), bar->GetBounds());
  EXPECT_EQ(76, bar->GetRange());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(191 - 8 - 2, m_list->GetItemRect(i).right) << i;
  bar->SetPosition(38);
  EXPECT_EQ((76 - 50) * 38 / 76, m_list->GetScrollOffset());
}

// Scrolled to the end of a fixed-height list, deleting entries shrinks the content below
// the window: the first entry then sits at the top again, never lower.
TEST_F(PopupListLayout, DeletingWhileScrolledToTheEndNeverPushesTheEntriesDown) {
  m_list->SetListHeight(50);
  Fill({L"", L"", L"", L""});
  CDuiScrollVertical* bar = m_list->GetScrollBar();
  bar->SetPosition(bar->GetRange());
  EXPECT_EQ(100 - 50, m_list->GetScrollOffset());
  const int offsets[] = {76 - 50, 52 - 50, 0, 0};  // after each deletion
  for (int offset : offsets) {
    ASSERT_TRUE(m_list->DeleteItem(0));
    EXPECT_EQ(offset, m_list->GetScrollOffset()) << m_list->GetItemCount() << " entries left";
  }
}

// The scroll bar's width answers 1 whatever the phase; its picture answers as loaded, and a
// text that loads nothing is refused. Names the popup base knows are answered there.
TEST_F(PopupListLayout, ScrollBarAttributesAnswerBesideThePopupOnes) {
  m_kit.Write(L"vbar.bmp", kittest::BitmapFileBytes(32, 30, [](int, int) { return RGB(0, 0, 200); }));
  const struct Case {
    const wchar_t* name;
    const wchar_t* value;
    BOOL loading;
    HRESULT answer;
  } cases[] = {
      {L"scroll-width", L"12", FALSE, 1},
      {L"scroll-width", L"14", TRUE, 1},
      {L"img-scroll", L"", TRUE, E_FAIL},
      {L"img-scroll", L"missing.bmp", TRUE, E_FAIL},
      {L"img-scroll", L"skin:nothing", TRUE, E_FAIL},
      {L"img-scroll", L"vbar.bmp", FALSE, 0},
      {L"img-scroll", L"vbar.bmp", TRUE, 1},
      {L"width", L"120", FALSE, 1},
      {L"scroll", L"1", TRUE, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kittest::Narrow(CString(c.name) + L"=" + c.value));
    EXPECT_EQ(c.answer, m_list->ApplyAttribute(c.name, c.value, c.loading));
  }
  EXPECT_EQ(14, m_list->GetScrollWidth());
  EXPECT_EQ(120, m_list->GetPopupWidth());
}

TEST_F(PopupListLayout, IndicesOutsideTheEntriesAreRefused) {
  CString out = L"untouched";
  UINT id = 7;
  CString file = L"untouched";
  EXPECT_EQ(-1, m_list->GetCurrentItem());
  EXPECT_FALSE(m_list->DeleteItem(0)) << "empty list";
  Fill({L"", L"", L""});
  EXPECT_EQ(0, m_list->GetCurrentItem()) << "the first entry becomes current";
  for (int bad : {-1, -100, 3, 4}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(m_list->DeleteItem(bad));
    EXPECT_FALSE(m_list->GetItemName(bad, out));
    EXPECT_FALSE(m_list->GetItemDesc(bad, out));
    EXPECT_FALSE(m_list->GetItemValue(bad, out));
    EXPECT_FALSE(m_list->GetItemImage(bad, id, file));
    m_list->SetCurrentItem(bad);
    EXPECT_EQ(0, m_list->GetCurrentItem());
  }
  EXPECT_STREQ(L"untouched", out);
  EXPECT_EQ(7u, id);
  EXPECT_EQ(3, m_list->GetItemCount());

  // Deleting the last entry while it is current moves the current entry up; the others
  // move up after a deletion before them.
  m_list->SetCurrentItem(2);
  EXPECT_TRUE(m_list->DeleteItem(2));
  EXPECT_EQ(1, m_list->GetCurrentItem());
  EXPECT_TRUE(m_list->DeleteItem(0));
  ASSERT_TRUE(m_list->GetItemValue(0, out));
  EXPECT_STREQ(L"1", out);
  EXPECT_TRUE(m_list->DeleteItem(0));
  EXPECT_EQ(-1, m_list->GetCurrentItem()) << "an empty list has no current entry";

  m_list->SelectByValue(L"none");
  EXPECT_EQ(-1, m_list->GetCurrentItem());
}

}  // namespace
