// The one place where the settings code reports its errors.
#pragma once

#include <windows.h>

// Formats one line (printf-style, "%s" takes a wide string) and reports it at ERROR
// severity. Never throws.
void LogSettingsError(LPCWSTR format, ...);
