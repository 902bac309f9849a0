// What the text-only buttons share: a colour per look, the look itself, the colour
// attributes and the mouse route. The text, link and hide buttons differ in their active
// area and painting.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include "kit/ControlBaseFont.h"

// The look, also the column of the cached image shown (the hide button shifts it by one
// while the mouse is over the control).
enum TextButtonState : int {
  TEXT_STATE_NORMAL = 0,
  TEXT_STATE_HOVER = 1,    // the mouse is over the active area
  TEXT_STATE_PRESSED = 2,  // the left button went down there and has not come up yet
  TEXT_STATE_DISABLED = 3,
  TEXT_STATE_COUNT = 4,
};

// The colours of one kind of text button, in the order of the looks.
struct TextButtonColors {
  Gdiplus::ARGB text;
  Gdiplus::ARGB hover;
  Gdiplus::ARGB pressed;
  Gdiplus::ARGB disabled;
};

class CTextButtonBase : public CControlBaseFont {
 protected:
  Gdiplus::ARGB m_colors[TEXT_STATE_COUNT];  // normal, hover, pressed, disabled
  int m_state = TEXT_STATE_NORMAL;

 public:
  // The form the control registry uses.
  CTextButtonBase(HWND host, CDuiObject* parent, const TextButtonColors& colors);
  // The form for buttons that code builds, in the kit's default font.
  CTextButtonBase(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title,
                  const TextButtonColors& colors, BOOL visible, BOOL disabled);
  ~CTextButtonBase() override = default;

  // Attributes
  int GetState() const { return m_state; }
  Gdiplus::ARGB GetTextColor() const { return m_colors[TEXT_STATE_NORMAL]; }
  Gdiplus::ARGB GetHoverColor() const { return m_colors[TEXT_STATE_HOVER]; }
  Gdiplus::ARGB GetPressedColor() const { return m_colors[TEXT_STATE_PRESSED]; }
  Gdiplus::ARGB GetDisabledColor() const { return m_colors[TEXT_STATE_DISABLED]; }

  // Overridables
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  // Hover over the active area, press there, and a release there after a press is a
  // click. A disabled button ignores the mouse.
  BOOL HandleMouseMove(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonDown(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonUp(UINT flags, CPoint point) override;

 protected:
  // The part of the control that takes the mouse, in host coordinates.
  virtual CRect GetActiveRect() const { return m_bounds; }
  // Told where the pointer is at each move and release; TRUE when the look changed
  // through it (beyond the state).
  virtual BOOL NotePointer(CPoint point) {
    (void)point;
    return FALSE;
  }
  // A click, before the parent hears of it.
  virtual void OnClicked() {}

  // A new look asks for a repaint without rebuilding the cache; TRUE when it changed.
  BOOL ChangeState(int state);
  // The state, or a repaint anyway when the look changed otherwise; TRUE when it did.
  BOOL ShowState(int state, BOOL lookChanged);
  // Starts repainting the cached looks when they are stale: every column gets the
  // background under the control. NULL when the cache is current.
  CDC* BeginLookColumns(CDC* pDC);
  // The disabled look for the buttons that have one.
  void ApplyDisabledLook(BOOL disable);

 private:
  static const kit::AttributeRow<CTextButtonBase> kAttributes[];

  template <int Look>
  HRESULT ApplyLookColor(const CString& value, BOOL loading);
};
