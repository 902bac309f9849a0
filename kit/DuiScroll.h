// Scroll bars drawn from one skin picture. CDuiScroll holds the model (range, position,
// page, line step, thumb rectangle) and the attributes shared by both directions; the
// vertical and horizontal bars add the geometry of their axis, the mouse handling, the
// drawing and two arrow buttons as their only children.
//
// The position runs from 0 to the range. Dragging the thumb or clicking the track derives
// it from the thumb's pixel offset and reports it to the parent as EVENT_VALUE_CHANGED;
// the setters that code calls report nothing.
#pragma once

#include <windows.h>

#include "kit/ControlBaseFont.h"
#include "kit/ControlFactoryRecord.h"

class CImageButton;

class CDuiScroll : public CControlBaseFont {
 protected:
  int m_thumbState = 0;  // 0 normal, 1 pointer over the thumb, 2 dragged
  BOOL m_hover = FALSE;  // the pointer is over the bar; the track shows only then
  // page < range; also whether the arrow buttons show.
  BOOL m_thumbVisible = FALSE;
  int m_arrowSize = 0;   // pixels along the bar; 20 once an arrow picture is loaded
  int m_range = 400;
  int m_position = 0;
  int m_page = 0;        // 0 lets PlaceThumb choose it from the bar's length
  int m_lineStep = 10;
  CRect m_thumbRect;     // in the coordinates of the bounds
  BOOL m_autoPage = FALSE;
  // "curpos" as written, kept while the XML loads so that a "maxrange" after it clamps
  // the written value, not one already clamped against the default range.
  BOOL m_loadingPosition = FALSE;
  int m_writtenPosition = 0;

 public:
  CDuiScroll(HWND host, CDuiObject* parent);
  CDuiScroll(HWND host, CDuiObject* parent, UINT id, CRect rc);
  ~CDuiScroll() override = default;

  static LPCWSTR GetFactoryTag() { return L"scroll"; }

  // Attributes
  int GetThumbState() const { return m_thumbState; }
  BOOL IsHovered() const { return m_hover; }
  BOOL IsThumbVisible() const { return m_thumbVisible; }
  int GetArrowSize() const { return m_arrowSize; }
  int GetRange() const { return m_range; }
  int GetPosition() const { return m_position; }
  int GetPage() const { return m_page; }
  int GetLineStep() const { return m_lineStep; }
  CRect GetThumbRect() const { return m_thumbRect; }
  BOOL IsPageAutomatic() const { return m_autoPage; }

  // Operations. Each setter places the thumb again and answers TRUE; none repaints or
  // reports. Positions are held within 0..range.
  BOOL SetPosition(int position);
  // The one exception to the rule above: a container that scrolls to a place its program
  // chose stores the position as given.
  BOOL StorePositionUnclamped(int position);
  // With an automatic page, the page is computed again for the new range.
  BOOL SetRange(int range);
  // A page other than 0 is fixed from then on; a step of 0 keeps the current one.
  BOOL SetPage(int page, int step);
  BOOL SetScrollValues(int range, int position, int page, int step);
  // Moves the position by lines line steps; TRUE when it changed.
  BOOL ScrollLines(int lines);

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  BOOL OnAttributesApplied() override;
  void ApplyBounds(CRect rc) override;
  // Events with lParam 2 for an arrow id move the thumb by one line step (in pixels). A
  // scroll bar passes no event on: it runs no action and reaches no handler.
  LRESULT DispatchControlEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) override;
  // Moves the thumb by delta pixels along the bar, within the track; returns the
  // distance moved. Each move reports the new position.
  virtual int MoveThumbBy(int delta);
  // Computes the automatic page, the thumb rectangle and its visibility; returns the
  // position.
  virtual int PlaceThumb();

 protected:
  // The shared body of both directions; vertical chooses the axis.
  int BarStart(BOOL vertical) const { return vertical ? m_bounds.top : m_bounds.left; }
  int BarEnd(BOOL vertical) const { return vertical ? m_bounds.bottom : m_bounds.right; }
  int ThumbStart(BOOL vertical) const { return vertical ? m_thumbRect.top : m_thumbRect.left; }
  int ThumbEnd(BOOL vertical) const { return vertical ? m_thumbRect.bottom : m_thumbRect.right; }
  int TrackLength(BOOL vertical) const { return BarEnd(vertical) - BarStart(vertical) - 2 * m_arrowSize; }
  int ThumbLength(BOOL vertical) const;
  int PlaceThumbAlong(BOOL vertical);
  int MoveThumbAlong(BOOL vertical, int delta);
  BOOL MouseMoveAlong(BOOL vertical, CPoint point, int& dragAnchor);
  BOOL LeftButtonDownAlong(BOOL vertical, CPoint point, int& dragAnchor);
  BOOL LeftButtonUpAlong(BOOL vertical, CPoint point, int& dragAnchor);
  void DrawAlong(BOOL vertical, CDC* pDC);
  // Loads the bar picture and cuts it into columns x rows cells.
  BOOL LoadBarImageFile(const CString& name, int columns, int rows);
  BOOL LoadBarImageResource(UINT id, const CString& type, int columns, int rows);
  // "upimg" and its kin: the picture strip of an arrow button.
  HRESULT ApplyArrowImage(CImageButton* arrow, const CString& value, BOOL loading);
  void PlaceArrow(CControlBase* arrow);
  // Marks the look stale and asks the parent to show it.
  BOOL Repaint();
  int ClampPosition(int position) const;

 private:
  using AttributeSetter = HRESULT (CDuiScroll::*)(const CString& value, BOOL loading);
  struct AttributeEntry {
    LPCWSTR name;
    AttributeSetter setter;
  };
  static const AttributeEntry kAttributes[];

  HRESULT ApplyMaxRange(const CString& value, BOOL loading);
  HRESULT ApplyCurPos(const CString& value, BOOL loading);
  HRESULT ApplyPageRange(const CString& value, BOOL loading);
  HRESULT ApplyRowRange(const CString& value, BOOL loading);

  void DrawCell(BOOL vertical, Gdiplus::Graphics& graphics, int cell, CRect rc);
};
