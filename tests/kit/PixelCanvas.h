// A 32-bit DIB section with a memory DC over it, for tests that draw and then read pixels
// back at chosen points. Its rows lie top-down in memory unless asked bottom-up (as a
// layered popup's frame and the bitmaps made compatible with it lie).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/DeviceContext.h"

namespace testsupport {

class PixelCanvas {
 public:
  PixelCanvas(int width, int height, bool bottomUp = false)
      : m_width(width), m_height(height), m_bottomUp(bottomUp) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = bottomUp ? height : -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_bitmap.Attach(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    m_bits = static_cast<DWORD*>(bits);
    m_dc.SelectObject(&m_bitmap);
  }

  CDC* dc() { return &m_dc; }
  HDC hdc() const { return m_dc.GetSafeHdc(); }
  int width() const { return m_width; }
  int height() const { return m_height; }

  // Every pixel to one colour (alpha byte 0, as GDI leaves it).
  void Fill(COLORREF color) {
    GdiFlush();
    const DWORD value = GetRValue(color) << 16 | GetGValue(color) << 8 | GetBValue(color);
    for (int i = 0; i < m_width * m_height; ++i) m_bits[i] = value;
  }
  // The pixel as a COLORREF (alpha dropped).
  COLORREF At(int x, int y) const {
    const DWORD v = Raw(x, y);
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  BYTE AlphaAt(int x, int y) const { return static_cast<BYTE>(Raw(x, y) >> 24); }

 private:
  DWORD Raw(int x, int y) const {
    GdiFlush();
    return m_bits[(m_bottomUp ? m_height - 1 - y : y) * m_width + x];
  }

  int m_width;
  int m_height;
  bool m_bottomUp;
  CBitmap m_bitmap;  // outlives the DC, which selects its own bitmap back when it goes
  CMemoryDC m_dc;
  DWORD* m_bits = nullptr;
};

// Whether two colours agree channel by channel within tolerance, with both shown when
// they do not.
inline testing::AssertionResult Near(COLORREF actual, COLORREF expected, int tolerance) {
  if (std::abs(GetRValue(actual) - GetRValue(expected)) <= tolerance &&
      std::abs(GetGValue(actual) - GetGValue(expected)) <= tolerance &&
      std::abs(GetBValue(actual) - GetBValue(expected)) <= tolerance) {
    return testing::AssertionSuccess();
  }
  char text[96];
  wsprintfA(text, "rgb(%d,%d,%d) where rgb(%d,%d,%d) +-%d was expected", GetRValue(actual),
            GetGValue(actual), GetBValue(actual), GetRValue(expected), GetGValue(expected),
            GetBValue(expected), tolerance);
  return testing::AssertionFailure() << text;
}

}  // namespace testsupport
