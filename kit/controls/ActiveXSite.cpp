/*
 * Hosts an ActiveX object inside a CDuiActiveX control. CActiveXCtrl is the object's site: it
 * answers the OLE client, in-place, windowless, control, container, object-with-site and
 * document-host interfaces, and it reaches its control only through GetOwner. CActiveXFrameWnd is
 * the in-place frame and has no reference count of its own. CActiveXWnd is a hidden child window
 * that the site creates on demand; it turns focus and mouse activation into verbs on the object.
 * The site is deleted only when both the owner (ReleaseFromOwner) and every COM reference have let
 * go. CActiveXEnum lists the single hosted object.
 */
#include "kit/controls/ActiveXSite.h"

#include "kit/controls/DuiActiveX.h"
#include "platform/ComPtr.h"

using platform::ComPtr;

namespace {

// Keeps the rectangle's size and moves it to (0, 0), because a windowed object's rectangles are
// relative to its own child window. For example, bounds (10, 20, 110, 70) become (0, 0, 100, 50).
CRect AtOrigin(const CRect& rc) { return CRect(0, 0, rc.Width(), rc.Height()); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Site: identity and lifetime

CActiveXCtrl::~CActiveXCtrl() {
  // LetGoOfObject runs first, so the host window, the running lock and the object's interfaces are
  // released before the outer site. The accelerator table exists only if GetWindowContext created
  // it.
  LetGoOfObject();
  if (m_outerSite != nullptr) m_outerSite->Release();
  if (m_accelerators != nullptr) ::DestroyAcceleratorTable(m_accelerators);
}

void CActiveXCtrl::LetGoOfObject() {
  // The host window goes first, while GetOwner can still clear the owner's window field. After
  // that come the running lock, the view, the in-place object and the frame's active object.
  DestroyHostWindow();
  UnlockRunning();
  SetViewObject(nullptr);
  // Each pointer is cleared before its Release, so a call that re-enters during the Release finds
  // nothing to release twice.
  if (IOleInPlaceObject* inPlace = m_inPlaceObject) {
    m_inPlaceObject = nullptr;
    inPlace->Release();
  }
  m_frame.DropActiveObject();
}

// All five IIDs in the first test resolve to the same pointer because IOleInPlaceSiteWindowless
// derives from each of the other four. That keeps IUnknown's identity stable no matter which
// interface a query starts from.
void* CActiveXCtrl::FindSiteInterface(REFIID riid) {
  if (riid == IID_IUnknown || riid == IID_IOleInPlaceSiteWindowless || riid == IID_IOleInPlaceSiteEx ||
      riid == IID_IOleInPlaceSite || riid == IID_IOleWindow) {
    return static_cast<IOleInPlaceSiteWindowless*>(this);
  }
  if (riid == IID_IOleClientSite) return static_cast<IOleClientSite*>(this);
  if (riid == IID_IOleControlSite) return static_cast<IOleControlSite*>(this);
  if (riid == IID_IOleContainer) return static_cast<IOleContainer*>(this);
  if (riid == IID_IObjectWithSite) return static_cast<IObjectWithSite*>(this);
  if (riid == IID_IDocHostUIHandler) return static_cast<IDocHostUIHandler*>(this);
  return nullptr;
}

// On failure *ppv is null. On success the site's single count goes up, whichever interface was
// asked for.
STDMETHODIMP CActiveXCtrl::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = FindSiteInterface(riid);
  if (*ppv == nullptr) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXCtrl::AddRef() { return ++m_refCount; }

STDMETHODIMP_(ULONG) CActiveXCtrl::Release() {
  if (m_refCount == 0) return 0;  // released more often than taken: keep the count at zero
  const ULONG left = --m_refCount;
  // Reaching zero deletes the object only after ReleaseFromOwner. Until then the site outlives
  // every COM Release, because the owner still holds it.
  if (left == 0 && m_ownerReleased) delete this;
  return left;
}

void CActiveXCtrl::ReleaseFromOwner() {
  LetGoOfObject();
  m_ownerReleased = true;
  // Drops the owner's own reference. With a count of 3 the count becomes 2, and the last COM
  // Release deletes the site. With a count already at 0 the site is deleted at once.
  if (m_refCount == 0 || --m_refCount == 0) delete this;
}

void CActiveXCtrl::SetViewObject(IViewObject* view) {
  IViewObject* previous = m_viewObject;
  // Takes over the reference that view carries without adding one, and releases the previous view
  // only after the swap.
  m_viewObject = view;
  if (previous != nullptr) previous->Release();
}

HWND CActiveXCtrl::GetHostWindowHandle() const { return m_hostWindow != nullptr ? m_hostWindow->GetHandle() : nullptr; }

CDuiActiveX* CActiveXCtrl::GetOwner() const {
  CDuiActiveX* owner = m_owner.Get();
  // An owner that now names a different site counts as no owner, so calls from an object left
  // behind by that owner find nothing to act on.
  return owner != nullptr && owner->GetSite() == this ? owner : nullptr;
}

// Returns E_UNEXPECTED without an owner, and S_FALSE when inTree is asked and the owner is not
// visible in the tree. The windowless callers hand any result other than S_OK straight back to the
// object.
HRESULT CActiveXCtrl::CheckOwner(bool inTree) const {
  const CDuiActiveX* owner = GetOwner();
  if (owner == nullptr) return E_UNEXPECTED;
  if (inTree && !owner->IsVisibleInTree()) return S_FALSE;
  return S_OK;
}

HWND CActiveXCtrl::OwnerWindow() const {
  const CDuiActiveX* owner = GetOwner();
  return owner != nullptr ? owner->GetOwnWnd() : nullptr;
}

// The field is cleared before destruction, so messages sent while the window dies see no host
// window here.
void CActiveXCtrl::DestroyHostWindow() {
  CActiveXWnd* window = m_hostWindow;
  m_hostWindow = nullptr;
  if (window == nullptr) return;
  // The owner's window field may still name the child; it goes with the window.
  CDuiActiveX* owner = GetOwner();
  if (owner != nullptr && owner->GetOwnWnd() == window->GetHandle()) owner->SetOwnWnd(nullptr);
  window->DestroyAndDelete();
}

// The control's window field names the child on every path: a windowless activation sets
// it to the dialog first, and the child may exist already (made by GetWindow).
HRESULT CActiveXCtrl::MakeHostWindow() {
  CDuiActiveX* owner = GetOwner();
  // An existing child is reused: the owner's window field is pointed at it again and the child is
  // placed for the current bounds.
  if (m_hostWindow != nullptr) {
    if (owner != nullptr) {
      owner->SetOwnWnd(m_hostWindow->GetHandle());
      owner->PlaceHostWindow();
    }
    return S_OK;
  }
  auto* window = new (std::nothrow) CActiveXWnd(this);
  if (window == nullptr) return E_OUTOFMEMORY;
  m_hostWindow = window;
  // Without an owner the child is created with no parent.
  const HWND parent = owner != nullptr ? owner->GetHostHwnd() : nullptr;
  // Made hidden: the control shows it once it is placed, and only while the control is
  // shown. An object that asks for its window while the control is hidden gets this one
  // and stays inside the dialog.
  const HWND handle =
      window->CreateNativeWindow(parent, L"DuiActiveX", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, 0);
  // The window's creation messages may reach the kit: the control is asked for again.
  owner = GetOwner();
  if (owner != nullptr) {
    owner->SetOwnWnd(handle);
    owner->PlaceHostWindow();
  }
  return S_OK;
}

// ---------------------------------------------------------------------------------------
// IOleClientSite

STDMETHODIMP CActiveXCtrl::GetMoniker(DWORD, DWORD, IMoniker** ppmk) {
  if (ppmk != nullptr) *ppmk = nullptr;
  return E_NOTIMPL;
}

// Prefers the outer site's container and otherwise falls back to this site's own. With no outer
// site, hr starts as E_NOTIMPL, and the site's own IOleContainer then answers S_OK.
STDMETHODIMP CActiveXCtrl::GetContainer(IOleContainer** ppContainer) {
  if (ppContainer == nullptr) return E_POINTER;
  *ppContainer = nullptr;
  HRESULT hr = E_NOTIMPL;
  if (m_outerSite != nullptr) hr = m_outerSite->QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(ppContainer));
  if (FAILED(hr)) hr = QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(ppContainer));
  return hr;
}

