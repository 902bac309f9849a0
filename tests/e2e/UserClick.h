// A click as a person makes it, from outside the program: the pointer moves onto the
// point (the kit's dialogs learn which control is under the pointer from the moves, and
// take a press with no control under the pointer for the start of a window drag), then
// the left button goes down and up.
#pragma once

#include <windows.h>

namespace e2e {

void ClickLikeAUser(POINT screen);
// The pointer moved onto the point as a person moves it; false when it does not stay there.
bool MoveLikeAUser(POINT screen);

}  // namespace e2e
