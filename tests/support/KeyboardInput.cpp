#include "KeyboardInput.h"

#include <vector>

namespace testsupport {

namespace {

bool IsExtendedKey(WORD key) {
  switch (key) {
    case VK_RMENU:
    case VK_RCONTROL:
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_DIVIDE:
      return true;
    default:
      return false;
  }
}

INPUT KeyEvent(WORD key, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = WORD(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(key) ? KEYEVENTF_EXTENDEDKEY : 0);
  return input;
}

// The key a key message names: left and right modifiers arrive as the plain one.
WORD MessageKey(WORD key) {
  switch (key) {
    case VK_LSHIFT:
    case VK_RSHIFT:
      return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
      return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
      return VK_MENU;
    default:
      return key;
  }
}

}  // namespace

void SendKeyPress(WORD key, std::initializer_list<WORD> modifiers) {
  std::vector<INPUT> inputs;
  for (WORD modifier : modifiers) inputs.push_back(KeyEvent(modifier, false));
  inputs.push_back(KeyEvent(key, false));
  inputs.push_back(KeyEvent(key, true));
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) inputs.push_back(KeyEvent(*it, true));
  SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

bool PressKey(WORD key, std::initializer_list<WORD> modifiers, void (*dispatch)(MSG* msg), DWORD timeoutMs) {
  // The release that ends the press: the first modifier's, else the key's own.
  const WORD last = MessageKey(modifiers.size() != 0 ? *modifiers.begin() : key);
  SendKeyPress(key, modifiers);
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      const bool done = (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) && WORD(msg.wParam) == last;
      dispatch(&msg);
      if (done) return true;
    }
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

}  // namespace testsupport
