// Reading a layered popup's last frame (the bits it gave UpdateLayeredWindow) for holes: a
// popup with a picture behind its controls shows through the frame's alpha, so a pixel a
// control draws without alpha is not seen and takes no click, while the same drawing in a
// plain dialog looks right.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/DlgPopup.h"

namespace kittest {

// "" when every pixel of area in the popup's frame is opaque; else how many are not, and
// the first of them (row by row) with its 0xAARRGGBB value.
inline std::string SeeThroughPixels(const CDlgPopup& popup, const CRect& area) {
  int count = 0;
  char first[64] = "";
  CRect reach(area.right, area.bottom, area.left, area.top);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const DWORD pixel = popup.GetFramePixel(x, y);
      if ((pixel >> 24) == 0xFF) continue;
      if (count++ == 0) std::snprintf(first, sizeof(first), "(%d, %d) is 0x%08lX", x, y, static_cast<unsigned long>(pixel));
      reach.SetRect(std::min<LONG>(reach.left, x), std::min<LONG>(reach.top, y), std::max<LONG>(reach.right, x + 1),
                    std::max<LONG>(reach.bottom, y + 1));
    }
  }
  if (count == 0) return std::string();
  char within[96];
  std::snprintf(within, sizeof(within), ", all within (%ld, %ld)-(%ld, %ld)", long(reach.left), long(reach.top),
                long(reach.right), long(reach.bottom));
  return std::to_string(count) + " of " + std::to_string(area.Width() * area.Height()) +
         " pixels are see-through, the first " + first + within;
}

// Whether the frame's pixel at (x, y) is opaque and within tolerance of rgb in each channel.
inline bool OpaqueNear(const CDlgPopup& popup, int x, int y, COLORREF rgb, int tolerance = 3) {
  const DWORD pixel = popup.GetFramePixel(x, y);
  auto within = [&](int shift, int want) { return std::abs(static_cast<int>((pixel >> shift) & 0xFF) - want) <= tolerance; };
  return (pixel >> 24) == 0xFF && within(16, GetRValue(rgb)) && within(8, GetGValue(rgb)) && within(0, GetBValue(rgb));
}

// What the screen shows over area (screen coordinates), whatever window it belongs to, row
// by row; empty when the screen could not be read.
inline std::vector<COLORREF> ScreenPixels(const CRect& area) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = area.Width();
  info.bmiHeader.biHeight = -area.Height();  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<COLORREF> shown;
  if (memory != nullptr && bitmap != nullptr) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    if (BitBlt(memory, 0, 0, area.Width(), area.Height(), screen, area.left, area.top, SRCCOPY | CAPTUREBLT)) {
      GdiFlush();
      const auto* pixels = static_cast<const DWORD*>(bits);
      for (int i = 0; i < area.Width() * area.Height(); ++i) {
        shown.push_back(RGB((pixels[i] >> 16) & 0xFF, (pixels[i] >> 8) & 0xFF, pixels[i] & 0xFF));
      }
    }
    SelectObject(memory, previous);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (memory != nullptr) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return shown;
}

// "" when every pixel of area (screen coordinates) shows within tolerance of rgb in each
// channel on the screen, whatever window it belongs to; else how many do not, and the
// first of them (row by row) with its colour. A hole in a layered popup shows the window
// beneath it there.
inline std::string ScreenPixelsOtherThan(const CRect& area, COLORREF rgb, int tolerance = 3) {
  const std::vector<COLORREF> shown = ScreenPixels(area);
  if (shown.empty()) return "the screen could not be read";
  auto close = [&](int value, int want) { return std::abs(value - want) <= tolerance; };
  int count = 0;
  char first[64] = "";
  for (int y = 0; y < area.Height(); ++y) {
    for (int x = 0; x < area.Width(); ++x) {
      const COLORREF pixel = shown[size_t(y * area.Width() + x)];
      if (close(GetRValue(pixel), GetRValue(rgb)) && close(GetGValue(pixel), GetGValue(rgb)) &&
          close(GetBValue(pixel), GetBValue(rgb))) {
        continue;
      }
      if (count++ == 0) {
        std::snprintf(first, sizeof(first), "(%d, %d) is 0x%02X%02X%02X", x, y, GetRValue(pixel), GetGValue(pixel),
                      GetBValue(pixel));
      }
    }
  }
  return count == 0 ? std::string()
                    : std::to_string(count) + " of " + std::to_string(area.Width() * area.Height()) +
                          " pixels on screen show another colour, the first " + first;
}

}  // namespace kittest
