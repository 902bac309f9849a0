/*
 * Wraps GDI+ text output over a DC for one repaint. The constructor binds a Graphics to the DC's
 * HDC and takes the font from kit::ObtainFont, which may fill m_ownFont. It also sets a no-wrap
 * format that keeps trailing spaces, and SetAlignment later maps the kit's alignment codes onto
 * that format. Draw, DrawAt and MeasureWrappedHeight cut the text through ShownTextPart first;
 * Measure passes it whole to MeasureStringExtent.
 */
#include "kit/controls/TextPainter.h"

#include <cmath>

#include "kit/ControlBaseFont.h"
#include "kit/DrawUtils.h"
#include "kit/SharedFonts.h"
#include "kit/StartupTrace.h"

namespace {

// Any code other than the two given, including left or top 0, yields near alignment.
Gdiplus::StringAlignment AlignmentFor(UINT code, UINT centreCode, UINT farCode) {
  if (code == centreCode) return Gdiplus::StringAlignmentCenter;
  if (code == farCode) return Gdiplus::StringAlignmentFar;
  return Gdiplus::StringAlignmentNear;
}

}  // namespace

// m_ownFont is declared before m_font, so it is already constructed when ObtainFont receives it;
// reordering those members would break that.
TextPainter::TextPainter(CDC* dc, const CString& face, int size, int style)
    : m_graphics(dc->GetSafeHdc()),
      m_font(kit::ObtainFont(face, size, style, m_ownFont)),
      m_format(0, LANG_NEUTRAL) {
  dc->SetBkMode(TRANSPARENT);
  m_graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  m_format.SetAlignment(Gdiplus::StringAlignmentNear);
  // This replaces every format flag, as SetFormatFlags does later.
  m_format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                          Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

void TextPainter::SetAlignment(UINT align, UINT valign) {
  m_format.SetAlignment(AlignmentFor(align, ALIGN_CENTER, ALIGN_RIGHT));
  m_format.SetLineAlignment(AlignmentFor(valign, VALIGN_MIDDLE, VALIGN_BOTTOM));
}

void TextPainter::SetFormatFlags(INT flags) { m_format.SetFormatFlags(flags); }

CSize TextPainter::Measure(const CString& text) {
  CSize size;
  MeasureStringExtent(m_font, size, &m_format, text);
  return size;
}

int TextPainter::MeasureWrappedHeight(const CString& text, int width) {
  if (text.IsEmpty() || width <= 0) return 0;
  // The layout is 1e7 pixels tall, so only the width limits the text and the wrapped height is
  // never clipped.
  const Gdiplus::RectF layout(0, 0, static_cast<Gdiplus::REAL>(width), 1.0e7f);
  Gdiplus::RectF bounds;
  const CString shown = ShownTextPart(text, &m_format, layout, LineHeight());
  // A failed measurement reports 0, the same as an empty text.
  if (m_graphics.MeasureString(shown, shown.GetLength(), m_font, layout, &m_format, &bounds) != Gdiplus::Ok) {
    return 0;
  }
  // The margin of a one-line measurement, so a text on one line is as tall either way.
  return static_cast<int>(std::ceil(bounds.Height)) + 2;
}

void TextPainter::Draw(const CString& text, const Gdiplus::RectF& layout, Gdiplus::ARGB color) {
  // The span times the whole call as a startup text-drawing span.
  kit::StartupSpan span(kit::StartupSpanKind::DrawText);
  Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
  const CString shown = ShownTextPart(text, &m_format, layout, LineHeight());
  m_graphics.DrawString(shown, shown.GetLength(), m_font, layout, &m_format, &brush);
}

void TextPainter::DrawAt(const CString& text, const Gdiplus::PointF& origin, Gdiplus::ARGB color) {
  Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
  // With no layout rectangle, ShownTextPart gets neither bounds nor line height.
  const CString shown = ShownTextPart(text, &m_format);
  m_graphics.DrawString(shown, shown.GetLength(), m_font, origin, &m_format, &brush);
}

// Without a font the line height is 0.
Gdiplus::REAL TextPainter::LineHeight() { return m_font != nullptr ? m_font->GetHeight(&m_graphics) : 0; }
