#include "app/TessamondApp.h"

#include <shellapi.h>

#include <exception>

#include "app/DuiHandlerMain.h"
#include "app/SettingsLog.h"
#include "app/SettingsModel.h"
#include "app/TessamondResources.h"
#include "kit/DlgBase.h"
#include "kit/DuiSystem.h"
#include "kit/InstanceMessageBlock.h"
#include "kit/StartupTrace.h"

namespace {

constexpr LPCWSTR kRegistryKey = L"Tessamond";
constexpr LPCWSTR kPackage = L"Tessamond.ui";
constexpr LPCWSTR kMutexKey = L"appMutex";
constexpr LPCWSTR kMutexPrefix = L"Global\\";
constexpr LPCWSTR kMainDialog = L"dlg_main";
constexpr LPCWSTR kNotifyDialog = L"dlg_notifymsg";
// The caption and the opening words of the message box of a start that failed.
constexpr LPCWSTR kProgramName = L"Tessamond";
constexpr LPCWSTR kStartFailedText = L"程序无法启动：";

}  // namespace

CString FirstCommandLineArgument(LPCWSTR commandLine) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(commandLine != nullptr ? commandLine : L"", &count);
  if (arguments == nullptr) return CString();
  CString first = count > 1 ? CString(arguments[1]) : CString();
  LocalFree(arguments);
  return first;
}

CString FitInstanceData(const CString& text) {
  constexpr int kLimit = int(ARRAYSIZE(InstanceMessageBlock{}.data)) - 1;
  if (text.GetLength() <= kLimit) return text;
  int length = kLimit;
  if (IS_HIGH_SURROGATE(text[length - 1])) --length;
  return text.Left(length);
}

CTessamondApp::CTessamondApp() : CWinApp(nullptr) {}

CTessamondApp::~CTessamondApp() = default;

BOOL CTessamondApp::InitInstance() {
  m_exitCode = 0;
  kit::MarkStartup(L"program-entry");
  // Nothing thrown below may leave the program's entry: the user would see a crash
  // report instead of a line in the log.
  try {
    CWinApp::InitInstance();
    // ActiveX hosting needs no switch here: the kit initialises COM itself.
    SetRegistryKey(kRegistryKey);
    // The package chooses the log's name; it must never choose the user's settings.
    DuiSystem::SetFilesKeptFromLog({CSettingsModel::kFileName});
    // The kit makes itself the singleton; DestroyInstance below deletes it.
    auto* kit = new DuiSystem(m_hInstance, 0, kPackage, kAppId, IDD_TESSAMOND_DIALOG, L"");
    Run(kit);
  } catch (const std::exception& error) {
    Fail(L"an unexpected error ended the start-up: " + CString(error.what()));
  } catch (...) {
    Fail(L"an unexpected error ended the start-up");
  }
  m_pMainWnd = nullptr;
  try {
    DuiSystem::DestroyInstance();
  } catch (...) {
    // The kit is half released; the process ends in a moment anyway.
    m_exitCode = kStartFailed;
  }
  return FALSE;
}

int CTessamondApp::ExitInstance() {
  CWinApp::ExitInstance();
  return m_exitCode;
}

void CTessamondApp::Run(DuiSystem* kit) {
  // Without its resource index the kit knows no dialog, no mutex name and no log.
  if (!kit->GetPackageFailure().IsEmpty()) {
    Fail(kit->GetPackageFailure());
    return;
  }
  if (IsAnotherInstanceRunning(kit)) {
    HandOverToRunningInstance(kit);
    return;
  }
  kit::MarkStartup(L"single-instance");
  RunMainDialog(kit);
}

BOOL CTessamondApp::IsAnotherInstanceRunning(DuiSystem* kit) {
  const CString name = kit->LookupConfig(kMutexKey);
  // Without a name any number of instances may run.
  if (name.IsEmpty()) return FALSE;
  SetLastError(ERROR_SUCCESS);
  // The handle stays open on purpose: the mutex marks this instance for as long as the
  // process lives, unless the start fails (ReleaseInstanceMutex). A mutex another user
  // created, which we may not open, counts as taken.
  HANDLE mutex = CreateMutexW(nullptr, TRUE, CString(kMutexPrefix) + name);
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) {
    if (mutex != nullptr) CloseHandle(mutex);
    return TRUE;
  }
  m_instanceMutex = mutex;
  return FALSE;
}

