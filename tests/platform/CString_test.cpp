/*
 * Checks CString and the wide formatting helpers by running each operation on fixed strings and
 * comparing exact results: formatting into growing and fixed buffers, searching and extracting
 * with out-of-range positions, editing, case, raw buffer access and conversion from narrow or null
 * input.
 */
#include "platform/CString.h"

#include <gtest/gtest.h>

#include <unordered_map>

#include "platform/WideFormat.h"

namespace {

TEST(CStringFormat, WideStringArgumentsPrintWhole) {
  CString s;
  s.Format(L"%s=%d [%s]", L"name", 42, L"值");
  EXPECT_STREQ(L"name=42 [值]", s);
  s.AppendFormat(L"%02d-%s", 7, L"x");
  EXPECT_STREQ(L"name=42 [值]07-x", s);
}

TEST(CStringFormat, LongOutputIsNotCut) {
  std::wstring big(5000, L'a');
  CString s;
  s.Format(L"<%s>", big.c_str());
  // Nothing is cut at a fixed size: 5000 characters plus the two brackets give 5002, with the
  // closing bracket at index 5001.
  EXPECT_EQ(5002, s.GetLength());
  EXPECT_EQ(L'>', s[5001]);
}

TEST(CStringFormat, FixedBufferIsCutAndTerminated) {
  wchar_t buf[8];
  wmemset(buf, L'#', 8);
  size_t n = platform::FormatWide(L"%s", L"abc").size();
  EXPECT_EQ(3u, n);
  auto fill = [&](const wchar_t* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    size_t w = platform::FormatWideInto(buf, 8, fmt, args);
    va_end(args);
    return w;
  };
  // A buffer of 8 holds at most 7 characters and the terminator, so ten digits are cut to 0123456
  // and the count written is 7.
  EXPECT_EQ(7u, fill(L"%s", L"0123456789"));
  EXPECT_STREQ(L"0123456", buf);
  EXPECT_EQ(7u, fill(L"%s", L"0123456"));  // exactly fits
  EXPECT_STREQ(L"0123456", buf);
  EXPECT_EQ(2u, fill(L"%d", 42));
  EXPECT_STREQ(L"42", buf);
}

TEST(CStringSearch, FindAndExtractTable) {
  const CString s(L"alpha,beta,gamma");
  EXPECT_EQ(5, s.Find(L','));
  EXPECT_EQ(10, s.Find(L',', 6));
  EXPECT_EQ(-1, s.Find(L',', 11));
  EXPECT_EQ(-1, s.Find(L',', 99));
  EXPECT_EQ(6, s.Find(L"beta"));
  EXPECT_EQ(0, s.Find(L""));
  EXPECT_EQ(10, s.ReverseFind(L','));
  EXPECT_EQ(5, s.FindOneOf(L";,"));
  EXPECT_STREQ(L"alpha", s.Left(5));
  // Out-of-range arguments are clamped: a negative Left is empty, Right(100) is the whole string,
  // Mid(40) is empty, Mid(12, 100) keeps the four characters left, and GetAt(100) gives the
  // terminator.
  EXPECT_STREQ(L"", s.Left(-1));
  EXPECT_STREQ(L"gamma", s.Right(5));
  EXPECT_STREQ(L"alpha,beta,gamma", s.Right(100));
  EXPECT_STREQ(L"beta", s.Mid(6, 4));
  EXPECT_STREQ(L"gamma", s.Mid(11));
  EXPECT_STREQ(L"", s.Mid(40));
  EXPECT_STREQ(L"amma", s.Mid(12, 100));
  EXPECT_EQ(L'\0', s.GetAt(100));
}

TEST(CStringSearch, TokenizeSkipsEmptyTokens) {
  const CString s(L",a,,b,");
  int pos = 0;
  EXPECT_STREQ(L"a", s.Tokenize(L",", pos));
  EXPECT_STREQ(L"b", s.Tokenize(L",", pos));
  // Runs of separators yield no empty tokens; once the input runs out, Tokenize returns an empty
  // string and sets pos to -1.
  EXPECT_STREQ(L"", s.Tokenize(L",", pos));
  EXPECT_EQ(-1, pos);
}

TEST(CStringEdit, TrimReplaceRemoveInsertDelete) {
  CString s(L"  \t padded \r\n");
  s.Trim();
  EXPECT_STREQ(L"padded", s);
  CString t(L"xxabcxx");
  t.Trim(L'x');
  EXPECT_STREQ(L"abc", t);

  CString r(L"a&b&&c");
  EXPECT_EQ(3, r.Replace(L"&", L"&amp;"));
  EXPECT_STREQ(L"a&amp;b&amp;&amp;c", r);
  // An empty search string replaces nothing and returns 0; the next call makes one replacement,
  // which plus one equals 2, leaving a&amp;bc.
  EXPECT_EQ(0, r.Replace(L"", L"zz"));
  EXPECT_EQ(2, r.Replace(L"&amp;&amp;", L"") + 1);
  EXPECT_STREQ(L"a&amp;bc", r);

  CString m(L"a-b-c");
  EXPECT_EQ(2, m.Remove(L'-'));
  EXPECT_STREQ(L"abc", m);
  m.Insert(1, L"XY");
  EXPECT_STREQ(L"aXYbc", m);
  // Insert and Delete clamp to the length: index 99 appends, and deleting 10 from index 3 removes
  // only the one character left.
  m.Insert(99, L'!');
  EXPECT_STREQ(L"aXYbc!", m);
  m.Delete(1, 2);
  EXPECT_STREQ(L"abc!", m);
  m.Delete(3, 10);
  EXPECT_STREQ(L"abc", m);
}

TEST(CStringEdit, CaseAndComparison) {
  CString s(L"Skin:Bg");
  EXPECT_STREQ(L"skin:bg", CString(s).MakeLower());
  EXPECT_STREQ(L"SKIN:BG", CString(s).MakeUpper());
  EXPECT_EQ(0, s.CompareNoCase(L"SKIN:BG"));
  EXPECT_NE(0, s.Compare(L"SKIN:BG"));
  EXPECT_TRUE(s == L"Skin:Bg");
  EXPECT_TRUE(L"Skin:Bg" == s);
  EXPECT_TRUE(s != CString(L"skin:bg"));
}

TEST(CStringBuffer, ReleaseTrimsAtTerminatorOrGivenLength) {
  CString s;
  wchar_t* p = s.GetBuffer(260);
  wcscpy(p, L"C:\\dir\\");
  s.ReleaseBuffer();
  EXPECT_EQ(7, s.GetLength());
  p = s.GetBufferSetLength(3);
  p[0] = L'x';
  s.ReleaseBuffer(2);
  EXPECT_STREQ(L"x:", s);
}

TEST(CStringConvert, NarrowInputUsesAnsiCodePageAndNullIsEmpty) {
  EXPECT_STREQ(L"plain", CString("plain"));
  EXPECT_TRUE(CString(static_cast<LPCWSTR>(nullptr)).IsEmpty());
  EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
  std::unordered_map<CString, int> map;
  map[CString(L"k")] = 1;
  EXPECT_EQ(1, map[L"k"]);
}

}  // namespace
