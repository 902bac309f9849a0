// The window object every window class of the program derives from.
//
// A CWnd is tied to one HWND. Windows the object creates itself (CreateEx, and the dialog
// creation of CDialog) are hooked to it before their first message, so WM_NCCREATE,
// WM_NCCALCSIZE and WM_CREATE already reach the object's handlers during creation.
// An existing window can be subclassed (its messages then reach the object too) or only
// attached (the object wraps the handle; messages keep going to the window's own
// procedure).
//
// Messages are dispatched to one virtual handler per message with the arguments already
// unpacked. A handler that is not overridden does the window's default processing; an
// override calls Default() where it wants that processing. Messages without a handler of
// their own (registered messages among them) reach WindowProc, the override point for
// everything else.
//
// Lifetime: after the last message (WM_NCDESTROY) the object lets go of the handle and
// calls PostNcDestroy, where windows that own themselves delete the object. Nothing that
// runs after a handler touches the object again, so a handler may destroy its own window
// (and object), as long as it does not use `this` afterwards; WeakRef<CWnd> tells whether an
// object still exists. Code that deletes a window object while something may still be
// running on it asks DeleteWhenReleased: every way into an object from outside (its
// messages, the messages of the windows it parents or owns, the pump's pre-translation,
// the kit's timer ticks and tasks) holds it through CWndHold, and so does an operation
// that reports and goes on. A held object goes when control returns to the message loop
// that was running when its deletion was asked, or at the kit's release; never when a
// message, a report or an operation ends, so whoever called in finds it whole.
//
// No exception leaves a window procedure: an exception from a handler is reported through
// the error sink (see SetWindowErrorSink) and the message answers 0.
//
// UI thread only, apart from FromHandle and WeakRef<CWnd>::Get, which any thread may call.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/CString.h"
#include "platform/Geometry.h"
#include "platform/Lifetime.h"

class CDC;

namespace platform {

// Receives the text of an exception caught at a window procedure or another entry point
// of the platform layer. The kit sets one that writes its log; without one the text goes
// to OutputDebugStringW.
using ErrorSink = void (*)(LPCWSTR text);
void SetWindowErrorSink(ErrorSink sink);
// Reports an exception caught at an entry point; `where` names that entry point.
// Never throws: an exception from the sink or from building the text loses the report.
void ReportCaughtException(LPCWSTR where, const char* what) noexcept;

}  // namespace platform

class CWnd;

namespace platform {

// The next window up from hwnd: a child's parent, a top-level window's owner; NULL at the top.
HWND WindowAbove(HWND hwnd);

}  // namespace platform

class CWnd : public virtual Lifetime {
 public:
  HWND m_hWnd = nullptr;

 private:
  // The window's procedure before we hooked it: the default processing.
  WNDPROC m_superProc = nullptr;
  // The window's messages pass through the object (created or subclassed, not attached).
  bool m_subclassed = false;
 public:

  // Construction
  CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  // A window the object still holds is unhooked from it and then destroyed (an attached
  // foreign window is only let go); its last messages no longer reach the object.
  virtual ~CWnd();

