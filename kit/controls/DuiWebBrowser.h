// "webbrowser": the ActiveX host preset to the web browser object. It navigates, answers
// the browser's document-host questions through its site, and takes the browser's events
// through a sink on the same site (CWebBrowserCtrl). A "duimsg" naming "invoke" forwards
// every event to the handler with its DISPID as the event code.
#pragma once

#include <windows.h>

#include <exdisp.h>

#include "kit/controls/ActiveXSite.h"
#include "kit/controls/DuiActiveX.h"

class CDuiWebBrowserCtrl : public CDuiActiveX {
 protected:
  BOOL m_invoke = FALSE;  // once set, stays set for the control's life

 public:
  CDuiWebBrowserCtrl(HWND host, CDuiObject* parent) : CDuiActiveX(host, parent) {}

  static LPCWSTR GetFactoryTag() { return L"webbrowser"; }

  // Attributes
  BOOL IsInvoke() const { return m_invoke; }

  // Operations. Each asks the object for its browser interface; without one the result
  // is -1 (an empty text, a FALSE flag).
  // The browser with one reference for the caller, or NULL.
  IWebBrowser2* QueryBrowser();
  CString QueryLocationUrl();
  HRESULT GoBack();
  HRESULT GoForward();
  HRESULT Reload();
  HRESULT StopLoading();
  HRESULT QueryBusy(bool& busy);

  // Overridables
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return CDuiActiveX::GetFactoryTag(); }
  BOOL EnableEventReport(CString name) override;
  void OnBeforeCreate() override;
  CActiveXCtrl* CreateClientSite() override;
  void OnObjectActivated() override;
  // Navigate's HRESULT.
  int OpenUrl(CString url) override;

 private:
  template <class Call>
  HRESULT WithBrowser(Call call);
};

// The web browser's site: the plain site plus the DWebBrowserEvents2 sink, with one
// reference count for all of its interfaces.
class CWebBrowserCtrl : public CActiveXCtrl, public DWebBrowserEvents2 {
  // The same control as the site's owner, kept as the type the events are reported from.
  WeakRef<CDuiWebBrowserCtrl> m_browserOwner;

 public:
  explicit CWebBrowserCtrl(CDuiWebBrowserCtrl* owner) : m_browserOwner(owner) {}

  // The owner while it keeps this site (GetOwner), else NULL.
  CDuiWebBrowserCtrl* GetBrowserOwner() const;

  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override { return CActiveXCtrl::AddRef(); }
  STDMETHOD_(ULONG, Release)() override { return CActiveXCtrl::Release(); }

  STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
  STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  // UI thread. With "invoke" on, every event goes to the owner's parent as a control event
  // and its answer is returned; otherwise the known events are let through (a file
  // download is not cancelled) and the others answer E_NOTIMPL.
  STDMETHOD(Invoke)(DISPID dispIdMember, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                    EXCEPINFO* excepInfo, UINT* argErr) override;

 protected:
  ~CWebBrowserCtrl() override = default;
};
