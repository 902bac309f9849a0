/*
 * Provides a scrolled grid of columns and rows whose cells hold a title, content or link, a
 * picture and child controls. XML goes in two passes: columns are read and laid out once, then
 * rows, items and their controls, and then rows, scroll bars and paint are updated once. Column
 * header rects follow each width, where -1 fills the rest, and rows are fixed RowStep bands below
 * the header. Both bars are children with ids 1 and 2. DrawContent turns the bars into m_scrollX,
 * m_scrollY and a visible row range, paints the header and those rows into an image cache shifted
 * by the horizontal scroll, then copies it out. Mouse handlers track the hover and pressed rows,
 * column-edge drags and check boxes. After each parent report they check that the grid is still in
 * the tree before touching it again.
 */
#include "kit/lists/GridCtrlBase.h"

#include <algorithm>

#include "kit/AttributeTable.h"
#include "kit/ColorText.h"
#include "kit/ControlBudget.h"
#include "kit/ControlEvent.h"
#include "kit/DrawUtils.h"
#include "kit/DuiScrollHorizontal.h"
#include "kit/DuiScrollVertical.h"
#include "kit/DuiSystem.h"
#include "kit/IntText.h"
#include "kit/XmlAccess.h"

namespace {

struct AlignWord {
  LPCWSTR word;
  UINT code;
};
// The codes are bit values that HorizontalAlignment and VerticalAlignment turn into string
// alignments.
const AlignWord kHorizontalWords[] = {{L"left", 0}, {L"center", 0x4000}, {L"right", 0x8000}};
const AlignWord kVerticalWords[] = {{L"top", 0}, {L"middle", 0x1000}, {L"bottom", 0x2000}};

// Compares exactly, case included. On no match the code is left as it was, which lets a column
// keep 0xFFFF when its XML names no alignment.
template <std::size_t N>
BOOL LookupAlignWord(const AlignWord (&words)[N], const CString& value, UINT& code) {
  for (const AlignWord& entry : words) {
    if (value == entry.word) {
      code = entry.code;
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

// The GDI+ objects and the geometry of one paint.
struct GridPaintTools {
  // Made during the cache repaint, from the title and cell font settings.
  std::unique_ptr<Gdiplus::Font> titleFont;
  std::unique_ptr<Gdiplus::Font> cellFont;
  Gdiplus::StringFormat headerFormat{0, LANG_NEUTRAL};
  Gdiplus::SolidBrush header;
  Gdiplus::SolidBrush title;
  int W = 0;   // the grid's width
  int S = 0;   // thickness of the bars
  int C = 0;   // client width: W - S
  int CW = 0;  // content width: max(T, C)
  int CH = 0;  // height of the painted rows and the header
  int yOff = 0;
  int left = 0;  // the content x at the cache's left edge: the horizontal scroll

  // Whether content from x = from to x = to reaches the part of the grid that shows; what
  // does not is left unpainted, so a grid of very many columns paints what shows only.
  bool ShowsColumn(int from, int to) const { return to > left && from < left + C; }

  // The header brush paints column titles, and the title brush paints cells that use the title
  // font.
  GridPaintTools(Gdiplus::ARGB headerColor, Gdiplus::ARGB titleColor)
      : header(Gdiplus::Color(headerColor)), title(Gdiplus::Color(titleColor)) {}
};

// ---------------------------------------------------------------------------------------
// Construction and attributes

CDuiGridCtrlBase::CDuiGridCtrlBase(HWND host, CDuiObject* parent, const GridLook& look)
    : CDuiPanel(host, parent), m_look(look), m_titleFontFace(DuiSystem::ResolveFontFace(CString())) {
  m_doubleClick = TRUE;
}

// The cell controls go with the children, in the panel's destructor.
CDuiGridCtrlBase::~CDuiGridCtrlBase() = default;

// Flags take a positive number or "true"; "column-sep" and "modify-column-width" answer
// 0 while the other numbers and colours answer 1.
const kit::AttributeRow<CDuiGridCtrlBase> CDuiGridCtrlBase::kAttributes[] = {
    {L"valign-header", &CDuiGridCtrlBase::ApplyHeaderVAlign},
    {L"align-header", &CDuiGridCtrlBase::ApplyHeaderAlign},
    {L"img-header", &CDuiGridCtrlBase::ApplyHeaderImage},
    {L"img-colsep", &CDuiGridCtrlBase::ApplyColumnSeparatorImage},
    {L"img-sep", &CDuiGridCtrlBase::ApplySeparatorImage},
    {L"img-check", &CDuiGridCtrlBase::ApplyCheckImage},
    {L"font-title", &CDuiGridCtrlBase::ApplyTitleFont},
    {L"crheader", kit::lists::ColorAttribute<&CDuiGridCtrlBase::m_headerColor>{}},
    {L"crtext", kit::lists::ColorAttribute<&CDuiGridCtrlBase::m_textColor>{}},
    {L"crhover", kit::lists::ColorAttribute<&CDuiGridCtrlBase::m_hoverColor>{}},
    {L"crpush", kit::lists::ColorAttribute<&CDuiGridCtrlBase::m_pushColor>{}},
    {L"crtitle", kit::lists::ColorAttribute<&CDuiGridCtrlBase::m_titleColor>{}},
    {L"crsep", kit::lists::ColorAttribute<&CDuiGridCtrlBase::m_separatorColor>{}},
    {L"crrowhover", kit::lists::ColorAttribute<&CDuiGridCtrlBase::m_rowHoverColor>{}},
    {L"row-height", kit::IntField<&CDuiGridCtrlBase::m_rowHeight, kit::kAnswerOne>{}},
    {L"header-height", kit::IntField<&CDuiGridCtrlBase::m_headerHeight, kit::kAnswerOne>{}},
    {L"left-pos", kit::IntField<&CDuiGridCtrlBase::m_leftPos, kit::kAnswerOne>{}},
    {L"wrap", kit::FlagField<&CDuiGridCtrlBase::m_wrap, kit::kAnswerOne>{}},
    {L"down-row", kit::FlagField<&CDuiGridCtrlBase::m_downRow, kit::kAnswerOne>{}},
    {L"bk-transparent", kit::IntField<&CDuiGridCtrlBase::m_bkTransparent, kit::kAnswerOne>{}},
    {L"grid-tip", kit::FlagField<&CDuiGridCtrlBase::m_gridTip, kit::kAnswerOne>{}},
    {L"column-sep", kit::FlagField<&CDuiGridCtrlBase::m_columnSeparators, kit::kAnswerZero>{}},
    {L"modify-column-width", kit::FlagField<&CDuiGridCtrlBase::m_modifyColumnWidth, kit::kAnswerZero>{}},
};

// The panel's attributes come first; only a negative result reaches the grid's table, so a name
// the panel accepts never gets here.
HRESULT CDuiGridCtrlBase::ApplyAttribute(CString name, CString value, BOOL loading) {
  const HRESULT result = CDuiPanel::ApplyAttribute(name, value, loading);
  if (result >= 0) return result;
  return kit::ApplyAttributeRow(*this, kAttributes, name, value, loading);
}

HRESULT CDuiGridCtrlBase::ApplyHeaderVAlign(const CString& value, BOOL) {
  // An unknown word returns E_FAIL and leaves the alignment as it was.
  return LookupAlignWord(kVerticalWords, value, m_headerVAlign) ? 0 : E_FAIL;
}
HRESULT CDuiGridCtrlBase::ApplyHeaderAlign(const CString& value, BOOL) {
  return LookupAlignWord(kHorizontalWords, value, m_headerAlign) ? 0 : E_FAIL;
}
HRESULT CDuiGridCtrlBase::ApplyHeaderImage(const CString& value, BOOL loading) {
  return ApplyHeaderImageAttribute(value, loading);
}
HRESULT CDuiGridCtrlBase::ApplyColumnSeparatorImage(const CString& value, BOOL loading) {
  return ApplyColumnSeparatorImageAttribute(value, loading);
}
HRESULT CDuiGridCtrlBase::ApplySeparatorImage(const CString& value, BOOL loading) {
  return ApplySeparatorImageAttribute(value, loading);
}
HRESULT CDuiGridCtrlBase::ApplyCheckImage(const CString& value, BOOL loading) {
  return ApplyCheckImageAttribute(value, loading);
}

HRESULT CDuiGridCtrlBase::ApplyTitleFont(const CString& value, BOOL loading) {
  int style = 0;
  // The style is stored only after the text reads; a failed read returns E_FAIL. A good one
  // returns 1 during loading and 0 afterwards.
  if (!kit::ReadFontAttribute(value, m_titleFontFace, m_titleFontSize, style)) return E_FAIL;
  m_titleFontStyle = static_cast<UINT>(style);
  return loading ? 1 : 0;
}

// Each use defines a resource loader, a file loader and an attribute handler for one image slot,
// all with the same frame count.
#define GRID_IMAGE_LOADERS(Name, slot, frames)                                          \
  BOOL CDuiGridCtrlBase::Load##Name##Resource(UINT id, CString type) {                   \
    return slot.LoadResource(id, type, m_imageEcm, frames);                              \
  }                                                                                      \
  BOOL CDuiGridCtrlBase::Load##Name##File(CString name) {                                \
    return slot.LoadFile(name, m_imageEcm, frames);                                      \
  }                                                                                      \
  HRESULT CDuiGridCtrlBase::Apply##Name##Attribute(CString text, BOOL loading) {         \
    if (!kit::LoadAttributeImage(slot, text, m_imageEcm, frames)) return E_FAIL;         \
    return loading ? 1 : 0;                                                              \
  }

// Header and separator images hold one frame; the check image holds six.
GRID_IMAGE_LOADERS(HeaderImage, m_headerImage, 1)
GRID_IMAGE_LOADERS(ColumnSeparatorImage, m_columnSeparatorImage, 1)
GRID_IMAGE_LOADERS(SeparatorImage, m_separatorImage, 1)
GRID_IMAGE_LOADERS(CheckImage, m_checkImage, 6)
#undef GRID_IMAGE_LOADERS

// ---------------------------------------------------------------------------------------
// XML

BOOL CDuiGridCtrlBase::LoadFromXmlNode(XmlNodeHandle node, BOOL) {
  // The base font control must load first; a failure stops here with nothing built.
  if (!CControlBaseFont::LoadFromXmlNode(node, TRUE)) return FALSE;
  if (node.IsValid()) {
    kit::PictureShareLoan sharing(m_loadPictures);
    // XML children are created before any row, from the grid's bounds.
    CreateChildrenFromXml(m_bounds, node);
    // Titles, contents, links and actions go through attribute expansion; ids, widths, checks and
    // colours are read as written.
    auto expanded = [](XmlNodeHandle element, LPCWSTR name) {
      return kit::ExpandAttributeText(element.GetAttribute(name).GetValue());
    };
    auto raw = [](XmlNodeHandle element, LPCWSTR name) { return CString(element.GetAttribute(name).GetValue()); };
    // An absent or unreadable colour stays 0, which the rows and cells treat as "no colour of its
    // own".
    auto color = [&raw](XmlNodeHandle element, LPCWSTR name) {
      Gdiplus::ARGB value = 0;
      ParseColorText(raw(element, name), value, 0);
      return value;
    };

    for (XmlNodeHandle column = node.GetChild(L"column"); column.IsValid();
         column = column.GetNextSiblingNamed(L"column")) {
      const CString width = raw(column, L"width");
      // 0xFFFF is kept when the XML has no alignment, and PaintRows then falls back to the grid's
      // alignment.
      UINT align = 0xFFFF, valign = 0xFFFF;
      LookupAlignWord(kHorizontalWords, raw(column, L"align"), align);
      LookupAlignWord(kVerticalWords, raw(column, L"valign"), valign);
      // A missing width becomes -1, a column that fills the rest of the grid.
      AppendColumn(expanded(column, L"title"), width.IsEmpty() ? -1 : kit::ParseIntText(width),
                   color(column, L"crtext"), align, valign);
    }
    // Laid out once for all the columns, before the cells take their places from them.
    LayoutColumns();

    for (XmlNodeHandle rowNode = node.GetChild(L"row"); rowNode.IsValid();
         rowNode = rowNode.GetNextSiblingNamed(L"row")) {
      CString image, rightImage;
      int imageIndex = -1, rightImageIndex = -1;
      kit::lists::ReadImageChoice(raw(rowNode, L"image"), image, imageIndex);
      kit::lists::ReadImageChoice(raw(rowNode, L"right-img"), rightImage, rightImageIndex);
      const CString check = raw(rowNode, L"check");
      // Once the budget refuses a row, this row and all later ones in the XML are dropped.
      if (!kit::ControlBudget::TakeRow(this)) break;
      AppendRow(MakeRow(raw(rowNode, L"id"), imageIndex, color(rowNode, L"crtext"), image, rightImageIndex,
                        rightImage, check.IsEmpty() ? -1 : kit::ParseIntText(check),
                        color(rowNode, L"crback")));
      const int row = GetRowCount() - 1;

      // The item number is the column index; items past the last column get no cell, so the check
      // below skips their controls.
      int number = 0;
      for (XmlNodeHandle item = rowNode.GetChild(L"item"); item.IsValid();
           item = item.GetNextSiblingNamed(L"item"), ++number) {
        CString itemImage;
        int itemIndex = -1;
        kit::lists::ReadImageChoice(raw(item, L"image"), itemImage, itemIndex);
        const CString link = expanded(item, L"link");
        // A link item keeps only its link, action, picture and colour; its title and content are
        // not read.
        if (!link.IsEmpty()) {
          SetSubItemLink(row, number, link, expanded(item, L"linkaction"), itemIndex, color(item, L"crtext"),
                         itemImage);
        } else {
          SetSubItem(row, number, expanded(item, L"title"), expanded(item, L"content"),
                     raw(item, L"font-title") == L"1", itemIndex, color(item, L"crtext"), itemImage);
        }
        if (GetSubItem(row, number) == nullptr) continue;
        for (XmlNodeHandle element = item.GetFirstChild(); element.IsValid(); element = element.GetNextSibling()) {
          // Elements with an empty name are skipped.
          if (*element.GetName() == L'\0') continue;
          CControlBase* control = CreateChildForTag(element.GetName());
          if (control == nullptr) continue;
          control->LoadFromXmlNode(element, TRUE);
          // Hidden until a paint places it in its cell.
          control->SetVisibleAndRedraw(FALSE);
          AppendChild(control);
          // Looked up again: building the control may have run code that changed the rows.
          if (GridCell* cell = GetSubItem(row, number)) cell->controls.push_back(control);
        }
      }
    }
  }
  // Laid out and repainted once for all rows, as appending them one by one would leave it.
  UpdateColumnScroll();
  CalcRowRects();
  RedrawGrid();
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Columns

const GridColumnSpec* CDuiGridCtrlBase::GetColumn(int index) const {
  // A null pointer outside the column range.
  return index >= 0 && index < GetColumnCount() ? &m_columns[index] : nullptr;
}

void CDuiGridCtrlBase::LayoutColumns() {
  const int W = m_bounds.Width();
  int x = 0;
  for (GridColumnSpec& column : m_columns) {
    // -1 takes the width left after the columns before it, and a negative result becomes 100. With
    // W 300 and widths 120 and -1, the columns are 120 and 180; with 350 and -1, the rest is -50,
    // so 100.
    int w = column.width == -1 ? W - x : column.width;
    if (w < 0) w = 100;
    column.rcHeader = CRect(x, 0, x + w, m_rowHeight);
    x += w;
  }
}

int CDuiGridCtrlBase::GetTotalColumnWidth() const {
  const int W = m_bounds.Width();
  long long x = 0;
  for (const GridColumnSpec& column : m_columns) {
    // The same widths as LayoutColumns, summed in 64 bits and capped at INT_MAX; the two must
    // agree, or scroll ranges and header rects drift apart.
    long long w = column.width == -1 ? W - x : column.width;
    if (w < 0) w = 100;
    x += w;
  }
  return static_cast<int>(std::min<long long>(x, INT_MAX));
}

// Only stores the column. The caller must lay out the columns before cells use their rects, as
// AddColumn and the XML load both do.
void CDuiGridCtrlBase::AppendColumn(CString title, int width, Gdiplus::ARGB textColor, UINT align, UINT valign) {
  GridColumnSpec column;
  column.title = title;
  column.width = width;
  column.textColor = textColor;
  column.align = align;
  column.valign = valign;
  m_columns.push_back(column);
}

BOOL CDuiGridCtrlBase::AddColumn(CString title, int width, Gdiplus::ARGB textColor, UINT align, UINT valign) {
  AppendColumn(title, width, textColor, align, valign);
  LayoutColumns();
  UpdateColumnScroll();
  RedrawGrid();
  return TRUE;
}

int CDuiGridCtrlBase::SetColumnWidth(int column, int width, int nextWidth) {
  if (column < 0 || column >= GetColumnCount()) return 0;
  m_columns[column].width = width;
  // A nextWidth of -1 leaves the next column's width as it was.
  if (nextWidth != -1 && column + 1 < GetColumnCount()) m_columns[column + 1].width = nextWidth;
  LayoutColumns();
  UpdateColumnScroll();
  CalcRowRects();
  RedrawGrid();
  // The laid-out width, so a fill column returns the width it received, not -1.
  return m_columns[column].rcHeader.Width();
}

// ---------------------------------------------------------------------------------------
// Rows and cells

int CDuiGridCtrlBase::InsertRow(CString id, int imageIndex, Gdiplus::ARGB textColor, CString image,
                                int rightImageIndex, CString rightImage, int check, Gdiplus::ARGB backColor) {
  // The new row always goes after the last one, and its index is returned.
  return InsertEntry(
      MakeRow(id, imageIndex, textColor, image, rightImageIndex, rightImage, check, backColor));
}

GridLine CDuiGridCtrlBase::MakeRow(CString id, int imageIndex, Gdiplus::ARGB textColor, CString image,
                                   int rightImageIndex, CString rightImage, int check,
                                   Gdiplus::ARGB backColor) const {
  GridLine row;
  row.id = id;
  row.check = check;
  row.imageIndex = imageIndex;
  row.rightImageIndex = rightImageIndex;
  row.textColor = textColor;
  row.backColor = backColor;
  // A colour of 0 counts as unset. SetRowColor and SetRowBackColor, by contrast, mark a colour as
  // set even when it is 0.
  row.hasTextColor = textColor != 0 ? TRUE : FALSE;
  row.hasBackColor = backColor != 0 ? TRUE : FALSE;
  row.Take(image, rightImage, m_image, m_imageEcm, m_loadPictures);
  return row;
}

void CDuiGridCtrlBase::AppendRow(GridLine row) {
  // Looks with user words reset them on every appended row, including rows read from XML.
  if (m_look.setsUserWords) {
    row.userFlag = 1;
    row.userValue = 0;
  }
  m_rows.push_back(std::move(row));
}

// The rows before keep their rectangles, and only painted ones can hold a check box to
// empty: an append lays out its own row, as the full layout would leave them all.
int CDuiGridCtrlBase::InsertEntry(GridLine row) {
  AppendRow(std::move(row));
  const int last = GetRowCount() - 1;
  m_paintedRows.Forget(last, last, [this](int i) { m_rows[i].rcCheck.SetRectEmpty(); });
  // LayoutRows lays out from the given row to the end, and here that is only the new row.
  LayoutRows(last);
  UpdateRowScroll();
  RedrawGrid();
  return last;
}

// The cell spans its column's header horizontally and its row vertically; the row and the column
// must both exist.
void CDuiGridCtrlBase::PlaceCellRect(int row, int item) {
  GridLine& line = m_rows[row];
  const CRect& header = m_columns[item].rcHeader;
  line.cells[item].rcCell = CRect(header.left, line.rcRow.top, header.right, line.rcRow.bottom);
}

GridCell* CDuiGridCtrlBase::EnsureCell(int row, int item, BOOL useTitleFont) {
  if (!IsRow(row) || item < 0 || item >= GetColumnCount()) return nullptr;
  GridLine& line = m_rows[row];
  // Grows the row up to the item. Each new cell is placed at once and takes the same useTitleFont;
  // a row with one cell asked for item 3 gains three cells.
  while (static_cast<int>(line.cells.size()) < item + 1) {
    GridCell cell;
    cell.textColor = 0;
    cell.useTitleFont = useTitleFont;
    line.cells.push_back(cell);
    PlaceCellRect(row, static_cast<int>(line.cells.size()) - 1);
  }
  return &line.cells[item];
}

void CDuiGridCtrlBase::TakeCellImage(GridCell& cell, int imageIndex, const CString& image) {
  cell.imageIndex = imageIndex;
  // Cleared first, so an empty or failing image leaves the cell without one.
  cell.image = nullptr;
  cell.imageWidth = 0;
  cell.imageHeight = 0;
  kit::lists::TakePicture(image, imageIndex, m_image, m_imageEcm, cell.image, cell.imageWidth, cell.imageHeight,
                          m_loadPictures);
}

BOOL CDuiGridCtrlBase::SetSubItem(int row, int item, CString title, CString content, BOOL useTitleFont,
                                  int imageIndex, Gdiplus::ARGB textColor, CString image) {
  // useTitleFont only applies when the cell is created here; an existing cell keeps its flag.
  GridCell* cell = EnsureCell(row, item, useTitleFont);
  if (cell == nullptr) return FALSE;
  cell->title = title;
  cell->content = content;
  cell->textColor = textColor;
  TakeCellImage(*cell, imageIndex, image);
  PlaceCellRect(row, item);
  return TRUE;
}

BOOL CDuiGridCtrlBase::SetSubItemLink(int row, int item, CString link, CString linkAction, int imageIndex,
                                      Gdiplus::ARGB textColor, CString image) {
  GridCell* cell = EnsureCell(row, item, FALSE);
  if (cell == nullptr) return FALSE;
  cell->link = link;
  cell->linkAction = linkAction;
  cell->textColor = textColor;
  TakeCellImage(*cell, imageIndex, image);
  PlaceCellRect(row, item);
  return TRUE;
}

BOOL CDuiGridCtrlBase::AddSubItemControl(int row, int item, CControlBase* control) {
  if (!IsRow(row) || item < 0 || item >= GetColumnCount()) return FALSE;
  // A missing cell is first made empty. A null control then still returns TRUE, with only the cell
  // made.
  if (GetSubItem(row, item) == nullptr) SetSubItem(row, item, CString(), CString(), FALSE, -1, 0, CString());
  GridCell* cell = GetSubItem(row, item);
  if (cell == nullptr) return FALSE;
  if (control != nullptr) {
    // A control made for another parent reports and repaints through the grid from here on.
    control->SetParentObject(this);
    cell->controls.push_back(control);
    control->SetVisibleAndRedraw(FALSE);
    AppendChild(control);
    RedrawGrid();
  }
  return TRUE;
}

BOOL CDuiGridCtrlBase::RemoveSubItemControl(CControlBase* control) {
  for (GridLine& row : m_rows) {
    for (GridCell& cell : row.cells) {
      auto it = std::find(cell.controls.begin(), cell.controls.end(), control);
      // Removed from every cell that holds it, then from the children.
      if (it != cell.controls.end()) cell.controls.erase(it);
    }
  }
  RemoveChild(control);
  return TRUE;
}

BOOL CDuiGridCtrlBase::RemoveSubItemControlByIdOrName(CString name, UINT id) {
  for (GridLine& row : m_rows) {
    for (GridCell& cell : row.cells) {
      auto it = std::find_if(cell.controls.begin(), cell.controls.end(), [&](CControlBase* control) {
        return control != nullptr && CDuiObject::MatchIdOrName(name, control, id);
      });
      if (it != cell.controls.end()) cell.controls.erase(it);
    }
  }
  RemoveChildByIdOrName(name, id);
  return TRUE;
}

// A control leaving the grid (removed here or by any other path) leaves its cell too.
void CDuiGridCtrlBase::OnChildRemoving(CControlBase* child) {
  for (GridLine& row : m_rows) {
    for (GridCell& cell : row.cells) {
      cell.controls.erase(std::remove(cell.controls.begin(), cell.controls.end(), child), cell.controls.end());
    }
  }
  CDuiPanel::OnChildRemoving(child);
}

BOOL CDuiGridCtrlBase::DeleteRow(int row) {
  if (!IsRow(row)) return FALSE;
  std::vector<CControlBase*> controls;
  // The controls are gathered first, because each RemoveChild reaches OnChildRemoving, which
  // erases from the very vectors being read.
  for (const GridCell& cell : m_rows[row].cells) controls.insert(controls.end(), cell.controls.begin(), cell.controls.end());
  for (CControlBase* control : controls) RemoveChild(control);
  m_rows.erase(m_rows.begin() + row);
  // Every row after the deleted one moves up, so all rows are laid out again.
  CalcRowRects();
  RedrawGrid();
  return TRUE;
}

void CDuiGridCtrlBase::ClearRows() {
  std::vector<CControlBase*> controls;
  for (const GridLine& row : m_rows) {
    for (const GridCell& cell : row.cells) controls.insert(controls.end(), cell.controls.begin(), cell.controls.end());
  }
  for (CControlBase* control : controls) RemoveChild(control);
  m_rows.clear();
  // With no rows, the bar is hidden and its area repainted directly, without a full row layout.
  if (m_vScroll != nullptr) {
    m_vScroll->SetVisibleFlag(FALSE);
    OnChildRedraw(m_vScroll->GetBounds(), TRUE, m_vScroll);
  }
  RedrawGrid();
}

GridLine* CDuiGridCtrlBase::GetRow(int row) { return IsRow(row) ? &m_rows[row] : nullptr; }

GridCell* CDuiGridCtrlBase::GetSubItem(int row, int item) {
  if (!IsRow(row) || item < 0 || item >= GetColumnCount()) return nullptr;
  // A column that exists but lies beyond this row's cells also gives null.
  if (item >= static_cast<int>(m_rows[row].cells.size())) return nullptr;
  return &m_rows[row].cells[item];
}

void CDuiGridCtrlBase::SetRowColor(int row, Gdiplus::ARGB color) {
  if (!IsRow(row)) return;
  m_rows[row].hasTextColor = TRUE;
  m_rows[row].textColor = color;
}

void CDuiGridCtrlBase::SetRowBackColor(int row, Gdiplus::ARGB color) {
  if (!IsRow(row)) return;
  m_rows[row].hasBackColor = TRUE;
  m_rows[row].backColor = color;
}

void CDuiGridCtrlBase::SetRowCheck(int row, int check) {
  if (IsRow(row)) m_rows[row].check = check;
}

// -1 for a row that does not exist.
int CDuiGridCtrlBase::GetRowCheck(int row) const { return IsRow(row) ? m_rows[row].check : -1; }

// ---------------------------------------------------------------------------------------
// Layout and scrolling

void CDuiGridCtrlBase::CalcRowRects() {
  m_paintedRows.Forget(0, 0, [](int) {});
  LayoutRows(0);
  UpdateRowScroll();
}

void CDuiGridCtrlBase::LayoutRows(int from) {
  // Rows are RowStep high, in content coordinates starting below the header: with h 30, row 4
  // spans 120 to 150. Check rects are emptied here.
  const int h = RowStep();
  const int width = m_bounds.Width() - m_scrollWidth;
  for (size_t i = static_cast<size_t>(from); i < m_rows.size(); ++i) {
    GridLine& row = m_rows[i];
    const int top = static_cast<int>(i) * h;
    row.rcRow = CRect(0, top, width, top + h);
    row.rcCheck.SetRectEmpty();
    for (size_t j = 0; j < row.cells.size() && j < m_columns.size(); ++j) {
      PlaceCellRect(static_cast<int>(i), static_cast<int>(j));
    }
  }
}

void CDuiGridCtrlBase::UpdateRowScroll() {
  const int h = RowStep();
  if (m_vScroll != nullptr) {
    const long long content = static_cast<long long>(GetRowCount()) * h;
    // Shown only when the rows are taller than the window below the header; the range is the rows'
    // height, capped at INT_MAX.
    m_vScroll->SetVisibleFlag(content > m_bounds.Height() - m_headerHeight ? TRUE : FALSE);
    OnChildRedraw(m_vScroll->GetBounds(), TRUE, m_vScroll);
    m_vScroll->SetRange(static_cast<int>(std::min<long long>(content, INT_MAX)));
  }
}

void CDuiGridCtrlBase::UpdateColumnScroll() {
  if (m_hScroll == nullptr) return;
  const int total = GetTotalColumnWidth();
  // Shown only when the columns are wider than the grid. It runs along the bottom, short of the
  // vertical bar's width.
  const BOOL overflow = total > m_bounds.Width() ? TRUE : FALSE;
  m_hScroll->SetVisibleFlag(overflow);
  OnChildRedraw(m_hScroll->GetBounds(), TRUE, m_hScroll);
  m_hScroll->SetRange(total);
  if (overflow) {
    m_hScroll->SetBounds(CRect(m_bounds.left, m_bounds.bottom - m_scrollWidth, m_bounds.right - m_scrollWidth,
                               m_bounds.bottom));
  }
}

// Rest columns are laid out again for the new width, so that their rectangles (which the
// hit tests and cells use) follow the grid's size.
void CDuiGridCtrlBase::ApplyBounds(CRect rc) {
  m_bounds = rc;
  LayoutColumns();
  const int total = GetTotalColumnWidth();
  for (size_t i = 0; i < m_children.size(); ++i) {
    CControlBase* child = m_children[i];
    if (child == nullptr) continue;
    // Id 1 is the vertical bar, along the right below the header. Id 2, the horizontal bar, is
    // moved only while the columns overflow.
    if (child->GetObjectId() == 1) {
      child->SetBounds(CRect(rc.right - m_scrollWidth, rc.top + m_headerHeight, rc.right, rc.bottom));
    } else if (child->GetObjectId() == 2 && total > rc.Width()) {
      child->SetBounds(CRect(rc.left, rc.bottom - m_scrollWidth, rc.right - m_scrollWidth, rc.bottom));
    }
  }
  UpdateColumnScroll();
  CalcRowRects();
}

// The position is converted with the inverse of the paint's mapping, so that the row
// shows whole after the next paint; it stays within the bar's range.
BOOL CDuiGridCtrlBase::EnsureRowVisible(int row) {
  if (m_vScroll == nullptr) return TRUE;
  const int h = RowStep();
  const int n = GetRowCount();
  // The row is clamped into range; an empty grid uses row 0.
  row = n > 0 ? std::clamp(row, 0, n - 1) : 0;
  // How far the rows can scroll: their height plus the header, less the grid's height; it may be
  // negative when the rows fit.
  const long long scrollable = static_cast<long long>(n) * h + m_headerHeight - m_bounds.Height();
  const int view = m_bounds.Height() - m_headerHeight;
  if (kit::lists::ScrollRowIntoView(*m_vScroll, static_cast<long long>(row) * h, h, scrollable, view)) RedrawGrid();
  return TRUE;
}

void CDuiGridCtrlBase::RedrawGrid() {
  // Repaints only when the grid is shown and has a parent.
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, TRUE, this);
}

// ---------------------------------------------------------------------------------------
// Painting

void CDuiGridCtrlBase::ChooseLeftPos() {
  // Runs only when the look asks for it, no left image is shown, and rows exist.
  if (!m_look.autoLeftPos || m_showLeftImage != 0 || m_rows.empty()) return;
  for (const GridLine& row : m_rows) {
    // The first row with a check box sets 30 and stops. Rows with -1 before it set 10, so checks
    // -1, -1, 1 give 30, and -1, 5 give 10. If no row has check 0, 1 or -1, the value stays as it
    // was.
    if (row.check == 0 || row.check == 1) {
      m_leftPos = 30;
      return;
    }
    if (row.check == -1) m_leftPos = 10;
  }
}

void CDuiGridCtrlBase::ComputeScrollState() {
  const int h = RowStep();
  const int W = m_bounds.Width();
  const int H = m_bounds.Height();
  const int C = W - m_scrollWidth;
  const int CW = std::max(GetTotalColumnWidth(), C);
  m_scrollX = 0;
  if (m_hScroll != nullptr && m_hScroll->GetRange() > 0) {
    // The horizontal position maps linearly onto the overflow: with CW 800, C 500, position 50 and
    // range 100, the scroll is 300 * 50 / 100 = 150.
    m_scrollX = static_cast<int>(static_cast<double>(CW - C) * m_hScroll->GetPosition() / m_hScroll->GetRange());
  }
  m_scrollY = kit::lists::PaintOffset(m_vScroll, static_cast<long long>(GetRowCount()) * h + m_headerHeight - H);
  // The first and last rows that reach the window below the header, for the vertical offset just
  // computed.
  kit::lists::VisibleRows(m_scrollY, H - m_headerHeight, h, GetRowCount(), m_firstVisibleRow, m_lastVisibleRow);
}

void CDuiGridCtrlBase::DrawContent(CDC* pDC, CRect) {
  // Run before painting, because PaintRows reads the left position and the visible rows.
  ChooseLeftPos();
  ComputeScrollState();
  const int W = m_bounds.Width();
  const int H = m_bounds.Height();
  if (pDC == nullptr || W <= 0 || H <= 0) return;
  const int h = RowStep();
  const int T = GetTotalColumnWidth();
  GridPaintTools tools(m_headerColor, m_titleColor);
  tools.W = W;
  tools.S = m_scrollWidth;
  tools.C = W - m_scrollWidth;
  tools.CW = std::max(T, tools.C);
  // The header plus the visible rows; an empty range counts as zero rows.
  tools.CH = std::max(0, m_lastVisibleRow - m_firstVisibleRow + 1) * h + m_headerHeight;
  // Where the window's top lies inside the cached rows, for the part of the first row scrolled
  // above it.
  tools.yOff = kit::lists::CacheViewTop(m_scrollY, m_firstVisibleRow, h);
  tools.left = m_scrollX;
  // The cache holds what the window shows, as wide as the grid and as high as the window
  // copied out of it, so that the copy never reads past the painted bitmap. The columns are
  // drawn in content coordinates shifted left by the horizontal scroll: a grid of very many
  // columns keeps no surface wider than itself.
  const int cacheWidth = W;
  const int cacheHeight = kit::lists::CacheHeight(tools.CH, tools.yOff, H);

  // The cache is repainted only when the image is stale or missing; otherwise it is just copied
  // out again.
  if (!m_imageCurrent || GetImageCacheDC() == nullptr) {
    PrepareImageCache(cacheWidth, cacheHeight, pDC);
    CDC* cache = GetImageCacheDC();
    if (cache == nullptr) return;
    ::PatBlt(cache->GetSafeHdc(), 0, 0, cacheWidth, cacheHeight, WHITENESS);
    const int C = tools.C;
    BlendWithVerticalFade(CRect(0, 0, C, m_headerHeight), cache, pDC,
                          CRect(m_bounds.left, m_bounds.top, m_bounds.left + C, m_bounds.top + m_headerHeight),
                          m_bkTransparent, m_bkTransparent);
    // The rows' background starts yOff down in the cache, matching the offset the copy reads from.
    BlendWithVerticalFade(CRect(0, m_headerHeight + tools.yOff, C, H + tools.yOff), cache, pDC,
                          CRect(m_bounds.left, m_bounds.top + m_headerHeight, m_bounds.left + C, m_bounds.bottom),
                          m_bkTransparent, m_bkTransparent);
    Gdiplus::Graphics graphics(cache->GetSafeHdc());
    // Everything after this is drawn at content x and lands m_scrollX further left in the cache.
    graphics.TranslateTransform(static_cast<Gdiplus::REAL>(-m_scrollX), 0);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    tools.titleFont = kit::lists::MakePixelFont(m_titleFontFace, m_titleFontSize, static_cast<int>(m_titleFontStyle));
    tools.cellFont = kit::lists::MakePixelFont(m_fontFace, m_fontSize, m_fontStyle);
    tools.headerFormat.SetAlignment(kit::lists::HorizontalAlignment(m_headerAlign));
    tools.headerFormat.SetLineAlignment(kit::lists::VerticalAlignment(m_headerVAlign));
    if (!m_wrap) {
      tools.headerFormat.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                                        Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    }

    if (m_headerHeight > 0 && !m_columns.empty()) {
      if (m_headerImage.image != nullptr) {
        DrawNineGridImage(0, CRect(0, 0, C, m_headerHeight), &graphics, m_headerImage.image.get(), 0, 0,
                          m_headerImage.width, m_headerImage.height);
      }
      int x = 0;
      for (size_t i = 0; i < m_columns.size(); ++i) {
        const GridColumnSpec& column = m_columns[i];
        const int w = column.width == -1 ? W - x : column.width;
        // A column whose span, plus its separator, lies outside the window is skipped, but x still
        // advances past it.
        if (!tools.ShowsColumn(x, x + w + m_columnSeparatorImage.width)) {
          x += w;
          continue;
        }
        // Every column but the last gets a separator at its right edge in the header.
        if (m_look.columnSeparators && m_columnSeparatorImage.image != nullptr && i + 1 < m_columns.size()) {
          graphics.DrawImage(m_columnSeparatorImage.image.get(),
                             Gdiplus::Rect(x + w, 0, m_columnSeparatorImage.width, m_headerHeight - 1), 0, 0,
                             m_columnSeparatorImage.width, m_columnSeparatorImage.height, Gdiplus::UnitPixel);
        }
        DrawShownString(graphics, column.title, tools.titleFont.get(),
                        Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), 0, static_cast<Gdiplus::REAL>(w),
                                       static_cast<Gdiplus::REAL>(m_headerHeight - 1)),
                        &tools.headerFormat, &tools.header);
        x += w;
      }
    }

