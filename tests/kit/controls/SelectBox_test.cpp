// The select box drawn into a DIB and driven with synthetic input: cells of colours and of
// pictures, the hover and selected looks, the choice it reports, and the bad sizes and
// cells that must not break it.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CheckFixture.h"
#include "kit/ControlEvent.h"
#include "kit/PictureBudget.h"
#include "kit/XmlAccess.h"
#include "kit/controls/SelectBox.h"
#include "tests/kit/BitmapFile.h"
#include "tests/support/ResourceModuleCopy.h"

namespace {

using controltest::BlendColor;
using controltest::kBackground;
using testsupport::Near;

const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// A parent that copies every choice while its pointer is still valid.
class ChoiceParent : public kittest::RecordingParent {
 public:
  using RecordingParent::RecordingParent;
  LRESULT OnChildEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) override {
    if (event == EVENT_PRESS && lParam != 0)
      choices.push_back(*reinterpret_cast<const SelectBoxChoice*>(lParam));
    return RecordingParent::OnChildEvent(id, event, wParam, lParam);
  }
  std::vector<SelectBoxChoice> choices;
};

class SelectBoxTest : public controltest::KitCanvasTest {
 protected:
  // A select box loaded from the element in xml, placed at rc.
  std::unique_ptr<CSelectBox> Load(const std::wstring& xml, CRect rc) {
    auto box = std::make_unique<CSelectBox>(nullptr, &m_choices);
    XmlDocumentHolder document;
    EXPECT_EQ(pugi::status_ok, document.LoadFromText(xml.c_str(), XmlDocumentHolder::kParseFile).status);
    EXPECT_TRUE(box->LoadFromXmlNode(document.GetChild(L"selectbox"), TRUE));
    box->ApplyBounds(rc);
    return box;
  }
  void Draw(CSelectBox& box) {
    Canvas().Fill(kBackground);
    box.DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
  }
  // Whether a pixel near colour lies in row y between x0 and x1 (inclusive).
  bool AnyNear(COLORREF color, int y, int x0, int x1) { return CountNear(color, y, x0, x1 + 1) > 0; }

  ChoiceParent m_choices{CRect(0, 0, kWidth, kHeight)};
};

// 100 x 50 with 3 columns and 2 rows: cells of 33 x 25 from (10, 10), the grid one pixel
// narrower than the box, its bottom line on the box's last row.
const wchar_t kColourBox[] =
    L"<selectbox col=\"3\" row=\"2\">"
    L"<item color=\"FF0000\"/><item color=\"00FF00\"/><item color=\"0000FF\"/>"
    L"<item color=\"128,255,255,255\"/></selectbox>";

TEST_F(SelectBoxTest, ColourCellsFillACentredGridWhoseOuterLinesStayInside) {
  auto box = Load(kColourBox, CRect(10, 10, 110, 60));
  EXPECT_FALSE(box->IsImageMode());
  ASSERT_EQ(4u, box->GetColors().size());
  EXPECT_EQ(0x80FFFFFFu, box->GetColors()[3]);
  Draw(*box);

  EXPECT_TRUE(Near(At(26, 22), kRed, 2));
  EXPECT_TRUE(Near(At(59, 22), kGreen, 2));
  EXPECT_TRUE(Near(At(92, 22), kBlue, 2));
  EXPECT_TRUE(Near(At(26, 47), BlendColor(kWhite, kBackground, 128), 3)) << "a colour's alpha blends";
  EXPECT_TRUE(Near(At(59, 47), kBackground, 2)) << "a cell without an item shows what lies beneath";
  // Grid lines: inner ones, the right one at x0 + 99 and the bottom one kept at the last row.
  EXPECT_TRUE(Near(At(43, 22), kBlack, 2));
  EXPECT_TRUE(Near(At(26, 35), kBlack, 2));
  EXPECT_TRUE(Near(At(109, 22), kBlack, 2));
  EXPECT_TRUE(Near(At(26, 59), kBlack, 2));
  EXPECT_TRUE(Near(At(26, 10), kBlack, 2));
  EXPECT_TRUE(Near(At(10, 22), kBlack, 2));
  EXPECT_TRUE(Near(At(26, 58), BlendColor(kWhite, kBackground, 128), 3));
  // Nothing beyond the box's rectangle.
  EXPECT_EQ(kBackground, At(110, 22));
  EXPECT_EQ(kBackground, At(26, 60));
}

