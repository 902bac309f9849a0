// Device contexts: the DC the kit's drawing code is written against, memory DCs that
// clean up after themselves, DCs borrowed from a window, and a scoped selection.
//
// A CDC holds its HDC owned (made with CreateCompatibleDC or given with Attach: DeleteDC
// on destruction) or borrowed (Borrow, AttachBorrowed: never freed). Every DC the wrappers
// open themselves remembers the bitmap, pen, brush and font it started with and selects
// them back before it is deleted or released, so objects that were selected into it are
// free to be deleted afterwards whatever order the owners go in.
#pragma once

#include <windows.h>

#include "platform/GdiObject.h"
#include "platform/Geometry.h"

class CDC {
 public:
  CDC() = default;
  CDC(CDC&& other) noexcept;
  CDC& operator=(CDC&& other) noexcept;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  virtual ~CDC();

  // A wrapper over a DC somebody else owns (a paint DC from a message, the DC of a GDI+
  // graphics object, a test's DIB DC).
  static CDC Borrow(HDC hdc);

  // Attributes
  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }
  bool IsOwned() const { return m_hDC != nullptr && m_owned; }
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  CSize GetTextExtent(LPCWSTR text, int count) const;
  // Whether whoever shows this DC's pixels reads their fourth byte as alpha, as a layered
  // popup's frame and the pictures painted for it are read; GDI's own fills leave that byte
  // 0, a hole there. A plain window ignores it, so its drawing pays nothing for it.
  bool IsAlphaShown() const { return m_alphaShown; }
  void SetAlphaShown(bool shown) { m_alphaShown = shown; }

  // Lifetime
  // A memory DC compatible with dc (with the screen when dc is NULL or has no handle).
  BOOL CreateCompatibleDC(CDC* dc);
  // Takes ownership of hdc (DeleteDC when done); what was held before is let go first.
  BOOL Attach(HDC hdc);
  void AttachBorrowed(HDC hdc);
  HDC Detach();
  // Restores the starting objects and deletes an owned DC (releases a window's DC in the
  // derived classes); lets go of a borrowed one.
  virtual BOOL DeleteDC();

  // Selection: each returns the object it displaced (NULL on failure), to be selected
  // back with SelectObject(HGDIOBJ) or left to the DC's clean-up.
  HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
  HGDIOBJ SelectObject(CBitmap* bitmap) { return SelectWrapped(bitmap); }
  HGDIOBJ SelectObject(CPen* pen) { return SelectWrapped(pen); }
  HGDIOBJ SelectObject(CBrush* brush) { return SelectWrapped(brush); }
  HGDIOBJ SelectObject(CFont* font) { return SelectWrapped(font); }
  HGDIOBJ SelectStockObject(int index) { return ::SelectObject(m_hDC, ::GetStockObject(index)); }
  // The DC keeps its own copy of the region; NULL removes the clipping region.
  int SelectClipRgn(CRgn* region);
  int IntersectClipRect(int left, int top, int right, int bottom) {
    return ::IntersectClipRect(m_hDC, left, top, right, bottom);
  }
  int SaveDC() { return ::SaveDC(m_hDC); }
  BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }

  // Settings
  COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
  COLORREF SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }

  // Copies
  BOOL BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop);
  BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
                  int srcHeight, DWORD rop);
  BOOL AlphaBlend(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
                  int srcHeight, BLENDFUNCTION blend);
  BOOL TransparentBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY,
                      int srcWidth, int srcHeight, UINT transparentColor);

  // Drawing
  // A solid fill that leaves the DC's background colour as it found it.
  void FillSolidRect(LPCRECT rect, COLORREF color);
  void FillSolidRect(int x, int y, int width, int height, COLORREF color);
  void FillRect(LPCRECT rect, CBrush* brush) { ::FillRect(m_hDC, rect, brush ? HBRUSH(*brush) : nullptr); }
  BOOL Rectangle(int left, int top, int right, int bottom) {
    return ::Rectangle(m_hDC, left, top, right, bottom);
  }
  BOOL RoundRect(int left, int top, int right, int bottom, int width, int height) {
    return ::RoundRect(m_hDC, left, top, right, bottom, width, height);
  }
  BOOL Ellipse(int left, int top, int right, int bottom) {
    return ::Ellipse(m_hDC, left, top, right, bottom);
  }
  BOOL MoveTo(int x, int y) { return ::MoveToEx(m_hDC, x, y, nullptr); }
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  COLORREF SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }
  int DrawText(LPCWSTR text, int count, LPRECT rect, UINT format) {
    return ::DrawTextW(m_hDC, text, count, rect, format);
  }
  BOOL TextOut(int x, int y, LPCWSTR text, int count) { return ::TextOutW(m_hDC, x, y, text, count); }

 protected:
  // For the derived DCs that open a DC themselves: takes hdc with its starting objects.
  void TakeOpened(HDC hdc, bool owned, platform::GdiHandleKind kind);
  // Selects the starting objects back and forgets hdc; returns it for the release call.
  HDC RestoreAndForget();

 private:
  HGDIOBJ SelectWrapped(CGdiObject* object);

  HDC m_hDC = nullptr;
  bool m_owned = false;
  bool m_alphaShown = false;
  // Kind the DC is counted under while the wrapper holds it open (owned or opened).
  bool m_counted = false;
  platform::GdiHandleKind m_kind = platform::GdiHandleKind::Dc;
  // Bitmap, pen, brush and font the DC held when the wrapper took it.
  HGDIOBJ m_initial[4] = {};
};

