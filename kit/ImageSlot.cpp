/*
 * Loads one image attribute of a control and records its size: by name through DuiSystem,
 * optionally cached in a PictureShare, or from a program resource. Each loader empties the slot
 * first and again on failure, so a failed load leaves no stale image. Only decodes that yield a
 * picture are counted with ControlBudget.
 */
#include "kit/ImageSlot.h"

#include "kit/ControlBudget.h"
#include "kit/DuiSystem.h"
#include "kit/ImageFactory.h"

void ImageSlot::Reset() {
  image.reset();
  width = 0;
  height = 0;
}

void ImageSlot::TakeSize(int frameCount) {
  const UINT frames = frameCount > 0 ? static_cast<UINT>(frameCount) : 1u;
  // Per-frame width by integer division: a 302-pixel strip with frameCount 3 gives 100, the
  // remainder dropped.
  width = static_cast<int>(image->GetWidth() / frames);
  height = static_cast<int>(image->GetHeight());
}

namespace kit {

BOOL PictureShare::Load(std::shared_ptr<Gdiplus::Image>& out, const CString& name, BOOL imageEcm) {
  // One map per colour flag, so a name loaded with and without its profile stays two entries.
  auto& named = m_named[imageEcm != FALSE ? 1 : 0];
  const std::wstring key(name.GetString());
  auto found = named.find(key);
  if (found == named.end()) {
    std::shared_ptr<Gdiplus::Image> picture;
    if (!DuiSystem::LoadSkinImageIfAny(picture, name, imageEcm)) picture.reset();
    if (picture != nullptr) ControlBudget::CountPicture();
    // A failed look-up is stored as null too, so later calls return FALSE without searching again.
    found = named.emplace(key, std::move(picture)).first;
  }
  if (found->second == nullptr) return FALSE;
  out = found->second;
  return TRUE;
}

BOOL LoadNamedPicture(std::shared_ptr<Gdiplus::Image>& out, const CString& name, BOOL imageEcm,
                      PictureShare* share) {
  if (share != nullptr) return share->Load(out, name, imageEcm);
  // Outside a share every call decodes: a load counts each one.
  const BOOL loaded = DuiSystem::LoadSkinImageIfAny(out, name, imageEcm);
  if (loaded && out != nullptr) ControlBudget::CountPicture();
  return loaded;
}

}  // namespace kit

BOOL ImageSlot::LoadFile(const CString& name, int imageEcm, int frameCount, kit::PictureShare* share) {
  Reset();
  if (!kit::LoadNamedPicture(image, name, imageEcm != 0 ? TRUE : FALSE, share) || !image) {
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
  // Case-sensitive prefix test: "Skin:" is taken as a plain name.
  if (value.Left(5) == L"skin:") {
    name = DuiSystem::LookupSkinImageIfAny(value);
    return name.IsEmpty() ? FALSE : TRUE;
  }
  name = value;
  return TRUE;
}
