// The input routes of the control tree: mouse, wheel, keys and timer ticks, the focus
// hand-over on a press, the tab-stop search and the tooltip of a control.
//
// The hovered child is the path input descends along: mouse moves choose it, a press hit
// test may replace it, and while the left button pressed inside a control is held its
// hovered child keeps the mouse, so the control that took the press gets the release.
//
// Any report, hook or child route may reach a handler that removes the control it is
// handling, or a container above it, or deletes its dialog. What is removed leaves the
// tree at once but is freed only when the routes running on its window have returned, so
// a route goes on with whole objects; it only never puts a control that left the tree
// back into a pointer its container keeps (the hovered child, the dialog's focus).
#include "kit/ControlBase.h"
#include "kit/ControlEvent.h"
#include "kit/DuiPluginInterfaces.h"

// ---------------------------------------------------------------------------------------
// Helpers

CPoint CControlBase::PointForChild(const CControlBase* child, CPoint outer, CPoint content) {
  const UINT id = child->GetObjectId();
  return (id == 1 || id == 2) ? outer : content;
}

BOOL CControlBase::IsTabCandidate(const CControlBase* child) {
  return (child != nullptr && child->m_show && !child->m_disable && child->m_tabStop) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Mouse moves

BOOL CControlBase::RouteMouseMove(UINT flags, CPoint point) {
  if (!IsLive()) return FALSE;
  const CPoint outer = point;
  CPoint content = point;
  MapPointToContent(content);

  CControlBase* old = m_hoveredChild.Get();
  if (old != nullptr) {
    const CPoint q = PointForChild(old, outer, content);
    if ((old->ContainsPoint(q) && old->AcceptsMouseAt(flags, q)) || m_pressedInside) {
      return old->RouteMouseMove(flags, q);
    }
  }
  m_hoveredChild = nullptr;

  if (!m_tip.IsEmpty() && ContainsPoint(content) && AcceptsMouseAt(flags, content) &&
      GetTooltipOwnerId() != m_id) {
    ShowTooltip(this, m_tip, FALSE, m_tipWidth, m_bounds);
    SetTooltipOwnerId(m_id);
  }
  HandleSetCursor(flags, content);
  BOOL result = HandleMouseMove(flags, content);

  if (m_report.mouseMove) {
    if (ContainsPoint(content)) {
      m_hoverEndSent = FALSE;
      ReportToParent(EVENT_HOVER, flags, reinterpret_cast<LPARAM>(&content));
    } else if (!m_hoverEndSent) {
      m_hoverEndSent = TRUE;
      ReportToParent(EVENT_HOVER_END, flags, reinterpret_cast<LPARAM>(&content));
    }
  }
  if (m_pressedInside) return result;

  // Every live child sees the move so that it can leave its hover state.
  for (size_t i = 0; i < m_children.size(); ++i) {
    CControlBase* child = m_children[i];
    if (child == nullptr) continue;
    const CPoint q = PointForChild(child, outer, content);
    if (child->RouteMouseMove(flags, q)) {
      result = TRUE;
      if (child->IsReachable() && child->ContainsPoint(q)) m_hoveredChild = child;
    }
  }
  if (old != nullptr || m_hoveredChild.Get() != nullptr) result = TRUE;
  return result;
}

// ---------------------------------------------------------------------------------------
// Left button

BOOL CControlBase::RouteLeftButtonDown(UINT flags, CPoint point) {
  if (!IsLive()) return FALSE;
  const CPoint outer = point;
  CPoint content = point;
  MapPointToContent(content);
  m_pressedInside = m_bounds.PtInRect(content);

  // The topmost child under the point; without one, the child the last move left.
  for (size_t i = m_children.size(); i-- > 0;) {
    CControlBase* child = m_children[i];
    if (child != nullptr && child->ContainsPoint(content) && child->m_show && !child->m_disable &&
        child->m_response) {
      m_hoveredChild = child;
      break;
    }
  }
  if (CControlBase* hovered = m_hoveredChild.Get()) {
    return hovered->RouteLeftButtonDown(flags, PointForChild(hovered, outer, content));
  }

  if (!TakeFocusOnPress()) return TRUE;
  if (m_report.mouseLeftDown && m_bounds.PtInRect(content)) {
    ReportToParent(EVENT_LBUTTON_DOWN, flags, reinterpret_cast<LPARAM>(&content));
  }
  return HandleLeftButtonDown(flags, content);
}

// The control that takes a press becomes its dialog's focus control, tab stop or not.
// Only the control that takes the press changes the focus, so a press through a
// container gives it exactly once. FALSE when this control left its tree meanwhile (the
// control losing the focus may report, and its handler remove this one): it takes no
// focus then, nor the press.
BOOL CControlBase::TakeFocusOnPress() {
  CDuiObject* dialog = FindOwnerDialogObject(FALSE);
  if (dialog == nullptr) return TRUE;
  CControlBase* previous = dialog->GetWindowFocusControl();
  if (previous == this) return TRUE;
  const LifetimeWatch<CControlBase> watch(this);
  if (previous != nullptr) previous->SetKeyboardFocus(FALSE);
  if (watch.Lost()) return FALSE;
  SetKeyboardFocus(TRUE);
  if (watch.Lost()) return FALSE;
  dialog->SetWindowFocusControl(this);
  return TRUE;
}

// The routes of a release, a right press and a double click of either button are the same
// but for the button: which report flag and event, which handler, and which press route a
// declined double click falls back to.
struct CControlBase::ButtonRoute {
  BOOL EventReportFlags::*report;
  UINT event;
  bool reportOnlyInside;  // releases are reported wherever they happen
  BOOL (CControlBase::*handle)(UINT, CPoint);
  BOOL (CControlBase::*route)(UINT, CPoint);
};

namespace {

const CControlBase::ButtonRoute kLeftUp = {&EventReportFlags::mouseLeftUp, EVENT_LBUTTON_UP, false,
                                           &CControlBase::HandleLeftButtonUp, &CControlBase::RouteLeftButtonUp};
const CControlBase::ButtonRoute kRightDown = {&EventReportFlags::mouseRightDown, EVENT_RBUTTON_DOWN, true,
                                              &CControlBase::HandleRightButtonDown,
                                              &CControlBase::RouteRightButtonDown};
const CControlBase::ButtonRoute kRightUp = {&EventReportFlags::mouseRightUp, EVENT_RBUTTON_UP, false,
                                            &CControlBase::HandleRightButtonUp, &CControlBase::RouteRightButtonUp};
// For double clicks: the press a control without the double-click flag sees instead.
const CControlBase::ButtonRoute kLeftDouble = {&EventReportFlags::mouseLeftDoubleClick, EVENT_DOUBLE_CLICK, true,
                                               &CControlBase::HandleLeftDoubleClick,
                                               &CControlBase::RouteLeftDoubleClick};
const CControlBase::ButtonRoute kRightDouble = {&EventReportFlags::mouseRightDoubleClick, EVENT_RBUTTON_DBLCLK,
                                                true, &CControlBase::HandleRightDoubleClick,
                                                &CControlBase::RouteRightDoubleClick};

}  // namespace

BOOL CControlBase::RouteButton(UINT flags, CPoint point, const ButtonRoute& button) {
  if (!IsLive()) return FALSE;
  const CPoint outer = point;
  CPoint content = point;
  MapPointToContent(content);
  m_pressedInside = FALSE;
  if (CControlBase* hovered = m_hoveredChild.Get()) {
    return (hovered->*button.route)(flags, PointForChild(hovered, outer, content));
  }
  if (m_report.*button.report && (!button.reportOnlyInside || m_bounds.PtInRect(content))) {
    ReportToParent(button.event, flags, reinterpret_cast<LPARAM>(&content));
  }
  return (this->*button.handle)(flags, content);
}

// Windows sends the double click in place of the second press.
BOOL CControlBase::RouteDoubleClick(UINT flags, CPoint point, const ButtonRoute& button,
                                    BOOL (CControlBase::*handlePress)(UINT, CPoint),
                                    BOOL (CControlBase::*routePress)(UINT, CPoint)) {
  if (!IsLive()) return FALSE;
  const CPoint outer = point;
  CPoint content = point;
  MapPointToContent(content);
  m_pressedInside = FALSE;
  CControlBase* child = m_hoveredChild.Get();
  if (child == nullptr) {
    if (!m_doubleClick) return (this->*handlePress)(flags, content);
    if (m_report.*button.report && m_bounds.PtInRect(content)) {
      ReportToParent(button.event, flags, reinterpret_cast<LPARAM>(&content));
    }
    return (this->*button.handle)(flags, content);
  }
  const CPoint q = PointForChild(child, outer, content);
  if ((child->*button.route)(flags, q)) return TRUE;
  // A child that does not take double clicks sees the second click as a press.
  if (!child->m_doubleClick) return (child->*routePress)(flags, q);
  return FALSE;
}

BOOL CControlBase::RouteLeftButtonUp(UINT flags, CPoint point) { return RouteButton(flags, point, kLeftUp); }

BOOL CControlBase::RouteLeftDoubleClick(UINT flags, CPoint point) {
  return RouteDoubleClick(flags, point, kLeftDouble, &CControlBase::HandleLeftButtonDown,
                          &CControlBase::RouteLeftButtonDown);
}

// Right button: no hit test and no focus change.
BOOL CControlBase::RouteRightButtonDown(UINT flags, CPoint point) { return RouteButton(flags, point, kRightDown); }

BOOL CControlBase::RouteRightButtonUp(UINT flags, CPoint point) { return RouteButton(flags, point, kRightUp); }

BOOL CControlBase::RouteRightDoubleClick(UINT flags, CPoint point) {
  return RouteDoubleClick(flags, point, kRightDouble, &CControlBase::HandleRightButtonDown,
                          &CControlBase::RouteRightButtonDown);
}

// ---------------------------------------------------------------------------------------
// Wheel

BOOL CControlBase::RouteScroll(BOOL vertical, UINT direction, CPoint point) {
  if (!IsLive()) return FALSE;
  if (CControlBase* hovered = m_hoveredChild.Get();
      hovered != nullptr && hovered->ContainsPoint(point) && hovered->AcceptsMouseAt(direction, point)) {
    return hovered->RouteScroll(vertical, direction, point);
  }
  if (!ContainsPoint(point)) return FALSE;
  if (HandleScroll(vertical, direction, point)) return TRUE;
  for (size_t i = 0; i < m_children.size(); ++i) {
    CControlBase* child = m_children[i];
    if (child != nullptr && child->ContainsPoint(point) && child->RouteScroll(vertical, direction, point)) {
      return TRUE;
    }
  }
  return FALSE;
}

// ---------------------------------------------------------------------------------------
// Keys

UINT CControlBase::s_keyPress = 0;
UINT CControlBase::s_lastKeyPress = 0;

CControlBase::KeyPressScope::KeyPressScope() : m_outer(s_keyPress) {
  if (++s_lastKeyPress == 0) ++s_lastKeyPress;
  s_keyPress = s_lastKeyPress;
}

CControlBase::KeyPressScope::~KeyPressScope() { s_keyPress = m_outer; }

BOOL CControlBase::RouteKeyDown(UINT key, UINT repeatCount, UINT modifiers) {
  if (!IsLive()) return FALSE;
  if (s_keyPress != 0) {
    if (m_keyPressSeen == s_keyPress) return FALSE;
    m_keyPressSeen = s_keyPress;
  }
  CControlBase* hovered = m_hoveredChild.Get();
  if (hovered != nullptr && hovered->RouteKeyDown(key, repeatCount, modifiers)) return TRUE;

  BOOL handled = HandleKeyDown(key, repeatCount, modifiers);
  // The hovered child, which declined above, is offered the key once more in this walk.
  for (size_t i = 0; !handled && i < m_children.size(); ++i) {
    CControlBase* child = m_children[i];
    if (child != nullptr && child->RouteKeyDown(key, repeatCount, modifiers)) handled = TRUE;
  }
  // Also reported when nobody took the key.
  if (m_report.keyDown) ReportToParent(EVENT_KEY_PRESS, key, modifiers);
  return handled;
}

// ---------------------------------------------------------------------------------------
// Timer ticks: hidden and unresponsive controls keep their animations going.

UINT CControlBase::s_tickShape = 1;

// Below a control whose every descendant found nothing to do on a tick, with no child
// list changed and no control wanting ticks since, the next tick finds nothing either: a
// tab control of thousands of plain pages is not walked thirty times a second. A control
// whose class handles ticks never says it is idle, so it is reached on every tick, shown
// or not. A change during the walk leaves the subtree to be walked again.
BOOL CControlBase::RouteTimerTick() {
  BOOL result = HandleTimerTick();
  if (m_subtreeIdleAt == s_tickShape) return result;
  const UINT shape = s_tickShape;
  BOOL idle = TRUE;
  for (size_t i = 0; i < m_children.size(); ++i) {
    CControlBase* child = m_children[i];
    if (child == nullptr) continue;
    if (child->RouteTimerTick()) result = TRUE;
    if (!child->m_tickIdle || child->m_subtreeIdleAt != shape) idle = FALSE;
  }
  m_subtreeIdleAt = idle && shape == s_tickShape ? shape : 0;
  return result;
}

// ---------------------------------------------------------------------------------------
// Focus and tab stops

BOOL CControlBase::IsDialogFocus() const {
  CDuiObject* dialog = FindOwnerDialogObject(FALSE);
  return (dialog != nullptr && dialog->GetWindowFocusControl() == this) ? TRUE : FALSE;
}

CControlBase* CControlBase::FindNextTabStop(CControlBase* current) { return FindTabStop(current, FALSE); }

CControlBase* CControlBase::FindPrevTabStop(CControlBase* current) { return FindTabStop(current, TRUE); }

// The search descends only into the hovered child of each container, so the tab order
// follows the path the mouse or the previous focus left. A container without a hovered
// child takes its first child in walk order as one.
CControlBase* CControlBase::FindTabStop(CControlBase* current, BOOL backward) {
  const size_t count = m_children.size();
  auto at = [&](size_t step) { return m_children[backward ? count - 1 - step : step]; };

  BOOL currentFound = FALSE;
  for (size_t step = 0; step < count; ++step) {
    CControlBase* child = at(step);
    if (child == current) {
      currentFound = TRUE;
    } else if (currentFound && IsTabCandidate(child)) {
      return child;
    }
  }

  CControlBase* hoveredBefore = m_hoveredChild.Get();
  for (size_t step = 0; step < count; ++step) {
    CControlBase* child = at(step);
    if (m_hoveredChild.Get() == nullptr) m_hoveredChild = child;
    // Past the last tab stop after current: wrap around to the first one.
    if (IsTabCandidate(child) && (hoveredBefore == nullptr || currentFound)) return child;
    if (child == m_hoveredChild.Get() && child != nullptr) {
      return backward ? child->FindPrevTabStop(current) : child->FindNextTabStop(current);
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Tooltips: the dialog (through popups) shows them; inside a plug-in, its host does.

void CControlBase::ShowTooltip(CControlBase* owner, CString text, BOOL ownerWidth, int width, CRect rc) {
  CDuiObject* dialog = FindOwnerDialogObject(TRUE);
  if (dialog == nullptr) {
    if (IDuiHostWnd* host = GetOwnerHostInterface()) {
      host->ShowHostTooltip(owner != nullptr ? owner->GetObjectId() : 0, text, ownerWidth, width, rc);
    }
    return;
  }
  int tipWidth = 0;
  if (ownerWidth) {
    tipWidth = owner != nullptr ? owner->GetBounds().Width() : 0;
  } else if (width > 0) {
    tipWidth = width;
  }
  dialog->ShowWindowTooltip(owner, text, rc, tipWidth);
}

void CControlBase::HideTooltip() {
  if (CDuiObject* dialog = FindOwnerDialogObject(TRUE)) {
    dialog->HideWindowTooltip();
  } else if (IDuiHostWnd* host = GetOwnerHostInterface()) {
    host->HideHostTooltip();
  }
}

void CControlBase::SetTooltipOwnerId(UINT id) {
  if (CDuiObject* dialog = FindOwnerDialogObject(TRUE)) {
    dialog->SetWindowTooltipOwner(id);
  } else if (IDuiHostWnd* host = GetOwnerHostInterface()) {
    host->SetHostTooltipOwner(id);
  }
}

UINT CControlBase::GetTooltipOwnerId() const {
  if (CDuiObject* dialog = FindOwnerDialogObject(TRUE)) return dialog->GetWindowTooltipOwner();
  if (IDuiHostWnd* host = GetOwnerHostInterface()) return host->QueryHostTooltipOwner();
  return 0;
}
