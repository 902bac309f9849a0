// A tooltip window (the common controls' tooltip class) with tools that are rectangles of
// a window.
//
// Tools are identified by their window and an id of the caller's choice. The tooltip does
// not watch the mouse by itself: the owner relays its mouse messages with RelayEvent
// (typically from PreTranslateMessage).
#pragma once

#include "platform/Wnd.h"

class CToolTipCtrl : public CWnd {
 public:
  // Construction
  // A popup tooltip owned by `parent`, with the tooltip styles in `style` (TTS_*).
  BOOL Create(HWND parent, DWORD style = 0);
  BOOL Create(CWnd* parent, DWORD style = 0) { return Create(parent ? parent->m_hWnd : nullptr, style); }

  // Attributes
  int GetToolCount() const;
  // Whether the tool exists; its rectangle goes to `rect` when asked for.
  BOOL GetToolRect(HWND window, UINT_PTR toolId, LPRECT rect) const;
  CString GetToolText(HWND window, UINT_PTR toolId) const;
  int GetMaxTipWidth() const;

  // Operations
  // A tool for `rect` (client coordinates of window) showing text.
  BOOL AddTool(HWND window, LPCWSTR text, LPCRECT rect, UINT_PTR toolId);
  void DelTool(HWND window, UINT_PTR toolId);
  void UpdateTipText(LPCWSTR text, HWND window, UINT_PTR toolId);
  void SetToolRect(HWND window, UINT_PTR toolId, LPCRECT rect);
  // Width in pixels beyond which tips wrap; -1 for no limit. Returns the previous width.
  int SetMaxTipWidth(int width);
  void Activate(BOOL activate);
  // Hands a mouse message of a tool's window to the tooltip.
  void RelayEvent(MSG* msg);
};
