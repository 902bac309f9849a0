/*
 * Formats wide text through msvcrt's _vsnwprintf, either into a caller's buffer cut to fit or into
 * a string grown until the output fits.
 */
#include "WideFormat.h"

#include <cstdio>
#include <vector>

namespace platform {

size_t FormatWideInto(wchar_t* buf, size_t count, const wchar_t* format, va_list args) {
  if (buf == nullptr || count == 0) return 0;
  if (format == nullptr) {
    buf[0] = L'\0';
    return 0;
  }
  va_list copy;
  va_copy(copy, args);
  // msvcrt returns -1 and leaves the buffer unterminated when the text is cut.
  int n = _vsnwprintf(buf, count - 1, format, copy);
  va_end(copy);
  // Cut text fills all count - 1 characters: count 5 with "hello!" leaves "hell".
  size_t written = n < 0 ? count - 1 : static_cast<size_t>(n);
  buf[written] = L'\0';
  return written;
}

std::wstring FormatWideV(const wchar_t* format, va_list args) {
  if (format == nullptr) return std::wstring();
  size_t capacity = 256;
  std::vector<wchar_t> buf;
  for (;;) {
    buf.resize(capacity);
    va_list copy;
    // Each try works on a copy, so a retry reads the arguments from their start.
    va_copy(copy, args);
    int n = _vsnwprintf(buf.data(), capacity - 1, format, copy);
    va_end(copy);
    // Only output shorter than capacity - 1 is known to be whole and terminated.
    if (n >= 0 && static_cast<size_t>(n) < capacity - 1) return std::wstring(buf.data(), n);
    if (capacity >= (size_t(1) << 26)) {  // 64 Mi characters: give back what fits
      buf[capacity - 1] = L'\0';
      return std::wstring(buf.data());
    }
    capacity *= 4;
  }
}

std::wstring FormatWide(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring s = FormatWideV(format, args);
  va_end(args);
  return s;
}

}  // namespace platform
