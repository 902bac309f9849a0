// How much the settings window costs next to the least a program can do to show a window
// of the same size, measured in the same run against two yardsticks:
//
//   plain     BaselineWindow paints one bitmap made with GDI alone
//   skinned   BaselineSkinned starts GDI+ and draws the settings window's background
//             picture and the texts of its first paint, in the same face, once
//
//   start to first paint  from CreateProcess until the window is visible with nothing
//                         left to paint
//   start to ready        until the program also waits for input with nothing queued
//   peak working set      the process's PeakWorkingSetSize once it is ready
//   full repaint          the whole window invalidated and painted at once, averaged
//
// Each program runs several times in turn, interleaved (medians are printed, with the
// lowest and highest value as the spread) from a copy in a folder of its own; the settings
// window is closed through its own close button each time.
//
// A further run of the settings window per round, from a folder whose resource index
// turns the log's DEBUG lines on, gives the start-up breakdown: the moments the program
// writes to its log ("startup mark", "startup span", "startup memory"), read back here.
//
//   StartupBench [--runs N] [--repaints N]
//
// It is not a test: it asserts no times. Exit code 0 when every run could be measured.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchCommon.h"
#include "tests/e2e/DialogLayout.h"
#include "tests/e2e/ProgramRun.h"
#include "tests/e2e/UiPackageFile.h"
#include "tests/e2e/UserClick.h"
#include "tests/support/TestPaths.h"