// A memory DC made at construction (compatible with reference, or with the screen), and
// optionally a bitmap of width x height compatible with reference that it owns and keeps
// selected. Its pixels are shown as the reference's are (alpha shown or not). Destruction selects the starting objects back, deletes the DC, then the bitmap.
class CMemoryDC : public CDC {
 public:
  explicit CMemoryDC(CDC* reference = nullptr);
  CMemoryDC(CDC* reference, int width, int height);
  ~CMemoryDC() override;

  // The DC's own bitmap (no handle when none was asked for or it could not be made).
  CBitmap& GetBitmap() { return m_bitmap; }

 private:
  CBitmap m_bitmap;
};

// The client-area DC of a window (GetDC), released on destruction.
class CClientDC : public CDC {
 public:
  explicit CClientDC(HWND hwnd);
  ~CClientDC() override;
  BOOL DeleteDC() override;

 private:
  HWND m_hWnd;
};

// The DC of the whole window, frame included (GetWindowDC), released on destruction.
class CWindowDC : public CDC {
 public:
  explicit CWindowDC(HWND hwnd);
  ~CWindowDC() override;
  BOOL DeleteDC() override;

 private:
  HWND m_hWnd;
};

// BeginPaint on construction, EndPaint on destruction: only inside WM_PAINT.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(HWND hwnd);
  ~CPaintDC() override;
  BOOL DeleteDC() override;

  const PAINTSTRUCT& GetPaintStruct() const { return m_ps; }

 private:
  HWND m_hWnd;
  PAINTSTRUCT m_ps = {};
};

// Selects an object into a DC for the length of a scope and selects the displaced one back
// at its end. Not for regions, which a DC copies rather than selects.
class CScopedSelect {
 public:
  CScopedSelect(HDC hdc, HGDIOBJ object);
  CScopedSelect(CDC& dc, CGdiObject& object) : CScopedSelect(dc.GetSafeHdc(), object.GetSafeHandle()) {}
  CScopedSelect(const CScopedSelect&) = delete;
  CScopedSelect& operator=(const CScopedSelect&) = delete;
  ~CScopedSelect();

  // Whether the selection took place (a NULL DC or object, or an unsuitable object, fails).
  bool IsSelected() const { return m_previous != nullptr; }
  HGDIOBJ GetPrevious() const { return m_previous; }

 private:
  HDC m_hDC;
  HGDIOBJ m_previous;
};
