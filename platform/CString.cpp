/*
 * Implements CString over a single std::wstring, turning null pointers into empty text and
 * clamping indexes and counts to the text instead of failing. Narrow input passes through
 * FromNarrow and AnsiToWide, and formatting goes through platform::FormatWideV. The Trim family
 * funnels into TrimLeft and TrimRight with a character set, and Contains decides set membership
 * for trimming, spanning and tokenizing. Edits that return CString& hand back *this so calls can
 * chain.
 */
#include "CString.h"

#include <cwchar>

#include "TextConvert.h"
#include "WideFormat.h"

namespace {

const wchar_t kWhiteSpace[] = L" \t\r\n\v\f";

// A null set matches nothing. L'\0' is rejected because wcschr would find the terminator of any
// set, so a zero never counts as a delimiter or trim character.
bool Contains(LPCWSTR chars, wchar_t ch) {
  return chars != nullptr && ch != L'\0' && std::wcschr(chars, ch) != nullptr;
}

// A null pointer, or text the code page cannot read, gives an empty string.
std::wstring FromNarrow(const char* narrow) {
  std::wstring wide;
  if (narrow != nullptr) AnsiToWide(narrow, wide);
  return wide;
}

}  // namespace

// A null pointer gives an empty string rather than undefined behaviour in the wstring constructor.
CString::CString(LPCWSTR text) : m_text(text ? text : L"") {}

CString::CString(LPCWSTR text, int length) {
  if (text != nullptr && length > 0) m_text.assign(text, static_cast<size_t>(length));
}

CString::CString(const char* narrow) : m_text(FromNarrow(narrow)) {}

CString::CString(wchar_t ch, int repeat) {
  if (repeat > 0) m_text.assign(static_cast<size_t>(repeat), ch);
}

// Built from c_str(), so any text after an embedded zero in the wstring is dropped.
CString::CString(const std::wstring& text) : m_text(text.c_str()) {}

CString& CString::operator=(LPCWSTR text) {
  m_text = text ? text : L"";
  return *this;
}

CString& CString::operator=(const char* narrow) {
  m_text = FromNarrow(narrow);
  return *this;
}

CString& CString::operator=(wchar_t ch) {
  m_text.assign(1, ch);
  return *this;
}

// An out-of-range index reads L'\0'. SetAt below ignores an out-of-range index and writes nothing.
wchar_t CString::GetAt(int index) const {
  if (index < 0 || index >= GetLength()) return L'\0';
  return m_text[static_cast<size_t>(index)];
}

void CString::SetAt(int index, wchar_t ch) {
  if (index >= 0 && index < GetLength()) m_text[static_cast<size_t>(index)] = ch;
}

// A null argument compares as the empty string, so "" == nullptr holds.
int CString::Compare(LPCWSTR other) const { return std::wcscmp(m_text.c_str(), other ? other : L""); }

int CString::CompareNoCase(LPCWSTR other) const { return _wcsicmp(m_text.c_str(), other ? other : L""); }

CString& CString::operator+=(const CString& other) {
  m_text += other.m_text;
  return *this;
}

CString& CString::operator+=(LPCWSTR other) {
  if (other) m_text += other;
  return *this;
}

// Appending L'\0' is a no-op, so concatenation never puts a zero inside the text.
CString& CString::operator+=(wchar_t ch) {
  if (ch != L'\0') m_text += ch;
  return *this;
}

CString& CString::Append(LPCWSTR text, int length) {
  if (text != nullptr && length > 0) m_text.append(text, static_cast<size_t>(length));
  return *this;
}

// Each operator+ copies the left side and appends through +=, so the null and zero rules of +=
// apply.
CString operator+(const CString& a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}

CString operator+(const CString& a, LPCWSTR b) {
  CString r(a);
  r += b;
  return r;
}

CString operator+(LPCWSTR a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}

CString operator+(const CString& a, wchar_t b) {
  CString r(a);
  r += b;
  return r;
}

CString operator+(wchar_t a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}

