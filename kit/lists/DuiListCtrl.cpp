/*
 * Implements a scrolling list of rows, each with a title, an optional content line, a time text,
 * up to two links, a check value and left and right pictures. Rows come from XML "row" children or
 * the insert calls. Layout gives each row a rectangle one row step high in list coordinates, and
 * the child with id 1 is sized as the bar at the right and shown only when the rows are taller
 * than the control. Painting fills an off-screen cache with the visible rows, sets each row's link
 * rectangles and truncation flags, and copies the viewed window to the device. The mouse handlers
 * read those rectangles and flags to track a hover row and a pressed row, show tips and report
 * presses, check changes and double clicks; DispatchControlEvent queues link actions as click
 * tasks.
 */
#include "kit/lists/DuiListCtrl.h"

#include <algorithm>

#include "kit/AttributeTable.h"
#include "kit/ColorText.h"
#include "kit/ControlBudget.h"
#include "kit/ControlEvent.h"
#include "kit/DrawUtils.h"
#include "kit/DuiScrollVertical.h"
#include "kit/DuiSystem.h"
#include "kit/IntText.h"
#include "kit/XmlAccess.h"
#include "kit/controls/Area.h"

// The GDI+ objects of one paint.
struct ListPaintTools {
  // Both fonts are filled in DrawContent by the pixel-font helper, one from the title font
  // settings and one from the control's own font.
  std::unique_ptr<Gdiplus::Font> titleFont;
  std::unique_ptr<Gdiplus::Font> rowFont;
  // The left format carries the control's alignment and word ellipsis for title and content; the
  // right one is far-aligned, for links and time.
  Gdiplus::StringFormat leftFormat;
  Gdiplus::StringFormat rightFormat;
  Gdiplus::SolidBrush text;
  Gdiplus::SolidBrush hover;
  Gdiplus::SolidBrush push;
  Gdiplus::SolidBrush title;
  Gdiplus::SolidBrush separator;
  int height;  // of a row
  int first;   // first visible row

  // Each ARGB colour becomes a solid brush; the string formats start with no flags and a neutral
  // language, and DrawContent sets their alignment afterwards.
  ListPaintTools(Gdiplus::ARGB textColor, Gdiplus::ARGB hoverColor, Gdiplus::ARGB pushColor,
                 Gdiplus::ARGB titleColor, Gdiplus::ARGB separatorColor)
      : leftFormat(0, LANG_NEUTRAL),
        rightFormat(0, LANG_NEUTRAL),
        text(Gdiplus::Color(textColor)),
        hover(Gdiplus::Color(hoverColor)),
        push(Gdiplus::Color(pushColor)),
        title(Gdiplus::Color(titleColor)),
        separator(Gdiplus::Color(separatorColor)) {}
};

// ---------------------------------------------------------------------------------------
// Construction

CDuiListCtrl::CDuiListCtrl(HWND host, CDuiObject* parent)
    : CDuiPanel(host, parent), m_titleFontFace(DuiSystem::ResolveFontFace(CString())) {
  m_doubleClick = TRUE;
  // Kept over the row area; it leaves the pixels under it as they are.
  m_area = new CArea(host, this, 3, CRect());
  // The area has object id 3; ApplyBounds finds it by that id and sizes it to the row area left of
  // the bar.
  AppendChild(m_area);
}

CDuiListCtrl::~CDuiListCtrl() = default;

// ---------------------------------------------------------------------------------------
// Attributes. Colours and numbers answer 1 whatever the text; the list's flags are plain
// numbers ("true" reads as 0).

const kit::AttributeRow<CDuiListCtrl> CDuiListCtrl::kAttributes[] = {
    {L"img-sep", &CDuiListCtrl::ApplySeparatorImage},
    {L"img-check", &CDuiListCtrl::ApplyCheckImage},
    {L"font-title", &CDuiListCtrl::ApplyTitleFont},
    {L"crtext", kit::lists::ColorAttribute<&CDuiListCtrl::m_textColor>{}},
    {L"crhover", kit::lists::ColorAttribute<&CDuiListCtrl::m_hoverColor>{}},
    {L"crpush", kit::lists::ColorAttribute<&CDuiListCtrl::m_pushColor>{}},
    {L"crtitle", kit::lists::ColorAttribute<&CDuiListCtrl::m_titleColor>{}},
    {L"crsep", kit::lists::ColorAttribute<&CDuiListCtrl::m_separatorColor>{}},
    {L"crrowhover", kit::lists::ColorAttribute<&CDuiListCtrl::m_rowHoverColor>{}},
    {L"row-height", kit::IntField<&CDuiListCtrl::m_rowHeight, kit::kAnswerOne>{}},
    {L"wrap", kit::IntField<&CDuiListCtrl::m_wrap, kit::kAnswerOne>{}},
    {L"down-row", kit::IntField<&CDuiListCtrl::m_keepPressedRow, kit::kAnswerOne>{}},
    {L"bk-transparent", kit::IntField<&CDuiListCtrl::m_bkTransparent, kit::kAnswerOne>{}},
    {L"row-tip", kit::IntField<&CDuiListCtrl::m_rowTip, kit::kAnswerOne>{}},
};

