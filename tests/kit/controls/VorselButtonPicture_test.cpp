// The custom button and picture against the kit's button and picture: each difference is
// checked on both, so the kit control's answer shows what the variant changes.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ShapeCanvas.h"
#include "kit/ControlEvent.h"
#include "kit/DuiButton.h"
#include "kit/DuiPicture.h"
#include "kit/DuiSystem.h"
#include "kit/controls/DuiButtonVorsel.h"
#include "kit/controls/DuiPictureVorsel.h"
#include "tests/kit/BitmapFile.h"
#include "tests/kit/KitFixture.h"

namespace {

using testsupport::Near;

// The canvas is filled with this before each draw.
const COLORREF kGround = RGB(255, 255, 255);
// Both button kinds are built here, and (20, 20) and (22, 20) lie inside, (200, 20) outside.
const CRect kButtonRect(10, 10, 70, 40);

class VorselControls : public controltest::CanvasTest {
 protected:
  // The 20 x 20 image is written before Start, for the picture tests.
  void SetUp() override {
    CanvasTest::SetUp();
    m_kit.Write(L"red.bmp", kittest::BitmapFileBytes(20, 20, [](int, int) { return RGB(200, 0, 0); }));
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    m_kit.Start();
  }
  // Lists the reported event codes in order, ignoring their ids and parameters.
  std::vector<UINT> Events() const {
    std::vector<UINT> codes;
    for (const auto& e : m_parent.events) codes.push_back(e.event);
    return codes;
  }

