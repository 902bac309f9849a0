/*
 * Builds, places and tears down a hosted ActiveX object. The attribute setters store the class,
 * module, URL and delay flag. CreateControl creates the object at once unless creation is delayed;
 * otherwise ApplyBounds creates it on placement. CreateObject releases any earlier object, makes
 * the new one through the module's factory or CoCreateInstance, wires a client site, runs InitNew,
 * activates in place and calls the variant hooks in order. Placement, visibility, timer ticks and
 * painting all pass through PlaceHostWindow; windowless objects are drawn here and fed messages by
 * HandleWindowMessage.
 */
#include "kit/controls/DuiActiveX.h"

#include <cwchar>
#include <utility>

#include "kit/ControlBudget.h"
#include "kit/DuiSystem.h"
#include "kit/SafeLog.h"
#include "kit/controls/ActiveXSite.h"
#include "platform/ComPtr.h"

using platform::ComPtr;

namespace {

const int kMaxClsidText = 99;  // characters of "clsid" that are converted

// The braced form of a CLSID for the log.
CString BracedClsid(REFCLSID clsid) {
  // Forty characters hold the braced form and its terminator; the zeroed buffer leaves an empty
  // text if the conversion fails.
  wchar_t text[40] = {};
  StringFromGUID2(clsid, text, 40);
  return CString(text);
}

// The range runs from WM_MOUSEFIRST to 0x20D inclusive. It both drops mouse input while m_response
// is off and decides which messages are hit-tested.
bool IsMouseMessage(UINT msg) { return msg >= WM_MOUSEFIRST && msg <= 0x20D; }

}  // namespace

// The two show flags go straight into their bytes; the other rows run setters that may create the
// object or open a URL.
const kit::AttributeRow<CDuiActiveX> CDuiActiveX::kAttributes[] = {
    {L"clsid", &CDuiActiveX::ApplyClsid},
    {L"modulename", &CDuiActiveX::ApplyModuleName},
    {L"url", &CDuiActiveX::ApplyUrl},
    {L"delaycreate", &CDuiActiveX::ApplyDelayCreate},
    {L"show-contextmenu", kit::FlagField<&CDuiActiveX::m_showContextMenu, kit::kAnswerOne>{}},
    {L"show-scroll", kit::FlagField<&CDuiActiveX::m_showScroll, kit::kAnswerOne>{}},
};

CDuiActiveX::~CDuiActiveX() { ReleaseObject(); }

BOOL CDuiActiveX::MatchesTag(LPCTSTR tag) const {
  if (tag == nullptr) return FALSE;
  LPCTSTR own = GetTag();
  LPCTSTR base = GetBaseTag();
  return (wcscmp(tag, own) == 0 || (base != nullptr && wcscmp(tag, base) == 0)) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Attributes

HRESULT CDuiActiveX::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CControlBase>(*this, kAttributes, name, value, loading);
}

HRESULT CDuiActiveX::ApplyClsid(const CString& value, BOOL loading) {
  // An empty value fails without touching the stored class, and text that resolves to no class
  // also leaves m_clsid as it was, because CreateControl refuses GUID_NULL.
  if (value.IsEmpty()) return E_FAIL;
  CreateControlFromText(value);
  return HandledResult(loading);
}

HRESULT CDuiActiveX::ApplyModuleName(const CString& value, BOOL) {
  // The name is only stored and takes effect at the next CreateObject; an object already made for
  // the class stays as COM made it.
  m_moduleName = kit::ExpandAttributeText(value);
  return 1;
}

HRESULT CDuiActiveX::ApplyUrl(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  m_url = value;
  // Without a site there is no active object yet; CreateObject opens m_url itself after
  // activation.
  if (m_site != nullptr) OpenUrl(value);
  return HandledResult(loading);
}

HRESULT CDuiActiveX::ApplyDelayCreate(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  // Only the exact, case-sensitive text "true" delays; "TRUE" or "1" turns the delay off and may
  // create the object at once.
  SetDelayCreate(value == L"true");
  return HandledResult(loading);
}

void CDuiActiveX::SetDelayCreate(bool delay) {
  const BYTE flag = delay ? 1 : 0;
  // Creation happens only on a switch from delayed to immediate, with no creation started and a
  // class known. Turning the delay on never releases an object that exists.
  if (flag != m_delayCreate && flag == 0 && !m_created && m_clsid != GUID_NULL) CreateObject();
  m_delayCreate = flag;
}

// ---------------------------------------------------------------------------------------
// Creation and release

