/*
 * Drives a common-controls tooltip window by sending it messages. Each tool call builds a record
 * keyed by window and id with MakeToolInfo and hands it to the control, while Create registers the
 * control classes once and then makes the popup.
 */
#include "platform/ToolTipCtrl.h"

#include <commctrl.h>

namespace {

// The record size every version of the common controls accepts (the newest fields are
// not used here).
TTTOOLINFOW MakeToolInfo(HWND window, UINT_PTR toolId) {
  TTTOOLINFOW info = {};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  // With no flags set, uId is the caller's id and the tool is a rectangle of hwnd; these two
  // fields are what the control matches tools by.
  info.hwnd = window;
  info.uId = toolId;
  return info;
}

}  // namespace

BOOL CToolTipCtrl::Create(HWND parent, DWORD style) {
  // Runs once, on the first Create. Through the late-bound InitCommonControlsEx, this is what
  // first loads the common controls library.
  static const bool registered = [] {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    return ::InitCommonControlsEx(&icc) != FALSE;
  }();
  (void)registered;
  const RECT rect = {CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
  return CreateEx(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, rect, parent);
}

int CToolTipCtrl::GetToolCount() const {
  return int(::SendMessageW(m_hWnd, TTM_GETTOOLCOUNT, 0, 0));
}

BOOL CToolTipCtrl::GetToolRect(HWND window, UINT_PTR toolId, LPRECT rect) const {
  TTTOOLINFOW info = MakeToolInfo(window, toolId);
  // Zero means no tool matches window and id, and rect is then left as it was.
  if (!::SendMessageW(m_hWnd, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info))) return FALSE;
  if (rect != nullptr) *rect = info.rect;
  return TRUE;
}

CString CToolTipCtrl::GetToolText(HWND window, UINT_PTR toolId) const {
  // Tip texts are short; the buffer size is passed for the versions that take it.
  const int capacity = 1024;
  CString text;
  TTTOOLINFOW info = MakeToolInfo(window, toolId);
  info.lpszText = text.GetBuffer(capacity);
  // Zeroed first so that a tool the control does not know yields empty text.
  info.lpszText[0] = L'\0';
  ::SendMessageW(m_hWnd, TTM_GETTEXTW, capacity, reinterpret_cast<LPARAM>(&info));
  // -1 measures the text up to its first zero.
  text.ReleaseBuffer(-1);
  return text;
}

int CToolTipCtrl::GetMaxTipWidth() const {
  return int(::SendMessageW(m_hWnd, TTM_GETMAXTIPWIDTH, 0, 0));
}

BOOL CToolTipCtrl::AddTool(HWND window, LPCWSTR text, LPCRECT rect, UINT_PTR toolId) {
  TTTOOLINFOW info = MakeToolInfo(window, toolId);
  if (rect != nullptr) info.rect = *rect;
  info.lpszText = const_cast<LPWSTR>(text != nullptr ? text : L"");
  return ::SendMessageW(m_hWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

void CToolTipCtrl::DelTool(HWND window, UINT_PTR toolId) {
  TTTOOLINFOW info = MakeToolInfo(window, toolId);
  ::SendMessageW(m_hWnd, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(LPCWSTR text, HWND window, UINT_PTR toolId) {
  TTTOOLINFOW info = MakeToolInfo(window, toolId);
  info.lpszText = const_cast<LPWSTR>(text != nullptr ? text : L"");
  ::SendMessageW(m_hWnd, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::SetToolRect(HWND window, UINT_PTR toolId, LPCRECT rect) {
  TTTOOLINFOW info = MakeToolInfo(window, toolId);
  if (rect != nullptr) info.rect = *rect;
  ::SendMessageW(m_hWnd, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
}

int CToolTipCtrl::SetMaxTipWidth(int width) {
  // The width goes in lParam, and the previous width comes back.
  return int(::SendMessageW(m_hWnd, TTM_SETMAXTIPWIDTH, 0, width));
}

void CToolTipCtrl::Activate(BOOL activate) {
  ::SendMessageW(m_hWnd, TTM_ACTIVATE, activate, 0);
}

void CToolTipCtrl::RelayEvent(MSG* msg) {
  ::SendMessageW(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}
