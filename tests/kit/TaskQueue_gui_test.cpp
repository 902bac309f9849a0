// Tasks handed by the worker to the UI thread through a window, the way the main dialog
// receives them: a plain test window answers WM_KIT_RUNTASK with TaskQueue::AnswerHandOver.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestControls.h"
#include "kit/TaskQueue.h"

namespace {

constexpr DWORD kWaitMs = 5000;
constexpr UINT WM_TEST_POSTED = WM_APP + 77;

LRESULT CALLBACK ForwardingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KIT_RUNTASK) {
    // Only the tests' own queues send here.
    return reinterpret_cast<TaskQueue*>(lParam)->AnswerHandOver(wParam, lParam);
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A top-level window of the calling thread standing in for the main dialog.
class ForwardingWindow {
 public:
  ForwardingWindow() {
    static ATOM atom = [] {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = &ForwardingWindowProc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"TaskQueueTestWindow";
      return RegisterClassW(&wc);
    }();
    m_hwnd = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom)), L"tasks", WS_POPUP, 0, 0,
                             10, 10, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~ForwardingWindow() { Destroy(); }
  ForwardingWindow(const ForwardingWindow&) = delete;
  ForwardingWindow& operator=(const ForwardingWindow&) = delete;

  HWND Handle() const { return m_hwnd; }
  void Destroy() {
    if (m_hwnd != nullptr) DestroyWindow(m_hwnd);
    m_hwnd = nullptr;
  }

 private:
  HWND m_hwnd = nullptr;
};

// What the probes saw, kept after they are deleted. Written on the worker and the UI thread.
struct Journal {
  CRITICAL_SECTION lock;
  std::vector<std::string> events;
  HANDLE changed = CreateEventW(nullptr, FALSE, FALSE, nullptr);

  Journal() { InitializeCriticalSection(&lock); }
  ~Journal() {
    DeleteCriticalSection(&lock);
    CloseHandle(changed);
  }
  void Add(const std::string& event) {
    EnterCriticalSection(&lock);
    events.push_back(event);
    LeaveCriticalSection(&lock);
    SetEvent(changed);
  }
  std::vector<std::string> Events() {
    EnterCriticalSection(&lock);
    std::vector<std::string> copy = events;
    LeaveCriticalSection(&lock);
    return copy;
  }
  bool Has(const std::string& event) {
    for (const std::string& e : Events()) {
      if (e == event) return true;
    }
    return false;
  }
};

class ThreadProbe : public Orlenta::IBaseTask {
 public:
  ThreadProbe(Journal& journal, std::string tag, bool onUiThread, DWORD* runThread = nullptr)
      : IBaseTask(TASK_TYPE_ACTION), m_journal(journal), m_tag(std::move(tag)), m_runThread(runThread) {
    if (onUiThread) SetRunsOnUiThread();
  }
  ~ThreadProbe() override { m_journal.Add("delete " + m_tag); }
  BOOL RunTask(TaskQueue*) override {
    if (m_runThread != nullptr) *m_runThread = GetCurrentThreadId();
    m_journal.Add("run " + m_tag);
    return TRUE;
  }
  void FinishTask(TaskQueue*, UINT outcome) override { m_journal.Add("finish " + m_tag + " " + std::to_string(outcome)); }

 private:
  Journal& m_journal;
  std::string m_tag;
  DWORD* m_runThread;
};

// Dispatches messages until done() holds or the deadline passes; wakes up for messages
// and, when given, for changed (work finished on another thread).
bool PumpUntil(const std::function<bool()>& done, HANDLE changed = nullptr, DWORD timeoutMs = kWaitMs) {
  DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (done()) return true;
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= timeoutMs) return false;
    MsgWaitForMultipleObjects(changed != nullptr ? 1 : 0, &changed, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
  }
}

TEST(TaskQueueUiThread, UiTasksRunOnTheWindowsThreadOthersOnTheWorker) {
  Journal journal;
  ForwardingWindow window;
  ASSERT_NE(nullptr, window.Handle());
  TaskQueue queue;
  queue.SetMainDialogWindow(window.Handle());
  DWORD uiRun = 0;
  DWORD workerRun = 0;
  queue.AddTask(new ThreadProbe(journal, "ui", true, &uiRun));
  queue.AddTask(new ThreadProbe(journal, "plain", false, &workerRun));
  ASSERT_TRUE(queue.StartWorker());
  queue.WakeWorker();
  ASSERT_TRUE(PumpUntil([&] { return journal.Has("delete plain"); }, journal.changed));

  EXPECT_EQ((std::vector<std::string>{"run ui", "finish ui 3", "delete ui", "run plain", "finish plain 3",
                                      "delete plain"}),
            journal.Events());
  EXPECT_EQ(GetCurrentThreadId(), uiRun);
  EXPECT_EQ(queue.GetWorkerThreadId(), workerRun);
  EXPECT_NE(uiRun, workerRun);
  EXPECT_TRUE(queue.StopWorker());
}

