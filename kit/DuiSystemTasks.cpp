// Posting the kit's own tasks to its queue.
#include "kit/ControlActions.h"
#include "kit/DuiSystem.h"
#include "kit/TaskQueue.h"

namespace {

// A "taskmsg" control's event, handed from the control's dispatcher to the queue.
BOOL QueueActionRequest(const ActionTaskRequest& request) {
  DuiSystem* kit = DuiSystem::OfGeneration(request.kitGeneration);
  if (kit == nullptr) return FALSE;
  kit->QueueActionTask(request.id, request.message, request.wParam, request.lParam, request.name,
                       request.action, request.parent.Get(), request.control.Get());
  return TRUE;
}

// The same event back on the UI thread, carried out as the dispatcher would have, for the
// kit it was queued in; a task whose dialog went meanwhile goes nowhere.
void PerformQueuedAction(CDuiActionTask& task, CDuiObject* parent) {
  if (task.HadParent() && parent == nullptr) return;
  ActionTaskRequest request;
  request.id = task.GetControlId();
  request.name = task.GetControlName();
  request.message = task.GetMessageCode();
  request.wParam = task.GetWParam();
  request.lParam = task.GetLParam();
  request.action = task.GetAction();
  if (parent != nullptr) request.parent = parent->GetRef();
  request.control = task.GetControlRef();
  request.kitGeneration = task.GetKitGeneration();
  ControlActions::PerformTask(request);
}

}  // namespace

void DuiSystem::ConnectActionTasks(bool connect) {
  ControlActions::SetTaskSink(connect ? &QueueActionRequest : nullptr);
  CDuiActionTask::SetPerformer(connect ? &PerformQueuedAction : nullptr);
}

void DuiSystem::QueueActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam, const CString& name,
                                const CString& action, CDuiObject* parent, CControlBase* control) {
  auto* task = new CDuiActionTask(uID, uMsg, wParam, lParam, name, action, parent);
  task->SetOrigin(control, m_generation);
  m_taskQueue->AddTask(task);
  m_taskQueue->WakeWorker();
}

void DuiSystem::QueueNotifyTask(const CString& text, UINT type, const CString& title, UINT showTime, int width,
                                int height) {
  m_taskQueue->AddTask(new CDuiNotifyMsgTask(text, type, title, showTime, width, height));
  m_taskQueue->WakeWorker();
}
