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

// A real left press and release in one go where the cursor is: a press on a dialog's empty
// background may start the window's move loop, which only the release ends.
void PressAndRelease();

// A real left click at a screen point: the cursor moves there, then a press and release.
void ClickAt(int x, int y);

}  // namespace testsupport
