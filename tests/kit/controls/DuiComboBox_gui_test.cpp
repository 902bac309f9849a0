// The combo box in a real dialog: its drop-down list opened by a press and by the Down
// arrow, choices made with the mouse and with keys, delete requests, selection by value
// (also queued before the dialog exists), and the faults of a control id sent as a window
// message, of a box destroyed while its list is open and of a list closed and freed while
// its own click is still being handled.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TextEntryFixture.h"
#include "kit/DuiPanel.h"
#include "kit/DuiScrollVertical.h"
#include "kit/WindowSize.h"
#include "kit/controls/DuiComboBox.h"
#include "kit/controls/PopupList.h"
#include "tests/kit/BitmapFile.h"
#include "tests/kit/RefuseWindowCreation.h"
#include "tests/support/MessagePumping.h"

namespace {

using entrytest::Pump;
using entrytest::PumpUntil;
using testsupport::kNoModifier;
using testsupport::kShift;

const char kCombo[] =
    R"(<combobox name="pick" id="1600" pos="20,20,220,50" value="b">)"
    R"(<item name="Alpha" value="a"/><item name="Beta" value="b" desc="second"/><item name="Gamma" value="c"/>)"
    R"(</combobox>)"
    R"(<edit name="other" pos="20,200,220,230"/>)";

class ComboBox : public entrytest::TextEntryTest {
 protected:
  CDuiComboBox* Combo(LPCWSTR name = L"pick") { return Named<CDuiComboBox>(name); }
  std::vector<entrytest::HandlerCall> ListReports(WPARAM code) const {
    std::vector<entrytest::HandlerCall> out;
    for (const auto& call : m_handler->calls) {
      if (call.name == L"pick" && call.msg == call.id && call.wParam == code) out.push_back(call);
    }
    return out;
  }
  // Where entry index is shown, as the list is scrolled now; in the dialog's client
  // coordinates.
  CPoint ListPointOf(CPopupList* list, int index) {
    CRect rc = list->GetItemRect(index);
    CPoint p(rc.left + 20, (rc.top + rc.bottom) / 2 - list->GetScrollOffset());
    list->ClientToScreen(&p);
    m_dialog->ScreenToClient(&p);
    return p;
  }
  // Opens the list with a real click on the box.
  CPopupList* OpenByClick(CDuiComboBox* combo) {
    ClickAt(combo->GetBounds().CenterPoint(), [&] {
      return combo->GetOpenList() != nullptr && combo->GetOpenList()->IsWindowVisible() && !m_dialog->IsLeftDown();
    });
    return combo->GetOpenList();
  }
};

TEST_F(ComboBox, APressOpensTheListUnderTheBoxAndAClickChoosesAnEntry) {
  CDlgBase& dlg = Open(entrytest::DialogXml(kCombo));
  CDuiComboBox* combo = Combo();
  ASSERT_NE(nullptr, combo);
  EXPECT_STREQ(L"Beta", combo->GetTitleText()) << "the value shows through the items";
  EXPECT_TRUE(combo->IsReadOnly());

  CPopupList* list = OpenByClick(combo);
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(nullptr, combo->GetNativeEdit()) << "read-only: no native window";
  EXPECT_EQ(3, list->GetItemCount());
  EXPECT_EQ(1, list->GetCurrentItem()) << "the box's value is highlighted";
  CRect window;
  list->GetWindowRect(&window);
  CPoint corner(20, 50);
  dlg.ClientToScreen(&corner);
  EXPECT_EQ(corner, window.TopLeft());
  EXPECT_EQ(200, window.Width());
  EXPECT_EQ(list->GetContentHeight(), window.Height());
  EXPECT_EQ(24 * 3 + 4 + 20 + 18, list->GetContentHeight());
  const auto presses = m_handler->OwnReports(L"pick");
  ASSERT_FALSE(presses.empty());
  EXPECT_EQ(2u, presses[0].wParam);
  EXPECT_EQ(1, presses[0].lParam);

  // The pointer over an entry makes it current; a click there chooses it.
  WeakRef<CWnd> ref = list->GetWeakRef();
  const CPoint target = ListPointOf(list, 2);
  MoveTo(target);
  ASSERT_TRUE(PumpUntil([&] { return list->GetCurrentItem() == 2; }));
  MoveTo(ListPointOf(list, 2));
  Button(MOUSEEVENTF_LEFTDOWN);
  Button(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return ref.Get() == nullptr; })) << "the list closed and freed itself";
  const auto choices = ListReports(CPopupList::kChoice);
  ASSERT_EQ(1u, choices.size());
  EXPECT_EQ(1600u, choices[0].id);
  EXPECT_EQ(2, choices[0].lParam);
  EXPECT_STREQ(L"Gamma", combo->GetTitleText());
  EXPECT_STREQ(L"c", combo->GetValue());
  EXPECT_EQ(nullptr, combo->GetOpenList());
}

