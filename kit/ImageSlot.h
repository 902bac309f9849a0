// One image attribute of a control: a GDI+ image the control shows (shared with every
// other control that shows the same picture, so never changed) with the size read back
// from it, and the two ways of loading it (a skin file or package member by name, or a
// picture resource of the program). For a strip of frames side by side the width kept is
// that of one frame.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <memory>

#include "platform/CString.h"

struct ImageSlot {
  std::shared_ptr<Gdiplus::Image> image;
  int width = 0;   // of one frame
  int height = 0;

  void Reset();
  // Both loaders drop the current image first; on failure the slot stays empty. A frame
  // count below 1 counts as 1. A non-zero imageEcm applies the image's colour profile.
  BOOL LoadFile(const CString& name, int imageEcm, int frameCount);
  BOOL LoadResource(UINT id, const CString& type, int imageEcm, int frameCount);

  // The name an image attribute's text stands for: "skin:" names through the resource
  // XML's image table, anything else as written. FALSE for an empty text or an unknown
  // skin name.
  static BOOL ResolveAttributeText(const CString& value, CString& name);

 private:
  void TakeSize(int frameCount);
};
