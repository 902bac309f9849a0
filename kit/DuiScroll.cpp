#include "kit/DuiScroll.h"

#include <shlwapi.h>

#include <algorithm>

#include "kit/ControlEvent.h"
#include "kit/DrawUtils.h"
#include "kit/DuiButton.h"
#include "kit/ImageSlot.h"
#include "kit/IntText.h"

namespace {

const int kArrowSizeWithPicture = 20;  // pixels, whatever the arrow picture's size
const int kCapBorder = 2;              // pixels of a cap kept unscaled
const int kLongThumb = 100;            // thumbs shorter than this are lengthened
const int kThumbShortfall = 50;        // on short tracks the thumb is this much shorter

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

CDuiScroll::CDuiScroll(HWND host, CDuiObject* parent) : CControlBaseFont(host, parent) {}

CDuiScroll::CDuiScroll(HWND host, CDuiObject* parent, UINT id, CRect rc)
    : CControlBaseFont(host, parent, id, rc, CString(), TRUE, FALSE, TRUE, CString(), 12, 0) {}

// ---------------------------------------------------------------------------------------
// Operations

int CDuiScroll::ClampPosition(int position) const { return std::clamp(position, 0, std::max(m_range, 0)); }

BOOL CDuiScroll::SetPosition(int position) {
  m_loadingPosition = FALSE;
  m_position = ClampPosition(position);
  PlaceThumb();
  return TRUE;
}

BOOL CDuiScroll::StorePositionUnclamped(int position) {
  m_loadingPosition = FALSE;
  m_position = position;
  PlaceThumb();
  return TRUE;
}

BOOL CDuiScroll::SetRange(int range) {
  m_range = range;
  if (m_autoPage) m_page = 0;
  m_position = ClampPosition(m_position);
  PlaceThumb();
  return TRUE;
}

BOOL CDuiScroll::SetPage(int page, int step) {
  m_page = page;
  if (page != 0) m_autoPage = FALSE;
  if (step != 0) m_lineStep = step;
  PlaceThumb();
  return TRUE;
}

BOOL CDuiScroll::SetScrollValues(int range, int position, int page, int step) {
  m_loadingPosition = FALSE;
  m_range = range;
  m_position = ClampPosition(position);
  return SetPage(page, step);
}

BOOL CDuiScroll::ScrollLines(int lines) {
  const long long wanted = static_cast<long long>(m_position) + static_cast<long long>(lines) * m_lineStep;
  const int position = static_cast<int>(std::clamp<long long>(wanted, 0, std::max(m_range, 0)));
  const BOOL changed = position != m_position;
  m_position = position;
  PlaceThumb();
  return changed;
}

// ---------------------------------------------------------------------------------------
// Overridables

BOOL CDuiScroll::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
}

const kit::AttributeRow<CDuiScroll> CDuiScroll::kAttributes[] = {
    {L"maxrange", &CDuiScroll::ApplyMaxRange},
    {L"curpos", &CDuiScroll::ApplyCurPos},
    // The automatic-page flag stays as it is.
    {L"pagerange", kit::IntField<&CDuiScroll::m_page>{}},
    {L"rowrange", kit::IntField<&CDuiScroll::m_lineStep>{}},
};

// Every value of the table wants a number, and the thumb moves with each.
HRESULT CDuiScroll::ApplyAttribute(CString name, CString value, BOOL loading) {
  const HRESULT result = CControlBaseFont::ApplyAttribute(name, value, loading);
  if (result != E_FAIL || value.IsEmpty()) return result;
  const HRESULT applied = kit::ApplyAttributeRow(*this, kAttributes, name, value, loading);
  if (applied != E_FAIL) PlaceThumb();
  return applied;
}

// Positions stay within 0..range, and a dialog file gives the same bar whatever the order
// of "curpos" and "maxrange": while loading, a new range clamps the position as written.
HRESULT CDuiScroll::ApplyMaxRange(const CString& value, BOOL loading) {
  m_range = kit::ParseIntText(value);
  m_position = ClampPosition(loading && m_loadingPosition ? m_writtenPosition : m_position);
  return HandledResult(loading);
}

HRESULT CDuiScroll::ApplyCurPos(const CString& value, BOOL loading) {
  const int written = kit::ParseIntText(value);
  if (loading) {
    m_loadingPosition = TRUE;
    m_writtenPosition = written;
  }
  m_position = ClampPosition(written);
  return HandledResult(loading);
}

BOOL CDuiScroll::OnAttributesApplied() {
  m_loadingPosition = FALSE;
  return CControlBaseFont::OnAttributesApplied();
}

HRESULT CDuiScroll::ApplyArrowImage(CImageButton* arrow, const CString& value, BOOL loading) {
  CString name;
  if (arrow == nullptr || !ImageSlot::ResolveAttributeText(value, name)) return E_FAIL;
  if (!arrow->LoadImageBySpec(name)) return E_FAIL;
  // The thumb is placed again at the next change of the bounds.
  m_arrowSize = kArrowSizeWithPicture;
  return HandledResult(loading);
}

