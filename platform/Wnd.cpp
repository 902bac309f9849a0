#include "platform/Wnd.h"

#include <windowsx.h>
// windowsx.h names a macro like our operation.
#undef SubclassWindow
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/DeviceContext.h"

namespace {

std::atomic<platform::ErrorSink> g_errorSink{nullptr};

// Window objects by handle. FromHandle may be asked from any thread, so the map has a
// lock; the objects themselves belong to the UI thread.
std::mutex g_mapLock;
std::unordered_map<HWND, CWnd*>& HandleMap() {
  static auto* map = new std::unordered_map<HWND, CWnd*>;  // outlives static destructors
  return *map;
}

void MapHandle(HWND hwnd, CWnd* wnd) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  HandleMap()[hwnd] = wnd;
}

void UnmapHandle(HWND hwnd, const CWnd* wnd) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  auto it = HandleMap().find(hwnd);
  if (it != HandleMap().end() && it->second == wnd) HandleMap().erase(it);
}

// The message being dispatched on this thread (innermost first), kept on the stack of
// the window procedure rather than in the object so that nothing refers to an object
// that a handler deleted.
struct MessageFrame {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  WNDPROC superProc;
  bool defaulted;
  LRESULT defaultResult;
  MessageFrame* outer;
};
thread_local MessageFrame* t_frame = nullptr;

// The object that the window being created on this thread is to be hooked to.
thread_local CWnd* t_pendingHook = nullptr;

// The module our window classes are registered for: the one this code is linked into.
HINSTANCE CodeModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&CodeModule), &module);
  return module;
}

// Input method windows that the system may create for the thread inside the first
// window creation; they must not be taken for the window being created.
bool IsInputMethodWindow(HWND hwnd) {
  wchar_t name[16] = {};
  GetClassNameW(hwnd, name, 16);
  return lstrcmpiW(name, L"IME") == 0;
}

}  // namespace

namespace platform {

void SetWindowErrorSink(ErrorSink sink) { g_errorSink.store(sink); }

// Runs inside the catch blocks of entry points: whatever fails here (formatting, the sink
// itself) is swallowed, and the report is lost.
void ReportCaughtException(LPCWSTR where, const char* what) noexcept {
  try {
    CString text;
    CString detail(what != nullptr ? what : "unknown exception");
    text.Format(L"Exception caught in %s: %s", where, detail.GetString());
    if (ErrorSink sink = g_errorSink.load()) {
      sink(text);
    } else {
      text += L"\n";
      OutputDebugStringW(text);
    }
  } catch (...) {
  }
}

}  // namespace platform

// Construction

CWnd::CWnd() { LifetimeRecord().window = this; }

CWnd::~CWnd() {
  RunPendingFrees();
  EndReach();
  LifetimeRecord().window = nullptr;
  if (m_hWnd == nullptr) return;
  HWND hwnd = m_hWnd;
  const bool owned = m_subclassed;
  if (m_subclassed) {
    UnsubclassWindow();
  } else {
    Detach();
  }
  // Only windows whose messages we took are ours to destroy; an attached one is not.
  if (owned && ::IsWindow(hwnd)) ::DestroyWindow(hwnd);
}

LPCWSTR CWnd::RegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
  static std::mutex lock;
  static auto* names = new std::set<std::wstring>;
  CString name;
  name.Format(L"TmWnd:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
              static_cast<void*>(background), static_cast<void*>(icon));
  std::lock_guard<std::mutex> guard(lock);
  auto found = names->find(name.GetString());
  if (found != names->end()) return found->c_str();
  WNDCLASSW wc = {};
  wc.style = classStyle;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = CodeModule();
  wc.hCursor = cursor;
  wc.hbrBackground = background;
  wc.hIcon = icon;
  wc.lpszClassName = name;
  if (::RegisterClassW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  return names->insert(name.GetString()).first->c_str();
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                    const RECT& rect, HWND parent, UINT_PTR idOrMenu, LPVOID param) {
  if (m_hWnd != nullptr) return FALSE;
  struct Args {
    DWORD exStyle;
    LPCWSTR className;
    LPCWSTR windowName;
    DWORD style;
    RECT rect;
    HWND parent;
    UINT_PTR idOrMenu;
    LPVOID param;
  } args{exStyle, className, windowName, style, rect, parent, idOrMenu, param};
  HWND hwnd = CreateHooked(
      [](void* context) -> HWND {
        auto* a = static_cast<Args*>(context);
        return ::CreateWindowExW(a->exStyle, a->className, a->windowName, a->style, a->rect.left,
                                 a->rect.top, a->rect.right - a->rect.left,
                                 a->rect.bottom - a->rect.top, a->parent,
                                 reinterpret_cast<HMENU>(a->idOrMenu), CodeModule(), a->param);
      },
      &args);
  return hwnd != nullptr;
}

