#include "DrawUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kit/ComposedLooks.h"

namespace {

// Whole pixels from a GDI+ measure: value + whole when the value is whole, value +
// fractional when it is not, truncated toward zero.
int PixelsWithMargin(double value, double whole, double fractional) {
  const bool isWhole = value == std::trunc(value);
  return static_cast<int>(std::trunc(value + (isWhole ? whole : fractional)));
}

// Outline bounds of text drawn with font in the layout rectangle, and the font's line
// height in its own unit.
struct TextOutline {
  Gdiplus::RectF bounds;
  double lineHeight = 0;
};

bool MeasureOutline(Gdiplus::Font* font, const Gdiplus::StringFormat* format,
                    const Gdiplus::RectF& layout, const CString& text, TextOutline& outline) {
  if (font == nullptr) return false;
  Gdiplus::FontFamily family;
  font->GetFamily(&family);
  // No format means the default one. Say so explicitly: Wine's GDI+ refuses to outline
  // text without a format and would measure every text as empty.
  const Gdiplus::StringFormat defaultFormat;
  if (format == nullptr) format = &defaultFormat;
  Gdiplus::GraphicsPath path;
  path.AddString(text, text.GetLength(), &family, font->GetStyle(), font->GetSize(), layout, format);
  path.GetBounds(&outline.bounds);
  outline.lineHeight = font->GetHeight(0.0f);
  return true;
}

// A constant alpha from a computed level: truncated toward zero, then taken modulo 256.
BYTE AlphaOf(double level) {
  double wrapped = std::fmod(std::trunc(level), 256.0);
  if (wrapped < 0) wrapped += 256.0;
  return static_cast<BYTE>(wrapped);
}

BLENDFUNCTION ConstantAlpha(BYTE alpha) {
  BLENDFUNCTION blend = {};
  blend.BlendOp = AC_SRC_OVER;
  blend.BlendFlags = 0;
  blend.SourceConstantAlpha = alpha;
  blend.AlphaFormat = 0;
  return blend;
}

HDC HdcOf(CDC* dc) { return dc != nullptr ? dc->GetSafeHdc() : nullptr; }

// Fully opaque is a copy and fully clear changes nothing; both are far cheaper so. A copy
// leaves out what lies beyond the source's pixels, a blend fails on it: so the blend is cut
// to them first (a source may hold only a part of what it is drawn for).
void BlendRect(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, BYTE alpha) {
  if (alpha == 0) return;
  if (alpha == 255) {
    ::BitBlt(dest, x, y, width, height, src, srcX, srcY, SRCCOPY);
    return;
  }
  CRect reach;
  CRect part(srcX, srcY, srcX + width, srcY + height);
  if (::GetClipBox(src, &reach) > NULLREGION && !part.IntersectRect(CRect(part), reach)) return;
  ::GdiAlphaBlend(dest, x + part.left - srcX, y + part.top - srcY, part.Width(), part.Height(), src, part.left,
                  part.top, part.Width(), part.Height(), ConstantAlpha(alpha));
}

// One part of a nine-part drawing: destination and source as (x, y, width, height).
struct NinePart {
  int destX, destY, destWidth, destHeight;
  int srcX, srcY, srcWidth, srcHeight;
};

}  // namespace

// A part that cannot be read counts as visible.
bool IsClearImagePart(Gdiplus::Image* image, int x, int y, int width, int height) {
  if (image == nullptr || width <= 0 || height <= 0 || image->GetType() != Gdiplus::ImageTypeBitmap ||
      !Gdiplus::IsAlphaPixelFormat(image->GetPixelFormat())) {
    return false;
  }
  auto* bitmap = static_cast<Gdiplus::Bitmap*>(image);
  const Gdiplus::Rect part(x, y, width, height);
  Gdiplus::BitmapData data = {};
  if (bitmap->LockBits(&part, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) {
    return false;
  }
  bool clear = true;
  for (UINT row = 0; clear && row < data.Height; ++row) {
    const auto* pixels = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(data.Scan0) + row * data.Stride);
    for (UINT column = 0; column < data.Width; ++column) {
      if ((pixels[column] >> 24) != 0) {
        clear = false;
        break;
      }
    }
  }
  bitmap->UnlockBits(&data);
  return clear;
}