    if (!m_rows.empty()) {
      PaintRows(graphics, tools);
      // Separators between the rows need both the look's switch and the "column-sep" attribute.
      if (m_look.columnSeparators && m_columnSeparators && m_columnSeparatorImage.image != nullptr) {
        int x = 0;
        for (size_t i = 0; i + 1 < m_columns.size(); ++i) {
          const int w = m_columns[i].width == -1 ? W - x : m_columns[i].width;
          if (!tools.ShowsColumn(x + w, x + w + m_columnSeparatorImage.width)) {
            x += w;
            continue;
          }
          graphics.DrawImage(m_columnSeparatorImage.image.get(),
                             Gdiplus::Rect(x + w, m_headerHeight, m_columnSeparatorImage.width,
                                           tools.CH - m_headerHeight),
                             0, 0, m_columnSeparatorImage.width, m_columnSeparatorImage.height, Gdiplus::UnitPixel);
          x += w;
        }
      }
      // Controls in rows outside the visible range are hidden.
      HideControlsOutside(m_firstVisibleRow, m_lastVisibleRow);
    }
  }

  CDC* cache = GetImageCacheDC();
  if (cache == nullptr) return;
  const int C = tools.C;
  if (m_headerHeight > 0) pDC->BitBlt(m_bounds.left, m_bounds.top, C, m_headerHeight, cache, 0, 0, SRCCOPY);
  // The horizontal bar's strip is left out of the copy while the columns overflow.
  const int rowsHeight = H - m_headerHeight - (T > W ? m_scrollWidth : 0);
  if (rowsHeight > 0) {
    pDC->BitBlt(m_bounds.left, m_bounds.top + m_headerHeight, C, rowsHeight, cache, 0,
                m_headerHeight + tools.yOff, SRCCOPY);
  }
}

