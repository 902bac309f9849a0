#include "kit/WndShadow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "kit/DrawUtils.h"
#include "kit/DuiSystem.h"
#include "kit/SafeLog.h"
#include "platform/DeviceContext.h"
#include "platform/GdiObject.h"

namespace {

using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*,
                                             DWORD);

const wchar_t kShadowClassName[] = L"VexelShadowWnd";
const int kMaxShadowSize = 20;
const int kMaxSharpness = 20;

// Process-wide state, made on first use rather than by a global constructor. The UI
// thread alone touches it.
// A followed window: its shadow (NULL once the shadow object is gone) and the procedure
// that ran before the shadow's, to which every message is passed on.
struct FollowedWindow {
  CWndShadow* shadow;
  WNDPROC previous;
};

struct ShadowGlobals {
  std::map<HWND, FollowedWindow> shadows;  // by the window they shadow
  HINSTANCE instance = nullptr;
  UpdateLayeredWindowFn updateLayeredWindow = nullptr;
};

ShadowGlobals& Globals() {
  static ShadowGlobals globals;
  return globals;
}

// The spans of a shadow bitmap's rows: [left, right) in bitmap columns. An empty span is
// kept as left = window width and right = 0, and the edge steps compute with those ends.
struct RowSpans {
  std::vector<int> left;
  std::vector<int> right;
};

// A pixel buffer of width x height stored bottom-up, addressed by rows from the top. Every
// write is checked, so no shadow geometry writes outside the bitmap.
class ShadowPixels {
 public:
  ShadowPixels(DWORD* pixels, int width, int height) : m_pixels(pixels), m_width(width), m_height(height) {}

  void Set(int x, int y, DWORD value) {
    if (x >= 0 && x < m_width && y >= 0 && y < m_height) m_pixels[(m_height - 1 - y) * m_width + x] = value;
  }
  // Writes only where the new value is larger (unsigned comparison of the whole pixel).
  void Raise(int x, int y, DWORD value) {
    if (x < 0 || x >= m_width || y < 0 || y >= m_height) return;
    DWORD& pixel = m_pixels[(m_height - 1 - y) * m_width + x];
    if (value > pixel) pixel = value;
  }
  void Fill(int y, int from, int to, DWORD value) {
    for (int x = from; x < to; ++x) Set(x, y, value);
  }

 private:
  DWORD* m_pixels;
  int m_width;
  int m_height;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Registration and attaching

BOOL CWndShadow::RegisterShadowClass(HINSTANCE instance) {
  ShadowGlobals& globals = Globals();
  if (globals.updateLayeredWindow != nullptr) return FALSE;
  HMODULE user32 = GetModuleHandleW(L"USER32.DLL");
  if (user32 == nullptr) return FALSE;
  globals.updateLayeredWindow =
      reinterpret_cast<UpdateLayeredWindowFn>(reinterpret_cast<void*>(GetProcAddress(user32, "UpdateLayeredWindow")));
  if (globals.updateLayeredWindow == nullptr) return FALSE;
  globals.instance = instance;

  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &CWndShadow::ShadowWindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kShadowClassName;
  RegisterClassExW(&wc);
  return TRUE;
}

void CWndShadow::AttachToWindow(HWND parent) {
  ShadowGlobals& globals = Globals();
  if (globals.updateLayeredWindow == nullptr) return;
  globals.shadows[parent] = {this, nullptr};

  // Layered and transparent: the pointer falls through to whatever lies under it.
  m_shadowWnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kShadowClassName, nullptr,
                                WS_POPUP | WS_BORDER | WS_SYSMENU, CW_USEDEFAULT, 0, 0, 0, parent, nullptr,
                                globals.instance, nullptr);
  const LONG style = GetWindowLongW(parent, GWL_STYLE);
  m_status = SHADOW_ENABLED;
  if ((style & WS_VISIBLE) != 0) {
    m_status |= SHADOW_PARENT_VISIBLE;
    if ((style & (WS_MAXIMIZE | WS_MINIMIZE)) == 0) {
      m_status |= SHADOW_VISIBLE;
      ShowWindow(m_shadowWnd, SW_SHOWNA);
      RebuildShadow(parent);
    }
  }
  auto found = globals.shadows.find(parent);
  if (found != globals.shadows.end() && found->second.previous != nullptr) {
    // Attached once before: the window already runs through the shadow's procedure.
    m_parentProc = found->second.previous;
    return;
  }
  m_parentProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWndShadow::ParentWindowProc)));
  globals.shadows[parent].previous = m_parentProc;
}

