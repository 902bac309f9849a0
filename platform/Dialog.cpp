#include "platform/Dialog.h"

#include "platform/MessagePump.h"
#include "platform/ResourceModule.h"

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_templateId(templateId), m_parent(parent != nullptr ? parent->m_hWnd : nullptr) {}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  if (templateId != 0) m_templateId = templateId;
  if (parent != nullptr) m_parent = parent->m_hWnd;
  // Templates live with the program's other resources; a resource module that holds
  // pictures only leaves them to the executable.
  HINSTANCE instance = platform::ResourceModule();
  if (::FindResourceW(instance, MAKEINTRESOURCEW(m_templateId), MAKEINTRESOURCEW(5)) == nullptr) {
    instance = ::GetModuleHandleW(nullptr);
  }
  struct Args {
    HINSTANCE instance;
    UINT templateId;
    HWND parent;
  } args{instance, m_templateId, m_parent};
  HWND hwnd = CreateHooked(
      [](void* context) -> HWND {
        auto* a = static_cast<Args*>(context);
        return ::CreateDialogParamW(a->instance, MAKEINTRESOURCEW(a->templateId), a->parent,
                                    &CDialog::DialogProc, 0);
      },
      &args);
  return hwnd != nullptr;
}

INT_PTR CDialog::DoModal() {
  m_endRequested = false;
  m_modalResult = -1;
  if (m_hWnd == nullptr && !Create()) return -1;
  WeakRef<CWnd> self = GetWeakRef();
  HWND hwnd = m_hWnd;
  HWND owner = GetOwner();
  const bool disabledOwner = owner != nullptr && ::IsWindowEnabled(owner);
  if (disabledOwner) ::EnableWindow(owner, FALSE);
  if (!m_endRequested) ShowWindow(SW_SHOW);
  const int result = RunModalLoop();
  // Hide before the owner comes back, so that activation returns to the owner rather
  // than to some other program's window.
  if (::IsWindow(hwnd)) {
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  }
  if (disabledOwner) {
    ::EnableWindow(owner, TRUE);
    if (::GetActiveWindow() == nullptr || ::GetActiveWindow() == hwnd) ::SetActiveWindow(owner);
  }
  if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
  if (self.Get() != nullptr) m_endRequested = false;
  return result;
}

int CDialog::RunModalLoop() {
  // The object is looked at through the watch only: a message may destroy the window, and
  // a window that owns itself deletes the object with it. Without a window there is
  // nothing to wait for.
  const HWND hwnd = m_hWnd;
  const LifetimeWatch<CWnd> watch(this, hwnd);
  bool quit = false;
  WPARAM quitCode = 0;
  MSG msg;
  while (hwnd != nullptr && !watch.Lost() && !m_endRequested) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      quit = true;
      quitCode = msg.wParam;
      break;
    }
    platform::PumpMessage(&msg);
  }
  // The loop outside must see the quit too.
  if (quit) ::PostQuitMessage(int(quitCode));
  if (watch.Remaining() == nullptr) return -1;
  const int result = quit || !m_endRequested ? -1 : m_modalResult;
  m_endRequested = false;
  return result;
}

void CDialog::EndDialog(int result) {
  m_modalResult = result;
  m_endRequested = true;
  if (m_hWnd != nullptr) {
    ShowWindow(SW_HIDE);
    // Wakes a loop that waits in GetMessage.
    PostMessage(WM_NULL);
  }
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (m_hWnd == nullptr || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
  if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
  return ::IsDialogMessageW(m_hWnd, msg);
}

LRESULT CDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) return OnInitDialog();
  return CWnd::WindowProc(msg, wParam, lParam);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
  if (HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
  }
}
