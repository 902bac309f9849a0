// The container side of ActiveX hosting: the client site each hosted object gets
// (CActiveXCtrl), the one-object enumerator its container interface hands out
// (CActiveXEnum), the in-place frame given during activation (CActiveXFrameWnd, a part of
// the site) and the child window the object is activated in (CActiveXWnd, class
// "ActiveXWnd").
//
// All on the UI thread: the objects live in the kit's single-threaded apartment and call
// the site back there. Reference counts are plain counters.
#pragma once

#include <windows.h>

#include <mshtmhst.h>
#include <ocidl.h>
#include <oleidl.h>

#include "kit/DuiObject.h"
#include "platform/WindowWnd.h"

class CDuiActiveX;
class CActiveXWnd;

class CActiveXCtrl;

// The in-place frame an object is given during activation: the dialog's window, no tool
// space, and the active object kept. It is a part of its site, with the site's count: an
// object that keeps the frame keeps the site, and one that releases the site in place of
// the frame (this platform's media player does) leaves the count right, where a frame of
// its own would never be freed. It answers only for itself, so the site's identity and
// interfaces stay as they are.
class CActiveXFrameWnd final : public IOleInPlaceFrame {
 public:
  explicit CActiveXFrameWnd(CActiveXCtrl& site) : m_site(site) {}
  ~CActiveXFrameWnd() { DropActiveObject(); }
  CActiveXFrameWnd(const CActiveXFrameWnd&) = delete;
  CActiveXFrameWnd& operator=(const CActiveXFrameWnd&) = delete;

