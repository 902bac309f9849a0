#include "TextConversion.h"

#include <windows.h>

#include <charconv>

CString Utf8ToWide(const std::string& utf8) {
  if (utf8.empty()) return CString();
  const int inLength = static_cast<int>(utf8.size());
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, nullptr, 0);
  if (n <= 0) return CString();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, out.data(), n);
  return CString(out.data(), n);
}

std::string WideToUtf8(const CString& wide) {
  if (wide.IsEmpty()) return std::string();
  const int inLength = wide.GetLength();
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.GetString(), inLength, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.GetString(), inLength, out.data(), n, nullptr, nullptr);
  return out;
}

std::string IntToDecimalString(int value) {
  // to_chars ignores the locale, so no separators can creep in.
  char buf[16];
  auto result = std::to_chars(buf, buf + sizeof(buf), value);
  return std::string(buf, result.ptr);
}
