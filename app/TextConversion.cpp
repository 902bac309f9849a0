#include "TextConversion.h"

#include <charconv>

std::string IntToDecimalString(int value) {
  // to_chars ignores the locale, so no separators can creep in.
  char buf[16];
  auto result = std::to_chars(buf, buf + sizeof(buf), value);
  return std::string(buf, result.ptr);
}

DecimalText ReadDecimalInt(const std::string& text, int& value) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  // from_chars takes a minus sign but no plus sign.
  if (at < text.size() && text[at] == '+' && at + 1 < text.size() && text[at + 1] != '-') ++at;
  int number = 0;
  const char* first = text.data() + at;
  const auto result = std::from_chars(first, text.data() + text.size(), number, 10);
  if (result.ec == std::errc::result_out_of_range) return DecimalText::kOutOfRange;
  if (result.ec != std::errc() || result.ptr == first) return DecimalText::kNotANumber;
  value = number;
  return DecimalText::kNumber;
}