namespace {

using bench::ProgramFolder;
using bench::Spread;
using bench::SpreadOf;

constexpr DWORD kTimeoutMs = 30000;

struct Sample {
  double paintMs = 0;
  double readyMs = 0;
  double peakMiB = 0;
  double repaintMs = 0;
};

// What one traced run of the settings window wrote about its start-up.
struct Trace {
  std::vector<std::pair<std::string, double>> marks;  // step, ms from the process's creation
  std::map<std::string, std::pair<double, double>> spans;  // kind: count, ms
  std::map<std::string, double> memory;                    // what: MiB
};

struct Options {
  int runs = 5;
  int repaints = 50;
};

// The first paint, readiness, peak memory and repaint cost of one started program whose
// window has appeared. FALSE when a wait ran out.
bool Measure(const e2e::ProgramRun& run, LPCWSTR title, HWND& window, int repaints, Sample& sample) {
  window = run.WaitForDialog(kTimeoutMs, title);
  if (window == nullptr || !run.WaitForPaint(window, kTimeoutMs)) return false;
  sample.paintMs = e2e::CounterToMs(run.GetStartCounter(), e2e::ReadCounter());
  if (!run.WaitForInputIdle(kTimeoutMs)) return false;
  sample.readyMs = e2e::CounterToMs(run.GetStartCounter(), e2e::ReadCounter());

  // RDW_UPDATENOW has the window's thread paint before the call returns.
  const LONGLONG before = e2e::ReadCounter();
  for (int i = 0; i < repaints; ++i) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  sample.repaintMs = e2e::CounterToMs(before, e2e::ReadCounter()) / repaints;

  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  if (GetProcessMemoryInfo(run.GetProcessHandle(), &counters, sizeof(counters))) {
    sample.peakMiB = double(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
  }
  return true;
}

// The "startup ..." lines of a log: "<severity> <date> <time>[<thread>] : startup <kind> ...".
Trace ReadTrace(const std::string& log, LONGLONG startCounter) {
  LARGE_INTEGER frequency = {};
  QueryPerformanceFrequency(&frequency);
  Trace trace;
  size_t from = 0;
  while (from < log.size()) {
    size_t end = log.find('\n', from);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(from, end - from);
    from = end + 1;
    const size_t at = line.find(" : startup ");
    if (at == std::string::npos) continue;
    char kind[16] = "";
    char what[64] = "";
    long long a = 0;
    long long b = 0;
    const int fields = sscanf(line.c_str() + at + 11, "%15s %63s %lld %lld", kind, what, &a, &b);
    if (fields < 3) continue;
    if (strcmp(kind, "mark") == 0) {
      trace.marks.emplace_back(what, e2e::CounterToMs(startCounter, a));
    } else if (strcmp(kind, "span") == 0 && fields == 4) {
      trace.spans[what] = {double(a), double(b) * 1000.0 / double(frequency.QuadPart)};
    } else if (strcmp(kind, "memory") == 0) {
      trace.memory[what] = double(a) / (1024.0 * 1024.0);
    }
  }
  return trace;
}

// Closes the settings window the way a user closes it, so every run ends (and saves
// nothing) alike.
void CloseSettingsWindow(e2e::ProgramRun& run, HWND window, e2e::DialogLayout& layout) {
  POINT close = {};
  if (layout.FindOnScreen(window, L"SetClose", close)) {
    SetForegroundWindow(window);
    e2e::ClickLikeAUser(close);
  }
  if (!run.WaitForExit(kTimeoutMs)) {
    fputs("StartupBench: the settings window did not close; ending it\n", stderr);
    run.Kill();
  }
}

bool RunSettingsWindow(const CString& exe, const Options& options, Sample& sample, SIZE& windowSize) {
  e2e::DialogLayout layout;
  if (!layout.LoadFromPackage(ProgramFolder() + L"run\\Tessamond.ui", L"dlg_main")) return false;
  e2e::ProgramRun run;
  if (!run.Start(exe)) return false;
  HWND window = nullptr;
  if (!Measure(run, layout.GetTitle(), window, options.repaints, sample)) return false;
  RECT rc = {};
  GetWindowRect(window, &rc);
  windowSize = SIZE{rc.right - rc.left, rc.bottom - rc.top};
  CloseSettingsWindow(run, window, layout);
  return true;
}

bool RunTracedSettingsWindow(const CString& folder, Trace& trace) {
  e2e::DialogLayout layout;
  if (!layout.LoadFromPackage(folder + L"Tessamond.ui", L"dlg_main")) return false;
  DeleteFileW(folder + L"Tessamond.log");
  e2e::ProgramRun run;
  if (!run.Start(folder + L"Tessamond.exe")) return false;
  HWND window = run.WaitForDialog(kTimeoutMs, layout.GetTitle());
  if (window == nullptr || !run.WaitForPaint(window, kTimeoutMs) || !run.WaitForInputIdle(kTimeoutMs)) return false;
  CloseSettingsWindow(run, window, layout);
  std::string log;
  if (!testsupport::ReadFileBytes(folder + L"Tessamond.log", log)) return false;
  trace = ReadTrace(log, run.GetStartCounter());
  return !trace.marks.empty();
}

bool RunBaseline(const CString& exe, const CString& extra, SIZE size, const Options& options, Sample& sample) {
  e2e::ProgramRun run;
  run.SetWindowClass(L"TessamondBaseline");
  CString arguments;
  arguments.Format(L"%d %d", size.cx, size.cy);
  if (!extra.IsEmpty()) arguments += L" \"" + extra + L"\"";
  if (!run.Start(exe, arguments)) return false;
  HWND window = nullptr;
  if (!Measure(run, nullptr, window, options.repaints, sample)) return false;
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (!run.WaitForExit(kTimeoutMs)) run.Kill();
  return true;
}

// Copies the program and its package into a folder of that name beside this tool, so the
// settings file and log of the measured runs stay out of the build's own folder.
bool CopyProgramInto(const CString& name, CString& folder) {
  const CString build = ProgramFolder() + L"..\\";
  folder = ProgramFolder() + name + L"\\";
  CreateDirectoryW(folder, nullptr);
  return CopyFileW(build + L"Tessamond.exe", folder + L"Tessamond.exe", FALSE) &&
         CopyFileW(build + L"Tessamond.ui", folder + L"Tessamond.ui", FALSE);
}

// The traced copy reads a resource index of its own, beside it (plain files come before
// the package's members), identical but for the log threshold: DEBUG.
bool PrepareTracedCopy(CString& folder) {
  if (!CopyProgramInto(L"trace", folder)) return false;
  e2e::UiPackageFile package;
  if (!package.Open(folder + L"Tessamond.ui")) return false;
  std::string index = package.ReadMember(L"xml/resource.xml");
  if (!bench::WithDebugLogLevel(index)) return false;
  CreateDirectoryW(folder + L"xml", nullptr);
  return testsupport::WriteFileBytes(folder + L"xml\\resource.xml", index);
}

void PrintRow(const char* what, const Spread& program, const Spread& plain, const Spread& skinned, const char* unit) {
  auto ratio = [&](const Spread& base) { return base.median > 0 ? program.median / base.median : 0; };
  printf("%-21s %8.1f [%6.1f-%6.1f] %8.1f [%6.1f-%6.1f] %8.1f [%6.1f-%6.1f] %-3s %6.2f %6.2f\n", what,
         program.median, program.low, program.high, plain.median, plain.low, plain.high, skinned.median, skinned.low,
         skinned.high, unit, ratio(plain), ratio(skinned));
}

void PrintBreakdown(const std::vector<Trace>& traces) {
  if (traces.empty()) return;
  // Runs are matched mark by mark; a run whose steps differ from the first is left out.
  const Trace& first = traces.front();
  printf("\nstart-up of the settings window, medians of %zu traced runs (ms from the process's creation)\n",
         traces.size());
  printf("%-28s %9s %9s\n", "step ending at", "at", "step");
  for (size_t i = 0; i < first.marks.size(); ++i) {
    std::vector<double> at;
    std::vector<double> step;
    for (const Trace& trace : traces) {
      if (trace.marks.size() != first.marks.size() || trace.marks[i].first != first.marks[i].first) continue;
      at.push_back(trace.marks[i].second);
      step.push_back(trace.marks[i].second - (i > 0 ? trace.marks[i - 1].second : 0));
    }
    printf("%-28s %9.1f %9.1f\n", first.marks[i].first.c_str(), SpreadOf(at).median, SpreadOf(step).median);
  }
  printf("%-28s %9s %9s\n", "work inside the steps", "count", "ms");
  for (const auto& [kind, value] : first.spans) {
    std::vector<double> counts;
    std::vector<double> ms;
    for (const Trace& trace : traces) {
      auto found = trace.spans.find(kind);
      if (found == trace.spans.end()) continue;
      counts.push_back(found->second.first);
      ms.push_back(found->second.second);
    }
    printf("%-28s %9.0f %9.1f\n", kind.c_str(), SpreadOf(counts).median, SpreadOf(ms).median);
  }
  printf("%-28s %9s\n", "memory after the first paint", "MiB");
  for (const auto& [what, value] : first.memory) {
    std::vector<double> mib;
    for (const Trace& trace : traces) {
      auto found = trace.memory.find(what);
      if (found != trace.memory.end()) mib.push_back(found->second);
    }
    printf("%-28s %9.2f\n", what.c_str(), SpreadOf(mib).median);
  }
}

Options ReadOptions() {
  Options options;
  bench::ReadCountOptions({{L"--runs", &options.runs}, {L"--repaints", &options.repaints}});
  return options;
}

}  // namespace

int main() {
  const Options options = ReadOptions();
  CString settingsFolder;
  CString tracedFolder;
  if (!CopyProgramInto(L"run", settingsFolder) || !PrepareTracedCopy(tracedFolder)) {
    fputs("StartupBench: Tessamond.exe and Tessamond.ui must be built first\n", stderr);
    return 1;
  }
  const CString settingsExe = settingsFolder + L"Tessamond.exe";
  const CString plainExe = ProgramFolder() + L"BaselineWindow.exe";
  const CString skinnedExe = ProgramFolder() + L"BaselineSkinned.exe";
  const CString skinnedPicture = ProgramFolder() + L"baseline_bk.png";

  std::vector<Sample> program;
  std::vector<Sample> plain;
  std::vector<Sample> skinned;
  std::vector<Trace> traces;
  for (int i = 0; i < options.runs; ++i) {
    Sample a;
    Sample b;
    Sample c;
    SIZE size = {};
    if (!RunSettingsWindow(settingsExe, options, a, size)) {
      fputs("StartupBench: the settings window could not be measured\n", stderr);
      return 2;
    }
    if (!RunBaseline(plainExe, CString(), size, options, b)) {
      fputs("StartupBench: the plain baseline window could not be measured\n", stderr);
      return 3;
    }
    if (!RunBaseline(skinnedExe, skinnedPicture, size, options, c)) {
      fputs("StartupBench: the skinned baseline window could not be measured\n", stderr);
      return 3;
    }
    Trace trace;
    if (!RunTracedSettingsWindow(tracedFolder, trace)) {
      fputs("StartupBench: the traced settings window could not be measured\n", stderr);
      return 4;
    }
    program.push_back(a);
    plain.push_back(b);
    skinned.push_back(c);
    traces.push_back(trace);
  }

  auto column = [](const std::vector<Sample>& samples, double Sample::*field) {
    std::vector<double> values;
    for (const Sample& s : samples) values.push_back(s.*field);
    return SpreadOf(values);
  };
  printf("medians of %d runs [lowest-highest], %d repaints each; ratios of the medians\n", options.runs,
         options.repaints);
  printf("%-21s %24s %24s %24s %-3s %6s %6s\n", "", "Tessamond", "plain", "skinned", "", "/plain", "/skin");
  const struct {
    const char* name;
    double Sample::*field;
    const char* unit;
  } rows[] = {
      {"start to first paint", &Sample::paintMs, "ms"},
      {"start to ready", &Sample::readyMs, "ms"},
      {"peak working set", &Sample::peakMiB, "MiB"},
      {"full repaint", &Sample::repaintMs, "ms"},
  };
  for (const auto& row : rows) {
    PrintRow(row.name, column(program, row.field), column(plain, row.field), column(skinned, row.field), row.unit);
  }
  PrintBreakdown(traces);
  return 0;
}
