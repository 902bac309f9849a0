/*
 * Hosts the web browser ActiveX object, drives its navigation and relays its events.
 * OnBeforeCreate fills m_clsid and CreateClientSite supplies a CWebBrowserCtrl site; once the
 * object is active, OnObjectActivated asks that site for its DWebBrowserEvents2 sink and advises
 * it on the browser, keeping the connection point and cookie. Each operation goes through
 * WithBrowser, which fetches IWebBrowser2 anew for that call and answers -1 without it. The site's
 * Invoke reports every event to the owner's parent once "invoke" is enabled, and otherwise lets a
 * fixed set of events pass.
 */
#include "kit/controls/DuiWebBrowser.h"

#include <exdispid.h>

#include <exception>

#include "kit/SafeLog.h"
#include "platform/ComPtr.h"

using platform::ComPtr;

namespace {

const wchar_t kWebBrowserClsid[] = L"{8856F961-340A-11D0-A96B-00C04FD705A2}";

// The events the browser may send that need nothing from the host.
const DISPID kQuietEvents[] = {
    DISPID_STATUSTEXTCHANGE, DISPID_DOWNLOADCOMPLETE, DISPID_COMMANDSTATECHANGE, DISPID_DOWNLOADBEGIN,
    DISPID_PROGRESSCHANGE,   DISPID_PROPERTYCHANGE,   DISPID_TITLECHANGE,        DISPID_BEFORENAVIGATE2,
    DISPID_NEWWINDOW2,       DISPID_NAVIGATECOMPLETE2, DISPID_ONQUIT,            DISPID_DOCUMENTCOMPLETE,
    DISPID_NEWWINDOW3,
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Control

BOOL CDuiWebBrowserCtrl::EnableEventReport(CString name) {
  // Names the base knows are tried first; only "invoke" is added here, and it switches Invoke to
  // forwarding every browser event.
  if (CDuiActiveX::EnableEventReport(name)) return TRUE;
  if (name != L"invoke") return FALSE;
  m_invoke = TRUE;
  return TRUE;
}

void CDuiWebBrowserCtrl::OnBeforeCreate() { CLSIDFromString(kWebBrowserClsid, &m_clsid); }

// With nothrow, a failed allocation yields NULL instead of throwing.
CActiveXCtrl* CDuiWebBrowserCtrl::CreateClientSite() { return new (std::nothrow) CWebBrowserCtrl(this); }

void CDuiWebBrowserCtrl::OnObjectActivated() {
  ComPtr<IWebBrowser2> browser;
  // Without the browser interface or a site, no sink is advised and no connection point is kept.
  if (FAILED(GetControl(IID_IWebBrowser2, browser.PutVoid())) || !browser || m_site == nullptr) return;
  ComPtr<IUnknown> sink;
  // The site answers for its own sink: the call reaches the web browser site's QueryInterface.
  m_site->QueryInterface(DIID_DWebBrowserEvents2, sink.PutVoid());
  ComPtr<IConnectionPoint> point;
  platform::AdviseSink(browser.Get(), DIID_DWebBrowserEvents2, sink.Get(), point, m_adviseCookie);
  // Detach hands the reference AdviseSink filled in over to m_connectionPoint, so it outlives the
  // local holder.
  m_connectionPoint = point.Detach();
}

template <class Call>
HRESULT CDuiWebBrowserCtrl::WithBrowser(Call call) {
  ComPtr<IWebBrowser2> browser;
  // A failed call returns -1 as the HRESULT, which FAILED also reads as failure.
  if (FAILED(GetControl(IID_IWebBrowser2, browser.PutVoid())) || !browser) return -1;
  return call(browser.Get());
}

int CDuiWebBrowserCtrl::OpenUrl(CString url) {
  return WithBrowser([&](IWebBrowser2* browser) {
    // The BSTR copies the URL by length, so embedded nulls survive; it is freed once Navigate
    // returns, whatever the result.
    BSTR text = SysAllocStringLen(url, static_cast<UINT>(url.GetLength()));
    const HRESULT hr = browser->Navigate(text, nullptr, nullptr, nullptr, nullptr);
    SysFreeString(text);
    return hr;
  });
}

IWebBrowser2* CDuiWebBrowserCtrl::QueryBrowser() {
  IWebBrowser2* browser = nullptr;
  // On success the pointer carries GetControl's reference, which the caller must Release.
  if (FAILED(GetControl(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)))) return nullptr;
  return browser;
}

CString CDuiWebBrowserCtrl::QueryLocationUrl() {
  CString url;
  // The HRESULT is dropped; any failure simply leaves url empty.
  WithBrowser([&](IWebBrowser2* browser) {
    platform::BstrHolder location;
    const HRESULT hr = browser->get_LocationURL(location.Put());
    if (SUCCEEDED(hr)) url = location.Text();
    return hr;
  });
  return url;
}

HRESULT CDuiWebBrowserCtrl::GoBack() {
  return WithBrowser([](IWebBrowser2* browser) { return browser->GoBack(); });
}

HRESULT CDuiWebBrowserCtrl::GoForward() {
  return WithBrowser([](IWebBrowser2* browser) { return browser->GoForward(); });
}

HRESULT CDuiWebBrowserCtrl::Reload() {
  return WithBrowser([](IWebBrowser2* browser) { return browser->Refresh(); });
}

HRESULT CDuiWebBrowserCtrl::StopLoading() {
  return WithBrowser([](IWebBrowser2* browser) { return browser->Stop(); });
}

HRESULT CDuiWebBrowserCtrl::QueryBusy(bool& busy) {
  // Cleared first so a control without a browser reports not busy; if get_Busy writes nothing,
  // answer stays VARIANT_FALSE.
  busy = false;
  return WithBrowser([&](IWebBrowser2* browser) {
    VARIANT_BOOL answer = VARIANT_FALSE;
    const HRESULT hr = browser->get_Busy(&answer);
    busy = answer == VARIANT_TRUE;
    return hr;
  });
}

// ---------------------------------------------------------------------------------------
// Site and event sink

CDuiWebBrowserCtrl* CWebBrowserCtrl::GetBrowserOwner() const {
  // m_browserOwner is used only while the site still has an owner, so a late event reaches no
  // control.
  return GetOwner() != nullptr ? m_browserOwner.Get() : nullptr;
}

STDMETHODIMP CWebBrowserCtrl::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = FindSiteInterface(riid);
  // Interfaces the base site knows come first; the event interface and IDispatch both map to the
  // DWebBrowserEvents2 base, so the browser's dispatch calls land on Invoke.
  if (*ppv == nullptr && (riid == DIID_DWebBrowserEvents2 || riid == IID_IDispatch)) {
    *ppv = static_cast<DWebBrowserEvents2*>(this);
  }
  if (*ppv == nullptr) return E_NOINTERFACE;
  // One AddRef whichever interface was handed out, since all of them share the base's count.
  AddRef();
  return S_OK;
}

