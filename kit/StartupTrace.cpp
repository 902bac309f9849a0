/*
 * Collects start-up timings in plain globals: MarkStartup stamps named moments, each StartupSpan
 * adds its scope's counter ticks to a per-kind total, and AddHeldMemory keeps atomic byte counts.
 * WriteStartupTrace sets g_written once, which ends collection of marks and spans, then writes
 * every figure to the log if DEBUG lines are on. Only the memory counters are atomic, so marks and
 * spans belong to one thread.
 */
#include "kit/StartupTrace.h"

#include <psapi.h>

#include <atomic>
#include <string>

#include "kit/DuiSystem.h"

namespace kit {

namespace {

constexpr int kMaxMarks = 64;

struct Mark {
  LPCWSTR step;
  LONGLONG counter;
};

struct SpanTotal {
  LPCWSTR name;
  LONG count;
  LONGLONG ticks;
};

Mark g_marks[kMaxMarks];
int g_markCount = 0;
bool g_written = false;

// Entries follow the order of StartupSpanKind, since a span's kind indexes this table.
SpanTotal g_spans[int(StartupSpanKind::Count)] = {
    {L"decode-image", 0, 0},
    {L"create-font", 0, 0},
    {L"draw-text", 0, 0},
    {L"prepare-background", 0, 0},
};

// Atomic because any thread may add to these; as globals they start at zero.
std::atomic<LONGLONG> g_held[int(MemoryKind::Count)];
// Names in the order of MemoryKind, which indexes both arrays.
const LPCWSTR kHeldNames[int(MemoryKind::Count)] = {L"control-image-caches", L"decoded-images"};

LONGLONG Now() {
  LARGE_INTEGER counter = {};
  QueryPerformanceCounter(&counter);
  return counter.QuadPart;
}

// The size the loader mapped for the program file: code, data and the static libraries.
LONGLONG ProgramImageBytes() {
  auto* base = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
  if (base == nullptr) return 0;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  // e_lfanew is the offset of the NT headers from the image base; SizeOfImage is the size the
  // loader mapped.
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  return nt->OptionalHeader.SizeOfImage;
}

void WriteLine(DuiSystem* kit, LPCWSTR kind, LPCWSTR what, const std::wstring& values) {
  kit->WriteLog(LOGSEV_DEBUG, L"startup %s %s %s", kind, what, values.c_str());
}

}  // namespace

void MarkStartup(LPCWSTR step) {
  if (g_written || g_markCount >= kMaxMarks) return;
  g_marks[g_markCount++] = Mark{step, Now()};
}

StartupSpan::StartupSpan(StartupSpanKind kind) : m_kind(kind) {
  if (!g_written) m_start = Now();
}

StartupSpan::~StartupSpan() {
  // A zero start means the span began after the lines were written; a span still open when they
  // are written is dropped too.
  if (m_start == 0 || g_written) return;
  SpanTotal& total = g_spans[int(m_kind)];
  ++total.count;
  total.ticks += Now() - m_start;
}

void AddHeldMemory(MemoryKind kind, LONGLONG bytes) { g_held[int(kind)] += bytes; }

LONGLONG GetHeldMemory(MemoryKind kind) { return g_held[int(kind)].load(); }

void WriteStartupTrace() {
  if (g_written) return;
  // Set before the logging check, so collecting stops even when nothing is written.
  g_written = true;
  DuiSystem* kit = DuiSystem::Existing();
  if (kit == nullptr || !kit->IsLoggingOn() || kit->GetLogThreshold() > LOGSEV_DEBUG) return;

  for (int i = 0; i < g_markCount; ++i) WriteLine(kit, L"mark", g_marks[i].step, std::to_wstring(g_marks[i].counter));
  for (const SpanTotal& span : g_spans) {
    WriteLine(kit, L"span", span.name, std::to_wstring(span.count) + L" " + std::to_wstring(span.ticks));
  }
  for (int i = 0; i < int(MemoryKind::Count); ++i) {
    WriteLine(kit, L"memory", kHeldNames[i], std::to_wstring(g_held[i].load()));
  }
  WriteLine(kit, L"memory", L"program-image", std::to_wstring(ProgramImageBytes()));
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) {
    WriteLine(kit, L"memory", L"working-set", std::to_wstring(counters.WorkingSetSize));
    // PagefileUsage is the process's private commit charge, logged under that name.
    WriteLine(kit, L"memory", L"private-bytes", std::to_wstring(counters.PagefileUsage));
  }
}

}  // namespace kit
