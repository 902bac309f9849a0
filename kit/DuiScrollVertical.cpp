/*
 * Builds the vertical scroll bar from the same CDuiScrollBar base with its own axis description;
 * "upimg" and "downimg" set the first and second arrow images.
 */
#include "kit/DuiScrollVertical.h"

namespace {

// Both constructors pass this same value, unlike the horizontal bar's, which has FALSE in front.
constexpr ScrollAxis kVerticalAxis = {TRUE, 4, 3, 1, 1};

}  // namespace

CDuiScrollVertical::CDuiScrollVertical(HWND host, CDuiObject* parent)
    : CDuiScrollBar(kVerticalAxis, host, parent) {}

CDuiScrollVertical::CDuiScrollVertical(HWND host, CDuiObject* parent, CRect rc)
    : CDuiScrollBar(kVerticalAxis, host, parent, rc) {}

const kit::AttributeRow<CDuiScrollVertical> CDuiScrollVertical::kAttributes[] = {
    {L"upimg", &CDuiScrollVertical::ApplyFirstArrowImage},
    {L"downimg", &CDuiScrollVertical::ApplySecondArrowImage},
};

HRESULT CDuiScrollVertical::ApplyAttribute(CString name, CString value, BOOL loading) {
  // The table's rows are weighed together with CDuiScroll's through kit::ApplyAttributeAfter,
  // whose HRESULT is returned.
  return kit::ApplyAttributeAfter<CDuiScroll>(*this, kAttributes, name, value, loading);
}