// What the thread that owns the window saw while it stopped the worker.
struct StopScenario {
  Journal journal;
  bool sentMessageArrived = false;
  bool ranBeforeStop = false;
  BOOL stopResult = FALSE;
  DWORD stopMs = 0;
  bool postedMessageKept = false;
  DWORD uiThread = 0;
  DWORD uiRun = 0;
};

// The window's thread lets the worker block in SendMessage, then stops it without ever
// pumping its queue itself: only the stop's own wait can answer the worker.
DWORD WINAPI RunStopScenario(void* param) {
  auto* s = static_cast<StopScenario*>(param);
  s->uiThread = GetCurrentThreadId();
  ForwardingWindow window;
  TaskQueue queue;
  queue.SetMainDialogWindow(window.Handle());
  queue.AddTask(new ThreadProbe(s->journal, "ui", true, &s->uiRun));
  queue.AddTask(new ThreadProbe(s->journal, "queued", false));
  PostMessageW(window.Handle(), WM_TEST_POSTED, 0, 0);
  queue.StartWorker();
  queue.WakeWorker();

  // Returns once a sent message waits for this thread, without handling it.
  s->sentMessageArrived = MsgWaitForMultipleObjects(0, nullptr, FALSE, kWaitMs, QS_SENDMESSAGE) == WAIT_OBJECT_0;
  s->ranBeforeStop = s->journal.Has("run ui");

  DWORD start = GetTickCount();
  s->stopResult = queue.StopWorker();
  s->stopMs = GetTickCount() - start;

  MSG msg;
  s->postedMessageKept = PeekMessageW(&msg, window.Handle(), WM_TEST_POSTED, WM_TEST_POSTED, PM_REMOVE) != FALSE;
  queue.SetMainDialogWindow(nullptr);
  return 0;
}

TEST(TaskQueueUiThread, StopWhileTheWorkerIsBlockedInSendMessage) {
  // Left allocated when the stop hangs: the scenario's thread still uses it.
  auto* scenario = new StopScenario;
  HANDLE thread = CreateThread(nullptr, 0, &RunStopScenario, scenario, 0, nullptr);
  ASSERT_NE(nullptr, thread);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 3 * kWaitMs)) << "stopping the worker did not return";
  CloseHandle(thread);
  std::unique_ptr<StopScenario> owned(scenario);
  const StopScenario& s = *owned;

  EXPECT_TRUE(s.sentMessageArrived) << "the worker should be inside SendMessage";
  EXPECT_FALSE(s.ranBeforeStop);
  EXPECT_TRUE(s.stopResult);
  EXPECT_LT(s.stopMs, kWaitMs);
  EXPECT_EQ(s.uiThread, s.uiRun) << "the handed-over task ran on the window's thread during the stop";
  EXPECT_EQ((std::vector<std::string>{"run ui", "finish ui 3", "delete ui", "finish queued 2", "delete queued"}),
            owned->journal.Events());
  EXPECT_TRUE(s.postedMessageKept) << "the stop answers sent messages only";
}

// Sends the window the hand-over message again from inside its own run, with its own
// values and with those of a task that is only queued: neither is the hand-over the worker
// is making, so neither runs.
class RepeatingProbe : public Orlenta::IBaseTask {
 public:
  RepeatingProbe(Journal& journal, HWND window, Orlenta::IBaseTask* queued)
      : IBaseTask(TASK_TYPE_ACTION), m_journal(journal), m_window(window), m_queued(queued) {
    SetRunsOnUiThread();
  }
  BOOL RunTask(TaskQueue* queue) override {
    m_journal.Add("run repeating");
    for (Orlenta::IBaseTask* task : {static_cast<Orlenta::IBaseTask*>(this), m_queued}) {
      const LRESULT answer = SendMessageW(m_window, WM_KIT_RUNTASK, WPARAM(task), LPARAM(queue));
      m_journal.Add("answer " + std::to_string(answer));
    }
    return TRUE;
  }