TEST_F(SelectBoxTest, HoverAndSelectionShowOnTheirCellsAndAPressReportsTheColour) {
  auto box = Load(kColourBox, CRect(10, 10, 110, 60));
  Draw(*box);

  EXPECT_TRUE(box->RouteMouseMove(0, CPoint(60, 20)));
  EXPECT_EQ(CPoint(1, 0), box->GetHoverCell());
  ASSERT_FALSE(m_choices.redraws.empty());
  EXPECT_FALSE(m_choices.redraws.back().refreshImage) << "a change of look reuses the cached image";
  Draw(*box);
  EXPECT_TRUE(Near(At(59, 22), BlendColor(kBlack, kGreen, 128), 3)) << "hovered cell";
  EXPECT_TRUE(Near(At(26, 22), kRed, 2)) << "other cells keep their look";

  EXPECT_TRUE(box->RouteLeftButtonDown(MK_LBUTTON, CPoint(60, 20)));
  ASSERT_EQ(1u, m_choices.choices.size());
  EXPECT_EQ(EVENT_PRESS, m_choices.events.back().event);
  EXPECT_EQ(SelectBoxChoice::kColor, m_choices.choices[0].kind);
  EXPECT_EQ(0xFF00FF00u, m_choices.choices[0].color);
  EXPECT_EQ(1, m_choices.choices[0].index);
  EXPECT_EQ(CPoint(1, 0), box->GetSelectedCell());
  EXPECT_EQ(CPoint(-1, -1), box->GetHoverCell());
  EXPECT_EQ(0xFF00FF00u, box->GetSelectedColor());
  Draw(*box);
  // A one-pixel outline just inside the cell's frame, the colour untouched within.
  EXPECT_TRUE(AnyNear(kWhite, 22, 43, 45));
  EXPECT_TRUE(Near(At(59, 22), kGreen, 2));

  // Over the selected cell there is no hover, and pressing it again reports nothing.
  box->RouteMouseMove(0, CPoint(62, 25));
  EXPECT_EQ(CPoint(-1, -1), box->GetHoverCell());
  box->RouteLeftButtonDown(MK_LBUTTON, CPoint(62, 25));
  EXPECT_EQ(1u, m_choices.choices.size());

  // A cell without a colour is hovered without a fill, and a press on it is ignored.
  box->RouteMouseMove(0, CPoint(60, 47));
  EXPECT_EQ(CPoint(1, 1), box->GetHoverCell());
  Draw(*box);
  EXPECT_TRUE(Near(At(59, 47), kBackground, 2));
  EXPECT_FALSE(box->RouteLeftButtonDown(MK_LBUTTON, CPoint(60, 47)));
  EXPECT_EQ(1u, m_choices.choices.size());
  EXPECT_EQ(CPoint(1, 0), box->GetSelectedCell());

  // Leaving the grid clears the hover; another cell moves the selection.
  box->RouteMouseMove(0, CPoint(150, 100));
  EXPECT_EQ(CPoint(-1, -1), box->GetHoverCell());
  box->RouteMouseMove(0, CPoint(20, 20));
  box->RouteLeftButtonDown(MK_LBUTTON, CPoint(20, 20));
  ASSERT_EQ(2u, m_choices.choices.size());
  EXPECT_EQ(0xFFFF0000u, m_choices.choices[1].color);
  EXPECT_EQ(CPoint(0, 0), box->GetSelectedCell());

  // Disabled, it neither hovers nor chooses.
  box->ApplyAttribute(L"disable", L"1", FALSE);
  EXPECT_FALSE(box->HandleMouseMove(0, CPoint(92, 22)));
  EXPECT_EQ(CPoint(-1, -1), box->GetHoverCell());
}

