/*
 * Tests the vertical and horizontal scroll bars of the kit against a scratch resource folder:
 * thumb geometry derived from length, range, page and arrows, dragging and track clicks, arrow
 * events, clamping setters, drawing by state, XML loading and attribute parsing. Each test builds
 * a bar as a child of a RecordingParent, which records the events and redraw requests the bar
 * raises. Reported() drains those events, so each check sees only what the step just before it
 * raised. Geometry depends on SetBounds (or a placement) after the model changes, so the tests set
 * the range and position first and bounds last.
 */
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "BitmapFile.h"
#include "KitFixture.h"
#include "PixelCanvas.h"
#include "TestControls.h"
#include "kit/ControlEvent.h"
#include "kit/DuiButton.h"
#include "kit/DuiScrollHorizontal.h"
#include "kit/DuiScrollVertical.h"
#include "kit/XmlAccess.h"

namespace {

using kittest::Narrow;
using kittest::RecordingParent;
using kittest::ScratchKit;
using testsupport::Near;
using testsupport::PixelCanvas;

// Each colour is far enough from the others that a tolerance of 8 in Near still tells them apart.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kTrack = RGB(160, 160, 160);
const COLORREF kThumbNormal = RGB(0, 0, 255);
const COLORREF kThumbHover = RGB(255, 0, 0);
const COLORREF kThumbDragged = RGB(0, 160, 0);

// Maps a 10-pixel cell index of the test strip to its colour: 0 is the track, then the thumb at
// rest, under the pointer and while dragged.
COLORREF CellColor(int cell) {
  const COLORREF colors[] = {kTrack, kThumbNormal, kThumbHover, kThumbDragged};
  return colors[cell];
}

class ScrollBarTest : public ::testing::Test {
 protected:
  // The bars are built and measured against files in the scratch kit, so they are written before
  // Start() is called.
  void SetUp() override {
    // 4 x 3 cells of 10 x 10 for the vertical bar, 3 x 4 for the horizontal one.
    m_kit.Write(L"vbar.bmp", kittest::BitmapFileBytes(40, 30, [](int x, int) { return CellColor(x / 10); }));
    // The horizontal strip stacks the same cells down the y axis instead of along x.
    m_kit.Write(L"hbar.bmp", kittest::BitmapFileBytes(30, 40, [](int, int y) { return CellColor(y / 10); }));
    // A 40 x 10 arrow picture; the cases below expect it to take 20 pixels at each end of a
    // 300-pixel bar.
    m_kit.Write(L"arrow.bmp", kittest::BitmapFileBytes(40, 10, [](int, int) { return RGB(9, 9, 9); }));
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    m_system = m_kit.Start();
  }

  // The values the parent was told, in order.
  std::vector<int> Reported() {
    // Every recorded event must be a value change, and its wParam carries the new position.
    std::vector<int> values;
    for (const auto& e : m_parent.events) {
      EXPECT_EQ(static_cast<UINT>(EVENT_VALUE_CHANGED), e.event);
      values.push_back(static_cast<int>(e.wParam));
    }
    // Clearing here lets the next call see only events raised after this one.
    m_parent.events.clear();
    return values;
  }

