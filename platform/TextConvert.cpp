/*
 * Converts through one helper per direction. Each helper measures first and then converts into a
 * buffer of that size, and the four exported routines only fix the code page.
 */
#include "platform/TextConvert.h"

#include <vector>

namespace {

BOOL NarrowToWide(UINT codePage, const std::string& in, std::wstring& out) {
  if (in.empty()) {
    out.clear();
    return TRUE;
  }
  // -1: the system measures up to the first zero and counts the terminator.
  int needed = MultiByteToWideChar(codePage, 0, in.c_str(), -1, nullptr, 0);
  if (needed <= 0) return FALSE;
  // One spare zero beyond what was measured keeps the buffer terminated.
  std::vector<wchar_t> buf(static_cast<size_t>(needed) + 1, L'\0');
  if (MultiByteToWideChar(codePage, 0, in.c_str(), -1, buf.data(), needed) == 0) return FALSE;
  // Assigning from the pointer stops at the first zero, which drops the counted terminator; out is
  // touched only after both calls succeeded.
  out.assign(buf.data());
  return TRUE;
}

BOOL WideToNarrow(UINT codePage, const std::wstring& in, std::string& out) {
  if (in.empty()) {
    out.clear();
    return TRUE;
  }
  int needed = WideCharToMultiByte(codePage, 0, in.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return FALSE;
  std::vector<char> buf(static_cast<size_t>(needed) + 1, '\0');
  if (WideCharToMultiByte(codePage, 0, in.c_str(), -1, buf.data(), needed, nullptr, nullptr) == 0) {
    return FALSE;
  }
  out.assign(buf.data());
  return TRUE;
}

}  // namespace

BOOL AnsiToWide(const std::string& in, std::wstring& out) { return NarrowToWide(CP_ACP, in, out); }

BOOL WideToAnsi(const std::wstring& in, std::string& out) { return WideToNarrow(CP_ACP, in, out); }

BOOL WideToUtf8(const std::wstring& in, std::string& out) { return WideToNarrow(CP_UTF8, in, out); }

BOOL Utf8ToWide(const std::string& in, std::wstring& out) { return NarrowToWide(CP_UTF8, in, out); }
