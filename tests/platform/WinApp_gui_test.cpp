// The application object: InitInstance decides whether a message loop runs, and the
// loop's WM_QUIT code becomes the exit code, also when the quit came inside a modal loop.
#include <gtest/gtest.h>

#include "platform/Dialog.h"
#include "platform/WinApp.h"

namespace {

constexpr UINT WM_TEST_MARK = WM_APP + 21;

class EndingDialog : public CDialog {
 public:
  EndingDialog() : CDialog(102) {}

 protected:
  BOOL OnInitDialog() override {
    PostQuitMessage(9);
    return TRUE;
  }
};

class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp(L"Tessamond") {}
  BOOL result = FALSE;
  bool runModal = false;
  INT_PTR modalResult = 0;
  int exitCalls = 0;

  BOOL InitInstance() override {
    SetRegistryKey(L"Tessamond");
    if (runModal) {
      EndingDialog dlg;
      modalResult = dlg.DoModal();
    }
    return result;
  }
  int ExitInstance() override {
    ++exitCalls;
    return CWinApp::ExitInstance();
  }
};

void DrainMarks() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_TEST_MARK, WM_TEST_MARK, PM_REMOVE)) {
  }
}

TEST(WinApp, InitInstanceFalseEndsWithoutALoop) {
  DrainMarks();
  TestApp app;
  EXPECT_EQ(&app, CWinApp::GetApp());
  PostThreadMessageW(GetCurrentThreadId(), WM_TEST_MARK, 0, 0);
  EXPECT_EQ(0, app.WinMain(nullptr, L"--flag", SW_SHOW));
  EXPECT_EQ(1, app.exitCalls);
  EXPECT_EQ(GetModuleHandleW(nullptr), app.m_hInstance);
  EXPECT_STREQ(L"--flag", app.m_lpCmdLine);
  EXPECT_EQ(CString(L"Tessamond"), app.GetRegistryKey());
  // No loop ran: the message is still waiting.
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_TEST_MARK, WM_TEST_MARK, PM_REMOVE));
}

TEST(WinApp, QuitFromAModalLoopEndsTheRunWithItsCode) {
  {
    TestApp app;
    app.result = TRUE;
    app.runModal = true;
    EXPECT_EQ(9, app.WinMain(GetModuleHandleW(nullptr), L"", SW_SHOW));
    EXPECT_EQ(-1, app.modalResult);
    EXPECT_EQ(9, app.GetExitCode());
    EXPECT_EQ(1, app.exitCalls);
  }
  EXPECT_EQ(nullptr, CWinApp::GetApp());
}

}  // namespace
