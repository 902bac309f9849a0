// What both baseline windows share: the window that shows a prepared picture.
#pragma once

#include <windows.h>

namespace bench {

// "<width> <height>" from the command line, and the rest of it in *rest (may be NULL).
bool ReadBaselineSize(int& width, int& height, wchar_t* rest, size_t restChars);

// A 32-bit top-down DIB section of that size; its pixels in *pixels.
HBITMAP MakeSurface(int width, int height, DWORD** pixels);

// Shows a popup window of the picture's size in the middle of the screen, painted by one
// copy of the picture (selected into pictureDc) per WM_PAINT, until WM_CLOSE ends it.
// The exit code of the program.
int ShowPicture(HINSTANCE instance, HDC pictureDc, int width, int height);

}  // namespace bench
