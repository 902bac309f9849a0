// The background store writes HKEY_CURRENT_USER; every test here redirects that key of the
// test process to a scratch key, so the prefix's real settings are never touched.
#include "app/BackgroundStore.h"

#include <gtest/gtest.h>

#include <string>

#include "app/RegValueHelper.h"
#include "platform/CString.h"
#include "tests/support/UserKeyOverride.h"

namespace {

// Each test runs with HKEY_CURRENT_USER redirected to the scratch key of m_override, and the
// helpers below read and write the store's values directly under that key, so a test can set up or
// inspect registry state without going through HandleBackgroundStoreEvent.
class BackgroundStoreTest : public testing::Test {
 protected:
  // Without an active redirect the store would write the real user key, so the test stops here
  // instead.
  void SetUp() override { ASSERT_TRUE(m_override.IsActive()); }

  // Used to prove that queries and refused calls never create the store's key.
  bool StoreKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(m_scratch, kBackgroundStoreKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }

  // Reads a value straight from the scratch key: type and bytes.
  bool ReadRaw(LPCWSTR name, DWORD& type, std::string& bytes) {
    // Two calls: the first, with no buffer, only learns the size; the second fills a buffer of
    // that size. RRF_RT_ANY lets a test see values of the wrong type, and RRF_NOEXPAND keeps
    // expandable strings as stored.
    DWORD size = 0;
    if (RegGetValueW(m_scratch, kBackgroundStoreKey, name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr,
                     &size) != ERROR_SUCCESS)
      return false;
    bytes.assign(size, '\0');
    return RegGetValueW(m_scratch, kBackgroundStoreKey, name, RRF_RT_ANY | RRF_NOEXPAND, &type, bytes.data(),
                        &size) == ERROR_SUCCESS;
  }

  void WriteRaw(LPCWSTR name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(m_scratch, kBackgroundStoreKey, name, type, data, size));
  }

  void WriteDword(LPCWSTR name, DWORD value) { WriteRaw(name, REG_DWORD, &value, sizeof(value)); }

  // The out value starts at the sentinel 0xDEAD so a test can tell an untouched pointer from a
  // written one. The kind query takes its out pointer in wParam, while the value query takes the
  // kind in wParam and the out pointer in lParam.
  DWORD QueryKind(LRESULT& result) {
    DWORD kind = 0xDEAD;
    result = HandleBackgroundStoreEvent(BKSTORE_QUERY_KIND, reinterpret_cast<WPARAM>(&kind), 0);
    return kind;
  }

  DWORD QueryDword(DWORD kind, LRESULT& result) {
    DWORD value = 0xDEAD;
    result = HandleBackgroundStoreEvent(BKSTORE_QUERY_VALUE, kind, reinterpret_cast<LPARAM>(&value));
    return value;
  }

  // Starts as "untouched", so an empty answer shows the store really wrote the string.
  CString QueryFile(LRESULT& result) {
    CString file = L"untouched";
    result =
        HandleBackgroundStoreEvent(BKSTORE_QUERY_VALUE, BKKIND_PICTURE_FILE, reinterpret_cast<LPARAM>(&file));
    return file;
  }

  // m_scratch is initialised from m_override and members initialise in declaration order, so
  // m_override must stay declared first.
  testsupport::ScopedUserKeyOverride m_override{L"BackgroundStore"};
  const HKEY m_scratch = m_override.Key();
};

// With no values stored, the kind defaults to the picture resource, numbers to 0 and the file to
// an empty string, each query still answers 1, and none of them creates the key.
TEST_F(BackgroundStoreTest, FirstRunAnswersTheDefaultsWithoutCreatingTheKey) {
  LRESULT result = 0;
  EXPECT_EQ(BKKIND_PICTURE_RESOURCE, QueryKind(result));
  EXPECT_EQ(1, result);
  EXPECT_EQ(0u, QueryDword(BKKIND_PICTURE_RESOURCE, result));
  EXPECT_EQ(1, result);
  EXPECT_EQ(0u, QueryDword(BKKIND_COLOR, result));
  EXPECT_EQ(1, result);
  EXPECT_STREQ(L"", QueryFile(result));
  EXPECT_EQ(1, result);
  EXPECT_FALSE(StoreKeyExists());
}

