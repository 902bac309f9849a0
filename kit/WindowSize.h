// The sizes a skin may give a window of the kit. A dialog may be up to four times the
// screens (it can be dragged to show each part) but must be large enough to see and to
// close; a popup cannot be moved, so anything of it beyond the screens is never seen (it
// may be empty one way: a drop-down list without choices is a line, but a window of no
// width and no height shows nothing). A size outside its range is described for the log
// and replaced by one that shows.
#pragma once

#include <windows.h>

#include "platform/CString.h"
#include "platform/Geometry.h"

namespace kit {

// Window coordinates are 16-bit: no window side beyond this can be shown or moved.
constexpr int kLargestWindowSide = 32767;
// A dialog side below this cannot hold its title-bar buttons: the window could be
// neither seen nor closed.
constexpr int kSmallestDialogSide = 32;
// A side below its range is given this many pixels instead (at most the screen's).
constexpr int kSmallestShownSide = 100;

// The accepted sides of one axis and the sides given instead.
struct SideRange {
  int smallest;
  int largest;
  int shownWhenSmall;
  int shownWhenLarge;
};

struct SizeRange {
  SideRange across;
  SideRange down;
};

// From the screens as they are now.
SizeRange DialogSizeRange();
SizeRange PopupSizeRange();

// TRUE when size is within range and not 0 x 0. Otherwise size becomes the size to show
// and problem says what was wrong, as "its width 1 is outside 32..5120 and its height ...".
BOOL FitWindowSize(CSize& size, const SizeRange& range, CString& problem);

// The virtual screen: every monitor together.
CRect VirtualScreenRect();

}  // namespace kit