void CDuiGridCtrlBase::PaintRows(Gdiplus::Graphics& graphics, GridPaintTools& tools) {
  const int h = RowStep();
  const int S = tools.S;
  const int CW = tools.CW;
  const Gdiplus::REAL half = h * 0.5f;
  // Records which rows were painted.
  m_paintedRows.Add(m_firstVisibleRow, std::min(m_lastVisibleRow, GetRowCount() - 1));
  for (int i = m_firstVisibleRow; i <= m_lastVisibleRow && i < GetRowCount(); ++i) {
    GridLine& row = m_rows[i];
    const int v = i - m_firstVisibleRow;
    // The row's top in the cache: the header, then one step for each visible row before it.
    const int top = m_headerHeight + v * h;

    // The hover colour wins over the row's own background and stops hoverTrim short of the right
    // edge.
    if (i == m_hoverRow && m_rowHoverColor != 0) {
      Gdiplus::SolidBrush fill{Gdiplus::Color(m_rowHoverColor)};
      graphics.FillRectangle(&fill, 0, top, CW - m_look.hoverTrim, h);
    } else if (row.hasBackColor) {
      Gdiplus::SolidBrush fill{Gdiplus::Color(row.backColor)};
      graphics.FillRectangle(&fill, 0, top, CW, h);
    }

    const kit::lists::RowPicturePaint place{top, i * h, h, CW, m_valign, i == m_hoverRow ? TRUE : FALSE,
                                            m_look.checkX, m_look.ownImageShift};
    int rightRoom = 0;  // the grid's text does not keep clear of the right image
    int tx = kit::lists::PaintRowPictures(graphics, row, place, m_checkImage, m_image, rightRoom);
    // A nonzero left position replaces wherever the row pictures left the text.
    if (m_leftPos != 0) tx = m_leftPos;

    for (size_t j = 0; j < row.cells.size() && j < m_columns.size(); ++j) {
      GridCell& cell = row.cells[j];
      const GridColumnSpec& column = m_columns[j];
      const BOOL twoLines = !cell.content.IsEmpty() && cell.link.IsEmpty();
      const Gdiplus::REAL lineHeight = static_cast<Gdiplus::REAL>(twoLines ? h / 2 - 2 : h - 2);
      // The first cell runs from tx to its right edge, so a cell from 0 to 200 with tx 30 gets
      // 170; other cells keep their full width.
      Gdiplus::RectF text(tx - m_look.textShift, static_cast<Gdiplus::REAL>(top + 1),
                          static_cast<Gdiplus::REAL>(j == 0 ? cell.rcCell.right - tx - cell.rcCell.left
                                                            : cell.rcCell.Width()),
                          lineHeight);
      // A box reaching past the content width loses the bar's width.
      if (static_cast<int>(text.X + text.Width) > CW) text.Width -= S;
      // The picture moves the text's left edge, never its right one, where the cell's
      // controls end.
      const auto placeControls = [&] {
        if (cell.controls.empty()) return;
        CRect rc(tx, top + 1, static_cast<int>(text.X + text.Width), top + h - 1);
        if (rc.right > CW) rc.right -= S;
        PlaceCellControls(cell, rc, tools);
      };
      const int cellLeft = std::min(tx, static_cast<int>(text.X));
      const int cellRight = std::max(static_cast<int>(text.X + text.Width), tx + std::max(0, cell.imageWidth)) + 1;
      // Off-window cells skip painting; their controls are still placed, and tx advances as usual.
      if (!tools.ShowsColumn(cellLeft, cellRight)) {
        // Its controls are still placed: they hide when their cell is out of the window.
        placeControls();
        tx = j == 0 ? cell.rcCell.right : tx + cell.rcCell.Width();
        continue;
      }

      // A picture returns how far it pushes the text right.
      const int textOffset = kit::lists::PaintPicture(graphics, cell.image, cell.imageWidth, cell.imageHeight,
                                                      cell.imageIndex, m_image, tx, 0, top, h, m_valign);
      text.X += textOffset;
      text.Width -= textOffset;

      // Precedence: the hover colour, then the pressed colour, then the cell's colour, then the
      // row's, then the grid's text colour.
      Gdiplus::ARGB color = m_textColor;
      if (i == m_hoverRow && m_hoverColor != 0) {
        color = m_hoverColor;
      } else if (i == m_pressedRow && m_pushColor != 0) {
        color = m_pushColor;
      } else if (cell.textColor != 0) {
        color = cell.textColor;
      } else if (row.hasTextColor) {
        color = row.textColor;
      }
      // Measured unwrapped against the box; these flags decide whether hovering shows a tip.
      cell.titleTruncated = kit::lists::MeasureNoWrapWidth(tools.cellFont.get(), cell.title) > text.Width;
      cell.contentTruncated = kit::lists::MeasureNoWrapWidth(tools.cellFont.get(), cell.content) > text.Width;
      Gdiplus::ARGB firstColor = color;
      const CString& shown = cell.link.IsEmpty() ? cell.title : cell.link;
      // A link's colour ignores the row's colour and the pressed state: the hover colour applies
      // only while its own item is hovered.
      if (!cell.link.IsEmpty()) {
        firstColor = m_textColor;
        if (i == m_hoverRow && static_cast<int>(j) == row.hoverItem) {
          firstColor = m_hoverColor;
        } else if (cell.textColor != 0) {
          firstColor = cell.textColor;
        }
      }
      Gdiplus::StringFormat format(0, LANG_NEUTRAL);
      // 0xFFFF in a column defers to the grid's alignment.
      format.SetAlignment(kit::lists::HorizontalAlignment(column.align == 0xFFFF ? m_align : column.align));
      format.SetLineAlignment(kit::lists::VerticalAlignment(column.valign == 0xFFFF ? m_valign : column.valign));
      if (!m_wrap) {
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
      }
      Gdiplus::SolidBrush firstBrush{Gdiplus::Color(firstColor)};
      Gdiplus::SolidBrush textBrush{Gdiplus::Color(color)};
      // The title font and colour hold for a link as for a title.
      const BOOL titleFont = cell.useTitleFont;
      graphics.DrawString(shown, shown.GetLength(), titleFont ? tools.titleFont.get() : tools.cellFont.get(), text,
                          &format, titleFont ? static_cast<Gdiplus::Brush*>(&tools.title) : &firstBrush);
      if (twoLines) {
        // The content line sits in the lower half: it starts h/2 + 3 below the row's top and is
        // h/2 - 4 high.
        Gdiplus::RectF second(text.X, top + 1 + half + 2, text.Width, half - 4);
        DrawShownString(graphics, cell.content, tools.cellFont.get(), second, &format, &textBrush);
      }

      placeControls();
      // The first cell hands on its right edge, and each later cell advances by its width.
      tx = j == 0 ? cell.rcCell.right : tx + cell.rcCell.Width();
    }

    // The separator goes at the row's bottom, which is also the next row's top.
    if (m_separatorImage.image != nullptr) {
      graphics.DrawImage(m_separatorImage.image.get(), 0, top + h, CW - 2 - m_look.separatorImageTrim,
                         m_separatorImage.height);
    } else if (m_separatorColor != 0) {
      Gdiplus::SolidBrush line{Gdiplus::Color(m_separatorColor)};
      graphics.FillRectangle(&line, 0, top + h, CW - 2, 1);
    }
  }
}

