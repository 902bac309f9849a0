// The task queue without windows: order, outcomes, cancellation, reference counts, the
// notification task's choices and the worker's place in the kit's start and release.
#include "kit/TaskQueue.h"

#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "kit/ControlActions.h"
#include "kit/DuiSystem.h"

namespace {

using kittest::ResourceXml;
using kittest::ScratchKit;

// Bounds every wait in this file, so a worker that never reports fails the test instead of hanging
// it.
constexpr DWORD kWaitMs = 5000;

// What a probe saw; shared between the probes of a test and kept after they are deleted.
struct TaskJournal {
  // Guards the events and both thread lists, which the worker and the test thread fill at the same
  // time.
  CRITICAL_SECTION lock;
  std::vector<std::string> events;  // "run <tag>", "finish <tag> <outcome>", "delete <tag>"
  std::vector<DWORD> runThreads;
  std::vector<DWORD> finishThreads;
  // Auto-reset event, set after each Add; WaitFor sleeps on it between checks.
  HANDLE changed = CreateEventW(nullptr, FALSE, FALSE, nullptr);

  TaskJournal() { InitializeCriticalSection(&lock); }
  ~TaskJournal() {
    DeleteCriticalSection(&lock);
    CloseHandle(changed);
  }
  // The thread id goes into the given list under the same lock as the event, so each list stays in
  // step with its events.
  void Add(const std::string& event, std::vector<DWORD>* threads = nullptr) {
    EnterCriticalSection(&lock);
    events.push_back(event);
    if (threads != nullptr) threads->push_back(GetCurrentThreadId());
    LeaveCriticalSection(&lock);
    SetEvent(changed);
  }
  // Copies under the lock so callers can scan the events while tasks keep adding to them.
  std::vector<std::string> Events() {
    EnterCriticalSection(&lock);
    std::vector<std::string> copy = events;
    LeaveCriticalSection(&lock);
    return copy;
  }
  size_t Count(const std::string& prefix) {
    size_t n = 0;
    // rfind at position 0 tests for a prefix: "finish" matches "finish ok 3" but not "run finish".
    for (const std::string& e : Events()) n += e.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  // Waits until count events start with prefix; bounded.
  bool WaitFor(const std::string& prefix, size_t count) {
    DWORD start = GetTickCount();
    // The count is checked again after each wake, since one signal may stand for several Adds. The
    // remaining time shrinks, so the whole wait stays within kWaitMs, and the unsigned subtraction
    // still holds if the tick count wraps.
    while (Count(prefix) < count) {
      DWORD elapsed = GetTickCount() - start;
      if (elapsed >= kWaitMs) return false;
      WaitForSingleObject(changed, kWaitMs - elapsed);
    }
    return true;
  }
};

// ThrowOther throws an int, not a std::exception, so the worker is tested against both kinds of
// throw.
enum class RunBehaviour { Succeed, Fail, ThrowStd, ThrowOther };

class ProbeTask : public Orlenta::IBaseTask {
 public:
  ProbeTask(TaskJournal& journal, std::string tag, UINT priority = kDefaultPriority,
            RunBehaviour behaviour = RunBehaviour::Succeed, int type = TASK_TYPE_ACTION)
      : IBaseTask(type), m_journal(journal), m_tag(std::move(tag)), m_behaviour(behaviour) {
    // The priority is written straight into the base's field; a smaller value runs earlier.
    m_priority = priority;
  }
  // The delete line marks the moment the last reference was released.
  ~ProbeTask() override { m_journal.Add("delete " + m_tag); }

  BOOL RunTask(TaskQueue*) override {
    m_journal.Add("run " + m_tag, &m_journal.runThreads);
    switch (m_behaviour) {
      case RunBehaviour::Succeed:
        return TRUE;
      case RunBehaviour::Fail:
        return FALSE;
      case RunBehaviour::ThrowStd:
        throw std::runtime_error("probe failure");
      case RunBehaviour::ThrowOther:
        throw 42;
    }
    return FALSE;
  }
  void FinishTask(TaskQueue*, UINT outcome) override {
    m_journal.Add("finish " + m_tag + " " + std::to_string(outcome), &m_journal.finishThreads);
  }

