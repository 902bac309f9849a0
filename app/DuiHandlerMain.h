// The event handler of the main settings dialog "dlg_main": it holds the settings model,
// shows it in the dialog's controls once the dialog is built, and answers the dialog's
// events (section items, folder picker, restoring the defaults, save, close), the tray
// icon's double click, the kit's window-background store ("skin.wnd") and the message of a
// second start of the program (uID 100).
//
// Section navigation and the scroll tracker live in SectionNavigation.cpp. The tracker is a
// thread that only keeps the rhythm: every 100 ms it posts WM_SECTION_TRACK to the dialog's
// window and never touches a control; the handler, hooked into that window, does the
// look-up and moves the marker on the UI thread. The thread ends on a stop event it waits
// on, when the close or save button ends the dialog, when the dialog ends in any other
// way, when its window goes, and at the latest in the destructor.
//
// Threads: everything here runs on the UI thread except TrackScrollPosition.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>

#include "app/SettingsModel.h"
#include "kit/DuiHandler.h"
#include "kit/DuiObject.h"
#include "platform/CString.h"

class CControlBase;
class CDlgBase;

// Posted by the tracker thread to the main dialog's window: one step of the scroll
// tracking is due. It carries nothing, so one that arrives late cannot point at anything
// gone; without the handler hooked into the window the dialog ignores it.
constexpr UINT WM_SECTION_TRACK = WM_APP + 0x201;

class CDuiHandlerMain : public CDuiHandler {
 protected:
  WeakRef<CDlgBase> m_dialog;  // the main dialog; not owned; reads NULL once it is deleted
  int m_nLastScrollPos = 0;    // the pane's scroll position last handled
  HANDLE m_hTrackerThread = nullptr;
  CSettingsModel m_settings;

  // The tracker's stop request (manual reset) and the window it posts to; both set before
  // the thread starts and left alone until it has ended.
  HANDLE m_hTrackerStop = nullptr;
  HWND m_hTrackedWindow = nullptr;
  // Set by the tracker when it posts a step, cleared by the UI thread when it runs one: a
  // UI thread that is busy for a while gets one step, not a queue full of them.
  std::atomic<bool> m_trackStepPending{false};
  // The window the handler is hooked into (for WM_SECTION_TRACK and the dialog's end).
  HWND m_hHookedWindow = nullptr;
  UINT m_trackStepsRun = 0;
  // The item the marker was last put on (empty with m_markerPlaced: the empty rectangle);
  // a new layout of the dialog puts the marker back where its markup says, so it is put
  // on that item again after every one.
  CString m_markedItem;
  bool m_markerPlaced = false;

 public:
  static const wchar_t kClassName[];  // "CDuiHandlerMain", for the log
  // Pane scroll positions of the five sections, in item order.
  static const int kSectionScrollPositions[5];
  static const wchar_t* const kSectionItems[5];

  // Construction
  CDuiHandlerMain();
  ~CDuiHandlerMain() override;

  // Attributes
  void SetDialog(CDlgBase* dialog);
  CDlgBase* GetDialog() const { return m_dialog.Get(); }
  const CSettingsModel& GetSettings() const { return m_settings; }
  CSettingsModel& GetSettings() { return m_settings; }
  int GetLastScrollPosition() const { return m_nLastScrollPos; }
  BOOL IsTrackerRunning() const { return m_hTrackerThread != nullptr; }
  // Tracking steps the UI thread has run so far (each about 100 ms apart).
  UINT GetTrackStepsRun() const { return m_trackStepsRun; }

  // Operations: the settings model, its file and the controls.
  // The settings file lies in the program's folder (DuiSystem::GetAppFolder).
  BOOL LoadSettings();
  // FALSE when the file could not be written; failure then holds the reason.
  BOOL SaveSettings(SettingsSaveFailure* failure = nullptr);
  // What the message box of a failed save says: a short sentence for the common causes,
  // without the file's path or the system's number, which the log keeps.
  static CString SaveFailureText(const SettingsSaveFailure& failure);
  // Values to controls; with bRestore every default is first copied into its value.
  void ApplySettingsToUi(BOOL bRestore);
  // Controls to values; a control that is missing leaves its value as it is.
  void ReadSettingsFromUi();

  // Operations: the scroll tracker (UI thread).
  // Starts the tracker on the main dialog's window; FALSE without a window or a thread.
  BOOL StartScrollTracker();
  // Asks the tracker to stop and waits until it has ended; then unhooks the window. The
  // tracker never waits for the UI thread, so this wait cannot deadlock.
  void StopScrollTracker();
  // One tracking step: moves the marker to the section the pane's position falls in
  // when that position changed since the last step or click.
  void RunTrackStep();
  // Puts the marker back on the item it was last put on (after the dialog laid out its
  // controls again); nothing before the first move.
  void ReplaceMarker();

  // Event routines: the arguments of OnDuiMessage; the result is the event's.
  LRESULT GoToSection(UINT uID, const CString& name, UINT uMsg, WPARAM wParam, LPARAM lParam);
  LRESULT RestoreDefaults(UINT uID, const CString& name, UINT uMsg, WPARAM wParam, LPARAM lParam);
  LRESULT SaveAndClose(UINT uID, const CString& name, UINT uMsg, WPARAM wParam, LPARAM lParam);
  LRESULT CloseWindow(UINT uID, const CString& name, UINT uMsg, WPARAM wParam, LPARAM lParam);
  LRESULT ChooseSaveFolder(UINT uID, const CString& name, UINT uMsg, WPARAM wParam, LPARAM lParam);
  LRESULT ShowLoginDialog(UINT uID, const CString& name, UINT uMsg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleInstanceMessage(UINT uID, const CString& name, UINT uMsg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleBackgroundStore(UINT uID, const CString& name, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // The folder the user picked (an empty text: no pick) goes into the path field and the
  // patch folder value; the picker's own part is ChooseSaveFolder.
  void ApplyPickedFolder(const CString& folder);

  // Overridables
  void OnObjectReady() override;
  LRESULT OnDuiMessage(UINT uID, CString name, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnTimerEvent(UINT timerId, CString timerName) override;

 protected:
  // Implementation
  using EventRoutine = LRESULT (CDuiHandlerMain::*)(UINT, const CString&, UINT, WPARAM, LPARAM);
  struct EventRow {
    LPCWSTR name;
    UINT uMsg;  // kAnyMessage: every code
    EventRoutine routine;
  };
  static constexpr UINT kAnyMessage = 0xFFFFFFFFu;
  static const EventRow kEventTable[];

  // The main dialog while it exists; NULL before SetDialog and once it is deleted.
  CDlgBase* LiveDialog() const;
  HWND DialogWindow() const;
  CControlBase* FindInDialog(const CString& name) const;
  // Saves; a failure is logged, told to the user in the kit's message box, and FALSE.
  BOOL SaveOrTellUser();
  void EndDialogWithCancel();
  void HookDialogWindow(HWND window);
  void UnhookDialogWindow();

  static DWORD WINAPI TrackScrollPosition(LPVOID handler);
  static LRESULT CALLBACK DialogHookProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR handler);
};
