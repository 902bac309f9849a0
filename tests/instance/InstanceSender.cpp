// A second start of the program, for the running-instance tests: it hands a block to the
// test process the way the application does, or writes a block with no terminators.
//
//   InstanceSender send <application id> <instance name> <data>
//   InstanceSender unterminated <application id>
// Exit code 0 when the block was written and broadcast.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

#include "kit/DuiSystem.h"
#include "kit/InstanceMessageBlock.h"

namespace {

// Every character field filled to its end and the trailing word set: a receiver that
// trusts the terminators reads past the fields.
int SendUnterminated(WPARAM appId) {
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kInstanceMappingSize,
                                      kInstanceMappingName);
  if (mapping == nullptr) return 2;
  auto* block = static_cast<InstanceMessageBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (block == nullptr) return 3;
  wmemset(block->instanceName, L'A', ARRAYSIZE(block->instanceName));
  block->uID = kInstanceMessageControlId;
  wmemset(block->controlName, L'C', ARRAYSIZE(block->controlName));
  block->uMsg = 0;
  block->wParam = appId;
  block->lParam = 1;
  wmemset(block->data, L'D', ARRAYSIZE(block->data));
  block->reserved = 0x00450045;
  // The rest of the mapping is text too, so nothing after the block stops a runaway read.
  wmemset(reinterpret_cast<wchar_t*>(block + 1), L'E', (kInstanceMappingSize - sizeof(*block)) / sizeof(wchar_t));
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(HWND_BROADCAST, WM_KIT_INSTANCE, appId, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG,
                      kInstanceBroadcastTimeoutMs, &ignored);
  UnmapViewOfFile(block);
  CloseHandle(mapping);
  return 0;
}

}  // namespace

int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 3) return 1;
  const WPARAM appId = static_cast<WPARAM>(_wtoi(argv[2]));
  int result = 1;
  if (wcscmp(argv[1], L"send") == 0 && argc == 5) {
    result = DuiSystem::NotifyRunningInstance(0, appId, 1, argv[3], argv[4]) ? 0 : 4;
  } else if (wcscmp(argv[1], L"unterminated") == 0) {
    result = SendUnterminated(appId);
  }
  LocalFree(argv);
  return result;
}
