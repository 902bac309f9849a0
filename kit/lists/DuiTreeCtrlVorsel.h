// "treectrlvorsel": the custom tree. Rows take one of three heights by level, nodes carry
// their own x positions for the toggle, check box, cell image, collapse image and hover
// band, rows below the top level use a small check image, and a release hands the
// clicked node's check state down to its whole subtree. The model is CDuiTreeCtrlBase's.
#pragma once

#include <vector>

#include "kit/lists/DuiTreeCtrlBase.h"

class CDuiTreeCtrlVorsel : public CDuiTreeCtrlBase {
 protected:
  int m_level1RowHeight = 30;
  int m_level2RowHeight = 30;  // level 2 and deeper
  int m_tabNumber = 0;         // "tab-num"
  // scrollOffset was set directly; the next paint derives the bar's position from it.
  BOOL m_pendingScrollOffset = FALSE;
  int m_treeStatus = 1;        // "tree-status"
  int m_indentLevelOne = 1;    // "suojin"
  ImageSlot m_smallCheckImage;  // six frames
  // Of the last scroll computation: the part of the first drawn row above the view, the
  // rows drawn and their height.
  int m_rowOffset = 0;
  int m_pageRows = 0;
  long long m_pageHeight = 0;

 public:
  CDuiTreeCtrlVorsel(HWND host, CDuiObject* parent) : CDuiTreeCtrlBase(host, parent) {}
  ~CDuiTreeCtrlVorsel() override = default;

  static LPCWSTR GetFactoryTag() { return L"treectrlvorsel"; }

  // Attributes
  int GetLevel1RowHeight() const { return m_level1RowHeight; }
  int GetLevel2RowHeight() const { return m_level2RowHeight; }
  int GetTabNumber() const { return m_tabNumber; }
  int GetTreeStatus() const { return m_treeStatus; }
  int GetIndentLevelOne() const { return m_indentLevelOne; }
  BOOL IsScrollOffsetPending() const { return m_pendingScrollOffset; }
  const ImageSlot& GetSmallCheckImageSlot() const { return m_smallCheckImage; }
  int GetRowOffset() const { return m_rowOffset; }
  long long GetPageHeight() const { return m_pageHeight; }

  HRESULT ApplySmallCheckImageAttribute(CString value, BOOL loading);
  BOOL SetSmallCheckImageFile(CString name);
  BOOL SetSmallCheckImageResource(UINT id, CString type);

  // Operations
  // The row height of a node of that level.
  int RowHeightOfLevel(int level) const;
  // byListPosition: the nodes at list positions first..last, hidden or not; otherwise the
  // shown rows numbered first..last (counting shown rows from 0).
  int GetRowsHeight(int first, int last, bool byListPosition) const;
  // The shown nodes among list positions 0..lastPosition.
  int GetRowsHeightThrough(int lastPosition) const;
  // The next node after it in list order with the same parent; 0 when none.
  int GetNextSiblingNode(int nodeId) const;
  // 1 for a position outside the list.
  int GetNodeIdAt(int position) const;
  // Top of the hovered row relative to the view's top.
  int GetHoverRowTop() const;
  CRect GetScrollBarRect() const;

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return L"div"; }
  // Expands the path to the node and scrolls the least that shows its whole row.
  BOOL EnsureNodeVisible(int nodeId) override;
  int UpdateScrollOffset() override;
  long long GetContentHeight() const override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  BOOL HandleLeftButtonDown(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonUp(UINT flags, CPoint point) override;

 protected:
  HRESULT ApplyVariantAttribute(const CString& name, const CString& value, BOOL loading) override;
  void ReadVariantNodeFields(XmlNodeHandle element, TreeEntry& entry) override;
  BOOL HidesCellControlsOnLoad() const override { return FALSE; }
  void OnHoverCompared(CPoint point) override;
  int LayoutRow(TreeEntry& node, long long y) override;

 private:
  static const kit::AttributeRow<CDuiTreeCtrlVorsel> kAttributes[];
  HRESULT ApplySmallCheckImage(const CString& value, BOOL loading);
  // The heights of the shown rows in order.
  std::vector<int> ShownRowHeights() const;
  void PaintRow(PaintTools& tools, int index, int rowY, int rowHeight, int level);
  // Gives the node's descendants its check state, each reported. FALSE when the tree
  // went meanwhile.
  BOOL HandDownCheck(int nodeId);
};