void CDuiScroll::ApplyBounds(CRect rc) {
  m_bounds = rc;
  PlaceThumb();
  for (CControlBase* child : m_children) {
    if (child == nullptr) continue;
    child->SetVisibleFlag(m_thumbVisible);
    OnChildRedraw(child->GetBounds(), TRUE, child);
    PlaceArrow(child);
  }
}

// Arrows sit at the ends of the bar, m_arrowSize long; other children keep their bounds.
void CDuiScroll::PlaceArrow(CControlBase* arrow) {
  const CRect& rc = m_bounds;
  const int a = m_arrowSize;
  switch (arrow->GetObjectId()) {
    case 1: arrow->SetBounds(CRect(rc.left, rc.top, rc.right, rc.top + a)); break;
    case 2: arrow->SetBounds(CRect(rc.left, rc.bottom - a, rc.right, rc.bottom)); break;
    case 3: arrow->SetBounds(CRect(rc.left, rc.top, rc.left + a, rc.bottom)); break;
    case 4: arrow->SetBounds(CRect(rc.right - a, rc.top, rc.right, rc.bottom)); break;
    default: break;
  }
}

LRESULT CDuiScroll::DispatchControlEvent(UINT id, UINT, WPARAM, LPARAM lParam) {
  if (lParam != 2) return 0;
  if (id == 1 || id == 3) MoveThumbBy(-m_lineStep);
  if (id == 2 || id == 4) MoveThumbBy(m_lineStep);
  return 0;
}

int CDuiScroll::MoveThumbBy(int) { return 0; }
int CDuiScroll::PlaceThumb() { return 0; }

// ---------------------------------------------------------------------------------------
// Geometry shared by both directions

// At least 100 pixels on a track of 150 or more; on a shorter track 50 pixels shorter
// than the track, and never negative on tracks under 50 pixels.
int CDuiScroll::ThumbLength(BOOL vertical) const {
  const int track = TrackLength(vertical);
  const double share = m_range > 0 ? static_cast<double>(m_page) / m_range * track : track;
  int length = static_cast<int>(std::max(share, static_cast<double>(m_arrowSize / 2)));
  if (length < kLongThumb) length = std::min(track - kThumbShortfall, kLongThumb);
  return std::max(length, 0);
}

int CDuiScroll::PlaceThumbAlong(BOOL vertical) {
  const int start = BarStart(vertical);
  const int end = BarEnd(vertical);
  const int a = m_arrowSize;
  if (m_page == 0) {
    const int length = end - start;
    m_page = (static_cast<long long>(length) * 10 < m_range) ? m_range / 10 : length;
    m_autoPage = TRUE;
  }
  const int thumb = ThumbLength(vertical);
  const int track = TrackLength(vertical);
  // An empty range places the thumb at the top of the track.
  const double share = m_range > 0 ? static_cast<double>(m_position) / m_range : 0.0;
  const double wanted = std::max<double>(start + a, start + a + share * (track - thumb));
  const int thumbStart = static_cast<int>(std::min<double>(end - a - a / 2, wanted));
  if (vertical) {
    m_thumbRect = CRect(m_bounds.left, thumbStart, m_bounds.right, thumbStart + thumb);
  } else {
    m_thumbRect = CRect(thumbStart, m_bounds.top, thumbStart + thumb, m_bounds.bottom);
  }
  m_thumbVisible = m_page < m_range ? TRUE : FALSE;
  return m_position;
}

int CDuiScroll::MoveThumbAlong(BOOL vertical, int delta) {
  if (delta == 0) return 0;
  const int start = BarStart(vertical);
  const int end = BarEnd(vertical);
  const int a = m_arrowSize;
  if (delta < 0 && ThumbStart(vertical) + delta < start + a) delta = start + a - ThumbStart(vertical);
  if (delta > 0 && ThumbEnd(vertical) + delta > end - a) delta = end - a - ThumbEnd(vertical);
  if (delta == 0) return 0;
  m_thumbRect.OffsetRect(vertical ? 0 : delta, vertical ? delta : 0);

  // A thumb that fills its track leaves no room to scroll: the position stays 0.
  const int room = TrackLength(vertical) - ThumbLength(vertical);
  const long long offset = ThumbStart(vertical) - start - a;
  const long long position = room > 0 ? offset * m_range / room : 0;
  m_position = ClampPosition(static_cast<int>(std::clamp<long long>(position, INT_MIN, INT_MAX)));

  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, TRUE, this);
  ReportToParent(EVENT_VALUE_CHANGED, static_cast<WPARAM>(m_position), 0);
  return delta;
}

// ---------------------------------------------------------------------------------------
// Mouse handling shared by both directions

BOOL CDuiScroll::Repaint() {
  SetImageCurrent(FALSE);
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, FALSE, this);
  return TRUE;
}

