// The dialog's input: mouse messages and key presses turned into calls on its top-level
// controls, the hover and capture bookkeeping, dragging by the caption strip, keyboard
// focus and tab order, the tooltip, popups, and the events controls report back.
#include "kit/ControlBase.h"
#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DlgPopup.h"
#include "kit/DuiSystem.h"
#include "kit/KitMessages.h"
#include "kit/SafeLog.h"

namespace {

const CPoint kOutside(-1, -1);

BOOL IsTabStop(const CControlBase* control) {
  return (control->IsVisible() && !control->IsDisabled() && control->IsTabStop()) ? TRUE : FALSE;
}

}  // namespace

BOOL CDlgBase::InCaptionStrip(CPoint point) { return CRect(kCaptionStrip).PtInRect(point) ? TRUE : FALSE; }

UINT CDlgBase::CurrentModifierCode() {
  UINT code = 0;
  if (GetKeyState(VK_MENU) & 0x8000) code |= 0x12;
  if (GetKeyState(VK_SHIFT) & 0x8000) code |= 0x10;
  if (GetKeyState(VK_CONTROL) & 0x8000) code |= 0x11;
  return code;
}

// ---------------------------------------------------------------------------------------
// Mouse

void CDlgBase::OnMouseMove(UINT flags, CPoint point) { TrackMouseAt(flags, point); }

void CDlgBase::TrackMouseAt(UINT flags, CPoint point) {
  if (InCaptionStrip(point) && m_leftDown && !m_dragFinished && m_dragFlag != 0) {
    GetCursorPos(&m_dragCursor);
    m_dragNewPosition = CPoint(m_dragStartWindow.left + m_dragCursor.x - m_dragStartCursor.x,
                               m_dragStartWindow.top + m_dragCursor.y - m_dragStartCursor.y);
    MoveWindow(m_dragNewPosition.x, m_dragNewPosition.y, m_dragWindowSize.cx, m_dragWindowSize.cy, TRUE);
  }

  if (!m_tracking && m_hWnd != nullptr) {
    TRACKMOUSEEVENT tme = {sizeof(tme), TME_HOVER | TME_LEAVE, m_hWnd, 1};
    m_tracking = TrackMouseEvent(&tme);
    // The mouse is over the window: an auto-closing window waits until it leaves.
    if (m_tracking) StopAutoCloseTimer();
  }

  if (m_hoveredControl != nullptr) {
    CControlBase* hovered = m_hoveredControl;
    if ((hovered->ContainsPoint(point) && hovered->AcceptsMouseAt(flags, point)) || m_leftDown) {
      if (m_tracking) {
        hovered->RouteMouseMove(flags, point);
        return;
      }
      if (m_leftDown) return;
    }
  } else if (m_leftDown) {
    return;
  }

  if (m_tracking) {
    BOOL baseHit = FALSE;
    for (CControlBase* control : m_baseControls) {
      control->RouteMouseMove(flags, point);
      if (control->ContainsPoint(point) && control->IsResponsive()) {
        m_hoveredControl = control;
        baseHit = TRUE;
      }
    }
    BOOL bodyHit = FALSE;
    for (CControlBase* control : m_bodyControls) {
      control->RouteMouseMove(flags, point);
      if (!baseHit && control->ContainsPoint(point) && control->IsResponsive()) {
        m_hoveredControl = control;
        bodyHit = TRUE;
      }
    }
    if (baseHit || bodyHit) return;
  }
  m_hoveredControl = nullptr;
}

void CDlgBase::OnMouseLeave() {
  m_tracking = FALSE;
  if (!m_leftDown) {
    if (m_hoveredControl != nullptr) m_hoveredControl->RouteMouseMove(0, kOutside);
    m_hoveredControl = nullptr;
  }
  if (m_autoCloseArmed && m_autoCloseDelay != 0 && m_autoCloseTimerId == 0) {
    m_autoCloseTimerId = StartTimer(m_autoCloseDelay, CString(), FALSE);
  }
}

