// The kit's background work: task objects with priorities and reference counts, the
// queue that orders them and the one worker thread that takes them.
//
// Threads: tasks may be added from any thread. The worker runs plain tasks itself; a task
// that must touch windows is sent (blocking) to the main dialog's window, whose handler of
// WM_KIT_RUNTASK calls TaskQueue::AnswerHandOver. The worker never reads the kit's dialog
// list: the main dialog publishes its window with SetMainDialogWindow. While there is no
// such window, a task for the UI thread is cancelled (on the worker) instead of run.
#pragma once

#include <windows.h>

#include <atomic>
#include <list>
#include <memory>

#include "kit/DuiObject.h"
#include "platform/CString.h"

class CControlBase;
class CDuiObject;
class TaskQueue;

// Sent by the worker to the main dialog: wParam the task, lParam the queue.
constexpr UINT WM_KIT_RUNTASK = WM_USER + 3;

// How a task ended, as FinishTask is told.
enum TaskOutcome : UINT {
  TASK_FAILED = 1,     // RunTask returned FALSE or threw
  TASK_CANCELLED = 2,  // left the queue without running (a stop, or no main dialog window)
  TASK_SUCCEEDED = 3,  // RunTask returned TRUE
};

enum TaskType : int {
  TASK_TYPE_ACTION = 1,  // CDuiActionTask
  TASK_TYPE_NOTIFY = 2,  // CDuiNotifyMsgTask
};

namespace Orlenta {

// A unit of work. Created with a reference count of 0; the queue holds one reference while
// the task is listed. Whoever else keeps a pointer takes a reference of its own.
class IBaseTask {
 public:
  static constexpr UINT kDefaultPriority = 0x10000;

 protected:
  UINT m_id = 0;
  int m_type;
  UINT m_priority = kDefaultPriority;  // smaller runs first
  BOOL m_runsOnUiThread = FALSE;
  std::atomic<LONG> m_refCount{0};

 public:
  explicit IBaseTask(int type) : m_type(type) {}
  virtual ~IBaseTask() = default;
  IBaseTask(const IBaseTask&) = delete;
  IBaseTask& operator=(const IBaseTask&) = delete;

  // The new count.
  LONG AddRef() { return ++m_refCount; }
  // The remaining count; the task deletes itself when none is left (then 0).
  LONG Release();

  // Attributes
  int GetTaskType() const { return m_type; }
  UINT GetPriority() const { return m_priority; }
  UINT GetTaskId() const { return m_id; }
  void SetTaskId(UINT id) { m_id = id; }
  BOOL RunsOnUiThread() const { return m_runsOnUiThread; }
  void SetRunsOnUiThread() { m_runsOnUiThread = TRUE; }
  LONG GetRefCount() const { return m_refCount.load(); }

  // Overridables
  // The work itself. TRUE for success.
  virtual BOOL RunTask(TaskQueue* queue) {
    (void)queue;
    return FALSE;
  }
  // Told once how the task ended (a TaskOutcome), on the thread that ran or cancelled it.
  virtual void FinishTask(TaskQueue* queue, UINT outcome) {
    (void)queue;
    (void)outcome;
  }
};

}  // namespace Orlenta

class TaskQueue {
  std::atomic<BOOL> m_stopRequested{FALSE};
  UINT m_nextId = 1;
  // Changed only by StartWorker and StopWorker (the owner's thread); read by posters anywhere.
  std::atomic<HANDLE> m_workerThread{nullptr};
  std::atomic<DWORD> m_workerThreadId{0};
  HANDLE m_wakeEvent = nullptr;  // auto-reset
  // Ordered by priority, then by order of addition; each entry holds one reference.
  std::list<Orlenta::IBaseTask*> m_tasks;
  mutable CRITICAL_SECTION m_lock;
  // Where UI-thread tasks are sent; NULL while there is no main dialog window.
  std::atomic<HWND> m_mainDialogWindow{nullptr};
  // The UI thread running a task the worker handed over, 0 when none: stopping from
  // inside such a task would wait for the worker that waits for this very call.
  std::atomic<DWORD> m_handOverThreadId{0};
  // The task the worker is sending to the main dialog's window at this moment, NULL
  // otherwise: the one WM_KIT_RUNTASK that may be acted on, and only once.
  std::atomic<Orlenta::IBaseTask*> m_handOver{nullptr};
  // While AnswerHandOver runs a task (UI thread only): where the queue is kept when its
  // owner releases it from inside that task.
  struct HandOverReturn;
  HandOverReturn* m_handOverReturn = nullptr;

