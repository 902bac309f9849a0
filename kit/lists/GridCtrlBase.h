// The body shared by the two grid controls ("gridctrl" and "gridctrlvorsel"): a panel with
// an optional header of column titles over a vertical list of rows cut into cells by the
// columns. Cells show a title and a second line, or a link; rows and cells carry images,
// rows a check box, and any control may sit in a cell (as a child of the grid, placed and
// shown by each paint). Columns can be dragged wider; rows and cells report presses,
// double clicks, check changes and right-button presses, and a pressed link cell queues
// its action.
//
// The two grids differ only in a few offsets and trims, the column separators, a hover
// report and three row words: GridLook holds those, one constant per class.
//
// Coordinates: row space (x from the first column's left edge, y from the top of row 0,
// under the header) for the records' rectangles; cache space (row space x, y from the top
// of the header) for the memory bitmap; the host window's client space for the bounds.
//
// Sections of GridCtrlBase.cpp: construction and attributes, XML, columns, rows and
// cells, layout and scrolling, painting, mouse, events.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <vector>

#include "kit/DuiPanel.h"
#include "kit/ImageSlot.h"
#include "kit/lists/ListSupport.h"

struct GridColumnSpec {
  CRect rcHeader;  // row space: the column's x range, y 0 to the row height
  CString title;
  Gdiplus::ARGB textColor = 0xFF000000;
  int width = -1;       // -1: the rest of the grid's width
  UINT align = 0xFFFF;  // 0xFFFF: the grid's "align"
  UINT valign = 0xFFFF;
};

struct GridCell {
  CRect rcCell;
  CString title;
  CString content;
  int imageIndex = -1;
  kit::lists::SharedImage image;
  int imageWidth = 0;
  int imageHeight = 0;
  Gdiplus::ARGB textColor = 0xFF000000;  // 0: none of its own
  CString link;
  CString linkAction;
  BOOL titleTruncated = FALSE;
  BOOL contentTruncated = FALSE;
  BOOL useTitleFont = FALSE;
  // Children of the grid placed in this cell; the grid owns them.
  std::vector<CControlBase*> controls;
};

struct GridLine : kit::lists::RowPictures {
  CRect rcRow;
  CString id;
  BOOL hasTextColor = FALSE;
  Gdiplus::ARGB textColor = 0xFF000000;
  BOOL hasBackColor = FALSE;
  Gdiplus::ARGB backColor = 0xFF000000;
  int hoverItem = -1;
  std::vector<GridCell> cells;  // cell i belongs to column i
  int userFlag = 0;
  int userValue = 0;
  int userData = 0;
};

// What sets one grid class apart from the other.
struct GridLook {
  BOOL autoLeftPos;        // "show-left-image" 0 lets each paint choose "left-pos"
  int checkX;              // x of the check box in the row
  int ownImageShift;       // added to x of a row's own left image
  float textShift;         // the cell text starts this much left of the text start
  int hoverTrim;           // the hovered row's fill stops short by this much
  int separatorImageTrim;  // the row separator image is this much shorter
  BOOL columnSeparators;   // the column separator image is drawn at all
  BOOL reportsHover;       // every move inside reports EVENT_HOVER (0, 0)
  BOOL setsUserWords;      // appended rows get userFlag 1 and userValue 0
};

class CDuiGridCtrlBase : public CDuiPanel {
 protected:
  const GridLook& m_look;
  std::vector<GridColumnSpec> m_columns;
  std::vector<GridLine> m_rows;
  CString m_titleFontFace;
  int m_titleFontSize = 12;
  UINT m_titleFontStyle = 0;
  UINT m_headerAlign = 0x4000;
  UINT m_headerVAlign = 0x1000;
  Gdiplus::ARGB m_headerColor = 0xFF202020;
  Gdiplus::ARGB m_textColor = 0xE1404040;
  Gdiplus::ARGB m_hoverColor = 0xFF800000;
  Gdiplus::ARGB m_pushColor = 0xFF0070EB;
  Gdiplus::ARGB m_titleColor = 0xFF202020;
  Gdiplus::ARGB m_separatorColor = 0x00000000;
  Gdiplus::ARGB m_rowHoverColor = 0x00808080;
  int m_leftPos = 0;
  int m_rowHeight = 50;  // as given; the layout divides by UsableRowHeight of it
  int m_headerHeight = 0;
  int m_bkTransparent = 30;
  BOOL m_wrap = FALSE;
  BOOL m_columnSeparators = FALSE;
  int m_hoverRow = -1;
  int m_pressedRow = -1;
  BOOL m_downRow = FALSE;
  int m_firstVisibleRow = 0;
  int m_lastVisibleRow = 0;
  int m_scrollY = 0;
  int m_scrollX = 0;
  BOOL m_gridTip = TRUE;
  int m_tipRow = -1;
  int m_tipItem = -1;
  int m_tipScrollY = 0;
  BOOL m_modifyColumnWidth = FALSE;
  int m_showLeftImage = 1;  // read by the class whose look chooses "left-pos" itself
  int m_dragState = 0;      // 0 none, 1 released over an edge, 2 dragging
  BOOL m_overColumnEdge = FALSE;
  int m_dragColumn = -1;
  ImageSlot m_headerImage;
  ImageSlot m_columnSeparatorImage;
  ImageSlot m_separatorImage;
  ImageSlot m_checkImage;  // width of one of six frames
  kit::lists::PaintedRows m_paintedRows;
  // While rows are read from markup: the pictures already resolved, so that rows and
  // cells naming the same file share one picture.
  kit::PictureShare* m_loadPictures = nullptr;

