// The dialog's construction, its attributes, building from the dialog XML, the values
// queued before the window exists, and the lookup of its controls.
#include "kit/DlgBase.h"
#include "kit/StartupTrace.h"

#include <shlwapi.h>

#include <algorithm>

#include "kit/ColorText.h"
#include "kit/ControlBudget.h"
#include "kit/ControlBase.h"
#include "kit/ControlBaseFont.h"
#include "kit/DuiHandler.h"
#include "kit/DuiPicture.h"
#include "kit/DuiSystem.h"
#include "kit/ImageSlot.h"
#include "kit/ObjectWatch.h"
#include "kit/SafeLog.h"
#include "kit/XmlAccess.h"
#include "kit/controls/CheckButton.h"
#include "kit/controls/DuiComboBox.h"
#include "kit/controls/DuiRadioButton.h"
#include "kit/IntText.h"
#include "kit/PathNames.h"
#include "kit/WindowSize.h"
#include "platform/ResourceModule.h"

// The owner walk stops at the first window object; only a real dialog answers here (other
// objects may answer the tag, test doubles among them).
CDlgBase* CControlBase::GetOwnerDialog(BOOL throughPopups) const {
  return dynamic_cast<CDlgBase*>(FindOwnerDialogObject(throughPopups));
}

// ---------------------------------------------------------------------------------------
// Construction

