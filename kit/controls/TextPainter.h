// The GDI+ objects the text-drawing controls build for one repaint of their cached image:
// the font of the control's face, pixel size and style bits, a one-line format that keeps
// trailing spaces, and text drawn in a solid colour per call.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <memory>

#include "platform/CString.h"
#include "platform/DeviceContext.h"
#include "platform/Geometry.h"

class TextPainter {
  Gdiplus::Graphics m_graphics;
  std::unique_ptr<Gdiplus::Font> m_ownFont;  // only when fonts are not shared
  Gdiplus::Font* m_font;
  Gdiplus::StringFormat m_format;

 public:
  // Graphics over dc with the ClearType grid-fitted text hint; the DC draws transparently.
  TextPainter(CDC* dc, const CString& face, int size, int style);
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  // Attributes
  Gdiplus::Graphics& GetGraphics() { return m_graphics; }
  Gdiplus::Font& GetFont() { return *m_font; }

  // Operations
  // Horizontal codes left 0, center 0x4000, right 0x8000 and vertical codes top 0,
  // middle 0x1000, bottom 0x2000 become the format's near, centre and far alignments.
  void SetAlignment(UINT align, UINT valign);
  // Replaces the format's flags (one line with trailing spaces unless changed here).
  void SetFormatFlags(INT flags);
  // Width and height of text in this font and format, with the kit's layout margins.
  CSize Measure(const CString& text);
  // Height in whole pixels of text wrapped at width, from GDI+'s own layout of the lines
  // (the outline of a wrapped text is not reliable on every GDI+); 0 for an empty text or
  // a width without room.
  int MeasureWrappedHeight(const CString& text, int width);
  // Every measurement and drawing takes only the part of the text that can show
  // (ShownTextPart): a title of megabytes costs no more than one that fills the layout.
  void Draw(const CString& text, const Gdiplus::RectF& layout, Gdiplus::ARGB color);
  // text starting at origin, laid out by the format from that point.
  void DrawAt(const CString& text, const Gdiplus::PointF& origin, Gdiplus::ARGB color);

 private:
  // Pixels from one line to the next in this font.
  Gdiplus::REAL LineHeight();
};

// The whole rectangle as a GDI+ float rectangle.
inline Gdiplus::RectF ToRectF(int x, int y, int width, int height) {
  return Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
                        static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height));
}
