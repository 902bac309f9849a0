/*
 * Tests a button control by painting it onto a pixel canvas and reading pixels back, and by
 * driving its mouse, key, timer and focus handlers while a recording parent collects the events
 * and redraw requests the button sends. The fixture writes a four-look strip, a small picture and
 * a resource file into a scratch kit, then starts the kit, so each test's button can name its
 * images by file or by "skin:" resource name. Make applies attributes before bounds, Draw paints
 * the whole 200 x 100 canvas, and BoundsOf reports where matching pixels landed, which the layout
 * tests compare against exact rectangles.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "BitmapFile.h"
#include "KitFixture.h"
#include "PixelCanvas.h"
#include "TestControls.h"
#include "kit/ComposedLooks.h"
#include "kit/ControlEvent.h"
#include "kit/DuiButton.h"

namespace {

using kittest::Narrow;
using kittest::RecordingParent;
using kittest::ScratchKit;
using testsupport::Near;
using testsupport::PixelCanvas;

// Each test's canvas starts filled with this, so IsAnyInk treats every other colour as drawn by
// the button.
const COLORREF kWhite = RGB(255, 255, 255);
// The four looks of the test strip, and the button picture.
const COLORREF kNormalLook = RGB(0, 0, 255);
const COLORREF kHoverLook = RGB(255, 0, 0);
const COLORREF kPressedLook = RGB(0, 160, 0);
const COLORREF kDisabledLook = RGB(100, 100, 100);
// A solid magenta picture; IsPicture finds it by high red and blue with low green.
const COLORREF kPictureColor = RGB(255, 0, 255);

// A kit over a folder with a 40 x 10 strip of four solid looks and a 6 x 8 picture.
class ButtonTest : public ::testing::Test {
 protected:
  // The strip is 40 pixels wide and looks[x / 10] picks one cell per 10 columns: x 0-9 normal,
  // 10-19 hover, 20-29 pressed, 30-39 disabled, so x = 25 gives index 2, the pressed look.
  void SetUp() override {
    m_kit.Write(L"strip.bmp", kittest::BitmapFileBytes(40, 10, [](int x, int) {
                  const COLORREF looks[] = {kNormalLook, kHoverLook, kPressedLook, kDisabledLook};
                  return looks[x / 10];
                }));
    m_kit.Write(L"pic.bmp", kittest::BitmapFileBytes(6, 8, [](int, int) { return kPictureColor; }));
    // Registers pic.bmp as the image resource "pic", which the "skin:pic" attribute case in
    // AttributesAndDefaults resolves.
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(<res type="img" name="pic" file="pic.bmp"/>)"));
    m_system = m_kit.Start();
    m_canvas.Fill(kWhite);
  }

  // The default type is the plain button; the animation tests pass CImageButton for the same
  // setup.
  template <typename T = CDuiButton>
  std::unique_ptr<T> Make(CRect rc, std::initializer_list<std::pair<LPCWSTR, LPCWSTR>> attributes) {
    auto button = std::make_unique<T>(nullptr, &m_parent);
    // Attributes go in with TRUE, as at load time; the tests that change an attribute later pass
    // FALSE, and AttributesAndDefaults shows such a later img-btn change answers 0 rather than 1.
    for (const auto& [name, value] : attributes) button->ApplyAttribute(name, value, TRUE);
    button->ApplyBounds(rc);
    return button;
  }
  // Draws the control's tree over the full canvas area, so pixels outside the button stay white
  // and show where it painted.
  void Draw(CControlBase& control) { control.DrawTree(m_canvas.dc(), CRect(0, 0, 200, 100)); }

  // The smallest rectangle holding every pixel of area that matches.
  CRect BoundsOf(CRect area, const std::function<bool(COLORREF)>& matches) const {
    // found starts empty; the first match seeds a 1 x 1 rect and later matches are unioned in, so
    // no match leaves it empty, which the tests read as "nothing of that kind was drawn". Matches
    // at (3,5) and (7,2) give CRect(3, 2, 8, 6).
    CRect found;
    found.SetRectEmpty();
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        if (!matches(m_canvas.At(x, y))) continue;
        if (found.IsRectEmpty()) {
          found = CRect(x, y, x + 1, y + 1);
        } else {
          found.UnionRect(found, CRect(x, y, x + 1, y + 1));
        }
      }
    }
    return found;
  }

  ScratchKit m_kit;
  DuiSystem* m_system = nullptr;
  RecordingParent m_parent{CRect(0, 0, 200, 100)};
  PixelCanvas m_canvas{200, 100};
};

// Thresholds rather than equality, so edge pixels blended toward white or green still count as
// picture.
bool IsPicture(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) > 200; }
// Red title pixels at any anti-aliasing level over white.
bool IsRedInk(COLORREF c) { return GetRValue(c) - GetGValue(c) > 60 && std::abs(GetGValue(c) - GetBValue(c)) < 40; }
bool IsAnyInk(COLORREF c) { return c != kWhite; }

// The steps share one button and run in order, so each act starts from the state the previous one
// left. After each act the button is drawn and sampled at its middle and near two opposite corners
// of the 10,10-40,30 rect, which checks that the chosen 10 x 10 cell is stretched to fill the
// whole 30 x 20 button.
TEST_F(ButtonTest, EachStateShowsItsLookOfTheStrip) {
  auto button = Make(CRect(10, 10, 40, 30), {{L"image", L"strip.bmp"}});
  const CPoint inside(20, 20);
  const struct {
    const char* what;
    std::function<void()> act;
    COLORREF look;
  } steps[] = {
      {"normal", [] {}, kNormalLook},
      {"hover", [&] { button->HandleMouseMove(0, inside); }, kHoverLook},
      {"pressed", [&] { button->HandleLeftButtonDown(0, inside); }, kPressedLook},
      {"released", [&] { button->HandleLeftButtonUp(0, inside); }, kHoverLook},
      {"disabled", [&] { button->SetDisabledFlag(TRUE); }, kDisabledLook},
      {"enabled", [&] { button->SetDisabledFlag(FALSE); }, kNormalLook},
  };
  for (const auto& step : steps) {
    step.act();
    Draw(*button);
    for (CPoint p : {CPoint(25, 20), CPoint(12, 12), CPoint(37, 27)}) {
      EXPECT_TRUE(Near(m_canvas.At(p.x, p.y), step.look, 6)) << step.what << " at " << p.x << "," << p.y;
    }
  }
  // Width 4 x 30: one copy of each look at the button's 30 x 20 size, with no extra frames for
  // animation steps.
  EXPECT_EQ(CSize(4 * 30, 20), button->GetImageCacheSize()) << "four looks, no animation steps";
}

TEST_F(ButtonTest, PictureIsCentredAboveTheTitleAndPressedLooksShiftByOnePixel) {
  // No title: the picture is centred both ways; pressed, one pixel right and down.
  auto plain = Make(CRect(10, 10, 50, 50), {{L"img-btn", L"pic.bmp"}});
  Draw(*plain);
  const CRect area(10, 10, 50, 50);
  // Button 40 x 40, picture 6 x 8: left inset (40 - 6) / 2 = 17, top inset (40 - 8) / 2 = 16,
  // giving CRect(27, 26, 33, 34); pressed adds one pixel on each axis.
  EXPECT_EQ(CRect(10 + 17, 10 + 16, 10 + 23, 10 + 24), BoundsOf(area, IsPicture));
  plain->HandleLeftButtonDown(0, CPoint(30, 30));
  Draw(*plain);
  EXPECT_EQ(CRect(10 + 18, 10 + 17, 10 + 24, 10 + 25), BoundsOf(area, IsPicture));

  // With a title the picture moves up by 10 pixels.
  m_canvas.Fill(kWhite);
  auto titled = Make(CRect(10, 10, 50, 50), {{L"img-btn", L"pic.bmp"}, {L"title", L"Hi"}, {L"fontname", L"Tahoma"}});
  Draw(*titled);
  // Same horizontal inset 17; the top inset drops from 16 to 6 because the title moves the picture
  // up by 10.
  EXPECT_EQ(CRect(10 + 17, 10 + 6, 10 + 23, 10 + 14), BoundsOf(area, IsPicture));
}

TEST_F(ButtonTest, TitleIsCentredMovedByThePictureAndGreyWhenDisabled) {
  const CRect area(10, 10, 110, 50);
  auto plain = Make(area, {{L"title", L"Hello"}, {L"fontname", L"Tahoma"}, {L"crtext", L"FF0000"}});
  Draw(*plain);
  const CRect normal = BoundsOf(area, IsRedInk);
  ASSERT_FALSE(normal.IsRectEmpty()) << "no title was drawn";
  // Left and right margins of the red ink may differ by at most 4 pixels, top and bottom by at
  // most 6, to allow for the glyphs' own shape.
  EXPECT_LE(std::abs((normal.left - area.left) - (area.right - normal.right)), 4) << "centred across";
  EXPECT_LE(std::abs((normal.top - area.top) - (area.bottom - normal.bottom)), 6) << "centred down";

  plain->HandleLeftButtonDown(0, area.CenterPoint());
  m_canvas.Fill(kWhite);
  Draw(*plain);
  // Pressed, the whole title must move by exactly one pixel right and down, with no other change
  // to its ink bounds.
  CRect pressed = normal;
  pressed.OffsetRect(1, 1);
  EXPECT_EQ(pressed, BoundsOf(area, IsRedInk));

  plain->SetDisabledFlag(TRUE);
  m_canvas.Fill(kWhite);
  Draw(*plain);
  // Faint edge pixels count as ink here but not as red: allow one pixel on each side.
  const CRect grey = BoundsOf(area, IsAnyInk);
  EXPECT_LE(std::abs(grey.left - normal.left), 1);
  EXPECT_LE(std::abs(grey.right - normal.right), 1);
  EXPECT_LE(std::abs(grey.top - normal.top), 1);
  EXPECT_LE(std::abs(grey.bottom - normal.bottom), 1);
  // The disabled title keeps its place but none of its pixels match red, even with crtext set to
  // red.
  EXPECT_TRUE(BoundsOf(area, IsRedInk).IsRectEmpty()) << "the disabled title ignores the text colour";

  // A picture pushes the title down by half its height (8 / 2).
  m_canvas.Fill(kWhite);
  auto withPicture =
      Make(area, {{L"title", L"Hello"}, {L"fontname", L"Tahoma"}, {L"crtext", L"FF0000"}, {L"img-btn", L"pic.bmp"}});
  Draw(*withPicture);
  CRect lowered = normal;
  // The picture is 8 high, so the title drops by 8 / 2 = 4 pixels and keeps its horizontal
  // position.
  lowered.OffsetRect(0, 4);
  EXPECT_EQ(lowered, BoundsOf(area, IsRedInk));
}

TEST_F(ButtonTest, FocusFrameIsDrawnOnlyWhenFocusedAndShown) {
  const CRect area(10, 10, 40, 30);
  auto isFrameGrey = [](COLORREF c) { return Near(c, RGB(128, 128, 128), 30) == testing::AssertionSuccess(); };
  const struct {
    LPCWSTR showfocus;
    BOOL focus;
    bool frame;
  } cases[] = {{L"1", TRUE, true}, {L"1", FALSE, false}, {L"0", TRUE, false}};
  for (const auto& c : cases) {
    m_canvas.Fill(kWhite);
    auto button = Make(area, {{L"showfocus", c.showfocus}});
    m_parent.redraws.clear();
    EXPECT_TRUE(button->SetKeyboardFocus(c.focus));
    // Each focus change must cause exactly one redraw request, and it must ask for the cached
    // looks to be rendered again.
    ASSERT_EQ(1u, m_parent.redraws.size());
    EXPECT_TRUE(m_parent.redraws[0].refreshImage) << "the focus frame is part of the cached looks";
    Draw(*button);
    // The frame's left side runs down column 3 from row 3.
    const CRect side = BoundsOf(CRect(13, 10, 14, 30), isFrameGrey);
    EXPECT_EQ(c.frame, !side.IsRectEmpty()) << Narrow(c.showfocus) << " focus " << c.focus;
    if (c.frame) {
      // The frame side must stay within rows 13 to 27, at least 3 pixels in from the top and
      // bottom edges.
      EXPECT_GE(side.top, 13);
      EXPECT_LE(side.bottom, 27);
    }
  }
  // A hidden button and a button made disabled by its attribute both refuse focus and answer
  // FALSE.
  auto hidden = Make(area, {{L"show", L"0"}});
  EXPECT_FALSE(hidden->SetKeyboardFocus(TRUE));
  auto disabled = Make(area, {{L"disable", L"1"}});
  EXPECT_FALSE(disabled->SetKeyboardFocus(TRUE));
}

// One scripted action: result is what the action must return, state what GetState must report
// after it, events the codes the parent must receive, in order.
struct Step {
  const char* what;
  std::function<BOOL(CDuiButton&)> act;
  BOOL result;
  int state;
  std::vector<UINT> events;
};

// Events are cleared before each step so each comparison sees only that step's notifications, and
// every recorded event must carry the button's own id.
void RunSteps(CDuiButton& button, RecordingParent& parent, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    parent.events.clear();
    EXPECT_EQ(step.result, step.act(button)) << step.what;
    EXPECT_EQ(step.state, button.GetState()) << step.what;
    std::vector<UINT> codes;
    for (const auto& e : parent.events) {
      codes.push_back(e.event);
      EXPECT_EQ(button.GetObjectId(), e.id);
    }
    EXPECT_EQ(step.events, codes) << step.what;
  }
}

// The steps depend on each other: the shortcut Ctrl+F5 comes from the attribute, Space is refused
// before the first press but later reports a press then a click, and releasing outside after a
// press drops to the normal look with no click. Once disabled, every input answers FALSE and sends
// nothing until enabled, which returns to the normal look, not hover.
TEST_F(ButtonTest, PressClickAndReleaseOutside) {
  auto button = Make(CRect(10, 10, 40, 30), {{L"shortcut", L"Ctrl+F5"}});
  const CPoint in(20, 20);
  const CPoint out(100, 80);
  // Each helper returns a step action that captures its point, or its key and modifier, by value,
  // so the list can be built before any action runs.
  auto move = [](CPoint p) { return [p](CDuiButton& b) { return b.HandleMouseMove(0, p); }; };
  auto down = [](CPoint p) { return [p](CDuiButton& b) { return b.HandleLeftButtonDown(0, p); }; };
  auto up = [](CPoint p) { return [p](CDuiButton& b) { return b.HandleLeftButtonUp(0, p); }; };
  auto key = [](UINT k, UINT m) { return [k, m](CDuiButton& b) { return b.HandleKeyDown(k, 1, m); }; };
  const std::vector<UINT> none;
  const std::vector<UINT> press = {EVENT_PRESS};
  const std::vector<UINT> click = {EVENT_CLICK};
  const std::vector<UINT> both = {EVENT_PRESS, EVENT_CLICK};
  RunSteps(*button, m_parent,
           {
               {"enter", move(in), TRUE, BUTTON_HOVER, none},
               {"move within", move(in), FALSE, BUTTON_HOVER, none},
               {"release without press", up(in), FALSE, BUTTON_HOVER, none},
               {"Space before any focus", key(VK_SPACE, 0), FALSE, BUTTON_HOVER, none},
               {"press", down(in), TRUE, BUTTON_PRESSED, press},
               {"drag out while pressed", move(out), FALSE, BUTTON_PRESSED, none},
               {"release inside", up(in), TRUE, BUTTON_HOVER, click},
               {"press again", down(in), TRUE, BUTTON_PRESSED, press},
               {"release outside", up(out), TRUE, BUTTON_NORMAL, none},
               {"press outside", down(out), FALSE, BUTTON_NORMAL, none},
               {"release inside from rest", up(in), TRUE, BUTTON_HOVER, none},
               {"Space while focused", key(VK_SPACE, 0), TRUE, BUTTON_HOVER, both},
               {"Shift+Space", key(VK_SPACE, VK_SHIFT), FALSE, BUTTON_HOVER, none},
               {"shortcut", key(VK_F5, VK_CONTROL), TRUE, BUTTON_HOVER, both},
               {"shortcut key without its modifier", key(VK_F5, 0), FALSE, BUTTON_HOVER, none},
               {"disable", [](CDuiButton& b) { b.SetDisabledFlag(TRUE); return TRUE; }, TRUE, BUTTON_DISABLED, none},
               {"move on disabled", move(out), FALSE, BUTTON_DISABLED, none},
               {"press on disabled", down(in), FALSE, BUTTON_DISABLED, none},
               {"release on disabled", up(in), FALSE, BUTTON_DISABLED, none},
               {"shortcut on disabled", key(VK_F5, VK_CONTROL), FALSE, BUTTON_DISABLED, none},
               {"Space on disabled", key(VK_SPACE, 0), FALSE, BUTTON_DISABLED, none},
               {"enable", [](CDuiButton& b) { b.SetDisabledFlag(FALSE); return TRUE; }, TRUE, BUTTON_NORMAL, none},
           });
}

// A look drawn again comes from one composed copy; a button given another strip, or
// another size, shows the new look at once, also when drawn again from its copy.
TEST_F(ButtonTest, AButtonShowsANewStripOrSizeAfterItsLookWasComposed) {
  // A second strip whose four cells are all one colour, so any look it shows can be checked
  // against kOtherLook.
  const COLORREF kOtherLook = RGB(250, 200, 0);
  m_kit.Write(L"other.bmp", kittest::BitmapFileBytes(40, 10, [&](int, int) { return kOtherLook; }));
  auto button = Make(CRect(10, 10, 40, 30), {{L"image", L"strip.bmp"}});
  // As the window does when a control asks for its looks to be drawn again.
  auto drawAgain = [&] {
    // Marking the cached looks stale before drawing forces the button to rebuild them, as the
    // window would on a redraw request.
    button->SetImageCurrent(FALSE);
    Draw(*button);
  };
  // Across the first draw and the stale redraw the global count of composed looks must rise by
  // exactly one, so the redrawn look reuses the composed copy.
  const size_t composed = kit::CountComposedLooks();
  Draw(*button);
  drawAgain();
  EXPECT_EQ(composed + 1, kit::CountComposedLooks()) << "the look drawn again comes composed";
  EXPECT_TRUE(Near(m_canvas.At(25, 20), kNormalLook, 6));

  // FALSE marks this as a later change; the loop draws twice so both the rebuild and a second draw
  // from the composed copy must show the new strip.
  button->ApplyAttribute(L"image", L"other.bmp", FALSE);
  for (int i = 0; i < 2; ++i) {
    drawAgain();
    for (CPoint p : {CPoint(25, 20), CPoint(12, 12), CPoint(37, 27)}) {
      EXPECT_TRUE(Near(m_canvas.At(p.x, p.y), kOtherLook, 6)) << "new strip at " << p.x << "," << p.y << ", draw " << i;
    }
  }

  // The new size is 60 x 35; the samples move to its middle and near its new corners, so a look
  // composed at the old size would leave white there.
  button->ApplyBounds(CRect(10, 10, 70, 45));
  for (int i = 0; i < 2; ++i) {
    drawAgain();
    for (CPoint p : {CPoint(40, 28), CPoint(12, 12), CPoint(67, 42)}) {
      EXPECT_TRUE(Near(m_canvas.At(p.x, p.y), kOtherLook, 6)) << "new size at " << p.x << "," << p.y << ", draw " << i;
    }
  }
}

// Hover, press, release and disable each change the look and each ask for one repaint of the
// button's rect, none asking for the looks to be rendered again; a repeated disable changes
// nothing and asks nothing.
TEST_F(ButtonTest, LookChangesAskForARepaintWithoutRenderingTheLooksAgain) {
  auto button = Make(CRect(10, 10, 40, 30), {});
  button->HandleMouseMove(0, CPoint(20, 20));
  button->HandleLeftButtonDown(0, CPoint(20, 20));
  button->HandleLeftButtonUp(0, CPoint(20, 20));
  button->SetDisabledFlag(TRUE);
  ASSERT_EQ(4u, m_parent.redraws.size());
  for (const auto& r : m_parent.redraws) {
    EXPECT_FALSE(r.refreshImage);
    EXPECT_EQ(CRect(10, 10, 40, 30), r.rc);
  }
  button->SetDisabledFlag(TRUE);  // no change, no request
  EXPECT_EQ(4u, m_parent.redraws.size());
}

// An image button has ten animation steps; its shown frame is 3 + index while a step shows, and
// the plain hover or normal look once the animation ends.
TEST_F(ButtonTest, HoverAnimationStepsWithTicks) {
  auto button = Make<CImageButton>(CRect(10, 10, 40, 30), {});
  ASSERT_EQ(10, button->GetMaxIndex());
  const CPoint in(20, 20);
  const CPoint out(100, 80);

  // Entering a resting button jumps half-way and climbs to the full hover look.
  EXPECT_TRUE(button->HandleMouseMove(0, in));
  // Entering jumps to index 5, frame 3 + 5 = 8; five ticks reach 10, where the animation stops and
  // frame BUTTON_HOVER shows.
  EXPECT_EQ(5, button->GetAnimationIndex());
  EXPECT_EQ(3 + 5, button->GetShownFrame());
  for (int expected : {6, 7, 8, 9, 10}) {
    EXPECT_TRUE(button->HandleTimerTick());
    EXPECT_EQ(expected, button->GetAnimationIndex());
  }
  EXPECT_FALSE(button->IsRunning());
  EXPECT_EQ(BUTTON_HOVER, button->GetShownFrame());
  EXPECT_FALSE(button->HandleTimerTick()) << "a finished animation ignores ticks";

  // Leaving fades back over ten ticks.
  EXPECT_TRUE(button->HandleMouseMove(0, out));
  // Leaving from full hover starts at frame 3 + 10 and each tick lowers the index by one until 0
  // shows the normal look.
  EXPECT_EQ(3 + 10, button->GetShownFrame());
  for (int i = 9; i >= 0; --i) {
    EXPECT_TRUE(button->HandleTimerTick());
    EXPECT_EQ(i, button->GetAnimationIndex());
  }
  EXPECT_EQ(BUTTON_NORMAL, button->GetShownFrame());

  // Leaving half-way turns the running animation round from where it is.
  button->HandleMouseMove(0, in);
  button->HandleTimerTick();
  button->HandleMouseMove(0, out);
  EXPECT_EQ(6, button->GetAnimationIndex());
  button->HandleTimerTick();
  EXPECT_EQ(5, button->GetAnimationIndex());

  // A press stops it at full hover; a release outside fades from there.
  button->HandleMouseMove(0, in);
  // A press stops the animation and shows the pressed look; a release outside restarts the fade at
  // index 10, one tick taking it to 9.
  button->HandleLeftButtonDown(0, in);
  EXPECT_FALSE(button->IsRunning());
  EXPECT_EQ(BUTTON_PRESSED, button->GetShownFrame());
  button->HandleLeftButtonUp(0, out);
  EXPECT_EQ(3 + 10, button->GetShownFrame());
  button->HandleTimerTick();
  EXPECT_EQ(3 + 9, button->GetShownFrame());

  // Disabled in the middle of a fade: the disabled look, not a frozen step.
  button->SetDisabledFlag(TRUE);
  EXPECT_EQ(BUTTON_DISABLED, button->GetShownFrame());
  EXPECT_FALSE(button->HandleTimerTick());
}

// An animated button caches 14 frames of 30 pixels: the four looks followed by ten steps.
TEST_F(ButtonTest, AnimationFramesBlendTheNormalLookIntoTheHoverLook) {
  auto button = Make<CImageButton>(CRect(10, 10, 40, 30), {{L"image", L"strip.bmp"}});
  Draw(*button);
  EXPECT_EQ(CSize(14 * 30, 20), button->GetImageCacheSize());
  // Step k draws the normal look at 1 - k/10 over the background, then the hover look at k/10.
  auto blend = [](int k) {
    const double t = k / 10.0;
    auto channel = [t](int normal, int hover) {
      const double under = normal * (1 - t) + 255 * t;
      return static_cast<int>(std::lround(hover * t + under * (1 - t)));
    };
    return RGB(channel(GetRValue(kNormalLook), GetRValue(kHoverLook)),
               channel(GetGValue(kNormalLook), GetGValue(kHoverLook)),
               channel(GetBValue(kNormalLook), GetBValue(kHoverLook)));
  };
  button->HandleMouseMove(0, CPoint(20, 20));
  // Steps 5 through 9 are drawn and checked one tick apart; the fifth tick reaches index 10, which
  // shows the plain hover look.
  for (int k = 5; k <= 9; ++k) {
    Draw(*button);
    EXPECT_TRUE(Near(m_canvas.At(25, 20), blend(k), 4)) << "step " << k;
    button->HandleTimerTick();
  }
  Draw(*button);
  EXPECT_TRUE(Near(m_canvas.At(25, 20), kHoverLook, 4));
}

// With animate set but no steps, hover shows at once, the cache stays four looks wide and a tick
// leaves nothing running.
TEST_F(ButtonTest, WithoutStepsTheAnimationNeverShows) {
  auto button = Make(CRect(10, 10, 40, 30), {{L"animate", L"1"}, {L"image", L"strip.bmp"}});
  button->HandleMouseMove(0, CPoint(20, 20));
  EXPECT_EQ(BUTTON_HOVER, button->GetShownFrame());
  Draw(*button);
  EXPECT_EQ(CSize(4 * 30, 20), button->GetImageCacheSize());
  EXPECT_TRUE(Near(m_canvas.At(25, 20), kHoverLook, 6));
  button->HandleTimerTick();
  EXPECT_FALSE(button->IsRunning());
}

TEST_F(ButtonTest, AttributesAndDefaults) {
  CDuiButton fromXml(nullptr, &m_parent);
  // Text colours carry 0xFF in the top byte, with red in the next byte, as the crtext cases show:
  // "255,0,0" becomes 0xFFFF0000.
  EXPECT_EQ(0xFF000000, fromXml.GetTextColor());
  EXPECT_TRUE(fromXml.IsTabStop());
  EXPECT_EQ(static_cast<UINT>(ALIGN_CENTER), fromXml.GetHorizontalAlignment());
  EXPECT_EQ(static_cast<UINT>(VALIGN_MIDDLE), fromXml.GetVerticalAlignment());
  EXPECT_EQ(4, fromXml.GetImageFrameCount());
  EXPECT_FALSE(fromXml.IsAnimated());

  // The directly built button starts with text colour 0xE1404040, unlike one made for XML, and its
  // state stays BUTTON_NORMAL.
  CDuiButton built(nullptr, &m_parent, 77, CRect(0, 0, 20, 20), L"OK", TRUE, TRUE);
  EXPECT_EQ(0xE1404040, built.GetTextColor());
  EXPECT_EQ(BUTTON_NORMAL, built.GetState()) << "made disabled, still the normal look";

  CImageButton image(nullptr, &m_parent);
  EXPECT_TRUE(image.IsAnimated());
  EXPECT_TRUE(image.MatchesTag(L"imgbtn"));
  EXPECT_TRUE(image.MatchesTag(L"button"));
  EXPECT_STREQ(L"button", image.GetBaseTag());
  EXPECT_FALSE(fromXml.MatchesTag(L"imgbtn"));
  // Tag matching is case-sensitive, and only the image button also answers to "imgbtn".
  EXPECT_FALSE(fromXml.MatchesTag(L"Button"));

  // Successful attributes answer 1 except animate and maxindex, which answer 0; unknown names
  // answer E_FAIL. showfocus is accepted whatever the value but only "1" and "true" turn the focus
  // frame on. A failed "skin:unknown" keeps the picture set earlier, while a failed "4711" leaves
  // none.
  const struct {
    LPCWSTR name;
    LPCWSTR value;
    HRESULT result;
    std::function<bool(const CDuiButton&)> holds;
  } cases[] = {
      {L"crtext", L"255,0,0", 1, [](const CDuiButton& b) { return b.GetTextColor() == 0xFFFF0000; }},
      {L"crtext", L"00FF00", 1, [](const CDuiButton& b) { return b.GetTextColor() == 0xFF00FF00; }},
      {L"animate", L"1", 0, [](const CDuiButton& b) { return b.IsAnimated() == TRUE; }},
      {L"maxindex", L"6", 0, [](const CDuiButton& b) { return b.GetMaxIndex() == 6; }},
      {L"showfocus", L"TRUE", 1, [](const CDuiButton& b) { return !b.ShowsFocus(); }},
      {L"showfocus", L"1", 1, [](const CDuiButton& b) { return b.ShowsFocus() == TRUE; }},
      {L"showfocus", L"yes", 1, [](const CDuiButton& b) { return !b.ShowsFocus(); }},
      {L"showfocus", L"true", 1, [](const CDuiButton& b) { return b.ShowsFocus() == TRUE; }},
      {L"img-btn", L"pic.bmp", 1, [](const CDuiButton& b) { return b.GetButtonImageSize() == CSize(6, 8); }},
      {L"img-btn", L"gone.bmp", E_FAIL, [](const CDuiButton& b) { return b.GetButtonImage() == nullptr; }},
      {L"img-btn", L"skin:pic", 1, [](const CDuiButton& b) { return b.GetButtonImage() != nullptr; }},
      {L"img-btn", L"skin:unknown", E_FAIL, [](const CDuiButton& b) { return b.GetButtonImage() != nullptr; }},
      {L"img-btn", L"", E_FAIL, [](const CDuiButton&) { return true; }},
      {L"img-btn", L"4711", E_FAIL, [](const CDuiButton& b) { return b.GetButtonImage() == nullptr; }},
      {L"frobnicate", L"1", E_FAIL, [](const CDuiButton&) { return true; }},
  };
  // One button runs through every case, so each case sees what the earlier ones set; the img-btn
  // cases in particular rely on that order.
  CDuiButton button(nullptr, &m_parent);
  for (const auto& c : cases) {
    EXPECT_EQ(c.result, button.ApplyAttribute(c.name, c.value, TRUE)) << Narrow(c.name) << "=" << Narrow(c.value);
    EXPECT_TRUE(c.holds(button)) << Narrow(c.name) << "=" << Narrow(c.value);
  }
  EXPECT_EQ(0, button.ApplyAttribute(L"img-btn", L"pic.bmp", FALSE)) << "a later change answers 0";
}

}  // namespace
