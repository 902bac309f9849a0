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

const CArea::AttributeEntry CArea::kAttributes[] = {
    {L"color", &CArea::ApplyColor},
    {L"begin-transparent", &CArea::ApplyBeginTransparency},
    {L"end-transparent", &CArea::ApplyEndTransparency},
};

HRESULT CArea::ApplyAttribute(CString name, CString value, BOOL loading) {
  HRESULT result = CControlBase::ApplyAttribute(name, value, loading);
  if (result != E_FAIL) return result;
  for (const AttributeEntry& entry : kAttributes) {
    if (name == entry.name) return (this->*entry.setter)(value, loading);
  }
  return E_FAIL;
}

// Six hexadecimal digits only: the wash is a GDI fill, and this attribute never had the
// decimal form the other shapes read.
HRESULT CArea::ApplyColor(const CString& value, BOOL) {
  m_color = ParseHexColorRef(value);
  return 1;
}

HRESULT CArea::ApplyBeginTransparency(const CString& value, BOOL) {
  m_beginTransparency = StrToIntW(value);
  return 1;
}

HRESULT CArea::ApplyEndTransparency(const CString& value, BOOL) {
  m_endTransparency = StrToIntW(value);
  return 1;
}

// ---------------------------------------------------------------------------------------
// Drawing

void CArea::DrawContent(CDC* pDC, CRect) {
  if (BeginImageRefresh(pDC)) {
    const int width = m_bounds.Width();
    const int height = m_bounds.Height();
    const CRect whole(0, 0, width, height);
    CMemoryDC wash(pDC, width, height);
    wash.FillSolidRect(&whole, m_color);
    BlendWithVerticalFade(whole, GetImageCacheDC(), &wash, whole, m_beginTransparency,
                          m_endTransparency);
  }
  PresentImageFrame(pDC);
}
