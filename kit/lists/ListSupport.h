// Pieces shared by the row controls (list and grids): how an image sits in a row, which
// frame of a check box strip shows, the pictures every row carries (check box, left and
// right image) from loading to paint and the release on the check box, the mapping
// between scroll positions and pixel offsets, shared ownership of the images that rows
// and cells load, and the GDI+ fonts and formats their paints make.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <memory>

#include "kit/AttributeTable.h"
#include "kit/ImageSlot.h"
#include "platform/CString.h"
#include "platform/Geometry.h"

class CControlBase;
class CDuiScroll;

namespace kit::lists {

// Images a row or cell loaded itself. Records are copied freely; the last copy frees the
// image, and every copy dies with its control, before GDI+ shuts down.
using SharedImage = std::shared_ptr<Gdiplus::Image>;

// Loads an image by file or package member name with the kit's loader, through share when
// one is given (a load of many rows); empty on failure.
SharedImage LoadSharedImage(const CString& name, int imageEcm, kit::PictureShare* share = nullptr);

// A picture of a row or cell: the image named `file`, loaded and measured, or else, for a
// chosen frame of a loaded strip, the strip's frame size. What is not found leaves the
// image and the size as they were.
void TakePicture(const CString& file, int frame, const ImageSlot& strip, int imageEcm, SharedImage& image,
                 int& width, int& height, kit::PictureShare* share = nullptr);

// The images at the two ends of a row (of every row control, trees too): each its own,
// drawn when set, or a frame of the control's strip.
struct RowImages {
  int imageIndex = -1;  // frame of the control's image strip
  SharedImage image;
  int imageWidth = 0;
  int imageHeight = 0;
  int rightImageIndex = -1;
  SharedImage rightImage;
  int rightImageWidth = 0;
  int rightImageHeight = 0;

  // Both images by file name (else the strip frames named by the indexes).
  void Take(const CString& imageFile, const CString& rightImageFile, const ImageSlot& strip, int imageEcm,
            kit::PictureShare* share = nullptr);
};

// The pictures of a list's or grid's row: the two images and a check box (-1 none, 1
// checked, any other value unchecked).
struct RowPictures : RowImages {
  int check = -1;
  CRect rcCheck;  // row space, set by the paint
};

// Where and how one row's pictures are painted.
struct RowPicturePaint {
  int top;        // of the row in the painted bitmap
  int rowTop;     // of the row in row space
  int height;     // of a row
  int rightEdge;  // the right image ends a pixel before it
  UINT valign;
  BOOL hovered;
  int checkX;       // x of the check box
  int imageShift;   // added to x of a row's own left image (not of a strip frame)
};

// Draws a row's or cell's picture at x: its own image (moved right by ownShift), else the
// strip frame `frame`. Answers the width it takes with its gap, 0 when nothing was drawn.
int PaintPicture(Gdiplus::Graphics& graphics, const SharedImage& image, int width, int height, int frame,
                 const ImageSlot& strip, int x, int ownShift, int top, int rowHeight, UINT valign);

// Paints the check box (keeping its rectangle in row space), the left and the right image.
// Answers the x where the row's text may start; rightRoom gets the width the right image
// takes with its gap (0 without one).
int PaintRowPictures(Gdiplus::Graphics& graphics, RowPictures& row, const RowPicturePaint& paint,
                     const ImageSlot& checkImage, const ImageSlot& strip, int& rightRoom);

// The rows a paint gave rectangles of their parts (check box, links) since they were last
// emptied: a layout of a few rows empties those of the others without visiting them all.
struct PaintedRows {
  int first = 0;
  int last = -1;  // none while below first

