#include "SettingsLog.h"

#include <cstdarg>
#include <string>

#include "kit/DuiSystem.h"
#include "platform/WideFormat.h"

CString LogSettingsError(LPCWSTR format, ...) {
  CString line;
  va_list args;
  va_start(args, format);
  try {
    std::wstring message = platform::FormatWideV(format, args);
    line = CString(message);
    // Never build the kit just to report an error: without one (tools, tests) the line goes
    // to the debugger output instead.
    if (DuiSystem::HasInstance()) {
      DuiSystem::ObtainInstance()->WriteLog(LOGSEV_ERROR, L"%s", message.c_str());
    } else {
      message = L"ERROR " + message + L"\n";
      OutputDebugStringW(message.c_str());
    }
  } catch (...) {
    // Out of memory while reporting an error: nothing better to do than go on.
  }
  va_end(args);
  return line;
}
