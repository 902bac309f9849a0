// Construction, start-up and release of the kit object, and its process-wide values.
#include "kit/DuiSystem.h"

#include <objbase.h>
#include <shlwapi.h>

#include "kit/ComposedLooks.h"
#include "kit/KitLibraries.h"
#include "kit/SafeLog.h"
#include "kit/StartupTrace.h"
#include "platform/Wnd.h"
#include "platform/ZipArchive.h"

namespace {

// Exceptions caught at window procedures and other entry points go to the kit's log.
void LogCaughtException(LPCWSTR text) { kitlog::LogSafely(LOGSEV_ERROR, L"%s", text); }

}  // namespace

const UINT WM_KIT_INSTANCE = RegisterWindowMessageW(L"##ORLENTA_APPLICATION##");

DuiSystem* DuiSystem::s_instance = nullptr;
bool DuiSystem::s_destroying = false;
unsigned DuiSystem::s_lastGeneration = 0;
UINT DuiSystem::s_defaultDialogTemplateId = 0;
CString DuiSystem::s_appFolderOverride;

DuiSystem::DuiSystem(HINSTANCE moduleInstance, int languageId, const CString& resourceFile, UINT appId,
                     UINT defaultDialogTemplateId, const CString& style)
    : m_moduleInstance(moduleInstance), m_appId(appId) {
  // From here on ObtainInstance answers this object, also from inside the steps below.
  s_instance = this;
  Lifetime::SetCurrentGeneration(m_generation);

  m_languageId = languageId;
  if (s_defaultDialogTemplateId == 0 && defaultDialogTemplateId != 0) {
    s_defaultDialogTemplateId = defaultDialogTemplateId;
  }
  m_style = style;
  m_resourceFile = resourceFile.IsEmpty() ? CString(L"xml\\resource.xml") : resourceFile;

  StartServices();
  platform::SetWindowErrorSink(&LogCaughtException);

  // Nothing of the construction aborts it: a kit without COM still shows its dialogs.
  if (KitLibraries::EnterCom()) {
    m_comInitialized = true;
  } else {
    WriteLog(LOGSEV_ERROR, L"CoInitialize failed");
  }
  kit::MarkStartup(L"kit-com");

  RegisterBuiltinControls();
  kit::MarkStartup(L"kit-control-factories");
  InstallNotifyHost();
  kit::MarkStartup(L"kit-notify-host");
}

// Release runs so that nothing reads what is already gone. The task worker stops first: a
// task it runs may read anything below (a task it is handing to the main dialog meanwhile
// still runs, everything in place). Then the dialogs, with the menus and popups their
// windows own, which may still reach their handlers on the way out; then the handlers;
// then the tables and the package with its cached members, the tray icon and the rich
// edit library, COM, the control factories, and last the log and GDI+.
DuiSystem::~DuiSystem() {
  m_taskQueue->StopForRelease();
  DeleteDialogs();
  // Dialogs and menus whose deletion waits for a loop (asked while an operation held them)
  // go now, before the handlers they call.
  CWndHold::RunAllWaiting();
  RemoveNotifyHost();
  DeleteHandlers();
  ClearResourceTables();
  ClearMemberCache();
  ClosePackage();

  RemoveTrayIcon();
  // Objects still alive (a dialog or popup released inside its own message, a dialog of
  // the program's) call into the libraries until they go: the last of them ends them.
  const long users = KitLibraries::CountUsers();
  if (users > 0) {
    WriteLog(LOGSEV_INFO, L"%d objects of the kit outlive its release: the rich edit library, COM and GDI+ end with the last",
             static_cast<int>(users));
  }
  KitLibraries::LetGoOfRichEdit();

  // Only an apartment this object entered is left; a failed CoInitialize (another
  // apartment model already on this thread) must not be balanced.
  if (m_comInitialized) {
    KitLibraries::LetGoOfCom();
    m_comInitialized = false;
  }

  ClearControlFactories();

  platform::SetWindowErrorSink(nullptr);
  StopServices();
  // Released from inside a task, the queue stays until that task's hand-over returns.
  TaskQueue::Dispose(std::move(m_taskQueue));

  // Deleted directly rather than through DestroyInstance: forget the object here.
  if (s_instance == this && !s_destroying) {
    s_instance = nullptr;
    Lifetime::SetCurrentGeneration(0);
  }
}

DuiSystem* DuiSystem::ObtainInstance() {
  if (s_instance == nullptr) new DuiSystem(nullptr, 0, CString(), 0, 0, CString());
  return s_instance;
}

BOOL DuiSystem::HasInstance() { return s_instance != nullptr ? TRUE : FALSE; }

BOOL DuiSystem::IsGdiplusStarted() { return KitLibraries::IsGdiplusRunning(); }

void DuiSystem::DestroyInstance() {
  if (s_destroying) return;
  if (s_instance != nullptr) {
    // The pointer stays set until the release has finished, so handler and dialog
    // destructors that reach for the kit find the object being released.
    s_destroying = true;
    delete s_instance;
    s_instance = nullptr;
    Lifetime::SetCurrentGeneration(0);
    s_destroying = false;
  }
  // A program may end right after its release without turning a loop again: the frees
  // and deletions still waiting for one (a dialog its handler released the kit under,
  // from an operation the program called) run now, so that the last object of the kit
  // goes and ends GDI+. Called again once the kit is gone, it runs what a release made
  // inside a message left waiting.
  CWndHold::RunAllWaiting();
}

// Services start in the order they depend on each other: GDI+ before anything can load
// an image, the resource index before the log (which takes its name from it), the log
// before the task worker, which may write to it.
void DuiSystem::StartServices() {
  KitLibraries::Start();
  kit::MarkStartup(L"kit-gdiplus");

  LoadSkinPackage();
  kit::MarkStartup(L"kit-resource-xml");
  // The log's file name comes from the index, so it opens only now: nothing that goes
  // wrong while the index is read reaches the log.
  OpenLog();
  ReportResourceReadLimit();
  kit::MarkStartup(L"kit-log");

  if (!m_taskQueue->IsWorkerRunning()) m_taskQueue->StartWorker();
  ConnectActionTasks(true);
  kit::MarkStartup(L"kit-worker");
}

void DuiSystem::StopServices() {
  // Tasks still queued are told they were cancelled; they may still write to the log.
  ConnectActionTasks(false);
  m_taskQueue->StopForRelease();
  CloseLog();
  // Looks composed for the controls go with the kit, even where pictures outlive it.
  kit::ReleaseComposedLooks();
  KitLibraries::LetGoOfGdiplus();
}

CString DuiSystem::GetAppFolder() {
  if (!s_appFolderOverride.IsEmpty()) return s_appFolderOverride;
  wchar_t path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return CString();
  // Drive and directory of the program file: everything up to the last separator.
  const wchar_t* end = path + length;
  while (end > path && end[-1] != L'\\' && end[-1] != L'/' && end[-1] != L':') --end;
  return CString(path, static_cast<int>(end - path));
}

void DuiSystem::SetAppFolder(const CString& folder) { s_appFolderOverride = folder; }

CString DuiSystem::GetAppXmlFolder() { return GetAppFolder() + L"xml\\"; }

BOOL DuiSystem::CanonicalizePath(CString& path) {
  wchar_t canonical[MAX_PATH] = {};
  if (path.GetLength() >= MAX_PATH || !PathCanonicalizeW(canonical, path)) return FALSE;
  path = canonical;
  return TRUE;
}
