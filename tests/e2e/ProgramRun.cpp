/*
 * Watches a started program from outside. Start creates the process and keeps its
 * PROCESS_INFORMATION, and the destructor kills the process and closes what Start opened. Each
 * wait polls window enumerations or the process state through WaitFor until its condition holds or
 * the deadline passes. The two EnumWindows callbacks collect into a search struct passed through
 * the LPARAM: one gathers the program's visible windows of one class, the other the visible
 * windows owned by a given dialog.
 */
#include "tests/e2e/ProgramRun.h"

#include <shlwapi.h>

namespace e2e {

namespace {

struct DialogSearch {
  DWORD processId;
  LPCWSTR windowClass;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectDialog(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<DialogSearch*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // Windows of other processes and hidden ones are skipped; returning TRUE keeps the enumeration
  // going.
  if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
  wchar_t className[64] = L"";
  GetClassNameW(window, className, ARRAYSIZE(className));
  if (wcscmp(className, search->windowClass) == 0) search->found.push_back(window);
  return TRUE;
}

struct OwnedSearch {
  HWND owner;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectOwned(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<OwnedSearch*>(context);
  wchar_t className[64] = L"";
  GetClassNameW(window, className, ARRAYSIZE(className));
  // Shadow and tooltip windows are owned by the dialog too; without these class checks either
  // could be returned in place of the popup.
  if (GetWindow(window, GW_OWNER) == search->owner && IsWindowVisible(window) &&
      wcscmp(className, L"VexelShadowWnd") != 0 && wcscmp(className, L"tooltips_class32") != 0) {
    search->found.push_back(window);
  }
  return TRUE;
}

}  // namespace

LONGLONG ReadCounter() {
  LARGE_INTEGER now = {};
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// Example: with a frequency of 10,000,000, a difference of 25,000,000 counts is 2,500 ms.
double CounterToMs(LONGLONG from, LONGLONG to) {
  LARGE_INTEGER frequency = {};
  QueryPerformanceFrequency(&frequency);
  return double(to - from) * 1000.0 / double(frequency.QuadPart);
}

// The condition is tried once before the deadline is checked, so a time-out of 0 still gives it
// one try.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    if (condition()) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(1);
  }
}

ProgramRun::~ProgramRun() {
  // Killed first, while the process handle it waits on is still open.
  Kill();
  if (m_process.hThread != nullptr) CloseHandle(m_process.hThread);
  if (m_process.hProcess != nullptr) CloseHandle(m_process.hProcess);
}

bool ProgramRun::Start(const CString& exe, const CString& arguments) {
  if (IsStarted()) return false;
  // The child sees the first item of the command line as its own path.
  CString commandLine = L"\"" + exe + L"\"";
  if (!arguments.IsEmpty()) commandLine += L" " + arguments;
  CString folder = exe;
  // Strips the file name in place, leaving the folder the child starts in; GetLength() + 1 leaves
  // room for the terminator.
  PathRemoveFileSpecW(folder.GetBuffer(folder.GetLength() + 1));
  folder.ReleaseBuffer();
  // CreateProcessW may write into its command-line argument, so it gets this copy rather than the
  // CString's buffer.
  std::vector<wchar_t> writable(commandLine.GetString(), commandLine.GetString() + commandLine.GetLength() + 1);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  m_startCounter = ReadCounter();
  if (!CreateProcessW(exe, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, &m_process)) {
    // Reset so that IsStarted stays false after a failed start.
    m_process = {};
    return false;
  }
  return true;
}

std::vector<HWND> ProgramRun::VisibleDialogs() const {
  DialogSearch search{m_process.dwProcessId, m_windowClass, {}};
  if (IsStarted()) EnumWindows(&CollectDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND ProgramRun::WaitForPopupOf(HWND dialog, DWORD timeoutMs) {
  OwnedSearch search{dialog, {}};
  WaitFor(
      [&] {
        // Cleared on every poll, so only windows seen in the latest enumeration count.
        search.found.clear();
        EnumWindows(&CollectOwned, reinterpret_cast<LPARAM>(&search));
        return !search.found.empty();
      },
      timeoutMs);
  return search.found.empty() ? nullptr : search.found.front();
}

HWND ProgramRun::WaitForDialog(DWORD timeoutMs, LPCWSTR title) const {
  HWND found = nullptr;
  WaitFor(
      [&] {
        for (HWND window : VisibleDialogs()) {
          wchar_t text[256] = L"";
          GetWindowTextW(window, text, ARRAYSIZE(text));
          if (title == nullptr || wcscmp(text, title) == 0) {
            found = window;
            return true;
          }
        }
        // Ends the wait once the program has exited; found is then still NULL.
        return HasExited();
      },
      timeoutMs);
  return found;
}

HWND ProgramRun::WaitForNewDialog(const std::vector<HWND>& known, DWORD timeoutMs) const {
  HWND found = nullptr;
  WaitFor(
      [&] {
        for (HWND window : VisibleDialogs()) {
          bool isKnown = false;
          for (HWND k : known) isKnown = isKnown || k == window;
          if (!isKnown) {
            found = window;
            return true;
          }
        }
        return HasExited();
      },
      timeoutMs);
  return found;
}

bool ProgramRun::WaitForPaintOf(HWND window, DWORD timeoutMs) {
  return WaitFor(
      [&] {
        if (!IsWindowVisible(window)) return false;
        RECT pending = {};
        // GetUpdateRect returns FALSE when the update region is empty, that is when no paint is
        // pending.
        return GetUpdateRect(window, &pending, FALSE) == FALSE;
      },
      timeoutMs);
}

bool ProgramRun::WaitForInputIdle(DWORD timeoutMs) const {
  // ::WaitForInputIdle returns 0 on success, and WAIT_TIMEOUT or WAIT_FAILED otherwise.
  return IsStarted() && ::WaitForInputIdle(m_process.hProcess, timeoutMs) == 0;
}

bool ProgramRun::WaitForExit(DWORD timeoutMs, DWORD* exitCode) const {
  if (!IsStarted() || WaitForSingleObject(m_process.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  GetExitCodeProcess(m_process.hProcess, &code);
  if (exitCode != nullptr) *exitCode = code;
  return true;
}

bool ProgramRun::HasExited() const {
  return IsStarted() && WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0;
}

void ProgramRun::Kill() {
  if (!IsStarted() || HasExited()) return;
  // The ended process exits with code 255; the wait of up to 10 seconds lets it finish before the
  // destructor closes the handles.
  TerminateProcess(m_process.hProcess, 255);
  WaitForSingleObject(m_process.hProcess, 10000);
}

}  // namespace e2e
