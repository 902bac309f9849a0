// The block a second start of the program hands to the instance already running.
//
// It travels through a named, page-file-backed file mapping: the sender writes it at the
// start of the mapping and broadcasts WM_KIT_INSTANCE; the running instance copies it while
// it handles that message (the mapping lives only as long as someone holds it open). The
// layout is a wire format shared by both processes: little-endian, UTF-16 text, 32-bit
// wParam and lParam, 20884 bytes.
#pragma once

#include <windows.h>

#include <cstddef>

struct InstanceMessageBlock {
  wchar_t instanceName[128];  // zero-terminated, at most 127 characters
  UINT uID;                   // always kInstanceMessageControlId
  wchar_t controlName[64];    // zero-terminated; the sender leaves it empty
  UINT uMsg;
  UINT32 wParam;  // 32 bits on the wire whatever the build's pointer size
  INT32 lParam;
  wchar_t data[10240];  // zero-terminated, at most 10239 characters
  DWORD reserved;       // zero
};

static_assert(sizeof(InstanceMessageBlock) == 20884, "the block is a wire format");
static_assert(offsetof(InstanceMessageBlock, uID) == 256);
static_assert(offsetof(InstanceMessageBlock, controlName) == 260);
static_assert(offsetof(InstanceMessageBlock, uMsg) == 388);
static_assert(offsetof(InstanceMessageBlock, wParam) == 392);
static_assert(offsetof(InstanceMessageBlock, lParam) == 396);
static_assert(offsetof(InstanceMessageBlock, data) == 400);
static_assert(offsetof(InstanceMessageBlock, reserved) == 20880);

// The control id the handlers see for a message from a second start.
constexpr UINT kInstanceMessageControlId = 100;
// The mapping holds twice the block; the block occupies its first bytes.
constexpr DWORD kInstanceMappingSize = 41768;
constexpr wchar_t kInstanceMappingName[] = L"DF034858-1608-4147-0604-4A0CD86F6C9F";
// Each window gets this long to answer the broadcast, in milliseconds.
constexpr UINT kInstanceBroadcastTimeoutMs = 200;
