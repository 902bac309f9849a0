#include "kit/Timer.h"

#include <mmsystem.h>

#include <algorithm>
#include <exception>
#include <string>

#include "kit/DuiSystem.h"
#include "kit/SafeLog.h"
#include "platform/Wnd.h"

namespace {

const wchar_t kTickWindowClass[] = L"KitTimerTickWindow";

}  // namespace

std::vector<CTimer*> CTimer::s_liveTimers;
BOOL CTimer::s_periodBegun = FALSE;
UINT CTimer::s_timerPeriod = 1;
HWND CTimer::s_tickWindow = nullptr;
UINT CTimer::s_lastSerial = 0;

CTimer::CTimer() { s_liveTimers.push_back(this); }

CTimer::~CTimer() {
  StopAllTimers();
  auto it = std::find(s_liveTimers.begin(), s_liveTimers.end(), this);
  if (it != s_liveTimers.end()) s_liveTimers.erase(it);
  // The service wants every begun period ended once; the last object out ends it and
  // takes the tick window along. The next start begins both again.
  if (s_liveTimers.empty()) {
    EndPeriod();
    DestroyTickWindow();
  }
}

// Attributes

BOOL CTimer::HasTimerId(UINT id) const {
  return std::any_of(m_timers.begin(), m_timers.end(),
                     [id](const TimerEntry& e) { return e.id == id; });
}

BOOL CTimer::HasTimerName(const CString& name) const {
  return std::any_of(m_timers.begin(), m_timers.end(),
                     [&name](const TimerEntry& e) { return e.name == name; });
}

CString CTimer::LookupTimerName(UINT id) const {
  for (const TimerEntry& e : m_timers) {
    if (e.id == id) return e.name;
  }
  return CString();
}

BOOL CTimer::IsReportedByName(UINT id) const {
  for (const TimerEntry& e : m_timers) {
    if (e.id == id) return e.reportByName;
  }
  return FALSE;
}

CTimer* CTimer::FindTimerOwner(UINT id) {
  for (CTimer* owner : s_liveTimers) {
    if (owner->HasTimerId(id)) return owner;
  }
  return nullptr;
}

UINT CTimer::TimerPeriodFor(UINT periodMin, UINT periodMax) {
  return std::min(std::max(periodMin, 1u), periodMax);
}

// Operations

UINT CTimer::StartTimer(UINT uElapse, const CString& name, BOOL bReportByName) {
  BeginPeriod();

  // Room first: once the service runs the timer, nothing may fail before its slot is kept.
  m_timers.reserve(m_timers.size() + 1);
  TimerEntry entry;
  entry.name = name;
  entry.reportByName = bReportByName;
  HWND window = ObtainTickWindow();
  if (window != nullptr) {
    auto slot = std::make_unique<TimerTickSlot>();
    slot->window = window;
    // Serial 0 stands for "none"; skip it when the counter wraps.
    if (++s_lastSerial == 0) ++s_lastSerial;
    slot->serial = s_lastSerial;
    // A callback may run before timeSetEvent returns; it finds the slot complete, and the
    // message it posts is handled only after the entry below is in the list.
    entry.id = timeSetEvent(uElapse, s_timerPeriod, &CTimer::TimerCallback,
                            reinterpret_cast<DWORD_PTR>(slot.get()),
                            TIME_PERIODIC | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS);
    if (entry.id != 0) {
      entry.serial = slot->serial;
      entry.slot = std::move(slot);
    }
  }
  if (entry.id == 0) {
    kitlog::LogSafely(LOGSEV_ERROR, L"Timer \"%s\" of %u ms could not start (%u timers of this object run)",
                                  name.GetString(), uElapse, static_cast<unsigned>(m_timers.size()));
  }
  // A refused timer stays in the list: callers keep the 0 as "no timer", and stopping
  // all timers later must still find it.
  UINT id = entry.id;
  m_timers.push_back(std::move(entry));
  return id;
}

int CTimer::StopTimer(UINT id) {
  auto it = std::find_if(m_timers.begin(), m_timers.end(),
                         [id](const TimerEntry& e) { return e.id == id; });
  if (it != m_timers.end()) {
    KillTimerOf(*it);
    m_timers.erase(it);
  }
  return static_cast<int>(m_timers.size());
}

int CTimer::StopTimerByName(const CString& name) {
  auto it = std::find_if(m_timers.begin(), m_timers.end(),
                         [&name](const TimerEntry& e) { return e.name == name; });
  if (it != m_timers.end()) {
    KillTimerOf(*it);
    m_timers.erase(it);
  }
  return static_cast<int>(m_timers.size());
}

void CTimer::StopAllTimers() {
  // Moved out first, so a look-up made while the timers die finds none of them.
  std::vector<TimerEntry> timers = std::move(m_timers);
  m_timers.clear();
  for (TimerEntry& e : timers) KillTimerOf(e);
}

// Overridables

void CTimer::OnNamedTimer(UINT /*uTimerID*/, const CString& /*name*/) {}

