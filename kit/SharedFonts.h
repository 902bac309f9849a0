// GDI+ fonts shared by everything that draws text in the same face, pixel size and style.
// Making a font looks its face up among the installed faces, which costs more than drawing
// a short text, and a control used to make its font again at every repaint.
//
// The shared fonts live while the kit runs GDI+: DuiSystem frees them before it shuts GDI+
// down. Without a kit running GDI+ (code that started GDI+ itself) every caller gets a font
// of its own, as before.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <memory>

#include "platform/CString.h"

namespace kit {

// The font of face, size (pixels) and style (Gdiplus::FontStyle bits): the shared one, or
// one made into own when fonts are not shared now. Never NULL; a face that does not exist
// gives a font whose status is not Ok, as GDI+ makes it.
Gdiplus::Font* ObtainFont(const CString& face, int size, int style, std::unique_ptr<Gdiplus::Font>& own);

// Frees every shared font; fonts handed out before must not be used any more.
void ReleaseSharedFonts();

// How many shared fonts exist (for tests).
size_t GetSharedFontCount();

}  // namespace kit
