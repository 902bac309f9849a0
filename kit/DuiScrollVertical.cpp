#include "kit/DuiScrollVertical.h"

namespace {

constexpr ScrollAxis kVerticalAxis = {TRUE, 4, 3, 1, 1};

}  // namespace

CDuiScrollVertical::CDuiScrollVertical(HWND host, CDuiObject* parent)
    : CDuiScrollBar(kVerticalAxis, host, parent) {}

CDuiScrollVertical::CDuiScrollVertical(HWND host, CDuiObject* parent, CRect rc)
    : CDuiScrollBar(kVerticalAxis, host, parent, rc) {}

HRESULT CDuiScrollVertical::ApplyAttribute(CString name, CString value, BOOL loading) {
  HRESULT result = CDuiScroll::ApplyAttribute(name, value, loading);
  if (result != E_FAIL) return result;
  return ApplyArrowAttribute(name, value, loading, L"upimg", L"downimg");
}