// Places each control of the cell by its own "pos" inside the cell (in window space) and
// shows it only when it lies whole inside the rows' window of the grid.
void CDuiGridCtrlBase::PlaceCellControls(GridCell& cell, const CRect& cacheRect, const GridPaintTools& tools) {
  CRect rc = cacheRect;
  // From cache coordinates to the window's: shifted by the bounds, less the horizontal scroll and
  // the cache's view offset.
  rc.OffsetRect(m_bounds.left - m_scrollX, m_bounds.top - tools.yOff);
  const std::vector<CControlBase*> controls = cell.controls;  // placing may ask for repaints
  kit::lists::CellControlsRedraw redraw(*this);
  for (CControlBase* control : controls) {
    if (control == nullptr) continue;
    const auto before = kit::lists::CellControlsRedraw::Of(*control);
    control->PlaceInCell(rc);
    const CRect placed = control->GetBounds();
    // A control counts as inside only when it lies wholly within the rows' window below the
    // header.
    const BOOL inside = placed.top >= m_bounds.top + m_headerHeight && placed.bottom <= m_bounds.bottom &&
                        placed.left >= m_bounds.left && placed.right <= m_bounds.right;
    control->SetVisibleFlag(inside);
    redraw.Placed(control, before);
  }
  redraw.Ask();
}

