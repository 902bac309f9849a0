// "activex": hosts an ActiveX object in the control tree. The object is made from a CLSID
// or ProgID ("clsid"), through COM or through the class factory of a module in the program
// folder ("modulename"), given a client site (CActiveXCtrl), activated in place, kept at
// the control's bounds, shown and hidden with the containing panel, and drawn here when it
// runs windowless. The web browser, Flash and media player controls preset the class and
// add what their object needs.
//
// UI thread only; the objects live in the kit's single-threaded apartment.
#pragma once

#include <windows.h>

#include <cguid.h>
#include <ocidl.h>
#include <oleidl.h>

#include "kit/ControlBase.h"
#include "kit/ControlFactoryRecord.h"
#include "kit/NativeChildPlacement.h"

class CActiveXCtrl;

class CDuiActiveX : public CControlBase {
 protected:
  CLSID m_clsid = GUID_NULL;
  CString m_moduleName;
  CString m_url;
  BYTE m_created = 0;  // a creation was started for the current CLSID
  BYTE m_delayCreate = 0;
  BYTE m_showContextMenu = 1;
  BYTE m_showScroll = 1;
  IOleObject* m_object = nullptr;  // one reference
  IConnectionPoint* m_connectionPoint = nullptr;  // one reference; the web browser's events
  DWORD m_adviseCookie = 0;
  CActiveXCtrl* m_site = nullptr;  // one reference
  // The object puts its own interface away while hidden (the media player): its window is
  // still placed but left shown.
  bool m_hidesItself = false;
  kit::NativeChildPlace m_lastPlace;  // where the host window was put last

 public:
  CDuiActiveX(HWND host, CDuiObject* parent) : CControlBase(host, parent) {}
  ~CDuiActiveX() override;

  static LPCWSTR GetFactoryTag() { return L"activex"; }

  // Attributes
  bool IsDelayCreate() const { return m_delayCreate != 0; }
  // Turning the delay off while nothing was created for a known class creates it.
  void SetDelayCreate(bool delay);
  CLSID GetClsid() const { return m_clsid; }
  const CString& GetModuleName() const { return m_moduleName; }
  void SetModuleName(LPCWSTR name) { m_moduleName = name != nullptr ? name : L""; }
  const CString& GetUrl() const { return m_url; }
  bool IsShowContextMenu() const { return m_showContextMenu != 0; }
  bool IsShowScroll() const { return m_showScroll != 0; }
  bool IsCreated() const { return m_created != 0; }
  bool HasObject() const { return m_object != nullptr; }
  // The object held, without a new reference; NULL while there is none.
  IOleObject* GetObjectInterface() const { return m_object; }
  CActiveXCtrl* GetSite() const { return m_site; }
  RECTL GetBoundsL() const { return RECTL{m_bounds.left, m_bounds.top, m_bounds.right, m_bounds.bottom}; }

  // Operations
  // The first 99 characters as a braced CLSID (text starting with "{") or a ProgID, then
  // CreateControl.
  bool CreateControlFromText(LPCWSTR text);
  // FALSE for GUID_NULL. Otherwise stores the class and, unless creation is delayed,
  // creates the object; TRUE whatever the creation gives.
  bool CreateControl(REFCLSID clsid);
  bool CreateObject();
  void ReleaseObject();
  // The object's interface riid: E_POINTER for NULL ppv, E_PENDING while there is no
  // object.
  HRESULT GetControl(REFIID riid, void** ppv);
  // Passes one window message to an object running windowless (mouse messages only where
  // the object reports a hit, key messages only while the control has the dialog's focus).
  LRESULT HandleWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
  // "skin:" names become their image file, a relative file name gets the program folder
  // in front; absolute paths, URLs and texts without a dot stay as they are.
  CString ResolveMediaPath(CString text) const;

  // Overridables
  // The class's own tag, and for the variants "activex" too; exact.
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  void ApplyBounds(CRect rc) override;
  void SetVisibleFlag(BOOL show) override;
  void ShowOwnedWindow(BOOL show) override;
  // The host window follows the panels around the control as they scroll.
  BOOL HandleTimerTick() override;
  // Puts the window of a windowed object where the control is shown now, through
  // scrolling panels, and shows it only while the control and every container above it
  // are shown and some of it is in view. A windowless object's window is never moved.
  void PlaceHostWindow();
  // The host window was moved behind the control's back: the next placement moves it
  // whatever was done before.
  void ForgetHostPlace() { m_lastPlace = {}; }

  // The variants' hooks, in the order creation reaches them.
  virtual void OnBeforeCreate() {}
  virtual void OnObjectCreated(IUnknown* object) { (void)object; }
  virtual CActiveXCtrl* CreateClientSite();
  virtual void OnObjectActivated() {}
  virtual int OpenUrl(CString url) {
    (void)url;
    return 1;
  }

 protected:
  // The object from the module's class factory; NULL when any step fails.
  IUnknown* CreateFromModule();

 private:
  static const kit::AttributeRow<CDuiActiveX> kAttributes[];

  HRESULT ApplyClsid(const CString& value, BOOL loading);
  HRESULT ApplyModuleName(const CString& value, BOOL loading);
  HRESULT ApplyUrl(const CString& value, BOOL loading);
  HRESULT ApplyDelayCreate(const CString& value, BOOL loading);
};
