#include "kit/DrawUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "PictureBytes.h"
#include "PixelCanvas.h"
#include "kit/ComposedLooks.h"
#include "kit/ImageFactory.h"
#include "tests/support/TestPaths.h"

namespace {

using testsupport::DataFile;
using testsupport::Near;
using testsupport::PixelCanvas;

const COLORREF kGrey = RGB(100, 100, 100);

// --- Alignment and numbers --------------------------------------------------------

struct OffsetCase {
  int outer, inner;
  UINT flag;
  int expected;
};

TEST(DrawUtils, AlignmentArithmetic) {
  const OffsetCase horizontal[] = {
      {100, 31, DT_CENTER, 34}, {100, 31, DT_RIGHT, 69}, {100, 31, DT_LEFT, 0},
      {10, 15, DT_CENTER, -2},  // truncates toward zero, not down
      {10, 15, DT_RIGHT, -5},
      {100, 31, DT_CENTER | DT_VCENTER, 0},  // a flag is compared whole
  };
  for (const OffsetCase& c : horizontal) {
    CPoint offset(99, 99);
    ComputeAlignmentOffset(c.outer, c.flag, c.inner, offset, 0, 0, 0);
    EXPECT_EQ(c.expected, offset.x) << c.outer << " " << c.inner << " " << c.flag;
    EXPECT_EQ(0, offset.y);
  }
  const OffsetCase vertical[] = {
      {50, 21, DT_VCENTER, 14}, {50, 21, DT_BOTTOM, 29}, {50, 21, DT_TOP, 0}, {4, 9, DT_VCENTER, -2},
      {50, 21, DT_CENTER, 0},  // horizontal flags mean nothing vertically
  };
  for (const OffsetCase& c : vertical) {
    CPoint offset(99, 99);
    ComputeAlignmentOffset(0, 0, 0, offset, c.outer, c.inner, c.flag);
    EXPECT_EQ(0, offset.x);
    EXPECT_EQ(c.expected, offset.y) << c.outer << " " << c.inner << " " << c.flag;
  }

  const CRect rc(10, 20, 110, 70);
  CPoint origin;
  ComputeAlignedOrigin(DT_CENTER, origin, rc, 31, 21, DT_VCENTER);
  EXPECT_EQ(CPoint(44, 34), origin);
  ComputeAlignedOrigin(DT_RIGHT, origin, rc, 31, 21, DT_BOTTOM);
  EXPECT_EQ(CPoint(79, 49), origin);
  ComputeAlignedOrigin(DT_LEFT, origin, rc, 31, 21, DT_TOP);
  EXPECT_EQ(CPoint(10, 20), origin);
  ComputeAlignedOrigin(DT_CENTER, origin, rc, 105, 61, DT_VCENTER);
  EXPECT_EQ(CPoint(8, 15), origin);  // (100 - 105) / 2 = -2, (50 - 61) / 2 = -5
}

TEST(DrawUtils, GroupedNumbers) {
  const struct {
    int n;
    const wchar_t* text;
  } cases[] = {
      {5, L"5"},
      {0, L"0"},
      {999, L"999"},
      {1000, L"1,000"},
      {1234, L"1,234"},
      {1002003, L"1,002,003"},
      {1000000, L"1,000,000"},
      {INT_MAX, L"2,147,483,647"},
      {-1234, L"-1234"},  // below 1000: no separator
      {INT_MIN, L"-2147483648"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.text, FormatGroupedNumber(c.n)) << c.n;
}

// --- Nine-part images -------------------------------------------------------------

// Colours of the fixtures: nine-frames.png holds four 30 x 30 frames (left to right, top
// to bottom), each a grid of 10-pixel blocks; nine-uneven.png one grid of columns 6, 20
// and 14 pixels wide and rows 8, 16 and 12 pixels high.
COLORREF FrameColor(int frame, int column, int row) {
  return RGB(40 + 80 * column, 40 + 80 * row, 30 + 60 * frame);
}
COLORREF UnevenColor(int column, int row) { return RGB(40 + 80 * column, 40 + 80 * row, 200); }

std::shared_ptr<Gdiplus::Image> LoadFixture(LPCWSTR name) {
  std::shared_ptr<Gdiplus::Image> image;
  EXPECT_TRUE(CreateImageFromFile(DataFile(name), FALSE, image)) << "fixture missing";
  return image;
}

// Where each part must land: a point well inside its destination and the block of the
// source grid that it shows.
struct PartProbe {
  int x, y, column, row;
};

template <typename Draw>
void DrawOnGrey(PixelCanvas& canvas, Draw draw) {
  canvas.Fill(kGrey);
  Gdiplus::Graphics graphics(canvas.hdc());
  graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
  graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  draw(&graphics);
  graphics.Flush(Gdiplus::FlushIntentionSync);
}

TEST(DrawUtils, NineGridPartsLandWhereTheyBelong) {
  auto image = LoadFixture(L"images\\nine-frames.png");
  ASSERT_NE(nullptr, image);
  PixelCanvas canvas(120, 80);
  // Frame 3 (source 30, 30) with a 10-pixel border into (5, 5)-(105, 65).
  DrawOnGrey(canvas, [&](Gdiplus::Graphics* g) {
    DrawNineGridImage(10, CRect(5, 5, 105, 65), g, image.get(), 30, 30, 30, 30);
  });
  const PartProbe probes[] = {
      {7, 7, 0, 0},    {13, 13, 0, 0},   // top-left corner, unscaled
      {10, 35, 0, 1},  {7, 17, 0, 1},    // left edge
      {10, 60, 0, 2},                    // bottom-left
      {55, 10, 1, 0},  {17, 7, 1, 0},    // top edge
      {100, 10, 2, 0},                   // top-right
      {100, 35, 2, 1},                   // right edge
      {100, 60, 2, 2}, {103, 63, 2, 2},  // bottom-right
      {55, 60, 1, 2},                    // bottom edge
      {55, 35, 1, 1},  {17, 17, 1, 1},  {93, 53, 1, 1},  // centre, stretched both ways
  };
  for (const PartProbe& p : probes) {
    EXPECT_TRUE(Near(canvas.At(p.x, p.y), FrameColor(3, p.column, p.row), 3)) << p.x << "," << p.y;
  }
  EXPECT_EQ(kGrey, canvas.At(4, 4));
  EXPECT_EQ(kGrey, canvas.At(105, 65));
  EXPECT_EQ(kGrey, canvas.At(110, 30));
}

TEST(DrawUtils, NineGridWithFourBorders) {
  auto uneven = LoadFixture(L"images\\nine-uneven.png");
  ASSERT_NE(nullptr, uneven);
  PixelCanvas canvas(120, 100);
  // Borders left 6, top 8, right 14, bottom 12 into (10, 10)-(110, 90).
  DrawOnGrey(canvas, [&](Gdiplus::Graphics* g) {
    DrawNineGridImageWithBorders(CRect(10, 10, 110, 90), 6, 8, g, uneven.get(), 0, 40, 36, 14, 12);
  });
  const PartProbe probes[] = {
      {13, 14, 0, 0},  {13, 48, 0, 1}, {13, 84, 0, 2},  {56, 14, 1, 0},  {103, 14, 2, 0},
      {103, 48, 2, 1}, {103, 84, 2, 2}, {56, 84, 1, 2}, {56, 48, 1, 1},
      {11, 11, 0, 0},  {108, 88, 2, 2},  // the corners keep their size
  };
  for (const PartProbe& p : probes) {
    EXPECT_TRUE(Near(canvas.At(p.x, p.y), UnevenColor(p.column, p.row), 3)) << p.x << "," << p.y;
  }
  EXPECT_EQ(kGrey, canvas.At(9, 9));
  EXPECT_EQ(kGrey, canvas.At(110, 90));

  // The source starts at row 0 and at the given column: frame 1 of the frames fixture.
  auto frames = LoadFixture(L"images\\nine-frames.png");
  ASSERT_NE(nullptr, frames);
  DrawOnGrey(canvas, [&](Gdiplus::Graphics* g) {
    DrawNineGridImageWithBorders(CRect(0, 0, 60, 60), 10, 10, g, frames.get(), 30, 30, 30, 10, 10);
  });
  EXPECT_TRUE(Near(canvas.At(5, 5), FrameColor(1, 0, 0), 3));
  EXPECT_TRUE(Near(canvas.At(30, 30), FrameColor(1, 1, 1), 3));
  EXPECT_TRUE(Near(canvas.At(55, 55), FrameColor(1, 2, 2), 3));
}

// An opaque picture stretched in nine parts at the default quality, as a popup draws its
// background into its cleared frame: every pixel of the target comes out opaque in the
// picture's colour, at every frame size and at scales whose part edges fall between
// pixels, and nothing outside the target is touched. A pixel left out shows the window
// beneath a layered popup.
TEST(DrawUtils, NineGridOfAnOpaquePictureCoversItsWholeTarget) {
  struct CoverCase {
    int pictureSize;
    CRect target;
  };
  const CoverCase cases[] = {
      {40, {0, 0, 160, 128}},    // a popup over a 40-pixel picture
      {40, {6, 3, 166, 131}},    // the same away from the canvas's corner
      {12, {0, 0, 160, 141}},    // a menu over a small picture
      {40, {2, 2, 33, 29}},      // shrunk
      {17, {1, 4, 100, 77}},     // odd sizes both ways
  };
  const COLORREF kPicture = RGB(0xF0, 0xE0, 0xD0);
  for (const CoverCase& c : cases) {
    Gdiplus::Bitmap picture(c.pictureSize, c.pictureSize, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics fill(&picture);
      fill.Clear(Gdiplus::Color(255, GetRValue(kPicture), GetGValue(kPicture), GetBValue(kPicture)));
    }
    for (int frameSize = 0; frameSize <= 8 && 2 * frameSize < c.pictureSize; ++frameSize) {
      SCOPED_TRACE("picture " + std::to_string(c.pictureSize) + " into " + std::to_string(c.target.Width()) + " x " +
                   std::to_string(c.target.Height()) + ", frame size " + std::to_string(frameSize));
      PixelCanvas canvas(c.target.right + 4, c.target.bottom + 4, true);
      canvas.Fill(RGB(0, 0, 0));
      {
        Gdiplus::Graphics graphics(canvas.hdc());
        DrawNineGridImage(frameSize, c.target, &graphics, &picture, 0, 0, c.pictureSize, c.pictureSize);
      }
      int wrong = 0;
      std::string first;
      for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
          const bool inside = c.target.PtInRect(CPoint(x, y));
          const COLORREF color = inside ? kPicture : RGB(0, 0, 0);
          const BYTE alpha = inside ? 255 : 0;
          if (Near(canvas.At(x, y), color, 3) && canvas.AlphaAt(x, y) == alpha) continue;
          if (wrong++ == 0) {
            first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") has alpha " +
                    std::to_string(canvas.AlphaAt(x, y)) + " where " + std::to_string(alpha) + " was expected";
          }
        }
      }
      EXPECT_EQ(0, wrong) << first;
    }
  }
}