 private:
  Journal& m_journal;
  HWND m_window;
  Orlenta::IBaseTask* m_queued;
};

TEST(TaskQueueUiThread, OnlyTheHandOverInProgressRunsAndOnlyOnce) {
  Journal journal;
  ForwardingWindow window;
  TaskQueue queue;
  queue.SetMainDialogWindow(window.Handle());
  auto* queued = new ThreadProbe(journal, "queued", true);
  queue.AddTask(new RepeatingProbe(journal, window.Handle(), queued));
  queue.AddTask(queued);
  ASSERT_TRUE(queue.StartWorker());
  queue.WakeWorker();
  ASSERT_TRUE(PumpUntil([&] { return journal.Has("delete queued"); }, journal.changed));
  EXPECT_EQ((std::vector<std::string>{"run repeating", "answer 0", "answer 0", "run queued", "finish queued 3",
                                      "delete queued"}),
            journal.Events());
  EXPECT_TRUE(queue.StopWorker());
}

TEST(TaskQueueUiThread, UiTaskIsCancelledWhenTheMainWindowIsGone) {
  for (bool destroyed : {true, false}) {
    SCOPED_TRACE(destroyed ? "window destroyed" : "window withdrawn");
    Journal journal;
    ForwardingWindow window;
    TaskQueue queue;
    queue.SetMainDialogWindow(window.Handle());
    if (destroyed) {
      window.Destroy();
    } else {
      queue.SetMainDialogWindow(nullptr);
    }
    queue.AddTask(new ThreadProbe(journal, "ui", true));
    ASSERT_TRUE(queue.StartWorker());
    queue.WakeWorker();
    ASSERT_TRUE(PumpUntil([&] { return journal.Has("delete ui"); }, journal.changed));
    EXPECT_EQ((std::vector<std::string>{"finish ui 2", "delete ui"}), journal.Events());
    EXPECT_TRUE(queue.StopWorker());
  }
}

struct PerformedAction {
  bool called = false;
  CDuiObject* parent = nullptr;
  DWORD thread = 0;
};
PerformedAction g_performed;

TEST(TaskQueueUiThread, ActionTaskSeesItsParentOnlyWhileTheParentsWindowExists) {
  CDuiActionTask::SetPerformer([](CDuiActionTask&, CDuiObject* parent) {
    g_performed.called = true;
    g_performed.parent = parent;
    g_performed.thread = GetCurrentThreadId();
  });
  ForwardingWindow mainWindow;

  // DialogObjectGone: the dialog object is deleted while its window still stands, so only
  // the weak reference can tell that the pointer must not be used.
  enum class Parent { Dialog, DialogGone, DialogObjectGone, ControlInHost, ControlHostGone, None };
  for (Parent kind : {Parent::Dialog, Parent::DialogGone, Parent::DialogObjectGone, Parent::ControlInHost,
                      Parent::ControlHostGone, Parent::None}) {
    SCOPED_TRACE(static_cast<int>(kind));
    ForwardingWindow parentWindow;
    auto dialog = std::make_unique<kittest::RecordingParent>(CRect(), L"dlg");
    dialog->window = parentWindow.Handle();
    std::unique_ptr<CDuiObject> control;
    CDuiObject* parent = dialog.get();
    if (kind == Parent::ControlInHost || kind == Parent::ControlHostGone) {
      control = std::make_unique<kittest::TaggedControl>(parentWindow.Handle(), dialog.get());
      parent = control.get();
    } else if (kind == Parent::None) {
      parent = nullptr;
    }

    TaskQueue queue;
    queue.SetMainDialogWindow(mainWindow.Handle());
    queue.AddTask(new CDuiActionTask(5, 2, 0, 0, L"c", L"", parent));
    // The dialog, its controls and its window go before the task runs.
    bool gone = kind == Parent::DialogGone || kind == Parent::ControlHostGone || kind == Parent::DialogObjectGone;
    if (gone) {
      control.reset();
      dialog.reset();
      if (kind != Parent::DialogObjectGone) parentWindow.Destroy();
    }
    g_performed = PerformedAction();
    ASSERT_TRUE(queue.StartWorker());
    queue.WakeWorker();
    ASSERT_TRUE(PumpUntil([] { return g_performed.called; }));
    EXPECT_EQ(GetCurrentThreadId(), g_performed.thread);
    EXPECT_EQ(gone ? nullptr : parent, g_performed.parent);
    EXPECT_TRUE(queue.StopWorker());
  }
  CDuiActionTask::SetPerformer(nullptr);
}

}  // namespace
