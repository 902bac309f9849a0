// The vertical scroll bar: an up arrow (id 1), a down arrow (id 2) and a thumb between
// them. Its picture is cut into 4 x 3 cells: column 0 the track, columns 1 to 3 the
// thumb's normal, hover and dragged looks; rows the top cap, the middle and the bottom cap.
#pragma once

#include "kit/DuiScrollBar.h"

class CDuiScrollVertical : public CDuiScrollBar {
 public:
  // The form the control registry uses.
  CDuiScrollVertical(HWND host, CDuiObject* parent);
  // The form for containers: id 1, arrows at the ends of the rectangle.
  CDuiScrollVertical(HWND host, CDuiObject* parent, CRect rc);
  ~CDuiScrollVertical() override = default;

  static LPCWSTR GetFactoryTag() { return L"scrollv"; }

  // Attributes
  CImageButton* GetUpArrow() const { return m_firstArrow; }
  CImageButton* GetDownArrow() const { return m_secondArrow; }

  // Overridables
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;

 private:
  static const kit::AttributeRow<CDuiScrollVertical> kAttributes[];
};
