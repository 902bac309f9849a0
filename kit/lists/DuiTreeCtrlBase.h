// What the two tree controls share: columns, nodes in display order and their cells, the
// node interface, cell controls, the control's images and attributes, the XML loader, hit
// tests, cell tips, the mouse move, double click and the event dispatch. Layout, scroll
// position, painting, presses, releases and the wheel's test belong to each tree.
//
// Sections of DuiTreeCtrlBase.cpp: construction, attributes, XML, columns, nodes, cells,
// cell controls, hit tests and tips, input, painting helpers.
//
// Node ids never repeat and a node's parent id is fixed at insertion; an insertion that
// would close a loop of parent ids is refused, and every walk over ancestors or
// descendants stops after as many steps as there are nodes.
//
// Trees from markup may hold a hundred thousand nodes, nested as deep: a node is found by
// its id through an index kept beside the nodes, each parent id keeps its number of
// children and its last child, levels are computed once for all nodes after a change, and
// nothing walks the nodes once per node or recurses once per level.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/DuiPanel.h"
#include "kit/ImageSlot.h"
#include "kit/lists/TreeRecords.h"

class CArea;

class CDuiTreeCtrlBase : public CDuiPanel {
 protected:
  std::vector<TreeColumnSpec> m_columns;
  std::vector<TreeEntry> m_nodes;  // display order
  WeakRef<CArea> m_area;         // child id 3; NULL once removed
  CString m_titleFontFace;
  int m_titleFontSize = 12;  // pixels
  int m_titleFontStyle = 0;
  Gdiplus::ARGB m_textColor = 0xE1404040;
  Gdiplus::ARGB m_hoverTextColor = 0xFF800000;
  Gdiplus::ARGB m_pressedTextColor = 0xFF0070EB;
  Gdiplus::ARGB m_titleColor = 0xFF202020;
  Gdiplus::ARGB m_separatorColor = 0x00000000;  // stored; not painted
  Gdiplus::ARGB m_rowHoverColor = 0x00808080;
  int m_leftPos = 0;        // "left-pos": where cells start; 0 lets the row decide
  int m_rowHeight = 50;     // pixels; of level-0 rows in the custom tree
  int m_bkTransparent = 30; // percent
  int m_wrap = 0;
  int m_hoverNode = -1;     // position in m_nodes
  int m_pressedNode = -1;   // position in m_nodes
  int m_downRow = 0;        // "down-row"
  int m_firstVisibleRow = 0;  // shown-row number of the first drawn row
  int m_scrollOffset = 0;   // pixels of content above the view
  int m_visibleRowCount = 0;
  int m_gridTip = 1;
  int m_lastTipNode = 0;
  int m_lastTipColumn = -1;
  int m_lastTipOffset = 0;
  int m_nextNodeId = 1;
  // What the lookups keep beside the nodes: the position of each id (-1 once deleted),
  // and for every parent id (also one that names no node) its children's count and the id
  // of the last of them in display order.
  struct ChildrenOf {
    int count = 0;
    int lastId = 0;
  };
  std::vector<int> m_indexById;
  std::unordered_map<int, ChildrenOf> m_childrenOf;
  // Levels by id, valid while m_levelsCurrent; a deletion, or a node taking an id that
  // others already name as their parent, makes them stale.
  mutable std::vector<int> m_levelById;
  mutable bool m_levelsCurrent = true;
  // The height of the rows the last layout stacked, and whether every shown row is still
  // where it put it: an attribute, a picture or a check box set since makes the next
  // insertion lay out all rows.
  long long m_laidOutHeight = 0;
  bool m_layoutCurrent = false;
  ImageSlot m_separatorImage;  // width is the whole image's
  ImageSlot m_checkImage;      // six frames
  ImageSlot m_collapseImage;   // eight frames
  ImageSlot m_toggleImage;     // six frames

 public:
  CDuiTreeCtrlBase(HWND host, CDuiObject* parent);
  ~CDuiTreeCtrlBase() override;

