// The progress bars: values, text, the busy animation driven by injected ticks, and what
// they paint from images or, for the custom bar, from plain colours.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ShapeCanvas.h"
#include "kit/DuiSystem.h"
#include "kit/controls/DuiProgress.h"
#include "kit/controls/DuiProgressVorsel.h"
#include "tests/kit/BitmapFile.h"
#include "tests/kit/KitFixture.h"

namespace {

using testsupport::Near;

// White canvas fill and the solid colours of the back and fore pictures; every paint check
// compares a sampled pixel against one of these.
const COLORREF kGround = RGB(255, 255, 255);
const COLORREF kBackBlue = RGB(0, 0, 200);
const COLORREF kForeRed = RGB(200, 0, 0);

// A kit over a folder with a blue back picture, a red fore picture and a two-frame strip
// (green track, yellow fill); the bars draw at (0, 10) on a white canvas.
class ProgressBars : public controltest::CanvasTest {
 protected:
  // The bitmaps and an empty resource file are written before Start so that the kit can find them
  // when an attribute names them. The canvas is filled after Start, so each test begins on white.
  void SetUp() override {
    CanvasTest::SetUp();
    m_kit.Write(L"back.bmp", kittest::BitmapFileBytes(20, 10, [](int, int) { return kBackBlue; }));
    m_kit.Write(L"fore.bmp", kittest::BitmapFileBytes(20, 10, [](int, int) { return kForeRed; }));
    // A 40-pixel-wide strip: x 0..19 is the green frame and x 20..39 the yellow one, so the frame
    // width is 20.
    m_kit.Write(L"strip.bmp", kittest::BitmapFileBytes(40, 10, [](int x, int) {
                  return x < 20 ? RGB(0, 160, 0) : RGB(230, 230, 0);
                }));
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    m_kit.Start();
    Canvas().Fill(kGround);
  }

  // Builds a T parented on m_parent, applies each attribute as during loading, and fails the test
  // on any E_FAIL. Bounds are set after the attributes, to (0,10)-(width,30), so every bar is 20
  // pixels high and starts at x 0.
  template <typename T>
  std::unique_ptr<T> Bar(std::initializer_list<std::pair<LPCWSTR, LPCWSTR>> attributes, int width = 100) {
    auto bar = std::make_unique<T>(nullptr, &m_parent);
    for (const auto& [name, value] : attributes) EXPECT_NE(E_FAIL, bar->ApplyAttribute(name, value, TRUE)) << kittest::Narrow(name);
    bar->ApplyBounds(CRect(0, 10, width, 30));
    return bar;
  }
  // Draws the control and its children, clipped to the whole canvas.
  void Draw(CControlBase& bar) { bar.DrawTree(Dc(), CRect(0, 0, kWidth, kHeight)); }

