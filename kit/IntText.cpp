#include "kit/IntText.h"

#include <cwctype>

namespace kit {

int ParseIntText(LPCWSTR text) {
  if (text == nullptr) return 0;
  while (std::iswspace(*text)) ++text;
  bool negative = false;
  if (*text == L'+' || *text == L'-') negative = *text++ == L'-';
  long long value = 0;
  for (; *text >= L'0' && *text <= L'9'; ++text) {
    // Past the limit the rest of the digits change nothing.
    if (value <= kIntTextLimit) value = value * 10 + (*text - L'0');
  }
  if (value > kIntTextLimit) value = kIntTextLimit;
  return static_cast<int>(negative ? -value : value);
}

}  // namespace kit