// Implementation

void CALLBACK CTimer::TimerCallback(UINT uTimerID, UINT /*uMsg*/, DWORD_PTR dwUser,
                                    DWORD_PTR /*dw1*/, DWORD_PTR /*dw2*/) noexcept {
  // Multimedia timer thread. Nothing here can throw: an atomic exchange and a post.
  auto* slot = reinterpret_cast<TimerTickSlot*>(dwUser);
  if (slot == nullptr) return;
  if (slot->pending.exchange(true)) return;  // one tick already waits: this one merges into it
  if (!PostMessageW(slot->window, WM_KIT_TIMERTICK, slot->serial, uTimerID)) {
    // A full queue or a window gone: try again at the next tick.
    slot->pending.store(false);
  }
}

LRESULT CALLBACK CTimer::TickWindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                        LPARAM lParam) noexcept {
  if (message != WM_KIT_TIMERTICK) return DefWindowProcW(hwnd, message, wParam, lParam);
  try {
    DispatchTick(static_cast<UINT>(wParam), static_cast<UINT>(lParam));
  } catch (const std::exception& e) {
    kitlog::LogCaughtSafely(e.what(), L"Timer %u tick failed", static_cast<unsigned>(lParam));
  } catch (...) {
    kitlog::LogCaughtSafely(nullptr, L"Timer %u tick failed", static_cast<unsigned>(lParam));
  }
  return 0;
}

void CTimer::DispatchTick(UINT serial, UINT id) {
  TimerEntry* entry = nullptr;
  CTimer* owner = FindBySerial(serial, &entry);
  // Stopped, or its owner destroyed, after the message was posted.
  if (owner == nullptr || entry->id != id) return;
  // From here on the callback may queue the next tick.
  entry->slot->pending.store(false);

  // A tick enters its owner from outside its window's messages: a window owner is held
  // as during one of them, so a tick that closes it (a control closing its popup) leaves
  // it whole until the tick returns.
  const CWndHold hold(dynamic_cast<CWnd*>(owner), CWndHold::kWayIn);
  owner->OnTimerTick(id);

  // The handler may have stopped this timer or destroyed its owner: only a timer that is
  // still there reports by name.
  owner = FindBySerial(serial, &entry);
  if (owner == nullptr) return;
  if (owner->IsReportedByName(id)) owner->OnNamedTimer(id, owner->LookupTimerName(id));
}

CTimer* CTimer::FindBySerial(UINT serial, TimerEntry** entry) {
  *entry = nullptr;
  if (serial == 0) return nullptr;
  for (CTimer* owner : s_liveTimers) {
    for (TimerEntry& e : owner->m_timers) {
      if (e.serial == serial) {
        *entry = &e;
        return owner;
      }
    }
  }
  return nullptr;
}

void CTimer::BeginPeriod() {
  if (s_periodBegun) return;
  TIMECAPS caps = {};
  // When the device cannot be asked, the period stays as it is and the next start asks again.
  if (timeGetDevCaps(&caps, sizeof(caps)) != MMSYSERR_NOERROR) return;
  s_timerPeriod = TimerPeriodFor(caps.wPeriodMin, caps.wPeriodMax);
  timeBeginPeriod(s_timerPeriod);
  s_periodBegun = TRUE;
}

void CTimer::EndPeriod() {
  if (!s_periodBegun) return;
  timeEndPeriod(s_timerPeriod);
  s_periodBegun = FALSE;
}

HWND CTimer::ObtainTickWindow() {
  // A window whose thread has ended is gone with it; make a new one.
  if (s_tickWindow != nullptr && IsWindow(s_tickWindow)) return s_tickWindow;
  s_tickWindow = nullptr;

  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &CTimer::TickWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kTickWindowClass;
  if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    kitlog::LogSafely(LOGSEV_ERROR, L"The timer window class could not be registered (error %lu)", GetLastError());
    return nullptr;
  }
  s_tickWindow = CreateWindowExW(0, kTickWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 instance, nullptr);
  if (s_tickWindow == nullptr) {
    kitlog::LogSafely(LOGSEV_ERROR, L"The timer window could not be created (error %lu)", GetLastError());
  }
  return s_tickWindow;
}

void CTimer::DestroyTickWindow() {
  if (s_tickWindow == nullptr) return;
  // Only its own thread can destroy a window; from any other one, ask that thread.
  if (GetWindowThreadProcessId(s_tickWindow, nullptr) == GetCurrentThreadId()) {
    DestroyWindow(s_tickWindow);
  } else {
    PostMessageW(s_tickWindow, WM_CLOSE, 0, 0);
  }
  s_tickWindow = nullptr;
}

void CTimer::KillTimerOf(TimerEntry& entry) {
  // The timer is killed synchronously: when timeKillEvent returns, no callback runs or will
  // run, so the slot can go. A tick it already posted finds no serial and is dropped.
  if (entry.id != 0) timeKillEvent(entry.id);
  entry.slot.reset();
  entry.serial = 0;
}
