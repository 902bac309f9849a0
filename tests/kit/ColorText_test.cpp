#include "kit/ColorText.h"

#include <gtest/gtest.h>

namespace {

const Gdiplus::ARGB kDefault = 0x12345678;

struct ColorCase {
  const wchar_t* text;
  Gdiplus::ARGB expected;
};

TEST(ColorText, ColorTextTable) {
  const ColorCase cases[] = {
      {L"FF8000", 0xFFFF8000},
      {L"ff8000", 0xFFFF8000},
      {L"255,128,0", 0xFFFF8000},        // the same colour in decimal
      {L"128,255,0,0", 0x80FF0000},      // alpha first
      {L"0,0,0,255", 0x000000FF},
      {L"255,128", 0xFFFF0000},          // text after a single comma is dropped
      {L" 16, +32 ,x", 0xFF102000},      // atoi rules: white space, sign, non-numbers read 0
      {L"1,2,3,", 0xFF010203},           // empty fourth part: still the three-part form
      {L"1,2,3,300", 0x0102032C},        // only the last part is masked
      {L"1,2,3,4,5", 0x01020304},        // the fourth part is the rest; reading stops at ','
      {L"256,0,0", 0x00000000},          // red past 255 carries into the alpha byte
      {L"0,300,0", 0xFF012C00},          // unmasked green spills into red
      {L"-1,0,0", 0xFEFF0000},
      {L"0,-1,0", 0xFFFFFF00},           // a negative part sets every byte above it
      {L"99999999999,0,0", 0xFEFF0000},  // saturates at the largest long, no overflow
      {L"", kDefault},
      {nullptr, kDefault},
      {L"ABC", 0xFFAB0C00},              // short hex: a lone digit reads as its value
      {L"A", 0xFF0A0000},
      {L"GG8000", 0xFF008000},           // a pair with a non-hex character reads 0
      {L"#FF8000", 0xFF00F800},          // no '#' prefix: the pairs are "#F", "F8", "00"
      {L"FF80001234", 0xFFFF8000},       // characters past six are ignored
  };
  for (const ColorCase& c : cases) {
    Gdiplus::ARGB color = 0;
    ParseColorText(c.text, color, kDefault);
    EXPECT_EQ(c.expected, color) << (c.text ? c.text : L"(null)");
  }
}

TEST(ColorText, HexBytesAndColorRefs) {
  EXPECT_EQ(0xAB, ParseHexByte(L"ab"));
  EXPECT_EQ(0x0F, ParseHexByte(L"F"));
  EXPECT_EQ(0, ParseHexByte(L""));
  EXPECT_EQ(0, ParseHexByte(L"G1"));
  EXPECT_EQ(0, ParseHexByte(L"1G"));
  EXPECT_EQ(0, ParseHexByte(L"G"));
  EXPECT_EQ(0x12, ParseHexByte(L"123"));
  EXPECT_EQ(static_cast<COLORREF>(RGB(0xFF, 0x80, 0x00)), ParseHexColorRef(L"FF8000"));
  EXPECT_EQ(static_cast<COLORREF>(RGB(0x12, 0x03, 0x00)), ParseHexColorRef(L"123"));
  EXPECT_EQ(0u, ParseHexColorRef(L""));
}

struct ShortcutCase {
  const wchar_t* text;
  UINT key;
  UINT modifier;
};

TEST(ColorText, ShortcutTable) {
  const ShortcutCase cases[] = {
      {L"ctrl + f5", VK_F5, VK_CONTROL},
      {L"Alt+Return", VK_RETURN, VK_MENU},
      {L"SHIFT+TAB", VK_TAB, VK_SHIFT},
      {L"  esc  ", VK_ESCAPE, 0},
      {L"Z", 'Z', 0},
      {L"z", 'Z', 0},
      {L"9", '9', 0},
      {L"AB", 'A', 0},                     // only the first character counts
      {L"CTRL+", 0, 0},                    // no key part: no shortcut at all
      {L"CTRL+SHIFT+A", 'S', VK_CONTROL},  // one modifier; the rest is the key part
      {L"WIN+A", 'A', 0},                  // unknown modifiers add nothing
      {L"F12", VK_F12, 0},
      {L"F13", 'F', 0},
      {L"DELETE", VK_DELETE, 0},
      {L"PRIOR", VK_PRIOR, 0},
      {L"-", 0, 0},
      {L"", 0, 0},
      {nullptr, 0, 0},
  };
  for (const ShortcutCase& c : cases) {
    UINT key = 77, modifier = 77;
    ParseShortcut(key, c.text, modifier);
    EXPECT_EQ(c.key, key) << (c.text ? c.text : L"(null)");
    EXPECT_EQ(c.modifier, modifier) << (c.text ? c.text : L"(null)");
  }
}

}  // namespace
