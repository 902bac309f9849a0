// The drop shadow window against real windows: it follows its window's position, size
// and visibility, its pixels fade as the shadow's settings say, and clicks fall through
// it to the window below.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/MessagePumping.h"

#include "TestControls.h"
#include "kit/WndShadow.h"
#include "platform/Geometry.h"

namespace {

using testsupport::PumpUntil;
using testsupport::PumpPending;
using testsupport::ClickAt;

// Left-button presses each test window received.
std::map<HWND, int> g_presses;

// Window procedure shared by every test window. It counts left-button presses per handle in
// g_presses, which the click tests poll. It validates paint requests without drawing, so WM_PAINT
// does not repeat. All other messages go to the default procedure.
LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      ++g_presses[hwnd];
      return 0;
    case WM_MOUSEACTIVATE:
      // Clicks must not reorder the test windows: the click tests rely on their stacking.
      return MA_NOACTIVATE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SIZE: {
      // A rectangular region of the whole window, as the kit's dialogs keep.
      RECT rc;
      GetWindowRect(hwnd, &rc);
      // The region is rebuilt from the current window rectangle on each resize and starts at 0,0,
      // so a 260 by 190 window gets a 260 by 190 region. The system owns the region after
      // SetWindowRgn, so it is not deleted here.
      SetWindowRgn(hwnd, CreateRectRgn(0, 0, rc.right - rc.left, rc.bottom - rc.top), FALSE);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

HWND MakeWindow(int x, int y, int width, int height) {
  // The class is registered once per process by this static initializer, and every later call
  // reuses it. The atom itself goes unused because windows are created by class name.
  static const ATOM atom = [] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &TestWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"ShadowTestWindow";
    return RegisterClassExW(&wc);
  }();
  (void)atom;
  // A plain popup with no parent or frame. Its window rectangle is exactly x, y, width and height,
  // and the expected shadow rectangles below are computed from that.
  HWND hwnd = CreateWindowExW(0, L"ShadowTestWindow", L"", WS_POPUP, x, y, width, height, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  // The region built in WM_SIZE is also set here, so the window carries one from creation on.
  SetWindowRgn(hwnd, CreateRectRgn(0, 0, width, height), FALSE);
  return hwnd;
}



// Screen rectangle of a window. rc starts zeroed, so a failed GetWindowRect yields an empty
// rectangle.
CRect WindowRect(HWND hwnd) {
  RECT rc = {};
  GetWindowRect(hwnd, &rc);
  return CRect(rc);
}

class ShadowWindow : public ::testing::Test {
 protected:
  // The shadow's window class is registered once for the whole suite, before any test constructs a
  // CWndShadow.
  static void SetUpTestSuite() { CWndShadow::RegisterShadowClass(GetModuleHandleW(nullptr)); }
  void SetUp() override {
    // Every test starts with a hidden 200 by 150 popup at (100, 100). Tests that need it visible
    // show it without activating it.
    m_parent = MakeWindow(100, 100, 200, 150);
    ASSERT_NE(nullptr, m_parent);
  }
  void TearDown() override {
    // Several tests destroy the window themselves, so it is destroyed here only if it still
    // exists. Pending messages are then pumped so the destruction completes before the next test.
    if (IsWindow(m_parent)) DestroyWindow(m_parent);
    PumpPending();
  }

  HWND m_parent = nullptr;
};

TEST_F(ShadowWindow, FollowsItsWindowsPositionSizeAndVisibility) {
  ShowWindow(m_parent, SW_SHOWNOACTIVATE);
  CWndShadow shadow;
  // Size 5 with offsets (3, 4): the shadow is the window grown by 5 on every side and then shifted
  // by the offsets.
  shadow.SetShadowGeometry(5, 3, 4);
  shadow.AttachToWindow(m_parent);
  HWND wnd = shadow.GetShadowWindow();
  ASSERT_TRUE(IsWindow(wnd));
  EXPECT_EQ(m_parent, GetWindow(wnd, GW_OWNER));
  // The shadow window must be both layered and transparent to the mouse. The two bits are masked
  // out and compared together.
  EXPECT_EQ(WS_EX_LAYERED | WS_EX_TRANSPARENT,
            GetWindowLongW(wnd, GWL_EXSTYLE) & (WS_EX_LAYERED | WS_EX_TRANSPARENT));
  // The window was already visible when attached, so all three status flags are set.
  EXPECT_EQ(SHADOW_ENABLED | SHADOW_VISIBLE | SHADOW_PARENT_VISIBLE, shadow.GetStatus());
  EXPECT_TRUE(IsWindowVisible(wnd));
  // Ten pixels larger than the window, 5 out, shifted by the offsets (3, 4).
  EXPECT_EQ(CRect(98, 99, 308, 259), WindowRect(wnd));

  // After the move to (150, 120), left is 150 - 5 + 3 = 148 and top is 120 - 5 + 4 = 119. The size
  // stays 210 by 160.
  MoveWindow(m_parent, 150, 120, 200, 150, TRUE);
  EXPECT_EQ(CRect(148, 119, 358, 279), WindowRect(wnd));

  // Growing waits for the window's paint; shrinking rebuilds at once.
  SetWindowPos(m_parent, nullptr, 0, 0, 260, 190, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // UpdateWindow runs the pending paint synchronously. After it, the shadow spans (260 + 10) by
  // (190 + 10) from the same corner: 418 and 319.
  UpdateWindow(m_parent);
  EXPECT_EQ(CRect(148, 119, 418, 319), WindowRect(wnd));
  // Shrunk to 120 by 80, the shadow is 148 + 130 = 278 and 119 + 90 = 209. This is checked with no
  // paint or pump in between.
  SetWindowPos(m_parent, nullptr, 0, 0, 120, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(CRect(148, 119, 278, 209), WindowRect(wnd));

  // Hiding takes effect at once. Showing again is polled, because the shadow may reappear only
  // after messages are processed.
  ShowWindow(m_parent, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(wnd));
  ShowWindow(m_parent, SW_SHOWNOACTIVATE);
  EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(wnd) != FALSE; })) << "the shadow comes back with its window";
  EXPECT_EQ(CRect(148, 119, 278, 209), WindowRect(wnd));

  ShowWindow(m_parent, SW_MAXIMIZE);
  PumpPending();
  EXPECT_FALSE(IsWindowVisible(wnd)) << "a maximised window has no shadow";
  ShowWindow(m_parent, SW_RESTORE);
  EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(wnd) != FALSE; }));

  // The shadow window is owned by the tested window, as checked above, so destroying the owner
  // also destroys it. The CWndShadow object outlives both here.
  DestroyWindow(m_parent);
  EXPECT_FALSE(IsWindow(wnd)) << "the shadow window goes with its window";
}