BOOL CDuiScroll::MouseMoveAlong(BOOL vertical, CPoint point, int& dragAnchor) {
  if (!m_thumbVisible) return FALSE;
  const int along = vertical ? point.y : point.x;
  if (!m_disable && m_thumbState == 2) {
    dragAnchor += MoveThumbBy(along - dragAnchor);
    return TRUE;
  }
  const int oldState = m_thumbState;
  const BOOL oldHover = m_hover;
  // While a press that fell inside the bar is held, the looks stay as they were.
  if (!m_disable && !m_pressedInside) {
    m_hover = m_bounds.PtInRect(point);
    m_thumbState = (m_hover && m_thumbRect.PtInRect(point)) ? 1 : 0;
  }
  if (m_thumbState == oldState && m_hover == oldHover && m_imageCurrent) return FALSE;
  return Repaint();
}

BOOL CDuiScroll::LeftButtonDownAlong(BOOL vertical, CPoint point, int& dragAnchor) {
  if (!m_thumbVisible || m_disable) return FALSE;
  const int along = vertical ? point.y : point.x;
  if (!m_thumbRect.PtInRect(point)) {
    // A click on the track moves the thumb by one page's worth of pixels toward it.
    long long step = m_range > 0 ? static_cast<long long>(TrackLength(vertical)) * m_page / m_range : 0;
    if (along < ThumbStart(vertical)) step = -step;
    return MoveThumbBy(static_cast<int>(std::clamp<long long>(step, INT_MIN, INT_MAX))) != 0 ? TRUE : FALSE;
  }
  const int oldState = m_thumbState;
  m_thumbState = 2;
  dragAnchor = along;
  if (m_thumbState == oldState) return FALSE;
  // The dragged look is rendered at once, not only at the first drag step.
  return Repaint();
}

BOOL CDuiScroll::LeftButtonUpAlong(BOOL, CPoint point, int& dragAnchor) {
  if (!m_thumbVisible || m_disable) return FALSE;
  dragAnchor = -1;
  const int oldState = m_thumbState;
  m_thumbState = m_thumbRect.PtInRect(point) ? 1 : 0;
  if (m_thumbState == oldState) return FALSE;
  return Repaint();
}

// ---------------------------------------------------------------------------------------
// Drawing shared by both directions

void CDuiScroll::DrawAlong(BOOL vertical, CDC* pDC) {
  if (BeginImageRefresh(pDC) && m_thumbVisible && m_image.image) {
    Gdiplus::Graphics graphics(GetImageCacheDC()->GetSafeHdc());
    const int w = m_bounds.Width();
    const int h = m_bounds.Height();
    const int a = m_arrowSize;
    if (m_hover) DrawCell(vertical, graphics, 0, vertical ? CRect(0, a, w, h - a) : CRect(a, 0, w - a, h));
    CRect thumb = m_thumbRect;
    thumb.OffsetRect(-m_bounds.left, -m_bounds.top);
    DrawCell(vertical, graphics, 1 + m_thumbState, thumb);
  }
  PresentImageFrame(pDC);
}

// A cell in three parts along the bar: the caps keep their corners, the middle is
// stretched. m_image holds the size of one cell.
void CDuiScroll::DrawCell(BOOL vertical, Gdiplus::Graphics& graphics, int cell, CRect rc) {
  Gdiplus::Image* image = m_image.image.get();
  const int c = m_image.width;
  const int p = m_image.height;
  if (image == nullptr || c <= 0 || p <= 0) return;
  if (vertical) {
    const int x0 = cell * c;
    DrawNineGridImage(kCapBorder, CRect(rc.left, rc.top, rc.right, rc.top + p), &graphics, image, x0, 0, c, p);
    graphics.DrawImage(image, Gdiplus::Rect(rc.left, rc.top + p, rc.Width(), rc.Height() - 2 * p), x0, p, c, p,
                       Gdiplus::UnitPixel);
    DrawNineGridImage(kCapBorder, CRect(rc.left, rc.bottom - p, rc.right, rc.bottom), &graphics, image, x0, 2 * p,
                      c, p);
  } else {
    const int y0 = cell * p;
    DrawNineGridImage(kCapBorder, CRect(rc.left, rc.top, rc.left + c, rc.bottom), &graphics, image, 0, y0, c, p);
    graphics.DrawImage(image, Gdiplus::Rect(rc.left + c, rc.top, rc.Width() - 2 * c, rc.Height()), c, y0, c, p,
                       Gdiplus::UnitPixel);
    DrawNineGridImage(kCapBorder, CRect(rc.right - c, rc.top, rc.right, rc.bottom), &graphics, image, 2 * c, y0,
                      c, p);
  }
}

BOOL CDuiScroll::LoadBarImageFile(const CString& name, int columns, int rows) {
  if (!m_image.LoadFile(name, m_imageEcm, 1)) return FALSE;
  m_image.width = static_cast<int>(m_image.image->GetWidth()) / columns;
  m_image.height = static_cast<int>(m_image.image->GetHeight()) / rows;
  return TRUE;
}

BOOL CDuiScroll::LoadBarImageResource(UINT id, const CString& type, int columns, int rows) {
  if (!m_image.LoadResource(id, type, m_imageEcm, 1)) return FALSE;
  m_image.width = static_cast<int>(m_image.image->GetWidth()) / columns;
  m_image.height = static_cast<int>(m_image.image->GetHeight()) / rows;
  return TRUE;
}
