// The image string and the animated image: glyph rows cut from a strip by the mask, and
// frame sequences stepped by injected animation ticks.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ShapeCanvas.h"
#include "kit/ComposedLooks.h"
#include "kit/DuiSystem.h"
#include "kit/controls/DuiAnimateImage.h"
#include "kit/controls/ImageString.h"
#include "tests/kit/BitmapFile.h"
#include "tests/kit/KitFixture.h"
#include "tests/kit/PictureFiles.h"

namespace {

using testsupport::Near;

// The background every draw starts from, so any cell or pixel that keeps this colour shows that
// nothing was painted there.
const COLORREF kGround = RGB(255, 255, 255);

// Glyph i of the digit strip (6 x 8 each) and frame i of the four-frame strip (10 x 10).
COLORREF GlyphColor(int i) { return RGB(20 * i, 100, 200 - 20 * i); }
// The four frame colours of frames.bmp, which is built 40 wide so that column x takes kFrames[x /
// 10]; for example, x = 25 gives the third colour.
const COLORREF kFrames[] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 200), RGB(160, 0, 160)};

class ImageStrips : public controltest::CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    // Ten 6-wide glyphs side by side, where column x belongs to glyph x / 6; for example, x = 13
    // falls in glyph 2.
    m_kit.Write(L"digits.bmp", kittest::BitmapFileBytes(60, 8, [](int x, int) { return GlyphColor(x / 6); }));
    m_kit.Write(L"frames.bmp", kittest::BitmapFileBytes(40, 10, [](int x, int) { return kFrames[x / 10]; }));
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    // The pictures and the resource list are all written before the kit starts.
    m_kit.Start();
    Canvas().Fill(kGround);
  }

  // Applies the attributes in the order given, each as loading would, and expects none refused.
  // Order counts: maxindex is refused before an image is set, so callers list image first. The
  // bounds are applied last.
  template <typename T>
  std::unique_ptr<T> Make(std::initializer_list<std::pair<LPCWSTR, LPCWSTR>> attributes, CRect rc) {
    auto control = std::make_unique<T>(nullptr, &m_parent);
    for (const auto& [name, value] : attributes) {
      EXPECT_NE(E_FAIL, control->ApplyAttribute(name, value, TRUE)) << kittest::Narrow(name);
    }
    control->ApplyBounds(rc);
    return control;
  }
  void Draw(CControlBase& control) {
    // Refilling first keeps pixels from an earlier draw from passing as this one's.
    Canvas().Fill(kGround);
    control.DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
  }
  // The colours at the middle of each glyph cell of a row starting at (x0, y0 + 4).
  std::vector<COLORREF> Row(int x0, int y0, int cells) {
    std::vector<COLORREF> colours;
    // Cell i is sampled at its middle, (x0 + 6i + 3, y0 + 4); for example, cell 2 of a row at x0 =
    // 10 is read at (25, 14).
    for (int i = 0; i < cells; ++i) colours.push_back(At(x0 + i * 6 + 3, y0 + 4));
    return colours;
  }

  kittest::ScratchKit m_kit;
};

TEST_F(ImageStrips, TitleIsDrawnAsGlyphsFromTheMask) {
  struct Case {
    LPCWSTR title;
    std::vector<int> glyphs;  // -1: a gap showing the background
  };
  // A character missing from the mask, such as 'a' or '-', leaves its cell empty and gets glyph
  // index -1, while the next characters keep their places.
  const Case cases[] = {
      {L"1234", {1, 2, 3, 4}}, {L"907", {9, 0, 7}}, {L"1a3", {1, -1, 3}}, {L"-12", {-1, 1, 2}},
  };
  for (const Case& c : cases) {
    auto text = Make<CImageString>({{L"mask", L"0123456789"}, {L"image", L"digits.bmp"}, {L"title", c.title}},
                                   CRect(10, 10, 90, 30));
    // 60 columns cut by the 10 characters of the mask give 6 per glyph.
    EXPECT_EQ(6, text->GetImageFrameWidth());
    Draw(*text);
    const std::vector<COLORREF> row = Row(10, 10, static_cast<int>(c.glyphs.size()));
    for (size_t i = 0; i < c.glyphs.size(); ++i) {
      const COLORREF expected = c.glyphs[i] < 0 ? kGround : GlyphColor(c.glyphs[i]);
      EXPECT_TRUE(Near(row[i], expected, 4)) << kittest::Narrow(c.title) << " cell " << i;
      EXPECT_EQ(c.glyphs[i], text->GetGlyphIndex(static_cast<int>(i)));
    }
    EXPECT_EQ(-1, text->GetGlyphIndex(static_cast<int>(c.glyphs.size()))) << "past the end";
    // The cell right after the last glyph stays background.
    EXPECT_EQ(kGround, At(10 + 6 * static_cast<int>(c.glyphs.size()) + 3, 14)) << "after the row";
  }
}

