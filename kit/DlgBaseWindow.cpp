// The dialog's window side: style and frame, painting through a memory bitmap, sizing,
// repaint requests of controls, the kit's private messages, timers and ending.
#include "kit/ControlBase.h"
#include "kit/DlgBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/KitMessages.h"
#include "kit/SafeLog.h"
#include "kit/StartupTrace.h"
#include "kit/TaskQueue.h"
#include "kit/controls/DlgSkin.h"
#include "kit/controls/DuiMenu.h"

namespace {

// The frame style every dialog window gets: no caption, system menu and the min/max boxes,
// sizing borders only when the dialog is resizable.
DWORD FrameStyle(DWORD style, int resize) {
  style = (style & ~WS_CAPTION) | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
          WS_MAXIMIZEBOX | 0x8;
  if (resize == 0) style &= ~WS_THICKFRAME;
  return style;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Message dispatch of the kit's private messages

LRESULT CDlgBase::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KIT_ENDDIALOG:
      return OnEndDialogMessage(wParam);
    case WM_KIT_RUNTASK:
      return OnRunTask(wParam, lParam);
    case WM_KIT_SETBACKGROUND:
      return OnSetBackground(wParam, lParam);
    case WM_KIT_TRAYNOTIFY:
      return OnTrayNotify(wParam, lParam);
    case WM_SHOWWINDOW:
      if (wParam != 0) {
        PreparePendingBackground();
        // The handler asked for the background may have deleted the dialog meanwhile.
        if (m_hWnd == nullptr) return 0;
      }
      break;
    default:
      break;
  }
  if (msg == WM_KIT_INSTANCE && msg != 0) return OnInstanceMessage(wParam, lParam);
  return CDialog::WindowProc(msg, wParam, lParam);
}

int CDlgBase::OnCreate(LPCREATESTRUCTW cs) {
  ::SetWindowLongW(m_hWnd, GWL_STYLE, LONG(FrameStyle(GetStyle(), m_resize)));
  (void)cs;
  m_windowGone = FALSE;
  // Dropped files are accepted from here on: set before the window is created (when the
  // object is hooked to it), the flag does not stay.
  DuiSystem* kit = DuiSystem::Existing();
  if (kit != nullptr && kit->LookupConfig(L"enableDragFile") == L"1") DragAcceptFiles(TRUE);
  return int(Default());
}

void CDlgBase::OnDestroy() {
  // A dialog outliving the kit's release must not start a new kit on its way out.
  if (DuiSystem* kit = DuiSystem::Existing()) {
    TaskQueue* queue = kit->GetTaskQueue();
    if (queue->GetMainDialogWindow() == m_hWnd) queue->SetMainDialogWindow(nullptr);
  }
  // Windows destroys the windows this one owns before it, and tells nobody who keeps
  // their objects. Such a dialog stays its holder's (the kit's list, or whoever made it)
  // until deleted: freeing it here would free it behind a caller who still holds it.
  m_windowGone = TRUE;
  Default();
  StopAllTimers();
  m_animationTimerId = 0;
  m_autoCloseTimerId = 0;
}

// ---------------------------------------------------------------------------------------
// Painting

BOOL CDlgBase::OnEraseBkgnd(CDC* dc) {
  (void)dc;
  return TRUE;
}

