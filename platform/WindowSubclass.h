// Window subclasses by procedure and id, without the common controls library: loading
// that library costs a start more than anything else a hook needs. The calls behave as
// the common controls' own of the same names:
//
//   - SetWindowSubclass puts a procedure in front of the window's; the one set last runs
//     first. Setting a procedure and id already set only changes its data.
//   - Inside a subclass procedure, DefSubclassProc passes the message on to the next one,
//     and after the last to the window's procedure as it was before the first was set.
//   - RemoveWindowSubclass takes one out, also from inside its own procedure (it finishes
//     the message it is in and sees no other). When the last is gone the window's
//     procedure is put back, unless somebody subclassed the window after us: then the
//     messages keep passing through.
//   - At WM_NCDESTROY every subclass sees the message, then all are gone.
//
// A window's subclasses belong to its thread: setting or removing one from another
// thread fails.
#pragma once

#include <windows.h>

namespace platform {

using SubclassProc = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM, UINT_PTR id, DWORD_PTR data);

BOOL SetWindowSubclass(HWND hwnd, SubclassProc proc, UINT_PTR id, DWORD_PTR data);
BOOL RemoveWindowSubclass(HWND hwnd, SubclassProc proc, UINT_PTR id);
LRESULT DefSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace platform