TEST_F(ComboBox, DownOpensTheListWhileTheBoxHasTheFocusAndKeysChoose) {
  CDlgBase& dlg = Open(entrytest::DialogXml(kCombo));
  CDuiComboBox* combo = Combo();
  // The pointer stays away from where the list opens: the current entry follows it.
  MoveTo(CPoint(390, 290));
  Key(VK_TAB, kNoModifier, [&] { return dlg.GetKeyboardFocusOwner() == combo; });

  // A modifier makes Down no opening key.
  testsupport::PressKey(VK_DOWN, kShift);
  Pump();
  EXPECT_EQ(nullptr, combo->GetOpenList());

  Key(VK_DOWN, kNoModifier, [&] { return combo->GetOpenList() != nullptr && combo->GetOpenList()->IsWindowVisible(); });
  CPopupList* list = combo->GetOpenList();
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == list->GetSafeHwnd(); }));
  EXPECT_EQ(1, list->GetCurrentItem());
  Key(VK_DOWN, kNoModifier, [&] { return list->GetCurrentItem() == 2; });
  testsupport::PressKey(VK_DOWN);
  Key(VK_UP, kNoModifier, [&] { return list->GetCurrentItem() == 1; });
  WeakRef<CWnd> ref = list->GetWeakRef();
  Key(VK_RETURN, kNoModifier, [&] { return ref.Get() == nullptr; });
  const auto choices = ListReports(CPopupList::kChoice);
  ASSERT_EQ(1u, choices.size());
  EXPECT_EQ(1, choices[0].lParam);
  EXPECT_STREQ(L"Beta", combo->GetTitleText());

  // Up on the first entry closes the list without a choice.
  dlg.SetForegroundWindow();
  dlg.MoveKeyboardFocus(combo);
  combo->SelectByValue(L"a");
  Pump();
  Key(VK_DOWN, kNoModifier, [&] { return combo->GetOpenList() != nullptr && combo->GetOpenList()->IsWindowVisible(); });
  list = combo->GetOpenList();
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == list->GetSafeHwnd(); }));
  EXPECT_EQ(0, list->GetCurrentItem());
  ref = list->GetWeakRef();
  Key(VK_UP, kNoModifier, [&] { return ref.Get() == nullptr; });
  EXPECT_EQ(1u, ListReports(CPopupList::kChoice).size());
  EXPECT_STREQ(L"Alpha", combo->GetTitleText());
  EXPECT_EQ(nullptr, combo->GetOpenList()) << "the closed list let go of the box";
}

// What a person typed into an editable box stays while the list opens and closes without
// a choice; choosing an entry replaces it.
TEST_F(ComboBox, AnEditableBoxKeepsTypedTextUntilAnEntryIsChosen) {
  Open(entrytest::DialogXml(R"(<combobox name="pick" pos="20,20,220,50" value="b" readonly="0">)"
                            R"(<item name="Alpha" value="a"/><item name="Beta" value="b"/><item name="Gamma" value="c"/>)"
                            R"(</combobox>)"));
  CDuiComboBox* combo = Combo();
  CPopupList* list = OpenByClick(combo);
  ASSERT_NE(nullptr, list);
  ASSERT_NE(nullptr, combo->GetNativeEdit()) << "the press also starts the editing";
  SetWindowTextW(combo->GetNativeEdit()->GetSafeHwnd(), L"typed");
  WeakRef<CWnd> ref = list->GetWeakRef();
  list->PostMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([&] { return ref.Get() == nullptr; }));
  EXPECT_STREQ(L"typed", combo->GetEditText()) << "closed without a choice";

  // Pressed again above the native window, which covers the middle of the box.
  m_dialog->SetForegroundWindow();
  ClickAt(CPoint(120, 22), [&] {
    return combo->GetOpenList() != nullptr && combo->GetOpenList()->IsWindowVisible() && !m_dialog->IsLeftDown();
  });
  list = combo->GetOpenList();
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(1, list->GetCurrentItem()) << "the stored value's entry is marked";
  EXPECT_STREQ(L"typed", combo->GetEditText()) << "opening the list changed what was typed";
  EXPECT_STREQ(L"b", combo->GetValue());

  ref = list->GetWeakRef();
  MoveTo(ListPointOf(list, 2));
  ASSERT_TRUE(PumpUntil([&] { return list->GetCurrentItem() == 2; }));
  Button(MOUSEEVENTF_LEFTDOWN);
  Button(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return ref.Get() == nullptr; }));
  EXPECT_STREQ(L"Gamma", combo->GetEditText()) << "a choice replaces the typed text";
  EXPECT_STREQ(L"c", combo->GetValue());
}

