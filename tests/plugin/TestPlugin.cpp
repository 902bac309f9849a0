// A UI plug-in module for the kit's tests. Built twice: "TestPlugin.dll" exports the entry
// point CreateObject; "TestPluginBare.dll" (TM_PLUGIN_WITHOUT_ENTRY) exports nothing, as a
// module that is not a plug-in at all. Both carry the "UI" resources the tests open as
// packages from a module's resources.
#include <windows.h>

#include <cwchar>

#ifndef TM_PLUGIN_WITHOUT_ENTRY
namespace {

// What the test sees behind the object pointer: a marker and the arguments of the call.
struct PluginObject {
  wchar_t marker[32];
  int errorOnEntry;
  void* reserved;
};

PluginObject g_object = {L"test plug-in object", -1, nullptr};

}  // namespace

extern "C" __declspec(dllexport) void* __cdecl CreateObject(LPCWSTR interfaceName, int* error, void* reserved) {
  if (interfaceName == nullptr || wcscmp(interfaceName, L"IDuiPluginPanel") != 0) return nullptr;
  g_object.errorOnEntry = error != nullptr ? *error : -1;
  g_object.reserved = reserved;
  return &g_object;
}
#endif

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