void CDlgBase::OnPaint() {
  if (IsIconic()) {
    CPaintDC dc(m_hWnd);
    return;
  }
  // A window shown without WM_SHOWWINDOW (SetWindowPos) still gets its background here;
  // the handler asked for it may delete the dialog, leaving nothing to paint.
  PreparePendingBackground();
  if (m_hWnd == nullptr) return;
  CRect rcClient;
  GetClientRect(&rcClient);
  CPaintDC dc(m_hWnd);
  const CRect rcUpdate = dc.GetPaintStruct().rcPaint;
  kit::MarkStartup(L"paint-begin");

  const BOOL whole = ::EqualRect(&rcUpdate, &rcClient);
  const BOOL sizeKept = m_composed.GetWidth() == rcClient.Width() && m_composed.GetHeight() == rcClient.Height();
  if (!sizeKept) {
    m_composedCurrent = false;
    m_composed.CreateDib(rcClient.Width(), rcClient.Height(), &dc, this);
  }
  CDC* composed = m_composed.GetDC();
  if (composed == nullptr) {
    // No picture of our own to keep: compose this once, as a plain double buffer.
    CMemoryDC memory(&dc, rcClient.Width(), rcClient.Height());
    ComposeInto(&memory, rcUpdate);
    dc.BitBlt(rcUpdate.left, rcUpdate.top, rcUpdate.Width(), rcUpdate.Height(), &memory, rcUpdate.left,
              rcUpdate.top, SRCCOPY);
  } else {
    if (!whole || !m_composedCurrent.load()) {
      // Current from here unless a control asks for a redraw while it is drawn.
      if (whole) m_composedCurrent = true;
      ComposeInto(composed, rcUpdate);
    }
    dc.BitBlt(rcUpdate.left, rcUpdate.top, rcUpdate.Width(), rcUpdate.Height(), composed, rcUpdate.left,
              rcUpdate.top, SRCCOPY);
  }
  kit::MarkStartup(L"paint-end");
  // The first painted window ends the start-up; its record goes to the log.
  kit::WriteStartupTrace();
}

void CDlgBase::ComposeInto(CDC* memory, const CRect& rcUpdate) {
  memory->FillSolidRect(&rcUpdate, m_backgroundColor);
  if (m_pictureMode && m_backgroundDC.GetSafeHdc() != nullptr) {
    CRect picture(1, 1, m_pictureSize.cx + 1, m_pictureSize.cy + 1);
    CRect part;
    if (part.IntersectRect(rcUpdate, picture)) {
      memory->BitBlt(part.left, part.top, part.Width(), part.Height(), &m_backgroundDC, part.left, part.top,
                     SRCCOPY);
    }
  }
  DrawControls(memory, &rcUpdate);
}

void CDlgBase::InvalidateContent(HWND window, LPCRECT rc, BOOL erase) {
  if (auto* dialog = dynamic_cast<CDlgBase*>(CWnd::FromHandle(window))) {
    dialog->InvalidateOwnContent(rc, erase);
    return;
  }
  ::InvalidateRect(window, rc, erase);
}

// Marking each new control's rectangle while a dialog builds would cost a call into the
// window system per control, thousands of them in a large dialog, for a window that is
// hidden then and painted whole when it shows. Nothing paints it between its showing and
// its being ready: that is all within its initialisation, which runs no message loop.
void CDlgBase::InvalidateOwnContent(LPCRECT rc, BOOL erase) {
  m_composedCurrent = false;
  if (m_hWnd == nullptr || !m_ready) return;
  ::InvalidateRect(m_hWnd, rc, erase);
}

void CDlgBase::DrawControls(CDC* pDC, LPCRECT rcUpdate) {
  CRect update = rcUpdate != nullptr ? CRect(*rcUpdate) : GetBounds();
  for (auto* list : {&m_bodyDecorations, &m_baseDecorations, &m_bodyControls, &m_baseControls}) {
    for (CControlBase* control : *list) control->DrawTree(pDC, update);
  }
}

void CDlgBase::RefreshAllControls() {
  for (auto* list : {&m_bodyDecorations, &m_baseDecorations, &m_bodyControls, &m_baseControls}) {
    for (CControlBase* control : *list) control->SetImageCurrent(FALSE);
  }
  InvalidateOwnContent(nullptr, TRUE);
}