namespace {

// The centre comes last; a frame's centre is often left clear, and stretching nothing over
// the whole window is the dearest call of a paint, so it is skipped.
// Every part at its own size (and none turned over): the parts lie in the target as they
// lie in the source.
bool AllAtOwnSize(const NinePart (&parts)[9]) {
  for (const NinePart& p : parts) {
    if (p.destWidth != p.srcWidth || p.destHeight != p.srcHeight || p.srcWidth < 0 || p.srcHeight < 0) return false;
  }
  return true;
}

// A copy of a part's own pixels, or null when the part cannot be copied (a picture not a
// bitmap, a source reaching outside it): it is then drawn from the whole picture.
std::unique_ptr<Gdiplus::Bitmap> PartOnItsOwn(Gdiplus::Image* image, const NinePart& p) {
  if (image->GetType() != Gdiplus::ImageTypeBitmap || p.srcX < 0 || p.srcY < 0 || p.srcWidth <= 0 ||
      p.srcHeight <= 0 || UINT(p.srcX + p.srcWidth) > image->GetWidth() ||
      UINT(p.srcY + p.srcHeight) > image->GetHeight()) {
    return nullptr;
  }
  // A copy made is whole; its status is not its own but the picture's last (the wrapper
  // hands that over), so it is not asked.
  return std::unique_ptr<Gdiplus::Bitmap>(static_cast<Gdiplus::Bitmap*>(image)->Clone(
      Gdiplus::Rect(p.srcX, p.srcY, p.srcWidth, p.srcHeight), image->GetPixelFormat()));
}

// Draws one part, scaled. GDI+ samples a scaled picture around the place each destination
// pixel maps to, and at the part's edges that reaches past its source: into the
// neighbouring parts of the picture (a thin frame smeared into the centre, the centre into
// the frame), mirrored only at the whole picture's edges. So a scaled part is drawn from a
// copy of its own pixels alone, mirrored at its own edges.
//
// GDI+ maps a destination pixel's corner, not its centre, to the source (at the pixel
// offset the kit's graphics keep, the default), which slides a stretched part's content
// toward its near edge by half a source pixel less half a destination pixel (a shrunk
// part's toward its far edge). The source rectangle moves back by as much, so pixel
// centres map to pixel centres and a dot in the middle of a part stays in the middle.
//
// GDI+ draws a destination pixel only when the point it maps back to lies within the
// source, and the first row or column maps to the source's very edge: rounding puts it a
// hair outside at some scales (under Wine a whole row or column of alpha 0, a see-through
// seam where the part meets its neighbour). So along a scaled axis destination and source
// both reach a quarter of a destination pixel further on each side: the scale stays the
// same and no further pixel is drawn, but every pixel maps safely inside. An axis at the
// part's own size maps exactly and keeps its whole-pixel bounds, and so its pixels.
void DrawStretchedPart(Gdiplus::Graphics* graphics, Gdiplus::Image* image, const NinePart& p,
                       const Gdiplus::ImageAttributes& attributes) {
  const bool scaledX = p.destWidth != p.srcWidth && p.destWidth > 0 && p.srcWidth > 0;
  const bool scaledY = p.destHeight != p.srcHeight && p.destHeight > 0 && p.srcHeight > 0;
  if (!scaledX && !scaledY) {
    graphics->DrawImage(image, Gdiplus::Rect(p.destX, p.destY, p.destWidth, p.destHeight), p.srcX, p.srcY,
                        p.srcWidth, p.srcHeight, Gdiplus::UnitPixel, &attributes);
    return;
  }
  const std::unique_ptr<Gdiplus::Bitmap> own = PartOnItsOwn(image, p);
  Gdiplus::Image* source = own != nullptr ? own.get() : image;
  const Gdiplus::REAL srcX = own != nullptr ? 0 : Gdiplus::REAL(p.srcX);
  const Gdiplus::REAL srcY = own != nullptr ? 0 : Gdiplus::REAL(p.srcY);
  const Gdiplus::PixelOffsetMode offset = graphics->GetPixelOffsetMode();
  const bool mapsCorners = offset != Gdiplus::PixelOffsetModeHalf && offset != Gdiplus::PixelOffsetModeHighQuality;
  constexpr Gdiplus::REAL kReach = 0.25f;  // in destination pixels
  const Gdiplus::REAL scaleX = scaledX ? Gdiplus::REAL(p.srcWidth) / p.destWidth : 1;
  const Gdiplus::REAL scaleY = scaledY ? Gdiplus::REAL(p.srcHeight) / p.destHeight : 1;
  const Gdiplus::REAL centreX = mapsCorners ? (scaleX - 1) / 2 : 0;
  const Gdiplus::REAL centreY = mapsCorners ? (scaleY - 1) / 2 : 0;
  const Gdiplus::REAL destReachX = scaledX ? kReach : 0;
  const Gdiplus::REAL destReachY = scaledY ? kReach : 0;
  const Gdiplus::RectF dest(p.destX - destReachX, p.destY - destReachY, p.destWidth + 2 * destReachX,
                            p.destHeight + 2 * destReachY);
  graphics->DrawImage(source, dest, srcX + centreX - destReachX * scaleX, srcY + centreY - destReachY * scaleY,
                      p.srcWidth + 2 * destReachX * scaleX, p.srcHeight + 2 * destReachY * scaleY,
                      Gdiplus::UnitPixel, &attributes);
}

// The target of the parts, from the top-left corner to the end of the bottom-right one.
CRect TargetOf(const NinePart (&parts)[9]) {
  const NinePart& first = parts[0];
  const NinePart& last = parts[6];
  return CRect(first.destX, first.destY, last.destX + last.destWidth, last.destY + last.destHeight);
}

// A stretched part's pixels are sampled from around their place in its source, and at
// the part's edges that reaches past the source: GDI+ takes what lies beyond as
// transparent, a half see-through rim in a layered popup. The part's own pixels mirrored
// serve instead.
void DrawPartsOneByOne(Gdiplus::Graphics* graphics, Gdiplus::Image* image, const NinePart (&parts)[9]) {
  Gdiplus::ImageAttributes ownPixels;
  ownPixels.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
  for (const NinePart& p : parts) {
    if (&p == &parts[8] && IsClearImagePart(image, p.srcX, p.srcY, p.srcWidth, p.srcHeight)) continue;
    DrawStretchedPart(graphics, image, p, ownPixels);
  }
}

// Whether every part lands within the target: one turned over (a target smaller than its
// borders) reaches outside it.
bool PartsKeepToTarget(const NinePart (&parts)[9], const CRect& target) {
  for (const NinePart& p : parts) {
    if (p.destWidth < 0 || p.destHeight < 0 || p.destX < target.left ||
        p.destY < target.top || p.destX + p.destWidth > target.right || p.destY + p.destHeight > target.bottom) {
      return false;
    }
  }
  return true;
}

// Stretched parts are drawn from the look composed of them when the same look was drawn
// before (kit/ComposedLooks.h): the parts blend onto the target through Wine's dearest
// path, one temporary bitmap each.
bool DrawComposedParts(Gdiplus::Graphics* graphics, Gdiplus::Image* image, const NinePart (&parts)[9]) {
  const CRect target = TargetOf(parts);
  if (!PartsKeepToTarget(parts, target)) return false;
  std::vector<int> recipe;
  recipe.reserve(9 * 8);
  for (const NinePart& p : parts) {
    recipe.insert(recipe.end(), {p.destX, p.destY, p.destWidth, p.destHeight, p.srcX, p.srcY, p.srcWidth, p.srcHeight});
  }
  return kit::DrawComposedLook(*graphics, image, std::move(recipe), target,
                               [&](Gdiplus::Graphics& canvas) { DrawPartsOneByOne(&canvas, image, parts); });
}

void DrawParts(Gdiplus::Graphics* graphics, Gdiplus::Image* image, const NinePart (&parts)[9]) {
  if (graphics == nullptr || image == nullptr) return;
  if (AllAtOwnSize(parts)) {
    // One call draws them all.
    const CRect target = TargetOf(parts);
    graphics->DrawImage(image, Gdiplus::Rect(target.left, target.top, target.Width(), target.Height()),
                        parts[0].srcX, parts[0].srcY, target.Width(), target.Height(), Gdiplus::UnitPixel);
    return;
  }
  if (DrawComposedParts(graphics, image, parts)) return;
  DrawPartsOneByOne(graphics, image, parts);
}

}  // namespace