// The panel's attributes come first; a negative HRESULT means the panel did not take the name, and
// only then is the list's table searched.
HRESULT CDuiListCtrl::ApplyAttribute(CString name, CString value, BOOL loading) {
  const HRESULT result = CDuiPanel::ApplyAttribute(name, value, loading);
  if (result >= 0) return result;
  return kit::ApplyAttributeRow(*this, kAttributes, name, value, loading);
}

HRESULT CDuiListCtrl::ApplySeparatorImage(const CString& value, BOOL loading) {
  return ApplySeparatorImageAttribute(value, loading);
}
HRESULT CDuiListCtrl::ApplyCheckImage(const CString& value, BOOL loading) {
  return ApplyCheckImageAttribute(value, loading);
}
HRESULT CDuiListCtrl::ApplyTitleFont(const CString& value, BOOL loading) {
  return ApplyTitleFontAttribute(value, loading);
}

BOOL CDuiListCtrl::LoadSeparatorImageResource(UINT id, CString type) {
  return m_separatorImage.LoadResource(id, type, m_imageEcm, 1);
}
BOOL CDuiListCtrl::LoadSeparatorImageFile(CString name) { return m_separatorImage.LoadFile(name, m_imageEcm, 1); }
// On success the result is 1 while loading and 0 otherwise, and E_FAIL when the image does not
// load; the check image and title font keep the same convention.
HRESULT CDuiListCtrl::ApplySeparatorImageAttribute(CString text, BOOL loading) {
  if (!kit::LoadAttributeImage(m_separatorImage, text, m_imageEcm, 1)) return E_FAIL;
  return loading ? 1 : 0;
}

BOOL CDuiListCtrl::LoadCheckImageResource(UINT id, CString type) {
  return m_checkImage.LoadResource(id, type, m_imageEcm, 6);
}
BOOL CDuiListCtrl::LoadCheckImageFile(CString name) { return m_checkImage.LoadFile(name, m_imageEcm, 6); }
HRESULT CDuiListCtrl::ApplyCheckImageAttribute(CString text, BOOL loading) {
  if (!kit::LoadAttributeImage(m_checkImage, text, m_imageEcm, 6)) return E_FAIL;
  return loading ? 1 : 0;
}

// The face, size and style go into the title font fields, which DrawContent reads at each paint;
// text that does not read as a font gives E_FAIL.
HRESULT CDuiListCtrl::ApplyTitleFontAttribute(CString fontName, BOOL loading) {
  if (!kit::ReadFontAttribute(fontName, m_titleFontFace, m_titleFontSize, m_titleFontStyle)) return E_FAIL;
  return loading ? 1 : 0;
}

BOOL CDuiListCtrl::MatchesTag(LPCTSTR tag) const {
  if (tag == nullptr) return FALSE;
  return (wcscmp(tag, GetFactoryTag()) == 0 || wcscmp(tag, L"div") == 0) ? TRUE : FALSE;
}

