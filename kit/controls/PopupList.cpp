/*
 * Implements the combo box's drop-down list: entries come from AddItem or from "item" children of
 * the popup's XML, each loading its picture once when added. LayoutItems turns the entries and the
 * current index into rectangles in content coordinates, the content height, the window size and
 * the scroll bar's bounds and visibility. Painting and hit testing shift those rectangles by
 * GetScrollOffset, which maps the scroll bar position onto the excess height. Mouse, key and wheel
 * handlers move m_current or the scroll position, lay out again and report choices or delete
 * requests to the owner; a LayoutHold defers layout across a batch of additions.
 */
#include "kit/controls/PopupList.h"

#include <shlwapi.h>

#include <algorithm>

#include "kit/AttributeTable.h"
#include "kit/ColorText.h"
#include "kit/ControlBudget.h"
#include "kit/DrawUtils.h"
#include "kit/DuiScrollVertical.h"
#include "kit/DuiSystem.h"
#include "kit/ImageFactory.h"
#include "kit/ImageSlot.h"
#include "kit/WindowSize.h"
#include "kit/XmlAccess.h"
#include "kit/controls/DuiComboBox.h"
#include "kit/IntText.h"

namespace {

// Heights of the entries: plain, the current one and its neighbours with descriptions.
constexpr int kRowHeight = 24;
// With descriptions the current entry is 20 pixels taller than a plain row and each neighbour 9
// taller.
constexpr int kCurrentDescHeight = 44;
constexpr int kNeighbourDescHeight = 33;

}  // namespace

// ---------------------------------------------------------------------------------------
// Item elements

void ListItemFields::Read(XmlNodeHandle item) {
  auto text = [&item](LPCWSTR name) {
    XmlAttributeHandle attribute = item.GetAttribute(name);
    return CString(attribute.GetValue());
  };
  // Each text field goes through ExpandAttributeText; each colour falls back to the default given
  // to ParseColorText, matching the struct's initial values.
  name = kit::ExpandAttributeText(text(L"name"));
  desc = kit::ExpandAttributeText(text(L"desc"));
  value = kit::ExpandAttributeText(text(L"value"));
  ParseColorText(text(L"crtext"), textColor, 0xFF001423);
  ParseColorText(text(L"crdesc"), descColor, 0xFFFFFFFF);
  const CString image = text(L"image");
  // An empty "image" leaves imageId 0 and imageFile empty, so the entry gets no picture from this
  // element.
  if (!image.IsEmpty()) ApplyImageText(image);
}

void ListItemFields::ApplyImageText(CString image) {
  // Only the first five characters are compared; the looked-up name then goes through the same dot
  // test as any other text.
  if (image.Left(5) == L"skin:") image = DuiSystem::LookupSkinImageIfAny(image);
  if (image.Find(L'.') >= 0) {
    imageFile = image;
    imageId = 0;
  } else {
    // imageFile keeps whatever it held before; only the id changes.
    imageId = static_cast<UINT>(kit::ParseIntText(image));
  }
}

// ---------------------------------------------------------------------------------------
// Construction

CPopupList::CPopupList() : m_fontFace(DuiSystem::ResolveFontFace(CString())) {
  // The bar starts hidden with empty bounds; m_controls holds it, so the popup base frees it, and
  // m_scrollBar is only a weak reference. LayoutItems sets its bounds and visibility later.
  auto* scrollBar = new CDuiScrollVertical(nullptr, this, CRect());
  scrollBar->SetVisibleFlag(FALSE);
  m_controls.push_back(scrollBar);
  m_scrollBar = scrollBar;
}

// Pictures are released before the owner is told. Only an owner whose tag matches "combobox" and
// that casts to CDuiComboBox gets ForgetOpenList(this).
CPopupList::~CPopupList() {
  m_headImage.reset();
  m_deleteImage.reset();
  for (PopupListEntry& entry : m_entries) entry.image.reset();
  CDuiObject* owner = m_ownerObject.Get();
  if (owner != nullptr && owner->MatchesTag(L"combobox")) {
    if (auto* combo = dynamic_cast<CDuiComboBox*>(owner)) combo->ForgetOpenList(this);
  }
  m_entries.clear();
  // The scroll bar is freed with the control list by the popup base.
}

// ---------------------------------------------------------------------------------------
// Entries