// --- Nine-part looks drawn again ---------------------------------------------------

// A shared picture (as the kit loads them) of see-through pixels of every level, so that
// any difference in how its parts blend shows in colour or alpha; with a clear centre the
// centre is left out.
std::shared_ptr<Gdiplus::Image> SharedPattern(int width, int height, uint32_t blue, bool clearCentre = false) {
  const std::string png = kittest::PatternPng(width, height, [=](int x, int y) -> uint32_t {
    if (clearCentre && x >= 4 && y >= 4 && x < width - 4 && y < height - 4) return 0;
    const uint32_t alpha = 30 + (x * 37 + y * 23) % 226;
    return uint32_t(40 + 9 * x) << 24 | uint32_t(20 + 11 * y) << 16 | blue << 8 | alpha;
  });
  std::shared_ptr<Gdiplus::Image> image;
  EXPECT_TRUE(CreateImageFromBytes(int(png.size()), image, reinterpret_cast<const BYTE*>(png.data()), FALSE));
  return image;
}

// Every pixel of the canvas, alpha included, as 0xAARRGGBB.
std::vector<DWORD> PixelsOf(const PixelCanvas& canvas) {
  std::vector<DWORD> pixels;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) pixels.push_back(DWORD(canvas.AlphaAt(x, y)) << 24 | canvas.At(x, y));
  }
  return pixels;
}

