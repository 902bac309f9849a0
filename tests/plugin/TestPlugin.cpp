// A UI plug-in module for the kit's tests. Built twice: "TestPlugin.dll" exports the entry
// point CreateObject and a panel plug-in behind it; "TestPluginBare.dll"
// (TM_PLUGIN_WITHOUT_ENTRY) exports nothing, as a module that is not a plug-in at all.
// Both carry the "UI" resources the tests open as packages from a module's resources.
//
// The plug-in tells a test what the kit asked of it through an observer the test installs
// (TestPluginSetObserver), one line per call, including the module's unloading.
#include <windows.h>

#include <cwchar>

#include "tests/support/ObserverLine.h"

#ifndef TM_PLUGIN_WITHOUT_ENTRY
#include "kit/DuiPluginInterfaces.h"
#include "platform/DeviceContext.h"

namespace {

using Observer = void(__cdecl*)(LPCWSTR line);
// Stays null until a test calls TestPluginSetObserver; every line the plug-in reports goes through
// whatever observer is set at the time of the call.
Observer g_observer = nullptr;

// Takes a printf-style format and passes the started va_list to the shared helper, so each caller
// reports one formatted line.
void Tell(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  testsupport::TellObserver(g_observer, format, args);
  va_end(args);
}

// What CreateObject was called with last.
struct Creation {
  wchar_t marker[32];
  // The value *error held when CreateObject was entered, or -1 when the caller passed no error
  // pointer.
  int errorOnEntry;
  // Kept exactly as CreateObject received it, so a test can check what the kit passes there.
  void* reserved;
};
// Starts at -1 and null, the same values CreateObject records when it gets no error pointer and no
// reserved pointer.
Creation g_creation = {L"test plug-in object", -1, nullptr};
// Numbers the panels in the order they are made, so the first panel reports serial 1 and the
// second serial 2.
int g_serial = 0;

// Paints its rectangle in one colour, takes every press and key, answers events with 77.
class PanelPlugin final : public IDuiPluginPanel {
 public:
  static constexpr COLORREF kColor = RGB(10, 120, 200);

  // The serial goes at the start of each line this panel reports, so a test can tell two live
  // panels apart.
  explicit PanelPlugin(int serial) : m_serial(serial) {}

