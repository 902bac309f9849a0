/*
 * Implements the DC wrappers. Each DC a wrapper opens or is given with Attach goes through
 * TakeOpened, which records the four starting objects and counts the handle with CountGdiHandle.
 * Teardown goes through RestoreAndForget, which selects those objects back and uncounts through
 * Detach, before the class's own free call: DeleteDC, ReleaseDC or EndPaint. A borrowed DC skips
 * counting and restoring and is only forgotten.
 */
#include "DeviceContext.h"

#include <utility>

namespace {

// The object types a DC holds one of at a time, in the order CDC keeps them.
const UINT kSelectedTypes[4] = {OBJ_BITMAP, OBJ_PEN, OBJ_BRUSH, OBJ_FONT};

// A null wrapper yields a NULL HDC, which CreateCompatibleDC reads as the screen.
HDC HdcOf(CDC* dc) { return dc != nullptr ? dc->GetSafeHdc() : nullptr; }

}  // namespace

// --- CDC --------------------------------------------------------------------------

CDC::CDC(CDC&& other) noexcept { *this = std::move(other); }

// What this held is freed before taking the other's handle. m_kind is only copied because
// m_counted, which is exchanged, decides whether it is ever used.
CDC& CDC::operator=(CDC&& other) noexcept {
  if (this != &other) {
    DeleteDC();
    m_hDC = std::exchange(other.m_hDC, nullptr);
    m_owned = std::exchange(other.m_owned, false);
    m_alphaShown = std::exchange(other.m_alphaShown, false);
    m_counted = std::exchange(other.m_counted, false);
    m_kind = other.m_kind;
    for (int i = 0; i < 4; ++i) m_initial[i] = std::exchange(other.m_initial[i], nullptr);
  }
  return *this;
}

CDC::~CDC() { DeleteDC(); }

CDC CDC::Borrow(HDC hdc) {
  CDC dc;
  dc.AttachBorrowed(hdc);
  return dc;
}

CSize CDC::GetTextExtent(LPCWSTR text, int count) const {
  SIZE size = {};
  if (text == nullptr || !::GetTextExtentPoint32W(m_hDC, text, count, &size)) return CSize();
  return CSize(size);
}

// The held DC is deleted only after the new one exists, so a failure keeps the old DC.
BOOL CDC::CreateCompatibleDC(CDC* dc) {
  HDC hdc = ::CreateCompatibleDC(HdcOf(dc));
  if (hdc == nullptr) return FALSE;
  DeleteDC();
  TakeOpened(hdc, true, platform::GdiHandleKind::Dc);
  return TRUE;
}

BOOL CDC::Attach(HDC hdc) {
  DeleteDC();
  if (hdc == nullptr) return FALSE;
  TakeOpened(hdc, true, platform::GdiHandleKind::Dc);
  return TRUE;
}

void CDC::AttachBorrowed(HDC hdc) {
  DeleteDC();
  m_hDC = hdc;
  m_owned = false;
}

// Uncounts only a counted DC, so borrowed ones never decrement. Nothing is selected back, so the
// caller gets the handle as it stands.
HDC CDC::Detach() {
  if (m_counted) platform::CountGdiHandle(m_kind, -1);
  m_counted = false;
  m_owned = false;
  m_alphaShown = false;
  for (HGDIOBJ& initial : m_initial) initial = nullptr;
  return std::exchange(m_hDC, nullptr);
}

// A borrowed DC is only forgotten and returns TRUE. An owned one gets its starting objects back,
// then ::DeleteDC.
BOOL CDC::DeleteDC() {
  if (m_hDC == nullptr) return FALSE;
  if (!m_owned) {
    Detach();
    return TRUE;
  }
  return ::DeleteDC(RestoreAndForget());
}

void CDC::TakeOpened(HDC hdc, bool owned, platform::GdiHandleKind kind) {
  m_hDC = hdc;
  m_owned = owned;
  m_kind = kind;
  m_counted = true;
  platform::CountGdiHandle(kind, +1);
  for (int i = 0; i < 4; ++i) m_initial[i] = ::GetCurrentObject(hdc, kSelectedTypes[i]);
}

HDC CDC::RestoreAndForget() {
  for (int i = 0; i < 4; ++i) {
    // Only types whose selection changed are selected back. A type with no recorded object is
    // skipped.
    if (m_initial[i] != nullptr && ::GetCurrentObject(m_hDC, kSelectedTypes[i]) != m_initial[i]) {
      ::SelectObject(m_hDC, m_initial[i]);
    }
  }
  return Detach();
}

HGDIOBJ CDC::SelectWrapped(CGdiObject* object) {
  if (object == nullptr || object->GetSafeHandle() == nullptr) return nullptr;
  return ::SelectObject(m_hDC, object->GetSafeHandle());
}

