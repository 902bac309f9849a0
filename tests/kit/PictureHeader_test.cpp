#include "kit/PictureHeader.h"

#include "PictureBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kittest::AnimatedGif;
using kittest::MultiPageTiff;
using kittest::TiffWithWidthTwice;

std::string Be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string Be16(uint32_t v) { return {char(v >> 8), char(v)}; }
std::string Le16(uint32_t v) { return {char(v), char(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(v) + Le16(v >> 16); }

std::string Png(uint32_t w, uint32_t h) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(w) + Be32(h) + std::string("\x08\x06\0\0\0", 5);
}
std::string Bmp(int32_t w, int32_t h) {
  return "BM" + Le32(0) + Le32(0) + Le32(54) + Le32(40) + Le32(uint32_t(w)) + Le32(uint32_t(h)) + Le16(1) + Le16(24);
}
std::string CoreBmp(uint32_t w, uint32_t h) { return "BM" + Le32(0) + Le32(0) + Le32(26) + Le32(12) + Le16(w) + Le16(h); }
// A logical screen with a two-colour global table, a comment extension, then one frame.
std::string Gif(uint32_t sw, uint32_t sh, uint32_t left, uint32_t top, uint32_t fw, uint32_t fh) {
  std::string gif = "GIF89a" + Le16(sw) + Le16(sh) + std::string("\x80\0\0", 3) + std::string(6, '\0');
  gif += std::string("\x21\xFE\x03" "abc\0", 7);
  gif += "\x2C" + Le16(left) + Le16(top) + Le16(fw) + Le16(fh) + std::string("\0\x02\x02\x44\x01\0\x3B", 7);
  return gif;
}
// An icon directory of that many entries, all of them one PNG image of the given size.
std::string ManyImageIcon(uint32_t images, uint32_t w, uint32_t h) {
  std::string icon = std::string("\0\0\1\0", 4) + Le16(images);
  const uint32_t offset = 6 + 16 * images;
  const std::string png = Png(w, h);
  for (uint32_t i = 0; i < images; ++i) {
    icon += std::string("\0\0\0\0\1\0\x20\0", 8) + Le32(uint32_t(png.size())) + Le32(offset);
  }
  return icon + png;
}

// Start, an APP0 segment, fill bytes, then a baseline or progressive frame header.
std::string Jpeg(BYTE frameMarker, uint32_t w, uint32_t h) {
  return std::string("\xFF\xD8\xFF\xE0", 4) + Be16(16) + std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14) +
         std::string("\xFF\xFF\xFF", 3) + char(frameMarker) + Be16(11) + "\x08" + Be16(h) + Be16(w) +
         std::string("\x01\x01\x11\0", 4);
}

// An icon directory of one image: a DIB (its header counts the mask's rows too) or a PNG.
std::string Icon(const std::string& image) {
  return std::string("\0\0\1\0\1\0", 6) + std::string("\x10\x10\0\0\1\0\x20\0", 8) + Le32(uint32_t(image.size())) +
         Le32(22) + image;
}
// A cursor file: an icon's layout under its own type, which no decoder takes.
std::string Cursor(const std::string& image) {
  std::string icon = Icon(image);
  icon[2] = '\2';
  return icon;
}
std::string Dib(uint32_t w, uint32_t h) { return Le32(40) + Le32(w) + Le32(2 * h) + Le16(1) + Le16(32); }
// A TIFF whose first directory holds the width and height as LONG (little-endian) or
// SHORT (big-endian) values.
std::string TiffLittle(uint32_t w, uint32_t h) {
  return std::string("II*\0", 4) + Le32(8) + Le16(2) + Le16(256) + Le16(4) + Le32(1) + Le32(w) + Le16(257) + Le16(4) +
         Le32(1) + Le32(h) + Le32(0);
}
std::string TiffBig(uint32_t w, uint32_t h) {
  return std::string("MM\0*", 4) + Be32(8) + Be16(2) + Be16(257) + Be16(3) + Be32(1) + Be16(h) + Be16(0) + Be16(256) +
         Be16(3) + Be32(1) + Be16(w) + Be16(0) + Be32(0);
}

