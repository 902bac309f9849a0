// A system edit control ("EDIT") made by the program for a while and destroyed again.
//
// The object wraps the window without taking its messages: keys typed into it reach the
// thread's pump (and so the pre-translation of the windows above it) and then the edit's
// own procedure. Destroying the object destroys the window; when the window had the
// keyboard focus, the focus goes back to its parent first, so the parent keeps taking keys.
//
// UI thread only: the thread that creates the window must be the one that destroys it.
#pragma once

#include <windows.h>

#include "platform/CString.h"
#include "platform/Wnd.h"

class CEdit : public CWnd {
 public:
  CEdit() = default;
  ~CEdit() override;

  // Construction
  // A child edit of parent with the given styles (WS_CHILD is added), rectangle (client
  // coordinates of parent) and child id. FALSE when the object has a window already or
  // creation failed.
  BOOL Create(DWORD style, const RECT& rect, HWND parent, UINT id);
  // Gives the focus back to the parent when the edit holds it, then destroys the window.
  void DestroyEdit();

  // Attributes
  CString GetText() const { return GetWindowText(); }
  void SetText(LPCWSTR text) { SetWindowText(text); }
  HFONT GetFont() const { return reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)); }
  wchar_t GetPasswordChar() const { return static_cast<wchar_t>(::SendMessageW(m_hWnd, EM_GETPASSWORDCHAR, 0, 0)); }
  // The most characters the edit takes.
  UINT GetLimitText() const { return static_cast<UINT>(::SendMessageW(m_hWnd, EM_GETLIMITTEXT, 0, 0)); }
  void GetSel(int& start, int& end) const;

  // Operations
  void SetFont(HFONT font, BOOL redraw = TRUE) {
    ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(redraw ? 1 : 0, 0));
  }
  void SetPasswordChar(wchar_t ch) { ::SendMessageW(m_hWnd, EM_SETPASSWORDCHAR, static_cast<WPARAM>(ch), 0); }
  void LimitText(int chars) { ::SendMessageW(m_hWnd, EM_LIMITTEXT, static_cast<WPARAM>(chars), 0); }
  // end -1 selects to the end of the text; start -1 removes the selection.
  void SetSel(int start, int end) {
    ::SendMessageW(m_hWnd, EM_SETSEL, static_cast<WPARAM>(static_cast<INT_PTR>(start)),
                   static_cast<LPARAM>(static_cast<INT_PTR>(end)));
  }
  void ScrollCaret() { ::SendMessageW(m_hWnd, EM_SCROLLCARET, 0, 0); }
};