TEST_F(ComboBox, ADeleteReleaseRemovesTheEntryFromTheOpenListOnly) {
  m_kit.Write(L"del.bmp", kittest::BitmapFileBytes(64, 16, [](int x, int) { return RGB(0, x * 4, 0); }));
  Open(entrytest::DialogXml(R"(<combobox name="pick" pos="20,20,220,50" value="a" del-image="del.bmp">)"
                            R"(<item name="Alpha" value="a"/><item name="Beta" value="b"/><item name="Gamma" value="c"/>)"
                            R"(</combobox>)"));
  CDuiComboBox* combo = Combo();
  CPopupList* list = OpenByClick(combo);
  ASSERT_NE(nullptr, list);
  ASSERT_TRUE(list->HasDeleteImage());
  MoveTo(ListPointOf(list, 1));
  ASSERT_TRUE(PumpUntil([&] { return list->GetCurrentItem() == 1; }));
  CPoint del = list->GetDeleteRect().CenterPoint();
  list->ClientToScreen(&del);
  m_dialog->ScreenToClient(&del);
  MoveTo(del);
  ASSERT_TRUE(PumpUntil([&] { return list->GetDeleteState() == 1; }));
  Button(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(PumpUntil([&] { return list->GetDeleteState() == 2; }));
  Button(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return !ListReports(CPopupList::kDeleteRequest).empty(); }));
  EXPECT_EQ(1, ListReports(CPopupList::kDeleteRequest)[0].lParam);
  EXPECT_EQ(2, list->GetItemCount());
  EXPECT_TRUE(ListReports(CPopupList::kChoice).empty());
  EXPECT_EQ(3, combo->GetItemCount()) << "the box's own choices stay";

  WeakRef<CWnd> ref = list->GetWeakRef();
  list->PostMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([&] { return ref.Get() == nullptr; }));
  m_dialog->SetForegroundWindow();
  list = OpenByClick(combo);
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(3, list->GetItemCount()) << "reopened, the entry is back";
}

TEST_F(ComboBox, SelectByValueTakesTheFirstMatchAndAQueuedValueSelectsWhileTheDialogIsBuilt) {
  Open(entrytest::DialogXml(R"(<combobox name="pick" pos="20,20,220,50" value="2">)"
                            R"(<item name="one" value="1"/><item name="two" value="2"/><item name="two again" value="2"/>)"
                            R"(</combobox>)"
                            R"(<combobox name="queued" pos="20,60,220,90">)"
                            R"(<item name="first" value="x"/><item name="second" value="y"/></combobox>)"),
       [](CDlgBase& dialog) { dialog.PresetControl(L"queued", L"value", L"y"); });
  CDuiComboBox* combo = Combo();
  EXPECT_STREQ(L"two again", combo->GetTitleText()) << "while loading the last match wins";
  combo->SelectByValue(L"2");
  EXPECT_STREQ(L"two", combo->GetTitleText());
  combo->SelectByValue(L"none");
  EXPECT_STREQ(L"", combo->GetTitleText());
  EXPECT_STREQ(L"none", combo->GetValue());
  EXPECT_STREQ(L"second", Combo(L"queued")->GetTitleText());
  EXPECT_STREQ(L"y", Combo(L"queued")->GetValue());
}

TEST_F(ComboBox, AFixedListHeightScrollsWithTheWheel) {
  Open(entrytest::DialogXml(R"(<combobox name="pick" pos="20,20,220,50" list-height="50">)"
                            R"(<item name="one" value="1"/><item name="two" value="2"/><item name="three" value="3"/>)"
                            R"(</combobox>)"));
  CPopupList* list = OpenByClick(Combo());
  ASSERT_NE(nullptr, list);
  CRect window;
  list->GetWindowRect(&window);
  EXPECT_EQ(50, window.Height());
  ASSERT_TRUE(list->GetScrollBar()->IsVisible());
  EXPECT_EQ(CRect(200 - 9, 1, 200 - 1, 49), list->GetScrollBar()->GetBounds());
  list->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), MAKELPARAM(window.left + 5, window.top + 5));
  EXPECT_EQ(76, list->GetScrollBar()->GetPosition()) << "120 down, held at the range";
  EXPECT_EQ(76 - 50, list->GetScrollOffset());
  list->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(120)), MAKELPARAM(window.left + 5, window.top + 5));
  EXPECT_EQ(0, list->GetScrollBar()->GetPosition());
}

