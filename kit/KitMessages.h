// Private window messages of the kit's windows.
#pragma once

#include <windows.h>

// Ends a dialog with the result in wParam (IDOK, IDCANCEL, IDYES, IDNO); lParam 0.
constexpr UINT WM_KIT_ENDDIALOG = WM_USER + 5;
