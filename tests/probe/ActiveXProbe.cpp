// A small ActiveX object for the kit's hosting tests. It activates through the site the way
// real controls do (windowed in a child window of its own, or windowless and drawn by the
// container), paints one known colour, answers hit tests inside its bounds, and tells the
// test every call it gets through the observer, one line each. For the web browser, Flash
// and media player controls it also stands in for the interfaces they call: browser
// navigation with an event connection point the test can fire, the Flash dispatch names,
// and the player's URL, close and interface mode.
#include <windows.h>

#include <initguid.h>

#include <exdisp.h>
#include <ocidl.h>
#include <olectl.h>
#include <wmp.h>

#include <cstdio>
#include <cwchar>

#include "tests/probe/ActiveXProbe.h"
#include "tests/support/ObserverLine.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace {

ActiveXProbeConfig g_config;
ActiveXProbeObserver g_observer = nullptr;
// Set by EventPoint::Advise and cleared by Unadvise; ActiveXProbeFireEvent calls Invoke on it.
IDispatch* g_eventSink = nullptr;  // the browser sink advised last, one reference
// This reference belongs to the module, not to any probe, so it stays alive after the probe is
// destroyed until ActiveXProbeAskKeptFrame releases it or a later activation with keepFrame
// replaces it.
IOleInPlaceFrame* g_keptFrame = nullptr;  // with keepFrame, the frame of the last activation
// Counts the probes that are alive, going up in the constructor and down in the destructor, with
// interlocked operations.
LONG g_objects = 0;

void Tell(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  testsupport::TellObserver(g_observer, format, args);
  va_end(args);
}

// A null rectangle is reported as the word "null", so a test can tell a missing rectangle from an
// empty one.
void TellRect(LPCWSTR what, const RECT* rc) {
  if (rc == nullptr) {
    Tell(L"%s null", what);
  } else {
    Tell(L"%s %ld,%ld,%ld,%ld", what, rc->left, rc->top, rc->right, rc->bottom);
  }
}

const wchar_t kWindowClass[] = L"ActiveXProbeWindow";

// The fill colour is read from the window's user data, which Activate sets right after it creates
// the window.
LRESULT CALLBACK ProbeWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    return 0;
  }
  // Returns 1 to say the background is already erased, so only WM_PAINT draws and the window shows
  // nothing but the fill colour.
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Looks up the module that holds this function's code, so it finds this DLL and not the host
// executable; the unchanged-refcount flag means no FreeLibrary is needed afterwards.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

class Probe;

// The stand-ins live in tear-offs so that each keeps the names of its own interface; they
// share the probe's identity and count.
template <class Interface>
class TearOff : public Interface {
 public:
  // Keeps a plain pointer to the probe that owns it; the tear-off is a member of that probe and
  // lives exactly as long as the probe does.
  explicit TearOff(Probe* outer) : m_outer(outer) {}
  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;

 private:
  Probe* m_outer;
};