// --- Text -------------------------------------------------------------------------

namespace {

// Characters drawn without a width of their own: combining and enclosing marks (they sit on
// the character before them), format characters (zero-width spaces and joiners, marks of
// direction, the byte order mark), the conjoining vowels and finals of Hangul, variation
// selectors, and the second half of a surrogate pair, whose first half stands for the
// pair. Sorted; the marks of scripts not listed here are found by GetStringTypeW.
struct CodeRange {
  wchar_t first;
  wchar_t last;
};
constexpr CodeRange kWidthless[] = {
    {0x00AD, 0x00AD}, {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0600, 0x0605}, {0x0610, 0x061A}, {0x061C, 0x061C}, {0x064B, 0x065F},
    {0x0670, 0x0670}, {0x06D6, 0x06DD}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x070F, 0x070F},
    {0x0711, 0x0711}, {0x0730, 0x074A}, {0x07A6, 0x07B0}, {0x07EB, 0x07F3}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A},
    {0x0E47, 0x0E4E}, {0x0EB1, 0x0EB1}, {0x0EB4, 0x0EBC}, {0x0EC8, 0x0ECD}, {0x1160, 0x11FF}, {0x180B, 0x180F},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064}, {0x2066, 0x206F},
    {0x20D0, 0x20FF}, {0x302A, 0x302F}, {0x3099, 0x309A}, {0xDC00, 0xDFFF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB},
};