  // Attributes
  const std::vector<TreeColumnSpec>& GetColumns() const { return m_columns; }
  const std::vector<TreeEntry>& GetNodes() const { return m_nodes; }
  int GetNodeCount() const { return static_cast<int>(m_nodes.size()); }
  int GetRowHeight() const { return m_rowHeight; }
  int GetHoverNode() const { return m_hoverNode; }
  int GetPressedNode() const { return m_pressedNode; }
  int GetFirstVisibleRow() const { return m_firstVisibleRow; }
  int GetScrollOffset() const { return m_scrollOffset; }
  int GetVisibleRowCount() const { return m_visibleRowCount; }
  int GetNextNodeIdValue() const { return m_nextNodeId; }
  Gdiplus::ARGB GetTextColor() const { return m_textColor; }
  Gdiplus::ARGB GetRowHoverColor() const { return m_rowHoverColor; }
  const CString& GetTitleFontFace() const { return m_titleFontFace; }
  int GetTitleFontSize() const { return m_titleFontSize; }
  int GetTitleFontStyle() const { return m_titleFontStyle; }
  const ImageSlot& GetCheckImageSlot() const { return m_checkImage; }
  const ImageSlot& GetToggleImageSlot() const { return m_toggleImage; }
  const ImageSlot& GetCollapseImageSlot() const { return m_collapseImage; }
  const ImageSlot& GetSeparatorImageSlot() const { return m_separatorImage; }
  CArea* GetColorArea() const { return m_area; }
  int GetLastTipNode() const { return m_lastTipNode; }
  int GetLastTipColumn() const { return m_lastTipColumn; }

  // Images of the control: from an attribute text, a file or a resource id.
  HRESULT ApplySeparatorImageAttribute(CString value, BOOL loading);
  BOOL SetSeparatorImageFile(CString name);
  BOOL SetSeparatorImageResource(UINT id, CString type);
  HRESULT ApplyCheckImageAttribute(CString value, BOOL loading);
  BOOL SetCheckImageFile(CString name);
  BOOL SetCheckImageResource(UINT id, CString type);
  HRESULT ApplyCollapseImageAttribute(CString value, BOOL loading);
  BOOL SetCollapseImageFile(CString name);
  BOOL SetCollapseImageResource(UINT id, CString type);
  HRESULT ApplyToggleImageAttribute(CString value, BOOL loading);
  BOOL SetToggleImageFile(CString name);
  BOOL SetToggleImageResource(UINT id, CString type);
  HRESULT ApplyTitleFontAttribute(CString value, BOOL loading);

  // Columns and nodes
  BOOL InsertColumn(CString title, int width, Gdiplus::ARGB color);
  // The new node's id; 0 when the insertion was refused (its parent id would close a
  // loop of parent ids).
  int InsertNode(int parentId, CString key, CString title, BOOL collapsed, int imageIndex, Gdiplus::ARGB color,
                 CString imageFile, int rightImageIndex, CString rightImageFile, int check);
  // The record takes the next id and the given parent id, and a copy goes in after the
  // parent's last descendant; the same result as InsertNode.
  int InsertNodeEntry(TreeEntry& entry, int parentId);
  BOOL SetSubItem(int nodeId, int column, CString title, CString content, BOOL useTitleFont, int imageIndex,
                  Gdiplus::ARGB color, CString imageFile);
  BOOL SetSubItemLink(int nodeId, int column, CString link, CString linkAction, int imageIndex, Gdiplus::ARGB color,
                      CString imageFile);
  BOOL SetSubItemToggle(int nodeId, int column, CString imageFile, int frameCount);
  void SetSubItemInfo(int nodeId, int column, const TreeCell& info);
  TreeCell* GetSubItem(int nodeId, int column);
  BOOL AddSubItemControl(int nodeId, int column, CControlBase* control);
  BOOL RemoveSubItemControl(CControlBase* control);
  BOOL RemoveSubItemControlByIdOrName(CString name, UINT id);
  BOOL DeleteNode(int nodeId);
  void DeleteAllNodes();
  TreeEntry* GetNode(int nodeId);
  int FindNodeIndex(int nodeId) const;
  int FindNodeByKey(CString key) const;
  int GetParentNode(int nodeId) const;
  int GetFirstChildNode(int parentId) const;
  int GetSiblingNode(int nodeId, int parentId) const;
  int GetPrevSiblingNode(int nodeId) const;
  int GetChildNodeCount(int parentId) const;
  BOOL HasChildNodes(int nodeId) const;
  int FindLastDescendantIndex(int nodeId) const;
  int GetNodeLevel(int nodeId) const;
  void SetNodeColor(int nodeId, Gdiplus::ARGB color);
  void SetNodeCheck(int nodeId, int check);
  int GetNodeCheck(int nodeId) const;
  void ToggleNode(int nodeId);
  void ExpandToNode(int nodeId);
  // Marks every descendant hidden and hides the controls of their cells.
  void HideDescendants(int nodeId);
  // The number of shown rows before the node at index (hidden nodes not counted); -1 for
  // a hidden node or an index outside the list.
  int GetShownRowNumber(int index) const;