TEST_F(SelectBoxTest, PictureCellsComeFromFilesSkinNamesAndResources) {
  const std::string red = kittest::BitmapFileBytes(8, 8, [](int, int) { return RGB(220, 0, 0); });
  const std::string green = kittest::BitmapFileBytes(8, 8, [](int, int) { return RGB(0, 200, 0); });
  const std::string blue = kittest::BitmapFileBytes(8, 8, [](int, int) { return RGB(0, 0, 220); });
  m_kit.Write(L"red.bmp", red);
  m_kit.Write(L"skins\\green.bmp", green);
  m_kit.Write(L"xml\\resource.xml",
              kittest::ResourceXml(R"(<res type="img" name="leaf" file="skins\green.bmp"/>)"));
  DuiSystem::DestroyInstance();
  m_kit.Start();
  testsupport::ResourceModuleCopy resources({{L"BMP", 301, blue}});
  ASSERT_TRUE(resources.IsLoaded());

  // A missing file leaves no cell, an unknown skin name reads as resource 0 and fails,
  // and the resource is found as a BMP after the PNG look-up failed.
  auto box = Load(
      L"<selectbox col=\"3\" row=\"2\"><item image=\"red.bmp\"/><item image=\"missing.png\"/>"
      L"<item image=\"skin:leaf\"/><item image=\"skin:unknown\"/><item image=\"301\"/></selectbox>",
      CRect(10, 10, 110, 60));
  EXPECT_TRUE(box->IsImageMode());
  ASSERT_EQ(3, box->GetImageCount());
  EXPECT_EQ(8, box->GetCellImage(0)->width);
  Draw(*box);
  EXPECT_TRUE(Near(At(26, 22), RGB(220, 0, 0), 3));
  EXPECT_TRUE(Near(At(59, 22), RGB(0, 200, 0), 3));
  EXPECT_TRUE(Near(At(92, 22), RGB(0, 0, 220), 3));
  EXPECT_TRUE(Near(At(26, 47), kBackground, 2));

  // A press reports the cell index with opaque black; the selected outline is two pixels.
  box->RouteMouseMove(0, CPoint(92, 22));
  Draw(*box);
  EXPECT_TRUE(Near(At(92, 22), BlendColor(kBlack, RGB(0, 0, 220), 128), 3));
  box->RouteLeftButtonDown(MK_LBUTTON, CPoint(92, 22));
  ASSERT_EQ(1u, m_choices.choices.size());
  EXPECT_EQ(SelectBoxChoice::kPicture, m_choices.choices[0].kind);
  EXPECT_EQ(0xFF000000u, m_choices.choices[0].color);
  EXPECT_EQ(2, m_choices.choices[0].index);
  EXPECT_EQ(2, box->GetSelectedImage());
  Draw(*box);
  EXPECT_EQ(2, CountNear(kWhite, 22, 77, 81)) << "a two-pixel frame inside the cell's left line";
  EXPECT_TRUE(Near(At(92, 22), RGB(0, 0, 220), 3));

  // A picture cell beyond the pictures still reports its index.
  box->RouteMouseMove(0, CPoint(60, 47));
  box->RouteLeftButtonDown(MK_LBUTTON, CPoint(60, 47));
  ASSERT_EQ(2u, m_choices.choices.size());
  EXPECT_EQ(4, m_choices.choices[1].index);
}