 public:
  CDuiGridCtrlBase(HWND host, CDuiObject* parent, const GridLook& look);
  ~CDuiGridCtrlBase() override;

  // Attributes
  int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  const GridColumnSpec* GetColumn(int index) const;
  int GetRowHeight() const { return m_rowHeight; }
  int GetHeaderHeight() const { return m_headerHeight; }
  int GetLeftPos() const { return m_leftPos; }
  UINT GetHeaderAlign() const { return m_headerAlign; }
  UINT GetHeaderVAlign() const { return m_headerVAlign; }
  Gdiplus::ARGB GetHeaderColor() const { return m_headerColor; }
  Gdiplus::ARGB GetTextColor() const { return m_textColor; }
  Gdiplus::ARGB GetRowHoverColor() const { return m_rowHoverColor; }
  BOOL IsWrap() const { return m_wrap; }
  BOOL HasColumnSeparators() const { return m_columnSeparators; }
  BOOL IsDownRow() const { return m_downRow; }
  BOOL HasGridTips() const { return m_gridTip; }
  BOOL CanModifyColumnWidth() const { return m_modifyColumnWidth; }
  int GetShowLeftImage() const { return m_showLeftImage; }
  int GetBkTransparent() const { return m_bkTransparent; }
  int GetTitleFontSize() const { return m_titleFontSize; }
  int GetPressedRow() const { return m_pressedRow; }
  int GetFirstVisibleRow() const { return m_firstVisibleRow; }
  int GetLastVisibleRow() const { return m_lastVisibleRow; }
  int GetScrollX() const { return m_scrollX; }
  int GetScrollY() const { return m_scrollY; }
  int GetDragState() const { return m_dragState; }
  int GetDragColumn() const { return m_dragColumn; }
  BOOL IsOverColumnEdge() const { return m_overColumnEdge; }
  int GetTipRow() const { return m_tipRow; }
  int GetTipItem() const { return m_tipItem; }
  const ImageSlot& GetCheckImage() const { return m_checkImage; }
  const ImageSlot& GetHeaderImage() const { return m_headerImage; }
  const ImageSlot& GetColumnSeparatorImage() const { return m_columnSeparatorImage; }
  const ImageSlot& GetSeparatorImage() const { return m_separatorImage; }

  // Columns
  BOOL AddColumn(CString title, int width, Gdiplus::ARGB textColor, UINT align, UINT valign);
  int SetColumnWidth(int column, int width, int nextWidth);
  int GetTotalColumnWidth() const;

  // Rows and cells; rows and items count from 0.
  int InsertRow(CString id, int imageIndex, Gdiplus::ARGB textColor, CString image, int rightImageIndex,
                CString rightImage, int check, Gdiplus::ARGB backColor);
  int InsertEntry(GridLine row);
  BOOL SetSubItem(int row, int item, CString title, CString content, BOOL useTitleFont, int imageIndex,
                  Gdiplus::ARGB textColor, CString image);
  BOOL SetSubItemLink(int row, int item, CString link, CString linkAction, int imageIndex, Gdiplus::ARGB textColor,
                      CString image);
  BOOL AddSubItemControl(int row, int item, CControlBase* control);
  BOOL RemoveSubItemControl(CControlBase* control);
  BOOL RemoveSubItemControlByIdOrName(CString name, UINT id);
  BOOL DeleteRow(int row);
  void ClearRows();
  GridLine* GetRow(int row);
  GridCell* GetSubItem(int row, int item);
  void SetRowColor(int row, Gdiplus::ARGB color);
  void SetRowBackColor(int row, Gdiplus::ARGB color);
  void SetRowCheck(int row, int check);
  int GetRowCheck(int row) const;
  // Scrolls so that the row shows whole; a row fully in view does not move the grid.
  BOOL EnsureRowVisible(int row);

  // Layout
  void CalcRowRects();
  void UpdateColumnScroll();

