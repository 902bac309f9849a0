// Small opaque pictures stored in each form a skin may hand the decoders: PNGs of every
// colour type and bit depth, GIFs, BMPs of every bit count and JPEGs, whose pixels a
// function chooses, so that a drawing test knows the colour of every source pixel
// whatever the decoder keeps.
#pragma once

#include <windows.h>

#include <gdiplus.h>
#include <objidl.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BitmapFile.h"
#include "tests/support/ImageEncoders.h"
#include "PictureBytes.h"

namespace kittest {

// PNG colour types.
enum PngColour { kPngGrey = 0, kPngRgb = 2, kPngIndexed = 3, kPngGreyAlpha = 4, kPngRgba = 6 };

// An opaque PNG of the colour type and bit depth. A grey picture takes each pixel's red as
// its level, scaled to the depth; an indexed one has one palette entry per colour.
inline std::string PngFile(int width, int height, const PixelFunction& pixel, PngColour type, int depth) {
  const std::vector<COLORREF> palette = PaletteOf(width, height, pixel);
  const uint32_t top = (1u << depth) - 1;
  auto scaled = [top](BYTE level) { return (level * top + 127) / 255; };
  std::string raw;
  for (int y = 0; y < height; ++y) {
    PackedRow row(depth);
    for (int x = 0; x < width; ++x) {
      const COLORREF c = pixel(x, y);
      switch (type) {
        case kPngIndexed:
          row.Add(uint32_t(IndexIn(palette, c)));
          break;
        case kPngGrey:
        case kPngGreyAlpha:
          row.Add(scaled(GetRValue(c)));
          if (type == kPngGreyAlpha) row.Add(top);
          break;
        case kPngRgb:
        case kPngRgba:
          for (BYTE v : {GetRValue(c), GetGValue(c), GetBValue(c)}) row.Add(scaled(v));
          if (type == kPngRgba) row.Add(top);
          break;
      }
    }
    raw += '\0' + row.Bytes();  // no filter
  }
  std::string plte;
  if (type == kPngIndexed) {
    for (COLORREF c : palette) plte += {char(GetRValue(c)), char(GetGValue(c)), char(GetBValue(c))};
  }
  return PngFromRaw(width, height, type, depth, raw, plte);
}

// A GIF of one frame. Its pixels go out as LZW codes of 9 bits, one literal each, which
// every decoder reads: a picture of fewer than 254 pixels never fills the code table.
inline std::string GifFile(int width, int height, const PixelFunction& pixel) {
  const std::vector<COLORREF> palette = PaletteOf(width, height, pixel);
  int tableBits = 1;
  while ((1u << tableBits) < palette.size()) ++tableBits;
  std::string gif = "GIF89a" + Le16Bytes(width) + Le16Bytes(height);
  gif += {char(0x80 | (tableBits - 1)), '\0', '\0'};  // a global colour table
  for (size_t i = 0; i < (1u << tableBits); ++i) {
    const COLORREF c = i < palette.size() ? palette[i] : 0;
    gif += {char(GetRValue(c)), char(GetGValue(c)), char(GetBValue(c))};
  }
  gif += "\x2C" + Le16Bytes(0) + Le16Bytes(0) + Le16Bytes(width) + Le16Bytes(height) + '\0';
  std::string codes;
  uint32_t pending = 0;
  int pendingBits = 0;
  auto put = [&](uint32_t code) {
    pending |= code << pendingBits;
    for (pendingBits += 9; pendingBits >= 8; pendingBits -= 8, pending >>= 8) codes += char(pending);
  };
  put(256);  // clear
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) put(uint32_t(IndexIn(palette, pixel(x, y))));
  }
  put(257);  // end of information
  if (pendingBits > 0) codes += char(pending);
  gif += '\x08';  // LZW minimum code size
  for (size_t at = 0; at < codes.size(); at += 255) {
    const std::string block = codes.substr(at, 255);
    gif += char(block.size()) + block;
  }
  return gif + '\0' + "\x3B";
}

// The pixels the system's decoders make of a picture, row by row (width x height); empty
// when they make none.
inline std::vector<COLORREF> DecodedPixels(const std::string& bytes, int width, int height,
                                           Gdiplus::PixelFormat* format = nullptr) {
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return {};
  ULONG written = 0;
  LARGE_INTEGER start = {};
  std::vector<COLORREF> pixels;
  if (SUCCEEDED(stream->Write(bytes.data(), ULONG(bytes.size()), &written)) &&
      SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) {
    Gdiplus::Bitmap bitmap(stream, FALSE);
    if (bitmap.GetLastStatus() == Gdiplus::Ok && int(bitmap.GetWidth()) == width && int(bitmap.GetHeight()) == height) {
      if (format != nullptr) *format = bitmap.GetPixelFormat();
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          Gdiplus::Color c;
          bitmap.GetPixel(x, y, &c);
          pixels.push_back(RGB(c.GetR(), c.GetG(), c.GetB()));
        }
      }
    }
  }
  stream->Release();
  return pixels;
}

// A JPEG written by the system's own encoder; "" when it has none.
inline std::string JpegFile(int width, int height, const PixelFunction& pixel) {
  Gdiplus::Bitmap bitmap(width, height, PixelFormat24bppRGB);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const COLORREF c = pixel(x, y);
      bitmap.SetPixel(x, y, Gdiplus::Color(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  }
  CLSID jpeg = {};
  IStream* stream = nullptr;
  if (!testsupport::FindImageEncoder(L"image/jpeg", &jpeg) || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return {};
  std::string bytes;
  if (bitmap.Save(stream, &jpeg, nullptr) == Gdiplus::Ok) {
    STATSTG stat = {};
    LARGE_INTEGER start = {};
    if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) && SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) {
      bytes.resize(size_t(stat.cbSize.QuadPart));
      ULONG read = 0;
      if (FAILED(stream->Read(bytes.data(), ULONG(bytes.size()), &read)) || read != bytes.size()) bytes.clear();
    }
  }
  stream->Release();
  return bytes;
}

}  // namespace kittest