  // Hit tests against a node's rectangles, for a point in host-window coordinates.
  BOOL HitTestRow(const TreeEntry& node, CPoint point) const;
  BOOL HitTestCheckBox(const TreeEntry& node, CPoint point) const;
  BOOL HitTestToggle(const TreeEntry& node, CPoint point) const;
  int HitTestSubItem(const TreeEntry& node, CPoint point) const;
  void ShowSubItemTip(int nodeId, int column, CString text);
  void HideSubItemTip();

  // Overridables
  // Recomputes hidden flags, rectangles, the shown-row count and the scroll bar.
  virtual void RecalcLayout();
  virtual BOOL EnsureNodeVisible(int nodeId) = 0;
  // The pixel offset the scroll bar's position stands for; also stores it, with the
  // first drawn row, as the next paint would.
  virtual int UpdateScrollOffset() = 0;
  // The height of all shown rows.
  virtual long long GetContentHeight() const = 0;

  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  BOOL LoadFromXmlNode(XmlNodeHandle element, BOOL loadChildren) override;
  void ApplyBounds(CRect rc) override;
  BOOL HandleMouseMove(UINT flags, CPoint point) override;
  BOOL HandleLeftDoubleClick(UINT flags, CPoint point) override;
  BOOL HandleScroll(BOOL vertical, UINT direction, CPoint point) override;
  LRESULT DispatchControlEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) override;
  void OnChildRemoving(CControlBase* child) override;

 protected:
  // Hooks of the custom tree.
  // Its own attribute names, asked after the shared ones; E_FAIL for a name it lacks.
  virtual HRESULT ApplyVariantAttribute(const CString& name, const CString& value, BOOL loading);
  // Its own node fields, read before the node is inserted.
  virtual void ReadVariantNodeFields(XmlNodeHandle element, TreeEntry& entry);
  // Whether a control loaded from an "item" is hidden until a paint places it.
  virtual BOOL HidesCellControlsOnLoad() const { return TRUE; }
  // Called on every mouse move that reaches the hover comparison.
  virtual void OnHoverCompared(CPoint point) { (void)point; }
  // Lays out the row of a shown node whose top is y: its rectangle, check box and cells;
  // answers the row's height.
  virtual int LayoutRow(TreeEntry& node, long long y) = 0;

  // The "node" elements below element, depth first in document order, inserted under
  // parentId and laid out once at the end; the walk keeps its own stack, not the thread's.
  void LoadNodesFromXml(int parentId, XmlNodeHandle element);
  // Row height below 1 counts as 1: every division and every row's extent uses this.
  int RowHeight() const { return m_rowHeight < 1 ? 1 : m_rowHeight; }
  // The toggle indent of a node: level x toggle width, plus one toggle width for a node
  // with children; 0 without a toggle image.
  int ToggleIndent(int nodeId) const;
  // The vertical offset of an element of height h in a row of height rowHeight.
  int ImageTop(int rowHeight, int h) const;
  // Repaints the tree when it is visible and has a parent.
  void Repaint();
  // Places the scroll bar and the colour area for the bounds.
  void PlaceOwnChildren(const CRect& rc);
  // The shown part of the layout both trees share: hidden flags from collapsed nodes.
  void ComputeHiddenFlags();
  // Shows the bar when the content overflows the view and gives it the content's range.
  void UpdateScrollBar(long long contentHeight);
  // Moves a content rectangle into host-window coordinates.
  CRect ToHost(const CRect& rc) const;
  CRect CellToHost(const CRect& rc) const;
  // Hides the controls of the node's cells, each with a repaint request.
  void HideCellControls(TreeEntry& node);
  // The position that makes the paint's mapping give exactly offset pixels.
  static int PositionForOffset(long long offset, long long contentHeight, int viewHeight, int range);
  // The paint's mapping: the offset a bar position stands for.
  static long long OffsetForPosition(long long contentHeight, int viewHeight, int position, int range);

  // Painting helpers
  struct PaintTools {
    explicit PaintTools(HDC dc, const CDuiTreeCtrlBase& tree);
    Gdiplus::Graphics graphics;
    Gdiplus::FontFamily titleFamily;
    Gdiplus::Font titleFont;
    Gdiplus::FontFamily family;
    Gdiplus::Font font;
    Gdiplus::StringFormat format;
    Gdiplus::SolidBrush titleBrush;
  };
  // Fills the cache white and blends the background under the control over dest.
  void PaintBackground(CDC* cache, CDC* target, int cacheTop, int width, int height);
  // Paints a row's own picture at x and its right-hand picture against cx, each from its
  // file or the strip, centred in the row [top, top + rowHeight); answers the x after it.
  int DrawNodePictures(Gdiplus::Graphics& g, const TreeEntry& node, int x, int top, int rowHeight, int cx) const;
  static void DrawFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* image, int x, int y, int srcX, int width,
                        int height);
  // The cell's texts: colour, truncation flags, link or title, content.
  void PaintCellTexts(PaintTools& tools, int index, int cellIndex, Gdiplus::RectF box, int rowHeight);
  // Places a cell's controls inside rc (host coordinates); onlySubShown leaves controls
  // without "sub-show" alone; shown ones are made visible when they lie inside the tree.
  void PlaceCellControls(TreeCell& cell, const CRect& rc, BOOL onlySubShown);
  // Hides the controls of the shown rows outside [firstDrawn, lastDrawn] (shown-row numbers).
  void HideControlsOutside(int firstDrawn, int lastDrawn);
  // Copies from the cache to the control's place.
  void PresentCache(CDC* target, int fromY, int width);

 private:
  // Appends a column without laying out any; LayoutColumnHeaders places them all.
  void AppendColumn(CString title, int width, Gdiplus::ARGB color);
  void LayoutColumnHeaders();
  static const kit::AttributeRow<CDuiTreeCtrlBase> kAttributes[];
  HRESULT ApplySeparatorImage(const CString& value, BOOL loading);
  HRESULT ApplyCheckImage(const CString& value, BOOL loading);
  HRESULT ApplyCollapseImage(const CString& value, BOOL loading);
  HRESULT ApplyToggleImage(const CString& value, BOOL loading);
  HRESULT ApplyTitleFont(const CString& value, BOOL loading);
  // A cell of the node for the column, created with the cells before it; NULL when the
  // node or the column does not exist.
  TreeCell* EnsureCell(int nodeId, int column, TreeEntry** nodeOut);
  void SetCellRect(TreeCell& cell, const TreeEntry& node, int column) const;
  void ApplyCellPicture(TreeCell& cell, int imageIndex, const CString& imageFile);
  // The image-text rule of node and item images: a file (kept with its size) or a frame.
  void ResolveImageText(const CString& text, SharedImage& image, int& width, int& height, int& index,
                        CString& file) const;
  SharedImage LoadImageFile(const CString& name) const;
  // While nodes are read from markup: the pictures already resolved, so that nodes naming
  // the same file share one picture.
  kit::PictureShare* m_loadPictures = nullptr;
  // The tip choice after the node's hover cell was set.
  void ChooseTip(int index);
  // Whether inserting a node with id newId under parentId would close a loop: only when
  // some node already names newId as its parent, and then a walk as long as the depth.
  BOOL WouldCloseLoop(int parentId, int newId) const;
  // Gives the record the next id and inserts it at position (-1: where the order rule puts
  // it) without laying the nodes out; the id, 0 when refused.
  int InsertNodeRecord(TreeEntry& entry, int parentId, int position);
  // After the node at index was inserted: its hidden flag, its parent's row, and the rows
  // from it on; all rows when the layout is not current or the node came with children.
  void LayoutInsertedNode(int index);
  void FinishLayout(int shownRows, long long height);
  // The node's cells and their controls from the "item" elements of its element.
  void LoadNodeItems(int id, XmlNodeHandle nodeElement);
  // Position of every node from index from on, after an insertion or a deletion there.
  void ReindexFrom(size_t from);
  // For every node, in display order, whether `direct` holds of it or of one of its
  // ancestors (up to a parent id that names no node); each node is decided once.
  template <typename Direct>
  std::vector<char> MarkWithAncestors(Direct direct) const;
  void EnsureLevels() const;
};

// Shared by the tests and the painting: how many row slots cover a view of viewHeight
// pixels starting rowOffset pixels into the first of equal rows of rowHeight pixels.
int TreeRowsToCover(int viewHeight, int rowHeight, int rowOffset);
