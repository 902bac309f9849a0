// What the vertical and horizontal scroll bars share once their axis is fixed: two arrow
// buttons as their only children, the drag anchor, and the mouse handling, drawing,
// picture cutting and thumb placement of CDuiScroll's axis functions.
#pragma once

#include "kit/DuiScroll.h"

// The fixed facts of one direction.
struct ScrollAxis {
  BOOL vertical;
  int imageColumns;  // the bar picture is cut into columns x rows cells
  int imageRows;
  UINT containerId;   // the id of the bar a container makes
  UINT firstArrowId;  // the arrow at the start; the one at the end takes the next id
};

class CDuiScrollBar : public CDuiScroll {
 protected:
  const ScrollAxis& m_axis;
  WeakRef<CImageButton> m_firstArrow;   // also the first child; owned through the list; NULL once removed
  WeakRef<CImageButton> m_secondArrow;  // the second child; NULL once removed
  int m_dragAnchor = -1;                  // pointer offset along the bar at the last drag step; -1 when none

 public:
  // The form the control registry uses.
  CDuiScrollBar(const ScrollAxis& axis, HWND host, CDuiObject* parent);
  // The form for containers: the axis's container id, arrows at the ends of the rectangle.
  CDuiScrollBar(const ScrollAxis& axis, HWND host, CDuiObject* parent, CRect rc);
  ~CDuiScrollBar() override = default;

  // Overridables
  // Its own tag or the shared "scroll".
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetBaseTag() const override { return CDuiScroll::GetFactoryTag(); }
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  BOOL HandleMouseMove(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonDown(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonUp(UINT flags, CPoint point) override;
  BOOL SetImageFile(CString name) override;
  BOOL SetImageResource(UINT id, CString type) override;
  int MoveThumbBy(int delta) override;
  int PlaceThumb() override;

 protected:
  // The arrow picture attributes; each direction names them in its table ("upimg" and
  // "downimg", "leftimg" and "rightimg").
  HRESULT ApplyFirstArrowImage(const CString& value, BOOL loading);
  HRESULT ApplySecondArrowImage(const CString& value, BOOL loading);

 private:
  void CreateArrows();
};