CDlgBase::CDlgBase(UINT nIDTemplate, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_templateIdGiven(nIDTemplate), m_uiThreadId(GetCurrentThreadId()) {
  LoadDialogIcon();
}

// The window and the timers go at once, so nothing new reaches a dialog that is only
// waiting for the routes still running on it to return.
void CDlgBase::DeleteSafely() {
  if (DeleteWhenReleased()) return;
  if (DuiSystem* kit = DuiSystem::Existing()) kit->ForgetDialog(this);
  StopAllTimers();
  m_animationTimerId = 0;
  m_autoCloseTimerId = 0;
  if (m_hWnd != nullptr) DestroyWindow();
}

CDlgBase::~CDlgBase() {
  // Controls taken out while a route ran here go while what they were part of is whole.
  RunPendingFrees();
  // A listed dialog deleted by someone other than the kit leaves the kit's list first, so
  // the kit never reaches it again.
  if (DuiSystem* kit = DuiSystem::Existing()) kit->ForgetDialog(this);
  // Timers first: a tick must never find the lists half deleted.
  StopAllTimers();
  // The window goes while the object is still whole, so its destruction runs our handlers
  // (the task queue forgets it) rather than only the base's clean-up.
  if (m_hWnd != nullptr) DestroyWindow();
  for (HICON* icon : {&m_icon, &m_smallIcon}) {
    if (*icon != nullptr) DestroyIcon(*icon);
    *icon = nullptr;
  }
  m_hoveredControl = nullptr;
  m_focusControl = nullptr;
  for (auto* list : {&m_bodyControls, &m_baseControls, &m_bodyDecorations, &m_baseDecorations}) {
    for (CControlBase* control : *list) delete control;
    list->clear();
  }
  m_shadowImage.Reset();
  if (m_backgroundPrevious != nullptr) m_backgroundDC.SelectObject(m_backgroundPrevious);
}

namespace {

// The picture drawn into a square icon of size pixels, its proportions kept and centred;
// NULL when it cannot be made.
HICON IconFromPicture(Gdiplus::Image& picture, int size) {
  const UINT width = picture.GetWidth();
  const UINT height = picture.GetHeight();
  if (width == 0 || height == 0 || size <= 0) return nullptr;
  Gdiplus::Bitmap canvas(size, size, PixelFormat32bppARGB);
  if (canvas.GetLastStatus() != Gdiplus::Ok) return nullptr;
  {
    Gdiplus::Graphics graphics(&canvas);
    graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    const double scale = double(size) / double(width > height ? width : height);
    const int cx = int(width * scale + 0.5) > 0 ? int(width * scale + 0.5) : 1;
    const int cy = int(height * scale + 0.5) > 0 ? int(height * scale + 0.5) : 1;
    graphics.DrawImage(&picture, Gdiplus::Rect((size - cx) / 2, (size - cy) / 2, cx, cy), 0, 0, INT(width),
                       INT(height), Gdiplus::UnitPixel);
  }
  HICON icon = nullptr;
  return canvas.GetHICON(&icon) == Gdiplus::Ok ? icon : nullptr;
}

// A copy of the icon at size pixels (the source stays the caller's); NULL on failure.
HICON IconAtSize(HICON source, int size) {
  return static_cast<HICON>(CopyImage(source, IMAGE_ICON, size, size, 0));
}

}  // namespace

// The icon is made at the two sizes the system shows window icons at, never at the
// picture's own: the window system refuses icons far larger than it uses, and a picture
// of thousands of pixels made the window manager's request fail.
void CDlgBase::LoadDialogIcon() {
  DuiSystem* kit = DuiSystem::Existing();
  if (kit == nullptr) return;
  CString value = kit->LookupSkinImage(L"IDB_TRAY_ICON");
  if (value.IsEmpty()) return;
  const int sizes[] = {GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CXSMICON)};
  HICON* const icons[] = {&m_icon, &m_smallIcon};
  if (value.Find(L'.') < 0) {
    // Icons from resources are loaded at each size; LoadImage without LR_SHARED hands out
    // icons we own.
    const int id = kit::ParseIntText(value);
    for (int i = 0; i < 2; ++i) {
      *icons[i] = static_cast<HICON>(
          LoadImageW(platform::ResourceModule(), MAKEINTRESOURCEW(id), IMAGE_ICON, sizes[i], sizes[i], 0));
    }
    return;
  }
  // A file beside the program gives the icon the shell shows for it; a package member is
  // a picture, drawn at each size.
  // Asking about a network name already reaches the host: such a name is no file here,
  // and the loaders below report it.
  const bool isFile = !kit::IsNetworkOrDeviceName(value) &&
                      (GetFileAttributesW(DuiSystem::GetAppFolder() + value) != INVALID_FILE_ATTRIBUTES ||
                       GetFileAttributesW(value) != INVALID_FILE_ATTRIBUTES);
  std::shared_ptr<Gdiplus::Image> picture;
  if (!isFile && kit->LoadSkinImage(picture, value, FALSE) && picture != nullptr) {
    for (int i = 0; i < 2; ++i) *icons[i] = IconFromPicture(*picture, sizes[i]);
    return;
  }
  HICON source = nullptr;
  if (!kit->LoadSkinIcon(value, &source) || source == nullptr) return;
  for (int i = 0; i < 2; ++i) *icons[i] = IconAtSize(source, sizes[i]);
  DestroyIcon(source);
}

void CDlgBase::SetXmlSource(const CString& nameOrText) {
  if (nameOrText.Left(5) == L"<?xml") {
    m_inlineXml = nameOrText;
  } else {
    m_xmlName = nameOrText;
  }
}

void CDlgBase::SetTrayMenuHandler(CDuiHandler* handler) {
  m_trayMenuHandler = handler;
}

void CControlBase::TestMainThread() const {
  if (const CDlgBase* dialog = GetOwnerDialog(TRUE)) dialog->TestMainThread();
}

BOOL CDlgBase::TestMainThread() const {
  if (GetCurrentThreadId() == m_uiThreadId) return TRUE;
  kitlog::LogSafely(LOGSEV_ERROR, L"TestMainThread failed");
  return FALSE;
}

BOOL CDlgBase::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, L"dlg") == 0) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Attributes

