#include "app/TextConversion.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(TextConversion, IntToDecimalStringTable) {
  const struct {
    int value;
    const char* text;
  } cases[] = {
      {0, "0"}, {1, "1"}, {4, "4"}, {-3, "-3"}, {1000000, "1000000"}, {INT_MAX, "2147483647"},
      {INT_MIN, "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, IntToDecimalString(c.value)) << c.value;
}

TEST(TextConversion, Utf8AndUtf16RoundTrip) {
  const struct {
    const wchar_t* wide;
    const char* utf8;
  } cases[] = {
      {L"", ""},
      {L"D:\\Quorvane\\", "D:\\Quorvane\\"},
      {L"é", "\xC3\xA9"},
      {L"补丁", "\xE8\xA1\xA5\xE4\xB8\x81"},
      {L"\U0001F600", "\xF0\x9F\x98\x80"},  // a surrogate pair in UTF-16
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.utf8, WideToUtf8(c.wide)) << c.utf8;
    EXPECT_STREQ(c.wide, Utf8ToWide(c.utf8)) << c.utf8;
  }
}

}  // namespace