bool InWidthlessTable(wchar_t c) {
  const CodeRange* after = std::upper_bound(std::begin(kWidthless), std::end(kWidthless), c,
                                            [](wchar_t value, const CodeRange& range) { return value < range.first; });
  return after != std::begin(kWidthless) && c <= (after - 1)->last;
}

bool g_cutShownText = true;

}  // namespace

void SetShownTextCutForTest(bool cut) { g_cutShownText = cut; }

// GDI+ lays out an overflowing text from its start, line by line, and shows the lines and
// characters that reach into the layout: with trimming, the start cut at the edge (with
// "..." when asked); Wine's GDI+ does so under every trimming and alignment, and places the
// part that fits by its own width. So the start is kept whatever the format says, and the
// cut is left long enough to overflow the layout as the whole text does: the characters at
// and after the edge decide where a line breaks and whether "..." is drawn.
// FIXME: Wine's GDI+ places the lines of a text whose line alignment is centre or far and
// which takes more lines than its layout holds by the height of all of its lines, so a cut
// one sits lower than the whole would (both mostly outside the layout); matching it means
// laying out the whole text, which is the cost that cutting saves.
CString ShownTextPart(const CString& text, const Gdiplus::StringFormat*, const Gdiplus::RectF& layout,
                      Gdiplus::REAL lineHeight) {
  if (!g_cutShownText) return text;
  long long limit = kMaxShownTextLength;
  if (layout.Width >= 1 && layout.Height >= 1 && lineHeight >= 1 && layout.Width < kMaxShownTextLength &&
      layout.Height / lineHeight < kMaxShownTextLength) {
    // Two more characters a line for a line break, one for a glyph cut at the edge.
    const long long perLine = static_cast<long long>(layout.Width) + 3;
    const long long lines = static_cast<long long>(layout.Height / lineHeight) + 2;
    limit = std::min(limit, perLine * lines);
  }
  if (text.GetLength() <= limit) return text;
  const LPCWSTR chars = text.GetString();
  const int length = std::min(text.GetLength(), kMaxShownTextLength);
  // Only characters with a width of their own count toward the limit: a run of marks or
  // joiners, however long, moves nothing along the line. Those after the last counted
  // character stay with it, as they belong to its glyph. Every character is still within
  // kMaxShownTextLength, so a text of nothing but those costs no more than that.
  std::vector<WORD> types(static_cast<size_t>(length), 0);
  if (!GetStringTypeW(CT_CTYPE3, chars, length, types.data())) std::fill(types.begin(), types.end(), WORD(0));
  auto widthless = [&](int at) {
    return (types[static_cast<size_t>(at)] & C3_NONSPACING) != 0 || InWidthlessTable(chars[at]);
  };
  // A line that wraps after a word takes the whole run of spaces that follows it, however
  // long, and the next line starts after them: a run counts as one character.
  int end = 0;
  long long counted = 0;
  while (end < length) {
    if (widthless(end)) {
      ++end;
      continue;
    }
    if (counted == limit) break;
    ++counted;
    if (chars[end++] != L' ') continue;
    while (end < length && chars[end] == L' ') ++end;
  }
  return text.Left(end);
}

