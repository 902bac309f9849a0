/*
 * Tests the text, link and hide buttons against a recording parent and a white canvas. The fixture
 * gives every button one text colour per state (normal, hover, pressed, disabled). ShownLook then
 * turns a drawing back into the state index that GetState should return. Events checks that each
 * report has zero parameters and lists their codes, so tests compare whole sequences such as press
 * then click. The link button is checked on the rect it learns when painted and on the launcher it
 * hands its target to. The hide button is checked on which of its columns shows as the mouse
 * moves, presses and leaves.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "CheckFixture.h"
#include "kit/ActionLauncher.h"
#include "kit/ControlEvent.h"
#include "kit/controls/HideButton.h"
#include "kit/controls/LinkButton.h"
#include "kit/controls/TextButton.h"

namespace {

using kittest::ReportedEvent;

// The four state colours are far apart, so a pixel near one cannot also be near another.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 192, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGrey = RGB(128, 128, 128);
const COLORREF kLookColors[4] = {kRed, kGreen, kBlue, kGrey};
// Every button is placed here, and PixelsOf only counts inside it.
const CRect kButton(10, 10, 190, 50);

// Drawn looks are told apart by which of four far-apart colours their text uses; no test
// compares the shapes of letters.
class TextButtons : public controltest::KitCanvasTest {
 protected:
  // Each test starts on an all-white canvas, so any non-white pixel was drawn by the control under
  // test.
  void SetUp() override {
    KitCanvasTest::SetUp();
    Canvas().Fill(kWhite);
  }

  template <typename T>
  std::unique_ptr<T> Make(LPCWSTR title) {
    // Every attribute in the list must return 1. crtext and crpush are hexadecimal, while crhover
    // and crdisable are decimal parts, so both colour forms are in use.
    auto button = std::make_unique<T>(nullptr, &m_parent);
    for (const auto& [name, value] : {std::pair<LPCWSTR, LPCWSTR>{L"fontname", L"Tahoma"}, {L"fontwidth", L"20"},
                                       {L"crtext", L"FF0000"}, {L"crhover", L"0,192,0"},
                                       {L"crpush", L"0000FF"}, {L"crdisable", L"128,128,128"}}) {
      EXPECT_EQ(1, button->ApplyAttribute(name, value, TRUE)) << name;
    }
    // The title's result is not checked, since the link and hide buttons accept it too.
    button->ApplyAttribute(L"title", title, TRUE);
    button->ApplyBounds(kButton);
    return button;
  }
  // Redraws the control over a white canvas.
  void Redraw(CControlBase& control) {
    // Refilling first removes the previous look, so ShownLook sees only this draw.
    Canvas().Fill(kWhite);
    control.DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
  }
  // Counts pixels near the colour, row by row, across the button's rect only.
  int PixelsOf(COLORREF color) const {
    int count = 0;
    for (int y = kButton.top; y < kButton.bottom; ++y) count += CountNear(color, y, kButton.left, kButton.right);
    return count;
  }
  // Which of the four look colours shows; -1 for none or more than one.
  int ShownLook() const {
    int shown = -1;
    for (int i = 0; i < 4; ++i) {
      if (PixelsOf(kLookColors[i]) > 3) {
        if (shown != -1) return -1;
        shown = i;
      }
    }
    return shown;
  }
  // Besides listing the codes in order, this fails the test if any report carries a non-zero
  // wParam or lParam.
  std::vector<UINT> Events() const {
    std::vector<UINT> codes;
    for (const ReportedEvent& e : m_parent.events) {
      EXPECT_EQ(0u, e.wParam);
      EXPECT_EQ(0, e.lParam);
      codes.push_back(e.event);
    }
    return codes;
  }

  kittest::RecordingParent m_parent{CRect(0, 0, kWidth, kHeight)};
};

const std::vector<UINT> kPressClick = {EVENT_PRESS, EVENT_CLICK};
const std::vector<UINT> kPressOnly = {EVENT_PRESS};

TEST_F(TextButtons, TextButtonShowsTheColourOfEachLook) {
  struct Case {
    const char* what;
    std::function<void(CTextButton&)> reach;
    int state;
  };
  // The state numbers 0 to 3 are normal, hover, pressed and disabled, the same order as
  // kLookColors. A press moved off the button keeps the pressed look, and enabling again returns
  // to normal.
  const Case cases[] = {
      {"normal", [](CTextButton&) {}, 0},
      {"hover", [](CTextButton& b) { b.HandleMouseMove(0, CPoint(180, 45)); }, 1},
      {"pressed", [](CTextButton& b) { b.HandleLeftButtonDown(MK_LBUTTON, CPoint(100, 30)); }, 2},
      {"pressed and moved away", [](CTextButton& b) {
         b.HandleLeftButtonDown(MK_LBUTTON, CPoint(100, 30));
         b.HandleMouseMove(0, CPoint(5, 5));
       }, 2},
      {"disabled", [](CTextButton& b) { b.SetDisabledFlag(TRUE); }, 3},
      {"enabled again", [](CTextButton& b) { b.SetDisabledFlag(TRUE); b.SetDisabledFlag(FALSE); }, 0},
      {"left", [](CTextButton& b) { b.HandleMouseMove(0, CPoint(100, 30)); b.HandleMouseMove(0, CPoint(5, 5)); }, 0},
  };
  for (const Case& c : cases) {
    auto button = Make<CTextButton>(L"Restore");
    // A first draw comes before each action, as a shown button would have had.
    Redraw(*button);
    c.reach(*button);
    EXPECT_EQ(c.state, button->GetState()) << c.what;
    Redraw(*button);
    // The state must also show as its own colour once drawn.
    EXPECT_EQ(c.state, ShownLook()) << c.what;
  }
}

TEST_F(TextButtons, TextButtonReportsPressAndClickOverItsWholeArea) {
  auto button = Make<CTextButton>(L"Save");
  // This point is far from the title but inside the bounds, and it still counts.
  EXPECT_TRUE(button->HandleLeftButtonDown(MK_LBUTTON, CPoint(185, 45)));  // far from the text
  EXPECT_EQ(kPressOnly, Events());
  EXPECT_TRUE(button->HandleLeftButtonUp(0, CPoint(185, 45)));
  EXPECT_EQ(kPressClick, Events());
  // After a click inside, the button goes back to hover, not normal, and the click carries the
  // button's own id.
  EXPECT_EQ(1, button->GetState());
  EXPECT_EQ(button->GetObjectId(), m_parent.events[1].id);

  // Released elsewhere: no click, back to normal.
  m_parent.events.clear();
  button->HandleLeftButtonDown(MK_LBUTTON, CPoint(20, 20));
  // Released outside: still handled (TRUE), but only the press is reported and the state drops to
  // normal.
  EXPECT_TRUE(button->HandleLeftButtonUp(0, CPoint(5, 5)));
  EXPECT_EQ(kPressOnly, Events());
  EXPECT_EQ(0, button->GetState());

  // A release without a press inside is no click.
  m_parent.events.clear();
  // A release without a press inside reports nothing.
  button->HandleLeftButtonUp(0, CPoint(20, 20));
  EXPECT_TRUE(m_parent.events.empty());

  button->SetDisabledFlag(TRUE);
  // A disabled button returns FALSE from every mouse handler, stays in state 3 and reports
  // nothing.
  EXPECT_FALSE(button->HandleMouseMove(0, CPoint(20, 20)));
  EXPECT_FALSE(button->HandleLeftButtonDown(MK_LBUTTON, CPoint(20, 20)));
  EXPECT_FALSE(button->HandleLeftButtonUp(0, CPoint(20, 20)));
  EXPECT_EQ(3, button->GetState());
  EXPECT_TRUE(m_parent.events.empty());
}

TEST_F(TextButtons, TextButtonWithoutSubShowDrawsNothingButStillClicks) {
  auto button = Make<CTextButton>(L"Hidden text");
  // sub-show 0 is applied after the first look is set up, yet nothing is drawn.
  button->ApplyAttribute(L"sub-show", L"0", TRUE);
  Redraw(*button);
  // Every pixel in the button's rect is still white, so the drawing left nothing behind.
  EXPECT_EQ(0, PixelsOf(kWhite) - (kButton.Width() * kButton.Height())) << "the canvas is untouched";
  EXPECT_EQ(CSize(0, 0), button->GetImageCacheSize());
  button->HandleLeftButtonDown(MK_LBUTTON, CPoint(20, 20));
  button->HandleLeftButtonUp(0, CPoint(20, 20));
  EXPECT_EQ(kPressClick, Events());
}

// The shortcut reports press and click without changing the look; the buttons never take
// the keyboard focus.
TEST_F(TextButtons, ShortcutClicksWithoutALookAndNeverWhileDisabled) {
  auto button = Make<CTextButton>(L"Go");
  button->ApplyAttribute(L"shortcut", L"Ctrl+G", TRUE);
  // SetKeyboardFocus(TRUE) is refused, yet the shortcut below still reaches the button.
  EXPECT_FALSE(button->SetKeyboardFocus(TRUE));
  // Ctrl+G gives press then click while the state stays 0, so no look changes.
  EXPECT_TRUE(button->HandleKeyDown('G', 1, VK_CONTROL));
  EXPECT_EQ(kPressClick, Events());
  EXPECT_EQ(0, button->GetState());
  button->SetDisabledFlag(TRUE);
  EXPECT_FALSE(button->HandleKeyDown('G', 1, VK_CONTROL));
  // When disabled the shortcut returns FALSE, and the count stays at the two earlier reports.
  EXPECT_EQ(2u, m_parent.events.size());
}

TEST_F(TextButtons, ColourAttributesAndDefaults) {
  CTextButton text(nullptr, &m_parent);
  CLinkButton link(nullptr, &m_parent);
  CHideButton hide(nullptr, &m_parent);
  EXPECT_EQ(0xFF2786E6u, text.GetTextColor());
  EXPECT_EQ(0xFF5DA9F2u, text.GetHoverColor());
  EXPECT_EQ(0xFF1570EBu, text.GetPressedColor());
  EXPECT_EQ(0xFF808080u, text.GetDisabledColor());
  EXPECT_EQ(0xFF1570EBu, link.GetHoverColor());
  // A link's pressed colour is the same as its hover colour by default.
  EXPECT_EQ(link.GetHoverColor(), link.GetPressedColor());
  EXPECT_EQ(0xFF383838u, hide.GetTipColor());

  // Three decimal parts and six hexadecimal digits give the same opaque colour.
  EXPECT_EQ(1, text.ApplyAttribute(L"crhover", L"18,52,86", FALSE));
  const Gdiplus::ARGB decimal = text.GetHoverColor();
  EXPECT_EQ(1, text.ApplyAttribute(L"crhover", L"123456", FALSE));
  EXPECT_EQ(decimal, text.GetHoverColor());
  // Worked: decimal 18, 52, 86 are hexadecimal 12, 34, 56, and the alpha byte is FF in both forms.
  EXPECT_EQ(0xFF123456u, decimal);

  // Each kind accepts only its own attributes: href only on the link, text and crtip only on the
  // hide button.
  EXPECT_EQ(E_FAIL, text.ApplyAttribute(L"href", L"x", TRUE));
  EXPECT_EQ(E_FAIL, text.ApplyAttribute(L"crtip", L"000000", TRUE));
  // The [product] placeholder is replaced by the product's name in both the link target and the
  // leading text.
  EXPECT_EQ(1, link.ApplyAttribute(L"href", L"[product].txt", TRUE));
  EXPECT_EQ(L"Tessamond.txt", link.GetLinkTarget());
  EXPECT_EQ(E_FAIL, link.ApplyAttribute(L"text", L"x", TRUE));
  EXPECT_EQ(1, hide.ApplyAttribute(L"text", L"[product] found", TRUE));
  EXPECT_EQ(L"Tessamond found", hide.GetLeadingText());
  EXPECT_EQ(1, hide.ApplyAttribute(L"crtip", L"1,2,3", TRUE));
  EXPECT_EQ(0xFF010203u, hide.GetTipColor());
  EXPECT_EQ(E_FAIL, hide.ApplyAttribute(L"href", L"x", TRUE));
}

// The parent hears of a click last, so an answer that deletes the button (a close button
// ending its dialog) leaves nothing of it to be touched: by then it shows its hover look.
TEST_F(TextButtons, EveryKindShowsItsHoverLookBeforeTheParentHearsOfTheClick) {
  struct Case {
    const char* kind;
    std::function<std::unique_ptr<CTextButtonBase>(CDuiObject*)> make;
  };
  const Case cases[] = {
      {"text", [](CDuiObject* parent) { return std::make_unique<CTextButton>(nullptr, parent); }},
      {"link", [](CDuiObject* parent) { return std::make_unique<CLinkButton>(nullptr, parent); }},
      {"hide", [](CDuiObject* parent) { return std::make_unique<CHideButton>(nullptr, parent); }},
  };
  for (const Case& c : cases) {
    // A fresh probing parent for each kind, so its reports are counted from zero.
    controltest::ProbingParent parent(CRect(0, 0, kWidth, kHeight));
    std::unique_ptr<CTextButtonBase> button = c.make(&parent);
    button->ApplyAttribute(L"title", L"Close", TRUE);
    button->ApplyBounds(kButton);
    Redraw(*button);  // the link and hide buttons learn their active area from painting
    const CPoint inside(kButton.left + 15, kButton.top + 5);  // on the title of all three
    int heard = 0;
    int stateAtClick = -1;
    // The probe counts the reports the parent receives. On the second one, the click, it records
    // the button's state at that moment.
    parent.probe = [&] {
      if (++heard == 2) stateAtClick = button->GetState();
    };
    button->HandleMouseMove(0, inside);
    button->HandleLeftButtonDown(MK_LBUTTON, inside);
    button->HandleLeftButtonUp(0, inside);
    // The sequence must be exactly press then click, with no report after the click.
    ASSERT_EQ(2u, parent.events.size()) << c.kind;
    EXPECT_EQ(UINT(EVENT_CLICK), parent.events[1].event) << c.kind;
    EXPECT_EQ(TEXT_STATE_HOVER, stateAtClick) << c.kind;
  }
}

// ---------------------------------------------------------------------------------------
// Link button

TEST_F(TextButtons, LinkReactsOnlyOnItsDrawnTitle) {
  // The fixture's four colours apply here too, so ShownLook works for the link.
  auto link = Make<CLinkButton>(L"Help");
  link->ApplyAttribute(L"valign", L"middle", TRUE);
  link->ApplyAttribute(L"align", L"right", TRUE);  // ignored: a link keeps to the left
  // Before the first paint the link rect is empty, so no press is taken anywhere.
  EXPECT_TRUE(link->GetLinkRect().IsRectEmpty());
  EXPECT_FALSE(link->HandleLeftButtonDown(MK_LBUTTON, CPoint(12, 30))) << "not painted yet";

  Redraw(*link);
  const CRect rc = link->GetLinkRect();
  EXPECT_EQ(kButton.left, rc.left);
  EXPECT_GT(rc.Width(), 5);
  // The title sits at the button's left edge and takes less than half its width. It is centred
  // vertically to within a pixel.
  EXPECT_LT(rc.Width(), kButton.Width() / 2);
  EXPECT_LE(std::abs((rc.top - kButton.top) - (kButton.bottom - rc.bottom)), 1) << "centred vertically";
  EXPECT_EQ(0, ShownLook());

  const CPoint onTitle(rc.left + 2, rc.top + rc.Height() / 2);
  const CPoint beside(rc.right + 20, onTitle.y);
  EXPECT_TRUE(link->HandleMouseMove(0, onTitle));
  EXPECT_EQ(1, link->GetState());
  EXPECT_TRUE(link->HandleMouseMove(0, beside));
  EXPECT_EQ(0, link->GetState());
  // A press beside the title is refused and reports nothing.
  EXPECT_FALSE(link->HandleLeftButtonDown(MK_LBUTTON, beside));
  EXPECT_TRUE(m_parent.events.empty());

  // Pressed on the title and released beside it: no click, nothing opened.
  link->ApplyAttribute(L"href", L"Z:\\nowhere\\at-all.txt", TRUE);
  link->HandleLeftButtonDown(MK_LBUTTON, onTitle);
  Redraw(*link);
  // While pressed on the title, the pressed colour shows.
  EXPECT_EQ(2, ShownLook());
  EXPECT_TRUE(link->HandleLeftButtonUp(0, beside));
  EXPECT_EQ(0, link->GetState());
  // Releasing beside the title ends in normal, with only the press reported.
  EXPECT_EQ(kPressOnly, Events());

  link->SetDisabledFlag(TRUE);
  Redraw(*link);
  // The disabled colour shows, and moves are refused.
  EXPECT_EQ(3, ShownLook());
  EXPECT_FALSE(link->HandleMouseMove(0, onTitle));
}

TEST_F(TextButtons, LinkWithoutTargetStillPressesAndClicks) {
  auto link = Make<CLinkButton>(L"About");
  Redraw(*link);
  const CPoint onTitle(link->GetLinkRect().left + 2, link->GetLinkRect().CenterPoint().y);
  link->HandleLeftButtonDown(MK_LBUTTON, onTitle);
  link->HandleLeftButtonUp(0, onTitle);
  EXPECT_EQ(kPressClick, Events());
  // With no href the click is still reported, and the link ends in hover.
  EXPECT_EQ(1, link->GetState());
}

// The target goes to the kit's launcher, the one way out to the shell; no link opens
// when the click is lost.
class RecordingLauncher : public IActionLauncher {
 public:
  // Records each target and reports success; LaunchProcess is refused, since no process is
  // launched here.
  BOOL OpenLink(const CString& url) override {
    links.push_back(url);
    return TRUE;
  }
  BOOL LaunchProcess(const CString&, const CString&, BOOL, BOOL) override { return FALSE; }
  std::vector<CString> links;
};

TEST_F(TextButtons, LinkClickOpensItsTargetThroughTheLauncher) {
  RecordingLauncher launcher;
  // Install returns the launcher it replaces, so it can be put back.
  IActionLauncher* previous = IActionLauncher::Install(&launcher);
  auto link = Make<CLinkButton>(L"Open");
  link->ApplyAttribute(L"href", L"https://example.invalid/help", TRUE);
  Redraw(*link);
  const CPoint onTitle(link->GetLinkRect().left + 2, link->GetLinkRect().CenterPoint().y);
  const CPoint outside(link->GetLinkRect().right + 5, onTitle.y);
  link->HandleLeftButtonDown(MK_LBUTTON, onTitle);
  // Only the press happened here, so the launcher must be untouched.
  link->HandleLeftButtonUp(0, outside);  // released elsewhere: nothing opens
  EXPECT_TRUE(launcher.links.empty());
  link->HandleLeftButtonDown(MK_LBUTTON, onTitle);
  link->HandleLeftButtonUp(0, onTitle);
  // The previous launcher is put back before any ASSERT can return early, so the kit is not left
  // holding this stack-local launcher.
  IActionLauncher::Install(previous);
  ASSERT_EQ(1u, launcher.links.size());
  EXPECT_STREQ(L"https://example.invalid/help", launcher.links[0]);
}

// ---------------------------------------------------------------------------------------
// Hide button

class HideButtons : public TextButtons {
 protected:
  // Draws once so the title rect exists before a test uses it.
  std::unique_ptr<CHideButton> MakeHide() {
    auto hide = Make<CHideButton>(L"Details");
    hide->ApplyAttribute(L"text", L"Found 3", TRUE);
    // The yellow tip colour is far from all four look colours, so ShownLook ignores it.
    hide->ApplyAttribute(L"crtip", L"FFFF00", TRUE);  // never mistaken for a look colour
    Redraw(*hide);
    return hide;
  }
};

TEST_F(HideButtons, TitleShowsOnlyWhileTheMouseIsOverTheControl) {
  auto hide = MakeHide();
  const CRect title = hide->GetTitleRect();
  ASSERT_FALSE(title.IsRectEmpty());
  // The title starts more than 10 pixels right of the button's left edge, on the top edge.
  EXPECT_GT(title.left, kButton.left + 10) << "after the leading text and the gap";
  EXPECT_EQ(kButton.top, title.top);
  // Before any mouse input only the leading text is drawn, so no look colour shows.
  EXPECT_EQ(-1, ShownLook()) << "only the leading text";
  EXPECT_GT(PixelsOf(RGB(255, 255, 0)), 3) << "the leading text in the tip colour";

  const CPoint onTitle(title.left + 2, title.top + title.Height() / 2);
  const CPoint onLead(kButton.left + 2, onTitle.y);
  const struct {
    const char* what;
    std::function<void()> act;
    int column;
  } steps[] = {
      {"over the leading text", [&] { hide->HandleMouseMove(0, onLead); }, 1},
      {"over the title", [&] { hide->HandleMouseMove(0, onTitle); }, 2},
      {"pressed", [&] { hide->HandleLeftButtonDown(MK_LBUTTON, onTitle); }, 3},
      {"released", [&] { hide->HandleLeftButtonUp(0, onTitle); }, 2},
      {"away", [&] { hide->HandleMouseMove(0, CPoint(5, 5)); }, 0},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(step.column, hide->GetShownColumn()) << step.what;
    Redraw(*hide);
    // Column 1 (over the leading text) shows the normal title colour, 2 hover and 3 pressed, so
    // ShownLook is the column minus 1.
    EXPECT_EQ(step.column - 1, ShownLook()) << step.what;  // column 0 has no title colour
  }
  // Only the press and release on the title produced press and click.
  EXPECT_EQ(kPressClick, Events());
}

TEST_F(HideButtons, ReleaseOutsideTheControlHidesTheTitle) {
  auto hide = MakeHide();
  const CRect title = hide->GetTitleRect();
  const CPoint onTitle(title.left + 2, title.top + 2);
  hide->HandleMouseMove(0, onTitle);
  hide->HandleLeftButtonDown(MK_LBUTTON, onTitle);
  // Released on the leading text, still inside the control: the title stays in column 1.
  EXPECT_TRUE(hide->HandleLeftButtonUp(0, CPoint(kButton.left + 2, kButton.top + 2)));
  EXPECT_TRUE(hide->IsMouseInside()) << "still over the control";
  EXPECT_EQ(1, hide->GetShownColumn());
  hide->HandleLeftButtonDown(MK_LBUTTON, onTitle);
  // Released at (5, 5), outside the control: the mouse counts as gone and the title is hidden.
  hide->HandleLeftButtonUp(0, CPoint(5, 5));
  EXPECT_FALSE(hide->IsMouseInside());
  EXPECT_EQ(0, hide->GetShownColumn());
  // Neither release was on the title, so both presses go without a click.
  EXPECT_EQ((std::vector<UINT>{EVENT_PRESS, EVENT_PRESS}), Events());

  hide->SetDisabledFlag(TRUE);
  // When disabled, mouse handlers return FALSE and the title stays hidden.
  EXPECT_FALSE(hide->HandleMouseMove(0, onTitle));
  EXPECT_FALSE(hide->HandleLeftButtonDown(MK_LBUTTON, onTitle));
  EXPECT_EQ(0, hide->GetShownColumn());
}

}  // namespace
