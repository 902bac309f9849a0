/*
 * Exercises the text control through its public surface, mostly by reading the pixels it paints.
 * Each test builds a control with Make, which applies a fixed font, red text colour and any extra
 * attributes before the title and bounds. Paint then clears the fixture canvas and draws the
 * control's tree, so Count and LeftmostInk can look for coloured ink inside a rectangle. LayOut
 * draws the same string with GDI+ directly into a scratch canvas, giving the reference rows that
 * the wrapping and scrolling tests compare against. Offset turns the bar's position into the pixel
 * offset of the shown text, and RecordingHandler and the fixture parent's redraw and event lists
 * capture what the control reports.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CheckFixture.h"
#include "kit/ControlEvent.h"
#include "kit/DuiHandler.h"
#include "kit/DuiScrollVertical.h"
#include "kit/DuiSystem.h"
#include "kit/XmlAccess.h"
#include "kit/controls/Area.h"
#include "kit/controls/DuiText.h"
#include "tests/kit/BitmapFile.h"

namespace {

using testsupport::Near;

// Fill of the scratch canvas in LayOut, and the colour a fully transparent background is expected
// to show.
const COLORREF kWhite = RGB(255, 255, 255);
// Bounds that Make gives every control; 60 rows are far fewer than the long title needs, so it has
// to scroll.
const CRect kText(10, 10, 170, 70);  // 160 x 60
// Kept equal to the fontwidth value Make applies, so LayOut measures with the same size as the
// control.
const int kFontSize = 14;
// Solid colour of pic.bmp, probed where the left picture should sit.
const COLORREF kPicture = RGB(0, 200, 200);

// Ink of the four far-apart colours the tests give the text, the hover, the mark and the
// shadow; anti-aliased edges count as none of them.
bool IsRed(COLORREF c) { return GetRValue(c) > 170 && GetGValue(c) < 100 && GetBValue(c) < 100; }
// The green threshold is lower than the others because the hover and shadow colours the tests use
// are 0,160,0.
bool IsGreen(COLORREF c) { return GetGValue(c) > 110 && GetRValue(c) < 90 && GetBValue(c) < 90; }
bool IsBlue(COLORREF c) { return GetBValue(c) > 170 && GetRValue(c) < 100 && GetGValue(c) < 100; }

// Forty words: many lines at the test's width, whatever the font's metrics.
CString LongTitle() {
  // Format pads with %02d, so word01 to word40 each take seven characters including the trailing
  // space.
  CString title;
  for (int i = 1; i <= 40; ++i) {
    CString word;
    word.Format(L"word%02d ", i);
    title += word;
  }
  // Ends on a word with no trailing space, so the final line ends in ink.
  title += L"LAST";
  return title;
}

// Where GDI+ itself puts the ink of a text wrapped at width: drawn in red into a tall
// scratch canvas with the control's font and flags. first and last are ink rows; height
// is what MeasureString reports.
struct ReferenceLayout {
  // Stay -1 when the canvas holds no red ink at all.
  int first = -1;
  int last = -1;
  // Fractional height from MeasureString; the control's content height is expected to be its
  // ceiling plus 2.
  double height = 0;
  // One entry per canvas row, true where that row holds at least one red pixel.
  std::vector<bool> inkRows;
};

ReferenceLayout LayOut(const CString& text, int width) {
  // Tall enough for the whole wrapped long title; ink below this row would be lost.
  const int tall = 2000;
  testsupport::PixelCanvas canvas(width, tall);
  canvas.Fill(kWhite);
  ReferenceLayout layout;
  {
    Gdiplus::Graphics graphics(canvas.hdc());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::FontFamily family(L"Tahoma");
    Gdiplus::Font font(&family, static_cast<Gdiplus::REAL>(kFontSize), 0, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    const Gdiplus::RectF rect(0, 0, static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(tall));
    Gdiplus::RectF bounds;
    graphics.MeasureString(text, text.GetLength(), &font, rect, &format, &bounds);
    layout.height = bounds.Height;
    Gdiplus::SolidBrush red(Gdiplus::Color(255, 255, 0, 0));
    graphics.DrawString(text, text.GetLength(), &font, rect, &format, &red);
  }
  layout.inkRows.assign(tall, false);
  // Scans row by row and stops at the first red pixel in a row, since only whether a row has ink
  // matters; a row with red at x = 3 sets inkRows and last, and also first if no earlier row had
  // ink.
  for (int y = 0; y < tall; ++y) {
    for (int x = 0; x < width; ++x) {
      if (IsRed(canvas.At(x, y))) {
        if (layout.first < 0) layout.first = y;
        layout.last = y;
        layout.inkRows[y] = true;
        break;
      }
    }
  }
  return layout;
}

// Every event that reached the handler: the control's id, name, code and value.
class RecordingHandler : public CDuiHandler {
 public:
  // The handler's LPARAM is not kept; the tests only check id, name, event code and wParam.
  struct Message {
    UINT id;
    CString name;
    UINT event;
    WPARAM wParam;
  };
  // Records each message in arrival order and returns 0.
  LRESULT OnDuiMessage(UINT uID, CString name, UINT uMsg, WPARAM wParam, LPARAM) override {
    messages.push_back({uID, name, uMsg, wParam});
    return 0;
  }
  std::vector<Message> messages;
};

class TextControl : public controltest::KitCanvasTest {
 protected:
  // Writes the two bitmaps into the kit before any test builds a control that names them.
  void SetUp() override {
    KitCanvasTest::SetUp();
    // A 4 x 3 cell bar picture (track grey, thumb magenta) and a 24 x 10 left picture.
    m_kit.Write(L"vbar.bmp", kittest::BitmapFileBytes(40, 30, [](int x, int) {
                  return x < 10 ? RGB(160, 160, 160) : RGB(255, 0, 255);
                }));
    m_kit.Write(L"pic.bmp", kittest::BitmapFileBytes(24, 10, [](int, int) { return kPicture; }));
  }

  // Each styling attribute is expected to return 1. The title is applied after the extras and the
  // bounds come last, so attributes such as scroll-width 12 are known when the bar is placed at
  // columns 158 to 170.
  std::unique_ptr<CDuiText> Make(const CString& title, std::vector<std::pair<LPCWSTR, LPCWSTR>> extra = {}) {
    auto text = std::make_unique<CDuiText>(nullptr, &m_parent);
    text->ApplyAttribute(L"name", L"notes", TRUE);
    for (const auto& [name, value] : {std::pair<LPCWSTR, LPCWSTR>{L"fontname", L"Tahoma"}, {L"fontwidth", L"14"},
                                       {L"crtext", L"FF0000"}}) {
      EXPECT_EQ(1, text->ApplyAttribute(name, value, TRUE)) << name;
    }
    for (const auto& [name, value] : extra) EXPECT_EQ(1, text->ApplyAttribute(name, value, TRUE)) << name;
    text->ApplyAttribute(L"title", title, TRUE);
    text->ApplyBounds(kText);
    return text;
  }
  // The dialog's part in a repaint: the look refreshed over the canvas background.
  void Paint(CDuiText& text) {
    // Clears to the fixture background first so each repaint shows only what this draw produced.
    Canvas().Fill(controltest::kBackground);
    // Marks the cached look stale so DrawTree rebuilds it rather than reusing an earlier image.
    text.SetImageCurrent(FALSE);
    text.DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
  }
  // Counts pixels of rc for which ink holds; rc is half-open, so right and bottom are excluded.
  int Count(const std::function<bool(COLORREF)>& ink, CRect rc) const {
    int count = 0;
    for (int y = rc.top; y < rc.bottom; ++y) {
      for (int x = rc.left; x < rc.right; ++x) count += ink(At(x, y)) ? 1 : 0;
    }
    return count;
  }
  // Leftmost column of rc holding that ink; -1 for none.
  int LeftmostInk(const std::function<bool(COLORREF)>& ink, CRect rc) const {
    for (int x = rc.left; x < rc.right; ++x) {
      for (int y = rc.top; y < rc.bottom; ++y) {
        if (ink(At(x, y))) return x;
      }
    }
    return -1;
  }
  // Scales the bar position over its range onto the rows that overflow the control: content 300,
  // height 60, position 150 of range 300 gives 240 * 150 / 300 = 120. Returns 0 when the text fits
  // or the range is not positive, which also avoids dividing by zero.
  int Offset(const CDuiText& text) const {
    const CDuiScrollVertical* bar = text.GetScrollBar();
    if (text.GetContentHeight() <= kText.Height() || bar->GetRange() <= 0) return 0;
    return (text.GetContentHeight() - kText.Height()) * bar->GetPosition() / bar->GetRange();
  }
};

// ---------------------------------------------------------------------------------------
// Construction and attributes

TEST_F(TextControl, BuildsItsBarAndAreaAndReadsItsAttributes) {
  CDuiText text(nullptr, &m_parent);
  // The bar is child 0 with id 1 and the area child 1 with id 2, built in the constructor before
  // any attribute.
  ASSERT_EQ(2u, text.GetChildren().size());
  EXPECT_EQ(text.GetScrollBar(), text.GetChildren()[0]);
  EXPECT_EQ(1u, text.GetScrollBar()->GetObjectId());
  EXPECT_EQ(text.GetArea(), text.GetChildren()[1]);
  EXPECT_EQ(2u, text.GetArea()->GetObjectId());
  EXPECT_TRUE(text.GetArea()->IsVisible());
  EXPECT_FALSE(text.GetArea()->IsResponsive());
  EXPECT_EQ(1, text.GetImageFrameCount());
  // Default bar width is 8; the drag test relies on it when it sets no scroll-width.
  EXPECT_EQ(8, text.GetScrollWidth());
  EXPECT_EQ(0xFE000000u, text.GetTextColor());
  EXPECT_EQ(0xFF805050u, text.GetHoverColor());
  EXPECT_EQ(0xFF505050u, text.GetShadowColor());
  EXPECT_EQ(0xFF008000u, text.GetBackColor());
  EXPECT_EQ(0xFFED801Bu, text.GetMarkColor());
  // Every Has flag starts false and each becomes true only once its attribute is applied.
  EXPECT_FALSE(text.HasHoverColor() || text.HasShadowColor() || text.HasBackColor() || text.HasScrollImage());
  EXPECT_TRUE(text.MatchesTag(L"text"));
  EXPECT_FALSE(text.MatchesTag(L"Text"));
  EXPECT_STREQ(L"text", text.GetTag());
  EXPECT_EQ(nullptr, text.GetBaseTag());

  // Expected results are 1, 0 or E_FAIL: empty values, a missing or unknown image and crborder
  // fail, while crshadow and img-scroll with loading FALSE give 0 even though the getters below
  // show them stored.
  const struct {
    LPCWSTR name;
    LPCWSTR value;
    BOOL loading;
    HRESULT result;
  } cases[] = {
      {L"title", L"[product] notes", TRUE, 1},  // the base's names first
      {L"crtext", L"102030", FALSE, 1},
      {L"crmark", L"1,2,3", FALSE, 1},
      {L"crhover", L"", TRUE, E_FAIL},
      {L"crhover", L"0,160,0", TRUE, 1},
      {L"crshadow", L"404040", FALSE, 0},
      {L"crback", L"", FALSE, E_FAIL},
      {L"crback", L"0,0,128", TRUE, 1},
      {L"mask", L"[product]", TRUE, 1},
      {L"scroll-width", L"12", FALSE, 1},
      {L"bk-transparent", L"40", FALSE, 1},
      {L"img-scroll", L"", TRUE, E_FAIL},
      {L"img-scroll", L"missing.bmp", TRUE, E_FAIL},
      {L"img-scroll", L"skin:nothing", TRUE, E_FAIL},
      {L"img-scroll", L"vbar.bmp", FALSE, 0},
      {L"crborder", L"000000", TRUE, E_FAIL},
  };
  // Applied in array order, so later entries for the same name overwrite earlier failures.
  for (const auto& c : cases) {
    EXPECT_EQ(c.result, text.ApplyAttribute(c.name, c.value, c.loading))
        << kittest::Narrow(c.name) << "=" << kittest::Narrow(c.value);
  }
  // The bracketed placeholder in the title is expanded, as it is for the mask checked below.
  EXPECT_EQ(L"Tessamond notes", text.GetTitleText());
  EXPECT_EQ(0xFF102030u, text.GetTextColor());
  // Comma values are decimal components: 1,2,3 becomes 0xFF010203, while 102030 is read as hex.
  EXPECT_EQ(0xFF010203u, text.GetMarkColor());
  // 0,160,0 becomes 0xFF00A000, since 160 is 0xA0.
  EXPECT_EQ(0xFF00A000u, text.GetHoverColor());
  EXPECT_EQ(0xFF404040u, text.GetShadowColor());
  EXPECT_EQ(0xFF000080u, text.GetBackColor());
  EXPECT_TRUE(text.HasHoverColor() && text.HasShadowColor() && text.HasBackColor() && text.HasScrollImage());
  EXPECT_EQ(L"Tessamond", text.GetMarkText());
  EXPECT_EQ(12, text.GetScrollWidth());
  EXPECT_EQ(40, text.GetBackTransparency());
}

// Built by its tag and loaded from its element: "pos" comes last, so the bar picture and
// its width are known when the children are placed.
TEST_F(TextControl, BuiltByTagFromItsElement) {
  // As the expected bounds show, the negative pos values -30 and -50 land at right 170 and bottom
  // 70.
  XmlDocumentHolder doc;
  ASSERT_EQ(pugi::status_ok, doc.LoadFromText(LR"(<text name="notes" pos="10,10,-30,-50" scroll-width="12"
      img-scroll="vbar.bmp" fontname="Tahoma" fontwidth="14" crtext="FF0000" mask="[product]" crmark="0000FF"
      title="[product] keeps you safe"/>)", XmlDocumentHolder::kParseDefault).status);
  std::unique_ptr<CControlBase> control(m_system->CreateControlForTag(L"text", nullptr, &m_parent));
  auto* text = dynamic_cast<CDuiText*>(control.get());
  ASSERT_NE(nullptr, text);
  text->LoadFromXmlNode(doc.GetChild(L"text"), TRUE);
  EXPECT_EQ(kText, text->GetBounds());
  // The bar takes the rightmost 12 columns: 170 - 12 = 158.
  EXPECT_EQ(CRect(158, 10, 170, 70), text->GetScrollBar()->GetBounds());
  EXPECT_EQ(2u, text->GetChildren().size()) << "the element has no children to add";
  Paint(*text);
  const CRect line(kText.left, kText.top, kText.right, kText.top + 25);
  // The expanded mask starts the title and is drawn in the crmark colour 0000FF, which is blue.
  EXPECT_LT(LeftmostInk(IsBlue, line), kText.left + 6) << "the product name is the mark";
  EXPECT_GT(Count(IsRed, line), 5);
}

TEST_F(TextControl, BarTakesTheScrollWidthOnlyWithItsPicture) {
  auto plain = Make(L"Short");
  // Without img-scroll the bar keeps an empty rectangle.
  EXPECT_TRUE(plain->GetScrollBar()->GetBounds().IsRectEmpty()) << "never placed without a picture";
  // The area still leaves the default 8 columns for the bar, yet the text lays out across the full
  // 160.
  EXPECT_EQ(CRect(10, 10, 162, 70), plain->GetArea()->GetBounds());
  EXPECT_EQ(kText.Width(), plain->GetTextLayoutWidth());

  auto barred = Make(L"Short", {{L"img-scroll", L"vbar.bmp"}, {L"scroll-width", L"12"}});
  // Applying the same bounds a second time must leave the placement unchanged.
  barred->ApplyBounds(kText);
  EXPECT_EQ(CRect(158, 10, 170, 70), barred->GetScrollBar()->GetBounds());
  EXPECT_EQ(CRect(10, 10, 158, 70), barred->GetArea()->GetBounds());
  EXPECT_EQ(kText.Width() - 12, barred->GetTextLayoutWidth());

  auto pictured = Make(L"Short", {{L"image", L"pic.bmp"}});
  EXPECT_EQ(24, pictured->GetImageFrameWidth()) << "the whole picture is one frame";
  // 160 - 29 = 131: the 24-pixel picture plus a 5-pixel gap come off the layout width.
  EXPECT_EQ(kText.Width() - 29, pictured->GetTextLayoutWidth());
}

// ---------------------------------------------------------------------------------------
// Wrapping, measuring and scrolling

TEST_F(TextControl, ShortTitleKeepsTheBarHiddenAndTheCacheAsTallAsTheControl) {
  auto text = Make(L"Two words", {{L"img-scroll", L"vbar.bmp"}});
  Paint(*text);
  EXPECT_FALSE(text->GetScrollBar()->IsVisible());
  // The bar's range equals the content height even when nothing overflows.
  EXPECT_EQ(text->GetContentHeight(), text->GetScrollBar()->GetRange());
  EXPECT_LE(text->GetContentHeight(), kText.Height());
  // The cached look is exactly the control's size.
  EXPECT_EQ(CSize(kText.Width(), kText.Height()), text->GetImageCacheSize());
  EXPECT_GT(Count(IsRed, CRect(kText.left, kText.top, kText.left + 80, kText.top + 25)), 5);
  EXPECT_FALSE(text->RouteScroll(TRUE, 1, kText.CenterPoint())) << "nothing to scroll";
}

// The height is what GDI+ lays the lines out at, at the width the text is drawn at: the
// bar's full range shows the last line inside the control. The control keeps only the rows
// it shows, drawn again as it scrolls.
TEST_F(TextControl, LongTitleWrapsAndItsLastLineScrollsIntoView) {
  auto text = Make(LongTitle(), {{L"img-scroll", L"vbar.bmp"}, {L"scroll-width", L"12"}});
  Paint(*text);
  // 160 - 12 = 148, the width the text is wrapped at beside the 12-pixel bar.
  const int layoutWidth = kText.Width() - 12;
  const ReferenceLayout reference = LayOut(LongTitle(), layoutWidth);
  // More than 180 rows of ink, so the title overflows the 60-row control by far.
  ASSERT_GT(reference.last, 3 * kText.Height()) << "the title should take many lines";

  EXPECT_TRUE(text->GetScrollBar()->IsVisible());
  // For a measured height of 311.4 the control should report 312 + 2 = 314.
  EXPECT_EQ(static_cast<int>(std::ceil(reference.height)) + 2, text->GetContentHeight());
  EXPECT_LT(reference.last, text->GetContentHeight()) << "every drawn line lies inside the measured height";
  EXPECT_EQ(text->GetContentHeight(), text->GetScrollBar()->GetRange());
  EXPECT_EQ(CSize(kText.Width(), kText.Height()), text->GetImageCacheSize()) << "only the rows shown are kept";

  const CRect textColumns(kText.left, kText.top, kText.right - 12, kText.bottom);
  // Looks only left of the bar, so the thumb's pixels never count as text.
  auto inkOnRow = [&](int y) { return Count(IsRed, CRect(textColumns.left, y, textColumns.right, y + 1)) > 0; };
  EXPECT_TRUE(inkOnRow(kText.top + reference.first)) << "the top is shown at position 0";

  // Moving to the full range shows the bottom of the text.
  text->GetScrollBar()->SetPosition(text->GetScrollBar()->GetRange());
  Paint(*text);
  // At full range the shown window starts content height minus 60 rows down.
  const int offset = text->GetContentHeight() - kText.Height();
  EXPECT_EQ(offset, Offset(*text));
  ASSERT_GE(reference.last - offset, 0);
  EXPECT_TRUE(inkOnRow(kText.top + reference.last - offset)) << "the last line's bottom row shows";
  // Row by row, the control shows the text's rows from the offset on.
  int mismatches = 0;
  // Compares each visible row with the reference row at the same offset, allowing up to two
  // differing rows.
  for (int y = 0; y < kText.Height(); ++y) mismatches += inkOnRow(kText.top + y) != reference.inkRows[offset + y] ? 1 : 0;
  EXPECT_LE(mismatches, 2);
}

TEST_F(TextControl, WheelScrollsByLineStepsToTheEndAndBack) {
  // Without a bar picture the bar stays unplaced but still becomes visible and keeps its range and
  // position.
  auto text = Make(LongTitle());  // no bar picture: the bar is never placed, the wheel still scrolls
  Paint(*text);
  CDuiScrollVertical* bar = text->GetScrollBar();
  ASSERT_TRUE(bar->IsVisible());
  const int range = bar->GetRange();
  // Rounds up: range 250 with a line step of 20 needs 13 steps.
  const int steps = (range + bar->GetLineStep() - 1) / bar->GetLineStep();

  m_parent.redraws.clear();
  // The extra three turns check that the position clamps at the range and that those turns still
  // return true.
  for (int i = 0; i < steps + 3; ++i) EXPECT_TRUE(text->RouteScroll(TRUE, 1, CPoint(50, 40)));
  EXPECT_EQ(range, bar->GetPosition());
  // Steps that could not move add no redraw, so exactly steps redraws are recorded.
  EXPECT_EQ(static_cast<size_t>(steps), m_parent.redraws.size()) << "a repaint for each step that moved";
  for (const auto& redraw : m_parent.redraws) {
    EXPECT_EQ(kText, redraw.rc);
    EXPECT_TRUE(redraw.refreshImage);
  }
  Paint(*text);
  EXPECT_EQ(text->GetContentHeight() - kText.Height(), Offset(*text));

  // Direction 0 scrolls back one line step.
  EXPECT_TRUE(text->RouteScroll(TRUE, 0, CPoint(50, 40)));
  EXPECT_EQ(range - bar->GetLineStep(), bar->GetPosition());
  for (int i = 0; i < steps + 3; ++i) text->RouteScroll(TRUE, 0, CPoint(50, 40));
  EXPECT_EQ(0, bar->GetPosition());
  // x = 180 lies right of the control's right edge at 170.
  EXPECT_FALSE(text->RouteScroll(TRUE, 1, CPoint(180, 100))) << "outside the control";
  EXPECT_TRUE(m_parent.events.empty()) << "the control reports nothing itself";
}

// The bar and the area are children like any other: code that removes them leaves a
// control that forgot them and still paints, scrolls and reads its attributes.
TEST_F(TextControl, RemovedBarAndAreaAreForgotten) {
  // Runs the same checks once per way of removing the children.
  for (bool all : {false, true}) {
    SCOPED_TRACE(all ? "RemoveAllChildren" : "RemoveChild");
    auto text = Make(LongTitle());
    Paint(*text);
    if (all) {
      text->RemoveAllChildren();
    } else {
      ASSERT_TRUE(text->RemoveChild(text->GetScrollBar()));
      ASSERT_TRUE(text->RemoveChild(text->GetArea()));
    }
    EXPECT_EQ(nullptr, text->GetScrollBar());
    EXPECT_EQ(nullptr, text->GetArea());
    EXPECT_FALSE(text->RouteScroll(TRUE, 1, CPoint(50, 40))) << "nothing to scroll";
    // With no bar to hold the picture, img-scroll now fails.
    EXPECT_EQ(E_FAIL, text->ApplyAttribute(L"img-scroll", L"vbar.bmp", TRUE));
    // New, taller bounds force the control to lay out again without its children.
    text->ApplyBounds(CRect(kText.left, kText.top, kText.right, kText.bottom + 10));
    Paint(*text);
    EXPECT_LT(0, Count(IsRed, kText)) << "the text still shows, from its top";
  }
}

// Dragging the thumb to the bottom reports each value under the text control's own id
// and name, and the paint that follows shows the end of the text.
TEST_F(TextControl, DraggingTheBarReachesTheEndAndReachesTheHandler) {
  RecordingHandler handler;
  auto text = Make(LongTitle(), {{L"img-scroll", L"vbar.bmp"}});
  text->BindHandler(&handler);
  Paint(*text);
  CDuiScrollVertical* bar = text->GetScrollBar();
  ASSERT_TRUE(bar->IsVisible());
  ASSERT_TRUE(bar->IsThumbVisible());
  const CRect thumb = bar->GetThumbRect();
  // At position 0 the thumb starts at the control's top.
  EXPECT_EQ(kText.top, thumb.top);
  // Magenta within 40 per channel shows the thumb cells of vbar.bmp were drawn.
  EXPECT_TRUE(Near(At(thumb.CenterPoint().x, thumb.top + 5), RGB(255, 0, 255), 40)) << "the thumb is drawn";

  const CPoint grip = thumb.CenterPoint();
  // A plain move first, then a press on the thumb and two drags; the 300-pixel drag goes past the
  // bottom and must clamp to the range.
  text->RouteMouseMove(0, grip);
  text->RouteLeftButtonDown(MK_LBUTTON, grip);
  text->RouteMouseMove(MK_LBUTTON, CPoint(grip.x, grip.y + 30));
  text->RouteMouseMove(MK_LBUTTON, CPoint(grip.x, grip.y + 300));
  text->RouteLeftButtonUp(0, CPoint(grip.x, grip.y + 300));

  EXPECT_EQ(bar->GetRange(), bar->GetPosition());
  ASSERT_GE(handler.messages.size(), 2u);
  for (const auto& message : handler.messages) {
    EXPECT_EQ(text->GetObjectId(), message.id);
    EXPECT_EQ(L"notes", message.name);
    EXPECT_EQ(static_cast<UINT>(EVENT_VALUE_CHANGED), message.event);
  }
  // The last report carries the final position, the full range.
  EXPECT_EQ(static_cast<WPARAM>(bar->GetRange()), handler.messages.back().wParam);
  EXPECT_FALSE(text->IsImageCurrent()) << "a value change refreshes the look";

  Paint(*text);
  // This test sets no scroll-width, so the text wraps at the default 8 columns less.
  const int layoutWidth = kText.Width() - 8;
  const ReferenceLayout reference = LayOut(LongTitle(), layoutWidth);
  // The last ink row, shifted up by the scrolled-off rows, gives its canvas row.
  const int y = kText.top + reference.last - (text->GetContentHeight() - kText.Height());
  EXPECT_GT(Count(IsRed, CRect(kText.left, y, kText.right - 8, y + 1)), 0) << "the last line shows";
  // At the end the thumb's bottom meets the control's bottom.
  EXPECT_EQ(kText.bottom, bar->GetThumbRect().bottom);
}

// ---------------------------------------------------------------------------------------
// Marked text

TEST_F(TextControl, OnlyTheFirstMarkAtOrAfterTheStartTakesTheMarkColour) {
  // The title is 22 characters long; the second alpha begins at index 11.
  const CString title = L"alpha beta alpha gamma";
  const CRect line(kText.left, kText.top, kText.right, kText.top + 25);
  struct Case {
    const char* what;
    CString mark;
    int start;
    bool marked;
  };
  // Start counts characters: start 1 skips the first alpha so the second is marked; 40 is past the
  // end and -1 matches nothing.
  const Case cases[] = {
      {"first occurrence", L"alpha", 0, true},
      {"second occurrence", L"alpha", 1, true},
      {"no occurrence", L"delta", 0, false},
      {"start beyond the title", L"alpha", 40, false},
      {"negative start", L"alpha", -1, false},
      {"no mark text", L"", 0, false},
  };
  // Set by the start-0 case, which runs before the start-1 case that compares against it.
  int firstMarkX = -1;
  for (const Case& c : cases) {
    auto text = Make(title, {{L"crmark", L"0000FF"}});
    text->SetMark(c.mark, text->GetMarkColor(), c.start);
    Paint(*text);
    const int blue = Count(IsBlue, line);
    EXPECT_EQ(c.marked, blue > 5) << c.what;
    EXPECT_GT(Count(IsRed, line), 5) << c.what;
    if (!c.marked) continue;
    const int markX = LeftmostInk(IsBlue, line);
    const int redX = LeftmostInk(IsRed, line);
    if (c.start == 0) {
      firstMarkX = markX;
      EXPECT_LT(markX, kText.left + 6) << "the mark leads the title";
      EXPECT_GT(redX, markX) << "the rest follows in the text colour";
    } else {
      EXPECT_LT(redX, markX) << "the text before the mark in the text colour";
      // The second alpha must begin at least 30 pixels after the first, past "alpha beta ".
      EXPECT_GT(markX, firstMarkX + 30) << "the second occurrence, after \"alpha beta \"";
    }
  }
}

// ---------------------------------------------------------------------------------------
// Looks

TEST_F(TextControl, BackgroundShowsWhatLiesBeneathWhiteOrItsColour) {
  const struct {
    const char* what;
    std::vector<std::pair<LPCWSTR, LPCWSTR>> attributes;
    COLORREF expected;
  } cases[] = {
      {"transparency 0", {}, controltest::kBackground},
      {"transparency 100", {{L"bk-transparent", L"100"}}, kWhite},
      {"transparency 50", {{L"bk-transparent", L"50"}}, controltest::BlendColor(controltest::kBackground, kWhite, 127)},
      {"back colour", {{L"bk-transparent", L"100"}, {L"crback", L"0,0,128"}}, RGB(0, 0, 128)},
  };
  for (const auto& c : cases) {
    auto text = Make(L"Hi", c.attributes);
    Paint(*text);
    // Both probes avoid the short title "Hi"; the point at x = 175 lies outside and must keep the
    // exact background.
    EXPECT_TRUE(Near(At(kText.right - 5, kText.bottom - 5), c.expected, 3)) << c.what;
    EXPECT_TRUE(Near(At(kText.left + 100, kText.top + 30), c.expected, 3)) << c.what;
    EXPECT_TRUE(Near(At(kText.right + 5, kText.top + 5), controltest::kBackground, 0)) << c.what << ": outside";
  }
}

TEST_F(TextControl, HoverColourFollowsTheMouseOnlyWhenSet) {
  for (bool withHover : {true, false}) {
    auto text = withHover ? Make(L"Hover me", {{L"crhover", L"0,160,0"}}) : Make(L"Hover me");
    const CRect line(kText.left, kText.top, kText.right, kText.top + 25);
    m_parent.redraws.clear();
    // Entering the control returns true, sets mouse state 1 and asks for one redraw.
    EXPECT_TRUE(text->RouteMouseMove(0, CPoint(100, 40)));
    EXPECT_EQ(1, text->GetMouseState());
    EXPECT_EQ(1u, m_parent.redraws.size());
    Paint(*text);
    EXPECT_EQ(withHover, Count(IsGreen, line) > 5);
    EXPECT_EQ(!withHover, Count(IsRed, line) > 5);

    // The point 5,100 is outside, so the state drops back to 0 and the text returns to its plain
    // colour.
    EXPECT_TRUE(text->RouteMouseMove(0, CPoint(5, 100)));
    EXPECT_EQ(0, text->GetMouseState());
    Paint(*text);
    EXPECT_EQ(0, Count(IsGreen, line));
    EXPECT_GT(Count(IsRed, line), 5);
  }
}

TEST_F(TextControl, MouseStatesAndNoEvents) {
  auto text = Make(L"Press");
  // State 2 follows a press inside the control.
  EXPECT_TRUE(text->HandleLeftButtonDown(MK_LBUTTON, CPoint(50, 30)));
  EXPECT_EQ(2, text->GetMouseState());
  EXPECT_FALSE(text->HandleMouseMove(0, CPoint(5, 5))) << "a press holds its state against moves";
  EXPECT_EQ(2, text->GetMouseState());
  EXPECT_TRUE(text->HandleLeftButtonUp(0, CPoint(5, 5)));
  EXPECT_EQ(0, text->GetMouseState());
  // A second release with the state already 0 reports no change.
  EXPECT_FALSE(text->HandleLeftButtonUp(0, CPoint(5, 5))) << "no change, no repaint";
  EXPECT_FALSE(text->HandleLeftButtonDown(MK_LBUTTON, CPoint(5, 5))) << "outside";
  // A release inside with no press still moves the state to 1.
  EXPECT_TRUE(text->HandleLeftButtonUp(0, CPoint(50, 30)));
  EXPECT_EQ(1, text->GetMouseState());

  // Once disabled, moves and presses are ignored and the state is left as it was.
  text->SetDisabledFlag(TRUE);
  EXPECT_FALSE(text->HandleMouseMove(0, CPoint(5, 5)));
  EXPECT_FALSE(text->HandleLeftButtonDown(MK_LBUTTON, CPoint(50, 30)));
  EXPECT_EQ(1, text->GetMouseState()) << "a disabled control keeps its state";
  // The control refuses keyboard focus and never posts an event.
  EXPECT_FALSE(text->SetKeyboardFocus(TRUE));
  EXPECT_TRUE(m_parent.events.empty());
}

TEST_F(TextControl, ShadowAndLeftPicture) {
  auto text = Make(L"Shadowed", {{L"crshadow", L"0,160,0"}, {L"image", L"pic.bmp"}});
  Paint(*text);
  // The 10-pixel picture is centred in 60 rows: 10 + (60 - 10) / 2 = 35.
  const int pictureTop = kText.top + (kText.Height() - 10) / 2;
  EXPECT_TRUE(Near(At(kText.left + 12, pictureTop + 5), kPicture, 10)) << "the picture, centred vertically";
  // Two rows above the picture top must still show the background.
  EXPECT_TRUE(Near(At(kText.left + 12, pictureTop - 2), controltest::kBackground, 10));
  const CRect line(kText.left, kText.top, kText.right, kText.top + 25);
  // 24 picture columns plus the 5-column gap put the first text ink at x = 39 or later.
  EXPECT_GE(LeftmostInk(IsRed, line), kText.left + 29) << "the text starts after the picture and the gap";
  EXPECT_GT(Count(IsGreen, line), 3) << "the shadow peeks out below and to the right";
}

// ---------------------------------------------------------------------------------------
// Repaint requests and degenerate sizes

TEST_F(TextControl, SettersRepaintOnlyWhenSomethingChanged) {
  auto text = Make(L"alpha beta");
  const struct {
    const char* what;
    std::function<void(CDuiText&)> change;
    size_t redraws;
  } cases[] = {
      {"same mark text", [](CDuiText& t) { t.SetMarkText(L""); }, 0},
      {"new mark text", [](CDuiText& t) { t.SetMarkText(L"beta"); }, 1},
      {"same title and mark", [](CDuiText& t) { t.SetTitleAndMarkText(L"alpha beta", L"beta"); }, 0},
      {"new title", [](CDuiText& t) { t.SetTitleAndMarkText(L"gamma beta", L"beta"); }, 1},
      {"same mark", [](CDuiText& t) { t.SetMark(L"beta", t.GetMarkColor(), 0); }, 0},
      {"new start", [](CDuiText& t) { t.SetMark(L"beta", t.GetMarkColor(), 2); }, 1},
      {"new colour", [](CDuiText& t) { t.SetTitleAndMark(L"gamma beta", L"beta", 0xFF0000FF, 2); }, 1},
      {"all the same", [](CDuiText& t) { t.SetTitleAndMark(L"gamma beta", L"beta", 0xFF0000FF, 2); }, 0},
      {"mark colour alone", [](CDuiText& t) { t.SetMarkColor(0xFF00FF00); }, 0},
  };
  for (const auto& c : cases) {
    m_parent.redraws.clear();
    c.change(*text);
    EXPECT_EQ(c.redraws, m_parent.redraws.size()) << c.what;
  }
  EXPECT_EQ(0xFF00FF00u, text->GetMarkColor());
  // Hidden controls keep the new mark text without asking the parent to repaint.
  text->SetVisibleFlag(FALSE);
  m_parent.redraws.clear();
  text->SetMarkText(L"gamma");
  EXPECT_EQ(L"gamma", text->GetMarkText());
  EXPECT_TRUE(m_parent.redraws.empty()) << "a hidden control stores without a repaint";
}

TEST_F(TextControl, EmptyTitlesAndSizesWithoutRoomDrawNothingAndDivideByNothing) {
  const struct {
    const char* what;
    CString title;
    CRect bounds;
    std::vector<std::pair<LPCWSTR, LPCWSTR>> attributes;
  } cases[] = {
      {"empty title", L"", kText, {}},
      {"no area", LongTitle(), CRect(10, 10, 10, 10), {}},
      {"negative size", LongTitle(), CRect(50, 50, 20, 20), {}},
      {"no height", LongTitle(), CRect(10, 10, 100, 10), {}},
      {"bar wider than the control", LongTitle(), CRect(10, 10, 16, 70), {{L"img-scroll", L"vbar.bmp"}}},
      {"picture wider than the control", LongTitle(), CRect(10, 10, 30, 70), {{L"image", L"pic.bmp"}}},
  };
  for (const auto& c : cases) {
    auto text = Make(c.title, c.attributes);
    text->ApplyBounds(c.bounds);
    Paint(*text);
    EXPECT_GE(text->GetContentHeight(), 0) << c.what;
    // With no title or no positive layout width, nothing is measured and the content height must
    // be 0.
    if (c.title.IsEmpty() || text->GetTextLayoutWidth() <= 0) {
      EXPECT_EQ(0, text->GetContentHeight()) << c.what;
    }
    // Scrolling a control with no room must not divide by zero or fail.
    text->RouteScroll(TRUE, 1, c.bounds.TopLeft());
    Paint(*text);
    // An empty rectangle must paint no red anywhere on the canvas.
    if (c.bounds.IsRectEmpty()) {
      EXPECT_EQ(0, Count(IsRed, CRect(0, 0, kWidth, kHeight))) << c.what;
    }
  }
}

}  // namespace
