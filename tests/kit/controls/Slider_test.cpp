// The slider: values, the thumb's place, values from the pointer with their reports, the
// thumb states through press, drag and release, and the cached looks per thumb state.
#include <memory>

#include <gtest/gtest.h>

#include "ShapeCanvas.h"
#include "kit/ControlEvent.h"
#include "kit/DuiSystem.h"
#include "kit/controls/DuiSlider.h"
#include "tests/kit/BitmapFile.h"
#include "tests/kit/KitFixture.h"

namespace {

using testsupport::Near;

// Background the canvas is filled with in SetUp, and the colour the look test expects beside the
// thumb.
const COLORREF kGround = RGB(255, 255, 255);
// The four thumb looks, 10 x 12 each.
const COLORREF kLooks[] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 200), RGB(0, 0, 0)};

// Sliders at (20, 10), 200 x 30, with a 40 x 12 thumb strip.
class Sliders : public controltest::CanvasTest {
 protected:
  // The three images and the resource file are written into the scratch kit before Start is
  // called. The canvas is then filled with kGround, so every pixel a test reads was either drawn
  // or is the ground.
  void SetUp() override {
    CanvasTest::SetUp();
    // Each column x of the 40-pixel strip takes look x / 10: columns 0 to 9 show kLooks[0] and
    // columns 30 to 39 show kLooks[3].
    m_kit.Write(L"thumb.bmp", kittest::BitmapFileBytes(40, 12, [](int x, int) { return kLooks[x / 10]; }));
    m_kit.Write(L"back.bmp", kittest::BitmapFileBytes(8, 8, [](int, int) { return RGB(120, 120, 120); }));
    m_kit.Write(L"fore.bmp", kittest::BitmapFileBytes(8, 8, [](int, int) { return RGB(230, 200, 0); }));
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    m_kit.Start();
    Canvas().Fill(kGround);
  }

  // Applies the attributes in order, and each must not return E_FAIL; the failing name is printed.
  // Bounds run from (20, 10) to (20 + width, 40), so the track is 30 high and width 0 gives an
  // empty slider.
  std::unique_ptr<CDuiSlider> Slider(std::initializer_list<std::pair<LPCWSTR, LPCWSTR>> attributes, int width = 200) {
    auto slider = std::make_unique<CDuiSlider>(nullptr, &m_parent);
    for (const auto& [name, value] : attributes) {
      EXPECT_NE(E_FAIL, slider->ApplyAttribute(name, value, TRUE)) << kittest::Narrow(name);
    }
    slider->ApplyBounds(CRect(20, 10, 20 + width, 40));
    return slider;
  }
  void Draw(CControlBase& control) { control.DrawTree(Dc(), CRect(0, 0, kWidth, kHeight)); }
  // Keeps only the value-changed reports, in the order the parent received them, and drops any
  // other event the slider sends.
  std::vector<kittest::ReportedEvent> ValueEvents() const {
    std::vector<kittest::ReportedEvent> found;
    for (const auto& e : m_parent.events) {
      if (e.event == EVENT_VALUE_CHANGED) found.push_back(e);
    }
    return found;
  }

  kittest::ScratchKit m_kit;
};

// Offsets count from the slider's left edge. With 200 wide, thumb 10 and value 50 of 100: 200 * 50
// / 100 - 5 = 95. Value 100 gives 195, held at 200 - 10 = 190. Value 1 gives 2 - 5 = -3, held at
// 0.
TEST_F(Sliders, ThumbSitsOnTheValueInsideTheControl) {
  struct Case {
    LPCWSTR max;
    LPCWSTR value;
    int offset;
  };
  const Case cases[] = {
      {L"100", L"0", 0},     {L"100", L"50", 95}, {L"100", L"100", 190}, {L"100", L"1", 0},
      {L"100", L"900", 190},  // stored as given, the thumb held at the end
      {L"0", L"50", 0},       {L"-10", L"5", 0},  // a maximum of 0 or less moves no thumb
  };
  for (const Case& c : cases) {
    auto slider = Slider({{L"max-value", c.max}, {L"value", c.value}, {L"thumb-width", L"10"}});
    EXPECT_EQ(c.offset, slider->GetThumbOffset()) << kittest::Narrow(c.value);
    // With no thumb image and no thumb-height, the rect has zero height at the slider's top and
    // spans x from 20 + offset to 30 + offset.
    EXPECT_EQ(CRect(20 + c.offset, 10, 30 + c.offset, 10), slider->GetThumbRect()) << "no thumb height, no image";
    // Every case is also drawn, with no image set.
    Draw(*slider);
  }
}