// Turns the wheel by that many notches (negative: toward the user) with real input where
// the pointer is, as one report of the window system, and dispatches it; false when the
// turn never came to this thread.
bool TurnWheel(int notches) {
  testsupport::TurnWheel(notches);
  bool turned = false;
  const DWORD start = GetTickCount();
  while (!turned && GetTickCount() - start < entrytest::kWaitMs) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      turned = turned || msg.message == WM_MOUSEWHEEL;
      platform::PumpMessage(&msg);
    }
    if (!turned) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  Pump();
  return turned;
}

// The first entry the list shows, as it is scrolled now.
int FirstShownEntry(CPopupList* list) {
  for (int i = 0; i < list->GetItemCount(); ++i) {
    if (list->GetItemRect(i).bottom > list->GetScrollOffset()) return i;
  }
  return -1;
}

// The wheel goes to the window under the pointer. After the click that opened a list, the
// pointer rests on the box, so the wheel reaches the dialog (or the native window of an
// editable box) rather than the list: the open list still scrolls by it, 120 of its range a
// notch, held at both ends however far the wheel turns, and the panel under it keeps its
// place. Turned over the list, the list takes the wheel itself, once.
TEST_F(ComboBox, TheWheelWhereThePointerRestsScrollsTheOpenList) {
  std::string items;
  for (int i = 0; i < 40; ++i) {
    items += "<item name=\"Entry " + std::to_string(i) + "\" value=\"" + std::to_string(i) + "\"/>";
  }
  const struct {
    const char* where;
    const char* box;  // attributes of the box
    bool overList;    // the pointer is moved onto the list before the wheel turns
  } cases[] = {
      {"on the box", R"(list-height="100")", false},
      {"on the native window of an editable box", R"(list-height="100" readonly="0")", false},
      {"on the list", R"(list-height="100")", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    Open(entrytest::DialogXml(R"(<div name="pane" pos="0,0,400,300" scroll="1">)"
                              R"(<combobox name="pick" pos="20,20,220,50" value="0" )" + std::string(c.box) + ">" +
                              items + R"(</combobox><text name="end" pos="0,900,100,920" title="end"/></div>)"));
    CDuiPanel* pane = Named<CDuiPanel>(L"pane");
    ASSERT_NE(nullptr, pane);
    CPopupList* list = OpenByClick(Combo());
    ASSERT_NE(nullptr, list);
    ASSERT_TRUE(list->GetScrollBar()->IsVisible());
    const int range = list->GetScrollBar()->GetRange();
    ASSERT_EQ(24 * 40 + 4, range);
    if (c.overList) {
      MoveTo(ListPointOf(list, 1));
    } else {
      CPoint pointer;
      GetCursorPos(&pointer);
      const HWND under = WindowFromPoint(pointer);
      const CEdit* edit = Combo()->GetNativeEdit();
      EXPECT_EQ(edit != nullptr ? edit->GetSafeHwnd() : m_dialog->GetSafeHwnd(), under) << "the wheel's window";
    }
    const struct {
      int notches;
      int position;
    } turns[] = {{-1, 120}, {-5, 720}, {-120, range}, {-5, range}, {2, range - 240}, {120, 0}, {5, 0}};
    for (const auto& turn : turns) {
      ASSERT_TRUE(TurnWheel(turn.notches));
      EXPECT_EQ(turn.position, list->GetScrollBar()->GetPosition()) << turn.notches << " notches";
    }
    ASSERT_TRUE(TurnWheel(-5));
    EXPECT_EQ(600, list->GetScrollBar()->GetPosition());
    // Shifted by (964 - 100) x 600 / 964 = 537: entry 22, from 530 to 554, shows first.
    EXPECT_EQ(537, list->GetScrollOffset());
    EXPECT_EQ(22, FirstShownEntry(list));
    EXPECT_EQ(0, pane->GetVerticalBar()->GetPosition()) << "the panel under the list stayed";
    TearDown();
  }
}

// A box whose list shows every entry: the wheel moves neither the list nor its bar.
TEST_F(ComboBox, TheWheelLeavesAListWithoutABarWhereItIs) {
  Open(entrytest::DialogXml(kCombo));
  CPopupList* list = OpenByClick(Combo());
  ASSERT_NE(nullptr, list);
  ASSERT_FALSE(list->GetScrollBar()->IsVisible());
  for (const int notches : {-1, -120, 120}) {
    ASSERT_TRUE(TurnWheel(notches));
    EXPECT_EQ(0, list->GetScrollOffset()) << notches << " notches";
    EXPECT_EQ(0, list->GetScrollBar()->GetPosition()) << notches << " notches";
  }
  EXPECT_EQ(list, Combo()->GetOpenList()) << "still open";
}

// Names and descriptions of a megabyte of short lines: the box paints its title, the list
// opens, paints every way an entry is drawn (current with a description, beside it, current
// without one) and chooses, each as soon as with short texts; the texts are kept whole.
TEST_F(ComboBox, TextsOfAMegabyteShowAndChooseAtOnce) {
  std::string markup;  // the line breaks as references: attribute values keep them so
  int length = 0;
  for (int i = 0; markup.size() < 1024 * 1024; ++i) {
    const std::string line = "Mmmm " + std::to_string(i) + " wwww";
    markup += line + "&#10;";
    length += static_cast<int>(line.size()) + 1;
  }
  CDlgBase& dlg = Open(entrytest::DialogXml(R"(<combobox name="pick" pos="20,20,220,50" value="a">)"
                                            "<item name=\"" + markup + "\" desc=\"" + markup + "\" value=\"a\"/>"
                                            "<item name=\"" + markup + "\" value=\"b\"/></combobox>"));
  CDuiComboBox* combo = Combo();
  ASSERT_NE(nullptr, combo);
  dlg.UpdateWindow();
  EXPECT_EQ(length, combo->GetTitleText().GetLength());

  CPopupList* list = OpenByClick(combo);
  ASSERT_NE(nullptr, list);
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == list->GetSafeHwnd(); }));
  list->UpdateWindow();
  EXPECT_EQ(0, list->GetCurrentItem());
  Key(VK_DOWN, kNoModifier, [&] { return list->GetCurrentItem() == 1; });
  list->UpdateWindow();
  WeakRef<CWnd> ref = list->GetWeakRef();
  Key(VK_RETURN, kNoModifier, [&] { return ref.Get() == nullptr; });
  dlg.UpdateWindow();
  EXPECT_STREQ(L"b", combo->GetValue());
  EXPECT_EQ(length, combo->GetTitleText().GetLength());
  ASSERT_EQ(2u, combo->GetChoices().size());
  EXPECT_EQ(length, combo->GetChoices()[0].desc.GetLength());
}


