/*
 * Builds keyboard INPUT records and hands each whole sequence to SendInput in one call, so no
 * other input falls between its strokes. PressKey wraps the key's press and release in modifier
 * presses; TypeText sends each character as a Unicode press and release.
 */
#include "KeyboardInput.h"

#include <vector>

namespace testsupport {

namespace {

INPUT KeyInput(WORD virtualKey, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

INPUT UnicodeInput(wchar_t ch, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wScan = ch;
  input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
  return input;
}

}  // namespace

void PressKey(WORD virtualKey, unsigned modifiers) {
  const WORD held[] = {VK_SHIFT, VK_CONTROL, VK_MENU};
  std::vector<INPUT> inputs;
  for (int i = 0; i < 3; ++i) {
    // Bit i of modifiers picks held[i], so kShift|kControl (3) presses Shift, then Control.
    if (modifiers & (1u << i)) inputs.push_back(KeyInput(held[i], false));
  }
  inputs.push_back(KeyInput(virtualKey, false));
  inputs.push_back(KeyInput(virtualKey, true));
  // Modifiers are released in reverse order: Alt, then Control, then Shift.
  for (int i = 2; i >= 0; --i) {
    if (modifiers & (1u << i)) inputs.push_back(KeyInput(held[i], true));
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void TypeText(LPCWSTR text) {
  std::vector<INPUT> inputs;
  for (LPCWSTR p = text; *p != L'\0'; ++p) {
    inputs.push_back(UnicodeInput(*p, false));
    inputs.push_back(UnicodeInput(*p, true));
  }
  // Empty text sends nothing.
  if (!inputs.empty()) SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}  // namespace testsupport
