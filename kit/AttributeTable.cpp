#include "kit/AttributeTable.h"

#include "kit/DuiSystem.h"

namespace kit {

CString ExpandAttributeText(const CString& value) {
  CString text = value;
  DuiSystem::ObtainInstance()->ExpandStringReferences(text);
  return text;
}

BOOL LoadAttributeImage(ImageSlot& slot, const CString& value, int imageEcm, int frameCount) {
  CString name;
  if (!ImageSlot::ResolveAttributeText(value, name)) {
    slot.Reset();
    return FALSE;
  }
  if (name.Find(L'.') >= 0) return slot.LoadFile(name, imageEcm, frameCount);
  const UINT id = static_cast<UINT>(_wtol(name));
  return slot.LoadResource(id, L"PNG", imageEcm, frameCount) || slot.LoadResource(id, L"BMP", imageEcm, frameCount);
}

}  // namespace kit
