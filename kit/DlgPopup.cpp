// Sections: construction and creation, content, attributes, controls and lookups, painting,
// input, events from children, closing.
#include "kit/DlgPopup.h"

#include <shlwapi.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "kit/ControlBase.h"
#include "kit/ControlBudget.h"
#include "kit/DlgBase.h"
#include "kit/DrawUtils.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/ImageFactory.h"
#include "kit/ImageSlot.h"
#include "kit/ObjectWatch.h"
#include "kit/SafeLog.h"
#include "kit/XmlAccess.h"
#include "kit/IntText.h"
#include "kit/WindowSize.h"

namespace {

// The default look without a picture: a white window with a one-pixel frame of this blue.
const COLORREF kDefaultFrameColor = 0xD19300;  // red 0, green 147, blue 209
const COLORREF kDefaultFillColor = 0xFFFFFF;
const UINT kAnimationPeriodMs = 30;
const int kWheelStep = 120;

const kit::AttributeWord kModes[] = {
    {L"image", CDlgPopup::kModeImage},
    {L"frame", CDlgPopup::kModeFrame},
    {L"mid", CDlgPopup::kModeMid},
};

// The button-up and move a control gets when the mouse leaves its window for good.
const CPoint kNowhere(-1, -1);

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction and creation

CDlgPopup::CDlgPopup() = default;

CDlgPopup::~CDlgPopup() {
  // Controls taken out while a route ran here go while what they were part of is whole.
  RunPendingFrees();
  // A tick must not reach a popup that is half torn down.
  StopAllTimers();
  m_hoveredControl = nullptr;
  m_focusControl = nullptr;
  for (CControlBase* control : m_controls) delete control;
  m_controls.clear();
  for (CControlBase* decoration : m_decorations) delete decoration;
  m_decorations.clear();
  m_background.reset();
}

BOOL CDlgPopup::CreatePopup(CRect rc, UINT uMessageID, HWND parent) {
  LPCWSTR className = RegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
  m_messageId = uMessageID;
  m_x = rc.left;
  m_y = rc.top;
  if (m_width != 0 && m_height != 0) {
    rc = CRect(m_x, m_y, m_x + m_width, m_y + m_height);
  } else {
    m_width = rc.Width();
    m_height = rc.Height();
  }
  m_askedSize = rc.Size();
  const DWORD exStyle = WS_EX_TOOLWINDOW | (m_topmost ? WS_EX_TOPMOST : 0);
  return CreateEx(exStyle, className, L"", WS_POPUP, rc, parent);
}

BOOL CDlgPopup::CreatePopupWithResourceImage(CRect rc, UINT uMessageID, UINT uResourceId, int nMode,
                                             int nFrameSize, HWND parent) {
  LoadBackgroundResource(uResourceId);
  m_backgroundMode = nMode;
  m_frameSize = nFrameSize;
  m_width = rc.Width();
  m_height = rc.Height();
  return CreatePopup(rc, uMessageID, parent);
}

BOOL CDlgPopup::CreatePopupWithImageFile(CRect rc, UINT uMessageID, CString file, int nMode, int nFrameSize,
                                         HWND parent) {
  LoadBackgroundFile(file);
  m_backgroundMode = nMode;
  m_frameSize = nFrameSize;
  m_width = rc.Width();
  m_height = rc.Height();
  return CreatePopup(rc, uMessageID, parent);
}

int CDlgPopup::OnCreate(LPCREATESTRUCTW) {
  ModifyStyle(WS_CAPTION, WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME);
  ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW);

  if (m_backgroundMode == kModeImage && m_background != nullptr) {
    SetWindowPos(nullptr, m_x, m_y, m_backgroundWidth, m_backgroundHeight, SWP_SHOWWINDOW);
    m_width = m_backgroundWidth;
    m_height = m_backgroundHeight;
  }
  Invalidate();

  m_created = TRUE;
  CRect client;
  GetClientRect(&client);
  OnPopupCreated(client);

  m_timerId = StartTimer(kAnimationPeriodMs, CString(), FALSE);
  m_open = TRUE;
  return 0;
}

// ---------------------------------------------------------------------------------------
// Content

// Held while loading: a deletion the handler asks for in its ready call waits until the
// load has returned.
BOOL CDlgPopup::LoadContentFile(CString name) {
  const CWndHold hold(this);
  DuiSystem* kit = DuiSystem::Existing();
  // The file is parsed inside the content's load, which pays for what it holds.
  const kit::ControlBudget::Scope building(name);
  XmlDocumentHolder document;
  if (kit == nullptr || !kit->LoadXmlFile(document, name)) return TRUE;
  m_contentFile = name;
  return LoadContent(document, building);
}

