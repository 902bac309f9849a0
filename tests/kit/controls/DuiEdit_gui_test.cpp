// The edit box in a real dialog under real input: the native edit window that appears
// while it is edited (on a click and on Tab) with the styles of its flags, typed text that
// becomes the title when editing ends, keys that reach the dialog while typing, the reports
// of its parts, and a native window that follows the box.
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TextEntryFixture.h"
#include "kit/DuiPanel.h"
#include "kit/DuiScrollVertical.h"
#include "kit/controls/DuiEdit.h"
#include "tests/kit/BitmapFile.h"

namespace {

using entrytest::Pump;
using entrytest::PumpUntil;
using testsupport::kShift;
using testsupport::kNoModifier;

class EditBox : public entrytest::TextEntryTest {
 protected:
  CDuiEdit* Edit(LPCWSTR name) { return Named<CDuiEdit>(name); }
  static HWND Native(CDuiEdit* edit) {
    return edit != nullptr && edit->GetNativeEdit() != nullptr ? edit->GetNativeEdit()->GetSafeHwnd() : nullptr;
  }
  static CString WindowText(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
  }
};

// ---------------------------------------------------------------------------------------
// The native window and its styles

const char kFlagEdits[] =
    R"(<edit name="plain" pos="10,10,190,40" title="start"/>)"
    R"(<edit name="multi" pos="10,50,190,110" multiline="1" autovscroll="true"/>)"
    R"(<edit name="secret" pos="10,120,190,150" password="1" maxchar="5" wantreturn="0"/>)"
    R"(<edit name="digits" pos="200,10,390,40" number="1" autohscroll="1" maxchar="-3"/>)"
    R"(<edit name="fixed" pos="200,50,390,80" readonly="1" title="shown only"/>)"
    R"(<edit name="off" pos="200,90,390,120" disable="1"/>)";

TEST_F(EditBox, TabGivesEachEditableBoxANativeWindowWithTheStylesOfItsFlags) {
  CDlgBase& dlg = Open(entrytest::DialogXml(kFlagEdits));
  const DWORD kStyleBits = ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_NUMBER | ES_PASSWORD;
  struct Stop {
    LPCWSTR name;
    DWORD style;  // of the bits above
    wchar_t password;
    bool limited;  // to 5 characters
  } stops[] = {
      {L"plain", ES_WANTRETURN, 0, false},
      {L"multi", ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 0, false},
      {L"secret", ES_PASSWORD, L'*', true},
      {L"digits", ES_WANTRETURN | ES_AUTOHSCROLL | ES_NUMBER, 0, false},
  };
  HWND previous = nullptr;
  for (const Stop& stop : stops) {
    SCOPED_TRACE(kittest::Narrow(stop.name));
    CDuiEdit* edit = Edit(stop.name);
    Key(VK_TAB, kNoModifier, [&] { return Native(edit) != nullptr; });
    HWND native = Native(edit);
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(edit, dlg.GetKeyboardFocusOwner());
    EXPECT_EQ(native, GetFocus()) << "typing goes to the native window";
    EXPECT_EQ(dlg.GetSafeHwnd(), GetParent(native));
    EXPECT_EQ(LONG_PTR(edit->GetObjectId()), GetWindowLongPtrW(native, GWLP_ID));
    const DWORD style = DWORD(GetWindowLongW(native, GWL_STYLE));
    EXPECT_EQ(stop.style, style & kStyleBits);
    EXPECT_EQ(DWORD(WS_CHILD | WS_VISIBLE | WS_TABSTOP), style & (WS_CHILD | WS_VISIBLE | WS_TABSTOP));
    EXPECT_EQ(stop.password, edit->GetNativeEdit()->GetPasswordChar());
    if (stop.limited) {
      EXPECT_EQ(5u, edit->GetNativeEdit()->GetLimitText());
    } else {
      EXPECT_LT(5u, edit->GetNativeEdit()->GetLimitText()) << "0 or a negative maxchar sets no limit";
    }
    EXPECT_EQ(2, edit->GetEditState());
    if (previous != nullptr) {
      EXPECT_FALSE(IsWindow(previous)) << "the box left behind ends its editing";
    }
    previous = native;
  }

  // The read-only box takes the focus but shows no native window; the disabled one is
  // passed over and the order wraps to the first box.
  CDuiEdit* fixed = Edit(L"fixed");
  Key(VK_TAB, kNoModifier, [&] { return dlg.GetKeyboardFocusOwner() == fixed; });
  EXPECT_EQ(nullptr, fixed->GetNativeEdit());
  EXPECT_FALSE(IsWindow(previous));
  EXPECT_EQ(dlg.GetSafeHwnd(), GetFocus()) << "the focus went back to the dialog with the destroyed window";
  Key(VK_TAB, kNoModifier, [&] { return dlg.GetKeyboardFocusOwner() == Edit(L"plain"); });
  EXPECT_NE(nullptr, Native(Edit(L"plain")));
  EXPECT_STREQ(L"start", WindowText(Native(Edit(L"plain")))) << "the native window starts with the title";

  // Shift+Tab typed into the native window goes backwards.
  Key(VK_TAB, kShift, [&] { return dlg.GetKeyboardFocusOwner() == fixed; });

  // Neither a click nor the focus gives the disabled box a native window.
  CDuiEdit* off = Edit(L"off");
  ClickAt(off->GetBounds().CenterPoint(), [&] { return dlg.GetKeyboardFocusOwner() == off && !dlg.IsLeftDown(); });
  EXPECT_EQ(nullptr, off->GetNativeEdit());
  dlg.MoveKeyboardFocus(off);
  EXPECT_EQ(nullptr, off->GetNativeEdit());
}

// ---------------------------------------------------------------------------------------
// Typing

TEST_F(EditBox, TypedTextBecomesTheTitleWhenAnotherControlIsClicked) {
  CDlgBase& dlg = Open(entrytest::DialogXml(kFlagEdits));
  CDuiEdit* plain = Edit(L"plain");
  ClickAt(plain->GetBounds().CenterPoint(), [&] { return Native(plain) != nullptr && !dlg.IsLeftDown(); });
  HWND native = Native(plain);
  EXPECT_EQ(native, GetFocus());

  testsupport::TypeText(L" typed");
  ASSERT_TRUE(PumpUntil([&] { return WindowText(native) == CString(L"start typed"); }))
      << kittest::Narrow(WindowText(native));
  EXPECT_STREQ(L"start", plain->GetTitleText()) << "the title changes only when editing ends";
  EXPECT_STREQ(L"start typed", plain->GetEditText());

  // Replacing the title while editing replaces the text and puts the caret at the end.
  plain->SetTitleText(L"other");
  EXPECT_STREQ(L"other", WindowText(native));
  int start = -1, end = -1;
  plain->GetNativeEdit()->GetSel(start, end);
  EXPECT_EQ(5, start);
  EXPECT_EQ(5, end);
  testsupport::TypeText(L"!");
  ASSERT_TRUE(PumpUntil([&] { return WindowText(native) == CString(L"other!"); }));

  CDuiEdit* secret = Edit(L"secret");
  ClickAt(secret->GetBounds().CenterPoint(), [&] { return Native(secret) != nullptr && !dlg.IsLeftDown(); });
  EXPECT_FALSE(IsWindow(native));
  EXPECT_STREQ(L"other!", plain->GetTitleText());
  EXPECT_EQ(0, plain->GetEditState());

  // The password box keeps what it was given within its limit.
  testsupport::TypeText(L"1234567");
  ASSERT_TRUE(PumpUntil([&] { return secret->GetEditText() == CString(L"12345"); }))
      << kittest::Narrow(secret->GetEditText());
}

TEST_F(EditBox, EnterEscapeAndTabWhileTypingReachTheDialog) {
  CDlgBase& dlg = Open(entrytest::DialogXml(kFlagEdits));
  CDuiEdit* multi = Edit(L"multi");
  ClickAt(multi->GetBounds().CenterPoint(), [&] { return Native(multi) != nullptr && !dlg.IsLeftDown(); });
  testsupport::TypeText(L"ab");
  Key(VK_RETURN, kNoModifier, [&] { return multi->GetEditText() == CString(L"ab\r\n"); });
  testsupport::TypeText(L"cd");
  ASSERT_TRUE(PumpUntil([&] { return multi->GetEditText() == CString(L"ab\r\ncd"); }))
      << kittest::Narrow(multi->GetEditText());

  // In a single-line box Enter adds nothing, and neither Enter nor Esc ends the dialog.
  CDuiEdit* plain = Edit(L"plain");
  Key(VK_TAB, kShift, [&] { return Native(plain) != nullptr; });
  EXPECT_STREQ(L"ab\r\ncd", multi->GetTitleText());
  for (WORD key : {WORD(VK_RETURN), WORD(VK_ESCAPE)}) {
    testsupport::PressKey(key);
    testsupport::TypeText(L"x");
    ASSERT_TRUE(PumpUntil([&] { return plain->GetEditText().Right(1) == L"x"; }));
    EXPECT_FALSE(dlg.IsEndRequested()) << key;
    EXPECT_TRUE(dlg.IsWindowVisible()) << key;
  }
  EXPECT_STREQ(L"startxx", plain->GetEditText());
}

TEST_F(EditBox, DisablingEndsTheEditingAndEnablingShowsTheFocusAgain) {
  CDlgBase& dlg = Open(entrytest::DialogXml(kFlagEdits));
  CDuiEdit* plain = Edit(L"plain");
  dlg.MoveKeyboardFocus(plain);
  ASSERT_NE(nullptr, Native(plain));
  plain->GetNativeEdit()->SetText(L"kept");
  plain->SetDisabledFlag(TRUE);
  EXPECT_EQ(nullptr, plain->GetNativeEdit());
  EXPECT_STREQ(L"kept", plain->GetTitleText());
  EXPECT_EQ(3, plain->GetEditState());
  EXPECT_EQ(3, plain->GetImageState());
  plain->SetDisabledFlag(FALSE);
  EXPECT_EQ(2, plain->GetEditState()) << "it still holds the focus";
  dlg.MoveKeyboardFocus(nullptr);
  plain->SetDisabledFlag(TRUE);
  plain->SetDisabledFlag(FALSE);
  EXPECT_EQ(0, plain->GetEditState());

  // Hiding ends the editing as well.
  dlg.MoveKeyboardFocus(plain);
  ASSERT_NE(nullptr, Native(plain));
  plain->ShowOwnedWindow(FALSE);
  EXPECT_EQ(nullptr, plain->GetNativeEdit());
}

// ---------------------------------------------------------------------------------------
// Reports of the parts

TEST_F(EditBox, PressesAndReleasesReportTheirPartAndTheSmallButtonToggles) {
  m_kit.Write(L"arrow.bmp", kittest::BitmapFileBytes(80, 20, [](int x, int) { return RGB(x, 0, 0); }));
  Open(entrytest::DialogXml(R"(<edit name="e" id="1500" pos="10,10,210,40" small-image="arrow.bmp"/>)"));
  CDuiEdit* edit = Edit(L"e");
  ASSERT_TRUE(edit->IsSmallImageButton());
  EXPECT_EQ(20, edit->GetSmallFrameWidth());
  EXPECT_EQ(CRect(10 + 6, 14, 210 - 20 - 3, 36), edit->GetInputArea());
  const CRect small = edit->GetSmallImageRect();
  EXPECT_EQ(CRect(188, 15, 208, 35), small);

  ClickAt(CPoint(50, 25), [&] { return m_handler->OwnReports(L"e").size() == 2; });
  auto reports = m_handler->OwnReports(L"e");
  ASSERT_EQ(2u, reports.size());
  EXPECT_EQ(1500u, reports[0].id);
  EXPECT_EQ(2u, reports[0].wParam);
  EXPECT_EQ(1, reports[0].lParam);
  EXPECT_EQ(2u, reports[1].wParam);
  EXPECT_EQ(2, reports[1].lParam);
  EXPECT_NE(nullptr, Native(edit)) << "a press in the input area edits";
  EXPECT_FALSE(edit->IsDown());
  EXPECT_EQ(0, edit->GetImageState());

  // Each press of the small button toggles it and ends the editing.
  for (bool down : {true, false}) {
    m_handler->calls.clear();
    ClickAt(small.CenterPoint(), [&] { return m_handler->OwnReports(L"e").size() == 2; });
    reports = m_handler->OwnReports(L"e");
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ(1u, reports[0].wParam);
    EXPECT_EQ(1, reports[0].lParam);
    EXPECT_EQ(1u, reports[1].wParam);
    EXPECT_EQ(2, reports[1].lParam);
    EXPECT_EQ(down, edit->IsDown() != FALSE);
    EXPECT_EQ(down, edit->IsSmallImageDown() != FALSE);
    EXPECT_FALSE(edit->IsPressed());
    EXPECT_EQ(nullptr, edit->GetNativeEdit());
  }
}

// ---------------------------------------------------------------------------------------
// Following the box

TEST_F(EditBox, TheNativeWindowFollowsTheBoxWhenItsPanelScrollsAndTheDialogMoves) {
  CDlgBase& dlg = Open(entrytest::DialogXml(
      R"(<div name="pane" pos="10,10,300,110">)"
      R"(<edit name="inner" pos="10,40,200,70"/>)"
      R"(<rect pos="10,300,200,310" color="FF0000"/>)"
      R"(</div>)"));
  auto* pane = Named<CDuiPanel>(L"pane");
  CDuiEdit* inner = Edit(L"inner");
  ASSERT_NE(nullptr, pane);
  dlg.MoveKeyboardFocus(inner);
  HWND native = Native(inner);
  ASSERT_NE(nullptr, native);
  auto placeInDialog = [&] {
    CRect rc;
    GetWindowRect(native, &rc);
    dlg.ScreenToClient(&rc);
    return rc;
  };
  const CRect start = placeInDialog();
  EXPECT_EQ(inner->GetInputArea().left, start.left);

  pane->SetScrollPosition(pane->GetVerticalBar()->GetRange() / 10);
  const int offset = pane->GetVerticalOffset();
  ASSERT_LT(0, offset);
  ASSERT_TRUE(PumpUntil([&] { return placeInDialog().top == start.top - offset; }))
      << placeInDialog().top << " instead of " << start.top - offset;
  EXPECT_EQ(start.left, placeInDialog().left);

  CRect window;
  dlg.GetWindowRect(&window);
  dlg.MoveWindow(window.left + 30, window.top + 20, window.Width(), window.Height());
  Pump();
  CRect screen;
  GetWindowRect(native, &screen);
  EXPECT_EQ(window.left + 30 + start.left, screen.left) << "a child of the dialog moves with it";
}

// ---------------------------------------------------------------------------------------
// Threads

// A dialog's window goes before its controls are deleted, taking the native window (its
// child) with it. A box deleted after that was being edited on this thread all along.
TEST_F(EditBox, ABoxDeletedAfterItsDialogWindowLogsAndPostsNothing) {
  CDlgBase& dlg = Open(entrytest::DialogXml(kFlagEdits));
  CDuiEdit* plain = Edit(L"plain");
  dlg.MoveKeyboardFocus(plain);
  HWND native = Native(plain);
  ASSERT_NE(nullptr, native);
  dlg.DestroyWindow();
  ASSERT_FALSE(IsWindow(native));
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
  }
  m_dialog.reset();
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_NOREMOVE)) << "a close was posted";
  const std::string log = kittest::ReadText(m_kit.File(L"kit.log"));
  EXPECT_EQ(std::string::npos, log.find("left alone on another thread")) << log;
}