// "" when both drawings agree to the pixel; else how many differ and the first.
std::string Differences(const std::vector<DWORD>& actual, const std::vector<DWORD>& expected, int width) {
  int count = 0;
  std::string first;
  for (size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    if (count++ == 0) {
      char text[96];
      std::snprintf(text, sizeof(text), "(%d, %d) is %08lX where %08lX was drawn part by part", int(i % width),
                    int(i / width), static_cast<unsigned long>(actual[i]), static_cast<unsigned long>(expected[i]));
      first = text;
    }
  }
  return count == 0 ? std::string() : std::to_string(count) + " pixels differ, " + first;
}

// A look drawn a second time comes from its composed copy, and lands exactly as its parts
// drawn one by one do: at any place and size, under the graphics' own settings and
// clipping, over a clear centre, with one border or four.
TEST(DrawUtils, NineGridDrawnAgainLandsAsItsPartsDo) {
  auto picture = SharedPattern(24, 20, 200);
  auto framed = SharedPattern(24, 20, 90, true);
  ASSERT_NE(nullptr, picture);
  ASSERT_NE(nullptr, framed);
  struct LookCase {
    const char* what;
    Gdiplus::Image* image;
    CRect target;
    int border;  // 0: the four borders 3, 5, 6, 2 from the image's second half
    Gdiplus::InterpolationMode interpolation;
    Gdiplus::PixelOffsetMode offset;
    CRect clip;  // empty: none
  };
  const auto kDefault = Gdiplus::InterpolationModeDefault;
  const CRect kNoClip;
  const LookCase cases[] = {
      {"at the origin", picture.get(), {0, 0, 90, 20}, 4, kDefault, Gdiplus::PixelOffsetModeDefault, kNoClip},
      {"away from it", picture.get(), {37, 11, 127, 31}, 4, kDefault, Gdiplus::PixelOffsetModeDefault, kNoClip},
      {"far away", picture.get(), {301, 97, 391, 117}, 4, kDefault, Gdiplus::PixelOffsetModeDefault, kNoClip},
      {"shrunk", picture.get(), {5, 3, 19, 15}, 4, kDefault, Gdiplus::PixelOffsetModeDefault, kNoClip},
      {"odd scale", picture.get(), {2, 9, 133, 86}, 7, kDefault, Gdiplus::PixelOffsetModeDefault, kNoClip},
      {"nearest", picture.get(), {13, 4, 103, 44}, 4, Gdiplus::InterpolationModeNearestNeighbor,
       Gdiplus::PixelOffsetModeHalf, kNoClip},
      {"bicubic", picture.get(), {13, 4, 103, 44}, 4, Gdiplus::InterpolationModeHighQualityBicubic,
       Gdiplus::PixelOffsetModeHighQuality, kNoClip},
      {"clipped", picture.get(), {10, 10, 100, 30}, 4, kDefault, Gdiplus::PixelOffsetModeDefault, {40, 0, 70, 25}},
      {"clear centre", framed.get(), {20, 30, 170, 80}, 5, kDefault, Gdiplus::PixelOffsetModeDefault, kNoClip},
      {"four borders", picture.get(), {8, 6, 150, 66}, 0, kDefault, Gdiplus::PixelOffsetModeDefault, kNoClip},
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.what);
    PixelCanvas canvas(400, 130);
    auto draw = [&] {
      canvas.Fill(kGrey);
      Gdiplus::Graphics graphics(canvas.hdc());
      graphics.SetInterpolationMode(c.interpolation);
      graphics.SetPixelOffsetMode(c.offset);
      if (!c.clip.IsRectEmpty()) graphics.SetClip(Gdiplus::Rect(c.clip.left, c.clip.top, c.clip.Width(), c.clip.Height()));
      if (c.border > 0) {
        DrawNineGridImage(c.border, c.target, &graphics, c.image, 12, 0, 12, 20);
      } else {
        DrawNineGridImageWithBorders(c.target, 3, 5, &graphics, c.image, 12, 12, 20, 6, 2);
      }
    };
    kit::SetComposedLooksForTest(false);
    draw();
    const std::vector<DWORD> partByPart = PixelsOf(canvas);
    kit::SetComposedLooksForTest(true);
    const size_t composedBefore = kit::CountComposedLooks();
    draw();
    EXPECT_EQ("", Differences(PixelsOf(canvas), partByPart, canvas.width())) << "drawn the first time";
    EXPECT_EQ(composedBefore, kit::CountComposedLooks()) << "a look drawn once is not composed";
    draw();
    EXPECT_EQ(composedBefore + 1, kit::CountComposedLooks()) << "a look drawn again is composed";
    EXPECT_EQ("", Differences(PixelsOf(canvas), partByPart, canvas.width())) << "drawn from its composed copy";
  }
}

