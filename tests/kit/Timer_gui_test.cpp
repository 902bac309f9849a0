// Multimedia timers whose ticks arrive on the UI thread through the message queue.
//
// The tests pump the test thread's queue themselves. A wait for a tick is a pump with a
// deadline on a condition; a check that no tick arrives pumps only what is already queued
// (nothing can be posted for a timer once it is stopped).
#include <windows.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "kit/Timer.h"

namespace {

struct TickRecord {
  int owner;  // the probe's tag
  UINT id;
  bool named;
  CString name;
  DWORD thread;
};

// Records every call into a log that outlives it, so a test can look at ticks of a probe
// that has been destroyed. The tick handler may stop timers or delete the probe.
class TimerProbe : public CTimer {
 public:
  static constexpr unsigned kAlive = 0x7113A1u;

  unsigned alive = kAlive;
  std::vector<TickRecord>& log;
  int tag;
  std::function<void(TimerProbe&, UINT)> onTick;
  int* badTicks = nullptr;  // counts ticks for a timer the probe does not hold

  explicit TimerProbe(std::vector<TickRecord>& sink, int ownerTag = 0) : log(sink), tag(ownerTag) {}
  ~TimerProbe() override {
    StopAllTimers();
    alive = 0;
  }

  void OnTimerTick(UINT id) override {
    if (badTicks != nullptr && (alive != kAlive || !HasTimerId(id))) ++*badTicks;
    log.push_back({tag, id, false, CString(), GetCurrentThreadId()});
    if (onTick) {
      auto handler = onTick;  // the handler may delete this probe and its members
      handler(*this, id);
    }
  }
  void OnNamedTimer(UINT id, const CString& name) override {
    log.push_back({tag, id, true, name, GetCurrentThreadId()});
  }
};

int CountTicks(const std::vector<TickRecord>& log, UINT id) {
  int n = 0;
  for (const TickRecord& r : log) n += (!r.named && r.id == id) ? 1 : 0;
  return n;
}

// Dispatches messages until done() holds or the deadline passes.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000) {
  DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (done()) return true;
    }
    if (done()) return true;
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
  }
}

// Dispatches what is in the queue now, without waiting for more.
void PumpQueued() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Keeps the thread busy, as a slow UI thread would, until a tick message waits in its
// queue. FALSE when none came within the deadline.
bool StallUntilTickQueued(DWORD timeoutMs = 5000) {
  DWORD start = GetTickCount();
  MSG msg;
  while (!PeekMessageW(&msg, nullptr, WM_KIT_TIMERTICK, WM_KIT_TIMERTICK, PM_NOREMOVE)) {
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(1);
  }
  return true;
}

// Takes the queued tick messages out without handling them.
std::vector<MSG> TakeQueuedTicks() {
  std::vector<MSG> ticks;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_KIT_TIMERTICK, WM_KIT_TIMERTICK, PM_REMOVE)) ticks.push_back(msg);
  return ticks;
}

const UINT kUnknownId = 0x7FFFFFF0u;

TEST(TimerTicks, ArriveOnTheUiThreadWithNamedCallsAfterTheirTick) {
  std::vector<TickRecord> log;
  TimerProbe probe(log);
  UINT pulse = probe.StartTimer(5, L"pulse", TRUE);
  UINT quiet = probe.StartTimer(7, L"quiet", FALSE);
  UINT plain = probe.StartTimer(6);
  ASSERT_NE(0u, pulse);
  ASSERT_NE(0u, quiet);
  ASSERT_NE(0u, plain);

  ASSERT_TRUE(PumpUntil([&] {
    return CountTicks(log, pulse) >= 3 && CountTicks(log, quiet) >= 3 && CountTicks(log, plain) >= 3;
  }));
  probe.StopAllTimers();
  PumpQueued();

  const DWORD uiThread = GetCurrentThreadId();
  int namedCalls = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    const TickRecord& r = log[i];
    EXPECT_EQ(uiThread, r.thread);
    if (!r.named) continue;
    ++namedCalls;
    EXPECT_EQ(pulse, r.id) << "only the timer that reports by name gets named calls";
    EXPECT_STREQ(L"pulse", r.name);
    ASSERT_GT(i, 0u);
    EXPECT_FALSE(log[i - 1].named);
    EXPECT_EQ(pulse, log[i - 1].id) << "the named call follows its own tick";
  }
  EXPECT_EQ(CountTicks(log, pulse), namedCalls);
}