// The base font attributes load first; a valid node then adds child controls and each "row"
// element in document order.
BOOL CDuiListCtrl::LoadFromXmlNode(XmlNodeHandle node, BOOL) {
  if (!CControlBaseFont::LoadFromXmlNode(node, TRUE)) return FALSE;
  // Without a node there are no rows to read, but the layout still runs so the bar matches the
  // rows already held.
  if (!node.IsValid()) {
    CalcRowRects();
    return TRUE;
  }
  CreateChildrenFromXml(m_bounds, node);
  kit::PictureShareLoan sharing(m_loadPictures);
  for (XmlNodeHandle row = node.GetChild(L"row"); row.IsValid(); row = row.GetNextSiblingNamed(L"row")) {
    auto attribute = [&row](LPCWSTR name) { return CString(row.GetAttribute(name).GetValue()); };
    const CString title = kit::ExpandAttributeText(attribute(L"title"));
    const CString content = kit::ExpandAttributeText(attribute(L"content"));
    const CString checkText = attribute(L"check");
    // An absent "check" becomes -1, the same value GetRowCheck gives for an unknown row; any other
    // text is parsed as an integer.
    const int check = checkText.IsEmpty() ? -1 : kit::ParseIntText(checkText);
    CString imageFile, rightImageFile;
    int imageIndex = -1, rightImageIndex = -1;
    // The file names start empty and the indexes at -1 before ReadImageChoice reads each
    // attribute.
    kit::lists::ReadImageChoice(attribute(L"image"), imageFile, imageIndex);
    kit::lists::ReadImageChoice(attribute(L"right-img"), rightImageFile, rightImageIndex);
    // MakeRow treats a colour of 0 as no own colour, so such a row is painted with the list's
    // brushes.
    Gdiplus::ARGB color = 0;
    ParseColorText(attribute(L"crtext"), color, 0);
    // When the row budget refuses a row, reading stops and the rows already appended are kept and
    // laid out below.
    if (!kit::ControlBudget::TakeRow(this)) break;
    m_rows.push_back(MakeRow(attribute(L"id"), title, content, attribute(L"time"), imageIndex, color,
                             imageFile, rightImageIndex, rightImageFile, attribute(L"link1"),
                             attribute(L"linkaction1"), attribute(L"link2"), attribute(L"linkaction2"),
                             check));
  }
  // Laid out and repainted once for all rows, as appending them one by one would leave it.
  CalcRowRects();
  RedrawList();
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Rows

int CDuiListCtrl::InsertRow(int index, CString id, CString title, CString content, CString time, int imageIndex,
                            Gdiplus::ARGB color, CString imageFile, int rightImageIndex, CString rightImageFile,
                            CString link1, CString link1Action, CString link2, CString link2Action, int check) {
  // Builds the entry and inserts it; the result is the index where it landed, which may differ
  // from the one asked for.
  return InsertEntry(index, MakeRow(id, title, content, time, imageIndex, color, imageFile, rightImageIndex,
                                    rightImageFile, link1, link1Action, link2, link2Action, check));
}

ListEntry CDuiListCtrl::MakeRow(CString id, CString title, CString content, CString time, int imageIndex,
                                Gdiplus::ARGB color, CString imageFile, int rightImageIndex,
                                CString rightImageFile, CString link1, CString link1Action, CString link2,
                                CString link2Action, int check) {
  // Any row with content clears m_singleLine, which switches every row to the two-line layout in
  // PaintRow.
  if (!content.IsEmpty()) m_singleLine = FALSE;
  ListEntry row;
  row.id = id;
  row.title = title;
  row.content = content;
  row.time = time;
  row.check = check;
  row.imageIndex = imageIndex;
  row.rightImageIndex = rightImageIndex;
  // A colour of 0 counts as none here, while SetRowColor sets hasColor for any value, 0 included.
  row.hasColor = color != 0 ? TRUE : FALSE;
  row.color = color;
  row.link1 = link1;
  row.link1Action = link1Action;
  row.link2 = link2;
  row.link2Action = link2Action;

  // Picture files are taken through the entry itself, with the list's m_image, m_imageEcm and
  // m_loadPictures.
  row.Take(imageFile, rightImageFile, m_image, m_imageEcm, m_loadPictures);
  return row;
}

int CDuiListCtrl::InsertRow(int index, CString title, int check, Gdiplus::ARGB color, int imageIndex, CString link1,
                            CString link1Action, CString link2, CString link2Action) {
  // The short form has no id, content, time, picture files or right image: only a title, check,
  // colour, left index and links.
  return InsertRow(index, CString(), title, CString(), CString(), imageIndex, color, CString(), -1, CString(), link1,
                   link1Action, link2, link2Action, check);
}

// The rows before the new one keep their rectangles, and of their parts only the painted
// ones can be set: an append lays out one row, as the full layout would leave them all.
int CDuiListCtrl::InsertEntry(int index, const ListEntry& row) {
  // An index below 0 or past the end appends: with 4 rows, index -1 or 7 inserts at 4.
  const int at = index < 0 || index >= GetRowCount() ? GetRowCount() : index;
  m_rows.insert(m_rows.begin() + at, row);
  m_paintedRows.Forget(at, GetRowCount(), [this](int i) {
    m_rows[i].rcCheck.SetRectEmpty();
    m_rows[i].rcLink1.SetRectEmpty();
    m_rows[i].rcLink2.SetRectEmpty();
  });
  // Only rows from the insert point on get new rectangles; emptying their parts keeps stale link
  // and check boxes out of the hit tests until the next paint sets them.
  LayoutRows(at, TRUE);
  UpdateScrollBar();
  RedrawList();
  return at;
}

// After an erase every row below moves up one step, so the whole layout and the bar are worked out
// again.
BOOL CDuiListCtrl::DeleteRow(int index) {
  if (!IsRow(index)) return FALSE;
  m_rows.erase(m_rows.begin() + index);
  CalcRowRects();
  RedrawList();
  return TRUE;
}

// The bar keeps its range and position; the next insert lays the rows out again.
void CDuiListCtrl::ClearRows() {
  m_rows.clear();
  if (m_vScroll != nullptr) {
    // With no rows the bar is hidden, and its old rectangle is repainted so it does not stay on
    // screen.
    m_vScroll->SetVisibleFlag(FALSE);
    OnChildRedraw(m_vScroll->GetBounds(), TRUE, m_vScroll);
  }
  RedrawList();
}

// The pointer is into the row vector, so any insert, erase or clear can leave it dangling.
ListEntry* CDuiListCtrl::GetRow(int index) { return IsRow(index) ? &m_rows[index] : nullptr; }

int CDuiListCtrl::GetRowCheck(int index) const { return IsRow(index) ? m_rows[index].check : -1; }

// No repaint follows; the new value shows at the next paint, and the same holds for SetRowColor.
void CDuiListCtrl::SetRowCheck(int index, int check) {
  if (IsRow(index)) m_rows[index].check = check;
}

void CDuiListCtrl::SetRowColor(int index, Gdiplus::ARGB color) {
  if (!IsRow(index)) return;
  m_rows[index].hasColor = TRUE;
  m_rows[index].color = color;
}

// ---------------------------------------------------------------------------------------
// Layout and scrolling

void CDuiListCtrl::LayoutRows(int from, BOOL emptyParts) {
  // h is RowStep(). Row i spans i * h to (i + 1) * h across the width left of the bar: with h 30,
  // row 2 spans 60 to 90.
  const int h = RowStep();
  const int width = m_bounds.right - m_scrollWidth - m_bounds.left;
  if (emptyParts && from == 0) m_paintedRows.Forget(0, 0, [](int) {});
  for (size_t i = static_cast<size_t>(from); i < m_rows.size(); ++i) {
    ListEntry& row = m_rows[i];
    const int top = static_cast<int>(i) * h;
    row.rcRow = CRect(0, top, width, top + h);
    if (emptyParts) {
      row.rcCheck.SetRectEmpty();
      row.rcLink1.SetRectEmpty();
      row.rcLink2.SetRectEmpty();
    }
  }
}

void CDuiListCtrl::UpdateScrollBar() {
  if (m_vScroll == nullptr) return;
  // The height is a long long so a large count times the step cannot overflow, and the range
  // passed on is capped at INT_MAX.
  const long long content = static_cast<long long>(GetRowCount()) * RowStep();
  // The bar shows only when the rows are taller than the view: 10 rows of 30 in a 250 high list
  // gives 300 > 250, so it shows.
  m_vScroll->SetVisibleFlag(content > m_bounds.Height() ? TRUE : FALSE);
  OnChildRedraw(m_vScroll->GetBounds(), TRUE, m_vScroll);
  m_vScroll->SetRange(static_cast<int>(std::min<long long>(content, INT_MAX)));
}

void CDuiListCtrl::CalcRowRects() {
  // A full layout from row 0 with the parts emptied, then the bar.
  LayoutRows(0, TRUE);
  UpdateScrollBar();
}

// Children are placed by id: 1 takes the strip m_scrollWidth wide at the right, 3 the rest; any
// other child is left where it is. The parts are kept, since the layout only changes widths and
// tops.
void CDuiListCtrl::ApplyBounds(CRect rc) {
  m_bounds = rc;
  for (size_t i = 0; i < m_children.size(); ++i) {
    CControlBase* child = m_children[i];
    if (child == nullptr) continue;
    if (child->GetObjectId() == 1) child->SetBounds(CRect(rc.right - m_scrollWidth, rc.top, rc.right, rc.bottom));
    if (child->GetObjectId() == 3) child->SetBounds(CRect(rc.left, rc.top, rc.right - m_scrollWidth, rc.bottom));
  }
  LayoutRows(0, FALSE);
  UpdateScrollBar();
}

// The position is converted with the inverse of the paint's mapping, so that the row
// shows whole after the next paint; it stays within the bar's range.
BOOL CDuiListCtrl::EnsureRowVisible(int row) {
  // Without a bar nothing can scroll, and the call still reports success.
  if (m_vScroll == nullptr) return TRUE;
  const int h = RowStep();
  const int view = m_bounds.Height();
  const int n = GetRowCount();
  // An out-of-range row is clamped to the first or last one; an empty list uses row 0.
  row = n > 0 ? std::clamp(row, 0, n - 1) : 0;
  // This goes negative when all rows fit: 5 rows of 20 in a 150 view gives 100 - 150 = -50.
  const long long scrollable = static_cast<long long>(n) * h - view;
  if (kit::lists::ScrollRowIntoView(*m_vScroll, static_cast<long long>(row) * h, h, scrollable, view)) RedrawList();
  return TRUE;
}

// It runs at the start of each paint, and the hit tests and tips use m_scrollOffset as this last
// left it.
void CDuiListCtrl::ComputeScrollState() {
  const int n = GetRowCount();
  const int h = RowStep();
  const int view = m_bounds.Height();
  m_scrollOffset = kit::lists::PaintOffset(m_vScroll, static_cast<long long>(n) * h - view);
  kit::lists::VisibleRows(m_scrollOffset, view, h, n, m_firstVisibleRow, m_lastVisibleRow);
}

void CDuiListCtrl::RedrawList() {
  // A hidden list or one without a parent asks for no repaint.
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, TRUE, this);
}