  // Image and font attributes.
  BOOL LoadHeaderImageResource(UINT id, CString type);
  BOOL LoadHeaderImageFile(CString name);
  HRESULT ApplyHeaderImageAttribute(CString text, BOOL loading);
  BOOL LoadColumnSeparatorImageResource(UINT id, CString type);
  BOOL LoadColumnSeparatorImageFile(CString name);
  HRESULT ApplyColumnSeparatorImageAttribute(CString text, BOOL loading);
  BOOL LoadSeparatorImageResource(UINT id, CString type);
  BOOL LoadSeparatorImageFile(CString name);
  HRESULT ApplySeparatorImageAttribute(CString text, BOOL loading);
  BOOL LoadCheckImageResource(UINT id, CString type);
  BOOL LoadCheckImageFile(CString name);
  HRESULT ApplyCheckImageAttribute(CString text, BOOL loading);

  // Hit tests against the last paint's offsets; pt in window coordinates.
  BOOL IsPointInRow(const GridLine& row, CPoint pt) const;
  BOOL IsPointInCheckBox(const GridLine& row, CPoint pt) const;
  int SubItemAtPoint(const GridLine& row, CPoint pt) const;
  // The window rectangle in which a press grabs the column's right edge; empty for an
  // index that names no column.
  CRect ColumnEdgeZone(int column) const;
  void MoveColumnEdge(int column, int x);
  void ShowSubItemTip(int row, int item, CString text);
  void HideSubItemTip();

  // Overridables
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  BOOL LoadFromXmlNode(XmlNodeHandle node, BOOL loadChildren) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  void ApplyBounds(CRect rc) override;
  BOOL HandleMouseMove(UINT flags, CPoint pt) override;
  BOOL HandleLeftButtonDown(UINT flags, CPoint pt) override;
  BOOL HandleLeftButtonUp(UINT flags, CPoint pt) override;
  BOOL HandleLeftDoubleClick(UINT flags, CPoint pt) override;
  BOOL HandleScroll(BOOL vertical, UINT direction, CPoint pt) override;
  BOOL HandleRightButtonDown(UINT flags, CPoint pt) override;
  BOOL HandleRightButtonUp(UINT flags, CPoint pt) override;
  LRESULT DispatchControlEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) override;
  void OnChildRemoving(CControlBase* child) override;

 protected:
  int RowStep() const { return kit::lists::UsableRowHeight(m_rowHeight); }
  BOOL IsRow(int index) const { return index >= 0 && index < GetRowCount(); }
  // The parent repaints the whole grid with a fresh image, when the grid is shown.
  void RedrawGrid();

 private:
  static const kit::AttributeRow<CDuiGridCtrlBase> kAttributes[];

  HRESULT ApplyHeaderVAlign(const CString& value, BOOL loading);
  HRESULT ApplyHeaderAlign(const CString& value, BOOL loading);
  HRESULT ApplyHeaderImage(const CString& value, BOOL loading);
  HRESULT ApplyColumnSeparatorImage(const CString& value, BOOL loading);
  HRESULT ApplySeparatorImage(const CString& value, BOOL loading);
  HRESULT ApplyCheckImage(const CString& value, BOOL loading);
  HRESULT ApplyTitleFont(const CString& value, BOOL loading);

  // The column-rectangle pass: rest columns take what is left of the grid's width, a
  // negative result 100.
  void LayoutColumns();
  // Appends a column without laying out any: the caller lays them out.
  void AppendColumn(CString title, int width, Gdiplus::ARGB textColor, UINT align, UINT valign);
  // A cell at item, made with the cells before it; NULL outside the columns.
  GridCell* EnsureCell(int row, int item, BOOL useTitleFont);
  void PlaceCellRect(int row, int item);
  // A row record from the row arguments, its images loaded.
  GridLine MakeRow(CString id, int imageIndex, Gdiplus::ARGB textColor, CString image, int rightImageIndex,
                   CString rightImage, int check, Gdiplus::ARGB backColor) const;
  // Appends the row as the grid keeps it, without laying it out.
  void AppendRow(GridLine row);
  // The rectangles of the rows from index from on; their check boxes are emptied.
  void LayoutRows(int from);
  void UpdateRowScroll();
  void TakeCellImage(GridCell& cell, int imageIndex, const CString& image);
  void ComputeScrollState();
  void ChooseLeftPos();
  void PaintRows(Gdiplus::Graphics& graphics, struct GridPaintTools& tools);
  void PlaceCellControls(GridCell& cell, const CRect& cacheRect, const struct GridPaintTools& tools);
  void HideControlsOutside(int first, int last);
  // The steps 4 and 5 of a press: the row under the pointer (hovered, else pressed) as
  // the event's row. TRUE when the event was sent.
  BOOL PressRow(UINT event, CPoint pt, BOOL repaint);
  BOOL ToggleCheckAt(CPoint pt);
  int ColumnEdgeAt(CPoint pt) const;
  void ServeCellTip(int row);
};