TEST_F(ImageStrips, GlyphRowFollowsTheAlignment) {
  // 80 x 20 control, four 6 x 8 glyphs: 24 wide.
  struct Case {
    LPCWSTR align;
    LPCWSTR valign;
    int x0;
    int y0;
  };
  // The control is 80 x 20 and the row is 24 x 8. Centre gives 10 + (80 - 24) / 2 = 38 and middle
  // gives 10 + (20 - 8) / 2 = 16. Right gives 10 + 56 and bottom gives 10 + 12.
  const Case cases[] = {{L"left", L"top", 10, 10}, {L"center", L"middle", 10 + 28, 10 + 6},
                        {L"right", L"bottom", 10 + 56, 10 + 12}};
  for (const Case& c : cases) {
    auto text = Make<CImageString>(
        {{L"image", L"digits.bmp"}, {L"mask", L"0123456789"}, {L"title", L"5678"}, {L"align", c.align},
         {L"valign", c.valign}},
        CRect(10, 10, 90, 30));
    Draw(*text);
    EXPECT_TRUE(Near(At(c.x0, c.y0), GlyphColor(5), 4)) << kittest::Narrow(c.align);
    // (x0 + 23, y0 + 7) is the last pixel of the fourth cell, which shows glyph 8.
    EXPECT_TRUE(Near(At(c.x0 + 23, c.y0 + 7), GlyphColor(8), 4)) << kittest::Narrow(c.align);
    // A pixel before the row is checked only where the alignment leaves room for one inside the
    // control.
    if (c.x0 > 10) {
      EXPECT_EQ(kGround, At(c.x0 - 1, c.y0)) << kittest::Narrow(c.align);
    }
    if (c.y0 > 10) {
      EXPECT_EQ(kGround, At(c.x0, c.y0 - 1)) << kittest::Narrow(c.valign);
    }
  }
}

TEST_F(ImageStrips, MaskCutsTheStripBeforeOrAfterTheImage) {
  CImageString text(nullptr, &m_parent);
  EXPECT_STREQ(L"0", text.GetTitleText());
  EXPECT_EQ(E_FAIL, text.ApplyAttribute(L"mask", L"", TRUE));
  EXPECT_EQ(1, text.ApplyAttribute(L"image", L"digits.bmp", TRUE));
  // Without a mask the strip is cut into four frames, so 60 / 4 = 15.
  EXPECT_EQ(15, text.GetImageFrameWidth()) << "cut by the base's four frames before the mask";
  m_parent.redraws.clear();
  // Setting the mask recuts the strip at once, to 6 wide and 10 frames, and asks the parent for
  // exactly one redraw.
  EXPECT_EQ(0, text.SetMask(L"0123456789", FALSE));
  EXPECT_EQ(6, text.GetImageFrameWidth());
  EXPECT_EQ(10, text.GetImageFrameCount());
  EXPECT_EQ(1u, m_parent.redraws.size());
  text.SetNumber(-305);
  EXPECT_STREQ(L"-305", text.GetTitleText());
  // maxindex is not an attribute the image string takes.
  EXPECT_EQ(E_FAIL, text.ApplyAttribute(L"maxindex", L"3", TRUE));
}

