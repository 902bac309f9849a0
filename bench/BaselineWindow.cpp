// The benchmark's plain yardstick: the least a program can do to show a window like the
// settings window. It paints a popup window of the given size from one prepared bitmap
// made with GDI alone; WM_CLOSE ends it.
//
//   BaselineWindow <width> <height>
#include <windows.h>

#include "bench/BaselineShow.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  int width = 0;
  int height = 0;
  if (!bench::ReadBaselineSize(width, height, nullptr, 0)) return 1;

  DWORD* pixels = nullptr;
  HBITMAP picture = bench::MakeSurface(width, height, &pixels);
  HDC pictureDc = CreateCompatibleDC(nullptr);
  if (picture == nullptr || pictureDc == nullptr) return 1;
  // A gradient, so the copy moves real pixels rather than a solid fill.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels[y * width + x] = RGB(x * 255 / width, y * 255 / height, 0xC0);
  }
  HGDIOBJ previous = SelectObject(pictureDc, picture);
  const int result = bench::ShowPicture(instance, pictureDc, width, height);
  SelectObject(pictureDc, previous);
  DeleteObject(picture);
  DeleteDC(pictureDc);
  return result;
}
