// The pixels the kit holds at one time: decoded pictures and drawing surfaces. Each picture
// stays under the per-picture limit (kit/PictureHeader.h) and each surface under what its
// control shows, but many together could take gigabytes; so every picture the kit decodes
// and every surface it draws on takes its pixels from one budget for as long as it lives
// and gives them back when it goes. A picture shared by several holders counts once.
//
// The budget is the process's, not one kit's: pictures may outlive the kit that decoded
// them, and their pixels go back whenever they are freed, on whichever thread.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <cstdint>
#include <memory>

#include "platform/CString.h"

namespace kit {

// 256 MiB at four bytes a pixel, pictures and surfaces together: four pictures at the
// per-picture limit, or thirty surfaces the size of a full-HD screen, far more than any skin
// shows at once. One budget rather than one for each kind, so that a package cannot fill
// both and hold twice as much beside its lists and trees.
constexpr uint64_t kMaxHeldPixels = uint64_t(64) << 20;

// A window's own controls (those its markup lists apart from the body: its caption's
// buttons, its frame) are drawn after the body, over it, so they would find the budget
// taken by whatever the body holds. Their surfaces may take this many pixels past the
// budget, which nothing else may: the rest never holds more than the budget, so these
// pixels are always there for them. 4 Mi pixels, 16 MiB: the caption buttons of a hundred
// windows, or a frame as large as a full-HD screen beside a few of them.
constexpr uint64_t kWindowPartPixels = uint64_t(4) << 20;

// The pixels one picture holds of the budget, given back when the hold is destroyed or
// reset. Moves, never copies.
class PictureHold {
 public:
  PictureHold() = default;
  PictureHold(const PictureHold&) = delete;
  PictureHold& operator=(const PictureHold&) = delete;
  PictureHold(PictureHold&& other) noexcept;
  PictureHold& operator=(PictureHold&& other) noexcept;
  ~PictureHold() { Reset(); }

  uint64_t Pixels() const { return m_pixels; }
  void Reset();

 private:
  friend bool TakePicturePixels(PictureHold& hold, uint64_t pixels, const CString& source);
  friend std::shared_ptr<Gdiplus::Image> ShareHeldPicture(std::unique_ptr<Gdiplus::Image> picture, PictureHold hold);
  uint64_t m_pixels = 0;
};

// Adds pixels to hold, taken from the budget, before the picture is decoded. False, the
// hold unchanged, when they do not fit: then one ERROR line names source and the limit,
// the first time that source is refused (see ForgetPictureBudgetRefusals).
bool TakePicturePixels(PictureHold& hold, uint64_t pixels, const CString& source);

// Makes hold cover at least a decoded picture's width × height: a header may declare
// less than the decoder made. False as TakePicturePixels.
bool CoverDecodedPicture(PictureHold& hold, UINT width, UINT height, const CString& source);

// A decoded picture for any number of holders; its pixels go back to the budget with the
// picture itself, when the last holder lets go. NULL for NULL.
std::shared_ptr<Gdiplus::Image> ShareHeldPicture(std::unique_ptr<Gdiplus::Image> picture, PictureHold hold);

// Pixels held now by pictures. Tests may narrow the pictures' share of the budget, so that
// small pictures reach it; 0 restores the whole budget.
uint64_t HeldPicturePixels();
void SetPicturePixelBudget(uint64_t pixels);

// The drawing surfaces of the kit draw from the same budget: the looks controls keep and
// the bitmaps they draw through. Each is no larger than the part of its control that shows,
// yet a control's looks are kept side by side. A refused surface leaves its control
// undrawn.
//
// Takes pixels for a surface drawn for source (a control); false, nothing taken, when they
// do not fit, with one ERROR line naming source and the limit the first time that source
// is refused. GiveSurfacePixels returns them when the surface goes. A surface of a
// window's own controls (windowPart) may also take the pixels kept for them past the
// budget.
bool TakeSurfacePixels(uint64_t pixels, const CString& source, bool windowPart = false);
void GiveSurfacePixels(uint64_t pixels);
uint64_t HeldSurfacePixels();
// For tests, as SetPicturePixelBudget.
void SetSurfacePixelBudget(uint64_t pixels);

// Pixels held by pictures and surfaces together; their shared budget is kMaxHeldPixels
// unless a test changed it (0 restores it), and the surfaces of windows' own controls
// may take kWindowPartPixels past it.
uint64_t HeldPixels();
void SetHeldPixelBudget(uint64_t pixels);

// The refusals of pictures and of surfaces are logged once for each source, so that a picture shown
// by many controls does not fill the log; a new package (or a new kit) is told again.
void ForgetPictureBudgetRefusals();

}  // namespace kit