// ---------------------------------------------------------------------------------------
// Painting

void CDuiListCtrl::DrawContent(CDC* pDC, CRect) {
  // The scroll state comes first, so the cache window and the hit tests agree with the bar.
  ComputeScrollState();
  const int width = DrawWidth();
  const int height = m_bounds.Height();
  // A null context or a zero-sized area draws nothing, though the scroll state was already
  // updated.
  if (pDC == nullptr || width <= 0 || height <= 0) return;
  const int h = RowStep();
  // Cache y 0 is the top of m_firstVisibleRow, because PaintRow draws row i at (i - first) * h, so
  // windowTop is where the view starts inside the cache.
  const int windowTop = kit::lists::CacheViewTop(m_scrollOffset, m_firstVisibleRow, h);
  // The cache covers the whole window that is copied out, also below the last row.
  const long long rowsHeight = static_cast<long long>(m_lastVisibleRow - m_firstVisibleRow + 1) * h;
  const int cacheHeight = kit::lists::CacheHeight(rowsHeight, windowTop, height);

  // The cache is redrawn only when the image is not current or there is no cache; otherwise the
  // old pixels are copied out again.
  if (!m_imageCurrent || GetImageCacheDC() == nullptr) {
    PrepareImageCache(width, cacheHeight, pDC);
    CDC* cache = GetImageCacheDC();
    if (cache == nullptr) return;
    ::PatBlt(cache->GetSafeHdc(), 0, 0, width, cacheHeight, WHITENESS);
    BlendWithVerticalFade(CRect(0, windowTop, width, windowTop + height), cache, pDC,
                          CRect(m_bounds.left, m_bounds.top, m_bounds.left + width, m_bounds.bottom), m_bkTransparent,
                          m_bkTransparent);
    Gdiplus::Graphics graphics(cache->GetSafeHdc());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    ListPaintTools tools(m_textColor, m_hoverColor, m_pushColor, m_titleColor, m_separatorColor);
    tools.titleFont = kit::lists::MakePixelFont(m_titleFontFace, m_titleFontSize, m_titleFontStyle);
    tools.rowFont = kit::lists::MakePixelFont(m_fontFace, m_fontSize, m_fontStyle);
    // The no-wrap and trailing-space flags are set only when wrap is off, so with wrap on the text
    // may break over lines.
    const INT noWrap = Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces;
    tools.leftFormat.SetAlignment(kit::lists::HorizontalAlignment(m_align));
    tools.leftFormat.SetLineAlignment(kit::lists::VerticalAlignment(m_valign));
    tools.leftFormat.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
    tools.rightFormat.SetAlignment(Gdiplus::StringAlignmentFar);
    tools.rightFormat.SetLineAlignment(kit::lists::VerticalAlignment(m_valign));
    if (!m_wrap) {
      tools.leftFormat.SetFormatFlags(noWrap);
      tools.rightFormat.SetFormatFlags(noWrap);
    }
    tools.height = h;
    tools.first = m_firstVisibleRow;
    // The count check stops the loop at the last row even when m_lastVisibleRow lies past it.
    for (int i = m_firstVisibleRow; i <= m_lastVisibleRow && i < GetRowCount(); ++i) {
      PaintRow(graphics, i, width, tools);
    }
    m_paintedRows.Add(m_firstVisibleRow, std::min(m_lastVisibleRow, GetRowCount() - 1));
  }
  CDC* cache = GetImageCacheDC();
  // Only the viewed window, starting at windowTop in the cache, is copied to the control's place
  // on the device.
  if (cache != nullptr) pDC->BitBlt(m_bounds.left, m_bounds.top, width, height, cache, 0, windowTop, SRCCOPY);
}