BOOL CDlgPopup::LoadContentText(CString text) {
  const CWndHold hold(this);
  m_contentText = text;
  const kit::ControlBudget::Scope building(ContentSourceName());
  XmlDocumentHolder document;
  if (document.LoadFromText(text, XmlDocumentHolder::kParseFile).status != pugi::status_ok) return TRUE;
  return LoadContent(document, building);
}

BOOL CDlgPopup::LoadContent(const XmlDocumentHolder& document, const kit::ControlBudget::Scope& building) {
  XmlNodeHandle root = document.GetChild(L"popup");
  if (!root.IsValid()) return TRUE;
  const BOOL loaded = LoadFromXmlNode(root, TRUE);
  if (loaded && building.IsOutermost() && kit::ControlBudget::Refused()) RefuseContent();
  return loaded;
}

BOOL CDlgPopup::LoadFromXmlNode(XmlNodeHandle node, BOOL bLoadChildren) {
  if (!CDuiObject::LoadFromXmlNode(node, bLoadChildren)) return FALSE;
  if (bLoadChildren) {
    CDuiObject::SetBounds(CRect(0, 0, m_width, m_height));
    const kit::ControlBudget::Scope building(ContentSourceName());
    if (node.IsValid()) CreateChildrenFromXml(m_bounds, node);
    if (kit::ControlBudget::Refused()) {
      // A load that holds this one (a menu) refuses it itself.
      if (building.IsOutermost()) RefuseContent();
      return TRUE;
    }
    // The last step: the handler may take the popup away while it answers.
    const ObjectWatch watch(this);
    HandlerCall(GetHandler()).ObjectReady();
    if (watch.Lost()) return FALSE;
  }
  return TRUE;
}

// Part of a popup would offer what the file does not: it keeps its default look and no
// controls, as when its file cannot be read.
void CDlgPopup::RefuseContent() {
  CString problem = kit::ControlBudget::TakeMarkupRefusal();
  if (problem.IsEmpty()) problem.Format(L"it holds more than %d controls", int(kit::ControlBudget::kMaxControlsPerLoad));
  kitlog::LogSafely(LOGSEV_ERROR, L"The popup %s is shown empty: %s", ContentSourceName().GetString(),
                    problem.GetString());
  m_hoveredControl = nullptr;
  m_focusControl = nullptr;
  for (auto* list : {&m_controls, &m_decorations}) {
    for (CControlBase* control : *list) delete control;
    list->clear();
  }
}

CString CDlgPopup::ContentSourceName() const {
  if (!m_contentFile.IsEmpty()) return m_contentFile;
  return !m_contentText.IsEmpty() ? CString(L"the popup's XML text") : CString(L"without XML");
}

void CDlgPopup::CreateChildrenFromXml(CRect, XmlNodeHandle node) {
  for (XmlNodeHandle element = node.GetFirstChild(); element.IsValid(); element = element.GetNextSibling()) {
    LPCWSTR tag = element.GetName();
    if (tag[0] == L'\0') continue;  // text between the elements
    CControlBase* control = CreateChildForTag(tag);
    if (control == nullptr) continue;
    if (!control->LoadFromXmlNode(element, TRUE)) {
      delete control;
      continue;
    }
    if (control->MatchesTag(L"area") || control->MatchesTag(L"frame")) {
      m_decorations.push_back(control);
    } else {
      m_controls.push_back(control);
    }
  }
  m_open = TRUE;
}

void CDlgPopup::SetOwnerObject(CDuiObject* owner) {
  m_ownerObject = owner;
}

// ---------------------------------------------------------------------------------------
// Attributes

