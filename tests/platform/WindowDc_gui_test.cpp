// DCs borrowed from a window: released (and counted) on destruction, with the objects
// selected into them put back first.
#include <gtest/gtest.h>

#include "platform/DeviceContext.h"

namespace {

using platform::GdiHandleKind;
using platform::LiveGdiHandleCount;

int g_paints = 0;
bool g_paintHadDc = false;

LRESULT CALLBACK PaintingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    CPaintDC dc(hwnd);
    g_paintHadDc = dc.GetSafeHdc() != nullptr &&
                   LiveGdiHandleCount(GdiHandleKind::WindowDc) > 0;
    dc.FillSolidRect(&dc.GetPaintStruct().rcPaint, RGB(0, 128, 0));
    ++g_paints;
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A window whose class gives it a DC of its own, so what was left selected in it
// would still be there the next time the DC is fetched.
class OwnDcWindow {
 public:
  OwnDcWindow() {
    WNDCLASSW wc = {};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = PaintingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TmOwnDcTestWindow";
    RegisterClassW(&wc);
    m_hwnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr,
                             wc.hInstance, nullptr);
  }
  ~OwnDcWindow() {
    if (m_hwnd != nullptr) DestroyWindow(m_hwnd);
  }
  HWND hwnd() const { return m_hwnd; }

 private:
  HWND m_hwnd = nullptr;
};

TEST(WindowDc, ClientDcPutsBackItsStartingObjects) {
  OwnDcWindow window;
  ASSERT_NE(nullptr, window.hwnd());
  const long start = LiveGdiHandleCount(GdiHandleKind::WindowDc);
  HGDIOBJ startingFont = nullptr;
  CFont font;
  LOGFONTW lf = {};
  lf.lfHeight = -20;
  wcscpy(lf.lfFaceName, L"Tahoma");
  ASSERT_TRUE(font.CreateFontIndirect(&lf));
  {
    CClientDC dc(window.hwnd());
    ASSERT_NE(nullptr, dc.GetSafeHdc());
    EXPECT_EQ(start + 1, LiveGdiHandleCount(GdiHandleKind::WindowDc));
    startingFont = GetCurrentObject(dc, OBJ_FONT);
    dc.SelectObject(&font);  // deliberately not selected back
  }
  EXPECT_EQ(start, LiveGdiHandleCount(GdiHandleKind::WindowDc));
  HDC hdc = GetDC(window.hwnd());
  EXPECT_EQ(startingFont, GetCurrentObject(hdc, OBJ_FONT));
  ReleaseDC(window.hwnd(), hdc);
  EXPECT_TRUE(font.DeleteObject());
}

TEST(WindowDc, PaintDcEndsThePaint) {
  OwnDcWindow window;
  ASSERT_NE(nullptr, window.hwnd());
  const long start = LiveGdiHandleCount(GdiHandleKind::WindowDc);
  ShowWindow(window.hwnd(), SW_SHOWNOACTIVATE);
  InvalidateRect(window.hwnd(), nullptr, FALSE);
  g_paints = 0;
  UpdateWindow(window.hwnd());
  EXPECT_EQ(1, g_paints);
  EXPECT_TRUE(g_paintHadDc);
  // EndPaint validated the window: nothing is left to paint.
  EXPECT_FALSE(GetUpdateRect(window.hwnd(), nullptr, FALSE));
  EXPECT_EQ(start, LiveGdiHandleCount(GdiHandleKind::WindowDc));
}

}  // namespace
