/*
 * Checks how a "pos" text of comma-separated items becomes a control's rectangle inside its
 * parent. A plain number counts from the parent's near edge, a leading '-' from its far edge, '|'
 * from its centre, and '%' takes a share of its span. Two items place the top-left corner and the
 * width and height attributes size the rest; four items give every edge. Place resets the bounds
 * to kUnchanged before each spec, so a text the control does not apply shows up as that rectangle.
 * Further tests cover the item parser, extreme numbers, XML attributes, re-placing after the
 * parent moves, and "menupos".
 */
#include <cmath>

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "TestControls.h"
#include "kit/PositionText.h"
#include "kit/XmlAccess.h"

namespace {

using kittest::Narrow;
using kittest::RecordingParent;

// No case places a control here, so a result equal to this means the spec was not applied. The
// offset test leaves such results unmoved for that reason.
const CRect kUnchanged(1, 2, 3, 4);

// With a two-item text, fixedWidth and fixedHeight give the size: "10,20" with 50 by 30 ends at
// 60,50.
struct PlacementCase {
  LPCWSTR text;
  int fixedWidth;
  int fixedHeight;
  CRect expected;
};

// Places a control by text inside parent and answers where it ended up.
CRect Place(const CRect& parent, LPCWSTR text, int fixedWidth = 0, int fixedHeight = 0) {
  RecordingParent holder(parent);
  CControlBase control(nullptr, &holder);
  CString width, height;
  width.Format(L"%d", fixedWidth);
  height.Format(L"%d", fixedHeight);
  // Width and height are set first and the bounds are reset afterwards, so only the spec decides
  // what GetBounds reports.
  control.ApplyAttribute(L"width", width, TRUE);
  control.ApplyAttribute(L"height", height, TRUE);
  control.ApplyBounds(kUnchanged);
  control.ApplyPositionSpec(text, TRUE);
  return control.GetBounds();
}

// Traced in a 200 by 100 parent at the origin: "|-50" is 100-50=50 from the horizontal centre and
// "|-20" is 50-20=30 from the vertical one. "%25" of 200 is 50. "-60,|-15" with 40 by 30 gives
// 140,35 and then 180,65 by size.
const PlacementCase kCases[] = {
    {L"10,20", 50, 30, CRect(10, 20, 60, 50)},
    {L"0,0,-0,-0", 0, 0, CRect(0, 0, 200, 100)},
    {L"-10,-10,-0,-0", 0, 0, CRect(190, 90, 200, 100)},
    {L"|-50,|-20,|50,|20", 0, 0, CRect(50, 30, 150, 70)},
    {L"%25,%10,%75,%90", 0, 0, CRect(50, 10, 150, 90)},
    {L"%150,0,%200,10", 0, 0, CRect(200, 0, 200, 10)},  // a share above 100 ends at the far edge
    {L"%-50,0,-0,-0", 0, 0, CRect(100, 0, 200, 100)},   // the '-' means nothing for a share
    {L"-%50,0,-0,-0", 0, 0, CRect(200, 0, 200, 100)},   // '%' after '-' is no mark: far edge - 0
    {L"-60,|-15", 40, 30, CRect(140, 35, 180, 65)},
    {L"10.9,5", 0, 0, CRect(10, 5, 10, 5)},             // truncated toward zero
    {L"-10.9,|-10.9", 0, 0, CRect(190, 40, 190, 40)},
    {L"10,", 0, 0, CRect(10, 0, 10, 0)},                // a trailing comma is a second item, 0
    {L" 10 , 20 ", 5, 5, CRect(10, 20, 15, 25)},        // blanks around numbers
    {L"abc,x7", 5, 5, CRect(0, 0, 5, 5)},               // no number reads as 0
    {L"0,0,-0,-0,99,99", 0, 0, CRect(0, 0, 200, 100)},  // items after the fourth are not read
    {L"10,20,30", 0, 0, kUnchanged},                    // three items change nothing
    {L"10", 50, 30, kUnchanged},                        // nor does one
    {L" ", 50, 30, kUnchanged},
};

TEST(PositionSpec, PlacesInsideTheParentRectangle) {
  for (const PlacementCase& c : kCases) {
    EXPECT_EQ(c.expected, Place(CRect(0, 0, 200, 100), c.text, c.fixedWidth, c.fixedHeight))
        << "pos=\"" << Narrow(c.text) << "\"";
  }
}

TEST(PositionSpec, ResultsFollowTheParentsOffset) {
  for (const PlacementCase& c : kCases) {
    CRect expected = c.expected;
    // Every placed edge moves with the parent's origin; the kUnchanged cases stay put because
    // nothing was placed.
    if (expected != kUnchanged) expected.OffsetRect(100, 50);
    EXPECT_EQ(expected, Place(CRect(100, 50, 300, 150), c.text, c.fixedWidth, c.fixedHeight))
        << "pos=\"" << Narrow(c.text) << "\"";
  }
}

// With no parent the reference rectangle is empty at 0,0: "-10" is 0-10, "|4" is 0+4, and "-0" and
// "%50" both land on 0.
TEST(PositionSpec, WithoutAParentTheRectangleIsEmptyAtTheOrigin) {
  CControlBase control(nullptr, nullptr);
  control.ApplyPositionSpec(L"-10,|4,-0,%50", TRUE);
  EXPECT_EQ(CRect(-10, 4, 0, 0), control.GetBounds());
}

TEST(PositionSpec, ParsesMarksNumbersAndTheNextItem) {
  struct Case {
    LPCWSTR text;
    int mode;
    BOOL fromFar;
    float value;
    LPCWSTR rest;  // NULL when the text is finished
  } cases[] = {
      {L"12", EdgeTerm::kPlain, FALSE, 12.0f, nullptr},
      {L"  -7.5,3", EdgeTerm::kPlain, TRUE, 7.5f, L"3"},
      {L"|-20 ,x", EdgeTerm::kCentred, TRUE, 20.0f, L"x"},
      {L"%33", EdgeTerm::kPercentage, FALSE, 33.0f, nullptr},
      {L"-%50", EdgeTerm::kPlain, TRUE, 0.0f, nullptr},
      {L"1e2,", EdgeTerm::kPlain, FALSE, 100.0f, L""},
      {L"", EdgeTerm::kPlain, FALSE, 0.0f, nullptr},
  };
  for (const Case& c : cases) {
    EdgeTerm term;
    // ParseEdgeTerm reads one item and returns the text after its comma, or null once the text
    // ends. "1e2," returns an empty string, not null, which is why "10," in kCases has a second
    // item of 0. "-%50" stops at the '%', leaving the value 0.
    LPCWSTR rest = ParseEdgeTerm(c.text, &term);
    EXPECT_EQ(c.mode, term.mode) << Narrow(c.text);
    EXPECT_EQ(c.fromFar, term.fromFarEdge) << Narrow(c.text);
    EXPECT_FLOAT_EQ(c.value, term.value) << Narrow(c.text);
    if (c.rest == nullptr) {
      EXPECT_EQ(nullptr, rest) << Narrow(c.text);
    } else {
      ASSERT_NE(nullptr, rest) << Narrow(c.text);
      EXPECT_STREQ(c.rest, rest);
    }
  }
}

// Numbers no layout would hold must still give edges whose differences fit an int.
TEST(PositionSpec, HugeAndNonFiniteNumbersStayInTheCoordinateRange) {
  LPCWSTR texts[] = {
      L"1e30,-1e30,-1e30,1e30", L"1e300,1e300", L"nan,inf,-inf,-nan", L"|1e38,|-1e38,|1e39,|-1e39",
      L"%1e30,%-1e30,%1e300,%inf", L"%nan,0,-0,-0", L"2147483647,-2147483648,-2147483647,2147483648",
  };
  for (LPCWSTR text : texts) {
    // The second parent is 4,000,000,000 wide, more than an int can hold, and the fixed size uses
    // the largest and smallest int.
    for (const CRect& parent : {CRect(0, 0, 200, 100), CRect(-2000000000, -2000000000, 2000000000, 2000000000)}) {
      CRect rc = Place(parent, text, 2147483647, -2147483647 - 1);
      for (long edge : {rc.left, rc.top, rc.right, rc.bottom}) {
        EXPECT_LE(std::labs(edge), kCoordinateLimit) << Narrow(text);
      }
    }
  }
  EdgeTerm term;
  ParseEdgeTerm(L"%1e30", &term);
  EXPECT_EQ(50, ResolveEdgeTerm(50, 50, &term));  // an infinite share of nothing is nothing
}

TEST(PositionSpec, WidthAndHeightFollowingPosStillSizeATwoItemPosition) {
  RecordingParent parent(CRect(0, 0, 200, 100));
  XmlDocumentHolder doc;
  ASSERT_EQ(pugi::status_ok,
            doc.LoadFromText(L"<c pos=\"1,1,5,5\" pos=\"-60,|-15\" width=\"40\" height=\"30\"/>",
                             XmlDocumentHolder::kParseDefault).status);
  CControlBase control(nullptr, &parent);
  control.LoadFromXmlNode(doc.GetChild(L"c"), TRUE);
  // Only the last "pos" counts, and a two-item one is still sized by the width and height that
  // follow it.
  EXPECT_EQ(CRect(140, 35, 180, 65), control.GetBounds());
  EXPECT_STREQ(L"-60,|-15", control.GetPositionText());

  // An empty "pos" is not applied at all.
  ASSERT_EQ(pugi::status_ok,
            doc.LoadFromText(L"<c pos=\"10,10,20,20\" pos=\"\"/>", XmlDocumentHolder::kParseDefault).status);
  CControlBase second(nullptr, &parent);
  second.LoadFromXmlNode(doc.GetChild(L"c"), TRUE);
  // The last, empty "pos" wins over "10,10,20,20", so both the bounds and the kept text stay at
  // their defaults.
  EXPECT_EQ(CRect(), second.GetBounds());
  EXPECT_STREQ(L"", second.GetPositionText());
}

TEST(PositionSpec, WithinAGivenRectangleAndAgainAfterTheParentMoved) {
  RecordingParent parent(CRect(0, 0, 200, 100));
  CControlBase control(nullptr, &parent);
  // ApplyPositionWithin places the stored spec inside the given rectangle and answers FALSE when
  // none is stored: "%50" of 1000..1100 starts at 1050.
  EXPECT_FALSE(control.ApplyPositionWithin(0, 0, 10, 10));  // nothing stored yet
  control.ApplyPositionSpec(L"%50,0,-0,-0", TRUE);
  EXPECT_TRUE(control.ApplyPositionWithin(1000, 0, 1100, 10));
  EXPECT_EQ(CRect(1050, 0, 1100, 10), control.GetBounds());

  CControlBase* child = new CControlBase(nullptr, &control);
  control.AppendChild(child);
  child->ApplyPositionSpec(L"10,10,-10,-10", TRUE);
  parent.SetBounds(CRect(0, 0, 400, 300));
  // The control is placed in its parent's new rectangle and its child within the control:
  // 200+10=210 and 400-10=390.
  control.ReapplyPosition();
  EXPECT_EQ(CRect(200, 0, 400, 300), control.GetBounds());
  EXPECT_EQ(CRect(210, 10, 390, 290), child->GetBounds());

  control.ApplyPositionSpec(L"1,2,3", TRUE);
  EXPECT_FALSE(control.ApplyPositionWithin(0, 0, 10, 10));
}

TEST(PositionSpec, MenuPosKeepsUpToFourItems) {
  CControlBase control(nullptr, nullptr);
  EXPECT_EQ(E_FAIL, control.ApplyAttribute(L"menupos", L"", TRUE));
  EXPECT_EQ(0, control.GetMenuPosCount());
  // An empty "menupos" is refused and keeps no items. Six items keep only the first four, and a
  // later one-item value replaces the list.
  EXPECT_EQ(1, control.ApplyAttribute(L"menupos", L"|5,-3,%20,7,9,9", TRUE));
  ASSERT_EQ(4, control.GetMenuPosCount());
  EXPECT_EQ(EdgeTerm::kCentred, control.GetMenuPos()[0].mode);
  EXPECT_TRUE(control.GetMenuPos()[1].fromFarEdge);
  EXPECT_EQ(EdgeTerm::kPercentage, control.GetMenuPos()[2].mode);
  EXPECT_FLOAT_EQ(7.0f, control.GetMenuPos()[3].value);
  EXPECT_EQ(0, control.ApplyAttribute(L"menupos", L"4", FALSE));
  EXPECT_EQ(1, control.GetMenuPosCount());
}

}  // namespace
