/*
 * Captures a window by copying its screen rectangle into a top-down 32-bit DIB section and keeping
 * the pixels with the top byte cleared. GetPixel, ScreenPixelsOf and both savers read that stored
 * array. Until a capture succeeds, the picture is empty: the savers fail and GetPixel returns
 * CLR_INVALID.
 */
#include "tests/e2e/WindowPicture.h"

#include <objbase.h>
#include <gdiplus.h>

#include <memory>

#include "tests/support/ImageEncoders.h"

namespace e2e {

COLORREF WindowPicture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID;
  // Rows are packed with no padding, so in a 10-pixel-wide picture (2, 1) is element 12.
  const DWORD p = m_pixels[size_t(y) * size_t(m_width) + size_t(x)];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

std::vector<COLORREF> ScreenPixelsOf(HWND window) {
  WindowPicture picture;
  std::vector<COLORREF> pixels;
  // Pixels go in row by row, so two captures of the same size compare equal only when every pixel
  // matches, as the wait for a changed page relies on.
  if (!picture.CaptureWindow(window)) return pixels;
  for (int y = 0; y < picture.GetHeight(); ++y) {
    for (int x = 0; x < picture.GetWidth(); ++x) pixels.push_back(picture.GetPixel(x, y));
  }
  return pixels;
}

bool WindowPicture::CaptureWindow(HWND window) {
  RECT rc = {};
  if (!GetWindowRect(window, &rc)) return false;
  const int width = rc.right - rc.left;
  const int height = rc.bottom - rc.top;
  if (width <= 0 || height <= 0) return false;

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (memory != nullptr && bitmap != nullptr) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // CAPTUREBLT also copies layered windows, such as the skin picker, which a plain screen copy
    // leaves out.
    ok = BitBlt(memory, 0, 0, width, height, screen, rc.left, rc.top, SRCCOPY | CAPTUREBLT) != FALSE;
    // Makes sure GDI has finished writing into the DIB section before its bits are read.
    GdiFlush();
    if (ok) {
      const auto* source = static_cast<const DWORD*>(bits);
      m_pixels.assign(source, source + size_t(width) * size_t(height));
      // The screen copy's top byte is not a meaningful alpha, so it is dropped.
      for (DWORD& p : m_pixels) p &= 0x00FFFFFF;
      m_width = width;
      m_height = height;
    }
    // The previous object goes back into the memory DC before the bitmap is deleted below.
    SelectObject(memory, previous);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (memory != nullptr) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

bool WindowPicture::SavePng(const CString& path) const {
  if (IsEmpty()) return false;
  CLSID png = {};
  if (!testsupport::FindImageEncoder(L"image/png", &png)) return false;
  // The stored top byte is 0, which PNG would save as fully transparent, so a copy gets alpha
  // 0xFF; the stride m_width * 4 matches the packed rows.
  std::vector<DWORD> opaque(m_pixels);
  for (DWORD& p : opaque) p |= 0xFF000000;
  Gdiplus::Bitmap bitmap(m_width, m_height, m_width * 4, PixelFormat32bppARGB,
                         reinterpret_cast<BYTE*>(opaque.data()));
  return bitmap.Save(path, &png, nullptr) == Gdiplus::Ok;
}

bool WindowPicture::SaveBmp(const CString& path) const {
  if (IsEmpty()) return false;
  const DWORD pixelBytes = DWORD(m_pixels.size() * 4);
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER header = {};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof(file) + sizeof(header);
  file.bfSize = file.bfOffBits + pixelBytes;
  header.biSize = sizeof(header);
  header.biWidth = m_width;
  // A negative height marks rows as top row first, the order of m_pixels, so they are written
  // unchanged.
  header.biHeight = -m_height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(h, &file, sizeof(file), &written, nullptr) && WriteFile(h, &header, sizeof(header), &written, nullptr) &&
            WriteFile(h, m_pixels.data(), pixelBytes, &written, nullptr);
  CloseHandle(h);
  return ok;
}

}  // namespace e2e
