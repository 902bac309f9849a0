// The horizontal scroll bar: a left arrow (id 3), a right arrow (id 4) and a thumb between
// them. Its picture is cut into 3 x 4 cells: row 0 the track, rows 1 to 3 the thumb's
// normal, hover and dragged looks; columns the left cap, the middle and the right cap.
#pragma once

#include "kit/DuiScroll.h"

class CDuiScrollHorizontal : public CDuiScroll {
 protected:
  CImageButton* m_leftArrow = nullptr;   // also the first child; owned through the list
  CImageButton* m_rightArrow = nullptr;  // the second child
  int m_dragAnchor = -1;                 // pointer x at the last drag step; -1 when none

 public:
  // The form the control registry uses.
  CDuiScrollHorizontal(HWND host, CDuiObject* parent);
  // The form for containers: id 2, arrows at the ends of the rectangle.
  CDuiScrollHorizontal(HWND host, CDuiObject* parent, CRect rc);
  ~CDuiScrollHorizontal() override = default;

  static LPCWSTR GetFactoryTag() { return L"scrollh"; }
  static CControlBase* CreateIfTag(LPCWSTR tag, HWND host, CDuiObject* parent) {
    return CreateControlIfTag<CDuiScrollHorizontal>(tag, host, parent);
  }

  // Attributes
  CImageButton* GetLeftArrow() const { return m_leftArrow; }
  CImageButton* GetRightArrow() const { return m_rightArrow; }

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
