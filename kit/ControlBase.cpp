#include "kit/ControlBase.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DuiPanel.h"
#include "kit/DuiPluginInterfaces.h"
#include "kit/PictureBudget.h"
#include "kit/StartupTrace.h"

namespace {

// A parent that is itself a control, or NULL.
CControlBase* AsControl(CDuiObject* object) { return dynamic_cast<CControlBase*>(object); }

BOOL IsWindowObject(const CDuiObject* object) {
  return object->MatchesTag(L"dlg") || object->MatchesTag(L"popup");
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Image surfaces

namespace {

// Who a surface is drawn for, as a refusal names it: the control's tag and name and the
// file of its dialog, or the window's file.
CString DescribeSurfaceOwner(const CDuiObject* owner) {
  if (owner == nullptr) return L"a surface";
  CString text;
  const CDlgBase* dialog = dynamic_cast<const CDlgBase*>(owner);
  if (const auto* control = dynamic_cast<const CControlBase*>(owner)) {
    const LPCTSTR tag = control->GetTag();
    text = tag != nullptr ? tag : L"control";
    if (!control->GetObjectName().IsEmpty()) text += L" \"" + control->GetObjectName() + L"\"";
    dialog = control->GetOwnerDialog(TRUE);
  } else {
    text = owner->MatchesTag(L"popup") ? L"popup" : L"dialog";
  }
  if (dialog != nullptr && !dialog->GetXmlName().IsEmpty()) text += L" of " + dialog->GetXmlName();
  return text;
}

// Whether owner is one of its dialog's own controls (those of "base": the caption's
// buttons, the frame) or inside one.
bool IsWindowPart(const CDuiObject* owner) {
  const auto* control = dynamic_cast<const CControlBase*>(owner);
  if (control == nullptr) return false;
  while (const auto* above = dynamic_cast<const CControlBase*>(control->GetParent())) control = above;
  const auto* dialog = dynamic_cast<const CDlgBase*>(control->GetParent());
  if (dialog == nullptr) return false;
  for (const auto* list : {&dialog->GetBaseControls(), &dialog->GetBaseDecorations()}) {
    if (std::find(list->begin(), list->end(), control) != list->end()) return true;
  }
  return false;
}

BOOL TakeSurface(int width, int height, const CDuiObject* owner, uint64_t& taken) {
  if (width <= 0 || height <= 0) return FALSE;
  const uint64_t pixels = uint64_t(width) * uint64_t(height);
  if (!kit::TakeSurfacePixels(pixels, DescribeSurfaceOwner(owner), IsWindowPart(owner))) return FALSE;
  taken += pixels;
  return TRUE;
}

}  // namespace

CString CControlBase::DescribeForLog() const { return DescribeSurfaceOwner(this); }

BOOL ControlImageSurface::Create(int width, int height, CDC* reference, const CDuiObject* owner) {
  Release();
  if (!TakeSurface(width, height, owner, m_pixels)) return FALSE;
  // The bitmap must match the reference device; a fresh memory DC holds only a
  // one-bit bitmap.
  if (m_dc.CreateCompatibleDC(reference)) {
    if (m_bitmap.CreateCompatibleBitmap(reference, width, height)) return Select(width, height, reference);
    m_dc.DeleteDC();
  }
  Release();
  return FALSE;
}

BOOL ControlImageSurface::Cover(const CRect& area, CDC* reference, const CDuiObject* owner) {
  if (m_dc.GetSafeHdc() == nullptr || area.Width() != m_width || area.Height() != m_height) {
    if (!Create(area.Width(), area.Height(), reference, owner)) return FALSE;
  }
  MoveOrigin(area.TopLeft());
  return TRUE;
}

BOOL ControlImageSurface::CreateDib(int width, int height, CDC* reference, const CDuiObject* owner) {
  Release();
  if (!TakeSurface(width, height, owner, m_pixels)) return FALSE;
  if (m_dc.CreateCompatibleDC(reference)) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(m_dc.GetSafeHdc(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib != nullptr && m_bitmap.Attach(dib)) {
      m_dibPixels = static_cast<DWORD*>(bits);
      return Select(width, height, reference);
    }
    if (dib != nullptr) ::DeleteObject(dib);
    m_dc.DeleteDC();
  }
  Release();
  return FALSE;
}

BOOL ControlImageSurface::Select(int width, int height, CDC* reference) {
  m_previousBitmap = m_dc.SelectObject(&m_bitmap);
  // The surface is painted for what reference paints: its alpha is shown where theirs is.
  m_dc.SetAlphaShown(reference != nullptr && reference->IsAlphaShown());
  m_width = width;
  m_height = height;
  kit::AddHeldMemory(kit::MemoryKind::ControlImageCache, LONGLONG(width) * height * 4);
  return TRUE;
}

void ControlImageSurface::MoveOrigin(CPoint origin) {
  if (origin == m_origin) return;
  m_origin = origin;
  ::SetViewportOrgEx(m_dc.GetSafeHdc(), -origin.x, -origin.y, nullptr);
}

BOOL ControlImageSurface::Widen(int width, const CDuiObject* owner) {
  if (m_dc.GetSafeHdc() == nullptr) return FALSE;
  if (width <= m_width) return TRUE;
  uint64_t taken = 0;
  if (!TakeSurface(width - m_width, m_height, owner, taken)) return FALSE;
  // A bitmap made from a memory DC takes the format of the one selected in it.
  CBitmap wider;
  if (!wider.CreateCompatibleBitmap(&m_dc, width, m_height)) {
    kit::GiveSurfacePixels(taken);
    return FALSE;
  }
  {
    CMemoryDC copy(&m_dc);
    CScopedSelect select(copy, wider);
    copy.BitBlt(0, 0, m_width, m_height, &m_dc, m_origin.x, m_origin.y, SRCCOPY);
  }
  m_dc.SelectObject(&wider);
  m_bitmap.Attach(wider.Detach());
  m_dibPixels = nullptr;
  m_pixels += taken;
  kit::AddHeldMemory(kit::MemoryKind::ControlImageCache, LONGLONG(width - m_width) * m_height * 4);
  m_width = width;
  return TRUE;
}

void ControlImageSurface::Release() {
  if (m_dc.GetSafeHdc() != nullptr) {
    if (m_previousBitmap != nullptr) m_dc.SelectObject(m_previousBitmap);
    m_dc.DeleteDC();
  }
  m_previousBitmap = nullptr;
  m_dibPixels = nullptr;
  if (m_bitmap.DeleteObject()) kit::AddHeldMemory(kit::MemoryKind::ControlImageCache, -LONGLONG(m_width) * m_height * 4);
  kit::GiveSurfacePixels(m_pixels);
  m_pixels = 0;
  m_width = 0;
  m_height = 0;
  m_origin = CPoint();
}

// ---------------------------------------------------------------------------------------
// Construction

UINT CControlBase::s_nextControlId = 1000;

CControlBase::CControlBase(HWND host, CDuiObject* parent) : m_parent(parent), m_hostWnd(host) {
  // A control added later to a dialog kept from an earlier kit belongs to that kit too.
  if (parent != nullptr) LifetimeRecord().generation = parent->GetKitGeneration();
  m_id = s_nextControlId++;
  if (s_nextControlId > 20000) s_nextControlId = 10000;
}

CControlBase::CControlBase(HWND host, CDuiObject* parent, UINT id, CRect rc, BOOL visible,
                           BOOL disabled, BOOL response)
    : m_parent(parent), m_hostWnd(host) {
  if (parent != nullptr) LifetimeRecord().generation = parent->GetKitGeneration();
  m_id = id;
  m_bounds = rc;
  m_show = visible;
  m_subShow = visible;
  m_disable = disabled;
  m_response = response;
  // Controls that code builds report every key routed to them.
  m_report.keyDown = TRUE;
}

CControlBase::~CControlBase() {
  ForgetWaiting();
  m_hoveredChild = nullptr;
  for (CControlBase* child : m_children) delete child;
  m_children.clear();
  for (CControlBase* decoration : m_decorations) delete decoration;
  m_decorations.clear();
  m_imageCache.Release();
  m_lookBackground.Release();
  m_secondImageCache.Release();
}

// ---------------------------------------------------------------------------------------
// Position

HRESULT CControlBase::ApplyPositionSpec(CString spec, BOOL loading) {
  if (spec.IsEmpty()) return E_FAIL;
  m_positionText = spec;
  CRect parent;
  if (m_parent != nullptr) parent = m_parent->GetBounds();
  PlaceWithin(spec, parent);
  return HandledResult(loading);
}

BOOL CControlBase::ApplyPositionWithin(int left, int top, int right, int bottom) {
  if (m_positionText.IsEmpty()) return FALSE;
  return PlaceWithin(m_positionText, CRect(left, top, right, bottom));
}

BOOL CControlBase::PlaceInCell(const CRect& cell) {
  if (m_positionText.IsEmpty()) return FALSE;
  return PlaceWithin(m_positionText, cell, FALSE);
}

BOOL CControlBase::PlaceWithin(const CString& text, const CRect& parent, BOOL repaint) {
  EdgeTerm terms[kMaxEdgeTerms];
  int count = ParseEdgeTerms(text, terms);
  CRect rc;
  if (count == 2) {
    rc.left = ResolveEdgeTerm(parent.right, parent.left, &terms[0]);
    rc.top = ResolveEdgeTerm(parent.bottom, parent.top, &terms[1]);
    rc.right = ClampCoordinate(static_cast<long long>(rc.left) + m_fixedWidth);
    rc.bottom = ClampCoordinate(static_cast<long long>(rc.top) + m_fixedHeight);
  } else if (count == 4) {
    rc.left = ResolveEdgeTerm(parent.right, parent.left, &terms[0]);
    rc.top = ResolveEdgeTerm(parent.bottom, parent.top, &terms[1]);
    rc.right = ResolveEdgeTerm(parent.right, parent.left, &terms[2]);
    rc.bottom = ResolveEdgeTerm(parent.bottom, parent.top, &terms[3]);
  } else {
    return FALSE;
  }
  if (!repaint) {
    if (rc != m_bounds) ApplyBounds(rc);
    return TRUE;
  }
  SetBounds(rc);
  return TRUE;
}

HRESULT CControlBase::ApplyMenuPosAttribute(CString value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  m_menuPosCount = ParseEdgeTerms(value, m_menuPos);
  return HandledResult(loading);
}

void CControlBase::ReapplyPosition() {
  ApplyPositionSpec(m_positionText, FALSE);
  for (CControlBase* child : m_children) {
    if (child != nullptr) child->ReapplyPosition();
  }
}

void CControlBase::ApplyBounds(CRect rc) { m_bounds = rc; }

void CControlBase::SetBounds(CRect rc) {
  CRect dirty;
  dirty.UnionRect(m_bounds, rc);
  ApplyBounds(rc);
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(dirty, TRUE, this);
}

// ---------------------------------------------------------------------------------------
// Drawing and the image cache

void CControlBase::DrawTree(CDC* pDC, CRect rcUpdate) {
  if (!m_show) return;
  CRect overlap;
  if (!overlap.IntersectRect(m_bounds, rcUpdate)) return;
  DrawContent(pDC, rcUpdate);
  for (CControlBase* decoration : m_decorations) {
    if (decoration != nullptr) decoration->DrawTree(pDC, rcUpdate);
  }
  DrawChildren(pDC, rcUpdate);
}

void CControlBase::DrawContent(CDC*, CRect) {}

BOOL CControlBase::DrawChildren(CDC* pDC, CRect rcUpdate) {
  for (CControlBase* child : m_children) {
    if (child != nullptr && child->m_show) child->DrawTree(pDC, rcUpdate);
  }
  return TRUE;
}

void CControlBase::PrepareImageCache(int cx, int cy, CDC* pDC) {
  m_imageCurrent = TRUE;
  m_frameStride = 0;
  if (m_imageCache.GetArea() == CRect(0, 0, cx, cy)) return;
  m_imageCache.Cover(CRect(0, 0, cx, cy), pDC, this);
}

void CControlBase::PrepareSecondImageCache(int cx, int cy, CDC* pDC) {
  m_secondImageCache.Create(cx, cy, pDC, this);
}

void CControlBase::SetImageCurrent(BOOL current, DWORD reserved) {
  m_imageCurrent = current;
  for (CControlBase* child : m_children) {
    if (child != nullptr) child->SetImageCurrent(current, reserved);
  }
}

BOOL CControlBase::BeginImageRefresh(CDC* pDC, int frameCount) { return RefreshCachedLooks(pDC, frameCount, frameCount <= 1); }

BOOL CControlBase::BeginFramedRefresh(CDC* pDC, int frameCount) { return RefreshCachedLooks(pDC, frameCount, TRUE); }

CRect CControlBase::GetShownPart(CDC* pDC) const {
  CRect reach;
  CRect shown;
  if (pDC == nullptr || ::GetClipBox(pDC->GetSafeHdc(), &reach) <= NULLREGION || !shown.IntersectRect(reach, m_bounds)) {
    return CRect();
  }
  shown.OffsetRect(-m_bounds.left, -m_bounds.top);
  return shown;
}

BOOL CControlBase::PrepareImageCacheArea(const CRect& area, CDC* pDC) {
  CRect held;
  if (m_imageCurrent && m_imageCache.GetDC() != nullptr && held.IntersectRect(m_imageCache.GetArea(), area) &&
      held == area) {
    return FALSE;
  }
  m_imageCurrent = TRUE;
  if (!HasLook()) {
    // The background already under the control is all it would show: a control of many
    // looks would keep as many copies of it.
    m_imageCache.Release();
    m_lookBackground.Release();
    return FALSE;
  }
  return m_imageCache.Cover(area, pDC, this);
}

// A control far larger than its window keeps only what the window can show of each look:
// the looks are cut at the top and bottom, and at the sides where the caller draws each
// look in its own column (cutSides).
BOOL CControlBase::RefreshCachedLooks(CDC* pDC, int frameCount, BOOL cutSides) {
  const int width = m_bounds.Width();
  const int height = m_bounds.Height();
  if (width <= 0 || height <= 0 || pDC == nullptr) return FALSE;
  const CRect shown = GetShownPart(pDC);
  if (shown.IsRectEmpty()) return FALSE;
  const int frames = std::max(frameCount, 1);
  const int stride = cutSides ? shown.Width() : width;
  const int left = cutSides ? shown.left : 0;
  const long long cacheRight = static_cast<long long>(stride) * frames + left;
  if (cacheRight > INT_MAX) return FALSE;
  const CRect area(left, shown.top, static_cast<int>(cacheRight), shown.bottom);
  // Looks side by side lie where the stride puts them: a cache of another stride is of no use.
  if (frames > 1 && (m_frameStride != stride || m_imageCache.GetArea().left != left)) m_imageCurrent = FALSE;
  if (!PrepareImageCacheArea(area, pDC)) return FALSE;
  m_frameStride = stride;
  // The background under the control shows through the transparent parts of each look. It
  // is read once into the first column, and the columns filled so far are copied on,
  // doubling each time: a button's fourteen looks take five copies instead of fourteen, and
  // a copy costs far more as a call than by its pixels.
  CDC* cache = m_imageCache.GetDC();
  const CRect first = GetFrameColumn(0);
  cache->BitBlt(first.left, first.top, first.Width(), first.Height(), pDC, m_bounds.left + first.left,
                m_bounds.top + first.top, SRCCOPY);
  for (int filled = 1; filled < frames;) {
    const int count = std::min(filled, frames - filled);
    const CRect next = GetFrameColumn(filled);
    cache->BitBlt(next.left, next.top, count * stride, next.Height(), cache, first.left, first.top, SRCCOPY);
    filled += count;
  }
  return TRUE;
}

int CControlBase::GetFrameStride() const { return m_frameStride > 0 ? m_frameStride : m_bounds.Width(); }

CRect CControlBase::GetFrameColumn(int frame) const {
  const CRect area = m_imageCache.GetArea();
  const int left = frame * GetFrameStride() + area.left;
  return CRect(left, area.top, left + GetFrameStride(), area.bottom);
}

void CControlBase::PresentImageFrame(CDC* pDC, int frame) {
  CDC* cache = m_imageCache.GetDC();
  const int stride = GetFrameStride();
  if (cache == nullptr || pDC == nullptr || stride <= 0 || m_bounds.IsRectEmpty()) return;
  const int frames = std::max(m_imageCache.GetWidth() / stride, 1);
  frame = std::clamp(frame, 0, frames - 1);
  const CRect column = GetFrameColumn(frame);
  pDC->BitBlt(m_bounds.left + column.left - frame * stride, m_bounds.top + column.top, column.Width(),
              column.Height(), cache, column.left, column.top, SRCCOPY);
}

BOOL CControlBase::BeginLookRefresh(CDC* pDC) {
  // Room for the look shown first, which starts as the background; the background is kept
  // aside for the looks shown later.
  if (!RefreshCachedLooks(pDC, 1, FALSE)) return FALSE;
  m_lookColumns.clear();
  const int width = m_bounds.Width();
  const int height = m_bounds.Height();
  if (m_lookBackground.Cover(m_imageCache.GetArea(), pDC, this)) {
    m_lookBackground.GetDC()->BitBlt(0, 0, width, height, m_imageCache.GetDC(), 0, 0, SRCCOPY);
  }
  return TRUE;
}

CDC* CControlBase::TakeLookColumn(int look, int& left) {
  CDC* cache = m_imageCache.GetDC();
  const int width = m_bounds.Width();
  const int height = m_bounds.Height();
  if (cache == nullptr || width <= 0 || height <= 0 || look < 0) return nullptr;
  if (static_cast<size_t>(look) < m_lookColumns.size() && m_lookColumns[static_cast<size_t>(look)] > 0) {
    return nullptr;
  }
  int used = 0;
  for (const int column : m_lookColumns) used = std::max(used, column);
  if (used > 0) {
    // A later look goes to the right, over the background kept aside.
    CDC* background = m_lookBackground.GetDC();
    const long long needed = static_cast<long long>(used + 1) * width;
    if (background == nullptr || needed > INT_MAX || !m_imageCache.Widen(static_cast<int>(needed), this)) return nullptr;
    cache->BitBlt(used * width, 0, width, height, background, 0, 0, SRCCOPY);
  }
  if (m_lookColumns.size() <= static_cast<size_t>(look)) m_lookColumns.resize(static_cast<size_t>(look) + 1, 0);
  m_lookColumns[static_cast<size_t>(look)] = used + 1;
  left = used * width;
  return cache;
}

void CControlBase::PresentLook(CDC* pDC, int look) {
  const int column =
      look >= 0 && static_cast<size_t>(look) < m_lookColumns.size() ? m_lookColumns[static_cast<size_t>(look)] : 0;
  if (column > 0) {
    PresentImageFrame(pDC, column - 1);
    return;
  }
  // Not drawn (the cache could not grow): the background it would have been drawn over.
  CDC* background = m_lookBackground.GetDC();
  if (background != nullptr && pDC != nullptr) {
    pDC->BitBlt(m_bounds.left, m_bounds.top, m_bounds.Width(), m_bounds.Height(), background, 0, 0, SRCCOPY);
  }
}

// ---------------------------------------------------------------------------------------
// Repaint requests

void CControlBase::SetVisibleAndRedraw(BOOL show) {
  SetVisibleFlag(show);
  if (m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, TRUE, this);
}

void CControlBase::SetDisabledAndRedraw(BOOL disable) {
  if (m_disable == disable) return;
  SetDisabledFlag(disable);
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, TRUE, this);
}

void CControlBase::RequestRedraw(BOOL refreshImage, BOOL evenIfHidden) {
  if ((m_show || evenIfHidden) && m_parent != nullptr) {
    m_parent->OnChildRedraw(m_bounds, refreshImage, this);
  }
}

void CControlBase::RequestRedrawRect(CRect rc, BOOL evenIfHidden) {
  if ((m_show || evenIfHidden) && m_parent != nullptr) m_parent->OnChildRedraw(rc, TRUE, this);
}

void CControlBase::InvalidateInHost(LPCRECT rc, BOOL erase) {
  if (m_hostWnd != nullptr) {
    CDlgBase::InvalidateContent(m_hostWnd, rc, erase);
    return;
  }
  for (CDuiObject* object = m_parent; object != nullptr;) {
    if (object->MatchesTag(L"dlg")) {
      HWND window = object->GetObjectWindow();
      if (window != nullptr) CDlgBase::InvalidateContent(window, rc, erase);
      return;
    }
    if (object->MatchesTag(L"popup")) return;
    CControlBase* control = AsControl(object);
    object = control != nullptr ? control->GetParentObject() : nullptr;
  }
}

// ---------------------------------------------------------------------------------------
// Visibility and hit testing

BOOL CControlBase::IsVisibleInTree() const {
  if (!m_show) return FALSE;
  if (m_parent == nullptr || IsWindowObject(m_parent)) return TRUE;
  CControlBase* parent = AsControl(m_parent);
  return parent != nullptr ? parent->IsVisibleInTree() : TRUE;
}

BOOL CControlBase::ContainsPoint(CPoint point) const {
  return (m_show && m_bounds.PtInRect(point)) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Tree

CControlBase* CControlBase::FindChildById(UINT id) {
  for (const auto* list : {&m_children, &m_decorations}) {
    for (CControlBase* control : *list) {
      if (control == nullptr) continue;
      if (control->GetObjectId() == id) return control;
      if (CControlBase* found = control->FindChildById(id)) return found;
    }
  }
  return nullptr;
}

CControlBase* CControlBase::FindChildByName(const CString& name) {
  for (const auto* list : {&m_children, &m_decorations}) {
    for (CControlBase* control : *list) {
      if (control == nullptr) continue;
      if (control->GetObjectName() == name) return control;
      if (CControlBase* found = control->FindChildByName(name)) return found;
    }
  }
  return nullptr;
}

void CControlBase::AppendChild(CControlBase* control) {
  if (control == nullptr) return;
  m_children.push_back(control);
  ++s_tickShape;
}

void CControlBase::AppendDecoration(CControlBase* control) {
  if (control != nullptr) m_decorations.push_back(control);
}

BOOL CControlBase::IsInSubtree(const CControlBase* control) const {
  if (control == nullptr) return FALSE;
  if (control == this) return TRUE;
  for (const auto* list : {&m_children, &m_decorations}) {
    for (const CControlBase* item : *list) {
      if (item != nullptr && item->IsInSubtree(control)) return TRUE;
    }
  }
  return FALSE;
}

// The control must already be out of the list: nothing reached through this control
// finds it any more. A route may still be running on it (its own click, key or tick
// removed it): it is freed once its window's routes have returned, the same way a
// deleted window is, and the window frees what still waits when it goes itself.
void CControlBase::DetachAndFreeWhenReleased(CControlBase* control) {
  // Work queued for it (a task, an opened popup's reports) must not find it while it
  // waits, nor a newer control of the same id through it.
  control->DropReferences();
  CWnd* window = FindHostWindowObject();
  if (window == nullptr) {
    delete control;
    return;
  }
  // Its parent, the one it names (a container may list a control built for another), may
  // go before it: freed first when removed first, or with a control removed first.
  control->WaitIn(AsControl(control->m_parent));
  // Frees run in the order the controls were removed; the destructor takes the control out
  // of the waiting lists.
  window->FreeWhenReleased([control] { delete control; });
}

void CControlBase::WaitIn(CControlBase* parent) {
  if (parent == nullptr) return;
  m_waitingIn = parent;
  m_previousWaiting = nullptr;
  m_nextWaiting = parent->m_firstWaiting;
  if (m_nextWaiting != nullptr) m_nextWaiting->m_previousWaiting = this;
  parent->m_firstWaiting = this;
}

void CControlBase::DropReferences() {
  EndReach();
  for (const auto* list : {&m_children, &m_decorations}) {
    for (CControlBase* control : *list) {
      if (control != nullptr) control->DropReferences();
    }
  }
}

// A control waiting to be freed whose parent goes first forgets that parent, so that
// nothing its destructor does walks up into freed memory. The parent may go in any way:
// as a waiting control or part of one, or with its window.
void CControlBase::ForgetWaiting() {
  for (CControlBase* waiting = m_firstWaiting; waiting != nullptr;) {
    CControlBase* next = waiting->m_nextWaiting;
    if (waiting->m_parent == this) waiting->m_parent = nullptr;
    waiting->m_waitingIn = nullptr;
    waiting->m_previousWaiting = nullptr;
    waiting->m_nextWaiting = nullptr;
    waiting = next;
  }
  m_firstWaiting = nullptr;
  if (m_waitingIn == nullptr) return;
  if (m_previousWaiting != nullptr) {
    m_previousWaiting->m_nextWaiting = m_nextWaiting;
  } else {
    m_waitingIn->m_firstWaiting = m_nextWaiting;
  }
  if (m_nextWaiting != nullptr) m_nextWaiting->m_previousWaiting = m_previousWaiting;
  m_waitingIn = nullptr;
  m_previousWaiting = nullptr;
  m_nextWaiting = nullptr;
}

CWnd* CControlBase::FindHostWindowObject() const {
  for (CDuiObject* object = m_parent; object != nullptr;) {
    if (IsWindowObject(object)) return dynamic_cast<CWnd*>(object);
    CControlBase* control = AsControl(object);
    object = control != nullptr ? control->GetParentObject() : nullptr;
  }
  return m_hostWnd != nullptr ? CWnd::FromHandle(m_hostWnd) : nullptr;
}

BOOL CControlBase::RemoveChild(CControlBase* control) {
  // Looked for from the end, where removing all children or those of a tag takes them
  // from: emptying a container then costs as much for each child however many it has.
  auto it = std::find(m_children.rbegin(), m_children.rend(), control);
  if (control == nullptr || it == m_children.rend()) return FALSE;
  // The dialog may keep its focus control inside the subtree that goes.
  if (CDuiObject* dialog = FindOwnerDialogObject(FALSE)) dialog->OnControlRemoving(control);
  OnChildRemoving(control);
  m_children.erase(std::next(it).base());
  ++s_tickShape;
  DetachAndFreeWhenReleased(control);
  return TRUE;
}

BOOL CControlBase::RemoveChildByIdOrName(const CString& name, UINT id) {
  for (CControlBase* child : m_children) {
    if (MatchIdOrName(name, child, id)) return RemoveChild(child);
  }
  return FALSE;
}

void CControlBase::RemoveChildrenWithTag(const CString& tag) {
  for (size_t i = m_children.size(); i-- > 0;) {
    if (i >= m_children.size()) continue;  // a removal may have taken more than one
    CControlBase* child = m_children[i];
    if (child != nullptr && child->MatchesTag(tag)) RemoveChild(child);
  }
}

void CControlBase::RemoveAllChildren() {
  while (!m_children.empty()) {
    CControlBase* child = m_children.back();
    if (child == nullptr) {
      m_children.pop_back();
      continue;
    }
    RemoveChild(child);
  }
}

// ---------------------------------------------------------------------------------------
// Owner chain

CDuiObject* CControlBase::FindOwnerDialogObject(BOOL throughPopups) const {
  for (CDuiObject* object = m_parent; object != nullptr;) {
    if (object->MatchesTag(L"dlg")) return object;
    if (object->MatchesTag(L"popup")) {
      if (!throughPopups) return nullptr;
      object = object->GetOwnerObject();
      continue;
    }
    CControlBase* control = AsControl(object);
    object = control != nullptr ? control->GetParentObject() : nullptr;
  }
  return nullptr;
}

IDuiHostWnd* CControlBase::GetOwnerHostInterface() const {
  for (CDuiObject* object = m_parent; object != nullptr;) {
    if (object->MatchesTag(L"div")) {
      if (auto* panel = dynamic_cast<CDuiPanel*>(object); panel != nullptr && panel->GetOuterHost() != nullptr) {
        return panel->GetOuterHost();
      }
    }
    if (IsWindowObject(object)) {
      object = object->GetOwnerObject();
      continue;
    }
    CControlBase* control = AsControl(object);
    object = control != nullptr ? control->GetParentObject() : nullptr;
  }
  return nullptr;
}

HWND CControlBase::GetHostHwnd() const {
  if (CDuiObject* dialog = FindOwnerDialogObject(TRUE)) return dialog->GetObjectWindow();
  if (IDuiHostWnd* host = GetOwnerHostInterface()) return host->QueryHostWindow();
  return nullptr;
}

void CControlBase::ClientToScreenInHost(POINT* point) const {
  if (point == nullptr) return;
  if (CDuiObject* dialog = FindOwnerDialogObject(TRUE)) {
    HWND window = dialog->GetObjectWindow();
    if (window != nullptr) ::ClientToScreen(window, point);
    return;
  }
  if (IDuiHostWnd* host = GetOwnerHostInterface()) host->MapClientToScreen(point);
}

BOOL CControlBase::FindWindowForChildren(HWND& window) const {
  if (m_hostWnd != nullptr) {
    window = m_hostWnd;
    return TRUE;
  }
  for (CDuiObject* object = m_parent; object != nullptr;) {
    if (object->MatchesTag(L"dlg") || object->MatchesTag(L"popup")) {
      window = object->GetObjectWindow();
      return TRUE;
    }
    CControlBase* control = AsControl(object);
    object = control != nullptr ? control->GetParentObject() : nullptr;
  }
  return FALSE;
}

BOOL CControlBase::FocusHostWindow() {
  CDuiObject* dialog = FindOwnerDialogObject(TRUE);
  if (dialog == nullptr) return FALSE;
  HWND window = dialog->GetObjectWindow();
  if (window != nullptr) ::SetFocus(window);
  return TRUE;
}

LRESULT CControlBase::ReportToParent(UINT event, WPARAM wParam, LPARAM lParam) {
  if (m_parent == nullptr || !IsReachable()) return 0;
  const CWndHold hold(FindHostWindowObject());
  return m_parent->OnChildEvent(m_id, event, wParam, lParam);
}

BOOL CControlBase::StillInTreeAfterReport(UINT event, WPARAM wParam, LPARAM lParam) {
  const LifetimeWatch<CControlBase> watch(this);
  ReportToParent(event, wParam, lParam);
  return watch.Lost() ? FALSE : TRUE;
}

// ---------------------------------------------------------------------------------------
// Input defaults. The routes that call these hooks walk the tree elsewhere.

BOOL CControlBase::IsPointInInputArea(CPoint) { return FALSE; }
BOOL CControlBase::SetKeyboardFocus(BOOL) { return FALSE; }
BOOL CControlBase::MapPointToContent(CPoint&) { return FALSE; }
BOOL CControlBase::AcceptsMouseAt(UINT, CPoint) { return TRUE; }
BOOL CControlBase::HandleMouseMove(UINT, CPoint) { return FALSE; }
BOOL CControlBase::HandleLeftButtonDown(UINT, CPoint) { return FALSE; }
BOOL CControlBase::HandleLeftButtonUp(UINT, CPoint) { return FALSE; }
BOOL CControlBase::HandleLeftDoubleClick(UINT, CPoint) { return FALSE; }
BOOL CControlBase::HandleScroll(BOOL, UINT, CPoint) { return FALSE; }
BOOL CControlBase::HandleRightButtonDown(UINT, CPoint) { return FALSE; }
BOOL CControlBase::HandleRightButtonUp(UINT, CPoint) { return FALSE; }
BOOL CControlBase::HandleRightDoubleClick(UINT, CPoint) { return FALSE; }
BOOL CControlBase::HandleTimerTick() {
  m_tickIdle = TRUE;
  return FALSE;
}

void CControlBase::WantTimerTicks() {
  m_tickIdle = FALSE;
  ++s_tickShape;
}

BOOL CControlBase::HandleSetCursor(UINT, CPoint point) {
  if (m_cursor == nullptr || !m_bounds.PtInRect(point)) return FALSE;
  ::SetCursor(m_cursor);
  return TRUE;
}

// A shortcut acts as a press and a click of the control; a disabled control ignores it
// as it ignores the mouse.
BOOL CControlBase::HandleKeyDown(UINT key, UINT, UINT modifiers) {
  if (m_disable) return FALSE;
  if (m_shortcutKey == 0 || key != m_shortcutKey || modifiers != m_shortcutModifiers) return FALSE;
  // A handler of the press may take the control away: then there is nothing to click
  // (a control out of its tree reports nothing).
  ReportToParent(EVENT_PRESS, 0, 0);
  ReportToParent(EVENT_CLICK, 0, 0);
  return TRUE;
}