  kittest::ScratchKit m_kit;
};

TEST_F(ProgressBars, AttributesAnswerAsTheirTableSays) {
  CDuiProgress bar(nullptr, &m_parent);
  struct Case {
    LPCWSTR name;
    LPCWSTR value;
    BOOL loading;
    HRESULT result;
  };
  // Results are 1, 0 or E_FAIL as the table gives. An empty "run", a missing fore file,
  // "img-back-clr" on the plain bar and a capitalised name are all refused, so attribute names are
  // case sensitive.
  const Case cases[] = {
      {L"value", L"42", FALSE, 1},      {L"max-value", L"200", FALSE, 1}, {L"timer-count", L"1", FALSE, 1},
      {L"head-len", L"4", FALSE, 1},    {L"crtext", L"FF0000", FALSE, 1}, {L"show-text", L"1", TRUE, 0},
      {L"run", L"", TRUE, E_FAIL},      {L"run", L"true", TRUE, 1},       {L"run", L"1", FALSE, 0},
      {L"img-fore", L"none.bmp", TRUE, E_FAIL}, {L"img-back", L"back.bmp", FALSE, 0},
      {L"img-back-clr", L"FF0000", TRUE, E_FAIL}, {L"Value", L"1", TRUE, E_FAIL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, bar.ApplyAttribute(c.name, c.value, c.loading)) << kittest::Narrow(c.name);
  }
  EXPECT_EQ(42, bar.GetValue());
  EXPECT_EQ(200, bar.GetMaxValue());
  EXPECT_EQ(1, bar.GetTicksPerStep());
  EXPECT_EQ(4, bar.GetHeadLength());
  // The six-digit colour is read with an opaque alpha byte added in front.
  EXPECT_EQ(0xFFFF0000u, bar.GetTextColor());
  EXPECT_FALSE(bar.IsRunning()) << "\"1\" is not \"true\"";
  EXPECT_NE(nullptr, bar.GetBackImage());
  EXPECT_EQ(nullptr, bar.GetForeImage());

  // "show-text": a positive number or exactly "true".
  const struct {
    LPCWSTR value;
    BOOL on;
  } flags[] = {{L"2", TRUE}, {L"true", TRUE}, {L"yes", FALSE}, {L"0", FALSE}, {L"True", FALSE}};
  // Each pass re-applies "show-text" outside loading, so every value replaces the one before.
  for (const auto& flag : flags) {
    bar.ApplyAttribute(L"show-text", flag.value, FALSE);
    EXPECT_EQ(flag.on, bar.ShowsText()) << kittest::Narrow(flag.value);
  }
}

TEST_F(ProgressBars, SetValueClampsAboveIgnoresNegativesAndRepaintsOnChange) {
  struct Case {
    int start;
    int asked;
    int stored;
    size_t redraws;
  };
  // With a ceiling of 100, 150 is stored as 100. A negative value leaves the old one. A redraw is
  // requested only when the stored value actually changes, so 100 asked for 150, or 10 asked for
  // 10, gives none.
  const Case cases[] = {{0, 42, 42, 1}, {10, 150, 100, 1}, {10, -1, 10, 0}, {100, 150, 100, 0}, {10, 10, 10, 0}};
  for (const Case& c : cases) {
    CDuiProgress bar(nullptr, &m_parent, 5, CRect(0, 0, 100, 20), c.start, TRUE, FALSE);
    // Clears the redraws the constructor may have asked for, so only SetValue's are counted.
    m_parent.redraws.clear();
    EXPECT_EQ(c.stored, bar.SetValue(c.asked)) << c.asked;
    EXPECT_EQ(c.stored, bar.GetValue());
    ASSERT_EQ(c.redraws, m_parent.redraws.size()) << c.asked;
    if (c.redraws != 0) {
      EXPECT_TRUE(m_parent.redraws[0].refreshImage);
    }
  }
  // A disabled bar refuses both a new value and starting, and leaves the value at 30.
  CDuiProgress frozen(nullptr, &m_parent, 5, CRect(0, 0, 100, 20), 30, TRUE, FALSE);
  frozen.SetDisabledFlag(TRUE);
  EXPECT_EQ(30, frozen.SetValue(60)) << "disabled";
  EXPECT_FALSE(frozen.SetRunning(TRUE));
  EXPECT_FALSE(frozen.IsRunning());
}

TEST_F(ProgressBars, TextAndFillFollowValueAndMaximum) {
  struct Case {
    LPCWSTR max;
    LPCWSTR value;
    LPCWSTR text;
    int fill;  // of 200 pixels
  };
  // The text is the title plus the value, with "%" only when the maximum is 100. The fill is value
  // × width ÷ maximum, kept between 0 and the width: 42 of 100 on 200 pixels is 84. A maximum of
  // zero or below gives no fill.
  const Case cases[] = {
      {L"100", L"42", L"Load42%", 84},  {L"200", L"42", L"Load42", 42}, {L"100", L"0", L"Load0%", 0},
      {L"100", L"500", L"Load500%", 200},  // stored as given, filled to the edge only
      {L"100", L"-5", L"Load-5%", 0},      {L"0", L"7", L"Load7", 0}, {L"-3", L"7", L"Load7", 0},
  };
  for (const Case& c : cases) {
    auto bar = Bar<CDuiProgress>({{L"title", L"Load"}, {L"max-value", c.max}, {L"value", c.value}}, 200);
    EXPECT_STREQ(c.text, bar->GetDisplayText()) << kittest::Narrow(c.value);
    EXPECT_EQ(c.fill, bar->GetFillWidth()) << kittest::Narrow(c.value);
    Draw(*bar);  // nothing divides by a maximum of 0
  }
}

// Ticks are handed to the bar as the dialog's animation timer would.
TEST_F(ProgressBars, RunningBarStepsEveryFewTicksAndWraps) {
  // Sends one tick per pass and records the value read after each tick through the supplied
  // callback.
  auto Steps = [](CControlBase& bar, int ticks, auto value) {
    std::vector<int> seen;
    for (int i = 0; i < ticks; ++i) {
      bar.RouteTimerTick();
      seen.push_back(value());
    }
    return seen;
  };
  {
    auto bar = Bar<CDuiProgress>({{L"timer-count", L"1"}, {L"max-value", L"3"}, {L"run", L"true"}});
    // One tick per step with a maximum of 3: the value climbs to 2, and the step that would reach
    // 3 wraps to 0.
    EXPECT_EQ((std::vector<int>{1, 2, 0, 1, 2, 0}), Steps(*bar, 6, [&] { return bar->GetValue(); }));
  }
  {
    auto bar = Bar<CDuiProgress>({{L"run", L"true"}});
    // By default a step lands on every third tick, after ticks 3 and 6.
    EXPECT_EQ((std::vector<int>{0, 0, 1, 1, 1, 2}), Steps(*bar, 6, [&] { return bar->GetValue(); }))
        << "three ticks per step by default";
  }
  {
    // Loaded above its maximum: the next step wraps.
    auto bar = Bar<CDuiProgressVorsel>({{L"timer-count", L"1"}, {L"max-value", L"10"}, {L"value", L"15"}, {L"run", L"true"}});
    // Starting at 15 above a maximum of 10, the first step wraps to 0 rather than climbing.
    EXPECT_EQ((std::vector<int>{0, 1}), Steps(*bar, 2, [&] { return bar->GetValue(); }));
  }
  {
    auto bar = Bar<CDuiProgress>({{L"timer-count", L"1"}, {L"run", L"true"}});
    // While hidden, ticks are ignored; showing the bar again resumes from the same value.
    bar->SetVisibleFlag(FALSE);
    EXPECT_EQ((std::vector<int>{0, 0}), Steps(*bar, 2, [&] { return bar->GetValue(); })) << "hidden pauses";
    bar->SetVisibleFlag(TRUE);
    bar->SetDisabledFlag(TRUE);
    EXPECT_EQ((std::vector<int>{1, 2}), Steps(*bar, 2, [&] { return bar->GetValue(); }))
        << "disabling does not stop a running bar";
    bar->SetDisabledFlag(FALSE);
    bar->ApplyAttribute(L"run", L"false", FALSE);
    EXPECT_EQ((std::vector<int>{2}), Steps(*bar, 1, [&] { return bar->GetValue(); })) << "stopped keeps the value";
  }
  {
    auto bar = Bar<CDuiProgress>({{L"timer-count", L"1"}, {L"run", L"true"}});
    m_parent.redraws.clear();
    // A tick that steps returns TRUE and asks exactly one redraw, with the cached look marked for
    // refresh.
    EXPECT_TRUE(bar->HandleTimerTick());
    ASSERT_EQ(1u, m_parent.redraws.size());
    EXPECT_TRUE(m_parent.redraws[0].refreshImage) << "each step paints the look again";
  }
}

TEST_F(ProgressBars, ImagesPaintTrackAndFilledPart) {
  {
    // Default maximum 100 on a 100-pixel bar: value 50 paints the fore picture over x 0..49 and
    // the back picture over the rest.
    auto bar = Bar<CDuiProgress>({{L"img-back", L"back.bmp"}, {L"img-fore", L"fore.bmp"}, {L"value", L"50"}});
    Draw(*bar);
    // Away from the edges, where stretching blends with what lies beyond the picture.
    EXPECT_TRUE(Near(At(10, 20), kForeRed, 8));
    EXPECT_TRUE(Near(At(44, 20), kForeRed, 8));
    EXPECT_TRUE(Near(At(60, 20), kBackBlue, 8));
    EXPECT_TRUE(Near(At(92, 20), kBackBlue, 8));
    // Row 9 lies just above the bar's top edge at y 10.
    EXPECT_EQ(kGround, At(50, 9)) << "above the bar";
  }
  {
    Canvas().Fill(kGround);
    auto bar = Bar<CDuiProgress>({{L"img-back", L"back.bmp"}, {L"img-fore", L"fore.bmp"}});
    Draw(*bar);
    // With no value, x 2 shows the back picture.
    EXPECT_TRUE(Near(At(2, 20), kBackBlue, 8)) << "value 0: the back image only";
  }
  {
    Canvas().Fill(kGround);
    auto bar = Bar<CDuiProgress>({{L"img-back", L"back.bmp"}, {L"value", L"50"}});
    Draw(*bar);
    // The back picture alone paints nothing; the canvas stays white.
    EXPECT_EQ(kGround, At(10, 20)) << "a back image without a fore image is not drawn";
  }
  {
    Canvas().Fill(kGround);
    auto bar = Bar<CDuiProgress>({{L"image", L"strip.bmp"}, {L"value", L"25"}});
    // The control's own image is split into two 20-pixel frames. Value 25 paints the second,
    // yellow frame over x 0..24 and the first, green frame over the track.
    EXPECT_EQ(20, bar->GetImageFrameWidth()) << "the control's own image holds two frames";
    Draw(*bar);
    EXPECT_TRUE(Near(At(12, 20), RGB(230, 230, 0), 8)) << "fill frame";
    EXPECT_TRUE(Near(At(60, 20), RGB(0, 160, 0), 8)) << "track frame";
  }
}

TEST_F(ProgressBars, ColourDrawingPaintsBackAndForeColours) {
  {
    // The colour strings name the same colours as kBackBlue and kForeRed. Value 30 on 100 pixels
    // fills x 0..29 with the fore colour.
    auto bar = Bar<CDuiProgressVorsel>(
        {{L"draw-by-color", L"1"}, {L"img-back-clr", L"0000C8"}, {L"img-fore-clr", L"C80000"}, {L"value", L"30"}});
    Draw(*bar);
    EXPECT_TRUE(Near(At(5, 20), kForeRed, 2));
    EXPECT_TRUE(Near(At(28, 20), kForeRed, 2));
    EXPECT_TRUE(Near(At(32, 20), kBackBlue, 2));
    // Bottom-right pixel inside the bar, since its rectangle ends at x 100 and y 30.
    EXPECT_TRUE(Near(At(99, 29), kBackBlue, 2));
    // A colour change repaints with the cache refreshed.
    m_parent.redraws.clear();
    // Index 1 replaces the fore colour. Index 3 changes neither getter, yet each call still asks
    // one redraw.
    bar->SetColor(1, 0xFF00C800);
    bar->SetColor(3, 0xFFFFFFFF);
    ASSERT_EQ(2u, m_parent.redraws.size());
    EXPECT_EQ(0xFF00C800u, bar->GetForeColor());
    EXPECT_EQ(0xFF0000C8u, bar->GetBackColor());
  }
  {
    Canvas().Fill(kGround);
    auto bar = Bar<CDuiProgressVorsel>({{L"draw-by-color", L"1"}, {L"img-back-clr", L"0000C8"}});
    Draw(*bar);
    // Without a value, only the back colour shows, even at the left edge.
    EXPECT_TRUE(Near(At(1, 20), kBackBlue, 2)) << "value 0: the back colour over the whole bar";
  }
  {
    Canvas().Fill(kGround);
    auto bar = Bar<CDuiProgressVorsel>(
        {{L"draw-by-color", L"2"}, {L"img-back-clr", L"0000C8"}, {L"img-fore-clr", L"C80000"}, {L"value", L"30"}});
    Draw(*bar);
    // A "draw-by-color" value other than 1 falls back to picture drawing, and with no pictures set
    // nothing is painted.
    EXPECT_EQ(kGround, At(5, 20)) << "any other value draws as the kit's bar: no images, nothing";
    EXPECT_EQ(kGround, At(50, 20));
  }
}

TEST_F(ProgressBars, CustomBarTakesEveryMoveAndReleaseAndEachAnswersOnlyItsTag) {
  CDuiProgress plain(nullptr, &m_parent);
  CDuiProgressVorsel custom(nullptr, &m_parent);
  // The custom bar claims mouse moves and button releases even outside its bounds; the plain bar
  // does not claim the move.
  EXPECT_FALSE(plain.HandleMouseMove(0, CPoint(500, 500)));
  EXPECT_TRUE(custom.HandleMouseMove(0, CPoint(500, 500)));
  EXPECT_TRUE(custom.HandleLeftButtonUp(0, CPoint(-5, -5)));
  EXPECT_TRUE(plain.MatchesTag(L"progress"));
  EXPECT_FALSE(plain.MatchesTag(L"progressVorsel"));
  EXPECT_TRUE(custom.MatchesTag(L"progressVorsel"));
  EXPECT_FALSE(custom.MatchesTag(L"progress"));
  // Tag matching is case sensitive.
  EXPECT_FALSE(custom.MatchesTag(L"progressvorsel"));

  // The system factory builds the matching class for each of the two tags.
  DuiSystem* system = DuiSystem::ObtainInstance();
  std::unique_ptr<CControlBase> built(system->CreateControlForTag(L"progress", nullptr, &m_parent));
  EXPECT_NE(nullptr, dynamic_cast<CDuiProgress*>(built.get()));
  built.reset(system->CreateControlForTag(L"progressVorsel", nullptr, &m_parent));
  EXPECT_NE(nullptr, dynamic_cast<CDuiProgressVorsel*>(built.get()));
}

}  // namespace
