/*
 * Implements CWindowWnd's window management on top of CWnd: it registers a class of its own with
 * DefWindowProcW as the procedure, or a copy of another class's data under a new name, then
 * creates a window with CWnd::CreateEx or takes over an existing one. Both paths record the handle
 * in m_lastHandle, because CWnd has already detached by the time PostNcDestroy runs and reports it
 * to OnWindowDestroyed. WindowProc hands every message to RouteMessage, which sends five of them
 * to overridable handlers and defaults the rest. Icons loaded by SetWindowIcon are owned by the
 * object and destroyed when replaced, at PostNcDestroy or in the destructor.
 */
#include "platform/WindowWnd.h"

#include <windowsx.h>
#undef SubclassWindow

namespace {

// The module of the executable, which both registration paths register their class under.
HINSTANCE ApplicationInstance() { return GetModuleHandleW(nullptr); }

// RegisterClass returns 0 on failure. A class that already exists counts as success, so every
// later window of the same class can be created. GetLastError is read only when the atom is 0.
BOOL RegisteredOrExisting(ATOM atom) {
  return (atom != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) ? TRUE : FALSE;
}

}  // namespace

BOOL CWindowWnd::RegisterOwnClass() {
  WNDCLASSW wc = {};
  wc.style = ClassStyleBits();
  // CWnd hooks the object before the first message, so the class itself only needs the
  // default processing.
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ApplicationInstance();
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = ClassNameToRegister();
  if (wc.lpszClassName == nullptr) return FALSE;
  return RegisteredOrExisting(::RegisterClassW(&wc));
}

BOOL CWindowWnd::RegisterSuperclass() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  // The source is looked up first as a system class (null instance), then as a class of the
  // executable.
  if (!::GetClassInfoExW(nullptr, SuperclassSourceName(), &wc) &&
      !::GetClassInfoExW(ApplicationInstance(), SuperclassSourceName(), &wc)) {
    return FALSE;
  }
  // The source's procedure stays the class procedure: CWnd keeps it as the default
  // processing when it hooks each window.
  wc.hInstance = ApplicationInstance();
  wc.lpszClassName = ClassNameToRegister();
  if (wc.lpszClassName == nullptr) return FALSE;
  return RegisteredOrExisting(::RegisterClassExW(&wc));
}

HWND CWindowWnd::CreateNativeWindow(HWND parent, LPCWSTR name, DWORD style, DWORD exStyle, int x, int y, int cx,
                                    int cy, HMENU menu) {
  // Registration runs on every creation; from the second window on it succeeds through
  // ERROR_CLASS_ALREADY_EXISTS.
  const BOOL registered = SuperclassSourceName() != nullptr ? RegisterSuperclass() : RegisterOwnClass();
  if (!registered) return nullptr;
  // The size becomes a rectangle for CreateEx, which turns it back into a width and height: x=10,
  // cx=200 gives left 10, right 210, width 200.
  const RECT rc = {x, y, x + cx, y + cy};
  if (!CreateEx(exStyle, ClassNameToRegister(), name, style, rc, parent, reinterpret_cast<UINT_PTR>(menu), this)) {
    return nullptr;
  }
  // Kept because m_hWnd is already null by the time PostNcDestroy runs.
  m_lastHandle = m_hWnd;
  return m_hWnd;
}

HWND CWindowWnd::SubclassNative(HWND hwnd) {
  if (!SubclassWindow(hwnd)) return nullptr;
  m_lastHandle = hwnd;
  return hwnd;
}

void CWindowWnd::UnsubclassNative() { UnsubclassWindow(); }

