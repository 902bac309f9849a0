// Dialogs from a template: creation hooked before the first message, the modal loop and
// how it ends (EndDialog, OK and Cancel through the dialog manager, WM_QUIT).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/Dialog.h"

namespace {

constexpr UINT kEmptyTemplate = 102;
constexpr UINT kButtonsTemplate = 103;
constexpr UINT WM_TEST_STEP = WM_APP + 7;

// A dialog that runs a script step when it receives WM_TEST_STEP, which its
// OnInitDialog posts, so each test acts from inside the modal loop.
class ScriptedDialog : public CDialog {
 public:
  explicit ScriptedDialog(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}

  std::function<void(ScriptedDialog&)> step;
  std::vector<UINT> creationMessages;
  bool initialised = false;
  bool ownerDisabledWhileRunning = false;
  int okCalls = 0;
  int cancelCalls = 0;
  bool eatKeys = false;
  int endInInit = 0;
  bool everShown = false;

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_NCCREATE || msg == WM_NCCALCSIZE || msg == WM_CREATE) creationMessages.push_back(msg);
    if (msg == WM_SHOWWINDOW && wParam != 0) everShown = true;
    if (msg == WM_TEST_STEP) {
      HWND owner = GetOwner();
      ownerDisabledWhileRunning = owner != nullptr && !::IsWindowEnabled(owner);
      if (step) step(*this);
      return 0;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    // As the kit's dialogs do: Esc and Enter never reach the dialog manager.
    if (eatKeys && msg->message == WM_KEYDOWN &&
        (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) {
      return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
  }
  BOOL OnInitDialog() override {
    initialised = true;
    if (endInInit != 0) {
      EndDialog(endInInit);
      return TRUE;
    }
    PostMessage(WM_TEST_STEP);
    return CDialog::OnInitDialog();
  }
  void OnOK() override {
    ++okCalls;
    CDialog::OnOK();
  }
  void OnCancel() override {
    ++cancelCalls;
    CDialog::OnCancel();
  }
};

void DrainQuit() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

TEST(DialogModal, EndDialogEndsTheLoopWithItsCodeAndTheOwnerComesBack) {
  LPCWSTR cls = CWnd::RegisterWndClass(0);
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, cls, L"", WS_POPUP, RECT{0, 0, 100, 100}, nullptr));
  ScriptedDialog dlg(kEmptyTemplate, &owner);
  dlg.step = [](ScriptedDialog& d) { d.EndDialog(7); };
  EXPECT_EQ(7, dlg.DoModal());
  EXPECT_TRUE(dlg.initialised);
  EXPECT_TRUE(dlg.everShown);
  EXPECT_TRUE(dlg.ownerDisabledWhileRunning);
  EXPECT_TRUE(owner.IsWindowEnabled());
  EXPECT_EQ(nullptr, dlg.m_hWnd);
  // Creation messages reached the object although the dialog manager made the window.
  const std::vector<UINT> expected = {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE};
  EXPECT_EQ(expected, dlg.creationMessages);
}

TEST(DialogModal, QuitInsideTheLoopEndsItAndReachesTheOuterLoop) {
  // The thread's quit, and a quit posted to the dialog window as the kit's close-window
  // action does.
  const std::function<void(ScriptedDialog&)> quits[] = {
      [](ScriptedDialog&) { PostQuitMessage(5); },
      [](ScriptedDialog& d) { d.PostMessage(WM_QUIT, 5); },
  };
  for (const auto& quit : quits) {
    DrainQuit();
    ScriptedDialog dlg(kEmptyTemplate);
    dlg.step = quit;
    EXPECT_EQ(-1, dlg.DoModal());
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(5u, msg.wParam);
  }
}

TEST(DialogModal, EndDialogDuringInitialisationEndsBeforeTheLoopShowsAnything) {
  ScriptedDialog dlg(kEmptyTemplate);
  dlg.endInInit = 3;
  EXPECT_EQ(3, dlg.DoModal());
  EXPECT_FALSE(dlg.everShown);
}

TEST(DialogModal, LoopRunOnAWindowCreatedByTheCallerLeavesTheWindow) {
  ScriptedDialog dlg(0);
  ASSERT_TRUE(dlg.Create(kEmptyTemplate));
  EXPECT_EQ(kEmptyTemplate, dlg.GetTemplateId());
  EXPECT_TRUE(dlg.initialised);
  EXPECT_FALSE(dlg.IsWindowVisible());
  dlg.ShowWindow(SW_SHOW);
  dlg.step = [](ScriptedDialog& d) { d.EndDialog(IDYES); };
  EXPECT_EQ(IDYES, dlg.RunModalLoop());
  EXPECT_TRUE(dlg.IsWindow());
  EXPECT_FALSE(dlg.IsWindowVisible());
  dlg.DestroyWindow();
}

TEST(DialogModal, ADialogDestroyedInsideTheLoopEndsIt) {
  ScriptedDialog dlg(kEmptyTemplate);
  dlg.step = [](ScriptedDialog& d) { d.DestroyWindow(); };
  EXPECT_EQ(-1, dlg.DoModal());
}

struct EndingCase {
  const char* label;
  UINT msg;
  WPARAM wParam;
  int expectedResult;
  int expectedOk;
  int expectedCancel;
};

class DialogEnding : public testing::TestWithParam<EndingCase> {};

TEST_P(DialogEnding, OkAndCancelComeFromTheDialogManager) {
  const EndingCase& c = GetParam();
  ScriptedDialog dlg(kButtonsTemplate);
  // Posted, so the keys pass the pump's pre-translation like real input.
  dlg.step = [&c](ScriptedDialog& d) { d.PostMessage(c.msg, c.wParam, 0); };
  EXPECT_EQ(c.expectedResult, dlg.DoModal());
  EXPECT_EQ(c.expectedOk, dlg.okCalls);
  EXPECT_EQ(c.expectedCancel, dlg.cancelCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, DialogEnding,
    testing::Values(EndingCase{"Enter", WM_KEYDOWN, VK_RETURN, IDOK, 1, 0},
                    EndingCase{"Escape", WM_KEYDOWN, VK_ESCAPE, IDCANCEL, 0, 1},
                    EndingCase{"Close", WM_CLOSE, 0, IDCANCEL, 0, 1},
                    EndingCase{"OkCommand", WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), IDOK, 1, 0},
                    EndingCase{"CancelCommand", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), IDCANCEL, 0, 1}),
    [](const testing::TestParamInfo<EndingCase>& info) { return info.param.label; });

TEST(DialogEnding, KeysEatenByPreTranslateMessageNeverEndTheDialog) {
  ScriptedDialog dlg(kButtonsTemplate);
  dlg.eatKeys = true;
  int steps = 0;
  dlg.step = [&steps](ScriptedDialog& d) {
    // First the keys, then a step that looks at the outcome once they were pumped.
    if (steps++ == 0) {
      d.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
      d.PostMessage(WM_KEYDOWN, VK_RETURN, 0);
      d.PostMessage(WM_TEST_STEP);
    } else {
      d.EndDialog(d.okCalls + d.cancelCalls == 0 ? 42 : 0);
    }
  };
  EXPECT_EQ(42, dlg.DoModal());
}

}  // namespace