bool CDuiActiveX::CreateControlFromText(LPCWSTR text) {
  // A null text is treated as empty, and empty text ends as GUID_NULL, so the call returns false.
  const CString cut = CString(text != nullptr ? text : L"").Left(kMaxClsidText);
  CLSID clsid = GUID_NULL;
  const HRESULT hr = cut.Left(1) == L"{" ? CLSIDFromString(cut, &clsid) : CLSIDFromProgID(cut, &clsid);
  // A failed lookup may leave clsid unspecified, so it is reset explicitly.
  if (FAILED(hr)) clsid = GUID_NULL;
  return CreateControl(clsid);
}

bool CDuiActiveX::CreateControl(REFCLSID clsid) {
  if (clsid == GUID_NULL) return false;
  m_clsid = clsid;
  // Clearing the flag lets ApplyBounds or SetDelayCreate create the object for this class later
  // when creation is delayed now.
  m_created = 0;
  if (!m_delayCreate) CreateObject();
  return true;
}

// With nothrow, a failed allocation yields NULL, which CreateObject treats as a failed creation.
CActiveXCtrl* CDuiActiveX::CreateClientSite() { return new (std::nothrow) CActiveXCtrl; }

IUnknown* CDuiActiveX::CreateFromModule() {
  DuiSystem* system = DuiSystem::Existing();
  if (system == nullptr) return nullptr;
  // Like a UI plug-in, the module is taken from the program's folder only, by full path.
  if (!DuiSystem::IsProgramFolderFileName(m_moduleName)) {
    system->WriteLog(LOGSEV_ERROR, L"ActiveX module %s refused, not a file name in the program folder",
                     (LPCWSTR)m_moduleName);
    return nullptr;
  }
  const CString path = DuiSystem::GetAppFolder() + m_moduleName;
  // The module is never freed: the objects it made may outlive this control.
  HMODULE module = LoadLibraryW(path);
  if (module == nullptr) return nullptr;
  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
  // The cast goes through void* to turn the FARPROC into the export's exact signature.
  auto entry = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
  if (entry == nullptr) return nullptr;
  ComPtr<IClassFactory> factory;
  if (FAILED(entry(m_clsid, IID_IClassFactory, factory.PutVoid())) || !factory) return nullptr;
  IUnknown* object = nullptr;
  // The returned pointer carries the one reference CreateInstance gave; CreateObject drops it
  // after taking its IOleObject.
  if (FAILED(factory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(&object)))) return nullptr;
  return object;
}

bool CDuiActiveX::CreateObject() {
  ReleaseObject();
  // The flag is set before any step can fail, so ApplyBounds does not retry a failed creation;
  // only a new CreateControl clears it.
  m_created = 1;
  OnBeforeCreate();

  // The module route comes first when a name is set; if it yields nothing, COM creation by class
  // follows.
  IUnknown* made = m_moduleName.IsEmpty() ? nullptr : CreateFromModule();
  if (made == nullptr) {
    const HRESULT hr = CoCreateInstance(m_clsid, nullptr, CLSCTX_ALL, IID_IOleControl, reinterpret_cast<void**>(&made));
    if (FAILED(hr)) {
      made = nullptr;
      // A file of a thousand such controls fails a thousand times alike: one line a load.
      const CString line = L"CoCreateInstance " + BracedClsid(m_clsid) + L" failed";
      if (kit::ControlBudget::FirstInLoad(line)) kitlog::LogSafely(LOGSEV_ERROR, L"%s", line.GetString());
    }
  }
  // The variants set themselves up on the module route too.
  OnObjectCreated(made);
  // OnObjectCreated also receives NULL when both routes fail.
  if (made == nullptr) return false;

  // Only the IOleObject reference is kept; without that interface creation stops with nothing
  // held.
  made->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&m_object));
  made->Release();
  if (m_object == nullptr) return false;

  m_site = CreateClientSite();
  if (m_site == nullptr) return false;
  m_site->SetOwner(this);

  DWORD status = 0;
  // A failed query counts as status 0: client site after InitNew, and in-place activation.
  if (FAILED(m_object->GetMiscStatus(DVASPECT_CONTENT, &status))) status = 0;
  ComPtr<IOleClientSite> clientSite;
  m_site->QueryInterface(IID_IOleClientSite, clientSite.PutVoid());

  // Objects flagged OLEMISC_SETCLIENTSITEFIRST get the site before InitNew; all others get it
  // after, at the later SetClientSite.
  if ((status & OLEMISC_SETCLIENTSITEFIRST) != 0) m_object->SetClientSite(clientSite.Get());
  ComPtr<IPersistStreamInit> persist;
  if (SUCCEEDED(m_object->QueryInterface(IID_IPersistStreamInit, persist.PutVoid())) && persist) {
    const HRESULT initialised = persist->InitNew();
    persist.Reset();
    // A failed InitNew ends creation with m_object and m_site still held until the next
    // ReleaseObject.
    if (FAILED(initialised)) return false;
  }
  if ((status & OLEMISC_SETCLIENTSITEFIRST) == 0) m_object->SetClientSite(clientSite.Get());

  IViewObject* view = nullptr;
  // The richest view interface is tried first; view keeps the first that answers and stays NULL
  // when none does.
  for (REFIID viewIid : {IID_IViewObjectEx, IID_IViewObject2, IID_IViewObject}) {
    if (SUCCEEDED(m_object->QueryInterface(viewIid, reinterpret_cast<void**>(&view))) && view != nullptr) break;
    view = nullptr;
  }
  m_site->SetViewObject(view);

  m_object->SetHostNames(L"UIActiveX", nullptr);
  HRESULT activated = E_FAIL;
  const bool invisible = (status & OLEMISC_INVISIBLEATRUNTIME) != 0;
  if (!invisible) {
    activated = m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite.Get(), 0, GetHostHwnd(), &m_bounds);
  }
  ComPtr<IObjectWithSite> withSite;
  if (SUCCEEDED(m_object->QueryInterface(IID_IObjectWithSite, withSite.PutVoid())) && withSite) {
    withSite->SetSite(static_cast<IOleClientSite*>(m_site));
  }
  withSite.Reset();
  OnObjectActivated();
  if (!m_url.IsEmpty()) OpenUrl(m_url);
  // An invisible object succeeds when a view was found, though activation was never tried; a
  // visible one succeeds when DoVerb did.
  return invisible ? view != nullptr : SUCCEEDED(activated);
}

