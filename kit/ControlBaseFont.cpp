/*
 * Implements the base for controls that draw a title in a font with an alignment, or an image cut
 * into frames. Alignment codes become DrawText flags through small lookup tables. Title, font,
 * alignment and image changes call RedrawIfShown, which asks the parent to repaint. Attribute text
 * reaches these fields through kAttributes, handed to kit::ApplyAttributeAfter with CControlBase
 * as the base. Image attributes go through LoadImageBySpec and the virtual setters, so a subclass
 * overriding SetImageFile or SetImageResource also sees attribute loads, and the frame count must
 * be set before the load that it should cut.
 */
#include "kit/ControlBaseFont.h"

#include <shlwapi.h>

#include "kit/DuiSystem.h"
#include "kit/IntText.h"

namespace {

// Word tables for the "align" and "valign" attributes, read by WordField.
const kit::AttributeWord kHorizontal[] = {{L"left", ALIGN_LEFT}, {L"center", ALIGN_CENTER}, {L"right", ALIGN_RIGHT}};
const kit::AttributeWord kVertical[] = {{L"top", VALIGN_TOP}, {L"middle", VALIGN_MIDDLE}, {L"bottom", VALIGN_BOTTOM}};

struct FlagEntry {
  UINT code;
  UINT flag;
};

// A combined code such as ALIGN_CENTER|VALIGN_MIDDLE matches no row and yields 0, the same as left
// or top.
const FlagEntry kHorizontalFlags[] = {{ALIGN_LEFT, DT_LEFT}, {ALIGN_CENTER, DT_CENTER}, {ALIGN_RIGHT, DT_RIGHT}};
const FlagEntry kVerticalFlags[] = {{VALIGN_TOP, DT_TOP}, {VALIGN_MIDDLE, DT_VCENTER}, {VALIGN_BOTTOM, DT_BOTTOM}};

template <size_t N>
UINT FindFlag(const FlagEntry (&table)[N], UINT code) {
  for (const FlagEntry& entry : table) {
    if (entry.code == code) return entry.flag;
  }
  return 0;
}

}  // namespace

UINT AlignToDrawTextFlags(UINT align) { return FindFlag(kHorizontalFlags, align); }
UINT VAlignToDrawTextFlags(UINT valign) { return FindFlag(kVerticalFlags, valign); }

// ---------------------------------------------------------------------------------------
// Construction

CControlBaseFont::CControlBaseFont(HWND host, CDuiObject* parent)
    : CControlBase(host, parent), m_fontFace(DuiSystem::ResolveFontFace(CString())) {}

CControlBaseFont::CControlBaseFont(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title,
                                   BOOL visible, BOOL disabled, BOOL response, CString face, int size,
                                   int style)
    : CControlBase(host, parent, id, rc, visible, disabled, response),
      m_title(title),
      m_fontFace(DuiSystem::ResolveFontFace(face)),
      m_fontSize(size),
      m_fontStyle(style) {}

// ---------------------------------------------------------------------------------------
// Title, alignment and font

void CControlBaseFont::RedrawIfShown() {
  // A hidden or parentless control asks for nothing, and the parent repaints this control's
  // bounds.
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, TRUE, this);
}

void CControlBaseFont::SetTitleAndRedraw(CString title) {
  SetTitleText(title);
  RedrawIfShown();
}

void CControlBaseFont::SetTextAlignment(UINT align, UINT valign) {
  // Returning early when nothing changed avoids a needless repaint.
  if (align == m_align && valign == m_valign) return;
  m_align = align;
  m_valign = valign;
  RedrawIfShown();
}

void CControlBaseFont::SetHorizontalAlignment(UINT align) {
  if (align == m_align) return;
  m_align = align;
  RedrawIfShown();
}

void CControlBaseFont::SetVerticalAlignment(UINT valign) {
  if (valign == m_valign) return;
  m_valign = valign;
  RedrawIfShown();
}

