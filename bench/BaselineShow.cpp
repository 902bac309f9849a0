/*
 * Serves both baseline programs: ReadBaselineSize reads the width, height and an optional third
 * argument, MakeSurface makes the DIB to draw into, and ShowPicture keeps the picture's DC and
 * size in file-level variables that the window procedure copies from on every paint. Draw the
 * picture before calling ShowPicture, which returns only once the window is destroyed.
 */
#include "bench/BaselineShow.h"

#include <shellapi.h>

#include <cwchar>

namespace bench {

namespace {

HDC g_pictureDc = nullptr;
int g_width = 0;
int g_height = 0;

LRESULT CALLBACK BaselineProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // Not erasing means nothing is painted before the copy, which covers the whole client area of
    // the borderless popup.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      BitBlt(dc, 0, 0, g_width, g_height, g_pictureDc, 0, 0, SRCCOPY);
      EndPaint(window, &ps);
      return 0;
    }
    // The quit message ends the message loop in ShowPicture.
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, msg, wParam, lParam);
  }
}

}  // namespace

bool ReadBaselineSize(int& width, int& height, wchar_t* rest, size_t restChars) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 3) return false;
  width = _wtoi(argv[1]);
  height = _wtoi(argv[2]);
  if (rest != nullptr && restChars > 0) {
    rest[0] = L'\0';
    // rest was just emptied, so at most restChars - 1 characters are copied and the text stays
    // terminated.
    if (argc > 3) wcsncat(rest, argv[3], restChars - 1);
  }
  LocalFree(argv);
  // _wtoi gives 0 for text that is not a number, so such a size fails here.
  return width > 0 && height > 0;
}

HBITMAP MakeSurface(int width, int height, DWORD** pixels) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height makes row 0 the top line, as the window shows it.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  *pixels = static_cast<DWORD*>(bits);
  return bitmap;
}

int ShowPicture(HINSTANCE instance, HDC pictureDc, int width, int height) {
  g_pictureDc = pictureDc;
  g_width = width;
  g_height = height;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = &BaselineProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.lpszClassName = L"TessamondBaseline";
  RegisterClassW(&wc);
  // Centred: a 668-pixel-wide window on a 1920-pixel screen starts at x 626.
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  HWND window = CreateWindowExW(WS_EX_APPWINDOW, wc.lpszClassName, L"Baseline", WS_POPUP, x, y, width, height,
                                nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, SW_SHOW);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace bench
