// Files dropped on a window, as the shell hands them to it.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <cstring>
#include <vector>

#include "platform/CString.h"

namespace kittest {

// A drop as the shell makes it: DROPFILES followed by the wide names, each ended by a
// zero, and a closing zero. The dialog frees it.
inline HDROP MakeDrop(const std::vector<CString>& names) {
  size_t chars = 1;
  for (const CString& n : names) chars += size_t(n.GetLength()) + 1;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  auto* text = reinterpret_cast<wchar_t*>(header + 1);
  for (const CString& n : names) {
    memcpy(text, static_cast<LPCWSTR>(n), size_t(n.GetLength()) * sizeof(wchar_t));
    text += n.GetLength() + 1;
  }
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

}  // namespace kittest
