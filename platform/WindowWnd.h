// A plain window of a class of its own (or a superclass of a system class) whose five
// messages that matter to embedded objects (mouse activation, focus gained and lost,
// background erasing, painting) go to overridable handlers; everything else keeps the
// class's default processing. Built on CWnd, which hooks the object to the window before
// its first message and lets go of it after the last.
//
// UI thread only.
#pragma once

#include <windows.h>

#include "platform/Wnd.h"

class CWindowWnd : public CWnd {
 public:
  CWindowWnd() = default;
  ~CWindowWnd() override;

  // Attributes
  HWND GetHandle() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  // Operations
  // Registers the class (a superclass when SuperclassSourceName names one) and creates the
  // window; NULL when either fails. `menu` is the child id for a child window.
  HWND CreateNativeWindow(HWND parent, LPCWSTR name, DWORD style, DWORD exStyle, int x, int y, int cx, int cy,
                          HMENU menu = nullptr);
  HWND CreateNativeWindow(HWND parent, LPCWSTR name, DWORD style, DWORD exStyle, const RECT& rc,
                          HMENU menu = nullptr) {
    return CreateNativeWindow(parent, name, style, exStyle, rc.left, rc.top, rc.right - rc.left,
                              rc.bottom - rc.top, menu);
  }
  // Routes an existing window's messages through this object; NULL when that fails.
  HWND SubclassNative(HWND hwnd);
  // Gives a subclassed window its own procedure back.
  void UnsubclassNative();
  void ShowNative(bool show = true, bool takeFocus = true);
  // Shows the window and runs messages until it is gone, with its owner disabled for the
  // time. A WM_QUIT met on the way ends the loop and is posted again for the outer loop.
  bool RunModal();
  void DestroyNative();
  void PostClose();
  // Posts WM_CLOSE without asking whether the window still exists.
  void PostCloseUnchecked() { ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0); }
  // Centres the window over its owner, or over the work area without one, kept inside the
  // work area.
  void CenterOnOwner();
  // Sizes the window so that its client area is cx x cy; -1 keeps that dimension.
  void ResizeClientArea(int cx, int cy);
  // The application's icon resource, large and small, at the sizes the system shows them.
  // The icons belong to this object: a later call destroys the ones it replaces, and the
  // last ones go with the window.
  void SetWindowIcon(UINT resourceId);
  HICON GetOwnBigIcon() const { return m_bigIcon; }
  HICON GetOwnSmallIcon() const { return m_smallIcon; }
  LRESULT SendToWindow(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageW(m_hWnd, msg, wParam, lParam);
  }

  // Overridables
  // The class to register; NULL registers nothing and creation fails.
  virtual LPCWSTR ClassNameToRegister() const { return nullptr; }
  // A system class to superclass; NULL registers a class of our own.
  virtual LPCWSTR SuperclassSourceName() const { return nullptr; }
  virtual UINT ClassStyleBits() const { return 0; }
  // The five handled messages go to their handlers; a handler that clears `handled`, and
  // every other message, gets the class's default processing.
  virtual LRESULT RouteMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // After the window's last message, with the handle already let go.
  virtual void OnWindowDestroyed(HWND hwnd) { (void)hwnd; }

  virtual LRESULT OnMouseActivateMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnSetFocusMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnKillFocusMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnEraseBackgroundMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnPaintMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  // The default processing of any message (the class's procedure).
  LRESULT DefaultProcessing(UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProc(msg, wParam, lParam); }

 private:
  // TRUE when the class exists afterwards (a second registration counts as success).
  BOOL RegisterOwnClass();
  BOOL RegisterSuperclass();

  void DestroyOwnIcons();

  HWND m_lastHandle = nullptr;  // for OnWindowDestroyed
  HICON m_bigIcon = nullptr;    // set by SetWindowIcon, owned
  HICON m_smallIcon = nullptr;
};
