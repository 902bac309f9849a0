// Readers of the colour and shortcut texts found in XML attributes.
//
// Colours are 32-bit ARGB values (alpha in the top byte, then red, green, blue), written
// either as six hexadecimal digits RRGGBB (full alpha) or as comma-separated decimal
// numbers: red,green,blue or alpha,red,green,blue.
#pragma once

#include <windows.h>

#include <gdiplus.h>

// The value of the first two hexadecimal digits of text (0-255). A single digit followed
// by the end of the text gives that digit's value; no character gives 0; a pair with a
// character that is not a hexadecimal digit gives 0.
int ParseHexByte(LPCWSTR text);

// Six hexadecimal digits RRGGBB: 0xFF000000 | RR << 16 | GG << 8 | BB. A shorter text
// reads its missing digits as absent (see ParseHexByte).
void ParseHexColor(LPCWSTR text, Gdiplus::ARGB& color);

// Six hexadecimal digits RRGGBB as a GDI colour: RR | GG << 8 | BB << 16.
COLORREF ParseHexColorRef(LPCWSTR text);

// A colour attribute: empty text gives defaultColor; text with a comma is decimal
// (r,g,b with alpha 255, or a,r,g,b); anything else is hexadecimal RRGGBB. Decimal parts
// are neither clamped nor masked except the last byte of the a,r,g,b form, and a text
// with a single comma keeps only its first number: "255,128" is 0xFFFF0000.
void ParseColorText(LPCWSTR text, Gdiplus::ARGB& color, Gdiplus::ARGB defaultColor);

// A shortcut text such as "Ctrl+F5", "ESC" or "A": the virtual-key code of the key and
// of the modifier (VK_CONTROL, VK_MENU or VK_SHIFT; 0 for none). key is 0 when the text
// names no key. Case and surrounding white space do not matter; only one modifier is
// read, and a key part that is not a key name counts by its first character when that is
// a digit or a letter.
void ParseShortcut(UINT& key, LPCWSTR text, UINT& modifier);
