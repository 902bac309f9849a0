// UTF-16 string with the interface the kit and the application are written against.
//
// Indexes and lengths count UTF-16 code units. Narrow input is taken in the ANSI code
// page, as the Windows "A" functions do. The text never holds an embedded zero as far
// as callers can see through operator LPCWSTR; GetBuffer/ReleaseBuffer trim at the
// first zero when no length is given.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <functional>
#include <string>

class CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  CString(LPCWSTR text);  // NOLINT: implicit like the strings it stands in for
  CString(LPCWSTR text, int length);
  CString(const char* narrow);  // NOLINT: ANSI code page
  CString(wchar_t ch, int repeat = 1);
  CString(const std::wstring& text);  // NOLINT
  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(LPCWSTR text);
  CString& operator=(const char* narrow);
  CString& operator=(wchar_t ch);

  // Attributes
  int GetLength() const { return static_cast<int>(m_text.size()); }
  bool IsEmpty() const { return m_text.empty(); }
  void Empty() { m_text.clear(); }
  wchar_t GetAt(int index) const;
  void SetAt(int index, wchar_t ch);
  wchar_t operator[](int index) const { return GetAt(index); }
  operator LPCWSTR() const { return m_text.c_str(); }
  LPCWSTR GetString() const { return m_text.c_str(); }
  const std::wstring& str() const { return m_text; }

  // Comparison
  int Compare(LPCWSTR other) const;
  int CompareNoCase(LPCWSTR other) const;
  friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
  friend bool operator==(const CString& a, LPCWSTR b) { return a.Compare(b) == 0; }
  friend bool operator==(LPCWSTR a, const CString& b) { return b.Compare(a) == 0; }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, LPCWSTR b) { return !(a == b); }
  friend bool operator!=(LPCWSTR a, const CString& b) { return !(b == a); }
  friend bool operator<(const CString& a, const CString& b) { return a.m_text < b.m_text; }

  // Concatenation
  CString& operator+=(const CString& other);
  CString& operator+=(LPCWSTR other);
  CString& operator+=(wchar_t ch);
  CString& Append(LPCWSTR text, int length);
  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, LPCWSTR b);
  friend CString operator+(LPCWSTR a, const CString& b);
  friend CString operator+(const CString& a, wchar_t b);
  friend CString operator+(wchar_t a, const CString& b);

  // Search: positions, or -1 when absent.
  int Find(wchar_t ch, int start = 0) const;
  int Find(LPCWSTR sub, int start = 0) const;
  int ReverseFind(wchar_t ch) const;
  int FindOneOf(LPCWSTR chars) const;

  // Extraction; counts are clamped to the text.
  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString SpanIncluding(LPCWSTR chars) const;
  CString SpanExcluding(LPCWSTR chars) const;
  // Next token after start, skipping leading delimiters; start becomes -1 at the end.
  CString Tokenize(LPCWSTR delimiters, int& start) const;

  // Changes in place (each returns *this where the original type does).
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  CString& Trim();
  CString& Trim(wchar_t ch);
  CString& Trim(LPCWSTR chars);
  CString& TrimLeft();
  CString& TrimLeft(wchar_t ch);
  CString& TrimLeft(LPCWSTR chars);
  CString& TrimRight();
  CString& TrimRight(wchar_t ch);
  CString& TrimRight(LPCWSTR chars);
  int Replace(wchar_t oldCh, wchar_t newCh);
  int Replace(LPCWSTR oldText, LPCWSTR newText);
  int Remove(wchar_t ch);
  int Insert(int index, wchar_t ch);
  int Insert(int index, LPCWSTR text);
  int Delete(int index, int count = 1);
  void Truncate(int length);

  // Formatting through _vsnwprintf: "%s" takes a wide string.
  void Format(LPCWSTR format, ...);
  void FormatV(LPCWSTR format, va_list args);
  void AppendFormat(LPCWSTR format, ...);

  // Direct access to the characters. GetBuffer(n) gives room for n characters plus a
  // terminator; ReleaseBuffer(-1) keeps the text up to its first zero.
  LPWSTR GetBuffer(int minLength = 0);
  LPWSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

 private:
  std::wstring m_text;
};

template <>
struct std::hash<CString> {
  size_t operator()(const CString& s) const noexcept { return std::hash<std::wstring>()(s.str()); }
};
