/*
 * Paints and scrolls the tree's shown rows and handles its presses and releases, on top of the
 * model, attributes and shared input of CDuiTreeCtrlBase. RecalcLayout in the base calls LayoutRow
 * for each shown node in display order, which gives each node a row rectangle at the running top.
 * UpdateScrollOffset turns the bar position into a pixel offset and a first visible row.
 * DrawContent, the base's hit tests and EnsureNodeVisible all read those two values. DrawContent
 * repaints rows into an image cache only when that cache cannot be reused, then copies it to the
 * target. Presses report EVENT_PRESS, and releases flip check boxes or collapse nodes before the
 * check state is handed down to direct children.
 */
#include "kit/lists/DuiTreeCtrl.h"

#include <algorithm>
#include <climits>

#include "kit/ControlEvent.h"
#include "kit/DuiScrollVertical.h"

BOOL CDuiTreeCtrl::MatchesTag(LPCTSTR tag) const {
  // A query for "div" matches as well, in line with GetBaseTag.
  return (tag != nullptr && (wcscmp(tag, GetFactoryTag()) == 0 || wcscmp(tag, L"div") == 0)) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Layout and scrolling

long long CDuiTreeCtrl::GetContentHeight() const { return static_cast<long long>(m_visibleRowCount) * RowHeight(); }

// Returns the row height, which RecalcLayout adds to its running top. The top is clamped so that y
// + h stays within int: a top of 3,000,000,000 with h 30 gives y = INT_MAX - 30.
int CDuiTreeCtrl::LayoutRow(TreeEntry& node, long long top) {
  const int h = RowHeight();
  const int cx = m_bounds.Width() - m_scrollWidth;
  const int y = static_cast<int>(std::min<long long>(top, INT_MAX - h));
  node.rowRect = CRect(0, y, cx, y + h);
  // The check box starts after the level indent and after the toggle of a node with children. That
  // indent is 0 when no toggle image is loaded.
  const int indent = ToggleIndent(node.id);
  // A check of -1 means no check box. The empty rectangle it gets instead is never hit.
  if (node.check != -1 && m_checkImage.image != nullptr) {
    const int checkTop = y + ImageTop(h, m_checkImage.height);
    node.checkRect = CRect(indent, checkTop, indent + m_checkImage.width, checkTop + m_checkImage.height);
  } else {
    node.checkRect = CRect();
  }
  // Cells keep the left and right edges of their column and only follow the row vertically.
  for (TreeCell& cell : node.cells) {
    cell.rect.top = node.rowRect.top;
    cell.rect.bottom = node.rowRect.bottom;
  }
  // The first cell of a parent starts after its toggle. At level 2 with a 16 px toggle it starts
  // at x = 48.
  if (m_toggleImage.image != nullptr && !node.cells.empty() && HasChildNodes(node.id)) {
    node.cells[0].rect.left = (GetNodeLevel(node.id) + 1) * m_toggleImage.width;
  }
  return h;
}

int CDuiTreeCtrl::UpdateScrollOffset() {
  long long offset = 0;
  if (m_vScroll != nullptr) {
    // The offset is (content - view) * position / range. It goes negative when the content is
    // shorter than the view while the bar still has a position. For example, content 300, view
    // 500, position 10 and range 300 give -6, and the bar is then put back to 0.
    offset = OffsetForPosition(GetContentHeight(), m_bounds.Height(), m_vScroll->GetPosition(), m_vScroll->GetRange());
    if (offset < 0) {
      offset = 0;
      m_vScroll->SetPosition(0);
    }
  }
  m_scrollOffset = static_cast<int>(std::min<long long>(offset, INT_MAX));
  // With an offset of 95 and rows of 30, row 3 is the first visible row and sits 5 px above the
  // top edge.
  m_firstVisibleRow = m_scrollOffset / RowHeight();
  return m_scrollOffset;
}

BOOL CDuiTreeCtrl::EnsureNodeVisible(int nodeId) {
  // Expanding first gives the node a shown row number. ExpandToNode also lays the rows out again.
  ExpandToNode(nodeId);
  const int index = FindNodeIndex(nodeId);
  if (index < 0) return FALSE;
  const long long h = RowHeight();
  const long long top = GetShownRowNumber(index) * h;
  const long long bottom = top + h;
  const long long view = m_bounds.Height();
  const long long offset = UpdateScrollOffset();
  // A row already wholly in view leaves the scroll position as it is.
  if (top >= offset && bottom <= offset + view) return TRUE;
  const long long content = GetContentHeight();
  // A row above the view is aligned to the top edge; a row below it is aligned to the bottom edge.
  // With h 30, view 100 and top 300, the target is 330 - 100 = 230. A row taller than the view is
  // aligned by its top.
  long long target = top < offset ? top : std::min(top, bottom - view);
  target = std::clamp<long long>(target, 0, std::max<long long>(content - view, 0));
  if (m_vScroll != nullptr) {
    // The pixel target goes back to a bar position, rounded up so that UpdateScrollOffset gives
    // back the target.
    m_vScroll->SetPosition(PositionForOffset(target, content, m_bounds.Height(), m_vScroll->GetRange()));
  }
  // The offset and first row are read again from the new position before the repaint.
  UpdateScrollOffset();
  Repaint();
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Painting

void CDuiTreeCtrl::DrawContent(CDC* pDC, CRect) {
  // Each paint starts from the bar's current position.
  UpdateScrollOffset();
  const int h = RowHeight();
  const int cx = m_bounds.Width() - m_scrollWidth;
  const int view = m_bounds.Height();
  // rowOffset is how far the first visible row is scrolled above the top edge; the cache starts at
  // that row. An offset of 95 with rows of 30 and first row 3 gives 5.
  const int rowOffset = std::max(0, m_scrollOffset - m_firstVisibleRow * h);
  if (cx <= 0 || view <= 0 || pDC == nullptr) return;
  const int rows = TreeRowsToCover(view, h, rowOffset);
  const int cacheHeight = static_cast<int>(std::min<long long>(static_cast<long long>(rows) * h, INT_MAX));
  // The rows are painted again only when the cache is not current or missing, or too short to
  // reach rowOffset + view. Otherwise the cached image is copied as it is.
  if (!m_imageCurrent || GetImageCacheDC() == nullptr || GetImageCacheSize().cy < rowOffset + view) {
    PrepareImageCache(cx, cacheHeight, pDC);
    CDC* cache = GetImageCacheDC();
    if (cache == nullptr) return;
    PaintBackground(cache, pDC, rowOffset, cx, view);
    {
      // The tools, and their Graphics on the cache DC, go out of scope at the end of this block,
      // before PresentCache copies the cache.
      PaintTools tools(cache->GetSafeHdc(), *this);
      int shown = 0;
      int drawn = 0;
      // Hidden nodes take no row. Shown nodes above the first visible row are counted and skipped,
      // and each drawn row is placed at drawn * h in the cache.
      for (int i = 0; i < GetNodeCount() && drawn < rows; ++i) {
        if (m_nodes[i].hidden) continue;
        if (shown++ < m_firstVisibleRow) continue;
        PaintRow(tools, i, drawn * h, rowOffset);
        ++drawn;
      }
      // Cell controls of shown rows that were not drawn this time are hidden.
      HideControlsOutside(m_firstVisibleRow, m_firstVisibleRow + drawn - 1);
    }
  }
  // The copy starts rowOffset pixels into the cache, so the partly scrolled first row lines up
  // with the top edge.
  PresentCache(pDC, rowOffset, cx);
}

void CDuiTreeCtrl::PaintRow(PaintTools& tools, int index, int t, int rowOffset) {
  Gdiplus::Graphics& g = tools.graphics;
  const int h = RowHeight();
  const int cx = m_bounds.Width() - m_scrollWidth;
  const BOOL hot = index == m_hoverNode;
  const int level = GetNodeLevel(m_nodes[index].id);
  const BOOL hasChildren = HasChildNodes(m_nodes[index].id);
  TreeEntry& node = m_nodes[index];
  int x = 0;

  // Every node is indented by its level in toggle widths. Only a node with children draws a toggle
  // and moves x past it. Frames 0 and 1 are collapsed (plain and hot); frames 3 and 4 are
  // expanded.
  if (m_toggleImage.image != nullptr) {
    x = level * m_toggleImage.width;
    if (hasChildren) {
      const int frame = (node.collapsed ? 0 : 3) + (hot ? 1 : 0);
      DrawFrame(g, m_toggleImage.image.get(), x, t + (h - m_toggleImage.height) / 2, frame * m_toggleImage.width,
                m_toggleImage.width, m_toggleImage.height);
      x += m_toggleImage.width;
    }
  }
  // The hover band starts after the toggle and is drawn only when crrowhover is non-zero.
  if (hot && m_rowHoverColor != 0 && cx > x) {
    Gdiplus::SolidBrush band{Gdiplus::Color(m_rowHoverColor)};
    g.FillRectangle(&band, x, t, cx - x, h);
  }
  if (node.check != -1 && m_checkImage.image != nullptr) {
    // Check box frames: 0 unchecked, 1 unchecked hot, 2 checked, 4 checked hot. The box is
    // followed by a 3 px gap.
    const int frame = hot ? (node.check == 1 ? 4 : 1) : (node.check == 1 ? 2 : 0);
    DrawFrame(g, m_checkImage.image.get(), x, t + ImageTop(h, m_checkImage.height), frame * m_checkImage.width,
              m_checkImage.width, m_checkImage.height);
    x += m_checkImage.width + 3;
  }
  x = DrawNodePictures(g, node, x, t, h, cx);

  // A non-zero left-pos fixes where the cells start, in place of the x reached after the toggle,
  // check box and picture.
  int c = m_leftPos != 0 ? m_leftPos : x;
  for (size_t k = 0; k < node.cells.size(); ++k) {
    TreeCell& cell = node.cells[k];
    const BOOL twoLines = !cell.content.IsEmpty() && cell.link.IsEmpty();
    // Title and content share the row when the cell has content but no link. A 40 px row gives
    // each line an 18 px box.
    const int boxHeight = twoLines ? h / 2 - 2 : h - 2;
    // The first cell's text starts c pixels into the row, so its box loses those pixels from the
    // cell width.
    int boxWidth = cell.rect.Width() - (k == 0 ? c : 0);
    int boxX = c;
    if (boxX + boxWidth > cx) boxWidth -= m_scrollWidth;
    int advance = 0;
    // A cell's own single-frame picture wins over a frame of the control's strip. Toggle cells
    // with a frame strip skip this branch and draw in the toggle branch below.
    if (cell.image != nullptr && cell.frameCount <= 1) {
      g.DrawImage(cell.image.get(), c, t + ImageTop(h, cell.imageHeight), cell.imageWidth, cell.imageHeight);
      advance = cell.imageWidth + 3;
    } else if (cell.imageIndex != -1 && m_image.image != nullptr) {
      DrawFrame(g, m_image.image.get(), c, t + ImageTop(h, m_image.height), cell.imageIndex * m_image.width,
                m_image.width, m_image.height);
      advance = m_image.width + 3;
    }
    boxX += advance;
    boxWidth -= advance;
    if (cell.isToggle) {
      const int hotStep = hot ? 1 : 0;
      if (cell.image != nullptr) {
        // The frames of a cell's own strip split into halves, collapsed first, with one more frame
        // when hot. With 6 frames this gives collapsed 0/1 and expanded 3/4.
        const int frame = node.collapsed ? hotStep : cell.frameCount / 2 + hotStep;
        DrawFrame(g, cell.image.get(), c + advance, t + (h - cell.imageHeight) / 2, frame * cell.imageWidth,
                  cell.imageWidth, cell.imageHeight);
      } else if (m_collapseImage.image != nullptr) {
        // The control's collapse strip has 8 frames: collapsed 0/1 and expanded 4/5.
        const int frame = node.collapsed ? hotStep : 4 + hotStep;
        DrawFrame(g, m_collapseImage.image.get(), c + advance, t + (h - m_collapseImage.height) / 2,
                  frame * m_collapseImage.width, m_collapseImage.width, m_collapseImage.height);
      }
    }
    // PaintCellTexts also sets the truncation flags that the tips read.
    PaintCellTexts(tools, index, static_cast<int>(k),
                   Gdiplus::RectF(static_cast<Gdiplus::REAL>(boxX), static_cast<Gdiplus::REAL>(t + 1),
                                  static_cast<Gdiplus::REAL>(boxWidth), static_cast<Gdiplus::REAL>(boxHeight)),
                   h);
    int right = boxX + boxWidth;
    if (right > cx) right -= m_scrollWidth;
    // Controls are placed within the cell's span. The placement is moved into host coordinates by
    // the list position minus rowOffset, because t is a position in the cache.
    CRect place(c, t + 1, right, t + h - 1);
    place.OffsetRect(m_bounds.left, m_bounds.top - rowOffset);
    PlaceCellControls(cell, place, FALSE);
    // After the first cell, the next one starts at cell 0's right edge; later cells advance by
    // their own widths.
    c = k == 0 ? cell.rect.right : c + cell.rect.Width();
  }
  if (m_separatorImage.image != nullptr) {
    // The separator is drawn at the row's bottom edge, 2 px short of the row width.
    g.DrawImage(m_separatorImage.image.get(), 0, t + h, cx - 2, m_separatorImage.height);
  }
}

// ---------------------------------------------------------------------------------------
// Mouse

BOOL CDuiTreeCtrl::HandleLeftButtonDown(UINT, CPoint point) {
  if (m_nodes.empty()) return FALSE;
  FocusHostWindow();
  const int count = GetNodeCount();
  // A press on a check box or toggle is not handled here; the release deals with it.
  if (m_hoverNode >= 0 && m_hoverNode < count) {
    TreeEntry& node = m_nodes[m_hoverNode];
    if (!HitTestRow(node, point) || HitTestCheckBox(node, point) || HitTestToggle(node, point)) return FALSE;
    node.hoverCell = HitTestSubItem(node, point);
    // A second press on the row that is already pressed changes nothing.
    if (m_hoverNode == m_pressedNode) return FALSE;
    // The id and cell are copied before the report, because a handler may change the nodes.
    const int id = node.id;
    const int cell = node.hoverCell;
    // With down-row, hover is cleared, so the row shows the pressed text colour; PaintCellTexts
    // lets the hover colour win over the pressed one.
    if (m_downRow != 0) {
      m_pressedNode = m_hoverNode;
      m_hoverNode = -1;
    }
    // When the report removed the tree, nothing more is touched.
    if (!StillInTreeAfterReport(EVENT_PRESS, static_cast<WPARAM>(id), cell)) return TRUE;
    Repaint();
    return TRUE;
  }
  // Under down-row, a press on the pressed row (which is no longer the hover row) is reported
  // again, with the cell under the pointer.
  if (m_pressedNode >= 0 && m_pressedNode < count) {
    TreeEntry& node = m_nodes[m_pressedNode];
    if (HitTestRow(node, point) && !HitTestCheckBox(node, point)) {
      node.hoverCell = HitTestSubItem(node, point);
      ReportToParent(EVENT_PRESS, static_cast<WPARAM>(node.id), node.hoverCell);
      return TRUE;
    }
  }
  return FALSE;
}

// With "down-row" the pressed row is never the hover row while the pointer is on it, so a
// release there falls back to the pressed row: its check box and toggle stay usable.
BOOL CDuiTreeCtrl::HandleLeftButtonUp(UINT, CPoint point) {
  if (m_nodes.empty()) return FALSE;
  const int count = GetNodeCount();
  int index = m_hoverNode;
  if (index < 0 || index >= count || !HitTestRow(m_nodes[index], point)) {
    if (m_pressedNode < 0 || m_pressedNode >= count || !HitTestRow(m_nodes[m_pressedNode], point)) return FALSE;
    index = m_pressedNode;
  }
  TreeEntry& node = m_nodes[index];
  const int nodeId = node.id;
  if (HitTestCheckBox(node, point)) {
    // Any value other than 1 becomes 1: 0 gives 1, 1 gives 0 and 2 gives 1.
    node.check = node.check == 1 ? 0 : 1;
    if (!StillInTreeAfterReport(EVENT_CHECK_CHANGED, static_cast<WPARAM>(nodeId), node.check)) return TRUE;
    Repaint();
  } else if (HitTestToggle(node, point)) {
    node.collapsed = !node.collapsed;
    // A full layout hides or shows the descendants of the flipped node.
    RecalcLayout();
  }
  // Children are visited after any release on a row, not only one on its check box.
  VisitChildren(nodeId);
  return TRUE;
}

BOOL CDuiTreeCtrl::VisitChildren(int nodeId) {
  const int index = FindNodeIndex(nodeId);
  if (index < 0) return TRUE;
  std::vector<int> children;
  // The run stops at the first node with another parent, so a child's own child ends the run.
  for (int i = index + 1; i < GetNodeCount() && m_nodes[i].parentId == nodeId; ++i) children.push_back(m_nodes[i].id);
  // By id: a handler may delete nodes from inside any report.
  for (int childId : children) {
    // The parent is looked up again for each child, because the previous report may have deleted
    // it.
    const TreeEntry* parent = GetNode(nodeId);
    if (parent == nullptr) break;
    // Children of a top-level node keep their own check state; they are reported all the same.
    const BOOL handDown = parent->parentId != 0;
    const int check = parent->check;
    TreeEntry* child = GetNode(childId);
    if (child == nullptr) continue;
    if (handDown) child->check = check;
    if (!StillInTreeAfterReport(EVENT_CHECK_CHANGED, static_cast<WPARAM>(childId), child->check)) return FALSE;
    Repaint();
  }
  return TRUE;
}
