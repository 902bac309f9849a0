// The task queue, its worker thread and the kit's two kinds of task.
#include "kit/TaskQueue.h"

#include <process.h>

#include <exception>
#include <iterator>
#include <string>

#include "kit/ControlBase.h"
#include "kit/DuiObject.h"
#include "kit/DuiSystem.h"
#include "kit/ObjectWatch.h"
#include "kit/SafeLog.h"
#include "platform/Wnd.h"

namespace {

// The queue works without a kit too (it is built before the kit's log opens and tests use
// it alone): kitlog writes to the kit's log only when there is one.
using kitlog::LogCaughtSafely;
using kitlog::LogSafely;

// A task's work, with anything it throws turned into a failure.
BOOL RunGuarded(Orlenta::IBaseTask* task, TaskQueue* queue) {
  try {
    return task->RunTask(queue) ? TRUE : FALSE;
  } catch (const std::exception& e) {
    LogCaughtSafely(e.what(), L"Task %u failed", task->GetTaskId());
  } catch (...) {
    LogCaughtSafely(nullptr, L"Task %u failed", task->GetTaskId());
  }
  return FALSE;
}

void FinishGuarded(Orlenta::IBaseTask* task, TaskQueue* queue, UINT outcome) {
  try {
    task->FinishTask(queue, outcome);
  } catch (const std::exception& e) {
    LogCaughtSafely(e.what(), L"Task %u finish failed", task->GetTaskId());
  } catch (...) {
    LogCaughtSafely(nullptr, L"Task %u finish failed", task->GetTaskId());
  }
}

class LockScope {
 public:
  explicit LockScope(TaskQueue& queue) : m_queue(queue) { m_queue.Lock(); }
  ~LockScope() { m_queue.Unlock(); }
  LockScope(const LockScope&) = delete;
  LockScope& operator=(const LockScope&) = delete;