TEST_F(Sliders, SizesLeftAtZeroComeFromTheThumbImageAndTheBounds) {
  // thumb-top 8 moves the track's top from the bounds' top 10 down to 18.
  auto slider = Slider({{L"img-thumb", L"thumb.bmp"}, {L"thumb-top", L"8"}});
  EXPECT_EQ(10, slider->GetThumbWidth()) << "a quarter of the strip";
  EXPECT_EQ(12, slider->GetThumbHeight());
  // The bottom 40 minus the track top 18 gives 22.
  EXPECT_EQ(22, slider->GetSliderHeight()) << "from the track's top to the bottom";
  // The thumb keeps the bounds' top 10, not the track's, and takes the image's 12 rows as its
  // height, so it runs from y 10 to 22.
  EXPECT_EQ(CRect(20, 10, 30, 22), slider->GetThumbRect());

  // Explicit sizes replace the ones taken from the image.
  auto sized = Slider({{L"img-thumb", L"thumb.bmp"}, {L"thumb-width", L"16"}, {L"thumb-height", L"20"},
                       {L"slider-height", L"4"}});
  EXPECT_EQ(16, sized->GetThumbWidth());
  EXPECT_EQ(20, sized->GetThumbHeight());
  EXPECT_EQ(4, sized->GetSliderHeight());

  // The return codes differ by attribute. show-text applied with TRUE gives 0 and head-len applied
  // with FALSE gives 1. A missing image file and the unknown timer-count both give E_FAIL.
  EXPECT_EQ(0, sized->ApplyAttribute(L"show-text", L"true", TRUE));
  EXPECT_EQ(1, sized->ApplyAttribute(L"head-len", L"3", FALSE));
  EXPECT_EQ(E_FAIL, sized->ApplyAttribute(L"img-thumb", L"missing.bmp", TRUE));
  EXPECT_EQ(E_FAIL, sized->ApplyAttribute(L"timer-count", L"1", TRUE));
}

TEST_F(Sliders, SetValueClampsAboveIgnoresNegativesAndReportsNothing) {
  struct Case {
    int asked;
    int stored;
  };
  // The constructor's fifth argument is the starting value 0. With no max-value set, 150 is held
  // at 100, and -1 leaves the stored 0 in place.
  for (const Case& c : {Case{40, 40}, Case{150, 100}, Case{-1, 0}}) {
    CDuiSlider slider(nullptr, &m_parent, 7, CRect(0, 0, 200, 20), 0, TRUE, FALSE);
    EXPECT_EQ(c.stored, slider.SetValue(c.asked));
  }
  // A disabled slider keeps its value 30 and SetValue returns that value. None of the calls above
  // may report a value change.
  CDuiSlider frozen(nullptr, &m_parent, 7, CRect(0, 0, 200, 20), 30, TRUE, FALSE);
  frozen.SetDisabledFlag(TRUE);
  EXPECT_EQ(30, frozen.SetValue(60));
  EXPECT_TRUE(ValueEvents().empty());
}