  ScratchKit m_kit;
  DuiSystem* m_system = nullptr;
  RecordingParent m_parent{CRect(0, 0, 400, 400)};
};

using Values = std::vector<int>;

// The cases expect an automatic page equal to the bar's length unless the range exceeds ten
// lengths, when it is a tenth of the range (5000 gives 500). The thumb gets page x track / range
// pixels, at least 100 but never more than the track minus 50 and never below 0: 300 x 300 / 1000
// = 90 becomes 100, and a 120-pixel track caps it at 70.
TEST_F(ScrollBarTest, ThumbGeometryFromTheModel) {
  const struct {
    const char* what;
    int length;
    BOOL arrows;
    int range;
    int position;
    int page;        // expected
    int thumbStart;  // expected, from the top of the bar
    int thumbLength;
    BOOL visible;
  } cases[] = {
      {"page 300 of 1000 gives a 90-pixel share, lengthened to 100", 300, FALSE, 1000, 0, 300, 0, 100, TRUE},
      {"at the end of the range the thumb reaches the bottom", 300, FALSE, 1000, 1000, 300, 200, 100, TRUE},
      {"half-way", 300, FALSE, 1000, 500, 300, 100, 100, TRUE},
      {"a long page gives a long thumb", 300, FALSE, 400, 0, 300, 0, 225, TRUE},
      {"length x 10 below the range: the page is a tenth", 300, FALSE, 5000, 0, 500, 0, 100, TRUE},
      {"a 120-pixel track: 50 pixels shorter than the track", 120, FALSE, 10000, 0, 1000, 0, 70, TRUE},
      {"arrows take 20 pixels at each end", 300, TRUE, 1000, 0, 300, 20, 100, TRUE},
      {"arrows, end of the range", 300, TRUE, 1000, 1000, 300, 180, 100, TRUE},
      {"a page as long as the range hides the thumb", 300, FALSE, 300, 0, 300, 0, 300, FALSE},
      {"an empty range divides by nothing", 300, FALSE, 0, 0, 300, 0, 300, FALSE},
      {"a track under 50 pixels gives no negative thumb", 40, FALSE, 1000, 0, 100, 0, 0, TRUE},
      {"arrows longer than the bar", 30, TRUE, 1000, 1000, 100, 0, 0, TRUE},
  };
  // With a 100-pixel thumb in a 300-pixel track the thumb travels 200 pixels, so position 500 of
  // 1000 puts its top at 100; arrows shorten the track to 260 and shift it down by 20.
  for (const auto& c : cases) {
    CDuiScrollVertical bar(nullptr, &m_parent, CRect(0, 0, 20, c.length));
    if (c.arrows) {
      ASSERT_EQ(1, bar.ApplyAttribute(L"upimg", L"arrow.bmp", TRUE));
      ASSERT_EQ(1, bar.ApplyAttribute(L"downimg", L"arrow.bmp", TRUE));
    }
    bar.SetRange(c.range);
    bar.SetPosition(c.position);
    // Bounds come last so that the thumb is placed from the range and position already set.
    bar.SetBounds(CRect(0, 0, 20, c.length));
    EXPECT_EQ(c.page, bar.GetPage()) << c.what;
    EXPECT_EQ(CRect(0, c.thumbStart, 20, c.thumbStart + c.thumbLength), bar.GetThumbRect()) << c.what;
    EXPECT_EQ(c.visible, bar.IsThumbVisible()) << c.what;
    EXPECT_GE(bar.GetThumbRect().Height(), 0) << c.what;
    EXPECT_TRUE(bar.IsPageAutomatic()) << c.what;
  }
}

// The up arrow is the first child and both arrows take the bar's width as their length, sitting at
// its two ends.
TEST_F(ScrollBarTest, ArrowsSitAtTheEndsAndHideWithTheThumb) {
  CDuiScrollVertical vertical(nullptr, &m_parent, CRect(0, 0, 20, 300));
  EXPECT_EQ(1u, vertical.GetObjectId());
  vertical.ApplyAttribute(L"upimg", L"arrow.bmp", TRUE);
  vertical.SetBounds(CRect(5, 10, 25, 310));
  ASSERT_EQ(2u, vertical.GetChildren().size());
  EXPECT_EQ(vertical.GetUpArrow(), vertical.GetChildren()[0]);
  EXPECT_EQ(1u, vertical.GetUpArrow()->GetObjectId());
  EXPECT_EQ(2u, vertical.GetDownArrow()->GetObjectId());
  EXPECT_EQ(CRect(5, 10, 25, 30), vertical.GetUpArrow()->GetBounds());
  EXPECT_EQ(CRect(5, 290, 25, 310), vertical.GetDownArrow()->GetBounds());
  EXPECT_TRUE(vertical.GetUpArrow()->IsVisible());
  EXPECT_FALSE(vertical.GetUpArrow()->IsTabStop());
  EXPECT_TRUE(vertical.GetUpArrow()->IsAnimated());

  // A range no larger than the page hides the thumb, but the arrows follow only when the bar is
  // placed again.
  vertical.SetRange(100);  // the page (300) now covers the range
  EXPECT_TRUE(vertical.GetUpArrow()->IsVisible()) << "hidden only at the next placement";
  vertical.SetBounds(CRect(5, 10, 25, 310));
  EXPECT_FALSE(vertical.GetUpArrow()->IsVisible());
  EXPECT_FALSE(vertical.GetDownArrow()->IsVisible());

  CDuiScrollHorizontal horizontal(nullptr, &m_parent, CRect(0, 0, 300, 20));
  EXPECT_EQ(2u, horizontal.GetObjectId());
  horizontal.ApplyAttribute(L"rightimg", L"arrow.bmp", TRUE);
  horizontal.SetBounds(CRect(10, 5, 310, 25));
  EXPECT_EQ(3u, horizontal.GetLeftArrow()->GetObjectId());
  EXPECT_EQ(CRect(10, 5, 30, 25), horizontal.GetLeftArrow()->GetBounds());
  EXPECT_EQ(CRect(290, 5, 310, 25), horizontal.GetRightArrow()->GetBounds());
  // A 260-pixel track between two 20-pixel arrows with page 300 of 400 gives 300 x 260 / 400 = 195
  // pixels, from x = 30 to 225.
  EXPECT_EQ(CRect(30, 5, 225, 25), horizontal.GetThumbRect()) << "page 300 of 400 over a 260-pixel track";
}

TEST_F(ScrollBarTest, DraggingTheThumbReportsClampedPositions) {
  CDuiScrollVertical bar(nullptr, &m_parent, CRect(0, 0, 20, 300));
  // Thumb state 2 is dragged, 1 is under the pointer and 0 is at rest.
  bar.SetRange(1000);  // page 300, thumb 0..100, 200 pixels of room
  const struct {
    const char* what;
    std::function<BOOL()> act;
    BOOL result;
    int thumbTop;
    int state;
    Values reported;
  } steps[] = {
      {"grab", [&] { return bar.HandleLeftButtonDown(0, CPoint(10, 50)); }, TRUE, 0, 2, {}},
      {"drag 30 down", [&] { return bar.HandleMouseMove(0, CPoint(10, 80)); }, TRUE, 30, 2, {150}},
      {"drag past the end", [&] { return bar.HandleMouseMove(0, CPoint(10, 500)); }, TRUE, 200, 2, {1000}},
      {"further past the end moves nothing", [&] { return bar.HandleMouseMove(0, CPoint(10, 600)); }, TRUE, 200, 2, {}},
      {"back 10 from where the thumb stopped", [&] { return bar.HandleMouseMove(0, CPoint(10, 240)); }, TRUE, 190, 2, {950}},
      {"past the top", [&] { return bar.HandleMouseMove(0, CPoint(10, -900)); }, TRUE, 0, 2, {0}},
      {"release over the thumb", [&] { return bar.HandleLeftButtonUp(0, CPoint(10, 50)); }, TRUE, 0, 1, {}},
      {"moving after the release drags nothing", [&] { return bar.HandleMouseMove(0, CPoint(10, 150)); }, TRUE, 0, 0, {}},
  };
  // The thumb top follows the pointer minus the 50-pixel offset at which it was grabbed, clamped
  // to 0..200: the pointer at 240 gives 190, which reports 190 x 1000 / 200 = 950.
  for (const auto& step : steps) {
    EXPECT_EQ(step.result, step.act()) << step.what;
    EXPECT_EQ(step.thumbTop, bar.GetThumbRect().top) << step.what;
    EXPECT_EQ(100, bar.GetThumbRect().Height()) << step.what;
    EXPECT_EQ(step.state, bar.GetThumbState()) << step.what;
    // A move that leaves the thumb where it was raises no event, so the expected list stays empty.
    EXPECT_EQ(step.reported, Reported()) << step.what;
  }
  EXPECT_EQ(0, bar.GetPosition());
}

TEST_F(ScrollBarTest, TrackClicksMoveByAPageOfPixels) {
  CDuiScrollVertical bar(nullptr, &m_parent, CRect(0, 0, 20, 300));
  bar.SetRange(1000);
  // One step is 300 x 300 / 1000 = 90 pixels; 200 pixels of room make 5 positions each.
  const struct {
    int y;
    int thumbTop;
    Values reported;
  } clicks[] = {{200, 90, {450}}, {250, 180, {900}}, {295, 200, {1000}}, {10, 110, {550}}, {10, 20, {100}}, {5, 0, {0}}};
  for (const auto& click : clicks) {
    bar.HandleLeftButtonDown(0, CPoint(10, click.y));
    EXPECT_EQ(click.thumbTop, bar.GetThumbRect().top) << "click at " << click.y;
    EXPECT_EQ(click.reported, Reported()) << "click at " << click.y;
    EXPECT_EQ(0, bar.GetThumbState()) << "a track click starts no drag";
  }

  // The same along x for the horizontal bar.
  CDuiScrollHorizontal horizontal(nullptr, &m_parent, CRect(0, 0, 300, 20));
  horizontal.SetRange(1000);
  horizontal.HandleLeftButtonDown(0, CPoint(200, 10));
  EXPECT_EQ(Values{450}, Reported());
  horizontal.HandleLeftButtonDown(0, CPoint(120, 10));
  horizontal.HandleMouseMove(0, CPoint(150, 10));
  EXPECT_EQ(Values{600}, Reported());
  EXPECT_EQ(CRect(120, 0, 220, 20), horizontal.GetThumbRect());
}

// A range of 300 equals the automatic page, so the thumb is hidden and the handlers return FALSE
// without reporting or asking for a redraw.
TEST_F(ScrollBarTest, AHiddenThumbIgnoresTheMouse) {
  CDuiScrollVertical bar(nullptr, &m_parent, CRect(0, 0, 20, 300));
  bar.SetRange(300);
  EXPECT_FALSE(bar.HandleMouseMove(0, CPoint(10, 50)));
  EXPECT_FALSE(bar.HandleLeftButtonDown(0, CPoint(10, 200)));
  EXPECT_FALSE(bar.HandleLeftButtonUp(0, CPoint(10, 200)));
  EXPECT_TRUE(Reported().empty());
  EXPECT_TRUE(m_parent.redraws.empty());
}

// SetPosition clamps into 0..range, so 5000 becomes 1000 and -3 becomes 0, and no setter here
// raises an event to the parent.
TEST_F(ScrollBarTest, SettersClampAndReportNothing) {
  CDuiScrollVertical bar(nullptr, &m_parent, CRect(0, 0, 20, 300));
  bar.SetRange(1000);
  EXPECT_TRUE(bar.SetPosition(5000));
  EXPECT_EQ(1000, bar.GetPosition());
  EXPECT_EQ(200, bar.GetThumbRect().top);
  EXPECT_TRUE(bar.SetPosition(-3));
  EXPECT_EQ(0, bar.GetPosition());
  EXPECT_TRUE(bar.SetRange(500));  // automatic page: recomputed from the length
  EXPECT_EQ(300, bar.GetPage());
  // Setting a page by hand turns the automatic page off, so the later SetRange(2000) leaves it at
  // 100.
  EXPECT_TRUE(bar.SetPage(100, 0));
  EXPECT_FALSE(bar.IsPageAutomatic());
  EXPECT_EQ(10, bar.GetLineStep());
  EXPECT_TRUE(bar.SetRange(2000));
  EXPECT_EQ(100, bar.GetPage()) << "a fixed page stays";
  EXPECT_TRUE(bar.SetScrollValues(800, 900, 0, 25));
  EXPECT_EQ(800, bar.GetPosition());
  EXPECT_EQ(25, bar.GetLineStep());

  const struct {
    int lines;
    int position;
    BOOL changed;
  } scrolls[] = {{-2, 750, TRUE}, {100, 800, TRUE}, {1, 800, FALSE}, {-1000, 0, TRUE}, {-1, 0, FALSE}};
  for (const auto& s : scrolls) {
    EXPECT_EQ(s.changed, bar.ScrollLines(s.lines)) << s.lines;
    EXPECT_EQ(s.position, bar.GetPosition()) << s.lines;
  }
  EXPECT_TRUE(Reported().empty());
}

// Children 2 and 1 are the down and up arrows; a click moves the thumb by 10 pixels, which reports
// 50 of 1000. Dispatches with a last argument other than 2, or from child 4, move nothing.
TEST_F(ScrollBarTest, ArrowEventsMoveByOneLineStepWhenDispatchedWithTwo) {
  CDuiScrollVertical bar(nullptr, &m_parent, CRect(0, 0, 20, 300));
  bar.SetRange(1000);
  bar.DispatchControlEvent(2, EVENT_CLICK, 0, 2);
  EXPECT_EQ(10, bar.GetThumbRect().top);
  EXPECT_EQ(Values{50}, Reported());
  bar.DispatchControlEvent(1, EVENT_CLICK, 0, 2);
  EXPECT_EQ(Values{0}, Reported());
  bar.DispatchControlEvent(2, EVENT_CLICK, 0, 0);
  bar.DispatchControlEvent(4, EVENT_CLICK, 0, 1);
  bar.DispatchControlEvent(1, EVENT_CLICK, 0, 2);  // already at the top
  EXPECT_TRUE(Reported().empty());
}

// The track cell is drawn only while the pointer is over the bar, and the thumb takes the cell of
// its state.
TEST_F(ScrollBarTest, DrawsTheTrackOnHoverAndTheThumbLookOfItsState) {
  PixelCanvas canvas(60, 340);
  canvas.Fill(kWhite);
  CDuiScrollVertical bar(nullptr, &m_parent, CRect(10, 10, 30, 310));
  ASSERT_EQ(1, bar.ApplyAttribute(L"image", L"vbar.bmp", TRUE));
  bar.SetRange(1000);  // thumb 10..110
  auto draw = [&] { bar.DrawTree(canvas.dc(), CRect(0, 0, 60, 340)); };
  const struct {
    const char* what;
    std::function<void()> act;
    COLORREF thumb;
    COLORREF track;
  } steps[] = {
      {"resting", [] {}, kThumbNormal, kWhite},
      {"pointer on the track", [&] { bar.HandleMouseMove(0, CPoint(20, 200)); }, kThumbNormal, kTrack},
      {"pointer on the thumb", [&] { bar.HandleMouseMove(0, CPoint(20, 60)); }, kThumbHover, kTrack},
      {"thumb grabbed", [&] { bar.HandleLeftButtonDown(0, CPoint(20, 60)); }, kThumbDragged, kTrack},
      {"thumb dropped", [&] { bar.HandleLeftButtonUp(0, CPoint(20, 60)); }, kThumbHover, kTrack},
      {"pointer gone", [&] { bar.HandleMouseMove(0, CPoint(50, 200)); }, kThumbNormal, kWhite},
  };
  for (const auto& step : steps) {
    step.act();
    // The canvas is refilled before each draw so a track left from the step before cannot pass the
    // next check.
    canvas.Fill(kWhite);
    draw();
    EXPECT_TRUE(Near(canvas.At(20, 60), step.thumb, 8)) << step.what;
    EXPECT_TRUE(Near(canvas.At(20, 200), step.track, 8)) << step.what;
  }

  PixelCanvas wide(340, 60);
  wide.Fill(kWhite);
  CDuiScrollHorizontal horizontal(nullptr, &m_parent, CRect(10, 10, 310, 30));
  ASSERT_EQ(1, horizontal.ApplyAttribute(L"image", L"hbar.bmp", TRUE));
  horizontal.SetRange(1000);
  // The pointer rests on the track, not on the thumb at 10..110, so the thumb keeps the look it
  // has at rest.
  horizontal.HandleMouseMove(0, CPoint(200, 20));
  horizontal.DrawTree(wide.dc(), CRect(0, 0, 340, 60));
  EXPECT_TRUE(Near(wide.At(60, 20), kThumbNormal, 8));
  EXPECT_TRUE(Near(wide.At(200, 20), kTrack, 8));
}

// The position stays within 0..range, clamped against the range the file ends with,
// whatever the order of the two attributes.
TEST_F(ScrollBarTest, PositionFromTheFileDoesNotDependOnAttributeOrder) {
  const struct {
    LPCWSTR attributes;
    int position;
  } cases[] = {
      {L"curpos=\"500\" maxrange=\"1000\"", 500},  {L"maxrange=\"1000\" curpos=\"500\"", 500},
      {L"curpos=\"500\" maxrange=\"300\"", 300},   {L"maxrange=\"300\" curpos=\"500\"", 300},
      {L"curpos=\"500\" maxrange=\"0\"", 0},       {L"maxrange=\"0\" curpos=\"500\"", 0},
      {L"curpos=\"-20\" maxrange=\"1000\"", 0},    {L"curpos=\"300\"", 300},
      {L"curpos=\"500\" maxrange=\"300\" maxrange=\"1000\"", 500},
  };
  // curpos alone is clamped against the default range of 400, and a repeated maxrange counts only
  // with its last value.
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.attributes));
    XmlDocumentHolder doc;
    const CString text = CString(L"<scrollv ") + c.attributes + L"/>";
    ASSERT_EQ(pugi::status_ok, doc.LoadFromText(text, XmlDocumentHolder::kParseDefault).status);
    CDuiScrollVertical bar(nullptr, &m_parent);
    bar.LoadFromXmlNode(doc.GetChild(L"scrollv"), TRUE);
    EXPECT_EQ(c.position, bar.GetPosition());
  }

  // Once loaded, a range shrinking below the position takes it along, and growing again
  // leaves it there; range 0 holds only position 0.
  XmlDocumentHolder doc;
  ASSERT_EQ(pugi::status_ok,
            doc.LoadFromText(L"<scrollv curpos=\"800\" maxrange=\"1000\"/>", XmlDocumentHolder::kParseDefault).status);
  CDuiScrollVertical bar(nullptr, &m_parent);
  bar.LoadFromXmlNode(doc.GetChild(L"scrollv"), TRUE);
  ASSERT_EQ(800, bar.GetPosition());
  // Shrinking the range below the position pulls the position down with it; ApplyAttribute without
  // its last flag set returns 0 yet still applies the value.
  bar.SetRange(600);
  EXPECT_EQ(600, bar.GetPosition());
  EXPECT_EQ(0, bar.ApplyAttribute(L"maxrange", L"450", FALSE));
  EXPECT_EQ(450, bar.GetPosition());
  bar.SetRange(1000);
  EXPECT_EQ(450, bar.GetPosition());
  // Range 0 leaves only position 0, so the later curpos of 5 is clamped back to 0.
  bar.SetRange(0);
  EXPECT_EQ(0, bar.GetPosition());
  EXPECT_EQ(0, bar.ApplyAttribute(L"curpos", L"5", FALSE));
  EXPECT_EQ(0, bar.GetPosition());
}

