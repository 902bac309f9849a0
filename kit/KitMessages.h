// Private window messages of the kit's windows.
#pragma once

#include <windows.h>

// Changes a dialog's background. wParam 1001: lParam points to the SelectBoxChoice the
// user picked (valid only during a sent message); 1002: the user asks to choose a picture
// file.
constexpr UINT WM_KIT_SETBACKGROUND = WM_USER + 1;
// Sent by the shell for the kit's tray icon to the main dialog; lParam the mouse message.
constexpr UINT WM_KIT_TRAYNOTIFY = WM_USER + 4;
// Ends a dialog with the result in wParam (IDOK, IDCANCEL, IDYES, IDNO); lParam 0.
constexpr UINT WM_KIT_ENDDIALOG = WM_USER + 5;