// Paints row i into the cache at y0 = (i - first) * h: a hover band, the pictures, the links from
// the right edge inward, then the title, time, content and separator. It also sets the link
// rectangles and truncation flags that the mouse handlers read.
void CDuiListCtrl::PaintRow(Gdiplus::Graphics& graphics, int i, int width, ListPaintTools& tools) {
  ListEntry& row = m_rows[i];
  const int h = tools.height;
  const int y0 = (i - tools.first) * h;
  const Gdiplus::REAL W = static_cast<Gdiplus::REAL>(width);
  Gdiplus::REAL used = 0;

  // The hover band is drawn only when its colour is non-zero.
  if (i == m_hoverRow && m_rowHoverColor != 0) {
    Gdiplus::SolidBrush band{Gdiplus::Color(m_rowHoverColor)};
    graphics.FillRectangle(&band, 0, y0, width, h);
  }
  const kit::lists::RowPicturePaint place{y0, i * h, h, width, m_valign, i == m_hoverRow ? TRUE : FALSE, 0, 0};
  int reserve = 0;
  // x is where the text starts after the left pictures; reserve comes back as the width kept at
  // the right edge, which the links and time stay left of.
  const int x = kit::lists::PaintRowPictures(graphics, row, place, m_checkImage, m_image, reserve);

  // The title box starts W - 20 wide wherever the text starts.
  Gdiplus::RectF titleBox(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y0 + 1), W - 20,
                          static_cast<Gdiplus::REAL>(m_singleLine ? h - 2 : h / 2 - 2));
  // The time text takes its no-wrap width plus 5 off the title box.
  if (!row.time.IsEmpty()) titleBox.Width -= kit::lists::MeasureNoWrapWidth(tools.rowFont.get(), row.time) + 5;

  struct LinkPart {
    const CString* text;
    CRect* rc;
    int number;
  };
  // Link 2 is placed first, at the right edge, and link 1 to its left; number is the value
  // LinkAtPoint and hoverLink use (0 for link1, 1 for link2).
  const LinkPart links[] = {{&row.link2, &row.rcLink2, 1}, {&row.link1, &row.rcLink1, 0}};
  for (const LinkPart& link : links) {
    if (link.text->IsEmpty()) continue;
    CSize size;
    MeasureStringExtent(tools.rowFont.get(), size, &tools.rightFormat, *link.text);
    // With link2 60 wide and link1 40 wide, used reaches 70 and then 120, so the boxes start at W
    // - 70 - reserve and W - 120 - reserve.
    used += static_cast<Gdiplus::REAL>(size.cx + 10);
    Gdiplus::RectF box(W - used - reserve, static_cast<Gdiplus::REAL>(y0) + (h - size.cy) / 2.0f,
                       static_cast<Gdiplus::REAL>(size.cx + 8), static_cast<Gdiplus::REAL>(size.cy));
    *link.rc = CRect(static_cast<int>(box.X), static_cast<int>(box.Y), static_cast<int>(box.X + box.Width),
                     static_cast<int>(box.Y + box.Height));
    // Moving by first * h turns cache y into list y, the frame of rcRow, so the hit tests can
    // shift both by the same scroll offset.
    link.rc->OffsetRect(0, tools.first * h);
    // A link lights up only when its row is hovered or pressed and the mouse was last over that
    // link.
    const BOOL lit = (i == m_hoverRow || i == m_pressedRow) && row.hoverLink == link.number;
    DrawShownString(graphics, *link.text, tools.rowFont.get(), box, &tools.rightFormat, lit ? &tools.hover : &tools.text);
  }
  titleBox.Width -= used;
  // Both flags compare single-line widths with the title box narrowed by time and links, even with
  // wrap on; HandleMouseMove reads them to pick a tip.
  row.titleTruncated = kit::lists::MeasureNoWrapWidth(tools.rowFont.get(), row.title) > titleBox.Width;
  row.contentTruncated = kit::lists::MeasureNoWrapWidth(tools.rowFont.get(), row.content) > titleBox.Width;

  Gdiplus::SolidBrush own{Gdiplus::Color(row.color)};
  Gdiplus::Brush* titleBrush = &tools.title;
  Gdiplus::Brush* textBrush = &tools.text;
  // Hover wins over pressed, and pressed over the row's own colour.
  if (i == m_hoverRow) {
    titleBrush = textBrush = &tools.hover;
  } else if (i == m_pressedRow) {
    titleBrush = textBrush = &tools.push;
  } else if (row.hasColor) {
    titleBrush = textBrush = &own;
  }
  DrawShownString(graphics, row.title, tools.titleFont.get(), titleBox, &tools.leftFormat, titleBrush);
  if (!row.time.IsEmpty()) {
    CSize size;
    MeasureStringExtent(tools.rowFont.get(), size, &tools.rightFormat, row.time);
    const Gdiplus::REAL tw = static_cast<Gdiplus::REAL>(size.cx + 10);
    // The time sits left of the links and the reserve, 2 pixels further in, over the full row in
    // one-line mode or its top half otherwise.
    Gdiplus::RectF timeBox(W - tw - used - reserve - 2, static_cast<Gdiplus::REAL>(y0 + 1), tw,
                           static_cast<Gdiplus::REAL>(m_singleLine ? h : h / 2));
    DrawShownString(graphics, row.time, tools.rowFont.get(), timeBox, &tools.rightFormat, textBrush);
  }
  if (!m_singleLine) {
    // The content fills the lower half, starting 2 pixels below the middle and 4 shorter than half
    // a row.
    Gdiplus::RectF contentBox(static_cast<Gdiplus::REAL>(x), y0 + 1 + h * 0.5f + 2, W - 20, h * 0.5f - 4);
    DrawShownString(graphics, row.content, tools.rowFont.get(), contentBox, &tools.leftFormat, textBrush);
  }
  // An image separator wins; with no image, a colour of 0 draws none. Either goes at the row's
  // bottom edge, 2 pixels short of the width.
  if (m_separatorImage.image != nullptr) {
    graphics.DrawImage(m_separatorImage.image.get(), 0, y0 + h, width - 2, m_separatorImage.height);
  } else if (m_separatorColor != 0) {
    graphics.FillRectangle(&tools.separator, 0, y0 + h, width - 2, 1);
  }
}