  void Add(int from, int to) {
    if (from > to) return;
    first = last < first ? from : (from < first ? from : first);
    last = to > last ? to : last;
  }
  // Calls empty(i) for each painted row below `before` (and below count), then forgets all.
  template <typename Empty>
  void Forget(int before, int count, Empty empty) {
    for (int i = first < 0 ? 0 : first; i <= last && i < before && i < count; ++i) empty(i);
    first = 0;
    last = -1;
  }
};

// The row a release acts on: the hovered one, else the pressed one; -1 when neither is a
// row.
inline int ReleasedRow(int hoverRow, int pressedRow, int rowCount) {
  if (hoverRow >= 0 && hoverRow < rowCount) return hoverRow;
  return (pressedRow >= 0 && pressedRow < rowCount) ? pressedRow : -1;
}

// A click on a check box checks any row that is not checked, and clears a checked one.
inline int ToggledCheck(int check) { return check == 1 ? 0 : 1; }

// The pixel offset a paint takes from the vertical bar over content that overflows the view
// by scrollable (0 without a bar); a bar left where the content now fits goes back to 0.
int PaintOffset(CDuiScroll* bar, long long scrollable);

// The rows a view of viewHeight pixels scrolled by offset shows: first to last, held to
// the rows (0 and 0 without any).
void VisibleRows(int offset, int viewHeight, int rowHeight, int rowCount, int& first, int& last);

// The paint's bitmap starts at the first visible row: the view's top inside it, and the
// bitmap's height, which covers both what is painted and the whole view copied out of it.
inline int CacheViewTop(int offset, int firstRow, int rowHeight) {
  return offset - firstRow * rowHeight > 0 ? offset - firstRow * rowHeight : 0;
}
int CacheHeight(long long paintedHeight, int viewTop, int viewHeight);

// Moves the bar so that the row [rowTop, rowTop + rowHeight) shows whole in a view of
// viewHeight pixels over content that overflows it by scrollable; TRUE when it moved.
BOOL ScrollRowIntoView(CDuiScroll& bar, long long rowTop, int rowHeight, long long scrollable, int viewHeight);

// One wheel step of the bar (direction 1 toward the end), held within its range; TRUE
// when the position changed.
BOOL StepScrollBar(CDuiScroll& bar, UINT direction);

// Pixels from a row's top to an image of imageHeight: 3, or centred (plus 1) when the
// image is taller than half the row or the row's text is centred vertically.
int ImageTop(int rowHeight, int imageHeight, UINT valign);

// Frame of the six-frame check strip: 4 checked and hovered, 1 hovered, 2 checked, 0.
int CheckFrame(int check, BOOL hovered);

// The row height the layout and the paint divide by: the attribute's value, 1 when it
// is below 1.
inline int UsableRowHeight(int rowHeight) { return rowHeight >= 1 ? rowHeight : 1; }

// The pixel offset a paint derives from a bar position: scrollable x position / range,
// truncated, where scrollable is how far the content overflows the view; 0 without a
// range. Negative when the content fits (the caller puts the bar back to 0 then).
int OffsetForPosition(long long scrollable, int position, int range);

// The smallest bar position whose paint offset reaches `offset`, the inverse of
// OffsetForPosition, held within 0..range; 0 without overflow.
int PositionForOffset(long long scrollable, long long offset, int range);

// The bar position that brings the row [rowTop, rowTop + rowHeight) fully into a view
// of viewHeight pixels now scrolled by currentOffset; currentPosition when the row is
// fully visible already, 0 without overflow.
int PositionShowingRow(long long rowTop, int rowHeight, long long scrollable, int viewHeight,
                       int currentOffset, int currentPosition, int range);

// A GDI+ font of a kit face (resolved for the running system), pixel size and style bits.
std::unique_ptr<Gdiplus::Font> MakePixelFont(const CString& face, int size, int style);

// Alignment codes of the kit to GDI+ string alignments: 0 near, 0x4000 / 0x1000 centre,
// 0x8000 / 0x2000 far; anything else near.
Gdiplus::StringAlignment HorizontalAlignment(UINT align);
Gdiplus::StringAlignment VerticalAlignment(UINT valign);

// Width of text on one line in font, as the paint measures it for truncation.
int MeasureNoWrapWidth(Gdiplus::Font* font, const CString& text);

// A colour attribute of the row controls: decimal parts when the text has a comma, else
// six hexadecimal digits (an empty text reads as black).
void ReadColorAttribute(const CString& value, Gdiplus::ARGB& color);

// A colour row of an attribute table that answers 1 whatever the text.
template <auto Field>
struct ColorAttribute {
  template <class T>
  constexpr operator kit::AttributeApply<T>() const {
    return [](T& self, const CString& value, BOOL) -> HRESULT {
      ReadColorAttribute(value, self.*Field);
      return 1;
    };
  }
};

// An image choice of a row or cell element: "skin:" names through the skin table, then
// a name with a dot is a file and anything else not empty a frame number (-1 for none).
void ReadImageChoice(CString value, CString& file, int& index);

inline Gdiplus::Color ToColor(Gdiplus::ARGB argb) { return Gdiplus::Color(argb); }

// The controls of the cells a list places (CControlBase::PlaceInCell) while it paints its
// rows. Those that moved or changed visibility ask for one repaint together, of where they
// were and where they are; the others only take a fresh look, as
// the row under them was just drawn again and they are drawn after it in this same paint.
// A request for each control walked every sibling each time: a cell of thousands of
// controls cost the square of their number on every paint, and asked for one paint more.
class CellControlsRedraw {
 public:
  explicit CellControlsRedraw(CControlBase& list) : m_list(list) {}

  // What control was before it was placed.
  struct Before {
    CRect bounds;
    BOOL shown = FALSE;
  };
  static Before Of(const CControlBase& control);
  void Placed(CControlBase* control, const Before& before);
  // The one request, for the controls that moved or changed visibility.
  void Ask();

 private:
  CControlBase& m_list;
  CControlBase* m_first = nullptr;
  CRect m_dirty;
};

}  // namespace kit::lists
