#include "kit/KitLibraries.h"

#include <objbase.h>
#include <gdiplus.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

#include "kit/ComposedLooks.h"
#include "kit/SafeLog.h"
#include "kit/SharedFonts.h"
#include "kit/controls/RichEditLibrary.h"

namespace {

constexpr wchar_t kHandOverClass[] = L"TessamondKitLibrariesEnd";
// Posted to a thread's hand-over window: end what waits on that thread.
constexpr UINT kEndWaiting = WM_APP + 1;

std::atomic<long> g_users{0};

// What a release on one thread let go of while objects still lived: it ends on that thread.
struct Waiting {
  DWORD thread = 0;
  HWND window = nullptr;  // message-only, of that thread: the last object elsewhere posts to it
  int com = 0;            // CoInitialize calls of that thread still to balance
  bool richEdit = false;
  bool gdiplus = false;
};

// Guards the token and the records; any thread may free the last object.
std::mutex g_lock;
ULONG_PTR g_gdiplusToken = 0;
// One record per thread at most.
std::vector<Waiting> g_waiting;
// This thread's hand-over window, made when a release here first has to wait.
thread_local HWND t_handOverWindow = nullptr;

std::vector<Waiting>::iterator FindWaiting(DWORD thread) {
  return std::find_if(g_waiting.begin(), g_waiting.end(), [thread](const Waiting& w) { return w.thread == thread; });
}

void EndGdiplus() {
  ULONG_PTR token = 0;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    std::swap(token, g_gdiplusToken);
  }
  if (token == 0) return;
  kit::ReleaseSharedFonts();
  kit::ReleaseComposedLooks();
  Gdiplus::GdiplusShutdown(token);
}

// Ends what a release on that thread let go of, unless objects live again (a new kit's or
// the program's: the last of them ends it). Called on that thread, or anywhere once that
// thread has ended: its apartment went with it, and nothing uses the rest any more.
void EndWaitingOf(DWORD thread, bool onThatThread) {
  Waiting taken;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = FindWaiting(thread);
    if (g_users.load() != 0 || it == g_waiting.end()) return;
    taken = *it;
    g_waiting.erase(it);
  }
  // In the order of the release: the rich edit library, COM, then GDI+.
  if (taken.richEdit) FreeRichEditLibrary();
  if (onThatThread) {
    for (; taken.com > 0; --taken.com) CoUninitialize();
    if (taken.window != nullptr && t_handOverWindow == taken.window) {
      t_handOverWindow = nullptr;
      DestroyWindow(taken.window);
    }
  }
  if (taken.gdiplus) EndGdiplus();
}

LRESULT CALLBACK HandOverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kEndWaiting) return DefWindowProcW(window, message, wParam, lParam);
  try {
    EndWaitingOf(GetCurrentThreadId(), true);
  } catch (const std::exception& e) {
    kitlog::LogCaughtSafely(e.what(), L"Ending the kit's libraries failed");
  } catch (...) {
    kitlog::LogCaughtSafely(nullptr, L"Ending the kit's libraries failed");
  }
  return 0;
}

HWND HandOverWindowHere() {
  if (t_handOverWindow != nullptr && IsWindow(t_handOverWindow)) return t_handOverWindow;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &HandOverProc;
  wc.hInstance = instance;
  wc.lpszClassName = kHandOverClass;
  if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  t_handOverWindow = CreateWindowExW(0, kHandOverClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  return t_handOverWindow;
}

// Notes what this thread's release lets go of while objects live; false when none lives and
// it is to end now. Without a hand-over window (none could be made) it waits all the same:
// the last object freed on this thread ends it, one freed elsewhere all but COM.
template <class Note>
bool WaitForLastUser(Note note) {
  if (g_users.load() == 0) return false;
  HWND window = HandOverWindowHere();
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_users.load() == 0) return false;
  const DWORD thread = GetCurrentThreadId();
  auto it = FindWaiting(thread);
  if (it == g_waiting.end()) it = g_waiting.insert(g_waiting.end(), Waiting{thread});
  it->window = window;
  note(*it);
  return true;
}

}  // namespace

KitLibraries::Use::Use() { ++g_users; }

KitLibraries::Use::~Use() {
  if (--g_users == 0) LastUserGone();
}

long KitLibraries::CountUsers() { return g_users.load(); }

void KitLibraries::Start() {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_gdiplusToken == 0) {
    Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback
    Gdiplus::GdiplusStartup(&g_gdiplusToken, &input, nullptr);
  }
  // What is still running serves the new kit; its own release lets go of it again. COM
  // entries left on threads are taken back by EnterCom, each on its own thread.
  for (Waiting& waiting : g_waiting) {
    waiting.gdiplus = false;
    waiting.richEdit = false;
  }
}

BOOL KitLibraries::IsGdiplusRunning() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_gdiplusToken != 0 ? TRUE : FALSE;
}

BOOL KitLibraries::EnterCom() {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = FindWaiting(GetCurrentThreadId());
    if (it != g_waiting.end() && it->com > 0) {
      --it->com;
      return TRUE;
    }
  }
  return SUCCEEDED(CoInitialize(nullptr)) ? TRUE : FALSE;
}

void KitLibraries::LetGoOfRichEdit() {
  if (!WaitForLastUser([](Waiting& waiting) { waiting.richEdit = true; })) FreeRichEditLibrary();
}

void KitLibraries::LetGoOfCom() {
  if (!WaitForLastUser([](Waiting& waiting) { ++waiting.com; })) CoUninitialize();
}

// The last step of a release: with no object left, nothing of this thread waits either
// (a record a new kit took everything back from goes with its window).
void KitLibraries::LetGoOfGdiplus() {
  if (IsGdiplusRunning() && WaitForLastUser([](Waiting& waiting) { waiting.gdiplus = true; })) return;
  EndGdiplus();
  EndWaitingOf(GetCurrentThreadId(), true);
}

// Whatever waits on this thread ends here at once; what waits on another is handed to that
// thread's window. A thread that has ended took its windows with it: what it let go of
// ends here.
void KitLibraries::LastUserGone() {
  const DWORD here = GetCurrentThreadId();
  std::vector<Waiting> elsewhere;
  bool waitingHere = false;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    for (const Waiting& waiting : g_waiting) {
      if (waiting.thread == here) {
        waitingHere = true;
      } else {
        elsewhere.push_back(waiting);
      }
    }
  }
  if (waitingHere) EndWaitingOf(here, true);
  for (const Waiting& waiting : elsewhere) {
    const bool alive = waiting.window != nullptr &&
                       GetWindowThreadProcessId(waiting.window, nullptr) == waiting.thread &&
                       PostMessageW(waiting.window, kEndWaiting, 0, 0);
    if (!alive) EndWaitingOf(waiting.thread, false);
  }
}
