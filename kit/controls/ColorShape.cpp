#include "kit/controls/ColorShape.h"

#include <cwchar>

#include "kit/ColorText.h"

BOOL CColorShape::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetTag()) == 0) ? TRUE : FALSE;
}

HRESULT CColorShape::ApplyAttribute(CString name, CString value, BOOL loading) {
  HRESULT result = CControlBase::ApplyAttribute(name, value, loading);
  if (result != E_FAIL) return result;
  if (name == L"color") {
    ParseColorText(value, m_color, m_color);
    return 1;
  }
  return E_FAIL;
}

void CColorShape::SetColor(Gdiplus::ARGB color) {
  m_color = color;
  RequestRedraw(TRUE, FALSE);
}
