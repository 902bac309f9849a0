/*
 * Chooses the launcher the kit's actions go through and implements the system one. Current hands
 * out the installed launcher, or the static CShellActionLauncher when none is installed, and
 * Install swaps one in and returns the one it replaces so a test can put it back afterwards.
 */
#include "kit/ActionLauncher.h"

#include <shellapi.h>

#include <vector>

namespace {

CShellActionLauncher g_shellLauncher;
IActionLauncher* g_launcher = nullptr;  // UI thread only

}  // namespace

IActionLauncher* IActionLauncher::Current() { return g_launcher != nullptr ? g_launcher : &g_shellLauncher; }

IActionLauncher* IActionLauncher::Install(IActionLauncher* launcher) {
  IActionLauncher* previous = Current();
  g_launcher = launcher;
  return previous;
}

BOOL CShellActionLauncher::OpenLink(const CString& url) {
  HINSTANCE result = ::ShellExecuteW(nullptr, L"open", url, nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecuteW reports success as a value above 32; values of 32 or less are error codes.
  return reinterpret_cast<INT_PTR>(result) > 32 ? TRUE : FALSE;
}

CString CShellActionLauncher::BuildCommandLine(const CString& path, const CString& parameters) {
  // Quoting keeps a path with spaces as one word: "C:\Program Files\a.exe" with "-q" gives
  // "\"C:\Program Files\a.exe\" -q".
  CString line = L"\"" + path + L"\"";
  if (!parameters.IsEmpty()) line += L" " + parameters;
  return line;
}

BOOL CShellActionLauncher::LaunchProcess(const CString& path, const CString& parameters, BOOL elevated, BOOL wait) {
  HANDLE process = nullptr;
  if (elevated) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"runas";
    info.lpFile = path;
    info.lpParameters = parameters;
    info.nShow = SW_SHOWNORMAL;
    // With SEE_MASK_NOCLOSEPROCESS the shell returns the process handle, which this function then
    // owns and must close.
    if (!::ShellExecuteExW(&info)) return FALSE;
    // hProcess can be null when the shell starts no new process, which the null check below allows
    // for.
    process = info.hProcess;
  } else {
    // CreateProcessW may write into the command line: give it a buffer of its own.
    CString line = BuildCommandLine(path, parameters);
    std::vector<wchar_t> buffer(static_cast<LPCWSTR>(line), static_cast<LPCWSTR>(line) + line.GetLength() + 1);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    if (!::CreateProcessW(path, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
      return FALSE;
    }
    ::CloseHandle(started.hThread);
    process = started.hProcess;
  }
  if (process != nullptr) {
    // With wait the calling thread blocks here until the program ends.
    if (wait) ::WaitForSingleObject(process, INFINITE);
    ::CloseHandle(process);
  }
  return TRUE;
}
