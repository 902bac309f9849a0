// A DIB canvas for the control tests, made and dropped inside each test so that the test
// can check that drawing left no bitmap or DC of the kit's wrappers behind.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "platform/GdiObject.h"
#include "tests/kit/PixelCanvas.h"
#include "tests/kit/TestControls.h"

namespace controltest {

class CanvasTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 120;

  void SetUp() override {
    m_bitmaps = platform::LiveGdiHandleCount(platform::GdiHandleKind::Bitmap);
    m_dcs = platform::LiveGdiHandleCount(platform::GdiHandleKind::Dc);
    m_canvas = std::make_unique<testsupport::PixelCanvas>(kWidth, kHeight);
  }
  // Controls must be gone by now: tests hold them in scopes or unique_ptrs of their own.
  void TearDown() override {
    m_canvas.reset();
    EXPECT_EQ(m_bitmaps, platform::LiveGdiHandleCount(platform::GdiHandleKind::Bitmap))
        << "a bitmap was left behind";
    EXPECT_EQ(m_dcs, platform::LiveGdiHandleCount(platform::GdiHandleKind::Dc)) << "a DC was left behind";
  }

  testsupport::PixelCanvas& Canvas() { return *m_canvas; }
  CDC* Dc() { return m_canvas->dc(); }
  COLORREF At(int x, int y) const { return m_canvas->At(x, y); }
  // Pixels of row y from x0 to x1 (exclusive) within 40 of color on every channel.
  int CountNear(COLORREF color, int y, int x0, int x1) const {
    int count = 0;
    for (int x = x0; x < x1; ++x) count += testsupport::Near(At(x, y), color, 40) ? 1 : 0;
    return count;
  }

  kittest::RecordingParent m_parent{CRect(0, 0, kWidth, kHeight)};

 private:
  long m_bitmaps = 0;
  long m_dcs = 0;
  std::unique_ptr<testsupport::PixelCanvas> m_canvas;
};

// Channel value of src blended over dst with a constant alpha, as AlphaBlend rounds.
inline int Blend(int src, int dst, int alpha) { return (src * alpha + dst * (255 - alpha)) / 255; }

inline COLORREF BlendColor(COLORREF src, COLORREF dst, int alpha) {
  return RGB(Blend(GetRValue(src), GetRValue(dst), alpha), Blend(GetGValue(src), GetGValue(dst), alpha),
             Blend(GetBValue(src), GetBValue(dst), alpha));
}

}  // namespace controltest