// The sizes, borders and colours are read once, while loading: they always answer 1.
const kit::AttributeRow<CDlgBase> CDlgBase::kAttributes[] = {
    {L"appwin", kit::IntField<&CDlgBase::m_appWin, kit::kAnswerOne>{}},
    {L"width", kit::IntField<&CDlgBase::m_width, kit::kAnswerOne>{}},
    {L"height", kit::IntField<&CDlgBase::m_height, kit::kAnswerOne>{}},
    {L"framesize", kit::IntField<&CDlgBase::m_frameSize, kit::kAnswerOne>{}},
    {L"width-lt", kit::IntField<&CDlgBase::m_widthLt, kit::kAnswerOne>{}},
    {L"height-lt", kit::IntField<&CDlgBase::m_heightLt, kit::kAnswerOne>{}},
    {L"width-rb", kit::IntField<&CDlgBase::m_widthRb, kit::kAnswerOne>{}},
    {L"height-rb", kit::IntField<&CDlgBase::m_heightRb, kit::kAnswerOne>{}},
    {L"img-ecm", kit::IntField<&CDlgBase::m_imageEcm, kit::kAnswerZero>{}},
    {L"translucent", kit::IntField<&CDlgBase::m_translucent, kit::kAnswerOne>{}},
    {L"shadow-wlt", kit::IntField<&CDlgBase::m_shadowWlt, kit::kAnswerOne>{}},
    {L"shadow-hlt", kit::IntField<&CDlgBase::m_shadowHlt, kit::kAnswerOne>{}},
    {L"shadow-wrb", kit::IntField<&CDlgBase::m_shadowWrb, kit::kAnswerOne>{}},
    {L"shadow-hrb", kit::IntField<&CDlgBase::m_shadowHrb, kit::kAnswerOne>{}},
    {L"shadow-size", kit::IntField<&CDlgBase::m_shadowSize, kit::kAnswerOne>{}},
    {L"topmost", kit::IntField<&CDlgBase::m_topmost, kit::kAnswerOne>{}},
    {L"drag-flag", kit::IntField<&CDlgBase::m_dragFlag, kit::kAnswerOne>{}},
    {L"resize", &CDlgBase::ApplyResize},
    // The previous shadow image goes first, so a failed load leaves none.
    {L"img-shadow", kit::ImageField<&CDlgBase::m_shadowImage>{}},
    {L"title", kit::TextField<&CDlgBase::m_title, kit::kAnswerOne>{}},
    {L"frame", kit::TextField<&CDlgBase::m_frame, kit::kAnswerOne>{}},
    {L"bkimg", kit::TextField<&CDlgBase::m_bkImage, kit::kAnswerOne>{}},
    {L"crbk", kit::ColorRefField<&CDlgBase::m_crBk, kit::kAnswerOne>{}},
    {L"crtransparent", kit::ColorRefField<&CDlgBase::m_crTransparent, kit::kAnswerOne>{}},
};

HRESULT CDlgBase::ApplyAttribute(CString name, CString value, BOOL bLoading) {
  return kit::ApplyAttributeAfter<CDuiObject>(*this, kAttributes, name, value, bLoading);
}

HRESULT CDlgBase::ApplyResize(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  m_resize = kit::ParseIntText(value);
  if (m_hWnd != nullptr) {
    DWORD style = (GetStyle() & ~WS_CAPTION) | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_SYSMENU | WS_THICKFRAME |
                  WS_MINIMIZEBOX | WS_MAXIMIZEBOX | 0x8;
    if (m_resize == 0) style &= ~WS_THICKFRAME;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, LONG(style));
  }
  return HandledResult(loading);
}

// ---------------------------------------------------------------------------------------
// Building

