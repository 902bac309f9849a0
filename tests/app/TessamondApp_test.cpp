// The text a second start hands to the running instance: which argument it is, and how a
// text longer than the block's data field is cut.
#include <gtest/gtest.h>

#include <string>

#include "app/TessamondApp.h"

namespace {

TEST(SecondStartText, FirstArgumentAfterTheProgramPath) {
  const struct {
    LPCWSTR commandLine;
    LPCWSTR argument;
  } cases[] = {
      {L"C:\\Tessamond\\Tessamond.exe", L""},
      {L"\"C:\\Program Files\\Tessamond\\Tessamond.exe\" /show", L"/show"},
      {L"Tessamond.exe \"two words\" third", L"two words"},
      {L"Tessamond.exe \"\" third", L""},
      {L"Tessamond.exe 中文参数", L"中文参数"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(FirstCommandLineArgument(c.commandLine).GetString(), c.argument) << c.commandLine;
  }
}

TEST(SecondStartText, LongTextIsCutToTheBlockWithoutSplittingACharacter) {
  const int limit = 10239;
  const std::wstring fits(limit, L'a');
  EXPECT_EQ(FitInstanceData(fits.c_str()).GetLength(), limit);
  EXPECT_EQ(FitInstanceData(std::wstring(limit + 1, L'a').c_str()).GetLength(), limit);
  EXPECT_EQ(FitInstanceData(L"short").GetLength(), 5);

  // A character outside the basic plane whose two halves would straddle the cut goes whole.
  std::wstring straddling(limit - 1, L'a');
  straddling += L"\U0001F600tail";
  const CString cut = FitInstanceData(straddling.c_str());
  EXPECT_EQ(cut.GetLength(), limit - 1);
  EXPECT_EQ(cut[limit - 2], L'a');

  std::wstring whole(limit - 2, L'a');
  whole += L"\U0001F600tail";
  EXPECT_EQ(FitInstanceData(whole.c_str()).GetLength(), limit);
}

}  // namespace