int CPopupList::AddItem(CString name, CString desc, CString value, UINT imageId, CString imageFile,
                        Gdiplus::ARGB textColor, Gdiplus::ARGB descColor) {
  // The file is tried first; a resource id is used only when the file gives no picture or one with
  // zero width or height. Only a picture with nonzero size is stored, and its size is cached in
  // the entry for painting.
  PopupListEntry entry;
  entry.imageId = imageId;
  entry.imageFile = imageFile;
  entry.name = name;
  entry.desc = desc;
  entry.value = value;
  entry.textColor = textColor;
  entry.descColor = descColor;
  std::shared_ptr<Gdiplus::Image> image;
  // Entries added while a load runs (a combo box's choices, a content file's items) find
  // each picture once for the whole load.
  if (!imageFile.IsEmpty())
    kit::LoadNamedPicture(image, imageFile, m_imageEcm ? TRUE : FALSE, kit::ControlBudget::Pictures());
  if ((image == nullptr || image->GetWidth() == 0 || image->GetHeight() == 0) && imageId != 0) {
    image.reset();
    CreateImageFromResource(imageId, L"PNG", m_imageEcm ? TRUE : FALSE, image);
  }
  if (image != nullptr && image->GetWidth() != 0 && image->GetHeight() != 0) {
    entry.imageWidth = static_cast<int>(image->GetWidth());
    entry.imageHeight = static_cast<int>(image->GetHeight());
    entry.image = std::move(image);
  }
  m_entries.push_back(std::move(entry));
  // The first entry added to an empty list becomes current, keeping m_current at -1 only while the
  // list is empty. Adding to an empty list returns 1.
  if (m_current == -1) m_current = 0;
  // Under a LayoutHold this only records that a layout was asked for.
  LayoutItems();
  return GetItemCount();
}

// The first entry with an equal value wins among duplicates. With no match nothing changes and
// nothing is repainted.
void CPopupList::SelectByValue(CString value) {
  for (int i = 0; i < GetItemCount(); ++i) {
    if (m_entries[static_cast<size_t>(i)].value != value) continue;
    m_current = i;
    LayoutItems();
    if (IsWindow()) Invalidate(TRUE);
    return;
  }
}

BOOL CPopupList::DeleteItem(int index) {
  if (!IsValidIndex(index)) return FALSE;
  m_entries.erase(m_entries.begin() + index);
  // The index moves up only when it falls past the end. For example, with four entries and current
  // 3, deleting entry 3 makes current 2. Deleting the only entry turns 0 into -1, the empty state.
  // Deleting an entry before the current one leaves the index as it was, so it then names the
  // following entry.
  if (m_current >= GetItemCount()) --m_current;
  LayoutItems();
  return TRUE;
}

BOOL CPopupList::GetItemName(int index, CString& out) const {
  if (!IsValidIndex(index)) return FALSE;
  out = m_entries[static_cast<size_t>(index)].name;
  return TRUE;
}

BOOL CPopupList::GetItemDesc(int index, CString& out) const {
  if (!IsValidIndex(index)) return FALSE;
  out = m_entries[static_cast<size_t>(index)].desc;
  return TRUE;
}

BOOL CPopupList::GetItemValue(int index, CString& out) const {
  if (!IsValidIndex(index)) return FALSE;
  out = m_entries[static_cast<size_t>(index)].value;
  return TRUE;
}

BOOL CPopupList::GetItemImage(int index, UINT& id, CString& file) const {
  if (!IsValidIndex(index)) return FALSE;
  id = m_entries[static_cast<size_t>(index)].imageId;
  file = m_entries[static_cast<size_t>(index)].imageFile;
  return TRUE;
}

// In content coordinates, so it is not shifted by the scroll offset. An invalid index gives an
// empty rectangle.
CRect CPopupList::GetItemRect(int index) const {
  return IsValidIndex(index) ? m_entries[static_cast<size_t>(index)].rect : CRect();
}

void CPopupList::SetCurrentItem(int index) {
  if (!IsValidIndex(index)) return;
  m_current = index;
  LayoutItems();
  if (IsWindow()) Invalidate(TRUE);
}

// Nothing is laid out or repainted here; the font is built from these fields on the next
// background paint.
void CPopupList::SetFont(CString face, int size, int style) {
  m_fontFace = face;
  m_fontSize = size;
  m_fontStyle = style;
}

// ---------------------------------------------------------------------------------------
// Pictures