// The sizes and borders answer 1, the alpha values and "img-ecm" 0, whether loading or not.
const kit::AttributeRow<CDlgPopup> CDlgPopup::kAttributes[] = {
    {L"bkmode", kit::WordField<&CDlgPopup::m_backgroundMode, kModes>{}},
    {L"bkimg", &CDlgPopup::ApplyBackgroundImageAttribute},
    {L"bkalpha", kit::IntField<&CDlgPopup::m_bkAlpha, kit::kAnswerZero>{}},
    {L"translucent", kit::IntField<&CDlgPopup::m_translucent, kit::kAnswerZero>{}},
    {L"width", kit::IntField<&CDlgPopup::m_width, kit::kAnswerOne>{}},
    {L"height", kit::IntField<&CDlgPopup::m_height, kit::kAnswerOne>{}},
    {L"framesize", kit::IntField<&CDlgPopup::m_frameSize, kit::kAnswerOne>{}},
    {L"width-lt", kit::IntField<&CDlgPopup::m_borderLeft, kit::kAnswerOne>{}},
    {L"height-lt", kit::IntField<&CDlgPopup::m_borderTop, kit::kAnswerOne>{}},
    {L"width-rb", kit::IntField<&CDlgPopup::m_borderRight, kit::kAnswerOne>{}},
    {L"height-rb", kit::IntField<&CDlgPopup::m_borderBottom, kit::kAnswerOne>{}},
    {L"img-ecm", kit::IntField<&CDlgPopup::m_imageEcm, kit::kAnswerZero>{}},
    {L"autoclose", kit::IntField<&CDlgPopup::m_autoClose, kit::kAnswerOne>{}},
    {L"topmost", kit::IntField<&CDlgPopup::m_topmost, kit::kAnswerOne>{}},
};

HRESULT CDlgPopup::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CDuiObject>(*this, kAttributes, name, value, loading);
}

HRESULT CDlgPopup::ApplyBackgroundImageAttribute(CString value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  if (value.Find(L"skin:") == 0) {
    value = DuiSystem::LookupSkinImageIfAny(value);
    if (value.IsEmpty()) return E_FAIL;
  }
  // A failed load is not reported: the popup keeps its default look.
  if (value.Find(L'.') >= 0) {
    LoadBackgroundFile(value);
  } else {
    LoadBackgroundResource(static_cast<UINT>(kit::ParseIntText(value)));
  }
  return HandledResult(loading);
}

BOOL CDlgPopup::LoadBackgroundFile(CString file) {
  std::shared_ptr<Gdiplus::Image> image;
  // Through the share of the load that reads the popup's file, as every picture a file
  // names: decoded once for the load and counted among its pictures.
  if (!kit::LoadNamedPicture(image, file, FALSE, kit::ControlBudget::Pictures()) || image == nullptr) return FALSE;
  m_background = std::move(image);
  m_backgroundWidth = static_cast<int>(m_background->GetWidth());
  m_backgroundHeight = static_cast<int>(m_background->GetHeight());
  if (m_created) Invalidate();
  return TRUE;
}

BOOL CDlgPopup::LoadBackgroundResource(UINT id) {
  std::shared_ptr<Gdiplus::Image> image;
  if (!CreateImageFromResource(id, L"PNG", m_imageEcm, image)) return FALSE;
  m_background = std::move(image);
  m_backgroundWidth = static_cast<int>(m_background->GetWidth());
  m_backgroundHeight = static_cast<int>(m_background->GetHeight());
  if (m_created) Invalidate();
  return TRUE;
}

void CDlgPopup::SetFrameSize(int size) {
  m_frameSize = size;
  if (IsWindow()) Invalidate();
}

BOOL CDlgPopup::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, L"popup") == 0) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Controls and lookups

CControlBase* CDlgPopup::CreateChildForTag(CString tag) {
  DuiSystem* kit = DuiSystem::Existing();
  return kit != nullptr ? kit->CreateControlForTag(tag, m_hWnd, this) : nullptr;
}

CControlBase* CDlgPopup::FindControlById(UINT id) {
  for (const auto* list : {&m_controls, &m_decorations}) {
    for (CControlBase* control : *list) {
      if (control == nullptr) continue;
      if (control->GetObjectId() == id) return control;
      if (CControlBase* found = control->FindChildById(id)) return found;
    }
  }
  return nullptr;
}

CControlBase* CDlgPopup::FindControlByName(CString name) {
  for (const auto* list : {&m_controls, &m_decorations}) {
    for (CControlBase* control : *list) {
      if (control == nullptr) continue;
      if (control->GetObjectName() == name) return control;
      if (CControlBase* found = control->FindChildByName(name)) return found;
    }
  }
  return nullptr;
}

CControlBase* CDlgPopup::SetControlBounds(CControlBase* control, CRect rc) {
  if (control == nullptr) return nullptr;
  control->SetBounds(rc);
  RefreshHoverAtCursor();
  return control;
}

CControlBase* CDlgPopup::SetControlBoundsById(UINT id, CRect rc) {
  CControlBase* control = FindControlById(id);
  return control != nullptr ? SetControlBounds(control, rc) : nullptr;
}

CControlBase* CDlgPopup::ShowControl(CControlBase* control, BOOL bShow) {
  if (control == nullptr) return nullptr;
  control->SetVisibleFlag(bShow);
  if (CDuiObject* parent = control->GetParent()) parent->OnChildRedraw(control->GetBounds(), TRUE, control);
  RefreshHoverAtCursor();
  return control;
}

