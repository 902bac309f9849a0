#include "platform/EditCtrl.h"

CEdit::~CEdit() { DestroyEdit(); }

BOOL CEdit::Create(DWORD style, const RECT& rect, HWND parent, UINT id) {
  if (m_hWnd != nullptr || parent == nullptr) return FALSE;
  HWND edit = ::CreateWindowExW(0, L"EDIT", L"", style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, parent,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  if (edit == nullptr) return FALSE;
  if (!Attach(edit)) {
    ::DestroyWindow(edit);
    return FALSE;
  }
  return TRUE;
}

void CEdit::DestroyEdit() {
  HWND edit = Detach();
  if (edit == nullptr || !::IsWindow(edit)) return;
  // A destroyed focus window leaves the thread with no focus at all: keys would reach
  // nobody until the user clicks again. The focus moves only once the window is gone: a
  // dialog's default processing would hand it straight back to its last focus child.
  HWND focus = ::GetFocus();
  const bool hadFocus = focus == edit || (focus != nullptr && ::IsChild(edit, focus));
  HWND parent = ::GetParent(edit);
  ::DestroyWindow(edit);
  if (hadFocus && parent != nullptr && ::IsWindow(parent) && ::GetFocus() == nullptr) ::SetFocus(parent);
}

void CEdit::GetSel(int& start, int& end) const {
  DWORD first = 0;
  DWORD last = 0;
  ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
  start = static_cast<int>(first);
  end = static_cast<int>(last);
}
