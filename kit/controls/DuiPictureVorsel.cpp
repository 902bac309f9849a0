/*
 * Gives the picture a code-side constructor that sets its id and both show flags from one value,
 * repaints through the parent only when the draw mode really changes, draws nothing while the
 * sub-show flag is off, and reports moves, presses and releases to the parent with x and y as
 * plain values.
 */
#include "kit/controls/DuiPictureVorsel.h"

#include "kit/ControlEvent.h"

CDuiPictureVorsel::CDuiPictureVorsel(HWND host, CDuiObject* parent, UINT id, CRect rc, BOOL visible)
    : CDuiPicture(host, parent, rc) {
  m_id = id;
  m_show = visible;
  m_subShow = visible;
}

BOOL CDuiPictureVorsel::SetDrawMode(int mode, int frameSize) {
  // Under any mode but frame, a new frame size alone changes nothing and is not stored.
  if (mode == m_drawMode && (mode != PICTURE_FRAME || frameSize == m_frameSize)) return FALSE;
  m_drawMode = mode;
  m_frameSize = frameSize;
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, TRUE, this);
  return TRUE;
}

void CDuiPictureVorsel::DrawContent(CDC* pDC, CRect rcUpdate) {
  if (!m_subShow) return;
  CDuiPicture::DrawContent(pDC, rcUpdate);
}

// The coordinates travel as plain values, not as a pointer to a point.
BOOL CDuiPictureVorsel::HandleMouseMove(UINT, CPoint point) {
  ReportToParent(EVENT_HOVER, static_cast<WPARAM>(point.x), static_cast<LPARAM>(point.y));
  return TRUE;
}

BOOL CDuiPictureVorsel::HandleLeftButtonDown(UINT, CPoint point) {
  ReportToParent(EVENT_PRESS, static_cast<WPARAM>(point.x), static_cast<LPARAM>(point.y));
  return TRUE;
}

BOOL CDuiPictureVorsel::HandleLeftButtonUp(UINT, CPoint point) {
  ReportToParent(EVENT_CLICK, static_cast<WPARAM>(point.x), static_cast<LPARAM>(point.y));
  return TRUE;
}
