/*
 * Checks four conversion functions between wide strings and either UTF-8 or the ANSI code page.
 * Each function takes its input and an output reference and returns a bool. The cases cover a
 * lossless round trip, empty input, a zero inside the input, and code-page-dependent characters.
 */
#include "platform/TextConvert.h"

#include <gtest/gtest.h>

namespace {

TEST(TextConvert, Utf8RoundTripKeepsChineseAndExactBytes) {
  const std::wstring wide = L"设置 Tessamond ü";
  const std::string expected = "\xE8\xAE\xBE\xE7\xBD\xAE Tessamond \xC3\xBC";
  std::string utf8;
  ASSERT_TRUE(WideToUtf8(wide, utf8));
  EXPECT_EQ(expected, utf8);
  std::wstring back;
  ASSERT_TRUE(Utf8ToWide(utf8, back));
  EXPECT_EQ(wide, back);
}

TEST(TextConvert, EmptyInputGivesEmptyOutputAndTrue) {
  // Both outputs start out as "stale", so the checks show that an empty input overwrites the
  // output rather than leaving it as it was.
  std::string narrow = "stale";
  std::wstring wide = L"stale";
  EXPECT_TRUE(WideToUtf8(L"", narrow));
  EXPECT_EQ("", narrow);
  narrow = "stale";
  EXPECT_TRUE(WideToAnsi(L"", narrow));
  EXPECT_EQ("", narrow);
  EXPECT_TRUE(Utf8ToWide("", wide));
  EXPECT_EQ(L"", wide);
  wide = L"stale";
  EXPECT_TRUE(AnsiToWide("", wide));
  EXPECT_EQ(L"", wide);
}

TEST(TextConvert, EmbeddedZeroEndsTheInput) {
  std::string narrow;
  std::wstring wide;
  // The explicit length 5 keeps the L'\0' inside the wstring; the conversion stops at it, so "cd"
  // is dropped.
  EXPECT_TRUE(WideToUtf8(std::wstring(L"ab\0cd", 5), narrow));
  EXPECT_EQ("ab", narrow);
  EXPECT_TRUE(WideToAnsi(std::wstring(L"xy\0z", 4), narrow));
  EXPECT_EQ("xy", narrow);
  // Length 8 covers the three bytes before the zero, the zero itself and "tail"; only the part
  // before the zero is converted.
  EXPECT_TRUE(Utf8ToWide(std::string("\xE4\xB8\xAD\0tail", 8), wide));
  EXPECT_EQ(L"中", wide);
  EXPECT_TRUE(AnsiToWide(std::string("\0tail", 5), wide));
  EXPECT_EQ(L"", wide);
}

TEST(TextConvert, AnsiUsesTheAnsiCodePage) {
  std::wstring wide;
  std::string narrow;
  ASSERT_TRUE(AnsiToWide("plain ASCII", wide));
  EXPECT_EQ(L"plain ASCII", wide);
  // Wine takes the code page from the Unix locale: tests/CMakeLists.txt runs this suite
  // with LC_ALL=C, which gives 1252 whatever the host's locale.
  ASSERT_EQ(1252u, GetACP()) << "run through ctest, or with LC_ALL=C";
  ASSERT_TRUE(AnsiToWide("caf\xE9", wide));
  EXPECT_EQ(L"café", wide);
  ASSERT_TRUE(WideToAnsi(L"café", narrow));
  EXPECT_EQ("caf\xE9", narrow);
  // Outside the code page: the system's own replacement, the conversion still succeeds.
  ASSERT_TRUE(WideToAnsi(L"中", narrow));
  EXPECT_EQ("?", narrow);
}

}  // namespace
