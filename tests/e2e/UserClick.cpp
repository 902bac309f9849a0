#include "tests/e2e/UserClick.h"

namespace e2e {

namespace {

// One absolute pointer move in the units SendInput takes (0 to 65535 across the screen),
// rounded up so the pointer lands on the pixel asked for.
INPUT MoveTo(int x, int y) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((LONGLONG(x) * 65536 + width - 1) / width);
  input.mi.dy = LONG((LONGLONG(y) * 65536 + height - 1) / height);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return input;
}

}  // namespace

void ClickLikeAUser(POINT screen) {
  // Two moves, so that the last one is a real move even when the pointer rests there.
  INPUT input[4] = {MoveTo(screen.x + 2, screen.y + 2), MoveTo(screen.x, screen.y)};
  input[2].type = INPUT_MOUSE;
  input[2].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[3].type = INPUT_MOUSE;
  input[3].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(4, input, sizeof(INPUT));
}

}  // namespace e2e
