/*
 * Adds colour drawing to the progress bar. Three attributes read the back colour, the fore colour
 * and the draw-by-colour switch. SetColor changes one colour and repaints. DrawTrack either leaves
 * the track to the base images or paints the colours under the stretched images.
 */
#include "kit/controls/DuiProgressVorsel.h"

const kit::AttributeRow<CDuiProgressVorsel> CDuiProgressVorsel::kAttributes[] = {
    {L"img-back-clr", kit::ColorField<&CDuiProgressVorsel::m_backColor, kit::kAnswerOne>{}},
    {L"img-fore-clr", kit::ColorField<&CDuiProgressVorsel::m_foreColor, kit::kAnswerOne>{}},
    {L"draw-by-color", kit::IntField<&CDuiProgressVorsel::m_drawByColor, kit::kAnswerOne>{}},
};

HRESULT CDuiProgressVorsel::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CProgressBarBase>(*this, kAttributes, name, value, loading);
}

void CDuiProgressVorsel::SetColor(int which, Gdiplus::ARGB color) {
  if (which == 1) m_foreColor = color;
  if (which == 2) m_backColor = color;
  RedrawRefreshed();
}

// Colour drawing paints the back colour and image over the whole bar, then the fore colour
// and image over the filled part, whatever the value.
void CDuiProgressVorsel::DrawTrack(Gdiplus::Graphics& graphics, int width, int height, int fillWidth) {
  if (m_drawByColor != 1) {
    DrawTrackImages(graphics, width, height, fillWidth);
    return;
  }
  Gdiplus::SolidBrush back{Gdiplus::Color(m_backColor)};
  graphics.FillRectangle(&back, 0, 0, width, height);
  DrawStretchedImage(graphics, m_backImage, width, height);
  // With no filled part (a width of zero or less), only the back layer is drawn, and the fore fill
  // is never asked for a width that is not positive.
  if (fillWidth <= 0) return;
  Gdiplus::SolidBrush fore{Gdiplus::Color(m_foreColor)};
  graphics.FillRectangle(&fore, 0, 0, fillWidth, height);
  DrawStretchedImage(graphics, m_foreImage, fillWidth, height);
}
