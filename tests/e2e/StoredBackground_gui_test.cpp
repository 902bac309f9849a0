// The window background the user picks is kept under HKEY_CURRENT_USER and shown again by
// every later start of the program.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/e2e/ProgramTest.h"
#include "tests/e2e/UserClick.h"
#include "tests/e2e/WindowPicture.h"

namespace e2e {
namespace {

constexpr LPCWSTR kConfigKey = L"Software\\Tessamond\\Orlenta\\Config";
// The colour page's third cell; none of the package's pictures has this colour.
constexpr int kChosenCell = 2;
constexpr COLORREF kChosen = RGB(0x2E, 0x8B, 0x57);

struct OwnedSearch {
  HWND owner;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectOwned(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<OwnedSearch*>(context);
  wchar_t className[64] = L"";
  GetClassNameW(window, className, ARRAYSIZE(className));
  if (GetWindow(window, GW_OWNER) == search->owner && IsWindowVisible(window) &&
      wcscmp(className, L"VexelShadowWnd") != 0 && wcscmp(className, L"tooltips_class32") != 0) {
    search->found.push_back(window);
  }
  return TRUE;
}

// The popup the dialog opened (its skin picker); NULL when none shows in time.
HWND WaitForPopupOf(HWND dialog) {
  OwnedSearch search{dialog, {}};
  WaitFor(
      [&] {
        search.found.clear();
        EnumWindows(&CollectOwned, reinterpret_cast<LPARAM>(&search));
        return !search.found.empty();
      },
      10000);
  return search.found.empty() ? nullptr : search.found.front();
}

DWORD ReadStoredDword(LPCWSTR name) {
  DWORD value = ~0u;
  DWORD size = sizeof(value);
  RegGetValueW(HKEY_CURRENT_USER, kConfigKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
  return value;
}

class StoredBackground : public ProgramTest {
 protected:
  static std::vector<COLORREF> PixelsOf(HWND window) {
    WindowPicture picture;
    std::vector<COLORREF> pixels;
    if (!picture.CaptureWindow(window)) return pixels;
    for (int y = 0; y < picture.GetHeight(); ++y) {
      for (int x = 0; x < picture.GetWidth(); ++x) pixels.push_back(picture.GetPixel(x, y));
    }
    return pixels;
  }

  // The share of the caption strip (where the background shows: the content's own areas
  // cover the rest) that has the colour.
  static double ShareOfCaptionIn(HWND dialog, COLORREF colour) {
    WindowPicture picture;
    if (!picture.CaptureWindow(dialog)) return 0;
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

  // Picks the colour cell in the skin picker, with real clicks.
  void PickColour(HWND main) {
    ClickMainControl(main, L"button.skin");
    HWND picker = WaitForPopupOf(main);
    ASSERT_NE(picker, nullptr);
    m_picker = picker;
    DialogLayout layout;
    ASSERT_TRUE(layout.LoadFromPackage(File(L"Tessamond.ui"), L"dlg_skin"));
    ASSERT_EQ(layout.GetAttribute(L"skin.box.color", L"color", kChosenCell), L"2E8B57");
    POINT page = {};
    ASSERT_TRUE(layout.FindOnScreen(picker, L"skin.button.color", page));
    // The picker takes clicks once it has painted; the colour page is there once the
    // picture changed.
    ProgramRun::WaitForPaintOf(picker, 10000);
    const std::vector<COLORREF> picturesPage = PixelsOf(picker);
    ClickLikeAUser(page);
    ASSERT_TRUE(WaitFor([&] { return PixelsOf(picker) != picturesPage; }, 10000));

    // The box lays its cells out as a grid centred in its rectangle.
    CRect client;
    GetClientRect(picker, &client);
    const CRect box = layout.FindControl(L"skin.box.color", client);
    const int columns = _wtoi(layout.GetAttribute(L"skin.box.color", L"col"));
    const int rows = _wtoi(layout.GetAttribute(L"skin.box.color", L"row"));
    ASSERT_GT(columns * rows, kChosenCell);
    const int cw = box.Width() / columns;
    const int ch = box.Height() / rows;
    POINT cell = {box.left + (box.Width() - columns * cw) / 2 + (kChosenCell % columns) * cw + cw / 2,
                  box.top + (box.Height() - rows * ch) / 2 + (kChosenCell / columns) * ch + ch / 2};
    ClientToScreen(picker, &cell);
    ClickLikeAUser(cell);
  }

  // Gives the main window the focus back, which closes the picker, and waits until the
  // picker is gone: a click before that lands on the picker wherever it covers the window.
  void LeavePicker(HWND main) {
    SetForegroundWindow(main);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(m_picker) || !IsWindowVisible(m_picker); }, 10000));
  }

  HWND m_picker = nullptr;
};

TEST_F(StoredBackground, PickedColourIsTheBackgroundAfterARestart) {
  {
    ProgramRun run;
    HWND main = StartMain(run);
    ASSERT_NE(main, nullptr);
    // The package's own picture first.
    EXPECT_LT(ShareOfCaptionIn(main, kChosen), 0.05);
    PickColour(main);
    EXPECT_TRUE(WaitFor([&] { return ShareOfCaptionIn(main, kChosen) > 0.5; }, 10000));
    LeavePicker(main);
    ClickMainControl(main, L"SetClose");
    EXPECT_EQ(ExitCodeOf(run), 0u);
  }
  EXPECT_EQ(ReadStoredDword(L"BkType"), 1u);  // a colour
  EXPECT_EQ(ReadStoredDword(L"BkColor"), DWORD(kChosen));

  ProgramRun again;
  HWND main = StartMain(again);
  ASSERT_NE(main, nullptr);
  EXPECT_GT(ShareOfCaptionIn(main, kChosen), 0.5);
  ClickMainControl(main, L"SetClose");
  EXPECT_EQ(ExitCodeOf(again), 0u);
}

}  // namespace
}  // namespace e2e
