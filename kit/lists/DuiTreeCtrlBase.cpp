/*
 * Keeps the tree's model and the behaviour that the tree classes share. Nodes sit in a vector in
 * display order, beside an id-to-index table, a per-parent record of child count and last child,
 * and cached levels. Ids come from m_nextNodeId, which only grows. A new node goes after its
 * parent's last descendant unless a position is given. RecalcLayout or LayoutInsertedNode then
 * lays out rows through the derived LayoutRow, and FinishLayout sizes the bar. Deleting a node
 * leaves its children under an id that names no node. m_layoutCurrent and m_levelsCurrent tell
 * whether row rectangles and levels can be reused. The file also holds columns, cells, cell
 * controls, attributes, hit tests, tips, mouse input and painting helpers.
 */
#include "kit/lists/DuiTreeCtrlBase.h"

#include <shlwapi.h>

#include <algorithm>
#include <climits>

#include "kit/AttributeTable.h"
#include "kit/ControlBudget.h"
#include "kit/ControlEvent.h"
#include "kit/DrawUtils.h"
#include "kit/DuiScrollVertical.h"
#include "kit/DuiSystem.h"
#include "kit/IntText.h"
#include "kit/SafeLog.h"
#include "kit/XmlAccess.h"
#include "kit/controls/Area.h"

