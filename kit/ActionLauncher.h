// The one way the kit's actions reach outside the program: opening a link and starting a
// program. The kit holds one launcher; tests put a recording one in its place so that no
// browser opens and no program starts.
#pragma once

#include <windows.h>

#include "platform/CString.h"

class IActionLauncher {
 public:
  virtual ~IActionLauncher() = default;
  // Opens the URL with the program the system associates with it.
  virtual BOOL OpenLink(const CString& url) = 0;
  // Starts the program; with elevated through the "runas" verb; with wait, returns when
  // the program has ended. FALSE when it does not start.
  virtual BOOL LaunchProcess(const CString& path, const CString& parameters, BOOL elevated, BOOL wait) = 0;

  // The launcher in use: the system's unless one was installed.
  static IActionLauncher* Current();
  // Puts launcher in place (not owned; NULL puts the system's back) and returns the one
  // that was in use.
  static IActionLauncher* Install(IActionLauncher* launcher);
};

// Opens links with ShellExecuteW and starts programs with CreateProcessW, or with
// ShellExecuteExW and "runas" when elevated.
class CShellActionLauncher : public IActionLauncher {
 public:
  BOOL OpenLink(const CString& url) override;
  BOOL LaunchProcess(const CString& path, const CString& parameters, BOOL elevated, BOOL wait) override;

  // The command line a program is started with: the quoted path, then the parameters, so
  // that the program finds its own name first and every parameter after it.
  static CString BuildCommandLine(const CString& path, const CString& parameters);
};
