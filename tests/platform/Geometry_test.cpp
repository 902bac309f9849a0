/*
 * Checks the rectangle and point value types: size, containment with exclusive right and bottom
 * edges, offset, intersection, union, normalisation, and building a point from message parameters.
 */
#include "platform/Geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(Geometry, RectArithmetic) {
  CRect r(10, 20, 110, 70);
  EXPECT_EQ(100, r.Width());
  EXPECT_EQ(50, r.Height());
  EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
  EXPECT_FALSE(r.PtInRect(CPoint(110, 20)));  // right and bottom edges are outside
  r.OffsetRect(-10, -20);
  EXPECT_EQ(CRect(0, 0, 100, 50), r);
  CRect i;
  EXPECT_FALSE(i.IntersectRect(r, CRect(200, 0, 300, 10)));
  EXPECT_TRUE(i.IsRectEmpty());
  CRect u;
  u.UnionRect(r, CRect(90, 40, 120, 60));
  EXPECT_EQ(CRect(0, 0, 120, 60), u);
  CRect n(5, 5, 1, 1);
  EXPECT_TRUE(n.IsRectEmpty());
  n.NormalizeRect();
  EXPECT_EQ(CRect(1, 1, 5, 5), n);
}

TEST(Geometry, PointFromMessageIsSignExtended) {
  // The low word must be read as the signed value -5 rather than 65531.
  CPoint p(static_cast<LPARAM>(MAKELONG(-5, 300)));
  EXPECT_EQ(-5, p.x);
  EXPECT_EQ(300, p.y);
}

}  // namespace
