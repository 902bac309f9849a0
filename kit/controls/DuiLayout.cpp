/*
 * Splits the control's rectangle into panes along one axis, each holding a panel read from a
 * "layout-div" node, with a draggable bar after every pane but the last. LoadFromXmlNode builds
 * the panels and panes, and SetBounds then runs ApplyBounds, which places the panels, bars and
 * thumbs in turn. A pane's extent is its stored position, or its division resolved against the
 * span while the position is -1. The mouse handlers hit-test the bars, and a drag goes through
 * DragPaneTo and SetPanePosition, which clamp the new extent and lay everything out again. With
 * "split-imm" a drag moves on every mouse move; otherwise it moves only on release.
 */
#include "kit/controls/DuiLayout.h"

#include <shlwapi.h>

#include <algorithm>
#include <cstdlib>

#include "kit/DuiPanel.h"
#include "kit/DuiSystem.h"
#include "kit/XmlAccess.h"
#include "kit/IntText.h"

namespace {

const WORD kArrowCursor = 32512;        // IDC_ARROW
const WORD kSizeWestEastCursor = 32644;  // IDC_SIZEWE
const WORD kSizeNorthSouthCursor = 32645;  // IDC_SIZENS

HCURSOR SystemCursor(WORD id) { return LoadCursorW(nullptr, MAKEINTRESOURCEW(id)); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

CDuiLayout::CDuiLayout(HWND host, CDuiObject* parent) : CControlBaseFont(host, parent) { m_frameCount = 2; }

// ---------------------------------------------------------------------------------------
// Attributes

LayoutPane* CDuiLayout::GetPane(int index) {
  // An index outside the panes gives NULL, so callers must check.
  if (index < 0 || index >= GetPaneCount()) return nullptr;
  return &m_panes[static_cast<size_t>(index)];
}

int CDuiLayout::GetSpan() const {
  // A horizontal layout stacks panes top to bottom, so its span is the height; any other type has
  // span 0.
  if (m_layoutType == LAYOUT_HORIZONTAL) return m_bounds.Height();
  if (m_layoutType == LAYOUT_VERTICAL) return m_bounds.Width();
  return 0;
}

int CDuiLayout::GetPanePosition(const LayoutPane* pane) const {
  if (pane == nullptr) return 0;
  // -1 means no position has been stored yet, so the division term decides.
  if (pane->position != -1) return pane->position;
  return ResolveEdgeTerm(GetSpan(), 0, &pane->division);
}

int CDuiLayout::GetPaneStart(int index) const {
  long long start = 0;
  // Adds each earlier extent and bar width in 64 bits before clamping. For example, extents 100
  // and 50 with bars 4 wide put pane 2 at 158.
  for (int i = 0; i < index && i < GetPaneCount(); ++i) {
    start += GetPanePosition(&m_panes[static_cast<size_t>(i)]) + m_splitWidth;
  }
  return ClampCoordinate(start);
}

int CDuiLayout::OffsetAlongPanes(CPoint point) const {
  if (m_layoutType == LAYOUT_HORIZONTAL) return point.y - m_bounds.top;
  if (m_layoutType == LAYOUT_VERTICAL) return point.x - m_bounds.left;
  return 0;
}

int CDuiLayout::FindBarAt(CPoint point, BOOL withThumb) const {
  // The last pane has no bar.
  for (int i = 0; i + 1 < GetPaneCount(); ++i) {
    const LayoutPane& pane = m_panes[static_cast<size_t>(i)];
    // withThumb also counts the thumb, which can reach past a bar that is narrower than the thumb
    // picture.
    if (pane.splitRect.PtInRect(point) || (withThumb && pane.thumbRect.PtInRect(point))) return i;
  }
  return -1;
}

// ---------------------------------------------------------------------------------------
// Operations

void CDuiLayout::RedrawLook() {
  // A hidden box or one without a parent asks for no repaint.
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, FALSE, this);
}

// A pane after the first starts where the bar before it ends, so its extent is held to
// the span left from there; the first pane starts at 0 and is held to the whole span.
int CDuiLayout::SetPanePosition(int index, int position) {
  LayoutPane* pane = GetPane(index);
  // A disabled layout or a bad index stores nothing and hands the request back.
  if (m_disable || pane == nullptr) return position;
  // The limits apply in order, so a later one wins: room, then 0, then minimum, then maximum,
  // where 0 means no limit. Minimum and maximum are compared with the requested position. For
  // example, with minimum 30, a request of 10 stores 30.
  const int room = std::max(GetSpan() - GetPaneStart(index), 0);
  int stored = position;
  if (position > room) stored = room;
  if (position < 0) stored = 0;
  if (pane->minimum != 0 && pane->minimum > position) stored = pane->minimum;
  if (pane->maximum != 0 && pane->maximum < position) stored = pane->maximum;
  pane->position = stored;
  // Lays the panes out again at once; the answer is the stored value, not the request.
  SetBounds(m_bounds);
  return pane->position;
}

int CDuiLayout::DragPaneTo(int index, CPoint point) {
  if (m_layoutType != LAYOUT_HORIZONTAL && m_layoutType != LAYOUT_VERTICAL) return 0;
  // For example, with a vertical layout whose left edge is 10, a pane starting at 104 and the
  // mouse at x 250, the offset is 136. The raw offset is returned even when the stored one is
  // clamped.
  const int offset = OffsetAlongPanes(point) - GetPaneStart(index);
  SetPanePosition(index, offset);
  return offset;
}

// A text that names no picture keeps the earlier one; a picture that fails to load leaves
// none, since loading drops the earlier picture first.
HRESULT CDuiLayout::LoadBarImage(ImageSlot& slot, const CString& value, BOOL loading) {
  CString name;
  // Text that names no picture keeps the slot as it was.
  if (!ImageSlot::ResolveAttributeText(value, name)) return E_FAIL;
  BOOL loaded = FALSE;
  // A dot marks a file name; anything else is read as a resource number, tried as PNG first and
  // then as BMP.
  if (name.Find(L'.') >= 0) {
    loaded = slot.LoadFile(name, m_imageEcm, 1);
  } else {
    const UINT id = static_cast<UINT>(kit::ParseIntText(name));
    loaded = slot.LoadResource(id, L"PNG", m_imageEcm, 1) || slot.LoadResource(id, L"BMP", m_imageEcm, 1);
  }
  return loaded ? HandledResult(loading) : E_FAIL;
}

HRESULT CDuiLayout::ApplySplitImageAttribute(CString value, BOOL loading) {
  return LoadBarImage(m_splitImage, value, loading);
}

HRESULT CDuiLayout::ApplyThumbImageAttribute(CString value, BOOL loading) {
  return LoadBarImage(m_thumbImage, value, loading);
}

BOOL CDuiLayout::LoadSplitImageFile(CString name) { return m_splitImage.LoadFile(name, m_imageEcm, 1); }

BOOL CDuiLayout::LoadSplitImageResource(UINT id, CString type) {
  return m_splitImage.LoadResource(id, type, m_imageEcm, 1);
}

// ---------------------------------------------------------------------------------------
// Overridables

const kit::AttributeRow<CDuiLayout> CDuiLayout::kAttributes[] = {
    {L"layout-type", &CDuiLayout::ApplyLayoutType},
    {L"img-split", &CDuiLayout::ApplySplitImage},
    {L"img-thumb", &CDuiLayout::ApplyThumbImage},
    {L"split-width", kit::IntField<&CDuiLayout::m_splitWidth, kit::kAnswerOne>{}},
    {L"split-imm", kit::FlagField<&CDuiLayout::m_splitImmediately, kit::kAnswerZero>{}},
};

HRESULT CDuiLayout::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CControlBaseFont>(*this, kAttributes, name, value, loading);
}