void CTessamondApp::ReleaseInstanceMutex() {
  if (m_instanceMutex == nullptr) return;
  ReleaseMutex(m_instanceMutex);
  CloseHandle(m_instanceMutex);
  m_instanceMutex = nullptr;
}

void CTessamondApp::HandOverToRunningInstance(DuiSystem* kit) {
  const CString argument = FirstCommandLineArgument(GetCommandLineW());
  if (!argument.IsEmpty()) kit->WriteLog(LOGSEV_DEBUG, L"Command line:%s", argument.GetString());
  // Whether a running instance answered does not matter: this start ends either way.
  DuiSystem::NotifyRunningInstance(0, kit->GetAppId(), 1, kit->LookupConfig(kMutexKey),
                                   FitInstanceData(argument));
}

void CTessamondApp::RunMainDialog(DuiSystem* kit) {
  CDlgBase* dialog = kit->CreateDialogFromXml(kMainDialog, nullptr, L"", TRUE, 0, TRUE);
  if (dialog == nullptr) {
    Fail(L"the UI package has no dialog \"dlg_main\"");
    return;
  }
  kit::MarkStartup(L"main-dialog-object");
  auto* handler = new CDuiHandlerMain();
  handler->SetDialog(dialog);
  // Once attached the kit owns the handler and deletes it at its release.
  if (!kit->AttachHandler(static_cast<CDuiObject*>(dialog), handler, L"", FALSE)) {
    delete handler;
    Fail(L"the settings handler cannot be attached to \"dlg_main\"");
    return;
  }
  kit::MarkStartup(L"handler-attached");
  kit->CreateNotifyWindow(kNotifyDialog, L"");
  kit::MarkStartup(L"notify-dialog");
  // Building the window builds the dialog from its XML, and the handler loads and shows
  // the settings before the loop starts.
  // A dialog whose XML cannot be used gets no window and says why.
  if (!dialog->Create(0, nullptr) || !::IsWindow(dialog->GetSafeHwnd())) {
    // The kit logs why it refused to build a dialog.
    const CString failure = dialog->GetBuildFailure();
    if (failure.IsEmpty()) {
      Fail(L"the window of \"dlg_main\" cannot be created");
    } else {
      Fail(failure, true);
    }
    return;
  }
  kit::MarkStartup(L"main-window-created");
  m_pMainWnd = dialog;
  const HWND window = dialog->GetSafeHwnd();
  dialog->RunModalLoop();
  // The dialog ends through its end message (or a quit message), its window still there;
  // a window that went some other way is a failure, never a normal end.
  if (!::IsWindow(window) && dialog->GetModalResult() == -1) {
    Fail(L"the window of \"dlg_main\" was destroyed before the dialog ended");
  }
}

void CTessamondApp::Fail(const CString& what, bool kitLoggedIt) {
  m_exitCode = kStartFailed;
  // A start that fails before the package named a log still leaves the reason in the
  // program's own log; one the kit wrote to the package's log is not written twice.
  if (DuiSystem::HasInstance() && !DuiSystem::ObtainInstance()->IsLoggingOn()) {
    DuiSystem::ObtainInstance()->OpenLogFile(DuiSystem::DefaultLogFileName());
    kitLoggedIt = false;
  }
  if (!kitLoggedIt) LogSettingsError(L"CTessamondApp::InitInstance: %s", what.GetString());
  // A second start while the user reads the message must become a first start of its own.
  ReleaseInstanceMutex();
  TellUser(CString(kStartFailedText) + what);
}

void CTessamondApp::TellUser(const CString& text) {
  MessageBoxW(nullptr, text, kProgramName, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
