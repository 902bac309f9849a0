// "animateimg": shows one frame of its picture strip at a time and, while running, steps
// to the next frame every few ticks of the holding window's animation timer.
#pragma once

#include <windows.h>

#include "kit/AttributeTable.h"
#include "kit/ControlBaseFont.h"
#include "kit/ControlFactoryRecord.h"

class CDuiAnimateImage : public CControlBaseFont {
 protected:
  int m_index = 0;        // the frame shown
  int m_frameTotal = 10;  // frames in the strip
  int m_tickCounter = 0;  // ticks since the last step
  int m_ticksPerFrame = 5;
  // The "run" flag is the base's m_running.

 public:
  // The form the control registry uses.
  CDuiAnimateImage(HWND host, CDuiObject* parent);
  CDuiAnimateImage(HWND host, CDuiObject* parent, UINT id, CRect rc, BOOL visible, BOOL disabled);
  ~CDuiAnimateImage() override = default;

  static LPCWSTR GetFactoryTag() { return L"animateimg"; }

  // Attributes
  int GetIndex() const { return m_index; }
  int GetFrameTotal() const { return m_frameTotal; }
  int GetTicksPerFrame() const { return m_ticksPerFrame; }
  // The frame painted: the index, or frame 0 while the index lies outside the strip.
  int GetShownFrame() const { return (m_index >= 0 && m_index < m_frameTotal) ? m_index : 0; }

  // Operations
  // Cuts the loaded strip into the value's number of frames. Refused (E_FAIL, nothing
  // changes) for an empty value, before an image is loaded, and for a count below 1.
  HRESULT SetMaxIndex(CString value, BOOL loading);
  // FALSE and no change while disabled; otherwise the flag.
  BOOL SetRunning(BOOL running);

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override {
    return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
  }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  // Only its strip's frames are drawn: without a picture it keeps no surface.
  BOOL HasLook() const override { return m_image.image != nullptr && m_image.width > 0 && m_image.height > 0; }
  // One frame on every few ticks while running and shown; runs on the UI thread.
  BOOL HandleTimerTick() override;

 private:
  static const kit::AttributeRow<CDuiAnimateImage> kAttributes[];

  HRESULT ApplyMaxIndex(const CString& value, BOOL loading);
  HRESULT ApplyRun(const CString& value, BOOL loading);
  void RedrawFrame();
};
