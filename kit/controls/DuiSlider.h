// "slider": a horizontal slider. A track with a filled part up to the value and a thumb
// the user drags, or moves by clicking the track; every change made with the mouse is
// reported to the parent as EVENT_VALUE_CHANGED with the new value.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include "kit/AttributeTable.h"
#include "kit/ControlBaseFont.h"
#include "kit/ControlFactoryRecord.h"
#include "kit/ImageSlot.h"

// Also the frame of the cached image that is shown.
enum SliderThumbState : int {
  SLIDER_THUMB_NORMAL = 0,
  SLIDER_THUMB_HOVER = 1,
  SLIDER_THUMB_DRAGGED = 2,
};

class CDuiSlider : public CControlBaseFont {
 protected:
  int m_thumbState = SLIDER_THUMB_NORMAL;
  BOOL m_mouseInside = FALSE;  // the last mouse move was inside the control
  int m_value = 0;
  int m_maxValue = 100;
  int m_sliderHeight = 0;  // of the track; 0: the control height below the track's top
  int m_thumbWidth = 0;    // 0: one look of the thumb image
  int m_thumbHeight = 0;   // 0: the thumb image's height
  int m_thumbTop = 0;      // from the control's top to the track; the thumb starts at the top
  int m_headLength = 0;    // pixels of the track images' caps kept unscaled
  CRect m_thumbRect;       // in the coordinates of the bounds
  Gdiplus::ARGB m_textColor = 0xFE808080;
  BOOL m_showText = FALSE;
  ImageSlot m_backImage;
  ImageSlot m_foreImage;
  ImageSlot m_thumbImage;  // four looks side by side: normal, hover, dragged, unused

 public:
  // The form the control registry uses.
  CDuiSlider(HWND host, CDuiObject* parent);
  // The form for sliders that code builds itself: no title, the base font, responsive.
  CDuiSlider(HWND host, CDuiObject* parent, UINT id, CRect rc, int value, BOOL visible, BOOL disabled);
  ~CDuiSlider() override = default;

  static LPCWSTR GetFactoryTag() { return L"slider"; }

  // Attributes
  int GetValue() const { return m_value; }
  int GetMaxValue() const { return m_maxValue; }
  int GetThumbState() const { return m_thumbState; }
  BOOL IsMouseInside() const { return m_mouseInside; }
  int GetSliderHeight() const { return m_sliderHeight; }
  int GetThumbWidth() const { return m_thumbWidth; }
  int GetThumbHeight() const { return m_thumbHeight; }
  int GetThumbTop() const { return m_thumbTop; }
  CRect GetThumbRect() const { return m_thumbRect; }
  Gdiplus::ARGB GetTextColor() const { return m_textColor; }
  BOOL ShowsText() const { return m_showText; }
  // The filled part's width: the value's share of the width, held inside the control; 0
  // for a maximum of 0 or less.
  int GetFillWidth() const;
  // The thumb's left edge from the control's left.
  int GetThumbOffset() const;
  // The title, the value, and "%" when the maximum is exactly 100.
  CString GetDisplayText() const;

  // Operations
  // Clamps to the maximum, ignores negatives, changes nothing while disabled; reports no
  // event. Returns the stored value.
  int SetValue(int value);
  // The mouse form: the value under x (held to 0 .. maximum), reported to the parent when
  // it changed. A slider without width or with a maximum of 0 or less keeps its value.
  int SetValueFromPoint(int x);

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override {
    return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
  }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  void ApplyBounds(CRect rc) override;
  BOOL HandleMouseMove(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonDown(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonUp(UINT flags, CPoint point) override;

 private:
  static const kit::AttributeRow<CDuiSlider> kAttributes[];

  void InitDefaults();
  void PlaceThumb();
  void RedrawLook(BOOL refreshImage);
  void DrawTrack(Gdiplus::Graphics& graphics, int left, int width);
};
