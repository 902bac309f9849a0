// One run of a Windows program started by a test, the benchmark or the screenshot tool,
// watched from outside: its windows, its first paint, its exit.
//
// Every wait has a deadline and polls once a millisecond, which is the resolution of the
// times the benchmark reads. A run still going when the object is destroyed is ended, so a
// failed test never leaves a program behind holding the single-instance mutex.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "platform/CString.h"

namespace e2e {

class ProgramRun {
  PROCESS_INFORMATION m_process = {};
  LONGLONG m_startCounter = 0;
  // The class of the windows the waits look for: the kit's windows are dialogs.
  CString m_windowClass = L"#32770";

 public:
  ProgramRun() = default;
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Attributes
  bool IsStarted() const { return m_process.hProcess != nullptr; }
  DWORD GetProcessId() const { return m_process.dwProcessId; }
  HANDLE GetProcessHandle() const { return m_process.hProcess; }
  // Performance-counter reading taken just before the process was created.
  LONGLONG GetStartCounter() const { return m_startCounter; }
  void SetWindowClass(const CString& name) { m_windowClass = name; }

  // Operations
  // Starts exe with the arguments (already quoted as needed), working in its own folder.
  bool Start(const CString& exe, const CString& arguments = CString());
  // The program's visible top-level windows of the window class, top of Z order first.
  std::vector<HWND> VisibleDialogs() const;
  // Waits for the first visible window with that text (any text when title is NULL);
  // NULL on time-out or when the program ended. A kit dialog shows itself while it is
  // built, so a window the program hides again at once is told apart by its text only.
  HWND WaitForDialog(DWORD timeoutMs, LPCWSTR title = nullptr) const;
  // Waits for a visible dialog that is not in known; NULL on time-out.
  HWND WaitForNewDialog(const std::vector<HWND>& known, DWORD timeoutMs) const;
  // Waits until the window is visible and has nothing left to paint.
  bool WaitForPaint(HWND window, DWORD timeoutMs) const { return WaitForPaintOf(window, timeoutMs); }
  static bool WaitForPaintOf(HWND window, DWORD timeoutMs);
  // Waits for a visible popup window owned by the dialog (a skin picker, a drop-down
  // list; not its shadow or tooltip); NULL on time-out.
  static HWND WaitForPopupOf(HWND dialog, DWORD timeoutMs);
  // Waits until the program waits for input with nothing queued.
  bool WaitForInputIdle(DWORD timeoutMs) const;
  // Waits for the end; the exit code is stored in *exitCode when it ended.
  bool WaitForExit(DWORD timeoutMs, DWORD* exitCode = nullptr) const;
  bool HasExited() const;
  // Ends the program at once (when it still runs) and waits for it.
  void Kill();
};

// Checks condition every millisecond until it holds or timeoutMs have passed.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs);

// Milliseconds between two performance-counter readings.
double CounterToMs(LONGLONG from, LONGLONG to);
LONGLONG ReadCounter();

}  // namespace e2e