TEST_F(Sliders, PointsMapToValuesHeldToTheRange) {
  struct Case {
    LPCWSTR max;
    int x;  // from the slider's left edge
    int value;
  };
  // Worked: x 150 on 200 pixels for 0 to 100 gives 150 * 100 / 200 = 75; x 199 gives 99.5, cut to
  // 99; max 7 at x 100 gives 3.5, cut to 3. Points left of or past the slider are held at 0 and at
  // the maximum, and a maximum of 0 or less always gives 0.
  const Case cases[] = {{L"100", 150, 75}, {L"100", 0, 0}, {L"100", -40, 0}, {L"100", 260, 100},
                        {L"100", 199, 99}, {L"7", 100, 3}, {L"0", 150, 0},   {L"-5", 150, 0}};
  for (const Case& c : cases) {
    auto slider = Slider({{L"max-value", c.max}});
    // The slider's left edge is at 20, so the point passed is in the parent's coordinates.
    EXPECT_EQ(c.value, slider->SetValueFromPoint(20 + c.x)) << c.x;
  }
  // A slider of width 0 has no pixels to divide by, so even a point 40 to the right maps to 0.
  auto empty = Slider({}, 0);
  EXPECT_EQ(0, empty->SetValueFromPoint(60)) << "no width, no value from a point";
}

TEST_F(Sliders, PressOnTheTrackJumpsThereWithoutADrag) {
  // At value 0 the 10 x 12 thumb covers x 20 to 30 and y 10 to 22, so (170, 15) lies on the bare
  // track.
  auto slider = Slider({{L"thumb-width", L"10"}, {L"thumb-height", L"12"}, {L"id", L"31"}});
  // The press on the track returns FALSE yet still sets the value: x 170 is 150 from the left
  // edge, which gives 75.
  EXPECT_FALSE(slider->HandleLeftButtonDown(0, CPoint(170, 15)));
  EXPECT_EQ(75, slider->GetValue());
  ASSERT_EQ(1u, ValueEvents().size());
  // The report carries the id from the id attribute, the new value in wParam and 0 in lParam.
  EXPECT_EQ(31u, ValueEvents()[0].id);
  EXPECT_EQ(75u, ValueEvents()[0].wParam);
  EXPECT_EQ(0, ValueEvents()[0].lParam);
  EXPECT_EQ(SLIDER_THUMB_NORMAL, slider->GetThumbState()) << "no drag from the track";
  // With no drag started, a move back to x 60 leaves the value at 75.
  slider->HandleMouseMove(0, CPoint(60, 15));
  EXPECT_EQ(75, slider->GetValue());
}

TEST_F(Sliders, DragFromTheThumbFollowsThePointerAndReportsEachNewValue) {
  auto slider = Slider({{L"thumb-width", L"10"}, {L"thumb-height", L"12"}});
  // Hover, then press on the thumb at value 0.
  EXPECT_TRUE(slider->HandleMouseMove(0, CPoint(24, 15)));
  EXPECT_EQ(SLIDER_THUMB_HOVER, slider->GetThumbState());
  EXPECT_TRUE(slider->IsMouseInside());
  EXPECT_TRUE(slider->HandleLeftButtonDown(0, CPoint(24, 15)));
  EXPECT_EQ(SLIDER_THUMB_DRAGGED, slider->GetThumbState());
  // x 24 is 4 from the edge, so 4 * 100 / 200 = 2. This press is the first report.
  EXPECT_EQ(2, slider->GetValue()) << "the press sets the value under it";

  struct Step {
    int x;
    int value;
    size_t reports;  // so far
  };
  // Worked: x 120 is 100 from the edge, giving 50 and the second report. x 121 gives 50.5, cut to
  // the same 50, so no report. Past either end the value is held, and a repeated 100 is not
  // reported again.
  const Step steps[] = {{120, 50, 2}, {121, 50, 2} /* the same step: no report */, {-30, 0, 3}, {400, 100, 4},
                        {500, 100, 4}};
  for (const Step& s : steps) {
    // While dragging, every move with MK_LBUTTON returns TRUE.
    EXPECT_TRUE(slider->HandleMouseMove(MK_LBUTTON, CPoint(s.x, 15)));
    EXPECT_EQ(s.value, slider->GetValue()) << s.x;
    EXPECT_EQ(s.reports, ValueEvents().size()) << s.x;
  }
  EXPECT_EQ(100u, ValueEvents().back().wParam);
  // Released away from the thumb: the drag ends.
  EXPECT_TRUE(slider->HandleLeftButtonUp(0, CPoint(60, 15)));
  EXPECT_EQ(SLIDER_THUMB_NORMAL, slider->GetThumbState());
  slider->HandleMouseMove(0, CPoint(30, 15));
  EXPECT_EQ(100, slider->GetValue()) << "moves after the release set nothing";
}

