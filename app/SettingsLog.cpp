#include "SettingsLog.h"

#include <cstdarg>
#include <string>

#include "platform/WideFormat.h"

void LogSettingsError(LPCWSTR format, ...) {
  // FIXME: write to the kit's log file at LOGSEV_ERROR once the kit's runtime exists; the
  // debugger output is only a stand-in until then.
  va_list args;
  va_start(args, format);
  try {
    std::wstring line = L"ERROR " + platform::FormatWideV(format, args) + L"\n";
    OutputDebugStringW(line.c_str());
  } catch (...) {
    // Out of memory while reporting an error: nothing better to do than go on.
  }
  va_end(args);
}
