#include "kit/WindowSize.h"

#include <algorithm>

namespace kit {

namespace {

// The extent of the screens on one axis: the virtual screen, else the primary one, else
// nothing known (then only the coordinate limit holds).
int ScreenExtent(int virtualScreenMetric, int screenMetric) {
  int screen = GetSystemMetrics(virtualScreenMetric);
  if (screen <= 0) screen = GetSystemMetrics(screenMetric);
  return screen > 0 ? std::min(kLargestWindowSide, screen) : kLargestWindowSide;
}

SideRange DialogSide(int screen) {
  return {kSmallestDialogSide, std::min(kLargestWindowSide, 4 * screen), std::min(kSmallestShownSide, screen),
          screen};
}

// A popup may be empty one way (a drop-down list without choices is the line it opens on,
// of no height); only a negative side, or no side at all, is impossible.
SideRange PopupSide(int screen) { return {0, screen, std::min(kSmallestShownSide, screen), screen}; }

}  // namespace

SizeRange DialogSizeRange() {
  return {DialogSide(ScreenExtent(SM_CXVIRTUALSCREEN, SM_CXSCREEN)),
          DialogSide(ScreenExtent(SM_CYVIRTUALSCREEN, SM_CYSCREEN))};
}

SizeRange PopupSizeRange() {
  return {PopupSide(ScreenExtent(SM_CXVIRTUALSCREEN, SM_CXSCREEN)),
          PopupSide(ScreenExtent(SM_CYVIRTUALSCREEN, SM_CYSCREEN))};
}

BOOL FitWindowSize(CSize& size, const SizeRange& range, CString& problem) {
  problem.Empty();
  auto check = [&problem](LPCWSTR what, LONG& side, const SideRange& limit) {
    if (side >= limit.smallest && side <= limit.largest) return;
    if (!problem.IsEmpty()) problem += L" and ";
    problem.AppendFormat(L"its %s %d is outside %d..%d", what, int(side), limit.smallest, limit.largest);
    side = side < limit.smallest ? limit.shownWhenSmall : limit.shownWhenLarge;
  };
  check(L"width", size.cx, range.across);
  check(L"height", size.cy, range.down);
  // Either side of a popup may be 0 (a line), not both: that window shows nothing at all.
  if (problem.IsEmpty() && size.cx == 0 && size.cy == 0) {
    problem = L"its width 0 and its height 0 leave nothing to see";
    size = CSize(range.across.shownWhenSmall, range.down.shownWhenSmall);
  }
  return problem.IsEmpty() ? TRUE : FALSE;
}

CRect VirtualScreenRect() {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int width = ScreenExtent(SM_CXVIRTUALSCREEN, SM_CXSCREEN);
  const int height = ScreenExtent(SM_CYVIRTUALSCREEN, SM_CYSCREEN);
  return CRect(left, top, left + width, top + height);
}

}  // namespace kit