void CDuiGridCtrlBase::HideControlsOutside(int first, int last) {
  // Those hidden already ask for nothing; the rest ask once together.
  kit::lists::CellControlsRedraw redraw(*this);
  for (int i = 0; i < GetRowCount(); ++i) {
    if (i >= first && i <= last) continue;
    for (const GridCell& cell : m_rows[i].cells) {
      for (CControlBase* control : cell.controls) {
        if (control == nullptr || !control->IsVisible()) continue;
        const auto before = kit::lists::CellControlsRedraw::Of(*control);
        control->SetVisibleFlag(FALSE);
        redraw.Placed(control, before);
      }
    }
  }
  redraw.Ask();
}

// ---------------------------------------------------------------------------------------
// Hit tests and tips

BOOL CDuiGridCtrlBase::IsPointInRow(const GridLine& row, CPoint pt) const {
  CRect rc = row.rcRow;
  // The row spans the full width, so only the vertical scroll applies; check boxes and cells below
  // also subtract m_scrollX.
  rc.OffsetRect(m_bounds.left, m_bounds.top + m_headerHeight - m_scrollY);
  return rc.PtInRect(pt);
}

BOOL CDuiGridCtrlBase::IsPointInCheckBox(const GridLine& row, CPoint pt) const {
  CRect rc = row.rcCheck;
  rc.OffsetRect(m_bounds.left - m_scrollX, m_bounds.top + m_headerHeight - m_scrollY);
  return rc.PtInRect(pt);
}

