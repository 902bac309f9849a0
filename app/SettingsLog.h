// The one place where the settings application reports its errors.
#pragma once

#include <windows.h>

#include <exception>

#include "platform/CString.h"

// Formats one line (printf-style, "%s" takes a wide string) and reports it at ERROR
// severity. The line is returned too, for callers that also tell the user. Never throws
// (an empty text when even formatting fails).
CString LogSettingsError(LPCWSTR format, ...);

// The same at INFO severity, for what is normal but worth a line (no settings file yet).
CString LogSettingsNote(LPCWSTR format, ...);

// What a caught exception says, for the log (the libraries' texts are narrow UTF-8).
CString DescribeException(const std::exception_ptr& error);