HWND CWnd::CreateHooked(HWND (*create)(void* context), void* context) {
  WeakRef<CWnd> self = GetWeakRef();
  CWnd* const outerPending = t_pendingHook;
  t_pendingHook = this;
  HHOOK hook = ::SetWindowsHookExW(WH_CBT, &CWnd::CreationHook, nullptr, ::GetCurrentThreadId());
  HWND hwnd = create(context);
  if (hook != nullptr) ::UnhookWindowsHookEx(hook);
  // Still pending when creation failed before the hook saw the window.
  t_pendingHook = outerPending;
  // A window that failed in WM_CREATE was destroyed again: the object has let go of it.
  if (hwnd == nullptr || self.Get() == nullptr) return nullptr;
  if (m_hWnd != hwnd) {
    // The hook never saw the window (it could not be installed): a window without its
    // object would be left behind with nobody to destroy it.
    ::DestroyWindow(hwnd);
    return nullptr;
  }
  return hwnd;
}

LRESULT CALLBACK CWnd::CreationHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && t_pendingHook != nullptr) {
    HWND hwnd = reinterpret_cast<HWND>(wParam);
    if (!IsInputMethodWindow(hwnd)) {
      CWnd* wnd = t_pendingHook;
      t_pendingHook = nullptr;
      // A hook procedure is an entry point: nothing may leave it. A window the object could
      // not take is destroyed again by CreateHooked, which finds it without its object.
      try {
        wnd->HookWindow(hwnd);
      } catch (const std::exception& e) {
        platform::ReportCaughtException(L"the window creation hook", e.what());
      } catch (...) {
        platform::ReportCaughtException(L"the window creation hook", nullptr);
      }
    }
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// The handle is stored only once the map holds it, so that an object whose mapping failed
// does not claim the window.
void CWnd::HookWindow(HWND hwnd) {
  MapHandle(hwnd, this);
  m_hWnd = hwnd;
  try {
    PreSubclassWindow();
  } catch (const std::exception& e) {
    platform::ReportCaughtException(L"PreSubclassWindow", e.what());
  } catch (...) {
    platform::ReportCaughtException(L"PreSubclassWindow", nullptr);
  }
  m_superProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
      hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::StandardWindowProc)));
  m_subclassed = true;
}

BOOL CWnd::DestroyWindow() {
  if (m_hWnd == nullptr) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (m_hWnd != nullptr || !::IsWindow(hwnd) || FromHandle(hwnd) != nullptr) return FALSE;
  HookWindow(hwnd);
  return TRUE;
}

HWND CWnd::UnsubclassWindow() {
  if (m_hWnd == nullptr || !m_subclassed) return nullptr;
  HWND hwnd = m_hWnd;
  // Somebody who subclassed the window after us still calls our procedure; taking it out
  // from under them would cut them off, so it stays and passes through to DefWindowProc.
  if (::GetWindowLongPtrW(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CWnd::StandardWindowProc)) {
    ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_superProc));
  }
  m_subclassed = false;
  return Detach();
}

BOOL CWnd::Attach(HWND hwnd) {
  if (m_hWnd != nullptr || hwnd == nullptr || FromHandle(hwnd) != nullptr) return FALSE;
  m_hWnd = hwnd;
  MapHandle(hwnd, this);
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  if (hwnd != nullptr) UnmapHandle(hwnd, this);
  m_hWnd = nullptr;
  m_subclassed = false;
  return hwnd;
}

