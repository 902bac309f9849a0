// Periodic timers of the multimedia timer service for any object of the kit.
//
// CTimer is a mix-in: an object derives from it, starts as many timers as it needs (each
// with an optional name) and is called back with OnTimerTick, and with OnNamedTimer for
// timers that report by name, on every tick.
//
// Threads. The multimedia service calls its callback on a thread of its own. Kit objects
// belong to the UI thread, so the callback never reaches them: it posts one message to a
// message-only window of this class, created on the thread that starts the first timer
// (the UI thread), and the tick runs there. At most one tick message per timer waits in
// the queue; ticks that fall due while the UI thread is busy merge into that one.
// Everything else here (construction, starts, stops, look-ups, destruction) runs on the UI
// thread and is not locked.
//
// A tick holds an owner that is a window object (CWndHold) while it runs: deleted from
// inside its own tick, the owner goes at the message loop's turn after the tick returned.
//
// Stopping a timer, or destroying its owner, means no tick after the call returns: the
// service is asked to wait for a callback in flight, and a tick message already queued is
// recognised as stale by the serial number of the start it came from and dropped.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

#include "platform/CString.h"

// The private tick message of the timer window. Only that window receives it.
constexpr UINT WM_KIT_TIMERTICK = WM_APP + 0x120;

// What the multimedia thread may touch for one running timer. The window and the serial
// are set before the timer starts and never change; only the pending flag is shared.
struct TimerTickSlot {
  HWND window = nullptr;
  UINT serial = 0;
  // Set by the callback when it posts a tick, cleared by the UI thread when it takes it.
  std::atomic<bool> pending{false};
};

// One timer of an object, in start order.
struct TimerEntry {
  // The id the service returned; 0 when it refused the timer.
  UINT id = 0;
  CString name;
  // After each tick, OnNamedTimer is called with the name as well.
  BOOL reportByName = FALSE;
  // Unique per start in the process, so a tick queued for a stopped timer never reaches a
  // later timer that was given the same id. 0 for a refused timer.
  UINT serial = 0;
  // Lives exactly as long as the service's timer; empty for a refused timer.
  std::unique_ptr<TimerTickSlot> slot;
};

class CTimer {
 private:
  std::vector<TimerEntry> m_timers;

  // Process-wide, UI thread only.
  static std::vector<CTimer*> s_liveTimers;  // every constructed object, in order
  static BOOL s_periodBegun;
  static UINT s_timerPeriod;  // ms; also the resolution asked of every timer
  static HWND s_tickWindow;
  static UINT s_lastSerial;

 public:
  CTimer();
  virtual ~CTimer();
  CTimer(const CTimer&) = delete;
  CTimer& operator=(const CTimer&) = delete;

  // Attributes
  BOOL HasTimerId(UINT id) const;
  // The comparison of names is exact and case-sensitive.
  BOOL HasTimerName(const CString& name) const;
  // The name of the first timer with that id; empty when there is none.
  CString LookupTimerName(UINT id) const;
  // The flag of the first timer with that id; FALSE when there is none.
  BOOL IsReportedByName(UINT id) const;
  // The first live object, in construction order, with a timer of that id; NULL when none.
  static CTimer* FindTimerOwner(UINT id);

  // The timer period (ms) for a device with this range: its minimum, but at least 1 and
  // at most its maximum.
  static UINT TimerPeriodFor(UINT periodMin, UINT periodMax);
  static BOOL IsPeriodBegun() { return s_periodBegun; }
  static UINT GetTimerPeriod() { return s_timerPeriod; }

  // Operations
  // Starts a periodic timer of uElapse ms and returns its id. A timer that cannot start
  // is logged and still kept in the list with id 0, and 0 is returned; it never ticks.
  UINT StartTimer(UINT uElapse, const CString& name = CString(), BOOL bReportByName = FALSE);
  // Stop the first timer with that id or that exact name. Both return the number of
  // timers left, also when nothing matched.
  int StopTimer(UINT id);
  int StopTimerByName(const CString& name);
  void StopAllTimers();

  // Overridables, called on the UI thread. Both may stop timers, start timers or destroy
  // the object. A derived class stops its timers in its own destructor: a tick that
  // arrives while the object is half torn down finds only the base class left.
  virtual void OnNamedTimer(UINT uTimerID, const CString& name);
  virtual void OnTimerTick(UINT uTimerID) = 0;

 private:
  // Runs on the multimedia timer thread; touches only the slot given as dwUser.
  static void CALLBACK TimerCallback(UINT uTimerID, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1,
                                     DWORD_PTR dw2) noexcept;
  static LRESULT CALLBACK TickWindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                         LPARAM lParam) noexcept;
  // The tick of the timer started with that serial, when its owner still has it.
  static void DispatchTick(UINT serial, UINT id);
  // The live object and its timer started with that serial; NULLs when there is none.
  static CTimer* FindBySerial(UINT serial, TimerEntry** entry);

  static void BeginPeriod();
  static void EndPeriod();
  static HWND ObtainTickWindow();
  static void DestroyTickWindow();
  static void KillTimerOf(TimerEntry& entry);
};
