#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BitmapFile.h"
#include "KitFixture.h"
#include "PixelCanvas.h"
#include "TestControls.h"
#include "kit/DuiPicture.h"

namespace {

using kittest::kQuadLeft;
using kittest::kQuadRest;
using kittest::kQuadTop;
using kittest::kQuadTopLeft;
using kittest::RecordingParent;
using kittest::ScratchKit;
using testsupport::Near;
using testsupport::PixelCanvas;

const COLORREF kBackground = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// A kit over a folder holding a 30 x 20 quadrant picture, and the same picture followed
// by 30 black columns.
class PictureControl : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"quad.bmp", kittest::BitmapFileBytes(30, 20, kittest::QuadrantPixel));
    m_kit.Write(L"pair.bmp", kittest::BitmapFileBytes(60, 20, [](int x, int y) {
                  return x < 30 ? kittest::QuadrantPixel(x, y) : RGB(0, 0, 0);
                }));
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    m_system = m_kit.Start();
    m_canvas.Fill(kBackground);
  }

  // A picture at (10, 10) of the given size, drawn on a white canvas after the
  // attributes were applied in order.
  std::unique_ptr<CDuiPicture> Draw(int width, int height,
                                    std::initializer_list<std::pair<LPCWSTR, LPCWSTR>> attributes) {
    auto picture = std::make_unique<CDuiPicture>(nullptr, &m_parent);
    for (const auto& [name, value] : attributes) picture->ApplyAttribute(name, value, TRUE);
    picture->ApplyBounds(CRect(10, 10, 10 + width, 10 + height));
    picture->DrawTree(m_canvas.dc(), CRect(0, 0, 200, 100));
    return picture;
  }
  // A pixel of the picture, counted from its top-left corner.
 public:
  COLORREF At(int x, int y) const { return m_canvas.At(10 + x, 10 + y); }

 protected:

  ScratchKit m_kit;
  DuiSystem* m_system = nullptr;
  RecordingParent m_parent{CRect(0, 0, 200, 100)};
  PixelCanvas m_canvas{200, 100};
};

struct Probe {
  int x;
  int y;
  COLORREF expected;
};

void ExpectProbes(const PictureControl& test, std::initializer_list<Probe> probes, const char* what) {
  for (const Probe& p : probes) {
    EXPECT_TRUE(Near(test.At(p.x, p.y), p.expected, 8)) << what << " at (" << p.x << ", " << p.y << ")";
  }
}

TEST_F(PictureControl, TilesAreCutAtTheRightAndBottomEdgesNotScaled) {
  Draw(100, 50, {{L"image", L"quad.bmp"}, {L"mode", L"tile"}});
  // 4 x 3 tiles; the last column (90..99) and the last row (40..49) are 10 pixels of the
  // picture's top-left part.
  ExpectProbes(*this,
               {{2, 2, kQuadTopLeft}, {35, 5, kQuadTopLeft}, {65, 25, kQuadTopLeft}, {25, 5, kQuadTop},
                {95, 45, kQuadTopLeft}, {95, 5, kQuadTopLeft}, {95, 35, kQuadLeft}, {85, 45, kQuadTop},
                {85, 35, kQuadRest}, {5, 45, kQuadTopLeft}},
               "tile");
  EXPECT_EQ(kBackground, m_canvas.At(110, 30)) << "nothing is drawn beyond the control";
  EXPECT_EQ(kBackground, m_canvas.At(50, 60));
}

TEST_F(PictureControl, NormalModeAlignsAndCentresWithNegativeOffsets) {
  Draw(20, 10, {{L"image", L"quad.bmp"}, {L"align", L"center"}, {L"valign", L"middle"}});
  // The picture is larger than the control: offset (-5, -5) shows its middle part.
  ExpectProbes(*this, {{1, 1, kQuadTopLeft}, {3, 3, kQuadTopLeft}, {8, 2, kQuadTop}, {2, 7, kQuadLeft}, {8, 7, kQuadRest}},
               "centred");

  m_canvas.Fill(kBackground);
  Draw(50, 40, {{L"image", L"quad.bmp"}, {L"align", L"right"}, {L"valign", L"bottom"}});
  ExpectProbes(*this, {{22, 22, kQuadTopLeft}, {45, 35, kQuadRest}, {5, 5, kBackground}, {19, 30, kBackground}},
               "right and bottom");

  m_canvas.Fill(kBackground);
  Draw(50, 40, {{L"image", L"quad.bmp"}});
  ExpectProbes(*this, {{2, 2, kQuadTopLeft}, {25, 15, kQuadRest}, {35, 5, kBackground}, {5, 25, kBackground}},
               "left and top by default");
}

