#include "kit/controls/DuiFrame.h"

#include <shlwapi.h>

#include <cwchar>

#include "kit/ColorText.h"

namespace {

struct DashStyleName {
  LPCWSTR name;
  int style;
};

// Compared exactly: "Dot" is not a style.
const DashStyleName kDashStyles[] = {
    {L"solid", FRAME_DASH_SOLID},     {L"dash", FRAME_DASH_DASH},       {L"dot", FRAME_DASH_DOT},
    {L"dashdot", FRAME_DASH_DASHDOT}, {L"dotdot", FRAME_DASH_DOTDOT}, {L"custom", FRAME_DASH_CUSTOM},
};

}  // namespace

CDuiFrame::CDuiFrame(HWND host, CDuiObject* parent) : CControlBase(host, parent) {}

CDuiFrame::CDuiFrame(HWND host, CDuiObject* parent, UINT id, CRect rc, BOOL visible,
                     int beginTransparency, int endTransparency, Gdiplus::ARGB color)
    : CControlBase(host, parent, id, rc, visible, FALSE, FALSE),
      m_beginTransparency(beginTransparency),
      m_endTransparency(endTransparency),
      m_color(color) {}

BOOL CDuiFrame::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Attributes

const CDuiFrame::AttributeEntry CDuiFrame::kAttributes[] = {
    {L"color", &CDuiFrame::ApplyColor},
    {L"crframe", &CDuiFrame::ApplyFrameColor},
    {L"dashstyle", &CDuiFrame::ApplyDashStyle},
    {L"frame-width", &CDuiFrame::ApplyFrameWidth},
    {L"begin-transparent", &CDuiFrame::ApplyBeginTransparency},
    {L"end-transparent", &CDuiFrame::ApplyEndTransparency},
};

HRESULT CDuiFrame::ApplyAttribute(CString name, CString value, BOOL loading) {
  HRESULT result = CControlBase::ApplyAttribute(name, value, loading);
  if (result != E_FAIL) return result;
  for (const AttributeEntry& entry : kAttributes) {
    if (name == entry.name) return (this->*entry.setter)(value, loading);
  }
  return E_FAIL;
}

HRESULT CDuiFrame::ApplyColor(const CString& value, BOOL) {
  ParseColorText(value, m_color, m_color);
  return 1;
}

HRESULT CDuiFrame::ApplyFrameColor(const CString& value, BOOL) {
  ParseColorText(value, m_frameColor, m_frameColor);
  return 1;
}

// A known style answers 0, as the frame always has; an unknown one changes nothing.
HRESULT CDuiFrame::ApplyDashStyle(const CString& value, BOOL) {
  for (const DashStyleName& entry : kDashStyles) {
    if (value == entry.name) {
      m_dashStyle = entry.style;
      return 0;
    }
  }
  return E_FAIL;
}

HRESULT CDuiFrame::ApplyFrameWidth(const CString& value, BOOL) {
  m_frameWidth = StrToIntW(value);
  return 1;
}

HRESULT CDuiFrame::ApplyBeginTransparency(const CString& value, BOOL) {
  m_beginTransparency = StrToIntW(value);
  return 1;
}

HRESULT CDuiFrame::ApplyEndTransparency(const CString& value, BOOL) {
  m_endTransparency = StrToIntW(value);
  return 1;
}

// ---------------------------------------------------------------------------------------
// Drawing

// The pen is centred on the path (0, 0, w, h), so half of a thin line on the right and
// bottom falls outside the image and a one-pixel frame shows only its left and top sides
// fully; wider pens show inside on every side.
void CDuiFrame::DrawContent(CDC* pDC, CRect) {
  if (BeginImageRefresh(pDC)) {
    CDC* cache = GetImageCacheDC();
    Gdiplus::Graphics graphics(cache->GetSafeHdc());
    cache->SetBkMode(TRANSPARENT);
    Gdiplus::Pen pen(Gdiplus::Color(m_frameColor), static_cast<Gdiplus::REAL>(m_frameWidth));
    pen.SetDashStyle(static_cast<Gdiplus::DashStyle>(m_dashStyle));
    graphics.DrawRectangle(&pen, 0, 0, m_bounds.Width(), m_bounds.Height());
  }
  PresentImageFrame(pDC);
}