namespace {

int ClampToInt(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// A missing attribute reads as an empty string.
CString AttributeText(const XmlNodeHandle& element, LPCWSTR name) {
  LPCWSTR value = element.GetAttribute(name).GetValue();
  return CString(value != nullptr ? value : L"");
}

CString ExpandedText(const XmlNodeHandle& element, LPCWSTR name) {
  return kit::ExpandAttributeText(AttributeText(element, name));
}

// An empty colour text means "not set" (0).
Gdiplus::ARGB ColorOrZero(const CString& text) {
  Gdiplus::ARGB color = 0;
  if (!text.IsEmpty()) ParseColorText(text, color, 0);
  return color;
}

}  // namespace

// Returns enough rows to fill the view from a first row scrolled rowOffset pixels up, and at least
// 1. For view 100 and h 30: offset 5 gives max(4, 4) = 4, and offset 25 gives max(4, 5) = 5. A row
// height below 1 counts as 1, and negative values count as 0.
int TreeRowsToCover(int viewHeight, int rowHeight, int rowOffset) {
  const long long h = rowHeight < 1 ? 1 : rowHeight;
  const long long view = viewHeight < 0 ? 0 : viewHeight;
  const long long offset = rowOffset < 0 ? 0 : rowOffset;
  const long long rows = std::max(view / h + 1, (offset + view + h - 1) / h);
  return ClampToInt(std::max(rows, 1LL));
}

// ---------------------------------------------------------------------------------------
// Construction

CDuiTreeCtrlBase::CDuiTreeCtrlBase(HWND host, CDuiObject* parent)
    : CDuiPanel(host, parent), m_titleFontFace(DuiSystem::ResolveFontFace(CString())) {
  // Double clicks reach HandleLeftDoubleClick.
  m_doubleClick = TRUE;
  // The area is child 3. PlaceOwnChildren gives it the list's bounds left of the bar.
  m_area = new CArea(host, this, 3, CRect());
  AppendChild(m_area);
}

// The records go before GDI+ can: the node and cell images die with them here; the cell
// controls are children, which the base destructor deletes.
CDuiTreeCtrlBase::~CDuiTreeCtrlBase() {
  m_nodes.clear();
  m_indexById.clear();
  m_childrenOf.clear();
  m_columns.clear();
}

void CDuiTreeCtrlBase::OnChildRemoving(CControlBase* child) {
  // A cell never lists a control that is gone, whoever removed it.
  for (TreeEntry& node : m_nodes) {
    for (TreeCell& cell : node.cells) {
      auto it = std::find(cell.controls.begin(), cell.controls.end(), child);
      if (it != cell.controls.end()) cell.controls.erase(it);
    }
  }
  // The panel still does its own removal work after the cells let go of the control.
  CDuiPanel::OnChildRemoving(child);
}

// ---------------------------------------------------------------------------------------
// Attributes

const kit::AttributeRow<CDuiTreeCtrlBase> CDuiTreeCtrlBase::kAttributes[] = {
    {L"img-sep", &CDuiTreeCtrlBase::ApplySeparatorImage},
    {L"img-check", &CDuiTreeCtrlBase::ApplyCheckImage},
    {L"img-collapse", &CDuiTreeCtrlBase::ApplyCollapseImage},
    {L"img-toggle", &CDuiTreeCtrlBase::ApplyToggleImage},
    {L"font-title", &CDuiTreeCtrlBase::ApplyTitleFont},
    {L"crtext", kit::ColorField<&CDuiTreeCtrlBase::m_textColor, kit::kAnswerOne>{}},
    {L"crhover", kit::ColorField<&CDuiTreeCtrlBase::m_hoverTextColor, kit::kAnswerOne>{}},
    {L"crpush", kit::ColorField<&CDuiTreeCtrlBase::m_pressedTextColor, kit::kAnswerOne>{}},
    {L"crtitle", kit::ColorField<&CDuiTreeCtrlBase::m_titleColor, kit::kAnswerOne>{}},
    {L"crsep", kit::ColorField<&CDuiTreeCtrlBase::m_separatorColor, kit::kAnswerOne>{}},
    {L"crrowhover", kit::ColorField<&CDuiTreeCtrlBase::m_rowHoverColor, kit::kAnswerOne>{}},
    {L"row-height", kit::IntField<&CDuiTreeCtrlBase::m_rowHeight, kit::kAnswerOne>{}},
    {L"left-pos", kit::IntField<&CDuiTreeCtrlBase::m_leftPos, kit::kAnswerOne>{}},
    {L"wrap", kit::IntField<&CDuiTreeCtrlBase::m_wrap, kit::kAnswerOne>{}},
    {L"down-row", kit::IntField<&CDuiTreeCtrlBase::m_downRow, kit::kAnswerOne>{}},
    {L"bk-transparent", kit::IntField<&CDuiTreeCtrlBase::m_bkTransparent, kit::kAnswerOne>{}},
    {L"grid-tip", kit::IntField<&CDuiTreeCtrlBase::m_gridTip, kit::kAnswerOne>{}},
};

HRESULT CDuiTreeCtrlBase::ApplyAttribute(CString name, CString value, BOOL loading) {
  // Any attribute marks the row layout stale, so the next inserted node gets a full layout.
  m_layoutCurrent = false;
  // E_FAIL means "not recognised". The panel is asked first, then the table, then a derived tree's
  // own attributes.
  HRESULT result = CDuiPanel::ApplyAttribute(name, value, loading);
  if (result != E_FAIL) return result;
  result = kit::ApplyAttributeRow(*this, kAttributes, name, value, loading);
  if (result != E_FAIL) return result;
  return ApplyVariantAttribute(name, value, loading);
}

// The base recognises no attributes of its own here; derived trees override this.
HRESULT CDuiTreeCtrlBase::ApplyVariantAttribute(const CString&, const CString&, BOOL) { return E_FAIL; }

// Derived trees override this to read more fields of a "node" element.
void CDuiTreeCtrlBase::ReadVariantNodeFields(XmlNodeHandle, TreeEntry&) {}

HRESULT CDuiTreeCtrlBase::ApplySeparatorImage(const CString& value, BOOL loading) {
  return ApplySeparatorImageAttribute(value, loading);
}
HRESULT CDuiTreeCtrlBase::ApplyCheckImage(const CString& value, BOOL loading) {
  return ApplyCheckImageAttribute(value, loading);
}
HRESULT CDuiTreeCtrlBase::ApplyCollapseImage(const CString& value, BOOL loading) {
  return ApplyCollapseImageAttribute(value, loading);
}
HRESULT CDuiTreeCtrlBase::ApplyToggleImage(const CString& value, BOOL loading) {
  return ApplyToggleImageAttribute(value, loading);
}
HRESULT CDuiTreeCtrlBase::ApplyTitleFont(const CString& value, BOOL loading) {
  return ApplyTitleFontAttribute(value, loading);
}

namespace {
// Returns E_FAIL when the image does not load, 1 while loading and 0 afterwards. The frame counts
// passed are 1 for the separator, 6 for check and toggle, and 8 for collapse. Painting steps
// through frames by the slot's width.
HRESULT LoadSlotFromText(ImageSlot& slot, const CString& value, int ecm, int frames, BOOL loading) {
  if (!kit::LoadAttributeImage(slot, value, ecm, frames)) return E_FAIL;
  return loading ? 1 : 0;
}
}  // namespace

HRESULT CDuiTreeCtrlBase::ApplySeparatorImageAttribute(CString value, BOOL loading) {
  return LoadSlotFromText(m_separatorImage, value, m_imageEcm, 1, loading);
}
BOOL CDuiTreeCtrlBase::SetSeparatorImageFile(CString name) {
  // The row parts depend on these image sizes, so the layout is marked stale.
  m_layoutCurrent = false;
  return m_separatorImage.LoadFile(name, m_imageEcm, 1);
}
BOOL CDuiTreeCtrlBase::SetSeparatorImageResource(UINT id, CString type) {
  m_layoutCurrent = false;
  return m_separatorImage.LoadResource(id, type, m_imageEcm, 1);
}
HRESULT CDuiTreeCtrlBase::ApplyCheckImageAttribute(CString value, BOOL loading) {
  return LoadSlotFromText(m_checkImage, value, m_imageEcm, 6, loading);
}
BOOL CDuiTreeCtrlBase::SetCheckImageFile(CString name) {
  m_layoutCurrent = false;
  return m_checkImage.LoadFile(name, m_imageEcm, 6);
}
BOOL CDuiTreeCtrlBase::SetCheckImageResource(UINT id, CString type) {
  m_layoutCurrent = false;
  return m_checkImage.LoadResource(id, type, m_imageEcm, 6);
}
HRESULT CDuiTreeCtrlBase::ApplyCollapseImageAttribute(CString value, BOOL loading) {
  return LoadSlotFromText(m_collapseImage, value, m_imageEcm, 8, loading);
}
BOOL CDuiTreeCtrlBase::SetCollapseImageFile(CString name) {
  m_layoutCurrent = false;
  return m_collapseImage.LoadFile(name, m_imageEcm, 8);
}
BOOL CDuiTreeCtrlBase::SetCollapseImageResource(UINT id, CString type) {
  m_layoutCurrent = false;
  return m_collapseImage.LoadResource(id, type, m_imageEcm, 8);
}
HRESULT CDuiTreeCtrlBase::ApplyToggleImageAttribute(CString value, BOOL loading) {
  return LoadSlotFromText(m_toggleImage, value, m_imageEcm, 6, loading);
}
BOOL CDuiTreeCtrlBase::SetToggleImageFile(CString name) {
  m_layoutCurrent = false;
  return m_toggleImage.LoadFile(name, m_imageEcm, 6);
}
BOOL CDuiTreeCtrlBase::SetToggleImageResource(UINT id, CString type) {
  m_layoutCurrent = false;
  return m_toggleImage.LoadResource(id, type, m_imageEcm, 6);
}

HRESULT CDuiTreeCtrlBase::ApplyTitleFontAttribute(CString value, BOOL loading) {
  if (!kit::ReadFontAttribute(value, m_titleFontFace, m_titleFontSize, m_titleFontStyle)) return E_FAIL;
  // The parsed face is resolved through DuiSystem before use.
  m_titleFontFace = DuiSystem::ResolveFontFace(m_titleFontFace);
  return loading ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// XML

BOOL CDuiTreeCtrlBase::LoadFromXmlNode(XmlNodeHandle element, BOOL loadChildren) {
  // The panel's own load comes first. An invalid element counts as loaded, with no columns or
  // nodes.
  if (!CDuiPanel::LoadFromXmlNode(element, loadChildren)) return FALSE;
  if (!element.IsValid()) return TRUE;
  for (XmlNodeHandle column = element.GetChild(L"column"); column.IsValid();
       column = column.GetNextSiblingNamed(L"column")) {
    const CString width = AttributeText(column, L"width");
    // A column without a width gets -1, which fills the rest of the list's width.
    AppendColumn(ExpandedText(column, L"title"), width.IsEmpty() ? -1 : kit::ParseIntText(width),
                 ColorOrZero(AttributeText(column, L"crtext")));
  }
  // Laid out and repainted once for all the columns.
  LayoutColumnHeaders();
  Repaint();
  // Nodes at the root level go under parent id 0.
  LoadNodesFromXml(0, element);
  return TRUE;
}

SharedImage CDuiTreeCtrlBase::LoadImageFile(const CString& name) const {
  // During a load, m_loadPictures lets nodes that name the same file share one picture.
  return kit::lists::LoadSharedImage(name, m_imageEcm, m_loadPictures);
}

void CDuiTreeCtrlBase::ResolveImageText(const CString& text, SharedImage& image, int& width, int& height, int& index,
                                        CString& file) const {
  CString name = text;
  // "skin:" names are looked up first. A name with a dot is then a file whose size the picture
  // gives; any other non-empty text is an index into the control's strip, so "3" gives index 3.
  if (name.Left(5) == L"skin:") name = DuiSystem::LookupSkinImageIfAny(name);
  if (name.Find(L'.') >= 0) {
    file = name;
    image = LoadImageFile(name);
    if (image != nullptr) {
      width = static_cast<int>(image->GetWidth());
      height = static_cast<int>(image->GetHeight());
    }
  } else if (!name.IsEmpty()) {
    index = kit::ParseIntText(name);
  }
}

void CDuiTreeCtrlBase::LoadNodesFromXml(int parentId, XmlNodeHandle element) {
  // Nodes of one load follow one another in display order: each goes right after the one
  // read before it, unless a node already names an id this load gives out as its parent
  // (then every node takes the order rule), or a cell control's load changed the nodes.
  bool inOrder = true;
  // A parent id of at least m_nextNodeId means an existing node waits for a child id that this
  // load will hand out.
  for (const auto& [parent, children] : m_childrenOf) {
    if (parent >= m_nextNodeId) inOrder = false;
  }
  // Each level is a stack entry holding the next sibling to read, so nesting is walked depth first
  // in a loop and not by recursion.
  struct Level {
    XmlNodeHandle next;  // the next "node" element at this level
    int parentId;
  };
  std::vector<Level> levels{{element.GetChild(L"node"), parentId}};
  int lastIndex = -1;
  kit::PictureShareLoan sharing(m_loadPictures);
  while (!levels.empty()) {
    XmlNodeHandle nodeElement = levels.back().next;
    if (!nodeElement.IsValid()) {
      levels.pop_back();
      continue;
    }
    const int under = levels.back().parentId;
    // The sibling is stored before the node's children go on the stack, so the walk comes back to
    // it afterwards.
    levels.back().next = nodeElement.GetNextSiblingNamed(L"node");
    // When the row budget runs out, the rest of the whole load is dropped.
    if (!kit::ControlBudget::TakeRow(this)) break;

    TreeEntry entry;
    entry.key = AttributeText(nodeElement, L"id");
    const CString check = AttributeText(nodeElement, L"check");
    // A node without "check" has no check box (-1).
    entry.check = check.IsEmpty() ? -1 : kit::ParseIntText(check);
    CString file;
    ResolveImageText(AttributeText(nodeElement, L"image"), entry.image, entry.imageWidth, entry.imageHeight,
                     entry.imageIndex, file);
    ResolveImageText(AttributeText(nodeElement, L"right-img"), entry.rightImage, entry.rightImageWidth,
                     entry.rightImageHeight, entry.rightImageIndex, file);
    entry.color = ColorOrZero(AttributeText(nodeElement, L"crtext"));
    entry.collapsed = AttributeText(nodeElement, L"collapse") == L"1";
    ReadVariantNodeFields(nodeElement, entry);
    // In order, each node goes right after the one read before it. Because the walk is depth
    // first, that is display order. Otherwise -1 lets InsertNodeRecord place the node after its
    // parent's last descendant.
    const int id = InsertNodeRecord(entry, under, inOrder && lastIndex >= 0 ? lastIndex + 1 : -1);
    // A refused node is skipped together with its whole subtree, since its children are never
    // stacked.
    if (id == 0) continue;
    const size_t count = m_nodes.size();
    LoadNodeItems(id, nodeElement);
    if (m_nodes.size() != count) inOrder = false;
    // The index is looked up again by id, because cell controls may have moved nodes.
    lastIndex = FindNodeIndex(id);
    if (lastIndex < 0) continue;
    levels.push_back({nodeElement.GetChild(L"node"), id});
  }
  // Rows are laid out once, after all nodes are in.
  RecalcLayout();
}

void CDuiTreeCtrlBase::LoadNodeItems(int id, XmlNodeHandle nodeElement) {
  // The k-th "item" fills column k. Items beyond the columns make no cell.
  int column = 0;
  for (XmlNodeHandle item = nodeElement.GetChild(L"item"); item.IsValid();
       item = item.GetNextSiblingNamed(L"item"), ++column) {
    SharedImage unused;
    int w = 0, h = 0, index = -1;
    CString imageFile;
    ResolveImageText(AttributeText(item, L"image"), unused, w, h, index, imageFile);
    const Gdiplus::ARGB color = ColorOrZero(AttributeText(item, L"crtext"));
    // An item with collapse="1" becomes a toggle cell with img-count frames. One with a link
    // becomes a link cell; any other becomes a title and content cell, and font-title="1" draws it
    // in the title font.
    if (AttributeText(item, L"collapse") == L"1") {
      SetSubItemToggle(id, column, imageFile, kit::ParseIntText(AttributeText(item, L"img-count")));
    } else if (CString link = ExpandedText(item, L"link"); !link.IsEmpty()) {
      SetSubItemLink(id, column, link, ExpandedText(item, L"linkaction"), index, color, imageFile);
    } else {
      SetSubItem(id, column, ExpandedText(item, L"title"), ExpandedText(item, L"content"),
                 AttributeText(item, L"font-title") == L"1", index, color, imageFile);
    }
    // No cell was made, for example for a column beyond the columns, so the item's controls are
    // not created.
    if (GetSubItem(id, column) == nullptr) continue;
    for (XmlNodeHandle child = item.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
      LPCWSTR tag = child.GetName();
      if (tag == nullptr || *tag == L'\0') continue;
      CControlBase* control = CreateChildForTag(tag);
      if (control == nullptr) continue;
      control->LoadFromXmlNode(child, TRUE);
      // Derived trees can ask for cell controls to start hidden; painting shows them once they are
      // placed.
      if (HidesCellControlsOnLoad()) {
        control->SetVisibleFlag(FALSE);
        OnChildRedraw(control->GetBounds(), TRUE, control);
      }
      AppendChild(control);
      // The cell is looked up again after each control's load, because that load may change the
      // nodes.
      if (TreeCell* cell = GetSubItem(id, column)) cell->controls.push_back(control);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Columns

void CDuiTreeCtrlBase::AppendColumn(CString title, int width, Gdiplus::ARGB color) {
  TreeColumnSpec column;
  column.title = title;
  column.width = width;
  column.color = color;
  m_columns.push_back(column);
}

void CDuiTreeCtrlBase::LayoutColumnHeaders() {
  int x = 0;
  for (TreeColumnSpec& spec : m_columns) {
    // A width of -1 takes what is left of the list width. With a width of 400 and columns of 100
    // and -1, the second column is 300 wide.
    const int w = spec.width == -1 ? m_bounds.right - m_bounds.left - x : spec.width;
    spec.headerRect = CRect(x, 0, x + w, m_rowHeight);
    x += w;
  }
}

BOOL CDuiTreeCtrlBase::InsertColumn(CString title, int width, Gdiplus::ARGB color) {
  AppendColumn(title, width, color);
  LayoutColumnHeaders();
  Repaint();
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Nodes

int CDuiTreeCtrlBase::InsertNode(int parentId, CString key, CString title, BOOL collapsed, int imageIndex,
                                 Gdiplus::ARGB color, CString imageFile, int rightImageIndex, CString rightImageFile,
                                 int check) {
  TreeEntry entry;
  entry.key = key;
  entry.check = check;
  entry.collapsed = collapsed;
  // A colour of 0 means the node has no colour of its own.
  entry.hasOwnColor = color != 0 ? TRUE : FALSE;
  entry.color = color;
  entry.imageIndex = imageIndex;
  entry.rightImageIndex = rightImageIndex;
  const BOOL haveControlImage = m_image.image != nullptr;
  // A file name (after a skin lookup) gives a picture and its size. Otherwise an index with the
  // control's strip loaded takes the strip's frame size.
  auto fill = [&](const CString& file, int index, SharedImage& image, int& w, int& h) {
    CString name = file;
    if (name.Left(5) == L"skin:") name = DuiSystem::LookupSkinImageIfAny(name);
    if (!name.IsEmpty()) {
      image = LoadImageFile(name);
      if (image != nullptr) {
        w = static_cast<int>(image->GetWidth());
        h = static_cast<int>(image->GetHeight());
      }
    } else if (index != -1 && haveControlImage) {
      w = m_image.width;
      h = m_image.height;
    }
  };
  fill(imageFile, imageIndex, entry.image, entry.imageWidth, entry.imageHeight);
  fill(rightImageFile, rightImageIndex, entry.rightImage, entry.rightImageWidth, entry.rightImageHeight);
  const int id = InsertNodeEntry(entry, parentId);
  // The title goes to column 0, which needs at least one column; without one EnsureCell makes no
  // cell.
  if (id != 0 && !title.IsEmpty()) SetSubItem(id, 0, title, CString(), FALSE, -1, 0, CString());
  return id;
}

// newId is the id about to be handed out. A loop needs some existing node that already names newId
// as its parent, and the walk up from parentId reaching newId. A walk longer than the node count
// counts as a loop.
BOOL CDuiTreeCtrlBase::WouldCloseLoop(int parentId, int newId) const {
  if (parentId == 0) return FALSE;
  if (parentId == newId) return TRUE;
  // The walk from the parent can only come back to newId through a node whose parent it is.
  if (!HasChildNodes(newId)) return FALSE;
  int id = parentId;
  for (size_t steps = 0; steps <= m_nodes.size(); ++steps) {
    if (id == newId) return TRUE;
    const int index = FindNodeIndex(id);
    if (index < 0) return FALSE;
    id = m_nodes[index].parentId;
    if (id == 0) return FALSE;
  }
  return TRUE;
}

int CDuiTreeCtrlBase::InsertNodeEntry(TreeEntry& entry, int parentId) {
  const int id = InsertNodeRecord(entry, parentId, -1);
  if (id != 0) LayoutInsertedNode(FindNodeIndex(id));
  return id;
}

// Hidden flags come first, so that only shown nodes take rows, stacked from y = 0.
void CDuiTreeCtrlBase::RecalcLayout() {
  ComputeHiddenFlags();
  long long y = 0;
  int shown = 0;
  for (TreeEntry& node : m_nodes) {
    if (node.hidden) continue;
    y += LayoutRow(node, y);
    ++shown;
  }
  FinishLayout(shown, y);
}

void CDuiTreeCtrlBase::FinishLayout(int shownRows, long long height) {
  // The row count and height are kept so that LayoutInsertedNode can add one row without a full
  // layout.
  m_visibleRowCount = shownRows;
  m_laidOutHeight = height;
  m_layoutCurrent = true;
  UpdateScrollBar(height);
  Repaint();
}

// Rows above the new node stay where they are; the ones below move down by its row.
void CDuiTreeCtrlBase::LayoutInsertedNode(int index) {
  if (index < 0) return;
  TreeEntry& node = m_nodes[index];
  // A full layout is needed when the rectangles are stale, or when the new node already has
  // children that name its id.
  if (!m_layoutCurrent || HasChildNodes(node.id)) {
    RecalcLayout();
    return;
  }
  const int parent = FindNodeIndex(node.parentId);
  // A node under a collapsed or hidden parent is hidden and takes no row.
  node.hidden = parent >= 0 && (m_nodes[parent].collapsed || m_nodes[parent].hidden) ? TRUE : FALSE;
  // A first child gives its parent a toggle, which moves the parent's check box and cell.
  if (parent >= 0 && !m_nodes[parent].hidden && GetChildNodeCount(node.parentId) == 1) {
    LayoutRow(m_nodes[parent], m_nodes[parent].rowRect.top);
  }
  if (node.hidden) {
    HideCellControls(node);
    // A hidden node changes no row, so the count and height stay the same.
    FinishLayout(m_visibleRowCount, m_laidOutHeight);
    return;
  }
  // The new node takes the top of the next shown row, or the end of the content when no shown row
  // follows it.
  long long y = m_laidOutHeight;
  for (size_t i = static_cast<size_t>(index) + 1; i < m_nodes.size(); ++i) {
    if (m_nodes[i].hidden) continue;
    y = m_nodes[i].rowRect.top;
    break;
  }
  // Only the new node and the rows after it are laid out again, each pushed down by one row
  // height.
  for (size_t i = static_cast<size_t>(index); i < m_nodes.size(); ++i) {
    if (!m_nodes[i].hidden) y += LayoutRow(m_nodes[i], y);
  }
  FinishLayout(m_visibleRowCount + 1, y);
}

int CDuiTreeCtrlBase::InsertNodeRecord(TreeEntry& entry, int parentId, int position) {
  const int id = m_nextNodeId;
  // The id is used up only when the node is accepted.
  if (WouldCloseLoop(parentId, id)) {
    kitlog::LogSafely(LOGSEV_ERROR, L"Tree %s: node %d under parent %d would be its own ancestor",
                                          (LPCWSTR)m_name, id, parentId);
    return 0;
  }
  ++m_nextNodeId;
  entry.id = id;
  entry.parentId = parentId;
  // A position outside the vector goes after the parent's last descendant, else right after the
  // parent, else at the end. A parent at index 2 whose last descendant is at 7 gives position 8.
  if (position < 0 || position > GetNodeCount()) {
    const int d = FindLastDescendantIndex(parentId);
    const int p = FindNodeIndex(parentId);
    position = d != -1 ? d + 1 : p != -1 ? p + 1 : GetNodeCount();
  }
  // Nodes already under the new id move down with it: their levels are computed again.
  if (HasChildNodes(id)) m_levelsCurrent = false;
  m_nodes.insert(m_nodes.begin() + position, entry);
  // The table grows to cover the new id; ids not in use map to -1.
  if (m_indexById.size() <= static_cast<size_t>(id)) m_indexById.resize(static_cast<size_t>(id) + 1, -1);
  // Every node from the insert position on has moved down one place.
  ReindexFrom(static_cast<size_t>(position));
  // The order rule puts a node after every child its parent had: it is the last child.
  ChildrenOf& siblings = m_childrenOf[parentId];
  ++siblings.count;
  siblings.lastId = id;
  if (m_levelsCurrent) {
    const int parent = FindNodeIndex(parentId);
    m_levelById.resize(m_indexById.size(), 0);
    // A top-level node gets level 0. A node whose parent id names no node gets level 1, as in
    // EnsureLevels; otherwise it is its parent's level plus 1.
    m_levelById[id] = parentId == 0 ? 0 : parent < 0 ? 1 : m_levelById[m_nodes[parent].id] + 1;
  }
  return id;
}

void CDuiTreeCtrlBase::ReindexFrom(size_t from) {
  for (size_t i = from; i < m_nodes.size(); ++i) {
    const int id = m_nodes[i].id;
    if (id > 0 && static_cast<size_t>(id) < m_indexById.size()) m_indexById[id] = static_cast<int>(i);
  }
}

TreeEntry* CDuiTreeCtrlBase::GetNode(int nodeId) {
  const int index = FindNodeIndex(nodeId);
  return index >= 0 ? &m_nodes[index] : nullptr;
}

int CDuiTreeCtrlBase::FindNodeIndex(int nodeId) const {
  // Ids of 0 or less, ids beyond the table and deleted ids give -1.
  if (nodeId <= 0 || static_cast<size_t>(nodeId) >= m_indexById.size()) return -1;
  return m_indexById[nodeId];
}

int CDuiTreeCtrlBase::FindNodeByKey(CString key) const {
  // With duplicate keys, the first node in display order wins; 0 when no node has the key.
  for (const TreeEntry& node : m_nodes) {
    if (node.key == key) return node.id;
  }
  return 0;
}

int CDuiTreeCtrlBase::GetParentNode(int nodeId) const {
  const int index = FindNodeIndex(nodeId);
  return index >= 0 ? m_nodes[index].parentId : 0;
}

int CDuiTreeCtrlBase::GetFirstChildNode(int parentId) const {
  for (const TreeEntry& node : m_nodes) {
    if (node.parentId == parentId) return node.id;
  }
  return 0;
}

int CDuiTreeCtrlBase::GetSiblingNode(int nodeId, int parentId) const {
  // Returns the first node in display order with the same parent, not the next one.
  for (const TreeEntry& node : m_nodes) {
    if (node.parentId == parentId && node.id != nodeId) return node.id;
  }
  return 0;
}

int CDuiTreeCtrlBase::GetPrevSiblingNode(int nodeId) const {
  const int index = FindNodeIndex(nodeId);
  if (index < 0) return 0;
  // Walks back over other subtrees until it finds a node with the same parent.
  for (int i = index - 1; i >= 0; --i) {
    if (m_nodes[i].parentId == m_nodes[index].parentId) return m_nodes[i].id;
  }
  return 0;
}

int CDuiTreeCtrlBase::GetChildNodeCount(int parentId) const {
  const auto it = m_childrenOf.find(parentId);
  return it != m_childrenOf.end() ? it->second.count : 0;
}

BOOL CDuiTreeCtrlBase::HasChildNodes(int nodeId) const {
  return GetChildNodeCount(nodeId) > 0 ? TRUE : FALSE;
}

// Down the last children: each step goes one level deeper, so the walk is as long as the
// subtree is deep.
int CDuiTreeCtrlBase::FindLastDescendantIndex(int nodeId) const {
  int result = -1;
  int id = nodeId;
  // The walk is capped at the node count plus one steps.
  for (size_t steps = 0; steps <= m_nodes.size(); ++steps) {
    const auto it = m_childrenOf.find(id);
    if (it == m_childrenOf.end() || it->second.count == 0) break;
    const int last = FindNodeIndex(it->second.lastId);
    if (last < 0) break;
    result = last;
    id = it->second.lastId;
  }
  return result;
}

int CDuiTreeCtrlBase::GetNodeLevel(int nodeId) const {
  if (FindNodeIndex(nodeId) < 0) return 0;
  // Levels are computed lazily, only when one is asked for.
  EnsureLevels();
  return m_levelById[nodeId];
}

// Marks each node for which the node or any ancestor satisfies direct (1), else 2. Each walk up
// stops at a node already marked, and every node on the path takes the result, so each node is
// walked about once. A parent that names no node ends the walk with "no".
template <typename Direct>
std::vector<char> CDuiTreeCtrlBase::MarkWithAncestors(Direct direct) const {
  enum : char { kUnknown = 0, kYes = 1, kNo = 2 };
  std::vector<char> marks(m_nodes.size(), kUnknown);
  std::vector<int> path;
  for (size_t i = 0; i < m_nodes.size(); ++i) {
    path.clear();
    int at = static_cast<int>(i);
    bool result = false;
    for (;;) {
      if (marks[at] != kUnknown) {
        result = marks[at] == kYes;
        break;
      }
      if (direct(m_nodes[at])) {
        marks[at] = kYes;
        result = true;
        break;
      }
      path.push_back(at);
      at = FindNodeIndex(m_nodes[at].parentId);
      // The path length cap ends walks that would go round a cycle.
      if (at < 0 || path.size() > m_nodes.size()) break;
    }
    for (int on : path) marks[on] = result ? kYes : kNo;
  }
  return marks;
}

// Top-down from each node's nearest ancestor whose level is known: every node once.
void CDuiTreeCtrlBase::EnsureLevels() const {
  // Cached levels are reused while they are current and cover every id.
  if (m_levelsCurrent && m_levelById.size() >= m_indexById.size()) return;
  m_levelById.assign(m_indexById.size(), -1);
  std::vector<int> path;
  for (const TreeEntry& node : m_nodes) {
    path.clear();
    int id = node.id;
    int level = 0;
    for (;;) {
      if (m_levelById[id] >= 0) {
        level = m_levelById[id];
        break;
      }
      path.push_back(id);
      const int parentId = m_nodes[FindNodeIndex(id)].parentId;
      const int parent = FindNodeIndex(parentId);
      // A parent id that names no node still counts as one level.
      if (parent < 0 || path.size() > m_nodes.size()) {
        // A root parent (0) starts at -1 so the topmost node gets 0. An unknown parent starts at
        // 0, so that node gets 1.
        level = parentId == 0 ? -1 : 0;
        break;
      }
      id = parentId;
    }
    // Levels are given from the topmost node of the path down. For the path C, B, A, where A's
    // parent is 0: A gets 0, B gets 1 and C gets 2.
    for (auto it = path.rbegin(); it != path.rend(); ++it) m_levelById[*it] = ++level;
  }
  m_levelsCurrent = true;
}

void CDuiTreeCtrlBase::SetNodeColor(int nodeId, Gdiplus::ARGB color) {
  if (TreeEntry* node = GetNode(nodeId)) {
    // The colour is marked as the node's own even when it is 0.
    node->hasOwnColor = TRUE;
    node->color = color;
  }
}

void CDuiTreeCtrlBase::SetNodeCheck(int nodeId, int check) {
  if (TreeEntry* node = GetNode(nodeId)) node->check = check;
  // The layout is marked stale even for an id that names no node.
  m_layoutCurrent = false;
}

int CDuiTreeCtrlBase::GetNodeCheck(int nodeId) const {
  const int index = FindNodeIndex(nodeId);
  return index >= 0 ? m_nodes[index].check : -1;
}

void CDuiTreeCtrlBase::ToggleNode(int nodeId) {
  TreeEntry* node = GetNode(nodeId);
  // Only a node with children can collapse.
  if (node == nullptr || !HasChildNodes(nodeId)) return;
  node->collapsed = !node->collapsed;
  RecalcLayout();
}

void CDuiTreeCtrlBase::ExpandToNode(int nodeId) {
  const int index = FindNodeIndex(nodeId);
  if (index < 0) return;
  // The node is opened if it has children, then every ancestor up to the root. The walk is capped
  // at the node count, and one layout follows.
  if (HasChildNodes(nodeId)) m_nodes[index].collapsed = FALSE;
  int parent = m_nodes[index].parentId;
  for (size_t steps = 0; parent != 0 && steps < m_nodes.size(); ++steps) {
    const int at = FindNodeIndex(parent);
    if (at < 0) break;
    m_nodes[at].collapsed = FALSE;
    parent = m_nodes[at].parentId;
  }
  RecalcLayout();
}

void CDuiTreeCtrlBase::HideCellControls(TreeEntry& node) {
  for (TreeCell& cell : node.cells) {
    // The loop walks a copy, so a change to the cell's list during a redraw does not disturb it.
    const std::vector<CControlBase*> controls = cell.controls;
    for (CControlBase* control : controls) {
      control->SetVisibleFlag(FALSE);
      OnChildRedraw(control->GetBounds(), TRUE, control);
    }
  }
}

// The node itself stays as it is. Its children and their descendants are hidden and the layout
// marked stale, but the rows are not laid out again here.
void CDuiTreeCtrlBase::HideDescendants(int nodeId) {
  m_layoutCurrent = false;
  const std::vector<char> below =
      MarkWithAncestors([nodeId](const TreeEntry& node) { return node.parentId == nodeId; });
  for (size_t i = 0; i < m_nodes.size(); ++i) {
    if (below[i] != 1) continue;
    m_nodes[i].hidden = TRUE;
    HideCellControls(m_nodes[i]);
  }
}

// A node is hidden when one of its ancestors is collapsed.
void CDuiTreeCtrlBase::ComputeHiddenFlags() {
  const std::vector<char> hidden = MarkWithAncestors([this](const TreeEntry& node) {
    const int parent = FindNodeIndex(node.parentId);
    return parent >= 0 && m_nodes[parent].collapsed;
  });
  for (size_t i = 0; i < m_nodes.size(); ++i) {
    m_nodes[i].hidden = hidden[i] == 1 ? TRUE : FALSE;
    // Controls of hidden rows are hidden. Controls of shown rows are left for painting to place.
    if (m_nodes[i].hidden) HideCellControls(m_nodes[i]);
  }
}

int CDuiTreeCtrlBase::GetShownRowNumber(int index) const {
  if (index < 0 || index >= GetNodeCount() || m_nodes[index].hidden) return -1;
  // Counts the shown nodes before index. A hidden node or bad index gives -1.
  int row = 0;
  for (int i = 0; i < index; ++i) row += m_nodes[i].hidden ? 0 : 1;
  return row;
}

BOOL CDuiTreeCtrlBase::DeleteNode(int nodeId) {
  int index = FindNodeIndex(nodeId);
  if (index < 0) return FALSE;
  // The controls leave the cells before they are removed as children.
  std::vector<CControlBase*> controls;
  for (TreeCell& cell : m_nodes[index].cells) {
    controls.insert(controls.end(), cell.controls.begin(), cell.controls.end());
    cell.controls.clear();
  }
  for (CControlBase* control : controls) RemoveChild(control);
  // The index is looked up again, because removing controls may have changed the nodes.
  index = FindNodeIndex(nodeId);
  if (index >= 0) {
    const int parentId = m_nodes[index].parentId;
    m_nodes.erase(m_nodes.begin() + index);
    // The id is not handed out again; it maps to -1 from now on.
    m_indexById[nodeId] = -1;
    ReindexFrom(static_cast<size_t>(index));
    // Its children stay, under an id that names no node: their levels change.
    m_levelsCurrent = false;
    ChildrenOf& siblings = m_childrenOf[parentId];
    // The parent's entry goes when its last child goes. When the deleted node was the last child,
    // the nearest earlier sibling in display order takes its place. The node's own descendants
    // stay in the vector.
    if (--siblings.count <= 0) {
      m_childrenOf.erase(parentId);
    } else if (siblings.lastId == nodeId) {
      for (int i = index - 1; i >= 0; --i) {
        if (m_nodes[i].parentId != parentId) continue;
        siblings.lastId = m_nodes[i].id;
        break;
      }
    }
  }
  RecalcLayout();
  return TRUE;
}

void CDuiTreeCtrlBase::DeleteAllNodes() {
  std::vector<CControlBase*> controls;
  for (TreeEntry& node : m_nodes) {
    for (TreeCell& cell : node.cells) {
      controls.insert(controls.end(), cell.controls.begin(), cell.controls.end());
      cell.controls.clear();
    }
  }
  for (CControlBase* control : controls) RemoveChild(control);
  m_nodes.clear();
  m_indexById.clear();
  m_childrenOf.clear();
  m_levelById.clear();
  // An empty tree's levels are current. m_nextNodeId is not reset, so new nodes get new ids.
  m_levelsCurrent = true;
  m_layoutCurrent = false;
  if (m_vScroll != nullptr) {
    m_vScroll->SetVisibleFlag(FALSE);
    OnChildRedraw(m_vScroll->GetBounds(), TRUE, m_vScroll);
  }
  Repaint();
}

// ---------------------------------------------------------------------------------------
// Cells

void CDuiTreeCtrlBase::SetCellRect(TreeCell& cell, const TreeEntry& node, int column) const {
  // The cell spans its column horizontally and its row vertically.
  const CRect& header = m_columns[column].headerRect;
  cell.rect = CRect(header.left, node.rowRect.top, header.right, node.rowRect.bottom);
}

TreeCell* CDuiTreeCtrlBase::EnsureCell(int nodeId, int column, TreeEntry** nodeOut) {
  TreeEntry* node = GetNode(nodeId);
  // There is no cell for an unknown node or for a column outside the columns. Missing cells before
  // the column are filled with empty ones at their column rectangles.
  if (node == nullptr || column < 0 || column >= static_cast<int>(m_columns.size())) return nullptr;
  while (static_cast<int>(node->cells.size()) <= column) {
    TreeCell cell;
    cell.color = 0;
    SetCellRect(cell, *node, static_cast<int>(node->cells.size()));
    node->cells.push_back(cell);
  }
  if (nodeOut != nullptr) *nodeOut = node;
  return &node->cells[column];
}

int CDuiTreeCtrlBase::DrawNodePictures(Gdiplus::Graphics& g, const TreeEntry& node, int x, int top, int rowHeight,
                                       int cx) const {
  // The node's own picture wins over a strip frame; a 3 px gap follows it. The right picture sits
  // 1 px from the right edge and does not move x.
  if (node.image != nullptr) {
    g.DrawImage(node.image.get(), x, top + ImageTop(rowHeight, node.imageHeight), node.imageWidth, node.imageHeight);
    x += node.imageWidth + 3;
  } else if (node.imageIndex != -1 && m_image.image != nullptr) {
    DrawFrame(g, m_image.image.get(), x, top + ImageTop(rowHeight, m_image.height), node.imageIndex * m_image.width,
              m_image.width, m_image.height);
    x += m_image.width + 3;
  }
  if (node.rightImage != nullptr) {
    g.DrawImage(node.rightImage.get(), cx - node.rightImageWidth - 1, top + ImageTop(rowHeight, node.rightImageHeight),
                node.rightImageWidth, node.rightImageHeight);
  } else if (node.rightImageIndex != -1 && m_image.image != nullptr) {
    DrawFrame(g, m_image.image.get(), cx - m_image.width - 1, top + ImageTop(rowHeight, m_image.height),
              node.rightImageIndex * m_image.width, m_image.width, m_image.height);
  }
  return x;
}

// A cell's own picture file, or else a frame of the control's strip: the size it takes.
void CDuiTreeCtrlBase::ApplyCellPicture(TreeCell& cell, int imageIndex, const CString& imageFile) {
  // Sizes are reset first; a file that fails to load leaves the cell without a picture and with a
  // size of 0.
  cell.imageWidth = cell.imageHeight = 0;
  if (!imageFile.IsEmpty()) {
    cell.image = LoadImageFile(imageFile);
    if (cell.image != nullptr) {
      cell.imageWidth = static_cast<int>(cell.image->GetWidth());
      cell.imageHeight = static_cast<int>(cell.image->GetHeight());
    }
  } else {
    cell.image = nullptr;
    if (imageIndex != -1 && m_image.image != nullptr) {
      cell.imageWidth = m_image.width;
      cell.imageHeight = m_image.height;
    }
  }
}

BOOL CDuiTreeCtrlBase::SetSubItem(int nodeId, int column, CString title, CString content, BOOL useTitleFont,
                                  int imageIndex, Gdiplus::ARGB color, CString imageFile) {
  TreeEntry* node = nullptr;
  TreeCell* cell = EnsureCell(nodeId, column, &node);
  if (cell == nullptr) return FALSE;
  cell->title = title;
  cell->content = content;
  cell->useTitleFont = useTitleFont;
  cell->imageIndex = imageIndex;
  cell->color = color;
  ApplyCellPicture(*cell, imageIndex, imageFile);
  SetCellRect(*cell, *node, column);
  return TRUE;
}

BOOL CDuiTreeCtrlBase::SetSubItemLink(int nodeId, int column, CString link, CString linkAction, int imageIndex,
                                      Gdiplus::ARGB color, CString imageFile) {
  TreeEntry* node = nullptr;
  TreeCell* cell = EnsureCell(nodeId, column, &node);
  if (cell == nullptr) return FALSE;
  cell->link = link;
  cell->linkAction = linkAction;
  cell->imageIndex = imageIndex;
  cell->color = color;
  ApplyCellPicture(*cell, imageIndex, imageFile);
  SetCellRect(*cell, *node, column);
  return TRUE;
}

// A toggle cell whose file loads gets 6 frames when none were given, and one frame's width. A 96
// px wide file with 6 frames gives 16. Without a file the cell is painted from the control's
// collapse strip.
BOOL CDuiTreeCtrlBase::SetSubItemToggle(int nodeId, int column, CString imageFile, int frameCount) {
  TreeEntry* node = nullptr;
  TreeCell* cell = EnsureCell(nodeId, column, &node);
  if (cell == nullptr) return FALSE;
  cell->frameCount = frameCount;
  cell->isToggle = TRUE;
  SetCellRect(*cell, *node, column);
  if (!imageFile.IsEmpty()) {
    if (SharedImage image = LoadImageFile(imageFile)) {
      if (cell->frameCount == 0) cell->frameCount = 6;
      cell->image = image;
      cell->imageWidth = static_cast<int>(image->GetWidth() / static_cast<unsigned>(cell->frameCount));
      cell->imageHeight = static_cast<int>(image->GetHeight());
    }
  }
  return TRUE;
}

void CDuiTreeCtrlBase::SetSubItemInfo(int nodeId, int column, const TreeCell& info) {
  TreeEntry* node = nullptr;
  TreeCell* cell = EnsureCell(nodeId, column, &node);
  if (cell == nullptr) return;
  // The listed fields are copied; the cell's controls and frameCount are kept.
  cell->title = info.title;
  cell->content = info.content;
  cell->imageIndex = info.imageIndex;
  cell->image = info.image;
  cell->imageWidth = info.imageWidth;
  cell->imageHeight = info.imageHeight;
  cell->color = info.color;
  cell->link = info.link;
  cell->linkAction = info.linkAction;
  cell->titleTruncated = info.titleTruncated;
  cell->contentTruncated = info.contentTruncated;
  cell->useTitleFont = info.useTitleFont;
  cell->isToggle = info.isToggle;
  SetCellRect(*cell, *node, column);
}

TreeCell* CDuiTreeCtrlBase::GetSubItem(int nodeId, int column) {
  TreeEntry* node = GetNode(nodeId);
  // Returns null for a column outside the columns, or for a cell not made yet.
  if (node == nullptr || column < 0 || column >= static_cast<int>(m_columns.size()) ||
      column >= static_cast<int>(node->cells.size())) {
    return nullptr;
  }
  return &node->cells[column];
}

// ---------------------------------------------------------------------------------------
// Cell controls

BOOL CDuiTreeCtrlBase::AddSubItemControl(int nodeId, int column, CControlBase* control) {
  if (GetNode(nodeId) == nullptr || column < 0 || column >= static_cast<int>(m_columns.size())) return FALSE;
  // Makes an empty cell when the column has none yet. A null control only does that.
  if (GetSubItem(nodeId, column) == nullptr) SetSubItem(nodeId, column, CString(), CString(), FALSE, -1, 0, CString());
  if (control == nullptr) return TRUE;
  control->SetParentObject(this);
  // The control starts hidden; painting shows it once PlaceCellControls puts it inside the list's
  // bounds.
  control->SetVisibleAndRedraw(FALSE);
  AppendChild(control);
  if (TreeCell* cell = GetSubItem(nodeId, column)) cell->controls.push_back(control);
  Repaint();
  return TRUE;
}

BOOL CDuiTreeCtrlBase::RemoveSubItemControl(CControlBase* control) {
  for (TreeEntry& node : m_nodes) {
    for (TreeCell& cell : node.cells) {
      auto it = std::find(cell.controls.begin(), cell.controls.end(), control);
      if (it != cell.controls.end()) cell.controls.erase(it);
    }
  }
  RemoveChild(control);
  return TRUE;
}

BOOL CDuiTreeCtrlBase::RemoveSubItemControlByIdOrName(CString name, UINT id) {
  for (TreeEntry& node : m_nodes) {
    for (TreeCell& cell : node.cells) {
      // Only the first match is dropped from each cell's list.
      for (auto it = cell.controls.begin(); it != cell.controls.end(); ++it) {
        if (CDuiObject::MatchIdOrName(name, *it, id)) {
          cell.controls.erase(it);
          break;
        }
      }
    }
  }
  RemoveChildByIdOrName(name, id);
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Layout pieces both trees use

void CDuiTreeCtrlBase::ApplyBounds(CRect rc) {
  m_bounds = rc;
  PlaceOwnChildren(rc);
  // New bounds give a full layout, since the row width and the bar's place change.
  RecalcLayout();
}

void CDuiTreeCtrlBase::PlaceOwnChildren(const CRect& rc) {
  for (size_t i = 0; i < m_children.size(); ++i) {
    CControlBase* child = m_children[i];
    if (child == m_vScroll && child != nullptr) {
      // The bar takes a strip of m_scrollWidth at the right edge, and the area takes the rest.
      child->SetBounds(CRect(rc.right - m_scrollWidth, rc.top, rc.right, rc.bottom));
    } else if (child == m_area && child != nullptr) {
      child->SetBounds(CRect(rc.left, rc.top, rc.right - m_scrollWidth, rc.bottom));
    }
  }
}

void CDuiTreeCtrlBase::UpdateScrollBar(long long contentHeight) {
  if (m_vScroll == nullptr) return;
  // The bar shows only while the content is taller than the list. Its range is the content height,
  // clamped to int.
  m_vScroll->SetVisibleFlag(contentHeight > m_bounds.Height() ? TRUE : FALSE);
  OnChildRedraw(m_vScroll->GetBounds(), TRUE, m_vScroll);
  m_vScroll->SetRange(ClampToInt(contentHeight));
}

int CDuiTreeCtrlBase::ToggleIndent(int nodeId) const {
  // The indent is 0 without a toggle image; otherwise it is level times toggle width, plus one
  // toggle width for a node with children.
  if (m_toggleImage.image == nullptr) return 0;
  int indent = GetNodeLevel(nodeId) * m_toggleImage.width;
  if (HasChildNodes(nodeId)) indent += m_toggleImage.width;
  return indent;
}

int CDuiTreeCtrlBase::ImageTop(int rowHeight, int h) const {
  // Pictures taller than half the row, or any picture under middle alignment, are centred plus 1
  // px; others sit 3 px from the top. In a 40 px row, a 24 px picture gets 9 and a 16 px one gets
  // 3.
  if (2 * h > rowHeight || m_valign == VALIGN_MIDDLE) return (rowHeight - h) / 2 + 1;
  return 3;
}

long long CDuiTreeCtrlBase::OffsetForPosition(long long contentHeight, int viewHeight, int position, int range) {
  if (range < 1) return 0;
  // Content 1000, view 200, position 150 and range 1000 give 800 * 150 / 1000 = 120.
  return (contentHeight - viewHeight) * position / range;
}

// The smallest position whose offset is at least the one wanted; as the range is the
// content height, which exceeds content - view, that offset is exactly the one wanted.
int CDuiTreeCtrlBase::PositionForOffset(long long offset, long long contentHeight, int viewHeight, int range) {
  const long long scrollable = contentHeight - viewHeight;
  if (scrollable <= 0 || range < 1 || offset <= 0) return 0;
  // Rounds up. Offset 120 with content 1000, view 200 and range 1000 gives 120799 / 800 = 150,
  // which OffsetForPosition turns back into 120.
  const long long position = (offset * range + scrollable - 1) / scrollable;
  return ClampToInt(std::min<long long>(position, range));
}

void CDuiTreeCtrlBase::Repaint() {
  // The parent repaints the whole list, and only while it is shown.
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, TRUE, this);
}

// ---------------------------------------------------------------------------------------
// Hit tests and tips

CRect CDuiTreeCtrlBase::ToHost(const CRect& rc) const {
  CRect moved = rc;
  // Converts content coordinates to host ones: moved by the list position and up by the scroll
  // offset of the last UpdateScrollOffset.
  moved.OffsetRect(m_bounds.left, m_bounds.top - m_scrollOffset);
  return moved;
}

CRect CDuiTreeCtrlBase::CellToHost(const CRect& rc) const {
  CRect moved = rc;
  // Cells are also moved right by left-pos.
  moved.OffsetRect(m_leftPos + m_bounds.left, m_bounds.top - m_scrollOffset);
  return moved;
}

BOOL CDuiTreeCtrlBase::HitTestRow(const TreeEntry& node, CPoint point) const {
  // Hidden rows are never hit.
  return !node.hidden && ToHost(node.rowRect).PtInRect(point) ? TRUE : FALSE;
}

BOOL CDuiTreeCtrlBase::HitTestCheckBox(const TreeEntry& node, CPoint point) const {
  return !node.hidden && ToHost(node.checkRect).PtInRect(point) ? TRUE : FALSE;
}

BOOL CDuiTreeCtrlBase::HitTestToggle(const TreeEntry& node, CPoint point) const {
  if (node.hidden) return FALSE;
  // The toggle sits at the level indent, one toggle wide, for a node with children. A cell toggle
  // counts anywhere in its cell.
  if (m_toggleImage.image != nullptr && HasChildNodes(node.id)) {
    const int x = GetNodeLevel(node.id) * m_toggleImage.width;
    if (ToHost(CRect(x, node.rowRect.top, x + m_toggleImage.width, node.rowRect.bottom)).PtInRect(point)) return TRUE;
  }
  for (const TreeCell& cell : node.cells) {
    if (cell.isToggle && CellToHost(cell.rect).PtInRect(point)) return TRUE;
  }
  return FALSE;
}

int CDuiTreeCtrlBase::HitTestSubItem(const TreeEntry& node, CPoint point) const {
  if (node.hidden) return -1;
  // The first cell that contains the point wins; -1 when none does.
  for (size_t k = 0; k < node.cells.size(); ++k) {
    if (CellToHost(node.cells[k].rect).PtInRect(point)) return static_cast<int>(k);
  }
  return -1;
}

void CDuiTreeCtrlBase::ShowSubItemTip(int nodeId, int column, CString text) {
  if (FindNodeIndex(nodeId) < 0) return;
  // The same node, column and offset as the last tip changes nothing, so the tip is not shown
  // again on every move.
  if (nodeId == m_lastTipNode && column == m_lastTipColumn && m_scrollOffset == m_lastTipOffset) return;
  TreeCell* cell = GetSubItem(nodeId, column);
  if (cell != nullptr && (cell->titleTruncated || cell->contentTruncated)) {
    // The tip shows only for truncated text, placed at the cell without the left-pos shift.
    ShowTooltip(this, text, TRUE, 0, ToHost(cell->rect));
  } else {
    HideTooltip();
  }
  m_lastTipNode = nodeId;
  m_lastTipColumn = column;
  m_lastTipOffset = m_scrollOffset;
}

void CDuiTreeCtrlBase::HideSubItemTip() {
  HideTooltip();
  m_lastTipNode = 0;
  m_lastTipColumn = -1;
  m_lastTipOffset = 0;
}

void CDuiTreeCtrlBase::ChooseTip(int index) {
  // grid-tip 0 turns tips off. A truncated title is shown before a truncated content.
  if (m_gridTip == 0 || index < 0 || index >= GetNodeCount()) return;
  const int nodeId = m_nodes[index].id;
  const int column = m_nodes[index].hoverCell;
  TreeCell* cell = GetSubItem(nodeId, column);
  if (cell != nullptr && cell->titleTruncated) {
    ShowSubItemTip(nodeId, column, cell->title);
  } else if (cell != nullptr && cell->contentTruncated) {
    ShowSubItemTip(nodeId, column, cell->content);
  } else {
    HideSubItemTip();
  }
}

// ---------------------------------------------------------------------------------------
// Input

BOOL CDuiTreeCtrlBase::HandleMouseMove(UINT, CPoint point) {
  if (m_nodes.empty()) return FALSE;
  const int before = m_hoverNode;
  BOOL changed = FALSE;
  auto valid = [this](int index) { return index >= 0 && index < GetNodeCount(); };
  // Leaving the bounds clears the hover row.
  if (!m_bounds.PtInRect(point)) {
    m_hoverNode = -1;
  } else {
    if (valid(m_hoverNode)) {
      TreeEntry& node = m_nodes[m_hoverNode];
      // Moving within the hover row only follows the cell and the tip. It returns early, before
      // OnHoverCompared.
      if (HitTestRow(node, point)) {
        const int cell = HitTestSubItem(node, point);
        if (cell != node.hoverCell) {
          node.hoverCell = cell;
          Repaint();
        }
        ChooseTip(m_hoverNode);
        return FALSE;
      }
      m_hoverNode = -1;
    }
    // On the pressed row, hover stays cleared so the row keeps its pressed look, and only its cell
    // is followed.
    if (valid(m_pressedNode) && HitTestRow(m_nodes[m_pressedNode], point)) {
      TreeEntry& node = m_nodes[m_pressedNode];
      const int cell = HitTestSubItem(node, point);
      changed = cell != node.hoverCell;
      node.hoverCell = cell;
      m_hoverNode = -1;
      ChooseTip(m_pressedNode);
    } else {
      // Otherwise the first row under the pointer, in display order, becomes the hover row.
      for (size_t i = 0; i < m_nodes.size(); ++i) {
        if (!HitTestRow(m_nodes[i], point)) continue;
        m_hoverNode = static_cast<int>(i);
        const int cell = HitTestSubItem(m_nodes[i], point);
        changed = cell != m_nodes[i].hoverCell;
        m_nodes[i].hoverCell = cell;
        break;
      }
    }
  }
  OnHoverCompared(point);
  // Returns TRUE, with a repaint, only when the hover row or its cell changed.
  if (m_hoverNode == before && !changed) return FALSE;
  Repaint();
  return TRUE;
}

BOOL CDuiTreeCtrlBase::HandleLeftDoubleClick(UINT, CPoint point) {
  if (m_nodes.empty() || !m_bounds.PtInRect(point)) return FALSE;
  for (const TreeEntry& node : m_nodes) {
    // Check box and toggle hits are skipped. The first other row hit reports its node id and cell.
    if (!HitTestRow(node, point) || HitTestCheckBox(node, point) || HitTestToggle(node, point)) continue;
    ReportToParent(EVENT_DOUBLE_CLICK, static_cast<WPARAM>(node.id), static_cast<LPARAM>(HitTestSubItem(node, point)));
    return TRUE;
  }
  return FALSE;
}

BOOL CDuiTreeCtrlBase::HandleScroll(BOOL, UINT direction, CPoint) {
  // Nothing scrolls while the content fits the list.
  if (m_bounds.Height() >= GetContentHeight() || m_vScroll == nullptr) return FALSE;
  const int old = m_vScroll->GetPosition();
  const long long step = m_vScroll->GetLineStep();
  // Direction 1 moves down one line step; any other direction moves up. The position is clamped to
  // the bar's range.
  const long long wanted = direction == 1 ? old + step : old - step;
  m_vScroll->SetPosition(ClampToInt(std::clamp<long long>(wanted, 0, std::max(m_vScroll->GetRange(), 0))));
  if (m_vScroll->GetPosition() != old) Repaint();
  // The scroll is taken as handled even when the position did not move.
  return TRUE;
}

// The bar is child 1 and the colour area child 3: a control placed in a cell with one of
// those ids would have its events taken for theirs.
LRESULT CDuiTreeCtrlBase::DispatchControlEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) {
  if (id == 1 && event == EVENT_VALUE_CHANGED) Repaint();
  // A press on one of the tree's own rows with a cell (lParam not -1) queues that cell's link
  // action, if any, as a click.
  if (id == m_id && event == EVENT_PRESS && lParam != -1) {
    const int index = FindNodeIndex(static_cast<int>(wParam));
    if (index >= 0 && lParam >= 0 && lParam < static_cast<LPARAM>(m_nodes[index].cells.size())) {
      const CString action = m_nodes[index].cells[static_cast<size_t>(lParam)].linkAction;
      DuiSystem* kit = DuiSystem::Existing();
      if (!action.IsEmpty() && kit != nullptr) {
        kit->QueueActionTask(id, EVENT_CLICK, wParam, lParam, m_name, action, m_parent);
      }
    }
  }
  // Every event is still passed on to the panel.
  return CDuiPanel::DispatchControlEvent(id, event, wParam, lParam);
}

// ---------------------------------------------------------------------------------------
// Painting helpers

CDuiTreeCtrlBase::PaintTools::PaintTools(HDC dc, const CDuiTreeCtrlBase& tree)
    : graphics(dc),
      titleFamily(tree.m_titleFontFace),
      titleFont(&titleFamily, static_cast<Gdiplus::REAL>(tree.m_titleFontSize), tree.m_titleFontStyle,
                Gdiplus::UnitPixel),
      family(DuiSystem::ResolveFontFace(tree.m_fontFace)),
      font(&family, static_cast<Gdiplus::REAL>(tree.m_fontSize), tree.m_fontStyle, Gdiplus::UnitPixel),
      titleBrush(Gdiplus::Color(tree.m_titleColor)) {
  // Both fonts are sized in pixels; the body font's face is resolved here. Alignment follows the
  // list's align and valign, long text ends in an ellipsis at a word, and text does not wrap when
  // wrap is 0.
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  format.SetAlignment(tree.m_align == ALIGN_CENTER  ? Gdiplus::StringAlignmentCenter
                      : tree.m_align == ALIGN_RIGHT ? Gdiplus::StringAlignmentFar
                                                    : Gdiplus::StringAlignmentNear);
  format.SetLineAlignment(tree.m_valign == VALIGN_MIDDLE   ? Gdiplus::StringAlignmentCenter
                          : tree.m_valign == VALIGN_BOTTOM ? Gdiplus::StringAlignmentFar
                                                           : Gdiplus::StringAlignmentNear);
  format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
  if (tree.m_wrap == 0) format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

void CDuiTreeCtrlBase::PaintBackground(CDC* cache, CDC* target, int cacheTop, int width, int height) {
  const CSize size = GetImageCacheSize();
  ::PatBlt(cache->GetSafeHdc(), 0, 0, size.cx, size.cy, WHITENESS);
  BlendWithVerticalFade(CRect(0, cacheTop, width, cacheTop + height), cache, target,
                        CRect(m_bounds.left, m_bounds.top, m_bounds.left + width, m_bounds.top + height), m_bkTransparent,
                        m_bkTransparent);
}

void CDuiTreeCtrlBase::DrawFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* image, int x, int y, int srcX, int width,
                                 int height) {
  // Draws the width × height piece at srcX of the strip; an empty size draws nothing.
  if (image == nullptr || width <= 0 || height <= 0) return;
  graphics.DrawImage(image, Gdiplus::Rect(x, y, width, height), srcX, 0, width, height, Gdiplus::UnitPixel);
}

void CDuiTreeCtrlBase::PaintCellTexts(PaintTools& tools, int index, int cellIndex, Gdiplus::RectF box, int rowHeight) {
  TreeEntry& node = m_nodes[index];
  TreeCell& cell = node.cells[cellIndex];
  const BOOL hot = index == m_hoverNode;
  // The text colour goes to the first non-zero of: hover colour on the hover row, pressed colour
  // on the pressed row, the cell's colour, the node's colour; else the default.
  Gdiplus::ARGB color = m_textColor;
  if (hot && m_hoverTextColor != 0) {
    color = m_hoverTextColor;
  } else if (index == m_pressedNode && m_pressedTextColor != 0) {
    color = m_pressedTextColor;
  } else if (cell.color != 0) {
    color = cell.color;
  } else if (node.color != 0) {
    color = node.color;
  }
  CSize extent;
  // Both truncation flags are measured with the body font against the box width, even for a cell
  // drawn in the title font.
  MeasureStringExtentNoWrap(&tools.font, extent, cell.title);
  cell.titleTruncated = extent.cx > box.Width ? TRUE : FALSE;
  MeasureStringExtentNoWrap(&tools.font, extent, cell.content);
  cell.contentTruncated = extent.cx > box.Width ? TRUE : FALSE;

  CString text = cell.title;
  Gdiplus::ARGB textColor = color;
  if (!cell.link.IsEmpty()) {
    text = cell.link;
    // A link replaces the title. It takes the hover colour only while its own cell is hovered.
    textColor = (hot && node.hoverCell == cellIndex) ? m_hoverTextColor : cell.color != 0 ? cell.color : m_textColor;
  }
  if (cell.useTitleFont) {
    DrawShownString(tools.graphics, text, &tools.titleFont, box, &tools.format, &tools.titleBrush);
  } else {
    Gdiplus::SolidBrush brush{Gdiplus::Color(textColor)};
    DrawShownString(tools.graphics, text, &tools.font, box, &tools.format, &brush);
  }
  if (!cell.content.IsEmpty() && cell.link.IsEmpty()) {
    // Content goes into the lower half: in a 40 px row, 22 px down and 16 px high.
    box.Y += static_cast<Gdiplus::REAL>(rowHeight / 2 + 2);
    box.Height = static_cast<Gdiplus::REAL>(rowHeight / 2 - 4);
    Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
    DrawShownString(tools.graphics, cell.content, &tools.font, box, &tools.format, &brush);
  }
}

void CDuiTreeCtrlBase::PlaceCellControls(TreeCell& cell, const CRect& rc, BOOL onlySubShown) {
  const std::vector<CControlBase*> controls = cell.controls;
  kit::lists::CellControlsRedraw redraw(*this);
  for (CControlBase* control : controls) {
    if (onlySubShown && !control->IsSubShow()) continue;
    const auto before = kit::lists::CellControlsRedraw::Of(*control);
    control->PlaceInCell(rc);
    const CRect placed = control->GetBounds();
    // A control shows only while it lies within the list's top and bottom edges. The redraws are
    // gathered and asked for once.
    control->SetVisibleFlag(placed.top >= m_bounds.top && placed.bottom <= m_bounds.bottom);
    redraw.Placed(control, before);
  }
  redraw.Ask();
}

void CDuiTreeCtrlBase::HideControlsOutside(int firstDrawn, int lastDrawn) {
  // Asking again for a control already hidden would only start another paint; the rest
  // ask once together.
  kit::lists::CellControlsRedraw redraw(*this);
  int row = 0;
  for (TreeEntry& node : m_nodes) {
    if (node.hidden) continue;
    if (row < firstDrawn || row > lastDrawn) {
      for (TreeCell& cell : node.cells) {
        for (CControlBase* control : cell.controls) {
          if (!control->IsVisible()) continue;
          const auto before = kit::lists::CellControlsRedraw::Of(*control);
          control->SetVisibleFlag(FALSE);
          redraw.Placed(control, before);
        }
      }
    }
    ++row;
  }
  redraw.Ask();
}

void CDuiTreeCtrlBase::PresentCache(CDC* target, int fromY, int width) {
  CDC* cache = GetImageCacheDC();
  if (cache == nullptr || target == nullptr) return;
  // Copies the list's height from fromY in the cache to the list's place on the target.
  target->BitBlt(m_bounds.left, m_bounds.top, width, m_bounds.Height(), cache, 0, fromY, SRCCOPY);
}