// A box whose thousand entries, "Entry 0" to "Entry 999" with their numbers as values, are
// far taller than any screen; the first is chosen.
std::string ThousandEntries() {
  std::string items;
  for (int i = 0; i < 1000; ++i) {
    items += "<item name=\"Entry " + std::to_string(i) + "\" value=\"" + std::to_string(i) + "\"/>";
  }
  return R"(<combobox name="pick" pos="20,20,220,50" value="0">)" + items + "</combobox>";
}

// A list of a thousand entries is taller than the screens: opened by a real click it is
// fitted to them, still under the box's left edge, and nothing is logged, since nothing in
// the markup was wrong.
TEST_F(ComboBox, AListTallerThanTheScreensFitsThemWithoutAnError) {
  CDlgBase& dlg = Open(entrytest::DialogXml(ThousandEntries()));
  CPopupList* list = OpenByClick(Combo());
  ASSERT_NE(nullptr, list);
  ASSERT_EQ(24 * 1000 + 4, list->GetContentHeight());
  const CRect screens = kit::VirtualScreenRect();
  CRect window;
  list->GetWindowRect(&window);
  EXPECT_EQ(CSize(200, screens.Height()), window.Size());
  CRect within;
  within.IntersectRect(window, screens);
  EXPECT_EQ(window, within);
  CPoint corner(20, 50);
  dlg.ClientToScreen(&corner);
  EXPECT_EQ(corner.x, window.left);
  EXPECT_EQ(std::vector<std::string>{}, kittest::ErrorLines(m_kit.File(L"kit.log")));
}

