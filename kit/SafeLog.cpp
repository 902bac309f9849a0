/*
 * Formats a line with platform::FormatWideV and hands it to the kit's log, catching every
 * exception inside a noexcept function so a throw while formatting or writing never leaves the
 * caller.
 */
#include "kit/SafeLog.h"

#include <cstdarg>
#include <string>

#include "kit/DuiSystem.h"
#include "platform/TextConvert.h"
#include "platform/WideFormat.h"

namespace kitlog {

namespace {

void WriteLine(int severity, const std::wstring& text) {
  // The text is already formatted, so it goes in as a "%s" argument: a '%' in it is printed, not
  // read as a format directive.
  if (DuiSystem* kit = DuiSystem::Existing()) kit->WriteLog(severity, L"%s", text.c_str());
}

}  // namespace

void LogSafely(int severity, const wchar_t* format, ...) noexcept {
  va_list args;
  va_start(args, format);
  try {
    WriteLine(severity, platform::FormatWideV(format, args));
  } catch (...) {
    // Nothing more can be done without a log.
  }
  // Reached whether or not the try block threw, so the argument list is always ended.
  va_end(args);
}

void LogCaughtSafely(const char* what, const wchar_t* format, ...) noexcept {
  va_list args;
  va_start(args, format);
  try {
    std::wstring text = platform::FormatWideV(format, args);
    std::wstring reason;
    // A failed conversion also falls back to the fixed reason, so the line is still written.
    if (what == nullptr || !AnsiToWide(what, reason)) reason = L"unknown exception";
    WriteLine(LOGSEV_ERROR, text + L": " + reason);
  } catch (...) {
    // Nothing more can be done without a log.
  }
  va_end(args);
}

}  // namespace kitlog
