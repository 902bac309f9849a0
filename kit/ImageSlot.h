// One image attribute of a control: a GDI+ image the control shows (shared with every
// other control that shows the same picture, so never changed) with the size read back
// from it, and the two ways of loading it (a skin file or package member by name, or a
// picture resource of the program). For a strip of frames side by side the width kept is
// that of one frame.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "kit/KitLibraries.h"
#include "platform/CString.h"

namespace kit {

// The pictures one load names: rows, nodes and cells of lists, grids and trees, drop-down
// entries, tabs and menu items. A list of a hundred thousand rows that name one picture
// finds and decodes it once: each look-up of a name searches the program's folder and the
// UI package, about seventy microseconds, and a plain file beside the program would be
// decoded again for every row. A name met before with the same colour flag gives what it
// gave then, nothing included, so a missing picture is looked for, and said, once. The
// pictures are GDI+ objects: a share keeps GDI+ running while it holds them, also when the
// kit is released while a load is under way. The load in progress holds the share it names
// its pictures through (ControlBudget::Pictures). UI thread only.
class PictureShare {
 public:
  // As DuiSystem::LoadSkinImageIfAny.
  BOOL Load(std::shared_ptr<Gdiplus::Image>& out, const CString& name, BOOL imageEcm);

  // Pictures decoded through the share, or counted against it, while no load was in
  // progress: what a picture scope says when it ends. A load counts its own.
  void CountOutsideLoad() { ++m_outsideLoad; }
  size_t DecodedOutsideLoad() const { return m_outsideLoad; }

 private:
  std::unordered_map<std::wstring, std::shared_ptr<Gdiplus::Image>> m_named[2];
  size_t m_outsideLoad = 0;
  KitLibraries::Use m_libraries;
};

// A picture by file or package member name, through share when there is one.
BOOL LoadNamedPicture(std::shared_ptr<Gdiplus::Image>& out, const CString& name, BOOL imageEcm,
                      PictureShare* share);

}  // namespace kit

struct ImageSlot {
  std::shared_ptr<Gdiplus::Image> image;
  int width = 0;   // of one frame
  int height = 0;

  void Reset();
  // Both loaders drop the current image first; on failure the slot stays empty. A frame
  // count below 1 counts as 1. A non-zero imageEcm applies the image's colour profile.
  // LoadFile finds the picture through share when one is given.
  BOOL LoadFile(const CString& name, int imageEcm, int frameCount, kit::PictureShare* share = nullptr);
  BOOL LoadResource(UINT id, const CString& type, int imageEcm, int frameCount);

  // The name an image attribute's text stands for: "skin:" names through the resource
  // XML's image table, anything else as written. FALSE for an empty text or an unknown
  // skin name.
  static BOOL ResolveAttributeText(const CString& value, CString& name);

 private:
  void TakeSize(int frameCount);
};
