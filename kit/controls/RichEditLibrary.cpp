/*
 * Holds the loaded module and its CreateTextServices entry for the whole process. A load that
 * already knows the entry returns at once, and freeing resets both.
 */
#include "kit/controls/RichEditLibrary.h"

namespace {

HMODULE g_module = nullptr;
PCreateTextServices g_createTextServices = nullptr;

}  // namespace

BOOL LoadRichEditLibrary() {
  if (g_createTextServices != nullptr) return TRUE;
  // A module kept from an earlier load whose lookup failed is reused, not loaded again.
  if (g_module == nullptr) g_module = LoadLibraryW(L"msftedit.dll");
  if (g_module == nullptr) g_module = LoadLibraryW(L"riched20.dll");
  if (g_module == nullptr) return FALSE;
  g_createTextServices =
      reinterpret_cast<PCreateTextServices>(reinterpret_cast<void*>(GetProcAddress(g_module, "CreateTextServices")));
  return g_createTextServices != nullptr ? TRUE : FALSE;
}

void FreeRichEditLibrary() {
  if (g_module != nullptr) FreeLibrary(g_module);
  g_module = nullptr;
  g_createTextServices = nullptr;
}

PCreateTextServices GetCreateTextServicesEntry() { return g_createTextServices; }
