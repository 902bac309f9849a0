// printf-style formatting of wide text.
//
// mingw's own vswprintf reads "%s" as a narrow string even in a wide format, so every
// wide format in the program goes through these helpers, which use msvcrt's _vsnwprintf
// ("%s" is wide there) and always terminate the output.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace platform {

// Formats into buf (count characters including the terminator). Output longer than
// count - 1 characters is cut there. Returns the number of characters written.
size_t FormatWideInto(wchar_t* buf, size_t count, const wchar_t* format, va_list args);

// Formats into a string of whatever length the output needs.
std::wstring FormatWideV(const wchar_t* format, va_list args);
std::wstring FormatWide(const wchar_t* format, ...);

}  // namespace platform
