#include "kit/controls/TextPainter.h"

#include "kit/ControlBaseFont.h"
#include "kit/DrawUtils.h"

namespace {

Gdiplus::StringAlignment AlignmentFor(UINT code, UINT centreCode, UINT farCode) {
  if (code == centreCode) return Gdiplus::StringAlignmentCenter;
  if (code == farCode) return Gdiplus::StringAlignmentFar;
  return Gdiplus::StringAlignmentNear;
}

}  // namespace

TextPainter::TextPainter(CDC* dc, const CString& face, int size, int style)
    : m_graphics(dc->GetSafeHdc()),
      m_family(face),
      m_font(&m_family, static_cast<Gdiplus::REAL>(size), style, Gdiplus::UnitPixel),
      m_format(0, LANG_NEUTRAL) {
  dc->SetBkMode(TRANSPARENT);
  m_graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  m_format.SetAlignment(Gdiplus::StringAlignmentNear);
  m_format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                          Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

void TextPainter::SetAlignment(UINT align, UINT valign) {
  m_format.SetAlignment(AlignmentFor(align, ALIGN_CENTER, ALIGN_RIGHT));
  m_format.SetLineAlignment(AlignmentFor(valign, VALIGN_MIDDLE, VALIGN_BOTTOM));
}

CSize TextPainter::Measure(const CString& text) {
  CSize size;
  MeasureStringExtent(&m_font, size, &m_format, text);
  return size;
}

void TextPainter::Draw(const CString& text, const Gdiplus::RectF& layout, Gdiplus::ARGB color) {
  Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
  m_graphics.DrawString(text, text.GetLength(), &m_font, layout, &m_format, &brush);
}
