// The window background the user picks is kept under HKEY_CURRENT_USER and shown again by
// every later start of the program.
#include <windows.h>
#include <shlwapi.h>

#include <objbase.h>
#include <gdiplus.h>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/ProgramTest.h"
#include "tests/e2e/UiPackageFile.h"
#include "tests/e2e/UserClick.h"
#include "tests/e2e/WindowPicture.h"

namespace e2e {
namespace {

constexpr LPCWSTR kConfigKey = L"Software\\Tessamond\\Orlenta\\Config";
// The colour page's third cell; none of the package's pictures has this colour.
constexpr int kChosenCell = 2;
constexpr COLORREF kChosen = RGB(0x2E, 0x8B, 0x57);

// The mean colour of a picture file's bytes; CLR_INVALID when they do not decode.
COLORREF MeanColourOfPicture(const std::string& bytes) {
  IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), UINT(bytes.size()));
  if (stream == nullptr) return CLR_INVALID;
  std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(stream));
  stream->Release();
  if (bitmap == nullptr || bitmap->GetLastStatus() != Gdiplus::Ok) return CLR_INVALID;
  const Gdiplus::Rect all(0, 0, INT(bitmap->GetWidth()), INT(bitmap->GetHeight()));
  Gdiplus::BitmapData data = {};
  if (all.IsEmptyArea() || bitmap->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) {
    return CLR_INVALID;
  }
  double sum[3] = {};
  for (int y = 0; y < all.Height; ++y) {
    const auto* row = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
    for (int x = 0; x < all.Width; ++x) {
      for (int c = 0; c < 3; ++c) sum[c] += (row[x] >> (16 - 8 * c)) & 0xFF;
    }
  }
  bitmap->UnlockBits(&data);
  const double n = double(all.Width) * all.Height;
  return RGB(int(sum[0] / n + 0.5), int(sum[1] / n + 0.5), int(sum[2] / n + 0.5));
}

// The mean colour of a rectangle of a window's picture on the screen (window coordinates).
COLORREF MeanColourOnScreen(HWND window, const CRect& area) {
  WindowPicture picture;
  if (!picture.CaptureWindow(window) || area.IsRectEmpty()) return CLR_INVALID;
  double sum[3] = {};
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const COLORREF p = picture.GetPixel(x, y);
      if (p == CLR_INVALID) return CLR_INVALID;
      sum[0] += GetRValue(p);
      sum[1] += GetGValue(p);
      sum[2] += GetBValue(p);
    }
  }
  const double n = double(area.Width()) * area.Height();
  return RGB(int(sum[0] / n + 0.5), int(sum[1] / n + 0.5), int(sum[2] / n + 0.5));
}

