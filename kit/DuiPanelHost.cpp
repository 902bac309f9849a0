// The panel as a plug-in host: loading and releasing the plug-in, the input and state
// hooks it answers in the panel's place, and the host interface it calls back.
//
// Both directions are guarded: no exception leaves a call into the plug-in, nor a call of
// the plug-in into the host interface.
#include <cwchar>

#include "kit/ControlBase.h"
#include "kit/DuiPanel.h"
#include "kit/DuiScrollVertical.h"
#include "kit/DuiSystem.h"
#include "kit/SafeLog.h"
#include "platform/TextConvert.h"

// ---------------------------------------------------------------------------------------
// The plug-in's lifetime

void CDuiPanel::LogPluginFailure(LPCWSTR what, const char* reason) noexcept {
  try {
    std::wstring wide;
    AnsiToWide(reason != nullptr ? reason : "", wide);
    kitlog::LogSafely(LOGSEV_ERROR, L"CDuiPanel plugin call %s failed: %s", what, wide.c_str());
  } catch (...) {
    // Nothing more can be done without a log.
  }
}

void CDuiPanel::AttachPlugin(IDuiPluginPanel* plugin, HMODULE module, const CString& name) {
  // The module of the plug-in that goes may be the same file as the new one; the new
  // object holds its own load of it.
  ReleasePlugin();
  m_plugin = plugin;
  m_pluginModule = module;
  m_pluginName = name;
  if (m_plugin == nullptr) return;
  // A panel that idled through ticks without a plug-in passes them on to this one.
  WantTimerTicks();
  UINT templateId = 0;
  HWND dialogWindow = nullptr;
  if (CDuiObject* dialog = FindOwnerDialogObject(TRUE)) {
    templateId = dialog->GetWindowTemplateId();
    dialogWindow = dialog->GetObjectWindow();
  }
  RECT bounds = m_bounds;
  PluginCall(L"InitializePanel",
             [&] { m_plugin->InitializePanel(templateId, dialogWindow, m_name, bounds, &m_hostInterface); });
}

void CDuiPanel::ReleasePlugin() {
  IDuiPluginPanel* plugin = m_plugin;
  HMODULE module = m_pluginModule;
  m_plugin = nullptr;
  m_pluginModule = nullptr;
  m_pluginName.Empty();
  if (plugin != nullptr) PluginCall(L"Release", [&] { plugin->Release(); });
  if (module != nullptr) FreeLibrary(module);
}

IDuiHostWnd* CDuiPanel::GetHostInterface() {
  m_hostInterface.AddRef();
  return &m_hostInterface;
}

// ---------------------------------------------------------------------------------------
// Hooks the plug-in answers

BOOL CDuiPanel::SetKeyboardFocus(BOOL focus) {
  if (m_plugin == nullptr) return FALSE;
  return PluginCall(L"SetKeyboardFocus", FALSE, [&] { return m_plugin->SetKeyboardFocus(focus); });
}

BOOL CDuiPanel::AcceptsMouseAt(UINT flags, CPoint point) {
  if (m_plugin == nullptr) return TRUE;
  return PluginCall(L"AcceptsMouseAt", FALSE, [&] { return m_plugin->AcceptsMouseAt(flags, point); });
}

BOOL CDuiPanel::HandleMouseMove(UINT flags, CPoint point) {
  if (m_plugin == nullptr) return FALSE;
  return PluginCall(L"HandleMouseMove", FALSE, [&] { return m_plugin->HandleMouseMove(flags, point); });
}

BOOL CDuiPanel::HandleLeftButtonDown(UINT flags, CPoint point) {
  if (m_plugin == nullptr) return FALSE;
  return PluginCall(L"HandleLeftButtonDown", FALSE, [&] { return m_plugin->HandleLeftButtonDown(flags, point); });
}

// With "left-button-flag", a release anywhere over the panel ends a thumb drag that left
// the bar.
BOOL CDuiPanel::HandleLeftButtonUp(UINT flags, CPoint point) {
  if (m_plugin != nullptr) {
    return PluginCall(L"HandleLeftButtonUp", FALSE, [&] { return m_plugin->HandleLeftButtonUp(flags, point); });
  }
  if (m_leftButtonFlag != 0 && m_vScroll != nullptr && m_vScroll->GetThumbState() == 2) {
    return m_vScroll->RouteLeftButtonUp(flags, point);
  }
  return FALSE;
}