TEST_F(ShadowWindow, AWindowAttachedBeforeItShowsGetsItsShadowWhenShown) {
  CWndShadow shadow;
  shadow.SetShadowGeometry(4, 0, 0);
  shadow.AttachToWindow(m_parent);
  // Attached while hidden, only the enabled flag is set.
  EXPECT_EQ(SHADOW_ENABLED, shadow.GetStatus());
  EXPECT_FALSE(IsWindowVisible(shadow.GetShadowWindow()));
  ShowWindow(m_parent, SW_SHOWNOACTIVATE);
  EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(shadow.GetShadowWindow()) != FALSE; }));
  // Size 4 with no offsets: 100 - 4 = 96, 300 + 4 = 304 and 250 + 4 = 254.
  EXPECT_EQ(CRect(96, 96, 304, 254), WindowRect(shadow.GetShadowWindow()));
}

// Alpha of a pixel of a bottom-up buffer, counted from the top.
BYTE AlphaAt(const std::vector<DWORD>& pixels, int width, int height, int x, int y) {
  // Row y from the top sits at index (height - 1 - y) * width + x, and alpha is the top byte. For
  // example, with width 210 and height 160, row 0 starts at 159 * 210.
  return static_cast<BYTE>(pixels[static_cast<size_t>(height - 1 - y) * width + x] >> 24);
}