CControlBase* CDlgPopup::ShowControlById(UINT id, BOOL bShow) {
  CControlBase* control = FindControlById(id);
  return control != nullptr ? ShowControl(control, bShow) : nullptr;
}

CControlBase* CDlgPopup::DisableControl(CControlBase* control, BOOL bDisable) {
  if (control == nullptr) return nullptr;
  if (bDisable != control->IsDisabled()) {
    control->SetDisabledFlag(bDisable);
    CDuiObject* parent = control->GetParent();
    if (control->IsVisible() && parent != nullptr) parent->OnChildRedraw(control->GetBounds(), TRUE, control);
  }
  RefreshHoverAtCursor();
  return control;
}

CControlBase* CDlgPopup::DisableControlById(UINT id, BOOL bDisable) {
  CControlBase* control = FindControlById(id);
  return control != nullptr ? DisableControl(control, bDisable) : nullptr;
}

void CDlgPopup::RefreshAllControls() {
  for (CControlBase* decoration : m_decorations) {
    if (decoration != nullptr) decoration->SetImageCurrent(FALSE);
  }
  for (CControlBase* control : m_controls) {
    if (control != nullptr) control->SetImageCurrent(FALSE);
  }
  if (IsWindow()) Invalidate(TRUE);
}

void CDlgPopup::RefreshHoverAtCursor() {
  if (!IsWindow()) return;
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  HandleMouseMoveAt(0, CPoint(cursor));
}

void CDlgPopup::SetFocusControl(CControlBase* control) {
  if (control == m_focusControl) return;
  if (m_focusControl != nullptr) m_focusControl->SetKeyboardFocus(FALSE);
  if (control != nullptr) control->SetKeyboardFocus(TRUE);
  m_focusControl = control;
}

CControlBase* CDlgPopup::FindNextTabStop() { return FindTabStop(FALSE); }

CControlBase* CDlgPopup::FindPrevTabStop() { return FindTabStop(TRUE); }

