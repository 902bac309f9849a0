#include "kit/controls/Area.h"

#include <shlwapi.h>

#include <cwchar>

#include "kit/ColorText.h"
#include "kit/DrawUtils.h"

CArea::CArea(HWND host, CDuiObject* parent)
    : CControlBase(host, parent), m_beginTransparency(50), m_endTransparency(50) {}

CArea::CArea(HWND host, CDuiObject* parent, UINT id, CRect rc)
    : CControlBase(host, parent, id, rc, TRUE, FALSE, FALSE),
      m_beginTransparency(100),
      m_endTransparency(100) {}

BOOL CArea::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Attributes

// "color" takes six hexadecimal digits only: the wash is a GDI fill, and this attribute
// never had the decimal form the other shapes read. All answer 1 whether loading or not.
const kit::AttributeRow<CArea> CArea::kAttributes[] = {
    {L"color", kit::ColorRefField<&CArea::m_color, kit::kAnswerOne>{}},
    {L"begin-transparent", kit::IntField<&CArea::m_beginTransparency, kit::kAnswerOne>{}},
    {L"end-transparent", kit::IntField<&CArea::m_endTransparency, kit::kAnswerOne>{}},
};

HRESULT CArea::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CControlBase>(*this, kAttributes, name, value, loading);
}

// ---------------------------------------------------------------------------------------
// Drawing

void CArea::DrawContent(CDC* pDC, CRect rcUpdate) {
  // Invisible from top to bottom (a text's own area, unless XML gives it a wash): every
  // row would blend at alpha 0, leaving what lies beneath as it is.
  if (m_beginTransparency == 100 && m_endTransparency == 100) return;
  if (m_beginTransparency == 0 && m_endTransparency == 0) {
    // Opaque from top to bottom: the wash is the colour itself, filled where it shows; a
    // picture of it would only cost memory.
    CRect shown;
    if (pDC != nullptr && shown.IntersectRect(m_bounds, rcUpdate)) FillOpaqueRect(pDC, shown, m_color);
    return;
  }
  if (BeginImageRefresh(pDC)) {
    const int width = m_bounds.Width();
    const int height = m_bounds.Height();
    const CRect whole(0, 0, width, height);
    // The wash has pixels only where the cache does, in the same coordinates.
    const CRect area = GetImageCacheArea();
    CMemoryDC wash(pDC, area.Width(), area.Height());
    ::SetViewportOrgEx(wash.GetSafeHdc(), -area.left, -area.top, nullptr);
    FillOpaqueRect(&wash, whole, m_color);
    BlendWithVerticalFade(whole, GetImageCacheDC(), &wash, whole, m_beginTransparency, m_endTransparency);
  }
  PresentImageFrame(pDC);
}