BOOL CDlgBase::LoadDialogXml(XmlDocumentHolder& doc, XmlNodeHandle& root) {
  root = XmlNodeHandle();
  if (m_xmlName.IsEmpty() && m_inlineXml.IsEmpty()) return TRUE;
  DuiSystem* kit = DuiSystem::Existing();
  CString failure;
  CString source = m_xmlName;
  BOOL loaded = !m_xmlName.IsEmpty() && kit != nullptr && kit->LoadXmlFile(doc, m_xmlName, &failure);
  if (!loaded && !m_inlineXml.IsEmpty()) {
    source = L"the dialog's XML text";
    const pugi::xml_parse_result result = doc.LoadFromText(m_inlineXml, 0x74);
    loaded = result.status == pugi::status_ok ? TRUE : FALSE;
    if (!loaded) failure.Format(L"%s is not well-formed XML (%hs at offset %Id)", source.GetString(),
                                result.description(), ptrdiff_t(result.offset));
  }
  // A file past a markup limit of the load is refused for that limit, not for what the
  // cut left of it.
  const CString refusal = kit::ControlBudget::TakeMarkupRefusal();
  if (!refusal.IsEmpty()) {
    failure = refusal;
  } else if (loaded) {
    root = doc.GetChild(L"dlg");
    if (root.IsValid()) return TRUE;
    failure.Format(L"%s has no \"dlg\" root element", source.GetString());
  }
  m_buildFailure.Format(L"The dialog %s cannot be built: %s", (m_name.IsEmpty() ? source : m_name).GetString(),
                        failure.GetString());
  kitlog::LogSafely(LOGSEV_ERROR, L"%s", m_buildFailure.GetString());
  return FALSE;
}

CString CDlgBase::XmlSourceName() const {
  return m_xmlName.IsEmpty() ? CString(L"the dialog's XML text") : m_xmlName;
}

void CDlgBase::RefuseBuild(const CString& problem) {
  const CString source = XmlSourceName();
  const CString named = m_name.IsEmpty() ? source : m_name + L" (" + source + L")";
  m_buildFailure.Format(L"The dialog %s cannot be built: %s", named.GetString(), problem.GetString());
  kitlog::LogSafely(LOGSEV_ERROR, L"%s", m_buildFailure.GetString());
}

BOOL CDlgBase::HasGivenSize(const XmlNodeHandle& root) const {
  if (root.IsValid()) return TRUE;
  for (const PendingControlSetting& setting : m_pending) {
    if (setting.controlName.IsEmpty() && (setting.kind == L"width" || setting.kind == L"height")) return TRUE;
  }
  return FALSE;
}

BOOL CDlgBase::FitSizeToScreens() {
  CSize size(m_width, m_height);
  CString problem;
  if (kit::FitWindowSize(size, kit::DialogSizeRange(), problem)) return TRUE;
  const int width = size.cx;
  const int height = size.cy;

  // Without its main dialog the program has nothing to show: it says so and ends rather
  // than run on with a window nobody can see.
  DuiSystem* kit = DuiSystem::Existing();
  if (kit != nullptr && kit->GetDialogAt(0) == this) {
    RefuseBuild(problem);
    return FALSE;
  }
  kitlog::LogSafely(LOGSEV_ERROR, L"The dialog %s: %s; it is made %d x %d", XmlSourceName().GetString(),
                    problem.GetString(), width, height);
  m_width = width;
  m_height = height;
  SetBounds(CRect(0, 0, m_width, m_height));
  return TRUE;
}