void CDlgBase::OnLButtonDown(UINT flags, CPoint point) {
  // A press the dialog saw no move for (the pointer rested on a control while the window
  // lost and regained the activation, which forgets the hovered control) looks for its
  // control first, as a move would: a user's click on a button is never taken for the
  // start of a window drag.
  if (m_hoveredControl == nullptr) TrackMouseAt(flags, point);
  if (InCaptionStrip(point) && m_dragFlag != 0) {
    SetCapture();
    GetCursorPos(&m_dragStartCursor);
    GetWindowRect(&m_dragStartWindow);
    m_dragWindowSize = CSize(m_dragStartWindow.Width(), m_dragStartWindow.Height());
    m_leftDown = TRUE;
    m_dragFinished = FALSE;
  }
  if (m_focusControl != nullptr && m_focusControl != m_hoveredControl) {
    m_focusControl->SetKeyboardFocus(FALSE);
    m_focusControl = nullptr;
  }

  if (m_hoveredControl == nullptr) {
    for (CControlBase* control : m_baseControls) {
      control->RouteLeftButtonDown(flags, point);
      if (control->ContainsPoint(point) && control->IsResponsive()) m_hoveredControl = control;
    }
    for (CControlBase* control : m_bodyControls) control->RouteLeftButtonDown(flags, point);
  } else {
    CControlBase* hovered = m_hoveredControl;
    if (hovered->IsVisible() && hovered->IsResponsive() && hovered->ContainsPoint(point) &&
        hovered->AcceptsMouseAt(flags, point)) {
      m_leftDown = TRUE;
      m_focusControl = hovered;
      BOOL handled = hovered->RouteLeftButtonDown(flags, point);
      if (!m_captured && m_hoveredControl == hovered && hovered->AcceptsMouseAt(flags, point)) {
        SetCapture();
        m_captured = TRUE;
        return;
      }
      if (handled) {
        Default();
        return;
      }
    }
  }

  // Empty background (or a control that let the press go): the system moves the window.
  // The message carries the cursor in screen coordinates, as the move loop expects.
  CPoint screen = point;
  ClientToScreen(&screen);
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
  Default();
}

void CDlgBase::OnLButtonUp(UINT flags, CPoint point) {
  if (InCaptionStrip(point) && m_dragFlag != 0) {
    ReleaseCapture();
    m_leftDown = FALSE;
    m_dragFinished = TRUE;
  }
  if (m_captured) {
    ReleaseCapture();
    m_captured = FALSE;
  }
  m_leftDown = FALSE;
  if (CControlBase* hovered = m_hoveredControl) {
    if (hovered->IsVisible() && hovered->IsResponsive()) {
      CRect bounds = hovered->GetBounds();
      hovered->RouteLeftButtonUp(flags, point);
      if (!bounds.PtInRect(point) && m_hoveredControl == hovered) m_hoveredControl = nullptr;
    } else {
      m_hoveredControl = nullptr;
    }
  }
  Default();
}

void CDlgBase::OnLButtonDblClk(UINT flags, CPoint point) {
  if (CControlBase* hovered = m_hoveredControl) {
    if (!hovered->IsVisible() || !hovered->IsResponsive()) {
      m_hoveredControl = nullptr;
    } else {
      CRect bounds = hovered->GetBounds();
      hovered->RouteLeftDoubleClick(flags, point);
      if (!bounds.PtInRect(point) && m_hoveredControl == hovered) m_hoveredControl = nullptr;
    }
  }
  const CString captionName(L"win.caption");
  CControlBase* caption = FindInList(m_baseControls, 0, &captionName, FALSE);
  if (caption == nullptr) caption = FindInList(m_baseControls, 906, nullptr, FALSE);
  if (caption != nullptr && caption->GetBounds().PtInRect(point)) {
    CPoint screen = point;
    ClientToScreen(&screen);
    PostMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(screen.x, screen.y));
  }
  Default();
}