// Each case first writes the known values 11, 22 and "old.png", then saves one kind; the checks
// expect that kind's value changed and BkType set to it, with the other two values unchanged. The
// file name holds non-ASCII characters, so the wide text must survive the round trip.
TEST_F(BackgroundStoreTest, SavingOneKindWritesItsValueAndLeavesTheOthers) {
  const CString file = L"C:\\pictures\\背景.png";
  const struct {
    DWORD kind;
    DWORD value;  // for the file kind the value is the file above
  } cases[] = {{BKKIND_COLOR, 0x004080FF}, {BKKIND_PICTURE_RESOURCE, 1234}, {BKKIND_PICTURE_FILE, 0}};

  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    RegDeleteTreeW(m_scratch, L"Software");
    WriteDword(L"BkPicRes", 11);
    WriteDword(L"BkColor", 22);
    const wchar_t oldFile[] = L"old.png";
    WriteRaw(L"BkPicFile", REG_SZ, oldFile, sizeof(oldFile));

    // The file kind passes a pointer to a CString in lParam; the other kinds pass the value
    // itself.
    LPARAM value =
        c.kind == BKKIND_PICTURE_FILE ? reinterpret_cast<LPARAM>(&file) : static_cast<LPARAM>(c.value);
    EXPECT_EQ(1, HandleBackgroundStoreEvent(BKSTORE_SAVE, c.kind, value));

    LRESULT result = 0;
    EXPECT_EQ(c.kind, QueryKind(result));
    EXPECT_EQ(c.kind == BKKIND_PICTURE_RESOURCE ? c.value : 11u, QueryDword(BKKIND_PICTURE_RESOURCE, result));
    EXPECT_EQ(c.kind == BKKIND_COLOR ? c.value : 22u, QueryDword(BKKIND_COLOR, result));
    EXPECT_STREQ(c.kind == BKKIND_PICTURE_FILE ? file.GetString() : oldFile, QueryFile(result));

    // Stored with the registry types other programs and earlier versions expect.
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(ReadRaw(L"BkType", type, bytes));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    ASSERT_TRUE(ReadRaw(L"BkPicFile", type, bytes));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
  }
}

// Kind 3 is stored as the kind, but a value query for it answers 0 and leaves the out value alone.
// Saving it creates neither BkColor nor BkPicFile, and BkPicRes keeps 11.
TEST_F(BackgroundStoreTest, UnknownKindIsStoredButHasNoValue) {
  WriteDword(L"BkPicRes", 11);
  EXPECT_EQ(1, HandleBackgroundStoreEvent(BKSTORE_SAVE, 3, 77));

  LRESULT result = 0;
  EXPECT_EQ(3u, QueryKind(result));
  EXPECT_EQ(1, result);
  DWORD value = 0xDEAD;
  EXPECT_EQ(0, HandleBackgroundStoreEvent(BKSTORE_QUERY_VALUE, 3, reinterpret_cast<LPARAM>(&value)));
  EXPECT_EQ(0xDEADu, value);
  EXPECT_EQ(11u, QueryDword(BKKIND_PICTURE_RESOURCE, result));
  DWORD type = 0;
  std::string bytes;
  EXPECT_FALSE(ReadRaw(L"BkColor", type, bytes));
  EXPECT_FALSE(ReadRaw(L"BkPicFile", type, bytes));
}

// Unhandled codes return 0 and leave the out value alone whether its pointer arrives in lParam or
// in wParam. Null out pointers, and a null file pointer on save, also return 0, and none of these
// calls creates the key.
TEST_F(BackgroundStoreTest, UnknownCodesAndMissingPointersChangeNothing) {
  DWORD out = 0xDEAD;
  for (UINT code : {0u, 4u, 5u, 905u, 0xFFFFFFFFu}) {
    EXPECT_EQ(0, HandleBackgroundStoreEvent(code, BKKIND_COLOR, reinterpret_cast<LPARAM>(&out))) << code;
    EXPECT_EQ(0, HandleBackgroundStoreEvent(code, reinterpret_cast<WPARAM>(&out), 0)) << code;
  }
  EXPECT_EQ(0xDEADu, out);
  EXPECT_EQ(0, HandleBackgroundStoreEvent(BKSTORE_QUERY_KIND, 0, 0));
  EXPECT_EQ(0, HandleBackgroundStoreEvent(BKSTORE_QUERY_VALUE, BKKIND_COLOR, 0));
  EXPECT_EQ(0, HandleBackgroundStoreEvent(BKSTORE_QUERY_VALUE, BKKIND_PICTURE_FILE, 0));
  EXPECT_EQ(0, HandleBackgroundStoreEvent(BKSTORE_SAVE, BKKIND_PICTURE_FILE, 0));
  EXPECT_FALSE(StoreKeyExists());
}

