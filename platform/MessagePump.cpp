#include "platform/MessagePump.h"

#include <exception>

#include "platform/Wnd.h"

namespace platform {

BOOL PreTranslateThroughWindows(MSG* msg) {
  // Every object the walk asks is held until the walk ends: one that a key deletes (its
  // shortcut's handler closes it) goes once nobody reads it any more.
  const CWndHold hold(msg->hwnd, CWndHold::kWayIn);
  // The next window is taken before asking, so that a window destroyed by its own
  // PreTranslateMessage does not end the walk for the windows above it.
  for (HWND hwnd = msg->hwnd; hwnd != nullptr && ::IsWindow(hwnd);) {
    HWND next = WindowAbove(hwnd);
    if (CWnd* wnd = CWnd::FromHandle(hwnd)) {
      if (wnd->PreTranslateMessage(msg)) return TRUE;
    }
    hwnd = next;
  }
  return FALSE;
}

void PumpMessage(MSG* msg) {
  // What the message sets off to free runs when it has been dispatched.
  const CLoopDispatch dispatch;
  BOOL eaten = FALSE;
  try {
    eaten = PreTranslateThroughWindows(msg);
  } catch (const std::exception& e) {
    ReportCaughtException(L"PreTranslateMessage", e.what());
  } catch (...) {
    ReportCaughtException(L"PreTranslateMessage", nullptr);
  }
  if (eaten) return;
  ::TranslateMessage(msg);
  ::DispatchMessageW(msg);
}

}  // namespace platform
