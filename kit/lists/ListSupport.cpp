#include "kit/lists/ListSupport.h"

#include <algorithm>

#include "kit/ColorText.h"
#include "kit/DrawUtils.h"
#include "kit/DuiSystem.h"

namespace kit::lists {

SharedImage LoadSharedImage(const CString& name, int imageEcm) {
  if (name.IsEmpty()) return nullptr;
  DuiSystem* system = DuiSystem::ObtainInstance();
  std::unique_ptr<Gdiplus::Image> image;
  if (system == nullptr || !system->LoadSkinImage(image, name, imageEcm ? TRUE : FALSE) || image == nullptr) {
    return nullptr;
  }
  return SharedImage(std::move(image));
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
  if (value.Find(L"skin:") == 0) value = DuiSystem::ObtainInstance()->LookupSkinImage(value);
  if (value.Find(L'.') >= 0) {
    file = value;
  } else if (!value.IsEmpty()) {
    index = _wtoi(value);
  }
}

int ImageTop(int rowHeight, int imageHeight, UINT valign) {
  if (2 * imageHeight > rowHeight || valign == 0x1000) return (rowHeight - imageHeight) / 2 + 1;
  return 3;
}

int CheckFrame(int check, BOOL hovered) {
  if (hovered) return check == 1 ? 4 : 1;
  return check == 1 ? 2 : 0;
}

int OffsetForPosition(long long scrollable, int position, int range) {
  if (range < 1) return 0;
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

int MeasureNoWrapWidth(Gdiplus::Font* font, const CString& text) {
  if (text.IsEmpty()) return 0;
  CSize size;
  MeasureStringExtentNoWrap(font, size, text);
  return size.cx;
}

}  // namespace kit::lists
