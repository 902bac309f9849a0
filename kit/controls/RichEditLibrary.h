// The rich edit library of the process: loaded on first use ("msftedit.dll", else
// "riched20.dll"), kept until the kit is released. UI thread only.
#pragma once

#include <windows.h>

#include <richedit.h>
#include <textserv.h>

// TRUE when the text services' entry point is known, loading the library first if needed.
BOOL LoadRichEditLibrary();
// Frees the library when it was loaded and forgets its entry point.
void FreeRichEditLibrary();
// The entry point; NULL until LoadRichEditLibrary succeeded.
PCreateTextServices GetCreateTextServicesEntry();