void CWindowWnd::ShowNative(bool show, bool takeFocus) {
  if (!IsWindow()) return;
  ::ShowWindow(m_hWnd, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

bool CWindowWnd::RunModal() {
  const HWND window = m_hWnd;
  const HWND owner = ::GetWindow(window, GW_OWNER);
  ::ShowWindow(window, SW_SHOWNORMAL);
  ::EnableWindow(owner, FALSE);
  // The loop ends when the window is gone, on WM_QUIT (0) or on a GetMessage error (-1). Only
  // WM_QUIT is posted again, and every ending returns true.
  MSG msg = {};
  bool quit = false;
  while (::IsWindow(window)) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      quit = got == 0;
      break;
    }
    if (msg.message == WM_CLOSE && msg.hwnd == window) {
      // The owner must be enabled before this window goes, or the system activates some
      // other program's window in its place.
      ::EnableWindow(owner, TRUE);
      ::SetFocus(owner);
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  ::EnableWindow(owner, TRUE);
  ::SetFocus(owner);
  // The wParam of WM_QUIT is the exit code, so the outer loop ends with the same value.
  if (quit) ::PostQuitMessage(static_cast<int>(msg.wParam));
  return true;
}

void CWindowWnd::DestroyNative() {
  if (IsWindow()) ::DestroyWindow(m_hWnd);
}

void CWindowWnd::PostClose() {
  if (IsWindow()) ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CWindowWnd::CenterOnOwner() {
  RECT window = {};
  ::GetWindowRect(m_hWnd, &window);
  RECT work = {};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT area = work;
  if (HWND owner = ::GetWindow(m_hWnd, GW_OWNER)) ::GetWindowRect(owner, &area);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  // Centre over the area: an area spanning 0 to 1000 and a width of 300 give x = 500 - 150 = 350.
  int x = (area.left + area.right) / 2 - width / 2;
  int y = (area.top + area.bottom) / 2 - height / 2;
  // The right (bottom) edge is kept before the left (top) one only when the left is
  // already inside: a window wider than the free space stays at the right edge.
  if (x < work.left) {
    x = work.left;
  } else if (x + width > work.right) {
    x = work.right - width;
  }
  if (y < work.top) {
    y = work.top;
  } else if (y + height > work.bottom) {
    y = work.bottom - height;
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The client rectangle always starts at 0,0, so right and bottom are the client width and height;
// AdjustWindowRectEx then grows them by the frame.
void CWindowWnd::ResizeClientArea(int cx, int cy) {
  RECT rc = {};
  if (!::GetClientRect(m_hWnd, &rc)) return;
  if (cx != -1) rc.right = cx;
  if (cy != -1) rc.bottom = cy;
  const DWORD style = GetStyle();
  // Only a top-level window has a menu bar; for a child, GetMenu returns its id.
  const BOOL menu = ((style & WS_CHILD) == 0 && ::GetMenu(m_hWnd) != nullptr) ? TRUE : FALSE;
  if (!::AdjustWindowRectEx(&rc, style, menu, GetExStyle())) return;
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

void CWindowWnd::SetWindowIcon(UINT resourceId) {
  const HINSTANCE instance = ApplicationInstance();
  // Pairs each icon size's metrics and WM_SETICON kind with the member that owns that icon.
  const struct {
    int widthMetric, heightMetric;
    WPARAM which;
    HICON CWindowWnd::*held;
  } sizes[] = {{SM_CXICON, SM_CYICON, ICON_BIG, &CWindowWnd::m_bigIcon},
               {SM_CXSMICON, SM_CYSMICON, ICON_SMALL, &CWindowWnd::m_smallIcon}};
  for (const auto& size : sizes) {
    // If loading fails, the icon is null: WM_SETICON clears the window's icon, the previously
    // owned one is destroyed, and the member becomes null.
    HICON icon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON,
                                                 ::GetSystemMetrics(size.widthMetric),
                                                 ::GetSystemMetrics(size.heightMetric), LR_DEFAULTCOLOR));
    HICON previous = reinterpret_cast<HICON>(
        ::SendMessageW(m_hWnd, WM_SETICON, size.which, reinterpret_cast<LPARAM>(icon)));
    // The window hands back the icon it showed before: ours is destroyed now that nothing
    // shows it; one someone else set stays theirs.
    if (previous != nullptr && previous == this->*size.held && previous != icon) ::DestroyIcon(previous);
    this->*size.held = icon;
  }
}

void CWindowWnd::DestroyOwnIcons() {
  // Nulling the members keeps PostNcDestroy followed by the destructor from destroying the same
  // icon twice.
  for (HICON* icon : {&m_bigIcon, &m_smallIcon}) {
    if (*icon != nullptr) ::DestroyIcon(*icon);
    *icon = nullptr;
  }
}

CWindowWnd::~CWindowWnd() {
  // A window that outlives this object stops showing the icons before they are destroyed.
  if (IsWindow()) {
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, 0);
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, 0);
  }
  DestroyOwnIcons();
}

// This replaces CWnd::WindowProc entirely, so CWnd's On* handlers are not called for this class.
LRESULT CWindowWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) { return RouteMessage(msg, wParam, lParam); }

// handled starts TRUE, and the default handlers leave it so and return 0. Unless an override
// clears it, the five messages therefore get no default processing.
LRESULT CWindowWnd::RouteMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  BOOL handled = TRUE;
  LRESULT result = 0;
  switch (msg) {
    case WM_MOUSEACTIVATE:
      result = OnMouseActivateMessage(msg, wParam, lParam, handled);
      break;
    case WM_SETFOCUS:
      result = OnSetFocusMessage(msg, wParam, lParam, handled);
      break;
    case WM_KILLFOCUS:
      result = OnKillFocusMessage(msg, wParam, lParam, handled);
      break;
    case WM_ERASEBKGND:
      result = OnEraseBackgroundMessage(msg, wParam, lParam, handled);
      break;
    case WM_PAINT:
      result = OnPaintMessage(msg, wParam, lParam, handled);
      break;
    default:
      handled = FALSE;
      break;
  }
  // A handler may have destroyed the window: nothing is left to default to.
  if (handled || m_hWnd == nullptr) return result;
  // Calls the class procedure saved when the window was hooked and records the result in the
  // current message frame.
  return DefaultProcessing(msg, wParam, lParam);
}

LRESULT CWindowWnd::OnMouseActivateMessage(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
LRESULT CWindowWnd::OnSetFocusMessage(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
LRESULT CWindowWnd::OnKillFocusMessage(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
LRESULT CWindowWnd::OnEraseBackgroundMessage(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
LRESULT CWindowWnd::OnPaintMessage(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

// Runs after FinishDestroyed has unsubclassed and detached; the window is gone, so the icons it
// showed can be destroyed.
void CWindowWnd::PostNcDestroy() {
  DestroyOwnIcons();
  OnWindowDestroyed(m_lastHandle);
}
