// Real keyboard input for GUI tests: key strokes and typed text go through SendInput, so
// they arrive at whichever window has the focus, through the thread's pump, with the
// modifier state Windows keeps, as a person's keys would.
#pragma once

#include <windows.h>

namespace testsupport {

// Modifier keys held around a stroke.
enum KeyModifier : unsigned {
  kNoModifier = 0,
  kShift = 1,
  kControl = 2,
  kAlt = 4,
};

// One press and release of a virtual key, with the modifiers held down around it.
void PressKey(WORD virtualKey, unsigned modifiers = kNoModifier);

// Types the text character by character as Unicode key strokes (no layout involved).
void TypeText(LPCWSTR text);

}  // namespace testsupport
