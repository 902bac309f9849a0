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
  for (const auto& c : cases) EXPECT_EQ(c.text, IntToDecimalString(c.value)) << c.value;
}

}  // namespace
