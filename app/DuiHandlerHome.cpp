/*
 * Lets the base handler see each event first, then writes a debug log line for every event except
 * hovers, and answers 0 whatever the base returned. Any exception is caught and logged at error
 * level, and one thrown by that logging is swallowed.
 */
#include "DuiHandlerHome.h"

#include "kit/ControlEvent.h"
#include "kit/DuiSystem.h"

const wchar_t CDuiHandlerHome::kClassName[] = L"CDuiHandlerHome";

LRESULT CDuiHandlerHome::OnDuiMessage(UINT uID, CString name, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  try {
    CDuiHandler::OnDuiMessage(uID, name, uMsg, wParam, lParam);
    if (uMsg != EVENT_HOVER && DuiSystem::HasInstance()) {
      DuiSystem::ObtainInstance()->WriteLog(
          LOGSEV_DEBUG, L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d", kClassName,
          int(uID), name.GetString(), int(uMsg), int(wParam), int(lParam));
    }
  } catch (...) {
    try {
      if (DuiSystem::HasInstance())
        DuiSystem::ObtainInstance()->WriteLog(LOGSEV_ERROR, L"%s::OnDuiMessage failed", kClassName);
    } catch (...) {
      // Logging itself failed: nothing is left to report to.
    }
  }
  return 0;
}
