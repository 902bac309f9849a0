#include "kit/controls/DuiButtonVorsel.h"

#include "kit/ControlEvent.h"

BOOL CDuiButtonVorsel::HandleMouseMove(UINT flags, CPoint point) {
  if (m_disable || m_state == BUTTON_PRESSED) return FALSE;
  if (m_bounds.PtInRect(point)) ReportToParent(EVENT_HOVER, 0, 0);
  return CDuiButton::HandleMouseMove(flags, point);
}

// The button keeps its hover look while held: it never enters the pressed state, and the
// push button's release reports a click only after that state.
BOOL CDuiButtonVorsel::HandleLeftButtonDown(UINT, CPoint point) {
  if (m_disable || !m_bounds.PtInRect(point)) return FALSE;
  if (m_animate) {
    m_running = FALSE;
    m_animationIndex = m_maxIndex;
  }
  m_focused = TRUE;
  ReportToParent(EVENT_PRESS, 0, 0);
  return FALSE;
}
