/*
 * Matches only the exact own tag (never a null one), takes "color" from its table, and repaints
 * whenever code sets the colour.
 */
#include "kit/controls/ColorShape.h"

#include <cwchar>


BOOL CColorShape::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetTag()) == 0) ? TRUE : FALSE;
}

const kit::AttributeRow<CColorShape> CColorShape::kAttributes[] = {
    {L"color", kit::ColorField<&CColorShape::m_color, kit::kAnswerOne>{}},
};

HRESULT CColorShape::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CControlBase>(*this, kAttributes, name, value, loading);
}

void CColorShape::SetColor(Gdiplus::ARGB color) {
  m_color = color;
  RequestRedraw(TRUE, FALSE);
}
