/*
 * Implements the helpers shared by the list and grid row controls: image loading with shared
 * ownership, painting of a row's check box and end pictures, the mapping between scroll bar
 * positions and pixel offsets, parsing of colour and image attributes, alignment mapping, and
 * batched repaints of cell controls. Row records get their pictures through TakePicture, which
 * uses LoadSharedImage. A paint then draws them with PaintRowPictures, which picks positions with
 * ImageTop and check frames with CheckFrame. PaintOffset and ScrollRowIntoView turn bar positions
 * into offsets and back through OffsetForPosition, PositionForOffset and PositionShowingRow.
 * CellControlsRedraw expects Of before each placement, Placed after it, and one Ask at the end of
 * the paint.
 */
#include "kit/lists/ListSupport.h"

#include <algorithm>
#include <climits>

#include "kit/ColorText.h"
#include "kit/ControlBase.h"
#include "kit/DrawUtils.h"
#include "kit/DuiScroll.h"
#include "kit/DuiSystem.h"
#include "kit/IntText.h"

namespace kit::lists {

// An empty name returns null before the loader is called; any nonzero imageEcm is passed as TRUE.
SharedImage LoadSharedImage(const CString& name, int imageEcm, kit::PictureShare* share) {
  if (name.IsEmpty()) return nullptr;
  std::shared_ptr<Gdiplus::Image> image;
  if (!kit::LoadNamedPicture(image, name, imageEcm ? TRUE : FALSE, share) || image == nullptr)
    return nullptr;
  return SharedImage(std::move(image));
}

// A file name wins over a frame. The image takes whatever the load returns, and the size is read
// only from a loaded image. A strip frame sets only the size and leaves image untouched.
void TakePicture(const CString& file, int frame, const ImageSlot& strip, int imageEcm, SharedImage& image,
                 int& width, int& height, kit::PictureShare* share) {
  if (!file.IsEmpty()) {
    image = LoadSharedImage(file, imageEcm, share);
    if (image != nullptr) {
      width = static_cast<int>(image->GetWidth());
      height = static_cast<int>(image->GetHeight());
    }
  } else if (frame != -1 && strip.image != nullptr && strip.image->GetLastStatus() == Gdiplus::Ok) {
    width = strip.width;
    height = strip.height;
  }
}

void RowImages::Take(const CString& imageFile, const CString& rightImageFile, const ImageSlot& strip,
                     int imageEcm, kit::PictureShare* share) {
  TakePicture(imageFile, imageIndex, strip, imageEcm, image, imageWidth, imageHeight, share);
  TakePicture(rightImageFile, rightImageIndex, strip, imageEcm, rightImage, rightImageWidth, rightImageHeight,
              share);
}

// An own image is drawn scaled to the stored width and height and shifted by ownShift; a strip
// frame is drawn at x unshifted. For example, a 16-pixel-wide strip with frame 2 copies source x
// 32 to 48 and answers 19.
int PaintPicture(Gdiplus::Graphics& graphics, const SharedImage& image, int width, int height, int frame,
                 const ImageSlot& strip, int x, int ownShift, int top, int rowHeight, UINT valign) {
  if (image != nullptr) {
    graphics.DrawImage(image.get(), x + ownShift, top + ImageTop(rowHeight, height, valign), width, height);
    return width + 3;
  }
  if (frame == -1 || strip.image == nullptr) return 0;
  graphics.DrawImage(strip.image.get(),
                     Gdiplus::Rect(x, top + ImageTop(rowHeight, strip.height, valign), strip.width, strip.height),
                     frame * strip.width, 0, strip.width, strip.height, Gdiplus::UnitPixel);
  return strip.width + 3;
}

// x counts from 0, not from checkX, so the text start is the check width plus 3 plus the left
// picture's width and gap.
int PaintRowPictures(Gdiplus::Graphics& graphics, RowPictures& row, const RowPicturePaint& paint,
                     const ImageSlot& checkImage, const ImageSlot& strip, int& rightRoom) {
  const int h = paint.height;
  int x = 0;
  if (row.check != -1 && checkImage.image != nullptr) {
    const int fw = checkImage.width;
    const int fh = checkImage.height;
    const int t = ImageTop(h, fh, paint.valign);
    graphics.DrawImage(checkImage.image.get(), Gdiplus::Rect(paint.checkX, paint.top + t, fw, fh),
                       CheckFrame(row.check, paint.hovered) * fw, 0, fw, fh, Gdiplus::UnitPixel);
    // The check box is drawn at paint.top in the bitmap but kept at paint.rowTop, so hit tests
    // stay in row space whatever the scroll.
    row.rcCheck = CRect(paint.checkX, paint.rowTop + t, paint.checkX + fw, paint.rowTop + t + fh);
    x = fw + 3;
  }
  x += PaintPicture(graphics, row.image, row.imageWidth, row.imageHeight, row.imageIndex, strip, x, paint.imageShift,
                    paint.top, h, paint.valign);
  Gdiplus::Image* frames = strip.image.get();
  // Reset first, so a row without a right picture reports no room.
  rightRoom = 0;
  if (row.rightImage != nullptr) {
    graphics.DrawImage(row.rightImage.get(), paint.rightEdge - row.rightImageWidth - 1,
                       paint.top + ImageTop(h, row.rightImageHeight, paint.valign), row.rightImageWidth,
                       row.rightImageHeight);
    rightRoom = row.rightImageWidth + 1;
  } else if (row.rightImageIndex != -1 && frames != nullptr) {
    graphics.DrawImage(frames,
                       Gdiplus::Rect(paint.rightEdge - strip.width - 1, paint.top + ImageTop(h, strip.height, paint.valign),
                                     strip.width, strip.height),
                       row.rightImageIndex * strip.width, 0, strip.width, strip.height, Gdiplus::UnitPixel);
    rightRoom = strip.width + 1;
  }
  return x;
}

// A negative offset means the content fits the view; the bar is put back to 0 so later paints
// start at the top.
int PaintOffset(CDuiScroll* bar, long long scrollable) {
  if (bar == nullptr) return 0;
  const int offset = OffsetForPosition(scrollable, bar->GetPosition(), bar->GetRange());
  if (offset >= 0) return offset;
  bar->SetPosition(0);
  return 0;
}

// Example: offset 120, view 200, rowHeight 50 gives first 2 and last 320 / 50 = 6, held to
// rowCount - 1. rowHeight must not be 0; the grid passes UsableRowHeight. The sum is taken in long
// long so a large offset cannot overflow.
void VisibleRows(int offset, int viewHeight, int rowHeight, int rowCount, int& first, int& last) {
  first = offset / rowHeight;
  last = static_cast<int>((static_cast<long long>(viewHeight) + offset) / rowHeight);
  if (last >= rowCount) last = rowCount - 1;
  if (last < 0) last = 0;
}

// The bitmap covers both the painted rows and the view copied out of it, capped at INT_MAX in
// 64-bit arithmetic.
int CacheHeight(long long paintedHeight, int viewTop, int viewHeight) {
  return static_cast<int>(
      std::min<long long>(std::max<long long>(paintedHeight, static_cast<long long>(viewTop) + viewHeight), INT_MAX));
}

BOOL ScrollRowIntoView(CDuiScroll& bar, long long rowTop, int rowHeight, long long scrollable, int viewHeight) {
  const int range = bar.GetRange();
  const int current = bar.GetPosition();
  // A negative offset (the content fits) counts as 0 for the visibility test.
  const int offset = std::max(0, OffsetForPosition(scrollable, current, range));
  const int position = PositionShowingRow(rowTop, rowHeight, scrollable, viewHeight, offset, current, range);
  if (position == current) return FALSE;
  bar.SetPosition(position);
  return TRUE;
}

BOOL StepScrollBar(CDuiScroll& bar, UINT direction) {
  const int old = bar.GetPosition();
  const long long step = bar.GetLineStep();
  // The step is computed in long long, then clamped to 0..range, with a negative range taken as 0.
  // Any direction other than 1 steps back.
  const long long wanted = direction == 1 ? old + step : old - step;
  bar.SetPosition(static_cast<int>(std::clamp<long long>(wanted, 0, std::max(bar.GetRange(), 0))));
  return bar.GetPosition() != old ? TRUE : FALSE;
}

void ReadColorAttribute(const CString& value, Gdiplus::ARGB& color) {
  if (value.Find(L',') >= 0) {
    ParseColorText(value, color, 0);
  } else {
    ParseHexColor(value, color);
  }
}

void ReadImageChoice(CString value, CString& file, int& index) {
  file.Empty();
  index = -1;
  // The "skin:" prefix is resolved first, so a skin entry that names a file with a dot becomes a
  // file.
  if (value.Find(L"skin:") == 0) value = DuiSystem::LookupSkinImageIfAny(value);
  if (value.Find(L'.') >= 0) {
    file = value;
  } else if (!value.IsEmpty()) {
    index = kit::ParseIntText(value);
  }
}

// Example: rowHeight 50 and image 30 give 2 × 30 > 50, so (50 − 30) / 2 + 1 = 11; a 16-pixel image
// with top alignment gives 3.
int ImageTop(int rowHeight, int imageHeight, UINT valign) {
  if (2 * imageHeight > rowHeight || valign == 0x1000) return (rowHeight - imageHeight) / 2 + 1;
  return 3;
}

// Only frames 0, 1, 2 and 4 of the six are chosen here.
int CheckFrame(int check, BOOL hovered) {
  if (hovered) return check == 1 ? 4 : 1;
  return check == 1 ? 2 : 0;
}

int OffsetForPosition(long long scrollable, int position, int range) {
  if (range < 1) return 0;
  // The product is taken in double to avoid overflow. For example, scrollable 300, position 50 and
  // range 100 give 150.
  return static_cast<int>(static_cast<double>(scrollable) * position / range);
}

int PositionForOffset(long long scrollable, long long offset, int range) {
  if (range < 1 || scrollable <= 0 || offset <= 0) return 0;
  if (offset >= scrollable) return range;
  // Ceiling of offset x range / scrollable: the paint's truncation then lands exactly on
  // offset whenever scrollable < range (the view is taller than the part of it that the
  // range does not count).
  const long long position = (offset * range + scrollable - 1) / scrollable;
  return static_cast<int>(std::clamp<long long>(position, 0, range));
}

int PositionShowingRow(long long rowTop, int rowHeight, long long scrollable, int viewHeight,
                       int currentOffset, int currentPosition, int range) {
  if (scrollable <= 0) return 0;
  const long long rowBottom = rowTop + rowHeight;
  if (rowTop >= currentOffset && rowBottom <= currentOffset + static_cast<long long>(viewHeight)) {
    return currentPosition;
  }
  // Above the view: its top at the view's top; below: its bottom at the view's bottom (its
  // top when the row is taller than the view).
  long long wanted = rowTop < currentOffset ? rowTop : rowBottom - viewHeight;
  // A row taller than the view keeps its top visible rather than its bottom.
  if (rowBottom - rowTop > viewHeight) wanted = rowTop;
  return PositionForOffset(scrollable, wanted, range);
}

std::unique_ptr<Gdiplus::Font> MakePixelFont(const CString& face, int size, int style) {
  return std::make_unique<Gdiplus::Font>(static_cast<LPCWSTR>(face), static_cast<Gdiplus::REAL>(size), style,
                                         Gdiplus::UnitPixel);
}

Gdiplus::StringAlignment HorizontalAlignment(UINT align) {
  if (align == 0x4000) return Gdiplus::StringAlignmentCenter;
  if (align == 0x8000) return Gdiplus::StringAlignmentFar;
  return Gdiplus::StringAlignmentNear;
}

Gdiplus::StringAlignment VerticalAlignment(UINT valign) {
  if (valign == 0x1000) return Gdiplus::StringAlignmentCenter;
  if (valign == 0x2000) return Gdiplus::StringAlignmentFar;
  return Gdiplus::StringAlignmentNear;
}

// Empty text answers 0 without measuring.
int MeasureNoWrapWidth(Gdiplus::Font* font, const CString& text) {
  if (text.IsEmpty()) return 0;
  CSize size;
  MeasureStringExtentNoWrap(font, size, text);
  return size.cx;
}

CellControlsRedraw::Before CellControlsRedraw::Of(const CControlBase& control) {
  return Before{control.GetBounds(), control.IsVisible()};
}

void CellControlsRedraw::Placed(CControlBase* control, const Before& before) {
  // Every placed control takes a fresh look, since its row was just repainted beneath it; only
  // moved or shown/hidden ones grow the dirty rectangle.
  control->SetImageCurrent(FALSE);
  if (control->GetBounds() == before.bounds && control->IsVisible() == before.shown) return;
  // Where it was and where it is now.
  CRect moved;
  moved.UnionRect(before.bounds, control->GetBounds());
  // The first changed control in placement order is kept, so siblings after it that overlap the
  // area refresh as well.
  if (m_first == nullptr) {
    m_first = control;
    m_dirty = moved;
  } else {
    // m_dirty is both source and destination, so a copy is passed.
    m_dirty.UnionRect(CRect(m_dirty), moved);
  }
}

void CellControlsRedraw::Ask() {
  // The first of them in the list's order: every one after it that overlaps takes a fresh
  // look, as it would have for each control's own request.
  if (m_first != nullptr) m_list.OnChildRedraw(m_dirty, TRUE, m_first);
  // m_dirty is not cleared here; the next first change overwrites it.
  m_first = nullptr;
}

}  // namespace kit::lists