int CDC::SelectClipRgn(CRgn* region) {
  return ::SelectClipRgn(m_hDC, region != nullptr ? static_cast<HRGN>(*region) : nullptr);
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop) {
  return ::BitBlt(m_hDC, x, y, width, height, HdcOf(src), srcX, srcY, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY,
                     int srcWidth, int srcHeight, DWORD rop) {
  return ::StretchBlt(m_hDC, x, y, width, height, HdcOf(src), srcX, srcY, srcWidth, srcHeight, rop);
}

BOOL CDC::AlphaBlend(int x, int y, int width, int height, CDC* src, int srcX, int srcY,
                     int srcWidth, int srcHeight, BLENDFUNCTION blend) {
  return ::GdiAlphaBlend(m_hDC, x, y, width, height, HdcOf(src), srcX, srcY, srcWidth, srcHeight, blend);
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY,
                         int srcWidth, int srcHeight, UINT transparentColor) {
  return ::GdiTransparentBlt(m_hDC, x, y, width, height, HdcOf(src), srcX, srcY, srcWidth, srcHeight,
                              transparentColor);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
  if (rect == nullptr) return;
  // ETO_OPAQUE with no text fills the rectangle with the background colour, which is then put
  // back.
  COLORREF old = ::SetBkColor(m_hDC, color);
  ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color) {
  RECT rect = {x, y, x + width, y + height};
  FillSolidRect(&rect, color);
}

// --- DCs of a window --------------------------------------------------------------

CMemoryDC::CMemoryDC(CDC* reference) {
  CreateCompatibleDC(reference);
  SetAlphaShown(reference != nullptr && reference->IsAlphaShown());
}

CMemoryDC::CMemoryDC(CDC* reference, int width, int height) {
  if (!CreateCompatibleDC(reference)) return;
  SetAlphaShown(reference != nullptr && reference->IsAlphaShown());
  // Compatible with the reference (or the screen), not with this DC: a fresh memory DC
  // holds a one-bit bitmap.
  m_bitmap.CreateCompatibleBitmap(reference, width, height);
  // Replaces the one-bit starting bitmap that TakeOpened recorded. Selecting that bitmap back on
  // deletion is what frees m_bitmap for deletion in the member destructor.
  SelectObject(&m_bitmap);
}

// The DC goes first: its bitmap cannot be deleted while selected into it.
CMemoryDC::~CMemoryDC() { DeleteDC(); }

CClientDC::CClientDC(HWND hwnd) : m_hWnd(hwnd) {
  HDC hdc = ::GetDC(hwnd);
  // Counted as a window DC but not owned. The override below releases it with ReleaseDC; the base
  // class would only forget it.
  if (hdc != nullptr) TakeOpened(hdc, false, platform::GdiHandleKind::WindowDc);
}

// The derived destructor must do the release. Inside ~CDC the virtual call resolves to
// CDC::DeleteDC, which would only detach the window's DC.
CClientDC::~CClientDC() { DeleteDC(); }

BOOL CClientDC::DeleteDC() {
  if (GetSafeHdc() == nullptr) return FALSE;
  // TRUE only when ReleaseDC reports 1, meaning the DC was released.
  return ::ReleaseDC(m_hWnd, RestoreAndForget()) == 1;
}

CWindowDC::CWindowDC(HWND hwnd) : m_hWnd(hwnd) {
  HDC hdc = ::GetWindowDC(hwnd);
  if (hdc != nullptr) TakeOpened(hdc, false, platform::GdiHandleKind::WindowDc);
}

CWindowDC::~CWindowDC() { DeleteDC(); }

BOOL CWindowDC::DeleteDC() {
  if (GetSafeHdc() == nullptr) return FALSE;
  return ::ReleaseDC(m_hWnd, RestoreAndForget()) == 1;
}

CPaintDC::CPaintDC(HWND hwnd) : m_hWnd(hwnd) {
  HDC hdc = ::BeginPaint(hwnd, &m_ps);
  if (hdc != nullptr) TakeOpened(hdc, false, platform::GdiHandleKind::WindowDc);
}

CPaintDC::~CPaintDC() { DeleteDC(); }

BOOL CPaintDC::DeleteDC() {
  if (GetSafeHdc() == nullptr) return FALSE;
  // Objects are selected back before EndPaint, which ends the DC's use.
  RestoreAndForget();
  return ::EndPaint(m_hWnd, &m_ps);
}

// --- CScopedSelect ----------------------------------------------------------------

CScopedSelect::CScopedSelect(HDC hdc, HGDIOBJ object) : m_hDC(hdc), m_previous(nullptr) {
  if (hdc != nullptr && object != nullptr) {
    HGDIOBJ previous = ::SelectObject(hdc, object);
    // HGDI_ERROR is what a failed selection answers for some object types.
    if (previous != HGDI_ERROR) m_previous = previous;
  }
}

CScopedSelect::~CScopedSelect() {
  if (m_previous != nullptr) ::SelectObject(m_hDC, m_previous);
}
