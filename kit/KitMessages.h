// Private window messages of the kit's windows.
#pragma once

#include <windows.h>

// Changes a dialog's background. wParam 1001: lParam points to the SelectBoxChoice the
// user picked (valid only during a sent message); 1002: the user asks to choose a picture
// file. The skin picker's close notice arrives as the same message with wParam 1.
constexpr UINT WM_KIT_SETBACKGROUND = WM_USER + 1;
// The tray icon's mouse messages (lParam the mouse message).
constexpr UINT WM_KIT_TRAYNOTIFY = WM_USER + 4;
// Sent to a menu's owner window when the menu closes (wParam 1, lParam 0). No window of
// the kit answers it; an application may.
constexpr UINT WM_KIT_MENUCLOSED = WM_USER + 20;
// Ends a dialog with the result in wParam (IDOK, IDCANCEL, IDYES, IDNO); lParam 0.
constexpr UINT WM_KIT_ENDDIALOG = WM_USER + 5;
// Sent to its owner window when a combo box's drop-down list closes (wParam 1, lParam 0).
// No window acts on it; the combo box learns of the close from the list itself. It is
// the list's own message so that a control id never travels as a window message.
constexpr UINT WM_KIT_POPUPLIST_CLOSED = WM_USER + 21;
