/*
 * Places a native child window over a control inside nested, possibly scrolled, containers.
 * FindNativeChildPlace walks up from the control's parent, moving the rectangle out of each
 * container's content and cutting its visible part to each container's bounds. MoveNativeChild
 * applies that place and cuts the window with a region, skipping calls that match what `last`
 * recorded. PlaceAndShowNativeChild chains both, then shows or hides the window; `last` must
 * persist between calls for that window.
 */
#include "kit/NativeChildPlacement.h"

#include <algorithm>

#include "kit/ControlBase.h"

namespace kit {

NativeChildPlace FindNativeChildPlace(CDuiObject* parent, CRect rc) {
  NativeChildPlace where{rc, rc, nullptr};
  for (CDuiObject* object = parent; object != nullptr;) {
    auto* container = dynamic_cast<CControlBase*>(object);
    // The walk ends at the first ancestor that is not a CControlBase.
    if (container == nullptr) break;
    CPoint shift(0, 0);
    // A shift of (0, 30) moves both rectangles up 30.
    if (container->MapPointToContent(shift)) {
      // From the container's content to its own place, and only its view shows.
      where.place.OffsetRect(-shift.x, -shift.y);
      where.visible.OffsetRect(-shift.x, -shift.y);
      if (!where.visible.IntersectRect(where.visible, container->GetBounds())) {
        where.visible = CRect(where.place.left, where.place.top, where.place.left, where.place.top);
      }
    }
    object = container->GetParent();
  }
  return where;
}

void MoveNativeChild(HWND window, const NativeChildPlace& where, NativeChildPlace& last) {
  if (window == nullptr || !::IsWindow(window)) return;
  // An empty last.place, as before any move, always forces the move.
  if (window == last.window && where.place == last.place && where.visible == last.visible &&
      !last.place.IsRectEmpty()) {
    return;
  }
  last = where;
  last.window = window;
  ::MoveWindow(window, where.place.left, where.place.top, where.place.Width(), where.place.Height(), TRUE);
  // What lies outside the panels' views is cut off, in the window's own coordinates.
  if (where.visible == where.place) {
    ::SetWindowRgn(window, nullptr, TRUE);
    return;
  }
  CRect inside = where.visible;
  // Regions are window-relative: place left 100, visible left 120 gives region left 20.
  inside.OffsetRect(-where.place.left, -where.place.top);
  HRGN region = ::CreateRectRgn(inside.left, inside.top, std::max(inside.left, inside.right),
                                std::max(inside.top, inside.bottom));
  // The window owns the region from here on.
  if (region != nullptr && !::SetWindowRgn(window, region, TRUE)) ::DeleteObject(region);
}

void PlaceAndShowNativeChild(HWND window, CControlBase& control, CRect rc, NativeChildPlace& last, bool wanted) {
  if (window == nullptr || !::IsWindow(window)) return;
  const NativeChildPlace where = FindNativeChildPlace(control.GetParent(), rc);
  MoveNativeChild(window, where, last);
  const bool show = wanted && control.IsVisibleInTree() && !where.visible.IsRectEmpty();
  const bool shown = (::GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
  // ShowWindow is called only when the visibility actually changes.
  if (show != shown) ::ShowWindow(window, show ? SW_SHOWNA : SW_HIDE);
}

}  // namespace kit
