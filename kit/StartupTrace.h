// Where the start-up goes: named moments of the start taken with the performance counter,
// the time spent decoding pictures and making fonts, and what the program holds in memory
// once it has painted. The lines go to the log at DEBUG level when the first window has
// painted, so a normal run (log threshold above DEBUG) keeps only a few counter readings;
// the start-up benchmark reads them from the log of a run with DEBUG lines on.
//
// Line forms, the counter being the raw QueryPerformanceCounter value (the same clock in
// every process, so a reader subtracts its own reading taken before it started the
// program):
//   startup mark <step> <counter>            the step that ends at that moment
//   startup span <kind> <count> <ticks>      count times, ticks of the counter in total
//   startup memory <what> <bytes>
//
// Marks and spans are for the UI thread; the memory counters may be added to from any.
#pragma once

#include <windows.h>

namespace kit {

// The step that has just ended (a string literal: the pointer is kept). Up to 64 marks
// are kept; later ones, and every mark after the lines were written, are dropped.
void MarkStartup(LPCWSTR step);

// Time spent in one kind of start-up work, summed while the start-up is traced.
enum class StartupSpanKind { DecodeImage, CreateFont, DrawText, PrepareBackground, Count };

class StartupSpan {
  StartupSpanKind m_kind;
  LONGLONG m_start = 0;

 public:
  explicit StartupSpan(StartupSpanKind kind);
  ~StartupSpan();
  StartupSpan(const StartupSpan&) = delete;
  StartupSpan& operator=(const StartupSpan&) = delete;
};

// Memory the kit keeps, by kind; bytes may be negative to take some back.
enum class MemoryKind { ControlImageCache, DecodedImages, Count };
void AddHeldMemory(MemoryKind kind, LONGLONG bytes);
LONGLONG GetHeldMemory(MemoryKind kind);

// Writes every mark, span and memory figure to the kit's log at DEBUG level, once; from
// then on nothing more is collected. Does nothing but stop collecting when DEBUG lines
// are off.
void WriteStartupTrace();

}  // namespace kit