// Attributes

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(g_mapLock);
  auto it = HandleMap().find(hwnd);
  return it == HandleMap().end() ? nullptr : it->second;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  const DWORD style = GetStyle();
  const DWORD changed = (style & ~remove) | add;
  if (changed == style) return FALSE;
  ::SetWindowLongW(m_hWnd, GWL_STYLE, LONG(changed));
  if (flags != 0) {
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  const DWORD style = GetExStyle();
  const DWORD changed = (style & ~remove) | add;
  if (changed == style) return FALSE;
  ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, LONG(changed));
  if (flags != 0) {
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  return TRUE;
}

void CWnd::ClientToScreen(LPRECT rect) const {
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::ScreenToClient(LPRECT rect) const {
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2);
}

CString CWnd::GetWindowText() const {
  CString text;
  const int length = ::GetWindowTextLengthW(m_hWnd);
  if (length > 0) {
    ::GetWindowTextW(m_hWnd, text.GetBuffer(length), length + 1);
    text.ReleaseBuffer(-1);
  }
  return text;
}

// Operations

void CWnd::CenterWindow(HWND alternateOwner) {
  const bool child = (GetStyle() & WS_CHILD) != 0;
  HWND center = alternateOwner != nullptr ? alternateOwner : (child ? GetParent() : GetOwner());
  CRect bounds;
  CRect area;
  if (child) {
    // A child is centred in its parent's client area, in the parent's coordinates.
    HWND parent = GetParent();
    ::GetClientRect(parent, &bounds);
    area = bounds;
    if (center != nullptr && center != parent) {
      ::GetWindowRect(center, &area);
      ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&area), 2);
    }
  } else {
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &bounds, 0);
    area = bounds;
    if (center != nullptr && ::IsWindowVisible(center) && !::IsIconic(center)) {
      ::GetWindowRect(center, &area);
    }
  }
  CRect window;
  GetWindowRect(&window);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  int x = (area.left + area.right) / 2 - width / 2;
  int y = (area.top + area.bottom) / 2 - height / 2;
  if (x + width > bounds.right) x = bounds.right - width;
  if (x < bounds.left) x = bounds.left;
  if (y + height > bounds.bottom) y = bounds.bottom - height;
  if (y < bounds.top) y = bounds.top;
  ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::DragAcceptFiles(BOOL accept) { ::DragAcceptFiles(m_hWnd, accept); }

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  return reinterpret_cast<HICON>(
      SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

bool CWnd::DeleteWhenReleased() {
  Lifetime::Record& life = LifetimeRecord();
  if (life.deleting) return true;
  // Frees still waiting for a loop nested below the caller's mean that frames the caller
  // does not see may still use what they free. Frees the loop's turn would run here (every
  // frame that was on the stack when they were asked has returned) run with the deletion.
  if (life.holds > 0 || life.deleteAsked || (!life.frees.empty() && !CWndHold::MayRunNow(life))) {
    life.deleteAsked = true;
    CWndHold::Wait(SharedLifetimeRecord());
    return false;
  }
  life.deleting = true;
  delete this;
  return true;
}

void CWnd::FreeWhenReleased(std::function<void()> free) {
  if (!free) return;
  // Behind frees that already wait, so that they run in the order asked.
  Lifetime::Record& life = LifetimeRecord();
  if (life.holds > 0 || !life.frees.empty()) {
    try {
      life.frees.push_back(std::move(free));
      CWndHold::Wait(SharedLifetimeRecord());
      return;
    } catch (...) {
      // Out of memory: rather freed now, as when nothing held the object.
    }
  }
  free();
}

void CWnd::RunPendingFrees() {
  // Taken out first: a free may set off messages that hold the object again and end.
  Lifetime::Record& life = LifetimeRecord();
  while (!life.frees.empty()) {
    std::vector<std::function<void()>> frees;
    frees.swap(life.frees);
    for (std::function<void()>& free : frees) free();
  }
}

// Overridables

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (DispatchToHandler(msg, wParam, lParam, &result)) return result;
  return DefWindowProc(msg, wParam, lParam);
}