// ---------------------------------------------------------------------------------------
// Hit tests and tips

BOOL CDuiListCtrl::IsPointInRow(const ListEntry& row, CPoint pt) const {
  // Rows are stored in list coordinates; adding the control's corner and taking off the last
  // paint's scroll offset gives window coordinates.
  CRect rc = row.rcRow;
  rc.OffsetRect(m_bounds.left, m_bounds.top - m_scrollOffset);
  return rc.PtInRect(pt);
}

BOOL CDuiListCtrl::IsPointInCheckBox(const ListEntry& row, CPoint pt) const {
  CRect rc = row.rcCheck;
  rc.OffsetRect(m_bounds.left, m_bounds.top - m_scrollOffset);
  return rc.PtInRect(pt);
}

int CDuiListCtrl::LinkAtPoint(const ListEntry& row, CPoint pt) const {
  CRect link1 = row.rcLink1;
  link1.OffsetRect(m_bounds.left, m_bounds.top - m_scrollOffset);
  // Link 1 is tested first; -1 means neither holds the point, which is always so for an empty
  // rectangle.
  if (link1.PtInRect(pt)) return 0;
  CRect link2 = row.rcLink2;
  link2.OffsetRect(m_bounds.left, m_bounds.top - m_scrollOffset);
  return link2.PtInRect(pt) ? 1 : -1;
}

