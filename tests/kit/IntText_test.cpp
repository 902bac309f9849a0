/*
 * Checks that kit::ParseIntText reads like atoi: it skips leading whitespace, reads an optional
 * sign and stops digits at the first other character. Null, empty or non-numeric text gives 0, and
 * any value past one million either way is held at plus or minus one million.
 */
#include <gtest/gtest.h>

#include "KitFixture.h"
#include "kit/IntText.h"

namespace {

TEST(IntText, ReadsLikeAtoiAndHoldsAtTheLimit) {
  struct Case {
    LPCWSTR text;
    int value;
  };
  const Case cases[] = {
      {nullptr, 0},
      {L"", 0},
      {L"42", 42},
      {L"-17", -17},
      {L"+8", 8},
      {L" \t 12px", 12},
      {L"3.9", 3},
      {L"x5", 0},
      {L"- 5", 0},
      {L"1000000", 1000000},
      {L"1000001", 1000000},
      {L"99999999999", 1000000},  // wrapped, this was 1215752191
      {L"-99999999999", -1000000},
      {L"4294967297", 1000000},  // wrapped, this was 1
      {L"000000000000000000000000000007", 7},
      {L"123456789012345678901234567890123456789", 1000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value, kit::ParseIntText(c.text)) << (c.text != nullptr ? kittest::Narrow(c.text) : "NULL");
  }
}

}  // namespace