STDMETHODIMP CActiveXCtrl::ShowObject() {
  CDuiActiveX* const owner = GetOwner();
  if (owner == nullptr) return E_UNEXPECTED;
  // Without a window of its own the control has no DC to give: GetDC(NULL) would be the
  // whole screen's.
  const HWND window = OwnerWindow();
  HDC dc = window != nullptr ? ::GetDC(window) : nullptr;
  if (dc == nullptr) return E_FAIL;
  // Without a view object nothing is drawn, yet the call still succeeds once a DC was obtained.
  if (m_viewObject != nullptr) {
    const RECTL bounds = owner->GetBoundsL();
    m_viewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, &bounds, nullptr, 0);
  }
  ::ReleaseDC(window, dc);
  return S_OK;
}

// ---------------------------------------------------------------------------------------
// IOleWindow, IOleInPlaceSite(Ex)

// Also while the control is hidden: an object left without a window would make its own
// elsewhere (the web browser puts its window on the desktop). It gets the child window,
// which stays hidden until the control shows.
STDMETHODIMP CActiveXCtrl::GetWindow(HWND* phwnd) {
  if (phwnd == nullptr) return E_POINTER;
  *phwnd = nullptr;
  const HRESULT check = CheckOwner(false);
  if (check != S_OK) return check;
  // The result of MakeHostWindow is not checked here; E_FAIL follows only if the control still has
  // no window.
  if (OwnerWindow() == nullptr) MakeHostWindow();
  *phwnd = OwnerWindow();
  return *phwnd != nullptr ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::OnUIActivate() {
  m_uiActive = 1;
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnUIDeactivate(WINBOOL) {
  m_uiActive = 0;
  return S_OK;
}

// The position and clip rectangles are both the owner's bounds. The frame handed out is the
// embedded m_frame, whose AddRef counts on this site, and no document window is given.
STDMETHODIMP CActiveXCtrl::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT posRect,
                                            LPRECT clipRect, LPOLEINPLACEFRAMEINFO frameInfo) {
  CDuiActiveX* const owner = GetOwner();
  if (ppFrame == nullptr || ppDoc == nullptr || posRect == nullptr || clipRect == nullptr) return E_POINTER;
  if (owner == nullptr) return E_UNEXPECTED;
  *posRect = owner->GetBounds();
  *clipRect = *posRect;
  *ppFrame = &m_frame;
  m_frame.AddRef();
  *ppDoc = nullptr;
  if (frameInfo != nullptr) {
    // A one-entry, zeroed accelerator table is made once and then reused for every call. The
    // destructor frees it.
    if (m_accelerators == nullptr) {
      ACCEL none = {};
      m_accelerators = ::CreateAcceleratorTableW(&none, 1);
    }
    frameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
    frameInfo->fMDIApp = FALSE;
    frameInfo->hwndFrame = owner->GetHostHwnd();
    frameInfo->haccel = m_accelerators;
    frameInfo->cAccelEntries = 1;
  }
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceActivateEx(WINBOOL*, DWORD flags) {
  CDuiActiveX* owner = GetOwner();
  if (owner == nullptr || !owner->HasObject()) return E_UNEXPECTED;
  IOleObject* object = owner->GetObjectInterface();
  // The running lock is taken once per object. When the object changes, the old lock is released
  // first, and m_lockedRunning records the object only if OleLockRunning succeeded.
  if (m_lockedRunning != object) {
    UnlockRunning();
    if (SUCCEEDED(::OleLockRunning(object, TRUE, FALSE))) m_lockedRunning = object;
  }
  const HWND frame = owner->GetHostHwnd();
  HRESULT hr;
  // Any in-place object from an earlier activation is released before the new query overwrites the
  // pointer.
  if (m_inPlaceObject != nullptr) {
    m_inPlaceObject->Release();
    m_inPlaceObject = nullptr;
  }
  if ((flags & ACTIVATE_WINDOWLESS) != 0) {
    m_windowless = 1;
    hr = object->QueryInterface(IID_IOleInPlaceObjectWindowless, reinterpret_cast<void**>(&m_inPlaceObject));
    owner->SetOwnWnd(frame);
    // A windowless object still gets a child window of no size: it serves as the
    // control's window for device contexts, capture and GetWindow. One made earlier (by
    // GetWindow) is taken back to no size.
    hr = MakeHostWindow();
    owner = GetOwner();
    if (HWND host = GetHostWindowHandle()) {
      ::SetWindowPos(host, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
      if (owner != nullptr) owner->ForgetHostPlace();
    }
  } else {
    m_windowless = 0;
    hr = MakeHostWindow();
    if (FAILED(hr)) return hr;
    hr = object->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_inPlaceObject));
    owner = GetOwner();
  }
  // Windowless objects get dialog coordinates and windowed objects get coordinates inside their
  // child window. Owner bounds (10, 20, 110, 70) give the windowed object (0, 0, 100, 50).
  if (m_inPlaceObject != nullptr && owner != nullptr) {
    const CRect bounds = owner->GetBounds();
    const CRect rc = m_windowless ? bounds : AtOrigin(bounds);
    m_inPlaceObject->SetObjectRects(&rc, &rc);
  }
  m_inPlaceActive = SUCCEEDED(hr) ? 1 : 0;
  return hr;
}

void CActiveXCtrl::UnlockRunning() {
  if (IOleObject* object = m_lockedRunning) {
    m_lockedRunning = nullptr;
    ::OleLockRunning(object, FALSE, FALSE);
  }
}

// Undoes activation: it releases the running lock and the in-place object and destroys the child
// window. A later activation creates a new child window.
STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivateEx(WINBOOL) {
  m_inPlaceActive = 0;
  UnlockRunning();
  if (m_inPlaceObject != nullptr) {
    m_inPlaceObject->Release();
    m_inPlaceObject = nullptr;
  }
  DestroyHostWindow();
  return S_OK;
}

// ---------------------------------------------------------------------------------------
// IOleInPlaceSiteWindowless

STDMETHODIMP CActiveXCtrl::GetCapture() {
  const HRESULT check = CheckOwner(true);
  if (check != S_OK) return check;
  // Reports the flag that the object set through SetCapture, not the system's capture state.
  return m_captured ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::SetCapture(WINBOOL fCapture) {
  const HRESULT check = CheckOwner(true);
  if (check != S_OK) return check;
  m_captured = fCapture == TRUE ? 1 : 0;
  if (fCapture == TRUE) {
    ::SetCapture(OwnerWindow());
  } else {
    ::ReleaseCapture();
  }
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetFocus() {
  const HRESULT check = CheckOwner(true);
  if (check != S_OK) return check;
  return m_focused ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::SetFocus(WINBOOL fFocus) {
  const HRESULT check = CheckOwner(true);
  if (check != S_OK) return check;
  // Giving focus goes through the owner's SetKeyboardFocus; taking it away only updates the flag.
  if (fFocus != 0) GetOwner()->SetKeyboardFocus(fFocus);
  m_focused = fFocus == TRUE ? 1 : 0;
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetDC(LPCRECT, DWORD flags, HDC* phdc) {
  if (phdc == nullptr) return E_POINTER;
  *phdc = nullptr;
  const HRESULT check = CheckOwner(true);
  if (check != S_OK) return check;
  if (OwnerWindow() == nullptr) return E_FAIL;
  *phdc = ::GetDC(OwnerWindow());
  // The background is filled over the same rectangle that SetObjectRects received, using the
  // system window colour brush (COLOR_WINDOW + 1 is how a system colour is passed as a brush).
  if ((flags & OLEDC_PAINTBKGND) != 0 && *phdc != nullptr) {
    const CRect bounds = GetOwner()->GetBounds();
    const CRect rc = m_windowless ? bounds : AtOrigin(bounds);
    ::FillRect(*phdc, &rc, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
  }
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::ReleaseDC(HDC hdc) {
  const HRESULT check = CheckOwner(true);
  if (check != S_OK) return check;
  ::ReleaseDC(OwnerWindow(), hdc);
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::InvalidateRect(LPCRECT, WINBOOL) {
  CDuiActiveX* const owner = GetOwner();
  const HRESULT check = CheckOwner(true);
  if (check != S_OK) return check;
  if (OwnerWindow() == nullptr) return E_FAIL;
  // The rectangle passed in is ignored: the owner's parent redraws the owner's whole bounds, and
  // only while the owner is visible and has a parent.
  if (owner->IsVisible() && owner->GetParent() != nullptr) {
    owner->GetParent()->OnChildRedraw(owner->GetBounds(), FALSE, owner);
  }
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::InvalidateRgn(HRGN region, WINBOOL erase) {
  const HRESULT check = CheckOwner(true);
  if (check != S_OK) return check;
  return ::InvalidateRgn(OwnerWindow(), region, erase) ? S_OK : E_FAIL;
}

// No scrolling is done; the object gets only the owner check.
STDMETHODIMP CActiveXCtrl::ScrollRect(INT, INT, LPCRECT, LPCRECT) { return CheckOwner(true); }

// The rectangle is left as the object passed it.
STDMETHODIMP CActiveXCtrl::AdjustRect(LPRECT) { return CheckOwner(true); }

STDMETHODIMP CActiveXCtrl::OnDefWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const HRESULT check = CheckOwner(true);
  if (check != S_OK) return check;
  if (result == nullptr) return E_POINTER;
  *result = ::DefWindowProcW(OwnerWindow(), msg, wParam, lParam);
  return S_OK;
}

// ---------------------------------------------------------------------------------------
// IOleControlSite

STDMETHODIMP CActiveXCtrl::OnControlInfoChanged() { return CheckOwner(false); }

STDMETHODIMP CActiveXCtrl::LockInPlaceActive(WINBOOL) { return CheckOwner(false); }

STDMETHODIMP CActiveXCtrl::GetExtendedControl(IDispatch** ppDisp) {
  CDuiActiveX* const owner = GetOwner();
  if (ppDisp == nullptr) return E_POINTER;
  *ppDisp = nullptr;
  if (owner == nullptr || !owner->HasObject()) return E_UNEXPECTED;
  // The extended control is simply the object's own IDispatch.
  return owner->GetObjectInterface()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(ppDisp));
}

STDMETHODIMP CActiveXCtrl::TransformCoords(POINTL*, POINTF*, DWORD) { return CheckOwner(false); }

STDMETHODIMP CActiveXCtrl::TranslateAccelerator(MSG*, DWORD) {
  const HRESULT check = CheckOwner(false);
  // S_FALSE tells the object the site did not use the keystroke.
  return check != S_OK ? check : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::OnFocus(WINBOOL fGotFocus) {
  const HRESULT check = CheckOwner(false);
  if (check != S_OK) return check;
  m_focused = fGotFocus == TRUE ? 1 : 0;
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::ShowPropertyFrame() {
  const HRESULT check = CheckOwner(false);
  return check != S_OK ? check : E_NOTIMPL;
}

// ---------------------------------------------------------------------------------------
// IObjectWithSite, IOleContainer

STDMETHODIMP CActiveXCtrl::SetSite(IUnknown* site) {
  // The outer site is kept with a reference of its own and released in the destructor. It answers
  // GetSite and comes first in GetContainer.
  if (m_outerSite != nullptr) m_outerSite->Release();
  m_outerSite = site;
  if (m_outerSite != nullptr) m_outerSite->AddRef();
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetSite(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (m_outerSite == nullptr) return E_FAIL;
  return m_outerSite->QueryInterface(riid, ppv);
}

STDMETHODIMP CActiveXCtrl::EnumObjects(DWORD, IEnumUnknown** ppenum) {
  CDuiActiveX* const owner = GetOwner();
  if (ppenum == nullptr) return E_POINTER;
  *ppenum = nullptr;
  if (owner == nullptr) return E_UNEXPECTED;
  *ppenum = new (std::nothrow) CActiveXEnum(owner->GetObjectInterface());
  return *ppenum != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CActiveXCtrl::LockContainer(WINBOOL fLock) {
  // Only recorded; the flag changes nothing else here.
  m_containerLocked = fLock != 0 ? 1 : 0;
  return S_OK;
}

// ---------------------------------------------------------------------------------------
// IDocHostUIHandler

STDMETHODIMP CActiveXCtrl::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) {
  CDuiActiveX* const owner = GetOwner();
  if (owner == nullptr) return E_NOTIMPL;
  // S_FALSE lets the browser show its own menu; S_OK tells it the host showed one.
  return owner->IsShowContextMenu() ? S_FALSE : S_OK;
}

STDMETHODIMP CActiveXCtrl::GetHostInfo(DOCHOSTUIINFO* info) {
  CDuiActiveX* const owner = GetOwner();
  if (info == nullptr) return E_POINTER;
  // Flags are ORed into whatever the caller already set; the scroll bars are turned off only when
  // the owner hides them.
  info->dwFlags |= DOCHOSTUIFLAG_NO3DBORDER;
  info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
  if (owner != nullptr && !owner->IsShowScroll()) info->dwFlags |= DOCHOSTUIFLAG_SCROLL_NO;
  return S_OK;
}

// ---------------------------------------------------------------------------------------
// Enumerator

CActiveXEnum::CActiveXEnum(IUnknown* object) : m_object(object) {
  // The enumerator keeps the object alive until the enumerator is destroyed.
  if (m_object != nullptr) m_object->AddRef();
}

CActiveXEnum::~CActiveXEnum() {
  if (m_object != nullptr) m_object->Release();
}

STDMETHODIMP CActiveXEnum::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (riid != IID_IUnknown && riid != IID_IEnumUnknown) return E_NOINTERFACE;
  *ppv = static_cast<IEnumUnknown*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXEnum::Release() {
  const ULONG left = --m_refCount;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP CActiveXEnum::Next(ULONG, IUnknown** items, ULONG* fetched) {
  // "fetched" may be NULL when a single item is asked for.
  if (fetched != nullptr) *fetched = 0;
  // Yields the object once, whatever count is asked for. The first Next moves m_position to 1 and
  // returns it, the second moves it to 2 and returns S_FALSE, and Skip(1) before any Next exhausts
  // the list.
  if (++m_position > 1 || items == nullptr || m_object == nullptr) return S_FALSE;
  items[0] = m_object;
  m_object->AddRef();
  if (fetched != nullptr) *fetched = 1;
  return S_OK;
}

STDMETHODIMP CActiveXEnum::Skip(ULONG count) {
  m_position += count;
  return S_OK;
}

STDMETHODIMP CActiveXEnum::Reset() {
  // Makes the single object available again.
  m_position = 0;
  return S_OK;
}

// ---------------------------------------------------------------------------------------
// In-place frame

void CActiveXFrameWnd::DropActiveObject() {
  // Cleared before Release, so a re-entrant call finds no object.
  IOleInPlaceActiveObject* object = m_activeObject;
  m_activeObject = nullptr;
  if (object != nullptr) object->Release();
}

STDMETHODIMP CActiveXFrameWnd::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (riid != IID_IUnknown && riid != IID_IOleWindow && riid != IID_IOleInPlaceUIWindow &&
      riid != IID_IOleInPlaceFrame) {
    return E_NOINTERFACE;
  }
  *ppv = static_cast<IOleInPlaceFrame*>(this);
  AddRef();
  return S_OK;
}

// The frame is a member of the site, so every reference to the frame keeps the whole site alive.
STDMETHODIMP_(ULONG) CActiveXFrameWnd::AddRef() { return m_site.AddRef(); }

STDMETHODIMP_(ULONG) CActiveXFrameWnd::Release() { return m_site.Release(); }

STDMETHODIMP CActiveXFrameWnd::GetWindow(HWND* phwnd) {
  if (phwnd == nullptr) return E_POINTER;
  *phwnd = nullptr;
  CDuiActiveX* owner = m_site.GetOwner();
  if (owner == nullptr) return E_FAIL;
  *phwnd = owner->GetHostHwnd();
  return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) {
  // The new object gains its reference before the old one is released, so setting the same object
  // again never drops it to zero.
  if (object != nullptr) object->AddRef();
  if (m_activeObject != nullptr) m_activeObject->Release();
  m_activeObject = object;
  return S_OK;
}

// ---------------------------------------------------------------------------------------
// Host window

void CActiveXWnd::DestroyAndDelete() {
  // Cleared first, so messages sent during destruction find no site to call back into.
  m_site = nullptr;
  DestroyNative();
  DeleteWhenReleased();
}

LRESULT CActiveXWnd::OnMouseActivateMessage(UINT, WPARAM, LPARAM, BOOL& handled) {
  CDuiActiveX* owner = m_site != nullptr ? m_site->GetOwner() : nullptr;
  ComPtr<IOleObject> object;
  if (owner != nullptr && SUCCEEDED(owner->GetControl(IID_IOleObject, object.PutVoid())) && object) {
    DWORD status = 0;
    object->GetMiscStatus(DVASPECT_CONTENT, &status);
    // Objects that accept UI activation are activated in place on a mouse click if they are not
    // active already. Setting handled to FALSE lets default processing finish the activation.
    if ((status & OLEMISC_NOUIACTIVATE) == 0) {
      if (!m_site->IsInPlaceActive()) RunObjectVerb(OLEIVERB_INPLACEACTIVATE);
      handled = FALSE;
    }
  }
  return 0;
}

LRESULT CActiveXWnd::OnSetFocusMessage(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  if (m_site == nullptr) return 0;
  m_site->SetFocusedFlag(true);
  // Receiving focus sets the site's flag and UI-activates the object once.
  if (!m_site->IsUIActive()) RunObjectVerb(OLEIVERB_UIACTIVATE);
  return 0;
}

LRESULT CActiveXWnd::OnKillFocusMessage(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  if (m_site != nullptr) m_site->SetFocusedFlag(false);
  return 0;
}

LRESULT CActiveXWnd::OnEraseBackgroundMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&) {
  // Default erasing happens only when there is no view object to draw; returning 1 reports the
  // background as erased in either case.
  if (m_site == nullptr || m_site->GetViewObject() == nullptr) DefaultProcessing(msg, wParam, lParam);
  return 1;
}

LRESULT CActiveXWnd::OnPaintMessage(UINT, WPARAM, LPARAM, BOOL&) {
  // The object paints its own windows.
  PAINTSTRUCT ps;
  ::BeginPaint(m_hWnd, &ps);
  ::EndPaint(m_hWnd, &ps);
  return 1;
}

void CActiveXWnd::RunObjectVerb(LONG verb) {
  if (m_site == nullptr || m_site->GetOwner() == nullptr) return;
  CDuiActiveX* owner = m_site->GetOwner();
  ComPtr<IOleObject> object;
  if (FAILED(owner->GetControl(IID_IOleObject, object.PutVoid())) || !object) return;
  ComPtr<IOleClientSite> clientSite;
  m_site->QueryInterface(IID_IOleClientSite, clientSite.PutVoid());
  const CRect bounds = owner->GetBounds();
  // The verb runs with the site's client site, the child window as parent and the owner's bounds.
  object->DoVerb(verb, nullptr, clientSite.Get(), 0, m_hWnd, &bounds);
}