// The same thousand entries: the fitted list scrolls as one of a fixed list height does,
// and each way a person has of reaching the last entry shows it, where a real click or
// Enter then chooses it.
TEST_F(ComboBox, TheLastEntryOfAListTallerThanTheScreensCanBeSeenAndChosen) {
  Open(entrytest::DialogXml(ThousandEntries()));
  const int last = 999;
  // Is the last entry wholly inside the window?
  auto lastShows = [last](CPopupList* list) {
    CRect client;
    list->GetClientRect(&client);
    CRect shown = list->GetItemRect(last);
    shown.OffsetRect(0, -list->GetScrollOffset());
    return shown.top >= client.top && shown.bottom <= client.bottom;
  };
  const struct {
    const char* how;
    std::function<void(CPopupList* list)> reach;
    bool byClick;  // else chosen with Enter
  } ways[] = {
      {"the wheel",
       [](CPopupList* list) {
         // A notch moves 120 of the range, which is the content height. The wheel is spun
         // fast: each turn reports ten notches at once, as the window system gathers them.
         const int turn = 10 * WHEEL_DELTA;
         for (int moved = 0; moved < list->GetContentHeight(); moved += turn) testsupport::TurnWheel(-10);
         PumpUntil([list] { return list->GetScrollBar()->GetPosition() == list->GetScrollBar()->GetRange(); });
       },
       true},
      {"the scroll bar's thumb dragged to its end",
       [this](CPopupList* list) {
         CDuiScrollVertical* bar = list->GetScrollBar();
         auto toDialog = [this, list](CPoint p) {
           list->ClientToScreen(&p);
           m_dialog->ScreenToClient(&p);
           return p;
         };
         MoveTo(toDialog(bar->GetThumbRect().CenterPoint()));
         Button(MOUSEEVENTF_LEFTDOWN);
         PumpUntil([bar] { return bar->GetThumbState() == 2; });
         MoveTo(toDialog(CPoint(bar->GetBounds().CenterPoint().x, bar->GetBounds().bottom - 1)));
         Button(MOUSEEVENTF_LEFTUP);
         PumpUntil([bar] { return bar->GetThumbState() != 2; });
       },
       true},
      {"Down from the first entry to the last",
       [last](CPopupList* list) {
         for (int i = 0; i < last; ++i) testsupport::PressKey(VK_DOWN);
         PumpUntil([list, last] { return list->GetCurrentItem() == last; });
       },
       false},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    m_dialog->SetForegroundWindow();
    Combo()->SelectByValue(L"0");
    Pump();
    CPopupList* list = OpenByClick(Combo());
    ASSERT_NE(nullptr, list);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == list->GetSafeHwnd(); }));
    CRect window;
    list->GetWindowRect(&window);
    ASSERT_LT(window.Height(), list->GetContentHeight());
    ASSERT_TRUE(list->GetScrollBar()->IsVisible()) << "a list cut by the screens scrolls";
    EXPECT_EQ(CRect(200 - 9, 1, 200 - 1, window.Height() - 1), list->GetScrollBar()->GetBounds());
    EXPECT_EQ(200 - 8 - 2, list->GetItemRect(last).right) << "the entries end before the bar";
    ASSERT_FALSE(lastShows(list));

    way.reach(list);
    EXPECT_TRUE(lastShows(list)) << "scrolled by " << list->GetScrollOffset() << " of "
                                 << list->GetContentHeight() - window.Height();
    WeakRef<CWnd> ref = list->GetWeakRef();
    if (way.byClick) {
      MoveTo(ListPointOf(list, last));
      ASSERT_TRUE(PumpUntil([&] { return list->GetCurrentItem() == last; }));
      Button(MOUSEEVENTF_LEFTDOWN);
      Button(MOUSEEVENTF_LEFTUP);
    } else {
      testsupport::PressKey(VK_RETURN);
    }
    ASSERT_TRUE(PumpUntil([&] { return ref.Get() == nullptr; })) << "chosen, the list closed";
    const auto choices = ListReports(CPopupList::kChoice);
    ASSERT_FALSE(choices.empty());
    EXPECT_EQ(last, choices.back().lParam);
    EXPECT_STREQ(L"999", Combo()->GetValue());
    EXPECT_STREQ(L"Entry 999", Combo()->GetTitleText());
  }
}

// A box without choices opens a list that is never laid out; Enter there chooses nothing.
TEST_F(ComboBox, EnterOnAnEmptyListReportsNothing) {
  Open(entrytest::DialogXml(R"(<combobox name="pick" pos="20,20,220,50"/>)"));
  CDuiComboBox* combo = Combo();
  ClickAt(combo->GetBounds().CenterPoint(), [&] { return combo->GetOpenList() != nullptr && !m_dialog->IsLeftDown(); });
  CPopupList* list = combo->GetOpenList();
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(-1, list->GetCurrentItem());
  CRect window;
  list->GetWindowRect(&window);
  EXPECT_EQ(0, window.Height()) << "the line it was opened on";
  for (WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_DOWN), WPARAM(VK_UP)}) list->SendMessage(WM_KEYDOWN, key, 1);
  Pump();
  EXPECT_TRUE(ListReports(CPopupList::kChoice).empty());
  EXPECT_STREQ(L"", combo->GetTitleText());
  EXPECT_EQ(list, combo->GetOpenList()) << "Up on an empty list does not close it";
}

// ---------------------------------------------------------------------------------------
// Faults that must stay mended

