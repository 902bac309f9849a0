// A soft drop shadow for a top-level window: a separate layered, click-through popup
// owned by the window it shadows (so it sits above it), slightly larger than it, whose
// per-pixel-alpha pixels are computed from the window's region (transparent where the
// window itself is) or taken from a nine-grid picture. It follows its window by
// subclassing the window's procedure.
#pragma once

#include <windows.h>

#include <gdiplus.h>

// Bits of CWndShadow's status.
enum ShadowStatus : BYTE {
  SHADOW_ENABLED = 1,         // attached
  SHADOW_VISIBLE = 2,         // the shadow window is shown
  SHADOW_PARENT_VISIBLE = 4,  // the shadowed window is shown
  SHADOW_DISABLED = 8,        // tested, never set by the kit
};

class CWndShadow {
 protected:
  HWND m_shadowWnd = reinterpret_cast<HWND>(-1);
  WNDPROC m_parentProc = nullptr;
  BYTE m_status = 0;
  BYTE m_darkness = 150;  // alpha of the solid part
  BYTE m_sharpness = 5;   // width of the fading edge, pixels (0..20)
  signed char m_size = 0;  // how far the shadow reaches beyond the window, pixels (-20..20)
  signed char m_xOffset = 5;
  signed char m_yOffset = 5;
  LPARAM m_lastSize = 0;  // client width and height of the last WM_SIZE
  BYTE m_updatePending = 0;  // rebuild at the window's next WM_PAINT
  COLORREF m_color = 0;
  Gdiplus::Image* m_image = nullptr;  // not owned; replaces the computed pixels
  // How far the picture reaches beyond the window on each side, pixels.
  int m_imageLeft = 0;
  int m_imageTop = 0;
  int m_imageRight = 0;
  int m_imageBottom = 0;

 public:
  CWndShadow() = default;
  // Stops following the window when that still exists, and destroys the shadow window.
  virtual ~CWndShadow();
  CWndShadow(const CWndShadow&) = delete;
  CWndShadow& operator=(const CWndShadow&) = delete;

  // Attributes
  HWND GetShadowWindow() const { return m_shadowWnd; }
  BYTE GetStatus() const { return m_status; }
  int GetShadowSize() const { return m_size; }
  int GetSharpness() const { return m_sharpness; }
  int GetDarkness() const { return m_darkness; }
  int GetXOffset() const { return m_xOffset; }
  int GetYOffset() const { return m_yOffset; }
  COLORREF GetColor() const { return m_color; }

  // Operations
  // Finds UpdateLayeredWindow and registers the shadow's window class. FALSE when that
  // was done before or the system has no layered windows.
  static BOOL RegisterShadowClass(HINSTANCE instance);
  // Creates the shadow window for parent and starts following it.
  void AttachToWindow(HWND parent);
  // The setters refuse a value out of range with FALSE; otherwise they store it and
  // rebuild a visible shadow.
  BOOL SetShadowSize(int size);                 // -20..20
  BOOL SetShadowFadeWidth(unsigned sharpness);  // 0..20
  BOOL SetShadowOpacity(unsigned darkness);     // 0..255
  BOOL SetShadowOffset(int x);                  // x at least -20; the y offset becomes 0
  BOOL SetShadowColor(COLORREF color);
  // What a dialog sets from its XML before attaching: a nine-grid picture with the four
  // sizes it reaches beyond the window, or the computed shadow's size and offsets (the
  // size held within -20..20). Nothing is rebuilt.
  void SetShadowImage(Gdiplus::Image* image, int left, int top, int right, int bottom);
  void SetShadowGeometry(int size, int xOffset, int yOffset);

  // Sizes and places the shadow window for hParent's current rectangle and fills it.
  void RebuildShadow(HWND hParent);
  // Fills pixels, a (W + 2 size) x (H + 2 size) bottom-up 32-bit buffer of premultiplied
  // alpha that starts zeroed, with the computed shadow of hParent's window region; W and
  // H are window's size.
  static void RenderShadowPixels(RECT window, const CWndShadow* shadow, DWORD* pixels, HWND hParent);
  // colour at alpha, premultiplied, as 0x00RRGGBB.
  static DWORD PremultiplyColor(COLORREF color, BYTE alpha);

 protected:
  static LRESULT CALLBACK ParentWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ShadowWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  BOOL IsShadowVisible() const { return (m_status & SHADOW_VISIBLE) != 0; }
  void RebuildIfVisible();
  void HandleParentMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Top-left corner of the shadow window for a window at (left, top).
  POINT ShadowOrigin(const RECT& window) const;
};
