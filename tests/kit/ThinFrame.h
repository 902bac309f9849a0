// A 7 x 7 picture framed by one pixel of a colour on each side (its corners of their own),
// around a centre of one colour with a dot of another in its middle, stored in every form
// the decoders take; and the check that it was stretched in nine parts, each from its own
// pixels: the frame one crisp pixel of its colour, the centre clean, the dot in the middle.
#pragma once

#include <windows.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BitmapFile.h"
#include "PictureFiles.h"

namespace kittest {

// The colours of each set are chosen so that any of the frame stretched into the centre
// shows (it leaves the line from the centre's colour to the dot's), and any of the centre
// in the frame.
struct ThinFrame {
  COLORREF corner, left, top, right, bottom, centre, dot;
  COLORREF At(int x, int y) const {
    const bool l = x == 0, t = y == 0, r = x == 6, b = y == 6;
    if ((l || r) && (t || b)) return corner;
    if (l) return left;
    if (t) return top;
    if (r) return right;
    if (b) return bottom;
    return x == 3 && y == 3 ? dot : centre;
  }
};
// Channels of 0 or 255 only, which every form keeps exactly (5 bits a channel too).
inline const ThinFrame kThinSevenColours = {RGB(0, 0, 0),     RGB(0, 0, 255), RGB(255, 0, 0),  RGB(255, 0, 255),
                                            RGB(0, 255, 255), RGB(0, 255, 0), RGB(255, 255, 0)};
inline const ThinFrame kThinFourColours = {RGB(0, 0, 0), RGB(0, 0, 255), RGB(0, 0, 0),    RGB(0, 0, 255),
                                           RGB(0, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0)};
inline const ThinFrame kThinTwoColours = {RGB(0, 0, 0), RGB(0, 0, 0),       RGB(0, 0, 0), RGB(0, 0, 0),
                                          RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0)};
// Four levels of grey, which two bits a pixel keep.
inline const ThinFrame kThinFourGreys = {RGB(0, 0, 0), RGB(85, 85, 85),    RGB(0, 0, 0),      RGB(85, 85, 85),
                                         RGB(0, 0, 0), RGB(170, 170, 170), RGB(255, 255, 255)};

// One stored form of the picture, with the colours it can hold. A lossy form keeps them
// only nearly, and not one crisp pixel each.
struct ThinFrameFile {
  const char* form;
  const ThinFrame& colours;
  std::function<std::string(const PixelFunction&)> write;
  bool lossy = false;

  std::string Bytes() const {
    const ThinFrame& c = colours;
    return write([&c](int x, int y) { return c.At(x, y); });
  }
  // thin-<index>.png, .gif, .bmp or .jpeg: the form's first word.
  std::wstring Name(size_t index) const {
    std::wstring name = L"thin-" + std::to_wstring(index) + L".";
    for (const char* c = form; *c != '\0' && *c != ' '; ++c) name += wchar_t(std::tolower(static_cast<unsigned char>(*c)));
    return name;
  }
};

inline std::vector<ThinFrameFile> ThinFrameFiles() {
  auto png = [](PngColour type, int depth) {
    return [=](const PixelFunction& pixel) { return PngFile(7, 7, pixel, type, depth); };
  };
  auto bmp = [](int bits) {
    return [=](const PixelFunction& pixel) { return BitmapFileBytes(7, 7, pixel, bits); };
  };
  return {
      {"PNG indexed 1-bit", kThinTwoColours, png(kPngIndexed, 1)},
      {"PNG indexed 2-bit", kThinFourColours, png(kPngIndexed, 2)},
      {"PNG indexed 4-bit", kThinSevenColours, png(kPngIndexed, 4)},
      {"PNG indexed 8-bit", kThinSevenColours, png(kPngIndexed, 8)},
      {"PNG grey 1-bit", kThinTwoColours, png(kPngGrey, 1)},
      {"PNG grey 2-bit", kThinFourGreys, png(kPngGrey, 2)},
      {"PNG grey 4-bit", kThinFourGreys, png(kPngGrey, 4)},
      {"PNG grey 8-bit", kThinFourGreys, png(kPngGrey, 8)},
      {"PNG grey 16-bit", kThinFourGreys, png(kPngGrey, 16)},
      {"PNG grey and alpha 8-bit", kThinFourGreys, png(kPngGreyAlpha, 8)},
      {"PNG grey and alpha 16-bit", kThinFourGreys, png(kPngGreyAlpha, 16)},
      {"PNG RGB 8-bit", kThinSevenColours, png(kPngRgb, 8)},
      {"PNG RGB 16-bit", kThinSevenColours, png(kPngRgb, 16)},
      {"PNG RGBA 8-bit", kThinSevenColours, png(kPngRgba, 8)},
      {"PNG RGBA 16-bit", kThinSevenColours, png(kPngRgba, 16)},
      {"GIF", kThinSevenColours, [](const PixelFunction& pixel) { return GifFile(7, 7, pixel); }},
      {"BMP 1-bit", kThinTwoColours, bmp(1)},
      {"BMP 4-bit", kThinSevenColours, bmp(4)},
      {"BMP 8-bit", kThinSevenColours, bmp(8)},
      {"BMP 16-bit", kThinSevenColours, bmp(16)},
      {"BMP 24-bit", kThinSevenColours, bmp(24)},
      {"BMP 32-bit", kThinSevenColours, bmp(32)},
      {"JPEG", kThinFourGreys, [](const PixelFunction& pixel) { return JpegFile(7, 7, pixel); }, true},
  };
}