// A header, whether its size can be read, and the size read.
struct DimensionsCase {
  const char* what;
  std::string bytes;
  bool read;
  uint64_t width;
  uint64_t height;
};

TEST(PictureHeader, DimensionsOfEachFormat) {
  const DimensionsCase cases[] = {
      {"png", Png(3, 2), true, 3, 2},
      {"png huge", Png(0xFFFFFFFF, 0xFFFFFFFF), true, 0xFFFFFFFF, 0xFFFFFFFF},
      {"png cut", Png(3, 2).substr(0, 20), false, 0, 0},
      {"bmp", Bmp(640, 480), true, 640, 480},
      {"bmp top-down", Bmp(640, -480), true, 640, 480},
      {"bmp most negative", Bmp(1, INT32_MIN), true, 1, 0x80000000u},
      {"bmp core", CoreBmp(50000, 40000), true, 50000, 40000},
      {"gif", Gif(10, 20, 0, 0, 10, 20), true, 10, 20},
      {"gif frame past the screen", Gif(10, 20, 65535, 3, 65535, 60000), true, 131070, 60003},
      {"gif cut in the frame", Gif(10, 20, 0, 0, 60000, 60000).substr(0, 30), true, 10, 20},
      {"jpeg baseline", Jpeg(0xC0, 800, 600), true, 800, 600},
      {"jpeg progressive", Jpeg(0xC2, 65535, 65535), true, 65535, 65535},
      {"jpeg huffman table is no frame", Jpeg(0xC4, 800, 600), false, 0, 0},
      {"jpeg cut", Jpeg(0xC0, 800, 600).substr(0, 24), false, 0, 0},
      {"jpeg of height 0, given later", Jpeg(0xC0, 800, 0), true, 800, 0},
      {"icon of a dib", Icon(Dib(16, 16)), true, 16, 16},
      {"icon of a png", Icon(Png(30000, 30000)), true, 30000, 30000},
      {"icon directory cut", Icon(Dib(16, 16)).substr(0, 12), false, 0, 0},
      {"cursor of a png", Cursor(Png(32, 32)), false, 0, 0},
      {"cursor of a dib", Cursor(Dib(32, 32)), false, 0, 0},
      {"tiff little-endian", TiffLittle(70000, 3), true, 70000, 3},
      {"tiff big-endian", TiffBig(640, 480), true, 640, 480},
      {"tiff without a height", TiffLittle(5, 5).substr(0, 22) + Le32(0), false, 0, 0},
      {"unknown", "RIFF\0\0\0\0WEBPVP8 ", false, 0, 0},
      {"empty", "", false, 0, 0},
  };
  for (const DimensionsCase& c : cases) {
    uint64_t width = 7;
    uint64_t height = 7;
    const bool read =
        kit::ReadPictureDimensions(reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size(), width, height);
    EXPECT_EQ(c.read, read) << c.what;
    EXPECT_EQ(c.read ? c.width : 7, width) << c.what;
    EXPECT_EQ(c.read ? c.height : 7, height) << c.what;
  }
}

TEST(PictureHeader, LimitCountsPixels) {
  struct Case {
    std::string bytes;
    bool within;
  };
  const Case cases[] = {
      {Png(4096, 4096), true},        {Png(4097, 4096), false}, {Png(1, 16777216), true},
      {Png(0xFFFFFFFF, 2), false},    {Bmp(40000, -40000), false}, {Gif(1, 1, 0, 0, 20000, 20000), false},
      {Jpeg(0xC1, 8000, 3000), false}, {Icon(Png(5000, 5000)), false}, {TiffBig(60000, 60000), false},
      {"not a picture", false},
      // Nothing to show: decoders make nothing of a side of 0.
      {Jpeg(0xC0, 800, 0), false},    {Png(0, 16), false},      {Bmp(16, 0), false},
      {Gif(0, 0, 0, 0, 0, 0), false},  {Icon(Png(0, 0)), false},  {Png(1, 1), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.within, kit::IsPictureWithinLimit(reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size()))
        << c.bytes.size();
  }
}