LRESULT CWnd::Default() {
  MessageFrame* frame = t_frame;
  if (frame == nullptr || frame->hwnd != m_hWnd) return 0;
  frame->defaultResult =
      ::CallWindowProcW(frame->superProc, frame->hwnd, frame->msg, frame->wParam, frame->lParam);
  frame->defaulted = true;
  return frame->defaultResult;
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC super = m_superProc != nullptr ? m_superProc : &::DefWindowProcW;
  const LRESULT result = ::CallWindowProcW(super, m_hWnd, msg, wParam, lParam);
  MessageFrame* frame = t_frame;
  if (frame != nullptr && frame->hwnd == m_hWnd && frame->msg == msg) {
    frame->defaulted = true;
    frame->defaultResult = result;
  }
  return result;
}

// Message handlers: the default of each is the window's own processing.

int CWnd::OnCreate(LPCREATESTRUCTW) { return int(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
void CWnd::OnNcPaint() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return BOOL(Default()); }
void CWnd::OnActivate(UINT, HWND, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return BOOL(Default()); }
BOOL CWnd::OnSetCursor(HWND, UINT, UINT) { return BOOL(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSetFocus(HWND) { Default(); }
void CWnd::OnKillFocus(HWND) { Default(); }
void CWnd::OnCaptureChanged(HWND) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }

// Implementation

BOOL CWnd::DispatchToHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  const UINT keyFlags = UINT(wParam);
  // Handlers without a result answer what their default processing answered, if they
  // asked for it, else 0.
  auto voidResult = [&]() {
    MessageFrame* frame = t_frame;
    const bool ours = frame != nullptr && frame->hwnd == m_hWnd && frame->msg == msg;
    *result = ours && frame->defaulted ? frame->defaultResult : 0;
  };
  switch (msg) {
    case WM_CREATE: *result = OnCreate(reinterpret_cast<LPCREATESTRUCTW>(lParam)); return TRUE;
    case WM_DESTROY: OnDestroy(); break;
    case WM_PAINT: OnPaint(); break;
    case WM_ERASEBKGND: {
      CDC dc = CDC::Borrow(reinterpret_cast<HDC>(wParam));
      *result = OnEraseBkgnd(&dc);
      return TRUE;
    }
    case WM_NCPAINT: OnNcPaint(); break;
    case WM_SIZE: OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_MOVE: OnMove(short(LOWORD(lParam)), short(HIWORD(lParam))); break;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); break;
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)); break;
    // Without valid rectangles asked for, lParam is a plain RECT: only rgrc[0] exists.
    case WM_NCCALCSIZE: OnNcCalcSize(BOOL(wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)); break;
    case WM_NCHITTEST: *result = OnNcHitTest(point); return TRUE;
    case WM_NCACTIVATE: *result = OnNcActivate(BOOL(wParam)); return TRUE;
    case WM_ACTIVATE: OnActivate(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam)); break;
    case WM_ACTIVATEAPP: OnActivateApp(BOOL(wParam), DWORD(lParam)); break;
    case WM_MOUSEMOVE: OnMouseMove(keyFlags, point); break;
    case WM_MOUSELEAVE: OnMouseLeave(); break;
    case WM_MOUSEHOVER: OnMouseHover(keyFlags, point); break;
    case WM_LBUTTONDOWN: OnLButtonDown(keyFlags, point); break;
    case WM_LBUTTONUP: OnLButtonUp(keyFlags, point); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(keyFlags, point); break;
    case WM_RBUTTONDOWN: OnRButtonDown(keyFlags, point); break;
    case WM_RBUTTONUP: OnRButtonUp(keyFlags, point); break;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(keyFlags, point); break;
    case WM_MOUSEWHEEL:
      *result = OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), point);
      return TRUE;
    case WM_SETCURSOR:
      *result = OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case WM_KEYDOWN: OnKeyDown(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_KEYUP: OnKeyUp(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_CHAR: OnChar(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_TIMER: OnTimer(wParam); break;
    case WM_SETFOCUS: OnSetFocus(reinterpret_cast<HWND>(wParam)); break;
    case WM_KILLFOCUS: OnKillFocus(reinterpret_cast<HWND>(wParam)); break;
    case WM_CAPTURECHANGED: OnCaptureChanged(reinterpret_cast<HWND>(lParam)); break;
    case WM_CLOSE: OnClose(); break;
    case WM_SHOWWINDOW: OnShowWindow(BOOL(wParam), UINT(lParam)); break;
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wParam)); break;
    case WM_SYSCOMMAND: OnSysCommand(UINT(wParam), lParam); break;
    case WM_QUERYDRAGICON: *result = reinterpret_cast<LRESULT>(OnQueryDragIcon()); return TRUE;
    case WM_COMMAND:
      if (!OnCommand(wParam, lParam)) return FALSE;
      *result = 0;
      return TRUE;
    default: return FALSE;
  }
  voidResult();
  return TRUE;
}