  // Registers (once) a window class whose windows are meant for CreateEx and returns its
  // name; the same arguments give the same class. The class's own procedure is
  // DefWindowProc: the object does everything else.
  static LPCWSTR RegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr,
                                  HBRUSH background = nullptr, HICON icon = nullptr);

  // Creates a window of any class (ours or a system class) and hooks it to this object
  // before its first message. `idOrMenu` is the child id for WS_CHILD windows, else a menu
  // handle. FALSE when the object already has a window or creation failed.
  BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                const RECT& rect, HWND parent, UINT_PTR idOrMenu = 0, LPVOID param = nullptr);
  BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                const RECT& rect, CWnd* parent, UINT_PTR idOrMenu = 0, LPVOID param = nullptr) {
    return CreateEx(exStyle, className, windowName, style, rect, parent ? parent->m_hWnd : nullptr,
                    idOrMenu, param);
  }
  BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                const RECT& rect, std::nullptr_t, UINT_PTR idOrMenu = 0, LPVOID param = nullptr) {
    return CreateEx(exStyle, className, windowName, style, rect, HWND(nullptr), idOrMenu, param);
  }
  BOOL DestroyWindow();

  // Routes the messages of an existing window through this object (FALSE when the object
  // has a window already, the handle is not a window or belongs to another object).
  BOOL SubclassWindow(HWND hwnd);
  // Gives the window its previous procedure back and lets go of it; returns the handle.
  HWND UnsubclassWindow();
  // Wraps a window without taking its messages; FromHandle then finds the object.
  BOOL Attach(HWND hwnd);
  HWND Detach();

  // Attributes
  // The object hooked or attached to hwnd; NULL for windows no object holds.
  static CWnd* FromHandle(HWND hwnd);
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }
  WeakRef<CWnd> GetWeakRef() const { return WeakRef<CWnd>(const_cast<CWnd*>(this)); }

  // Deletes the object now or, while it is held (one of its messages, its tick, a task,
  // a report or a message of a window it parents or owns is being handled), from the turn
  // of the message loop that was running when it was asked, once nothing holds it
  // (CWndHold): the routes still on the stack then read a whole object. TRUE when deleted
  // now. Asked again meanwhile, or while the object is being deleted, it does nothing
  // more.
  bool DeleteWhenReleased();
  // IsDeleteAsked (Lifetime) answers TRUE once this was asked or the object is being
  // deleted: code still running on it stops using it.

  // The same for something that lives inside the object (a control of a dialog, taken out
  // of it): `free` runs now or, while the object is held or earlier frees still wait, from
  // the same loop turn, after those and before the object's own deferred deletion. Frees still
  // waiting when the object is deleted run then: RunPendingFrees, which the destructor of
  // a class whose frees reach into it calls first, and ~CWnd at the latest. `free` must
  // not throw.
  void FreeWhenReleased(std::function<void()> free);
  void RunPendingFrees();

  DWORD GetStyle() const { return DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return DWORD(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }
  // Removes then adds style bits; `flags` other than 0 also refreshes the frame with
  // SetWindowPos(flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
  // SWP_FRAMECHANGED). TRUE when the style changed.
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  // The parent of a child window, the owner of a top-level one (::GetParent).
  HWND GetParent() const { return ::GetParent(m_hWnd); }
  HWND GetOwner() const { return ::GetWindow(m_hWnd, GW_OWNER); }
  BOOL IsWindow() const { return m_hWnd != nullptr && ::IsWindow(m_hWnd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
  void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
  void ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
  void ClientToScreen(LPRECT rect) const;
  void ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
  void ScreenToClient(LPRECT rect) const;
  CString GetWindowText() const;
  void SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }

  // Operations
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  BOOL MoveWindow(LPCRECT rect, BOOL repaint = TRUE) {
    return MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                      repaint);
  }
  BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
  }
  // Centres the window over `alternateOwner`, else over its owner (parent for a child),
  // else over the work area, kept inside the work area.
  void CenterWindow(HWND alternateOwner = nullptr);
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(LPCRECT rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  HWND SetFocus() { return ::SetFocus(m_hWnd); }
  HWND SetCapture() { return ::SetCapture(m_hWnd); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  BOOL BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }
  void ShowOwnedPopups(BOOL show = TRUE) { ::ShowOwnedPopups(m_hWnd, show); }
  void DragAcceptFiles(BOOL accept = TRUE);
  HICON SetIcon(HICON icon, BOOL big);
  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs) { return ::SetTimer(m_hWnd, id, elapseMs, nullptr); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageW(m_hWnd, msg, wParam, lParam);
  }
  BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::PostMessageW(m_hWnd, msg, wParam, lParam);
  }

  // Overridables
  // Sees every message the thread's pump takes for this window or one of its children or
  // owned windows before it is translated and dispatched; TRUE eats the message.
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Called with m_hWnd set, just before the object starts receiving the window's messages
  // (during creation before WM_NCCREATE, or in SubclassWindow).
  virtual void PreSubclassWindow() {}
  // Called after the window's last message, once the object let go of the handle. Windows
  // that own themselves delete the object here; nothing touches it afterwards.
  virtual void PostNcDestroy() {}
  // Every message of a hooked window. The default dispatches to the handlers below and
  // does the default processing for the rest; overrides handle their own (registered)
  // messages and pass the others on to CWnd::WindowProc.
  virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

 protected:
  // The default processing of the message being dispatched to this window (the window's
  // previous procedure). Only valid inside the handler of that message: a handler called
  // directly from another handler must not rely on it.
  LRESULT Default();
  // The window's previous procedure for any message.
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

  // Message handlers (each one's default is Default()).
  virtual int OnCreate(LPCREATESTRUCTW cs);
  virtual void OnDestroy();
  virtual void OnPaint();
  virtual BOOL OnEraseBkgnd(CDC* dc);
  virtual void OnNcPaint();
  virtual void OnSize(UINT type, int cx, int cy);
  virtual void OnMove(int x, int y);
  virtual void OnGetMinMaxInfo(MINMAXINFO* info);
  virtual void OnWindowPosChanging(WINDOWPOS* pos);
  // The result is what Default() answered, unless the override answers otherwise by not
  // calling it (then 0, which keeps the client area at the top-left of the proposal).
  virtual void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  virtual LRESULT OnNcHitTest(CPoint screenPoint);
  virtual BOOL OnNcActivate(BOOL active);
  virtual void OnActivate(UINT state, HWND other, BOOL minimized);
  virtual void OnActivateApp(BOOL active, DWORD otherThreadId);
  virtual void OnMouseMove(UINT flags, CPoint point);
  virtual void OnMouseLeave();
  virtual void OnMouseHover(UINT flags, CPoint point);
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnLButtonUp(UINT flags, CPoint point);
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  virtual void OnRButtonDown(UINT flags, CPoint point);
  virtual void OnRButtonUp(UINT flags, CPoint point);
  virtual void OnRButtonDblClk(UINT flags, CPoint point);
  // `screenPoint` in screen coordinates, as the message gives it.
  virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint);
  virtual BOOL OnSetCursor(HWND window, UINT hitTest, UINT message);
  virtual void OnKeyDown(UINT key, UINT repeatCount, UINT flags);
  virtual void OnKeyUp(UINT key, UINT repeatCount, UINT flags);
  virtual void OnChar(UINT ch, UINT repeatCount, UINT flags);
  virtual void OnTimer(UINT_PTR id);
  virtual void OnSetFocus(HWND oldFocus);
  virtual void OnKillFocus(HWND newFocus);
  virtual void OnCaptureChanged(HWND newCapture);
  virtual void OnClose();
  virtual void OnShowWindow(BOOL show, UINT status);
  virtual void OnDropFiles(HDROP drop);
  virtual void OnSysCommand(UINT id, LPARAM lParam);
  virtual HCURSOR OnQueryDragIcon();
  // WM_COMMAND; TRUE when handled (the message then answers 0).
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

  // Implementation
  // Runs the typed handler of msg; FALSE (result untouched) for a message without one.
  BOOL DispatchToHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

 private:
  friend class CDialog;
  friend class CWndHold;
  static LRESULT CALLBACK StandardWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam);
  // Hooks the object to the window: handle map, PreSubclassWindow, window procedure.
  void HookWindow(HWND hwnd);
  // After WM_NCDESTROY: unhooks and lets go of the handle, then PostNcDestroy.
  void FinishDestroyed();
  // Runs `create` with this object waiting to be hooked to the first window it makes.
  HWND CreateHooked(HWND (*create)(void* context), void* context);

};

