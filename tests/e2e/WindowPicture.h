// What a window shows on the screen, read back as 32-bit pixels.
//
// The pixels are copied from the screen, not asked of the window (the kit's windows draw
// only in answer to WM_PAINT, never to WM_PRINT), so the window must be visible and on top
// where it is read.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/CString.h"

namespace e2e {

class WindowPicture {
  int m_width = 0;
  int m_height = 0;
  std::vector<DWORD> m_pixels;  // 0x00RRGGBB, top row first

 public:
  // Attributes
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  bool IsEmpty() const { return m_pixels.empty(); }
  // The colour at a point of the picture as a COLORREF; CLR_INVALID outside it.
  COLORREF GetPixel(int x, int y) const;

  // Operations
  // Reads the window's whole rectangle from the screen.
  bool CaptureWindow(HWND window);
  // A PNG through GDI+ (started by the caller); FALSE when it cannot be written.
  bool SavePng(const CString& path) const;
  bool SaveBmp(const CString& path) const;
};

// Every pixel of the window's picture on the screen, top row first; empty when it cannot
// be read.
std::vector<COLORREF> ScreenPixelsOf(HWND window);

}  // namespace e2e
