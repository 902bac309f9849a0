#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BitmapFile.h"
#include "KitFixture.h"
#include "PixelCanvas.h"
#include "TestControls.h"
#include "ThinFrame.h"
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

// Stretched in nine parts, each part is drawn from its own pixels alone: the frame stays
// one crisp pixel of its colour, the centre keeps out of it and the frame out of the
// centre, and the dot lands in the middle, at every size, in both modes that stretch
// parts, and whatever form the decoders hand the picture over in.
TEST_F(PictureControl, ThinFramesStayOnePixelAndTheCentreStaysCentred) {
  const struct {
    LPCWSTR mode;
    int width, height;
  } cases[] = {
      {L"mid", 21, 21},  {L"mid", 41, 41},   {L"frame", 21, 21}, {L"frame", 41, 41}, {L"mid", 20, 13},
      {L"frame", 9, 30}, {L"mid", 64, 11},   {L"frame", 8, 8},   {L"mid", 7, 7},     {L"frame", 6, 6},
      {L"mid", 41, 21},  {L"mid", 21, 41},
  };
  const std::vector<kittest::ThinFrameFile> files = kittest::ThinFrameFiles();
  for (size_t i = 0; i < files.size(); ++i) {
    const kittest::ThinFrameFile& file = files[i];
    SCOPED_TRACE(file.form);
    const std::string bytes = file.Bytes();
    ASSERT_FALSE(bytes.empty()) << "no encoder";
    const CString name = file.Name(i).c_str();
    m_kit.Write(name, bytes);
    // A lossy picture must draw as a 24-bit BMP of the pixels it decodes to does.
    const CString reference = name + L".bmp";
    if (file.lossy) {
      const std::vector<COLORREF> decoded = kittest::DecodedPixels(bytes, 7, 7);
      ASSERT_EQ(49u, decoded.size()) << "not decoded";
      m_kit.Write(reference, kittest::BitmapFileBytes(7, 7, [&decoded](int x, int y) { return decoded[y * 7 + x]; }));
    }
    for (const auto& c : cases) {
      SCOPED_TRACE(kittest::Narrow(c.mode) + " at " + std::to_string(c.width) + " x " + std::to_string(c.height));
      auto draw = [&](LPCWSTR image) {
        m_canvas.Fill(kBackground);
        Draw(c.width, c.height,
             {{L"image", image}, {L"mode", c.mode}, {L"framesize", L"1"}, {L"width-lt", L"1"},
              {L"height-lt", L"1"}, {L"width-rb", L"1"}, {L"height-rb", L"1"}});
        std::vector<COLORREF> pixels;
        for (int y = 0; y < c.height; ++y) {
          for (int x = 0; x < c.width; ++x) pixels.push_back(At(x, y));
        }
        return pixels;
      };
      const std::vector<COLORREF> drawn = draw(name);
      if (!file.lossy) {
        kittest::ExpectThinFrame([this](int x, int y) { return At(x, y); }, c.width, c.height, file.colours);
        continue;
      }
      const std::vector<COLORREF> expected = draw(reference);
      int differ = 0;
      for (size_t p = 0; p < drawn.size(); ++p) differ += Near(drawn[p], expected[p], 2) ? 0 : 1;
      EXPECT_EQ(0, differ) << "pixels unlike the BMP of its own pixels";
    }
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
  CLSID png = {};
  ASSERT_TRUE(testsupport::FindImageEncoder(L"image/png", &png)) << "no PNG encoder";
  ASSERT_EQ(Gdiplus::Ok, ring.Save(path.GetString(), &png, nullptr));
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
