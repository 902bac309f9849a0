/*
 * Shows a custom tree over the CDuiTreeCtrlBase model, with a row height that depends on each
 * node's level and per-node x positions read from XML. Extra attributes go through the kAttributes
 * table, and node fields come in through ReadVariantNodeFields. UpdateScrollOffset turns the bar
 * position into a pixel offset, or the reverse when an offset is pending, and then finds the first
 * shown row and the page of rows. DrawContent paints that page into an image cache from the top
 * and copies it out at m_rowOffset. A left-button release toggles a check box or a collapse state,
 * then hands the node's check state down to its subtree, reporting each change.
 */
#include "kit/lists/DuiTreeCtrlVorsel.h"

#include <algorithm>
#include <climits>
#include <cwctype>

#include "kit/ControlEvent.h"
#include "kit/DuiScrollVertical.h"
#include "kit/XmlAccess.h"

namespace {

// Saturates a 64-bit sum to the int range, so a total of 3,000,000,000 becomes INT_MAX instead of
// wrapping to a negative value.
int ClampToInt(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// A node position: absent or empty gives the default; otherwise an optional sign and the
// leading digits (none read as 0).
int ReadPosition(const XmlNodeHandle& element, LPCWSTR name, int fallback) {
  LPCWSTR text = element.GetAttribute(name).GetValue();
  if (text == nullptr || *text == L'\0') return fallback;
  bool negative = false;
  // Only one sign character is consumed, so "+5" reads 5 and "-" alone reads 0.
  if (*text == L'-' || *text == L'+') negative = *text++ == L'-';
  long long value = 0;
  for (; *text >= L'0' && *text <= L'9'; ++text) {
    // The value is capped at INT_MAX at every digit, so a long digit run cannot overflow; a
    // negative capped value comes out as -INT_MAX, never INT_MIN.
    value = std::min<long long>(value * 10 + (*text - L'0'), INT_MAX);
  }
  // Reading stops at the first non-digit, so "12px" gives 12 and "px" gives 0.
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

// Answers both its own factory tag and "div", the base tag; a null tag answers FALSE.
BOOL CDuiTreeCtrlVorsel::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && (wcscmp(tag, GetFactoryTag()) == 0 || wcscmp(tag, L"div") == 0)) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Attributes and node fields

const kit::AttributeRow<CDuiTreeCtrlVorsel> CDuiTreeCtrlVorsel::kAttributes[] = {
    {L"img-check-small", &CDuiTreeCtrlVorsel::ApplySmallCheckImage},
    {L"level1-row-height", kit::IntField<&CDuiTreeCtrlVorsel::m_level1RowHeight, kit::kAnswerOne>{}},
    {L"level2-row-height", kit::IntField<&CDuiTreeCtrlVorsel::m_level2RowHeight, kit::kAnswerOne>{}},
    {L"tab-num", kit::IntField<&CDuiTreeCtrlVorsel::m_tabNumber, kit::kAnswerOne>{}},
    {L"tree-status", kit::IntField<&CDuiTreeCtrlVorsel::m_treeStatus, kit::kAnswerOne>{}},
    {L"suojin", kit::IntField<&CDuiTreeCtrlVorsel::m_indentLevelOne, kit::kAnswerOne>{}},
};

HRESULT CDuiTreeCtrlVorsel::ApplyVariantAttribute(const CString& name, const CString& value, BOOL loading) {
  return kit::ApplyAttributeRow(*this, kAttributes, name, value, loading);
}

HRESULT CDuiTreeCtrlVorsel::ApplySmallCheckImage(const CString& value, BOOL loading) {
  return ApplySmallCheckImageAttribute(value, loading);
}

// Loads a six-frame image; E_FAIL when it cannot load, otherwise 1 during XML loading and 0
// afterwards.
HRESULT CDuiTreeCtrlVorsel::ApplySmallCheckImageAttribute(CString value, BOOL loading) {
  if (!kit::LoadAttributeImage(m_smallCheckImage, value, m_imageEcm, 6)) return E_FAIL;
  return loading ? 1 : 0;
}

BOOL CDuiTreeCtrlVorsel::SetSmallCheckImageFile(CString name) {
  // The layout is marked stale before the load, whether or not the load then succeeds.
  m_layoutCurrent = false;
  return m_smallCheckImage.LoadFile(name, m_imageEcm, 6);
}

BOOL CDuiTreeCtrlVorsel::SetSmallCheckImageResource(UINT id, CString type) {
  m_layoutCurrent = false;
  return m_smallCheckImage.LoadResource(id, type, m_imageEcm, 6);
}

void CDuiTreeCtrlVorsel::ReadVariantNodeFields(XmlNodeHandle element, TreeEntry& entry) {
  TreeNodeLayout& layout = entry.layout;
  // Reset first, so that positions missing from this element do not keep values from an earlier
  // read of the same entry.
  layout = TreeNodeLayout();
  layout.imageLeftShow = ReadPosition(element, L"image-left-show", 0);
  // A position of -1 means "not placed": PaintRow skips the toggle when toggleX is -1, and a hover
  // band whose width is not positive is never filled.
  layout.leftImageX = ReadPosition(element, L"leftimage-pos-x", -1);
  layout.toggleX = ReadPosition(element, L"toggle-pos-x", -1);
  layout.checkBoxX = ReadPosition(element, L"checkbox-pos-x", -1);
  layout.textX = ReadPosition(element, L"word-pos-x", -1);
  layout.collapseX = ReadPosition(element, L"collapse-pos-x", -1);
  layout.hoverBandX = ReadPosition(element, L"hovercolor-pos-x", -1);
  layout.hoverBandWidth = ReadPosition(element, L"hovercolor-width", -1);
}

// ---------------------------------------------------------------------------------------
// Row heights

int CDuiTreeCtrlVorsel::RowHeightOfLevel(int level) const {
  // Level 0 and any negative level use the base row height, level 1 its own, and every deeper
  // level shares m_level2RowHeight; with 24/30/20, a level-3 node is 20 high.
  if (level <= 0) return m_rowHeight;
  return level == 1 ? m_level1RowHeight : m_level2RowHeight;
}

std::vector<int> CDuiTreeCtrlVorsel::ShownRowHeights() const {
  std::vector<int> heights;
  for (const TreeEntry& node : m_nodes) {
    // Hidden nodes are skipped, so the vector is indexed by shown-row number, not by list
    // position.
    if (!node.hidden) heights.push_back(RowHeightOfLevel(GetNodeLevel(node.id)));
  }
  return heights;
}

// For nodes A (shown), B (hidden) and C (shown), first 0 and last 1 sum A and B by list position,
// but A and C by shown row. A negative first starts at 0, and a last past the end stops at the
// end.
int CDuiTreeCtrlVorsel::GetRowsHeight(int first, int last, bool byListPosition) const {
  long long sum = 0;
  if (byListPosition) {
    for (int i = std::max(first, 0); i <= last && i < GetNodeCount(); ++i) {
      sum += RowHeightOfLevel(GetNodeLevel(m_nodes[i].id));
    }
    return ClampToInt(sum);
  }
  const std::vector<int> heights = ShownRowHeights();
  for (int row = std::max(first, 0); row <= last && row < static_cast<int>(heights.size()); ++row) sum += heights[row];
  return ClampToInt(sum);
}

int CDuiTreeCtrlVorsel::GetRowsHeightThrough(int lastPosition) const {
  long long sum = 0;
  // lastPosition is a list position, but hidden nodes up to it add nothing.
  for (int i = 0; i <= lastPosition && i < GetNodeCount(); ++i) {
    if (!m_nodes[i].hidden) sum += RowHeightOfLevel(GetNodeLevel(m_nodes[i].id));
  }
  return ClampToInt(sum);
}

long long CDuiTreeCtrlVorsel::GetContentHeight() const {
  long long sum = 0;
  // Left in 64 bits, unlike the clamped int results of the row-height sums.
  for (int h : ShownRowHeights()) sum += h;
  return sum;
}

// ---------------------------------------------------------------------------------------
// Lookups of the custom tree

int CDuiTreeCtrlVorsel::GetNextSiblingNode(int nodeId) const {
  const int index = FindNodeIndex(nodeId);
  if (index < 0) return 0;
  // Only nodes after it are searched, so the last child of a parent gives 0, even when an earlier
  // sibling exists.
  for (int i = index + 1; i < GetNodeCount(); ++i) {
    if (m_nodes[i].parentId == m_nodes[index].parentId) return m_nodes[i].id;
  }
  return 0;
}

int CDuiTreeCtrlVorsel::GetNodeIdAt(int position) const {
  if (position < 0 || position >= GetNodeCount()) return 1;
  return m_nodes[position].id;
}

int CDuiTreeCtrlVorsel::GetHoverRowTop() const {
  if (m_hoverNode == 0) return 0;
  // m_hoverNode is used as a list position. With rows of 30, a hovered node at position 3 and an
  // offset of 40, the sum of positions 0..2 is 90, giving 90 - 40 = 50.
  return GetRowsHeightThrough(m_hoverNode - 1) - m_scrollOffset;
}

// An empty rect when there is no vertical bar.
CRect CDuiTreeCtrlVorsel::GetScrollBarRect() const { return m_vScroll != nullptr ? m_vScroll->GetBounds() : CRect(); }

// ---------------------------------------------------------------------------------------
// Layout and scrolling

int CDuiTreeCtrlVorsel::LayoutRow(TreeEntry& node, long long y) {
  // Rows span the control's width less the scroll bar's.
  const int cx = m_bounds.Width() - m_scrollWidth;
  const int level = GetNodeLevel(node.id);
  const int rowHeight = RowHeightOfLevel(level);
  const int top = ClampToInt(y);
  node.rowRect = CRect(0, top, cx, ClampToInt(y + rowHeight));
  node.checkRect = CRect();
  // A check rect exists only for a node with a check state other than -1 and a loaded main check
  // image. Any other node keeps the empty rect set just above.
  if (node.check != -1 && m_checkImage.image != nullptr) {
    // Top-level rows place the large image at the node's own checkBoxX. Deeper rows place the
    // small image at ToggleIndent + 15 * level - 5, which is 45 for level 2 and an indent of 20.
    if (level == 0) {
      const int checkTop = top + ImageTop(rowHeight, m_checkImage.height);
      const int left = node.layout.checkBoxX;
      node.checkRect = CRect(left, checkTop, left + m_checkImage.width, checkTop + m_checkImage.height);
    } else if (m_smallCheckImage.image != nullptr) {
      const int checkTop = top + ImageTop(rowHeight, m_smallCheckImage.height);
      const int left = ToggleIndent(node.id) + 15 * level - 5;
      node.checkRect =
          CRect(left, checkTop, left + m_smallCheckImage.width, checkTop + m_smallCheckImage.height);
    }
  }
  // Cells take the row's vertical extent only; their horizontal edges stay as they were.
  for (TreeCell& cell : node.cells) {
    cell.rect.top = node.rowRect.top;
    cell.rect.bottom = node.rowRect.bottom;
  }
  if (m_toggleImage.image != nullptr && !node.cells.empty() && HasChildNodes(node.id)) {
    // A parent's first cell starts past its toggle: with a 16-pixel toggle, a level-1 parent's
    // first cell starts at 32.
    node.cells[0].rect.left = (level + 1) * m_toggleImage.width;
  }
  // The height is returned so the caller can advance y to the next row's top.
  return rowHeight;
}

// The offset in 64 bits: offset x range passes 32 bits from about 46,000 pixels of
// content. The rows drawn cover the whole view below the row offset.
int CDuiTreeCtrlVorsel::UpdateScrollOffset() {
  const std::vector<int> heights = ShownRowHeights();
  long long content = 0;
  for (int h : heights) content += h;
  const int view = m_bounds.Height();
  const int range = m_vScroll != nullptr ? m_vScroll->GetRange() : 0;
  // When an offset was set directly, the bar is moved to match it and the flag is cleared;
  // otherwise the offset is read from the bar, so both sides agree after this call.
  if (m_pendingScrollOffset) {
    if (m_vScroll != nullptr) m_vScroll->SetPosition(PositionForOffset(m_scrollOffset, content, view, range));
    m_pendingScrollOffset = FALSE;
  } else {
    const int position = m_vScroll != nullptr ? m_vScroll->GetPosition() : 0;
    m_scrollOffset = ClampToInt(OffsetForPosition(content, view, position, range));
  }
  // A negative offset is pulled back to 0, and the bar with it.
  if (m_scrollOffset < 0) {
    m_scrollOffset = 0;
    if (m_vScroll != nullptr) m_vScroll->SetPosition(0);
  }

  // The first row whose bottom reaches the offset; the node count when none does.
  const int shown = static_cast<int>(heights.size());
  long long through = 0;
  m_firstVisibleRow = GetNodeCount();
  // The loop runs over every node, but only the first `shown` entries add height, so through stops
  // growing once the shown rows run out.
  for (int i = 0; i < GetNodeCount(); ++i) {
    if (i < shown) through += heights[i];
    // With rows of 30 and an offset of 45, row 0 reaches 30 < 45 and row 1 reaches 60 >= 45, so
    // row 1 is first. An offset of exactly 30 picks row 0, whose whole height then lies above the
    // view.
    if (through >= m_scrollOffset) {
      m_firstVisibleRow = i;
      break;
    }
  }
  long long above = 0;
  for (int i = 0; i < std::min(m_firstVisibleRow, shown); ++i) above += heights[i];
  // The part of the first row above the view: 45 - 30 = 15 in the example above.
  m_rowOffset = ClampToInt(std::max<long long>(m_scrollOffset - above, 0));

  m_pageRows = 0;
  m_pageHeight = 0;
  // Rows are added until they cover the hidden part plus the view. With a 15-pixel hidden part, a
  // 50-pixel view and rows of 30, rows 1 to 3 are taken (90 >= 65), so m_pageRows is 3.
  for (int row = m_firstVisibleRow; row < shown && m_pageHeight < static_cast<long long>(m_rowOffset) + view; ++row) {
    m_pageHeight += heights[row];
    ++m_pageRows;
  }
  return m_scrollOffset;
}

BOOL CDuiTreeCtrlVorsel::EnsureNodeVisible(int nodeId) {
  // Expanded first, so that the node is no longer hidden and gets a shown-row number.
  ExpandToNode(nodeId);
  const int index = FindNodeIndex(nodeId);
  if (index < 0) return FALSE;
  const std::vector<int> heights = ShownRowHeights();
  const int row = GetShownRowNumber(index);
  // A node that is still hidden, or that has no row, answers FALSE without scrolling.
  if (row < 0 || row >= static_cast<int>(heights.size())) return FALSE;
  long long top = 0, content = 0;
  for (int i = 0; i < static_cast<int>(heights.size()); ++i) {
    if (i < row) top += heights[i];
    content += heights[i];
  }
  const long long bottom = top + heights[row];
  const long long view = m_bounds.Height();
  // Refreshes the offset from the bar, so the test below uses where the view is now.
  const long long offset = UpdateScrollOffset();
  if (top >= offset && bottom <= offset + view) return TRUE;
  // A row above the view is aligned to the top, and a row below it to the bottom. A row taller
  // than the view keeps its top: with top 300, bottom 330 and view 100, the target is min(300,
  // 230) = 230.
  long long target = top < offset ? top : std::min(top, bottom - view);
  // Kept within 0 to content minus view, so the list never scrolls past its end; short content
  // gives 0.
  target = std::clamp<long long>(target, 0, std::max<long long>(content - view, 0));
  m_scrollOffset = ClampToInt(target);
  // Makes the next UpdateScrollOffset keep this offset and place the bar from it, instead of
  // reading it back from the bar.
  m_pendingScrollOffset = TRUE;
  if (m_vScroll != nullptr) {
    m_vScroll->SetPosition(PositionForOffset(target, content, m_bounds.Height(), m_vScroll->GetRange()));
  }
  Repaint();
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Painting

void CDuiTreeCtrlVorsel::DrawContent(CDC* pDC, CRect) {
  // The first row, page and row offset used below come from this call.
  UpdateScrollOffset();
  const int cx = m_bounds.Width() - m_scrollWidth;
  const int view = m_bounds.Height();
  if (cx <= 0 || view <= 0 || pDC == nullptr) return;
  // The cache must be at least m_rowOffset + view tall, because PresentCache copies a view's
  // height starting at m_rowOffset.
  const long long wanted = std::max<long long>(m_pageHeight, static_cast<long long>(m_rowOffset) + view);
  const int cacheHeight = ClampToInt(std::min<long long>(wanted, INT_MAX));
  // The rows are repainted only when the image is stale, the cache is missing, or the cache is too
  // short for the current offset; otherwise the cached image is copied again.
  if (!m_imageCurrent || GetImageCacheDC() == nullptr || GetImageCacheSize().cy < m_rowOffset + view) {
    PrepareImageCache(cx, cacheHeight, pDC);
    CDC* cache = GetImageCacheDC();
    if (cache == nullptr) return;
    PaintBackground(cache, pDC, m_rowOffset, cx, view);
    {
      PaintTools tools(cache->GetSafeHdc(), *this);
      int shown = 0;
      int drawn = 0;
      long long y = 0;
      // Walks the list in order: hidden nodes are skipped, the first m_firstVisibleRow shown rows
      // are passed over, and m_pageRows rows are drawn from y = 0 at the cache's top.
      for (int i = 0; i < GetNodeCount() && drawn < m_pageRows; ++i) {
        if (m_nodes[i].hidden) continue;
        if (shown++ < m_firstVisibleRow) continue;
        const int level = GetNodeLevel(m_nodes[i].id);
        const int rowHeight = RowHeightOfLevel(level);
        PaintRow(tools, i, ClampToInt(y), rowHeight, level);
        y += rowHeight;
        ++drawn;
      }
      // The arguments are shown-row numbers, for the rows just drawn; controls in other rows are
      // hidden.
      HideControlsOutside(m_firstVisibleRow, m_firstVisibleRow + drawn - 1);
    }
  }
  PresentCache(pDC, m_rowOffset, cx);
}

void CDuiTreeCtrlVorsel::PaintRow(PaintTools& tools, int index, int ry, int rh, int level) {
  Gdiplus::Graphics& g = tools.graphics;
  const int cx = m_bounds.Width() - m_scrollWidth;
  const BOOL hot = index == m_hoverNode;
  const BOOL hasChildren = HasChildNodes(m_nodes[index].id);
  TreeEntry& node = m_nodes[index];
  const TreeNodeLayout& layout = node.layout;
  int x = 0;

  // x starts at level times the toggle width even for a leaf, but only a parent draws the toggle
  // and adds its width.
  if (m_toggleImage.image != nullptr && layout.toggleX != -1) {
    x = level * m_toggleImage.width;
    if (hasChildren) {
      // Frames are 0 for collapsed and 3 for expanded, plus 1 when hot, so the values are 0, 1, 3
      // and 4.
      const int frame = (node.collapsed ? 0 : 3) + (hot ? 1 : 0);
      DrawFrame(g, m_toggleImage.image.get(), layout.toggleX, ry + (rh - m_toggleImage.height) / 2,
                frame * m_toggleImage.width, m_toggleImage.width, m_toggleImage.height);
      x += m_toggleImage.width;
    }
  }
  // A band of no width paints nothing.
  if (hot && m_rowHoverColor != 0 && layout.hoverBandWidth > 0) {
    Gdiplus::SolidBrush band{Gdiplus::Color(m_rowHoverColor)};
    g.FillRectangle(&band, layout.hoverBandX, ry, layout.hoverBandWidth, rh);
  }
  // Both check images must be loaded before any check box is drawn, even though each row uses only
  // one of them.
  if (node.check != -1 && m_checkImage.image != nullptr && m_smallCheckImage.image != nullptr) {
    const ImageSlot& box = level == 0 ? m_checkImage : m_smallCheckImage;
    // Frames: 0 unchecked, 1 hot unchecked, 2 checked, 4 hot checked. With tree-status 0 and
    // tab-num 2, every state shows frame 5.
    int frame = hot ? (node.check == 1 ? 4 : 1) : (node.check == 1 ? 2 : 0);
    if (m_treeStatus == 0 && m_tabNumber == 2) frame = 5;
    DrawFrame(g, box.image.get(), layout.checkBoxX, ry + ImageTop(rh, box.height), frame * box.width, box.width,
              box.height);
    x += box.width + 3;
  }
  x = DrawNodePictures(g, node, x, ry, rh, cx);

  // A nonzero left-pos fixes where the cells start; otherwise they start where the pictures ended.
  int c = m_leftPos != 0 ? m_leftPos : x;
  for (size_t k = 0; k < node.cells.size(); ++k) {
    TreeCell& cell = node.cells[k];
    // Content without a link takes two lines, each half the row height less 2.
    const BOOL twoLines = !cell.content.IsEmpty() && cell.link.IsEmpty();
    const int boxHeight = twoLines ? rh / 2 - 2 : rh - 2;
    int boxWidth = cell.rect.Width() - (k == 0 ? c : 0);
    // The text's left edge by level: c + 7 at the top level; at level 1, 7 when suojin is 0 and c
    // + 32 otherwise; deeper levels use c + 25 * level - 5, which is c + 45 at level 2.
    int boxX = level == 0 ? c + 7 : level == 1 ? (m_indentLevelOne == 0 ? 7 : c + 32) : c + 25 * level - 5;
    if (boxX + boxWidth > cx) boxWidth -= m_scrollWidth;
    int advance = 0;
    // A single-frame cell image is drawn whole; otherwise an index picks a frame from the shared
    // strip in m_image.
    if (cell.image != nullptr && cell.frameCount <= 1) {
      const int imageX = level == 0   ? layout.leftImageX
                         : level == 1 ? (m_indentLevelOne == 0 ? layout.leftImageX : c + 32)
                                      : c + 12;
      g.DrawImage(cell.image.get(), imageX, ry + ImageTop(rh, cell.imageHeight), cell.imageWidth, cell.imageHeight);
      advance = cell.imageWidth + 3;
    } else if (cell.imageIndex != -1 && m_image.image != nullptr) {
      DrawFrame(g, m_image.image.get(), c, ry + ImageTop(rh, m_image.height), cell.imageIndex * m_image.width,
                m_image.width, m_image.height);
      advance = m_image.width + 3;
    }
    // A drawn picture moves the text's left edge right and narrows it by the same amount.
    boxX += advance;
    boxWidth -= advance;
    if (cell.isToggle) {
      const int hotStep = hot ? 1 : 0;
      if (cell.image != nullptr) {
        // The cell's own frames: collapsed uses 0, or 1 when hot; expanded uses the second half.
        // With four frames, an expanded hot node uses 4 / 2 + 1 = 3.
        const int frame = node.collapsed ? hotStep : cell.frameCount / 2 + hotStep;
        DrawFrame(g, cell.image.get(), layout.collapseX, ry + (rh - cell.imageHeight) / 2, frame * cell.imageWidth,
                  cell.imageWidth, cell.imageHeight);
      } else if (m_collapseImage.image != nullptr) {
        // Four frames side by side: 4 to 7 collapsed, 0 to 3 expanded.
        const int block = 4 * m_collapseImage.width;
        DrawFrame(g, m_collapseImage.image.get(), layout.collapseX, ry + (rh - m_collapseImage.height) / 2,
                  node.collapsed ? block : 0, block, m_collapseImage.height);
      }
    }
    PaintCellTexts(tools, index, static_cast<int>(k),
                   Gdiplus::RectF(static_cast<Gdiplus::REAL>(boxX), static_cast<Gdiplus::REAL>(ry + 1),
                                  static_cast<Gdiplus::REAL>(boxWidth), static_cast<Gdiplus::REAL>(boxHeight)),
                   rh);
    int right = boxX + boxWidth;
    if (right > cx) right -= m_scrollWidth;
    CRect place(c, ry + 1, right, ry + rh - 1);
    // Moved from cache coordinates to the window's: the cache's y = m_rowOffset is the view's top.
    place.OffsetRect(m_bounds.left, m_bounds.top - m_rowOffset);
    PlaceCellControls(cell, place, TRUE);
    // The first cell hands on its right edge, and each later cell advances by its width.
    c = k == 0 ? cell.rect.right : c + cell.rect.Width();
  }
  // A separator is drawn at the top of each top-level row except the node with id 1.
  if (m_separatorImage.image != nullptr && level == 0 && node.id != 1) {
    g.DrawImage(m_separatorImage.image.get(), 0, ry, cx - GetScrollBarRect().Width(), m_separatorImage.height);
  }
}

// ---------------------------------------------------------------------------------------
// Mouse

void CDuiTreeCtrlVorsel::OnHoverCompared(CPoint point) {
  // The point goes to the parent as x in wParam and y in lParam.
  ReportToParent(EVENT_HOVER, static_cast<WPARAM>(static_cast<LONG_PTR>(point.x)), static_cast<LPARAM>(point.y));
}

// A press only claims the button; everything happens on release.
BOOL CDuiTreeCtrlVorsel::HandleLeftButtonDown(UINT, CPoint) { return TRUE; }

BOOL CDuiTreeCtrlVorsel::HandleLeftButtonUp(UINT, CPoint point) {
  // m_hoverNode is a list position here, so it is range-checked before indexing.
  if (m_nodes.empty() || m_hoverNode < 0 || m_hoverNode >= GetNodeCount()) return FALSE;
  if (!HitTestRow(m_nodes[m_hoverNode], point)) return FALSE;
  TreeEntry& node = m_nodes[m_hoverNode];
  const int nodeId = node.id;
  // The check value flips to 0 when it was 1 and to 1 otherwise. If the report's handler took the
  // tree away, nothing more is touched.
  if (HitTestCheckBox(node, point)) {
    node.check = node.check == 1 ? 0 : 1;
    if (!StillInTreeAfterReport(EVENT_CHECK_CHANGED, static_cast<WPARAM>(nodeId), node.check)) return TRUE;
    Repaint();
  } else {
    // Elsewhere in the row, a parent toggles its collapse state, and a leaf with check 0 or 1
    // flips it. Only values 0 and 1 count, so a leaf without a check box changes nothing. The
    // layout is recomputed either way.
    if (HasChildNodes(nodeId)) {
      node.collapsed = !node.collapsed;
    } else if (node.check == 0 || node.check == 1) {
      node.check = node.check == 1 ? 0 : 1;
      if (!StillInTreeAfterReport(EVENT_CHECK_CHANGED, static_cast<WPARAM>(nodeId), node.check)) return TRUE;
      Repaint();
    }
    RecalcLayout();
  }
  // Runs after the collapse branch too, so clicking a parent re-sends its unchanged check state to
  // every descendant.
  HandDownCheck(nodeId);
  return TRUE;
}

// The subtree is the run of nodes after it that lie deeper; it is taken before the first
// report, and each node is looked up again by id, as a handler may delete nodes.
BOOL CDuiTreeCtrlVorsel::HandDownCheck(int nodeId) {
  const int index = FindNodeIndex(nodeId);
  if (index < 0) return TRUE;
  const int level = GetNodeLevel(nodeId);
  const int check = m_nodes[index].check;
  std::vector<int> subtree;
  // The subtree is the run of later nodes deeper than this one; it ends at the first node of the
  // same or a shallower level.
  for (int i = index + 1; i < GetNodeCount() && GetNodeLevel(m_nodes[i].id) > level; ++i) {
    subtree.push_back(m_nodes[i].id);
  }
  for (int id : subtree) {
    TreeEntry* descendant = GetNode(id);
    // A node that an earlier report's handler deleted is skipped.
    if (descendant == nullptr) continue;
    descendant->check = check;
    if (!StillInTreeAfterReport(EVENT_CHECK_CHANGED, static_cast<WPARAM>(id), check)) return FALSE;
    Repaint();
  }
  return TRUE;
}