// Compared with the face as stored, that is after it was fitted to the system: giving
// the same unfitted name again counts as a change.
void CControlBaseFont::SetTextFont(CString face, int size, int style) {
  if (face == m_fontFace && size == m_fontSize && style == m_fontStyle) return;
  m_fontFace = DuiSystem::ResolveFontFace(face);
  m_fontSize = size;
  m_fontStyle = style;
  RedrawIfShown();
}

// ---------------------------------------------------------------------------------------
// The control image

void CControlBaseFont::SetImageFrameCount(int count) { m_frameCount = count > 0 ? count : 1; }

BOOL CControlBaseFont::SetImageFile(CString name) {
  // The slot cuts the image by the current m_frameCount. On failure there is no repaint and FALSE
  // is returned.
  if (!m_image.LoadFile(name, m_imageEcm, m_frameCount)) return FALSE;
  RedrawIfShown();
  return TRUE;
}

BOOL CControlBaseFont::SetImageResource(UINT id, CString type) {
  if (!m_image.LoadResource(id, type, m_imageEcm, m_frameCount)) return FALSE;
  RedrawIfShown();
  return TRUE;
}

BOOL CControlBaseFont::LoadImageBySpec(CString text) {
  // "icons\ok.png" is read as a file, while "205" tries resource 205 as PNG and then as BMP. Any
  // dot counts, so "1.5" is also treated as a file.
  if (text.Find(L'.') >= 0) return SetImageFile(text);
  const UINT id = static_cast<UINT>(kit::ParseIntText(text));
  if (SetImageResource(id, L"PNG")) return TRUE;
  return SetImageResource(id, L"BMP");
}

HRESULT CControlBaseFont::ApplyImageAttribute(CString value, BOOL loading) {
  CString name;
  // ResolveAttributeText extracts the image name. If it fails, the attribute is rejected without
  // trying a load.
  if (!ImageSlot::ResolveAttributeText(value, name)) return E_FAIL;
  return LoadImageBySpec(name) ? HandledResult(loading) : E_FAIL;
}

// The value is an image name of the resource XML, with or without "skin:".
HRESULT CControlBaseFont::ApplySkinAttribute(CString value, BOOL loading) {
  DuiSystem* kit = DuiSystem::Existing();
  // The skin lookup needs a running kit, so without one the attribute fails.
  if (value.IsEmpty() || kit == nullptr) return E_FAIL;
  CString name = kit->LookupSkinImage(value);
  if (name.IsEmpty() || !LoadImageBySpec(name)) return E_FAIL;
  return HandledResult(loading);
}

HRESULT CControlBaseFont::ApplyFontAttribute(CString value, BOOL loading) {
  // ReadFontAttribute writes face, size and style directly, without ResolveFontFace and without a
  // repaint.
  if (!kit::ReadFontAttribute(value, m_fontFace, m_fontSize, m_fontStyle)) return E_FAIL;
  return HandledResult(loading);
}

// ---------------------------------------------------------------------------------------
// Attributes

// "fontname" is kept as written: a face chosen by name is not fitted to the system.
const kit::AttributeRow<CControlBaseFont> CControlBaseFont::kAttributes[] = {
    {L"title", kit::TextField<&CControlBaseFont::m_title>{}},
    {L"font", &CControlBaseFont::ApplyFontAttribute},
    {L"fontname", kit::TextField<&CControlBaseFont::m_fontFace>{}},
    {L"fontwidth", kit::IntField<&CControlBaseFont::m_fontSize>{}},
    {L"valign", kit::WordField<&CControlBaseFont::m_valign, kVertical>{}},
    {L"align", kit::WordField<&CControlBaseFont::m_align, kHorizontal>{}},
    {L"image", &CControlBaseFont::ApplyImageAttribute},
    {L"skin", &CControlBaseFont::ApplySkinAttribute},
    {L"img-count", &CControlBaseFont::ApplyImageCount},
};

HRESULT CControlBaseFont::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CControlBase>(*this, kAttributes, name, value, loading);
}

// Only the count: the frame width of an image loaded before stays.
HRESULT CControlBaseFont::ApplyImageCount(const CString& value, BOOL loading) {
  // The value "0" or a negative number is stored as 1.
  SetImageFrameCount(kit::ParseIntText(value));
  return HandledResult(loading);
}
