#include "tests/e2e/UserClick.h"

#include "tests/support/MessagePumping.h"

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

bool MoveLikeAUser(POINT screen) {
  // The program under the pointer takes the window system's pointer events in its own
  // time, and one from before this move can still put the pointer back where it was: the
  // move is made again until a round trip to that program finds the pointer still there.
  for (int attempt = 0; attempt < 20; ++attempt) {
    // Two moves, so that the last one is a real move even when the pointer rests there.
    INPUT input[2] = {MoveTo(screen.x + 2, screen.y + 2), MoveTo(screen.x, screen.y)};
    SendInput(2, input, sizeof(INPUT));
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(WindowFromPoint(screen), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer);
    POINT now = {};
    if (GetCursorPos(&now) && now.x == screen.x && now.y == screen.y) return true;
  }
  return false;
}

void ClickLikeAUser(POINT screen) {
  MoveLikeAUser(screen);
  testsupport::PressAndRelease();
}

}  // namespace e2e
