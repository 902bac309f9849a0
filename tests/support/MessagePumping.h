// Running the test thread's messages while a test waits for windows, timers or other
// processes, always with a deadline: tests never sleep a fixed time to wait for something.
#pragma once

#include <windows.h>

#include <functional>

namespace testsupport {

// Dispatches every message waiting for this thread (translated, not pre-translated).
void PumpPending();

// Dispatches messages until done() holds or timeoutMs have passed; false on time-out.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 2000);

// PumpUntil through the program's own message loop (platform::PumpMessage, as its run loop
// and the modal loops of its dialogs dispatch): pre-translated, and each message a dispatch
// of that loop, whose end runs what the message asked to be freed.
bool PumpThroughLoopUntil(const std::function<bool()>& done, DWORD timeoutMs = 2000);

// Dispatches messages for timeoutMs, as a loop a handler runs of its own (a progress
// loop) does.
void PumpFor(DWORD timeoutMs);

// Waits, dispatching nothing, until a message of kind msg waits in this thread's queue;
// false when none came within timeoutMs.
bool WaitForQueued(UINT msg, DWORD timeoutMs = 2000);

// A real left press and release in one go where the cursor is: a press on a dialog's empty
// background may start the window's move loop, which only the release ends.
void PressAndRelease();

// A real left click at a screen point: the cursor moves there, then a press and release.
void ClickAt(int x, int y);

// A real turn of the wheel by that many notches (negative: toward the user) where the
// cursor is, as one report of the window system; nothing is dispatched.
void TurnWheel(int notches);

// Real mouse input for drags. MoveCursorTo returns once the cursor is at the screen point
// and the moves it caused were dispatched; false when it never got there. PressLeft and
// ReleaseLeft send the button alone and dispatch what it caused.
bool MoveCursorTo(int x, int y);
void PressLeft();
void ReleaseLeft();

// A real drag with the left button: press at from, `steps` moves along the straight line
// to `to` (at least one), release there. Messages are dispatched after every step.
bool DragFromTo(POINT from, POINT to, int steps = 4);

}  // namespace testsupport
