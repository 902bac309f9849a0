/*
 * Binds CDuiScroll's axis functions to one direction, fixed by a ScrollAxis that the bar keeps by
 * reference. Each constructor builds both arrow buttons as children before placing the thumb.
 * Mouse, drawing, picture cutting and thumb movement all pass m_axis.vertical, and the drag
 * anchor, to the shared base functions.
 */
#include "kit/DuiScrollBar.h"

#include <cwchar>

#include "kit/DuiButton.h"

CDuiScrollBar::CDuiScrollBar(const ScrollAxis& axis, HWND host, CDuiObject* parent)
    : CDuiScroll(host, parent), m_axis(axis) {
  CreateArrows();
  PlaceThumb();
}

CDuiScrollBar::CDuiScrollBar(const ScrollAxis& axis, HWND host, CDuiObject* parent, CRect rc)
    : CDuiScroll(host, parent, axis.containerId, rc), m_axis(axis) {
  CreateArrows();
  // m_arrowSize is still 0 here, so arrows with ids 1 to 4 get zero length along the bar until an
  // arrow picture loads and the bounds change.
  for (CControlBase* arrow : m_children) PlaceArrow(arrow);
  PlaceThumb();
}

// The arrows animate on hover like any image button and take no tab stop.
void CDuiScrollBar::CreateArrows() {
  m_firstArrow = new CImageButton(m_hostWnd, this, m_axis.firstArrowId, CRect(), CString(), TRUE, FALSE);
  // The next id keeps the pairing that DispatchControlEvent expects: ids 1 or 3 move back, ids 2
  // or 4 move forward.
  m_secondArrow = new CImageButton(m_hostWnd, this, m_axis.firstArrowId + 1, CRect(), CString(), TRUE, FALSE);
  for (CImageButton* arrow : {m_firstArrow, m_secondArrow}) {
    arrow->ApplyAttribute(L"tabstop", L"0", FALSE);
    AppendChild(arrow);
  }
}

BOOL CDuiScrollBar::MatchesTag(LPCTSTR tag) const {
  if (tag == nullptr) return FALSE;
  return (wcscmp(tag, GetTag()) == 0 || wcscmp(tag, CDuiScroll::GetFactoryTag()) == 0) ? TRUE : FALSE;
}

HRESULT CDuiScrollBar::ApplyFirstArrowImage(const CString& value, BOOL loading) {
  return ApplyArrowImage(m_firstArrow, value, loading);
}

HRESULT CDuiScrollBar::ApplySecondArrowImage(const CString& value, BOOL loading) {
  return ApplyArrowImage(m_secondArrow, value, loading);
}

void CDuiScrollBar::DrawContent(CDC* pDC, CRect) {
  DrawAlong(m_axis.vertical, pDC);
}

BOOL CDuiScrollBar::HandleMouseMove(UINT, CPoint point) {
  return MouseMoveAlong(m_axis.vertical, point, m_dragAnchor);
}

BOOL CDuiScrollBar::HandleLeftButtonDown(UINT, CPoint point) {
  return LeftButtonDownAlong(m_axis.vertical, point, m_dragAnchor);
}

BOOL CDuiScrollBar::HandleLeftButtonUp(UINT, CPoint point) {
  return LeftButtonUpAlong(m_axis.vertical, point, m_dragAnchor);
}

BOOL CDuiScrollBar::SetImageFile(CString name) {
  // For example, a picture 90 pixels wide cut into 3 columns gives cells 30 pixels wide.
  return LoadBarImageFile(name, m_axis.imageColumns, m_axis.imageRows);
}

BOOL CDuiScrollBar::SetImageResource(UINT id, CString type) {
  return LoadBarImageResource(id, type, m_axis.imageColumns, m_axis.imageRows);
}

int CDuiScrollBar::MoveThumbBy(int delta) {
  return MoveThumbAlong(m_axis.vertical, delta);
}

int CDuiScrollBar::PlaceThumb() {
  return PlaceThumbAlong(m_axis.vertical);
}
