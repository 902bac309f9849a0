// The benchmark's yardstick: the least a program can do to show a window like the settings
// window. It creates a popup window of the given size in the middle of the screen and
// paints it from one prepared bitmap; WM_CLOSE ends it.
//
//   BaselineWindow <width> <height>
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

namespace {

HDC g_pictureDc = nullptr;
int g_width = 0;
int g_height = 0;

LRESULT CALLBACK BaselineProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      BitBlt(dc, 0, 0, g_width, g_height, g_pictureDc, 0, 0, SRCCOPY);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, msg, wParam, lParam);
  }
}

// A gradient, so the copy moves real pixels rather than a solid fill.
HBITMAP MakePicture(HDC screen, int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return nullptr;
  auto* pixels = static_cast<DWORD*>(bits);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels[y * width + x] = RGB(x * 255 / width, y * 255 / height, 0xC0);
  }
  return bitmap;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 3) return 1;
  g_width = _wtoi(argv[1]);
  g_height = _wtoi(argv[2]);
  LocalFree(argv);
  if (g_width <= 0 || g_height <= 0) return 1;

  HDC screen = GetDC(nullptr);
  g_pictureDc = CreateCompatibleDC(screen);
  HBITMAP picture = MakePicture(screen, g_width, g_height);
  ReleaseDC(nullptr, screen);
  if (g_pictureDc == nullptr || picture == nullptr) return 1;
  HGDIOBJ previous = SelectObject(g_pictureDc, picture);

  WNDCLASSW wc = {};
  wc.lpfnWndProc = &BaselineProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.lpszClassName = L"TessamondBaseline";
  RegisterClassW(&wc);
  const int x = (GetSystemMetrics(SM_CXSCREEN) - g_width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - g_height) / 2;
  HWND window = CreateWindowExW(WS_EX_APPWINDOW, wc.lpszClassName, L"Baseline", WS_POPUP, x, y, g_width, g_height,
                                nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, SW_SHOW);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  SelectObject(g_pictureDc, previous);
  DeleteObject(picture);
  DeleteDC(g_pictureDc);
  return 0;
}