void CDuiListCtrl::ShowRowTip(CString text, int row) {
  if (!IsRow(row)) return;
  // The same row at the same scroll offset is not served twice; the row is remembered even when
  // its text fits and no tip shows.
  if (row == m_tipRow && m_scrollOffset == m_tipScrollOffset) return;
  const ListEntry& entry = m_rows[row];
  if (entry.titleTruncated || entry.contentTruncated) {
    CRect rc = entry.rcRow;
    rc.OffsetRect(m_bounds.left, m_bounds.top - m_scrollOffset);
    ShowTooltip(this, text, TRUE, 0, rc);
  }
  m_tipRow = row;
  m_tipScrollOffset = m_scrollOffset;
}

void CDuiListCtrl::HideRowTip() {
  HideTooltip();
  if (FindOwnerDialogObject(TRUE) != nullptr || GetOwnerHostInterface() != nullptr) {
    m_tipRow = -1;
    m_tipScrollOffset = 0;
  }
}

// ---------------------------------------------------------------------------------------
// Mouse. A report may run a handler that changes the rows (or drops the list): nothing
// read before a report is trusted after it.

BOOL CDuiListCtrl::HandleMouseMove(UINT, CPoint pt) {
  if (m_rows.empty()) return FALSE;
  const int oldHover = m_hoverRow;
  BOOL changed = FALSE;
  // Title truncation comes before content; a row whose texts both fit hides any tip, and nothing
  // happens unless row-tip is set.
  auto serveTip = [this](int index) {
    if (!m_rowTip) return;
    const ListEntry& row = m_rows[index];
    if (row.titleTruncated) {
      ShowRowTip(row.title, index);
    } else if (row.contentTruncated) {
      ShowRowTip(row.content, index);
    } else {
      HideRowTip();
    }
  };

  if (!m_bounds.PtInRect(pt)) {
    // A point outside the control drops the hover.
    m_hoverRow = -1;
  } else {
    BOOL searched = TRUE;
    // The quick path: the mouse is still in the hover row, so only its link can change, and the
    // result is FALSE even when that repaints.
    if (IsRow(m_hoverRow)) {
      if (IsPointInRow(m_rows[m_hoverRow], pt)) {
        serveTip(m_hoverRow);
        // The hover row is checked again after the tip call before it is indexed.
        if (!IsRow(m_hoverRow)) return FALSE;
        ListEntry& row = m_rows[m_hoverRow];
        const int link = LinkAtPoint(row, pt);
        const BOOL linkChanged = link != row.hoverLink;
        row.hoverLink = link;
        if (linkChanged) RedrawList();
        return FALSE;
      }
      m_hoverRow = -1;
    }
    // Over the pressed row, hover is cleared rather than set, so the row keeps the pressed brush
    // and only its link highlight follows the mouse.
    if (IsRow(m_pressedRow) && IsPointInRow(m_rows[m_pressedRow], pt)) {
      serveTip(m_pressedRow);
      if (IsRow(m_pressedRow)) {
        ListEntry& row = m_rows[m_pressedRow];
        const int link = LinkAtPoint(row, pt);
        changed = link != row.hoverLink;
        row.hoverLink = link;
      }
      m_hoverRow = -1;
      searched = FALSE;
    }
    if (searched) {
      // Otherwise the first row under the point becomes the hover row.
      for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!IsPointInRow(m_rows[i], pt)) continue;
        m_hoverRow = static_cast<int>(i);
        const int link = LinkAtPoint(m_rows[i], pt);
        changed = link != m_rows[i].hoverLink;
        m_rows[i].hoverLink = link;
        break;
      }
    }
  }
  // TRUE, with a repaint, only when the hover row or a link highlight changed.
  if (m_hoverRow == oldHover && !changed) return FALSE;
  RedrawList();
  return TRUE;
}