void DrawShownString(Gdiplus::Graphics& graphics, const CString& text, const Gdiplus::Font* font,
                     const Gdiplus::RectF& layout, const Gdiplus::StringFormat* format, const Gdiplus::Brush* brush) {
  const CString shown = ShownTextPart(text, format, layout, font != nullptr ? font->GetHeight(&graphics) : 0);
  graphics.DrawString(shown, shown.GetLength(), font, layout, format, brush);
}

void MeasureStringExtent(Gdiplus::Font* font, CSize& size, const Gdiplus::StringFormat* format,
                         const CString& text) {
  TextOutline outline;
  if (!MeasureOutline(font, format, Gdiplus::RectF(0, 0, 0, 0), ShownTextPart(text, format), outline)) {
    size = CSize();
    return;
  }
  size.cx = PixelsWithMargin(outline.bounds.Width, 0, 1);
  size.cy = PixelsWithMargin(outline.lineHeight, 1, 4);
}

void MeasureWrappedStringExtent(Gdiplus::Font* font, CSize& size,
                                const Gdiplus::StringFormat* format, int layoutWidth,
                                const CString& text) {
  TextOutline outline;
  const Gdiplus::RectF layout(0, 0, static_cast<Gdiplus::REAL>(layoutWidth), 0);
  if (!MeasureOutline(font, format, layout, ShownTextPart(text, format), outline)) {
    size = CSize();
    return;
  }
  size.cx = PixelsWithMargin(outline.bounds.Width, 0, 1);
  const int oneLine = PixelsWithMargin(outline.lineHeight, 1, 2);
  const int allLines = PixelsWithMargin(outline.bounds.Height, 1, 2);
  // An outline taller than one line means the text wrapped.
  size.cy = oneLine < allLines ? allLines + 5 : oneLine + 1;
}

void MeasureStringExtentNoWrap(Gdiplus::Font* font, CSize& size, const CString& text) {
  Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  MeasureStringExtent(font, size, &format, text);
}

// --- Alignment and numbers --------------------------------------------------------

void ComputeAlignmentOffset(int outerWidth, UINT hFlag, int innerWidth, CPoint& offset,
                            int outerHeight, int innerHeight, UINT vFlag) {
  offset.x = hFlag == DT_CENTER ? (outerWidth - innerWidth) / 2
             : hFlag == DT_RIGHT ? outerWidth - innerWidth
                                 : 0;
  offset.y = vFlag == DT_VCENTER ? (outerHeight - innerHeight) / 2
             : vFlag == DT_BOTTOM ? outerHeight - innerHeight
                                  : 0;
}

void ComputeAlignedOrigin(UINT hFlag, CPoint& origin, CRect rc, int width, int height, UINT vFlag) {
  origin.x = hFlag == DT_CENTER ? rc.left + (rc.Width() - width) / 2
             : hFlag == DT_RIGHT ? rc.left + rc.Width() - width
                                 : rc.left;
  origin.y = vFlag == DT_VCENTER ? rc.top + (rc.Height() - height) / 2
             : vFlag == DT_BOTTOM ? rc.bottom - height
                                  : rc.top;
}

CString FormatGroupedNumber(int n) {
  std::vector<int> groups;  // lowest group first
  while (n >= 1000) {
    groups.push_back(n % 1000);
    n /= 1000;
  }
  CString text;
  text.Format(L"%d", n);
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) text.AppendFormat(L",%03d", *it);
  return text;
}

// --- Fills ------------------------------------------------------------------------

