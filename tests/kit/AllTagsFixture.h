// The every-tag dialog of tests/data/alltags over a scratch kit: the pictures it names
// (small drawn ones, and the UI package's own skin pictures where it has them) and the
// dialog itself, made by the test as a program makes its own dialogs.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/DlgBase.h"
#include "tests/kit/BitmapFile.h"
#include "tests/kit/KitFixture.h"
#include "tests/support/ImageEncoders.h"
#include "tests/support/TestPaths.h"

namespace kittest {

// The pictures of the UI package the dialog uses, copied to skins\ of the scratch folder.
inline const wchar_t* const kSkinFiles[] = {L"checkbox.png", L"radio.png", L"scrollbar.png"};

// Digits 0 to 9 in a 3 x 5 grid, one row of three bits per entry, the top row first.
inline const unsigned char kDigitRows[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// A strip of ten 12 x 16 glyphs, "0" to "9", lit segments on a dark panel.
inline COLORREF DigitPixel(int x, int y) {
  const int digit = x / 12;
  const int col = (x % 12 - 3) / 2;
  const int row = (y - 3) / 2;
  const bool inside = x % 12 >= 3 && col < 3 && y >= 3 && row < 5;
  const bool lit = inside && ((kDigitRows[digit][row] >> (2 - col)) & 1) != 0;
  return lit ? RGB(120, 230, 140) : RGB(40, 48, 60);
}

// The four looks of a button (normal, hover, pressed, disabled), each w pixels wide.
inline COLORREF LookShade(int x, int w) {
  static const COLORREF shades[] = {RGB(214, 222, 234), RGB(196, 210, 230), RGB(170, 188, 214), RGB(232, 232, 232)};
  return shades[(x / w) % 4];
}

// A triangle pointing up, down, left or right in the middle of each w x h look.
inline PixelFunction ArrowPicture(wchar_t direction, int w, int h) {
  return [=](int x, int y) {
    const double fx = x % w + 0.5 - w / 2.0;
    const double fy = y + 0.5 - h / 2.0;
    double across = fx, along = fy;  // along: from the apex toward the base
    if (direction == L'd') along = -fy;
    if (direction == L'l') across = fy, along = fx;
    if (direction == L'r') across = fy, along = -fx;
    const double depth = along + 2.5;
    const bool edge = x % w == 0 || x % w == w - 1 || y == 0 || y == h - 1;
    if (edge) return RGB(150, 162, 180);
    return depth >= 0 && depth <= 4 && std::abs(across) <= depth + 0.5 ? RGB(70, 80, 100) : LookShade(x, w);
  };
}

// A track and its filled part side by side, 20 x 12 each, for bars and sliders.
inline COLORREF BarPixel(int x, int y) {
  const bool fill = x >= 20;
  const bool edge = x % 20 == 0 || x % 20 == 19 || y == 0 || y == 11;
  if (fill) return edge ? RGB(40, 120, 60) : (y < 5 ? RGB(120, 205, 130) : RGB(80, 175, 95));
  return edge ? RGB(150, 162, 180) : RGB(236, 240, 246);
}

// Four looks of a slider thumb, 12 x 20 each.
inline COLORREF ThumbPixel(int x, int y) {
  const bool edge = x % 12 == 0 || x % 12 == 11 || y == 0 || y == 19;
  static const COLORREF fills[] = {RGB(110, 150, 210), RGB(140, 180, 235), RGB(80, 120, 190), RGB(190, 190, 190)};
  return edge ? RGB(50, 80, 140) : fills[x / 12];
}

// Four looks of a text field, 12 x 12 each: white with a border that darkens on hover and focus.
inline COLORREF FieldPixel(int x, int y) {
  const bool edge = x % 12 == 0 || x % 12 == 11 || y == 0 || y == 11;
  static const COLORREF borders[] = {RGB(150, 162, 180), RGB(90, 140, 210), RGB(40, 110, 200), RGB(200, 200, 200)};
  return edge ? borders[x / 12] : RGB(255, 255, 255);
}

// The package's vertical bar picture (four looks side by side, caps above and below)
// turned on its diagonal for the horizontal bar (looks above each other, caps left and right).
inline bool WriteTransposed(const CString& from, const CString& to) {
  Gdiplus::Bitmap picture(from);
  CLSID png = {};
  if (picture.GetLastStatus() != Gdiplus::Ok || !testsupport::FindImageEncoder(L"image/png", &png)) return false;
  picture.RotateFlip(Gdiplus::Rotate90FlipX);
  return picture.Save(to, &png, nullptr) == Gdiplus::Ok;
}

// Every file the dialog reads, the resource index among them: written before the kit starts.
inline void WriteAllTagsFiles(const ScratchKit& kit) {
  kit.Write(L"button.bmp", BitmapFileBytes(240, 30, [](int x, int) { return RGB(60 + (x / 60) * 40, 90, 160); }));
  kit.Write(L"digits.bmp", BitmapFileBytes(120, 16, DigitPixel));
  kit.Write(L"frames.bmp", BitmapFileBytes(80, 40, [](int x, int) { return x < 40 ? RGB(250, 0, 0) : RGB(0, 0, 250); }));
  kit.Write(L"bar.bmp", BitmapFileBytes(40, 12, BarPixel));
  kit.Write(L"thumb.bmp", BitmapFileBytes(48, 20, ThumbPixel));
  kit.Write(L"field.bmp", BitmapFileBytes(48, 12, FieldPixel));
  kit.Write(L"drop.bmp", BitmapFileBytes(64, 16, ArrowPicture(L'd', 16, 16)));
  kit.Write(L"up.bmp", BitmapFileBytes(48, 20, ArrowPicture(L'u', 12, 20)));
  kit.Write(L"down.bmp", BitmapFileBytes(48, 20, ArrowPicture(L'd', 12, 20)));
  kit.Write(L"left.bmp", BitmapFileBytes(80, 12, ArrowPicture(L'l', 20, 12)));
  kit.Write(L"right.bmp", BitmapFileBytes(80, 12, ArrowPicture(L'r', 20, 12)));
  for (const wchar_t* name : kSkinFiles) {
    std::string bytes;
    ASSERT_TRUE(testsupport::ReadFileBytes(testsupport::SourceDir() + L"ui\\skins\\" + name, bytes));
    kit.Write(CString(L"skins\\") + name, bytes);
  }
  kit.Write(L"xml\\resource.xml", ResourceXml(R"(<res type="img" name="IDB_CHECKBOX" file="skins\checkbox.png"/>
<res type="img" name="IDB_RADIO" file="skins\radio.png"/>
<res type="img" name="IDB_SCROLL_V" file="skins\scrollbar.png"/>
)"));
  // GDI+ runs in every test program from its start.
  ASSERT_TRUE(WriteTransposed(kit.File(L"skins\\scrollbar.png"), kit.File(L"scrollbar_h.png")));
}

// The dialog with its window, not in the kit's list; NULL when the window cannot be made.
inline std::unique_ptr<CDlgBase> CreateAllTagsDialog() {
  constexpr UINT kTemplate = 102;
  std::string xml;
  if (!testsupport::ReadFileBytes(testsupport::DataFile(L"alltags\\all_tags.xml"), xml)) return nullptr;
  auto dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
  dialog->SetXmlSource(CString(xml.c_str()));
  if (!dialog->Create(kTemplate)) return nullptr;
  return dialog;
}

}  // namespace kittest