HRESULT CDuiLayout::ApplyLayoutType(const CString& value, BOOL) {
  // Any other text answers E_FAIL and keeps the earlier type; a known one answers 0.
  if (value == L"horizontal") {
    m_layoutType = LAYOUT_HORIZONTAL;
  } else if (value == L"vertical") {
    m_layoutType = LAYOUT_VERTICAL;
  } else {
    return E_FAIL;
  }
  return 0;
}

HRESULT CDuiLayout::ApplySplitImage(const CString& value, BOOL loading) {
  return ApplySplitImageAttribute(value, loading);
}

HRESULT CDuiLayout::ApplyThumbImage(const CString& value, BOOL loading) {
  return ApplyThumbImageAttribute(value, loading);
}

BOOL CDuiLayout::LoadFromXmlNode(XmlNodeHandle element, BOOL loadChildren) {
  CControlBaseFont::LoadFromXmlNode(element, loadChildren);
  DuiSystem* system = DuiSystem::Existing();
  if (element.IsValid() && system != nullptr) {
    for (XmlNodeHandle node = element.GetChild(L"layout-div"); node.IsValid();
         node = node.GetNextSiblingNamed(L"layout-div")) {
      CControlBase* control = system->CreateControlForTag(L"div", m_hostWnd, this);
      auto* panel = dynamic_cast<CDuiPanel*>(control);
      // Only a panel can hold a pane, so any other control is deleted, which keeps panes and
      // panels paired.
      if (panel == nullptr) {
        delete control;
        continue;
      }
      LayoutPane pane;
      // A limit of 0 means none in SetPanePosition.
      pane.minimum = kit::ParseIntText(node.GetAttribute(L"min-pos").GetValue());
      pane.maximum = kit::ParseIntText(node.GetAttribute(L"max-pos").GetValue());
      ParseEdgeTerm(node.GetAttribute(L"div-pos").GetValue(), &pane.division);
      pane.panel = panel;
      // The panel is attached to the layout before it reads its own node.
      AppendChild(panel);
      panel->LoadFromXmlNode(node, TRUE);
      m_panes.push_back(pane);
    }
  }
  // Lays out once, after every pane is known; the answer is TRUE even when no pane was made.
  SetBounds(m_bounds);
  return TRUE;
}