TEST_F(PictureControl, StretchAndNineGridModes) {
  Draw(60, 40, {{L"image", L"quad.bmp"}, {L"mode", L"extrude"}});
  ExpectProbes(*this, {{5, 5, kQuadTopLeft}, {50, 5, kQuadTop}, {5, 35, kQuadLeft}, {50, 35, kQuadRest}}, "extrude");

  m_canvas.Fill(kBackground);
  Draw(100, 50, {{L"image", L"quad.bmp"}, {L"mode", L"frame"}, {L"framesize", L"5"}});
  // Corners of 5 pixels kept: the top-right one comes from the picture's top rows.
  ExpectProbes(*this, {{2, 2, kQuadTopLeft}, {97, 2, kQuadTop}, {2, 47, kQuadLeft}, {97, 47, kQuadRest}}, "frame");

  m_canvas.Fill(kBackground);
  Draw(100, 50,
       {{L"image", L"quad.bmp"}, {L"mode", L"mid"}, {L"width-lt", L"12"}, {L"height-lt", L"5"},
        {L"width-rb", L"5"}, {L"height-rb", L"5"}});
  // A 12-pixel left border reaches into the picture's green columns.
  ExpectProbes(*this, {{2, 2, kQuadTopLeft}, {11, 2, kQuadTop}, {97, 47, kQuadRest}}, "mid");
}

// A 7 x 7 picture framed by one pixel of its own colour on each side, around a green centre
// with a blue dot in its middle. Every frame colour is strong in red and the centre has
// none, so any of the frame stretched into the centre shows, and any of the centre in the
// frame.
const COLORREF kThinCorner = RGB(200, 200, 200);
const COLORREF kThinLeft = RGB(250, 0, 0);
const COLORREF kThinTop = RGB(250, 250, 0);
const COLORREF kThinRight = RGB(250, 0, 250);
const COLORREF kThinBottom = RGB(250, 120, 120);
const COLORREF kThinCentre = RGB(0, 160, 0);
const COLORREF kThinDot = RGB(0, 160, 250);

COLORREF ThinFramePixel(int x, int y) {
  const bool left = x == 0, top = y == 0, right = x == 6, bottom = y == 6;
  if ((left || right) && (top || bottom)) return kThinCorner;
  if (left) return kThinLeft;
  if (top) return kThinTop;
  if (right) return kThinRight;
  if (bottom) return kThinBottom;
  return x == 3 && y == 3 ? kThinDot : kThinCentre;
}