  // Answers no interface at all, IUnknown included; the kit reaches the panel only through the
  // pointer CreateObject returns.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_count; }
  // When the count reaches zero, the panel reports "Release" with its serial and then deletes
  // itself, so a test can see when the kit let go.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG count = --m_count;
    if (count == 0) {
      Tell(L"Release %d", m_serial);
      delete this;
    }
    return count;
  }
  UINT STDMETHODCALLTYPE ReservedCall() override { return 0; }
  void STDMETHODCALLTYPE InitializePanel(UINT templateId, HWND dialog, LPCTSTR panelName, RECT rc,
                                         IDuiHostWnd* host) override {
    // The host pointer is kept as given, with no AddRef, and is used again only within this call.
    m_host = host;
    m_bounds = rc;
    Tell(L"InitializePanel %d %u %d %s %ld,%ld,%ld,%ld", m_serial, templateId, dialog != nullptr ? 1 : 0,
         panelName != nullptr ? panelName : L"(null)", rc.left, rc.top, rc.right, rc.bottom);
    if (m_host == nullptr) return;
    CString name, folder, version, registry, rights, home, download;
    m_host->QueryAppName(name);
    m_host->QueryAppVersion(version);
    m_host->QueryRegistryPath(registry);
    m_host->QueryRightsText(rights);
    m_host->QueryHomeUrl(home);
    m_host->QueryDownloadUrl(download);
    // Counts as 1 only when QueryAppFolder returns the address of the CString it was given and
    // that string is not empty.
    const bool folderOk = m_host->QueryAppFolder(folder) == &folder && !folder.IsEmpty();
    // All host answers go on one line joined by '|', so a test compares them with a single string.
    Tell(L"Host %s|%s|%s|%s|%s|%s|%u|%u|%d", (LPCWSTR)name, (LPCWSTR)version, (LPCWSTR)registry, (LPCWSTR)rights,
         (LPCWSTR)home, (LPCWSTR)download, m_host->QueryAppId(), m_host->QueryLanguageId(), folderOk ? 1 : 0);
  }
  void STDMETHODCALLTYPE ApplyBounds(RECT rc) override {
    m_bounds = rc;
    Tell(L"ApplyBounds %ld,%ld,%ld,%ld", rc.left, rc.top, rc.right, rc.bottom);
  }
  void STDMETHODCALLTYPE SetVisibleFlag(BOOL show) override { Tell(L"SetVisibleFlag %d", show); }
  void STDMETHODCALLTYPE SetDisabledFlag(BOOL disable) override { Tell(L"SetDisabledFlag %d", disable); }
  BOOL STDMETHODCALLTYPE SetKeyboardFocus(BOOL) override { return FALSE; }
  // Fills the bounds from InitializePanel or the last ApplyBounds, not the rectangle passed to
  // this call, so a test can find kColor there.
  void STDMETHODCALLTYPE DrawContent(CDC* pDC, RECT) override {
    HBRUSH brush = CreateSolidBrush(kColor);
    FillRect(pDC->GetSafeHdc(), &m_bounds, brush);
    DeleteObject(brush);
  }
  BOOL STDMETHODCALLTYPE HandleTimerTick(UINT timerId, LPCTSTR timerName) override {
    Tell(L"HandleTimerTick %u '%s'", timerId, timerName != nullptr ? timerName : L"(null)");
    return FALSE;
  }
  LRESULT STDMETHODCALLTYPE DispatchControlEvent(UINT id, UINT event, WPARAM, LPARAM) override {
    Tell(L"DispatchControlEvent %u %u", id, event);
    return 77;
  }
  BOOL STDMETHODCALLTYPE MapPointToContent(POINT*) override { return FALSE; }
  // Claims the mouse at every point, so the kit sends this panel every press inside it.
  BOOL STDMETHODCALLTYPE AcceptsMouseAt(UINT, POINT) override { return TRUE; }
  BOOL STDMETHODCALLTYPE HandleMouseMove(UINT, POINT) override { return FALSE; }
  BOOL STDMETHODCALLTYPE HandleLeftButtonDown(UINT, POINT point) override {
    Tell(L"HandleLeftButtonDown %ld,%ld", point.x, point.y);
    return TRUE;
  }
  BOOL STDMETHODCALLTYPE HandleLeftButtonUp(UINT, POINT) override { return FALSE; }
  BOOL STDMETHODCALLTYPE HandleScroll(BOOL, UINT direction, POINT) override {
    Tell(L"HandleScroll %u", direction);
    return TRUE;
  }
  BOOL STDMETHODCALLTYPE HandleKeyDown(UINT key, UINT, UINT) override {
    Tell(L"HandleKeyDown %u", key);
    return TRUE;
  }
  BOOL STDMETHODCALLTYPE HandleLeftDoubleClick(UINT, POINT) override { return FALSE; }
  void STDMETHODCALLTYPE SetImageCurrent(BOOL, DWORD) override {}
  BOOL STDMETHODCALLTYPE HandleRightButtonDown(UINT, POINT) override { return FALSE; }
  BOOL STDMETHODCALLTYPE HandleRightButtonUp(UINT, POINT) override { return FALSE; }
  BOOL STDMETHODCALLTYPE HandleRightDoubleClick(UINT, POINT) override { return FALSE; }

 private:
  int m_serial;
  // The count starts at 1, so the pointer CreateObject returns already owns one reference and the
  // first Release deletes the panel.
  ULONG m_count = 1;
  IDuiHostWnd* m_host = nullptr;
  RECT m_bounds = {};
};

}  // namespace

extern "C" __declspec(dllexport) void* __cdecl CreateObject(LPCWSTR interfaceName, int* error, void* reserved) {
  // Any other interface name, or a null one, gets null, and then g_creation and g_serial stay as
  // they were.
  if (interfaceName == nullptr || wcscmp(interfaceName, L"IDuiPluginPanel") != 0) return nullptr;
  g_creation.errorOnEntry = error != nullptr ? *error : -1;
  g_creation.reserved = reserved;
  // The new panel is returned as IDuiPluginPanel*, already holding its one reference.
  return static_cast<IDuiPluginPanel*>(new PanelPlugin(++g_serial));
}

// Hands out the address of the module's global record, so a test reads what the most recent
// successful CreateObject received.
extern "C" __declspec(dllexport) const Creation* __cdecl TestPluginLastCreation() { return &g_creation; }

extern "C" __declspec(dllexport) void __cdecl TestPluginSetObserver(Observer observer) { g_observer = observer; }

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // Reports the unload as the line "Detach", so a test can see when the kit frees the module.
  if (reason == DLL_PROCESS_DETACH) Tell(L"Detach");
  return TRUE;
}
#else
// The bare build exports nothing and reports nothing; it only lets the module load.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
