// Section navigation of the main dialog: the section items beside the settings pane
// "div_shezhi", the marker "yixuanze" over the current item (inside the panel
// "xuanzexiang"), clicks that scroll the pane, and the tracker that moves the marker when
// the pane is scrolled any other way.
//
// The tracker thread only keeps time. Controls belong to the UI thread and the kit has no
// lock for them, so the thread posts WM_SECTION_TRACK to the dialog's window every 100 ms
// and the handler, hooked into that window with a window subclass, does the look-up and
// the marker move there. The thread never waits for the UI thread (PostMessage does not
// block), so the UI thread can wait for it to end without a deadlock.
#include <windows.h>

#include <exception>

#include "app/DuiHandlerMain.h"
#include "app/SettingsLog.h"
#include "kit/ControlBase.h"
#include "kit/DlgBase.h"
#include "kit/DuiPanel.h"
#include "kit/DuiSystem.h"
#include "platform/WindowSubclass.h"

namespace {

const wchar_t kPane[] = L"div_shezhi";
const wchar_t kItemPanel[] = L"xuanzexiang";
const wchar_t kMarker[] = L"yixuanze";

constexpr DWORD kTrackPeriodMs = 100;
// The subclass id of the hook; one handler hooks a window at most once.
constexpr UINT_PTR kHookId = 0x5EC7;

}  // namespace

const int CDuiHandlerMain::kSectionScrollPositions[5] = {0, 140, 340, 630, 920};
const wchar_t* const CDuiHandlerMain::kSectionItems[5] = {L"kaijixiaozhushou", L"liulanqifanghu",
                                                          L"loudongxiufufangshi", L"budingbaocunshezhi",
                                                          L"ruanjianziqidongtixing"};

// The clicked item's place in the stack of equal items that starts at "kaijixiaozhushou"
// gives the section; items outside the five (above or below them) keep the position.
LRESULT CDuiHandlerMain::GoToSection(UINT, const CString& name, UINT, WPARAM, LPARAM) {
  CControlBase* itemPanel = FindInDialog(kItemPanel);
  CControlBase* marker = FindInDialog(kMarker);
  CControlBase* first = FindInDialog(kSectionItems[0]);
  CControlBase* item = FindInDialog(name);

  long long index = 0;
  if (itemPanel != nullptr && marker != nullptr && item != nullptr) {
    const CRect rc = item->GetBounds();
    marker->SetBounds(rc);
    m_markedItem = name;
    m_markerPlaced = true;
    const long long firstHeight = first != nullptr ? first->GetBounds().Height() : 0;
    if (firstHeight > 0) {
      // The item's bottom in whole item heights below the first item's top, truncated
      // towards zero; a bottom that ends exactly on a boundary belongs to the item above it.
      const long long distance = static_cast<long long>(rc.bottom) - first->GetBounds().top;
      const long long q = distance / firstHeight;
      index = distance % firstHeight == 0 ? q - 1 : q;
    } else {
      // Without the first item's height the stack cannot be measured: leave the pane.
      LogSettingsError(L"Section %s: \"kaijixiaozhushou\" is missing or has no height; the pane stays",
                       name.GetString());
      index = -1;
    }
  }

  if (auto* pane = dynamic_cast<CDuiPanel*>(FindInDialog(kPane))) {
    if (index >= 0 && index < 5) pane->SetScrollPosition(kSectionScrollPositions[index]);
    pane->RequestRedraw(TRUE, FALSE);
    // The tracker must not move the marker again for this change.
    m_nLastScrollPos = pane->GetScrollPosition();
  }
  return 1;
}

void CDuiHandlerMain::RunTrackStep() {
  ++m_trackStepsRun;
  auto* pane = dynamic_cast<CDuiPanel*>(FindInDialog(kPane));
  if (pane == nullptr) return;
  const int position = pane->GetScrollPosition();
  if (position == m_nLastScrollPos) return;

  // Negative positions mark no item; from 0 on, the last section the position has reached.
  CRect rc(0, 0, 0, 0);
  bool haveRect = position < 0;
  CString itemName;
  if (position >= 0) {
    int section = 0;
    while (section + 1 < 5 && position >= kSectionScrollPositions[section + 1]) ++section;
    if (CControlBase* item = FindInDialog(kSectionItems[section])) {
      rc = item->GetBounds();
      haveRect = true;
      itemName = kSectionItems[section];
    }
  }
  // A missing item leaves the marker where it is.
  if (CControlBase* marker = FindInDialog(kMarker)) {
    if (haveRect) {
      marker->SetBounds(rc);
      m_markedItem = itemName;
      m_markerPlaced = true;
    }
    marker->RequestRedraw(TRUE, FALSE);
  }
  if (CControlBase* itemPanel = FindInDialog(kItemPanel)) itemPanel->RequestRedraw(TRUE, FALSE);
  m_nLastScrollPos = position;
}

void CDuiHandlerMain::ReplaceMarker() {
  if (!m_markerPlaced) return;
  CControlBase* marker = FindInDialog(kMarker);
  if (marker == nullptr) return;
  CRect rc(0, 0, 0, 0);
  if (!m_markedItem.IsEmpty()) {
    CControlBase* item = FindInDialog(m_markedItem);
    if (item == nullptr) return;
    rc = item->GetBounds();
  }
  marker->SetBounds(rc);
}

