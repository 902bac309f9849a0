// The kit's menus that have a window on the test thread, found through their windows.
#pragma once

#include <windows.h>

#include <vector>

#include "kit/controls/DuiMenu.h"
#include "platform/Wnd.h"

namespace kittest {

inline BOOL CALLBACK CollectMenuWindow(HWND hwnd, LPARAM menus) {
  if (auto* menu = dynamic_cast<CDuiMenu*>(CWnd::FromHandle(hwnd))) {
    reinterpret_cast<std::vector<CDuiMenu*>*>(menus)->push_back(menu);
  }
  return TRUE;
}

// Menus of this thread whose windows exist, in the order the thread lists its windows.
inline std::vector<CDuiMenu*> MenusWithWindows() {
  std::vector<CDuiMenu*> menus;
  EnumThreadWindows(GetCurrentThreadId(), &CollectMenuWindow, reinterpret_cast<LPARAM>(&menus));
  return menus;
}

inline int LiveMenus() { return static_cast<int>(MenusWithWindows().size()); }

// The last of them; NULL when no menu has a window.
inline CDuiMenu* OpenMenuOfThisThread() {
  const std::vector<CDuiMenu*> menus = MenusWithWindows();
  return menus.empty() ? nullptr : menus.back();
}

}  // namespace kittest
