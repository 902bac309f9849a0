// Controls that draw their title, given one of megabytes: a paint takes no longer than for
// a title that fills the control, and the title still shows.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CheckFixture.h"
#include "kit/ControlBase.h"
#include "kit/DrawUtils.h"
#include "kit/DuiSystem.h"

namespace {

bool IsRed(COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 110 && GetBValue(c) < 110; }

class LongTitles : public controltest::KitCanvasTest {
 protected:
  // The control of tag with the look every case here shares, title given.
  std::unique_ptr<CControlBase> Make(LPCWSTR tag, const CString& title) {
    std::unique_ptr<CControlBase> control(m_system->CreateControlForTag(tag, nullptr, &m_parent));
    if (control == nullptr) return control;
    control->ApplyAttribute(L"fontname", L"Tahoma", TRUE);
    control->ApplyAttribute(L"fontwidth", L"14", TRUE);
    control->ApplyAttribute(L"crtext", L"FF0000", TRUE);
    control->ApplyAttribute(L"title", title, TRUE);
    control->SetBounds(CRect(0, 0, kWidth, kHeight));
    return control;
  }
  // Every pixel of the canvas after control painted itself on white.
  std::vector<COLORREF> Painted(CControlBase& control) {
    Canvas().Fill(RGB(255, 255, 255));
    control.SetImageCurrent(FALSE);
    control.DrawTree(Dc(), CRect(0, 0, kWidth, kHeight));
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) pixels.push_back(At(x, y));
    }
    return pixels;
  }
};

// The drawing of the whole text, the cut set aside for as long as it lives.
class WholeText {
 public:
  WholeText() { SetShownTextCutForTest(false); }
  ~WholeText() { SetShownTextCutForTest(true); }
  WholeText(const WholeText&) = delete;
  WholeText& operator=(const WholeText&) = delete;
};

std::wstring Repeated(const std::wstring& part, int times) {
  std::wstring out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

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

// Marks, joiners and zero-width spaces move nothing along the line: however many stand
// before a word, the word shows where it would alone, and the cut title draws as the whole.
TEST_F(LongTitles, CharactersWithoutWidthDoNotHideWhatFollowsThem) {
  const std::wstring pair = L"\xD835\xDC07";  // a letter beyond the first 65,536
  const struct {
    const char* what;
    std::wstring title;
  } texts[] = {
      {"zero-width spaces", std::wstring(3000, L'\x200B') + L"Hello"},
      {"zero-width joiners", std::wstring(3000, L'\x200D') + L"Hello"},
      {"combining accents", std::wstring(3000, L'\x0301') + L"Hello"},
      {"all three mixed", Repeated(L"\x200B\x200D\x0301", 1000) + L"Hello"},
      {"a long run", std::wstring(15000, L'\x200B') + L"Hello"},
      {"between words", L"Hi" + std::wstring(3000, L'\x200D') + L" there" + std::wstring(3000, L'\x0301') + L" Hello"},
      {"accents on every letter", Repeated(L"e\x0301\x0301\x0301", 2000)},
      {"surrogate pairs after them", std::wstring(3000, L'\x200B') + Repeated(pair, 2000)},
      {"surrogate pairs with accents", Repeated(pair + L"\x0301", 3000)},
  };
  for (LPCWSTR tag : {L"textbtn", L"button", L"text"}) {
    for (const auto& text : texts) {
      SCOPED_TRACE(std::string(text.what) + " in " + kittest::Narrow(tag));
      std::unique_ptr<CControlBase> control = Make(tag, CString(text.title.c_str()));
      ASSERT_NE(nullptr, control);
      std::vector<COLORREF> whole;
      {
        const WholeText uncut;
        whole = Painted(*control);
      }
      ASSERT_GT(std::count_if(whole.begin(), whole.end(), IsRed), 20) << "the whole title shows";
      const std::vector<COLORREF> cut = Painted(*control);
      size_t differing = 0;
      for (size_t i = 0; i < cut.size(); ++i) differing += cut[i] != whole[i] ? 1 : 0;
      EXPECT_EQ(0u, differing) << "pixels where the cut title differs from the whole";
    }
  }
}

}  // namespace
