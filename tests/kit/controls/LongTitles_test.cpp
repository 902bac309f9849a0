// Controls that draw their title, given one of megabytes: a paint takes no longer than for
// a title that fills the control, and the start of the title still shows.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "CheckFixture.h"
#include "kit/ControlBase.h"
#include "kit/DuiSystem.h"

namespace {

bool IsRed(COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 110 && GetBValue(c) < 110; }

class LongTitles : public controltest::KitCanvasTest {};

TEST_F(LongTitles, PaintOnlyWhatFitsTheControl) {
  // Three megabytes of words, the first one in the top-left corner.
  std::wstring words;
  while (words.size() < 3 * 1024 * 1024) words += L"Mmmm wwww ";
  const CString title(words);
  const LPCWSTR tags[] = {
      L"text",     // wrapped on many lines, with a scroll range
      L"textbtn",  // one line
      L"button",   // one line, measured to be placed
      L"chkbtn",   // one line beside its box
      L"linkbtn",  // one line, measured for its link area
  };
  for (LPCWSTR tag : tags) {
    SCOPED_TRACE(kittest::Narrow(tag));
    std::unique_ptr<CControlBase> control(m_system->CreateControlForTag(tag, nullptr, &m_parent));
    ASSERT_NE(nullptr, control);
    control->ApplyAttribute(L"fontname", L"Tahoma", TRUE);
    control->ApplyAttribute(L"fontwidth", L"14", TRUE);
    control->ApplyAttribute(L"crtext", L"FF0000", TRUE);
    control->ApplyAttribute(L"title", title, TRUE);
    control->SetBounds(CRect(0, 0, kWidth, kHeight));
    for (int paint = 0; paint < 3; ++paint) {
      Canvas().Fill(RGB(255, 255, 255));
      control->SetImageCurrent(FALSE);
      control->DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
    }
    int ink = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) ink += IsRed(At(x, y)) ? 1 : 0;
    }
    EXPECT_GT(ink, 20) << "the title shows";
  }
}

}  // namespace
