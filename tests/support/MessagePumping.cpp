/*
 * Drains the thread's message queue and drives the mouse for GUI tests. DispatchUntil alternates
 * three steps until the condition holds or the timeout passes: drain pending messages, check the
 * condition, then wait in MsgWaitForMultipleObjects. PumpUntil, PumpThroughLoopUntil and PumpFor
 * all build on it. The cursor and button helpers pump after sending input, so the resulting
 * messages are handled before they return.
 */
#include "MessagePumping.h"

#include "platform/MessagePump.h"

namespace testsupport {

namespace {

// throughTheLoop sends each message through platform::PumpMessage instead of the plain
// translate-and-dispatch pair.
void DispatchPending(bool throughTheLoop) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (throughTheLoop) {
      platform::PumpMessage(&msg);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

bool DispatchUntil(bool throughTheLoop, const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    DispatchPending(throughTheLoop);
    if (done()) return true;
    // Unsigned subtraction keeps elapsed right across a GetTickCount wrap.
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= timeoutMs) return false;
    // Waits at most 20 ms, or whatever is left when less: with 5 ms left it waits 5, so the
    // deadline holds. Any new input ends the wait early.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed < 20 ? timeoutMs - elapsed : 20,
                              QS_ALLINPUT);
  }
}

}  // namespace

void PumpPending() { DispatchPending(false); }

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) { return DispatchUntil(false, done, timeoutMs); }

bool PumpThroughLoopUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  return DispatchUntil(true, done, timeoutMs);
}

void PumpFor(DWORD timeoutMs) {
  // The condition never holds, so this pumps for the whole timeout.
  PumpUntil([] { return false; }, timeoutMs);
}

bool WaitForQueued(UINT msg, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  MSG queued;
  // PM_NOREMOVE leaves the message queued for the caller, and only posted messages wake the wait.
  while (!PeekMessageW(&queued, nullptr, msg, msg, PM_NOREMOVE)) {
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed, QS_POSTMESSAGE);
  }
  return true;
}

void PressAndRelease() {
  INPUT input[2] = {};
  input[0].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].type = INPUT_MOUSE;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, input, sizeof(INPUT));
}

void ClickAt(int x, int y) {
  SetCursorPos(x, y);
  PressAndRelease();
}

void TurnWheel(int notches) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_WHEEL;
  // For example, -2 notches gives -240, stored in the DWORD as its two's complement.
  input.mi.mouseData = static_cast<DWORD>(notches * WHEEL_DELTA);
  SendInput(1, &input, sizeof(INPUT));
}

namespace {

void SendButton(DWORD flags) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof(INPUT));
  PumpPending();
}

}  // namespace

bool MoveCursorTo(int x, int y) {
  SetCursorPos(x, y);
  // Polls until the system reports the cursor at the target, and returns false if it never gets
  // there.
  const bool there = PumpUntil([x, y] {
    POINT now;
    return GetCursorPos(&now) && now.x == x && now.y == y;
  });
  PumpPending();
  return there;
}

void PressLeft() { SendButton(MOUSEEVENTF_LEFTDOWN); }

void ReleaseLeft() { SendButton(MOUSEEVENTF_LEFTUP); }

bool DragFromTo(POINT from, POINT to, int steps) {
  // Fewer than one step becomes a single move to the end point.
  if (steps < 1) steps = 1;
  bool ok = MoveCursorTo(from.x, from.y);
  PressLeft();
  for (int i = 1; i <= steps; ++i) {
    // Step i lands at from + (to - from) * i / steps, so 0 to 100 in 3 steps gives 33, 66 and 100,
    // and the last step always reaches the end point exactly.
    const int x = from.x + (to.x - from.x) * i / steps;
    const int y = from.y + (to.y - from.y) * i / steps;
    // ok turns false if any move misses its target, but the later moves still run.
    ok = MoveCursorTo(x, y) && ok;
  }
  ReleaseLeft();
  return ok;
}

}  // namespace testsupport