BOOL CDuiHandlerMain::StartScrollTracker() {
  if (m_hTrackerThread != nullptr) return TRUE;
  HWND window = DialogWindow();
  if (window == nullptr || !IsWindow(window)) {
    LogSettingsError(L"%s: no dialog window; the section marker will not follow scrolling", kClassName);
    return FALSE;
  }
  if (m_hTrackerStop == nullptr) m_hTrackerStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (m_hTrackerStop == nullptr) {
    LogSettingsError(L"%s: cannot create the tracker's stop event", kClassName);
    return FALSE;
  }
  ResetEvent(m_hTrackerStop);
  HookDialogWindow(window);
  m_hTrackedWindow = window;
  m_trackStepPending.store(false);
  m_hTrackerThread = CreateThread(nullptr, 0, &CDuiHandlerMain::TrackScrollPosition, this, 0, nullptr);
  if (m_hTrackerThread == nullptr) {
    LogSettingsError(L"%s: cannot start the scroll tracker", kClassName);
    return FALSE;
  }
  return TRUE;
}

void CDuiHandlerMain::StopScrollTracker() {
  if (m_hTrackerThread != nullptr) {
    SetEvent(m_hTrackerStop);
    // The thread only waits on the event and posts, so it ends within one period.
    WaitForSingleObject(m_hTrackerThread, INFINITE);
    CloseHandle(m_hTrackerThread);
    m_hTrackerThread = nullptr;
  }
  if (m_hTrackerStop != nullptr) {
    CloseHandle(m_hTrackerStop);
    m_hTrackerStop = nullptr;
  }
  m_hTrackedWindow = nullptr;
  UnhookDialogWindow();
}

// Thread procedure. It reads only what StartScrollTracker set before starting it, and
// waits on nothing but its stop event.
DWORD WINAPI CDuiHandlerMain::TrackScrollPosition(LPVOID handler) {
  try {
    auto* self = static_cast<CDuiHandlerMain*>(handler);
    const HANDLE stop = self->m_hTrackerStop;
    const HWND window = self->m_hTrackedWindow;
    while (WaitForSingleObject(stop, kTrackPeriodMs) == WAIT_TIMEOUT) {
      if (self->m_trackStepPending.exchange(true)) continue;
      // A window that is gone takes nothing; the next period tries again until stopped.
      if (!PostMessageW(window, WM_SECTION_TRACK, 0, 0)) self->m_trackStepPending.store(false);
    }
  } catch (...) {
    LogSettingsError(L"%s: the scroll tracker failed", kClassName);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// The hook into the dialog's window

void CDuiHandlerMain::HookDialogWindow(HWND window) {
  if (m_hHookedWindow == window) return;
  UnhookDialogWindow();
  if (platform::SetWindowSubclass(window, &CDuiHandlerMain::DialogHookProc, kHookId, reinterpret_cast<DWORD_PTR>(this)))
    m_hHookedWindow = window;
  else
    LogSettingsError(L"%s: cannot hook the dialog window; the section marker will not follow scrolling",
                     kClassName);
}

void CDuiHandlerMain::UnhookDialogWindow() {
  if (m_hHookedWindow == nullptr) return;
  // Only the window's own thread may remove the hook; once the window is gone so is it.
  if (IsWindow(m_hHookedWindow) && GetWindowThreadProcessId(m_hHookedWindow, nullptr) == GetCurrentThreadId())
    platform::RemoveWindowSubclass(m_hHookedWindow, &CDuiHandlerMain::DialogHookProc, kHookId);
  m_hHookedWindow = nullptr;
}

// Runs every message of the dialog's window before the dialog does. The hook lives no
// longer than the handler, so a step posted before it went reaches only the dialog, which
// ignores it.
LRESULT CALLBACK CDuiHandlerMain::DialogHookProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                                                 UINT_PTR, DWORD_PTR handler) {
  auto* self = reinterpret_cast<CDuiHandlerMain*>(handler);
  if (msg == WM_SECTION_TRACK) {
    self->m_trackStepPending.store(false);
    try {
      self->RunTrackStep();
    } catch (...) {
      LogSettingsError(L"%s: a scroll tracking step failed", kClassName);
    }
    return 0;
  }
  if (msg == WM_NCDESTROY) {
    // The window goes: nothing is left to post to.
    self->StopScrollTracker();
    return platform::DefSubclassProc(window, msg, wParam, lParam);
  }
  // The message's handling may delete the handler.
  const WeakRef<CDuiHandler> alive = self->GetRef();
  const LRESULT result = platform::DefSubclassProc(window, msg, wParam, lParam);
  if (alive.Get() == nullptr) return result;
  // Restored from the taskbar or maximised, the dialog laid its controls out from their
  // markup again, the marker with them: it goes back on the item that the pane shows.
  if (msg == WM_SIZE && wParam != SIZE_MINIMIZED) {
    try {
      self->ReplaceMarker();
    } catch (...) {
      LogSettingsError(L"%s: putting the section marker back failed", kClassName);
    }
  }
  // However the dialog ended (its close button, "close-window:", "button.ok", the
  // auto-close timer), the tracker ends with it.
  CDlgBase* dialog = self->LiveDialog();
  if (self->m_hTrackerThread != nullptr && dialog != nullptr && dialog->IsEndRequested())
    self->StopScrollTracker();
  return result;
}
