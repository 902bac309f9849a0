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
// kit is released while a load is under way. UI thread only.
class PictureShare {
 public:
  // As DuiSystem::LoadSkinImageIfAny.
  BOOL Load(std::shared_ptr<Gdiplus::Image>& out, const CString& name, BOOL imageEcm);

  // The share of the load in progress on this thread; NULL outside every load.
  static PictureShare* OfLoad();

  // A load for the scope's life; every load scope of the control budget holds one, and a
  // loader that reads items outside every load (a combo box filling its list) takes its
  // own. Scopes nest: the outermost one of a thread makes the share and the inner ones use
  // it, so that a dialog, the files it includes and the controls it builds name each
  // picture through one share.
  class LoadScope {
   public:
    LoadScope();
    ~LoadScope();
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

    PictureShare* Share() const { return OfLoad(); }

   private:
    std::unique_ptr<PictureShare> m_own;  // only in the outermost scope
  };

 private:
  std::unordered_map<std::wstring, std::shared_ptr<Gdiplus::Image>> m_named[2];
  KitLibraries::Use m_libraries;
};

// The share of the load in progress that a control's slot points to while one load of its
// rows runs (a share of their own when the control loads outside every other load); the
// slot gets back what it held before when the load ends.
class PictureShareLoan {
 public:
  explicit PictureShareLoan(PictureShare*& slot) : m_slot(slot), m_before(slot) { m_slot = m_load.Share(); }
  ~PictureShareLoan() { m_slot = m_before; }
  PictureShareLoan(const PictureShareLoan&) = delete;
  PictureShareLoan& operator=(const PictureShareLoan&) = delete;

 private:
  PictureShare*& m_slot;
  PictureShare* m_before;
  PictureShare::LoadScope m_load;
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