// A value of the wrong registry type reads as its default: the text "255" does not become a color
// of 255. The query still answers 1.
TEST_F(BackgroundStoreTest, ValuesOfAnotherTypeReadAsDefaults) {
  const wchar_t text[] = L"255";
  WriteRaw(L"BkColor", REG_SZ, text, sizeof(text));
  const char narrow[] = "x";
  WriteRaw(L"BkPicRes", REG_BINARY, narrow, 1);
  WriteDword(L"BkPicFile", 5);
  // String data without its terminating zero is not read past its end.
  const wchar_t unterminated[] = {L'a', L'b'};
  WriteRaw(L"BkType", REG_SZ, unterminated, sizeof(unterminated));

  LRESULT result = 0;
  EXPECT_EQ(0u, QueryKind(result));
  EXPECT_EQ(0u, QueryDword(BKKIND_COLOR, result));
  EXPECT_EQ(0u, QueryDword(BKKIND_PICTURE_RESOURCE, result));
  EXPECT_STREQ(L"", QueryFile(result));
  EXPECT_EQ(1, result);

  // A string without its terminating zero reads as empty. An expandable string comes back as
  // stored, with %TEMP% not expanded.
  WriteRaw(L"BkPicFile", REG_SZ, unterminated, sizeof(unterminated));
  EXPECT_STREQ(L"", QueryFile(result));
  const wchar_t expandable[] = L"%TEMP%\\bk.png";
  WriteRaw(L"BkPicFile", REG_EXPAND_SZ, expandable, sizeof(expandable));
  EXPECT_STREQ(expandable, QueryFile(result));
}

TEST_F(BackgroundStoreTest, PictureFilesOfAnyLengthRoundTrip) {
  // The lengths fall on both sides of 128 and reach 32767 characters; each must come back with the
  // same length and text.
  for (int length : {0, 127, 128, 129, 300, 4000, 32767}) {
    SCOPED_TRACE(length);
    CString file;
    for (int i = 0; i < length; ++i) file += static_cast<wchar_t>(L'a' + i % 26);
    EXPECT_EQ(1,
              HandleBackgroundStoreEvent(BKSTORE_SAVE, BKKIND_PICTURE_FILE, reinterpret_cast<LPARAM>(&file)));
    LRESULT result = 0;
    CString read = QueryFile(result);
    EXPECT_EQ(1, result);
    EXPECT_EQ(length, read.GetLength());
    EXPECT_TRUE(read == file);
  }
}

TEST_F(BackgroundStoreTest, RealUserKeyIsNotTouched) {
  // Written through the redirected key, the values must land below the scratch key.
  EXPECT_EQ(1, HandleBackgroundStoreEvent(BKSTORE_SAVE, BKKIND_COLOR, 0x123456));
  EXPECT_TRUE(StoreKeyExists());
  // Suspend lifts the redirect, so HKEY_CURRENT_USER is the real key and Path() names the scratch
  // key under it. The color is expected there, below the scratch key.
  m_override.Suspend();
  HKEY real = nullptr;
  LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, m_override.Path().c_str(), 0, KEY_READ, &real);
  EXPECT_EQ(ERROR_SUCCESS, opened);
  if (opened == ERROR_SUCCESS) {
    DWORD color = 0, size = sizeof(color);
    EXPECT_EQ(ERROR_SUCCESS,
              RegGetValueW(real, kBackgroundStoreKey, L"BkColor", RRF_RT_REG_DWORD, nullptr, &color, &size));
    EXPECT_EQ(0x123456u, color);
    RegCloseKey(real);
  }
  // Resume restores the redirect before teardown.
  ASSERT_TRUE(m_override.Resume());
}

TEST(RegValueHelper, WritesCreateTheKeyBelowTheirRootArgument) {
  // The helper's own root here is a scratch key, so nothing outside it is touched.
  const std::wstring path =
      L"Software\\TessamondTests\\RegValueHelper-" + std::to_wstring(GetCurrentProcessId());
  HKEY scratch = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &scratch, nullptr));
  CRegValueHelper helper(scratch);
  // With a null key argument the helper falls back to its own root: reads before any write give
  // the defaults, and after the writes to scratch they give 7 and "text".
  EXPECT_EQ(42u, helper.GetDword(nullptr, L"A\\B", L"n", 42));
  EXPECT_STREQ(L"dflt", helper.GetString(nullptr, L"A\\B", L"s", L"dflt"));
  EXPECT_TRUE(helper.SetDword(scratch, L"A\\B", L"n", 7));
  EXPECT_TRUE(helper.SetString(scratch, L"A\\B", L"s", L"text"));
  EXPECT_EQ(7u, helper.GetDword(nullptr, L"A\\B", L"n", 42));
  EXPECT_STREQ(L"text", helper.GetString(nullptr, L"A\\B", L"s", L"dflt"));
  // A key that can be neither opened nor created is not written.
  CRegValueHelper noRoot(nullptr);
  EXPECT_FALSE(noRoot.SetDword(nullptr, L"C", L"n", 1));
  EXPECT_FALSE(noRoot.SetString(nullptr, L"C", L"s", L"text"));
  EXPECT_EQ(42u, noRoot.GetDword(nullptr, L"C", L"n", 42));
  RegCloseKey(scratch);
  RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
}

}  // namespace
