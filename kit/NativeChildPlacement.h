// Where a native child window that stands for a control goes in the host window.
//
// The children of a scrolling panel live in its content coordinates, so a control's
// rectangle is moved out of every scrolled panel on the way up and cut to what each of
// those panels shows. Controls that keep a native window over themselves (the edit box
// while editing, the native window host, windowed ActiveX objects) all place it this way.
//
// UI thread only.
#pragma once

#include <windows.h>

#include "platform/Geometry.h"

class CControlBase;
class CDuiObject;

namespace kit {

struct NativeChildPlace {
  CRect place;    // the whole window, client coordinates of the host window
  CRect visible;  // the part the panels show, same coordinates; empty when none shows
  HWND window = nullptr;  // the window placed, in what MoveNativeChild remembers
};

// `rc` is in the coordinates of the children of `parent` (the control's own bounds, or a
// part of them).
NativeChildPlace FindNativeChildPlace(CDuiObject* parent, CRect rc);

// Moves the window to `where.place` and cuts it to `where.visible` with a window region;
// nothing when `last` (what was done before, updated here) is already there.
void MoveNativeChild(HWND window, const NativeChildPlace& where, NativeChildPlace& last);

// Places the window and shows it only while the control and every container above it are
// shown and some of it is in view; `wanted` FALSE keeps it hidden whatever the rest says.
// Showing never activates the window.
void PlaceAndShowNativeChild(HWND window, CControlBase& control, CRect rc, NativeChildPlace& last, bool wanted = true);

}  // namespace kit