// A JPEG whose frame header follows an APP0 segment after what lies between (stray bytes,
// fill bytes, a stuffed zero) and whose segment before it may be of any length.
std::string JpegWithGap(const std::string& gap, uint32_t w, uint32_t h) {
  return std::string("\xFF\xD8\xFF\xE0", 4) + Be16(16) + std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14) + gap +
         std::string("\xFF\xC0", 2) + Be16(11) + "\x08" + Be16(h) + Be16(w) + std::string("\x01\x01\x11\0", 4);
}
// An icon of one image whose entry points at offset.
std::string IconAt(uint32_t offset, const std::string& image) {
  return std::string("\0\0\1\0\1\0", 6) + std::string("\x10\x10\0\0\1\0\x20\0", 8) + Le32(uint32_t(image.size())) +
         Le32(offset) + image;
}
std::string CoreDib(uint32_t w, uint32_t h) { return Le32(12) + Le16(w) + Le16(2 * h) + Le16(1) + Le16(32); }
// A little-endian TIFF of one page whose width entry has that type, count and value.
std::string TiffWidthEntry(uint32_t type, uint32_t count, uint32_t value) {
  return std::string("II*\0", 4) + Le32(8) + Le16(2) + Le16(256) + Le16(type) + Le32(count) + Le32(value) + Le16(257) +
         Le16(4) + Le32(1) + Le32(16) + Le32(0);
}

// The decoders find a picture's size past bytes a strict reader stops at; what the reader
// cannot read, or does not know, is refused rather than left to a decoder that allocates
// whatever it finds.
TEST(PictureHeader, WhatDecodersSkipIsSkippedAndWhatCannotBeReadIsRefused) {
  const DimensionsCase cases[] = {
      {"jpeg behind a stray byte", JpegWithGap("\x42", 20000, 20000), true, 20000, 20000},
      {"jpeg behind stray bytes and fill bytes", JpegWithGap("abc\xFF\xFF", 8000, 8000), true, 8000, 8000},
      {"jpeg behind a stuffed zero", JpegWithGap(std::string("\xFF\0", 2), 9000, 9000), true, 9000, 9000},
      {"jpeg small behind a stray byte", JpegWithGap("\x42", 800, 600), true, 800, 600},
      {"jpeg scan before any frame", JpegWithGap(std::string("\xFF\xDA\0\x02", 4), 1, 1), false, 0, 0},
      {"jpeg segment of length 1", JpegWithGap(std::string("\xFF\xE1\0\x01", 4), 1, 1), false, 0, 0},
      {"jpeg stray bytes to the end", std::string("\xFF\xD8", 2) + std::string(100, 'x'), false, 0, 0},
      {"icon of a core dib", IconAt(22, CoreDib(40, 30)), true, 40, 30},
      {"icon image past the end", IconAt(4000, Png(9000, 9000)), false, 0, 0},
      {"icon image cut", IconAt(22, Png(9000, 9000).substr(0, 16)), false, 0, 0},
      {"icon image of no known header", IconAt(22, Le32(5) + std::string(20, '\0')), false, 0, 0},
      {"icon of no images", std::string("\0\0\1\0\0\0", 6), false, 0, 0},
      {"icon directory past the end", std::string("\0\0\1\0\xFF\xFF", 6) + std::string(40, '\0'), false, 0, 0},
      {"tiff first page past the end", std::string("II*\0", 4) + Le32(9000), false, 0, 0},
      {"tiff width of several values", TiffWidthEntry(4, 2, 8), false, 0, 0},
      {"tiff width of a 64-bit type", TiffWidthEntry(16, 1, 8), false, 0, 0},
      {"tiff width as a signed byte", TiffWidthEntry(6, 1, 200), true, 200, 16},
      {"tiff second page without sides", MultiPageTiff(2, 64, 64).substr(0, 38) + Le16(0) + Le32(0), false, 0, 0},
      {"png without its header chunk", std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IDAT" + Be32(1) + Be32(1), false,
       0, 0},
      {"enhanced metafile", Le32(1) + Le32(108) + std::string(32, '\0') + " EMF" + std::string(64, '\0'), false, 0, 0},
      {"placeable metafile", std::string("\xD7\xCD\xC6\x9A", 4) + std::string(40, '\0'), false, 0, 0},
      {"zeros", std::string(4096, '\0'), false, 0, 0},
  };
  for (const DimensionsCase& c : cases) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(c.bytes.data());
    uint64_t width = 0;
    uint64_t height = 0;
    EXPECT_EQ(c.read, kit::ReadPictureDimensions(bytes, c.bytes.size(), width, height)) << c.what;
    EXPECT_EQ(c.width, width) << c.what;
    EXPECT_EQ(c.height, height) << c.what;
    const bool within = c.read && c.width * c.height <= kit::kMaxPicturePixels;
    EXPECT_EQ(within, kit::IsPictureWithinLimit(bytes, c.bytes.size())) << c.what;
  }
}

