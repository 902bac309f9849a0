// The horizontal scroll bar: a left arrow (id 3), a right arrow (id 4) and a thumb between
// them. Its picture is cut into 3 x 4 cells: row 0 the track, rows 1 to 3 the thumb's
// normal, hover and dragged looks; columns the left cap, the middle and the right cap.
#pragma once

#include "kit/DuiScrollBar.h"

class CDuiScrollHorizontal : public CDuiScrollBar {
 public:
  // The form the control registry uses.
  CDuiScrollHorizontal(HWND host, CDuiObject* parent);
  // The form for containers: id 2, arrows at the ends of the rectangle.
  CDuiScrollHorizontal(HWND host, CDuiObject* parent, CRect rc);
  ~CDuiScrollHorizontal() override = default;

  static LPCWSTR GetFactoryTag() { return L"scrollh"; }

  // Attributes
  CImageButton* GetLeftArrow() const { return m_firstArrow; }
  CImageButton* GetRightArrow() const { return m_secondArrow; }

  // Overridables
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;

 private:
  static const kit::AttributeRow<CDuiScrollHorizontal> kAttributes[];
};
