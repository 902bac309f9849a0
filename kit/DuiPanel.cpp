// Sections: construction, attributes, XML content, bounds and content size, scrolling,
// drawing, repaint requests, visibility and events. The plug-in calls and the host
// interface are in DuiPanelHost.cpp.
#include "kit/DuiPanel.h"

#include <shlwapi.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "kit/DuiScrollHorizontal.h"
#include "kit/DuiScrollVertical.h"
#include "kit/DuiSystem.h"
#include "kit/ImageSlot.h"
#include "kit/ControlBudget.h"
#include "kit/XmlAccess.h"

namespace {

int ClampToInt(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// The offset of content of size extent in a view of size view for a bar at position out of
// range; an empty range scrolls nothing.
int ScrollOffset(int extent, int view, int position, int range) {
  if (range < 1) return 0;
  return ClampToInt((static_cast<long long>(extent) - view) * position / range);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

CDuiPanel::CDuiPanel(HWND host, CDuiObject* parent) : CControlBaseFont(host, parent) {
  m_doubleClick = TRUE;
  // Their real places come with the panel's bounds.
  m_vScroll = new CDuiScrollVertical(host, this, CRect(-8, 0, 0, 0));
  m_hScroll = new CDuiScrollHorizontal(host, this, CRect(0, -8, 0, 0));
  AppendChild(m_vScroll);
  AppendChild(m_hScroll);
}

// The plug-in goes before the children, which the base destructor deletes.
CDuiPanel::~CDuiPanel() { ReleasePlugin(); }

// ---------------------------------------------------------------------------------------
// Attributes

BOOL CDuiPanel::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
}

// The sizes and flags answer 1 whether loading or not.
const kit::AttributeRow<CDuiPanel> CDuiPanel::kAttributes[] = {
    {L"img-scroll", &CDuiPanel::ApplyScrollImageAttribute},
    {L"img-scrollh", &CDuiPanel::ApplyHScrollImageAttribute},
    {L"scroll-width", kit::IntField<&CDuiPanel::m_scrollWidth, kit::kAnswerOne>{}},
    {L"left-button-flag", kit::IntField<&CDuiPanel::m_leftButtonFlag, kit::kAnswerOne>{}},
    {L"xml", &CDuiPanel::ApplyXmlAttribute},
    {L"plugin", &CDuiPanel::ApplyPluginAttribute},
    {L"scroll", kit::IntField<&CDuiPanel::m_scroll, kit::kAnswerOne>{}},
};

HRESULT CDuiPanel::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CControlBaseFont>(*this, kAttributes, name, value, loading);
}

HRESULT CDuiPanel::ApplyScrollImageAttribute(CString value, BOOL loading) {
  return ApplyBarImage(m_vScroll, value, loading);
}

HRESULT CDuiPanel::ApplyHScrollImageAttribute(CString value, BOOL loading) {
  return ApplyBarImage(m_hScroll, value, loading);
}

// The bars cut their pictures into cells themselves, so the picture goes through their
// own loaders.
HRESULT CDuiPanel::ApplyBarImage(CControlBaseFont* bar, const CString& value, BOOL loading) {
  CString name;
  if (bar == nullptr || !ImageSlot::ResolveAttributeText(value, name)) return E_FAIL;
  return bar->LoadImageBySpec(name) ? HandledResult(loading) : E_FAIL;
}

HRESULT CDuiPanel::ApplyXmlAttribute(CString value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  LoadXmlContent(value, FALSE);
  return HandledResult(loading);
}

HRESULT CDuiPanel::ApplyPluginAttribute(CString value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  HMODULE module = nullptr;
  void* object = nullptr;
  DuiSystem* kit = DuiSystem::Existing();
  if (kit != nullptr && kit->LoadPluginModule(&module, &object, value, L"IDuiPluginPanel")) {
    AttachPlugin(static_cast<IDuiPluginPanel*>(object), module, value);
  }
  return HandledResult(loading);
}

// ---------------------------------------------------------------------------------------
// XML content

BOOL CDuiPanel::LoadFromXmlNode(XmlNodeHandle element, BOOL loadChildren) {
  if (!CControlBaseFont::LoadFromXmlNode(element, loadChildren)) return FALSE;
  if (element.IsValid()) CreateChildrenFromXml(m_bounds, element);
  return TRUE;
}

BOOL CDuiPanel::LoadXmlFile(CString name) { return LoadXmlContent(name, TRUE); }

BOOL CDuiPanel::LoadXmlContent(const CString& name, BOOL log) {
  DuiSystem* system = DuiSystem::Existing();
  if (system == nullptr) return FALSE;
  // A file whose "div" leads back to it would never finish.
  kit::ControlBudget::Include include(kit::ControlBudget::Files::kDialogXml, name, L"CDuiPanel::LoadXmlFile");
  if (include.Refused()) return FALSE;
  BOOL loaded = FALSE;
  {
    // The file is parsed inside its load: it pays for what it holds each time it is read.
    // Loaded on its own, it keeps the whole elements before a limit it passes.
    const kit::ControlBudget::Scope building(name, kit::ControlBudget::PastLimit::kKeepsWholeElements);
    XmlDocumentHolder doc;
    // A panel that says its failures says why in its one line; a quiet one leaves that to
    // the kit.
    CString why;
    if (!system->LoadXmlFile(doc, name, log ? &why : nullptr)) {
      if (log) {
        system->WriteLog(LOGSEV_ERROR, L"CDuiPanel::LoadXmlFile %s failed: %s", (LPCWSTR)name, (LPCWSTR)why);
      }
      return FALSE;
    }
    m_xmlName = name;
    XmlNodeHandle div = doc.GetChild(L"div");
    if (!div.IsValid()) {
      if (log && !doc.IsUnpaid()) system->WriteLog(LOGSEV_ERROR, L"CDuiPanel::LoadXmlFile %s failed, not found div node", (LPCWSTR)name);
      return FALSE;
    }
    include.Enter();
    loaded = LoadFromXmlNode(div, TRUE);
    // Inside a dialog's building the dialog refuses itself; a file loaded on its own says so here.
    if (building.IsOutermost() && kit::ControlBudget::Refused()) kit::ControlBudget::ReportPartLoad(name);
  }
  if (!loaded) {
    if (log) system->WriteLog(LOGSEV_ERROR, L"CDuiPanel::LoadXmlFile %s failed, load div node fail", (LPCWSTR)name);
    return FALSE;
  }
  return TRUE;
}

void CDuiPanel::CreateChildrenFromXml(CRect, XmlNodeHandle element) {
  if (element.IsValid()) {
    m_contentHeight = 0;
    m_contentWidth = 0;
    for (XmlNodeHandle node = element.GetFirstChild(); node.IsValid(); node = node.GetNextSibling()) {
      LPCWSTR tag = node.GetName();
      if (tag == nullptr || *tag == L'\0') continue;  // text between the elements
      CControlBase* control = CreateChildForTag(tag);
      if (control == nullptr) continue;
      control->LoadFromXmlNode(node, TRUE);
      if (control->MatchesTag(L"area") || control->MatchesTag(L"frame")) {
        AppendDecoration(control);
      } else {
        AppendChild(control);
      }
      ExtendContent(control);
    }
    RefreshBars();
  }
  m_childrenLoaded = TRUE;
}

CControlBase* CDuiPanel::CreateChildForTag(CString tag) {
  HWND window = nullptr;
  DuiSystem* kit = DuiSystem::Existing();
  if (kit == nullptr || !FindWindowForChildren(window)) return nullptr;
  return kit->CreateControlForTag(tag, window, this);
}

// ---------------------------------------------------------------------------------------
// Bounds and content size

// Content that lies left of or above the panel never makes it smaller.
void CDuiPanel::ExtendContent(const CControlBase* child) {
  const CRect rc = child->GetBounds();
  m_contentHeight = std::max(m_contentHeight, ClampToInt(static_cast<long long>(rc.bottom) - m_bounds.top));
  m_contentWidth = std::max(m_contentWidth, ClampToInt(static_cast<long long>(rc.right) - m_bounds.left));
}

void CDuiPanel::ApplyBounds(CRect rc) {
  m_bounds = rc;
  if (m_plugin != nullptr) {
    RECT bounds = rc;
    PluginCall(L"ApplyBounds", [&] { m_plugin->ApplyBounds(bounds); });
  }
  // By index: placing a bar may ask for repaints, never for new children.
  for (size_t i = 0; i < m_children.size(); ++i) {
    CControlBase* child = m_children[i];
    if (child == nullptr) continue;
    switch (child->GetObjectId()) {
      case 1: child->SetBounds(CRect(rc.right - m_scrollWidth, rc.top, rc.right, rc.bottom)); break;
      case 2: child->SetBounds(CRect(rc.left, rc.bottom - m_scrollWidth, rc.right, rc.bottom)); break;
      default: ExtendContent(child); break;
    }
  }
  RefreshBars();
}

void CDuiPanel::RefreshBars() {
  if (m_vScroll != nullptr) {
    m_vScroll->SetVisibleFlag(NeedsVerticalScroll());
    OnChildRedraw(m_vScroll->GetBounds(), TRUE, m_vScroll);
    m_vScroll->SetRange(m_contentHeight);
  }
  if (m_hScroll != nullptr) {
    m_hScroll->SetVisibleFlag(NeedsHorizontalScroll());
    OnChildRedraw(m_hScroll->GetBounds(), TRUE, m_hScroll);
    m_hScroll->SetRange(m_contentWidth);
  }
}

// ---------------------------------------------------------------------------------------
// Scrolling

void CDuiPanel::SetScrollPosition(int position) {
  if (m_vScroll == nullptr) return;
  m_vScroll->StorePositionUnclamped(position);
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, TRUE, this);
}