LRESULT CDlgBase::OnChildRedraw(CRect rc, BOOL bRefreshImage, CControlBase* child) {
  if (child == nullptr) return 0;
  if (bRefreshImage) child->SetImageCurrent(FALSE);
  CRect dirty = rc;
  if (m_ready) {
    // Controls drawn after the child and overlapping it are drawn over it: they repaint too.
    BOOL childMet = FALSE;
    for (auto* list : {&m_bodyDecorations, &m_baseDecorations, &m_bodyControls, &m_baseControls}) {
      for (CControlBase* control : *list) {
        if (!childMet) {
          childMet = control == child;
          continue;
        }
        CRect bounds = control->GetBounds();
        CRect overlap;
        if (control->IsVisible() && overlap.IntersectRect(bounds, rc)) {
          dirty.UnionRect(CRect(dirty), bounds);
          control->SetImageCurrent(FALSE);
        }
      }
    }
  }
  InvalidateOwnContent(&dirty, TRUE);
  return 0;
}

// ---------------------------------------------------------------------------------------
// Frame and sizing

void CDlgBase::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
  RECT proposed = params->rgrc[0];
  Default();
  // No non-client area: the whole window is client.
  if (calcValidRects) {
    params->rgrc[0] = proposed;
  } else {
    RECT window;
    GetWindowRect(&window);
    params->rgrc[0] = window;
  }
}

LRESULT CDlgBase::OnNcHitTest(CPoint screenPoint) {
  if (m_resize == 0) return HTCLIENT;
  CRect window;
  GetWindowRect(&window);
  const int w = window.Width();
  const int h = window.Height();
  CPoint p = screenPoint;
  ScreenToClient(&p);
  const int x = p.x;
  const int y = p.y;
  const int bw = m_borderWidth;
  const int bh = m_borderHeight;
  if (x < bw && y < bh) return HTTOPLEFT;
  if (x <= bw && y >= h - bh) return HTBOTTOMLEFT;
  if (x > w - bw && y < bh) return HTTOPRIGHT;
  if (x >= w - bw && y >= h - bh) return HTBOTTOMRIGHT;
  if (x < bw) return HTLEFT;
  if (x >= w - bw) return HTRIGHT;
  if (y < bh) return HTTOP;
  if (y > h - bh) return HTBOTTOM;
  return HTCLIENT;
}

void CDlgBase::OnGetMinMaxInfo(MINMAXINFO* info) {
  Default();
  info->ptMinTrackSize = CPoint(m_width, m_height);
  RECT work;
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) work = RECT{0, 0, 1024, 768};
  info->ptMaxPosition = CPoint(work.left, work.top);
  info->ptMaxSize = CPoint(work.right - work.left, work.bottom - work.top);
}

void CDlgBase::OnWindowPosChanging(WINDOWPOS* pos) {
  if ((pos->flags & SWP_NOSIZE) == 0) {
    if (pos->cx < m_width) pos->cx = m_width;
    if (pos->cy < m_height) pos->cy = m_height;
  }
}

void CDlgBase::ResetWindowRegion() {
  CRect window;
  GetWindowRect(&window);
  HRGN region = CreateRectRgn(0, 0, window.Width(), window.Height());
  // The window owns the region once it is set.
  if (::SetWindowRgn(m_hWnd, region, TRUE) == 0) DeleteObject(region);
}

void CDlgBase::ApplyLayeredStyle() {
  if (m_translucent != 255) {
    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(m_hWnd, 0, BYTE(m_translucent), LWA_ALPHA);
  } else if (m_crTransparent != 0xFFFFFF) {
    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(m_hWnd, m_crTransparent, 255, LWA_COLORKEY);
  }
}

void CDlgBase::OnSize(UINT type, int cx, int cy) {
  (void)type, (void)cx, (void)cy;
  Default();
  const BOOL iconic = IsIconic();
  if (!iconic) {
    ResetWindowRegion();
    m_borderHeight = m_borderWidth = IsZoomed() ? 0 : 3;
    ApplyLayeredStyle();
    CControlBase* framePicture = FindBaseControlById(903);
    if (framePicture != nullptr && m_widthLt == 0) framePicture->SetVisibleAndRedraw(!IsZoomed());
  }
  CRect client;
  GetClientRect(&client);
  SetBounds(client);
  OnClientAreaResized(client);
  if (!iconic) {
    for (auto* list : {&m_baseDecorations, &m_baseControls, &m_bodyDecorations, &m_bodyControls}) {
      for (CControlBase* control : *list) {
        control->ReapplyPosition();
        RefreshHoverAtCursor();
      }
    }
  }
  InvalidateOwnContent(nullptr, TRUE);
}