TEST_F(ComboBox, AListWhoseWindowCannotBeMadeIsFreedAndAPressLaterOpensOne) {
  Open(entrytest::DialogXml(kCombo));
  CDuiComboBox* combo = Combo();
  {
    kittest::RefuseWindowCreation refuse;
    ASSERT_TRUE(refuse.IsInstalled());
    combo->DispatchControlEvent(combo->GetObjectId(), combo->GetObjectId(), 2, 1);
  }
  EXPECT_EQ(nullptr, combo->GetOpenList());
  EXPECT_EQ(nullptr, m_dialog->GetOpenPopup());
  const std::string log = kittest::ReadText(m_kit.File(L"kit.log"));
  EXPECT_NE(std::string::npos, log.find("could not be opened")) << log;

  CPopupList* list = OpenByClick(combo);
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(3, list->GetItemCount());
}


// A list that closed is freed at its loop's turn, which may never come: a pump that never
// dispatches the thread's window-less timer (one that takes only the dialog's messages
// here) never brings it. A press on the box asks whether the list's window is open, not
// whether the object still waits: it opens a new list, the closed one hidden and let go
// of, and the closed one is freed once the loop turns.
TEST_F(ComboBox, APressOpensANewListWhileTheClosedOneStillWaitsToBeFreed) {
  struct Case {
    const char* what;
    std::function<void(CPopupList*)> close;
  };
  const Case cases[] = {
      {"its window destroyed", [](CPopupList* list) { list->SendMessage(WM_CLOSE); }},
      {"its close asked, its window still there", [](CPopupList* list) { list->RequestCloseNow(); }},
  };
  Open(entrytest::DialogXml(kCombo));
  CDuiComboBox* combo = Combo();
  const HWND dialog = m_dialog->GetSafeHwnd();
  auto pumpDialogUntil = [dialog](const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start > entrytest::kWaitMs) return false;
      MSG msg;
      if (PeekMessageW(&msg, dialog, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      } else {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      }
    }
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_dialog->SetForegroundWindow();
    Pump();
    CPopupList* closed = OpenByClick(combo);
    ASSERT_NE(nullptr, closed);
    const WeakRef<CWnd> closedRef = closed->GetWeakRef();
    c.close(closed);
    ASSERT_FALSE(closed->IsWindowOpen());
    ASSERT_EQ(closed, combo->GetOpenList()) << "the box still refers to the closed list";

    const CPoint screen = ToScreen(combo->GetBounds().CenterPoint());
    SetCursorPos(screen.x, screen.y);
    Button(MOUSEEVENTF_LEFTDOWN);
    Button(MOUSEEVENTF_LEFTUP);
    CPopupList* opened = nullptr;
    ASSERT_TRUE(pumpDialogUntil([&] {
      opened = combo->GetOpenList();
      return opened != nullptr && opened != closed && opened->IsWindowOpen() && !m_dialog->IsLeftDown();
    })) << "the press waited for the closed list to be freed";
    ASSERT_NE(nullptr, closedRef.Get()) << "no loop turned meanwhile";
    EXPECT_FALSE(closed->IsWindow() && closed->IsWindowVisible()) << "two lists show";
    EXPECT_EQ(opened, m_dialog->GetOpenPopup());
    EXPECT_EQ(3, opened->GetItemCount());

    // The loop turns: the closed list goes, the new one stays the box's until chosen from.
    const WeakRef<CWnd> openedRef = opened->GetWeakRef();
    ASSERT_TRUE(PumpUntil([&] { return closedRef.Get() == nullptr; })) << "the closed list was never freed";
    EXPECT_EQ(opened, combo->GetOpenList());
    opened->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(PumpUntil([&] { return openedRef.Get() == nullptr; }));
    EXPECT_EQ(nullptr, combo->GetOpenList());
    EXPECT_STREQ(L"Beta", combo->GetTitleText());
  }
  const std::string log = kittest::ReadText(m_kit.File(L"kit.log"));
  EXPECT_EQ(std::string::npos, log.find("ERROR")) << log;
}

// The list's close notice once travelled as a window message numbered by the box's id:
// ids 1025 to 1029 are the kit's own messages (1029 ends the dialog, 1025 sets its
// background).
TEST_F(ComboBox, ClosingTheListOfABoxWhoseIdIsAKitMessageLeavesTheDialogAlone) {
  CDlgBase& dlg = Open(entrytest::DialogXml(
      R"(<combobox name="pick" id="1029" pos="20,20,220,50"><item name="Alpha" value="a"/></combobox>)"
      R"(<combobox name="bg" id="1025" pos="20,60,220,90"><item name="Alpha" value="a"/></combobox>)"));
  for (LPCWSTR name : {L"pick", L"bg"}) {
    SCOPED_TRACE(kittest::Narrow(name));
    dlg.SetForegroundWindow();
    CDuiComboBox* combo = Combo(name);
    CPopupList* list = OpenByClick(combo);
    ASSERT_NE(nullptr, list);
    WeakRef<CWnd> ref = list->GetWeakRef();
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == list->GetSafeHwnd(); }));
    Key(VK_UP, kNoModifier, [&] { return ref.Get() == nullptr; });
    Pump();
    EXPECT_FALSE(dlg.IsEndRequested());
    EXPECT_TRUE(dlg.IsWindowVisible());
  }
  const auto reports = m_handler->OwnReports(L"pick");
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(1029u, reports[0].id) << "handlers still see the box's id";
}