TEST_F(SelectBoxTest, CapacityBoundsEveryWayOfAddingCells) {
  auto box = Load(
      L"<selectbox col=\"3\" row=\"2\"><item color=\"010101\"/><item color=\"020202\"/>"
      L"<item color=\"030303\"/><item color=\"040404\"/><item color=\"050505\"/>"
      L"<item color=\"060606\"/><item color=\"070707\"/></selectbox>",
      CRect(10, 10, 110, 60));
  EXPECT_EQ(6u, box->GetColors().size()) << "a seventh item is ignored";
  EXPECT_FALSE(box->AddColor(0xFF123456));

  const Gdiplus::ARGB colors[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  m_choices.redraws.clear();
  box->SetImageCurrent(TRUE);
  EXPECT_TRUE(box->SetColors(colors, 8));
  EXPECT_EQ(6u, box->GetColors().size());
  EXPECT_FALSE(box->IsImageCurrent()) << "the look is stale";
  EXPECT_TRUE(m_choices.redraws.empty()) << "but no repaint is asked for";
  EXPECT_TRUE(box->SetColors(colors, -2));
  EXPECT_TRUE(box->GetColors().empty());
  EXPECT_TRUE(box->AddColor(0xFF123456));
  ASSERT_EQ(1u, m_choices.redraws.size());
  EXPECT_TRUE(m_choices.redraws[0].refreshImage);

  // Pictures: appended while there is room; a failed replacement leaves the cell empty.
  m_kit.Write(L"one.bmp", kittest::BitmapFileBytes(4, 4, [](int, int) { return kRed; }));
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(box->LoadCellImage(L"one.bmp", -1));
  EXPECT_FALSE(box->LoadCellImage(L"one.bmp", -1));
  EXPECT_FALSE(box->AddImageFromResource(1, L"PNG"));
  EXPECT_FALSE(box->LoadCellImage(L"gone.bmp", 2));
  EXPECT_EQ(6, box->GetImageCount());
  EXPECT_EQ(nullptr, box->GetCellImage(2)->image);
  EXPECT_TRUE(box->LoadCellImage(L"one.bmp", 2));
  EXPECT_FALSE(box->LoadCellImage(L"one.bmp", 6));
  EXPECT_FALSE(box->LoadCellImage(L"one.bmp", -2));
}

// Items of one load that name one file or one resource hold one decoded copy of it, and
// the load asks once for a redraw, however many cells it fills.
TEST_F(SelectBoxTest, ItemsOfOneLoadShareTheirPicturesAndAskForOneRedraw) {
  m_kit.Write(L"one.bmp", kittest::BitmapFileBytes(4, 4, [](int, int) { return kRed; }));
  testsupport::ResourceModuleCopy resources(
      {{L"BMP", 301, kittest::BitmapFileBytes(8, 8, [](int, int) { return kBlue; })}});
  ASSERT_TRUE(resources.IsLoaded());
  std::wstring pictures, colours;
  for (int i = 0; i < 60; ++i) {
    pictures += i % 2 == 0 ? L"<item image=\"one.bmp\"/>" : L"<item image=\"301\"/>";
    colours += L"<item color=\"00FF00\"/>";
  }
  const uint64_t before = kit::HeldPicturePixels();
  auto box = Load(L"<selectbox col=\"8\" row=\"5\">" + pictures + L"</selectbox>", CRect(10, 10, 110, 60));
  ASSERT_EQ(40, box->GetImageCount());
  for (int i = 0; i < 40; ++i) ASSERT_EQ(box->GetCellImage(i % 2)->image, box->GetCellImage(i)->image) << i;
  EXPECT_EQ(before + 4 * 4 + 8 * 8, kit::HeldPicturePixels());
  EXPECT_EQ(1u, m_choices.redraws.size());

  m_choices.redraws.clear();
  auto colourBox = Load(L"<selectbox col=\"8\" row=\"5\">" + colours + L"</selectbox>", CRect(10, 10, 110, 60));
  EXPECT_EQ(40u, colourBox->GetColors().size());
  EXPECT_EQ(1u, m_choices.redraws.size());
}

TEST_F(SelectBoxTest, ColumnsAndRowsBelowOneOrWiderThanTheBoxNeverBreakIt) {
  struct Case {
    LPCWSTR col;
    LPCWSTR row;
    int columns;
    int rows;
  };
  const Case cases[] = {
      {L"0", L"0", 1, 1},
      {L"-3", L"2", 1, 2},
      {L"abc", L"-1", 1, 1},
      {L"4", L"0", 4, 1},
  };
  for (const Case& c : cases) {
    auto box = Load(L"<selectbox><item color=\"FF0000\"/></selectbox>", CRect(10, 10, 110, 60));
    EXPECT_EQ(1, box->ApplyAttribute(L"col", c.col, TRUE));
    EXPECT_EQ(1, box->ApplyAttribute(L"row", c.row, FALSE));
    EXPECT_EQ(c.columns, box->GetColumns()) << kittest::Narrow(c.col);
    EXPECT_EQ(c.rows, box->GetRows()) << kittest::Narrow(c.row);
    Draw(*box);
    EXPECT_TRUE(Near(At(12, 12), kRed, 2));
    box->RouteMouseMove(0, CPoint(12, 12));
    EXPECT_EQ(CPoint(0, 0), box->GetHoverCell());
    box->RouteLeftButtonDown(MK_LBUTTON, CPoint(12, 12));
    EXPECT_EQ(CPoint(0, 0), box->GetSelectedCell());
  }

  // More columns than pixels: no cell has a size, so nothing is drawn, hovered or chosen.
  auto box = Load(L"<selectbox col=\"500\" row=\"100000\"><item color=\"FF0000\"/></selectbox>",
                  CRect(10, 10, 110, 60));
  Draw(*box);
  EXPECT_EQ(kBackground, At(12, 12));
  EXPECT_FALSE(box->RouteMouseMove(0, CPoint(12, 12)));
  EXPECT_FALSE(box->RouteLeftButtonDown(MK_LBUTTON, CPoint(12, 12)));

  // The attributes of the class, after the base's own.
  CSelectBox coded(nullptr, &m_choices, 44, CRect(0, 0, 30, 30), 0, -5, TRUE, 0xFF010203, 0xFF040506,
                   0xFF070809, TRUE);
  EXPECT_EQ(1, coded.GetColumns());
  EXPECT_EQ(1, coded.GetRows());
  EXPECT_TRUE(coded.IsImageMode());
  EXPECT_EQ(44u, coded.GetObjectId());
  EXPECT_EQ(1, coded.ApplyAttribute(L"image", L"0", FALSE));
  EXPECT_FALSE(coded.IsImageMode());
  EXPECT_EQ(1, coded.ApplyAttribute(L"crframe", L"10,20,30", FALSE));
  EXPECT_EQ(0xFF0A141Eu, coded.GetGridColor());
  EXPECT_EQ(1, coded.ApplyAttribute(L"crhover", L"A0B0C0", FALSE));
  EXPECT_EQ(0xFFA0B0C0u, coded.GetHoverColor());
  EXPECT_EQ(1, coded.ApplyAttribute(L"crselect", L"1,2,3,4", FALSE));
  EXPECT_EQ(0x01020304u, coded.GetSelectColor());
  EXPECT_EQ(E_FAIL, coded.ApplyAttribute(L"color", L"FF0000", FALSE));
  EXPECT_EQ(0, coded.ApplyAttribute(L"show", L"1", FALSE)) << "the base answers first";
}

TEST_F(SelectBoxTest, DefaultsOfTheRegistryForm) {
  CSelectBox box(nullptr, &m_choices);
  EXPECT_EQ(1, box.GetColumns());
  EXPECT_EQ(1, box.GetRows());
  EXPECT_FALSE(box.IsImageMode());
  EXPECT_EQ(0xFE000000u, box.GetGridColor());
  EXPECT_EQ(0x80000000u, box.GetHoverColor());
  EXPECT_EQ(0xFEFFFFFFu, box.GetSelectColor());
  EXPECT_EQ(CPoint(-1, -1), box.GetSelectedCell());
  EXPECT_EQ(-1, box.GetSelectedImage());
  EXPECT_TRUE(box.MatchesTag(L"selectbox"));
  EXPECT_FALSE(box.MatchesTag(L"SelectBox"));
}

}  // namespace
