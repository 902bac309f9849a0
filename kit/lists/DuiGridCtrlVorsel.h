// "gridctrlvorsel": the grid with its own check box, image and text offsets, shorter
// hover fills and separators, no column separators, a text start it can choose itself
// ("show-left-image" 0), an EVENT_HOVER report on every move inside it, and three words
// per row for the program's own use.
#pragma once

#include "kit/ControlFactoryRecord.h"
#include "kit/lists/GridCtrlBase.h"

class CDuiGridCtrlVorsel : public CDuiGridCtrlBase {
 public:
  CDuiGridCtrlVorsel(HWND host, CDuiObject* parent);
  ~CDuiGridCtrlVorsel() override = default;

  static LPCWSTR GetFactoryTag() { return L"gridctrlvorsel"; }

  // The row words: stored, never read by the grid; rows outside the grid are ignored.
  void SetRowUserFlag(int row, int value);
  void SetRowUserValue(int row, int value);
  void SetRowUserData(int row, int value);
  int GetHoverRow() const { return m_hoverRow; }

  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return L"div"; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;

 private:
  static const kit::AttributeRow<CDuiGridCtrlVorsel> kAttributes[];
};