TEST_F(ComboBox, ABoxDestroyedWhileItsListIsOpenClosesTheListFirst) {
  CDlgBase& dlg = Open(entrytest::DialogXml(
      R"(<div name="pane" pos="0,0,400,300">)"
      R"(<combobox name="pick" pos="20,20,220,50"><item name="Alpha" value="a"/><item name="Beta" value="b"/></combobox>)"
      R"(</div>)"));
  (void)dlg;
  auto* pane = Named<CDuiPanel>(L"pane");
  CDuiComboBox* combo = Combo();
  CPopupList* list = OpenByClick(combo);
  ASSERT_NE(nullptr, list);
  WeakRef<CWnd> ref = list->GetWeakRef();
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == list->GetSafeHwnd(); }));

  ASSERT_TRUE(pane->RemoveChild(combo));
  // Input that reaches the list before it is gone must not reach the freed box.
  if (ref.Get() != nullptr) {
    list->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    list->SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  }
  ASSERT_TRUE(PumpUntil([&] { return ref.Get() == nullptr; })) << "the list closed and freed itself";
  EXPECT_TRUE(m_handler->OwnReports(L"pick").size() <= 2u) << "no choice was reported for the freed box";
  for (const auto& call : m_handler->calls) EXPECT_NE(WPARAM(CPopupList::kChoice), call.wParam);
}

// The handler of a choice runs while the list's button-up is still on the stack. Whatever
// it does there, a message box whose loop closes the list or a close of the list's window
// at once, the list is freed only once that button-up has returned.
HWND g_closingList = nullptr;

void CALLBACK AnswerBoxOnceTheListIsGone(HWND, UINT, UINT_PTR timer, DWORD) {
  if (IsWindow(g_closingList)) return;
  HWND box = FindWindowW(L"#32770", L"Combo test");
  if (box == nullptr) return;
  KillTimer(nullptr, timer);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(ComboBox, AListClosedWhileItsChoiceIsHandledIsFreedOnlyAfterTheClick) {
  struct Case {
    const char* what;
    std::function<void(HWND dialog, HWND list)> onChoice;
  };
  const Case cases[] = {
      {"a message box, in whose loop the list closes",
       [](HWND dialog, HWND) {
         SetTimer(nullptr, 0, 20, &AnswerBoxOnceTheListIsGone);
         MessageBoxW(dialog, L"Chosen", L"Combo test", MB_OK);
       }},
      {"the list's window closed at once", [](HWND, HWND list) { SendMessageW(list, WM_CLOSE, 0, 0); }},
  };
  Open(entrytest::DialogXml(kCombo));
  CDuiComboBox* combo = Combo();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_dialog->SetForegroundWindow();
    Pump();
    CPopupList* list = OpenByClick(combo);
    ASSERT_NE(nullptr, list);
    WeakRef<CWnd> ref = list->GetWeakRef();
    g_closingList = list->GetSafeHwnd();
    int handled = 0;
    const HWND dialog = m_dialog->GetSafeHwnd();
    m_handler->onCall = [&](const entrytest::HandlerCall& call) {
      if (call.name != L"pick" || call.msg != call.id || call.wParam != CPopupList::kChoice) return;
      c.onChoice(dialog, g_closingList);
      EXPECT_FALSE(IsWindow(g_closingList)) << "the list's window is gone inside the handler";
      ++handled;
    };

    MoveTo(ListPointOf(list, 2));
    ASSERT_TRUE(PumpUntil([&] { return list->GetCurrentItem() == 2; }));
    Button(MOUSEEVENTF_LEFTDOWN);
    Button(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(PumpUntil([&] { return handled == 1 && ref.Get() == nullptr; }));
    m_handler->onCall = nullptr;
    EXPECT_STREQ(L"Gamma", combo->GetTitleText());
    EXPECT_EQ(nullptr, combo->GetOpenList());
    combo->SelectByValue(L"b");
  }
  const std::string log = kittest::ReadText(m_kit.File(L"kit.log"));
  EXPECT_EQ(std::string::npos, log.find("ERROR")) << log;
}

}  // namespace
