// The thread's message pump, shared by the application's run loop and modal loops.
//
// Before a message is translated and dispatched, the window objects on the way from the
// message's window up to its top-level window and on through the owners see it in
// PreTranslateMessage, innermost first; the first that answers TRUE eats it. Windows that
// no object holds are passed over.
#pragma once

#include <windows.h>

namespace platform {

// TRUE when a window object ate the message.
BOOL PreTranslateThroughWindows(MSG* msg);
// PreTranslateThroughWindows, then TranslateMessage and DispatchMessageW for a message
// nobody ate. An exception from a PreTranslateMessage is reported and the message is
// dispatched as usual. One dispatch of the thread's message loop (CLoopDispatch): what the
// message asked to be freed runs as it ends, once nothing holds it.
void PumpMessage(MSG* msg);

}  // namespace platform