// A start equal to the length gives -1 for a character. The substring overload accepts it, so
// "abc".Find(L"", 3) returns 3.
int CString::Find(wchar_t ch, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  size_t p = m_text.find(ch, static_cast<size_t>(start));
  return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int CString::Find(LPCWSTR sub, int start) const {
  if (sub == nullptr || start < 0 || start > GetLength()) return -1;
  size_t p = m_text.find(sub, static_cast<size_t>(start));
  return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(wchar_t ch) const {
  size_t p = m_text.rfind(ch);
  return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

// An empty set finds nothing rather than matching at position 0.
int CString::FindOneOf(LPCWSTR chars) const {
  if (chars == nullptr || *chars == L'\0') return -1;
  size_t p = m_text.find_first_of(chars);
  return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

CString CString::Left(int count) const {
  if (count <= 0) return CString();
  return CString(m_text.substr(0, static_cast<size_t>(count)));
}

// A count of the whole length or more returns a copy of the whole text.
CString CString::Right(int count) const {
  if (count <= 0) return CString();
  if (count >= GetLength()) return *this;
  return CString(m_text.substr(m_text.size() - static_cast<size_t>(count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

// A negative first is moved to 0 without shortening count, so "abcdef".Mid(-2, 3) is "abc". Mid(4,
// 10) shrinks count to 2 and gives "ef".
CString CString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (count <= 0 || first >= GetLength()) return CString();
  if (count > GetLength() - first) count = GetLength() - first;
  return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::SpanIncluding(LPCWSTR chars) const {
  int n = 0;
  while (n < GetLength() && Contains(chars, m_text[static_cast<size_t>(n)])) ++n;
  return Left(n);
}

// With a null set Contains is always false, so the whole text is returned. SpanIncluding above
// gives "" in that case.
CString CString::SpanExcluding(LPCWSTR chars) const {
  int n = 0;
  while (n < GetLength() && !Contains(chars, m_text[static_cast<size_t>(n)])) ++n;
  return Left(n);
}

// Trace "a,,b" with ",": start 0 gives "a" and start 2, then "b" and start 4, then "" and start
// -1. A negative start returns "" and leaves start unchanged.
CString CString::Tokenize(LPCWSTR delimiters, int& start) const {
  if (start < 0) return CString();
  int len = GetLength();
  int i = start;
  while (i < len && Contains(delimiters, m_text[static_cast<size_t>(i)])) ++i;
  if (i >= len) {
    start = -1;
    return CString();
  }
  int j = i;
  while (j < len && !Contains(delimiters, m_text[static_cast<size_t>(j)])) ++j;
  // Start moves past the delimiter that ended the token. When the token reached the end it becomes
  // the length, so the next call reports the end.
  start = j < len ? j + 1 : j;
  return Mid(i, j - i);
}

CString& CString::MakeUpper() {
  if (!m_text.empty()) CharUpperBuffW(m_text.data(), static_cast<DWORD>(m_text.size()));
  return *this;
}

CString& CString::MakeLower() {
  if (!m_text.empty()) CharLowerBuffW(m_text.data(), static_cast<DWORD>(m_text.size()));
  return *this;
}

CString& CString::MakeReverse() {
  m_text.assign(m_text.rbegin(), m_text.rend());
  return *this;
}

// The right side is trimmed first. The result is the same as trimming the left first, but the left
// erase then shifts fewer characters.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(wchar_t ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(LPCWSTR chars) { return TrimRight(chars).TrimLeft(chars); }
CString& CString::TrimLeft() { return TrimLeft(kWhiteSpace); }
CString& CString::TrimRight() { return TrimRight(kWhiteSpace); }

CString& CString::TrimLeft(wchar_t ch) {
  // A one-character set with its terminator. A zero ch trims nothing because Contains rejects
  // L'\0'.
  wchar_t set[2] = {ch, L'\0'};
  return TrimLeft(set);
}

CString& CString::TrimRight(wchar_t ch) {
  wchar_t set[2] = {ch, L'\0'};
  return TrimRight(set);
}

CString& CString::TrimLeft(LPCWSTR chars) {
  size_t i = 0;
  while (i < m_text.size() && Contains(chars, m_text[i])) ++i;
  m_text.erase(0, i);
  return *this;
}

CString& CString::TrimRight(LPCWSTR chars) {
  size_t n = m_text.size();
  while (n > 0 && Contains(chars, m_text[n - 1])) --n;
  m_text.resize(n);
  return *this;
}

int CString::Replace(wchar_t oldCh, wchar_t newCh) {
  int count = 0;
  for (auto& c : m_text) {
    if (c == oldCh) {
      c = newCh;
      ++count;
    }
  }
  return count;
}

int CString::Replace(LPCWSTR oldText, LPCWSTR newText) {
  // An empty pattern returns 0 at once. find would match it at every position without advancing p,
  // so the loop would never end.
  if (oldText == nullptr || *oldText == L'\0') return 0;
  std::wstring from(oldText);
  std::wstring to(newText ? newText : L"");
  int count = 0;
  size_t p = 0;
  std::wstring out;
  for (;;) {
    size_t q = m_text.find(from, p);
    if (q == std::wstring::npos) break;
    out.append(m_text, p, q - p);
    out += to;
    // Matches are found left to right without overlap: replacing "aa" with "b" in "aaa" gives "ba"
    // and a count of 1. A null newText deletes each match.
    p = q + from.size();
    ++count;
  }
  // The text is rebuilt only when something matched, so with no match m_text stays untouched.
  if (count > 0) {
    out.append(m_text, p, std::wstring::npos);
    m_text.swap(out);
  }
  return count;
}

int CString::Remove(wchar_t ch) {
  size_t before = m_text.size();
  std::wstring out;
  out.reserve(before);
  for (wchar_t c : m_text)
    if (c != ch) out += c;
  m_text.swap(out);
  // The count removed is the drop in size, so removing a character that does not occur returns 0.
  return static_cast<int>(before - m_text.size());
}

int CString::Insert(int index, wchar_t ch) {
  wchar_t s[2] = {ch, L'\0'};
  return Insert(index, s);
}

// Index is clamped to 0..length, so Insert(99, L"x") appends. A null text inserts nothing, and the
// new length is returned either way.
int CString::Insert(int index, LPCWSTR text) {
  if (index < 0) index = 0;
  if (index > GetLength()) index = GetLength();
  if (text) m_text.insert(static_cast<size_t>(index), text);
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index < 0) index = 0;
  // erase clamps count to the end: "abcdef".Delete(4, 10) leaves "abcd" and returns 4.
  if (count > 0 && index < GetLength()) m_text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  return GetLength();
}

void CString::Truncate(int length) {
  // Only shortens: a length at or above the current one, or a negative one, is ignored.
  if (length >= 0 && length < GetLength()) m_text.resize(static_cast<size_t>(length));
}

void CString::Format(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

// Format replaces the text, while AppendFormat below adds the formatted text to the end.
void CString::FormatV(LPCWSTR format, va_list args) { m_text = platform::FormatWideV(format, args); }

void CString::AppendFormat(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  m_text += platform::FormatWideV(format, args);
  va_end(args);
}

LPWSTR CString::GetBuffer(int minLength) {
  // Grows with zeros and never shrinks. A wstring keeps a terminator after its data, which gives
  // the extra slot the header promises.
  if (minLength > GetLength()) m_text.resize(static_cast<size_t>(minLength));
  return m_text.data();
}

LPWSTR CString::GetBufferSetLength(int length) {
  m_text.resize(static_cast<size_t>(length < 0 ? 0 : length));
  return m_text.data();
}

// -1 cuts at the first zero: after GetBuffer(260) and an API writing "abc", the length becomes 3.
// A length above the current size is ignored.
void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    m_text.resize(std::wcslen(m_text.c_str()));
  } else if (static_cast<size_t>(newLength) <= m_text.size()) {
    m_text.resize(static_cast<size_t>(newLength));
  }
}