int CDuiPanel::GetScrollPosition() const { return m_vScroll != nullptr ? m_vScroll->GetPosition() : 0; }

int CDuiPanel::GetVerticalOffset() const {
  if (m_vScroll == nullptr) return 0;
  return ScrollOffset(m_contentHeight, m_bounds.Height(), m_vScroll->GetPosition(), m_vScroll->GetRange());
}

int CDuiPanel::GetHorizontalOffset() const {
  if (m_hScroll == nullptr) return 0;
  return ScrollOffset(m_contentWidth, m_bounds.Width(), m_hScroll->GetPosition(), m_hScroll->GetRange());
}

BOOL CDuiPanel::MapPointToContent(CPoint& point) {
  if (m_plugin != nullptr) {
    return PluginCall(L"MapPointToContent", FALSE, [&] { return m_plugin->MapPointToContent(&point); });
  }
  if (!m_scroll || (!NeedsVerticalScroll() && !NeedsHorizontalScroll())) return FALSE;
  point.x += GetHorizontalOffset();
  point.y += GetVerticalOffset();
  return TRUE;
}

// The wheel moves the vertical bar only, whichever way it turned.
BOOL CDuiPanel::HandleScroll(BOOL vertical, UINT direction, CPoint point) {
  if (m_plugin != nullptr) {
    PluginCall(L"HandleScroll", FALSE, [&] { return m_plugin->HandleScroll(vertical, direction, point); });
  }
  if (!m_scroll || m_contentHeight < m_bounds.Height() || m_vScroll == nullptr) return FALSE;
  const int old = m_vScroll->GetPosition();
  const long long step = m_vScroll->GetLineStep();
  const long long wanted = direction == 1 ? old + step : old - step;
  const int position = ClampToInt(std::clamp<long long>(wanted, 0, std::max(m_vScroll->GetRange(), 0)));
  m_vScroll->SetPosition(position);
  if (m_vScroll->GetPosition() != old) {
    RequestRedraw(TRUE, FALSE);
    m_vScroll->RequestRedraw(TRUE, FALSE);
  }
  return TRUE;
}

