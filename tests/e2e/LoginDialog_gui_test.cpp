// The login dialog of the real program, opened as a user opens it (a double click on the
// tray icon), takes typed text in its account and password fields.
#include <windows.h>

#include <gtest/gtest.h>

#include "kit/KitMessages.h"
#include "tests/e2e/ProgramTest.h"
#include "tests/e2e/UserClick.h"
#include "tests/support/KeyboardInput.h"

namespace e2e {
namespace {

class LoginDialog : public ProgramTest {
 protected:
  static HWND NativeEdit(HWND dialog) { return FindWindowExW(dialog, nullptr, L"Edit", nullptr); }
  static CString TextOf(HWND window) {
    wchar_t text[128] = {};
    // Another process's window: WM_GETTEXT with a time-out rather than GetWindowText.
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &copied);
    return text;
  }
};

TEST_F(LoginDialog, FieldsOpenedFromTheTrayTakeTypedTextAndThePasswordIsMasked) {
  DialogLayout login;
  ASSERT_TRUE(login.LoadFromPackage(File(L"Tessamond.ui"), L"dlg_login"));
  ProgramRun run;
  HWND main = StartMain(run);
  ASSERT_NE(main, nullptr);

  PostMessageW(main, WM_KIT_TRAYNOTIFY, 0, WM_LBUTTONDBLCLK);
  HWND dialog = run.WaitForDialog(kStartTimeoutMs, login.GetTitle());
  ASSERT_NE(dialog, nullptr) << "the login dialog did not open";
  ASSERT_TRUE(run.WaitForPaint(dialog, kStartTimeoutMs));
  EXPECT_EQ(NativeEdit(dialog), nullptr) << "no native window before editing starts";

  POINT account = {};
  ASSERT_TRUE(login.FindOnScreen(dialog, L"login.account", account));
  SetForegroundWindow(dialog);
  ClickLikeAUser(account);
  HWND edit = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (edit = NativeEdit(dialog)) != nullptr; }, 5000)) << "the click did not start editing";
  testsupport::TypeText(L"user1");
  EXPECT_TRUE(WaitFor([&] { return TextOf(edit) == CString(L"user1"); }, 5000)) << Utf8(TextOf(edit));
  EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), 0);

  // Tab moves to the password field: a new native window, masked.
  testsupport::PressKey(VK_TAB);
  HWND password = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (password = NativeEdit(dialog)) != nullptr && password != edit; }, 5000));
  EXPECT_FALSE(IsWindow(edit)) << "the account field ended its editing";
  testsupport::TypeText(L"pw");
  EXPECT_TRUE(WaitFor([&] { return TextOf(password) == CString(L"pw"); }, 5000)) << Utf8(TextOf(password));
  EXPECT_EQ(SendMessageW(password, EM_GETPASSWORDCHAR, 0, 0), LRESULT(L'*'));

  // Shift+Tab goes back, and the account field shows what was typed there.
  testsupport::PressKey(VK_TAB, testsupport::kShift);
  HWND again = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (again = NativeEdit(dialog)) != nullptr && again != password; }, 5000));
  EXPECT_TRUE(WaitFor([&] { return TextOf(again) == CString(L"user1"); }, 5000)) << Utf8(TextOf(again));

  PostMessageW(dialog, WM_KIT_ENDDIALOG, IDCANCEL, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(dialog); }, 10000));
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(ExitCodeOf(run), 0u);
}

}  // namespace
}  // namespace e2e
