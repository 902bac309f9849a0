// The program's application object: its InitInstance is the whole run of the program.
//
// It starts the UI kit on the package "Tessamond.ui", lets one instance run (a second
// start hands its first command-line argument to the running one and ends), builds the
// main dialog "dlg_main" with its settings handler and the hidden notification dialog,
// runs the main dialog's modal loop and releases the kit. InitInstance answers FALSE on
// every path, so the program ends as soon as it returns; the exit code is 0 unless the
// main dialog could not be shown, in which case a message box has told the user why.
#pragma once

#include <windows.h>

#include "platform/CString.h"
#include "platform/WinApp.h"

class DuiSystem;

class CTessamondApp : public CWinApp {
  // Given back by ExitInstance: 0, or kStartFailed when the main dialog could not be
  // shown (the user saw nothing, so a caller must be able to tell).
  int m_exitCode = 0;
  // The single-instance mutex this instance holds; NULL when it holds none.
  HANDLE m_instanceMutex = nullptr;

 public:
  static constexpr UINT kAppId = 11160;
  static constexpr int kStartFailed = 1;

  // Construction
  CTessamondApp();
  ~CTessamondApp() override;

  // Overridables
  BOOL InitInstance() override;
  int ExitInstance() override;

 private:
  // The start-up steps after the kit exists; may throw (InitInstance catches).
  void Run(DuiSystem* kit);
  // TRUE when the single-instance mutex shows another instance running.
  BOOL IsAnotherInstanceRunning(DuiSystem* kit);
  void ReleaseInstanceMutex();
  static void HandOverToRunningInstance(DuiSystem* kit);
  void RunMainDialog(DuiSystem* kit);
  // The start failed: the reason is logged (in the program's own log when the package
  // names none) unless the kit logged it already, the mutex let go, and the user told; the
  // exit code becomes kStartFailed.
  void Fail(const CString& what, bool kitLoggedIt = false);
  static void TellUser(const CString& text);
};

// The first argument after the program's own path in a command line as Windows splits
// it; "" when there is none.
CString FirstCommandLineArgument(LPCWSTR commandLine);

// The text as the running-instance block's data field can carry it: at most 10239
// characters, and never cut between the two halves of a surrogate pair.
CString FitInstanceData(const CString& text);
