// Conversions between the ANSI code page, UTF-16 and UTF-8.
//
// Each routine converts its input up to the first zero character, so a string with an
// embedded zero converts only the part before it. On failure the output is left as it
// was and FALSE is returned; an empty input gives an empty output and TRUE.
#pragma once

#include <windows.h>

#include <string>

BOOL AnsiToWide(const std::string& in, std::wstring& out);
BOOL WideToAnsi(const std::wstring& in, std::string& out);
BOOL WideToUtf8(const std::wstring& in, std::string& out);
BOOL Utf8ToWide(const std::string& in, std::wstring& out);