void CDuiActiveX::ReleaseObject() {
  // The held connection point is handed to a ComPtr so it is released after unadvising; pointer
  // and cookie are cleared even when nothing was advised.
  ComPtr<IConnectionPoint> point;
  *point.Put() = m_connectionPoint;
  m_connectionPoint = nullptr;
  platform::UnadviseSink(point, m_adviseCookie);
  m_adviseCookie = 0;
  m_ownWnd = nullptr;
  // The site links are cut and the object is closed without saving before the last release, so the
  // object keeps no pointer back into this control.
  if (m_object != nullptr) {
    ComPtr<IObjectWithSite> withSite;
    if (SUCCEEDED(m_object->QueryInterface(IID_IObjectWithSite, withSite.PutVoid())) && withSite) {
      withSite->SetSite(nullptr);
    }
    withSite.Reset();
    m_object->Close(OLECLOSE_NOSAVE);
    m_object->SetClientSite(nullptr);
    m_object->Release();
    m_object = nullptr;
  }
  // Forgotten first: the site serves only the control that keeps it.
  if (CActiveXCtrl* site = std::exchange(m_site, nullptr)) site->ReleaseFromOwner();
}

HRESULT CDuiActiveX::GetControl(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (m_object == nullptr) return E_PENDING;
  return m_object->QueryInterface(riid, ppv);
}

// ---------------------------------------------------------------------------------------
// Placement, drawing, visibility

void CDuiActiveX::ApplyBounds(CRect rc) {
  m_bounds = rc;
  // Placement creates the object when no creation has started, which is how a delayed object is
  // finally made.
  if (!m_created) CreateObject();
  if (m_object != nullptr && m_site != nullptr) {
    HDC screen = ::GetDC(nullptr);
    // The extent is in HIMETRIC: 2540 hundredths of a millimetre per inch, divided by screen DPI.
    // Example: 200 pixels at 96 DPI gives MulDiv(2540, 200, 96) = 5292.
    SIZEL extent = {MulDiv(2540, rc.Width(), GetDeviceCaps(screen, LOGPIXELSX)),
                    MulDiv(2540, rc.Height(), GetDeviceCaps(screen, LOGPIXELSY))};
    ::ReleaseDC(nullptr, screen);
    m_object->SetExtent(DVASPECT_CONTENT, &extent);
  }
  if (m_site == nullptr) return;
  const bool windowless = m_site->IsWindowless();
  if (IOleInPlaceObject* inPlace = m_site->GetInPlaceObject()) {
    // A windowless object is given host-window coordinates; a windowed one gets rectangles
    // relative to its own window, starting at 0,0.
    const CRect r = windowless ? rc : CRect(0, 0, rc.Width(), rc.Height());
    inPlace->SetObjectRects(&r, &r);
  }
  PlaceHostWindow();
}

