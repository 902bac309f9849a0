// Real key presses through SendInput, as a person makes them: modifiers go down first and
// come up last. The presses reach the window that has the keyboard focus.
#pragma once

#include <windows.h>

#include <initializer_list>

namespace testsupport {

// Sends one press and release of key with the modifiers held around it (VK_SHIFT,
// VK_CONTROL, VK_MENU, VK_RMENU, ...). The caller runs its messages afterwards.
void SendKeyPress(WORD key, std::initializer_list<WORD> modifiers = {});

// Sends the press as above and runs the thread's messages through pump until this
// thread has taken every key event of it from its queue; false on time-out. A key's
// toggle bit changes on each press it takes, so the press is taken once every key's bit
// has changed and the key is up again.
template <typename Pump>
bool PressKey(WORD key, std::initializer_list<WORD> modifiers, Pump&& pump, DWORD timeoutMs = 3000);

template <typename Pump>
bool PressKey(WORD key, std::initializer_list<WORD> modifiers, Pump&& pump, DWORD timeoutMs) {
  SHORT toggles[16] = {};
  int n = 0;
  toggles[n++] = SHORT(GetKeyState(key) & 1);
  for (WORD modifier : modifiers) {
    if (n < 16) toggles[n++] = SHORT(GetKeyState(modifier) & 1);
  }
  SendKeyPress(key, modifiers);
  const DWORD start = GetTickCount();
  for (;;) {
    pump();
    bool taken = (GetKeyState(key) & 1) != toggles[0] && (GetKeyState(key) & 0x8000) == 0;
    int i = 1;
    for (WORD modifier : modifiers) {
      if (i < 16) taken = taken && (GetKeyState(modifier) & 1) != toggles[i] && (GetKeyState(modifier) & 0x8000) == 0;
      ++i;
    }
    if (taken) {
      pump();
      return true;
    }
    if (GetTickCount() - start >= timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

}  // namespace testsupport
