#include "platform/MessagePump.h"

#include <exception>

#include "platform/Wnd.h"

namespace platform {

namespace {

// The next window up: a child's parent, a top-level window's owner.
HWND NextUp(HWND hwnd) {
  if ((::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) != 0) return ::GetAncestor(hwnd, GA_PARENT);
  return ::GetWindow(hwnd, GW_OWNER);
}

}  // namespace

BOOL PreTranslateThroughWindows(MSG* msg) {
  // The next window is taken before asking, so that a window destroyed by its own
  // PreTranslateMessage does not end the walk for the windows above it.
  for (HWND hwnd = msg->hwnd; hwnd != nullptr && ::IsWindow(hwnd);) {
    HWND next = NextUp(hwnd);
    if (CWnd* wnd = CWnd::FromHandle(hwnd)) {
      if (wnd->PreTranslateMessage(msg)) return TRUE;
    }
    hwnd = next;
  }
  return FALSE;
}

void PumpMessage(MSG* msg) {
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
