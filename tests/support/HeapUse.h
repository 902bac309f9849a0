// What the process's heaps hold, for tests that check that repeated work leaves nothing
// behind. Run such tests without Wine's heap checks: with them the heap in use moves by
// tens of kilobytes that the program did not ask for (freed blocks are held back).
#pragma once

#include <windows.h>

namespace testsupport {

// The bytes of every busy block of every heap of the process.
inline long long HeapBytesInUse() {
  HANDLE heaps[256];
  const DWORD count = GetProcessHeaps(256, heaps);
  long long total = 0;
  for (DWORD i = 0; i < count && i < 256; ++i) {
    HeapLock(heaps[i]);
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(heaps[i], &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) total += entry.cbData;
    }
    HeapUnlock(heaps[i]);
  }
  return total;
}

}  // namespace testsupport