BOOL CDlgBase::OnMouseWheel(UINT flags, short delta, CPoint screenPoint) {
  if (WheelToOpenPopup(MAKEWPARAM(flags, WORD(delta)), MAKELPARAM(screenPoint.x, screenPoint.y))) return TRUE;
  CPoint point = screenPoint;
  ScreenToClient(&point);
  const short notches = short(delta / 120);
  const UINT direction = notches <= 0 ? 1 : 0;
  const int count = notches < 0 ? -notches : notches;
  BOOL any = FALSE;
  for (int i = 0; i < count; ++i) {
    if (m_hoveredControl != nullptr && m_hoveredControl->RouteScroll(TRUE, direction, point)) {
      any = TRUE;
      continue;
    }
    BOOL handled = FALSE;
    for (CControlBase* control : m_baseControls) {
      if (control->RouteScroll(TRUE, direction, point)) {
        handled = TRUE;
        break;
      }
    }
    if (!handled) {
      for (CControlBase* control : m_bodyControls) {
        if (control->RouteScroll(TRUE, direction, point)) {
          handled = TRUE;
          break;
        }
      }
    }
    any = any || handled;
  }
  return any;
}

// The wheel goes to the window under the pointer, which after the click that opened a
// drop-down list is still this dialog or a native edit of it, not the list: the open list
// takes it first.
BOOL CDlgBase::WheelToOpenPopup(WPARAM wParam, LPARAM lParam) {
  CDlgPopup* popup = GetOpenPopup();
  if (popup == nullptr || !popup->IsWindowVisible()) return FALSE;
  return popup->SendMessage(WM_MOUSEWHEEL, wParam, lParam) != 0 ? TRUE : FALSE;
}

BOOL CDlgBase::OnNcActivate(BOOL active) {
  if (!active) {
    m_tracking = FALSE;
    m_captured = FALSE;
    if (m_leftDown) {
      m_leftDown = FALSE;
      if (m_hoveredControl != nullptr) m_hoveredControl->RouteLeftButtonUp(0, kOutside);
    } else if (m_hoveredControl != nullptr) {
      m_hoveredControl->RouteMouseMove(0, kOutside);
    }
    m_hoveredControl = nullptr;
  }
  InvalidateOwnContent(nullptr, TRUE);
  return TRUE;
}

void CDlgBase::RefreshHoverAtCursor() {
  if (m_hWnd == nullptr) return;
  CPoint point;
  GetCursorPos(&point);
  ScreenToClient(&point);
  TrackMouseAt(0, point);
}

// ---------------------------------------------------------------------------------------
// Keys

BOOL CDlgBase::PreTranslateMessage(MSG* msg) {
  switch (msg->message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      if (msg->hwnd == m_hWnd && m_tooltip.GetSafeHwnd() != nullptr) m_tooltip.RelayEvent(msg);
      break;
    case WM_MOUSEWHEEL:
      // A native edit scrolls its own text by the wheel and never passes it up.
      if (::IsChild(m_hWnd, msg->hwnd) && WheelToOpenPopup(msg->wParam, msg->lParam)) return TRUE;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // The pump offers the keys of owned popups (a drop-down list) to their owner too:
      // those belong to the popup, not to the dialog's controls.
      if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) break;
      const UINT key = UINT(msg->wParam);
      const UINT code = CurrentModifierCode();
      if (key == VK_TAB && (code == 0 || code == 0x10)) {
        CControlBase* next = code == 0 ? FindNextTabStop() : FindPrevTabStop();
        if (next != m_focusControl) {
          MoveKeyboardFocus(next);
          return TRUE;
        }
      }
      const CControlBase::KeyPressScope press;
      if (m_hoveredControl != nullptr && m_hoveredControl->RouteKeyDown(key, 1, code)) return TRUE;
      for (auto* list : {&m_baseControls, &m_bodyControls}) {
        for (CControlBase* control : *list) {
          if (control->RouteKeyDown(key, 1, code)) return TRUE;
        }
      }
      // Never left to the dialog manager, which would end the dialog.
      if (key == VK_ESCAPE || key == VK_RETURN) return TRUE;
      break;
    }
    default:
      break;
  }
  return CDialog::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------------------------------
// Focus and tab order

