// What an event reported by a control means: its action, the standard dialog buttons, or
// the nearest event handler.
#include "kit/ActionHooks.h"
#include "kit/ActionString.h"
#include "kit/ControlActions.h"
#include "kit/ControlBase.h"
#include "kit/ControlEvent.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"

namespace {

struct StandardButton {
  LPCWSTR name;
  UINT id;
  UINT result;
};

// Tested in this order; the first that matches decides.
const StandardButton kStandardButtons[] = {
    {L"button.ok", 910, IDOK},
    {L"button.cancel", 911, IDCANCEL},
    {L"button.yes", 912, IDYES},
    {L"button.no", 913, IDNO},
};

}  // namespace

LRESULT CControlBase::DispatchControlEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) {
  // The action, the standard buttons and the handler become the task's business.
  if (m_taskMsg != 0) {
    ActionTaskRequest request;
    request.id = id;
    request.name = m_name;
    request.message = event;
    request.wParam = wParam;
    request.lParam = lParam;
    request.action = m_action;
    request.kitGeneration = GetKitGeneration();
    request.control = this;
    if (CDuiObject* dialog = FindOwnerDialogObject(TRUE)) request.parent = dialog->GetRef();
    ControlActions::QueueTask(request);
    return 0;
  }

  // A recognised action form decides, also when it does nothing for this event. A dialog
  // or menu opened here may run a message loop: nothing below touches this control after
  // the hook returns.
  const ActionString action = ActionString::Parse(m_action);
  switch (action.kind) {
    case ActionString::kDialog:
      if (event == EVENT_CLICK) IActionHooks::Current()->ShowDialog(action.argument, FindOwnerDialogObject(TRUE));
      return 0;
    case ActionString::kPopup:
      return 0;
    case ActionString::kMenu: {
      CPoint anchor = ControlActions::MenuAnchor(*this);
      ClientToScreenInHost(&anchor);
      IActionHooks::Current()->OpenMenu(this, action.argument, anchor);
      return 0;
    }
    case ActionString::kLink:
      if (event == EVENT_CLICK) ControlActions::OpenLink(action.argument);
      return 0;
    case ActionString::kRun:
      if (event == EVENT_CLICK) ControlActions::RunCommandText(action.argument);
      return 0;
    case ActionString::kCloseWindow:
      // Ends the UI thread's current message loop: for the main dialog, the program.
      if (event == EVENT_CLICK && !action.argument.IsEmpty()) {
        CDuiObject* dialog = IActionHooks::Current()->FindDialogByName(action.argument);
        HWND window = dialog != nullptr ? dialog->GetObjectWindow() : nullptr;
        if (window != nullptr) ::PostMessageW(window, WM_QUIT, 0, 0);
      }
      return 0;
    default:
      break;
  }

  // A standard button never reaches a handler, whatever the event.
  for (const StandardButton& button : kStandardButtons) {
    if (MatchIdOrName(button.name, this, button.id)) {
      if (event == EVENT_CLICK) ControlActions::PostDialogResult(FindOwnerDialogObject(TRUE), button.result);
      return 0;
    }
  }
  return NotifyHandler(event, wParam, lParam);
}

// A dialog or popup without a handler hands the walk to the object that opened it, so
// the events of a dialog without a handler reach the handler of its opener.
LRESULT CControlBase::NotifyHandler(UINT event, WPARAM wParam, LPARAM lParam) {
  CDuiHandler* handler = GetHandler();
  for (CDuiObject* object = m_parent; handler == nullptr && object != nullptr;) {
    if (object->GetHandler() != nullptr) {
      handler = object->GetHandler();
    } else if (object->MatchesTag(L"popup") || object->MatchesTag(L"dlg")) {
      object = object->GetOwnerObject();
    } else {
      auto* control = dynamic_cast<CControlBase*>(object);
      object = control != nullptr ? control->GetParentObject() : nullptr;
    }
  }
  if (handler != nullptr) return HandlerCall(handler).Message(m_id, m_name, event, wParam, lParam);
  // Only the kit this control was built under listens: after its release (a handler
  // released it earlier in this message, or the program kept the dialog) nobody does,
  // also when another kit runs by now.
  DuiSystem* kit = DuiSystem::OfGeneration(GetKitGeneration());
  return kit != nullptr ? kit->BroadcastToHandlers(m_id, m_name, event, wParam, lParam) : 0;
}
