// The vertical scroll bar: an up arrow (id 1), a down arrow (id 2) and a thumb between
// them. Its picture is cut into 4 x 3 cells: column 0 the track, columns 1 to 3 the
// thumb's normal, hover and dragged looks; rows the top cap, the middle and the bottom cap.
#pragma once

#include "kit/DuiScroll.h"

class CDuiScrollVertical : public CDuiScroll {
 protected:
  CImageButton* m_upArrow = nullptr;    // also the first child; owned through the list
  CImageButton* m_downArrow = nullptr;  // the second child
  int m_dragAnchor = -1;                // pointer y at the last drag step; -1 when none

 public:
  // The form the control registry uses.
  CDuiScrollVertical(HWND host, CDuiObject* parent);
  // The form for containers: id 1, arrows at the ends of the rectangle.
  CDuiScrollVertical(HWND host, CDuiObject* parent, CRect rc);
  ~CDuiScrollVertical() override = default;

  static LPCWSTR GetFactoryTag() { return L"scrollv"; }
  static CControlBase* CreateIfTag(LPCWSTR tag, HWND host, CDuiObject* parent) {
    return CreateControlIfTag<CDuiScrollVertical>(tag, host, parent);
  }

  // Attributes
  CImageButton* GetUpArrow() const { return m_upArrow; }
  CImageButton* GetDownArrow() const { return m_downArrow; }

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return CDuiScroll::GetFactoryTag(); }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  BOOL HandleMouseMove(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonDown(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonUp(UINT flags, CPoint point) override;
  BOOL SetImageFile(CString name) override;
  BOOL SetImageResource(UINT id, CString type) override;
  int MoveThumbBy(int delta) override;
  int PlaceThumb() override;

 private:
  void CreateArrows();
};
