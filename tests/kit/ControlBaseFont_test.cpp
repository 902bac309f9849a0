/*
 * Checks how a font-and-image control takes its attributes, loads pictures from files, skin
 * entries and module resources, and asks its parent to repaint. Before each test, the FontControl
 * fixture writes a 60 x 60 strip picture and a resource list into a scratch kit and starts it, so
 * skin names, string references and the heading font resolve. Each control is built over a
 * recording parent whose repaint requests the tests count. The attribute table runs every case
 * twice on a fresh control, once while loading and once after.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "TestControls.h"
#include "kit/ControlBaseFont.h"
#include "platform/ResourceModule.h"
#include "tests/support/ResourceModuleCopy.h"

namespace {

using kittest::Narrow;
using kittest::RecordingParent;
using kittest::ScratchKit;

// Reads a data file into a string for writing into the kit; a missing file fails the current test
// through EXPECT_TRUE but still returns the empty bytes, so SetUp goes on.
std::string Fixture(LPCWSTR name) {
  std::string bytes;
  EXPECT_TRUE(testsupport::ReadFileBytes(testsupport::DataFile(name), bytes)) << "fixture missing";
  return bytes;
}

// A kit over a folder with a 60 x 60 picture, image and font entries and a string.
class FontControl : public ::testing::Test {
 protected:
  // The picture is written before resource.xml and Start because the "strip" entry names
  // strip.png; "lost" points at a file that is never written, so loading it always fails.
  void SetUp() override {
    m_kit.Write(L"strip.png", Fixture(L"images\\nine-frames.png"));
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(
      <res type="img" name="strip" file="strip.png"/>
      <res type="img" name="lost" file="nowhere.png"/>
      <res type="font" name="heading" font="Tahoma" size="18" bold="true" underline="true"/>
      <res type="str" name="product" value="Tessamond"/>
    )"));
    // Start reads the written resource list, which makes [product], the heading font and the skin
    // names resolvable for every test.
    m_system = m_kit.Start();
  }

  ScratchKit m_kit;
  DuiSystem* m_system = nullptr;
  // The parent's 100 x 100 rectangle is what relative positions resolve against, as the pos case
  // with -0 far edges shows.
  RecordingParent m_parent{CRect(0, 0, 100, 100)};
};

// One attribute case: the name and value given to ApplyAttribute, the answer expected while
// loading (1 for success, E_FAIL for refusal) and a check run on the control afterwards.
struct AttributeCase {
  LPCWSTR name;
  LPCWSTR value;
  HRESULT whileLoading;
  std::function<bool(const CControlBaseFont&)> holds;
};

TEST_F(FontControl, AttributesAnswerAndTakeEffect) {
  // The face that the system fits an empty request to, and the one a failed font lookup falls back
  // to; it is read here rather than written in because it depends on the machine.
  const CString defaultFace = DuiSystem::ResolveFontFace(L"");
  const AttributeCase cases[] = {
      {L"title", L"About [product]", 1, [](const CControlBaseFont& c) { return c.GetTitleText() == L"About Tessamond"; }},
      {L"fontname", L"", 1, [](const CControlBaseFont& c) { return c.GetFontFace().IsEmpty(); }},
      {L"fontname", L"[product] Sans", 1, [](const CControlBaseFont& c) { return c.GetFontFace() == L"Tessamond Sans"; }},
      {L"fontwidth", L"15", 1, [](const CControlBaseFont& c) { return c.GetFontSize() == 15; }},
      {L"font", L"heading", 1,
       [](const CControlBaseFont& c) {
         // The heading entry carries face, size 18 and the bold and underline flags, and the
         // control reports that pair of flags as style 5.
         return c.GetFontFace() == L"Tahoma" && c.GetFontSize() == 18 && c.GetFontStyle() == 5;
       }},
      {L"font", L"missing", E_FAIL, [&](const CControlBaseFont& c) { return c.GetFontFace() == defaultFace && c.GetFontSize() == 12; }},
      {L"font", L"", E_FAIL, [](const CControlBaseFont& c) { return c.GetFontSize() == 12; }},
      {L"align", L"center", 1, [](const CControlBaseFont& c) { return c.GetHorizontalAlignment() == 0x4000; }},
      {L"align", L"right", 1, [](const CControlBaseFont& c) { return c.GetHorizontalAlignment() == 0x8000; }},
      {L"align", L"CENTER", E_FAIL, [](const CControlBaseFont& c) { return c.GetHorizontalAlignment() == 0; }},
      {L"valign", L"middle", 1, [](const CControlBaseFont& c) { return c.GetVerticalAlignment() == 0x1000; }},
      {L"valign", L"bottom", 1, [](const CControlBaseFont& c) { return c.GetVerticalAlignment() == 0x2000; }},
      {L"valign", L"Middle", E_FAIL, [](const CControlBaseFont& c) { return c.GetVerticalAlignment() == 0; }},
      {L"valign", L"", E_FAIL, [](const CControlBaseFont&) { return true; }},
      {L"img-count", L"6", 1, [](const CControlBaseFont& c) { return c.GetImageFrameCount() == 6; }},
      {L"img-count", L"0", 1, [](const CControlBaseFont& c) { return c.GetImageFrameCount() == 1; }},
      {L"img-count", L"-3", 1, [](const CControlBaseFont& c) { return c.GetImageFrameCount() == 1; }},
      {L"image", L"", E_FAIL, [](const CControlBaseFont& c) { return c.GetImage() == nullptr; }},
      {L"image", L"skin:missing", E_FAIL, [](const CControlBaseFont& c) { return c.GetImage() == nullptr; }},
      {L"image", L"skin:lost", E_FAIL, [](const CControlBaseFont& c) { return c.GetImage() == nullptr; }},
      {L"image", L"absent.png", E_FAIL, [](const CControlBaseFont& c) { return c.GetImage() == nullptr; }},
      {L"image", L"strip.png", 1, [](const CControlBaseFont& c) { return c.GetImageFrameWidth() == 15 && c.GetImageHeight() == 60; }},
      {L"image", L"skin:strip", 1, [](const CControlBaseFont& c) { return c.GetImage() != nullptr; }},
      {L"skin", L"strip", 1, [](const CControlBaseFont& c) { return c.GetImage() != nullptr; }},
      {L"skin", L"skin:strip", 1, [](const CControlBaseFont& c) { return c.GetImage() != nullptr; }},
      {L"skin", L"strip.png", E_FAIL, [](const CControlBaseFont& c) { return c.GetImage() == nullptr; }},
      {L"skin", L"", E_FAIL, [](const CControlBaseFont& c) { return c.GetImage() == nullptr; }},
      {L"pos", L"0,0,-0,-0", 1, [](const CControlBaseFont& c) { return c.GetBounds() == CRect(0, 0, 100, 100); }},
      {L"colour", L"1", E_FAIL, [](const CControlBaseFont&) { return true; }},
  };
  // Each case runs twice: with loading TRUE a success answers 1, with FALSE it answers 0, and
  // E_FAIL is the answer either way. For example, img-count=0 answers 1 and then 0, and it leaves
  // a frame count of 1 both times.
  for (const AttributeCase& c : cases) {
    for (BOOL loading : {TRUE, FALSE}) {
      // A fresh control per run keeps one case's image or font from carrying into the next check.
      CControlBaseFont control(nullptr, &m_parent);
      EXPECT_EQ(c.whileLoading == E_FAIL ? E_FAIL : (loading ? 1 : 0), control.ApplyAttribute(c.name, c.value, loading))
          << Narrow(c.name) << "=\"" << Narrow(c.value) << "\"";
      EXPECT_TRUE(c.holds(control)) << Narrow(c.name) << "=\"" << Narrow(c.value) << "\"";
    }
  }
}

TEST_F(FontControl, FrameWidthIsFixedWhenTheImageLoads) {
  CControlBaseFont control(nullptr, &m_parent);
  control.ApplyAttribute(L"image", L"strip.png", TRUE);
  control.ApplyAttribute(L"img-count", L"3", TRUE);
  EXPECT_EQ(15, control.GetImageFrameWidth());  // cut by the count of the moment: 4
  // Loading again recuts the 60-pixel width by the count now set, 3, so the width becomes 60 / 3 =
  // 20.
  control.ApplyAttribute(L"image", L"strip.png", TRUE);
  EXPECT_EQ(20, control.GetImageFrameWidth());

  // A failed load leaves no image behind, not the old one.
  EXPECT_EQ(E_FAIL, control.ApplyAttribute(L"image", L"gone.png", TRUE));
  EXPECT_EQ(nullptr, control.GetImage());
  // The frame width is cleared to 0 along with the image rather than kept at 20.
  EXPECT_EQ(0, control.GetImageFrameWidth());
}

TEST_F(FontControl, ImageLoadsAskForARepaintOfTheShownControl) {
  // A visible code-built control with bounds (1,2,3,4); those bounds are the rectangle its repaint
  // request carries.
  CControlBaseFont control(nullptr, &m_parent, 3, CRect(1, 2, 3, 4), L"", TRUE, FALSE, TRUE, L"", 12, 0);
  EXPECT_TRUE(control.SetImageFile(L"strip.png"));
  ASSERT_EQ(1u, m_parent.redraws.size());
  EXPECT_EQ(CRect(1, 2, 3, 4), m_parent.redraws[0].rc);
  EXPECT_TRUE(m_parent.redraws[0].refreshImage);
  // A failed load adds no request; the count check below covers this call and the hidden load
  // together.
  EXPECT_FALSE(control.SetImageFile(L"gone.png"));
  control.SetVisibleFlag(FALSE);
  // While hidden, the load still succeeds but asks for no repaint.
  EXPECT_TRUE(control.SetImageFile(L"strip.png"));
  EXPECT_EQ(1u, m_parent.redraws.size());
}

TEST_F(FontControl, AlignmentFontAndTitleRepaintOnlyOnAChange) {
  // Built from code with the title "first" and an empty face; the empty face is fitted to the
  // system face at once, and the frame count starts at 4.
  CControlBaseFont control(nullptr, &m_parent, 3, CRect(0, 0, 10, 10), L"first", TRUE, FALSE, TRUE, L"", 12, 0);
  const CString resolved = DuiSystem::ResolveFontFace(L"");
  EXPECT_EQ(resolved, control.GetFontFace());
  EXPECT_STREQ(L"first", control.GetTitleText());
  EXPECT_EQ(4, control.GetImageFrameCount());

  control.SetTextAlignment(0, 0);             // unchanged
  control.SetTextAlignment(ALIGN_CENTER, 0);  // 1
  // This is the same horizontal code as the line before, so it makes no request.
  control.SetHorizontalAlignment(ALIGN_CENTER);
  control.SetVerticalAlignment(VALIGN_BOTTOM);  // 2
  control.SetTextFont(resolved, 12, 0);         // unchanged
  control.SetTextFont(resolved, 12, 1);         // 3
  // SetTitleText changes the text without a repaint; only SetTitleAndRedraw asks for one.
  control.SetTitleText(L"quiet");
  control.SetTitleAndRedraw(L"loud");           // 4
  EXPECT_EQ(4u, m_parent.redraws.size());
  EXPECT_STREQ(L"loud", control.GetTitleText());

  // The face given before it was fitted to the system is a change when the fitted face
  // differs from it, and is fitted again.
  if (resolved != L"") {
    control.SetTextFont(L"", 12, 1);
    EXPECT_EQ(5u, m_parent.redraws.size());
    EXPECT_EQ(resolved, control.GetFontFace());
  }
}

// Each converter maps only its own kind of code: a vertical code given to the horizontal converter
// yields 0, and the reverse also yields 0.
TEST(TextAlignment, DrawTextFlagsOfEachCode) {
  EXPECT_EQ(static_cast<UINT>(DT_LEFT), AlignToDrawTextFlags(ALIGN_LEFT));
  EXPECT_EQ(static_cast<UINT>(DT_CENTER), AlignToDrawTextFlags(ALIGN_CENTER));
  EXPECT_EQ(static_cast<UINT>(DT_RIGHT), AlignToDrawTextFlags(ALIGN_RIGHT));
  EXPECT_EQ(0u, AlignToDrawTextFlags(VALIGN_MIDDLE));
  EXPECT_EQ(static_cast<UINT>(DT_VCENTER), VAlignToDrawTextFlags(VALIGN_MIDDLE));
  EXPECT_EQ(static_cast<UINT>(DT_BOTTOM), VAlignToDrawTextFlags(VALIGN_BOTTOM));
  EXPECT_EQ(0u, VAlignToDrawTextFlags(ALIGN_CENTER));
}

// Pictures as resources of a data copy of this program, used as the resource module.
class FontControlResources : public FontControl {
 protected:
  // Resource ids in the copied module: 201 holds only a PNG and 202 only a BMP, so 203 names
  // nothing.
  static constexpr UINT kPngId = 201;
  static constexpr UINT kBmpOnlyId = 202;

  void SetUp() override {
    FontControl::SetUp();
    // The tests stop here if the module copy could not be made, because every numeric image value
    // resolves through it.
    ASSERT_TRUE(m_resources.IsLoaded());
  }

  // Each entry is a resource type, an id and the bytes stored under them; the PNG is the same
  // picture the kit holds as strip.png.
  testsupport::ResourceModuleCopy m_resources{{
      {L"PNG", kPngId, Fixture(L"images\\nine-frames.png")},
      {L"BMP", kBmpOnlyId, Fixture(L"images\\rgb-3x2.bmp")},
  }};
};

TEST_F(FontControlResources, NumbersNameResourcesTriedAsPngThenBmp) {
  CControlBaseFont control(nullptr, &m_parent);
  // A value made of digits is read as a resource id; 201 is the 60-wide PNG, cut into the default
  // 4 frames of 15.
  EXPECT_EQ(1, control.ApplyAttribute(L"image", L"201", TRUE));
  EXPECT_EQ(15, control.GetImageFrameWidth());
  // Count 1 makes the BMP be taken whole, so its width of 3 becomes the frame width.
  control.SetImageFrameCount(1);
  EXPECT_EQ(1, control.ApplyAttribute(L"image", L"202", TRUE));  // no PNG of that id: the BMP
  EXPECT_EQ(3, control.GetImageFrameWidth());
  EXPECT_EQ(2, control.GetImageHeight());
  // Id 203 exists under neither type, so the load fails and clears the image the control had.
  EXPECT_EQ(E_FAIL, control.ApplyAttribute(L"image", L"203", TRUE));
  EXPECT_EQ(nullptr, control.GetImage());
  // With an explicit type only that type is tried: 201 exists as a PNG but not as a BMP.
  EXPECT_TRUE(control.SetImageResource(kPngId, L"PNG"));
  EXPECT_FALSE(control.SetImageResource(kPngId, L"BMP"));
}

}  // namespace
