#include "kit/DuiScrollHorizontal.h"

namespace {

constexpr ScrollAxis kHorizontalAxis = {FALSE, 3, 4, 2, 3};

}  // namespace

CDuiScrollHorizontal::CDuiScrollHorizontal(HWND host, CDuiObject* parent)
    : CDuiScrollBar(kHorizontalAxis, host, parent) {}

CDuiScrollHorizontal::CDuiScrollHorizontal(HWND host, CDuiObject* parent, CRect rc)
    : CDuiScrollBar(kHorizontalAxis, host, parent, rc) {}

HRESULT CDuiScrollHorizontal::ApplyAttribute(CString name, CString value, BOOL loading) {
  HRESULT result = CDuiScroll::ApplyAttribute(name, value, loading);
  if (result != E_FAIL) return result;
  return ApplyArrowAttribute(name, value, loading, L"leftimg", L"rightimg");
}
