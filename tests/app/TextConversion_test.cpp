/*
 * Table tests: IntToDecimalString must write each int, both extremes included, and ReadDecimalInt
 * must sort text into a number, not a number or out of range, as atoi would read it, with a value
 * only for numbers.
 */
#include "app/TextConversion.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(TextConversion, IntToDecimalStringTable) {
  const struct {
    int value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {4, "4"},
      {-3, "-3"},
      {1000000, "1000000"},
      {INT_MAX, "2147483647"},
      {INT_MIN, "-2147483648"},
  };
  // Streaming the value names the failing row.
  for (const auto& c : cases) EXPECT_EQ(c.text, IntToDecimalString(c.value)) << c.value;
}

// The last row expects twenty digits with leading zeros to read as 1, so the range is judged on
// the value, not on how many digits there are.
TEST(TextConversion, ReadDecimalIntReadsWhatAtoiReadsAndRefusesOverflow) {
  const struct {
    const char* text;
    DecimalText kind;
    int value;
  } cases[] = {
      {"0", DecimalText::kNumber, 0},
      {"7", DecimalText::kNumber, 7},
      {" \t-3", DecimalText::kNumber, -3},
      {"+4", DecimalText::kNumber, 4},
      {"12abc", DecimalText::kNumber, 12},
      {"2147483647", DecimalText::kNumber, INT_MAX},
      {"-2147483648", DecimalText::kNumber, INT_MIN},
      {"", DecimalText::kNotANumber, 0},
      {"abc", DecimalText::kNotANumber, 0},
      {"+-1", DecimalText::kNotANumber, 0},
      {"-", DecimalText::kNotANumber, 0},
      {"2147483648", DecimalText::kOutOfRange, 0},
      {"-2147483649", DecimalText::kOutOfRange, 0},
      {"99999999999", DecimalText::kOutOfRange, 0},
      {"00000000000000000001", DecimalText::kNumber, 1},
  };
  for (const auto& c : cases) {
    // Starting at 0 lets the refused rows expect 0 whether ReadDecimalInt writes 0 or leaves the
    // output alone.
    int value = 0;
    EXPECT_EQ(c.kind, ReadDecimalInt(c.text, value)) << c.text;
    EXPECT_EQ(c.value, value) << c.text;
  }
}

}  // namespace