// A window made on a worker would die with that thread, and one the dialog's thread made
// can only be destroyed there: calls from another thread are logged and go no further.
TEST_F(EditBox, AnotherThreadNeitherMakesNorReadsTheNativeWindow) {
  CDlgBase& dlg = Open(entrytest::DialogXml(kFlagEdits));
  CDuiEdit* plain = Edit(L"plain");
  CDuiEdit* multi = Edit(L"multi");
  std::thread([plain] { plain->CreateNativeEdit(); }).join();
  EXPECT_EQ(nullptr, plain->GetNativeEdit());

  dlg.MoveKeyboardFocus(multi);
  HWND native = Native(multi);
  ASSERT_NE(nullptr, native);
  SetWindowTextW(native, L"typed");
  CString read;
  std::thread([multi, &read] { read = multi->GetEditText(); }).join();
  EXPECT_STREQ(L"", read) << "the title, not the window's text";
  std::thread([multi] { multi->DestroyNativeEdit(); }).join();
  EXPECT_EQ(nullptr, multi->GetNativeEdit());
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(native); })) << "the dialog's thread destroys it";

  const std::string log = kittest::ReadText(m_kit.File(L"kit.log"));
  EXPECT_NE(std::string::npos, log.find("TestMainThread failed")) << log;
}

}  // namespace