// A composed look belongs to its picture and its size: a picture freed takes its looks
// along (a new picture may be decoded where the old one lay), and a look of another size or
// another picture is its own.
TEST(DrawUtils, ComposedLooksGoWithTheirPicture) {
  PixelCanvas canvas(100, 40);
  auto drawTwice = [&](Gdiplus::Image* image, const CRect& target) {
    for (int i = 0; i < 2; ++i) {
      canvas.Fill(kGrey);
      Gdiplus::Graphics graphics(canvas.hdc());
      DrawNineGridImage(4, target, &graphics, image, 0, 0, 24, 20);
    }
  };
  const size_t before = kit::CountComposedLooks();
  auto bluish = SharedPattern(24, 20, 250);
  drawTwice(bluish.get(), CRect(0, 0, 90, 20));
  EXPECT_EQ(before + 1, kit::CountComposedLooks());
  drawTwice(bluish.get(), CRect(0, 0, 90, 30));
  EXPECT_EQ(before + 2, kit::CountComposedLooks()) << "another size, another look";
  EXPECT_GT(GetBValue(canvas.At(45, 25)), 100) << "drawn at the new size, bluer than the grey beneath";
  bluish.reset();
  EXPECT_EQ(before, kit::CountComposedLooks()) << "the picture's looks went with it";

  auto other = SharedPattern(24, 20, 0);
  drawTwice(other.get(), CRect(0, 0, 90, 20));
  EXPECT_LT(GetBValue(canvas.At(45, 10)), 100) << "the new picture shows, less blue than the grey beneath";
  EXPECT_EQ(before + 1, kit::CountComposedLooks());
  kit::ReleaseComposedLooks();
  EXPECT_EQ(0u, kit::CountComposedLooks());
}

// --- Fills ------------------------------------------------------------------------

// A fill lands where GDI's would (after the DC's origin, within its clipping, on either row
// order); its alpha is made opaque there, and only there, when the DC's alpha is shown, and
// left as GDI leaves it otherwise.
TEST(DrawUtils, OpaqueFillSetsAlphaOnlyWhereTheAlphaIsShown) {
  struct FillCase {
    const char* name;
    bool alphaShown;
    bool bottomUp;
    CPoint origin;  // of the viewport
    CRect clip;     // in device pixels; empty for none
  };
  const FillCase cases[] = {
      {"alpha not shown", false, false, {0, 0}, {}},
      {"alpha not shown, rows bottom-up", false, true, {0, 0}, {}},
      {"alpha shown", true, false, {0, 0}, {}},
      {"alpha shown, rows bottom-up", true, true, {0, 0}, {}},
      {"alpha shown, origin moved", true, true, {-6, 5}, {}},
      {"alpha shown, clipped", true, false, {0, 0}, {12, 0, 40, 14}},
      {"alpha shown, clipped, rows bottom-up", true, true, {3, 0}, {0, 9, 40, 12}},
  };
  const CRect fill(8, 6, 30, 20);
  const COLORREF green = RGB(20, 200, 40);
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    PixelCanvas canvas(40, 30, c.bottomUp);
    canvas.Fill(kGrey);
    canvas.dc()->SetAlphaShown(c.alphaShown);
    ::SetViewportOrgEx(canvas.hdc(), c.origin.x, c.origin.y, nullptr);
    CRgn clip;
    if (!c.clip.IsRectEmpty()) {
      // A hole in the region, so that it is more than one rectangle.
      ASSERT_TRUE(clip.CreateRectRgnIndirect(&c.clip));
      CRgn hole;
      ASSERT_TRUE(hole.CreateRectRgn(16, 0, 18, 30));
      clip.CombineRgn(&clip, &hole, RGN_DIFF);
      ::SelectClipRgn(canvas.hdc(), clip);
    }
    FillOpaqueRect(canvas.dc(), fill, green);

    CRect painted = fill;
    painted.OffsetRect(c.origin);
    int wrong = 0;
    std::string first;
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) {
        const bool inside = painted.PtInRect(CPoint(x, y)) && (c.clip.IsRectEmpty() || clip.PtInRegion(x, y));
        const COLORREF color = inside ? green : kGrey;
        const BYTE alpha = inside && c.alphaShown ? 255 : 0;
        if (canvas.At(x, y) == color && canvas.AlphaAt(x, y) == alpha) continue;
        if (wrong++ == 0) {
          first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") has colour " +
                  std::to_string(canvas.At(x, y)) + " and alpha " + std::to_string(canvas.AlphaAt(x, y)) + " where " +
                  std::to_string(color) + " and " + std::to_string(alpha) + " were expected";
        }
      }
    }
    EXPECT_EQ(0, wrong) << first;
  }
}

// --- Fades ------------------------------------------------------------------------

// Blends white onto black, so that each destination pixel reads its alpha back.
struct FadeCanvases {
  PixelCanvas dest{60, 60};
  PixelCanvas src{60, 60};
  FadeCanvases() {
    dest.Fill(RGB(0, 0, 0));
    src.Fill(RGB(0, 0, 0));
  }
  // White only inside rect of the source, so a misplaced source reads black.
  void WhiteSource(const CRect& rect) {
    CDC dc = CDC::Borrow(src.hdc());
    dc.FillSolidRect(&rect, RGB(255, 255, 255));
  }
  int AlphaAt(int x, int y) const { return GetRValue(dest.At(x, y)); }
};