// Ticks are handed to the control as the dialog's animation timer would.
TEST_F(ImageStrips, RunningAnimationStepsThroughItsFramesAndWraps) {
  // Each tick is followed by a read of the index, so a control starting at 0 with one tick per
  // frame reports 1 first.
  auto Sequence = [](CDuiAnimateImage& image, int ticks) {
    std::vector<int> seen;
    for (int i = 0; i < ticks; ++i) {
      image.RouteTimerTick();
      seen.push_back(image.GetIndex());
    }
    return seen;
  };
  {
    auto image = Make<CDuiAnimateImage>(
        {{L"image", L"frames.bmp"}, {L"maxindex", L"4"}, {L"timer-count", L"1"}, {L"run", L"true"}},
        CRect(0, 0, 20, 20));
    // Four frames with one tick each step 1, 2, 3, then wrap to 0.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 0, 1}), Sequence(*image, 5));
    image->ApplyAttribute(L"run", L"false", FALSE);
    EXPECT_EQ((std::vector<int>{1, 1}), Sequence(*image, 2)) << "stopping keeps the frame";
  }
  {
    auto image = Make<CDuiAnimateImage>({{L"run", L"true"}}, CRect(0, 0, 20, 20));
    const std::vector<int> seen = Sequence(*image, 50);
    // Entry k is tick k + 1. Tick 5 gives 5 / 5 = 1, tick 46 gives 9, and tick 50 gives 10, which
    // wraps to 0.
    EXPECT_EQ(1, seen[4]) << "five ticks per frame by default";
    EXPECT_EQ(9, seen[45]);
    EXPECT_EQ(0, seen[49]) << "ten frames, one cycle every 50 ticks";
  }
  {
    // An index beyond the strip paints frame 0 and wraps at the next step.
    auto image = Make<CDuiAnimateImage>(
        {{L"image", L"frames.bmp"}, {L"maxindex", L"4"}, {L"timer-count", L"1"}, {L"index", L"7"}},
        CRect(0, 0, 20, 20));
    // Index 7 is past the four frames, so frame 0 is shown, and the next step lands on 0 again
    // rather than 8.
    EXPECT_EQ(0, image->GetShownFrame());
    image->SetRunning(TRUE);
    EXPECT_EQ((std::vector<int>{0}), Sequence(*image, 1));
  }
  {
    auto image = Make<CDuiAnimateImage>({{L"timer-count", L"1"}, {L"run", L"true"}}, CRect(0, 0, 20, 20));
    image->SetVisibleFlag(FALSE);
    EXPECT_EQ((std::vector<int>{0}), Sequence(*image, 1)) << "hidden: no step";
    image->SetVisibleFlag(TRUE);
    image->SetSubShow(FALSE);
    EXPECT_EQ((std::vector<int>{1}), Sequence(*image, 1)) << "sub-show off still steps";
  }
}

TEST_F(ImageStrips, MaxIndexIsRefusedWithoutAnImageOrBelowOne) {
  CDuiAnimateImage image(nullptr, &m_parent);
  EXPECT_EQ(E_FAIL, image.ApplyAttribute(L"maxindex", L"4", TRUE)) << "before the image";
  // With no image the total stays at 10.
  EXPECT_EQ(10, image.GetFrameTotal());
  ASSERT_EQ(1, image.ApplyAttribute(L"image", L"frames.bmp", TRUE));
  for (LPCWSTR refused : {L"", L"0", L"-3", L"x"}) {
    EXPECT_EQ(E_FAIL, image.ApplyAttribute(L"maxindex", refused, TRUE)) << kittest::Narrow(refused);
    EXPECT_EQ(10, image.GetFrameTotal());
    // A refused value leaves the earlier cut in place: 40 columns over 10 frames make each frame 4
    // wide.
    EXPECT_EQ(4, image.GetImageFrameWidth());
  }
  // " 4th" is read as 4, which cuts the 40 x 10 strip into four 10 x 10 frames.
  EXPECT_EQ(1, image.ApplyAttribute(L"maxindex", L" 4th", TRUE)) << "leading blanks skipped, digits read";
  EXPECT_EQ(4, image.GetFrameTotal());
  EXPECT_EQ(10, image.GetImageFrameWidth());
  EXPECT_EQ(10, image.GetImageHeight());

  EXPECT_EQ(E_FAIL, image.ApplyAttribute(L"run", L"", TRUE));
  image.SetDisabledFlag(TRUE);
  // The disabled control still reports run as handled, yet neither the attribute nor SetRunning
  // starts it.
  EXPECT_EQ(1, image.ApplyAttribute(L"run", L"true", TRUE)) << "handled, but a disabled control keeps its flag";
  EXPECT_FALSE(image.IsRunning());
  EXPECT_FALSE(image.SetRunning(TRUE));
}

TEST_F(ImageStrips, AnimatedImageShowsTheIndexedFrameAligned) {
  // The 30 x 30 control at (20, 20) holds one 10 x 10 frame. Centring puts it at x 30 to 39, and
  // bottom alignment puts it at y 40 to 49.
  auto image = Make<CDuiAnimateImage>(
      {{L"image", L"frames.bmp"}, {L"maxindex", L"4"}, {L"align", L"center"}, {L"valign", L"bottom"}},
      CRect(20, 20, 50, 50));
  for (int index = 0; index < 4; ++index) {
    image->ApplyAttribute(L"index", std::to_wstring(index).c_str(), FALSE);
    Draw(*image);
    // These are the top-left and bottom-right pixels of the placed frame. The next two checks read
    // just left of it and just above it.
    EXPECT_TRUE(Near(At(20 + 10, 20 + 20), kFrames[index], 4)) << index;
    EXPECT_TRUE(Near(At(20 + 19, 20 + 29), kFrames[index], 4)) << index;
    EXPECT_EQ(kGround, At(20 + 9, 20 + 25)) << "left of the centred frame";
    EXPECT_EQ(kGround, At(20 + 15, 20 + 19)) << "above the bottom-aligned frame";
  }
  image->SetSubShow(FALSE);
  Draw(*image);
  // (35, 45) lies inside the frame's place, so seeing background there shows nothing was drawn.
  EXPECT_EQ(kGround, At(20 + 15, 20 + 25)) << "sub-show off draws nothing";
}