LRESULT CALLBACK CWnd::StandardWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = FromHandle(hwnd);
  if (wnd == nullptr || !wnd->m_subclassed) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  // Until the object has had its last word on this message (PostNcDestroy included).
  const CWndHold hold(wnd, CWndHold::kWayIn);
  MessageFrame frame{hwnd, msg, wParam, lParam, wnd->m_superProc, false, 0, t_frame};
  t_frame = &frame;
  LRESULT result = 0;
  try {
    result = wnd->WindowProc(msg, wParam, lParam);
  } catch (const std::exception& e) {
    platform::ReportCaughtException(L"a window procedure", e.what());
  } catch (...) {
    platform::ReportCaughtException(L"a window procedure", nullptr);
  }
  t_frame = frame.outer;
  if (msg == WM_NCDESTROY) {
    // The previous procedure frees its own data at WM_NCDESTROY: it gets the message even
    // when a handler swallowed it. The object may be gone already (a handler deleted it).
    if (!frame.defaulted) ::CallWindowProcW(frame.superProc, hwnd, msg, wParam, lParam);
    if (FromHandle(hwnd) == wnd) wnd->FinishDestroyed();
  }
  return result;
}

void CWnd::FinishDestroyed() {
  UnsubclassWindow();
  try {
    PostNcDestroy();
  } catch (const std::exception& e) {
    platform::ReportCaughtException(L"PostNcDestroy", e.what());
  } catch (...) {
    platform::ReportCaughtException(L"PostNcDestroy", nullptr);
  }
}

// ---------------------------------------------------------------------------------------
// Holds

HWND platform::WindowAbove(HWND hwnd) {
  if ((::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) != 0) return ::GetAncestor(hwnd, GA_PARENT);
  return ::GetWindow(hwnd, GW_OWNER);
}

namespace {

// Ways in of this thread that are running: the depth of the dispatch under way.
thread_local int t_waysIn = 0;
// The innermost dispatch of the thread's message loop on the stack (NULL outside every
// one), and the number the last one was given: each gets a number never given before.
thread_local CLoopDispatch* t_dispatch = nullptr;
thread_local unsigned long long t_dispatchesGiven = 0;
// Objects with frees or a deletion waiting, in the order first asked. Work asked inside a
// dispatch of the message loop waits for the outermost such dispatch that is still
// running to return; work asked outside every dispatch (before the loop runs, or under a
// loop of the program's own) waits, with the shallowest depth of ways in it was asked at,
// for a turn of a loop dispatched below that depth (see CWndHold::RunWaitingForLoop).
struct WaitingWork {
  static constexpr int kInsideOnly = -1;
  std::shared_ptr<Lifetime::Record> record;
  int askedAt = kInsideOnly;
  unsigned long long dispatch = 0;  // 0: asked outside every dispatch only
};
thread_local std::vector<WaitingWork> t_waiting;
// The thread timer that brings the loop's turn; 0 while none is set.
thread_local UINT_PTR t_loopTimer = 0;

// Whether the loop dispatch with that number is still on the stack and has not returned.
bool IsRunning(unsigned long long dispatch) {
  for (const CLoopDispatch* d = t_dispatch; d != nullptr; d = d->Outer()) {
    if (d->Number() == dispatch) return !d->HasReturned();
  }
  return false;
}

// Whether a loop turn dispatched at `turnDepth` may run the work: every frame that was on
// the stack when it was asked has returned, as far as can be told. Asked in a dispatch of
// the message loop, that dispatch has returned; asked outside every dispatch, the turn is
// below the ways in it was asked in, and asked outside every message (depth 0), outside
// every message too.
bool MayRunAt(const WaitingWork& waiting, int turnDepth) {
  const Lifetime::Record& record = *waiting.record;
  if (record.window == nullptr || record.holds != 0) return false;
  if (waiting.askedAt != WaitingWork::kInsideOnly && turnDepth >= std::max(waiting.askedAt, 1)) return false;
  return waiting.dispatch == 0 || !IsRunning(waiting.dispatch);
}

bool HasWork(const Lifetime::Record& record) {
  return record.window != nullptr && (!record.frees.empty() || record.deleteAsked);
}

}  // namespace