void CDlgBase::MoveKeyboardFocus(CControlBase* control) {
  if (control == m_focusControl) return;
  if (m_focusControl != nullptr) m_focusControl->SetKeyboardFocus(FALSE);
  if (control != nullptr) control->SetKeyboardFocus(TRUE);
  m_focusControl = control;
}

CControlBase* CDlgBase::FindNextTabStop() {
  BOOL met = FALSE;
  for (CControlBase* control : m_bodyControls) {
    if (control == m_focusControl) {
      met = TRUE;
    } else if (met && IsTabStop(control)) {
      return control;
    }
  }
  const BOOL passed = (m_focusControl == nullptr || met) ? TRUE : FALSE;
  for (CControlBase* control : m_bodyControls) {
    if (m_hoveredControl == nullptr) m_hoveredControl = control;
    if (passed && IsTabStop(control)) return control;
    if (control == m_hoveredControl) {
      if (CControlBase* inner = control->FindNextTabStop(m_focusControl)) return inner;
    }
  }
  return nullptr;
}

CControlBase* CDlgBase::FindPrevTabStop() {
  BOOL met = FALSE;
  for (auto it = m_bodyControls.rbegin(); it != m_bodyControls.rend(); ++it) {
    CControlBase* control = *it;
    if (control == m_focusControl) {
      met = TRUE;
    } else if (met && IsTabStop(control)) {
      return control;
    }
  }
  const BOOL passed = (m_focusControl == nullptr || met) ? TRUE : FALSE;
  for (auto it = m_bodyControls.rbegin(); it != m_bodyControls.rend(); ++it) {
    CControlBase* control = *it;
    if (m_hoveredControl == nullptr) m_hoveredControl = control;
    if (passed && IsTabStop(control)) return control;
    if (control == m_hoveredControl) {
      if (CControlBase* inner = control->FindPrevTabStop(m_focusControl)) return inner;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Changing controls

CControlBase* CDlgBase::SetControlBounds(CControlBase* control, CRect rc) {
  if (control == nullptr) return nullptr;
  control->SetBounds(rc);
  RefreshHoverAtCursor();
  return control;
}

CControlBase* CDlgBase::SetControlBoundsById(UINT id, CRect rc) { return SetControlBounds(FindControlById(id), rc); }

CControlBase* CDlgBase::ShowControl(CControlBase* control, BOOL bShow) {
  if (control == nullptr) return nullptr;
  control->SetVisibleFlag(bShow);
  if (CDuiObject* parent = control->GetParent()) parent->OnChildRedraw(control->GetBounds(), TRUE, control);
  RefreshHoverAtCursor();
  return control;
}

CControlBase* CDlgBase::ShowControlById(UINT id, BOOL bShow) { return ShowControl(FindControlById(id), bShow); }

CControlBase* CDlgBase::DisableControl(CControlBase* control, BOOL bDisable) {
  if (control == nullptr) return nullptr;
  if ((bDisable ? TRUE : FALSE) != (control->IsDisabled() ? TRUE : FALSE)) {
    control->SetDisabledFlag(bDisable);
    CDuiObject* parent = control->GetParent();
    if (control->IsVisible() && parent != nullptr) parent->OnChildRedraw(control->GetBounds(), TRUE, control);
  }
  RefreshHoverAtCursor();
  return control;
}

CControlBase* CDlgBase::DisableControlById(UINT id, BOOL bDisable) {
  return DisableControl(FindControlById(id), bDisable);
}

// ---------------------------------------------------------------------------------------
// Tooltip and popups

BOOL CDlgBase::EnsureTooltip() {
  if (m_tooltip.GetSafeHwnd() == nullptr && m_hWnd != nullptr && ::IsWindow(m_hWnd)) m_tooltip.Create(this, 0);
  return m_tooltip.GetSafeHwnd() != nullptr ? TRUE : FALSE;
}

void CDlgBase::ShowDialogTooltip(CString text, BOOL bOwnerWidth, int width, CRect rc, CControlBase* owner) {
  // No tooltip yet and nothing to show: there is nothing to take away either.
  if (m_tooltip.GetSafeHwnd() == nullptr && text.IsEmpty()) return;
  if (!EnsureTooltip()) return;
  m_tooltip.DelTool(m_hWnd, 1);
  m_tooltip.Activate(FALSE);
  if (text.IsEmpty()) return;
  if (bOwnerWidth && owner != nullptr) {
    m_tooltip.SetMaxTipWidth(owner->GetBounds().Width());
  } else if (width > 0) {
    m_tooltip.SetMaxTipWidth(width);
  }
  m_tooltip.AddTool(m_hWnd, text, &rc, 1);
  m_tooltip.Activate(TRUE);
  m_tooltipOwnerId = owner != nullptr ? owner->GetObjectId() : 0;
}

void CDlgBase::ShowWindowTooltip(CControlBase* owner, const CString& text, CRect rc, int width) {
  ShowDialogTooltip(text, FALSE, width, rc, owner);
}

void CDlgBase::HideDialogTooltip() {
  if (m_tooltip.GetSafeHwnd() != nullptr) m_tooltip.DelTool(m_hWnd, 1);
}

void CDlgBase::OpenPopup(CRect rc, UINT uMessageID, CDlgPopup* popup) {
  ClosePopup();
  if (popup == nullptr) return;
  ClientToScreen(&rc);
  m_openPopup = popup;
  if (!popup->CreatePopup(rc, uMessageID, this)) {
    kitlog::LogSafely(LOGSEV_ERROR, L"A popup window could not be created");
    FreeUnopenedPopup(m_openPopup);
    m_openPopup = nullptr;
  }
}

void CDlgBase::ClosePopup() {
  if (CDlgPopup* popup = GetOpenPopup()) {
    if (m_focusControl != nullptr && m_focusControl != m_hoveredControl) {
      m_focusControl->SetKeyboardFocus(FALSE);
      m_focusControl = nullptr;
    }
    // Posts WM_CLOSE to a window that still exists and clears the popup's open flag.
    if (popup->IsWindow()) popup->RequestCloseNow();
  }
  m_openPopup = nullptr;
}

// ---------------------------------------------------------------------------------------
// Events of controls

// An event may arrive through another window's message (a popup of one of the controls)
// or from outside the kit altogether (a browser's own code): the control's report holds
// this dialog (CControlBase::ReportToParent), so a handler may delete it, release the kit or
// remove controls while the walks below go on.
LRESULT CDlgBase::OnChildEvent(UINT uID, UINT uEvent, WPARAM wParam, LPARAM lParam) {
  CControlBase* base = FindBaseControlById(uID);
  if (base == nullptr) {
    if (FindControlById(uID) != nullptr) RouteEventToControl(uID, uEvent, wParam, lParam);
    return 0;
  }
  if (MatchIdOrName(L"button.min", base, 900)) {
    if (uEvent == EVENT_CLICK) HandleMinimizeRequest();
  } else if (MatchIdOrName(L"button.max", base, 901)) {
    if (uEvent == EVENT_CLICK) HandleMaximizeRequest();
  } else if (MatchIdOrName(L"button.close", base, 902)) {
    if (base->GetActionText() == L"hide-window") {
      ShowWindow(SW_HIDE);
    } else if (uEvent == EVENT_CLICK) {
      PostMessage(WM_KIT_ENDDIALOG, IDCANCEL, 0);
    }
  } else if (MatchIdOrName(L"button.skin", base, 904)) {
    if (uEvent == EVENT_CLICK) HandleSkinRequest();
  } else {
    for (CControlBase* control : m_baseControls) {
      if (control->GetObjectId() == uID) control->DispatchControlEvent(uID, uEvent, wParam, lParam);
    }
  }
  return 0;
}

LRESULT CDlgBase::RouteEventToControl(UINT uID, UINT uEvent, WPARAM wParam, LPARAM lParam) {
  for (CControlBase* control : m_bodyControls) {
    if (control->GetObjectId() == uID) control->DispatchControlEvent(uID, uEvent, wParam, lParam);
  }
  return 0;
}