bool Similar(COLORREF a, COLORREF b, int tolerance) {
  return a != CLR_INVALID && b != CLR_INVALID && std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
         std::abs(GetGValue(a) - GetGValue(b)) <= tolerance && std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

std::string Describe(COLORREF c) {
  if (c == CLR_INVALID) return "(none)";
  char text[16];
  std::snprintf(text, sizeof(text), "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

std::string SavedValue(const CString& file, LPCWSTR path) {
  pugi::xml_document saved;
  if (!saved.load_file(file.GetString())) return "(not well-formed)";
  return Utf8(saved.first_element_by_path(path).text().get());
}

DWORD ReadStoredDword(LPCWSTR name) {
  DWORD value = ~0u;
  DWORD size = sizeof(value);
  RegGetValueW(HKEY_CURRENT_USER, kConfigKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
  return value;
}

CString ReadStoredString(LPCWSTR name) {
  wchar_t value[MAX_PATH] = L"";
  DWORD size = sizeof(value);
  if (RegGetValueW(HKEY_CURRENT_USER, kConfigKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
    return CString();
  }
  return CString(value);
}

class StoredBackground : public ProgramTest {
 protected:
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

  // The rectangle of cell k of a select box of the skin picker, in the picker's client
  // coordinates: the box lays its cells out as a grid centred in its rectangle.
  static CRect CellOf(HWND picker, const DialogLayout& layout, LPCWSTR box, int k) {
    CRect client;
    GetClientRect(picker, &client);
    const CRect rc = layout.FindControl(box, client);
    const int columns = _wtoi(layout.GetAttribute(box, L"col"));
    const int rows = _wtoi(layout.GetAttribute(box, L"row"));
    if (columns <= 0 || rows <= 0) return CRect();
    const int cw = rc.Width() / columns;
    const int ch = rc.Height() / rows;
    const int left = rc.left + (rc.Width() - columns * cw) / 2 + (k % columns) * cw;
    const int top = rc.top + (rc.Height() - rows * ch) / 2 + (k / columns) * ch;
    return CRect(left, top, left + cw, top + ch);
  }

  // Picks the colour cell in the skin picker, with real clicks.
  void PickColour(HWND main) {
    ClickMainControl(main, L"button.skin");
    HWND picker = ProgramRun::WaitForPopupOf(main, 10000);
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
    const std::vector<COLORREF> picturesPage = ScreenPixelsOf(picker);
    ClickLikeAUser(page);
    ASSERT_TRUE(WaitFor([&] { return ScreenPixelsOf(picker) != picturesPage; }, 10000));

    const CRect box = CellOf(picker, layout, L"skin.box.color", kChosenCell);
    ASSERT_FALSE(box.IsRectEmpty());
    POINT cell = box.CenterPoint();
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

// The picker is a layered window: what it shows, and where a click lands, follows the alpha
// of its pixels. Its second picture lies over the settings pane's first check box.
TEST_F(StoredBackground, PicturesShowInThePickerAndAClickOnOneChangesTheBackgroundAlone) {
  UiPackageFile package;
  ASSERT_TRUE(package.Open(File(L"Tessamond.ui")));
  DialogLayout layout;
  ASSERT_TRUE(layout.LoadFromPackage(File(L"Tessamond.ui"), L"dlg_skin"));
  constexpr int kPictures = 6;
  constexpr int kChosenPicture = 1;
  std::vector<COLORREF> means;
  for (int k = 0; k < kPictures; ++k) {
    CString image = layout.GetAttribute(L"skin.box.image", L"image", k);
    ASSERT_TRUE(image.Left(5) == L"skin:") << Utf8(image);
    means.push_back(MeanColourOfPicture(package.ReadMember(package.LookupImageEntry(image.Mid(5)))));
    ASSERT_NE(means.back(), CLR_INVALID) << Utf8(image);
  }

  ProgramRun run;
  HWND main = StartMain(run);
  ASSERT_NE(main, nullptr);
  ClickMainControl(main, L"button.skin");
  HWND picker = ProgramRun::WaitForPopupOf(main, 10000);
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(ProgramRun::WaitForPaintOf(picker, 10000));

  // Each picture shows whole in its cell: inside the grid lines, away from the edges that
  // scaling softens, the cell's mean colour is the picture's.
  for (int k = 0; k < kPictures; ++k) {
    CRect content = CellOf(picker, layout, L"skin.box.image", k);
    content.DeflateRect(3, 3, 2, 2);
    EXPECT_TRUE(WaitFor([&] { return Similar(MeanColourOnScreen(picker, content), means[k], 12); }, 5000))
        << "cell " << k << " shows " << Describe(MeanColourOnScreen(picker, content)) << ", its picture is "
        << Describe(means[k]);
  }

  // The pointer over the second picture lightens it under the hover fill (white, alpha 70).
  CRect chosen = CellOf(picker, layout, L"skin.box.image", kChosenPicture);
  POINT target = chosen.CenterPoint();
  ClientToScreen(picker, &target);
  chosen.DeflateRect(3, 3, 2, 2);
  const COLORREF m = means[kChosenPicture];
  auto lightened = [](int c) { return (c * 185 + 255 * 70) / 255; };
  const COLORREF hovered = RGB(lightened(GetRValue(m)), lightened(GetGValue(m)), lightened(GetBValue(m)));
  ASSERT_TRUE(MoveLikeAUser(target));
  EXPECT_TRUE(WaitFor([&] { return Similar(MeanColourOnScreen(picker, chosen), hovered, 12); }, 5000))
      << "the hovered cell shows " << Describe(MeanColourOnScreen(picker, chosen)) << ", not "
      << Describe(hovered);

  // A real click on it: its picture file becomes the background, kept for the next start.
  const CString chosenFile = package.LookupImageEntry(
      CString(layout.GetAttribute(L"skin.box.image", L"image", kChosenPicture)).Mid(5));
  ASSERT_FALSE(chosenFile.IsEmpty());
  auto storedIsChosen = [&] {
    const CString stored = ReadStoredString(L"BkPicFile");
    return ReadStoredDword(L"BkType") == 2 && stored.GetLength() >= chosenFile.GetLength() &&
           stored.Right(chosenFile.GetLength()).CompareNoCase(chosenFile) == 0;
  };
  ClickLikeAUser(target);
  EXPECT_TRUE(WaitFor(storedIsChosen, 10000)) << "stored: BkType " << ReadStoredDword(L"BkType") << ", BkPicFile "
                                              << Utf8(ReadStoredString(L"BkPicFile"));

  // Nothing else changed: OK saves the pane's first check box as it was, ticked.
  ClickMainControl(main, L"btnyes");
  EXPECT_EQ(ExitCodeOf(run), 0u);
  EXPECT_EQ(SavedValue(File(L"ShezhiConfig.xml"), L"Shezhi/KaijiXiaozhushou/TishiKaijiShijian"), "1");
}

}  // namespace
}  // namespace e2e
