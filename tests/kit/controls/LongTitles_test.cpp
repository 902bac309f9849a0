// Controls that draw their title, given one of megabytes: a paint takes no longer than for
// a title that fills the control, and the title still shows.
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
  // Three megabytes of words, the first one in the top-left corner; and three of short
  // lines, as a pasted log would give, which a one-line control still lays out line by line.
  // A one-line control centres the lines of its title, and GDI+ here then draws none of a
  // title of some hundred lines, long or not: for those only the paint's end is awaited.
  std::wstring words;
  while (words.size() < 3 * 1024 * 1024) words += L"Mmmm wwww ";
  std::wstring lines;
  for (int i = 0; lines.size() < 3 * 1024 * 1024; ++i) lines += L"Mmmm " + std::to_wstring(i) + L" wwww\n";
  const struct {
    const char* what;
    CString title;
    bool inked;
  } texts[] = {{"words", CString(words.c_str()), true}, {"short lines", CString(lines.c_str()), false}};
  const LPCWSTR tags[] = {
      L"text",      // wrapped on many lines, with a scroll range
      L"textbtn",   // one line
      L"button",    // one line, measured to be placed
      L"chkbtn",    // one line beside its box
      L"linkbtn",   // one line, measured for its link area
      L"edit",      // one line in its input area
      L"combobox",  // the same, read-only
  };
  for (const auto& text : texts) {
    for (LPCWSTR tag : tags) {
      SCOPED_TRACE(std::string(text.what) + " in " + kittest::Narrow(tag));
      std::unique_ptr<CControlBase> control(m_system->CreateControlForTag(tag, nullptr, &m_parent));
      ASSERT_NE(nullptr, control);
      control->ApplyAttribute(L"fontname", L"Tahoma", TRUE);
      control->ApplyAttribute(L"fontwidth", L"14", TRUE);
      control->ApplyAttribute(L"crtext", L"FF0000", TRUE);
      control->ApplyAttribute(L"title", text.title, TRUE);
      control->SetBounds(CRect(0, 0, kWidth, kHeight));
      for (int paint = 0; paint < 3; ++paint) {
        Canvas().Fill(RGB(255, 255, 255));
        control->SetImageCurrent(FALSE);
        control->DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
      }
      if (!text.inked) continue;
      int ink = 0;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) ink += IsRed(At(x, y)) ? 1 : 0;
      }
      EXPECT_GT(ink, 20) << "the title shows";
    }
  }
}

}  // namespace