// Holds back the deletion (CWnd::DeleteWhenReleased) of a window object and of the objects
// of every window above its window (parents of a child, owners of a top-level window) for
// as long as it lives: the routes of an owned popup reach into the controls of the dialog
// that owns it, those of a child window into its parent's. An object deleted outright
// meanwhile is passed over.
//
// A hold is either a way in or taken on the way. A way in is placed once for each entry
// from outside: the window procedure (every message of every object's window, tasks
// handed to a dialog among them), the pump's pre-translation, the kit's timer tick
// dispatch and the task that acts on an object; code inside those needs no hold of its
// own. The ways in on the stack are the depth of the dispatch under way. A hold taken on
// the way (an operation that reports to a handler and goes on afterwards) only holds.
//
// What is asked while an object is held (its frees, its deletion) runs only when control
// returns to the message loop that was running when it was asked, once nothing holds the
// object. Asked during a dispatch of the thread's message loop (CLoopDispatch), that is
// the end of that dispatch, or a later turn once it has returned; asked outside every
// dispatch (before the loop runs, or under a loop of the program's own), it is a turn of a
// loop dispatched at a depth below the one it was asked at, and asked outside every
// message, a turn outside every message too. Neither the end of a hold nor the end of a
// way in runs it, so whoever called an operation (a handler, or the program itself)
// returns to it whole, and a loop nested in the dispatch it was asked in (a modal box, a
// pump or a menu in a handler) runs none of it. Outside every dispatch only the depth of
// ways in tells: a loop the program runs in a window procedure or timer callback of its
// own, which is no way in, may run what that procedure asked. The kit's release runs
// everything that waits (RunAllWaiting), so that nothing depends on a loop turning after
// it. UI thread only: windows of other threads are passed over.
class CWndHold {
 public:
  enum Kind { kOnTheWay, kWayIn };

