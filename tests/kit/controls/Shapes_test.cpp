/*
 * Checks the shape controls by drawing them onto the fixture's DIB and reading back pixels: the
 * wash area, the frame outline, the rectangle, the circle and the custom rectangle. Each test
 * fills the canvas with a known ground, builds a control with Make or a constructor, draws it with
 * DrawTree and compares pixels against blends worked out with BlendColor. Attribute results (1, 0
 * or E_FAIL) and the redraw requests recorded by the fixture's parent are checked too. Controls
 * live in unique_ptrs or inner scopes, so they are gone before TearDown counts the bitmaps and DCs
 * still alive.
 */
#include <memory>

#include <gtest/gtest.h>

#include "ShapeCanvas.h"
#include "kit/controls/Area.h"
#include "kit/controls/Circle.h"
#include "kit/controls/DuiFrame.h"
#include "kit/controls/Rectangle.h"
#include "kit/controls/RectangleVorsel.h"

namespace {

using controltest::BlendColor;
using testsupport::Near;

// A blue ground, so red drawn over it shifts both the red and blue channels and a blend is easy to
// tell from either colour.
const COLORREF kGround = RGB(0, 0, 200);
const COLORREF kRed = RGB(255, 0, 0);

// Builds a control with a null first argument and the given parent, then places it, so it has
// bounds before any draw.
template <typename T>
std::unique_ptr<T> Make(CDuiObject* parent, CRect rc) {
  auto control = std::make_unique<T>(nullptr, parent);
  control->ApplyBounds(rc);
  return control;
}

class Shapes : public controltest::CanvasTest {};

// Alphas per row follow begin + (end - begin) * row / height from the transparencies.
TEST_F(Shapes, AreaWashFadesFromTopToBottom) {
  struct Case {
    LPCWSTR begin;
    LPCWSTR end;
    int topAlpha;
    // Alpha of row 99, the last row of the 10-to-110 area.
    int bottomAlpha;  // of the last of 100 rows
  };
  // Worked example: from 0 to 100, row 99 sits at transparency 0 + 100 * 99 / 100 = 99, which the
  // table expects as alpha 3; the reverse ends at transparency 1, alpha 252.
  const Case cases[] = {
      {L"0", L"0", 255, 255},
      {L"0", L"100", 255, 3},
      {L"100", L"0", 0, 252},
      {nullptr, nullptr, 127, 127},  // the registry form's 50 and 50
      {L"100", L"100", 0, 0},
  };
  for (const Case& c : cases) {
    // Refilled for each case so that no paint from the previous case is read back.
    Canvas().Fill(kGround);
    auto area = Make<CArea>(&m_parent, CRect(20, 10, 60, 110));
    area->ApplyAttribute(L"color", L"FF0000", TRUE);
    // A null begin leaves the transparencies the control was built with, which gives the 127 row.
    if (c.begin != nullptr) {
      EXPECT_EQ(1, area->ApplyAttribute(L"begin-transparent", c.begin, TRUE));
      EXPECT_EQ(1, area->ApplyAttribute(L"end-transparent", c.end, TRUE));
    }
    area->DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
    EXPECT_TRUE(Near(At(30, 10), BlendColor(kRed, kGround, c.topAlpha), 2)) << c.begin;
    EXPECT_TRUE(Near(At(30, 109), BlendColor(kRed, kGround, c.bottomAlpha), 2)) << c.begin;
    // Right and bottom edges are exclusive, so x 19 and y 110 lie just outside the area.
    EXPECT_EQ(kGround, At(19, 50)) << "left of the area";
    EXPECT_EQ(kGround, At(30, 110)) << "below the area";
  }
}

TEST_F(Shapes, AreaColourIsAlwaysHexadecimal) {
  Canvas().Fill(kGround);
  auto area = Make<CArea>(&m_parent, CRect(0, 0, 20, 20));
  area->ApplyAttribute(L"begin-transparent", L"0", TRUE);
  area->ApplyAttribute(L"end-transparent", L"0", TRUE);
  EXPECT_EQ(1, area->ApplyAttribute(L"color", L"255,0,0", FALSE));
  area->DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
  // "25" is read as the red digits and "5," and "0," as nothing.
  EXPECT_TRUE(Near(At(5, 5), RGB(0x25, 0, 0), 1));
  // The area refuses a frame colour outright, unlike the frame control below.
  EXPECT_EQ(E_FAIL, area->ApplyAttribute(L"crframe", L"FF0000", TRUE));
}

TEST_F(Shapes, AreaBuiltByCodeStartsInvisibleAndIgnoresTheMouse) {
  Canvas().Fill(kGround);
  CArea band(nullptr, &m_parent, 77, CRect(0, 0, 30, 30));
  // Built by code with an id and bounds, the area starts unresponsive; drawing it changes nothing
  // at (10, 10).
  EXPECT_FALSE(band.IsResponsive());
  EXPECT_EQ(77u, band.GetObjectId());
  band.DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
  EXPECT_EQ(kGround, At(10, 10));
  // It keeps no picture of what lay beneath: a changed ground shows through as it is.
  Canvas().Fill(kRed);
  band.DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
  EXPECT_EQ(kRed, At(10, 10));
  EXPECT_EQ(CSize(0, 0), band.GetImageCacheSize());
}

class FrameShapes : public Shapes {
 protected:
  // Counts pixels of row y from x0 up to x1 (exclusive) that lie within 40 of red on every
  // channel.
  int RedInRow(int y, int x0, int x1) { return CountNear(kRed, y, x0, x1); }
};

TEST_F(FrameShapes, OutlineFollowsWidthColourAndDashStyle) {
  const CRect rc(20, 20, 120, 80);
  {
    Canvas().Fill(kGround);
    auto frame = Make<CDuiFrame>(&m_parent, rc);
    frame->DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
    // With no frame colour set, the top row keeps the ground.
    EXPECT_EQ(0, RedInRow(20, 20, 120)) << "no frame colour, no visible line";
    EXPECT_EQ(kGround, At(20, 20));
  }
  {
    Canvas().Fill(kGround);
    auto frame = Make<CDuiFrame>(&m_parent, rc);
    // The frame takes the decimal form of the colour, which the area reads as hex digits.
    EXPECT_EQ(1, frame->ApplyAttribute(L"crframe", L"255,0,0", TRUE));
    EXPECT_EQ(1, frame->ApplyAttribute(L"frame-width", L"3", TRUE));
    frame->DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
    // x 22 to 117 skips the corners; at least 94 of those 96 pixels must be red.
    EXPECT_GE(RedInRow(20, 22, 118), 94) << "solid top edge";
    EXPECT_GE(CountNear(kRed, 50, 20, 22), 1) << "left edge";
    EXPECT_EQ(kGround, At(70, 50)) << "the inside stays clear";
  }
  {
    Canvas().Fill(kGround);
    auto frame = Make<CDuiFrame>(&m_parent, rc);
    frame->ApplyAttribute(L"crframe", L"FF0000", TRUE);
    frame->ApplyAttribute(L"frame-width", L"3", TRUE);
    // A known dash style answers 0, not the 1 that the colour attributes return.
    EXPECT_EQ(0, frame->ApplyAttribute(L"dashstyle", L"dot", TRUE));
    EXPECT_EQ(FRAME_DASH_DOT, frame->GetDashStyle());
    frame->DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
    const int red = RedInRow(20, 22, 118);
    // Bounds on the same 96 pixels: between 20 and 80 are red, so the line is broken but not
    // empty.
    EXPECT_GT(red, 20) << "dots";
    EXPECT_LT(red, 80) << "gaps between the dots";
  }
}

TEST_F(FrameShapes, DashStyleNamesCompareExactly) {
  CDuiFrame frame(nullptr, &m_parent);
  const struct {
    LPCWSTR name;
    int style;
  } known[] = {{L"solid", 0}, {L"dash", 1}, {L"dot", 2}, {L"dashdot", 3}, {L"dotdot", 4}, {L"custom", 5}};
  for (const auto& entry : known) {
    EXPECT_EQ(0, frame.ApplyAttribute(L"dashstyle", entry.name, TRUE)) << entry.name;
    EXPECT_EQ(entry.style, frame.GetDashStyle());
  }
  // Sets a known style first, so each refused name can be seen to leave it unchanged.
  frame.ApplyAttribute(L"dashstyle", L"dash", TRUE);
  for (LPCWSTR refused : {L"Dot", L"DASH", L"", L"dots"}) {
    EXPECT_EQ(E_FAIL, frame.ApplyAttribute(L"dashstyle", refused, TRUE)) << refused;
    EXPECT_EQ(FRAME_DASH_DASH, frame.GetDashStyle());
  }
  // Kept, though the outline never uses them.
  EXPECT_EQ(1, frame.ApplyAttribute(L"color", L"10,20,30", FALSE));
  EXPECT_EQ(0xFF0A141Eu, frame.GetColor());
  EXPECT_EQ(1, frame.ApplyAttribute(L"begin-transparent", L"30", FALSE));
  EXPECT_EQ(30, frame.GetBeginTransparency());
  EXPECT_EQ(E_FAIL, frame.ApplyAttribute(L"shadow", L"1", TRUE));
}

TEST_F(Shapes, RectangleBlendsItsColourOverTheBackground) {
  Canvas().Fill(RGB(0, 0, 0));
  {
    auto rect = Make<CRectangle>(&m_parent, CRect(10, 10, 40, 40));
    rect->DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
    // White at alpha 254 over black lets 1/255 of the black through.
    EXPECT_TRUE(Near(At(20, 20), RGB(254, 254, 254), 1));
    EXPECT_NE(RGB(255, 255, 255), At(20, 20));
    // (40, 40) is past the exclusive corner, so it keeps the black.
    EXPECT_EQ(RGB(0, 0, 0), At(40, 40));
  }
  // Decimal, hex and alpha-first decimal forms must all give opaque red.
  for (LPCWSTR red : {L"255,0,0", L"FF0000", L"255,255,0,0"}) {
    Canvas().Fill(kGround);
    auto rect = Make<CRectangle>(&m_parent, CRect(10, 10, 40, 40));
    EXPECT_EQ(1, rect->ApplyAttribute(L"color", red, TRUE));
    rect->DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
    EXPECT_TRUE(Near(At(25, 25), kRed, 1)) << red;
  }
  Canvas().Fill(kGround);
  CRectangle half(nullptr, &m_parent, CRect(50, 10, 60, 20), 0x80FF0000);
  // Built without an id, the rectangle reports -1 as its object id.
  EXPECT_EQ(static_cast<UINT>(-1), half.GetObjectId());
  half.DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
  // 0x80 alpha is 128, blended over the blue ground.
  EXPECT_TRUE(Near(At(55, 15), BlendColor(kRed, kGround, 128), 2));
}

TEST_F(Shapes, CirclePaintsOnePixelBeyondItsBounds) {
  Canvas().Fill(kGround);
  auto circle = Make<CCircle>(&m_parent, CRect(20, 20, 30, 30));
  circle->ApplyAttribute(L"color", L"FF0000", TRUE);
  circle->DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
  // A 10 x 10 bounds gives an 11 x 11 cache, one pixel wider and taller.
  EXPECT_EQ(CSize(11, 11), circle->GetImageCacheSize());
  EXPECT_TRUE(Near(At(25, 25), kRed, 1)) << "centre";
  EXPECT_EQ(kGround, At(20, 20)) << "outside the ellipse in the corner";

  // Drawn again from its cache over a new background: the 11 x 11 block is copied whole.
  Canvas().Fill(RGB(0, 200, 0));
  circle->DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
  // (30, 30) is the extra pixel; it still holds the first ground, captured in the cache.
  EXPECT_EQ(kGround, At(30, 30)) << "the extra column and row come from the cache";
  EXPECT_EQ(RGB(0, 200, 0), At(31, 31));
  // (19, 19) lies left of the bounds and is never touched.
  EXPECT_EQ(RGB(0, 200, 0), At(19, 19));
}

TEST_F(Shapes, ColourSettersRepaintShownControls) {
  // The last constructor argument shows the circle (TRUE) and hides the rectangle (FALSE).
  CCircle circle(nullptr, &m_parent, 5, CRect(0, 0, 10, 10), 0xFF00FF00, TRUE);
  CRectangleVorsel rect(nullptr, &m_parent, 6, CRect(10, 0, 20, 10), 0xFF00FF00, FALSE);
  circle.SetColor(0xFF0000FF);
  rect.SetColor(0xFF0000FF);
  EXPECT_EQ(0xFF0000FFu, circle.GetColor());
  EXPECT_EQ(0xFF0000FFu, rect.GetColor());
  // Only the shown circle's SetColor reaches the parent, asking for a fresh image of its own
  // rectangle.
  ASSERT_EQ(1u, m_parent.redraws.size()) << "the hidden rectangle asks for nothing";
  EXPECT_EQ(&circle, m_parent.redraws[0].child);
  EXPECT_TRUE(m_parent.redraws[0].refreshImage);
  EXPECT_EQ(CRect(0, 0, 10, 10), m_parent.redraws[0].rc);
}

// A container draws its decorations after its own look and before its children.
TEST_F(Shapes, ShapesDrawAsDecorationsOfAContainer) {
  Canvas().Fill(kGround);
  // The raw pointer is kept so the host can take decorations; owner deletes it at the end of the
  // test.
  auto* host = new kittest::SwatchControl(nullptr, &m_parent, RGB(0, 200, 0));
  std::unique_ptr<kittest::SwatchControl> owner(host);
  host->ApplyBounds(CRect(0, 0, 100, 100));
  auto area = std::make_unique<CArea>(nullptr, host);
  area->ApplyBounds(CRect(10, 10, 50, 50));
  area->ApplyAttribute(L"color", L"FF0000", TRUE);
  area->ApplyAttribute(L"begin-transparent", L"0", TRUE);
  area->ApplyAttribute(L"end-transparent", L"0", TRUE);
  auto frame = std::make_unique<CDuiFrame>(nullptr, host);
  frame->ApplyBounds(CRect(60, 10, 90, 50));
  frame->ApplyAttribute(L"crframe", L"FF0000", TRUE);
  frame->ApplyAttribute(L"frame-width", L"4", TRUE);
  // release hands both pointers to the host; after this the test holds no owner for them.
  host->AppendDecoration(area.release());
  host->AppendDecoration(frame.release());
  host->DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
  EXPECT_TRUE(Near(At(30, 30), kRed, 1)) << "the area over the container";
  EXPECT_TRUE(Near(At(75, 10), kRed, 1)) << "the frame's top edge";
  // (75, 30) lies well inside the 4-pixel edges of the 60-to-90 frame, so the container's green
  // shows there.
  EXPECT_EQ(RGB(0, 200, 0), At(75, 30)) << "the container inside the frame";
  // (5, 5) lies outside both decorations, so only the container's own look is drawn there.
  EXPECT_EQ(RGB(0, 200, 0), At(5, 5));
}

}  // namespace
