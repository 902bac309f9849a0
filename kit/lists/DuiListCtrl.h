// "listctrl": a vertical list of rows of one height, each with an optional check box, a
// left image, a title, a second line (the content), a time text, up to two links at the
// right end and a right image. The rows scroll with the panel's vertical bar (id 1); the
// panel's own content scrolling is not used. The list reports presses, double clicks and
// check changes to its parent, and a press on a link with an action queues that action.
//
// Row, check box and link rectangles are kept in content coordinates (x from the list's
// left edge, y from the top of row 0) and shifted by the list's position and the scroll
// offset of the last paint for hit tests.
//
// Sections of DuiListCtrl.cpp: construction, attributes, rows, layout and scrolling,
// painting, mouse, events.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <vector>

#include "kit/DuiPanel.h"
#include "kit/ImageSlot.h"
#include "kit/lists/ListSupport.h"

class CArea;

struct ListEntry : kit::lists::RowPictures {
  CRect rcRow;
  CString id;
  CString title;
  CString content;
  CString time;
  BOOL hasColor = FALSE;
  Gdiplus::ARGB color = 0xFF000000;
  CString link1;
  CString link1Action;
  CRect rcLink1;
  CString link2;
  CString link2Action;
  CRect rcLink2;
  int hoverLink = -1;  // -1 none, 0 link1, 1 link2
  BOOL titleTruncated = FALSE;
  BOOL contentTruncated = FALSE;
};

class CDuiListCtrl : public CDuiPanel {
 protected:
  std::vector<ListEntry> m_rows;
  WeakRef<CArea> m_area;  // a child, id 3; NULL once removed
  CString m_titleFontFace;
  int m_titleFontSize = 12;
  int m_titleFontStyle = 0;
  Gdiplus::ARGB m_textColor = 0xE1404040;
  Gdiplus::ARGB m_hoverColor = 0xFF800000;
  Gdiplus::ARGB m_pushColor = 0xFF0070EB;
  Gdiplus::ARGB m_titleColor = 0xFF202020;
  Gdiplus::ARGB m_separatorColor = 0x00000000;
  Gdiplus::ARGB m_rowHoverColor = 0x00808080;
  int m_rowHeight = 50;  // as given; the layout divides by UsableRowHeight of it
  int m_bkTransparent = 30;
  // Cleared by the first row inserted with a content, never set again.
  BOOL m_singleLine = TRUE;
  BOOL m_wrap = FALSE;
  int m_hoverRow = -1;
  int m_pressedRow = -1;
  BOOL m_keepPressedRow = FALSE;
  int m_firstVisibleRow = 0;
  int m_lastVisibleRow = 0;
  int m_scrollOffset = 0;
  BOOL m_rowTip = TRUE;
  int m_tipRow = -1;
  int m_tipScrollOffset = 0;
  ImageSlot m_separatorImage;
  ImageSlot m_checkImage;  // width of one of six frames
  kit::lists::PaintedRows m_paintedRows;
  // While rows are read from markup: the pictures already resolved, so that rows naming
  // the same file share one picture.
  kit::PictureShare* m_loadPictures = nullptr;

 public:
  CDuiListCtrl(HWND host, CDuiObject* parent);
  ~CDuiListCtrl() override;

  static LPCWSTR GetFactoryTag() { return L"listctrl"; }

  // Attributes
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  int GetRowHeight() const { return m_rowHeight; }
  BOOL IsSingleLine() const { return m_singleLine; }
  BOOL IsWrap() const { return m_wrap; }
  int GetHoverRow() const { return m_hoverRow; }
  int GetPressedRow() const { return m_pressedRow; }
  BOOL KeepsPressedRow() const { return m_keepPressedRow; }
  int GetFirstVisibleRow() const { return m_firstVisibleRow; }
  int GetLastVisibleRow() const { return m_lastVisibleRow; }
  int GetScrollOffset() const { return m_scrollOffset; }
  BOOL HasRowTips() const { return m_rowTip; }
  int GetTipRow() const { return m_tipRow; }
  int GetBkTransparent() const { return m_bkTransparent; }
  const CString& GetTitleFontFace() const { return m_titleFontFace; }
  int GetTitleFontSize() const { return m_titleFontSize; }
  int GetTitleFontStyle() const { return m_titleFontStyle; }
  Gdiplus::ARGB GetTextColor() const { return m_textColor; }
  Gdiplus::ARGB GetHoverColor() const { return m_hoverColor; }
  Gdiplus::ARGB GetPushColor() const { return m_pushColor; }
  Gdiplus::ARGB GetTitleColor() const { return m_titleColor; }
  Gdiplus::ARGB GetSeparatorColor() const { return m_separatorColor; }
  Gdiplus::ARGB GetRowHoverColor() const { return m_rowHoverColor; }
  const ImageSlot& GetSeparatorImage() const { return m_separatorImage; }
  const ImageSlot& GetCheckImage() const { return m_checkImage; }
  CArea* GetArea() const { return m_area; }

