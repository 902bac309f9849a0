// Clicks sent to a dialog's own window, the way the user's input reaches its controls.
#pragma once

#include <windows.h>

#include "kit/ControlBase.h"
#include "kit/DlgBase.h"

namespace kittest {

// A plain left click at the centre of a control: move, press and release, each sent to
// the dialog's window.
inline void ClickControl(CDlgBase* dialog, CControlBase* control) {
  const CPoint p = control->GetBounds().CenterPoint();
  const LPARAM at = MAKELPARAM(p.x, p.y);
  dialog->SendMessage(WM_MOUSEMOVE, 0, at);
  dialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  dialog->SendMessage(WM_LBUTTONUP, 0, at);
}

}  // namespace kittest