TEST(DrawUtils, VerticalFadeRunsFromTopToBottomOpacity) {
  const CRect source(30, 5, 40, 25);
  {
    FadeCanvases c;
    c.WhiteSource(source);
    // 20 rows from fully opaque (0 %) to fully transparent (100 %): step 12.75 per row.
    const int last = BlendWithVerticalFade(CRect(5, 10, 15, 30), c.dest.dc(), c.src.dc(), source, 0, 100);
    EXPECT_EQ(12, last);
    EXPECT_NEAR(255, c.AlphaAt(5, 10), 1);
    EXPECT_NEAR(127, c.AlphaAt(14, 20), 1);
    EXPECT_NEAR(12, c.AlphaAt(9, 29), 1);
    EXPECT_EQ(0, c.AlphaAt(9, 30));  // below the destination
    EXPECT_EQ(0, c.AlphaAt(15, 10));  // right of it
  }
  {
    FadeCanvases c;
    c.WhiteSource(source);
    const int last = BlendWithVerticalFade(CRect(5, 10, 15, 30), c.dest.dc(), c.src.dc(), source, 100, 0);
    EXPECT_EQ(242, last);
    EXPECT_NEAR(0, c.AlphaAt(5, 10), 1);
    EXPECT_NEAR(127, c.AlphaAt(5, 20), 1);
    EXPECT_NEAR(242, c.AlphaAt(5, 29), 1);
  }
  {
    // Equal percentages: one alpha for every row, 70 % of 255 truncated.
    FadeCanvases c;
    c.WhiteSource(source);
    EXPECT_EQ(178, BlendWithVerticalFade(CRect(5, 10, 15, 30), c.dest.dc(), c.src.dc(), source, 30, 30));
    for (int y = 10; y < 30; ++y) EXPECT_NEAR(178, c.AlphaAt(8, y), 1) << y;
  }
  FadeCanvases c;
  EXPECT_EQ(255, BlendWithVerticalFade(CRect(5, 10, 15, 10), c.dest.dc(), c.src.dc(), source, 0, 100));
  EXPECT_EQ(12, BlendWithVerticalFade(CRect(5, 10, 15, 30), c.dest.dc(), nullptr, source, 0, 100));
  // Percentages past 100 wrap: -127 taken modulo 256.
  EXPECT_EQ(129, BlendWithVerticalFade(CRect(5, 10, 15, 12), c.dest.dc(), nullptr, source, 150, 150));
}

TEST(DrawUtils, HorizontalFadeGoesFromOpaqueToClear) {
  FadeCanvases c;
  const CRect source(40, 40, 50, 52);
  c.WhiteSource(source);
  // Ten columns: alpha 255 - 25.5 i.
  EXPECT_EQ(25, BlendWithHorizontalFade(CRect(2, 3, 12, 15), c.dest.dc(), c.src.dc(), source));
  EXPECT_NEAR(255, c.AlphaAt(2, 3), 1);
  EXPECT_NEAR(127, c.AlphaAt(7, 14), 1);
  EXPECT_NEAR(25, c.AlphaAt(11, 8), 1);
  EXPECT_EQ(0, c.AlphaAt(12, 8));
  EXPECT_EQ(0, c.AlphaAt(5, 15));
  EXPECT_EQ(255, BlendWithHorizontalFade(CRect(2, 3, 2, 15), c.dest.dc(), c.src.dc(), source));
}

TEST(DrawUtils, CornerFadeFadesWithDistanceFromTheCorner) {
  FadeCanvases c;
  c.WhiteSource(CRect(0, 0, 60, 60));
  // n 10 ending at (30 - 3, 30 - 2): the square (17, 18)-(27, 28).
  BlendWithCornerFade(c.dest.dc(), c.src.dc(), 10, 3, 2, 30, 30);
  EXPECT_NEAR(255, c.AlphaAt(17, 18), 1);
  EXPECT_NEAR(127, c.AlphaAt(22, 18), 1);            // distance 5
  EXPECT_NEAR(127, c.AlphaAt(17, 23), 1);
  EXPECT_NEAR(255 - 25.5 * std::sqrt(18.0), c.AlphaAt(20, 21), 1.5);  // distance 3 sqrt 2
  EXPECT_EQ(0, c.AlphaAt(26, 27));                    // beyond distance n
  EXPECT_EQ(0, c.AlphaAt(16, 18));
  EXPECT_EQ(0, c.AlphaAt(17, 17));
  EXPECT_EQ(0, c.AlphaAt(27, 20));
  BlendWithCornerFade(c.dest.dc(), c.src.dc(), 0, 0, 0, 5, 5);  // nothing, no division by zero
}

// --- Highlight box ----------------------------------------------------------------

// White blended at alpha a over grey 100, and black likewise.
int WhiteOver(int alpha) { return 100 + 155 * alpha / 255; }
int BlackOver(int alpha) { return 100 * (255 - alpha) / 255; }

TEST(DrawUtils, HighlightBoxLightensOneHalfAndFramesTheBox) {
  const CRect rc(10, 10, 50, 40);  // 40 x 30: halves rows 1-14 and 15-28 of the box
  for (BOOL upper : {TRUE, FALSE}) {
    PixelCanvas canvas(60, 50);
    canvas.Fill(kGrey);
    DrawTranslucentHighlightBox(canvas.dc(), rc, upper, 0, 100);
    const int lit = upper ? 11 : 25;       // first row of the lit half
    const int unlit = upper ? 30 : 18;     // a row of the other half
    EXPECT_TRUE(Near(canvas.At(30, lit), RGB(255, 255, 255), 2)) << upper;
    EXPECT_TRUE(Near(canvas.At(30, unlit), kGrey, 0)) << upper;
    // Frame on the unlit half: dark outer line, light inner line, at alpha 100.
    const int dark = BlackOver(100), light = WhiteOver(100);
    EXPECT_TRUE(Near(canvas.At(10, unlit), RGB(dark, dark, dark), 2));
    EXPECT_TRUE(Near(canvas.At(11, unlit), RGB(light, light, light), 2));
    EXPECT_TRUE(Near(canvas.At(49, unlit), RGB(dark, dark, dark), 2));
    EXPECT_TRUE(Near(canvas.At(48, unlit), RGB(light, light, light), 2));
    const int edgeRow = upper ? 39 : 10;
    EXPECT_TRUE(Near(canvas.At(30, edgeRow), RGB(dark, dark, dark), 2));
    // Corners are much fainter than the edges.
    const int corner = BlackOver(12);
    for (CPoint p : {CPoint(10, 10), CPoint(49, 10), CPoint(10, 39), CPoint(49, 39)}) {
      EXPECT_TRUE(Near(canvas.At(p.x, p.y), RGB(corner, corner, corner), 2)) << p.x << "," << p.y;
    }
    // Nothing outside rc.
    EXPECT_EQ(kGrey, canvas.At(9, 20));
    EXPECT_EQ(kGrey, canvas.At(50, 20));
    EXPECT_EQ(kGrey, canvas.At(30, 40));
  }
}