// ---------------------------------------------------------------------------------------
// Background

// The choice, loading and preparation of the background live in DlgBaseBackground.cpp.

// ---------------------------------------------------------------------------------------
// Window buttons and ending

void CDlgBase::OnClose() { HandleCloseRequest(); }

// The system's close command (Alt+F4, the taskbar) always does something, whatever the
// XML holds: without a close button the dialog ends as that button would end it. Hiding
// is kept for a dialog that can be shown again, which the main dialog can only be through
// its tray icon.
void CDlgBase::HandleCloseRequest() {
  CControlBase* close = FindBaseControlByName(L"button.close");
  bool hide = close != nullptr && close->GetActionText() == L"hide-window";
  DuiSystem* kit = DuiSystem::Existing();
  if (hide && kit != nullptr) {
    if (kit->GetDialogAt(0) == this && kit->GetTrayIconRecord().cbSize == 0) hide = false;
  }
  if (hide) {
    ShowWindow(SW_HIDE);
  } else {
    PostMessage(WM_KIT_ENDDIALOG, IDCANCEL, 0);
  }
}

void CDlgBase::HandleMinimizeRequest() {
  ShowWindow(SW_MINIMIZE);
  ShowOwnedPopups(TRUE);
}

BOOL CDlgBase::HandleMaximizeRequest() {
  if (IsZoomed()) {
    ShowWindow(SW_RESTORE);
    return FALSE;
  }
  ShowWindow(SW_MAXIMIZE);
  return TRUE;
}

void CDlgBase::HandleSkinRequest() {
  CControlBase* button = FindBaseControlByName(L"button.skin");
  if (button == nullptr) return;
  // One picker at a time. A real press on the button activates the dialog, and an open
  // picker closes itself on losing the activation before the click arrives. One that is
  // still there (it does not close on deactivation, or the click did not activate the
  // dialog) is closed now, before the new one is made, so that two never stand side by
  // side; its close notice reaches this dialog, which ignores it.
  if (CDlgSkin* previous = GetSkinPicker()) {
    if (previous->IsWindow()) previous->SendMessage(WM_CLOSE);
  }
  m_skinPicker = nullptr;

  // Below the button, its left edge 95 pixels left of the button's, the button's size
  // unless the picker's XML gives its own.
  CRect rc = button->GetBounds();
  rc.OffsetRect(-95, rc.Height());
  ClientToScreen(&rc);
  auto* picker = new CDlgSkin;
  DuiSystem* kit = DuiSystem::Existing();
  const WeakRef<CDlgPopup> pickerRef = picker;
  // Taken away by the handler's ready call: not opened, and freed unless that freed it.
  if (!picker->LoadContentFile(kit != nullptr ? kit->LookupXmlFile(L"dlg_skin") : CString())) {
    FreeUnopenedPopup(pickerRef);
    return;
  }
  if (!picker->CreatePopup(rc, WM_KIT_SETBACKGROUND, this)) {
    kitlog::LogSafely(LOGSEV_ERROR, L"The skin picker window could not be created");
    FreeUnopenedPopup(pickerRef);
    return;
  }
  m_skinPicker = picker;
  picker->ShowWindow(SW_SHOW);
}

LRESULT CDlgBase::OnEndDialogMessage(WPARAM result) {
  StopAllTimers();
  m_animationTimerId = 0;
  m_autoCloseTimerId = 0;
  if (result == IDOK) {
    OnOK();
  } else if (result == IDCANCEL) {
    OnCancel();
  } else {
    EndDialog(int(result));
  }
  return 0;
}