// One load from the parse of the dialog's file to its last control, so that what the file
// says of the dialog itself pays the same budget as its controls. False when the dialog is
// refused.
BOOL CDlgBase::BuildFromXml() {
  const kit::ControlBudget::Scope building(XmlSourceName());
  XmlDocumentHolder doc;
  XmlNodeHandle root;
  if (!LoadDialogXml(doc, root)) return FALSE;
  if (root.IsValid()) {
    LoadFromXmlNode(root, TRUE);
    SetBounds(CRect(0, 0, m_width, m_height));
  }
  kit::MarkStartup(L"dialog-xml-and-attributes");
  ApplyPendingSize();
  if (HasGivenSize(root) && !FitSizeToScreens()) return FALSE;
  SetWindowText(m_title);
  SetWindowPos(m_topmost != 0 ? HWND_TOPMOST : HWND_TOP, 0, 0, m_width, m_height, SWP_NOMOVE | SWP_HIDEWINDOW);
  CRect rcClient;
  GetClientRect(&rcClient);

  if (root.IsValid()) {
    XmlNodeHandle base = root.GetChild(L"base");
    if (base.IsValid()) CreateBaseControlsFromXml(rcClient, base);
    kit::MarkStartup(L"dialog-base-controls");
    XmlNodeHandle body = root.GetChild(L"body");
    if (body.IsValid()) CreateChildrenFromXml(rcClient, body);
    kit::MarkStartup(L"dialog-body-controls");
    // Part of a dialog would be a window that misleads: it is refused whole, as one whose
    // XML cannot be used.
    if (kit::ControlBudget::Refused()) {
      CString problem = kit::ControlBudget::TakeMarkupRefusal();
      if (problem.IsEmpty()) {
        problem.Format(L"it and the files it includes hold more than %d controls",
                       int(kit::ControlBudget::kMaxControlsPerLoad));
      }
      RefuseBuild(problem);
      return FALSE;
    }
    ApplyPendingControlSettings();
  }
  return TRUE;
}

BOOL CDlgBase::OnInitDialog() {
  CDialog::OnInitDialog();
  SendMessage(WM_SETICON, ICON_BIG, LPARAM(m_icon));
  SendMessage(WM_SETICON, ICON_SMALL, LPARAM(m_smallIcon));

  kit::MarkStartup(L"dialog-window-made");
  if (!BuildFromXml()) {
    // No window without its XML: an empty window of no size could not be seen, used or
    // closed. Destroying it here makes the window's creation fail.
    DestroyWindow();
    return FALSE;
  }
  if (m_appWin == 0) ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
  // A dialog built hidden may never be shown (the notification dialog, made at every
  // start): its background waits until it is.
  if (m_showWhenReady) {
    // The handler asked for the background may have deleted this dialog or released the
    // kit: nothing is left to build then.
    const ObjectWatch watch(this);
    InitBackground();
    if (watch.Lost()) return FALSE;
  } else {
    m_backgroundPending = TRUE;
  }
  kit::MarkStartup(L"dialog-background");
  CenterWindow();
  if (m_showWhenReady) ShowWindow(SW_SHOW);
  kit::MarkStartup(L"dialog-shown");
  SetUpShadow();
  kit::MarkStartup(L"dialog-shadow");

  m_animationTimerId = StartTimer(kAnimationPeriodMs, CString(), FALSE);
  // The tooltip window is made when the first tip is to show (EnsureTooltip): making it
  // costs the start more than anything else in this step, and many dialogs show no tip.
  m_ready = TRUE;

  // The main dialog (the first of the kit's list) receives the worker's tasks from now on.
  DuiSystem* kit = DuiSystem::Existing();
  if (kit != nullptr && kit->GetDialogAt(0) == this) kit->PublishMainDialogWindow();

  kit::MarkStartup(L"dialog-timer-tooltip");
  HandlerCall(GetHandler()).ObjectReady();
  kit::MarkStartup(L"dialog-handler-ready");
  return TRUE;
}