TEST(TimerTicks, HandlerThatStopsItsTimerGetsNoNamedCall) {
  std::vector<TickRecord> log;
  TimerProbe probe(log);
  probe.onTick = [](TimerProbe& self, UINT id) { self.StopTimer(id); };
  UINT once = probe.StartTimer(5, L"once", TRUE);
  ASSERT_NE(0u, once);

  ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }));
  PumpQueued();
  ASSERT_EQ(1u, log.size());
  EXPECT_FALSE(log[0].named);
  EXPECT_FALSE(probe.HasTimerId(once));
}

TEST(TimerTicks, HandlerThatDestroysItsOwnerEndsTheOwnersTicks) {
  std::vector<TickRecord> log;
  auto* probe = new TimerProbe(log);
  probe->onTick = [](TimerProbe& self, UINT) { delete &self; };
  ASSERT_NE(0u, probe->StartTimer(3, L"first", TRUE));
  ASSERT_NE(0u, probe->StartTimer(3, L"second", TRUE));
  // Let both timers queue a tick: the second one's must be dropped with its owner.
  ASSERT_TRUE(StallUntilTickQueued());
  Sleep(30);

  ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }));
  PumpQueued();
  ASSERT_EQ(1u, log.size());
  EXPECT_FALSE(log[0].named);
}