  IOleInPlaceActiveObject* GetActiveObject() const { return m_activeObject; }
  void DropActiveObject();

  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  // The dialog's window while the site has its control; E_FAIL once the control let go.
  STDMETHOD(GetWindow)(HWND* phwnd) override;
  STDMETHOD(ContextSensitiveHelp)(WINBOOL) override { return S_OK; }
  STDMETHOD(GetBorder)(LPRECT) override { return S_OK; }
  STDMETHOD(RequestBorderSpace)(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHOD(SetBorderSpace)(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHOD(SetActiveObject)(IOleInPlaceActiveObject* object, LPCOLESTR) override;
  STDMETHOD(InsertMenus)(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
  STDMETHOD(SetMenu)(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHOD(RemoveMenus)(HMENU) override { return S_OK; }
  STDMETHOD(SetStatusText)(LPCOLESTR) override { return S_OK; }
  STDMETHOD(EnableModeless)(WINBOOL) override { return S_OK; }
  STDMETHOD(TranslateAccelerator)(LPMSG, WORD) override { return S_FALSE; }

 private:
  CActiveXCtrl& m_site;
  IOleInPlaceActiveObject* m_activeObject = nullptr;
};

class CActiveXCtrl : public IOleClientSite,
                     public IOleInPlaceSiteWindowless,
                     public IOleControlSite,
                     public IObjectWithSite,
                     public IOleContainer,
                     public IDocHostUIHandler {
 protected:
  ULONG m_refCount = 1;  // shared by every interface
  bool m_ownerReleased = false;  // the site outlives its control's own reference
  // The control served. It reads NULL once the control goes, and GetOwner answers NULL
  // too once the control let go of this site (it released its object): an object that
  // keeps the site longer reaches no control through it.
  WeakRef<CDuiActiveX> m_owner;
  CActiveXWnd* m_hostWindow = nullptr;  // owned
  IUnknown* m_outerSite = nullptr;      // IObjectWithSite::SetSite's, one reference
  CActiveXFrameWnd m_frame{*this};     // given out with the site's count
  IViewObject* m_viewObject = nullptr;  // one reference; set by the control at creation
  IOleInPlaceObject* m_inPlaceObject = nullptr;  // the windowless form when windowless
  BYTE m_containerLocked = 0;
  BYTE m_focused = 0;
  BYTE m_captured = 0;
  BYTE m_uiActive = 0;
  BYTE m_inPlaceActive = 0;
  BYTE m_windowless = 0;

 public:
  CActiveXCtrl() = default;
  CActiveXCtrl(const CActiveXCtrl&) = delete;
  CActiveXCtrl& operator=(const CActiveXCtrl&) = delete;

  // Attributes
  CDuiActiveX* GetOwner() const;
  void SetOwner(CDuiActiveX* owner) { m_owner = owner; }
  // The control's last word on its site, once it no longer keeps it: lets go of
  // everything the site holds of the object (an object that keeps the frame keeps the
  // site, which must not keep the object in turn) and drops the control's reference. An
  // object that releases the site more often than it took it cannot free the site under
  // the control: the site goes only once the control has let go too.
  void ReleaseFromOwner();
  IViewObject* GetViewObject() const { return m_viewObject; }
  // Takes over one reference.
  void SetViewObject(IViewObject* view);
  IOleInPlaceObject* GetInPlaceObject() const { return m_inPlaceObject; }
  HWND GetHostWindowHandle() const;
  bool IsFocused() const { return m_focused != 0; }
  bool IsCaptured() const { return m_captured != 0; }
  bool IsUIActive() const { return m_uiActive != 0; }
  bool IsInPlaceActive() const { return m_inPlaceActive != 0; }
  bool IsWindowless() const { return m_windowless != 0; }
  bool IsContainerLocked() const { return m_containerLocked != 0; }
  void SetFocusedFlag(bool focused) { m_focused = focused ? 1 : 0; }

  // Operations
  // Makes the child window the object is activated in, unless it exists; the owner's
  // window field takes its handle.
  HRESULT MakeHostWindow();

  // IUnknown
  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;

  // IOleClientSite
  STDMETHOD(SaveObject)() override { return E_NOTIMPL; }
  STDMETHOD(GetMoniker)(DWORD assign, DWORD which, IMoniker** ppmk) override;
  STDMETHOD(GetContainer)(IOleContainer** ppContainer) override;
  STDMETHOD(ShowObject)() override;
  STDMETHOD(OnShowWindow)(WINBOOL) override { return E_NOTIMPL; }
  STDMETHOD(RequestNewObjectLayout)() override { return E_NOTIMPL; }

  // IOleWindow
  STDMETHOD(GetWindow)(HWND* phwnd) override;
  STDMETHOD(ContextSensitiveHelp)(WINBOOL) override { return S_OK; }

  // IOleInPlaceSite
  STDMETHOD(CanInPlaceActivate)() override { return S_OK; }
  STDMETHOD(OnInPlaceActivate)() override { return OnInPlaceActivateEx(nullptr, 0); }
  STDMETHOD(OnUIActivate)() override;
  STDMETHOD(GetWindowContext)(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT posRect,
                              LPRECT clipRect, LPOLEINPLACEFRAMEINFO frameInfo) override;
  STDMETHOD(Scroll)(SIZE) override { return E_NOTIMPL; }
  STDMETHOD(OnUIDeactivate)(WINBOOL) override;
  STDMETHOD(OnInPlaceDeactivate)() override { return OnInPlaceDeactivateEx(TRUE); }
  STDMETHOD(DiscardUndoState)() override { return E_NOTIMPL; }
  STDMETHOD(DeactivateAndUndo)() override { return E_NOTIMPL; }
  STDMETHOD(OnPosRectChange)(LPCRECT) override { return E_NOTIMPL; }

  // IOleInPlaceSiteEx
  STDMETHOD(OnInPlaceActivateEx)(WINBOOL* pfNoRedraw, DWORD flags) override;
  STDMETHOD(OnInPlaceDeactivateEx)(WINBOOL fNoRedraw) override;
  STDMETHOD(RequestUIActivate)() override { return S_OK; }

  // IOleInPlaceSiteWindowless
  STDMETHOD(CanWindowlessActivate)() override { return S_OK; }
  STDMETHOD(GetCapture)() override;
  STDMETHOD(SetCapture)(WINBOOL fCapture) override;
  STDMETHOD(GetFocus)() override;
  STDMETHOD(SetFocus)(WINBOOL fFocus) override;
  STDMETHOD(GetDC)(LPCRECT rect, DWORD flags, HDC* phdc) override;
  STDMETHOD(ReleaseDC)(HDC hdc) override;
  STDMETHOD(InvalidateRect)(LPCRECT rect, WINBOOL erase) override;
  STDMETHOD(InvalidateRgn)(HRGN region, WINBOOL erase) override;
  STDMETHOD(ScrollRect)(INT, INT, LPCRECT, LPCRECT) override;
  STDMETHOD(AdjustRect)(LPRECT) override;
  STDMETHOD(OnDefWindowMessage)(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // IOleControlSite
  STDMETHOD(OnControlInfoChanged)() override;
  STDMETHOD(LockInPlaceActive)(WINBOOL) override;
  STDMETHOD(GetExtendedControl)(IDispatch** ppDisp) override;
  STDMETHOD(TransformCoords)(POINTL*, POINTF*, DWORD) override;
  STDMETHOD(TranslateAccelerator)(MSG*, DWORD) override;
  STDMETHOD(OnFocus)(WINBOOL fGotFocus) override;
  STDMETHOD(ShowPropertyFrame)() override;

  // IObjectWithSite
  STDMETHOD(SetSite)(IUnknown* site) override;
  STDMETHOD(GetSite)(REFIID riid, void** ppv) override;

  // IParseDisplayName, IOleContainer
  STDMETHOD(ParseDisplayName)(IBindCtx*, LPOLESTR, ULONG*, IMoniker**) override { return E_NOTIMPL; }
  STDMETHOD(EnumObjects)(DWORD flags, IEnumUnknown** ppenum) override;
  STDMETHOD(LockContainer)(WINBOOL fLock) override;

  // IDocHostUIHandler
  STDMETHOD(ShowContextMenu)(DWORD, POINT*, IUnknown*, IDispatch*) override;
  STDMETHOD(GetHostInfo)(DOCHOSTUIINFO* info) override;
  STDMETHOD(ShowUI)(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                    IOleInPlaceUIWindow*) override {
    return S_OK;
  }
  STDMETHOD(HideUI)() override { return S_OK; }
  STDMETHOD(UpdateUI)() override { return S_OK; }
  STDMETHOD(EnableModeless)(WINBOOL) override { return E_NOTIMPL; }
  STDMETHOD(OnDocWindowActivate)(WINBOOL) override { return E_NOTIMPL; }
  STDMETHOD(OnFrameWindowActivate)(WINBOOL) override { return E_NOTIMPL; }
  STDMETHOD(ResizeBorder)(LPCRECT, IOleInPlaceUIWindow*, WINBOOL) override { return E_NOTIMPL; }
  STDMETHOD(TranslateAccelerator)(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
  STDMETHOD(GetOptionKeyPath)(LPOLESTR*, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetDropTarget)(IDropTarget*, IDropTarget**) override { return E_NOTIMPL; }
  STDMETHOD(GetExternal)(IDispatch**) override { return E_NOTIMPL; }
  STDMETHOD(TranslateUrl)(DWORD, LPWSTR, LPWSTR*) override { return E_NOTIMPL; }
  STDMETHOD(FilterDataObject)(IDataObject*, IDataObject**) override { return E_NOTIMPL; }

 protected:
  // Destroys the host window and drops every reference held.
  virtual ~CActiveXCtrl();
  // The site's own interfaces; NULL for any other IID.
  void* FindSiteInterface(REFIID riid);
  // The checks most calls start with: E_UNEXPECTED without an owner; with `inTree`,
  // S_FALSE while the owner is hidden in the control tree; S_OK otherwise.
  HRESULT CheckOwner(bool inTree) const;
  HWND OwnerWindow() const;
  void DestroyHostWindow();
  // Destroys the host window and drops the references to the object and its parts.
  void LetGoOfObject();

 private:
  // Unlocks the object locked running at activation; nothing when none is locked.
  void UnlockRunning();

  // One all-zero entry, made at the first GetWindowContext and freed with the site.
  HACCEL m_accelerators = nullptr;
  // The object locked running at in-place activation. The lock holds the object, so it
  // is undone at deactivation, or with the site, or the object would never be freed.
  IOleObject* m_lockedRunning = nullptr;
};

// IEnumUnknown over the one hosted object.
class CActiveXEnum final : public IEnumUnknown {
 public:
  // Takes a reference to `object`.
  explicit CActiveXEnum(IUnknown* object);
  CActiveXEnum(const CActiveXEnum&) = delete;
  CActiveXEnum& operator=(const CActiveXEnum&) = delete;

  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override { return ++m_refCount; }
  STDMETHOD_(ULONG, Release)() override;
  // Gives the object once after construction or Reset, whatever the count.
  STDMETHOD(Next)(ULONG count, IUnknown** items, ULONG* fetched) override;
  STDMETHOD(Skip)(ULONG count) override;
  STDMETHOD(Reset)() override;
  STDMETHOD(Clone)(IEnumUnknown**) override { return E_NOTIMPL; }

 private:
  ~CActiveXEnum();

  ULONG m_position = 0;
  ULONG m_refCount = 1;
  IUnknown* m_object;
};

// The child window a hosted object is activated in.
class CActiveXWnd : public CWindowWnd {
 public:
  explicit CActiveXWnd(CActiveXCtrl* site) : m_site(site) {}

  // The site's end of the window: forgets the site, destroys the window and deletes this
  // object, or, when a message of this window is being handled further up the stack (the
  // object deactivated itself from a verb run by that message), leaves the deletion to
  // the message loop's turn after that message returned (CWndHold).
  void DestroyAndDelete();

  LPCWSTR ClassNameToRegister() const override { return L"ActiveXWnd"; }
  void OnWindowDestroyed(HWND) override {}
  LRESULT OnMouseActivateMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnSetFocusMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnKillFocusMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnEraseBackgroundMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnPaintMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

  // IOleObject::DoVerb on the owner's object with the site and the owner's bounds.
  void RunObjectVerb(LONG verb);

 private:
  ~CActiveXWnd() override = default;  // only through DestroyAndDelete

  CActiveXCtrl* m_site;  // not owned; the site destroys this window before it goes
};