// The picture drawn width x height, its pixel (x, y) read by at: each pixel must be of the
// colour of the part it lies in (a count of those that are not, with the first). The
// centre's lie on the line from the centre's colour to the dot's, and the dot's weight, how
// far along that line a pixel lies, balances at the middle and is about its area.
inline void ExpectThinFrame(const std::function<COLORREF(int, int)>& at, int width, int height,
                            const ThinFrame& colours) {
  constexpr int kTolerance = 2;
  auto channels = [](COLORREF c) { return std::array<int, 3>{GetRValue(c), GetGValue(c), GetBValue(c)}; };
  auto within = [&channels](COLORREF a, COLORREF b) {
    const std::array<int, 3> x = channels(a), y = channels(b);
    return std::abs(x[0] - y[0]) <= kTolerance && std::abs(x[1] - y[1]) <= kTolerance &&
           std::abs(x[2] - y[2]) <= kTolerance;
  };
  const int right = width - 1, bottom = height - 1;
  std::string wrong;
  int wrongCount = 0;
  auto expect = [&](int x, int y, bool ok, const char* what) {
    if (ok || wrongCount++ > 0) return;
    const std::array<int, 3> p = channels(at(x, y));
    wrong = std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y) + " is rgb(" +
            std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + ")";
  };
  const std::array<int, 3> centre = channels(colours.centre), dot = channels(colours.dot);
  double span = 0;
  for (int i = 0; i < 3; ++i) span += double(dot[i] - centre[i]) * (dot[i] - centre[i]);
  double weight = 0, sumX = 0, sumY = 0;
  for (int y = 0; y <= bottom; ++y) {
    for (int x = 0; x <= right; ++x) {
      const COLORREF pixel = at(x, y);
      const bool acrossFrame = x == 0 || x == right, downFrame = y == 0 || y == bottom;
      if (acrossFrame && downFrame) {
        expect(x, y, within(pixel, colours.corner), "corner");
      } else if (acrossFrame || downFrame) {
        const COLORREF side = x == 0 ? colours.left : x == right ? colours.right : y == 0 ? colours.top : colours.bottom;
        expect(x, y, within(pixel, side), "frame");
      } else {
        const std::array<int, 3> p = channels(pixel);
        double along = 0;
        for (int i = 0; i < 3; ++i) along += double(p[i] - centre[i]) * (dot[i] - centre[i]);
        const double t = std::clamp(along / span, 0.0, 1.0);
        bool onLine = true;
        for (int i = 0; i < 3; ++i) onLine = onLine && std::abs(p[i] - centre[i] - t * (dot[i] - centre[i])) <= kTolerance;
        expect(x, y, onLine, "centre");
        weight += t;
        sumX += t * x;
        sumY += t * y;
      }
    }
  }
  EXPECT_EQ(0, wrongCount) << "first " << wrong;
  ASSERT_GT(weight, 0) << "the dot is lost";
  EXPECT_NEAR(right / 2.0, sumX / weight, 0.2) << "the dot is off the middle across";
  EXPECT_NEAR(bottom / 2.0, sumY / weight, 0.2) << "the dot is off the middle down";
  const double area = (width - 2) / 5.0 * ((height - 2) / 5.0);
  EXPECT_GT(weight, 0.5 * area) << "the dot has shrunk";
  EXPECT_LT(weight, 1.5 * area) << "the dot has grown";
}

}  // namespace kittest
