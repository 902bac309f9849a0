// Real key presses through SendInput, as a person makes them: modifiers go down first and
// come up last. The presses reach the window that has the keyboard focus.
#pragma once

#include <windows.h>

#include <initializer_list>

namespace testsupport {

// Sends one press and release of key with the modifiers held around it (VK_SHIFT,
// VK_CONTROL, VK_MENU, VK_RMENU, ...). The caller runs its messages afterwards.
void SendKeyPress(WORD key, std::initializer_list<WORD> modifiers = {});

// Sends the press as above, then takes this thread's messages from its queue and hands
// each to dispatch until the release of the last key of the press has been handed on;
// false when it did not come within timeoutMs.
bool PressKey(WORD key, std::initializer_list<WORD> modifiers, void (*dispatch)(MSG* msg),
              DWORD timeoutMs = 5000);

}  // namespace testsupport