void CDuiActiveX::PlaceHostWindow() {
  if (m_site == nullptr || m_site->IsWindowless()) return;
  const HWND child = m_site->GetHostWindowHandle();
  if (child == nullptr) return;
  if (m_hidesItself) {
    kit::MoveNativeChild(child, kit::FindNativeChildPlace(m_parent, m_bounds), m_lastPlace);
  } else {
    kit::PlaceAndShowNativeChild(child, *this, m_bounds, m_lastPlace);
  }
}

void CDuiActiveX::SetVisibleFlag(BOOL show) {
  CControlBase::SetVisibleFlag(show);
  PlaceHostWindow();
}

BOOL CDuiActiveX::HandleTimerTick() {
  PlaceHostWindow();
  // FALSE: the tick only keeps the window in place.
  return FALSE;
}

void CDuiActiveX::DrawContent(CDC* pDC, CRect rcUpdate) {
  PlaceHostWindow();
  CRect meet;
  // Nothing is drawn unless the update rectangle meets the bounds; windowed objects paint their
  // own window.
  if (!meet.IntersectRect(rcUpdate, m_bounds)) return;
  if (m_site == nullptr || !m_site->IsWindowless() || m_site->GetViewObject() == nullptr) return;
  // Drawn whole, straight into the target: a windowless object keeps no image cache here.
  const RECTL bounds = GetBoundsL();
  // Index -1 asks for the whole content, drawn at the host-coordinate bounds given to a windowless
  // object in ApplyBounds.
  m_site->GetViewObject()->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, pDC->GetSafeHdc(), &bounds, &bounds,
                                nullptr, 0);
}

// The panel's own flag is already set when it shows or hides its children, so the rule
// of PlaceHostWindow gives the answer either way.
void CDuiActiveX::ShowOwnedWindow(BOOL) { PlaceHostWindow(); }

// ---------------------------------------------------------------------------------------
// Window messages for a windowless object

LRESULT CDuiActiveX::HandleWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  if (m_site == nullptr || !m_site->IsInPlaceActive() || m_site->GetInPlaceObject() == nullptr ||
      !m_site->IsWindowless()) {
    return 0;
  }
  // While m_response is off, mouse messages are ignored, but key and help messages still go
  // through.
  if (!m_response && IsMouseMessage(msg)) return 0;
  BOOL chosen = FALSE;
  if (IsMouseMessage(msg) || msg == WM_SETCURSOR) {
    DWORD hit = HITRESULT_HIT;
    // While the object holds the capture, every mouse message counts as a hit, so a drag leaving
    // its area still reaches it.
    if (!m_site->IsCaptured()) {
      ComPtr<IViewObjectEx> viewEx;
      IViewObject* view = m_site->GetViewObject();
      if (view == nullptr || FAILED(view->QueryInterface(IID_IViewObjectEx, viewEx.PutVoid())) || !viewEx) return 0;
      // The casts to short keep positions left of or above the window negative.
      const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      hit = HITRESULT_OUTSIDE;
      viewEx->QueryHitPoint(DVASPECT_CONTENT, &m_bounds, point, 0, &hit);
    }
    if (hit != HITRESULT_HIT) return 0;
    // WM_SETCURSOR and the help and context-menu messages reach the object but are never reported
    // handled.
    chosen = msg != WM_SETCURSOR ? TRUE : FALSE;
  } else if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) {
    if (!IsDialogFocus()) return 0;
    chosen = TRUE;
  } else if (msg == WM_HELP || msg == WM_CONTEXTMENU) {
    chosen = FALSE;
  } else {
    return 0;
  }
  ComPtr<IOleInPlaceObjectWindowless> windowless;
  if (FAILED(m_site->GetInPlaceObject()->QueryInterface(IID_IOleInPlaceObjectWindowless, windowless.PutVoid())) ||
      !windowless) {
    return 0;
  }
  LRESULT result = 0;
  // handled changes only on S_OK, and then to chosen; the object's result is returned either way.
  if (windowless->OnWindowMessage(msg, wParam, lParam, &result) == S_OK) handled = chosen;
  return result;
}

// ---------------------------------------------------------------------------------------
// Media paths

CString CDuiActiveX::ResolveMediaPath(CString text) const {
  if (text.Left(5) == L"skin:") {
    text = DuiSystem::LookupSkinImageIfAny(text);
    // A "skin:" name with no image comes back as an empty text.
    if (text.IsEmpty()) return text;
  }
  // Example: "media\a.mp4" has a dot and no colon, so it gets the program folder in front;
  // "C:\a.mp4" or a URL with a scheme has a colon and stays.
  if (text.Find(L'.') >= 0 && text.Find(L':') < 0) return DuiSystem::GetAppFolder() + text;
  return text;
}