// The arrows are children like any other: a bar whose arrows code removed forgets them,
// refuses their pictures and still places itself.
TEST_F(ScrollBarTest, RemovedArrowsAreForgotten) {
  // Both ways of removing children must clear the arrow pointers the bar keeps, or the getters
  // would return removed controls.
  for (bool all : {false, true}) {
    SCOPED_TRACE(all ? "RemoveAllChildren" : "RemoveChild");
    CDuiScrollVertical vertical(nullptr, &m_parent);
    CDuiScrollHorizontal horizontal(nullptr, &m_parent);
    if (all) {
      vertical.RemoveAllChildren();
      horizontal.RemoveAllChildren();
    } else {
      ASSERT_TRUE(vertical.RemoveChild(vertical.GetUpArrow()));
      ASSERT_TRUE(horizontal.RemoveChild(horizontal.GetRightArrow()));
    }
    EXPECT_EQ(nullptr, vertical.GetUpArrow());
    // Removing only the up arrow leaves the down arrow as the sole remaining child.
    EXPECT_EQ(all ? nullptr : vertical.GetChildren()[0], vertical.GetDownArrow());
    EXPECT_EQ(E_FAIL, vertical.ApplyAttribute(L"upimg", L"arrow.bmp", TRUE));
    EXPECT_EQ(nullptr, horizontal.GetRightArrow());
    EXPECT_EQ(E_FAIL, horizontal.ApplyAttribute(L"rightimg", L"arrow.bmp", TRUE));
    vertical.SetBounds(CRect(5, 10, 25, 310));
    horizontal.SetBounds(CRect(5, 10, 305, 30));
    // Placing the bar after its arrows were removed must not touch them: the remaining children
    // are counted afterwards.
    EXPECT_EQ(all ? 0u : 1u, vertical.GetChildren().size());
  }
}

