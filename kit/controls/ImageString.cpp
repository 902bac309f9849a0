/*
 * Draws the control's title as a row of pictures cut from one image strip. The mask lists the
 * character each frame shows, in frame order. SetMask splits the strip width evenly among the
 * mask's characters. GetGlyphIndex maps each title character to its frame. DrawContent copies
 * those frames side by side into the image cache and then presents the cache. SetNumber replaces
 * the title with a decimal number and requests a repaint.
 */
#include "kit/controls/ImageString.h"

#include "platform/WideFormat.h"

// ---------------------------------------------------------------------------------------
// Construction

CImageString::CImageString(HWND host, CDuiObject* parent) : CControlBaseFont(host, parent) { SetNumber(0); }

CImageString::CImageString(HWND host, CDuiObject* parent, UINT id, CRect rc, int number, UINT align, UINT valign,
                           BOOL visible, BOOL disabled)
    : CControlBaseFont(host, parent, id, rc, CString(), visible, disabled, FALSE, CString(), 12, 0) {
  m_align = align;
  m_valign = valign;
  // The title comes from SetNumber, which formats the number and repaints; the title form leaves
  // the title to the base constructor.
  SetNumber(number);
}

CImageString::CImageString(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title, UINT align,
                           UINT valign, BOOL visible, BOOL disabled)
    : CControlBaseFont(host, parent, id, rc, title, visible, disabled, FALSE, CString(), 12, 0) {
  m_align = align;
  m_valign = valign;
}

// ---------------------------------------------------------------------------------------
// Attributes and operations

int CImageString::GetGlyphIndex(int position) const {
  if (position < 0 || position >= m_title.GetLength()) return -1;
  // Find gives the first match, so a character listed twice in the mask always uses its earlier
  // frame.
  return m_mask.Find(m_title[position]);
}

void CImageString::SetNumber(int n) {
  const std::wstring text = platform::FormatWide(L"%d", n);
  SetTitleAndRedraw(CString(text.c_str()));
}

HRESULT CImageString::SetMask(CString mask, BOOL loading) {
  if (mask.IsEmpty()) return E_FAIL;
  m_mask = mask;
  // The frame count follows the mask length, so mask and strip must list the frames in the same
  // order.
  m_frameCount = mask.GetLength();
  // Without an image yet, the image loader cuts it by the new count later.
  if (Gdiplus::Image* image = m_image.image.get()) {
    // Integer division drops any leftover pixels: a 110-pixel strip with a ten-character mask
    // gives 11-pixel frames, while a 105-pixel strip gives 10-pixel frames and its last 5 columns
    // are never drawn.
    m_image.width = static_cast<int>(image->GetWidth()) / m_frameCount;
    m_image.height = static_cast<int>(image->GetHeight());
  }
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, TRUE, this);
  return HandledResult(loading);
}

// ---------------------------------------------------------------------------------------
// Overridables

const kit::AttributeRow<CImageString> CImageString::kAttributes[] = {
    {L"mask", &CImageString::SetMask},
};

HRESULT CImageString::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CControlBaseFont>(*this, kAttributes, name, value, loading);
}

// The glyphs are drawn at their own size from the aligned start of the row; a character
// the mask lacks leaves a gap of one glyph, and a row wider than the control is cut.
void CImageString::DrawContent(CDC* pDC, CRect) {
  if (BeginImageRefresh(pDC)) {
    Gdiplus::Image* strip = m_image.image.get();
    const int fw = m_image.width;
    const int ih = m_image.height;
    // A mask longer than the strip is wide makes the frame width 0, and then nothing is drawn.
    if (strip != nullptr && fw > 0 && ih > 0) {
      const int width = m_bounds.Width();
      const int height = m_bounds.Height();
      const int n = m_title.GetLength();
      int x0 = 0;
      // For example, a 100-pixel control with three 20-pixel glyphs gives x0 = 20 when centred and
      // 40 when right-aligned; a row wider than the control gives a negative x0, which cuts the
      // row on both sides when centred and on the left when right-aligned.
      if (m_align == ALIGN_CENTER) x0 = (width - n * fw) / 2;
      if (m_align == ALIGN_RIGHT) x0 = width - n * fw;
      int y0 = 0;
      if (m_valign == VALIGN_MIDDLE) y0 = (height - ih) / 2;
      if (m_valign == VALIGN_BOTTOM) y0 = height - ih;
      Gdiplus::Graphics graphics(GetImageCacheDC()->GetSafeHdc());
      for (int i = 0; i < n; ++i) {
        const int j = GetGlyphIndex(i);
        if (j < 0) continue;
        // The source rectangle starts j frames into the strip; the destination steps one frame
        // width per title position, so skipped characters still take up their slot.
        graphics.DrawImage(strip, Gdiplus::Rect(x0 + i * fw, y0, fw, ih), j * fw, 0, fw, ih, Gdiplus::UnitPixel);
      }
    }
  }
  // Runs even when the cache was not rebuilt, so the existing cached look is shown again.
  PresentImageFrame(pDC);
}
