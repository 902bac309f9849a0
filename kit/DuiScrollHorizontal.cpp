/*
 * Builds the horizontal scroll bar by giving the shared CDuiScrollBar base a fixed axis
 * description, and routes the "leftimg" and "rightimg" attributes to the base's first and second
 * arrow image setters.
 */
#include "kit/DuiScrollHorizontal.h"

namespace {

// Both constructors share this one constant, so the two forms differ only in whether a rectangle
// is passed.
constexpr ScrollAxis kHorizontalAxis = {FALSE, 3, 4, 2, 3};

}  // namespace

CDuiScrollHorizontal::CDuiScrollHorizontal(HWND host, CDuiObject* parent)
    : CDuiScrollBar(kHorizontalAxis, host, parent) {}

CDuiScrollHorizontal::CDuiScrollHorizontal(HWND host, CDuiObject* parent, CRect rc)
    : CDuiScrollBar(kHorizontalAxis, host, parent, rc) {}

const kit::AttributeRow<CDuiScrollHorizontal> CDuiScrollHorizontal::kAttributes[] = {
    {L"leftimg", &CDuiScrollHorizontal::ApplyFirstArrowImage},
    {L"rightimg", &CDuiScrollHorizontal::ApplySecondArrowImage},
};

HRESULT CDuiScrollHorizontal::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CDuiScroll>(*this, kAttributes, name, value, loading);
}