void CDlgBase::SetUpShadow() {
  DuiSystem* kit = DuiSystem::Existing();
  HINSTANCE instance = kit != nullptr ? kit->GetModuleInstance() : nullptr;
  if (instance == nullptr) instance = GetModuleHandleW(nullptr);
  if (m_shadowImage.image) {
    CWndShadow::RegisterShadowClass(instance);
    m_shadow.AttachToWindow(m_hWnd);
    m_shadow.SetShadowImage(m_shadowImage.image.get(), m_shadowWlt, m_shadowHlt, m_shadowWrb, m_shadowHrb);
    m_shadow.SetShadowGeometry(m_shadow.GetShadowSize(), 0, 0);
    m_shadow.RebuildShadow(m_hWnd);
  } else if (m_shadowSize >= 1) {
    CWndShadow::RegisterShadowClass(instance);
    m_shadow.AttachToWindow(m_hWnd);
    m_shadow.SetShadowSize(m_shadowSize);  // refuses sizes beyond 20
    m_shadow.SetShadowGeometry(m_shadow.GetShadowSize(), 0, 0);
    m_shadow.RebuildShadow(m_hWnd);
  }
}

CControlBase* CDlgBase::CreateChildForTag(CString tag) {
  DuiSystem* kit = DuiSystem::Existing();
  return kit != nullptr ? kit->CreateControlForTag(tag, m_hWnd, this) : nullptr;
}

void CDlgBase::AppendCreated(XmlNodeHandle element, std::vector<CControlBase*>& controls,
                             std::vector<CControlBase*>& decorations) {
  for (XmlNodeHandle child = element.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
    CControlBase* control = CreateChildForTag(child.GetName());
    if (control == nullptr) continue;
    control->LoadFromXmlNode(child, TRUE);
    if (control->MatchesTag(L"area") || control->MatchesTag(L"frame")) {
      decorations.push_back(control);
    } else {
      controls.push_back(control);
    }
  }
}

void CDlgBase::CreateBaseControlsFromXml(CRect rcClient, XmlNodeHandle base) {
  (void)rcClient;  // controls place themselves inside the dialog's bounds
  AppendCreated(base, m_baseControls, m_baseDecorations);
}

void CDlgBase::CreateChildrenFromXml(CRect rcClient, XmlNodeHandle body) {
  if (!m_frame.IsEmpty()) {
    auto* picture = new CDuiPicture(m_hWnd, this, rcClient);
    picture->ApplyImageAttribute(m_frame, FALSE);
    if (m_widthLt != 0) {
      picture->SetMidMode(m_widthLt, m_heightLt, m_widthRb, m_heightRb);
    } else {
      picture->SetFrameMode(m_frameSize);
    }
    picture->ApplyPositionSpec(L"0,0,-0,-0", TRUE);
    m_baseDecorations.push_back(picture);
  }
  AppendCreated(body, m_bodyControls, m_bodyDecorations);
}

void CDlgBase::PresetControl(CString controlName, CString kind, CString value) {
  m_pending.push_back({controlName, kind, value});
}

void CDlgBase::ApplyPendingSize() {
  for (const PendingControlSetting& setting : m_pending) {
    if (!setting.controlName.IsEmpty()) continue;
    if (setting.kind == L"width") {
      m_width = kit::ParseIntText(setting.value);
    } else if (setting.kind == L"height") {
      m_height = kit::ParseIntText(setting.value);
    } else {
      continue;
    }
    SetBounds(CRect(0, 0, m_width, m_height));
  }
}

namespace {

void ApplyVisible(CDlgBase&, CControlBase* control, const CString& value) {
  control->SetVisibleFlag(kit::ParseIntText(value));
  if (CDuiObject* parent = control->GetParent()) parent->OnChildRedraw(control->GetBounds(), TRUE, control);
}

void ApplyDisable(CDlgBase&, CControlBase* control, const CString& value) {
  control->SetDisabledAndRedraw(kit::ParseIntText(value));
}

// Only controls with a title and an image (text-and-image controls) take these two.
void ApplyTitle(CDlgBase&, CControlBase* control, const CString& value) {
  if (auto* font = dynamic_cast<CControlBaseFont*>(control)) font->SetTitleAndRedraw(value);
}

void ApplyImage(CDlgBase&, CControlBase* control, const CString& value) {
  if (auto* font = dynamic_cast<CControlBaseFont*>(control)) font->ApplyImageAttribute(value, TRUE);
}

void ApplyCheck(CDlgBase&, CControlBase* control, const CString& value) {
  // Only the exact text "true" checks.
  BOOL checked = value == L"true" ? TRUE : FALSE;
  if (control->MatchesTag(L"chkbtn")) {
    if (auto* check = dynamic_cast<CCheckButton*>(control)) check->SetChecked(checked);
  } else if (control->MatchesTag(L"radiobtn")) {
    if (auto* radio = dynamic_cast<CDuiRadioButton*>(control)) radio->SetChecked(checked);
  }
}

void ApplyValue(CDlgBase&, CControlBase* control, const CString& value) {
  if (!control->MatchesTag(L"combobox")) return;
  if (auto* combo = dynamic_cast<CDuiComboBox*>(control)) combo->SelectByValue(value);
}

}  // namespace

