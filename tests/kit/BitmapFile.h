// Writes small 24-bit BMP files whose pixels a function chooses, so drawing tests know
// the colour of every source pixel.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace kittest {

using PixelFunction = std::function<COLORREF(int x, int y)>;

inline std::string BitmapFileBytes(int width, int height, const PixelFunction& pixel) {
  const int stride = (width * 3 + 3) & ~3;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = file.bfOffBits + stride * height;
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;  // bottom-up rows
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
  bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
  for (int row = height - 1; row >= 0; --row) {
    std::string line(stride, '\0');
    for (int x = 0; x < width; ++x) {
      const COLORREF c = pixel(x, row);
      line[x * 3] = static_cast<char>(GetBValue(c));
      line[x * 3 + 1] = static_cast<char>(GetGValue(c));
      line[x * 3 + 2] = static_cast<char>(GetRValue(c));
    }
    bytes += line;
  }
  return bytes;
}

// Colours of the quadrant picture: the top-left 10 x 10 corner, the rest of the top
// rows, the rest of the left columns, and everything else.
const COLORREF kQuadTopLeft = RGB(220, 0, 0);
const COLORREF kQuadTop = RGB(0, 200, 0);
const COLORREF kQuadLeft = RGB(0, 0, 220);
const COLORREF kQuadRest = RGB(230, 230, 0);

inline COLORREF QuadrantPixel(int x, int y) {
  if (y < 10) return x < 10 ? kQuadTopLeft : kQuadTop;
  return x < 10 ? kQuadLeft : kQuadRest;
}

}  // namespace kittest
