/*
 * Checks how a control draws into a 400x300 white memory canvas through its cached image.
 * SwatchControl's draws and paints counters tell a repaint apart from a copy out of the cache, and
 * the expected cache sizes follow the control's bounds and frame count. NamedControl logs its
 * label whenever it is drawn, which shows the order of a tree walk and which controls it skips for
 * an update rectangle. The fixture counts live GDI bitmaps and DCs before each test and compares
 * them afterwards, so every test also checks that caches are released. Every control hangs under a
 * RecordingParent that covers the canvas.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestControls.h"
#include "platform/DeviceContext.h"
#include "platform/GdiObject.h"

namespace {

using kittest::RecordingParent;
using kittest::SwatchControl;
using platform::GdiHandleKind;
using platform::LiveGdiHandleCount;

const CRect kEverything(0, 0, 400, 300);

class ControlDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counts are taken before the canvas exists, so the baseline excludes the canvas's own
    // bitmap and DC.
    m_bitmaps = LiveGdiHandleCount(GdiHandleKind::Bitmap);
    m_dcs = LiveGdiHandleCount(GdiHandleKind::Dc);
    m_canvas = std::make_unique<CMemoryDC>(nullptr, 400, 300);
    m_canvas->FillSolidRect(&kEverything, RGB(255, 255, 255));
  }
  void TearDown() override {
    // The canvas must go first; otherwise its own bitmap and DC would show up as leaks in the
    // comparison below.
    m_canvas.reset();
    EXPECT_EQ(m_bitmaps, LiveGdiHandleCount(GdiHandleKind::Bitmap)) << "a cache bitmap was left behind";
    EXPECT_EQ(m_dcs, LiveGdiHandleCount(GdiHandleKind::Dc)) << "a cache DC was left behind";
  }
  CDC* Canvas() { return m_canvas.get(); }
  COLORREF At(int x, int y) { return m_canvas->GetPixel(x, y); }

  RecordingParent m_parent{kEverything};

 private:
  long m_bitmaps = 0;
  long m_dcs = 0;
  std::unique_ptr<CMemoryDC> m_canvas;
};

// Builds a swatch with no host window, sized to rc. The caller owns it until it is appended to a
// parent control. The defaults give one red frame.
SwatchControl* Swatch(CDuiObject* parent, const CRect& rc, COLORREF color = RGB(200, 30, 30), int frames = 1) {
  auto* control = new SwatchControl(nullptr, parent, color, frames);
  control->ApplyBounds(rc);
  return control;
}

// Bounds (10,10)-(30,20) give a 20x10 cache. Right and bottom are exclusive, so (29,19) is painted
// and (30,20) stays white. The second DrawTree counts as a draw but not a paint, because the image
// is still current.
TEST_F(ControlDrawing, LookIsRepaintedOnlyAfterItsFlagWasCleared) {
  std::unique_ptr<SwatchControl> control(Swatch(&m_parent, CRect(10, 10, 30, 20)));
  control->DrawTree(Canvas(), kEverything);
  control->DrawTree(Canvas(), kEverything);
  EXPECT_EQ(2, control->draws);
  EXPECT_EQ(1, control->paints);
  EXPECT_TRUE(control->IsImageCurrent());
  EXPECT_EQ(CSize(20, 10), control->GetImageCacheSize());
  EXPECT_EQ(RGB(200, 30, 30), At(10, 10));
  EXPECT_EQ(RGB(200, 30, 30), At(29, 19));
  EXPECT_EQ(RGB(255, 255, 255), At(30, 20));

  // The canvas is wiped: an unchanged control still shows, copied from its cache.
  Canvas()->FillSolidRect(&kEverything, RGB(255, 255, 255));
  // Only the cache copy runs here: paints stays at 1, yet the pixel comes back red.
  control->DrawTree(Canvas(), kEverything);
  EXPECT_EQ(1, control->paints);
  EXPECT_EQ(RGB(200, 30, 30), At(15, 15));

  // Clearing the flag is what forces the next DrawTree to repaint the look.
  control->SetImageCurrent(FALSE);
  control->DrawTree(Canvas(), kEverything);
  EXPECT_EQ(2, control->paints);

  // A new size makes a new cache of that size.
  control->ApplyBounds(CRect(10, 10, 50, 15));
  // The flag is cleared as well as the bounds changed, and the repaint makes a 40x5 cache from
  // (10,10)-(50,15).
  control->SetImageCurrent(FALSE);
  control->DrawTree(Canvas(), kEverything);
  EXPECT_EQ(3, control->paints);
  EXPECT_EQ(CSize(40, 5), control->GetImageCacheSize());
}

TEST_F(ControlDrawing, ControlsWithoutAreaNeverGetACache) {
  // The three rectangles have zero width, zero height, and inverted corners, so each one has no
  // area.
  for (const CRect& rc : {CRect(10, 10, 10, 30), CRect(10, 10, 30, 10), CRect(30, 30, 10, 10)}) {
    std::unique_ptr<SwatchControl> control(Swatch(&m_parent, rc));
    control->DrawTree(Canvas(), kEverything);
    control->DrawContent(Canvas(), kEverything);  // even when asked directly
    EXPECT_EQ(0, control->paints);
    EXPECT_EQ(nullptr, control->GetImageCacheDC());
  }
  // A control that shrinks to nothing keeps no image of its old size on screen.
  std::unique_ptr<SwatchControl> control(Swatch(&m_parent, CRect(0, 0, 10, 10)));
  control->DrawTree(Canvas(), kEverything);
  // After a real paint at 10x10, the control is shrunk to zero width and marked stale. DrawContent
  // must then paint nothing, so paints stays at the 1 from the first draw.
  control->ApplyBounds(CRect(0, 0, 0, 10));
  control->SetImageCurrent(FALSE);
  control->DrawContent(Canvas(), kEverything);
  EXPECT_EQ(1, control->paints);
}

TEST_F(ControlDrawing, FramesSideBySideAndOutOfRangeFrameNumbers) {
  // Three 10x10 frames sit side by side in a 30x10 cache. The expected colours show frame 2 as red
  // 102 and frame 0 as red 100.
  std::unique_ptr<SwatchControl> control(Swatch(&m_parent, CRect(0, 0, 10, 10), RGB(100, 0, 0), 3));
  control->frame = 2;
  control->DrawTree(Canvas(), kEverything);
  EXPECT_EQ(CSize(30, 10), control->GetImageCacheSize());
  EXPECT_EQ(RGB(102, 0, 0), At(5, 5));
  control->frame = 7;  // held at the last frame
  control->DrawTree(Canvas(), kEverything);
  EXPECT_EQ(RGB(102, 0, 0), At(5, 5));
  // A negative frame number falls back to the first frame.
  control->frame = -1;
  control->DrawTree(Canvas(), kEverything);
  EXPECT_EQ(RGB(100, 0, 0), At(5, 5));

  // A frame count of zero or below is treated as one frame, giving a cache of just the bounds,
  // 10x10.
  for (int frames : {0, -4}) {
    std::unique_ptr<SwatchControl> odd(Swatch(&m_parent, CRect(0, 0, 10, 10), RGB(0, 100, 0), frames));
    odd->DrawTree(Canvas(), kEverything);
    EXPECT_EQ(CSize(10, 10), odd->GetImageCacheSize()) << frames << " frames count as one";
    EXPECT_EQ(RGB(0, 100, 0), At(5, 5));
  }
}

TEST_F(ControlDrawing, CacheHoldsTheBackgroundUnderTheControl) {
  // A look that paints only its left half leaves the background in the right half.
  struct HalfPainted : SwatchControl {
    using SwatchControl::SwatchControl;
    void DrawContent(CDC* pDC, CRect) override {
      // The fill runs only when BeginImageRefresh returns true, and it covers the left 10 of the
      // 20 pixels. PresentImageFrame runs on every draw.
      if (BeginImageRefresh(pDC)) GetImageCacheDC()->FillSolidRect(0, 0, m_bounds.Width() / 2, m_bounds.Height(), RGB(0, 0, 200));
      PresentImageFrame(pDC);
    }
  } control(nullptr, &m_parent);
  control.ApplyBounds(CRect(100, 100, 120, 110));
  // Green is put under the right half before the first draw. After the canvas is wiped, the second
  // draw can only show green there if the cache captured the background.
  Canvas()->FillSolidRect(110, 100, 10, 10, RGB(0, 150, 0));
  control.DrawTree(Canvas(), kEverything);
  Canvas()->FillSolidRect(&kEverything, RGB(255, 255, 255));
  control.DrawTree(Canvas(), kEverything);
  EXPECT_EQ(RGB(0, 0, 200), At(105, 105));
  EXPECT_EQ(RGB(0, 150, 0), At(115, 105));
}

// Draws note their name in a shared list when drawn.
class NamedControl : public CControlBase {
 public:
  NamedControl(CDuiObject* parent, const char* name, CRect rc, std::vector<std::string>* log)
      : CControlBase(nullptr, parent, 0, rc, TRUE, FALSE, TRUE), m_label(name), m_log(log) {}
  void DrawContent(CDC*, CRect) override { m_log->push_back(m_label); }

 private:
  std::string m_label;
  std::vector<std::string>* m_log;
};

// Traced: with the full update, root's content comes first, then its decoration, then each child
// depth-first. hidden and everything under it are skipped. left.outside is drawn even though it
// lies outside left, because both left and left.outside meet the update.
TEST_F(ControlDrawing, TreeDrawsContentThenDecorationsThenChildrenWhereTheyMeetTheUpdate) {
  std::vector<std::string> log;
  NamedControl root(&m_parent, "root", CRect(0, 0, 200, 200), &log);
  auto add = [&](CControlBase* parent, const char* name, CRect rc) {
    auto* control = new NamedControl(parent, name, rc, &log);
    parent->AppendChild(control);
    return control;
  };
  CControlBase* left = add(&root, "left", CRect(0, 0, 100, 100));
  add(left, "left.inner", CRect(10, 10, 20, 20));
  add(left, "left.outside", CRect(150, 150, 160, 160));
  CControlBase* right = add(&root, "right", CRect(100, 0, 200, 100));
  add(right, "right.inner", CRect(110, 10, 120, 20));
  CControlBase* hidden = add(&root, "hidden", CRect(0, 0, 200, 200));
  hidden->SetVisibleFlag(FALSE);
  add(hidden, "hidden.inner", CRect(0, 0, 200, 200));
  root.AppendDecoration(new NamedControl(&root, "decoration", CRect(0, 0, 200, 200), &log));

  root.DrawTree(Canvas(), CRect(0, 0, 200, 200));
  EXPECT_EQ((std::vector<std::string>{"root", "decoration", "left", "left.inner", "left.outside", "right",
                                      "right.inner"}),
            log);

  // left.outside lies in this rectangle, but its parent does not.
  log.clear();
  // This rectangle misses left at (0,0)-(100,100), so left's subtree is never entered.
  root.DrawTree(Canvas(), CRect(150, 150, 170, 170));
  EXPECT_EQ((std::vector<std::string>{"root", "decoration"}), log);

  log.clear();
  // The point lies inside right but not inside right.inner at (110,10)-(120,20).
  root.DrawTree(Canvas(), CRect(105, 5, 108, 8));
  EXPECT_EQ((std::vector<std::string>{"root", "decoration", "right"}), log);

  log.clear();
  // x=200 is root's exclusive right edge, so even root and its decoration are left undrawn.
  root.DrawTree(Canvas(), CRect(200, 0, 300, 100));  // touches only the far edge
  EXPECT_TRUE(log.empty());
}

TEST_F(ControlDrawing, ClearingTheFlagReachesChildrenButNotDecorations) {
  std::unique_ptr<SwatchControl> root(Swatch(&m_parent, CRect(0, 0, 100, 100)));
  // Once appended, child, grandchild and decoration are owned through root; only root sits in a
  // unique_ptr.
  SwatchControl* child = Swatch(root.get(), CRect(0, 0, 50, 50));
  SwatchControl* grandchild = Swatch(child, CRect(0, 0, 20, 20));
  child->AppendChild(grandchild);
  root->AppendChild(child);
  SwatchControl* decoration = Swatch(root.get(), CRect(50, 50, 100, 100));
  root->AppendDecoration(decoration);
  root->DrawTree(Canvas(), kEverything);
  EXPECT_TRUE(decoration->IsImageCurrent());

  // Clearing the flag runs down the child chain but not into decorations. The redraw therefore
  // repaints grandchild a second time while decoration keeps its single paint.
  root->SetImageCurrent(FALSE);
  EXPECT_FALSE(child->IsImageCurrent());
  EXPECT_FALSE(grandchild->IsImageCurrent());
  EXPECT_TRUE(decoration->IsImageCurrent());
  root->DrawTree(Canvas(), kEverything);
  EXPECT_EQ(2, grandchild->paints);
  EXPECT_EQ(1, decoration->paints);
}

TEST_F(ControlDrawing, SecondCacheIsMadeAfreshOnEveryCall) {
  std::unique_ptr<SwatchControl> control(Swatch(&m_parent, CRect(0, 0, 10, 10)));
  // Repeating a call with the same size must still leave a usable DC. A zero width leaves none,
  // and a later valid size brings one back.
  control->PrepareSecondImageCache(8, 4, Canvas());
  ASSERT_NE(nullptr, control->GetSecondImageCacheDC());
  control->PrepareSecondImageCache(8, 4, Canvas());
  control->PrepareSecondImageCache(0, 4, Canvas());
  EXPECT_EQ(nullptr, control->GetSecondImageCacheDC());
  control->PrepareSecondImageCache(3, 3, Canvas());
  EXPECT_NE(nullptr, control->GetSecondImageCacheDC());
}

}  // namespace