// Any process can send this message number: the kit's queue runs only its own worker's
// hand-over and ignores the rest.
LRESULT CDlgBase::OnRunTask(WPARAM task, LPARAM queue) {
  DuiSystem* kit = DuiSystem::Existing();
  return kit != nullptr ? kit->GetTaskQueue()->AnswerHandOver(task, queue) : 0;
}

LRESULT CDlgBase::OnTrayNotify(WPARAM id, LPARAM mouseMessage) {
  (void)id;
  if (UINT(mouseMessage) == WM_RBUTTONUP) {
    OpenTrayMenu();
    return 0;
  }
  if (DuiSystem* kit = DuiSystem::Existing()) kit->HandleTrayNotify(this, m_hWnd, mouseMessage);
  return 0;
}

// The menu opens with its bottom edge at the cursor, kept on the screen.
void CDlgBase::OpenTrayMenu() {
  // One tray menu at a time: any process can post the notification, and while a tray menu
  // is open another request opens nothing. A menu that closed is no longer open, though its
  // object waits to be freed until the loop that ran its closing message turns, which may
  // be long after (a row's handler running a modal dialog): the icon answers meanwhile.
  if (const CDuiMenu* open = m_trayMenu.Get(); open != nullptr && open->IsWindowOpen()) return;
  const CString xml = m_trayMenuXml.IsEmpty() ? CString(L"menu_tray") : m_trayMenuXml;
  SetForegroundWindow();
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  BOOL refusedLogged = FALSE;
  CDuiMenu* menu =
      CDuiMenu::LoadForOpener(this, m_hWnd, xml, CPoint(cursor), GetTrayMenuHandler(), &refusedLogged);
  if (menu == nullptr) {
    // A menu refused for its size has said why already.
    if (!refusedLogged) kitlog::LogSafely(LOGSEV_ERROR, L"Cannot open the tray menu %s", (LPCWSTR)xml);
    return;
  }
  m_trayMenu = menu;
  CRect rc;
  menu->GetWindowRect(&rc);
  rc.OffsetRect(0, -rc.Height());
  if (rc.right > ::GetSystemMetrics(SM_CXSCREEN)) rc.OffsetRect(-rc.Width(), 0);
  if (rc.top < 0) rc.OffsetRect(0, 10 - rc.top);
  menu->ShowAt(rc);
}

LRESULT CDlgBase::OnInstanceMessage(WPARAM appId, LPARAM lParam) {
  // Every top-level window gets the broadcast; only the main dialog answers it.
  DuiSystem* kit = DuiSystem::Existing();
  if (kit == nullptr || kit->GetDialogAt(0) != this) return 0;
  return kit->ReceiveInstanceMessage(appId, lParam);
}

// ---------------------------------------------------------------------------------------
// Timers

void CDlgBase::OnNamedTimer(UINT uTimerID, const CString& name) {
  if (DuiSystem* kit = DuiSystem::OfGeneration(GetKitGeneration())) kit->DispatchTimerToHandlers(uTimerID, name);
}

void CDlgBase::OnTimerTick(UINT uTimerID) {
  if (uTimerID == 0) return;
  if (uTimerID == m_animationTimerId) {
    for (auto* list : {&m_baseControls, &m_bodyControls}) {
      for (CControlBase* control : *list) control->RouteTimerTick();
    }
  } else if (uTimerID == m_autoCloseTimerId) {
    StopAutoCloseTimer();
    ShowWindow(SW_HIDE);
  }
}

void CDlgBase::StopAutoCloseTimer() {
  if (m_autoCloseTimerId != 0) StopTimer(m_autoCloseTimerId);
  m_autoCloseTimerId = 0;
}

void CDlgBase::StartAutoCloseTimer(UINT delayMs) {
  StopAutoCloseTimer();
  m_autoCloseDelay = delayMs;
  m_autoCloseArmed = delayMs != 0 ? TRUE : FALSE;
  if (delayMs == 0 || m_tracking) return;
  m_autoCloseTimerId = StartTimer(delayMs, CString(), FALSE);
}
