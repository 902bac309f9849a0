// Works in a scratch key below HKEY_CURRENT_USER of the test prefix, removed afterwards.
#include "platform/RegKey.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test works on a key path that includes the process id, so test processes running side by
// side never share a key. The tree is deleted both before and after the test, so a run that died
// before TearDown cannot leave values that change the next run's results.
class RegKeyTest : public testing::Test {
 protected:
  void SetUp() override {
    m_path = L"Software\\TessamondTests\\RegKey-" + std::to_wstring(GetCurrentProcessId());
    // Clearing first is what lets the Open below expect ERROR_FILE_NOT_FOUND even after an earlier
    // crashed run.
    RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str()); }

  std::wstring m_path;
};

TEST_F(RegKeyTest, OpenCreateAndClose) {
  CRegKey key;
  // A failed Open on an object that held nothing leaves m_hKey null.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, key.Open(HKEY_CURRENT_USER, m_path.c_str()));
  EXPECT_EQ(nullptr, key.m_hKey);

  DWORD disposition = 0;
  // One Create makes both missing levels, a and a\b; the disposition tells a new key from an
  // existing one.
  ASSERT_EQ(ERROR_SUCCESS, key.Create(HKEY_CURRENT_USER, (m_path + L"\\a\\b").c_str(), nullptr,
                                      REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &disposition));
  EXPECT_EQ(static_cast<DWORD>(REG_CREATED_NEW_KEY), disposition);
  EXPECT_NE(nullptr, static_cast<HKEY>(key));

  CRegKey again;
  // `key` still holds its handle here, so two objects hold handles to the same key at once, and
  // this Create reports REG_OPENED_EXISTING_KEY.
  ASSERT_EQ(ERROR_SUCCESS,
            again.Create(HKEY_CURRENT_USER, (m_path + L"\\a\\b").c_str(), nullptr, REG_OPTION_NON_VOLATILE,
                         KEY_READ | KEY_WRITE, nullptr, &disposition));
  EXPECT_EQ(static_cast<DWORD>(REG_OPENED_EXISTING_KEY), disposition);
  // Opening another key through the same object releases the first one.
  ASSERT_EQ(ERROR_SUCCESS, again.Open(HKEY_CURRENT_USER, m_path.c_str()));

  EXPECT_EQ(ERROR_SUCCESS, key.Close());
  EXPECT_EQ(nullptr, key.m_hKey);
  // Close on an already closed object still returns ERROR_SUCCESS.
  EXPECT_EQ(ERROR_SUCCESS, key.Close());  // closing twice is harmless

  // A failed open keeps the key the object holds.
  HKEY held = again;
  EXPECT_NE(ERROR_SUCCESS, again.Open(HKEY_CURRENT_USER, (m_path + L"\\missing").c_str()));
  EXPECT_EQ(held, static_cast<HKEY>(again));
}

TEST_F(RegKeyTest, DwordValues) {
  CRegKey key;
  ASSERT_EQ(ERROR_SUCCESS, key.Create(HKEY_CURRENT_USER, m_path.c_str()));
  ASSERT_EQ(ERROR_SUCCESS, key.SetDWORDValue(L"n", 0xFEEDBEEF));
  DWORD value = 0;
  EXPECT_EQ(ERROR_SUCCESS, key.QueryDWORDValue(L"n", value));
  EXPECT_EQ(0xFEEDBEEFu, value);

  // The preset 5 lets the last check show that a failed query leaves the output untouched.
  value = 5;
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, key.QueryDWORDValue(L"missing", value));
  ASSERT_EQ(ERROR_SUCCESS, key.SetStringValue(L"s", L"12"));
  // A REG_SZ value is refused with ERROR_INVALID_DATA rather than parsed, even though "12" holds
  // only digits.
  EXPECT_EQ(ERROR_INVALID_DATA, key.QueryDWORDValue(L"s", value));
  const BYTE eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // An 8-byte REG_QWORD is written with the raw API, because the wrapper has no setter for that
  // type.
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, L"q", 0, REG_QWORD, eight, sizeof(eight)));
  EXPECT_NE(ERROR_SUCCESS, key.QueryDWORDValue(L"q", value));
  EXPECT_EQ(5u, value);
}

TEST_F(RegKeyTest, StringValues) {
  CRegKey key;
  ASSERT_EQ(ERROR_SUCCESS, key.Create(HKEY_CURRENT_USER, m_path.c_str()));
  ASSERT_EQ(ERROR_SUCCESS, key.SetStringValue(L"s", L"hello 世界"));

  ULONG chars = 0;
  // A null buffer asks only for the size, counted in wchar_t units rather than bytes.
  EXPECT_EQ(ERROR_SUCCESS, key.QueryStringValue(L"s", nullptr, &chars));
  EXPECT_EQ(9u, chars);  // eight characters and the terminator

  wchar_t small[4] = {L'#', L'#', L'#', L'#'};
  chars = 4;
  // A 4-character buffer is too small: the call returns ERROR_MORE_DATA and writes the needed 9
  // back into chars.
  EXPECT_EQ(ERROR_MORE_DATA, key.QueryStringValue(L"s", small, &chars));
  EXPECT_EQ(9u, chars);

  wchar_t exact[9];
  chars = 9;
  // Exactly 9 characters is enough, which shows that the count includes the terminator.
  EXPECT_EQ(ERROR_SUCCESS, key.QueryStringValue(L"s", exact, &chars));
  EXPECT_STREQ(L"hello 世界", exact);

  ASSERT_EQ(ERROR_SUCCESS, key.SetStringValue(L"x", L"%TEMP%", REG_EXPAND_SZ));
  wchar_t buf[32];
  chars = 32;
  // A REG_EXPAND_SZ value is returned with its text as stored.
  EXPECT_EQ(ERROR_SUCCESS, key.QueryStringValue(L"x", buf, &chars));
  EXPECT_STREQ(L"%TEMP%", buf);  // not expanded

  ASSERT_EQ(ERROR_SUCCESS, key.SetStringValue(L"e", L""));
  chars = 32;
  EXPECT_EQ(ERROR_SUCCESS, key.QueryStringValue(L"e", buf, &chars));
  EXPECT_STREQ(L"", buf);

  ASSERT_EQ(ERROR_SUCCESS, key.SetDWORDValue(L"d", 1));
  chars = 32;
  EXPECT_EQ(ERROR_INVALID_DATA, key.QueryStringValue(L"d", buf, &chars));
  EXPECT_STREQ(L"", buf);

  // Three characters stored with no terminator. The character after them is not zero:
  // Wine's writer adds a terminator itself when the one past the data happens to be zero.
  const wchar_t unterminated[] = {L'a', L'b', L'c', L'x'};
  // 3 * sizeof(wchar_t) is 6 bytes with no terminator inside, and QueryStringValue answers that
  // with ERROR_INVALID_DATA.
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, L"u", 0, REG_SZ, reinterpret_cast<const BYTE*>(unterminated),
                                          3 * sizeof(wchar_t)));
  chars = 32;
  EXPECT_EQ(ERROR_INVALID_DATA, key.QueryStringValue(L"u", buf, &chars));
  EXPECT_STREQ(L"", buf);

  // A non-string type such as REG_BINARY is refused with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(ERROR_INVALID_PARAMETER, key.SetStringValue(L"b", L"x", REG_BINARY));
}

}  // namespace