  // Rows. Indexes outside the rows append on insert and are ignored elsewhere.
  int InsertRow(int index, CString id, CString title, CString content, CString time, int imageIndex,
                Gdiplus::ARGB color, CString imageFile, int rightImageIndex, CString rightImageFile, CString link1,
                CString link1Action, CString link2, CString link2Action, int check);
  int InsertRow(int index, CString title, int check, Gdiplus::ARGB color, int imageIndex, CString link1,
                CString link1Action, CString link2, CString link2Action);
  int InsertEntry(int index, const ListEntry& row);
  BOOL DeleteRow(int index);
  void ClearRows();
  ListEntry* GetRow(int index);
  int GetRowCheck(int index) const;
  void SetRowCheck(int index, int check);
  void SetRowColor(int index, Gdiplus::ARGB color);
  // Scrolls so that the row shows whole; a row fully in view does not move the list.
  BOOL EnsureRowVisible(int row);
  void CalcRowRects();

  // Image and font attributes.
  BOOL LoadSeparatorImageResource(UINT id, CString type);
  BOOL LoadSeparatorImageFile(CString name);
  HRESULT ApplySeparatorImageAttribute(CString text, BOOL loading);
  BOOL LoadCheckImageResource(UINT id, CString type);
  BOOL LoadCheckImageFile(CString name);
  HRESULT ApplyCheckImageAttribute(CString text, BOOL loading);
  HRESULT ApplyTitleFontAttribute(CString fontName, BOOL loading);

  // Hit tests against the last paint's scroll offset; pt in window coordinates.
  BOOL IsPointInRow(const ListEntry& row, CPoint pt) const;
  BOOL IsPointInCheckBox(const ListEntry& row, CPoint pt) const;
  int LinkAtPoint(const ListEntry& row, CPoint pt) const;
  void ShowRowTip(CString text, int row);
  void HideRowTip();

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return L"div"; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  BOOL LoadFromXmlNode(XmlNodeHandle node, BOOL loadChildren) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  void ApplyBounds(CRect rc) override;
  BOOL HandleMouseMove(UINT flags, CPoint pt) override;
  BOOL HandleLeftButtonDown(UINT flags, CPoint pt) override;
  BOOL HandleLeftButtonUp(UINT flags, CPoint pt) override;
  BOOL HandleLeftDoubleClick(UINT flags, CPoint pt) override;
  BOOL HandleScroll(BOOL vertical, UINT direction, CPoint pt) override;
  LRESULT DispatchControlEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) override;

 private:
  static const kit::AttributeRow<CDuiListCtrl> kAttributes[];

  HRESULT ApplySeparatorImage(const CString& value, BOOL loading);
  HRESULT ApplyCheckImage(const CString& value, BOOL loading);
  HRESULT ApplyTitleFont(const CString& value, BOOL loading);
  HRESULT ApplyRowHeight(const CString& value, BOOL loading);

  int RowStep() const { return kit::lists::UsableRowHeight(m_rowHeight); }
  int DrawWidth() const { return m_bounds.Width() - m_scrollWidth; }
  BOOL IsRow(int index) const { return index >= 0 && index < GetRowCount(); }
  // The rectangles of the rows from index from on, from the row height and the list's
  // width; with emptyParts the check box and link rectangles of every row go too.
  void LayoutRows(int from, BOOL emptyParts);
  // A row record from the row arguments, its images loaded; a row with a content ends the
  // single-line layout.
  ListEntry MakeRow(CString id, CString title, CString content, CString time, int imageIndex,
                    Gdiplus::ARGB color, CString imageFile, int rightImageIndex, CString rightImageFile,
                    CString link1, CString link1Action, CString link2, CString link2Action, int check);
  // Shows the bar exactly when the rows overflow and gives it their height as range.
  void UpdateScrollBar();
  // The parent repaints the whole list with a fresh image, when the list is shown.
  void RedrawList();
  void ComputeScrollState();
  void PaintRow(Gdiplus::Graphics& graphics, int index, int width, struct ListPaintTools& tools);
};