TEST_F(Sliders, DisabledSliderIgnoresTheMouse) {
  // The slider is disabled through its attributes, before any mouse input.
  auto slider = Slider({{L"thumb-width", L"10"}, {L"thumb-height", L"12"}, {L"disable", L"1"}});
  slider->HandleMouseMove(0, CPoint(24, 15));
  EXPECT_EQ(SLIDER_THUMB_NORMAL, slider->GetThumbState());
  EXPECT_FALSE(slider->HandleLeftButtonDown(0, CPoint(24, 15)));
  // Neither a press on the thumb nor a press on the track is taken, so the value stays at 0.
  EXPECT_FALSE(slider->HandleLeftButtonDown(0, CPoint(170, 15)));
  EXPECT_EQ(0, slider->GetValue());
  EXPECT_TRUE(ValueEvents().empty());
}

TEST_F(Sliders, TextShowsThePercentSignOnlyForAMaximumOfAHundred) {
  // The default maximum is 100, so the value is followed by the percent sign.
  auto hundred = Slider({{L"title", L"Vol "}, {L"value", L"30"}});
  EXPECT_STREQ(L"Vol 30%", hundred->GetDisplayText());
  auto fifty = Slider({{L"title", L"Vol "}, {L"value", L"30"}, {L"max-value", L"50"}});
  EXPECT_STREQ(L"Vol 30", fifty->GetDisplayText());
}

// The thumb's look follows its state; track and fill come from the images.
TEST_F(Sliders, EachThumbStateShowsItsOwnLook) {
  // thumb-top 14 puts the track's top at y 24, below the thumb's y 10 to 22. Row 15 therefore
  // reads only the thumb and row 30 only the track.
  auto slider = Slider({{L"img-back", L"back.bmp"}, {L"img-fore", L"fore.bmp"}, {L"img-thumb", L"thumb.bmp"},
                        {L"thumb-top", L"14"}, {L"value", L"50"}});
  Draw(*slider);
  const int thumbX = 20 + 95;  // 200 * 50 / 100 - 10 / 2
  EXPECT_TRUE(Near(At(thumbX + 5, 15), kLooks[0], 8)) << "normal";
  // Left of the thumb, the fore image fills the track up to the value.
  EXPECT_TRUE(Near(At(40, 30), RGB(230, 200, 0), 8)) << "the filled part";
  EXPECT_TRUE(Near(At(180, 30), RGB(120, 120, 120), 8)) << "the track";
  EXPECT_EQ(kGround, At(180, 15)) << "above the track, beside the thumb";

  const struct {
    CPoint move;
    bool press;
    COLORREF look;
  } steps[] = {{CPoint(thumbX + 5, 15), false, kLooks[1]}, {CPoint(thumbX + 5, 15), true, kLooks[2]}};
  for (const auto& step : steps) {
    if (step.press) {
      slider->HandleLeftButtonDown(0, step.move);
    } else {
      slider->HandleMouseMove(0, step.move);
    }
    // The canvas is refilled before each draw, so the check cannot read a look left from the
    // previous step.
    Canvas().Fill(kGround);
    Draw(*slider);
    EXPECT_TRUE(Near(At(thumbX + 5, 15), step.look, 8)) << slider->GetThumbState();
  }
}

TEST_F(Sliders, AnswersOnlyItsOwnTag) {
  // Built through the kit's tag factory rather than the constructor.
  std::unique_ptr<CControlBase> built(DuiSystem::ObtainInstance()->CreateControlForTag(L"slider", nullptr, &m_parent));
  ASSERT_NE(nullptr, dynamic_cast<CDuiSlider*>(built.get()));
  EXPECT_TRUE(built->MatchesTag(L"slider"));
  // Tag matching here is case-sensitive: "Slider" does not match.
  EXPECT_FALSE(built->MatchesTag(L"Slider"));
  EXPECT_EQ(nullptr, built->GetBaseTag());
}

}  // namespace