BOOL CPopupList::TakeImage(std::shared_ptr<Gdiplus::Image>& loaded, std::shared_ptr<Gdiplus::Image>& target,
                           int frames, int& frameWidth, int& height) {
  // A null or zero-size picture is refused and the target is left alone; callers reset the target
  // first, so a failed load leaves none. Frame width is integer division: a 64-pixel strip of 4
  // frames gives 16.
  if (loaded == nullptr || loaded->GetWidth() == 0 || loaded->GetHeight() == 0) return FALSE;
  frameWidth = static_cast<int>(loaded->GetWidth()) / frames;
  height = static_cast<int>(loaded->GetHeight());
  target = std::move(loaded);
  return TRUE;
}

BOOL CPopupList::LoadHeadImageResource(UINT id, CString type) {
  // Reset before loading, so a failed load leaves the list without a head picture rather than with
  // the old one.
  m_headImage.reset();
  std::shared_ptr<Gdiplus::Image> loaded;
  CreateImageFromResource(id, type, m_imageEcm ? TRUE : FALSE, loaded);
  return TakeImage(loaded, m_headImage, 2, m_headFrameWidth, m_headHeight);
}

BOOL CPopupList::LoadHeadImageFile(CString file) {
  m_headImage.reset();
  std::shared_ptr<Gdiplus::Image> loaded;
  kit::LoadNamedPicture(loaded, file, m_imageEcm ? TRUE : FALSE, kit::ControlBudget::Pictures());
  return TakeImage(loaded, m_headImage, 2, m_headFrameWidth, m_headHeight);
}

BOOL CPopupList::LoadDeleteImageResource(UINT id, CString type) {
  m_deleteImage.reset();
  std::shared_ptr<Gdiplus::Image> loaded;
  CreateImageFromResource(id, type, m_imageEcm ? TRUE : FALSE, loaded);
  return TakeImage(loaded, m_deleteImage, 4, m_deleteFrameWidth, m_deleteHeight);
}

BOOL CPopupList::LoadDeleteImageFile(CString file) {
  m_deleteImage.reset();
  std::shared_ptr<Gdiplus::Image> loaded;
  kit::LoadNamedPicture(loaded, file, m_imageEcm ? TRUE : FALSE, kit::ControlBudget::Pictures());
  return TakeImage(loaded, m_deleteImage, 4, m_deleteFrameWidth, m_deleteHeight);
}

HRESULT CPopupList::ApplyHeadImageAttribute(CString value) {
  CString name;
  if (!ImageSlot::ResolveAttributeText(value, name)) return E_FAIL;
  // Answers 1 on success. A BMP retry resets the picture again before loading.
  if (name.Find(L'.') >= 0) return LoadHeadImageFile(name) ? 1 : E_FAIL;
  const UINT id = static_cast<UINT>(kit::ParseIntText(name));
  return (LoadHeadImageResource(id, L"PNG") || LoadHeadImageResource(id, L"BMP")) ? 1 : E_FAIL;
}

HRESULT CPopupList::ApplyDeleteImageAttribute(CString value) {
  CString name;
  if (!ImageSlot::ResolveAttributeText(value, name)) return E_FAIL;
  if (name.Find(L'.') >= 0) return LoadDeleteImageFile(name) ? 1 : E_FAIL;
  const UINT id = static_cast<UINT>(kit::ParseIntText(name));
  return (LoadDeleteImageResource(id, L"PNG") || LoadDeleteImageResource(id, L"BMP")) ? 1 : E_FAIL;
}