// The same walk a container makes over its children: past the focus control first, then
// from the start again (wrapping around), descending only into the hovered control.
CControlBase* CDlgPopup::FindTabStop(BOOL backward) {
  const size_t count = m_controls.size();
  auto at = [&](size_t step) { return m_controls[backward ? count - 1 - step : step]; };
  auto qualifies = [](const CControlBase* control) {
    return control != nullptr && control->IsVisible() && !control->IsDisabled() && control->IsTabStop();
  };

  BOOL focusPassed = FALSE;
  for (size_t step = 0; step < count; ++step) {
    CControlBase* control = at(step);
    if (m_focusControl == nullptr || focusPassed) {
      if (qualifies(control)) return control;
    } else if (control == m_focusControl) {
      focusPassed = TRUE;
    }
  }

  for (size_t step = 0; step < count; ++step) {
    CControlBase* control = at(step);
    if (m_hoveredControl == nullptr) m_hoveredControl = control;
    if (qualifies(control) && (focusPassed || m_focusControl == nullptr)) return control;
    if (control == m_hoveredControl && control != nullptr) {
      CControlBase* found =
          backward ? control->FindPrevTabStop(m_focusControl) : control->FindNextTabStop(m_focusControl);
      if (found != nullptr) return found;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Painting

BOOL CDlgPopup::PrepareFrame(CSize size) {
  if (m_frame.GetSafeHandle() != nullptr && size == m_frameBitmapSize) return TRUE;
  m_frame.DeleteObject();
  m_frameBits = nullptr;
  m_frameBitmapSize = CSize();
  HBITMAP bitmap = CreateArgbDibSection(CRect(0, 0, size.cx, size.cy));
  if (bitmap == nullptr) return FALSE;
  m_frame.Attach(bitmap);
  DIBSECTION section = {};
  if (::GetObjectW(bitmap, sizeof(section), &section) == sizeof(section)) {
    m_frameBits = static_cast<const DWORD*>(section.dsBm.bmBits);
  }
  m_frameBitmapSize = size;
  return TRUE;
}

DWORD CDlgPopup::GetFramePixel(int x, int y) const {
  if (m_frameBits == nullptr || x < 0 || y < 0 || x >= m_frameBitmapSize.cx || y >= m_frameBitmapSize.cy) return 0;
  ::GdiFlush();
  // Bottom-up rows: the first row in memory is the bottom of the window.
  return m_frameBits[(m_frameBitmapSize.cy - 1 - y) * m_frameBitmapSize.cx + x];
}

void CDlgPopup::PaintPopup(CDC* pDC) {
  if (!m_created) return;
  CRect rc;
  GetClientRect(&rc);
  if (rc.IsRectEmpty() || !PrepareFrame(rc.Size())) return;

  DWORD flags = 0;
  if (m_bkAlpha) flags = m_background != nullptr ? ULW_ALPHA : ULW_COLORKEY;
  CMemoryDC memory(pDC);
  CScopedSelect selectFrame(memory, m_frame);
  if (!selectFrame.IsSelected()) return;
  memory.SetBkMode(TRANSPARENT);
  // Only a frame shown by its pixels' alpha needs the controls' fills opaque in it.
  memory.SetAlphaShown(flags == ULW_ALPHA);

  if (m_background != nullptr) {
    Gdiplus::Graphics graphics(memory.GetSafeHdc());
    switch (m_backgroundMode) {
      case kModeFrame:
        DrawNineGridImage(m_frameSize, rc, &graphics, m_background.get(), 0, 0, m_backgroundWidth,
                          m_backgroundHeight);
        break;
      case kModeMid:
        DrawNineGridImageWithBorders(rc, m_borderLeft, m_borderTop, &graphics, m_background.get(), 0,
                                     m_backgroundWidth, m_backgroundHeight, m_borderRight, m_borderBottom);
        break;
      default:
        graphics.DrawImage(m_background.get(), 0, 0, m_backgroundWidth, m_backgroundHeight);
        break;
    }
  } else {
    memory.FillSolidRect(&rc, kDefaultFrameColor);
    CRect inner = rc;
    inner.DeflateRect(1, 1);
    memory.FillSolidRect(&inner, kDefaultFillColor);
  }

  PaintPopupBackground(&memory, rc);
  PaintPopupContent(&memory, rc);
  for (CControlBase* decoration : m_decorations) {
    if (decoration != nullptr) decoration->DrawTree(&memory, rc);
  }
  for (CControlBase* control : m_controls) {
    if (control != nullptr) control->DrawTree(&memory, rc);
  }

  ModifyStyleEx(0, WS_EX_LAYERED);
  POINT destination = {rc.left, rc.top};
  ClientToScreen(&destination);
  SIZE size = {rc.Width(), rc.Height()};
  POINT source = {0, 0};
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(m_translucent), AC_SRC_ALPHA};
  m_frameFlags = flags;
  m_frameAlpha = blend.SourceConstantAlpha;
  ::GdiFlush();
  ::UpdateLayeredWindow(m_hWnd, pDC->GetSafeHdc(), &destination, &size, memory.GetSafeHdc(), &source, 0, &blend,
                        flags);
}

void CDlgPopup::OnPaint() {
  CPaintDC dc(m_hWnd);
  PaintPopup(&dc);
}

void CDlgPopup::PaintPopupNow() {
  if (!m_created || !IsWindow()) return;
  CClientDC dc(m_hWnd);
  PaintPopup(&dc);
}

void CDlgPopup::PaintPopupBackground(CDC*, CRect) {}

void CDlgPopup::PaintPopupContent(CDC*, CRect) {}

void CDlgPopup::OnPopupCreated(CRect) {}

// ---------------------------------------------------------------------------------------
// Size on the screen

// Whoever sizes the popup (its XML, its opener, a menu's rows, its picture), it is shown
// within the screens and never of a negative size: it is fitted as it is shown and whenever
// it is resized while shown. The first misfit is logged, unless it is only the height of a
// popup as tall as its rows.
void CDlgPopup::OnWindowPosChanging(WINDOWPOS* pos) {
  // An opener that moves the popup restates the size it reads from the window, which the
  // window system may already have cut down: that asks for nothing new.
  CRect window;
  GetWindowRect(&window);
  if ((pos->flags & SWP_NOSIZE) == 0 && CSize(pos->cx, pos->cy) != window.Size()) {
    m_askedSize = CSize(pos->cx, pos->cy);
  }
  Default();
  const BOOL shown = (pos->flags & SWP_SHOWWINDOW) != 0 ||
                     ((GetStyle() & WS_VISIBLE) != 0 && (pos->flags & SWP_HIDEWINDOW) == 0);
  if (!shown) return;
  const kit::SizeRange range = kit::PopupSizeRange();
  CSize size = m_askedSize;
  if (IsTallAsItsRows() && size.cy > range.down.largest) size.cy = range.down.largest;
  CString problem;
  const BOOL fits = kit::FitWindowSize(size, range, problem);
  if (fits && size == m_askedSize) return;
  // The whole of the fitted popup on the screens, as near as may be where it was asked for.
  CPoint origin = (pos->flags & SWP_NOMOVE) != 0 ? window.TopLeft() : CPoint(pos->x, pos->y);
  const CRect screens = kit::VirtualScreenRect();
  origin.x = std::max(screens.left, std::min<LONG>(origin.x, screens.right - size.cx));
  origin.y = std::max(screens.top, std::min<LONG>(origin.y, screens.bottom - size.cy));
  if (!fits && !m_sizeReported) {
    m_sizeReported = TRUE;
    kitlog::LogSafely(LOGSEV_ERROR, L"The popup %s: %s; it is made %d x %d",
                    ContentSourceName().GetString(), problem.GetString(), int(size.cx),
                    int(size.cy));
  }
  m_askedSize = size;
  pos->x = origin.x;
  pos->y = origin.y;
  pos->cx = size.cx;
  pos->cy = size.cy;
  pos->flags &= ~UINT(SWP_NOSIZE | SWP_NOMOVE);
}

// ---------------------------------------------------------------------------------------
// Non-client area: the whole window is client area.

void CDlgPopup::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) {
  // Not running the default processing leaves the proposed (or current) window rectangle
  // as the client rectangle.
}

LRESULT CDlgPopup::OnNcHitTest(CPoint) { return HTCLIENT; }

BOOL CDlgPopup::OnEraseBkgnd(CDC*) { return TRUE; }

void CDlgPopup::OnMouseHover(UINT, CPoint) {}

// ---------------------------------------------------------------------------------------
// Input

BOOL CDlgPopup::HandlePopupMouseMove(CPoint) { return FALSE; }
BOOL CDlgPopup::HandlePopupLeftButtonDown(CPoint) { return FALSE; }
BOOL CDlgPopup::HandlePopupLeftButtonUp(CPoint) { return FALSE; }
BOOL CDlgPopup::HandlePopupLeftDoubleClick(CPoint) { return FALSE; }
BOOL CDlgPopup::HandlePopupKeyDown(UINT, UINT, UINT) { return FALSE; }

void CDlgPopup::OnMouseMove(UINT flags, CPoint point) { HandleMouseMoveAt(flags, point); }

void CDlgPopup::HandleMouseMoveAt(UINT flags, CPoint point) {
  if (!m_tracking) {
    TRACKMOUSEEVENT track = {sizeof(track), TME_HOVER | TME_LEAVE, m_hWnd, 1};
    m_tracking = ::TrackMouseEvent(&track);
  }

  CControlBase* hovered = m_hoveredControl;
  if ((hovered != nullptr && hovered->ContainsPoint(point) && hovered->AcceptsMouseAt(flags, point)) ||
      m_buttonHeld) {
    if (m_tracking && hovered != nullptr) {
      hovered->RouteMouseMove(flags, point);
      RefreshAllControls();
      return;
    }
    // A held button keeps the mouse with the control that took the press, or with
    // nobody when none did.
    if (m_buttonHeld) return;
  }

  m_hoveredControl = nullptr;
  if (m_tracking && !m_controls.empty()) {
    for (size_t i = 0; i < m_controls.size(); ++i) {
      CControlBase* control = m_controls[i];
      if (control == nullptr) continue;
      control->RouteMouseMove(flags, point);
      if (control->ContainsPoint(point) && control->IsResponsive()) m_hoveredControl = control;
    }
  }
  if (HandlePopupMouseMove(point) && m_created) PaintPopupNow();
  RefreshAllControls();
}

void CDlgPopup::OnLButtonDown(UINT flags, CPoint point) {
  m_doubleClick = FALSE;
  if (m_focusControl != nullptr && m_focusControl != m_hoveredControl) {
    m_focusControl->SetKeyboardFocus(FALSE);
    m_focusControl = nullptr;
  }
  if (m_hoveredControl != nullptr && !m_hoveredControl->IsVisible()) m_hoveredControl = nullptr;
  if (m_hoveredControl != nullptr && m_hoveredControl->ContainsPoint(point) &&
      m_hoveredControl->AcceptsMouseAt(flags, point)) {
    m_buttonHeld = TRUE;
    m_focusControl = m_hoveredControl;
    // The press may close the popup, or a control's action run a dialog's loop that does:
    // the popup's own message holds it, so it stays whole until the message returns.
    m_hoveredControl->RouteLeftButtonDown(flags, point);
    if (!m_captured && (m_hoveredControl == nullptr || m_hoveredControl->AcceptsMouseAt(flags, point))) {
      SetCapture();
      m_captured = TRUE;
      RefreshAllControls();
      return;
    }
  }
  if (!HandlePopupLeftButtonDown(point)) {
    RefreshAllControls();
  } else if (m_created) {
    PaintPopupNow();
  }
}

void CDlgPopup::OnLButtonUp(UINT flags, CPoint point) {
  if (m_captured) {
    ::ReleaseCapture();
    m_captured = FALSE;
  }
  m_buttonHeld = FALSE;
  if (m_hoveredControl != nullptr) {
    if (m_hoveredControl->IsVisible()) {
      const CRect bounds = m_hoveredControl->GetBounds();
      m_hoveredControl->RouteLeftButtonUp(flags, point);
      if (!bounds.PtInRect(point)) m_hoveredControl = nullptr;
    } else {
      m_hoveredControl = nullptr;
    }
  }
  m_doubleClick = FALSE;
  if (HandlePopupLeftButtonUp(point) && m_created) PaintPopupNow();
  RefreshAllControls();
  Default();
}

void CDlgPopup::OnLButtonDblClk(UINT flags, CPoint point) {
  m_doubleClick = TRUE;
  if (m_hoveredControl != nullptr) {
    if (m_hoveredControl->IsVisible() && m_hoveredControl->IsResponsive()) {
      const CRect bounds = m_hoveredControl->GetBounds();
      m_hoveredControl->RouteLeftDoubleClick(flags, point);
      if (!bounds.PtInRect(point)) m_hoveredControl = nullptr;
    } else {
      m_hoveredControl = nullptr;
    }
  }
  if (HandlePopupLeftDoubleClick(point) && m_created) PaintPopupNow();
  RefreshAllControls();
  Default();
}

BOOL CDlgPopup::OnMouseWheel(UINT, short delta, CPoint screenPoint) {
  POINT client = screenPoint;
  ScreenToClient(&client);
  const CPoint point(client);
  const int steps = delta / kWheelStep;  // truncates toward zero: 119 is no step
  if (steps == 0) return FALSE;
  const UINT direction = steps < 0 ? 1 : 0;  // 1: toward the user
  BOOL taken = FALSE;
  for (int i = 0; i < std::abs(steps); ++i) {
    BOOL stepTaken = FALSE;
    if (m_hoveredControl != nullptr) stepTaken = m_hoveredControl->RouteScroll(TRUE, direction, point);
    for (size_t k = 0; !stepTaken && k < m_controls.size(); ++k) {
      if (m_controls[k] != nullptr) stepTaken = m_controls[k]->RouteScroll(TRUE, direction, point);
    }
    if (stepTaken) taken = TRUE;
  }
  return taken;
}

void CDlgPopup::OnKeyDown(UINT key, UINT repeatCount, UINT flags) {
  const CControlBase::KeyPressScope press;
  if (m_hoveredControl != nullptr && m_hoveredControl->RouteKeyDown(key, repeatCount, flags)) return;
  for (size_t i = 0; i < m_controls.size(); ++i) {
    if (m_controls[i] != nullptr && m_controls[i]->RouteKeyDown(key, repeatCount, flags)) return;
  }
  if (!HandlePopupKeyDown(key, repeatCount, flags)) Default();
}

void CDlgPopup::OnMouseLeave() {
  m_tracking = FALSE;
  if (m_buttonHeld) return;
  if (m_hoveredControl != nullptr) {
    m_hoveredControl->RouteMouseMove(0, kNowhere);
    RefreshAllControls();
    m_hoveredControl = nullptr;
  }
}

BOOL CDlgPopup::OnNcActivate(BOOL active) {
  if (!active && m_autoClose) {
    RequestClose();
    return TRUE;
  }
  if (!active) {
    m_tracking = FALSE;
    m_captured = FALSE;
    m_doubleClick = FALSE;
    if (m_buttonHeld) {
      m_buttonHeld = FALSE;
      if (m_hoveredControl != nullptr) m_hoveredControl->RouteLeftButtonUp(0, kNowhere);
    } else if (m_hoveredControl != nullptr) {
      m_hoveredControl->RouteMouseMove(0, kNowhere);
    }
    m_hoveredControl = nullptr;
  }
  if (IsWindow()) Invalidate();
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Timer

void CDlgPopup::OnTimerTick(UINT uTimerID) {
  if (uTimerID != m_timerId || m_timerId == 0) return;
  for (size_t i = 0; i < m_controls.size(); ++i) {
    if (m_controls[i] != nullptr) m_controls[i]->RouteTimerTick();
  }
}

// ---------------------------------------------------------------------------------------
// Events from children

LRESULT CDlgPopup::OnChildEvent(UINT uID, UINT uEvent, WPARAM wParam, LPARAM lParam) {
  CControlBase* control = FindControlById(uID);
  if (control == nullptr) return 0;
  if (uID == 902 || control->GetObjectName() == L"button.close") {
    RequestCloseNow();
    return 0;
  }
  RouteEventToControl(uID, uEvent, wParam, lParam);
  return 0;
}

LRESULT CDlgPopup::RouteEventToControl(UINT uID, UINT uEvent, WPARAM wParam, LPARAM lParam) {
  // A control's action may close the popup and a dialog it opens may run its own loop:
  // the list is read again; the report that led here holds the popup.
  for (size_t i = 0; i < m_controls.size(); ++i) {
    CControlBase* control = m_controls[i];
    if (control != nullptr && control->GetObjectId() == uID) control->DispatchControlEvent(uID, uEvent, wParam, lParam);
  }
  return 0;
}

LRESULT CDlgPopup::OnChildRedraw(CRect rc, BOOL bRefreshImage, CControlBase* child) {
  if (child == nullptr) return 0;
  if (bRefreshImage) child->SetImageCurrent(FALSE);
  if (m_open) {
    bool after = false;
    for (CControlBase* control : m_controls) {
      if (control == child) {
        after = true;
        continue;
      }
      if (!after || control == nullptr || !control->IsVisible()) continue;
      CRect overlap;
      const CRect bounds = control->GetBounds();
      if (overlap.IntersectRect(bounds, rc)) {
        control->SetImageCurrent(FALSE);
        CRect joined;
        joined.UnionRect(rc, bounds);
        rc = joined;
      }
    }
  }
  if (IsWindow()) InvalidateRect(&rc, TRUE);
  return 0;
}

void CDlgPopup::SendEventToOwner(UINT uEvent, WPARAM wParam, LPARAM lParam) {
  CDuiObject* owner = m_ownerObject.Get();
  if (owner == nullptr) return;
  if (owner->MatchesTag(L"dlg")) {
    if (auto* dialog = dynamic_cast<CDlgBase*>(owner)) dialog->RouteEventToControl(m_id, uEvent, wParam, lParam);
  } else if (owner->MatchesTag(L"popup")) {
    if (auto* popup = dynamic_cast<CDlgPopup*>(owner)) popup->RouteEventToControl(m_id, uEvent, wParam, lParam);
  } else if (auto* control = dynamic_cast<CControlBase*>(owner)) {
    control->DispatchControlEvent(m_id, uEvent, wParam, lParam);
  }
}

BOOL CDlgPopup::SendToParentWindow(UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND owner = IsWindow() ? GetParent() : nullptr;
  if (owner == nullptr) return FALSE;
  ::SendMessageW(owner, msg, wParam, lParam);
  return TRUE;
}

BOOL CDlgPopup::PostToParentWindow(UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND owner = IsWindow() ? GetParent() : nullptr;
  if (owner == nullptr) return FALSE;
  ::PostMessageW(owner, msg, wParam, lParam);
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Closing

BOOL CDlgPopup::RequestClose() {
  RequestCloseNow();
  return TRUE;
}

void CDlgPopup::RequestCloseNow() {
  if (IsWindow()) PostMessage(WM_CLOSE);
  m_open = FALSE;
}

void CDlgPopup::OnClose() {
  // Several requests may be queued (a close control, then the deactivation): the owner
  // hears of the close once, and a WM_CLOSE that arrives after the owner destroyed the
  // popup in its answer touches nothing.
  if (m_closeReported) return;
  m_closeReported = TRUE;
  m_open = FALSE;
  HWND owner = GetParent();
  if (owner != nullptr) {
    // The owner may destroy the popup in its answer; this message holds the object.
    const HWND window = m_hWnd;
    ::SendMessageW(owner, m_messageId, 1, 0);
    if (!::IsWindow(window)) return;
  }
  DestroyWindow();
}

void CDlgPopup::OnDestroy() {
  Default();
  StopAllTimers();
}

// Its own WM_NCDESTROY holds it: it goes once that message, and any message or tick
// further out that was running on it, returns.
void CDlgPopup::PostNcDestroy() {
  CWnd::PostNcDestroy();
  DeleteWhenReleased();
}

void FreeUnopenedPopup(const WeakRef<CDlgPopup>& popup) {
  if (CDlgPopup* unopened = popup.Get()) unopened->DeleteWhenReleased();
}