 private:
  TaskJournal& m_journal;
  std::string m_tag;
  RunBehaviour m_behaviour;
};

// Adds the tasks while the worker sleeps, then wakes it once, so the order is the queue's.
void AddAll(TaskQueue& queue, const std::vector<Orlenta::IBaseTask*>& tasks) {
  // AddTask answers the new task's id, and 0 when it takes nothing, as for a null task.
  for (Orlenta::IBaseTask* task : tasks) ASSERT_NE(0u, queue.AddTask(task));
}

// Keeps the events that start with prefix, in their original order.
std::vector<std::string> Only(const std::vector<std::string>& events, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& e : events) {
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  }
  return out;
}

TEST(TaskQueue, RunsByPriorityThenByOrderOfAddition) {
  struct Case {
    const char* name;
    std::vector<UINT> priorities;
    std::vector<std::string> expectedRuns;
  };
  // Tasks are listed before the worker starts, so the queue's order alone decides. For {9,8,7,8}:
  // 7 (task 2) runs first, then the two 8s in the order added (1, 3), then 9 (task 0). 0xFFFFFFFF
  // is the largest unsigned value, so it runs last.
  const Case cases[] = {
      {"equal priorities keep their order", {5, 3, 5}, {"run 1", "run 0", "run 2"}},
      {"default priority is first in first out", {0x10000, 0x10000, 0x10000}, {"run 0", "run 1", "run 2"}},
      {"priorities compare unsigned", {0xFFFFFFFFu, 0, 0x80000000u}, {"run 1", "run 2", "run 0"}},
      {"smaller goes before larger already listed", {9, 8, 7, 8}, {"run 2", "run 1", "run 3", "run 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskJournal journal;
    TaskQueue queue;
    std::vector<Orlenta::IBaseTask*> tasks;
    for (size_t i = 0; i < c.priorities.size(); ++i) {
      tasks.push_back(new ProbeTask(journal, std::to_string(i), c.priorities[i]));
    }
    AddAll(queue, tasks);
    ASSERT_TRUE(queue.StartWorker());
    ASSERT_TRUE(queue.WakeWorker());
    // Each task's delete marks its end, so waiting for all of them means every run is already
    // logged.
    ASSERT_TRUE(journal.WaitFor("delete", tasks.size()));
    EXPECT_EQ(c.expectedRuns, Only(journal.Events(), "run"));
    EXPECT_TRUE(queue.StopWorker());
  }
}

TEST(TaskQueue, IdsCountFromOneAndRestartAfterAStop) {
  TaskJournal journal;
  TaskQueue queue;
  // A null task is refused with id 0 and not counted. Before StartWorker, both waking and stopping
  // answer FALSE.
  EXPECT_EQ(0u, queue.AddTask(nullptr));
  EXPECT_EQ(0u, queue.GetTaskCount());
  EXPECT_FALSE(queue.WakeWorker()) << "no worker to wake";
  EXPECT_FALSE(queue.StopWorker()) << "no worker to stop";

  ASSERT_TRUE(queue.StartWorker());
  EXPECT_FALSE(queue.StartWorker()) << "one worker only";
  EXPECT_EQ(1u, queue.AddTask(new ProbeTask(journal, "a")));
  EXPECT_EQ(2u, queue.AddTask(new ProbeTask(journal, "b")));
  // Both still count, since the worker was never woken for them; the stop then cancels them.
  EXPECT_EQ(2u, queue.GetTaskCount());
  ASSERT_TRUE(queue.StopWorker());
  EXPECT_FALSE(queue.IsWorkerRunning());

  ASSERT_TRUE(queue.StartWorker());
  auto* next = new ProbeTask(journal, "c");
  // The test's own reference keeps the task alive after the queue lets go, so its id can still be
  // read. Release reaching 0 shows the queue kept no reference of its own.
  next->AddRef();
  // Ids start again at 1 after the stop.
  EXPECT_EQ(1u, queue.AddTask(next));
  EXPECT_EQ(1u, next->GetTaskId());
  ASSERT_TRUE(queue.WakeWorker());
  ASSERT_TRUE(journal.WaitFor("finish c", 1));
  EXPECT_TRUE(queue.StopWorker());
  EXPECT_EQ(0, next->Release());
}

TEST(TaskQueue, OutcomesOnTheWorker) {
  TaskJournal journal;
  TaskQueue queue;
  AddAll(queue, {new ProbeTask(journal, "ok"), new ProbeTask(journal, "false", 0x10000, RunBehaviour::Fail),
                 new ProbeTask(journal, "std", 0x10000, RunBehaviour::ThrowStd),
                 new ProbeTask(journal, "other", 0x10000, RunBehaviour::ThrowOther),
                 new ProbeTask(journal, "after")});
  ASSERT_TRUE(queue.StartWorker());
  queue.WakeWorker();
  ASSERT_TRUE(journal.WaitFor("delete", 5)) << "a throwing task must not end the worker";
  // The outcome is 3 when RunTask returns TRUE, and 1 when it returns FALSE or throws either kind.
  // The worker still goes on to "after".
  EXPECT_EQ((std::vector<std::string>{"finish ok 3", "finish false 1", "finish std 1", "finish other 1",
                                      "finish after 3"}),
            Only(journal.Events(), "finish"));
  // Worker tasks run and finish on the worker, not on the thread that added them.
  for (DWORD thread : journal.runThreads) EXPECT_EQ(queue.GetWorkerThreadId(), thread);
  for (DWORD thread : journal.finishThreads) EXPECT_EQ(queue.GetWorkerThreadId(), thread);
  EXPECT_TRUE(queue.StopWorker());
}

TEST(TaskQueue, StopCancelsQueuedTasksInOrderOnTheCallingThread) {
  TaskJournal journal;
  {
    TaskQueue queue;
    ASSERT_TRUE(queue.StartWorker());
    // Listed, but the worker is never woken for them.
    AddAll(queue, {new ProbeTask(journal, "first", 7), new ProbeTask(journal, "second", 7)});
    // The stop cancels the waiting tasks on this thread, finishing each with outcome 2 and
    // deleting it before the next. It leaves the queue empty and clears the stop request.
    ASSERT_TRUE(queue.StopWorker());
    EXPECT_EQ(0u, queue.GetTaskCount());
    EXPECT_FALSE(queue.IsStopRequested());
    EXPECT_EQ((std::vector<std::string>{"finish first 2", "delete first", "finish second 2", "delete second"}),
              journal.Events());
    for (DWORD thread : journal.finishThreads) EXPECT_EQ(GetCurrentThreadId(), thread);

    // A queue that goes away with tasks and no worker cancels them too.
    AddAll(queue, {new ProbeTask(journal, "left")});
  }
  // The queue's destructor cancelled "left" without a worker, and nothing ever ran.
  EXPECT_EQ(1u, journal.Count("finish left 2"));
  EXPECT_EQ(1u, journal.Count("delete left"));
  EXPECT_EQ(0u, journal.Count("run"));
}

TEST(TaskQueue, CancelByTypeKeepsTheOthersInOrder) {
  for (bool locked : {true, false}) {
    SCOPED_TRACE(locked ? "locked" : "caller holds the lock");
    TaskJournal journal;
    TaskQueue queue;
    AddAll(queue, {new ProbeTask(journal, "a1", 0x10000, RunBehaviour::Succeed, TASK_TYPE_ACTION),
                   new ProbeTask(journal, "n1", 0x10000, RunBehaviour::Succeed, TASK_TYPE_NOTIFY),
                   new ProbeTask(journal, "a2", 0x10000, RunBehaviour::Succeed, TASK_TYPE_ACTION),
                   new ProbeTask(journal, "n2", 0x10000, RunBehaviour::Succeed, TASK_TYPE_NOTIFY)});
    if (locked) {
      // CancelByType takes the queue's lock itself; CancelByTypeUnlocked expects the caller to
      // hold it between Lock and Unlock. Both finish the notify tasks with 2 and keep the action
      // tasks in their order.
      queue.CancelByType(TASK_TYPE_NOTIFY);
    } else {
      queue.Lock();
      queue.CancelByTypeUnlocked(TASK_TYPE_NOTIFY);
      queue.Unlock();
    }
    EXPECT_EQ((std::vector<std::string>{"finish n1 2", "finish n2 2"}), Only(journal.Events(), "finish"));
    ASSERT_EQ(2u, queue.GetTaskCount());
    for (const char* expected : {"a1", "a2"}) {
      // PopFront hands the task over with the queue's reference, so the Release below deletes it.
      // That is why the notify deletes come first.
      Orlenta::IBaseTask* task = queue.PopFront();
      ASSERT_NE(nullptr, task);
      EXPECT_EQ(TASK_TYPE_ACTION, task->GetTaskType()) << expected;
      task->Release();
    }
    EXPECT_EQ(nullptr, queue.PopFront());
    EXPECT_EQ((std::vector<std::string>{"delete n1", "delete n2", "delete a1", "delete a2"}),
              Only(journal.Events(), "delete"));
  }
}

TEST(TaskQueue, ReferencesKeepATaskAliveUntilTheLastRelease) {
  TaskJournal journal;
  auto* held = new ProbeTask(journal, "held");
  // A new task starts at 0 references; AddTask adds one of its own.
  EXPECT_EQ(0, held->GetRefCount());
  EXPECT_EQ(1, held->AddRef());
  {
    TaskQueue queue;
    queue.AddTask(held);
    EXPECT_EQ(2, held->GetRefCount()) << "the queue holds its own reference";
    auto* unheld = new ProbeTask(journal, "unheld");
    queue.AddTask(unheld);
    ASSERT_TRUE(queue.StartWorker());
    queue.WakeWorker();
    ASSERT_TRUE(journal.WaitFor("finish unheld", 1));
    // "unheld" had only the queue's reference, so it was deleted as soon as it finished, while
    // "held" keeps the test's.
    ASSERT_TRUE(journal.WaitFor("delete unheld", 1)) << "the queue's reference was the only one";
    EXPECT_EQ(1, held->GetRefCount());
    EXPECT_EQ(0u, journal.Count("delete held"));
  }
  // "held" ran exactly once, and the queue going away did not delete it: the test's reference is
  // the last one.
  EXPECT_EQ(1u, journal.Count("run held"));
  EXPECT_EQ(0, held->Release());
  EXPECT_EQ(1u, journal.Count("delete held")) << "deleted once, by the last release";
}

TEST(TaskQueue, UiThreadTaskWithoutMainDialogIsCancelled) {
  TaskJournal journal;
  TaskQueue queue;
  auto* task = new ProbeTask(journal, "ui");
  // Without SetMainDialogWindow the worker has no window to hand this task to. It finishes the
  // task with 2 on the worker and never runs it.
  task->SetRunsOnUiThread();
  queue.AddTask(task);
  ASSERT_TRUE(queue.StartWorker());
  queue.WakeWorker();
  ASSERT_TRUE(journal.WaitFor("delete ui", 1));
  EXPECT_EQ((std::vector<std::string>{"finish ui 2", "delete ui"}), journal.Events())
      << "not run, and told it was cancelled";
  ASSERT_EQ(1u, journal.finishThreads.size());
  EXPECT_EQ(queue.GetWorkerThreadId(), journal.finishThreads[0]) << "told on the worker, which cancelled it";
  EXPECT_TRUE(queue.StopWorker());
}

TEST(TaskQueue, RunOnUiThreadRunsAndFinishesOnTheCallingThread) {
  TaskJournal journal;
  TaskQueue queue;
  struct Case {
    RunBehaviour behaviour;
    LRESULT result;
    const char* finish;
  };
  const Case cases[] = {
      {RunBehaviour::Succeed, 1, "finish t 3"},
      {RunBehaviour::Fail, 0, "finish t 1"},
      {RunBehaviour::ThrowStd, 0, "finish t 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finish);
    journal.events.clear();
    auto* task = new ProbeTask(journal, "t", 0x10000, c.behaviour);
    task->AddRef();
    // RunOnUiThread runs and finishes the task on the calling thread and answers 1 only when
    // RunTask returned TRUE. A FALSE or a throw gives 0 with outcome 1.
    EXPECT_EQ(c.result, TaskQueue::RunOnUiThread(task, &queue));
    EXPECT_EQ((std::vector<std::string>{"run t", c.finish}), journal.Events());
    // The count returns to 0 here, so RunOnUiThread leaves no reference behind.
    EXPECT_EQ(0, task->Release());
  }
  auto* task = new ProbeTask(journal, "never");
  task->AddRef();
  // A missing queue or a missing task gives 0, and nothing runs.
  EXPECT_EQ(0, TaskQueue::RunOnUiThread(task, nullptr));
  EXPECT_EQ(0, TaskQueue::RunOnUiThread(nullptr, &queue));
  EXPECT_EQ(0u, journal.Count("run never"));
  task->Release();
}

// A task that tries to stop its own queue: the stop would wait for the thread it runs on.
class StoppingTask : public Orlenta::IBaseTask {
 public:
  StoppingTask(TaskJournal& journal, bool onUiThread) : IBaseTask(TASK_TYPE_ACTION), m_journal(journal) {
    if (onUiThread) SetRunsOnUiThread();
  }
  BOOL RunTask(TaskQueue* queue) override {
    // Records the stop's answer. The test expects the call to be refused both on the worker and
    // inside RunOnUiThread, with the worker still running afterwards.
    m_journal.Add(std::string("stop ") + (queue->StopWorker() ? "done" : "refused"));
    return TRUE;
  }

 private:
  TaskJournal& m_journal;
};

TEST(TaskQueue, StopFromInsideATaskIsRefused) {
  TaskJournal journal;
  TaskQueue queue;
  ASSERT_TRUE(queue.StartWorker());
  queue.AddTask(new StoppingTask(journal, false));
  queue.WakeWorker();
  ASSERT_TRUE(journal.WaitFor("stop", 1));
  auto* handedOver = new StoppingTask(journal, true);
  handedOver->AddRef();
  TaskQueue::RunOnUiThread(handedOver, &queue);
  handedOver->Release();
  EXPECT_EQ((std::vector<std::string>{"stop refused", "stop refused"}), journal.Events());
  EXPECT_TRUE(queue.IsWorkerRunning());
  EXPECT_TRUE(queue.StopWorker()) << "from outside a task it stops";
}

// The task types of the kit itself.

TEST(KitTasks, TaskTypesRunOnTheUiThreadWithTheirDefaults) {
  CDuiActionTask action(800, 2, 3, 4, L"tray.icon", L"", nullptr);
  EXPECT_EQ(TASK_TYPE_ACTION, action.GetTaskType());
  // Both kit task types run on the UI thread with the default priority 0x10000, and have no id
  // until they are added.
  EXPECT_TRUE(action.RunsOnUiThread());
  EXPECT_EQ(0x10000u, action.GetPriority());
  EXPECT_EQ(0u, action.GetTaskId());
  // HadParent is false because the parent passed in is null.
  EXPECT_FALSE(action.HadParent());

  CDuiNotifyMsgTask notify(L"text", 0x34, L"title", 3000, 0, 0);
  EXPECT_EQ(TASK_TYPE_NOTIFY, notify.GetTaskType());
  EXPECT_TRUE(notify.RunsOnUiThread());
  EXPECT_EQ(0x10000u, notify.GetPriority());
}

TEST(KitTasks, ActionTaskHandsItsValuesToThePerformer) {
  static CDuiActionTask* seenTask;
  static CDuiObject* seenParent;
  static int calls;
  seenTask = nullptr;
  // This starts non-null, so a null seen afterwards proves the performer wrote it. The statics let
  // the captureless lambda report back.
  seenParent = reinterpret_cast<CDuiObject*>(1);
  calls = 0;
  CDuiActionTask::SetPerformer([](CDuiActionTask& task, CDuiObject* parent) {
    seenTask = &task;
    seenParent = parent;
    ++calls;
  });
  TaskQueue queue;
  auto* task = new CDuiActionTask(42, 2, 7, 9, L"name", L"link:x", nullptr);
  task->AddRef();
  EXPECT_EQ(1, TaskQueue::RunOnUiThread(task, &queue));
  CDuiActionTask::SetPerformer(nullptr);
  EXPECT_EQ(1, calls);
  EXPECT_EQ(task, seenTask);
  EXPECT_EQ(nullptr, seenParent);
  // The getters return the constructor's values in order: control id, message code, wParam,
  // lParam, name and action.
  EXPECT_EQ(42u, task->GetControlId());
  EXPECT_EQ(2u, task->GetMessageCode());
  EXPECT_EQ(7u, task->GetWParam());
  EXPECT_EQ(9, task->GetLParam());
  EXPECT_STREQ(L"name", task->GetControlName());
  EXPECT_STREQ(L"link:x", task->GetAction());
  // Without a performer the task still succeeds: there is nothing it could carry out.
  EXPECT_EQ(1, TaskQueue::RunOnUiThread(task, &queue));
  EXPECT_EQ(1, calls);
  task->Release();
}

class FakeNotifyWindow : public NotifyWindowHost {
 public:
  // Calls are recorded as text. Only SetControlVisible with TRUE leaves a line, so hidden controls
  // do not appear.
  bool exists = false;
  BOOL showResult = TRUE;
  std::vector<std::string> calls;

  void EnsureNotifyWindow() override {
    calls.push_back("create");
    exists = true;
  }
  BOOL HasNotifyWindow() override { return exists ? TRUE : FALSE; }
  void SetControlTitle(const CString& name, const CString& text) override {
    calls.push_back("title " + kittest::Narrow(name) + "=" + kittest::Narrow(text));
  }
  void SetControlVisible(const CString& name, BOOL visible) override {
    if (visible) calls.push_back("visible " + kittest::Narrow(name));
  }
  void SetControlImage(const CString& name, const CString& image) override {
    calls.push_back("image " + kittest::Narrow(name) + "=" + kittest::Narrow(image));
  }
  void ResizeNotifyWindow(int width, int height) override {
    calls.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
  }
  BOOL ShowNotifyWindow(UINT showTime) override {
    calls.push_back("show " + std::to_string(showTime));
    return showResult;
  }
};

TEST(KitTasks, NotificationFillsTheDialogByType) {
  struct Case {
    UINT type;
    const char* visible;
    const char* icon;
  };
  // Traced from the table: the low hex digit names the notify.type control made visible, and the
  // icon follows the high digit. So 0x34 shows notify.type.4 with the warning icon, while 0x5F
  // names no control and gets the same icon as 0x02.
  const Case cases[] = {
      {0x34, "visible notify.type.4", "image notify.icon=skin:IDB_ICON_WARN"},
      {0x40, "visible notify.type.0", "image notify.icon=skin:IDB_ICON_INFO"},
      {0x21, "visible notify.type.1", "image notify.icon=skin:IDB_ICON_QUESTION"},
      {0x19, "visible notify.type.9", "image notify.icon=skin:IDB_ICON_ERROR"},
      {0x02, "visible notify.type.2", "image notify.icon=skin:IDB_ICON_CHECK"},
      {0x5F, nullptr, "image notify.icon=skin:IDB_ICON_CHECK"},  // no control for button set 15
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    FakeNotifyWindow window;
    CDuiNotifyMsgTask task(L"Saved", c.type, L"", 2500, 0, 0);
    // The window does not exist yet, so it is created first.
    EXPECT_TRUE(task.ShowNotification(window));
    std::vector<std::string> expected = {"create", "title notify.text=Saved"};
    if (c.visible != nullptr) expected.push_back(c.visible);
    expected.push_back(c.icon);
    expected.push_back("show 2500");
    EXPECT_EQ(expected, window.calls) << "no title, no size: both stay as the dialog has them";
  }
}

TEST(KitTasks, NotificationTitleSizeAndExistingWindow) {
  FakeNotifyWindow window;
  window.exists = true;
  window.showResult = FALSE;
  CDuiNotifyMsgTask task(L"t", 0x40, L"Head", 1000, 300, 120);
  EXPECT_FALSE(task.ShowNotification(window)) << "the show's answer is the result";
  // With a window already there, no create is called. The title is set because it is not empty,
  // and the resize happens because both sides are non-zero.
  EXPECT_EQ((std::vector<std::string>{"title notify.text=t", "title notify.title=Head", "visible notify.type.0",
                                      "image notify.icon=skin:IDB_ICON_INFO", "resize 300x120", "show 1000"}),
            window.calls);

  for (auto size : {std::pair<int, int>{300, 0}, std::pair<int, int>{0, 120}}) {
    FakeNotifyWindow keep;
    keep.exists = true;
    CDuiNotifyMsgTask partial(L"t", 0, L"", 0, size.first, size.second);
    partial.ShowNotification(keep);
    EXPECT_EQ(0u, Only(keep.calls, "resize").size()) << "both sides are needed";
  }
}

TEST(KitTasks, AThrowingTaskIsLoggedAsAnError) {
  ScratchKit kit;
  kit.Write(L"xml\\resource.xml", ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"
                                              R"(<res type="cfg" name="loglevel" value="0"/>)"));
  DuiSystem* system = kit.Start();
  TaskJournal journal;
  TaskQueue* queue = system->GetTaskQueue();
  // The id AddTask answers appears in the failure's log line, followed by the exception's message.
  UINT id = queue->AddTask(new ProbeTask(journal, "throws", 0x10000, RunBehaviour::ThrowStd));
  queue->WakeWorker();
  ASSERT_TRUE(journal.WaitFor("delete", 1));
  DuiSystem::DestroyInstance();
  std::string log = kittest::ReadText(kit.File(L"kit.log"));
  EXPECT_NE(std::string::npos, log.find("ERROR ")) << log;
  EXPECT_NE(std::string::npos, log.find("Task " + std::to_string(id) + " failed: probe failure")) << log;
}

// The worker's place in the kit's start and release, seen in the log.

const char kStartBanner[] = "------------------Orlenta Start-------------------";
// The release writes this as the log's last line.
const char kEndBanner[] = "------------------Orlenta End-------------------";

// Registered as a factory's cleanup, so its log line marks when the factories are released.
void LogFactoryCleanup() { DuiSystem::ObtainInstance()->WriteLog(LOGSEV_DEBUG, L"factory cleanup"); }

class LoggingTask : public Orlenta::IBaseTask {
 public:
  LoggingTask() : IBaseTask(TASK_TYPE_NOTIFY) {}
  // Logs its outcome; "task finished 2" shows the release cancelled it while it was still queued.
  void FinishTask(TaskQueue*, UINT outcome) override {
    DuiSystem::ObtainInstance()->WriteLog(LOGSEV_DEBUG, L"task finished %u", outcome);
  }
};

// The index of the first line that ends with text, or -1.
int LineEndingWith(const std::vector<std::string>& lines, const std::string& text) {
  for (size_t i = 0; i < lines.size(); ++i) {
    // Comparing the tail ignores whatever the log puts before each message. The size check keeps
    // the start offset from wrapping below zero.
    if (lines[i].size() >= text.size() && lines[i].compare(lines[i].size() - text.size(), text.size(), text) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

TEST(KitTasks, KitStartsTheWorkerAndStopsItFirstAtTheRelease) {
  ScratchKit kit;
  kit.Write(L"xml\\resource.xml", ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"
                                              R"(<res type="cfg" name="loglevel" value="0"/>)"));
  DuiSystem* system = kit.Start();
  TaskQueue* queue = system->GetTaskQueue();
  ASSERT_NE(nullptr, queue);
  EXPECT_TRUE(queue->IsWorkerRunning());

  auto* record = new ControlFactoryRecord;
  record->tagGetter = [] { return L"cleanup-probe"; };
  // This factory creates nothing; only its cleanup matters.
  record->creator = [](LPCWSTR, HWND, CDuiObject*) -> CControlBase* { return nullptr; };
  record->cleanup = &LogFactoryCleanup;
  system->AddControlFactory(record);
  // Listed without waking the worker: still queued when the kit is released.
  queue->AddTask(new LoggingTask);

  DuiSystem::DestroyInstance();
  std::vector<std::string> lines = kittest::SplitCrLf(kittest::ReadText(kit.File(L"kit.log")));
  int cleanup = LineEndingWith(lines, "factory cleanup");
  int cancelled = LineEndingWith(lines, "task finished 2");
  int end = LineEndingWith(lines, kEndBanner);
  // The start banner is the log's first line.
  EXPECT_EQ(0, LineEndingWith(lines, kStartBanner));
  ASSERT_GE(cleanup, 0);
  ASSERT_GE(cancelled, 0);
  EXPECT_LT(cancelled, cleanup) << "the worker stops, cancelling what is queued, before anything else goes";
  EXPECT_EQ(cleanup + 1, end) << "the control factories go right before the end banner";
  // The expected order is the start banner, the cancelled task, the factory cleanup, and the end
  // banner as the final line.
  EXPECT_EQ(static_cast<int>(lines.size()) - 1, end);
}

}  // namespace

namespace {

TEST(KitTasks, TaskMessagesReachTheQueueOnlyWhileTheKitRuns) {
  ActionTaskRequest request;
  request.id = 9;
  request.message = 2;
  {
    ScratchKit kit;
    kit.Start();
    // The request carries the generation of the kit that is running now; the same request is
    // refused once that kit is gone.
    request.kitGeneration = DuiSystem::CurrentGeneration();
    EXPECT_TRUE(ControlActions::QueueTask(request));
  }
  // The kit is gone: the event is dropped (and logged), never queued on a dead queue.
  EXPECT_FALSE(ControlActions::QueueTask(request));
}

}  // namespace