HRESULT CPopupList::ApplyScrollImageAttribute(CString value, BOOL loading) {
  CString name;
  if (!ImageSlot::ResolveAttributeText(value, name)) return E_FAIL;
  BOOL loaded = FALSE;
  if (name.Find(L'.') >= 0) {
    loaded = m_scrollBar->SetImageFile(name);
  } else {
    const UINT id = static_cast<UINT>(kit::ParseIntText(name));
    loaded = m_scrollBar->SetImageResource(id, L"PNG") || m_scrollBar->SetImageResource(id, L"BMP");
  }
  if (!loaded) return E_FAIL;
  // A successful load answers 1 while loading and 0 otherwise; any failure answers E_FAIL.
  return loading ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Attributes and loading

// The scroll bar's width answers 1 whether loading or not.
const kit::AttributeRow<CPopupList> CPopupList::kAttributes[] = {
    {L"img-scroll", &CPopupList::ApplyScrollImageAttribute},
    {L"scroll-width", kit::IntField<&CPopupList::m_scrollWidth, kit::kAnswerOne>{}},
};

HRESULT CPopupList::ApplyAttribute(CString name, CString value, BOOL loading) {
  // Names not in kAttributes are handled by CDlgPopup. The order between the two is fixed by
  // kit::ApplyAttributeAfter.
  return kit::ApplyAttributeAfter<CDlgPopup>(*this, kAttributes, name, value, loading);
}

BOOL CPopupList::LoadFromXmlNode(XmlNodeHandle node, BOOL) {
  // The entries are read from the same file as the list's controls: one load for both.
  const kit::ControlBudget::Scope building(ContentSourceName());
  // The base always loads its children, whatever flag the caller passed.
  if (!CDlgPopup::LoadFromXmlNode(node, TRUE)) return FALSE;
  // A file past a limit of its load adds none of its entries: the list is refused with it.
  if (!node.IsValid() || kit::ControlBudget::Refused()) return TRUE;
  // All items below cost one layout, run when `once` goes out of scope. Items are added in
  // document order.
  const LayoutHold once(*this);
  for (XmlNodeHandle item = node.GetChild(L"item"); item.IsValid(); item = item.GetNextSiblingNamed(L"item")) {
    ListItemFields fields;
    fields.Read(item);
    AddItem(fields.name, fields.desc, fields.value, fields.imageId, fields.imageFile, fields.textColor,
            fields.descColor);
  }
  return TRUE;
}

// The scroll bar is the list's own, not the content's: it stays.
void CPopupList::RefuseContent() {
  // The bar is taken out so the base's refusal cannot free it, then put back at the front. A null
  // weak reference puts nothing back.
  CDuiScrollVertical* scrollBar = m_scrollBar.Get();
  std::erase(m_controls, scrollBar);
  CDlgPopup::RefuseContent();
  if (scrollBar != nullptr) m_controls.insert(m_controls.begin(), scrollBar);
}

// ---------------------------------------------------------------------------------------
// Layout

int CPopupList::GetScrollOffset() const {
  // The position in [0, range] maps linearly onto [0, excess]. For example, content 300, client
  // 200, range 300 and position 150 give 100 * 150 / 300 = 50. Without a window m_listHeight
  // stands in for the client height.
  if (m_scrollBar == nullptr) return 0;
  const int range = m_scrollBar->GetRange();
  if (range == 0) return 0;
  int clientHeight = m_listHeight;
  if (IsWindow()) {
    CRect client;
    GetClientRect(&client);
    clientHeight = client.Height();
  }
  // Entries deleted while the list is scrolled can leave less content than the window
  // shows: the entries then start at the top.
  const int excess = m_contentHeight - clientHeight;
  if (excess <= 0) return 0;
  // The product is taken in 64 bits so a large excess times position cannot overflow int.
  return static_cast<int>(static_cast<long long>(excess) * m_scrollBar->GetPosition() / range);
}

CPopupList::LayoutHold::~LayoutHold() {
  // Only the outermost hold lays out, and only if LayoutItems was called while held.
  if (--m_list.m_layoutHolds > 0 || !m_list.m_layoutAsked) return;
  m_list.LayoutItems();
}

void CPopupList::LayoutItems() {
  // While held, the flag records the request for the hold's destructor. Otherwise it is cleared
  // and the layout proceeds.
  m_layoutAsked = m_layoutHolds > 0;
  if (m_layoutAsked) return;
  const int n = GetItemCount();
  m_noDescriptions = TRUE;
  for (const PopupListEntry& entry : m_entries) {
    if (!entry.desc.IsEmpty()) m_noDescriptions = FALSE;
  }
  const BOOL descriptions = m_noDescriptions ? FALSE : TRUE;
  // 24 per row plus a 2-pixel margin at top and bottom. With five entries, descriptions and a
  // middle current entry: 120 + 4 = 124, + 20 = 144, + 18 = 162.
  m_contentHeight = kRowHeight * n + 4;
  if (descriptions) {
    if (n >= 1) m_contentHeight += kCurrentDescHeight - kRowHeight;
    // Room for the neighbours of the current entry.
    if (n >= 2) m_contentHeight += 2 * (kNeighbourDescHeight - kRowHeight);
  }

  int y = 2;
  for (int i = 0; i < n; ++i) {
    PopupListEntry& entry = m_entries[static_cast<size_t>(i)];
    int height = kRowHeight;
    if (i == m_current) {
      height = descriptions ? kCurrentDescHeight : kRowHeight;
    } else if (i == m_current - 1 || i == m_current + 1) {
      height = descriptions ? kNeighbourDescHeight : kRowHeight;
    }
    // Entries span from x 2 to width - 2 and stack from y 2.
    entry.rect = CRect(2, y, m_listWidth - 2, y + height);
    if (i == m_current) {
      // The delete button sits 7 pixels inside the entry's right edge, centred vertically plus one
      // pixel. With width 191 and a 16-pixel frame: right 189, left 166. With no entries
      // m_deleteRect keeps its old value.
      const int left = entry.rect.right - m_deleteFrameWidth - 7;
      const int top = entry.rect.top + (height - m_deleteHeight) / 2 + 1;
      m_deleteRect = CRect(left, top, left + m_deleteFrameWidth, top + m_deleteHeight);
    }
    y += height;
  }

  // The window is asked for the list height, or the content's when there is none; the
  // popup fits a list taller than the screens to them as it shows it. Entries that do not
  // fit what the window then shows scroll, whichever of the two cut them.
  const int shownHeight = std::min(m_listHeight != 0 ? m_listHeight : m_contentHeight,
                                   kit::PopupSizeRange().down.largest);
  const BOOL scrolling = m_contentHeight > shownHeight ? TRUE : FALSE;
  if (IsWindow()) {
    SetWindowPos(nullptr, 0, 0, m_listWidth, m_listHeight != 0 ? m_listHeight : m_contentHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (scrolling) {
    // Entries are narrowed to leave the bar's column. With width 191 and scroll width 8, entries
    // end at 181 and the bar runs from 182 to 190, 1 pixel inside each border.
    for (PopupListEntry& entry : m_entries) entry.rect.right = m_listWidth - m_scrollWidth - 2;
    m_scrollBar->SetBounds(CRect(m_listWidth - 1 - m_scrollWidth, 1, m_listWidth - 1, shownHeight - 1));
  }
  m_scrollBar->SetVisibleFlag(scrolling);
  RepaintScrollBar();
  // The range is the content height in pixels, so GetScrollOffset scales it onto the excess.
  m_scrollBar->SetRange(m_contentHeight);
  m_scrollBar->PlaceThumb();
}

// The least scroll that shows the whole current entry. The offset is the position scaled
// by excess / range, truncated: rounding the position down when scrolling up and up when
// scrolling down gives the wanted offset exactly.
void CPopupList::ScrollToCurrent() {
  // Runs only when the bar shows, an entry is current and a window exists, since the client height
  // is read from it.
  if (!m_scrollBar->IsVisible() || !IsValidIndex(m_current) || !IsWindow()) return;
  CRect client;
  GetClientRect(&client);
  const long long range = m_scrollBar->GetRange();
  const long long excess = m_contentHeight - client.Height();
  if (range <= 0 || excess <= 0) return;
  const CRect& entry = m_entries[static_cast<size_t>(m_current)].rect;
  const int offset = GetScrollOffset();
  long long position = 0;
  if (entry.top < offset) {
    // Rounding down keeps the offset at or above the top. With range 300, excess 100 and top 40:
    // position 120, offset 100 * 120 / 300 = 40.
    position = entry.top * range / excess;
  } else if (entry.bottom > offset + client.Height()) {
    // Rounding up keeps the bottom inside. With bottom 260 and client 200 the offset needed is 60:
    // position ceil(60 * 300 / 100) = 180, offset 60.
    position = ((entry.bottom - client.Height()) * range + excess - 1) / excess;
  } else {
    return;
  }
  m_scrollBar->SetPosition(static_cast<int>(std::clamp<long long>(position, 0, range)));
  m_scrollBar->PlaceThumb();
  RepaintScrollBar();
}

// Asks the parent path to redraw just the bar's bounds.
void CPopupList::RepaintScrollBar() { OnChildRedraw(m_scrollBar->GetBounds(), TRUE, m_scrollBar); }

void CPopupList::OnPopupCreated(CRect) {}

// ---------------------------------------------------------------------------------------
// Painting

// Entries lie top to bottom in their order: only those that overlap the client area are
// drawn, so a long list paints in the time of the few it shows.
bool CPopupList::EntryShows(const CRect& shifted, const CRect& client, bool& below) {
  // An entry shifted to top 210 against a client bottom of 200 is below; the paint loops stop
  // there.
  below = shifted.top >= client.bottom;
  return !below && shifted.bottom > client.top;
}

void CPopupList::PaintPopupBackground(CDC* pDC, CRect rcClient) {
  if (pDC == nullptr) return;
  Gdiplus::Graphics graphics(pDC->GetSafeHdc());
  Gdiplus::FontFamily family(m_fontFace);
  // The font is rebuilt on each paint from the fields SetFont sets, sized in pixels.
  Gdiplus::Font font(&family, static_cast<Gdiplus::REAL>(m_fontSize), m_fontStyle, Gdiplus::UnitPixel);
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  const int offset = GetScrollOffset();
  const BOOL descriptions = m_noDescriptions ? FALSE : TRUE;

  // Names and descriptions go to GDI+ only as far as their boxes show: it lays out all it
  // is given on every paint.
  for (int i = 0; i < GetItemCount(); ++i) {
    const PopupListEntry& entry = m_entries[static_cast<size_t>(i)];
    CRect rc = entry.rect;
    rc.OffsetRect(0, -offset);
    bool below = false;
    if (!EntryShows(rc, rcClient, below)) {
      if (below) break;
      continue;
    }
    const int h = rc.Height();
    // The indent leaves room for the picture PaintPopupContent draws: its side is the row height
    // minus 4, so 20 on a plain row and 40 on a current row with descriptions.
    const int tx = entry.image == nullptr ? 5 : (descriptions ? 47 : 25);
    const auto width = static_cast<Gdiplus::REAL>(rc.Width() - tx - 2);
    Gdiplus::SolidBrush textBrush{Gdiplus::Color(entry.textColor)};
    // Only the current entry gets the hover fill. Only the current entry with a description shows
    // it, name in the upper half and description in the lower. Others, and a current entry without
    // a description, draw the name centred in the whole row.
    if (i == m_current) {
      Gdiplus::SolidBrush fill{Gdiplus::Color(m_hoverColor)};
      graphics.FillRectangle(&fill, rc.left, rc.top, rc.Width(), h);
      if (!entry.desc.IsEmpty()) {
        const Gdiplus::RectF nameBox(static_cast<Gdiplus::REAL>(rc.left + tx), static_cast<Gdiplus::REAL>(rc.top + 1),
                                     width, static_cast<Gdiplus::REAL>(h / 2));
        DrawShownString(graphics, entry.name, &font, nameBox, &format, &textBrush);
        Gdiplus::SolidBrush descBrush{Gdiplus::Color(entry.descColor)};
        const Gdiplus::RectF descBox(static_cast<Gdiplus::REAL>(rc.left + tx),
                                     static_cast<Gdiplus::REAL>(rc.top + 1 + h / 2), width,
                                     static_cast<Gdiplus::REAL>(h / 2));
        DrawShownString(graphics, entry.desc, &font, descBox, &format, &descBrush);
        continue;
      }
    }
    const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(rc.left + tx), static_cast<Gdiplus::REAL>(rc.top), width,
                             static_cast<Gdiplus::REAL>(h));
    DrawShownString(graphics, entry.name, &font, box, &format, &textBrush);
  }
}

void CPopupList::PaintPopupContent(CDC* pDC, CRect rcClient) {
  if (pDC == nullptr) return;
  Gdiplus::Graphics graphics(pDC->GetSafeHdc());
  const int offset = GetScrollOffset();
  for (int i = 0; i < GetItemCount(); ++i) {
    const PopupListEntry& entry = m_entries[static_cast<size_t>(i)];
    CRect rc = entry.rect;
    rc.OffsetRect(0, -offset);
    bool below = false;
    if (!EntryShows(rc, rcClient, below)) {
      if (below) break;
      continue;
    }
    // The frame is picked by m_deleteState (0 to 2) times the frame width.
    if (i == m_current && m_deleteImage != nullptr) {
      CRect del = m_deleteRect;
      del.OffsetRect(0, -offset);
      graphics.DrawImage(m_deleteImage.get(), Gdiplus::Rect(del.left, del.top, del.Width(), del.Height()),
                         m_deleteState * m_deleteFrameWidth, 0, m_deleteFrameWidth, m_deleteHeight, Gdiplus::UnitPixel);
    }
    if (entry.image != nullptr) {
      // The whole picture is scaled into a square inset 2 pixels vertically. The head picture is
      // drawn as a nine-grid over it with a 5-pixel border, frame 1 for the current entry.
      const int side = rc.Height() - 4;
      const CRect box(rc.left + 1, rc.top + 2, rc.left + 1 + side, rc.top + 2 + side);
      graphics.DrawImage(entry.image.get(), Gdiplus::Rect(box.left, box.top, side, side), 0, 0, entry.imageWidth,
                         entry.imageHeight, Gdiplus::UnitPixel);
      if (m_headImage != nullptr) {
        const int frame = i == m_current ? 1 : 0;
        DrawNineGridImage(5, box, &graphics, m_headImage.get(), frame * m_headFrameWidth, 0, m_headFrameWidth,
                          m_headHeight);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// Input

void CPopupList::Report(WPARAM code, LPARAM index) { SendEventToOwner(m_reportId, code, index); }

BOOL CPopupList::HandlePopupMouseMove(CPoint point) {
  CRect client;
  GetClientRect(&client);
  // Leaving the client area only clears the delete hover; the current entry stays.
  if (!client.PtInRect(point)) {
    m_deleteState = 0;
    return TRUE;
  }
  if (m_entries.empty()) return FALSE;
  // From here the point is in content coordinates, like the rectangles. A point over no entry
  // keeps the current one.
  point.y += GetScrollOffset();
  for (int i = 0; i < GetItemCount(); ++i) {
    if (m_entries[static_cast<size_t>(i)].rect.PtInRect(point)) {
      m_current = i;
      break;
    }
  }
  // Heights depend on the current entry, so layout runs before the delete rectangle, now the new
  // current's, is tested.
  LayoutItems();
  m_deleteState = (m_deleteImage != nullptr && m_deleteRect.PtInRect(point)) ? 1 : 0;
  return TRUE;
}

BOOL CPopupList::HandlePopupLeftButtonDown(CPoint) {
  // A press counts only over the delete button (state 1); it becomes pressed (state 2).
  if (m_deleteState != 1) return FALSE;
  m_deleteState = 2;
  return TRUE;
}

BOOL CPopupList::HandlePopupLeftButtonUp(CPoint point) {
  point.y += GetScrollOffset();
  if (m_deleteState == 2) {
    // Released on the button after pressing it: the request is sent and the state stays 2.
    // Released elsewhere: the press is dropped.
    if (m_deleteImage != nullptr && m_deleteRect.PtInRect(point) && IsValidIndex(m_current)) {
      Report(kDeleteRequest, m_current);
      return TRUE;
    }
    m_deleteState = 0;
    return TRUE;
  }
  // A release over the current entry reports a choice but still answers FALSE.
  if (IsValidIndex(m_current) && m_entries[static_cast<size_t>(m_current)].rect.PtInRect(point)) {
    Report(kChoice, m_current);
  }
  return FALSE;
}

BOOL CPopupList::HandlePopupKeyDown(UINT nChar, UINT, UINT) {
  switch (nChar) {
    case VK_UP:
      if (m_entries.empty()) return FALSE;
      // Up on the first entry closes the popup rather than wrapping.
      if (m_current <= 0) {
        RequestClose();
        return TRUE;
      }
      --m_current;
      LayoutItems();
      ScrollToCurrent();
      Invalidate(TRUE);
      return TRUE;
    case VK_DOWN:
      // On an empty list -1 >= -1 holds, so Down answers FALSE, as it does on the last entry.
      if (m_current >= GetItemCount() - 1) return FALSE;
      ++m_current;
      LayoutItems();
      ScrollToCurrent();
      Invalidate(TRUE);
      return TRUE;
    case VK_RETURN:
      // An empty list has nothing to choose.
      if (IsValidIndex(m_current)) Report(kChoice, m_current);
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CPopupList::OnMouseWheel(UINT flags, short delta, CPoint screenPoint) {
  if (!m_scrollBar->IsVisible()) return CDlgPopup::OnMouseWheel(flags, delta, screenPoint);
  // The wheel delta is taken directly as pixels of position, clamped to [0, range]. A delta of 120
  // from position 200 gives 80.
  const int position = std::clamp(m_scrollBar->GetPosition() - delta, 0, std::max(0, m_scrollBar->GetRange()));
  m_scrollBar->SetPosition(position);
  m_scrollBar->PlaceThumb();
  RepaintScrollBar();
  // Painting right away happens only once the popup has been created.
  if (m_created) PaintPopupNow();
  return TRUE;
}