TEST(DrawUtils, HighlightBoxFadesOverItsHalf) {
  PixelCanvas canvas(60, 50);
  canvas.Fill(kGrey);
  const long dcs = platform::LiveGdiHandleCount(platform::GdiHandleKind::Dc);
  const long bitmaps = platform::LiveGdiHandleCount(platform::GdiHandleKind::Bitmap);
  DrawTranslucentHighlightBox(canvas.dc(), CRect(10, 10, 50, 40), TRUE, 0, 100);
  EXPECT_EQ(dcs, platform::LiveGdiHandleCount(platform::GdiHandleKind::Dc));
  EXPECT_EQ(bitmaps, platform::LiveGdiHandleCount(platform::GdiHandleKind::Bitmap));
  // 14 rows from alpha 255 down: row i has 255 - (255 / 14) i.
  for (int i : {0, 7, 13}) {
    const int alpha = static_cast<int>(255 - 255.0 / 14 * i);
    const int level = WhiteOver(alpha);
    EXPECT_TRUE(Near(canvas.At(30, 11 + i), RGB(level, level, level), 2)) << i;
  }
}

// --- Text -------------------------------------------------------------------------

// What GDI+ itself reports for text in font: outline bounds and line height.
struct Reported {
  Gdiplus::RectF bounds;
  double height;
};

Reported ReportedByGdiplus(Gdiplus::Font& font, const Gdiplus::RectF& layout, const wchar_t* text,
                           const Gdiplus::StringFormat* format) {
  Gdiplus::FontFamily family;
  font.GetFamily(&family);
  Gdiplus::GraphicsPath path;
  path.AddString(text, -1, &family, font.GetStyle(), font.GetSize(), layout, format);
  Reported r;
  path.GetBounds(&r.bounds);
  r.height = font.GetHeight(0.0f);
  return r;
}

bool IsWhole(double v) { return v == std::trunc(v); }

// A face that GDI+ can make here: the mapped faces the kit asks for, or a common one.
std::unique_ptr<Gdiplus::FontFamily> AvailableFamily() {
  for (const wchar_t* face : {L"Tahoma", L"WenQuanYi Micro Hei", L"DejaVu Sans"}) {
    auto family = std::make_unique<Gdiplus::FontFamily>(face);
    if (family->GetLastStatus() == Gdiplus::Ok) return family;
  }
  return nullptr;
}

