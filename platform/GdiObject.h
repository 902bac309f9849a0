// Owners of GDI objects: bitmaps, pens, brushes, fonts and regions.
//
// A wrapper holds its handle either owned (made by one of its Create functions or given
// with Attach: DeleteObject frees it, as does the destructor) or borrowed (given with
// AttachBorrowed: it is used but never freed). Detach hands an owned handle, and the duty
// to free it, back to the caller.
//
// Every owned handle is counted per kind while a wrapper holds it, so that tests can check
// that drawing code leaves no GDI object behind (Wine does not report GDI object
// counts to the process).
#pragma once

#include <windows.h>

#include "platform/Geometry.h"

class CDC;

namespace platform {

// Kinds of handles the debug counters keep apart. Device contexts opened by the DC
// wrappers are counted too: memory DCs under Dc, DCs borrowed from a window (GetDC,
// GetWindowDC, BeginPaint) under WindowDc.
enum class GdiHandleKind { Bitmap, Pen, Brush, Font, Region, Dc, WindowDc, Count };

// Handles of the kind that wrappers own at this moment (any thread).
long LiveGdiHandleCount(GdiHandleKind kind);

// Bookkeeping for the wrappers; not for other callers.
void CountGdiHandle(GdiHandleKind kind, int delta);

}  // namespace platform

class CGdiObject {
 public:
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  // Attributes
  HGDIOBJ GetSafeHandle() const { return m_handle; }
  bool IsOwned() const { return m_handle != nullptr && m_owned; }
  // GetObject on the handle: the number of bytes written, 0 without a handle.
  int GetObject(int size, void* buffer) const;

  // Operations
  // Takes ownership of handle; what the wrapper held before is let go first, freed when it
  // was owned. FALSE (and nothing held) for a NULL handle.
  BOOL Attach(HGDIOBJ handle);
  // Uses handle without ever freeing it.
  void AttachBorrowed(HGDIOBJ handle);
  // Gives the handle back without freeing it; the wrapper is empty afterwards.
  HGDIOBJ Detach();
  // Frees an owned handle, lets go of a borrowed one. FALSE when GDI refused to free it
  // (it is still selected into a DC) or there was nothing to free; the wrapper is empty
  // either way.
  BOOL DeleteObject();

 protected:
  explicit CGdiObject(platform::GdiHandleKind kind) : m_kind(kind) {}
  CGdiObject(CGdiObject&& other) noexcept;
  CGdiObject& operator=(CGdiObject&& other) noexcept;
  ~CGdiObject() { DeleteObject(); }

  // Takes the result of a Create call: owned, or FALSE when creation failed.
  BOOL TakeCreated(HGDIOBJ handle) { return Attach(handle); }

 private:
  HGDIOBJ m_handle = nullptr;
  bool m_owned = false;
  platform::GdiHandleKind m_kind;
};

class CBitmap : public CGdiObject {
 public:
  CBitmap() : CGdiObject(platform::GdiHandleKind::Bitmap) {}
  CBitmap(CBitmap&&) noexcept = default;
  CBitmap& operator=(CBitmap&&) noexcept = default;

  operator HBITMAP() const { return static_cast<HBITMAP>(GetSafeHandle()); }
  BOOL GetBitmap(BITMAP* info) const { return GetObject(sizeof(BITMAP), info) == sizeof(BITMAP); }
  // Width and height; (0, 0) without a handle.
  CSize GetSize() const;

  // A bitmap in the format of dc's device (the screen when dc is NULL). A memory DC fresh
  // from CreateCompatibleDC holds a one-bit bitmap: pass the DC it was made from.
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
};

class CPen : public CGdiObject {
 public:
  CPen() : CGdiObject(platform::GdiHandleKind::Pen) {}
  CPen(CPen&&) noexcept = default;
  CPen& operator=(CPen&&) noexcept = default;

  operator HPEN() const { return static_cast<HPEN>(GetSafeHandle()); }
  BOOL CreatePen(int style, int width, COLORREF color);
};

class CBrush : public CGdiObject {
 public:
  CBrush() : CGdiObject(platform::GdiHandleKind::Brush) {}
  CBrush(CBrush&&) noexcept = default;
  CBrush& operator=(CBrush&&) noexcept = default;

  operator HBRUSH() const { return static_cast<HBRUSH>(GetSafeHandle()); }
  BOOL CreateSolidBrush(COLORREF color);
};

class CFont : public CGdiObject {
 public:
  CFont() : CGdiObject(platform::GdiHandleKind::Font) {}
  CFont(CFont&&) noexcept = default;
  CFont& operator=(CFont&&) noexcept = default;

  operator HFONT() const { return static_cast<HFONT>(GetSafeHandle()); }
  BOOL GetLogFont(LOGFONTW* info) const { return GetObject(sizeof(LOGFONTW), info) == sizeof(LOGFONTW); }
  BOOL CreateFontIndirect(const LOGFONTW* info);
};

class CRgn : public CGdiObject {
 public:
  CRgn() : CGdiObject(platform::GdiHandleKind::Region) {}
  CRgn(CRgn&&) noexcept = default;
  CRgn& operator=(CRgn&&) noexcept = default;

  operator HRGN() const { return static_cast<HRGN>(GetSafeHandle()); }
  BOOL PtInRegion(int x, int y) const;
  // The bounding box; the region's complexity (NULLREGION, SIMPLEREGION, COMPLEXREGION)
  // or ERROR.
  int GetRgnBox(LPRECT box) const;

  BOOL CreateRectRgn(int left, int top, int right, int bottom);
  BOOL CreateRectRgnIndirect(LPCRECT rect);
  BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int widthEllipse, int heightEllipse);
  BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
  // This region := a mode b (RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY); the region must
  // exist already. The result's complexity or ERROR.
  int CombineRgn(const CRgn* a, const CRgn* b, int mode);
};