BOOL CDuiPanel::HandleLeftDoubleClick(UINT flags, CPoint point) {
  if (m_plugin == nullptr) return FALSE;
  return PluginCall(L"HandleLeftDoubleClick", FALSE, [&] { return m_plugin->HandleLeftDoubleClick(flags, point); });
}

BOOL CDuiPanel::HandleKeyDown(UINT key, UINT repeatCount, UINT modifiers) {
  if (m_plugin == nullptr) return FALSE;
  return PluginCall(L"HandleKeyDown", FALSE, [&] { return m_plugin->HandleKeyDown(key, repeatCount, modifiers); });
}

BOOL CDuiPanel::HandleRightButtonDown(UINT flags, CPoint point) {
  if (m_plugin == nullptr) return FALSE;
  return PluginCall(L"HandleRightButtonDown", FALSE, [&] { return m_plugin->HandleRightButtonDown(flags, point); });
}

BOOL CDuiPanel::HandleRightButtonUp(UINT flags, CPoint point) {
  if (m_plugin == nullptr) return FALSE;
  return PluginCall(L"HandleRightButtonUp", FALSE, [&] { return m_plugin->HandleRightButtonUp(flags, point); });
}

BOOL CDuiPanel::HandleRightDoubleClick(UINT flags, CPoint point) {
  if (m_plugin == nullptr) return FALSE;
  return PluginCall(L"HandleRightDoubleClick", FALSE,
                    [&] { return m_plugin->HandleRightDoubleClick(flags, point); });
}

BOOL CDuiPanel::HandleTimerTick() {
  if (m_plugin == nullptr) return CControlBaseFont::HandleTimerTick();
  return PluginCall(L"HandleTimerTick", FALSE, [&] { return m_plugin->HandleTimerTick(0, L""); });
}

// ---------------------------------------------------------------------------------------
// The host interface

HRESULT CDuiPanel::XDuiPanel::QueryInterface(REFIID, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = static_cast<IDuiHostWnd*>(this);
  return S_OK;
}

ULONG CDuiPanel::XDuiPanel::AddRef() { return ++m_refCount; }

// The panel belongs to its parent: a count back at 0 ends nothing, and a Release too
// many leaves the count at 0.
ULONG CDuiPanel::XDuiPanel::Release() {
  if (m_refCount > 0) --m_refCount;
  return m_refCount;
}

CString* CDuiPanel::XDuiPanel::LookupStringInto(CString& out, LPCWSTR name) {
  PluginCall(L"host string", [&] {
    DuiSystem* kit = DuiSystem::Existing();
    out = kit != nullptr ? kit->LookupString(name) : CString();
  });
  return &out;
}

CString* CDuiPanel::XDuiPanel::QueryAppName(CString& out) { return LookupStringInto(out, L"APP_NAME"); }

CString* CDuiPanel::XDuiPanel::QueryAppFolder(CString& out) {
  PluginCall(L"QueryAppFolder", [&] { out = DuiSystem::GetAppFolder(); });
  return &out;
}

CString* CDuiPanel::XDuiPanel::QueryAppVersion(CString& out) { return LookupStringInto(out, L"APP_VER"); }

LANGID CDuiPanel::XDuiPanel::QueryLanguageId() {
  return PluginCall(L"QueryLanguageId", LANGID(0), [] {
    DuiSystem* kit = DuiSystem::Existing();
    return kit != nullptr ? static_cast<LANGID>(kit->GetLanguageId()) : LANGID(0);
  });
}

CString* CDuiPanel::XDuiPanel::QueryRegistryPath(CString& out) {
  PluginCall(L"QueryRegistryPath", [&] {
    DuiSystem* kit = DuiSystem::Existing();
    out = kit != nullptr ? kit->LookupConfig(L"APP_REGISTRY") : CString();
  });
  return &out;
}

CString* CDuiPanel::XDuiPanel::QueryRightsText(CString& out) { return LookupStringInto(out, L"APP_COPYRIGHT"); }

CString* CDuiPanel::XDuiPanel::QueryHomeUrl(CString& out) { return LookupStringInto(out, L"APP_URL_HOME"); }

CString* CDuiPanel::XDuiPanel::QueryDownloadUrl(CString& out) { return LookupStringInto(out, L"APP_URL_DOWNLOAD"); }

UINT CDuiPanel::XDuiPanel::QueryAppId() {
  return PluginCall(L"QueryAppId", UINT(0), [] {
    DuiSystem* kit = DuiSystem::Existing();
    return kit != nullptr ? kit->GetAppId() : UINT(0);
  });
}