int CDuiGridCtrlBase::SubItemAtPoint(const GridLine& row, CPoint pt) const {
  for (size_t j = 0; j < row.cells.size(); ++j) {
    CRect rc = row.cells[j].rcCell;
    rc.OffsetRect(m_bounds.left - m_scrollX, m_bounds.top + m_headerHeight - m_scrollY);
    // The first cell's hit area starts m_leftPos in, past the row's pictures.
    if (j == 0) rc.left += m_leftPos;
    if (rc.PtInRect(pt)) return static_cast<int>(j);
  }
  return -1;
}

CRect CDuiGridCtrlBase::ColumnEdgeZone(int column) const {
  if (column < 0 || column >= GetColumnCount()) return CRect();
  const CRect& header = m_columns[column].rcHeader;
  // A grab zone around a column's right edge, from 2 pixels left of it to 2 past the separator:
  // edge 120 with a 4-pixel separator gives 118 to 126.
  CRect zone(header.right - 2, header.top, header.right + m_columnSeparatorImage.width + 2, header.bottom);
  zone.OffsetRect(m_bounds.left - m_scrollX, m_bounds.top);
  return zone;
}

int CDuiGridCtrlBase::ColumnEdgeAt(CPoint pt) const {
  for (int i = 0; i < GetColumnCount(); ++i) {
    if (ColumnEdgeZone(i).PtInRect(pt)) return i;
  }
  return -1;
}