 public:
  TaskQueue();
  ~TaskQueue();
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  // Attributes
  BOOL IsWorkerRunning() const { return m_workerThread.load() != nullptr ? TRUE : FALSE; }
  BOOL IsStopRequested() const { return m_stopRequested.load(); }
  DWORD GetWorkerThreadId() const { return m_workerThreadId.load(); }
  size_t GetTaskCount() const;
  // The kit publishes its main dialog's window here (dialog 0 of its list, once it has a
  // window); the dialog sets NULL before its window goes.
  void SetMainDialogWindow(HWND window) { m_mainDialogWindow.store(window); }
  HWND GetMainDialogWindow() const { return m_mainDialogWindow.load(); }

  // Operations
  // FALSE when a worker exists or the thread cannot be created.
  BOOL StartWorker();
  // Lets the running task finish, ends the worker and cancels every task still queued
  // (FinishTask with TASK_CANCELLED on this thread). Sent messages are handled while it
  // waits, so a worker blocked handing a task to this thread gets its answer. Ids start
  // again at 1. FALSE without a worker, or when called from the worker itself or from
  // inside a task the worker handed over (either would wait for itself).
  BOOL StopWorker();
  // Takes a reference, gives the task the next id and lists it by priority. 0 for NULL.
  // The caller wakes the worker.
  UINT AddTask(Orlenta::IBaseTask* task);
  // AddTask for a caller that holds the lock.
  UINT InsertTask(Orlenta::IBaseTask* task);
  // FALSE without a worker.
  BOOL WakeWorker();
  void Lock() { EnterCriticalSection(&m_lock); }
  void Unlock() { LeaveCriticalSection(&m_lock); }
  // The first task with the queue's reference, which passes to the caller; NULL when empty.
  Orlenta::IBaseTask* PopFront();
  // For an owner that is going away, before it frees anything a task may read: the worker
  // ends and the queued tasks are cancelled. From inside a task the worker handed over to
  // this thread the worker cannot be waited for (it waits for this very call): it is told
  // to stop and ends once the hand-over has returned (see Dispose).
  void StopForRelease();
  // Deletes a queue whose owner goes away. Inside a task its worker handed over, the queue
  // lives on until that hand-over returns, which answers the worker, waits for it to end
  // and then deletes the queue: no worker outlives its queue.
  static void Dispose(std::unique_ptr<TaskQueue> queue);
  // Every listed task leaves the queue and is told TASK_CANCELLED, then released.
  void CancelAll();
  // The same for the tasks of one type; the others keep their order.
  void CancelByType(int type);
  void CancelByTypeUnlocked(int type);

  // The main dialog's answer to WM_KIT_RUNTASK, on the UI thread. Any process can send that
  // message number: only the hand-over this queue's worker is making at this moment (lParam
  // this queue, wParam the task being sent) is run, once; anything else is ignored (0).
  // Otherwise the result is what RunTask gave.
  LRESULT AnswerHandOver(WPARAM wParam, LPARAM lParam);
  // Runs a task on the calling thread and tells it the outcome. The result is what RunTask
  // gave (0 for a NULL argument).
  static LRESULT RunOnUiThread(Orlenta::IBaseTask* task, TaskQueue* queue);

 private:
  void InsertByPriority(Orlenta::IBaseTask* task);
  static unsigned __stdcall WorkerEntry(void* queue);
  void WorkerLoop();
  void ProcessTask(Orlenta::IBaseTask* task);
  static void CancelTasks(std::list<Orlenta::IBaseTask*>& tasks, TaskQueue* queue);
  bool IsInsideHandOver() const;
  void WaitForWorkerHandlingSentMessages(HANDLE worker);
};

// Carries out a control's event later on the UI thread: its action text, or the handler
// of the control with that id under the parent object.
//
// The parent is held by its window: when that window is gone by the time the task runs,
// the parent may have been freed with it, and the task goes on as if it had none.
class CDuiActionTask : public Orlenta::IBaseTask {
 public:
  // Carries out the task with the parent object still alive, or NULL.
  using Performer = void (*)(CDuiActionTask& task, CDuiObject* parent);

