// What the check box and the radio button share: six looks cut from one image strip with
// the title beside the picture, the checked, pressed and focus flags, and the mouse, Space
// and shortcut handling. The two classes differ only in how a click or a key checks them
// and in the radio button's group.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include "kit/ControlBaseFont.h"

// The look shown, which is also the column of the cached image and the frame of the strip.
enum CheckButtonState : int {
  CHECK_STATE_NORMAL = 0,
  CHECK_STATE_HOVER = 1,  // or pressed
  CHECK_STATE_CHECKED = 2,
  CHECK_STATE_DISABLED = 3,
  CHECK_STATE_CHECKED_HOVER = 4,  // or pressed
  CHECK_STATE_CHECKED_DISABLED = 5,
  CHECK_STATE_COUNT = 6,
};

class CCheckControlBase : public CControlBaseFont {
 protected:
  int m_state = CHECK_STATE_NORMAL;
  // Kept as given: the settings handler stores numbers in the boxes and reads them back.
  BOOL m_checked = FALSE;
  // The left button went down inside the control and has not come up yet.
  BOOL m_pressed = FALSE;
  BOOL m_focus = FALSE;  // the control holds the dialog's keyboard focus
  BOOL m_looksFocused = FALSE;  // the focus frame of the looks drawn since the last refresh
  BOOL m_showFocus = TRUE;
  Gdiplus::ARGB m_textColor = 0xFE000000;

 public:
  // The form the control registry uses.
  CCheckControlBase(HWND host, CDuiObject* parent);
  // The form for controls that code builds, in the kit's default font.
  CCheckControlBase(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title, BOOL visible,
                    BOOL disabled);
  ~CCheckControlBase() override = default;

  // Attributes
  BOOL IsChecked() const { return m_checked; }
  int GetState() const { return m_state; }
  BOOL HasKeyboardFocus() const { return m_focus; }
  BOOL ShowsFocus() const { return m_showFocus; }
  Gdiplus::ARGB GetTextColor() const { return m_textColor; }

  // Overridables
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  void SetDisabledFlag(BOOL disable) override;
  BOOL SetKeyboardFocus(BOOL focus) override;
  BOOL HandleMouseMove(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonDown(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonUp(UINT flags, CPoint point) override;
  BOOL HandleKeyDown(UINT key, UINT repeatCount, UINT modifiers) override;

 protected:
  // The class's own setter, for the "check" attribute.
  virtual BOOL ApplyChecked(BOOL checked) = 0;
  // A click released inside after a press; the event follows.
  virtual void CheckByClick() = 0;
  // Space while focused, or the shortcut key; no event follows.
  virtual void CheckByKey() = 0;

  // Stores the flag and the resting look; TRUE when the flag changed.
  BOOL StoreChecked(BOOL checked);
  int RestingState() const { return m_checked ? CHECK_STATE_CHECKED : CHECK_STATE_NORMAL; }
  int HoverState() const { return m_checked ? CHECK_STATE_CHECKED_HOVER : CHECK_STATE_HOVER; }
  int DisabledState() const { return m_checked ? CHECK_STATE_CHECKED_DISABLED : CHECK_STATE_DISABLED; }
  // A new look asks for a repaint without rebuilding the cache; TRUE when it changed.
  BOOL ChangeState(int state);

 private:
  static const kit::AttributeRow<CCheckControlBase> kAttributes[];

  HRESULT ApplyCheck(const CString& value, BOOL loading);

  void InitLooks();
  void PaintTitle(CDC* cache, int look, int columnLeft, int width, int height);
};