// Stretched in nine parts, each part is drawn from its own pixels alone: the frame stays
// one crisp pixel of its colour, the centre keeps out of it and the frame out of the
// centre, and the dot lands in the middle, at every size and in both modes that stretch
// parts.
TEST_F(PictureControl, ThinFramesStayOnePixelAndTheCentreStaysCentred) {
  m_kit.Write(L"thin.bmp", kittest::BitmapFileBytes(7, 7, ThinFramePixel));
  const struct {
    LPCWSTR mode;
    int width, height;
  } cases[] = {
      {L"mid", 21, 21},  {L"mid", 41, 41},   {L"frame", 21, 21}, {L"frame", 41, 41}, {L"mid", 20, 13},
      {L"frame", 9, 30}, {L"mid", 64, 11},   {L"frame", 8, 8},   {L"mid", 7, 7},     {L"frame", 6, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kittest::Narrow(c.mode) + " at " + std::to_string(c.width) + " x " + std::to_string(c.height));
    m_canvas.Fill(kBackground);
    Draw(c.width, c.height,
         {{L"image", L"thin.bmp"}, {L"mode", c.mode}, {L"framesize", L"1"}, {L"width-lt", L"1"},
          {L"height-lt", L"1"}, {L"width-rb", L"1"}, {L"height-rb", L"1"}});
    const int right = c.width - 1, bottom = c.height - 1;
    // Each pixel must be of the colour of the part it lies in: a count of those that are
    // not, with the first.
    std::string wrong;
    int wrongCount = 0;
    auto expect = [&](int x, int y, bool ok, const char* what) {
      if (ok || wrongCount++ > 0) return;
      const COLORREF pixel = At(x, y);
      wrong = std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y) + " is rgb(" +
              std::to_string(GetRValue(pixel)) + "," + std::to_string(GetGValue(pixel)) + "," +
              std::to_string(GetBValue(pixel)) + ")";
    };
    double weight = 0, sumX = 0, sumY = 0;
    for (int y = 0; y <= bottom; ++y) {
      for (int x = 0; x <= right; ++x) {
        const COLORREF pixel = At(x, y);
        const bool acrossFrame = x == 0 || x == right, downFrame = y == 0 || y == bottom;
        if (acrossFrame && downFrame) {
          expect(x, y, Near(pixel, kThinCorner, 2), "corner");
        } else if (acrossFrame || downFrame) {
          const COLORREF side = x == 0 ? kThinLeft : x == right ? kThinRight : y == 0 ? kThinTop : kThinBottom;
          expect(x, y, Near(pixel, side, 2), "frame");
        } else {
          // Only the centre and the dot blended: they differ in blue alone. The dot's
          // weight, its blue, balances at the middle.
          expect(x, y, GetRValue(pixel) <= 2 && std::abs(GetGValue(pixel) - 160) <= 2, "centre");
          weight += GetBValue(pixel);
          sumX += GetBValue(pixel) * x;
          sumY += GetBValue(pixel) * y;
        }
      }
    }
    EXPECT_EQ(0, wrongCount) << "first " << wrong;
    ASSERT_GT(weight, 0) << "the dot is lost";
    EXPECT_NEAR(right / 2.0, sumX / weight, 0.2) << "the dot is off the middle across";
    EXPECT_NEAR(bottom / 2.0, sumY / weight, 0.2) << "the dot is off the middle down";
  }
}

// An 8 x 8 picture with alpha: a 2-pixel ring of half-opaque red around a clear centre.
void WriteRingPicture(const CString& path) {
  Gdiplus::Bitmap ring(8, 8, PixelFormat32bppARGB);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool edge = x < 2 || y < 2 || x >= 6 || y >= 6;
      ring.SetPixel(x, y, edge ? Gdiplus::Color(128, 255, 0, 0) : Gdiplus::Color(0, 0, 0, 0));
    }
  }
  UINT count = 0;
  UINT size = 0;
  ASSERT_EQ(Gdiplus::Ok, Gdiplus::GetImageEncodersSize(&count, &size));
  std::vector<BYTE> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  ASSERT_EQ(Gdiplus::Ok, Gdiplus::GetImageEncoders(count, size, codecs));
  for (UINT i = 0; i < count; ++i) {
    if (wcscmp(codecs[i].MimeType, L"image/png") == 0) {
      ASSERT_EQ(Gdiplus::Ok, ring.Save(path.GetString(), &codecs[i].Clsid, nullptr));
      return;
    }
  }
  FAIL() << "no PNG encoder";
}

// A frame around a clear centre (a window's border) keeps no picture of its own: it is
// drawn where the update is, over the background just laid there, so a repaint of part
// of it blends its soft pixels once, and the pixels outside the update stay as they were.
TEST_F(PictureControl, AFrameAroundAClearCentreDrawsOnlyWhereTheUpdateIs) {
  WriteRingPicture(m_kit.File(L"ring.png"));
  for (LPCWSTR mode : {L"frame", L"mid"}) {
    SCOPED_TRACE(kittest::Narrow(mode));
    m_canvas.Fill(kBackground);
    auto picture = Draw(100, 50,
                        {{L"image", L"ring.png"}, {L"mode", mode}, {L"framesize", L"2"}, {L"width-lt", L"2"},
                         {L"height-lt", L"2"}, {L"width-rb", L"2"}, {L"height-rb", L"2"}});
    const COLORREF halfRed = RGB(255, 127, 127);
    EXPECT_TRUE(Near(At(0, 25), halfRed, 8));
    EXPECT_TRUE(Near(At(99, 25), halfRed, 8));
    EXPECT_TRUE(Near(At(50, 0), halfRed, 8));
    EXPECT_EQ(kBackground, At(50, 25)) << "the centre shows the background";
    EXPECT_EQ(nullptr, picture->GetImageCacheDC()) << "no picture of the whole area is kept";

    // The dialog lays the background over the update, then draws: (0, 25) is in it.
    const CRect update(5, 30, 40, 50);
    m_canvas.dc()->FillSolidRect(&update, kBackground);
    picture->DrawTree(m_canvas.dc(), update);
    EXPECT_TRUE(Near(At(0, 25), halfRed, 8)) << "blended once again, not twice";
    EXPECT_TRUE(Near(At(99, 25), halfRed, 8)) << "outside the update nothing changes";
  }
}

