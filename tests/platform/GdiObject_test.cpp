/*
 * Checks the GDI object wrappers for bitmaps, pens, brushes, fonts and regions by watching the
 * live handle counters: each owned handle adds one, re-creating, moving or attaching replaces
 * rather than stacks, borrowed handles are never freed, and detached ones outlive their wrapper.
 */
#include "platform/GdiObject.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/DeviceContext.h"

namespace {

using platform::GdiHandleKind;
using platform::LiveGdiHandleCount;

// Live counts of every kind, to compare before and after some drawing.
struct HandleCounts {
  // One slot per kind, indexed by the enum value, with Count as the number of kinds.
  long counts[static_cast<int>(GdiHandleKind::Count)];
  // Takes a snapshot of every counter at construction, so two instances compare the state at two
  // moments.
  HandleCounts() {
    for (int i = 0; i < static_cast<int>(GdiHandleKind::Count); ++i) {
      counts[i] = LiveGdiHandleCount(static_cast<GdiHandleKind>(i));
    }
  }
  bool operator==(const HandleCounts& o) const {
    for (int i = 0; i < static_cast<int>(GdiHandleKind::Count); ++i) {
      if (counts[i] != o.counts[i]) return false;
    }
    return true;
  }
};

bool IsLiveObject(HGDIOBJ handle) { return GetObjectType(handle) != 0; }

TEST(GdiObject, CountersFollowOwnedHandlesOfEachKind) {
  const long bitmaps = LiveGdiHandleCount(GdiHandleKind::Bitmap);
  const long pens = LiveGdiHandleCount(GdiHandleKind::Pen);
  const long brushes = LiveGdiHandleCount(GdiHandleKind::Brush);
  const long fonts = LiveGdiHandleCount(GdiHandleKind::Font);
  const long regions = LiveGdiHandleCount(GdiHandleKind::Region);
  const HandleCounts before;
  // Repeating three times shows the counters return to their start each time the wrappers go out
  // of scope at the end of an iteration.
  for (int cycle = 0; cycle < 3; ++cycle) {
    CBitmap bitmap;
    CPen pen;
    CBrush brush;
    CFont font;
    CRgn region;
    ASSERT_TRUE(bitmap.CreateBitmap(4, 4, 1, 32, nullptr));
    ASSERT_TRUE(pen.CreatePen(PS_SOLID, 1, RGB(1, 2, 3)));
    ASSERT_TRUE(brush.CreateSolidBrush(RGB(1, 2, 3)));
    LOGFONTW lf = {};
    lf.lfHeight = -12;
    wcscpy(lf.lfFaceName, L"Tahoma");
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    ASSERT_TRUE(region.CreateRectRgn(0, 0, 5, 5));
    EXPECT_EQ(bitmaps + 1, LiveGdiHandleCount(GdiHandleKind::Bitmap));
    EXPECT_EQ(pens + 1, LiveGdiHandleCount(GdiHandleKind::Pen));
    EXPECT_EQ(brushes + 1, LiveGdiHandleCount(GdiHandleKind::Brush));
    EXPECT_EQ(fonts + 1, LiveGdiHandleCount(GdiHandleKind::Font));
    EXPECT_EQ(regions + 1, LiveGdiHandleCount(GdiHandleKind::Region));
    // Creating again frees the first object rather than stacking a second.
    ASSERT_TRUE(bitmap.CreateBitmap(2, 2, 1, 32, nullptr));
    EXPECT_EQ(bitmaps + 1, LiveGdiHandleCount(GdiHandleKind::Bitmap));
  }
  // Every kind, not only the five created here, must be back where it started.
  EXPECT_TRUE(before == HandleCounts());
}

TEST(GdiObject, OwnedBorrowedAndDetachedHandles) {
  const long start = LiveGdiHandleCount(GdiHandleKind::Brush);
  HBRUSH raw = CreateSolidBrush(RGB(9, 9, 9));
  HBRUSH owned = CreateSolidBrush(RGB(8, 8, 8));
  {
    CBrush borrowed;
    borrowed.AttachBorrowed(raw);
    EXPECT_FALSE(borrowed.IsOwned());
    // A borrowed handle is not counted; the owned one attached to holder is.
    EXPECT_EQ(start, LiveGdiHandleCount(GdiHandleKind::Brush));
    CBrush holder;
    ASSERT_TRUE(holder.Attach(owned));
    EXPECT_TRUE(holder.IsOwned());
    EXPECT_EQ(start + 1, LiveGdiHandleCount(GdiHandleKind::Brush));
  }
  EXPECT_TRUE(IsLiveObject(raw)) << "a borrowed handle is never freed";
  EXPECT_FALSE(IsLiveObject(owned)) << "an owned handle is freed with its wrapper";

  CBrush brush;
  ASSERT_TRUE(brush.CreateSolidBrush(RGB(1, 1, 1)));
  HGDIOBJ detached = brush.Detach();
  EXPECT_EQ(nullptr, brush.GetSafeHandle());
  // Detach gives up ownership: the count drops back to start, but the brush stays alive for
  // whoever takes it.
  EXPECT_EQ(start, LiveGdiHandleCount(GdiHandleKind::Brush));
  EXPECT_TRUE(IsLiveObject(detached));

  // Attaching over an owned handle frees it; over a borrowed one lets it be.
  ASSERT_TRUE(brush.Attach(detached));
  CBrush replaced;
  replaced.AttachBorrowed(raw);
  // replaced first borrows raw; attaching the owned handle over it drops raw without deleting it.
  ASSERT_TRUE(replaced.Attach(brush.Detach()));
  EXPECT_TRUE(IsLiveObject(raw));
  // Creating over the owned handle frees it, so the detached brush is dead afterwards.
  ASSERT_TRUE(replaced.CreateSolidBrush(RGB(2, 2, 2)));
  EXPECT_FALSE(IsLiveObject(detached));
  EXPECT_FALSE(brush.Attach(nullptr));
  replaced.DeleteObject();
  EXPECT_EQ(start, LiveGdiHandleCount(GdiHandleKind::Brush));
  // raw was only ever borrowed, so the test frees it with the plain API.
  DeleteObject(raw);
}

TEST(GdiObject, MoveHandsOverOwnership) {
  const long start = LiveGdiHandleCount(GdiHandleKind::Bitmap);
  CBitmap first;
  ASSERT_TRUE(first.CreateBitmap(3, 2, 1, 32, nullptr));
  HGDIOBJ handle = first.GetSafeHandle();
  CBitmap second(std::move(first));
  EXPECT_EQ(nullptr, first.GetSafeHandle());
  EXPECT_EQ(handle, second.GetSafeHandle());
  EXPECT_EQ(CSize(3, 2), second.GetSize());
  CBitmap third;
  ASSERT_TRUE(third.CreateBitmap(1, 1, 1, 32, nullptr));
  // Move assignment frees third's own 1 x 1 bitmap before taking the handle, so only one bitmap
  // stays counted.
  third = std::move(second);
  EXPECT_EQ(handle, third.GetSafeHandle());
  EXPECT_EQ(start + 1, LiveGdiHandleCount(GdiHandleKind::Bitmap));
  third.DeleteObject();
  EXPECT_FALSE(IsLiveObject(handle));
  EXPECT_EQ(start, LiveGdiHandleCount(GdiHandleKind::Bitmap));
}

TEST(GdiObject, RegionOperations) {
  CRgn a, b;
  ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
  ASSERT_TRUE(b.CreateRectRgn(5, 5, 20, 20));
  // Two overlapping squares do not form a rectangle, so the union is complex; 15,2 is inside b's
  // columns but above its top edge at 5, and right of a.
  EXPECT_EQ(COMPLEXREGION, a.CombineRgn(&a, &b, RGN_OR));
  EXPECT_TRUE(a.PtInRegion(15, 15));
  EXPECT_FALSE(a.PtInRegion(15, 2));
  CRect box;
  a.GetRgnBox(&box);
  EXPECT_EQ(CRect(0, 0, 20, 20), box);
  CRgn empty;
  EXPECT_FALSE(empty.PtInRegion(0, 0));
  // With no handle in the destination, CombineRgn reports ERROR even though both sources are
  // valid.
  EXPECT_EQ(ERROR, empty.CombineRgn(&a, &b, RGN_AND));
}

}  // namespace