 private:
  WeakRef<CDuiObject> m_parentRef;
  HWND m_parentWindow;   // the parent's window, or the window its controls live in
  UINT m_uID;
  CString m_controlName;
  UINT m_uMsg;  // a ControlEvent
  WPARAM m_wParam;
  LPARAM m_lParam;
  CString m_action;  // an action text
  WeakRef<CControlBase> m_controlRef;  // the reporting control, when one reported the event
  unsigned m_kitGeneration = 0;  // the kit that queued it (DuiSystem::CurrentGeneration)

  static std::atomic<Performer> s_performer;

 public:
  CDuiActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam, const CString& controlName,
                 const CString& action, CDuiObject* parent);

  // Attributes
  UINT GetControlId() const { return m_uID; }
  const CString& GetControlName() const { return m_controlName; }
  UINT GetMessageCode() const { return m_uMsg; }
  WPARAM GetWParam() const { return m_wParam; }
  LPARAM GetLParam() const { return m_lParam; }
  const CString& GetAction() const { return m_action; }
  HWND GetParentWindow() const { return m_parentWindow; }
  // Whether it was queued with a parent object (which may be gone since).
  bool HadParent() const { return m_parentRef.IsSet(); }
  const WeakRef<CControlBase>& GetControlRef() const { return m_controlRef; }
  unsigned GetKitGeneration() const { return m_kitGeneration; }
  // Where the event came from: the reporting control (or NULL) and the kit's number.
  void SetOrigin(CControlBase* control, unsigned kitGeneration);

  // Operations (UI thread)
  void PerformAction();
  // Installed by the code that carries out action texts on this side.
  static void SetPerformer(Performer performer) { s_performer.store(performer); }

  // Overridables
  BOOL RunTask(TaskQueue* queue) override;
};

// What filling and showing the notification dialog needs from the kit's dialogs.
class NotifyWindowHost {
 public:
  virtual ~NotifyWindowHost() = default;
  // The notification dialog exists with a window, created from dlg_notifymsg when not.
  virtual void EnsureNotifyWindow() = 0;
  virtual BOOL HasNotifyWindow() = 0;
  virtual void SetControlTitle(const CString& controlName, const CString& text) = 0;
  virtual void SetControlVisible(const CString& controlName, BOOL visible) = 0;
  virtual void SetControlImage(const CString& controlName, const CString& image) = 0;
  virtual void ResizeNotifyWindow(int width, int height) = 0;
  virtual BOOL ShowNotifyWindow(UINT showTimeMs) = 0;
};

// Fills and shows the notification dialog on the UI thread.
class CDuiNotifyMsgTask : public Orlenta::IBaseTask {
  CString m_reserved;
  UINT m_type;  // low four bits the button set, bits 4 to 7 the icon
  CString m_text;
  CString m_title;
  DWORD m_reservedWord = 0;
  int m_width;
  int m_height;
  UINT m_showTime;  // milliseconds

  static std::atomic<NotifyWindowHost*> s_windowHost;
  // Counts the hosts installed and removed: a step that changed it released the kit and
  // the host with it.
  static std::atomic<unsigned> s_hostChanges;

 public:
  CDuiNotifyMsgTask(const CString& text, UINT type, const CString& title, UINT showTime, int width,
                    int height);

  // Attributes
  UINT GetNotifyType() const { return m_type; }
  const CString& GetText() const { return m_text; }
  const CString& GetTitle() const { return m_title; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  UINT GetShowTime() const { return m_showTime; }
  // The skin image of the icon bits of a type.
  static CString IconForType(UINT type);

  // Operations (UI thread)
  // What ShowNotifyWindow answered; FALSE without a host. Building and showing the dialog
  // asks its handler, which may release the kit and the host with it: the steps then end
  // there with FALSE.
  BOOL ShowNotification(NotifyWindowHost& host);
  BOOL ShowNotification();
  // Installed by the kit's dialog registry, which owns the notification dialog.
  static void SetWindowHost(NotifyWindowHost* host) {
    s_windowHost.store(host);
    ++s_hostChanges;
  }

  // Overridables
  BOOL RunTask(TaskQueue* queue) override;
};
