/*
 * Tests of CCheckButton drawn onto the fixture's canvas, with the six-frame strip from
 * KitCanvasTest as its picture. Each test builds a box through MakeBox and drives it through its
 * handlers and setters. It then checks GetState, IsChecked, the events and redraws the parent
 * recorded, and canvas pixels. The state is a look index from 0 to 5 (fresh, hovered, checked,
 * disabled, checked and hovered, checked and disabled) and picks the expected colour in
 * kFrameColors, so a look is proven by sampling one pixel of the picture.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "CheckFixture.h"
#include "kit/ControlEvent.h"
#include "kit/controls/CheckButton.h"

namespace {

using controltest::kBackground;
using controltest::kFrameColors;
using testsupport::Near;

// Centring the 10-pixel picture in 20 rows gives top 10 + (20 - 10) / 2 = 15, so rows 15 to 24
// hold it; kPicture lands inside and row 13 stays background. kOutside lies past the right edge at
// x = 110.
const CRect kBox(10, 10, 110, 30);      // 100 x 20: the 10 x 10 picture sits at (10, 15)
const CPoint kInside(60, 20);
const CPoint kOutside(150, 20);
const CPoint kPicture(15, 20);
// The colour counted both for the focus rectangle and for a greyed title.
const COLORREF kFocusGrey = RGB(128, 128, 128);

class CheckBox : public controltest::KitCanvasTest {
 protected:
  // The image file is the strip that SetUp wrote, so loading must succeed. Redraws are cleared
  // last so a test sees only those caused by its own steps.
  std::unique_ptr<CCheckButton> MakeBox(LPCWSTR title = L"Show the boot time") {
    auto box = std::make_unique<CCheckButton>(nullptr, &m_parent);
    EXPECT_TRUE(box->SetImageFile(L"six.bmp"));
    box->ApplyAttribute(L"title", title, TRUE);
    box->ApplyBounds(kBox);
    m_parent.redraws.clear();
    return box;
  }
  // Press and release points may differ, which lets a test release outside the box.
  void Click(CCheckButton& box, CPoint down, CPoint up) {
    box.HandleLeftButtonDown(MK_LBUTTON, down);
    box.HandleLeftButtonUp(0, up);
  }
  // Pixels near the focus grey anywhere in the control.
  int GreyPixels() const {
    // Scans every row of kBox; callers treat more than a few hits as a drawn rectangle, so stray
    // anti-aliased pixels do not count.
    int count = 0;
    for (int y = kBox.top; y < kBox.bottom; ++y) count += CountNear(kFocusGrey, y, kBox.left, kBox.right);
    return count;
  }

  // Covers the whole canvas and records each event and redraw request the box makes.
  controltest::ProbingParent m_parent{CRect(0, 0, kWidth, kHeight)};
};

// Every case starts from a fresh box drawn once. The change must then repaint without asking for a
// new image, and the next draw must show the right frame. A press counts as the hovered look.
TEST_F(CheckBox, EachStateShowsItsFrameOfTheStrip) {
  struct Case {
    const char* what;
    std::function<void(CCheckButton&)> reach;
    int state;
  };
  const Case cases[] = {
      {"fresh", [](CCheckButton&) {}, 0},
      {"hovered", [](CCheckButton& b) { b.HandleMouseMove(0, kInside); }, 1},
      {"checked", [](CCheckButton& b) { b.SetChecked(TRUE); }, 2},
      {"disabled", [](CCheckButton& b) { b.SetDisabledFlag(TRUE); }, 3},
      {"checked and hovered", [](CCheckButton& b) { b.SetChecked(TRUE); b.HandleMouseMove(0, kInside); }, 4},
      {"checked and disabled", [](CCheckButton& b) { b.SetChecked(TRUE); b.SetDisabledFlag(TRUE); }, 5},
      {"pressed", [](CCheckButton& b) { b.HandleLeftButtonDown(MK_LBUTTON, kInside); }, 1},
      {"hover left again", [](CCheckButton& b) { b.HandleMouseMove(0, kInside); b.HandleMouseMove(0, kOutside); }, 0},
      {"enabled again", [](CCheckButton& b) { b.SetChecked(TRUE); b.SetDisabledFlag(TRUE); b.SetDisabledFlag(FALSE); }, 2},
  };
  for (const Case& c : cases) {
    auto box = MakeBox();
    box->DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));  // the cache is built before the change
    c.reach(*box);
    EXPECT_EQ(c.state, box->GetState()) << c.what;
    // A look change reuses the cache, so no redraw may ask to refresh the image.
    for (const auto& redraw : m_parent.redraws) EXPECT_FALSE(redraw.refreshImage) << c.what;
    box->DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
    EXPECT_TRUE(Near(At(kPicture.x, kPicture.y), kFrameColors[c.state], 2)) << c.what;
    EXPECT_EQ(kBackground, At(kPicture.x, 13)) << c.what << ": above the centred picture";
  }
}

// Of the six looks only those shown are drawn and kept, each once: a look shown again is
// copied from where it was drawn.
TEST_F(CheckBox, TheCachedImageHoldsOnlyTheLooksShown) {
  auto box = MakeBox();
  const struct {
    const char* what;
    std::function<void(CCheckButton&)> reach;
    int state;
    int columns;
  } steps[] = {
      {"fresh", [](CCheckButton&) {}, 0, 1},
      {"hovered", [](CCheckButton& b) { b.HandleMouseMove(0, kInside); }, 1, 2},
      {"left again", [](CCheckButton& b) { b.HandleMouseMove(0, kOutside); }, 0, 2},
      {"checked", [](CCheckButton& b) { b.SetChecked(TRUE); }, 2, 3},
      {"hovered again", [](CCheckButton& b) { b.SetChecked(FALSE); b.HandleMouseMove(0, kInside); }, 1, 3},
  };
  for (const auto& step : steps) {
    step.reach(*box);
    box->DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
    // One box-sized column per distinct look shown: after hovering, 2 × 100 = 200 by 20. Returning
    // to a look already drawn keeps the width.
    EXPECT_EQ(CSize(step.columns * kBox.Width(), kBox.Height()), box->GetImageCacheSize()) << step.what;
    EXPECT_TRUE(Near(At(kPicture.x, kPicture.y), kFrameColors[step.state], 2)) << step.what;
    EXPECT_EQ(kBackground, At(kPicture.x, 13)) << step.what << ": the background under every look";
  }
}

// The probe reads IsChecked while the parent handles the event, so seen == TRUE proves the toggle
// happens before the report. The box stays hovered, giving look 4.
TEST_F(CheckBox, ClickTogglesAndReportsOnceWithTheNewFlag) {
  auto box = MakeBox();
  BOOL seen = -1;
  m_parent.probe = [&] { seen = box->IsChecked(); };
  Click(*box, kInside, kInside);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(TRUE, seen);
  ASSERT_EQ(1u, m_parent.events.size());
  EXPECT_EQ(box->GetObjectId(), m_parent.events[0].id);
  EXPECT_EQ(static_cast<UINT>(EVENT_CLICK), m_parent.events[0].event);
  EXPECT_EQ(0u, m_parent.events[0].wParam);
  EXPECT_EQ(0, m_parent.events[0].lParam);
  EXPECT_EQ(4, box->GetState());

  // A double click arrives as a second press: two toggles, two clicks.
  Click(*box, kInside, kInside);
  Click(*box, kInside, kInside);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(3u, m_parent.events.size());
}

// Releasing outside neither toggles nor reports, and leaves the unhovered look.
TEST_F(CheckBox, ReleaseOutsideOrWhileDisabledDoesNothing) {
  auto box = MakeBox();
  Click(*box, kInside, kOutside);
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(0, box->GetState());
  box->SetChecked(TRUE);
  Click(*box, kInside, kOutside);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(2, box->GetState());

  // A release without a press inside only changes the look.
  EXPECT_TRUE(box->HandleLeftButtonUp(0, kInside));
  EXPECT_EQ(4, box->GetState());
  EXPECT_TRUE(box->IsChecked());

  // While disabled a click is ignored, a move is not handled, and the look is 5. No event was
  // reported anywhere in this test.
  box->SetDisabledFlag(TRUE);
  Click(*box, kInside, kInside);
  EXPECT_FALSE(box->HandleMouseMove(0, kOutside));
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(5, box->GetState());
  EXPECT_TRUE(m_parent.events.empty());
}

// Space acts only on the focused box and only without modifiers; the shortcut needs its
// exact modifier; neither reports an event, and a disabled box ignores both.
TEST_F(CheckBox, SpaceAndShortcutToggleWithoutEvents) {
  // handled doubles as the expected check flag, since a handled key toggles and an unhandled one
  // leaves the box unchecked.
  struct Case {
    const char* what;
    BOOL focus;
    BOOL disabled;
    UINT key;
    UINT modifiers;
    BOOL handled;
  };
  const Case cases[] = {
      {"space, focused", TRUE, FALSE, VK_SPACE, 0, TRUE},
      {"space with shift", TRUE, FALSE, VK_SPACE, VK_SHIFT, FALSE},
      {"space with ctrl", TRUE, FALSE, VK_SPACE, VK_CONTROL, FALSE},
      {"space, not focused", FALSE, FALSE, VK_SPACE, 0, FALSE},
      {"shortcut", FALSE, FALSE, VK_F5, VK_CONTROL, TRUE},
      {"shortcut key alone", FALSE, FALSE, VK_F5, 0, FALSE},
      {"shortcut, disabled", FALSE, TRUE, VK_F5, VK_CONTROL, FALSE},
      {"other key, focused", TRUE, FALSE, VK_RETURN, 0, FALSE},
  };
  for (const Case& c : cases) {
    auto box = MakeBox();
    // Set on every box so Space cases also prove the shortcut does not swallow other keys.
    box->ApplyAttribute(L"shortcut", L"Ctrl+F5", TRUE);
    if (c.focus) {
      EXPECT_TRUE(box->SetKeyboardFocus(TRUE));
    }
    if (c.disabled) box->SetDisabledFlag(TRUE);
    EXPECT_EQ(c.handled, box->HandleKeyDown(c.key, 1, c.modifiers)) << c.what;
    EXPECT_EQ(c.handled, box->IsChecked()) << c.what;
    // A second identical key toggles back, so the key acts as a toggle rather than a set.
    if (c.handled) {
      EXPECT_TRUE(box->HandleKeyDown(c.key, 1, c.modifiers));
      EXPECT_FALSE(box->IsChecked()) << c.what << ": a second key turns it back";
    }
  }
  EXPECT_TRUE(m_parent.events.empty());
}

// Giving focus fails while hidden or disabled. Taking it away still works on a hidden box and
// still asks for a repaint.
TEST_F(CheckBox, FocusIsRefusedWhileHiddenOrDisabledButAlwaysTakenAway) {
  auto box = MakeBox();
  box->SetVisibleFlag(FALSE);
  EXPECT_FALSE(box->SetKeyboardFocus(TRUE));
  EXPECT_FALSE(box->HasKeyboardFocus());
  box->SetVisibleFlag(TRUE);
  box->SetDisabledFlag(TRUE);
  EXPECT_FALSE(box->SetKeyboardFocus(TRUE));
  box->SetDisabledFlag(FALSE);

  ASSERT_TRUE(box->SetKeyboardFocus(TRUE));
  // Gaining focus changes the cached image, so exactly one redraw with refreshImage is expected.
  ASSERT_EQ(1u, m_parent.redraws.size());
  EXPECT_TRUE(m_parent.redraws[0].refreshImage) << "the focus rectangle is part of the cache";
  // Hidden while focused, then the focus moves on: the box must stop answering Space.
  box->SetVisibleFlag(FALSE);
  box->SetKeyboardFocus(FALSE);
  EXPECT_FALSE(box->HasKeyboardFocus());
  EXPECT_EQ(2u, m_parent.redraws.size());
  box->SetVisibleFlag(TRUE);
  EXPECT_FALSE(box->HandleKeyDown(VK_SPACE, 1, 0));
  EXPECT_FALSE(box->IsChecked());

  // A press on a checked box marks the focus without asking for a repaint of its own.
  box->SetChecked(TRUE);
  m_parent.redraws.clear();
  box->HandleLeftButtonDown(MK_LBUTTON, kInside);
  EXPECT_TRUE(box->HasKeyboardFocus());
  for (const auto& redraw : m_parent.redraws) EXPECT_FALSE(redraw.refreshImage);
}

// A grey rectangle needs a focused box, a non-empty title and a true showfocus; "0" and "false"
// turn it off. The picture keeps frame 0 in every case.
TEST_F(CheckBox, FocusRectangleOnlyWithTitleAndShowFocus) {
  struct Case {
    const char* what;
    LPCWSTR title;
    LPCWSTR showFocus;
    BOOL focus;
    bool grey;
  };
  const Case cases[] = {
      {"focused", L"Retain patches", L"1", TRUE, true},
      {"not focused", L"Retain patches", L"1", FALSE, false},
      {"showfocus 0", L"Retain patches", L"0", TRUE, false},
      {"showfocus false", L"Retain patches", L"false", TRUE, false},
      {"no title", L"", L"true", TRUE, false},
  };
  for (const Case& c : cases) {
    Canvas().Fill(kBackground);
    auto box = MakeBox(c.title);
    // The attribute answers 1 for each of these values.
    EXPECT_EQ(1, box->ApplyAttribute(L"showfocus", c.showFocus, TRUE));
    box->SetKeyboardFocus(c.focus);
    box->DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
    EXPECT_EQ(c.grey, GreyPixels() > 4) << c.what;
    EXPECT_TRUE(Near(At(kPicture.x, kPicture.y), kFrameColors[0], 2)) << c.what;
  }
}

// Told apart by colour alone: the disabled unchecked look greys its title, the disabled
// checked one keeps the text colour.
TEST_F(CheckBox, OnlyTheDisabledUncheckedLookGreysTheTitle) {
  // A wide font makes enough title pixels to count. Counting starts at kBox.left + 12, past the
  // picture's columns 10 to 19, so frame colours never mix into the tally.
  const COLORREF red = RGB(255, 0, 0);
  const struct {
    BOOL checked;
    BOOL disabled;
    bool grey;
  } cases[] = {{FALSE, FALSE, false}, {FALSE, TRUE, true}, {TRUE, TRUE, false}, {TRUE, FALSE, false}};
  for (const auto& c : cases) {
    Canvas().Fill(kBackground);
    auto box = MakeBox(L"Boot time");
    box->ApplyAttribute(L"fontname", L"Tahoma", TRUE);
    box->ApplyAttribute(L"fontwidth", L"16", TRUE);
    box->ApplyAttribute(L"crtext", L"FF0000", TRUE);
    box->SetChecked(c.checked);
    box->SetDisabledFlag(c.disabled);
    box->DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
    int greyPixels = 0, redPixels = 0;
    for (int y = kBox.top; y < kBox.bottom; ++y) {
      greyPixels += CountNear(kFocusGrey, y, kBox.left + 12, kBox.right);
      redPixels += CountNear(red, y, kBox.left + 12, kBox.right);
    }
    EXPECT_EQ(c.grey, greyPixels > 3) << "state " << box->GetState();
    EXPECT_EQ(!c.grey, redPixels > 3) << "state " << box->GetState();
  }
}

// With center or right alignment the picture stays at the left. The focus rectangle's top row has
// no grey over the picture's ten columns, but more than 4 grey pixels further right.
TEST_F(CheckBox, PictureStaysLeftWhateverTheAlignment) {
  for (LPCWSTR align : {L"center", L"right"}) {
    Canvas().Fill(kBackground);
    auto box = MakeBox(L"On");  // short enough to leave room before it
    box->ApplyAttribute(L"align", align, TRUE);
    box->ApplyAttribute(L"valign", L"top", TRUE);
    box->SetKeyboardFocus(TRUE);
    box->DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
    EXPECT_TRUE(Near(At(kPicture.x, kPicture.y), kFrameColors[0], 2)) << align;
    // The focus rectangle moved right with the title, away from the picture's left edge.
    EXPECT_EQ(0, CountNear(kFocusGrey, kBox.top, kBox.left, kBox.left + 10)) << align;
    EXPECT_GT(CountNear(kFocusGrey, kBox.top, kBox.left + 10, kBox.right), 4) << align;
  }
}

// SetChecked stores the value as given (5) and returns it, with look 2 and one plain repaint.
// Setting the same value again asks for nothing, and a click turns 5 into FALSE. On a disabled box
// the setter returns FALSE and leaves look 3.
TEST_F(CheckBox, SetterKeepsAnyNumberAndIgnoresDisabledBoxes) {
  auto box = MakeBox();
  EXPECT_EQ(5, box->SetChecked(5));
  EXPECT_EQ(5, box->IsChecked());
  EXPECT_EQ(2, box->GetState());
  ASSERT_EQ(1u, m_parent.redraws.size());
  EXPECT_FALSE(m_parent.redraws[0].refreshImage);
  EXPECT_EQ(5, box->SetChecked(5));
  EXPECT_EQ(1u, m_parent.redraws.size()) << "no change, no repaint";
  Click(*box, kInside, kInside);
  EXPECT_EQ(FALSE, box->IsChecked()) << "a click takes the logical not";

  box->SetDisabledFlag(TRUE);
  EXPECT_EQ(FALSE, box->SetChecked(TRUE));
  EXPECT_EQ(3, box->GetState());
  EXPECT_EQ(1u, m_parent.events.size()) << "only the click reported";
}

// "check" takes only lowercase "true": "TRUE" and "1" answer 1 but leave the box unchecked, and an
// empty value fails. Outside loading it still checks the box but answers 0. crtext accepts both a
// comma triple and a hex string. The defaults of a fresh box are checked last.
TEST_F(CheckBox, AttributesAnswerAndTakeEffect) {
  struct Case {
    LPCWSTR name;
    LPCWSTR value;
    BOOL loading;
    HRESULT result;
    std::function<bool(const CCheckButton&)> holds;
  };
  const Case cases[] = {
      {L"check", L"true", TRUE, 1, [](const CCheckButton& b) { return b.IsChecked() && b.GetState() == 2; }},
      {L"check", L"true", FALSE, 0, [](const CCheckButton& b) { return b.IsChecked() == TRUE; }},
      {L"check", L"TRUE", TRUE, 1, [](const CCheckButton& b) { return !b.IsChecked(); }},
      {L"check", L"1", TRUE, 1, [](const CCheckButton& b) { return !b.IsChecked(); }},
      {L"check", L"", TRUE, E_FAIL, [](const CCheckButton& b) { return !b.IsChecked(); }},
      {L"crtext", L"255,0,0", TRUE, 1, [](const CCheckButton& b) { return b.GetTextColor() == 0xFFFF0000; }},
      {L"crtext", L"00FF00", FALSE, 1, [](const CCheckButton& b) { return b.GetTextColor() == 0xFF00FF00; }},
      {L"showfocus", L"2", TRUE, 1, [](const CCheckButton& b) { return b.ShowsFocus() == TRUE; }},
      {L"showfocus", L"false", TRUE, 1, [](const CCheckButton& b) { return !b.ShowsFocus(); }},
      {L"group", L"a", TRUE, E_FAIL, [](const CCheckButton&) { return true; }},
  };
  for (const Case& c : cases) {
    CCheckButton box(nullptr, &m_parent);
    EXPECT_EQ(c.result, box.ApplyAttribute(c.name, c.value, c.loading)) << c.name << "=" << testing::PrintToString(c.value);
    EXPECT_TRUE(c.holds(box)) << c.name;
  }
  CCheckButton fresh(nullptr, &m_parent);
  EXPECT_TRUE(fresh.IsTabStop());
  EXPECT_EQ(static_cast<UINT>(VALIGN_MIDDLE), fresh.GetVerticalAlignment());
  EXPECT_EQ(6, fresh.GetImageFrameCount());
  EXPECT_EQ(0xFE000000u, fresh.GetTextColor());
  EXPECT_FALSE(fresh.TakesDoubleClicks());
}

// Attributes apply in the element's order: a "check" after "disable" is lost, one before
// it stays and shows disabled.
TEST_F(CheckBox, CheckAndDisableFollowTheElementOrder) {
  // Once disabled, a later "check" has no effect.
  CCheckButton late(nullptr, &m_parent);
  late.ApplyAttribute(L"disable", L"1", TRUE);
  late.ApplyAttribute(L"check", L"true", TRUE);
  EXPECT_FALSE(late.IsChecked());

  CCheckButton early(nullptr, &m_parent);
  early.ApplyAttribute(L"check", L"true", TRUE);
  early.ApplyAttribute(L"disable", L"1", TRUE);
  EXPECT_TRUE(early.IsChecked());
  EXPECT_TRUE(early.IsDisabled());
}

// Built with id 42, bounds, title and two TRUE flags, the box is expected at look 3, responsive,
// with font size 12.
TEST_F(CheckBox, CodeBuiltBoxStartsInItsLook) {
  CCheckButton box(nullptr, &m_parent, 42, kBox, L"Boot assistant", TRUE, TRUE);
  EXPECT_EQ(42u, box.GetObjectId());
  EXPECT_TRUE(box.IsResponsive());
  EXPECT_EQ(L"Boot assistant", box.GetTitleText());
  EXPECT_EQ(3, box.GetState());
  EXPECT_EQ(12, box.GetFontSize());
  EXPECT_TRUE(box.IsTabStop());
}

}  // namespace
