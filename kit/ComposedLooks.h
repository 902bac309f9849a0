// Looks drawn from a shared picture, kept composed. Wine's GDI+ draws a scaled part of a
// picture through a temporary bitmap and device context of its own at every call, and a
// nine-part frame takes nine such calls: a dialog of thousands of skinned buttons spent
// nearly all of its first paint there. A look asked for a second time, from the same
// parts of the same picture at the same size and drawing settings, is composed once into
// premultiplied pixels and from then on drawn from them in one call at their own size,
// which GDI+ blends onto the target as it blended each part.
//
// Only pictures the kit shares (ShareHeldPicture) are composed from: nothing changes their
// pixels, and their looks go with them. Every look goes when the kit lets go of GDI+. Any
// thread; a picture may be freed on any of them.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/Geometry.h"

namespace kit {

// Draws into graphics the look that compose draws within target, at the same place of
// another graphics; recipe names everything compose draws from picture (parts, borders,
// frames) and where. True when drawn here; false when the caller draws the look itself:
// the first time a look is asked for (most looks are drawn once), for a picture the kit
// does not share, a graphics that is transformed, copies rather than blends or clips to
// other than a rectangle, an empty or very large target, or when composing fails.
bool DrawComposedLook(Gdiplus::Graphics& graphics, Gdiplus::Image* picture, std::vector<int> recipe,
                      const CRect& target, const std::function<void(Gdiplus::Graphics&)>& compose);

// Called by ShareHeldPicture: a picture becomes one to compose from when shared, and its
// looks are freed before it is.
void AdmitComposedPicture(Gdiplus::Image* picture);
void ForgetComposedPicture(Gdiplus::Image* picture);

// Frees every composed look (before GDI+ ends).
void ReleaseComposedLooks();

// For tests: the looks held composed now, and a switch that sends every look to its caller
// (false) until it is set back.
size_t CountComposedLooks();
void SetComposedLooksForTest(bool compose);

}  // namespace kit
