#include "kit/controls/DuiFrame.h"

#include <shlwapi.h>

#include <cwchar>

#include "kit/ColorText.h"

namespace {

const kit::AttributeWord kDashStyles[] = {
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

// A known dash style answers 0, as the frame always has; an unknown one changes nothing.
// Everything else answers 1 whether loading or not.
const kit::AttributeRow<CDuiFrame> CDuiFrame::kAttributes[] = {
    {L"color", kit::ColorField<&CDuiFrame::m_color, kit::kAnswerOne>{}},
    {L"crframe", kit::ColorField<&CDuiFrame::m_frameColor, kit::kAnswerOne>{}},
    {L"dashstyle", kit::WordField<&CDuiFrame::m_dashStyle, kDashStyles, kit::kAnswerZero>{}},
    {L"frame-width", kit::IntField<&CDuiFrame::m_frameWidth, kit::kAnswerOne>{}},
    {L"begin-transparent", kit::IntField<&CDuiFrame::m_beginTransparency, kit::kAnswerOne>{}},
    {L"end-transparent", kit::IntField<&CDuiFrame::m_endTransparency, kit::kAnswerOne>{}},
};

HRESULT CDuiFrame::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CControlBase>(*this, kAttributes, name, value, loading);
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