// A shadow that goes before its window stops following it: the window keeps its own
// procedure chain, and nothing reaches the freed object.
CWndShadow::~CWndShadow() {
  for (auto& [window, followed] : Globals().shadows) {
    if (followed.shadow != this) continue;
    followed.shadow = nullptr;
    if (GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CWndShadow::ParentWindowProc)) {
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(followed.previous));
    }
  }
  if (m_shadowWnd != nullptr && m_shadowWnd != reinterpret_cast<HWND>(-1) && IsWindow(m_shadowWnd)) {
    DestroyWindow(m_shadowWnd);
  }
}

// ---------------------------------------------------------------------------------------
// Setters

void CWndShadow::RebuildIfVisible() {
  if (IsShadowVisible()) RebuildShadow(GetParent(m_shadowWnd));
}

BOOL CWndShadow::SetShadowSize(int size) {
  if (size < -kMaxShadowSize || size > kMaxShadowSize) return FALSE;
  m_size = static_cast<signed char>(size);
  RebuildIfVisible();
  return TRUE;
}

BOOL CWndShadow::SetShadowFadeWidth(unsigned sharpness) {
  if (sharpness > static_cast<unsigned>(kMaxSharpness)) return FALSE;
  m_sharpness = static_cast<BYTE>(sharpness);
  RebuildIfVisible();
  return TRUE;
}

BOOL CWndShadow::SetShadowOpacity(unsigned darkness) {
  if (darkness > 255) return FALSE;
  m_darkness = static_cast<BYTE>(darkness);
  RebuildIfVisible();
  return TRUE;
}

// Offsets beyond a signed byte are refused rather than wrapped.
BOOL CWndShadow::SetShadowOffset(int x) {
  if (x < -kMaxShadowSize || x > 127) return FALSE;
  m_xOffset = static_cast<signed char>(x);
  m_yOffset = 0;
  RebuildIfVisible();
  return TRUE;
}

BOOL CWndShadow::SetShadowColor(COLORREF color) {
  m_color = color;
  RebuildIfVisible();
  return TRUE;
}

void CWndShadow::SetShadowImage(Gdiplus::Image* image, int left, int top, int right, int bottom) {
  m_image = image;
  m_imageLeft = left;
  m_imageTop = top;
  m_imageRight = right;
  m_imageBottom = bottom;
}

void CWndShadow::SetShadowGeometry(int size, int xOffset, int yOffset) {
  m_size = static_cast<signed char>(std::clamp(size, -kMaxShadowSize, kMaxShadowSize));
  m_xOffset = static_cast<signed char>(std::clamp(xOffset, -128, 127));
  m_yOffset = static_cast<signed char>(std::clamp(yOffset, -128, 127));
}

// ---------------------------------------------------------------------------------------
// Building the pixels

DWORD CWndShadow::PremultiplyColor(COLORREF color, BYTE alpha) {
  const DWORD r = GetRValue(color) * alpha / 255;
  const DWORD g = GetGValue(color) * alpha / 255;
  const DWORD b = GetBValue(color) * alpha / 255;
  return r << 16 | g << 8 | b;
}

POINT CWndShadow::ShadowOrigin(const RECT& window) const {
  if (m_image != nullptr) return {window.left - m_imageLeft, window.top - m_imageTop};
  return {window.left + m_xOffset - m_size, window.top + m_yOffset - m_size};
}

