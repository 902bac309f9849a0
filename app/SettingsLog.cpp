// POCO first: it brings winsock2.h, which must come before windows.h.
#include <Poco/Exception.h>

#include "SettingsLog.h"

#include <cstdarg>
#include <string>

#include "kit/DuiSystem.h"
#include "platform/TextConvert.h"
#include "platform/WideFormat.h"

namespace {

CString LogSettingsLine(int severity, LPCWSTR word, LPCWSTR format, va_list args) {
  CString line;
  try {
    std::wstring message = platform::FormatWideV(format, args);
    line = CString(message);
    // Never build the kit just to report an error: without one (tools, tests) the line goes
    // to the debugger output instead.
    if (DuiSystem::HasInstance()) {
      DuiSystem::ObtainInstance()->WriteLog(severity, L"%s", message.c_str());
    } else {
      message = std::wstring(word) + L" " + message + L"\n";
      OutputDebugStringW(message.c_str());
    }
  } catch (...) {
    // Out of memory while reporting an error: nothing better to do than go on.
  }
  return line;
}

}  // namespace

CString LogSettingsError(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  CString line = LogSettingsLine(LOGSEV_ERROR, L"ERROR", format, args);
  va_end(args);
  return line;
}

CString LogSettingsNote(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  CString line = LogSettingsLine(LOGSEV_INFO, L"INFO", format, args);
  va_end(args);
  return line;
}

CString DescribeException(const std::exception_ptr& error) {
  std::wstring text;
  try {
    std::rethrow_exception(error);
  } catch (const Poco::Exception& e) {
    Utf8ToWide(e.displayText(), text);
  } catch (const std::exception& e) {
    Utf8ToWide(e.what(), text);
  } catch (...) {
    text = L"unknown exception";
  }
  return CString(text);
}
