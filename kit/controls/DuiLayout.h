// "layout": divides its bounds into panes, top to bottom or side by side, with a split bar
// after each pane but the last. Each pane is a container panel built from a "layout-div"
// child element; the user drags a bar, or the thumb picture on it, to resize the panes.
#pragma once

#include <windows.h>

#include <vector>

#include "kit/AttributeTable.h"
#include "kit/ControlBaseFont.h"
#include "kit/ControlFactoryRecord.h"
#include "kit/ImageSlot.h"
#include "kit/PositionText.h"

class CDuiPanel;

struct LayoutPane {
  EdgeTerm division;  // "div-pos"
  int minimum = 0;    // "min-pos"; 0 for none
  int maximum = 0;    // "max-pos"; 0 for none
  int position = -1;  // the extent in pixels once a drag fixed it; -1 while the division decides
  WeakRef<CDuiPanel> panel;  // also a child of the layout, which owns it
  CRect splitRect;    // the bar after the pane
  CRect thumbRect;    // the thumb picture on that bar
};

enum LayoutType : int {
  LAYOUT_HORIZONTAL = 0,  // panes top to bottom, horizontal bars
  LAYOUT_VERTICAL = 1,    // panes side by side, vertical bars
};

enum LayoutMouseState : int {
  LAYOUT_MOUSE_NORMAL = 0,
  LAYOUT_MOUSE_OVER_THUMB = 1,
  LAYOUT_MOUSE_DRAGGING = 2,
};

class CDuiLayout : public CControlBaseFont {
 protected:
  int m_layoutType = LAYOUT_HORIZONTAL;
  std::vector<LayoutPane> m_panes;
  int m_mouseState = LAYOUT_MOUSE_NORMAL;
  BOOL m_overBar = FALSE;
  int m_draggedPane = -1;
  int m_splitWidth = 0;  // thickness of a bar; 0 takes the split picture's at the next layout
  BOOL m_splitImmediately = TRUE;  // panes follow the mouse; else they change on release
  ImageSlot m_splitImage;
  ImageSlot m_thumbImage;

 public:
  // The form the control registry uses.
  CDuiLayout(HWND host, CDuiObject* parent);
  ~CDuiLayout() override = default;

  static LPCWSTR GetFactoryTag() { return L"layout"; }

  // Attributes
  int GetLayoutType() const { return m_layoutType; }
  int GetMouseState() const { return m_mouseState; }
  BOOL IsOverBar() const { return m_overBar; }
  int GetDraggedPane() const { return m_draggedPane; }
  int GetSplitWidth() const { return m_splitWidth; }
  BOOL SplitsImmediately() const { return m_splitImmediately; }
  int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
  Gdiplus::Image* GetSplitImage() const { return m_splitImage.image.get(); }
  Gdiplus::Image* GetThumbImage() const { return m_thumbImage.image.get(); }
  // NULL for an index outside the panes.
  LayoutPane* GetPane(int index);
  // The pane's extent: its fixed position, else its division resolved in the span; 0 for
  // NULL.
  int GetPanePosition(const LayoutPane* pane) const;
  // Where the pane starts, from the layout's top (left) edge: the extents and bars before it.
  int GetPaneStart(int index) const;

  // Operations
  // Fixes the pane's extent, held to what is left of the span from the pane's start, to 0,
  // and to the pane's minimum and maximum when they are set; then lays the panes out
  // again. Nothing happens while disabled or for an unknown index. Returns the stored
  // extent (the value itself when nothing happened).
  int SetPanePosition(int index, int position);
  // Fixes the pane at the point: its extent becomes the point's offset from the pane's
  // start. Returns that offset.
  int DragPaneTo(int index, CPoint point);
  HRESULT ApplySplitImageAttribute(CString value, BOOL loading);
  HRESULT ApplyThumbImageAttribute(CString value, BOOL loading);
  BOOL LoadSplitImageFile(CString name);
  BOOL LoadSplitImageResource(UINT id, CString type);

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override {
    return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
  }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  BOOL LoadFromXmlNode(XmlNodeHandle element, BOOL loadChildren) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  void ApplyBounds(CRect rc) override;
  BOOL HandleMouseMove(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonDown(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonUp(UINT flags, CPoint point) override;
  void OnChildRemoving(CControlBase* child) override;

 private:
  static const kit::AttributeRow<CDuiLayout> kAttributes[];

  HRESULT ApplyLayoutType(const CString& value, BOOL loading);
  HRESULT ApplySplitImage(const CString& value, BOOL loading);
  HRESULT ApplyThumbImage(const CString& value, BOOL loading);
  HRESULT LoadBarImage(ImageSlot& slot, const CString& value, BOOL loading);

  // Height (type 0) or width (type 1) of the bounds.
  int GetSpan() const;
  // The offset of point from the layout's top (left) edge along the panes.
  int OffsetAlongPanes(CPoint point) const;
  // The first bar between panes whose rectangle (and thumb, when asked) holds the point;
  // -1 for none.
  int FindBarAt(CPoint point, BOOL withThumb) const;
  void RedrawLook();
};
