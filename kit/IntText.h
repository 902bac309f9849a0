// The one reader of decimal integers written in XML attributes, resource entries and the
// values queued for a dialog.
#pragma once

#include <windows.h>

namespace kit {

// Every integer read from markup lies within +-kIntTextLimit. Far above any size, count,
// range or id a skin uses, and small enough that a size read as it, added to a position
// or multiplied by four bytes a pixel, cannot overflow or ask for a window or picture of
// billions of pixels.
constexpr int kIntTextLimit = 1000000;

// atoi's reading: leading white space, an optional sign, then decimal digits up to the
// first other character; no digits read as 0, a NULL text too. A value beyond the limit
// reads as the limit of its sign, never wrapped around.
int ParseIntText(LPCWSTR text);

}  // namespace kit
