// Logging for the places that must not throw: window procedures, thread entries, timer
// callbacks, and the catch blocks that guard them. An exception from here would leave
// one of those entry points after all.
#pragma once

#include <windows.h>

namespace kitlog {

// Writes one line to the kit's log when there is a kit. Never builds a kit (that would
// happen on whatever thread asked) and never throws: a line that cannot be formatted or
// written is lost.
void LogSafely(int severity, const wchar_t* format, ...) noexcept;

// For a catch block: an ERROR line "<where>: <what>", where formatted from format and its
// arguments, what taken from the ANSI code page ("unknown exception" when NULL).
void LogCaughtSafely(const char* what, const wchar_t* format, ...) noexcept;

}  // namespace kitlog