// For type 1 the roles of x and y, width and height are exchanged.
void CDuiLayout::ApplyBounds(CRect rc) {
  CControlBaseFont::ApplyBounds(rc);
  const BOOL vertical = m_layoutType == LAYOUT_VERTICAL;
  // A width of 0 takes the bar picture's thickness across the axis. Once set, it stays, even if
  // the picture changes later.
  if (m_splitWidth == 0) m_splitWidth = vertical ? m_splitImage.width : m_splitImage.height;
  const int span = vertical ? rc.Width() : rc.Height();
  const int thumbWidth = m_thumbImage.width;
  const int thumbHeight = m_thumbImage.height;
  int start = vertical ? rc.left : rc.top;
  for (size_t i = 0; i < m_panes.size(); ++i) {
    LayoutPane& pane = m_panes[i];
    const int extent = pane.position != -1 ? pane.position : ResolveEdgeTerm(span, 0, &pane.division);
    // The last pane runs to the far edge of the rectangle; its bar rectangles are still set, but
    // hit-testing and drawing skip them.
    const BOOL last = i + 1 == m_panes.size();
    // Held to the coordinate range, so that large divisions cannot overflow the sums.
    const int end = ClampCoordinate(static_cast<long long>(start) + extent);
    if (vertical) {
      // For example, a start of 10 with extent 100 gives a panel whose right edge is 109 and a bar
      // from 110 to 114 (width 4), and the next pane starts at 114.
      const CRect panelRect(start, rc.top, last ? rc.right : end - 1, rc.bottom);
      if (pane.panel != nullptr) pane.panel->ApplyBounds(panelRect);
      pane.splitRect = CRect(end, rc.top, end + m_splitWidth, rc.bottom);
      // Centres the thumb in the bar with integer halves: a bar 8 wide and a thumb 6 wide put the
      // thumb 1 pixel in.
      const int left = end + (m_splitWidth - thumbWidth) / 2;
      const int top = rc.top + (rc.Height() - thumbHeight) / 2;
      pane.thumbRect = CRect(left, top, left + thumbWidth, top + thumbHeight);
    } else {
      const CRect panelRect(rc.left, start, rc.right, last ? rc.bottom : end - 1);
      if (pane.panel != nullptr) pane.panel->ApplyBounds(panelRect);
      pane.splitRect = CRect(rc.left, end, rc.right, end + m_splitWidth);
      const int left = rc.left + (rc.Width() - thumbWidth) / 2;
      const int top = end + (m_splitWidth - thumbHeight) / 2;
      pane.thumbRect = CRect(left, top, left + thumbWidth, top + thumbHeight);
    }
    if (pane.panel != nullptr) pane.panel->ReapplyPosition();
    // The next pane starts after this pane's bar.
    start = ClampCoordinate(static_cast<long long>(end) + m_splitWidth);
  }
}