 private:
  TaskQueue& m_queue;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Tasks

LONG Orlenta::IBaseTask::Release() {
  LONG remaining = --m_refCount;
  if (remaining <= 0) {
    delete this;
    return 0;
  }
  return remaining;
}

// ---------------------------------------------------------------------------------------
// Queue

TaskQueue::TaskQueue() {
  InitializeCriticalSection(&m_lock);
  m_wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

TaskQueue::~TaskQueue() {
  StopWorker();
  // Without a worker (never started, or it could not be stopped from where the owner
  // went away) tasks may still be listed: they are cancelled like at a stop.
  CancelAll();
  DeleteCriticalSection(&m_lock);
  if (m_wakeEvent != nullptr) CloseHandle(m_wakeEvent);
}

size_t TaskQueue::GetTaskCount() const {
  EnterCriticalSection(&m_lock);
  size_t count = m_tasks.size();
  LeaveCriticalSection(&m_lock);
  return count;
}

BOOL TaskQueue::StartWorker() {
  if (m_workerThread != nullptr) return FALSE;
  unsigned threadId = 0;
  // Created suspended so that the handle and id are stored before the worker looks at them.
  uintptr_t thread = _beginthreadex(nullptr, 0, &TaskQueue::WorkerEntry, this, CREATE_SUSPENDED, &threadId);
  if (thread == 0) {
    LogSafely(LOGSEV_ERROR, L"Task worker cannot be created (error %lu)", GetLastError());
    return FALSE;
  }
  HANDLE worker = reinterpret_cast<HANDLE>(thread);
  m_workerThreadId.store(threadId);
  m_workerThread.store(worker);
  SetThreadPriority(worker, THREAD_PRIORITY_NORMAL);
  ResumeThread(worker);
  return TRUE;
}

BOOL TaskQueue::StopWorker() {
  HANDLE worker = m_workerThread.load();
  if (worker == nullptr) return FALSE;
  DWORD self = GetCurrentThreadId();
  if (self == m_workerThreadId || self == m_handOverThreadId.load()) {
    LogSafely(LOGSEV_ERROR, L"Task worker cannot be stopped from inside a task");
    return FALSE;
  }
  m_stopRequested.store(TRUE);
  SetEvent(m_wakeEvent);
  WaitForWorkerHandlingSentMessages(worker);
  m_workerThread.store(nullptr);
  m_workerThreadId.store(0);
  CloseHandle(worker);

  CancelAll();

  m_stopRequested.store(FALSE);
  {
    LockScope lock(*this);
    m_nextId = 1;
  }
  // A stop request the worker did not consume must not wake the next worker.
  ResetEvent(m_wakeEvent);
  return TRUE;
}

// The worker may be inside SendMessage to this very thread (a task for the UI thread):
// answering sent messages while waiting lets it return, see the stop flag and end.
void TaskQueue::WaitForWorkerHandlingSentMessages(HANDLE worker) {
  for (;;) {
    DWORD result = MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_SENDMESSAGE);
    if (result == WAIT_OBJECT_0) return;
    if (result == WAIT_OBJECT_0 + 1) {
      MSG msg;
      // Dispatches the pending sent messages only; posted ones stay for the message loop.
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
      continue;
    }
    // The wait itself failed: the queue must not go away under a running worker.
    LogSafely(LOGSEV_ERROR, L"Task worker wait failed (error %lu)", GetLastError());
    WaitForSingleObject(worker, INFINITE);
    return;
  }
}

UINT TaskQueue::AddTask(Orlenta::IBaseTask* task) {
  LockScope lock(*this);
  return InsertTask(task);
}

UINT TaskQueue::InsertTask(Orlenta::IBaseTask* task) {
  if (task == nullptr) return 0;
  task->AddRef();
  UINT id = m_nextId++;
  task->SetTaskId(id);
  InsertByPriority(task);
  return id;
}

// Appended, then moved toward the front past every task with a larger priority value, so
// that tasks of equal priority keep the order they were added in.
void TaskQueue::InsertByPriority(Orlenta::IBaseTask* task) {
  auto position = m_tasks.end();
  while (position != m_tasks.begin()) {
    auto before = std::prev(position);
    if (!(task->GetPriority() < (*before)->GetPriority())) break;
    position = before;
  }
  m_tasks.insert(position, task);
}

BOOL TaskQueue::WakeWorker() {
  if (m_workerThread.load() == nullptr) return FALSE;
  return SetEvent(m_wakeEvent);
}

Orlenta::IBaseTask* TaskQueue::PopFront() {
  LockScope lock(*this);
  if (m_tasks.empty()) return nullptr;
  Orlenta::IBaseTask* task = m_tasks.front();
  m_tasks.pop_front();
  return task;
}

// Finishing runs without the lock: a task told it was cancelled may add new tasks.
void TaskQueue::CancelAll() {
  std::list<Orlenta::IBaseTask*> moved;
  {
    LockScope lock(*this);
    moved.swap(m_tasks);
  }
  CancelTasks(moved, this);
}

void TaskQueue::CancelByType(int type) {
  std::list<Orlenta::IBaseTask*> moved;
  {
    LockScope lock(*this);
    for (auto it = m_tasks.begin(); it != m_tasks.end();) {
      auto next = std::next(it);
      if ((*it)->GetTaskType() == type) moved.splice(moved.end(), m_tasks, it);
      it = next;
    }
  }
  CancelTasks(moved, this);
}

void TaskQueue::CancelByTypeUnlocked(int type) {
  std::list<Orlenta::IBaseTask*> moved;
  for (auto it = m_tasks.begin(); it != m_tasks.end();) {
    auto next = std::next(it);
    if ((*it)->GetTaskType() == type) moved.splice(moved.end(), m_tasks, it);
    it = next;
  }
  CancelTasks(moved, this);
}

void TaskQueue::CancelTasks(std::list<Orlenta::IBaseTask*>& tasks, TaskQueue* queue) {
  for (Orlenta::IBaseTask* task : tasks) {
    FinishGuarded(task, queue, TASK_CANCELLED);
    task->Release();
  }
  tasks.clear();
}

struct TaskQueue::HandOverReturn {
  std::unique_ptr<TaskQueue> released;  // set when the owner let go of the queue meanwhile
};

bool TaskQueue::IsInsideHandOver() const {
  return m_handOverReturn != nullptr && m_handOverThreadId.load() == GetCurrentThreadId();
}

void TaskQueue::StopForRelease() {
  if (!IsInsideHandOver()) {
    StopWorker();
    return;
  }
  // The worker sees the flag as soon as the hand-over returns and takes no further task.
  m_stopRequested.store(TRUE);
  SetEvent(m_wakeEvent);
  CancelAll();
}

void TaskQueue::Dispose(std::unique_ptr<TaskQueue> queue) {
  if (queue != nullptr && queue->IsInsideHandOver() && queue->IsWorkerRunning()) {
    HandOverReturn* handOverReturn = queue->m_handOverReturn;
    handOverReturn->released = std::move(queue);
  }
}

// The values are compared, never followed, until they are known to be this queue and the
// task its worker is sending: a message from anywhere else cannot make this thread call
// through a pointer of its choosing.
LRESULT TaskQueue::AnswerHandOver(WPARAM wParam, LPARAM lParam) {
  auto* task = reinterpret_cast<Orlenta::IBaseTask*>(wParam);
  Orlenta::IBaseTask* expected = task;
  if (lParam != reinterpret_cast<LPARAM>(this) || task == nullptr ||
      !m_handOver.compare_exchange_strong(expected, nullptr)) {
    LogSafely(LOGSEV_DEBUG, L"Ignored a task message that is not the worker's hand-over");
    return 0;
  }
  HandOverReturn handOverReturn;
  HandOverReturn* outer = m_handOverReturn;
  m_handOverReturn = &handOverReturn;
  const LRESULT result = RunOnUiThread(task, this);
  if (handOverReturn.released == nullptr) {
    m_handOverReturn = outer;
    return result;
  }
  // The owner let go of the queue inside the task. The worker waits for this very call:
  // answered now, it sees the stop, ends, and only then does the queue go.
  std::unique_ptr<TaskQueue> self = std::move(handOverReturn.released);
  m_handOverReturn = outer;
  ReplyMessage(result);
  self->StopWorker();
  return result;
}

LRESULT TaskQueue::RunOnUiThread(Orlenta::IBaseTask* task, TaskQueue* queue) {
  if (task == nullptr || queue == nullptr) return 0;
  DWORD previous = queue->m_handOverThreadId.exchange(GetCurrentThreadId());
  BOOL ok = RunGuarded(task, queue);
  FinishGuarded(task, queue, ok ? TASK_SUCCEEDED : TASK_FAILED);
  queue->m_handOverThreadId.store(previous);
  return ok;
}

unsigned __stdcall TaskQueue::WorkerEntry(void* queue) {
  try {
    static_cast<TaskQueue*>(queue)->WorkerLoop();
  } catch (const std::exception& e) {
    LogCaughtSafely(e.what(), L"Task worker failed");
  } catch (...) {
    LogCaughtSafely(nullptr, L"Task worker failed");
  }
  return 0;
}

void TaskQueue::WorkerLoop() {
  for (;;) {
    WaitForSingleObject(m_wakeEvent, INFINITE);
    if (m_stopRequested.load()) return;
    // The list is drained on one wake-up; a stop ends the worker after the current task.
    while (Orlenta::IBaseTask* task = PopFront()) {
      ProcessTask(task);
      if (m_stopRequested.load()) return;
    }
  }
}

void TaskQueue::ProcessTask(Orlenta::IBaseTask* task) {
  if (task->RunsOnUiThread()) {
    HWND window = m_mainDialogWindow.load();
    if (window != nullptr && IsWindow(window)) {
      // The dialog runs and finishes the task; this thread waits for it.
      m_handOver.store(task);
      SendMessageW(window, WM_KIT_RUNTASK, reinterpret_cast<WPARAM>(task), reinterpret_cast<LPARAM>(this));
      // Not taken: the window went meanwhile, or it was not a dialog that answers tasks.
      if (m_handOver.exchange(nullptr) == task) {
        LogSafely(LOGSEV_INFO, L"Task %u cancelled: the main dialog window did not take it", task->GetTaskId());
        FinishGuarded(task, this, TASK_CANCELLED);
      }
    } else {
      // Nothing can run it: it leaves the queue unrun, as tasks left at a stop do.
      LogSafely(LOGSEV_INFO, L"Task %u cancelled: there is no main dialog window", task->GetTaskId());
      FinishGuarded(task, this, TASK_CANCELLED);
    }
  } else {
    BOOL ok = RunGuarded(task, this);
    FinishGuarded(task, this, ok ? TASK_SUCCEEDED : TASK_FAILED);
  }
  task->Release();
}

// ---------------------------------------------------------------------------------------
// Action task

std::atomic<CDuiActionTask::Performer> CDuiActionTask::s_performer{nullptr};

namespace {

// The window that lives exactly as long as the parent's controls: a dialog's or popup's
// own window, else the window a control is drawn in.
HWND WindowOfParent(CDuiObject* parent) {
  if (parent == nullptr) return nullptr;
  HWND window = parent->GetObjectWindow();
  if (window == nullptr) {
    if (auto* control = dynamic_cast<CControlBase*>(parent)) window = control->GetHostWnd();
  }
  return window;
}

}  // namespace

CDuiActionTask::CDuiActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam, const CString& controlName,
                               const CString& action, CDuiObject* parent)
    : IBaseTask(TASK_TYPE_ACTION),
      m_parentRef(parent),
      m_parentWindow(WindowOfParent(parent)),
      m_uID(uID),
      m_controlName(controlName),
      m_uMsg(uMsg),
      m_wParam(wParam),
      m_lParam(lParam),
      m_action(action) {
  SetRunsOnUiThread();
}

void CDuiActionTask::SetOrigin(CControlBase* control, unsigned kitGeneration) {
  m_controlRef = control;
  m_kitGeneration = kitGeneration;
}

void CDuiActionTask::PerformAction() {
  // The task enters its parent's window from outside that window's messages (it was
  // handed to the main dialog): the parent's window objects are held as during one. A
  // parent without a window cannot be checked, so it counts as gone.
  const ObjectWatch watch(m_parentRef, m_parentWindow, CWndHold::kWayIn);
  CDuiObject* parent = m_parentWindow != nullptr ? watch.Get() : nullptr;
  if (m_parentRef.IsSet() && parent == nullptr) {
    LogSafely(LOGSEV_DEBUG, L"Action task %u: its dialog is gone", GetTaskId());
  }
  // A control whose window object is on its way out (its window closed, the object waits
  // for the loop's turn to be freed) is gone for the task: nothing is heard from a window
  // that was already closed.
  if (const CControlBase* control = m_controlRef.Get()) {
    const CWnd* host = control->FindHostWindowObject();
    if (host != nullptr && host->IsDeleteAsked()) {
      LogSafely(LOGSEV_DEBUG, L"Action task %u: its control's window is gone", GetTaskId());
      return;
    }
  }
  Performer performer = s_performer.load();
  if (performer == nullptr) {
    LogSafely(LOGSEV_DEBUG, L"Action task %u: nothing carries out actions yet", GetTaskId());
    return;
  }
  performer(*this, parent);
}

BOOL CDuiActionTask::RunTask(TaskQueue* queue) {
  (void)queue;
  PerformAction();
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Notification task

std::atomic<NotifyWindowHost*> CDuiNotifyMsgTask::s_windowHost{nullptr};
std::atomic<unsigned> CDuiNotifyMsgTask::s_hostChanges{0};

namespace {

// The dialog holds one control per button set, named with these numbers.
constexpr UINT kNotifyTypeControls = 10;

}  // namespace

CDuiNotifyMsgTask::CDuiNotifyMsgTask(const CString& text, UINT type, const CString& title, UINT showTime, int width,
                                     int height)
    : IBaseTask(TASK_TYPE_NOTIFY),
      m_type(type),
      m_text(text),
      m_title(title),
      m_width(width),
      m_height(height),
      m_showTime(showTime) {
  SetRunsOnUiThread();
}

CString CDuiNotifyMsgTask::IconForType(UINT type) { return DuiSystem::IconForMessageType(type); }

BOOL CDuiNotifyMsgTask::ShowNotification(NotifyWindowHost& host) {
  const unsigned changes = s_hostChanges.load();
  auto hostGone = [&] { return s_hostChanges.load() != changes; };
  if (!host.HasNotifyWindow()) host.EnsureNotifyWindow();
  if (hostGone()) return FALSE;
  host.SetControlTitle(L"notify.text", m_text);
  if (!m_title.IsEmpty()) host.SetControlTitle(L"notify.title", m_title);
  const UINT buttonSet = m_type & 0x0F;
  for (UINT n = 0; n < kNotifyTypeControls; ++n) {
    CString name;
    name.Format(L"notify.type.%u", n);
    host.SetControlVisible(name, n == buttonSet ? TRUE : FALSE);
  }
  host.SetControlImage(L"notify.icon", IconForType(m_type));
  if (m_width != 0 && m_height != 0 && host.HasNotifyWindow()) {
    host.ResizeNotifyWindow(m_width, m_height);
    if (hostGone()) return FALSE;
  }
  return host.ShowNotifyWindow(m_showTime);
}

BOOL CDuiNotifyMsgTask::ShowNotification() {
  NotifyWindowHost* host = s_windowHost.load();
  // The kit installs the host while it lives.
  if (host == nullptr) {
    LogSafely(LOGSEV_ERROR, L"Notification task %u: there is no notification dialog", GetTaskId());
    return FALSE;
  }
  return ShowNotification(*host);
}

BOOL CDuiNotifyMsgTask::RunTask(TaskQueue* queue) {
  (void)queue;
  ShowNotification();
  return TRUE;
}
