// The edit box and the combo box without a window: attribute answers, the frame rule of
// the side pictures, the input area, and the combo box's items and pictures.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/XmlAccess.h"
#include "kit/controls/DuiComboBox.h"
#include "kit/controls/DuiEdit.h"
#include "tests/kit/BitmapFile.h"
#include "tests/kit/KitFixture.h"
#include "tests/kit/TestControls.h"

namespace {

// The fixture writes a resource list that maps the skin name "arrow" to wide.bmp. It also writes
// three bitmaps that are all 20 pixels high but 80, 40 and 10 wide, plus a file that is not a
// picture, and then starts the kit; each test builds its controls under a 400 x 300 recording
// parent.
class EditAttributes : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml",
                kittest::ResourceXml(R"(<res type="img" name="arrow" file="wide.bmp"/>)"));
    m_kit.Write(L"wide.bmp", kittest::BitmapFileBytes(80, 20, [](int, int) { return RGB(1, 2, 3); }));
    m_kit.Write(L"pair.bmp", kittest::BitmapFileBytes(40, 20, [](int, int) { return RGB(1, 2, 3); }));
    m_kit.Write(L"narrow.bmp", kittest::BitmapFileBytes(10, 20, [](int, int) { return RGB(1, 2, 3); }));
    m_kit.Write(L"broken.png", "not a picture");
    m_kit.Start();
  }
  kittest::ScratchKit m_kit;
  kittest::RecordingParent m_parent{CRect(0, 0, 400, 300)};
};

// Each known attribute name answers 1 and any unknown one answers E_FAIL. Name matching is case
// sensitive, so "Password" fails, and an empty small-image value fails as well.
TEST_F(EditAttributes, FlagsNumbersAndColoursAnswerOneAndUnknownNamesFail) {
  CDuiEdit edit(nullptr, &m_parent);
  EXPECT_TRUE(edit.IsTabStop());
  EXPECT_EQ(-1, edit.GetMaxChar());
  struct Case {
    LPCWSTR name;
    LPCWSTR value;
    HRESULT result;
  } cases[] = {
      {L"password", L"true", 1}, {L"multiline", L"2", 1},   {L"readonly", L"1", 1},    {L"maxchar", L"12", 1},
      {L"crtext", L"FF0000", 1}, {L"crtip", L"1,2,3", 1},  {L"Password", L"1", E_FAIL}, {L"nosuch", L"1", E_FAIL},
      {L"title", L"text", 1},    {L"small-image", L"", E_FAIL},
  };
  // A flag is set by "true", "1" or even "2", as the checks on password and multiline below show.
  for (const Case& c : cases) EXPECT_EQ(c.result, edit.ApplyAttribute(c.name, c.value, TRUE)) << kittest::Narrow(c.name);
  EXPECT_TRUE(edit.IsPassword());
  EXPECT_TRUE(edit.IsMultiline());
  EXPECT_TRUE(edit.IsReadOnly());
  EXPECT_EQ(12, edit.GetMaxChar());
  // Colours come back with full alpha added: "FF0000" becomes 0xFFFF0000, and the decimal triple
  // "1,2,3" becomes 0xFF010203.
  EXPECT_EQ(0xFFFF0000u, edit.GetTextColor());
  EXPECT_EQ(0xFF010203u, edit.GetTipColor());
  EXPECT_EQ(1, edit.ApplyAttribute(L"password", L"yes", FALSE)) << "not a flag: cleared";
  EXPECT_FALSE(edit.IsPassword());
}

// The frame width is the picture's height, and the frame count is its width divided by that
// height, rounded down. So 80/20 gives 4, 40/20 gives 2 and 10/20 gives 0; only the four-frame
// picture makes the small image a button.
TEST_F(EditAttributes, SidePicturesAreCutByTheirShapeAndAFailedLoadKeepsTheOldOne) {
  CDuiEdit edit(nullptr, &m_parent);
  struct Case {
    LPCWSTR value;
    int frameWidth;
    int frameCount;
    bool button;
  } cases[] = {
      {L"skin:arrow", 20, 4, true},   // 80 x 20: four frames, a button
      {L"pair.bmp", 20, 2, false},    // 40 x 20: two squares
      {L"narrow.bmp", 20, 0, false},  // 10 x 20: squares as high as the picture, none whole
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kittest::Narrow(c.value));
    ASSERT_EQ(0, edit.ApplyAttribute(L"small-image", c.value, FALSE));
    EXPECT_EQ(c.frameWidth, edit.GetSmallFrameWidth());
    EXPECT_EQ(c.frameCount, edit.GetSmallFrameCount());
    EXPECT_EQ(c.button, edit.IsSmallImageButton() != FALSE);
  }
  // A broken file, a missing file, an unknown skin name and a bare number all fail. Each failure
  // leaves narrow.bmp in place, so the width stays 20 and the count stays 0.
  for (LPCWSTR bad : {L"broken.png", L"missing.bmp", L"skin:unknown", L"4711"}) {
    EXPECT_EQ(E_FAIL, edit.ApplyAttribute(L"small-image", bad, TRUE)) << kittest::Narrow(bad);
  }
  EXPECT_EQ(20, edit.GetSmallFrameWidth()) << "the earlier picture stays";
  EXPECT_EQ(0, edit.GetSmallFrameCount());

  ASSERT_EQ(1, edit.ApplyAttribute(L"left-image", L"pair.bmp", TRUE));
  EXPECT_EQ(20, edit.GetLeftFrameWidth());
  EXPECT_EQ(2, edit.GetLeftFrameCount());
  // Trace for the bounds 10..210 by 10..40: the left edge is 10 + 20 (left frame) + 6 = 36, and
  // the right edge is 210 - 20 (small frame) - 3 = 187. The small image is a 20-pixel square 2 in
  // from the right and centred in the 30-pixel height, which gives 188..208 by 15..35.
  edit.ApplyBounds(CRect(10, 10, 210, 40));
  EXPECT_EQ(CRect(10 + 20 + 6, 14, 210 - 20 - 3, 36), edit.GetInputArea());
  EXPECT_EQ(CRect(188, 15, 208, 35), edit.GetSmallImageRect());

  CDuiEdit bare(nullptr, &m_parent);
  bare.ApplyBounds(CRect(10, 10, 210, 40));
  EXPECT_EQ(CRect(16, 14, 207, 36), bare.GetInputArea()) << "6 at the left, 3 at the right, 4 above and below";
  // Without a small picture there is no small image rectangle at all.
  EXPECT_TRUE(bare.GetSmallImageRect().IsRectEmpty());
}