const CDlgBase::PendingEntry CDlgBase::kPendingKinds[] = {
    {L"visible", &ApplyVisible}, {L"disable", &ApplyDisable}, {L"title", &ApplyTitle},
    {L"image", &ApplyImage},     {L"check", &ApplyCheck},     {L"value", &ApplyValue},
};

void CDlgBase::ApplyPendingControlSettings() {
  for (const PendingControlSetting& setting : m_pending) {
    if (setting.controlName.IsEmpty()) continue;
    CControlBase* control = FindControlByName(setting.controlName);
    if (control == nullptr) control = FindBaseControlByName(setting.controlName);
    if (control == nullptr) continue;
    for (const PendingEntry& entry : kPendingKinds) {
      if (setting.kind == entry.kind) {
        entry.apply(*this, control, setting.value);
        break;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// Lookup

CControlBase* CDlgBase::FindInList(const std::vector<CControlBase*>& list, UINT id, const CString* name,
                                   BOOL deep) {
  for (CControlBase* control : list) {
    if (name != nullptr ? control->GetObjectName() == *name : control->GetObjectId() == id) return control;
    if (!deep) continue;
    CControlBase* found = name != nullptr ? control->FindChildByName(*name) : control->FindChildById(id);
    if (found != nullptr) return found;
  }
  return nullptr;
}

CControlBase* CDlgBase::FindControlById(UINT id) {
  CControlBase* found = FindInList(m_bodyControls, id, nullptr, TRUE);
  return found != nullptr ? found : FindInList(m_bodyDecorations, id, nullptr, TRUE);
}

CControlBase* CDlgBase::FindControlByName(const CString& name) {
  CControlBase* found = FindInList(m_bodyControls, 0, &name, TRUE);
  return found != nullptr ? found : FindInList(m_bodyDecorations, 0, &name, TRUE);
}

CControlBase* CDlgBase::FindBaseControlById(UINT id) {
  CControlBase* found = FindInList(m_baseControls, id, nullptr, FALSE);
  return found != nullptr ? found : FindInList(m_baseDecorations, id, nullptr, FALSE);
}

CControlBase* CDlgBase::FindBaseControlByName(const CString& name) {
  CControlBase* found = FindInList(m_baseControls, 0, &name, FALSE);
  return found != nullptr ? found : FindInList(m_baseDecorations, 0, &name, FALSE);
}

CControlBase* CDlgBase::SearchControlById(UINT id) {
  CControlBase* found = FindControlById(id);
  return found != nullptr ? found : FindBaseControlById(id);
}

CControlBase* CDlgBase::SearchControlByName(const CString& name) {
  CControlBase* found = FindControlByName(name);
  return found != nullptr ? found : FindBaseControlByName(name);
}

void CDlgBase::OnControlRemoving(CControlBase* control) {
  if (control == nullptr) return;
  if (m_focusControl != nullptr && (m_focusControl == control || control->IsInSubtree(m_focusControl))) {
    m_focusControl = nullptr;
  }
  if (m_hoveredControl == control) m_hoveredControl = nullptr;
}