void CDuiGridCtrlBase::ShowSubItemTip(int row, int item, CString text) {
  if (!IsRow(row)) return;
  // The same cell at the same scroll position is not shown again.
  if (row == m_tipRow && item == m_tipItem && m_tipScrollY == m_scrollY) return;
  const GridCell* cell = GetSubItem(row, item);
  // A tip appears only when the title or content did not fit at the last paint; otherwise any tip
  // is hidden.
  if (cell != nullptr && (cell->titleTruncated || cell->contentTruncated)) {
    CRect rc = cell->rcCell;
    rc.OffsetRect(m_bounds.left, m_bounds.top + m_headerHeight - m_scrollY);
    ShowTooltip(this, text, TRUE, 0, rc);
  } else {
    HideTooltip();
  }
  // Remembered even when the tip was hidden, so repeated moves over the same cell do nothing.
  m_tipRow = row;
  m_tipItem = item;
  m_tipScrollY = m_scrollY;
}

void CDuiGridCtrlBase::HideSubItemTip() {
  HideTooltip();
  m_tipRow = -1;
  m_tipItem = -1;
  m_tipScrollY = 0;
}

void CDuiGridCtrlBase::ServeCellTip(int row) {
  if (!m_gridTip || !IsRow(row)) return;
  const GridCell* cell = GetSubItem(row, m_rows[row].hoverItem);
  // A truncated title is preferred over truncated content.
  if (cell != nullptr && cell->titleTruncated) {
    ShowSubItemTip(row, m_rows[row].hoverItem, cell->title);
  } else if (cell != nullptr && cell->contentTruncated) {
    ShowSubItemTip(row, m_rows[row].hoverItem, cell->content);
  } else {
    HideSubItemTip();
  }
}

// ---------------------------------------------------------------------------------------
// Mouse. A report may run a handler that changes the rows (or drops the grid): nothing
// read before a report is trusted after it.

BOOL CDuiGridCtrlBase::HandleMouseMove(UINT, CPoint pt) {
  if (m_rows.empty()) return FALSE;
  const int oldHover = m_hoverRow;
  const int oldDragState = m_dragState;
  const BOOL oldOverEdge = m_overColumnEdge;
  BOOL changed = FALSE;
  const BOOL inside = m_bounds.PtInRect(pt);
  if (inside) {
    if (m_look.reportsHover) {
      // The hover report comes first; afterwards the grid may be gone, or its rows emptied.
      if (!StillInTreeAfterReport(EVENT_HOVER, 0, 0)) return FALSE;
      if (m_rows.empty()) return FALSE;
    }
    // Within the same hovered row only the hovered item changes. This path returns FALSE at once,
    // without the column-edge checks below.
    if (IsRow(m_hoverRow) && IsPointInRow(m_rows[m_hoverRow], pt)) {
      GridLine& row = m_rows[m_hoverRow];
      const int item = SubItemAtPoint(row, pt);
      const BOOL itemChanged = item != row.hoverItem;
      row.hoverItem = item;
      if (itemChanged) RedrawGrid();
      ServeCellTip(m_hoverRow);
      return FALSE;
    }
    m_hoverRow = -1;
    // Over the pressed row the item is tracked, but m_hoverRow stays -1, because that row counts
    // as pressed.
    if (IsRow(m_pressedRow) && IsPointInRow(m_rows[m_pressedRow], pt)) {
      GridLine& row = m_rows[m_pressedRow];
      const int item = SubItemAtPoint(row, pt);
      changed = item != row.hoverItem;
      row.hoverItem = item;
      ServeCellTip(m_pressedRow);
    } else {
      // Otherwise the first row under the point becomes hovered.
      for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!IsPointInRow(m_rows[i], pt)) continue;
        const int item = SubItemAtPoint(m_rows[i], pt);
        changed = item != m_rows[i].hoverItem;
        m_rows[i].hoverItem = item;
        m_hoverRow = static_cast<int>(i);
        break;
      }
    }
  } else {
    m_hoverRow = -1;
  }

  if (m_modifyColumnWidth && inside) {
    if (m_dragState == 2) {
      // While dragging (state 2), the edge follows the pointer in content x, so the horizontal
      // scroll is added back.
      MoveColumnEdge(m_dragColumn, pt.x - m_bounds.left + m_scrollX);
      return TRUE;
    }
    // The cursor is switched only when no press began inside the grid.
    if (!m_pressedInside) {
      m_overColumnEdge = ColumnEdgeAt(pt) >= 0 ? TRUE : FALSE;
      m_dragState = 0;
      m_cursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(m_overColumnEdge ? 32644 : 32512));
    }
  }
  // Repaints only when the hover row, hovered item, drag state or edge state changed.
  if (m_hoverRow == oldHover && !changed && m_dragState == oldDragState && m_overColumnEdge == oldOverEdge) {
    return FALSE;
  }
  RedrawGrid();
  return TRUE;
}