TEST(TimerTicks, ExceptionFromTickIsLoggedAndLaterTicksStillCome) {
  kittest::ScratchKit kit;
  kit.Write(L"xml\\resource.xml",
            kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"));
  kit.Start();

  std::vector<TickRecord> log;
  TimerProbe probe(log);
  probe.onTick = [&](TimerProbe&, UINT) {
    if (log.size() == 1) throw std::runtime_error("handler broke");
  };
  UINT id = probe.StartTimer(5, L"fragile", TRUE);
  ASSERT_NE(0u, id);

  ASSERT_TRUE(PumpUntil([&] { return CountTicks(log, id) >= 3; }));
  probe.StopAllTimers();
  // The failed tick skipped its named call; the later ones did not.
  EXPECT_EQ(CountTicks(log, id) - 1, static_cast<int>(log.size()) - CountTicks(log, id));

  std::string text = kittest::ReadText(kit.File(L"kit.log"));
  EXPECT_NE(std::string::npos, text.find("ERROR")) << text;
  EXPECT_NE(std::string::npos, text.find("handler broke")) << text;
}

TEST(TimerTicks, StallMergesDueTicksIntoOne) {
  std::vector<TickRecord> log;
  TimerProbe probe(log);
  UINT id = probe.StartTimer(2);
  ASSERT_NE(0u, id);

  ASSERT_TRUE(StallUntilTickQueued());
  Sleep(40);  // some twenty more periods fall due while the thread is busy
  std::vector<MSG> queued = TakeQueuedTicks();
  EXPECT_EQ(1u, queued.size());
  for (MSG& msg : queued) DispatchMessageW(&msg);
  EXPECT_EQ(1, CountTicks(log, id));

  // Once the merged tick is handled, the timer goes on.
  EXPECT_TRUE(PumpUntil([&] { return CountTicks(log, id) >= 3; }));
}

TEST(TimerStop, NoTickAfterStopWithTickQueued) {
  std::vector<TickRecord> log;
  TimerProbe probe(log);
  UINT id = probe.StartTimer(3, L"late", TRUE);
  ASSERT_NE(0u, id);

  ASSERT_TRUE(StallUntilTickQueued());
  EXPECT_EQ(0, probe.StopTimer(id));
  PumpQueued();
  EXPECT_TRUE(log.empty());
}

TEST(TimerStop, NoTickAfterStopByNameOrStopAllWithTicksQueued) {
  std::vector<TickRecord> log;
  TimerProbe probe(log);
  ASSERT_NE(0u, probe.StartTimer(3, L"a"));
  ASSERT_NE(0u, probe.StartTimer(3, L"b"));
  ASSERT_NE(0u, probe.StartTimer(3, L"c"));

  ASSERT_TRUE(StallUntilTickQueued());
  Sleep(20);
  EXPECT_EQ(2, probe.StopTimerByName(L"b"));
  probe.StopAllTimers();
  PumpQueued();
  EXPECT_TRUE(log.empty());
}

TEST(TimerStop, NoTickAfterOwnerDestroyedWithTicksQueued) {
  std::vector<TickRecord> log;
  auto* probe = new TimerProbe(log);
  ASSERT_NE(0u, probe->StartTimer(3, L"x", TRUE));
  ASSERT_NE(0u, probe->StartTimer(4));

  ASSERT_TRUE(StallUntilTickQueued());
  Sleep(20);
  delete probe;
  PumpQueued();
  EXPECT_TRUE(log.empty());
}

TEST(TimerStop, StaleTickNeverReachesALaterTimerWithTheSameId) {
  // The service may give a new timer the id of one just stopped. A tick queued for the
  // old timer, carrying that id, must not count for the new one. The test makes the ids
  // equal by handing the queued message the new timer's id, as the service would.
  std::vector<TickRecord> log;
  TimerProbe old(log, 1);
  TimerProbe later(log, 2);
  UINT id = old.StartTimer(2);
  ASSERT_NE(0u, id);
  ASSERT_TRUE(StallUntilTickQueued());
  std::vector<MSG> stale = TakeQueuedTicks();
  ASSERT_EQ(1u, stale.size());
  old.StopTimer(id);

  // Far longer than the test: any tick it gets is the stale one.
  UINT slow = later.StartTimer(60000);
  ASSERT_NE(0u, slow);
  stale[0].lParam = slow;
  DispatchMessageW(&stale[0]);
  PumpQueued();
  EXPECT_TRUE(log.empty());
}

TEST(TimerList, NamesIdsAndOwners) {
  std::vector<TickRecord> log;
  TimerProbe probe(log);
  TimerProbe other(log);
  UINT first = probe.StartTimer(60000, L"blink", TRUE);
  UINT second = probe.StartTimer(60000, L"blink", FALSE);
  UINT upper = probe.StartTimer(60000, L"Blink");
  UINT elsewhere = other.StartTimer(60000);
  for (UINT id : {first, second, upper, elsewhere}) ASSERT_NE(0u, id);

  EXPECT_STREQ(L"blink", probe.LookupTimerName(second));
  EXPECT_STREQ(L"", probe.LookupTimerName(kUnknownId));
  EXPECT_TRUE(probe.IsReportedByName(first));
  EXPECT_FALSE(probe.IsReportedByName(second));
  EXPECT_FALSE(probe.IsReportedByName(kUnknownId));
  EXPECT_EQ(&probe, CTimer::FindTimerOwner(first));
  EXPECT_EQ(&other, CTimer::FindTimerOwner(elsewhere));
  EXPECT_EQ(nullptr, CTimer::FindTimerOwner(kUnknownId));

  // Of two timers with one name, the first started is the one stopped.
  EXPECT_EQ(2, probe.StopTimerByName(L"blink"));
  EXPECT_FALSE(probe.HasTimerId(first));
  EXPECT_TRUE(probe.HasTimerId(second));
  EXPECT_TRUE(probe.HasTimerName(L"blink"));
  // Names compare exactly; unknown names and ids change nothing.
  EXPECT_FALSE(probe.HasTimerName(L"BLINK"));
  EXPECT_EQ(2, probe.StopTimerByName(L"BLINK"));
  EXPECT_EQ(2, probe.StopTimer(kUnknownId));
  EXPECT_EQ(1, probe.StopTimer(second));
  EXPECT_EQ(0, probe.StopTimerByName(L"Blink"));
  EXPECT_EQ(nullptr, CTimer::FindTimerOwner(upper));
}

TEST(TimerPeriod, DeviceRangeGivesThePeriod) {
  struct Case {
    UINT periodMin, periodMax, expected;
  } cases[] = {
      {0, 1000000, 1},
      {5, 1000000, 5},
      {1, 1, 1},
      {16, 10, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, CTimer::TimerPeriodFor(c.periodMin, c.periodMax))
        << c.periodMin << ".." << c.periodMax;
  }
}

TEST(TimerPeriod, BegunWithTheFirstTimerAndEndedWithTheLastObject) {
  TIMECAPS caps = {};
  ASSERT_EQ(static_cast<MMRESULT>(MMSYSERR_NOERROR), timeGetDevCaps(&caps, sizeof(caps)));
  std::vector<TickRecord> log;
  for (int round = 0; round < 2; ++round) {
    ASSERT_FALSE(CTimer::IsPeriodBegun());
    {
      TimerProbe probe(log);
      EXPECT_FALSE(CTimer::IsPeriodBegun()) << "an object without timers begins nothing";
      TimerProbe second(log);
      ASSERT_NE(0u, probe.StartTimer(60000));
      EXPECT_TRUE(CTimer::IsPeriodBegun());
      EXPECT_EQ(CTimer::TimerPeriodFor(caps.wPeriodMin, caps.wPeriodMax), CTimer::GetTimerPeriod());
      probe.StopAllTimers();
      EXPECT_TRUE(CTimer::IsPeriodBegun()) << "objects are still alive";
    }
    EXPECT_FALSE(CTimer::IsPeriodBegun());
  }
}

TEST(TimerRefused, IsKeptLoggedAndNeverTicks) {
  kittest::ScratchKit kit;
  kit.Write(L"xml\\resource.xml",
            kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"));
  kit.Start();

  std::vector<TickRecord> log;
  TimerProbe probe(log);
  std::vector<UINT> running;
  bool refused = false;
  for (int i = 0; i < 64 && !refused; ++i) {
    UINT id = probe.StartTimer(10, L"crowd");
    if (id == 0) {
      refused = true;
    } else {
      running.push_back(id);
    }
  }
  ASSERT_TRUE(refused) << "the service gave " << running.size() << " timers";
  const int kept = static_cast<int>(running.size()) + 1;
  EXPECT_TRUE(probe.HasTimerId(0));
  EXPECT_EQ(kept, probe.StopTimer(kUnknownId));

  // The others tick; the refused one never does.
  ASSERT_TRUE(PumpUntil([&] {
    for (UINT id : running) {
      if (CountTicks(log, id) < 2) return false;
    }
    return true;
  }));
  EXPECT_EQ(0, CountTicks(log, 0));

  // A freed place takes a new timer.
  EXPECT_EQ(kept - 1, probe.StopTimer(running.back()));
  running.pop_back();
  UINT again = probe.StartTimer(5);
  ASSERT_NE(0u, again);
  EXPECT_TRUE(PumpUntil([&] { return CountTicks(log, again) >= 1; }));
  probe.StopAllTimers();
  EXPECT_FALSE(probe.HasTimerId(0));

  std::string text = kittest::ReadText(kit.File(L"kit.log"));
  EXPECT_NE(std::string::npos, text.find("ERROR")) << text;
  EXPECT_NE(std::string::npos, text.find("\"crowd\"")) << text;
}

TEST(TimerStress, StartsStopsAndDestructionWhileTicksFly) {
  std::vector<TickRecord> log;
  std::vector<TimerProbe*> owners;
  int badTicks = 0;
  std::mt19937 rng(20261212);
  auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
  auto forget = [&owners](TimerProbe* p) { std::erase(owners, p); };
  // Some handlers stop their own timer or destroy their owner from inside the tick.
  auto handler = [&](TimerProbe& self, UINT id) {
    unsigned roll = rng() % 40;
    if (roll == 0) {
      forget(&self);
      delete &self;
    } else if (roll < 4) {
      self.StopTimer(id);
    }
  };

  const DWORD start = GetTickCount();
  int running = 0;
  for (int step = 0; step < 20000 && GetTickCount() - start < 2500; ++step) {
    switch (rng() % 6) {
      case 0:
        if (owners.size() < 8) {
          auto* p = new TimerProbe(log, step);
          p->badTicks = &badTicks;
          p->onTick = handler;
          owners.push_back(p);
        }
        break;
      case 1:
      case 2:
        // Stay below the service's limit, so every start gives a ticking timer.
        running = 0;
        for (TimerProbe* p : owners) running += p->StopTimer(kUnknownId);
        if (!owners.empty() && running < 14) {
          owners[pick(owners.size())]->StartTimer(1 + rng() % 4, L"s", rng() % 2 ? TRUE : FALSE);
        }
        break;
      case 3:
        if (!owners.empty()) {
          TimerProbe* p = owners[pick(owners.size())];
          p->StopTimerByName(L"s");
        }
        break;
      case 4:
        if (!owners.empty() && rng() % 4 == 0) {
          TimerProbe* p = owners[pick(owners.size())];
          forget(p);
          delete p;
        }
        break;
      default:
        if (rng() % 2) {
          PumpQueued();
        } else {
          Sleep(1);  // let ticks queue up behind a busy thread
        }
        break;
    }
  }
  size_t ticks = log.size();
  while (!owners.empty()) {
    TimerProbe* p = owners.back();
    owners.pop_back();
    delete p;
  }
  PumpQueued();

  EXPECT_EQ(ticks, log.size()) << "no tick after every owner is gone";
  EXPECT_EQ(0, badTicks);
  EXPECT_GT(ticks, 0u);
  const DWORD uiThread = GetCurrentThreadId();
  for (const TickRecord& r : log) ASSERT_EQ(uiThread, r.thread);
  EXPECT_FALSE(CTimer::IsPeriodBegun());
}

}  // namespace