TEST_F(ShadowWindow, EdgeAlphaFadesOverTheSharpness) {
  const RECT window = {100, 100, 300, 250};
  const struct {
    int size;
    int sharpness;
    BYTE margin[5];  // alpha at distances 1 to 5 from the window's left edge
  } cases[] = {
      {5, 5, {125, 100, 75, 50, 24}},
      {5, 2, {150, 150, 150, 100, 50}},
  };
  // Each case renders into a buffer of the window plus the size on each side, e.g. 210 by 160 for
  // size 5. With sharpness 2, the first three distances stay at 150 and only the last two fade.
  for (const auto& c : cases) {
    CWndShadow shadow;
    shadow.SetShadowGeometry(c.size, 0, 0);
    ASSERT_TRUE(shadow.SetShadowFadeWidth(c.sharpness));
    ASSERT_TRUE(shadow.SetShadowColor(RGB(200, 100, 0)));
    const int width = 200 + 2 * c.size;
    const int height = 150 + 2 * c.size;
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height, 0);
    // Rendering is called without attaching the shadow, so only its settings and the given
    // rectangle shape the pixels.
    CWndShadow::RenderShadowPixels(window, &shadow, pixels.data(), m_parent);
    // The window's vertical middle, 75 rows below its top edge, is far from the corners, so the
    // left and right margins fade as straight edges.
    const int row = c.size + 75;
    for (int distance = 1; distance <= 5; ++distance) {
      // Distance d is column size - d on the left and column size + 199 + d on the right. For the
      // top margin it is row size - d at the window's middle column.
      EXPECT_EQ(c.margin[distance - 1], AlphaAt(pixels, width, height, c.size - distance, row))
          << "left, size " << c.size << " sharpness " << c.sharpness << " distance " << distance;
      EXPECT_EQ(c.margin[distance - 1], AlphaAt(pixels, width, height, c.size + 200 - 1 + distance, row))
          << "right, distance " << distance;
      EXPECT_EQ(c.margin[distance - 1], AlphaAt(pixels, width, height, c.size + 100, c.size - distance))
          << "top, distance " << distance;
    }
    // The window's top-left, centre and bottom-right pixels must all be fully zero, colour
    // included.
    for (const POINT& p : {POINT{c.size, c.size}, POINT{c.size + 100, c.size + 75}, POINT{c.size + 199, c.size + 149}}) {
      EXPECT_EQ(0u, pixels[static_cast<size_t>(height - 1 - p.y) * width + p.x]) << "transparent under the window";
    }
    // Premultiplied: the colour scaled by the alpha.
    const DWORD edge = pixels[static_cast<size_t>(height - 1 - row) * width + c.size - 1];
    const DWORD alpha = edge >> 24;
    // The low three bytes must equal the colour premultiplied by the pixel's own alpha.
    EXPECT_EQ(alpha << 24 | CWndShadow::PremultiplyColor(RGB(200, 100, 0), static_cast<BYTE>(alpha)), edge);
  }
  // Worked value for alpha 150: 200 * 150 / 255 truncates to 117 (0x75) in bits 16 to 23, 100 *
  // 150 / 255 truncates to 58 (0x3A) in bits 8 to 15, and 0 stays 0.
  EXPECT_EQ(0x00750000u | 0x3Au << 8, CWndShadow::PremultiplyColor(RGB(200, 100, 0), 150));
}

TEST_F(ShadowWindow, OffsetsLeaveASolidCoreBesideTheWindow) {
  CWndShadow shadow;
  shadow.SetShadowGeometry(5, 10, 10);
  const RECT window = {0, 0, 200, 150};
  // 210 by 160 is the 200 by 150 window plus 5 on each side.
  std::vector<DWORD> pixels(210 * 160, 0);
  CWndShadow::RenderShadowPixels(window, &shadow, pixels.data(), m_parent);
  // The window covers the shadow shifted by (10, 10): its lower right part is uncovered.
  EXPECT_EQ(150, AlphaAt(pixels, 210, 160, 7, 155 - 10)) << "left of the window, in the core";
  // Pixels the window covers stay transparent, even with the shadow shifted.
  EXPECT_EQ(0, AlphaAt(pixels, 210, 160, 100, 75)) << "under the window";
}

TEST_F(ShadowWindow, SizesOutOfRangeNeverWriteOutsideTheBitmap) {
  // Setters return false for values beyond plus or minus 20 and for an opacity above 255. Exactly
  // -20 is accepted.
  EXPECT_FALSE(CWndShadow().SetShadowSize(21));
  EXPECT_FALSE(CWndShadow().SetShadowSize(-21));
  EXPECT_TRUE(CWndShadow().SetShadowSize(-20));
  EXPECT_FALSE(CWndShadow().SetShadowFadeWidth(21));
  EXPECT_FALSE(CWndShadow().SetShadowOpacity(256));
  EXPECT_FALSE(CWndShadow().SetShadowOffset(-21));

  const DWORD canary = 0xA5A5A5A5u;
  const struct {
    int size;
    int sharpness;
    RECT window;
  } cases[] = {
      {-20, 20, {0, 0, 200, 150}}, {-5, 0, {0, 0, 200, 150}}, {-20, 0, {0, 0, 30, 30}},
      {20, 20, {0, 0, 200, 150}},  {99, 20, {0, 0, 200, 150}}, {-99, 3, {0, 0, 200, 150}},
  };
  // Each case renders into the middle of a buffer with 1000 canary pixels on each side. Any write
  // outside the bitmap changes a canary.
  for (const auto& c : cases) {
    CWndShadow shadow;
    shadow.SetShadowGeometry(c.size, 0, 0);
    shadow.SetShadowFadeWidth(c.sharpness);
    // Sizes such as 99 and -99 pass through SetShadowGeometry unchecked. The size read back must
    // still lie within plus or minus 20, and the bitmap is sized from that value.
    const int s = shadow.GetShadowSize();
    EXPECT_LE(std::abs(s), 20);
    const int width = c.window.right + 2 * s;
    const int height = c.window.bottom + 2 * s;
    // A negative size can shrink a small window to nothing. The 30 by 30 window at size -20 gives
    // 30 - 40 = -10 per axis, so the count is zero and nothing may be written.
    const size_t count = width > 0 && height > 0 ? static_cast<size_t>(width) * height : 0;
    std::vector<DWORD> buffer(count + 2000, canary);
    CWndShadow::RenderShadowPixels(c.window, &shadow, buffer.data() + 1000, m_parent);
    for (size_t i = 0; i < 1000; ++i) {
      ASSERT_EQ(canary, buffer[i]) << "written before the bitmap, size " << c.size;
      ASSERT_EQ(canary, buffer[1000 + count + i]) << "written after the bitmap, size " << c.size;
    }
  }
}