// The bars look the same in every mouse state, so one frame is cached.
void CDuiLayout::DrawContent(CDC* pDC, CRect) {
  if (BeginImageRefresh(pDC)) {
    Gdiplus::Graphics graphics(GetImageCacheDC()->GetSafeHdc());
    // The last pane has no bar to draw.
    for (int i = 0; i + 1 < GetPaneCount(); ++i) {
      const LayoutPane& pane = m_panes[static_cast<size_t>(i)];
      if (Gdiplus::Image* split = m_splitImage.image.get()) {
        CRect rc = pane.splitRect;
        // The cache image starts at the control's corner, so bar rectangles move from host
        // coordinates to local ones.
        rc.OffsetRect(-m_bounds.left, -m_bounds.top);
        // The split picture is stretched over the whole bar.
        graphics.DrawImage(split, Gdiplus::Rect(rc.left, rc.top, rc.Width(), rc.Height()), 0, 0, m_splitImage.width,
                           m_splitImage.height, Gdiplus::UnitPixel);
      }
      // Every bar shows the thumb picture's first (only) column.
      if (Gdiplus::Image* thumb = m_thumbImage.image.get()) {
        CRect rc = pane.thumbRect;
        rc.OffsetRect(-m_bounds.left, -m_bounds.top);
        graphics.DrawImage(thumb, Gdiplus::Rect(rc.left, rc.top, m_thumbImage.width, m_thumbImage.height), 0, 0,
                           m_thumbImage.width, m_thumbImage.height, Gdiplus::UnitPixel);
      }
    }
  }
  PresentImageFrame(pDC);
}

BOOL CDuiLayout::HandleMouseMove(UINT, CPoint point) {
  const int previousState = m_mouseState;
  const BOOL previousOverBar = m_overBar;
  if (!m_disable) {
    // While dragging, hover tracking stops; without split-imm the pane moves only on release.
    if (m_mouseState == LAYOUT_MOUSE_DRAGGING) {
      if (m_splitImmediately) DragPaneTo(m_draggedPane, point);
      return TRUE;
    }
    if (!m_pressedInside) {
      const int bar = FindBarAt(point, FALSE);
      if (bar >= 0) {
        m_overBar = TRUE;
        // Over a bar but off its thumb gives the normal state with m_overBar set. Vertical bars
        // run across x, so they get the west-east cursor.
        m_mouseState = m_panes[static_cast<size_t>(bar)].thumbRect.PtInRect(point) ? LAYOUT_MOUSE_OVER_THUMB
                                                                                  : LAYOUT_MOUSE_NORMAL;
        m_cursor = SystemCursor(m_layoutType == LAYOUT_VERTICAL ? kSizeWestEastCursor : kSizeNorthSouthCursor);
      } else {
        m_overBar = FALSE;
        m_mouseState = LAYOUT_MOUSE_NORMAL;
        m_cursor = SystemCursor(kArrowCursor);
      }
    }
  }
  // With nothing changed and the cache current, no repaint is asked for.
  if (m_mouseState == previousState && m_overBar == previousOverBar && m_imageCurrent) return FALSE;
  // This also runs when the layout is disabled, if the cache was marked stale.
  SetImageCurrent(FALSE);
  RedrawLook();
  return TRUE;
}

BOOL CDuiLayout::HandleLeftButtonDown(UINT, CPoint point) {
  if (m_disable) return FALSE;
  const int previousState = m_mouseState;
  // A press on a bar or its thumb starts a drag and moves the pane right away, even without
  // split-imm.
  const int bar = FindBarAt(point, TRUE);
  if (bar >= 0) {
    m_mouseState = LAYOUT_MOUSE_DRAGGING;
    m_draggedPane = bar;
    DragPaneTo(bar, point);
  }
  // A press away from the bars leaves the state as it was and answers FALSE.
  if (m_mouseState == previousState) return FALSE;
  RedrawLook();
  return TRUE;
}

BOOL CDuiLayout::HandleLeftButtonUp(UINT, CPoint point) {
  if (m_disable) return FALSE;
  const int previousState = m_mouseState;
  // A release over any bar gives the over-thumb state, even off the thumb itself.
  m_mouseState = FindBarAt(point, TRUE) >= 0 ? LAYOUT_MOUSE_OVER_THUMB : LAYOUT_MOUSE_NORMAL;
  // Without split-imm, this drop point is the only position the drag stores.
  if (!m_splitImmediately && previousState == LAYOUT_MOUSE_DRAGGING) DragPaneTo(m_draggedPane, point);
  m_draggedPane = -1;
  if (m_mouseState == previousState) return FALSE;
  RedrawLook();
  return TRUE;
}

// A pane lives as long as its panel: code that removes the panel (alone, by tag or with
// all children) takes the pane and the bar after it away, and a drag under way ends.
void CDuiLayout::OnChildRemoving(CControlBase* child) {
  const size_t before = m_panes.size();
  // Later panes shift down one index, so a drag index held from before would point at the wrong
  // pane.
  std::erase_if(m_panes, [child](const LayoutPane& pane) { return pane.panel == child; });
  if (m_panes.size() == before) return;
  m_draggedPane = -1;
  m_mouseState = LAYOUT_MOUSE_NORMAL;
  m_overBar = FALSE;
  // Marks the cache stale but asks for no repaint here.
  m_imageCurrent = FALSE;
}
