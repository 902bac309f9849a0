#include "kit/ImageSlot.h"

#include "kit/DuiSystem.h"
#include "kit/ImageFactory.h"

void ImageSlot::Reset() {
  image.reset();
  width = 0;
  height = 0;
}

void ImageSlot::TakeSize(int frameCount) {
  const UINT frames = frameCount > 0 ? static_cast<UINT>(frameCount) : 1u;
  width = static_cast<int>(image->GetWidth() / frames);
  height = static_cast<int>(image->GetHeight());
}

BOOL ImageSlot::LoadFile(const CString& name, int imageEcm, int frameCount) {
  Reset();
  if (!DuiSystem::LoadSkinImageIfAny(image, name, imageEcm != 0 ? TRUE : FALSE) || !image) {
    Reset();
    return FALSE;
  }
  TakeSize(frameCount);
  return TRUE;
}

BOOL ImageSlot::LoadResource(UINT id, const CString& type, int imageEcm, int frameCount) {
  Reset();
  if (!CreateImageFromResource(id, type, imageEcm != 0 ? TRUE : FALSE, image) || !image) {
    Reset();
    return FALSE;
  }
  TakeSize(frameCount);
  return TRUE;
}

BOOL ImageSlot::ResolveAttributeText(const CString& value, CString& name) {
  if (value.IsEmpty()) return FALSE;
  if (value.Left(5) == L"skin:") {
    name = DuiSystem::LookupSkinImageIfAny(value);
    return name.IsEmpty() ? FALSE : TRUE;
  }
  name = value;
  return TRUE;
}
