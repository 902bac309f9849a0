// Drawing helpers shared by every control and window: text measuring with GDI+, alignment
// arithmetic, grouped numbers, the fades that blend backgrounds, the nine-part stretcher
// that draws skinned frames, and the translucent highlight box.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include "platform/CString.h"
#include "platform/DeviceContext.h"
#include "platform/Geometry.h"

// The most characters of one text handed to GDI+ to measure or draw: more than a large
// screen shows in a small font. GDI+ lays out the whole of the text it is given, on every
// paint, so a text of megabytes would stop the program.
constexpr int kMaxShownTextLength = 16 * 1024;

// The part of text that can show when drawn in format into layout, lines lineHeight pixels
// apart: its start, whatever format says. GDI+ lays out an overflowing text from its start
// and shows that start however it is aligned, when it trims (Wine's GDI+ under every
// trimming, None included). A glyph is at least a pixel wide, so no line shows more
// characters than the layout is wide (a run of spaces, where a line may break, counting as
// one; marks, joiners and other characters drawn without a width of their own not counting
// at all), nor more lines than its height holds; the part is kept a little longer so that
// it overflows the layout where the whole text does, and draws the same. A layout or line
// height below a pixel bounds nothing; kMaxShownTextLength always does.
CString ShownTextPart(const CString& text, const Gdiplus::StringFormat* format,
                      const Gdiplus::RectF& layout = Gdiplus::RectF(), Gdiplus::REAL lineHeight = 0);
// With false, ShownTextPart answers every text whole until it is set back to true (the UI
// thread's only), so that a test can compare a control's drawing with and without the cut.
void SetShownTextCutForTest(bool cut);

// Draws the ShownTextPart of text into layout with the line height of font, as GDI+'s own
// DrawString would draw the whole: every text a control draws into a box goes through here.
void DrawShownString(Gdiplus::Graphics& graphics, const CString& text, const Gdiplus::Font* font,
                     const Gdiplus::RectF& layout, const Gdiplus::StringFormat* format, const Gdiplus::Brush* brush);

// Extents of text drawn with font, from the bounds of the text's outline and the font's
// line height as GDI+ reports them, with the margins the kit's layouts were made with:
// cx is the outline's width rounded up; cy is the line height plus 1 when it is whole,
// else rounded up plus 3. format may be NULL (the default format). A NULL font gives
// (0, 0). Only the ShownTextPart of text is measured.
void MeasureStringExtent(Gdiplus::Font* font, CSize& size, const Gdiplus::StringFormat* format,
                         const CString& text);
// The same with the text wrapped at layoutWidth. cy is the line height rounded up plus 2
// for a text on one line, and the outline's height rounded up plus 6 for a text that
// takes more lines.
void MeasureWrappedStringExtent(Gdiplus::Font* font, CSize& size,
                                const Gdiplus::StringFormat* format, int layoutWidth,
                                const CString& text);
// As MeasureStringExtent on one line, trailing spaces included.
void MeasureStringExtentNoWrap(Gdiplus::Font* font, CSize& size, const CString& text);

// Offset of an inner box in an outer one: hFlag DT_CENTER or DT_RIGHT, vFlag DT_VCENTER
// or DT_BOTTOM; any other value keeps the left or top edge. Halves truncate toward zero.
void ComputeAlignmentOffset(int outerWidth, UINT hFlag, int innerWidth, CPoint& offset,
                            int outerHeight, int innerHeight, UINT vFlag);
// Top-left corner at which a width x height box sits in rc under the same flags.
void ComputeAlignedOrigin(UINT hFlag, CPoint& origin, CRect rc, int width, int height, UINT vFlag);

// n in decimal with "," between groups of three digits: 1234567 -> "1,234,567". Numbers
// below 1000, negative ones included, have no separator.
CString FormatGroupedNumber(int n);

// Fills rc with color, opaque in its alpha as well where the DC's alpha is shown
// (CDC::IsAlphaShown), which GDI's own fills leave at 0: a layered popup shows and takes
// clicks by its pixels' alpha, so a GDI fill that looks right in a plain dialog is a hole
// there. The DC's origin applies as for GDI.
void FillOpaqueRect(CDC* pDC, const CRect& rc, COLORREF color);
// Sets the alpha of the pixels of rc that the DC's clipping lets through to 255, on a DC of
// 32-bit pixels; their colours are kept.
void MakeRectOpaque(CDC* pDC, const CRect& rc);

// The fades copy with AlphaBlend at a constant alpha per row, column or pixel (no
// per-pixel alpha of the source). Alphas are taken modulo 256, so percentages outside
// 0-100 wrap rather than clamp.
//
// Row i of rcSrc onto row rcDest.top + i, the opacity running from (100 - topPercent) %
// at the top to (100 - bottomPercent) % at the bottom. Returns the last alpha used, 255
// when rcDest has no rows. pSrc may be NULL (nothing is drawn then).
int BlendWithVerticalFade(CRect rcDest, CDC* pDest, CDC* pSrc, CRect rcSrc, int topPercent,
                          int bottomPercent);
// Column i of rcSrc onto column rcDest.left + i: opaque at the left, fading toward the
// right. Returns the last alpha used, 255 when rcDest has no columns.
int BlendWithHorizontalFade(CRect rcDest, CDC* pDest, CDC* pSrc, CRect rcSrc);
// An n x n square ending at (x - dx, y - dy), copied pixel by pixel between the same
// coordinates of pSrc and pDest: opaque at its top-left corner and fading with the
// distance from it, transparent from distance n on.
void BlendWithCornerFade(CDC* pDest, CDC* pSrc, int n, int dx, int dy, int x, int y);

// Draws the source rectangle of image into rcDest in nine parts: corners of border x
// border pixels unscaled, edges stretched along their length, the centre stretched both
// ways. The graphics object's own settings (interpolation, clipping) apply.
void DrawNineGridImage(int border, CRect rcDest, Gdiplus::Graphics* graphics,
                       Gdiplus::Image* image, int srcX, int srcY, int srcWidth, int srcHeight);
// The same with four border sizes and the source taken from row 0 of the image.
void DrawNineGridImageWithBorders(CRect rcDest, int left, int top, Gdiplus::Graphics* graphics,
                                  Gdiplus::Image* image, int srcX, int srcWidth, int srcHeight,
                                  int right, int bottom);
// Whether every pixel of the part (x, y, width, height) of image is fully transparent,
// as the clear centre of a frame is; FALSE for a picture without alpha or an empty part.
bool IsClearImagePart(Gdiplus::Image* image, int x, int y, int width, int height);

// A glassy highlight over rc: the upper (bUpperHalf) or lower half of the box is lightened
// with a white vertical fade from topPercent to bottomPercent; a 2-pixel frame is drawn
// dark outside and light inside, with fainter 2 x 2 corners.
void DrawTranslucentHighlightBox(CDC* pDC, CRect rc, BOOL bUpperHalf, int topPercent,
                                 int bottomPercent);