CLoopDispatch::CLoopDispatch() : m_outer(t_dispatch), m_number(++t_dispatchesGiven) { t_dispatch = this; }

// The loop's turn runs before the dispatch leaves the stack, so that what the turn's own
// work asks (a deletion that destroys windows) belongs to this dispatch and runs in it too.
CLoopDispatch::~CLoopDispatch() {
  m_returned = true;
  if (!t_waiting.empty()) CWndHold::RunLoopTurn();
  t_dispatch = m_outer;
}

CWndHold::CWndHold(HWND window, Kind kind) {
  if (kind == kWayIn) EnterWayIn();
  HoldFrom(window);
}

CWndHold::CWndHold(CWnd* wnd, Kind kind) {
  if (kind == kWayIn) EnterWayIn();
  if (wnd == nullptr) return;
  Hold(wnd);
  if (wnd->m_hWnd != nullptr) HoldFrom(platform::WindowAbove(wnd->m_hWnd));
}

void CWndHold::EnterWayIn() {
  m_wayIn = true;
  ++t_waysIn;
}

void CWndHold::HoldFrom(HWND window) {
  const DWORD thread = ::GetCurrentThreadId();
  for (HWND hwnd = window; hwnd != nullptr; hwnd = platform::WindowAbove(hwnd)) {
    if (::GetWindowThreadProcessId(hwnd, nullptr) != thread) continue;
    if (CWnd* wnd = CWnd::FromHandle(hwnd)) Hold(wnd);
  }
}

// Out of memory, the object is not held rather than held for ever.
void CWndHold::Hold(CWnd* wnd) {
  try {
    m_held.push_back(wnd->SharedLifetimeRecord());
  } catch (...) {
    return;
  }
  ++wnd->LifetimeRecord().holds;
}

// Ending a hold or a way in runs nothing: a way in ending is not where its caller's frames
// end (the program may have called the operation that sent the message). It only brings
// the loop's turn when what waits may run there.
CWndHold::~CWndHold() {
  for (const std::shared_ptr<Lifetime::Record>& record : m_held) {
    if (record->window != nullptr) --record->holds;
  }
  if (m_wayIn) --t_waysIn;
  if (!t_waiting.empty()) AskLoopTurn();
}

void CWndHold::Wait(const std::shared_ptr<Lifetime::Record>& record) {
  // Objects deleted meanwhile by their owners have nothing left to wait for: they leave
  // the list here too, so that it does not grow while no loop turns.
  t_waiting.erase(std::remove_if(t_waiting.begin(), t_waiting.end(),
                                 [](const WaitingWork& waiting) { return !HasWork(*waiting.record); }),
                  t_waiting.end());
  auto it = std::find_if(t_waiting.begin(), t_waiting.end(),
                         [&record](const WaitingWork& waiting) { return waiting.record == record; });
  if (it == t_waiting.end()) {
    try {
      it = t_waiting.insert(t_waiting.end(), WaitingWork{record});
    } catch (...) {
      // Out of memory: the object keeps its work until it is asked again, deleted, or the
      // kit's release runs what waits.
      return;
    }
  }
  // A dispatch still running when asked before is this one or one outside it: it stays
  // the one to wait for.
  if (t_dispatch == nullptr) {
    it->askedAt = it->askedAt == WaitingWork::kInsideOnly ? t_waysIn : std::min(it->askedAt, t_waysIn);
  } else if (it->dispatch == 0 || !IsRunning(it->dispatch)) {
    it->dispatch = t_dispatch->Number();
  }
  AskLoopTurn();
}