// A dispatch interface reached only through its own methods: no names, no type library.
template <class Interface>
class EarlyBoundTearOff : public TearOff<Interface> {
 public:
  using TearOff<Interface>::TearOff;
  STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
  STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

class BrowserPart : public EarlyBoundTearOff<IWebBrowser2> {
 public:
  using EarlyBoundTearOff::EarlyBoundTearOff;
  // Reports the URL together with its SysStringLen length, which counts characters up to the
  // BSTR's stored length and not up to the first null.
  STDMETHOD(Navigate)(BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
    Tell(L"Navigate %s len=%u", url != nullptr ? url : L"(null)", url != nullptr ? SysStringLen(url) : 0u);
    return S_OK;
  }
  STDMETHOD(GoBack)() override { Tell(L"GoBack"); return S_OK; }
  STDMETHOD(GoForward)() override { Tell(L"GoForward"); return S_OK; }
  STDMETHOD(Refresh)() override { Tell(L"Refresh"); return S_OK; }
  STDMETHOD(Stop)() override { Tell(L"Stop"); return S_OK; }
  // The caller gets a newly allocated BSTR and has to free it.
  STDMETHOD(get_LocationURL)(BSTR* url) override {
    *url = SysAllocString(L"file:///probe/here.html");
    return S_OK;
  }
  // Always reports busy.
  STDMETHOD(get_Busy)(VARIANT_BOOL* busy) override {
    *busy = VARIANT_TRUE;
    return S_OK;
  }
  // Every browser method not listed above fails with E_NOTIMPL and reports nothing.
  STDMETHOD(GoHome)() override { return E_NOTIMPL; }
  STDMETHOD(GoSearch)() override { return E_NOTIMPL; }
  STDMETHOD(Refresh2)(VARIANT *) override { return E_NOTIMPL; }
  STDMETHOD(get_Application)(IDispatch **) override { return E_NOTIMPL; }
  STDMETHOD(get_Parent)(IDispatch **) override { return E_NOTIMPL; }
  STDMETHOD(get_Container)(IDispatch **) override { return E_NOTIMPL; }
  STDMETHOD(get_Document)(IDispatch **) override { return E_NOTIMPL; }
  STDMETHOD(get_TopLevelContainer)(VARIANT_BOOL *) override { return E_NOTIMPL; }
  STDMETHOD(get_Type)(BSTR *) override { return E_NOTIMPL; }
  STDMETHOD(get_Left)(LONG *) override { return E_NOTIMPL; }
  STDMETHOD(put_Left)(LONG) override { return E_NOTIMPL; }
  STDMETHOD(get_Top)(LONG *) override { return E_NOTIMPL; }
  STDMETHOD(put_Top)(LONG) override { return E_NOTIMPL; }
  STDMETHOD(get_Width)(LONG *) override { return E_NOTIMPL; }
  STDMETHOD(put_Width)(LONG) override { return E_NOTIMPL; }
  STDMETHOD(get_Height)(LONG *) override { return E_NOTIMPL; }
  STDMETHOD(put_Height)(LONG) override { return E_NOTIMPL; }
  STDMETHOD(get_LocationName)(BSTR *) override { return E_NOTIMPL; }
  STDMETHOD(Quit)() override { return E_NOTIMPL; }
  STDMETHOD(ClientToWindow)(int *, int *) override { return E_NOTIMPL; }
  STDMETHOD(PutProperty)(BSTR, VARIANT) override { return E_NOTIMPL; }
  STDMETHOD(GetProperty)(BSTR, VARIANT *) override { return E_NOTIMPL; }
  STDMETHOD(get_Name)(BSTR *) override { return E_NOTIMPL; }
  STDMETHOD(get_HWND)(SHANDLE_PTR *) override { return E_NOTIMPL; }
  STDMETHOD(get_FullName)(BSTR *) override { return E_NOTIMPL; }
  STDMETHOD(get_Path)(BSTR *) override { return E_NOTIMPL; }
  STDMETHOD(get_Visible)(VARIANT_BOOL *) override { return E_NOTIMPL; }
  STDMETHOD(put_Visible)(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHOD(get_StatusBar)(VARIANT_BOOL *) override { return E_NOTIMPL; }
  STDMETHOD(put_StatusBar)(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHOD(get_StatusText)(BSTR *) override { return E_NOTIMPL; }
  STDMETHOD(put_StatusText)(BSTR) override { return E_NOTIMPL; }
  STDMETHOD(get_ToolBar)(int *) override { return E_NOTIMPL; }
  STDMETHOD(put_ToolBar)(int) override { return E_NOTIMPL; }
  STDMETHOD(get_MenuBar)(VARIANT_BOOL *) override { return E_NOTIMPL; }
  STDMETHOD(put_MenuBar)(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHOD(get_FullScreen)(VARIANT_BOOL *) override { return E_NOTIMPL; }
  STDMETHOD(put_FullScreen)(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHOD(Navigate2)(VARIANT *, VARIANT *, VARIANT *, VARIANT *, VARIANT *) override { return E_NOTIMPL; }
  STDMETHOD(QueryStatusWB)(OLECMDID, OLECMDF *) override { return E_NOTIMPL; }
  STDMETHOD(ExecWB)(OLECMDID, OLECMDEXECOPT, VARIANT *, VARIANT *) override { return E_NOTIMPL; }
  STDMETHOD(ShowBrowserBar)(VARIANT *, VARIANT *, VARIANT *) override { return E_NOTIMPL; }
  STDMETHOD(get_ReadyState)(READYSTATE *) override { return E_NOTIMPL; }
  STDMETHOD(get_Offline)(VARIANT_BOOL *) override { return E_NOTIMPL; }
  STDMETHOD(put_Offline)(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHOD(get_Silent)(VARIANT_BOOL *) override { return E_NOTIMPL; }
  STDMETHOD(put_Silent)(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHOD(get_RegisterAsBrowser)(VARIANT_BOOL *) override { return E_NOTIMPL; }
  STDMETHOD(put_RegisterAsBrowser)(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHOD(get_RegisterAsDropTarget)(VARIANT_BOOL *) override { return E_NOTIMPL; }
  STDMETHOD(put_RegisterAsDropTarget)(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHOD(get_TheaterMode)(VARIANT_BOOL *) override { return E_NOTIMPL; }
  STDMETHOD(put_TheaterMode)(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHOD(get_AddressBar)(VARIANT_BOOL *) override { return E_NOTIMPL; }
  STDMETHOD(put_AddressBar)(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHOD(get_Resizable)(VARIANT_BOOL *) override { return E_NOTIMPL; }
  STDMETHOD(put_Resizable)(VARIANT_BOOL) override { return E_NOTIMPL; }

};

class PlayerPart : public EarlyBoundTearOff<IWMPPlayer4> {
 public:
  using EarlyBoundTearOff::EarlyBoundTearOff;
  STDMETHOD(close)() override { Tell(L"close"); return S_OK; }
  STDMETHOD(put_URL)(BSTR url) override {
    Tell(L"put_URL %s", url != nullptr ? url : L"(null)");
    return S_OK;
  }
  // Returns g_config.uiModeResult as it is when the call is made, not the copy the probe took when
  // it was created, so a test can change the result on a probe that already exists.
  STDMETHOD(put_uiMode)(BSTR mode) override {
    Tell(L"put_uiMode %s", mode != nullptr ? mode : L"(null)");
    return g_config.uiModeResult;
  }
  // Only close, put_URL and put_uiMode do anything; all other player methods fail with E_NOTIMPL.
  STDMETHOD(get_URL)(BSTR *) override { return E_NOTIMPL; }
  STDMETHOD(get_openState)(WMPOpenState *) override { return E_NOTIMPL; }
  STDMETHOD(get_playState)(WMPPlayState *) override { return E_NOTIMPL; }
  STDMETHOD(get_controls)(IWMPControls **) override { return E_NOTIMPL; }
  STDMETHOD(get_settings)(IWMPSettings **) override { return E_NOTIMPL; }
  STDMETHOD(get_currentMedia)(IWMPMedia **) override { return E_NOTIMPL; }
  STDMETHOD(put_currentMedia)(IWMPMedia *) override { return E_NOTIMPL; }
  STDMETHOD(get_mediaCollection)(IWMPMediaCollection **) override { return E_NOTIMPL; }
  STDMETHOD(get_playlistCollection)(IWMPPlaylistCollection **) override { return E_NOTIMPL; }
  STDMETHOD(get_versionInfo)(BSTR *) override { return E_NOTIMPL; }
  STDMETHOD(launchURL)(BSTR) override { return E_NOTIMPL; }
  STDMETHOD(get_network)(IWMPNetwork **) override { return E_NOTIMPL; }
  STDMETHOD(get_currentPlaylist)(IWMPPlaylist **) override { return E_NOTIMPL; }
  STDMETHOD(put_currentPlaylist)(IWMPPlaylist *) override { return E_NOTIMPL; }
  STDMETHOD(get_cdromCollection)(IWMPCdromCollection **) override { return E_NOTIMPL; }
  STDMETHOD(get_closedCaption)(IWMPClosedCaption **) override { return E_NOTIMPL; }
  STDMETHOD(get_isOnline)(VARIANT_BOOL *) override { return E_NOTIMPL; }
  STDMETHOD(get_Error)(IWMPError **) override { return E_NOTIMPL; }
  STDMETHOD(get_status)(BSTR *) override { return E_NOTIMPL; }
  STDMETHOD(get_dvd)(IWMPDVD **) override { return E_NOTIMPL; }
  STDMETHOD(newPlaylist)(BSTR, BSTR, IWMPPlaylist **) override { return E_NOTIMPL; }
  STDMETHOD(newMedia)(BSTR, IWMPMedia **) override { return E_NOTIMPL; }
  STDMETHOD(get_enabled)(VARIANT_BOOL *) override { return E_NOTIMPL; }
  STDMETHOD(put_enabled)(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHOD(get_fullScreen)(VARIANT_BOOL *) override { return E_NOTIMPL; }
  STDMETHOD(put_fullScreen)(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHOD(get_enableContextMenu)(VARIANT_BOOL *) override { return E_NOTIMPL; }
  STDMETHOD(put_enableContextMenu)(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHOD(get_uiMode)(BSTR *) override { return E_NOTIMPL; }
  STDMETHOD(get_stretchToFit)(VARIANT_BOOL *) override { return E_NOTIMPL; }
  STDMETHOD(put_stretchToFit)(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHOD(get_windowlessVideo)(VARIANT_BOOL *) override { return E_NOTIMPL; }
  STDMETHOD(put_windowlessVideo)(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHOD(get_isRemote)(VARIANT_BOOL *) override { return E_NOTIMPL; }
  STDMETHOD(get_playerApplication)(IWMPPlayerApplication **) override { return E_NOTIMPL; }
  STDMETHOD(openPlayer)(BSTR) override { return E_NOTIMPL; }

};

// Flash is reached late-bound: names become DISPIDs, and each call is told with its
// arguments.
class FlashPart : public TearOff<IDispatch> {
 public:
  using TearOff::TearOff;
  STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
  STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // Each known name gets its position in kNames plus one, so "Movie" maps to 4. The loop stops at
  // the first unknown name: that entry is DISPID_UNKNOWN, entries after it are left unwritten, and
  // the call returns DISP_E_UNKNOWNNAME.
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    for (UINT i = 0; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      for (DISPID n = 0; n < kNameCount; ++n) {
        if (wcscmp(names[i], kNames[n]) == 0) ids[i] = n + 1;
      }
      if (ids[i] == DISPID_UNKNOWN) return DISP_E_UNKNOWNNAME;
    }
    return S_OK;
  }
  STDMETHOD(Invoke)(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    // Accepts only DISPIDs from 1 to kNameCount, the values GetIDsOfNames gives out.
    if (id < 1 || id > kNameCount) return DISP_E_MEMBERNOTFOUND;
    const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
    // A property put counts only when there is exactly one named argument and it is
    // DISPID_PROPERTYPUT.
    const bool named = params != nullptr && params->cNamedArgs == 1 && params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
    // A put must carry exactly one BSTR argument. A method call must have a DISPPARAMS and no
    // arguments. Anything else is reported as a bad call and fails.
    if (put && named && params->cArgs == 1 && params->rgvarg[0].vt == VT_BSTR) {
      Tell(L"Flash put %s %s", kNames[id - 1], params->rgvarg[0].bstrVal);
    } else if (!put && params != nullptr && params->cArgs == 0) {
      Tell(L"Flash call %s", kNames[id - 1]);
    } else {
      Tell(L"Flash bad call %s", kNames[id - 1]);
      return DISP_E_BADPARAMCOUNT;
    }
    return S_OK;
  }

 private:
  static constexpr DISPID kNameCount = 5;
  static constexpr LPCWSTR kNames[kNameCount] = {L"WMode", L"DisableLocalSecurity", L"AllowScriptAccess", L"Movie",
                                                 L"Play"};
};

// Acts as the connection point and as its container at the same time. The IUnknown methods are
// overridden to point at TearOff, so both bases share the probe's identity and reference count.
class EventPoint : public TearOff<IConnectionPoint>, public IConnectionPointContainer {
 public:
  using TearOff::TearOff;
  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override { return TearOff::QueryInterface(riid, ppv); }
  STDMETHOD_(ULONG, AddRef)() override { return TearOff::AddRef(); }
  STDMETHOD_(ULONG, Release)() override { return TearOff::Release(); }
  STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  // Offers a connection point only for DWebBrowserEvents2, and that point is this object, with one
  // reference added for the caller.
  STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** point) override {
    *point = nullptr;
    if (riid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
    *point = this;
    AddRef();
    return S_OK;
  }
  STDMETHOD(GetConnectionInterface)(IID*) override { return E_NOTIMPL; }
  STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer**) override { return E_NOTIMPL; }
  // Refuses when g_config.refuseAdvise is set, which is read when the call is made, or when the
  // sink has no DWebBrowserEvents2 interface. Only one sink is kept: a new Advise releases the
  // previous one. Every connection gets the same fixed cookie.
  STDMETHOD(Advise)(IUnknown* sink, DWORD* cookie) override {
    IDispatch* dispatch = nullptr;
    if (g_config.refuseAdvise || sink == nullptr || FAILED(sink->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&dispatch)))) {
      Tell(L"Advise refused");
      return CONNECT_E_CANNOTCONNECT;
    }
    if (g_eventSink != nullptr) g_eventSink->Release();
    g_eventSink = dispatch;
    *cookie = 0x51;
    Tell(L"Advise");
    return S_OK;
  }
  // The call is reported before the cookie is checked, so a test sees the call even when the
  // cookie is wrong or no sink is set.
  STDMETHOD(Unadvise)(DWORD cookie) override {
    Tell(L"Unadvise %lu", cookie);
    if (cookie != 0x51 || g_eventSink == nullptr) return CONNECT_E_NOCONNECTION;
    g_eventSink->Release();
    g_eventSink = nullptr;
    return S_OK;
  }
  STDMETHOD(EnumConnections)(IEnumConnections**) override { return E_NOTIMPL; }

};

class Probe final : public IOleObject,
              public IOleInPlaceObjectWindowless,
              public IViewObjectEx,
              public IPersistStreamInit,
              public IOleControl,
              public IObjectWithSite {
 public:
  // Copies g_config as it is at creation, so a later ActiveXProbeConfigure changes only probes
  // created afterwards. The tear-offs receive this probe as their outer object.
  Probe() : m_config(g_config), m_browser(this), m_player(this), m_flash(this), m_events(this) {
    InterlockedIncrement(&g_objects);
    Tell(L"Created");
  }

  // IUnknown
  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    // IUnknown is answered through the IOleObject base, so every interface, tear-offs included,
    // gives back the same identity.
    if (riid == IID_IUnknown || riid == IID_IOleObject) {
      *ppv = static_cast<IOleObject*>(this);
    } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject || riid == IID_IOleInPlaceObjectWindowless) {
      *ppv = static_cast<IOleInPlaceObjectWindowless*>(this);
    } else if (riid == IID_IViewObject || riid == IID_IViewObject2 || riid == IID_IViewObjectEx) {
      *ppv = static_cast<IViewObjectEx*>(this);
    } else if (riid == IID_IPersistStreamInit) {
      *ppv = static_cast<IPersistStreamInit*>(this);
    } else if (riid == IID_IOleControl) {
      *ppv = static_cast<IOleControl*>(this);
    } else if (riid == IID_IObjectWithSite) {
      *ppv = static_cast<IObjectWithSite*>(this);
    } else if (m_config.standIns && (riid == IID_IWebBrowser2 || riid == IID_IWebBrowserApp || riid == IID_IWebBrowser)) {
      *ppv = static_cast<IWebBrowser2*>(&m_browser);
    } else if (m_config.standIns && (riid == IID_IWMPPlayer4 || riid == IID_IWMPCore)) {
      *ppv = static_cast<IWMPPlayer4*>(&m_player);
    } else if (m_config.standIns && riid == kFlashIid) {
      *ppv = static_cast<IDispatch*>(&m_flash);
    } else if (m_config.standIns && riid == IID_IConnectionPointContainer) {
      *ppv = static_cast<IConnectionPointContainer*>(&m_events);
    } else if (riid == IID_IDispatch) {
      *ppv = static_cast<IDispatch*>(&m_flash);
    } else {
      // The browser, player, Flash and connection-point interfaces are handed out only when
      // standIns is set. Plain IID_IDispatch always gets the Flash part.
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
  // The probe deletes itself when the count reaches zero; the destructor is private, so Release is
  // the only way to destroy it.
  STDMETHOD_(ULONG, Release)() override {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

  // IOleObject
  STDMETHOD(SetClientSite)(IOleClientSite* site) override {
    // The new site gets its AddRef before the old one is released, so passing the same site again
    // does not free it in between.
    Tell(site != nullptr ? L"SetClientSite site" : L"SetClientSite null");
    if (site != nullptr) site->AddRef();
    if (m_site != nullptr) {
      // With overReleaseSite set, clearing the site releases the old site one extra time.
      if (site == nullptr && m_config.overReleaseSite) m_site->Release();
      m_site->Release();
    }
    m_site = site;
    return S_OK;
  }
  STDMETHOD(GetClientSite)(IOleClientSite** site) override {
    *site = m_site;
    if (m_site != nullptr) m_site->AddRef();
    return S_OK;
  }
  STDMETHOD(SetHostNames)(LPCOLESTR app, LPCOLESTR object) override {
    Tell(L"SetHostNames %s %s", app != nullptr ? app : L"(null)", object != nullptr ? object : L"(null)");
    return S_OK;
  }
  STDMETHOD(Close)(DWORD option) override {
    Tell(L"Close %lu", option);
    // Close tears down the in-place state the same way InPlaceDeactivate does.
    Deactivate();
    return S_OK;
  }
  STDMETHOD(SetMoniker)(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHOD(InitFromData)(IDataObject*, WINBOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetClipboardData)(DWORD, IDataObject**) override { return E_NOTIMPL; }
  STDMETHOD(DoVerb)(LONG verb, LPMSG, IOleClientSite* site, LONG index, HWND parent, LPCRECT rc) override {
    Tell(L"DoVerb %ld index=%ld parent=%s", verb, index, parent != nullptr ? L"window" : L"null");
    TellRect(L"DoVerb rect", rc);
    HRESULT hr = S_OK;
    // Only the in-place and UI activation verbs activate the probe; other verbs are only reported.
    if (verb == OLEIVERB_INPLACEACTIVATE || verb == OLEIVERB_UIACTIVATE) hr = Activate(site);
    // A value of 0 turns this off, so verb 0 can never be picked here. Deactivation happens after
    // activation, and the result of activation is still returned.
    if (m_config.deactivateInVerb != 0 && verb == m_config.deactivateInVerb) {
      Tell(L"Deactivating in verb %ld", verb);
      Deactivate();
    }
    return hr;
  }
  STDMETHOD(EnumVerbs)(IEnumOLEVERB**) override { return E_NOTIMPL; }
  STDMETHOD(Update)() override { return S_OK; }
  STDMETHOD(IsUpToDate)() override { return S_OK; }
  STDMETHOD(GetUserClassID)(CLSID*) override { return E_NOTIMPL; }
  STDMETHOD(GetUserType)(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  // Reports the size it is given and keeps nothing.
  STDMETHOD(SetExtent)(DWORD aspect, SIZEL* size) override {
    Tell(L"SetExtent %lu %ld,%ld", aspect, size->cx, size->cy);
    return S_OK;
  }
  STDMETHOD(GetExtent)(DWORD, SIZEL*) override { return E_NOTIMPL; }
  STDMETHOD(Advise)(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  STDMETHOD(Unadvise)(DWORD) override { return E_NOTIMPL; }
  STDMETHOD(EnumAdvise)(IEnumSTATDATA**) override { return E_NOTIMPL; }
  // Returns the configured miscStatus whatever aspect is asked for.
  STDMETHOD(GetMiscStatus)(DWORD aspect, DWORD* status) override {
    Tell(L"GetMiscStatus %lu", aspect);
    *status = m_config.miscStatus;
    return S_OK;
  }
  STDMETHOD(SetColorScheme)(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleWindow, IOleInPlaceObject(Windowless)
  STDMETHOD(GetWindow)(HWND* hwnd) override {
    *hwnd = m_window;
    // Reports failure, with a null window, whenever the probe is windowless or not active.
    return m_window != nullptr ? S_OK : E_FAIL;
  }
  STDMETHOD(ContextSensitiveHelp)(WINBOOL) override { return E_NOTIMPL; }
  STDMETHOD(InPlaceDeactivate)() override {
    Deactivate();
    return S_OK;
  }
  STDMETHOD(UIDeactivate)() override { return S_OK; }
  STDMETHOD(SetObjectRects)(LPCRECT pos, LPCRECT clip) override {
    TellRect(L"SetObjectRects", pos);
    if (m_window != nullptr && pos != nullptr) {
      // Only a windowed probe moves; its child window goes to pos, given in the parent's client
      // coordinates.
      MoveWindow(m_window, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top, TRUE);
    }
    return S_OK;
  }
  STDMETHOD(ReactivateAndUndo)() override { return E_NOTIMPL; }
  // Reports the message with lParam split into signed 16-bit x and y, and answers every message
  // with the same fixed result.
  STDMETHOD(OnWindowMessage)(UINT msg, WPARAM, LPARAM lParam, LRESULT* result) override {
    Tell(L"OnWindowMessage 0x%04x %d,%d", msg, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    *result = 0x77;
    return S_OK;
  }
  STDMETHOD(GetDropTarget)(IDropTarget**) override { return E_NOTIMPL; }

  // IViewObject, IViewObject2, IViewObjectEx
  STDMETHOD(Draw)(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC target, LPCRECTL bounds, LPCRECTL,
                  WINBOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
    // Fails without the target DC or bounds; the other drawing arguments are ignored, and only the
    // bounds are filled, in the configured colour.
    if (bounds == nullptr || target == nullptr) return E_INVALIDARG;
    Tell(L"Draw %lu %ld,%ld,%ld,%ld", aspect, bounds->left, bounds->top, bounds->right, bounds->bottom);
    const RECT rc = {bounds->left, bounds->top, bounds->right, bounds->bottom};
    HBRUSH brush = CreateSolidBrush(m_config.fillColor);
    FillRect(target, &rc, brush);
    DeleteObject(brush);
    return S_OK;
  }
  STDMETHOD(GetColorSet)(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return E_NOTIMPL; }
  STDMETHOD(Freeze)(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  STDMETHOD(Unfreeze)(DWORD) override { return E_NOTIMPL; }
  STDMETHOD(SetAdvise)(DWORD, DWORD, IAdviseSink*) override { return E_NOTIMPL; }
  STDMETHOD(GetAdvise)(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }
  STDMETHOD(GetExtent)(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL) override { return E_NOTIMPL; }
  STDMETHOD(GetRect)(DWORD, LPRECTL) override { return E_NOTIMPL; }
  STDMETHOD(GetViewStatus)(DWORD*) override { return E_NOTIMPL; }
  // The bounds are shrunk by hitInset on each side before testing. Bounds 0,0,100,50 with inset 10
  // give 10,10,90,40: point 50,20 is a hit and 5,5 is outside. PtInRect leaves out the right and
  // bottom edges.
  STDMETHOD(QueryHitPoint)(DWORD, LPCRECT bounds, POINT point, LONG, DWORD* hit) override {
    RECT inner = *bounds;
    InflateRect(&inner, -m_config.hitInset, -m_config.hitInset);
    *hit = PtInRect(&inner, point) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    Tell(L"QueryHitPoint %ld,%ld %s", point.x, point.y, *hit == HITRESULT_HIT ? L"hit" : L"outside");
    return S_OK;
  }
  STDMETHOD(QueryHitRect)(DWORD, LPCRECT, LPCRECT, LONG, DWORD*) override { return E_NOTIMPL; }
  STDMETHOD(GetNaturalExtent)(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL) override { return E_NOTIMPL; }

  // IPersistStreamInit
  STDMETHOD(GetClassID)(CLSID* clsid) override {
    *clsid = kActiveXProbeClsid;
    return S_OK;
  }
  STDMETHOD(IsDirty)() override { return S_FALSE; }
  STDMETHOD(Load)(LPSTREAM) override { return E_NOTIMPL; }
  STDMETHOD(Save)(LPSTREAM, WINBOOL) override { return E_NOTIMPL; }
  STDMETHOD(GetSizeMax)(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  // Returns the configured result, so a test can make loading fail.
  STDMETHOD(InitNew)() override {
    Tell(L"InitNew");
    return m_config.initNewResult;
  }

  // IOleControl
  STDMETHOD(GetControlInfo)(CONTROLINFO*) override { return E_NOTIMPL; }
  STDMETHOD(OnMnemonic)(MSG*) override { return E_NOTIMPL; }
  STDMETHOD(OnAmbientPropertyChange)(DISPID) override { return S_OK; }
  STDMETHOD(FreezeEvents)(WINBOOL) override { return S_OK; }

  // IObjectWithSite
  STDMETHOD(SetSite)(IUnknown* site) override {
    // Only reported; the probe keeps no reference to this site, and GetSite always fails.
    Tell(site != nullptr ? L"SetSite site" : L"SetSite null");
    return S_OK;
  }
  STDMETHOD(GetSite)(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_FAIL;
  }

  static constexpr IID kFlashIid = {0xD27CDB6C, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

 private:
  // Deactivate runs first, so the in-place site is told and released, and the child window is
  // destroyed, before the client site is released.
  ~Probe() {
    Deactivate();
    if (m_site != nullptr) m_site->Release();
    if (m_window != nullptr) DestroyWindow(m_window);
    InterlockedDecrement(&g_objects);
    Tell(L"Destroyed");
  }

  // In-place activation the way controls do it: the site is asked, activated, asked for
  // its window and context, and a windowed object makes its own child window there.
  HRESULT Activate(IOleClientSite* clientSite) {
    // Does nothing when already active. The site must offer IOleInPlaceSiteWindowless, even for
    // windowed activation; a site with only IOleInPlaceSite gets E_NOINTERFACE.
    if (m_inPlaceSite != nullptr) return S_OK;
    if (clientSite == nullptr) return E_INVALIDARG;
    IOleInPlaceSiteWindowless* site = nullptr;
    if (FAILED(clientSite->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&site)))) {
      return E_NOINTERFACE;
    }
    HRESULT hr;
    // Activates windowless only when the config asks for it and the site agrees; otherwise it
    // activates windowed.
    if (m_config.windowless && site->CanWindowlessActivate() == S_OK) {
      WINBOOL noRedraw = FALSE;
      hr = site->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS);
      Tell(L"Activated windowless 0x%08lx", hr);
    } else {
      hr = site->OnInPlaceActivate();
      Tell(L"Activated windowed 0x%08lx", hr);
    }
    // On failure the site is released and m_inPlaceSite stays null, so a later DoVerb tries again.
    if (FAILED(hr)) {
      site->Release();
      return hr;
    }
    // From here on the probe holds the one reference taken by QueryInterface; Deactivate releases
    // it.
    m_inPlaceSite = site;
    HWND parent = nullptr;
    hr = site->GetWindow(&parent);
    Tell(L"Site window %s 0x%08lx", parent != nullptr ? L"given" : L"none", hr);
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* doc = nullptr;
    RECT pos = {}, clip = {};
    OLEINPLACEFRAMEINFO info = {};
    info.cb = sizeof(info);
    // The reported cb shows whether the site changed the size the probe set; frame and document
    // are released right away unless keepFrame keeps one extra frame reference.
    if (SUCCEEDED(site->GetWindowContext(&frame, &doc, &pos, &clip, &info))) {
      TellRect(L"WindowContext", &pos);
      Tell(L"FrameInfo cb=%u accel=%s entries=%u", info.cb, info.haccel != nullptr ? L"yes" : L"no", info.cAccelEntries);
      if (frame != nullptr && m_config.keepFrame) {
        frame->AddRef();
        if (g_keptFrame != nullptr) g_keptFrame->Release();
        g_keptFrame = frame;
      }
      if (frame != nullptr) frame->Release();
      if (doc != nullptr) doc->Release();
    }
    // Whether a window is made depends on the config flag and the site's window, not on which
    // activation the site accepted.
    if (!m_config.windowless && parent != nullptr) {
      // The window class is registered once per process, on the first windowed activation, through
      // this function-local static.
      static const ATOM atom = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ProbeWindowProc;
        wc.hInstance = ThisModule();
        wc.lpszClassName = kWindowClass;
        return RegisterClassW(&wc);
      }();
      (void)atom;
      // The window is sized from the window-context rectangle and placed at 0,0; if
      // GetWindowContext failed, pos is still empty and the window has no size until
      // SetObjectRects moves it.
      m_window = CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, pos.right - pos.left,
                                 pos.bottom - pos.top, parent, nullptr, ThisModule(), nullptr);
      SetWindowLongPtrW(m_window, GWLP_USERDATA, static_cast<LONG_PTR>(m_config.fillColor));
    }
    return S_OK;
  }

  // Safe to call more than once. m_inPlaceSite is cleared before OnInPlaceDeactivate, so if the
  // site calls back into InPlaceDeactivate, nothing is done twice.
  void Deactivate() {
    if (m_window != nullptr) {
      DestroyWindow(m_window);
      m_window = nullptr;
    }
    if (IOleInPlaceSiteWindowless* site = m_inPlaceSite) {
      m_inPlaceSite = nullptr;
      site->OnInPlaceDeactivate();
      site->Release();
    }
  }


  // Starts at 1 for the creator. Factory::CreateInstance gives that reference up after its
  // QueryInterface, so the caller ends up with the only reference.
  ULONG m_refs = 1;
  ActiveXProbeConfig m_config;
  IOleClientSite* m_site = nullptr;
  IOleInPlaceSiteWindowless* m_inPlaceSite = nullptr;
  HWND m_window = nullptr;
  BrowserPart m_browser;
  PlayerPart m_player;
  FlashPart m_flash;
  EventPoint m_events;
};

// All three IUnknown methods forward to the owning probe, so a reference taken through a tear-off
// keeps the whole probe alive.
template <class Interface>
STDMETHODIMP TearOff<Interface>::QueryInterface(REFIID riid, void** ppv) {
  return m_outer->QueryInterface(riid, ppv);
}
template <class Interface>
STDMETHODIMP_(ULONG) TearOff<Interface>::AddRef() {
  return m_outer->AddRef();
}
template <class Interface>
STDMETHODIMP_(ULONG) TearOff<Interface>::Release() {
  return m_outer->Release();
}

// One static instance lives for as long as the module. AddRef and Release return fixed numbers and
// count nothing.
class Factory : public IClassFactory {
 public:
  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
    if (riid != IID_IUnknown && riid != IID_IClassFactory) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    *ppv = this;
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return 2; }
  STDMETHOD_(ULONG, Release)() override { return 1; }
  STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** ppv) override {
    *ppv = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    Probe* probe = new Probe;
    // Example: refs is 1 after new, 2 after a successful QueryInterface, and 1 after the Release
    // below, owned by the caller. If QueryInterface fails, the Release brings refs to 0, the probe
    // is destroyed and the error is returned.
    const HRESULT hr = probe->QueryInterface(riid, ppv);
    Tell(L"CreateInstance %s", riid == IID_IOleObject ? L"IOleObject" : riid == IID_IOleControl ? L"IOleControl" : L"other");
    probe->Release();
    return hr;
  }
  STDMETHOD(LockServer)(WINBOOL) override { return S_OK; }
};

Factory g_factory;

}  // namespace

// The CLSID is ignored; the same factory is returned for any class.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID, REFIID riid, LPVOID* ppv) {
  return g_factory.QueryInterface(riid, ppv);
}

extern "C" __declspec(dllexport) void __cdecl ActiveXProbeConfigure(const ActiveXProbeConfig* config) {
  // A null config resets to a default-constructed ActiveXProbeConfig; probes that already exist
  // keep their own copy.
  g_config = config != nullptr ? *config : ActiveXProbeConfig();
}

extern "C" __declspec(dllexport) void __cdecl ActiveXProbeSetObserver(ActiveXProbeObserver observer) {
  g_observer = observer;
}

// Fails when no sink is advised. A null params is replaced with an empty DISPPARAMS, so the sink
// always gets a valid structure.
extern "C" __declspec(dllexport) HRESULT __cdecl ActiveXProbeFireEvent(DISPID id, DISPPARAMS* params, VARIANT* result) {
  if (g_eventSink == nullptr) return E_FAIL;
  DISPPARAMS none = {};
  return g_eventSink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params != nullptr ? params : &none,
                             result, nullptr, nullptr);
}

// E_PENDING means no activation with keepFrame has kept a frame yet. With release set, the
// module's reference is dropped, and the next call returns E_PENDING until another activation
// keeps a frame.
extern "C" __declspec(dllexport) HRESULT __cdecl ActiveXProbeAskKeptFrame(HWND* window, BOOL release) {
  if (g_keptFrame == nullptr) return E_PENDING;
  const HRESULT hr = g_keptFrame->GetWindow(window);
  if (release) {
    g_keptFrame->Release();
    g_keptFrame = nullptr;
  }
  return hr;
}
