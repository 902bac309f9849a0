// Makes the next window creation on this thread fail, the way a system out of window
// resources would: a CBT hook refuses it. Hooks installed later run first, so a window
// object's own creation hook still sees the window before it is refused.
#pragma once

#include <windows.h>

namespace kittest {

class RefuseWindowCreation {
 public:
  RefuseWindowCreation() { m_hook = SetWindowsHookExW(WH_CBT, &Hook, nullptr, GetCurrentThreadId()); }
  ~RefuseWindowCreation() {
    if (m_hook != nullptr) UnhookWindowsHookEx(m_hook);
  }
  RefuseWindowCreation(const RefuseWindowCreation&) = delete;
  RefuseWindowCreation& operator=(const RefuseWindowCreation&) = delete;
  bool IsInstalled() const { return m_hook != nullptr; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) return 1;
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  HHOOK m_hook = nullptr;
};

}  // namespace kittest
