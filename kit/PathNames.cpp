#include "kit/PathNames.h"

#include <cwchar>
#include <cwctype>
#include <string>

namespace kit {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

bool IsDeviceFileName(const wchar_t* name) {
  if (name == nullptr) return false;
  // The last part: after the last separator, or the colon of a drive ("C:NUL").
  const wchar_t* last = name;
  for (const wchar_t* at = name; *at != L'\0'; ++at) {
    if (IsSeparator(*at)) last = at + 1;
  }
  if (last == name && name[0] != L'\0' && name[1] == L':') last = name + 2;
  // A device name stands before the first dot or colon: "NUL.png", "NUL:", "COM1:x.png".
  std::wstring base(last, wcscspn(last, L".:"));
  while (!base.empty() && iswspace(base.back())) base.pop_back();
  for (wchar_t& c : base) c = static_cast<wchar_t>(towupper(c));
  static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  for (const wchar_t* device : kDevices) {
    if (base == device) return true;
  }
  return base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0) &&
         base[3] >= L'0' && base[3] <= L'9';
}

bool IsNetworkOrDeviceName(const wchar_t* name) {
  if (name == nullptr) return false;
  if (IsSeparator(name[0]) && IsSeparator(name[1])) return true;
  if (IsSeparator(name[0]) && name[1] == L'?' && name[2] == L'?' && IsSeparator(name[3])) return true;
  return IsDeviceFileName(name);
}

}  // namespace kit