// A strip of a few colours stored in 4 bits a pixel, as PNG optimisers write it, whose
// frames start within a byte: each frame shows whole and alone.
TEST_F(ImageStrips, StripOfFourBitsShowsEachFrameWhole) {
  // Frames are 5 pixels wide at 4 bits a pixel, two pixels to a byte, so frames 1 and 3 begin in
  // the middle of a byte.
  auto frame = [](int x, int) { return kFrames[x / 5]; };
  m_kit.Write(L"narrow.bmp", kittest::BitmapFileBytes(20, 10, frame, 4));
  m_kit.Write(L"narrow.png", kittest::PngFile(20, 10, frame, kittest::kPngIndexed, 4));
  for (LPCWSTR file : {L"narrow.bmp", L"narrow.png"}) {
    // The control is exactly one frame, 5 x 10, so every pixel in it must carry that frame's
    // colour.
    auto image = Make<CDuiAnimateImage>({{L"image", file}, {L"maxindex", L"4"}}, CRect(20, 20, 25, 30));
    for (int index = 0; index < 4; ++index) {
      image->ApplyAttribute(L"index", std::to_wstring(index).c_str(), FALSE);
      Draw(*image);
      int wrong = 0;
      for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 10; ++y) wrong += Near(At(20 + x, 20 + y), kFrames[index], 4) ? 0 : 1;
      }
      EXPECT_EQ(0, wrong) << kittest::Narrow(file) << " frame " << index;
    }
  }
}

// The frames drawn again come from one composed copy of them all, and show as the frames
// drawn one by one do.
TEST_F(ImageStrips, AnimatedImageDrawnAgainShowsEachFrameAsDrawnOneByOne) {
  auto image = Make<CDuiAnimateImage>(
      {{L"image", L"frames.bmp"}, {L"maxindex", L"4"}, {L"align", L"center"}, {L"valign", L"bottom"}},
      CRect(20, 20, 50, 50));
  auto framePixels = [&](int index) {
    image->ApplyAttribute(L"index", std::to_wstring(index).c_str(), FALSE);
    Draw(*image);
    std::vector<COLORREF> pixels;
    for (int y = 20; y < 50; ++y) {
      for (int x = 20; x < 50; ++x) pixels.push_back(At(x, y));
    }
    return pixels;
  };
  // With composing off, the four frames drawn one by one are the reference.
  kit::SetComposedLooksForTest(false);
  image->SetImageCurrent(FALSE);
  std::vector<std::vector<COLORREF>> oneByOne;
  for (int index = 0; index < 4; ++index) oneByOne.push_back(framePixels(index));
  kit::SetComposedLooksForTest(true);

  const size_t composed = kit::CountComposedLooks();
  image->SetImageCurrent(FALSE);
  Draw(*image);
  image->SetImageCurrent(FALSE);
  Draw(*image);
  // Two draws add exactly one composed look, so the second draw reuses what the first composed.
  EXPECT_EQ(composed + 1, kit::CountComposedLooks()) << "the frames drawn again come composed";
  for (int index = 0; index < 4; ++index) EXPECT_EQ(oneByOne[index], framePixels(index)) << "frame " << index;
  // The last frame drawn was frame 3, read at the top-left of its centred, bottom-aligned place.
  EXPECT_TRUE(Near(At(20 + 10, 20 + 20), kFrames[3], 4));
}

TEST_F(ImageStrips, EachAnswersOnlyItsOwnTag) {
  DuiSystem* system = DuiSystem::ObtainInstance();
  // Each control comes from the kit's factory by its tag, with m_parent as its parent.
  std::unique_ptr<CControlBase> text(system->CreateControlForTag(L"imgstr", nullptr, &m_parent));
  std::unique_ptr<CControlBase> image(system->CreateControlForTag(L"animateimg", nullptr, &m_parent));
  ASSERT_NE(nullptr, dynamic_cast<CImageString*>(text.get()));
  ASSERT_NE(nullptr, dynamic_cast<CDuiAnimateImage*>(image.get()));
  EXPECT_FALSE(text->MatchesTag(L"animateimg"));
  EXPECT_FALSE(image->MatchesTag(L"imgstr"));
}

}  // namespace