  kittest::ScratchKit m_kit;
};

// Moves inside, one more inside, one outside, then a press and release inside.
struct ButtonRun {
  // Reports from the first two moves inside and the move out.
  std::vector<UINT> moveEvents;
  // GetState right after the press, before the drag and release.
  int heldState;
  // Reports from the press, a small held move and the release.
  std::vector<UINT> pressEvents;
};

// The same sequence runs for any button type, so its results can be compared with the kit button's
// directly.
template <typename T>
ButtonRun RunButton(kittest::RecordingParent& parent) {
  T button(nullptr, &parent, 5, kButtonRect);
  ButtonRun run;
  button.HandleMouseMove(0, CPoint(20, 20));
  button.HandleMouseMove(0, CPoint(21, 20));  // the look does not change
  button.HandleMouseMove(0, CPoint(200, 20));
  for (const auto& e : parent.events) run.moveEvents.push_back(e.event);
  // Reports are cleared after the re-entry, so the press reports start from zero.
  parent.events.clear();
  button.HandleMouseMove(0, CPoint(20, 20));
  parent.events.clear();
  button.HandleLeftButtonDown(0, CPoint(20, 20));
  run.heldState = button.GetState();
  button.HandleMouseMove(MK_LBUTTON, CPoint(22, 20));
  button.HandleLeftButtonUp(0, CPoint(22, 20));
  for (const auto& e : parent.events) run.pressEvents.push_back(e.event);
  parent.events.clear();
  return run;
}

TEST_F(VorselControls, CustomButtonReportsEveryMoveAndActsOnThePress) {
  const ButtonRun kit = RunButton<CDuiButton>(m_parent);
  // The kit button reports no moves, shows pressed while held, and clicks on release.
  EXPECT_TRUE(kit.moveEvents.empty());
  EXPECT_EQ(BUTTON_PRESSED, kit.heldState);
  EXPECT_EQ((std::vector<UINT>{EVENT_PRESS, EVENT_CLICK}), kit.pressEvents);

  const ButtonRun custom = RunButton<CDuiButtonVorsel>(m_parent);
  EXPECT_EQ((std::vector<UINT>{EVENT_HOVER, EVENT_HOVER}), custom.moveEvents) << "one per move inside";
  // The custom button reports a hover on the held move at (22, 20) instead of a click.
  EXPECT_EQ(BUTTON_HOVER, custom.heldState) << "the hover look stays while held";
  EXPECT_EQ((std::vector<UINT>{EVENT_PRESS, EVENT_HOVER}), custom.pressEvents) << "no click from the mouse";
}

TEST_F(VorselControls, CustomButtonStillClicksFromTheKeyboard) {
  CDuiButtonVorsel button(nullptr, &m_parent, 5, kButtonRect);
  // A press takes the focus, which the space key needs.
  button.HandleLeftButtonDown(0, CPoint(20, 20));  // takes the focus
  EXPECT_TRUE(button.IsFocused());
  m_parent.events.clear();
  // Space still gives press then click, unlike a mouse release.
  EXPECT_TRUE(button.HandleKeyDown(VK_SPACE, 1, 0));
  EXPECT_EQ((std::vector<UINT>{EVENT_PRESS, EVENT_CLICK}), Events());

  // Disabled: neither the moves nor the press report.
  m_parent.events.clear();
  button.SetDisabledFlag(TRUE);
  button.HandleMouseMove(0, CPoint(20, 20));
  button.HandleLeftButtonDown(0, CPoint(20, 20));
  // When disabled, neither a move inside nor a press inside reports anything.
  EXPECT_TRUE(Events().empty());
  // Outside: the press does nothing.
  button.SetDisabledFlag(FALSE);
  // A press outside the bounds reports nothing once enabled again.
  button.HandleLeftButtonDown(0, CPoint(200, 20));
  EXPECT_TRUE(Events().empty());
}

TEST_F(VorselControls, CustomButtonPressEndsTheHoverAnimationAtItsEnd) {
  CDuiButtonVorsel button(nullptr, &m_parent, 5, kButtonRect);
  button.ApplyAttribute(L"animate", L"1", TRUE);
  // With 10 frames, entering starts half-way at index 5 and the animation runs.
  button.ApplyAttribute(L"maxindex", L"10", TRUE);
  button.HandleMouseMove(0, CPoint(20, 20));
  EXPECT_EQ(5, button.GetAnimationIndex()) << "entered half-way";
  EXPECT_TRUE(button.IsRunning());
  button.HandleLeftButtonDown(0, CPoint(20, 20));
  EXPECT_FALSE(button.IsRunning());
  // The press stops the animation and jumps to the last frame, 10.
  EXPECT_EQ(10, button.GetAnimationIndex());
}

TEST_F(VorselControls, CustomPictureReportsTheMouseWithItsCoordinates) {
  CDuiPicture kit(nullptr, &m_parent);
  kit.ApplyBounds(CRect(10, 10, 50, 50));
  kit.HandleMouseMove(0, CPoint(20, 30));
  kit.HandleLeftButtonDown(0, CPoint(20, 30));
  kit.HandleLeftButtonUp(0, CPoint(20, 30));
  // The kit picture reports none of the three mouse actions.
  EXPECT_TRUE(Events().empty());

  CDuiPictureVorsel custom(nullptr, &m_parent, 44, CRect(10, 10, 50, 50), TRUE);
  custom.SetDisabledFlag(TRUE);  // tested neither
  EXPECT_TRUE(custom.HandleMouseMove(0, CPoint(20, 30)));
  EXPECT_TRUE(custom.HandleLeftButtonDown(0, CPoint(21, 31)));
  // The release is reported as a click even far outside the bounds, with those coordinates.
  EXPECT_TRUE(custom.HandleLeftButtonUp(0, CPoint(-5, 300)));  // released outside
  ASSERT_EQ(3u, m_parent.events.size());
  const struct {
    UINT event;
    int x;
    int y;
  } expected[] = {{EVENT_HOVER, 20, 30}, {EVENT_PRESS, 21, 31}, {EVENT_CLICK, -5, 300}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(44u, m_parent.events[i].id);
    EXPECT_EQ(expected[i].event, m_parent.events[i].event);
    // The x coordinate arrives in wParam and the y coordinate in lParam.
    EXPECT_EQ(expected[i].x, static_cast<int>(m_parent.events[i].wParam));
    EXPECT_EQ(expected[i].y, static_cast<int>(m_parent.events[i].lParam));
  }
}

TEST_F(VorselControls, CustomPictureHidesWithSubShow) {
  CDuiPicture kit(nullptr, &m_parent);
  CDuiPictureVorsel custom(nullptr, &m_parent);
  CControlBase* pictures[] = {&kit, &custom};
  // With sub-show off, the kit picture still draws its red image and the custom one does not.
  const bool drawn[] = {true, false};
  for (int i = 0; i < 2; ++i) {
    auto* picture = static_cast<CControlBaseFont*>(pictures[i]);
    ASSERT_EQ(1, picture->ApplyAttribute(L"image", L"red.bmp", TRUE));
    picture->ApplyBounds(CRect(10, 10, 30, 30));
    picture->SetSubShow(FALSE);
    Canvas().Fill(kGround);
    picture->DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
    EXPECT_EQ(drawn[i], static_cast<bool>(Near(At(20, 20), RGB(200, 0, 0), 4))) << i;
  }
  custom.SetSubShow(TRUE);
  Canvas().Fill(kGround);
  custom.DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
  // Turning sub-show back on makes the custom picture draw.
  EXPECT_TRUE(Near(At(20, 20), RGB(200, 0, 0), 4));
}

TEST_F(VorselControls, SetDrawModeRepaintsOnlyOnAChange) {
  CDuiPictureVorsel picture(nullptr, &m_parent, 44, CRect(0, 0, 20, 20), TRUE);
  struct Case {
    int mode;
    int frameSize;
    BOOL changed;
  };
  // Extrude ignores the frame size, so 3 to 9 is no change; frame compares it, so 3 to 5 is a
  // change; tile differs from frame as a mode.
  const Case cases[] = {{PICTURE_EXTRUDE, 3, TRUE}, {PICTURE_EXTRUDE, 9, FALSE}, {PICTURE_FRAME, 3, TRUE},
                        {PICTURE_FRAME, 3, FALSE},  {PICTURE_FRAME, 5, TRUE},    {PICTURE_TILE, 5, TRUE}};
  for (const Case& c : cases) {
    m_parent.redraws.clear();
    EXPECT_EQ(c.changed, picture.SetDrawMode(c.mode, c.frameSize)) << c.mode << "/" << c.frameSize;
    // A change asks the parent for exactly one redraw with the image refreshed; no change asks for
    // none.
    EXPECT_EQ(c.changed ? 1u : 0u, m_parent.redraws.size());
    if (c.changed) {
      EXPECT_TRUE(m_parent.redraws[0].refreshImage);
    }
    // The mode is stored whether or not it changed.
    EXPECT_EQ(c.mode, picture.GetDrawMode());
  }
  CDuiPictureVorsel hidden(nullptr, &m_parent, 45, CRect(0, 0, 20, 20), FALSE);
  // A last constructor argument of FALSE leaves the picture hidden, with its id kept.
  EXPECT_FALSE(hidden.IsVisible());
  EXPECT_EQ(45u, hidden.GetObjectId());
}

TEST_F(VorselControls, EachVariantAnswersOnlyItsOwnTag) {
  DuiSystem* system = DuiSystem::ObtainInstance();
  const struct {
    LPCWSTR tag;
    LPCWSTR other;
  } pairs[] = {{L"button", L"buttonvorsel"}, {L"buttonvorsel", L"button"}, {L"img", L"imgvorsel"},
               {L"imgvorsel", L"img"}};
  // Each tag builds a control that reports that tag, matches only it and has no base tag.
  for (const auto& pair : pairs) {
    std::unique_ptr<CControlBase> control(system->CreateControlForTag(pair.tag, nullptr, &m_parent));
    ASSERT_NE(nullptr, control) << kittest::Narrow(pair.tag);
    EXPECT_STREQ(pair.tag, control->GetTag());
    EXPECT_TRUE(control->MatchesTag(pair.tag));
    EXPECT_FALSE(control->MatchesTag(pair.other)) << kittest::Narrow(pair.tag);
    EXPECT_EQ(nullptr, control->GetBaseTag());
  }
  std::unique_ptr<CControlBase> button(system->CreateControlForTag(L"buttonvorsel", nullptr, &m_parent));
  // The variant tags build the variant classes themselves.
  EXPECT_NE(nullptr, dynamic_cast<CDuiButtonVorsel*>(button.get()));
  std::unique_ptr<CControlBase> picture(system->CreateControlForTag(L"imgvorsel", nullptr, &m_parent));
  EXPECT_NE(nullptr, dynamic_cast<CDuiPictureVorsel*>(picture.get()));
}

}  // namespace
