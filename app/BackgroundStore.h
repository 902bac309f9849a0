// Remembers the user's window background across runs, for the kit's "skin.wnd" events.
//
// Registry: HKEY_CURRENT_USER "Software\Tessamond\Orlenta\Config", values "BkType"
// (the BackgroundKind), "BkPicRes" (picture resource id), "BkColor" (COLORREF, red in the
// low byte) and "BkPicFile" (picture file). Saving writes "BkType" and the value of the
// saved kind only; the values of the other kinds stay as they were.
#pragma once

#include <windows.h>

#include "kit/SkinWindowExchange.h"

extern const wchar_t kBackgroundStoreKey[];  // "Software\Tessamond\Orlenta\Config"

// Answers one "skin.wnd" event: 1 when it was answered (a save always is), 0 for a value
// query of an unknown kind, an unknown code or a missing pointer. Runs on the UI thread.
LRESULT HandleBackgroundStoreEvent(UINT uMsg, WPARAM wParam, LPARAM lParam);
