// Point, size and rectangle values over the Win32 structures, so they pass straight to
// the API wherever a POINT, SIZE or RECT is expected.
#pragma once

#include <windows.h>

#include <utility>

// CSize adds only constructors and comparisons to SIZE, so a CSize passes wherever a SIZE is
// expected.
class CSize : public SIZE {
 public:
  CSize() { cx = cy = 0; }
  CSize(int width, int height) { cx = width, cy = height; }
  // Implicit, so a SIZE returned by the API converts to CSize wherever a CSize is expected.
  CSize(SIZE s) { cx = s.cx, cy = s.cy; }  // NOLINT
  bool operator==(const SIZE& o) const { return cx == o.cx && cy == o.cy; }
  bool operator!=(const SIZE& o) const { return !(*this == o); }
};

class CPoint : public POINT {
 public:
  CPoint() { x = y = 0; }
  CPoint(int px, int py) { x = px, y = py; }
  CPoint(POINT p) { x = p.x, y = p.y; }  // NOLINT
  // The low and high words of a mouse message's lParam, sign-extended.
  explicit CPoint(LPARAM lParam) {
    // The cast to short restores negative coordinates, such as positions left of or above the
    // origin: a low word of 0xFFFF yields x == -1 rather than 65535.
    x = static_cast<short>(LOWORD(lParam));
    y = static_cast<short>(HIWORD(lParam));
  }
  void Offset(int dx, int dy) { x += dx, y += dy; }
  bool operator==(const POINT& o) const { return x == o.x && y == o.y; }
  bool operator!=(const POINT& o) const { return !(*this == o); }
  CPoint operator+(const SIZE& s) const { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(const SIZE& s) const { return CPoint(x - s.cx, y - s.cy); }
  // Point minus point is a size: (7, 3) - (2, 1) gives (5, 2).
  CSize operator-(const POINT& p) const { return CSize(x - p.x, y - p.y); }
};

class CRect : public RECT {
 public:
  CRect() { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
  CRect(const RECT& r) { left = r.left, top = r.top, right = r.right, bottom = r.bottom; }  // NOLINT
  CRect(POINT topLeft, SIZE size) {
    // Right and bottom are computed from the left and top just set: point (2, 3) with size (4, 5)
    // gives (2, 3, 6, 8).
    left = topLeft.x, top = topLeft.y, right = left + size.cx, bottom = top + size.cy;
  }

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  // Integer division truncates toward zero: a rectangle from -5 to 0 has center x -2, and one from
  // 0 to 5 has center x 2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  // Empty: no area (width or height zero or negative).
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  // Null is stricter than empty: (5, 5, 5, 5) is empty but not null.
  bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // Right and bottom are exclusive: (0, 0, 10, 10) holds (9, 9) but not (10, 0).
  bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

  void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
  void SetRectEmpty() { left = top = right = bottom = 0; }
  void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
  void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
  // Right moves first, by the distance from the old left, so the width is kept: left 10 and right
  // 30 with MoveToX(5) give 5 and 25.
  void MoveToX(int x) { right += x - left, left = x; }
  void MoveToY(int y) { bottom += y - top, top = y; }
  void MoveToXY(int x, int y) { MoveToX(x), MoveToY(y); }
  // Each side moves outward, so the width grows by 2 * dx: (0, 0, 10, 10) inflated by 2, 1 becomes
  // (-2, -1, 12, 11).
  void InflateRect(int dx, int dy) { left -= dx, right += dx, top -= dy, bottom += dy; }
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  // Each margin moves only its own edge inward, unlike the symmetric form above.
  void DeflateRect(int l, int t, int r, int b) { left += l, top += t, right -= r, bottom -= b; }
  // Swaps flipped edges so that Width and Height are no longer negative.
  void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  // Both return whether the result has an area, like the API they call.
  bool IntersectRect(const RECT& a, const RECT& b) { return ::IntersectRect(this, &a, &b) != FALSE; }
  bool UnionRect(const RECT& a, const RECT& b) { return ::UnionRect(this, &a, &b) != FALSE; }

  bool operator==(const RECT& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const RECT& o) const { return !(*this == o); }
  // Lets a CRect go straight to API parameters that take a RECT pointer.
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
};