BOOL CDuiListCtrl::HandleLeftButtonDown(UINT, CPoint pt) {
  if (m_rows.empty()) return FALSE;
  FocusHostWindow();
  if (IsRow(m_hoverRow)) {
    ListEntry& row = m_rows[m_hoverRow];
    // A press in the check box is left to the button-up handler, which toggles it.
    if (!IsPointInRow(row, pt) || IsPointInCheckBox(row, pt)) return FALSE;
    row.hoverLink = LinkAtPoint(row, pt);
    if (m_hoverRow == m_pressedRow) return FALSE;
    const int link = row.hoverLink;
    // The index and link are copied before the report, which may change the rows.
    int pressed = m_hoverRow;
    // With down-row set the row becomes the pressed row and loses its hover; without it the press
    // is only reported.
    if (m_keepPressedRow) {
      m_pressedRow = m_hoverRow;
      m_hoverRow = -1;
    }
    // When StillInTreeAfterReport gives FALSE the function returns at once and the list is not
    // touched again.
    if (!StillInTreeAfterReport(EVENT_PRESS, static_cast<WPARAM>(pressed), static_cast<LPARAM>(link))) return TRUE;
    RedrawList();
    return TRUE;
  }
  // With no hover row, a press on the kept pressed row is reported again, with no repaint.
  if (IsRow(m_pressedRow)) {
    ListEntry& row = m_rows[m_pressedRow];
    if (!IsPointInRow(row, pt) || IsPointInCheckBox(row, pt)) return FALSE;
    row.hoverLink = LinkAtPoint(row, pt);
    ReportToParent(EVENT_PRESS, static_cast<WPARAM>(m_pressedRow), static_cast<LPARAM>(row.hoverLink));
    return TRUE;
  }
  return FALSE;
}

BOOL CDuiListCtrl::HandleLeftButtonUp(UINT, CPoint pt) {
  if (m_rows.empty()) return FALSE;
  const int index = kit::lists::ReleasedRow(m_hoverRow, m_pressedRow, GetRowCount());
  // A negative index means no row can take the release.
  if (index < 0) return FALSE;
  ListEntry& row = m_rows[index];
  // Only a release inside both the row and its check box toggles the check.
  if (!IsPointInRow(row, pt) || !IsPointInCheckBox(row, pt)) return FALSE;
  row.check = kit::lists::ToggledCheck(row.check);
  const int check = row.check;
  if (!StillInTreeAfterReport(EVENT_CHECK_CHANGED, static_cast<WPARAM>(index), static_cast<LPARAM>(check))) return TRUE;
  RedrawList();
  return TRUE;
}

BOOL CDuiListCtrl::HandleLeftDoubleClick(UINT, CPoint pt) {
  if (m_rows.empty() || !m_bounds.PtInRect(pt)) return FALSE;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    if (!IsPointInRow(m_rows[i], pt)) continue;
    // The first row under the point is reported, with -1 as the link value.
    ReportToParent(EVENT_DOUBLE_CLICK, static_cast<WPARAM>(i), -1);
    return TRUE;
  }
  return FALSE;
}

BOOL CDuiListCtrl::HandleScroll(BOOL, UINT direction, CPoint) {
  // Nothing happens when the rows fit the view or there is no bar; otherwise the wheel is taken
  // even if the bar did not move.
  if (static_cast<long long>(GetRowCount()) * RowStep() <= m_bounds.Height() || m_vScroll == nullptr) return FALSE;
  if (kit::lists::StepScrollBar(*m_vScroll, direction)) RedrawList();
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Events

// Events are told apart by id: 1 is the vertical bar, the list's own id its rows. A
// child given id 1, 2 or 3 in XML shares the id of the bars or the colour area and its
// events go to whichever comes first among the children.
LRESULT CDuiListCtrl::DispatchControlEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) {
  // A change of the bar's value repaints, and the next paint reads the new offset from the bar.
  if (id == 1 && event == EVENT_VALUE_CHANGED) {
    RedrawList();
  } else if (id == m_id && event == EVENT_PRESS && lParam != -1) {
    if (const ListEntry* row = GetRow(static_cast<int>(wParam))) {
      const CString action = lParam == 0 ? row->link1Action : (lParam == 1 ? row->link2Action : CString());
      DuiSystem* kit = DuiSystem::Existing();
      if (!action.IsEmpty() && kit != nullptr) {
        // The action is queued, not run here, and the event still goes on to the panel below.
        kit->QueueActionTask(m_id, EVENT_CLICK, wParam, lParam, m_name, action, m_parent);
      }
    }
  }
  return CDuiPanel::DispatchControlEvent(id, event, wParam, lParam);
}