BOOL CDuiGridCtrlBase::PressRow(UINT event, CPoint pt, BOOL repaint) {
  if (IsRow(m_hoverRow)) {
    GridLine& row = m_rows[m_hoverRow];
    // A press on the check box is left to the release, which toggles it.
    if (!IsPointInRow(row, pt) || IsPointInCheckBox(row, pt)) return FALSE;
    row.hoverItem = SubItemAtPoint(row, pt);
    // Pressing the row that is already pressed reports nothing.
    if (m_pressedRow == m_hoverRow) return FALSE;
    const int item = row.hoverItem;
    const int index = m_hoverRow;
    // With down-row set, the hovered row becomes the pressed row and stops counting as hovered.
    if (m_downRow) {
      m_pressedRow = m_hoverRow;
      m_hoverRow = -1;
    }
    if (!StillInTreeAfterReport(event, static_cast<WPARAM>(index), static_cast<LPARAM>(item))) return TRUE;
    if (repaint) RedrawGrid();
    return TRUE;
  }
  // With nothing hovered, a press on the pressed row reports again, changing no state.
  if (IsRow(m_pressedRow)) {
    GridLine& row = m_rows[m_pressedRow];
    if (!IsPointInRow(row, pt) || IsPointInCheckBox(row, pt)) return FALSE;
    row.hoverItem = SubItemAtPoint(row, pt);
    ReportToParent(event, static_cast<WPARAM>(m_pressedRow), static_cast<LPARAM>(row.hoverItem));
    return TRUE;
  }
  return FALSE;
}

BOOL CDuiGridCtrlBase::HandleLeftButtonDown(UINT, CPoint pt) {
  FocusHostWindow();
  if (!m_disable && m_modifyColumnWidth) {
    const int column = ColumnEdgeAt(pt);
    if (column >= 0) {
      const int oldState = m_dragState;
      // Over a column edge, a press starts a drag, returning TRUE only when the drag state
      // changed; otherwise the press goes on to the rows.
      m_dragState = 2;
      m_dragColumn = column;
      if (oldState != m_dragState) {
        if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, FALSE, this);
        return TRUE;
      }
    }
  }
  if (m_rows.empty()) return FALSE;
  return PressRow(EVENT_PRESS, pt, TRUE);
}

BOOL CDuiGridCtrlBase::ToggleCheckAt(CPoint pt) {
  const int index = kit::lists::ReleasedRow(m_hoverRow, m_pressedRow, GetRowCount());
  if (index < 0) return FALSE;
  GridLine& row = m_rows[index];
  // The release must land on that row's check box.
  if (!IsPointInRow(row, pt) || !IsPointInCheckBox(row, pt)) return FALSE;
  row.check = kit::lists::ToggledCheck(row.check);
  const int check = row.check;
  if (!StillInTreeAfterReport(EVENT_CHECK_CHANGED, static_cast<WPARAM>(index), static_cast<LPARAM>(check))) return TRUE;
  RedrawGrid();
  return TRUE;
}

BOOL CDuiGridCtrlBase::HandleLeftButtonUp(UINT, CPoint pt) {
  if (!m_disable && m_modifyColumnWidth) {
    // After a drag, the state becomes 1 when the pointer is over an edge and 0 otherwise, and the
    // edge moves once more to the release point.
    m_dragState = ColumnEdgeAt(pt) >= 0 ? 1 : 0;
    if (m_dragColumn != -1) MoveColumnEdge(m_dragColumn, pt.x - m_bounds.left + m_scrollX);
  }
  // Cleared on every release, so a later move cannot go on dragging.
  m_dragColumn = -1;
  if (m_rows.empty()) return FALSE;
  return ToggleCheckAt(pt);
}

BOOL CDuiGridCtrlBase::HandleLeftDoubleClick(UINT, CPoint pt) {
  if (m_rows.empty() || !m_bounds.PtInRect(pt)) return FALSE;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    // The first row under the point wins; a double click on a check box is not reported.
    if (!IsPointInRow(m_rows[i], pt) || IsPointInCheckBox(m_rows[i], pt)) continue;
    ReportToParent(EVENT_DOUBLE_CLICK, static_cast<WPARAM>(i), static_cast<LPARAM>(SubItemAtPoint(m_rows[i], pt)));
    return TRUE;
  }
  return FALSE;
}

// The wheel refuses only when the rows fit the rows' window, the same rule that hides
// the bar.
BOOL CDuiGridCtrlBase::HandleScroll(BOOL, UINT direction, CPoint) {
  if (m_vScroll == nullptr ||
      static_cast<long long>(GetRowCount()) * RowStep() <= m_bounds.Height() - m_headerHeight) {
    return FALSE;
  }
  // Repaints only when the bar's position moved.
  if (kit::lists::StepScrollBar(*m_vScroll, direction)) RedrawGrid();
  return TRUE;
}

BOOL CDuiGridCtrlBase::HandleRightButtonDown(UINT, CPoint pt) {
  if (m_rows.empty()) return FALSE;
  // Unlike the left button, focus is taken only when the grid has rows.
  FocusHostWindow();
  return PressRow(EVENT_RBUTTON_DOWN, pt, TRUE);
}

BOOL CDuiGridCtrlBase::HandleRightButtonUp(UINT, CPoint pt) {
  if (m_rows.empty()) return FALSE;
  const int index = kit::lists::ReleasedRow(m_hoverRow, m_pressedRow, GetRowCount());
  if (index < 0) return FALSE;
  GridLine& row = m_rows[index];
  if (!IsPointInRow(row, pt) || IsPointInCheckBox(row, pt)) return FALSE;
  row.hoverItem = SubItemAtPoint(row, pt);
  if (!StillInTreeAfterReport(EVENT_RBUTTON_UP, static_cast<WPARAM>(index), static_cast<LPARAM>(row.hoverItem))) return TRUE;
  RedrawGrid();
  return TRUE;
}

void CDuiGridCtrlBase::MoveColumnEdge(int column, int x) {
  if (column < 0 || column >= GetColumnCount()) return;
  const GridColumnSpec& spec = m_columns[column];
  int current = spec.width;
  if (current == -1) {
    // A fill column's width is the room from its left edge to the grid's right edge.
    current = m_bounds.Width() - spec.rcHeader.left;
    if (current < 0) current = 100;
  }
  // The edge moves by the pointer's distance from it: with width 100, right edge 150 and x 170,
  // the new width is 120. A negative result changes nothing.
  const int wanted = current + x - spec.rcHeader.right;
  // The next column is passed its own width, so it keeps it.
  const int next = column + 1 < GetColumnCount() ? m_columns[column + 1].width : -1;
  if (wanted >= 0) SetColumnWidth(column, wanted, next);
}

// ---------------------------------------------------------------------------------------
// Events

// Events are told apart by id: 1 and 2 are the bars, the grid's own id its rows, any
// other id a cell control. A control given id 1 or 2 in XML shares the id of a bar and
// its events go to whichever comes first among the children.
LRESULT CDuiGridCtrlBase::DispatchControlEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) {
  // A bar's value change only repaints.
  if ((id == 1 || id == 2) && event == EVENT_VALUE_CHANGED) {
    RedrawGrid();
  } else if (id == m_id && event == EVENT_PRESS && lParam != -1) {
    const GridLine* row = GetRow(static_cast<int>(wParam));
    if (row != nullptr && lParam >= 0 && lParam < static_cast<LPARAM>(row->cells.size())) {
      const CString action = row->cells[static_cast<size_t>(lParam)].linkAction;
      DuiSystem* kit = DuiSystem::Existing();
      if (!action.IsEmpty() && kit != nullptr) {
        kit->QueueActionTask(m_id, EVENT_CLICK, wParam, lParam, m_name, action, m_parent);
      }
    }
  }
  return CDuiPanel::DispatchControlEvent(id, event, wParam, lParam);
}