BOOL CDuiPanel::SetImageFile(CString name) {
  if (!m_image.LoadFile(name, m_imageEcm, m_frameCount, kit::ControlBudget::Pictures())) return FALSE;
  RedrawIfShown();
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Drawing

void CDuiPanel::DrawContent(CDC* pDC, CRect rcUpdate) {
  if (m_plugin == nullptr) return;
  RECT update = rcUpdate;
  PluginCall(L"DrawContent", [&] { m_plugin->DrawContent(pDC, update); });
}

// The content is drawn unscrolled into a memory bitmap in the host window's coordinates
// over a copy of the real background, and only the viewport is copied back; so children
// never paint outside the panel. The bitmap holds only the part of the viewport that pDC
// shows and only children in the viewport are drawn: a long page, or a panel far larger
// than its window, costs what it shows. The bars draw straight into pDC.
BOOL CDuiPanel::DrawChildren(CDC* pDC, CRect rcUpdate) {
  const BOOL vNeed = NeedsVerticalScroll();
  const BOOL hNeed = NeedsHorizontalScroll();
  if (!m_scroll || (!vNeed && !hNeed) || pDC == nullptr) return CControlBaseFont::DrawChildren(pDC, rcUpdate);

  const int sw = m_scrollWidth;
  const int vOffset = GetVerticalOffset();
  const int hOffset = GetHorizontalOffset();
  const int viewWidth = m_bounds.Width() - (vNeed ? sw : 0);
  const int viewHeight = m_bounds.Height() - (hNeed ? sw : 0);
  const int viewX = ClampToInt(static_cast<long long>(m_bounds.left) + hOffset);
  const int viewY = ClampToInt(static_cast<long long>(m_bounds.top) + vOffset);
  const long long memWidth = std::min(hNeed ? static_cast<long long>(m_bounds.left) + m_contentWidth
                                            : static_cast<long long>(m_bounds.right) - (vNeed ? sw : 0),
                                      static_cast<long long>(viewX) + viewWidth);
  const long long memHeight = std::min(vNeed ? static_cast<long long>(m_bounds.top) + m_contentHeight
                                             : static_cast<long long>(m_bounds.bottom) - (hNeed ? sw : 0),
                                       static_cast<long long>(viewY) + viewHeight);

  CRect viewport(viewX, viewY, static_cast<int>(std::min<long long>(memWidth, INT_MAX)),
                 static_cast<int>(std::min<long long>(memHeight, INT_MAX)));
  CRect shown = GetShownPart(pDC);
  shown.OffsetRect(viewX, viewY);
  ControlImageSurface content;
  const BOOL haveContent = memWidth > viewX && memHeight > viewY && viewport.IntersectRect(CRect(viewport), shown) &&
                           content.Cover(viewport, pDC, this);
  if (haveContent) {
    CDC* memDC = content.GetDC();
    if (viewWidth > 0 && viewHeight > 0) {
      memDC->BitBlt(viewX, viewY, viewWidth, viewHeight, pDC, m_bounds.left, m_bounds.top, SRCCOPY);
    }
    CRect moved = rcUpdate;
    moved.OffsetRect(hOffset, vOffset);
    moved.IntersectRect(CRect(moved), CRect(viewX, viewY, viewX + std::max(viewWidth, 0), viewY + std::max(viewHeight, 0)));
    for (size_t i = 0; i < m_children.size(); ++i) {
      CControlBase* child = m_children[i];
      if (child == nullptr || !child->IsVisible()) continue;
      const UINT id = child->GetObjectId();
      if (id == 1 || id == 2) continue;
      // The cached looks hold the background of the old place.
      if (vOffset != m_lastVerticalOffset) OnChildRedraw(child->GetBounds(), TRUE, child);
      child->DrawTree(memDC, moved);
    }
  }
  for (UINT barId : {1u, 2u}) {
    for (CControlBase* child : m_children) {
      if (child != nullptr && child->GetObjectId() == barId) child->DrawTree(pDC, child->GetBounds());
    }
  }
  m_lastVerticalOffset = vOffset;
  m_lastHorizontalOffset = hOffset;
  if (haveContent && viewWidth > 0 && viewHeight > 0) {
    pDC->BitBlt(m_bounds.left, m_bounds.top, viewWidth, viewHeight, content.GetDC(), viewX, viewY, SRCCOPY);
  }
  return TRUE;
}

void CDuiPanel::SetImageCurrent(BOOL current, DWORD reserved) {
  CControlBaseFont::SetImageCurrent(current, reserved);
  if (m_plugin != nullptr) PluginCall(L"SetImageCurrent", [&] { m_plugin->SetImageCurrent(current, reserved); });
}

// ---------------------------------------------------------------------------------------
// Repaint requests

LRESULT CDuiPanel::OnChildRedraw(CRect rc, BOOL refreshImage, CControlBase* child) {
  if (child == nullptr) return 0;
  if (refreshImage) child->SetImageCurrent(FALSE);
  const int vOffset = NeedsVerticalScroll() ? GetVerticalOffset() : 0;
  const int hOffset = NeedsHorizontalScroll() ? GetHorizontalOffset() : 0;
  CRect dirty = rc;
  if (m_childrenLoaded) {
    // Siblings drawn over the child draw again, so they need their looks again.
    BOOL after = FALSE;
    for (CControlBase* sibling : m_children) {
      if (sibling == child) {
        after = TRUE;
        continue;
      }
      if (!after || sibling == nullptr || !sibling->IsVisible()) continue;
      CRect overlap;
      if (overlap.IntersectRect(sibling->GetBounds(), rc)) {
        dirty.UnionRect(dirty, sibling->GetBounds());
        sibling->SetImageCurrent(FALSE);
      }
    }
  }
  dirty.OffsetRect(-hOffset, -vOffset);
  dirty.UnionRect(dirty, m_bounds);
  InvalidateInHost(dirty, TRUE);
  return 0;
}

// ---------------------------------------------------------------------------------------
// Visibility, enabling and events

void CDuiPanel::SetVisibleFlag(BOOL show) {
  m_show = show;
  for (CControlBase* child : m_children) {
    if (child == nullptr) continue;
    if (child->MatchesTag(L"div") || child->MatchesTag(L"tabctrl")) {
      child->SetVisibleFlag(show);
    } else {
      child->ShowOwnedWindow(show);
    }
  }
  if (m_plugin != nullptr) PluginCall(L"SetVisibleFlag", [&] { m_plugin->SetVisibleFlag(show); });
}

void CDuiPanel::SetDisabledFlag(BOOL disable) {
  m_disable = disable;
  for (CControlBase* child : m_children) {
    if (child != nullptr) child->SetDisabledFlag(disable);
  }
  if (m_plugin != nullptr) PluginCall(L"SetDisabledFlag", [&] { m_plugin->SetDisabledFlag(disable); });
}

LRESULT CDuiPanel::OnChildEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) {
  return DispatchControlEvent(id, event, wParam, lParam);
}

LRESULT CDuiPanel::DispatchControlEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) {
  for (CControlBase* child : m_children) {
    if (child != nullptr && child->GetObjectId() == id) return child->DispatchControlEvent(id, event, wParam, lParam);
  }
  if (m_plugin != nullptr) {
    return PluginCall(L"DispatchControlEvent", LRESULT(0),
                      [&] { return m_plugin->DispatchControlEvent(id, event, wParam, lParam); });
  }
  return CControlBaseFont::DispatchControlEvent(id, event, wParam, lParam);
}
