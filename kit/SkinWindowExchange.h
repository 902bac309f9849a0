// The "skin.wnd" exchange: how the kit asks the first event handler for the window
// background the user chose, and tells it a new choice. Every call is the handler's
// OnDuiMessage with the id and name below, a request code as uMsg, and:
//
//   BKSTORE_QUERY_KIND   wParam: pointer to the kind (a 32-bit integer) to fill in
//   BKSTORE_QUERY_VALUE  wParam: the kind; lParam: pointer to the value to fill in, a
//                        32-bit number for a picture resource id or a colour, a CString
//                        for a picture file
//   BKSTORE_SAVE         wParam: the kind; lParam: the resource id or the colour itself,
//                        or a pointer to the file's CString, valid only during the call
//
// Colours are COLORREF (red in the low byte). A handler answers non-zero for a query it
// could answer.
#pragma once

#include <windows.h>

constexpr UINT kSkinWindowId = 905;
constexpr wchar_t kSkinWindowName[] = L"skin.wnd";

enum BackgroundKind : DWORD {
  BKKIND_PICTURE_RESOURCE = 0,
  BKKIND_COLOR = 1,
  BKKIND_PICTURE_FILE = 2,
};

enum BackgroundStoreCode : UINT {
  BKSTORE_QUERY_KIND = 1,
  BKSTORE_QUERY_VALUE = 2,
  BKSTORE_SAVE = 3,
};
