// Writes small BMP files whose pixels a function chooses, so drawing tests know
// the colour of every source pixel.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kittest {

using PixelFunction = std::function<COLORREF(int x, int y)>;

// The colours of a picture in the order they first appear, row by row.
inline std::vector<COLORREF> PaletteOf(int width, int height, const PixelFunction& pixel) {
  std::vector<COLORREF> palette;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (std::find(palette.begin(), palette.end(), pixel(x, y)) == palette.end()) palette.push_back(pixel(x, y));
    }
  }
  return palette;
}

inline int IndexIn(const std::vector<COLORREF>& palette, COLORREF colour) {
  return int(std::find(palette.begin(), palette.end(), colour) - palette.begin());
}

// Samples of `bits` each packed into bytes from the high bit down, as PNG and BMP rows
// keep them; a partial last byte is padded with zeros.
class PackedRow {
 public:
  explicit PackedRow(int bits) : m_bits(bits) {}
  void Add(uint32_t sample) {
    if (m_bits >= 8) {
      for (int shift = m_bits - 8; shift >= 0; shift -= 8) m_bytes += char(sample >> shift);
      return;
    }
    if (m_used == 0) m_bytes += '\0';
    m_used += m_bits;
    m_bytes.back() = char(m_bytes.back() | (sample << (8 - m_used)));
    if (m_used == 8) m_used = 0;
  }
  const std::string& Bytes() const { return m_bytes; }

 private:
  int m_bits;
  int m_used = 0;
  std::string m_bytes;
};

// A BMP of 1, 4 or 8 bits a pixel keeps one palette entry per colour (in the order they
// first appear); one of 16 bits keeps 5 bits a channel, of 32 bits a fourth byte of 0.
inline std::string BitmapFileBytes(int width, int height, const PixelFunction& pixel, int bits = 24) {
  const std::vector<COLORREF> palette = bits <= 8 ? PaletteOf(width, height, pixel) : std::vector<COLORREF>();
  const int stride = (width * bits + 31) / 32 * 4;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  file.bfType = 0x4D42;
  file.bfOffBits = DWORD(sizeof(file) + sizeof(info) + palette.size() * sizeof(RGBQUAD));
  file.bfSize = file.bfOffBits + stride * height;
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;  // bottom-up rows
  info.biPlanes = 1;
  info.biBitCount = WORD(bits);
  info.biCompression = BI_RGB;
  info.biClrUsed = DWORD(palette.size());
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
  bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
  for (COLORREF c : palette) bytes += {char(GetBValue(c)), char(GetGValue(c)), char(GetRValue(c)), '\0'};
  for (int row = height - 1; row >= 0; --row) {
    PackedRow indexes(bits);
    std::string line;
    for (int x = 0; x < width; ++x) {
      const COLORREF c = pixel(x, row);
      if (bits <= 8) {
        indexes.Add(uint32_t(IndexIn(palette, c)));
      } else if (bits == 16) {
        const int v = (GetRValue(c) >> 3) << 10 | (GetGValue(c) >> 3) << 5 | GetBValue(c) >> 3;
        line += {char(v), char(v >> 8)};
      } else {
        line += {char(GetBValue(c)), char(GetGValue(c)), char(GetRValue(c))};
        if (bits == 32) line += '\0';
      }
    }
    if (bits <= 8) line = indexes.Bytes();
    line.resize(stride, '\0');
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