// The kit's first handler keeps the choice; the plug-in's numbers are copied in and out.
BOOL CDuiPanel::XDuiPanel::QueryWindowBackground(int* kind, UINT* picture, COLORREF* colour, CString* file) {
  return PluginCall(L"QueryWindowBackground", FALSE, [&] {
    DWORD pictureValue = picture != nullptr ? DWORD(*picture) : 0;
    DWORD colourValue = colour != nullptr ? DWORD(*colour) : 0;
    DuiSystem* kit = DuiSystem::Existing();
    if (kit == nullptr) return FALSE;
    const LRESULT found = kit->QueryWindowBackground(kind, picture != nullptr ? &pictureValue : nullptr,
                                                     colour != nullptr ? &colourValue : nullptr, file);
    if (picture != nullptr) *picture = UINT(pictureValue);
    if (colour != nullptr) *colour = COLORREF(colourValue);
    return found != 0 ? TRUE : FALSE;
  });
}

BOOL CDuiPanel::XDuiPanel::StoreWindowBackground(int kind, UINT picture, COLORREF colour, LPCTSTR file) {
  return PluginCall(L"StoreWindowBackground", FALSE, [&] {
    DuiSystem* kit = DuiSystem::Existing();
    if (kit == nullptr) return FALSE;
    const LRESULT result = kit->StoreWindowBackground(kind, DWORD(picture), DWORD(colour),
                                                      file != nullptr ? CString(file) : CString());
    return result != 0 ? TRUE : FALSE;
  });
}

namespace {

// The enclosing plug-in's host, never the panel's own interface (that would ask itself
// for ever).
IDuiHostWnd* OuterHostOf(CDuiPanel* panel) {
  IDuiHostWnd* outer = panel->GetOuterHost();
  return outer != panel->PeekHostInterface() ? outer : nullptr;
}

}  // namespace

void CDuiPanel::XDuiPanel::MapClientToScreen(POINT* pt) {
  if (pt == nullptr) return;
  PluginCall(L"MapClientToScreen", [&] {
    if (CDuiObject* dialog = m_panel->FindOwnerDialogObject(TRUE)) {
      if (HWND window = dialog->GetObjectWindow()) ::ClientToScreen(window, pt);
    } else if (IDuiHostWnd* outer = OuterHostOf(m_panel)) {
      outer->MapClientToScreen(pt);
    }
  });
}

HWND CDuiPanel::XDuiPanel::QueryHostWindow() {
  return PluginCall(L"QueryHostWindow", HWND(nullptr), [&]() -> HWND {
    if (CDuiObject* dialog = m_panel->FindOwnerDialogObject(TRUE)) return dialog->GetObjectWindow();
    if (IDuiHostWnd* outer = OuterHostOf(m_panel)) return outer->QueryHostWindow();
    return nullptr;
  });
}

// The tip belongs to the panel's control of that id when there is one, else to the panel.
void CDuiPanel::XDuiPanel::ShowHostTooltip(UINT ownerId, LPCTSTR text, BOOL ownerWidth, int width, RECT rc) {
  PluginCall(L"ShowHostTooltip", [&] {
    CControlBase* owner = m_panel->FindChildById(ownerId);
    m_panel->ShowTooltip(owner != nullptr ? owner : m_panel, text != nullptr ? text : L"", ownerWidth, width, rc);
  });
}

void CDuiPanel::XDuiPanel::HideHostTooltip() {
  PluginCall(L"HideHostTooltip", [&] {
    if (CDuiObject* dialog = m_panel->FindOwnerDialogObject(TRUE)) {
      dialog->HideWindowTooltip();
    } else if (IDuiHostWnd* outer = OuterHostOf(m_panel)) {
      outer->HideHostTooltip();
    }
  });
}

void CDuiPanel::XDuiPanel::SetHostTooltipOwner(UINT id) {
  PluginCall(L"SetHostTooltipOwner", [&] {
    if (CDuiObject* dialog = m_panel->FindOwnerDialogObject(TRUE)) {
      dialog->SetWindowTooltipOwner(id);
    } else if (IDuiHostWnd* outer = OuterHostOf(m_panel)) {
      outer->SetHostTooltipOwner(id);
    }
  });
}

UINT CDuiPanel::XDuiPanel::QueryHostTooltipOwner() {
  return PluginCall(L"QueryHostTooltipOwner", UINT(0), [&]() -> UINT {
    if (CDuiObject* dialog = m_panel->FindOwnerDialogObject(TRUE)) return dialog->GetWindowTooltipOwner();
    if (IDuiHostWnd* outer = OuterHostOf(m_panel)) return outer->QueryHostTooltipOwner();
    return 0;
  });
}
