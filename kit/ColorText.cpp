#include "ColorText.h"

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>

#include "platform/TextConvert.h"

namespace {

// Attribute texts are read in the ANSI code page, so a character outside it reads the
// way the code page's replacement character does.
std::string ToAnsi(LPCWSTR text) {
  std::string out;
  if (text != nullptr) WideToAnsi(text, out);
  return out;
}

int HexDigitValue(wchar_t ch) {
  if (ch >= L'0' && ch <= L'9') return ch - L'0';
  if (ch >= L'a' && ch <= L'f') return ch - L'a' + 10;
  if (ch >= L'A' && ch <= L'F') return ch - L'A' + 10;
  return -1;
}

// A decimal part of a colour, the way atoi reads it (leading white space and a sign,
// digits up to the first other character, 0 for none), as its 32-bit two's complement
// pattern. Out-of-range numbers saturate instead of being undefined.
uint32_t DecimalPart(const std::string& part) {
  long value = std::strtol(part.c_str(), nullptr, 10);
  return static_cast<uint32_t>(value);
}

bool IsSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f'; }

std::string Trimmed(std::string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsSpace(text[first])) ++first;
  while (last > first && IsSpace(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

struct NamedCode {
  const char* name;
  UINT code;
};

const NamedCode kModifierNames[] = {
    {"CTRL", VK_CONTROL},
    {"ALT", VK_MENU},
    {"SHIFT", VK_SHIFT},
};

const NamedCode kKeyNames[] = {
    {"RETURN", VK_RETURN}, {"ESC", VK_ESCAPE},  {"BACK", VK_BACK},     {"TAB", VK_TAB},
    {"SPACE", VK_SPACE},   {"PRIOR", VK_PRIOR}, {"NEXT", VK_NEXT},     {"END", VK_END},
    {"HOME", VK_HOME},     {"LEFT", VK_LEFT},   {"UP", VK_UP},         {"RIGHT", VK_RIGHT},
    {"DOWN", VK_DOWN},     {"SELECT", VK_SELECT}, {"PRINT", VK_PRINT}, {"INSERT", VK_INSERT},
    {"DELETE", VK_DELETE}, {"F1", VK_F1},       {"F2", VK_F2},         {"F3", VK_F3},
    {"F4", VK_F4},         {"F5", VK_F5},       {"F6", VK_F6},         {"F7", VK_F7},
    {"F8", VK_F8},         {"F9", VK_F9},       {"F10", VK_F10},       {"F11", VK_F11},
    {"F12", VK_F12},
};

template <size_t N>
bool LookUp(const NamedCode (&table)[N], const std::string& name, UINT& code) {
  for (const NamedCode& entry : table) {
    if (name == entry.name) {
      code = entry.code;
      return true;
    }
  }
  return false;
}

}  // namespace

int ParseHexByte(LPCWSTR text) {
  if (text == nullptr || text[0] == L'\0') return 0;
  int high = HexDigitValue(text[0]);
  if (text[1] == L'\0') return high < 0 ? 0 : high;
  int low = HexDigitValue(text[1]);
  if (high < 0 || low < 0) return 0;
  return high * 16 + low;
}

namespace {

// The three bytes RR, GG, BB of a hexadecimal colour; pairs past the end read 0.
void HexTriple(LPCWSTR text, uint32_t (&bytes)[3]) {
  size_t length = text != nullptr ? std::wcslen(text) : 0;
  for (size_t i = 0; i < 3; ++i) {
    bytes[i] = 2 * i < length ? static_cast<uint32_t>(ParseHexByte(text + 2 * i)) : 0;
  }
}

}  // namespace

void ParseHexColor(LPCWSTR text, Gdiplus::ARGB& color) {
  uint32_t rgb[3];
  HexTriple(text, rgb);
  color = 0xFF000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

COLORREF ParseHexColorRef(LPCWSTR text) {
  uint32_t rgb[3];
  HexTriple(text, rgb);
  return rgb[0] | rgb[1] << 8 | rgb[2] << 16;
}

void ParseColorText(LPCWSTR text, Gdiplus::ARGB& color, Gdiplus::ARGB defaultColor) {
  const std::string ansi = ToAnsi(text);
  if (ansi.empty()) {
    color = defaultColor;
    return;
  }
  const size_t first = ansi.find(',');
  if (first == std::string::npos) {
    ParseHexColor(text, color);
    return;
  }

  // Up to four parts; with a single comma the text after it is dropped.
  std::string parts[4];
  parts[0] = ansi.substr(0, first);
  const size_t second = ansi.find(',', first + 1);
  if (second != std::string::npos) {
    parts[1] = ansi.substr(first + 1, second - first - 1);
    const size_t third = ansi.find(',', second + 1);
    if (third == std::string::npos) {
      parts[2] = ansi.substr(second + 1);
    } else {
      parts[2] = ansi.substr(second + 1, third - second - 1);
      parts[3] = ansi.substr(third + 1);
    }
  }

  const uint32_t p1 = DecimalPart(parts[0]);
  const uint32_t p2 = DecimalPart(parts[1]);
  const uint32_t p3 = DecimalPart(parts[2]);
  if (!parts[3].empty()) {
    const uint32_t p4 = DecimalPart(parts[3]);
    color = ((p1 << 8 | p2) << 8 | p3) << 8 | (p4 & 0xFFu);
  } else {
    // Subtracting 256 from red before it moves up sets the alpha byte to 0xFF for reds
    // of 0-255; larger or negative parts carry into the bytes above them unmasked.
    color = ((p1 - 256u) << 8 | p2) << 8 | p3;
  }
}

void ParseShortcut(UINT& key, LPCWSTR text, UINT& modifier) {
  key = 0;
  modifier = 0;
  std::string shortcut = Trimmed(ToAnsi(text));
  for (char& ch : shortcut) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }

  std::string modifierPart;
  std::string keyPart = shortcut;
  const size_t plus = shortcut.find('+');
  if (plus != std::string::npos) {
    modifierPart = Trimmed(std::string_view(shortcut).substr(0, plus));
    keyPart = Trimmed(std::string_view(shortcut).substr(plus + 1));
  }
  if (keyPart.empty()) return;

  LookUp(kModifierNames, modifierPart, modifier);
  if (LookUp(kKeyNames, keyPart, key)) return;
  // The virtual-key codes of digits and letters equal their characters.
  const char first = keyPart[0];
  if ((first >= '0' && first <= '9') || (first >= 'A' && first <= 'Z')) key = static_cast<UINT>(first);
}