bool CWndHold::MayRunNow(const Lifetime::Record& record) {
  for (const WaitingWork& waiting : t_waiting) {
    if (waiting.record.get() == &record) return MayRunAt(waiting, t_waysIn);
  }
  // Not listed (the list could not grow): nothing is known to wait for a loop.
  return record.holds == 0;
}

void CWndHold::AskLoopTurn() {
  if (t_loopTimer != 0) return;
  const int depth = t_waysIn;
  const bool runnable = std::any_of(t_waiting.begin(), t_waiting.end(),
                                    [depth](const WaitingWork& waiting) { return MayRunAt(waiting, depth); });
  if (runnable) t_loopTimer = ::SetTimer(nullptr, 0, 0, &CWndHold::RunWaitingForLoop);
}

void CWndHold::RunWaitingWork(const std::shared_ptr<Lifetime::Record>& record) {
  CWnd* wnd = record->window;
  if (wnd == nullptr) return;
  if (!record->frees.empty()) {
    // A free may hold the object again: the object stays until that hold ends and a later
    // turn runs the rest.
    ++record->holds;
    wnd->RunPendingFrees();
    if (record->window == nullptr) return;
    --record->holds;
    if (record->holds > 0 || !record->frees.empty()) {
      Wait(record);
      return;
    }
  }
  if (!record->deleteAsked) return;
  // Cleared first: a message the destructor itself sets off holds the object again and
  // must not delete it a second time.
  record->deleteAsked = false;
  record->deleting = true;
  delete wnd;
}

void CWndHold::RunWaiting(int turnDepth, bool whateverTheDepth) {
  for (;;) {
    // Taken out before it runs: what it sets off may ask again and must find it gone.
    std::shared_ptr<Lifetime::Record> record;
    for (auto it = t_waiting.begin(); it != t_waiting.end();) {
      if (!HasWork(*it->record)) {
        it = t_waiting.erase(it);
        continue;
      }
      if (it->record->holds == 0 && (whateverTheDepth || MayRunAt(*it, turnDepth))) {
        record = it->record;
        t_waiting.erase(it);
        break;
      }
      ++it;
    }
    if (record == nullptr) break;
    RunWaitingWork(record);
  }
  // A burst of work leaves no memory behind once it has all run.
  if (t_waiting.empty()) std::vector<WaitingWork>().swap(t_waiting);
}

void CWndHold::RunAllWaiting() {
  // A way in of its own: what the work sets off is run by this same call.
  ++t_waysIn;
  RunWaiting(0, true);
  --t_waysIn;
  if (t_waiting.empty() && t_loopTimer != 0) {
    ::KillTimer(nullptr, t_loopTimer);
    t_loopTimer = 0;
  }
}

// The loop's turn comes at the end of each dispatch of the thread's message loop and, for
// work asked outside every dispatch or held past the end of its own, as a thread timer,
// which every loop dispatches, the system's modal loops included. A turn runs what no
// frame on the stack may still use: work whose dispatch has returned, and work asked
// outside every dispatch deeper than the turn. A loop nested in a handler (a modal box, a
// pump, a menu) turns inside that handler's dispatch and way in, and so runs nothing the
// handler's frames may still use.
void CALLBACK CWndHold::RunWaitingForLoop(HWND, UINT, UINT_PTR, DWORD) {
  if (t_loopTimer != 0) ::KillTimer(nullptr, t_loopTimer);
  t_loopTimer = 0;
  RunLoopTurn();
}

// A way in of its own.
void CWndHold::RunLoopTurn() noexcept {
  const int turnDepth = t_waysIn;
  ++t_waysIn;
  try {
    RunWaiting(turnDepth, false);
  } catch (const std::exception& e) {
    platform::ReportCaughtException(L"the message loop's deferred frees", e.what());
  } catch (...) {
    platform::ReportCaughtException(L"the message loop's deferred frees", nullptr);
  }
  --t_waysIn;
  if (!t_waiting.empty()) AskLoopTurn();
}
