// The message by which a second start of the program hands a text to the instance that is
// already running: the sender's block in a named mapping, the receiver's copy of it.
#include <cwchar>
#include <memory>

#include "kit/DuiSystem.h"
#include "kit/InstanceMessageBlock.h"

namespace {

// Copies at most capacity - 1 characters and terminates.
template <size_t capacity>
void CopyField(wchar_t (&field)[capacity], const CString& text) {
  const size_t length = static_cast<size_t>(text.GetLength()) < capacity - 1 ? text.GetLength() : capacity - 1;
  wmemcpy(field, static_cast<LPCWSTR>(text), length);
  field[length] = L'\0';
}

// The block comes from another process: nothing in it is trusted to be terminated.
void ForceTerminators(InstanceMessageBlock& block) {
  block.instanceName[ARRAYSIZE(block.instanceName) - 1] = L'\0';
  block.controlName[ARRAYSIZE(block.controlName) - 1] = L'\0';
  block.data[ARRAYSIZE(block.data) - 1] = L'\0';
}

}  // namespace

BOOL DuiSystem::NotifyRunningInstance(UINT uMsg, WPARAM wParam, LPARAM lParam, CString instanceName, CString data) {
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kInstanceMappingSize,
                                      kInstanceMappingName);
  if (mapping == nullptr) return FALSE;
  void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(InstanceMessageBlock));
  if (view == nullptr) {
    CloseHandle(mapping);
    return FALSE;
  }

  auto block = std::make_unique<InstanceMessageBlock>();  // value-initialised: all zero
  CopyField(block->instanceName, instanceName);
  block->uID = kInstanceMessageControlId;
  block->uMsg = uMsg;
  block->wParam = static_cast<UINT32>(wParam);
  block->lParam = static_cast<INT32>(lParam);
  CopyField(block->data, data);
  memcpy(view, block.get(), sizeof(InstanceMessageBlock));

  // The running instance reads the block while it handles the message: the mapping must
  // stay open until the broadcast has returned.
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(HWND_BROADCAST, WM_KIT_INSTANCE, wParam, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG,
                      kInstanceBroadcastTimeoutMs, &ignored);

  UnmapViewOfFile(view);
  CloseHandle(mapping);
  return TRUE;
}

LRESULT DuiSystem::ReceiveInstanceMessage(WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  if (wParam != m_appId) return 0;

  // Read-only: the receiver has no business writing into another process's block.
  HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, kInstanceMappingName);
  if (mapping == nullptr) return 0;
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(InstanceMessageBlock));
  if (view == nullptr) {
    CloseHandle(mapping);
    return 0;
  }
  auto block = std::make_unique<InstanceMessageBlock>();
  memcpy(block.get(), view, sizeof(InstanceMessageBlock));
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  ForceTerminators(*block);

  if (LookupConfig(L"appMutex") != CString(block->instanceName)) return 0;
  return DeliverInstanceBlock(*block);
}

LRESULT DuiSystem::DeliverInstanceBlock(const InstanceMessageBlock& block) {
  // Nested deliveries (a handler running a modal loop that receives another) each restore
  // the block of the outer one.
  const InstanceMessageBlock* outer = m_deliveredInstanceBlock;
  m_deliveredInstanceBlock = &block;
  const unsigned generation = m_generation;
  BroadcastToHandlers(block.uID, CString(block.controlName), block.uMsg, block.wParam,
                      reinterpret_cast<LPARAM>(&block));
  // A handler may have released the kit (a second start asking the first to quit), and
  // even started another: nothing of this object is touched then.
  if (DuiSystem* kit = OfGeneration(generation)) kit->m_deliveredInstanceBlock = outer;
  return 1;
}

const InstanceMessageBlock* DuiSystem::GetDeliveredInstanceBlock(LPARAM lParam) const {
  if (m_deliveredInstanceBlock == nullptr || lParam != reinterpret_cast<LPARAM>(m_deliveredInstanceBlock)) {
    return nullptr;
  }
  return m_deliveredInstanceBlock;
}
