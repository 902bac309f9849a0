// "gridctrl": the kit's grid, with column separators and the plain offsets.
#pragma once

#include "kit/ControlFactoryRecord.h"
#include "kit/lists/GridCtrlBase.h"

class CDuiGridCtrl : public CDuiGridCtrlBase {
 public:
  CDuiGridCtrl(HWND host, CDuiObject* parent);
  ~CDuiGridCtrl() override = default;

  static LPCWSTR GetFactoryTag() { return L"gridctrl"; }

  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return L"div"; }
};
