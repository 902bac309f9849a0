#include "TextConversion.h"

#include <charconv>

std::string IntToDecimalString(int value) {
  // to_chars ignores the locale, so no separators can creep in.
  char buf[16];
  auto result = std::to_chars(buf, buf + sizeof(buf), value);
  return std::string(buf, result.ptr);
}
