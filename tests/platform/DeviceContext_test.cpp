/*
 * Checks that the device-context wrappers own, borrow, hand over and free their handles, using the
 * live GDI handle counters and GetObjectType to see when a handle is really gone, and that
 * selecting and filling leave the DC as they found it.
 */
#include "platform/DeviceContext.h"

#include <gtest/gtest.h>

namespace {

using platform::GdiHandleKind;
using platform::LiveGdiHandleCount;

TEST(DeviceContext, MemoryDcOwnsAColourBitmapAndFreesBoth) {
  const long dcs = LiveGdiHandleCount(GdiHandleKind::Dc);
  const long bitmaps = LiveGdiHandleCount(GdiHandleKind::Bitmap);
  HDC hdc = nullptr;
  {
    // Without a reference the bitmap must still match the screen, not the one-bit
    // bitmap a fresh memory DC starts with.
    CMemoryDC dc(nullptr, 8, 6);
    hdc = dc.GetSafeHdc();
    ASSERT_NE(nullptr, hdc);
    EXPECT_EQ(dcs + 1, LiveGdiHandleCount(GdiHandleKind::Dc));
    EXPECT_EQ(bitmaps + 1, LiveGdiHandleCount(GdiHandleKind::Bitmap));
    BITMAP info = {};
    ASSERT_TRUE(dc.GetBitmap().GetBitmap(&info));
    EXPECT_EQ(8, info.bmWidth);
    EXPECT_EQ(6, info.bmHeight);
    // More than one bit per pixel shows the bitmap follows the screen format rather than the
    // monochrome default.
    EXPECT_GT(info.bmBitsPixel, 1);
    EXPECT_EQ(dc.GetBitmap().GetSafeHandle(), GetCurrentObject(hdc, OBJ_BITMAP));

    CMemoryDC compatible(&dc, 3, 3);
    compatible.FillSolidRect(0, 0, 3, 3, RGB(10, 200, 30));
    EXPECT_EQ(RGB(10, 200, 30), compatible.GetPixel(1, 1));
  }
  // Leaving the scope deletes both DCs and the bitmaps: GetObjectType returns 0 for a dead handle
  // and both counters drop back.
  EXPECT_EQ(0u, GetObjectType(hdc));
  EXPECT_EQ(dcs, LiveGdiHandleCount(GdiHandleKind::Dc));
  EXPECT_EQ(bitmaps, LiveGdiHandleCount(GdiHandleKind::Bitmap));
}

TEST(DeviceContext, BorrowedDcSurvivesItsWrapperAndAttachedOneDoesNot) {
  const long dcs = LiveGdiHandleCount(GdiHandleKind::Dc);
  HDC raw = CreateCompatibleDC(nullptr);
  {
    CDC borrowed = CDC::Borrow(raw);
    EXPECT_FALSE(borrowed.IsOwned());
    EXPECT_EQ(raw, HDC(borrowed));
    // Borrowing adds nothing to the count, and leaving the scope does not delete the DC, which is
    // still a memory DC below.
    EXPECT_EQ(dcs, LiveGdiHandleCount(GdiHandleKind::Dc));
  }
  EXPECT_EQ(static_cast<DWORD>(OBJ_MEMDC), GetObjectType(raw));
  {
    CDC owner;
    ASSERT_TRUE(owner.Attach(raw));
    EXPECT_EQ(dcs + 1, LiveGdiHandleCount(GdiHandleKind::Dc));
    CDC moved(std::move(owner));
    EXPECT_EQ(nullptr, owner.GetSafeHdc());
    // Moving transfers the single owned handle, so the count stays one above start and only the
    // moved-to wrapper deletes it at scope exit.
    EXPECT_EQ(dcs + 1, LiveGdiHandleCount(GdiHandleKind::Dc));
  }
  EXPECT_EQ(0u, GetObjectType(raw));
  EXPECT_EQ(dcs, LiveGdiHandleCount(GdiHandleKind::Dc));
}

TEST(DeviceContext, ScopedSelectPutsBackWhatItDisplaced) {
  CMemoryDC dc(nullptr, 4, 4);
  HGDIOBJ originalPen = GetCurrentObject(dc, OBJ_PEN);
  CPen pen;
  ASSERT_TRUE(pen.CreatePen(PS_SOLID, 3, RGB(255, 0, 0)));
  {
    CScopedSelect select(dc, pen);
    EXPECT_TRUE(select.IsSelected());
    EXPECT_EQ(originalPen, select.GetPrevious());
    EXPECT_EQ(pen.GetSafeHandle(), GetCurrentObject(dc, OBJ_PEN));
  }
  // Destroying the selector puts the displaced original pen back.
  EXPECT_EQ(originalPen, GetCurrentObject(dc, OBJ_PEN));
  // Nothing to select: nothing happens at either end.
  CPen none;
  {
    CScopedSelect select(dc, none);
    EXPECT_FALSE(select.IsSelected());
  }
  EXPECT_EQ(originalPen, GetCurrentObject(dc, OBJ_PEN));
}

TEST(DeviceContext, FillSolidRectLeavesTheBackgroundColour) {
  CMemoryDC dc(nullptr, 5, 5);
  dc.SetBkColor(RGB(1, 2, 3));
  CRect rect(1, 1, 4, 4);
  dc.FillSolidRect(&rect, RGB(200, 100, 50));
  EXPECT_EQ(RGB(1, 2, 3), GetBkColor(dc));
  // The rectangle 1,1 to 4,4 fills pixels 1 to 3 on each axis, so 2,2 and 3,3 take the fill
  // colour.
  EXPECT_EQ(RGB(200, 100, 50), dc.GetPixel(2, 2));
  EXPECT_EQ(RGB(200, 100, 50), dc.GetPixel(3, 3));
  EXPECT_NE(RGB(200, 100, 50), dc.GetPixel(4, 4));  // right and bottom edges excluded
}

}  // namespace