STDMETHODIMP CWebBrowserCtrl::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) {
  CDuiWebBrowserCtrl* owner = GetBrowserOwner();
  if (owner != nullptr && owner->IsInvoke()) {
    // Forwarding is on but there is nowhere to send the event, so it is absorbed rather than
    // falling through to the defaults.
    if (owner->GetParent() == nullptr) return S_OK;
    // The browser calls in here from its own code, outside any of the kit's ways in: the
    // report holds the dialog, so a handler may delete it, release the kit or remove the
    // control. Nothing a handler throws may reach the browser.
    try {
      // The argument and result pointers travel as WPARAM and LPARAM, so the handler can read
      // arguments and fill the result; its return becomes the HRESULT.
      return static_cast<HRESULT>(owner->ReportToParent(static_cast<UINT>(dispIdMember),
                                                        reinterpret_cast<WPARAM>(params),
                                                        reinterpret_cast<LPARAM>(result)));
    } catch (const std::exception& e) {
      kitlog::LogCaughtSafely(e.what(), L"web browser event %d", static_cast<int>(dispIdMember));
    } catch (...) {
      kitlog::LogCaughtSafely(nullptr, L"web browser event %d", static_cast<int>(dispIdMember));
    }
    // Reached only after a caught exception.
    return E_FAIL;
  }
  if (dispIdMember == DISPID_FILEDOWNLOAD) {
    // The download goes on. The flag is written only where the browser gave one by
    // reference; anything else in its place is left alone.
    if (params != nullptr && params->cArgs >= 1 && params->rgvarg != nullptr &&
        params->rgvarg[0].vt == (VT_BYREF | VT_BOOL) && params->rgvarg[0].pboolVal != nullptr) {
      *params->rgvarg[0].pboolVal = VARIANT_FALSE;
    }
    return S_OK;
  }
  // A listed event answers S_OK; anything else falls to E_NOTIMPL.
  for (DISPID quiet : kQuietEvents) {
    if (quiet == dispIdMember) return S_OK;
  }
  return E_NOTIMPL;
}