TEST_F(PictureControl, OnlyTheFirstFrameIsDrawnInEveryMode) {
  for (LPCWSTR mode : {L"normal", L"tile", L"extrude", L"frame", L"mid"}) {
    m_canvas.Fill(kBackground);
    auto picture = Draw(30, 20, {{L"img-count", L"2"}, {L"image", L"pair.bmp"}, {L"mode", mode}});
    EXPECT_EQ(30, picture->GetImageFrameWidth());
    ExpectProbes(*this, {{2, 2, kQuadTopLeft}, {27, 17, kQuadRest}}, "first frame");
    for (int x : {12, 20, 28}) EXPECT_NE(kBlack, At(x, 15)) << kittest::Narrow(mode) << " shows the second frame";
  }
}

TEST_F(PictureControl, WithoutAnImageEveryModeLeavesTheBackground) {
  for (LPCWSTR mode : {L"normal", L"tile", L"extrude", L"frame", L"mid"}) {
    m_canvas.Fill(RGB(10, 120, 10));
    Draw(40, 30, {{L"mode", mode}});
    EXPECT_EQ(RGB(10, 120, 10), At(20, 15)) << kittest::Narrow(mode);
  }
}

TEST_F(PictureControl, AttributesAnswerByTheirTable) {
  CDuiPicture picture(nullptr, &m_parent);
  EXPECT_EQ(1, picture.GetImageFrameCount());
  EXPECT_EQ(1, picture.ApplyAttribute(L"framesize", L"7", FALSE));
  EXPECT_EQ(7, picture.GetFrameSize());
  for (LPCWSTR name : {L"width-lt", L"height-lt", L"width-rb", L"height-rb"}) {
    EXPECT_EQ(1, picture.ApplyAttribute(name, L"4", FALSE)) << kittest::Narrow(name);
  }
  const struct {
    LPCWSTR word;
    HRESULT result;
    int mode;
  } modes[] = {
      {L"tile", 0, PICTURE_TILE}, {L"Frame", E_FAIL, PICTURE_TILE}, {L"MID", E_FAIL, PICTURE_TILE},
      {L"mid", 0, PICTURE_MID},   {L"", E_FAIL, PICTURE_MID},       {L"normal", 0, PICTURE_NORMAL},
  };
  for (const auto& m : modes) {
    EXPECT_EQ(m.result, picture.ApplyAttribute(L"mode", m.word, TRUE)) << kittest::Narrow(m.word);
    EXPECT_EQ(m.mode, picture.GetDrawMode());
  }
  EXPECT_EQ(E_FAIL, picture.ApplyAttribute(L"crtext", L"FF0000", TRUE));
  EXPECT_TRUE(picture.MatchesTag(L"img"));
  EXPECT_FALSE(picture.MatchesTag(L"IMG"));
  EXPECT_EQ(nullptr, picture.GetBaseTag());
}

TEST_F(PictureControl, ModeSettersAskForARepaintOnlyWhenTheFrameModeChanges) {
  CDuiPicture picture(nullptr, &m_parent, CRect(0, 0, 40, 30));
  EXPECT_EQ(903u, picture.GetObjectId());
  EXPECT_TRUE(picture.GetTitleText().IsEmpty());

  EXPECT_TRUE(picture.SetFrameMode(6));
  ASSERT_EQ(1u, m_parent.redraws.size());
  EXPECT_TRUE(m_parent.redraws[0].refreshImage);
  EXPECT_FALSE(picture.SetFrameMode(6));
  EXPECT_EQ(1u, m_parent.redraws.size());
  EXPECT_TRUE(picture.SetFrameMode(4));
  EXPECT_EQ(2u, m_parent.redraws.size());

  EXPECT_TRUE(picture.SetMidMode(1, 2, 3, 4));
  EXPECT_TRUE(picture.SetMidMode(1, 2, 3, 4));
  EXPECT_EQ(4u, m_parent.redraws.size());
  EXPECT_EQ(PICTURE_MID, picture.GetDrawMode());
}

}  // namespace
