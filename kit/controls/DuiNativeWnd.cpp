#include "kit/controls/DuiNativeWnd.h"

#include "kit/DlgBase.h"

namespace {

const UINT kEnterKey = 13;
const UINT kEscapeKey = 27;

}  // namespace

CDuiNativeWnd::~CDuiNativeWnd() { ReleaseHostedWindow(); }

void CDuiNativeWnd::SetDelayCreate(bool delay) {
  const BYTE flag = delay ? 1 : 0;
  if (flag == m_delayCreate) return;
  m_created = 0;
  m_delayCreate = flag;
}

void CDuiNativeWnd::DropWindowObject() {
  delete m_windowObject;
  m_windowObject = nullptr;
}

void CDuiNativeWnd::ReleaseHostedWindow() {
  if (m_ownWnd != nullptr && IsWindow(m_ownWnd)) ::DestroyWindow(m_ownWnd);
  m_ownWnd = nullptr;
  DropWindowObject();
}

bool CDuiNativeWnd::AdoptWindow(HWND window) {
  if (window == nullptr) return false;
  if (window != m_ownWnd) ReleaseHostedWindow();
  if (!IsWindow(window)) {
    // Nothing is kept of a handle that is no window: the caller still owns it.
    m_ownWnd = nullptr;
    return false;
  }
  m_ownWnd = window;
  m_lastPlace = {};
  ShowOwnedWindow(FALSE);
  ApplyPositionSpec(m_positionText, FALSE);
  return true;
}

bool CDuiNativeWnd::AdoptWindowObject(CWnd* window) {
  if (window == nullptr) return false;
  if (window == m_windowObject) return AdoptWindow(window->m_hWnd);
  const HWND handle = window->m_hWnd;
  // Another object over the window held already: the old object goes; should it take the
  // window with it, the adoption fails below and the caller keeps the new object.
  if (handle != nullptr && handle == m_ownWnd) DropWindowObject();
  if (!AdoptWindow(handle)) return false;
  m_windowObject = window;
  return true;
}

const kit::AttributeRow<CDuiNativeWnd> CDuiNativeWnd::kAttributes[] = {
    {L"delaycreate", &CDuiNativeWnd::ApplyDelayCreate},
};

HRESULT CDuiNativeWnd::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CControlBase>(*this, kAttributes, name, value, loading);
}

// Only the exact text "true" delays; an empty text is refused.
HRESULT CDuiNativeWnd::ApplyDelayCreate(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  SetDelayCreate(value == L"true");
  return HandledResult(loading);
}

void CDuiNativeWnd::PlaceHostedWindow() {
  if (m_ownWnd == nullptr) return;
  kit::PlaceAndShowNativeChild(m_ownWnd, *this, m_bounds, m_lastPlace, m_showWanted);
}

void CDuiNativeWnd::ApplyBounds(CRect rc) {
  CControlBase::ApplyBounds(rc);
  PlaceHostedWindow();
}

void CDuiNativeWnd::SetVisibleFlag(BOOL show) {
  CControlBase::SetVisibleFlag(show);
  m_showWanted = show != FALSE;
  PlaceHostedWindow();
}

void CDuiNativeWnd::ShowOwnedWindow(BOOL show) {
  m_showWanted = show != FALSE;
  PlaceHostedWindow();
}

BOOL CDuiNativeWnd::HandleTimerTick() {
  PlaceHostedWindow();
  return FALSE;
}

BOOL CDuiNativeWnd::HandleKeyDown(UINT key, UINT, UINT modifiers) {
  if (key != kEnterKey && key != kEscapeKey) return FALSE;
  if (m_ownWnd == nullptr || !IsWindow(m_ownWnd)) return FALSE;
  return ::SendMessageW(m_ownWnd, WM_CHAR, key, modifiers) != 0 ? TRUE : FALSE;
}