// With value "2", the title comes from the last item whose value is 2, "two again" rather than
// "two". A numeric image becomes imageId, while a file name is kept as text.
TEST_F(EditAttributes, ComboItemsFollowTheValueAndPictureTextsAreOnlyStored) {
  const std::wstring xml =
      L"<combobox value=\"2\" head-image=\"head.png\" del-image=\"skin:arrow\" list-height=\"60\" crhover=\"00FF00\">"
      L"<item name=\"one\" value=\"1\" image=\"7\"/><item name=\"two\" value=\"2\" desc=\"d\" crtext=\"0000FF\"/>"
      L"<item name=\"two again\" value=\"2\" image=\"pic.png\"/></combobox>";
  XmlDocumentHolder document;
  ASSERT_EQ(pugi::status_ok, document.LoadFromText(xml.c_str(), XmlDocumentHolder::kParseFile).status);
  CDuiComboBox combo(nullptr, &m_parent);
  // A fresh combo box is read-only and answers to its own tag and to "edit".
  EXPECT_TRUE(combo.IsReadOnly());
  EXPECT_TRUE(combo.MatchesTag(L"combobox"));
  EXPECT_TRUE(combo.MatchesTag(L"edit"));
  ASSERT_TRUE(combo.LoadFromXmlNode(document.GetChild(L"combobox"), TRUE));
  EXPECT_STREQ(L"two again", combo.GetTitleText());
  EXPECT_STREQ(L"2", combo.GetValue());
  EXPECT_EQ(60, combo.GetListHeight());
  EXPECT_STREQ(L"head.png", combo.GetHeadImageFile());
  // The skin name resolves to its file, wide.bmp, while head.png is kept as given although no such
  // file was written.
  EXPECT_STREQ(L"wide.bmp", combo.GetDeleteImageFile());
  EXPECT_EQ(0xFF00FF00u, combo.GetHoverColor());
  ASSERT_EQ(3, combo.GetItemCount());
  EXPECT_EQ(7u, combo.GetChoices()[0].imageId);
  EXPECT_EQ(0xFF0000FFu, combo.GetChoices()[1].textColor);
  // An item without crtext gets 0xFF001423 for its text and white for its description.
  EXPECT_EQ(0xFF001423u, combo.GetChoices()[0].textColor);
  EXPECT_EQ(0xFFFFFFFFu, combo.GetChoices()[0].descColor);
  EXPECT_STREQ(L"pic.png", combo.GetChoices()[2].imageFile);
  // A failed head-image leaves the earlier name in place.
  EXPECT_EQ(E_FAIL, combo.ApplyAttribute(L"head-image", L"skin:unknown", TRUE));
  EXPECT_STREQ(L"head.png", combo.GetHeadImageFile());
  // AddItem answers 0 with no list open, and its image text "9" is read as imageId 9.
  EXPECT_EQ(0, combo.AddItem(L"three", L"", L"3", 0, L"9", 0xFF000000, 0xFF000000)) << "no list open";
  EXPECT_EQ(9u, combo.GetChoices()[3].imageId);
  combo.ClearItems();
  EXPECT_EQ(0, combo.GetItemCount());
  EXPECT_FALSE(combo.LoadFromXmlNode(XmlNodeHandle(), TRUE));
}

TEST_F(EditAttributes, TheRegistryBuildsBothTagsBetweenTextAndCircle) {
  std::unique_ptr<CControlBase> edit(DuiSystem::ObtainInstance()->CreateControlForTag(L"edit", nullptr, &m_parent));
  std::unique_ptr<CControlBase> combo(DuiSystem::ObtainInstance()->CreateControlForTag(L"combobox", nullptr, &m_parent));
  ASSERT_NE(nullptr, dynamic_cast<CDuiEdit*>(edit.get()));
  ASSERT_NE(nullptr, dynamic_cast<CDuiComboBox*>(combo.get()));
  EXPECT_FALSE(edit->MatchesTag(L"combobox"));
  EXPECT_STREQ(L"edit", combo->GetBaseTag());
  std::vector<std::wstring> tags;
  for (const auto& record : DuiSystem::ObtainInstance()->GetControlFactories()) tags.push_back(record->tagGetter());
  // The lambda returns a tag's index, or tags.size() when the tag is absent. The chain of checks
  // below therefore proves that all four tags are registered, in this order.
  auto at = [&tags](LPCWSTR tag) { return std::find(tags.begin(), tags.end(), tag) - tags.begin(); };
  EXPECT_LT(at(L"text"), at(L"edit"));
  EXPECT_LT(at(L"edit"), at(L"combobox"));
  EXPECT_LT(at(L"combobox"), at(L"circle"));
  EXPECT_LT(at(L"circle"), static_cast<std::ptrdiff_t>(tags.size()));
}

}  // namespace