  explicit CWndHold(HWND window, Kind kind = kOnTheWay);
  // The object itself even without a window, then the windows above its window.
  explicit CWndHold(CWnd* wnd, Kind kind = kOnTheWay);
  ~CWndHold();
  CWndHold(const CWndHold&) = delete;
  CWndHold& operator=(const CWndHold&) = delete;

  // Runs now, in the order asked, the frees and deletions that wait on objects nothing
  // holds, whatever loop they wait for. The kit's release calls it: after it the program
  // may end without turning a loop again.
  static void RunAllWaiting();

 private:
  void Hold(CWnd* wnd);
  void HoldFrom(HWND window);
  friend class CWnd;
  void EnterWayIn();
  // Notes that the object has work waiting, asked at the current depth.
  static void Wait(const std::shared_ptr<Lifetime::Record>& record);
  // Whether the object's waiting work may run at the current depth, as a loop's turn here
  // would run it.
  static bool MayRunNow(const Lifetime::Record& record);
  // Sets the thread timer that brings the loop's turn when some waiting work may run at
  // the current depth.
  static void AskLoopTurn();
  // The frees, then the deletion, of an object nobody holds any more.
  static void RunWaitingWork(const std::shared_ptr<Lifetime::Record>& record);
  // Runs, until none is left, the waiting work that a turn at turnDepth may run.
  static void RunWaiting(int turnDepth, bool whateverTheDepth);
  static void CALLBACK RunWaitingForLoop(HWND, UINT, UINT_PTR, DWORD);
  // A turn of the loop running now: what waits and may run here runs.
  friend class CLoopDispatch;
  static void RunLoopTurn() noexcept;

  std::vector<std::shared_ptr<Lifetime::Record>> m_held;
  bool m_wayIn = false;
};

// One dispatch of the thread's message loop, from taking the message to its return: the
// loop turns (CWndHold) when it ends. platform::PumpMessage places one for every message,
// so the program's run loop and the modal loops of its dialogs are such loops; a loop that
// dispatches without it (a message box, a menu, a pump of a handler's own) turns inside
// the dispatch that runs it. Cheap: two thread variables, and a look at what waits.
class CLoopDispatch {
 public:
  CLoopDispatch();
  ~CLoopDispatch();
  CLoopDispatch(const CLoopDispatch&) = delete;
  CLoopDispatch& operator=(const CLoopDispatch&) = delete;

  // The dispatch this one runs inside (a modal loop's in the handler that runs it); NULL
  // for the outermost.
  const CLoopDispatch* Outer() const { return m_outer; }
  // Never the same for two dispatches of the thread.
  unsigned long long Number() const { return m_number; }
  // Whether the message was dispatched: the loop's turn is running.
  bool HasReturned() const { return m_returned; }

 private:
  CLoopDispatch* m_outer;
  unsigned long long m_number;
  bool m_returned = false;
};