TEST_F(ShadowWindow, APictureShadowReachesItsBorderSizesBeyondTheWindow) {
  ShowWindow(m_parent, SW_SHOWNOACTIVATE);
  Gdiplus::Bitmap picture(40, 40, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics graphics(&picture);
    graphics.Clear(Gdiplus::Color(120, 0, 0, 0));
  }
  CWndShadow shadow;
  // The expected rectangle reaches 10 beyond the window on the left and top and 12 on the right
  // and bottom: 90, 90, 312, 262.
  shadow.SetShadowImage(&picture, 10, 10, 12, 12);
  shadow.AttachToWindow(m_parent);
  EXPECT_EQ(CRect(90, 90, 312, 262), WindowRect(shadow.GetShadowWindow()));
  // After the move, the same borders give 120 - 10 = 110, 110 - 10 = 100, 320 + 12 = 332 and 260 +
  // 12 = 272.
  MoveWindow(m_parent, 120, 110, 200, 150, TRUE);
  EXPECT_EQ(CRect(110, 100, 332, 272), WindowRect(shadow.GetShadowWindow()));
  DestroyWindow(m_parent);
}


TEST_F(ShadowWindow, ClicksFallThroughTheShadow) {
  HWND below = MakeWindow(40, 40, 400, 320);
  ShowWindow(below, SW_SHOWNOACTIVATE);
  // The tested window is raised above the larger one, so the shadow's margin lies over the window
  // below.
  SetWindowPos(m_parent, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ShowWindow(m_parent, SW_SHOWNOACTIVATE);
  CWndShadow shadow;
  shadow.SetShadowGeometry(10, 0, 0);
  shadow.AttachToWindow(m_parent);
  ASSERT_EQ(CRect(90, 90, 310, 260), WindowRect(shadow.GetShadowWindow()));
  PumpPending();
  // Presses counted during setup are discarded, so the counts reflect only the two clicks.
  g_presses.clear();

  ClickAt(95, 150);  // in the shadow's margin, over the window below
  EXPECT_TRUE(PumpUntil([&] { return g_presses[below] == 1; })) << "the window below the margin gets the click";
  ClickAt(150, 150);  // over the shadowed window itself
  EXPECT_TRUE(PumpUntil([&] { return g_presses[m_parent] == 1; })) << "the shadowed window gets the click";
  // The second click must not add to the window below.
  EXPECT_EQ(1, g_presses[below]);

  DestroyWindow(m_parent);
  DestroyWindow(below);
}

TEST_F(ShadowWindow, AShadowGoneBeforeItsWindowLeavesTheWindowWorking) {
  ShowWindow(m_parent, SW_SHOWNOACTIVATE);
  HWND shadowWnd = nullptr;
  {
    CWndShadow shadow;
    shadow.SetShadowGeometry(3, 0, 0);
    shadow.AttachToWindow(m_parent);
    shadowWnd = shadow.GetShadowWindow();
    ASSERT_TRUE(IsWindow(shadowWnd));
  }
  // The shadow window is destroyed along with the CWndShadow object at scope end, while the tested
  // window lives on.
  EXPECT_FALSE(IsWindow(shadowWnd));
  // The tested window's procedure must be the test procedure again once the shadow is gone.
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(&TestWindowProc), GetWindowLongPtrW(m_parent, GWLP_WNDPROC));
  g_presses.clear();
  // A press and a move both go through the restored procedure. Only the press is counted.
  SendMessageW(m_parent, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  MoveWindow(m_parent, 130, 130, 150, 100, TRUE);
  EXPECT_EQ(1, g_presses[m_parent]);
}

}  // namespace
