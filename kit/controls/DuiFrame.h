// "frame": the outline of the control's rectangle in a pen of chosen width, colour and
// dash style. Without "crframe" the pen is fully transparent and nothing shows.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include "kit/ControlBase.h"
#include "kit/ControlFactoryRecord.h"

// The values are GDI+ dash styles.
enum FrameDashStyle : int {
  FRAME_DASH_SOLID = 0,
  FRAME_DASH_DASH = 1,
  FRAME_DASH_DOT = 2,
  FRAME_DASH_DASHDOT = 3,
  FRAME_DASH_DOTDOT = 4,
  FRAME_DASH_CUSTOM = 5,
};

class CDuiFrame : public CControlBase {
 protected:
  // The transparencies and the colour are kept for the XML but the outline uses only the
  // frame colour.
  int m_beginTransparency = 50;
  int m_endTransparency = 50;
  int m_frameWidth = 1;  // pixels
  int m_dashStyle = FRAME_DASH_SOLID;
  Gdiplus::ARGB m_color = 0xFFFFFF;
  Gdiplus::ARGB m_frameColor = 0;

 public:
  // The form the control registry uses.
  CDuiFrame(HWND host, CDuiObject* parent);
  // The form for frames that code builds: never hit by the mouse, a solid one-pixel pen
  // without colour until the frame colour is set.
  CDuiFrame(HWND host, CDuiObject* parent, UINT id, CRect rc, BOOL visible, int beginTransparency,
            int endTransparency, Gdiplus::ARGB color);
  ~CDuiFrame() override = default;

  static LPCWSTR GetFactoryTag() { return L"frame"; }

  // Attributes
  int GetBeginTransparency() const { return m_beginTransparency; }
  int GetEndTransparency() const { return m_endTransparency; }
  int GetFrameWidth() const { return m_frameWidth; }
  int GetDashStyle() const { return m_dashStyle; }
  Gdiplus::ARGB GetColor() const { return m_color; }
  Gdiplus::ARGB GetFrameColor() const { return m_frameColor; }

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;

 private:
  static const kit::AttributeRow<CDuiFrame> kAttributes[];
};
