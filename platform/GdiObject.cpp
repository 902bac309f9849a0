/*
 * Implements the GDI wrappers declared in GdiObject.h. Each Create function here hands its fresh
 * handle to TakeCreated, which goes through Attach, and each release goes through DeleteObject and
 * Detach. Among these wrappers, only Attach raises the per-kind live count and only Detach lowers
 * it, and only for owned handles, so borrowed handles never show in the counts. The counters are
 * process-wide atomics and can be read from any thread.
 */
#include "GdiObject.h"

#include <atomic>
#include <utility>

#include "DeviceContext.h"

namespace platform {

namespace {

// One counter per kind, indexed by the enum value; static storage starts them all at zero. Count
// itself is the array size, not a kind.
std::atomic<long> g_liveHandles[static_cast<int>(GdiHandleKind::Count)];

}  // namespace

long LiveGdiHandleCount(GdiHandleKind kind) {
  int index = static_cast<int>(kind);
  // Out-of-range kinds, Count included, read as zero instead of indexing past the array.
  if (index < 0 || index >= static_cast<int>(GdiHandleKind::Count)) return 0;
  return g_liveHandles[index].load();
}

void CountGdiHandle(GdiHandleKind kind, int delta) {
  int index = static_cast<int>(kind);
  // An out-of-range kind is ignored, so the bookkeeping never writes past the array.
  if (index < 0 || index >= static_cast<int>(GdiHandleKind::Count)) return;
  g_liveHandles[index] += delta;
}

}  // namespace platform

// --- CGdiObject -------------------------------------------------------------------

CGdiObject::CGdiObject(CGdiObject&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)),
      m_owned(std::exchange(other.m_owned, false)),
      m_kind(other.m_kind) {}

CGdiObject& CGdiObject::operator=(CGdiObject&& other) noexcept {
  if (this != &other) {
    // The target first lets go of its own handle, freeing and uncounting it when owned. The moved
    // handle keeps its ownership, so no counter changes for it.
    DeleteObject();
    m_handle = std::exchange(other.m_handle, nullptr);
    m_owned = std::exchange(other.m_owned, false);
  }
  return *this;
}

int CGdiObject::GetObject(int size, void* buffer) const {
  // Without a handle, GetObjectW is not called and the result is 0 bytes.
  if (m_handle == nullptr) return 0;
  return ::GetObjectW(m_handle, size, buffer);
}

BOOL CGdiObject::Attach(HGDIOBJ handle) {
  // Letting go first means that Attach with NULL returns FALSE and leaves the wrapper empty, not
  // holding its old handle.
  DeleteObject();
  if (handle == nullptr) return FALSE;
  m_handle = handle;
  m_owned = true;
  platform::CountGdiHandle(m_kind, +1);
  return TRUE;
}

void CGdiObject::AttachBorrowed(HGDIOBJ handle) {
  // Borrowed handles are not counted: the counters track only what a wrapper must free.
  DeleteObject();
  m_handle = handle;
  m_owned = false;
}

HGDIOBJ CGdiObject::Detach() {
  // IsOwned is checked before m_owned is cleared, so the count drops for exactly the handles that
  // Attach counted.
  if (IsOwned()) platform::CountGdiHandle(m_kind, -1);
  m_owned = false;
  return std::exchange(m_handle, nullptr);
}

BOOL CGdiObject::DeleteObject() {
  if (m_handle == nullptr) return FALSE;
  // Read before Detach, which clears the owned flag.
  bool owned = m_owned;
  HGDIOBJ handle = Detach();
  // A borrowed handle is only dropped, and this is reported as success.
  return owned ? ::DeleteObject(handle) : TRUE;
}

// --- CBitmap ----------------------------------------------------------------------

CSize CBitmap::GetSize() const {
  BITMAP info = {};
  if (!GetBitmap(&info)) return CSize();
  return CSize(info.bmWidth, info.bmHeight);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  HDC hdc = dc != nullptr ? dc->GetSafeHdc() : nullptr;
  // With no DC, or a DC without a handle, the screen DC is borrowed for the call and released
  // right after, whether or not creation succeeded.
  HDC screen = hdc == nullptr ? ::GetDC(nullptr) : nullptr;
  HBITMAP bitmap = ::CreateCompatibleBitmap(hdc != nullptr ? hdc : screen, width, height);
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  return TakeCreated(bitmap);
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  return TakeCreated(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

// --- CPen, CBrush, CFont ----------------------------------------------------------

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
  return TakeCreated(::CreatePen(style, width, color));
}

BOOL CBrush::CreateSolidBrush(COLORREF color) { return TakeCreated(::CreateSolidBrush(color)); }

BOOL CFont::CreateFontIndirect(const LOGFONTW* info) {
  // A null description fails before GDI is called and leaves the wrapper as it was.
  if (info == nullptr) return FALSE;
  return TakeCreated(::CreateFontIndirectW(info));
}

// --- CRgn -------------------------------------------------------------------------

BOOL CRgn::PtInRegion(int x, int y) const {
  // A wrapper without a region contains no point.
  return GetSafeHandle() != nullptr && ::PtInRegion(*this, x, y);
}

int CRgn::GetRgnBox(LPRECT box) const {
  if (GetSafeHandle() == nullptr) return ERROR;
  return ::GetRgnBox(*this, box);
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
  return TakeCreated(::CreateRectRgn(left, top, right, bottom));
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) {
  if (rect == nullptr) return FALSE;
  return TakeCreated(::CreateRectRgnIndirect(rect));
}

BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int widthEllipse,
                              int heightEllipse) {
  return TakeCreated(::CreateRoundRectRgn(left, top, right, bottom, widthEllipse, heightEllipse));
}

BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom) {
  return TakeCreated(::CreateEllipticRgn(left, top, right, bottom));
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
  if (GetSafeHandle() == nullptr || a == nullptr) return ERROR;
  // b may be null for a mode that reads only a, such as RGN_COPY; it then goes to GDI as NULL.
  return ::CombineRgn(*this, *a, b != nullptr ? static_cast<HRGN>(*b) : nullptr, mode);
}