TEST(DrawUtils, TextExtentsFollowWhatGdiplusMeasures) {
  const auto familyHolder = AvailableFamily();
  ASSERT_NE(nullptr, familyHolder) << "no font for GDI+ in this prefix";
  Gdiplus::FontFamily& family = *familyHolder;
  const wchar_t* text = L"Settings 123";
  const Gdiplus::StringFormat format;
  bool sawWhole = false, sawFractional = false;
  // Sizes whose line height is whole and sizes where it is not: the rounding differs.
  for (float em : {12.0f, 16.0f, 20.0f, 256.0f, 512.0f, 1024.0f, 2048.0f}) {
    Gdiplus::Font font(&family, em, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    ASSERT_EQ(Gdiplus::Ok, font.GetLastStatus());
    const Reported r = ReportedByGdiplus(font, Gdiplus::RectF(0, 0, 0, 0), text, &format);
    ASSERT_GT(r.bounds.Width, 0) << "no outline: text is not drawn at all";
    CSize size;
    MeasureStringExtent(&font, size, nullptr, text);
    // Width: the outline's, one pixel more when it is not whole.
    EXPECT_EQ(static_cast<int>(IsWhole(r.bounds.Width) ? r.bounds.Width : r.bounds.Width + 1), size.cx) << em;
    if (IsWhole(r.height)) {
      sawWhole = true;
      EXPECT_EQ(static_cast<int>(r.height) + 1, size.cy) << em;
    } else {
      sawFractional = true;
      EXPECT_EQ(static_cast<int>(r.height + 4), size.cy) << em;
    }
    CSize noWrap;
    MeasureStringExtentNoWrap(&font, noWrap, text);
    EXPECT_EQ(size, noWrap) << em;
  }
  EXPECT_TRUE(sawFractional);
  if (!sawWhole) GTEST_LOG_(INFO) << "no size with a whole line height in this font";

  Gdiplus::Font font(&family, 16.0f, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
  CSize none(5, 5);
  MeasureStringExtent(nullptr, none, nullptr, text);
  EXPECT_EQ(CSize(0, 0), none);
  CSize empty;
  MeasureStringExtent(&font, empty, nullptr, L"");
  EXPECT_EQ(0, empty.cx);
}

TEST(DrawUtils, WrappedTextExtentGrowsWithItsLines) {
  const auto familyHolder = AvailableFamily();
  ASSERT_NE(nullptr, familyHolder) << "no font for GDI+ in this prefix";
  Gdiplus::Font font(familyHolder.get(), 16.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  const Gdiplus::StringFormat format;
  const auto oneLine = [](double h) { return static_cast<int>(IsWhole(h) ? h + 1 : h + 2); };

  // Wide enough for one line: the line height decides.
  const wchar_t* text = L"one two three four five six seven eight nine ten";
  CSize wide;
  MeasureWrappedStringExtent(&font, wide, nullptr, 2000, text);
  const Reported single = ReportedByGdiplus(font, Gdiplus::RectF(0, 0, 2000, 0), text, &format);
  ASSERT_GT(single.bounds.Width, 0) << "no outline: text is not drawn at all";
  EXPECT_EQ(oneLine(single.height) + 1, wide.cy);

  // More lines than one: the outline's height plus the margin. (Wine outlines only the
  // first line of a wrapped text, and of a later line only the characters whose index in
  // the whole text is below that line's length: hence a line break after a short line.)
  const wchar_t* twoLines = L"I\nfour five six seven";
  CSize tall;
  MeasureWrappedStringExtent(&font, tall, nullptr, 2000, twoLines);
  const Reported both = ReportedByGdiplus(font, Gdiplus::RectF(0, 0, 2000, 0), twoLines, &format);
  ASSERT_GT(oneLine(both.bounds.Height), oneLine(both.height));
  EXPECT_EQ(oneLine(both.bounds.Height) + 5, tall.cy);
  EXPECT_GT(tall.cy, wide.cy + 10);

  // A narrow layout keeps the width within it.
  CSize narrow;
  MeasureWrappedStringExtent(&font, narrow, nullptr, 80, text);
  EXPECT_GT(narrow.cx, 0);
  EXPECT_LE(narrow.cx, 81);
}

// --- Text cut to what its box shows -----------------------------------------------

// The first length characters of a run of numbered words ("w1 w2 w3 ..."), of numbered
// Chinese sections ("第1段第2段...") or of short numbered lines, as a pasted log gives: a
// shorter text is the start of a longer one.
enum class Script { Latin, Chinese, Lines };

const char* NameOf(Script script) {
  return script == Script::Latin ? "Latin" : script == Script::Chinese ? "Chinese" : "lines";
}

std::wstring Numbered(Script script, size_t length) {
  std::wstring text;
  text.reserve(length + 16);
  for (int i = 1; text.size() < length; ++i) {
    const std::wstring n = std::to_wstring(i);
    text += script == Script::Latin     ? L"w" + n + L" "
            : script == Script::Chinese ? L"\u7b2c" + n + L"\u6bb5"
                                        : L"line " + n + L"\n";
  }
  text.resize(length);
  return text;
}

// Every pixel of a white canvas after draw.
template <typename Draw>
std::vector<COLORREF> DrawnPixels(PixelCanvas& canvas, Draw draw) {
  canvas.Fill(RGB(255, 255, 255));
  {
    Gdiplus::Graphics graphics(canvas.hdc());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    draw(graphics);
    graphics.Flush(Gdiplus::FlushIntentionSync);
  }
  std::vector<COLORREF> pixels;
  pixels.reserve(canvas.width() * canvas.height());
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) pixels.push_back(canvas.At(x, y));
  }
  return pixels;
}

// Where two drawings first differ, and how many pixels do.
testing::AssertionResult SamePixels(const std::vector<COLORREF>& actual,
                                    const std::vector<COLORREF>& expected, int width) {
  int differing = 0, first = -1;
  for (size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    if (first < 0) first = static_cast<int>(i);
    ++differing;
  }
  if (differing == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << differing << " pixels differ, the first at (" << first % width << ", "
                                     << first / width << ")";
}

bool Inked(const std::vector<COLORREF>& pixels) {
  for (COLORREF c : pixels) {
    if (c != RGB(255, 255, 255)) return true;
  }
  return false;
}

// The shortest start of the numbered text wider than width on one line.
size_t FirstLengthWiderThan(Gdiplus::Font& font, Script script, float width) {
  Gdiplus::StringFormat format;
  format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  PixelCanvas canvas(1, 1);
  Gdiplus::Graphics graphics(canvas.hdc());
  const std::wstring text = Numbered(script, 400);
  for (size_t n = 1; n <= text.size(); ++n) {
    Gdiplus::RectF bounds;
    graphics.MeasureString(text.c_str(), static_cast<INT>(n), &font, Gdiplus::PointF(0, 0), &format, &bounds);
    if (bounds.Width > width) return n;
  }
  return 0;
}

struct CutCase {
  Gdiplus::StringAlignment alignment;
  Gdiplus::StringTrimming trimming;
  const char* name;
};

const CutCase kCutFormats[] = {
    {Gdiplus::StringAlignmentNear, Gdiplus::StringTrimmingNone, "near, no trimming"},
    {Gdiplus::StringAlignmentNear, Gdiplus::StringTrimmingCharacter, "near, cut at a character"},
    {Gdiplus::StringAlignmentNear, Gdiplus::StringTrimmingEllipsisCharacter, "near, ellipsis"},
    {Gdiplus::StringAlignmentNear, Gdiplus::StringTrimmingEllipsisWord, "near, ellipsis after a word"},
    {Gdiplus::StringAlignmentCenter, Gdiplus::StringTrimmingNone, "centre, no trimming"},
    {Gdiplus::StringAlignmentCenter, Gdiplus::StringTrimmingCharacter, "centre, cut at a character"},
    {Gdiplus::StringAlignmentCenter, Gdiplus::StringTrimmingEllipsisCharacter, "centre, ellipsis"},
    {Gdiplus::StringAlignmentCenter, Gdiplus::StringTrimmingEllipsisWord, "centre, ellipsis after a word"},
    {Gdiplus::StringAlignmentFar, Gdiplus::StringTrimmingNone, "far, no trimming"},
    {Gdiplus::StringAlignmentFar, Gdiplus::StringTrimmingCharacter, "far, cut at a character"},
    {Gdiplus::StringAlignmentFar, Gdiplus::StringTrimmingEllipsisCharacter, "far, ellipsis"},
    {Gdiplus::StringAlignmentFar, Gdiplus::StringTrimmingEllipsisWord, "far, ellipsis after a word"},
};

// Draws each text with DrawShownString and, whole, with GDI+'s own DrawString: the two
// must agree to the pixel. The megabyte text is the long one continued, so its whole
// drawing is the long one's (GDI+ here would lay out all of it on every paint).
void ExpectCutDrawsAsWhole(Gdiplus::Font& font, const Gdiplus::RectF& box, INT flags,
                           Gdiplus::StringAlignment lineAlignment, std::initializer_list<Script> scripts,
                           bool withShortTexts) {
  PixelCanvas canvas(static_cast<int>(box.X + box.Width) + 20, static_cast<int>(box.Y + box.Height) + 8);
  Gdiplus::SolidBrush brush(Gdiplus::Color(255, 0, 0, 0));
  for (Script script : scripts) {
    const size_t longLength = 4000;
    const std::wstring megabytes = Numbered(script, 2 * 1024 * 1024);
    struct Text {
      const char* what;
      size_t length;
      bool shown;  // drawn by the helper as given; else the long text stands for it
    };
    std::vector<Text> texts = {{"many times the box", longLength, true},
                               {"megabytes", megabytes.size(), false}};
    if (withShortTexts) {
      const size_t justOver = FirstLengthWiderThan(font, script, box.Width);
      ASSERT_GT(justOver, 1u);
      texts.insert(texts.begin(), {{"fits", justOver - 1, true}, {"just does not fit", justOver, true}});
    }
    for (const CutCase& c : kCutFormats) {
      Gdiplus::StringFormat format;
      format.SetAlignment(c.alignment);
      format.SetLineAlignment(lineAlignment);
      format.SetTrimming(c.trimming);
      format.SetFormatFlags(flags);
      for (const Text& t : texts) {
        SCOPED_TRACE(std::string(NameOf(script)) + ", " + c.name + ", " + t.what);
        const CString text(megabytes.substr(0, t.length).c_str());
        const size_t wholeLength = t.shown ? t.length : longLength;
        const std::vector<COLORREF> whole = DrawnPixels(canvas, [&](Gdiplus::Graphics& g) {
          g.DrawString(megabytes.c_str(), static_cast<INT>(wholeLength), &font, box, &format, &brush);
        });
        ASSERT_TRUE(Inked(whole)) << "GDI+ drew nothing to compare with";
        const std::vector<COLORREF> cut = DrawnPixels(
            canvas, [&](Gdiplus::Graphics& g) { DrawShownString(g, text, &font, box, &format, &brush); });
        EXPECT_TRUE(SamePixels(cut, whole, canvas.width()));
        if (!t.shown) {
          EXPECT_LE(ShownTextPart(text, &format, box, font.GetHeight(0.0f)).GetLength(), kMaxShownTextLength);
        }
      }
    }
  }
}

TEST(DrawUtils, TextCutToOneLineDrawsAsTheWholeText) {
  const auto family = AvailableFamily();
  ASSERT_NE(nullptr, family) << "no font for GDI+ in this prefix";
  Gdiplus::Font font(family.get(), 12.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  // A row, cell or tab title: one line, centred in a box a little taller than the line.
  ExpectCutDrawsAsWhole(font, Gdiplus::RectF(20, 6, 120, 20),
                        Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces,
                        Gdiplus::StringAlignmentCenter, {Script::Latin, Script::Chinese}, true);
}

TEST(DrawUtils, TextCutToWrappedLinesDrawsAsTheWholeText) {
  const auto family = AvailableFamily();
  ASSERT_NE(nullptr, family) << "no font for GDI+ in this prefix";
  Gdiplus::Font font(family.get(), 12.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  // A wrapped row or node content: the lines of its start fill the box from the top; and a
  // text of short lines in a box that does not wrap them.
  const Gdiplus::RectF box(20, 6, 120, 50);
  ExpectCutDrawsAsWhole(font, box, 0, Gdiplus::StringAlignmentNear, {Script::Latin, Script::Chinese}, false);
  ExpectCutDrawsAsWhole(font, box, Gdiplus::StringFormatFlagsNoWrap, Gdiplus::StringAlignmentNear,
                        {Script::Lines}, false);
}

TEST(DrawUtils, TextCutWithinARunOfSpacesDrawsAsTheWholeText) {
  const auto family = AvailableFamily();
  ASSERT_NE(nullptr, family) << "no font for GDI+ in this prefix";
  Gdiplus::Font font(family.get(), 12.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  // A line that wraps after a word takes the whole run of spaces that follows it, however
  // long: the next line starts at the word after them.
  const std::wstring text = L"w0" + std::wstring(3000, L' ') + Numbered(Script::Latin, 4000);
  const Gdiplus::RectF box(20, 6, 120, 50);
  PixelCanvas canvas(160, 64);
  Gdiplus::SolidBrush brush(Gdiplus::Color(255, 0, 0, 0));
  for (auto alignment :
       {Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentCenter, Gdiplus::StringAlignmentFar}) {
    SCOPED_TRACE(testing::Message() << "alignment " << alignment);
    Gdiplus::StringFormat format;
    format.SetAlignment(alignment);
    const std::vector<COLORREF> whole = DrawnPixels(canvas, [&](Gdiplus::Graphics& g) {
      g.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, box, &format, &brush);
    });
    const std::vector<COLORREF> cut = DrawnPixels(canvas, [&](Gdiplus::Graphics& g) {
      DrawShownString(g, CString(text.c_str()), &font, box, &format, &brush);
    });
    EXPECT_TRUE(SamePixels(cut, whole, canvas.width()));
  }
}

}  // namespace
