// The program's application object.
//
// Exactly one exists at a time (a global object of the program's own class); the
// program's entry point is no more than
//   int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR cmdLine, int cmdShow) {
//     return CWinApp::GetApp()->WinMain(instance, cmdLine, cmdShow);
//   }
// and WinMain calls InitInstance and, when that answers TRUE, runs the message loop until
// WM_QUIT. ExitInstance gives the program's exit code (WM_QUIT's code after a run, 0 when
// InitInstance answered FALSE). Construction does no work: the kit and GDI+ start inside
// InitInstance.
#pragma once

#include <windows.h>

#include "platform/CString.h"

class CWnd;

class CWinApp {
 public:
  HINSTANCE m_hInstance = nullptr;
  LPCWSTR m_lpCmdLine = L"";
  int m_nCmdShow = SW_SHOWNORMAL;
  // The window the program calls its main one (read by nothing here; kept for callers).
  CWnd* m_pMainWnd = nullptr;

 private:
  CString m_appName;
  CString m_registryKey;
  int m_exitCode = 0;

 public:

  // Construction
  explicit CWinApp(LPCWSTR appName = nullptr);
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;
  virtual ~CWinApp();

  // Attributes
  // The application object, NULL when none exists.
  static CWinApp* GetApp();
  const CString& GetAppName() const { return m_appName; }
  // The registry key name under HKEY_CURRENT_USER\Software the program keeps its
  // settings under ("" until SetRegistryKey).
  const CString& GetRegistryKey() const { return m_registryKey; }
  int GetExitCode() const { return m_exitCode; }

  // Operations
  // The start of the program: records the arguments, InitInstance, then Run or
  // ExitInstance. Returns the exit code.
  int WinMain(HINSTANCE instance, LPCWSTR cmdLine, int cmdShow);
  void SetRegistryKey(LPCWSTR key) { m_registryKey = key != nullptr ? key : L""; }

  // Overridables
  // FALSE ends the program at once (ExitInstance, no message loop).
  virtual BOOL InitInstance() { return TRUE; }
  // The message loop (through the windows' PreTranslateMessage) until WM_QUIT, whose
  // code becomes the exit code; then ExitInstance.
  virtual int Run();
  virtual int ExitInstance() { return m_exitCode; }
};
