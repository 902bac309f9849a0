/*
 * Helpers behind the attribute parse forms: text expansion, font lookup and image loading, each
 * using the kit only when one exists.
 */
#include "kit/AttributeTable.h"

#include "kit/DuiSystem.h"
#include "kit/IntText.h"

namespace kit {

CString ExpandAttributeText(const CString& value) {
  CString text = value;
  if (DuiSystem* kit = DuiSystem::Existing()) kit->ExpandStringReferences(text);
  return text;
}

BOOL ReadFontAttribute(const CString& value, CString& face, int& size, int& style) {
  DuiSystem* kit = DuiSystem::Existing();
  if (value.IsEmpty() || kit == nullptr) return FALSE;
  DuiFontInfo font;
  if (!kit->LookupFont(font, value)) return FALSE;
  face = font.face;
  size = font.size;
  style = font.style;
  return TRUE;
}

BOOL LoadAttributeImage(ImageSlot& slot, const CString& value, int imageEcm, int frameCount) {
  CString name;
  // Text that resolves to no name leaves the slot empty, not holding an older image.
  if (!ImageSlot::ResolveAttributeText(value, name)) {
    slot.Reset();
    return FALSE;
  }
  if (name.Find(L'.') >= 0) return slot.LoadFile(name, imageEcm, frameCount);
  const UINT id = static_cast<UINT>(kit::ParseIntText(name));
  // The same id is tried as a PNG resource first, then as a BMP one.
  return slot.LoadResource(id, L"PNG", imageEcm, frameCount) || slot.LoadResource(id, L"BMP", imageEcm, frameCount);
}

}  // namespace kit
