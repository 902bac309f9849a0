// What the two progress bars share: a value between 0 and a maximum drawn as a track with
// a filled part, an optional "title value%" text, and a busy animation that steps the
// value on the holding window's animation tick and wraps to 0. The bars differ only in
// their tags, in how the track and fill are painted, and in how they answer the mouse.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include "kit/AttributeTable.h"
#include "kit/ControlBaseFont.h"
#include "kit/ImageSlot.h"

class CProgressBarBase : public CControlBaseFont {
 protected:
  int m_value = 0;
  int m_maxValue = 100;
  int m_tickCount = 0;     // animation ticks since the last step
  int m_ticksPerStep = 3;
  int m_headLength = 0;    // pixels of the images' left and right caps kept unscaled
  Gdiplus::ARGB m_textColor = 0xFE808080;
  BOOL m_showText = FALSE;
  ImageSlot m_backImage;
  ImageSlot m_foreImage;
  // The "run" flag is the base's m_running.

 public:
  // The form the control registry uses.
  CProgressBarBase(HWND host, CDuiObject* parent);
  // The form for bars that code builds itself: no title, the base font, responsive.
  CProgressBarBase(HWND host, CDuiObject* parent, UINT id, CRect rc, int value, BOOL visible, BOOL disabled);
  ~CProgressBarBase() override = default;

  // Attributes
  int GetValue() const { return m_value; }
  int GetMaxValue() const { return m_maxValue; }
  int GetTicksPerStep() const { return m_ticksPerStep; }
  int GetHeadLength() const { return m_headLength; }
  Gdiplus::ARGB GetTextColor() const { return m_textColor; }
  BOOL ShowsText() const { return m_showText; }
  Gdiplus::Image* GetBackImage() const { return m_backImage.image.get(); }
  Gdiplus::Image* GetForeImage() const { return m_foreImage.image.get(); }
  // Width in pixels of the filled part: the value's share of the width, held inside the
  // control. A maximum of 0 or less fills nothing.
  int GetFillWidth() const;
  // The text the bar shows with "show-text": the title, the value, and "%" when the
  // maximum is exactly 100.
  CString GetDisplayText() const;

  // Operations
  // Clamps to the maximum and ignores a negative value; nothing changes while disabled.
  // Returns the stored value.
  int SetValue(int value);
  // Nothing changes while disabled (the old flag is returned); returns the flag.
  BOOL SetRunning(BOOL running);

  // Overridables
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  // One animation step every few ticks while running and shown; runs on the UI thread.
  BOOL HandleTimerTick() override;

 protected:
  // Paints the track and the filled part into the cache (0, 0, w, h); the bars override
  // it to paint differently.
  virtual void DrawTrack(Gdiplus::Graphics& graphics, int width, int height, int fillWidth);
  // The images and the control's own strip as the kit's progress bar paints them.
  void DrawTrackImages(Gdiplus::Graphics& graphics, int width, int height, int fillWidth);
  void DrawStretchedImage(Gdiplus::Graphics& graphics, const ImageSlot& slot, int width, int height);
  void RedrawRefreshed();

 private:
  static const kit::AttributeRow<CProgressBarBase> kAttributes[];

  HRESULT ApplyRun(const CString& value, BOOL loading);
  void InitDefaults();
};