// A brush of one pixel whose only bits are the alpha byte, ORed onto what lies there: GDI
// keeps the colours, and applies the DC's origin and clipping as it did to the fill.
void MakeRectOpaque(CDC* pDC, const CRect& rc) {
  if (pDC == nullptr || rc.IsRectEmpty()) return;
  struct {
    BITMAPINFOHEADER header;
    DWORD pixel;
  } pattern = {{sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0}, 0xFF000000};
  CBrush alpha;
  if (!alpha.Attach(::CreateDIBPatternBrushPt(&pattern, DIB_RGB_COLORS))) return;
  CScopedSelect select(*pDC, alpha);
  constexpr DWORD kPatternOrDest = 0x00FA0089;
  ::PatBlt(pDC->GetSafeHdc(), rc.left, rc.top, rc.Width(), rc.Height(), kPatternOrDest);
}

// A GDI fill, and its alpha set apart only where the alpha is shown: a plain window's
// fills cost what a GDI fill costs.
void FillOpaqueRect(CDC* pDC, const CRect& rc, COLORREF color) {
  if (pDC == nullptr || rc.IsRectEmpty()) return;
  pDC->FillSolidRect(&rc, color);
  if (pDC->IsAlphaShown()) MakeRectOpaque(pDC, rc);
}

// --- Fades ------------------------------------------------------------------------

int BlendWithVerticalFade(CRect rcDest, CDC* pDest, CDC* pSrc, CRect rcSrc, int topPercent,
                          int bottomPercent) {
  const int count = rcDest.Height();
  const int width = rcDest.Width();
  if (count <= 0) return 255;
  const double low = std::min(topPercent, bottomPercent);
  const double high = std::max(topPercent, bottomPercent);
  const double most = std::trunc(255.0 - low * 255.0 / 100.0);    // opacity of the lower percentage
  const double least = std::trunc((100.0 - high) * 255.0 / 100.0);  // of the higher one
  const double step = (most - least) / count;
  auto alphaOfRow = [&](int i) { return AlphaOf(topPercent < bottomPercent ? most - step * i : step * i + least); };
  // Neighbouring rows of one alpha are blended as one band: the same pixels in one call
  // instead of one per row (a uniform wash is then a single call).
  int last = 255;
  for (int first = 0; first < count;) {
    const BYTE alpha = alphaOfRow(first);
    int end = first + 1;
    while (end < count && alphaOfRow(end) == alpha) ++end;
    BlendRect(HdcOf(pDest), rcDest.left, rcDest.top + first, width, end - first, HdcOf(pSrc), rcSrc.left,
              rcSrc.top + first, alpha);
    last = alpha;
    first = end;
  }
  return last;
}

int BlendWithHorizontalFade(CRect rcDest, CDC* pDest, CDC* pSrc, CRect rcSrc) {
  const int width = rcDest.Width();
  const int height = rcDest.Height();
  if (width <= 0) return 255;
  int last = 255;
  for (int i = 0; i < width; ++i) {
    const BYTE alpha = AlphaOf(255.0 - (255.0 / width) * i);
    BlendRect(HdcOf(pDest), rcDest.left + i, rcDest.top, 1, height, HdcOf(pSrc), rcSrc.left + i,
              rcSrc.top, alpha);
    last = alpha;
  }
  return last;
}

void BlendWithCornerFade(CDC* pDest, CDC* pSrc, int n, int dx, int dy, int x, int y) {
  if (n <= 0) return;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double distance = std::min(static_cast<double>(n), std::sqrt(double(i) * i + double(j) * j));
      const int x0 = x + i - dx - n;
      const int y0 = y + j - dy - n;
      BlendRect(HdcOf(pDest), x0, y0, 1, 1, HdcOf(pSrc), x0, y0, AlphaOf(255.0 - (255.0 / n) * distance));
    }
  }
}

// --- Nine-part images -------------------------------------------------------------

void DrawNineGridImage(int border, CRect rcDest, Gdiplus::Graphics* graphics,
                       Gdiplus::Image* image, int srcX, int srcY, int srcWidth, int srcHeight) {
  const int b = border;
  const int L = rcDest.left, T = rcDest.top, R = rcDest.right, B = rcDest.bottom;
  const int sx = srcX, sy = srcY, sw = srcWidth, sh = srcHeight;
  const NinePart parts[9] = {
      {L, T, b, b, sx, sy, b, b},                                            // top-left
      {L, T + b, b, B - T - 2 * b, sx, sy + b, b, sh - 2 * b},               // left edge
      {L, B - b, b, b, sx, sy + sh - b, b, b},                               // bottom-left
      {L + b, T, R - L - 2 * b, b, sx + b, sy, sw - 2 * b, b},               // top edge
      {R - b, T, b, b, sx + sw - b, sy, b, b},                               // top-right
      {R - b, T + b, b, B - T - 2 * b, sx + sw - b, sy + b, b, sh - 2 * b},  // right edge
      {R - b, B - b, b, b, sx + sw - b, sy + sh - b, b, b},                  // bottom-right
      {L + b, B - b, R - L - 2 * b, b, sx + b, sy + sh - b, sw - 2 * b, b},  // bottom edge
      {L + b, T + b, R - L - 2 * b, B - T - 2 * b, sx + b, sy + b, sw - 2 * b, sh - 2 * b},  // centre
  };
  DrawParts(graphics, image, parts);
}

