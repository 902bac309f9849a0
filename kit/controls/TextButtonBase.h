// What the text-only buttons share: a colour per look, the look itself, and the colour
// attributes. The text, link and hide buttons differ in their active area and painting.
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

 protected:
  // A new look asks for a repaint without rebuilding the cache; TRUE when it changed.
  BOOL ChangeState(int state);
  // The disabled look for the buttons that have one.
  void ApplyDisabledLook(BOOL disable);
  // A string attribute's value with its string references expanded.
  static CString ExpandText(const CString& value);

 private:
  struct ColorAttribute {
    LPCWSTR name;
    int look;
  };
  static const ColorAttribute kColorAttributes[];
};