// Decoders keep every frame of a picture, so the limit is on the frames together: a few
// kilobytes of frames of 4096 x 4096 each would otherwise pass, frame by frame.
TEST(PictureHeader, FramesCountTogetherAgainstTheLimit) {
  struct Case {
    const char* what;
    std::string bytes;
    uint64_t frames;
    bool within;
  };
  const Case cases[] = {
      {"gif one full frame", AnimatedGif(1, 4096, 4096), 1, true},
      {"gif two frames just at the limit", AnimatedGif(2, 4096, 2048), 2, true},
      {"gif two frames a row over", AnimatedGif(2, 4096, 2049), 2, false},
      {"gif 200 full frames", AnimatedGif(200, 4096, 4096), 200, false},
      {"gif most frames", AnimatedGif(1000, 4, 4), 1000, true},
      {"gif one frame too many", AnimatedGif(1001, 4, 4), 1001, false},
      {"gif without frames", AnimatedGif(0, 64, 64), 0, true},
      {"tiff one full page", MultiPageTiff(1, 4096, 4096), 1, true},
      {"tiff two pages at the limit", MultiPageTiff(2, 2048, 4096), 2, true},
      {"tiff two full pages", MultiPageTiff(2, 4096, 4096), 2, false},
      {"tiff one page too many", MultiPageTiff(1001, 1, 1), 1001, false},
      {"tiff pages in a loop count once", MultiPageTiff(3, 4096, 1024, true), 3, true},
      {"tiff sides as signed shorts", MultiPageTiff(1, 32767, 32767, false, 8), 1, false},
      {"tiff sides as signed longs", MultiPageTiff(1, 60000, 60000, false, 9), 1, false},
      {"tiff sides as bytes", MultiPageTiff(1, 200, 200, false, 1), 1, true},
      {"tiff width given twice, the first counts", TiffWithWidthTwice(60000, 1, 60000), 1, false},
      {"icon images at the limit", ManyImageIcon(4, 2048, 2048), 4, true},
      {"icon images over the limit", ManyImageIcon(5, 2048, 2048), 5, false},
      {"icon of too many images", ManyImageIcon(1001, 16, 16), 1001, false},
      {"icon of the most images", ManyImageIcon(1000, 16, 16), 1000, true},
  };
  for (const Case& c : cases) {
    kit::PictureExtent extent;
    ASSERT_TRUE(kit::ReadPictureExtent(reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size(), extent))
        << c.what;
    EXPECT_EQ(c.frames, extent.frames) << c.what;
    EXPECT_EQ(c.within, kit::IsPictureWithinLimit(reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size()))
        << c.what;
  }
  // The first page or largest image is still the size the picture shows.
  uint64_t width = 0;
  uint64_t height = 0;
  const std::string tiff = MultiPageTiff(3, 640, 480);
  ASSERT_TRUE(kit::ReadPictureDimensions(reinterpret_cast<const BYTE*>(tiff.data()), tiff.size(), width, height));
  EXPECT_EQ(640u, width);
  EXPECT_EQ(480u, height);
}

}  // namespace