TEST_F(ScrollBarTest, AttributesAndTags) {
  CDuiScrollVertical bar(nullptr, &m_parent);
  // Without bounds the automatic page is a tenth of the default range of 400.
  EXPECT_EQ(40, bar.GetPage()) << "placed before it had bounds: a tenth of the range";
  EXPECT_EQ(1, bar.GetImageFrameCount() > 0 ? 1 : 0);
  const struct {
    LPCWSTR name;
    LPCWSTR value;
    HRESULT result;
    std::function<bool()> holds;
  } cases[] = {
      {L"maxrange", L"", E_FAIL, [&] { return bar.GetRange() == 400; }},
      {L"maxrange", L"1000", 1, [&] { return bar.GetRange() == 1000; }},
      {L"curpos", L"5000", 1, [&] { return bar.GetPosition() == 1000; }},
      {L"pagerange", L"50", 1, [&] { return bar.GetPage() == 50 && bar.IsPageAutomatic(); }},
      {L"rowrange", L"7", 1, [&] { return bar.GetLineStep() == 7; }},
      {L"upimg", L"", E_FAIL, [&] { return bar.GetArrowSize() == 0; }},
      {L"upimg", L"gone.bmp", E_FAIL, [&] { return bar.GetArrowSize() == 0; }},
      {L"leftimg", L"arrow.bmp", E_FAIL, [&] { return bar.GetArrowSize() == 0; }},
      {L"downimg", L"arrow.bmp", 1, [&] { return bar.GetArrowSize() == 20 && bar.GetDownArrow()->GetImage() != nullptr; }},
      {L"image", L"vbar.bmp", 1, [&] { return bar.GetImageFrameWidth() == 10 && bar.GetImageHeight() == 10; }},
  };
  // Cases run in order on the same bar, so each one sees the state left by those above it: an
  // empty maxrange fails and keeps 400, and curpos 5000 is clamped against the 1000 set just
  // before.
  for (const auto& c : cases) {
    EXPECT_EQ(c.result, bar.ApplyAttribute(c.name, c.value, TRUE)) << Narrow(c.name) << "=" << Narrow(c.value);
    EXPECT_TRUE(c.holds()) << Narrow(c.name) << "=" << Narrow(c.value);
  }
  EXPECT_EQ(0, bar.ApplyAttribute(L"rowrange", L"8", FALSE));

  CDuiScrollHorizontal horizontal(nullptr, &m_parent);
  EXPECT_EQ(1, horizontal.ApplyAttribute(L"image", L"hbar.bmp", TRUE));
  EXPECT_EQ(CSize(10, 10), CSize(horizontal.GetImageFrameWidth(), horizontal.GetImageHeight()));
  EXPECT_EQ(E_FAIL, horizontal.ApplyAttribute(L"upimg", L"arrow.bmp", TRUE));

  // A vertical bar answers to its own tag and to the shared base tag scroll, but not to the
  // horizontal one.
  EXPECT_TRUE(bar.MatchesTag(L"scrollv"));
  EXPECT_TRUE(bar.MatchesTag(L"scroll"));
  EXPECT_FALSE(bar.MatchesTag(L"scrollh"));
  EXPECT_TRUE(horizontal.MatchesTag(L"scroll"));
  EXPECT_STREQ(L"scroll", horizontal.GetBaseTag());
  EXPECT_STREQ(L"scrollh", horizontal.GetTag());
}

}  // namespace
