#include "kit/ControlActions.h"

#include "kit/ActionHooks.h"
#include "kit/ActionLauncher.h"
#include "kit/ActionString.h"
#include "kit/ControlBase.h"
#include "kit/ControlEvent.h"
#include "kit/DuiSystem.h"
#include "kit/KitMessages.h"
#include "kit/PositionText.h"
#include "kit/SafeLog.h"

namespace {

ControlActions::TaskSink g_taskSink = nullptr;  // UI thread only

}  // namespace

void ControlActions::SetTaskSink(TaskSink sink) { g_taskSink = sink; }

BOOL ControlActions::QueueTask(const ActionTaskRequest& request) {
  if (g_taskSink == nullptr) {
    kitlog::LogSafely(LOGSEV_ERROR, L"No task queue for the event %u of control %s", request.message,
                      (LPCWSTR)request.name);
    return FALSE;
  }
  return g_taskSink(request);
}

void ControlActions::OpenLink(const CString& url) {
  if (!url.IsEmpty()) IActionLauncher::Current()->OpenLink(url);
}

void ControlActions::RunCommandText(const CString& argument) {
  RunCommand command = RunCommand::Parse(argument);
  // A program that does not start ends the action silently.
  if (!command.path.IsEmpty()) {
    IActionLauncher::Current()->LaunchProcess(command.path, command.parameters, command.elevated, command.wait);
  }
}

BOOL ControlActions::PostDialogResult(CDuiObject* dialog, UINT result) {
  // A NULL window would post to the thread's queue instead of a dialog.
  HWND window = dialog != nullptr ? dialog->GetObjectWindow() : nullptr;
  if (window == nullptr) return FALSE;
  return ::PostMessageW(window, WM_KIT_ENDDIALOG, result, 0);
}

void ControlActions::BringDialogForward(CDuiObject* dialog) {
  HWND window = dialog != nullptr ? dialog->GetObjectWindow() : nullptr;
  if (window == nullptr) return;
  ::SetForegroundWindow(window);
  ::ShowWindow(window, SW_SHOWNORMAL);
  ::ShowWindow(window, SW_SHOW);
  ::UpdateWindow(window);
  ::BringWindowToTop(window);
}

// What went before the task ran takes the task with it: its kit (a later kit, even at the
// same address, is not the one the event happened in), its dialog, its control. A search
// of every dialog in their place would report the event of a deleted dialog's button as a
// click on whatever control of another dialog has the same id.
void ControlActions::PerformTask(const ActionTaskRequest& request) {
  CDuiObject* parent = request.parent.Get();
  const bool parentGone = request.parent.IsSet() && parent == nullptr;
  const bool controlGone = request.control.IsSet() && request.control.Get() == nullptr;
  DuiSystem* kit = DuiSystem::OfGeneration(request.kitGeneration);
  const bool kitGone = request.kitGeneration != 0 && kit == nullptr;
  if (parentGone || controlGone || kitGone) {
    kitlog::LogSafely(LOGSEV_DEBUG, L"The task of control %s goes nowhere: its %s is gone", (LPCWSTR)request.name,
                      kitGone ? L"kit" : (parentGone ? L"dialog" : L"control"));
    return;
  }
  if (request.action.IsEmpty()) {
    if (kit == nullptr) return;
    // Nothing of it is gone: a control of a popup without owner, which never had a dialog,
    // is searched for like any other and heard by every handler when not found.
    CControlBase* control = kit->FindControlById(request.id, parent);
    if (control != nullptr) {
      control->NotifyHandler(request.message, request.wParam, request.lParam);
    } else {
      kit->BroadcastToHandlers(request.id, request.name, request.message, request.wParam, request.lParam);
    }
    return;
  }
  if (request.message != EVENT_CLICK) return;
  const ActionString action = ActionString::Parse(request.action);
  switch (action.kind) {
    case ActionString::kDialog:
      if (!action.argument.IsEmpty()) IActionHooks::Current()->ShowDialog(action.argument, parent);
      break;
    case ActionString::kLink:
      OpenLink(action.argument);
      break;
    case ActionString::kRun:
      RunCommandText(action.argument);
      break;
    case ActionString::kCloseWindow:
      // Only the named dialog ends, with IDCANCEL.
      if (!action.argument.IsEmpty()) {
        PostDialogResult(IActionHooks::Current()->FindDialogByName(action.argument), IDCANCEL);
      }
      break;
    case ActionString::kShowWindow:
      if (!action.argument.IsEmpty()) BringDialogForward(IActionHooks::Current()->FindDialogByName(action.argument));
      break;
    default:
      break;
  }
}

CPoint ControlActions::MenuAnchor(const CControlBase& control) {
  const CRect rc = control.GetBounds();
  if (control.GetMenuPosCount() < 2) return CPoint(rc.left + (rc.right - rc.left) / 2, rc.bottom);
  const EdgeTerm* terms = control.GetMenuPos();
  return CPoint(ResolveEdgeTerm(rc.right, rc.left, &terms[0]), ResolveEdgeTerm(rc.bottom, rc.top, &terms[1]));
}

// Only the far-edge marks of the last two items count, not their values.
CRect ControlActions::AlignMenuRect(CRect menuRect, int menuPosCount, const EdgeTerm* menuPos) {
  if (menuPosCount != 4 || menuPos == nullptr) return menuRect;
  if (menuPos[2].fromFarEdge) menuRect.OffsetRect(-menuRect.Width(), 0);
  if (menuPos[3].fromFarEdge) menuRect.OffsetRect(0, -menuRect.Height());
  return menuRect;
}
