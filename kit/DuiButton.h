// The kit's push button: a four-look picture strip (normal, hover, pressed, disabled)
// stretched over the control, an optional picture centred on it, a title, a dotted focus
// frame and an optional hover animation that blends the normal look into the hover look
// over a number of timer ticks. Every look, each animation step included, is rendered
// once into the image cache; input and ticks only choose the frame that is shown.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <functional>

#include "kit/ControlBaseFont.h"
#include "kit/ControlFactoryRecord.h"
#include "kit/ImageSlot.h"

// The look of a button, also the index of its frame in the image cache.
enum ButtonState : int {
  BUTTON_NORMAL = 0,
  BUTTON_HOVER = 1,
  BUTTON_PRESSED = 2,
  BUTTON_DISABLED = 3,
};

class CDuiButton : public CControlBaseFont {
 protected:
  int m_state = BUTTON_NORMAL;
  Gdiplus::ARGB m_textColor = 0xFF000000;
  int m_animationIndex = 0;  // 0 shows the normal look, m_maxIndex the hover look
  int m_maxIndex = 0;        // animation steps between the two
  BOOL m_animate = FALSE;
  BOOL m_focused = FALSE;
  BOOL m_showFocus = TRUE;
  // The looks of the cached strip drawn since its last refresh (not only their background).
  unsigned m_looksDrawn = 0;
  BOOL m_looksFocused = FALSE;  // the focus frame of the looks drawn since the last refresh
  ImageSlot m_buttonImage;   // drawn centred over every look

 public:
  // The form the control registry uses.
  CDuiButton(HWND host, CDuiObject* parent);
  // The form for code that builds buttons itself. A button made disabled still starts
  // with the normal look, until SetDisabledFlag changes it.
  CDuiButton(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title = CString(), BOOL visible = TRUE,
             BOOL disabled = FALSE);
  ~CDuiButton() override = default;

  static LPCWSTR GetFactoryTag() { return L"button"; }

  // Attributes
  int GetState() const { return m_state; }
  Gdiplus::ARGB GetTextColor() const { return m_textColor; }
  int GetAnimationIndex() const { return m_animationIndex; }
  int GetMaxIndex() const { return m_maxIndex; }
  BOOL IsAnimated() const { return m_animate; }
  BOOL IsFocused() const { return m_focused; }
  BOOL ShowsFocus() const { return m_showFocus; }
  Gdiplus::Image* GetButtonImage() const { return m_buttonImage.image.get(); }
  CSize GetButtonImageSize() const { return CSize(m_buttonImage.width, m_buttonImage.height); }
  // The frame of the cache that is copied to the screen: an animation step while the
  // animation runs, else the state.
  int GetShownFrame() const;

  // Operations
  // "skin:" names, file names (with a '.') and resource numbers (PNG, then BMP).
  HRESULT ApplyButtonImageAttribute(CString value, BOOL loading);
  BOOL LoadButtonImageFile(CString name);
  BOOL LoadButtonImageResource(UINT id, CString type);

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  // A strip, a picture, a title or the focus frame.
  BOOL HasLook() const override;
  void SetDisabledFlag(BOOL disable) override;
  BOOL SetKeyboardFocus(BOOL focus) override;
  BOOL HandleMouseMove(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonDown(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonUp(UINT flags, CPoint point) override;
  BOOL HandleKeyDown(UINT key, UINT repeatCount, UINT modifiers) override;
  BOOL HandleTimerTick() override;

 private:
  // Steps toward the look of the state on the ticks from the next one on.
  void StartAnimation();
  static const kit::AttributeRow<CDuiButton> kAttributes[];

  HRESULT ApplyButtonImage(const CString& value, BOOL loading);

  void InitButtonDefaults();
  // Asks the parent to show another frame; the cached looks stay.
  void RedrawFrame();
  void RenderLooks(CDC* cache, int width, int height, int from, int to);
  void RenderTitle(Gdiplus::Graphics& graphics, int width, int height, int from, int to,
                   const std::function<void(int)>& clipTo);
};

// The same button with the hover animation on by default (ten steps); the scroll bars
// make their arrows of it.
class CImageButton : public CDuiButton {
 public:
  CImageButton(HWND host, CDuiObject* parent);
  CImageButton(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title = CString(), BOOL visible = TRUE,
               BOOL disabled = FALSE);
  ~CImageButton() override = default;

  static LPCWSTR GetFactoryTag() { return L"imgbtn"; }

  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return CDuiButton::GetFactoryTag(); }
};
