// Picture files of many frames, built from their headers alone: enough for the readers
// that check a picture's size before any decoder sees it.
#pragma once

#include <windows.h>

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>

namespace kittest {

inline std::string Le16Bytes(uint32_t v) { return {char(v), char(v >> 8)}; }
inline std::string Le32Bytes(uint32_t v) { return Le16Bytes(v) + Le16Bytes(v >> 16); }

// A logical screen of the first frame's size, then that many frames of one size, each
// behind a graphic control extension as animations have.
inline std::string AnimatedGif(uint32_t frames, uint32_t w, uint32_t h) {
  std::string gif = "GIF89a" + Le16Bytes(w) + Le16Bytes(h) + std::string("\x80\0\0", 3) + std::string(6, '\0');
  for (uint32_t i = 0; i < frames; ++i) {
    gif += std::string("\x21\xF9\x04\0\0\0\0\0", 8);
    gif += "\x2C" + Le16Bytes(0) + Le16Bytes(0) + Le16Bytes(w) + Le16Bytes(h);
    gif += std::string("\0\x02\x02\x44\x01\0", 6);  // no colour table, code size, one sub-block
  }
  return gif + "\x3B";
}
// A little-endian TIFF of that many pages of one size; with loop the last page leads back
// to the first.
// Pages of width and height entries of one field type (4 LONG, 3 SHORT, 9 SLONG, 8 SSHORT,
// 1 BYTE; the value stands at the start of the entry's value field).
inline std::string MultiPageTiff(uint32_t pages, uint32_t w, uint32_t h, bool loop = false, uint16_t type = 4) {
  std::string tiff = std::string("II*\0", 4) + Le32Bytes(8);
  for (uint32_t i = 0; i < pages; ++i) {
    const uint32_t next = i + 1 < pages ? 8 + 30 * (i + 1) : loop ? 8 : 0;
    tiff += Le16Bytes(2);  // two entries: width and height
    tiff += Le16Bytes(256) + Le16Bytes(type) + Le32Bytes(1) + Le32Bytes(w);
    tiff += Le16Bytes(257) + Le16Bytes(type) + Le32Bytes(1) + Le32Bytes(h);
    tiff += Le32Bytes(next);
  }
  return tiff;
}

// One page whose width is given twice: a LONG first, then a SHORT. Readers take the first.
inline std::string TiffWithWidthTwice(uint32_t firstWidth, uint16_t secondWidth, uint32_t h) {
  std::string tiff = std::string("II*\0", 4) + Le32Bytes(8) + Le16Bytes(3);
  tiff += Le16Bytes(256) + Le16Bytes(4) + Le32Bytes(1) + Le32Bytes(firstWidth);
  tiff += Le16Bytes(256) + Le16Bytes(3) + Le32Bytes(1) + Le32Bytes(secondWidth);
  tiff += Le16Bytes(257) + Le16Bytes(4) + Le32Bytes(1) + Le32Bytes(h);
  return tiff + Le32Bytes(0);
}

// A PNG of the given colour type and bit depth over rows already filtered ("raw": each
// row's filter byte, then its packed samples), with a palette chunk when plte is given.
inline std::string PngFromRaw(int width, int height, int colourType, int bitDepth, const std::string& raw,
                              const std::string& plte = {}) {
  auto put32 = [](std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
  };
  auto chunk = [&put32](const std::string& type, const std::string& data) {
    std::string out;
    put32(out, static_cast<uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    put32(out, crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return out;
  };
  std::string header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  header += {char(bitDepth), char(colourType), '\0', '\0', '\0'};
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  packed.resize(packedSize);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + (plte.empty() ? "" : chunk("PLTE", plte)) +
         chunk("IDAT", packed) + chunk("IEND", "");
}

// A PNG of 8-bit RGBA pixels, each given as 0xRRGGBBAA by pixelAt(x, y).
inline std::string PatternPng(int width, int height, const std::function<uint32_t(int, int)>& pixelAt) {
  std::string raw;
  raw.reserve((size_t(width) * 4 + 1) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < width; ++x) {
      const uint32_t v = pixelAt(x, y);
      raw += {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    }
  }
  return PngFromRaw(width, height, 6, 8, raw);
}

// An opaque PNG of one colour (red by default): its size tells the tests which copy was
// decoded, and large ones still pack into a few kilobytes.
inline std::string SolidPng(int width, int height, uint32_t rgba = 0xFF0000FF) {
  return PatternPng(width, height, [rgba](int, int) { return rgba; });
}

}  // namespace kittest
