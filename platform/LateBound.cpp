// Libraries the program needs only on a rare path (the open-file dialog of the skin picker,
// the network adapter query POCO links in) or after its window is up (the common controls,
// for the first tooltip) are loaded when one of their functions is first called, not when the
// program starts: loading them, and the libraries they bring, would cost every start.
//
// Each such function is defined here under the name the linker looks for, both the plain
// symbol and the import pointer that callers declared with dllimport read, so no import
// library names the DLL and the loader never binds it at start. The first call loads the
// library and finds the function; a library or function that cannot be had answers the
// function's own failure value.
#include <windows.h>

namespace {

FARPROC FindLate(const wchar_t* library, const char* function) {
  HMODULE module = ::LoadLibraryW(library);
  return module != nullptr ? ::GetProcAddress(module, function) : nullptr;
}

template <class Fn>
Fn Late(const wchar_t* library, const char* function) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(FindLate(library, function)));
}

}  // namespace

// The linker's names of a stdcall function taking `bytes` of arguments: i686 decorates them.
#if defined(_WIN64)
#define TM_PLAIN_NAME(name, bytes) #name
#define TM_IMPORT_NAME(name, bytes) "__imp_" #name
#else
#define TM_PLAIN_NAME(name, bytes) "_" #name "@" #bytes
#define TM_IMPORT_NAME(name, bytes) "__imp__" #name "@" #bytes
#endif

// Defines `name` taking `bytes` of arguments as a late-bound call into `library`; the body
// runs with `fn` bound (NULL when it could not be).
#define TM_LATE_BOUND(ret, name, bytes, library, params, ...)                                 \
  extern "C" ret WINAPI tm_late_##name params __asm__(TM_PLAIN_NAME(name, bytes));            \
  extern "C" void* const tm_late_import_##name __asm__(TM_IMPORT_NAME(name, bytes));          \
  void* const tm_late_import_##name = reinterpret_cast<void*>(&tm_late_##name);               \
  extern "C" ret WINAPI tm_late_##name params {                                               \
    using Fn = ret(WINAPI*) params;                                                           \
    static const Fn fn = Late<Fn>(library, #name);                                            \
    __VA_ARGS__                                                                               \
  }

TM_LATE_BOUND(BOOL, InitCommonControlsEx, 4, L"comctl32.dll", (const void* controls),
              return fn != nullptr ? fn(controls) : FALSE;)

TM_LATE_BOUND(BOOL, GetOpenFileNameW, 4, L"comdlg32.dll", (void* open),
              if (fn == nullptr) {
                ::SetLastError(ERROR_PROC_NOT_FOUND);
                return FALSE;
              }
              return fn(open);)

TM_LATE_BOUND(DWORD, GetAdaptersInfo, 8, L"iphlpapi.dll", (void* info, ULONG* size),
              return fn != nullptr ? fn(info, size) : DWORD(ERROR_NOT_SUPPORTED);)