void CWndShadow::RebuildShadow(HWND hParent) {
  UpdateLayeredWindowFn update = Globals().updateLayeredWindow;
  if (update == nullptr || m_shadowWnd == nullptr || m_shadowWnd == reinterpret_cast<HWND>(-1)) return;
  RECT window;
  if (!GetWindowRect(hParent, &window)) return;
  const int extraWidth = m_image != nullptr ? m_imageLeft + m_imageRight : 2 * m_size;
  const int extraHeight = m_image != nullptr ? m_imageTop + m_imageBottom : 2 * m_size;
  const int width = window.right - window.left + extraWidth;
  const int height = window.bottom - window.top + extraHeight;
  // A negative size can leave no bitmap at all.
  if (width <= 0 || height <= 0) return;

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  CBitmap bitmap;
  bitmap.Attach(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (bitmap.GetSafeHandle() == nullptr || bits == nullptr) {
    kitlog::LogSafely(LOGSEV_ERROR, L"Shadow bitmap of %d x %d could not be made", width, height);
    return;
  }
  CMemoryDC dc;
  dc.SelectObject(&bitmap);
  DWORD* pixels = static_cast<DWORD*>(bits);
  std::memset(pixels, 0, static_cast<size_t>(width) * height * sizeof(DWORD));

  if (m_image != nullptr) {
    // Drawn through a bitmap over the same bits, so the picture's alpha is kept.
    const int stride = width * 4;
    Gdiplus::Bitmap surface(width, height, -stride, PixelFormat32bppPARGB,
                            reinterpret_cast<BYTE*>(pixels) + static_cast<size_t>(height - 1) * stride);
    Gdiplus::Graphics graphics(&surface);
    DrawNineGridImageWithBorders(CRect(0, 0, width, height), m_imageLeft, m_imageTop, &graphics, m_image, 0,
                                 static_cast<int>(m_image->GetWidth()), static_cast<int>(m_image->GetHeight()),
                                 m_imageRight + 1, m_imageBottom + 1);
  } else {
    RenderShadowPixels(window, this, pixels, hParent);
  }

  POINT origin = ShadowOrigin(window);
  SIZE size = {width, height};
  POINT source = {0, 0};
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  MoveWindow(m_shadowWnd, origin.x, origin.y, width, height, FALSE);
  update(m_shadowWnd, nullptr, &origin, &size, dc.GetSafeHdc(), &source, 0, &blend, ULW_ALPHA);
}

void CWndShadow::RenderShadowPixels(RECT window, const CWndShadow* shadow, DWORD* pixels, HWND hParent) {
  if (shadow == nullptr || pixels == nullptr) return;
  const int W = window.right - window.left;
  const int H = window.bottom - window.top;
  const int s = shadow->m_size;
  const int f = shadow->m_sharpness;
  const int d = shadow->m_darkness;
  const int ox = shadow->m_xOffset;
  const int oy = shadow->m_yOffset;
  const int W2 = W + 2 * s;
  const int H2 = H + 2 * s;
  if (W <= 0 || H <= 0 || W2 <= 0 || H2 <= 0) return;
  ShadowPixels bitmap(pixels, W2, H2);

  // 1. The shape: each window row's span of region pixels, in window and bitmap columns.
  CRgn region;
  region.CreateRectRgn(0, 0, 0, 0);
  if (GetWindowRgn(hParent, region) == ERROR) {
    region.DeleteObject();
    region.CreateRectRgn(0, 0, 0, 0);
  }
  std::vector<int> windowLeft(H, W);
  std::vector<int> windowRight(H, 0);
  RowSpans spans{std::vector<int>(H2, W), std::vector<int>(H2, 0)};
  for (int y = 0; y < H; ++y) {
    int first = 0;
    while (first < W && !region.PtInRegion(first, y)) ++first;
    if (first == W) continue;
    int last = W - 1;
    while (last > first && !region.PtInRegion(last, y)) --last;
    windowLeft[y] = first;
    windowRight[y] = last + 1;
    const int row = y + s;
    if (row >= 0 && row < H2) {
      spans.left[row] = first + s;
      spans.right[row] = last + 1 + s;
    }
  }

  // 2. Erosion: a soft edge wider than the shadow's reach eats into the shape.
  auto leftAt = [&](const std::vector<int>& left, int y) { return (y < 0 || y >= H2) ? W : left[y]; };
  auto rightAt = [&](const std::vector<int>& right, int y) { return (y < 0 || y >= H2) ? 0 : right[y]; };
  for (int pass = 0; pass < f - s; ++pass) {
    RowSpans eroded = spans;
    for (int y = 0; y < H2; ++y) {
      eroded.left[y] = std::max({leftAt(spans.left, y - 1), spans.left[y], leftAt(spans.left, y + 1)}) + 1;
      eroded.right[y] = std::min({rightAt(spans.right, y - 1), spans.right[y], rightAt(spans.right, y + 1)}) - 1;
    }
    spans = std::move(eroded);
  }

  // 3. The kernel: solid inside, fading over f pixels outside.
  const int k = std::max(f, s);
  const int inner = std::max(s - f, 0);
  const int side = 2 * k + 1;
  std::vector<DWORD> kernel(static_cast<size_t>(side) * side, 0);
  for (int dy = -k; dy <= k; ++dy) {
    for (int dx = -k; dx <= k; ++dx) {
      const double r = std::sqrt(static_cast<double>(dx * dx + dy * dy));
      DWORD value = 0;
      if (r < inner) {
        value = static_cast<DWORD>(d) << 24 | PremultiplyColor(shadow->m_color, static_cast<BYTE>(d));
      } else if (r <= k) {
        // Each step rounded to double precision, so the edge values do not depend on the
        // x87 unit's wider registers (150 x (1 - 5/6) must stay 24.999..., not 25).
        volatile double step = r - inner;
        step = step / (f + 1);
        step = 1 - step;
        step = d * step;
        const int alpha = std::clamp(static_cast<int>(step), 0, 255);
        value = static_cast<DWORD>(alpha) << 24 | PremultiplyColor(shadow->m_color, static_cast<BYTE>(alpha));
      }
      kernel[static_cast<size_t>(dy + k) * side + (dx + k)] = value;
    }
  }
  auto stamp = [&](int cx, int cy) {
    for (int dy = -k; dy <= k; ++dy) {
      for (int dx = -k; dx <= k; ++dx) bitmap.Raise(cx + dx, cy + dy, kernel[static_cast<size_t>(dy + k) * side + (dx + k)]);
    }
  };

  // 4. The edges: the kernel is stamped only where a row's ends differ from its neighbours'.
  for (int y = k; y <= H2 - k - 1; ++y) {
    const int L = spans.left[y];
    const int R = spans.right[y];
    if (L >= R) continue;
    const int p = std::max(L, std::min(R, std::max(leftAt(spans.left, y - 1), leftAt(spans.left, y + 1)) + 1));
    for (int x = L; x < p; ++x) stamp(x, y);
    const int q = std::max(p, std::min(rightAt(spans.right, y - 1), rightAt(spans.right, y + 1)) - 1);
    for (int x = q; x < R; ++x) stamp(x, y);
  }

  // 5. The core, solid, with a transparent hole where the window itself covers it.
  const DWORD solid = static_cast<DWORD>(d) << 24 | PremultiplyColor(shadow->m_color, static_cast<BYTE>(d));
  const int firstRow = std::max(0, std::min(k, std::max(s - oy, 0)));
  const int endRow = std::min(H2, std::max(H2 - k, std::min(H + s - oy, H2)));
  for (int y = firstRow; y < endRow; ++y) {
    const int L = spans.left[y];
    const int R = spans.right[y];
    const int wy = y - s + oy;
    if (wy < 0 || wy >= H) {
      bitmap.Fill(y, L, R, solid);
      continue;
    }
    const int holeStart = windowLeft[wy] - ox + s;
    const int holeEnd = windowRight[wy] - ox + s;
    bitmap.Fill(y, L, std::min(R, holeStart), solid);
    bitmap.Fill(y, std::max(holeStart, 0), std::min(holeEnd, W2), 0);
    bitmap.Fill(y, std::max(L, holeEnd), R, solid);
  }
}

// ---------------------------------------------------------------------------------------
// Following the window

LRESULT CALLBACK CWndShadow::ShadowWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Clicks pass to the window under the shadow.
  if (message == WM_NCHITTEST) return HTTRANSPARENT;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK CWndShadow::ParentWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ShadowGlobals& globals = Globals();
  auto found = globals.shadows.find(hwnd);
  if (found == globals.shadows.end()) return DefWindowProcW(hwnd, message, wParam, lParam);
  CWndShadow* shadow = found->second.shadow;
  WNDPROC previous = found->second.previous;
  try {
    if (shadow != nullptr) shadow->HandleParentMessage(hwnd, message, wParam, lParam);
  } catch (const std::exception& e) {
    kitlog::LogCaughtSafely(e.what(), L"Shadow of window %p failed on message %u", static_cast<void*>(hwnd), message);
  } catch (...) {
    kitlog::LogCaughtSafely(nullptr, L"Shadow of window %p failed on message %u", static_cast<void*>(hwnd), message);
  }
  if (message == WM_NCDESTROY) globals.shadows.erase(hwnd);
  if (previous == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

void CWndShadow::HandleParentMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const BOOL enabled = (m_status & SHADOW_ENABLED) != 0;
  switch (message) {
    case WM_DESTROY:
      DestroyWindow(m_shadowWnd);
      break;
    case WM_MOVE:
      if (IsShadowVisible()) {
        RECT window;
        GetWindowRect(hwnd, &window);
        const POINT origin = ShadowOrigin(window);
        SetWindowPos(m_shadowWnd, HWND_TOP, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
      }
      break;
    case WM_SIZE:
      if (!enabled) break;
      if (wParam == SIZE_MAXIMIZED || wParam == SIZE_MINIMIZED) {
        ShowWindow(m_shadowWnd, SW_HIDE);
        m_status &= ~SHADOW_VISIBLE;
      } else if ((m_status & SHADOW_PARENT_VISIBLE) != 0) {
        // A window that grows is rebuilt once it has painted at its new size.
        if (LOWORD(lParam) > LOWORD(m_lastSize) || HIWORD(lParam) > HIWORD(m_lastSize)) {
          m_updatePending = 1;
        } else {
          RebuildShadow(hwnd);
        }
        if (!IsShadowVisible()) {
          ShowWindow(m_shadowWnd, SW_SHOWNA);
          m_status |= SHADOW_VISIBLE;
        }
      }
      m_lastSize = lParam;
      break;
    case WM_PAINT:
      if (m_updatePending) {
        RebuildShadow(hwnd);
        m_updatePending = 0;
      }
      break;
    case WM_SHOWWINDOW:
      if (!enabled || (m_status & SHADOW_DISABLED) != 0) break;
      if (!wParam) {
        ShowWindow(m_shadowWnd, SW_HIDE);
        m_status &= ~(SHADOW_VISIBLE | SHADOW_PARENT_VISIBLE);
      } else {
        // Shown again: the size message posted here brings the shadow back.
        m_status |= SHADOW_PARENT_VISIBLE;
        m_updatePending = 1;
        ShowWindow(m_shadowWnd, SW_HIDE);
        m_status &= ~SHADOW_VISIBLE;
        if ((GetWindowLongW(hwnd, GWL_STYLE) & WS_POPUP) != 0) {
          RECT client;
          GetClientRect(hwnd, &client);
          PostMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        }
      }
      break;
    case WM_EXITSIZEMOVE:
      if (IsShadowVisible()) RebuildShadow(hwnd);
      break;
    default:
      break;
  }
}
