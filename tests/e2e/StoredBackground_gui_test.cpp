// The window background the user chose is kept under HKEY_CURRENT_USER and shown again by
// every later start of the program.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/e2e/ProgramTest.h"
#include "tests/e2e/WindowPicture.h"

namespace e2e {
namespace {

constexpr LPCWSTR kConfigKey = L"Software\\Tessamond\\Orlenta\\Config";
// A colour none of the package's pictures uses.
constexpr COLORREF kChosen = RGB(0x2E, 0x8B, 0x57);

class StoredBackground : public ProgramTest {
 protected:
  // The share of the caption strip (the part of the window the background shows through:
  // the body is covered by the content's own areas) that has the colour.
  double ShareOfCaptionIn(HWND dialog, COLORREF colour) {
    WindowPicture picture;
    EXPECT_TRUE(picture.CaptureWindow(dialog));
    int matching = 0;
    int total = 0;
    for (int y = 4; y < 40; ++y) {
      for (int x = 4; x < picture.GetWidth() - 4; ++x, ++total) {
        const COLORREF p = picture.GetPixel(x, y);
        const bool similar = std::abs(GetRValue(p) - GetRValue(colour)) <= 8 &&
                          std::abs(GetGValue(p) - GetGValue(colour)) <= 8 &&
                          std::abs(GetBValue(p) - GetBValue(colour)) <= 8;
        matching += similar ? 1 : 0;
      }
    }
    return total > 0 ? double(matching) / total : 0;
  }

  double RunAndMeasure() {
    ProgramRun run;
    HWND main = StartMain(run);
    if (main == nullptr) return -1;
    const double share = ShareOfCaptionIn(main, kChosen);
    ClickMainControl(main, L"SetClose");
    EXPECT_EQ(ExitCodeOf(run), 0u);
    return share;
  }
};

TEST_F(StoredBackground, ChosenColourIsTheBackgroundOfEveryLaterStart) {
  // Without a stored choice the window has the package's own picture.
  EXPECT_LT(RunAndMeasure(), 0.05);

  // The choice as the program stores it: the kind (1, a colour) and the colour.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kConfigKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD kind = 1;
  const DWORD colour = kChosen;
  RegSetValueExW(key, L"BkType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&kind), sizeof(kind));
  RegSetValueExW(key, L"BkColor", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&colour), sizeof(colour));
  RegCloseKey(key);

  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    EXPECT_GT(RunAndMeasure(), 0.5);
  }
}

}  // namespace
}  // namespace e2e