void DrawNineGridImageWithBorders(CRect rcDest, int left, int top, Gdiplus::Graphics* graphics,
                                  Gdiplus::Image* image, int srcX, int srcWidth, int srcHeight,
                                  int right, int bottom) {
  const int l = left, t = top, r = right, bt = bottom;
  const int L = rcDest.left, T = rcDest.top, R = rcDest.right, B = rcDest.bottom;
  const int sx = srcX, sw = srcWidth, sh = srcHeight;
  const NinePart parts[9] = {
      {L, T, l, t, sx, 0, l, t},                                                  // top-left
      {L, T + t, l, B - T - t - bt, sx, t, l, sh - t - bt},                       // left edge
      {L, B - bt, l, bt, sx, sh - bt, l, bt},                                     // bottom-left
      {L + l, T, R - L - l - r, t, sx + l, 0, sw - l - r, t},                     // top edge
      {R - r, T, r, t, sx + sw - r, 0, r, t},                                     // top-right
      {R - r, T + t, r, B - T - t - bt, sx + sw - r, t, r, sh - t - bt},          // right edge
      {R - r, B - bt, r, bt, sx + sw - r, sh - bt, r, bt},                        // bottom-right
      {L + l, B - bt, R - L - l - r, bt, sx + l, sh - bt, sw - l - r, bt},        // bottom edge
      {L + l, T + t, R - L - l - r, B - T - t - bt, sx + l, t, sw - l - r, sh - t - bt},  // centre
  };
  DrawParts(graphics, image, parts);
}

// --- Highlight box ----------------------------------------------------------------

void DrawTranslucentHighlightBox(CDC* pDC, CRect rc, BOOL bUpperHalf, int topPercent,
                                 int bottomPercent) {
  const int w = rc.Width();
  const int h = rc.Height();
  if (pDC == nullptr || w <= 0 || h <= 0) return;

  // The box's picture: a black 1-pixel frame around white.
  CMemoryDC box(pDC, w, h);
  box.FillSolidRect(0, 0, w, h, RGB(0, 0, 0));
  box.FillSolidRect(1, 1, w - 2, h - 2, RGB(255, 255, 255));

  const int middle = h / 2;
  CRect half = bUpperHalf ? CRect(1, 1, w - 1, middle) : CRect(1, middle, w - 1, h - 1);
  CRect target = half;
  target.OffsetRect(rc.left, rc.top);
  BlendWithVerticalFade(target, pDC, &box, half, topPercent, bottomPercent);

  // The frame: 2-pixel edges between the corners (dark line outside, light line inside),
  // then the corner squares, much fainter, so the box looks rounded.
  const HDC dest = pDC->GetSafeHdc();
  const CRect edges[4] = {
      CRect(0, 2, 2, h - 2),          // left
      CRect(2, 0, w - 2, 2),          // top
      CRect(w - 2, 2, w, h - 2),      // right
      CRect(2, h - 2, w - 2, h),      // bottom
  };
  for (const CRect& edge : edges) {
    BlendRect(dest, rc.left + edge.left, rc.top + edge.top, edge.Width(), edge.Height(), box,
              edge.left, edge.top, 100);
  }
  const CPoint corners[4] = {CPoint(0, 0), CPoint(w - 2, 0), CPoint(0, h - 2), CPoint(w - 2, h - 2)};
  for (const CPoint& corner : corners) {
    BlendRect(dest, rc.left + corner.x, rc.top + corner.y, 2, 2, box, corner.x, corner.y, 12);
  }
}
