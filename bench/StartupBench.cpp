// How much the settings window costs next to the least a program can do to show a window
// of the same size (BaselineWindow, which paints one bitmap), measured in the same run:
//
//   start to first paint  from CreateProcess until the window is visible with nothing
//                         left to paint
//   start to ready        until the program also waits for input with nothing queued
//   peak working set      the process's PeakWorkingSetSize once it is ready
//   full repaint          the whole window invalidated and painted at once, averaged
//
// Each program runs several times in turn (medians are printed) from a copy in a folder of
// its own; the settings window is closed through its own close button each time.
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
#include <string>
#include <vector>

#include "tests/e2e/DialogLayout.h"
#include "tests/e2e/ProgramRun.h"
#include "tests/e2e/UserClick.h"

namespace {

constexpr DWORD kTimeoutMs = 30000;

struct Sample {
  double paintMs = 0;
  double readyMs = 0;
  double peakMiB = 0;
  double repaintMs = 0;
};

struct Options {
  int runs = 5;
  int repaints = 50;
};

CString ProgramFolder() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  PathRemoveFileSpecW(path);
  return CString(path) + L"\\";
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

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
  // Closed the way a user closes it, so every run ends (and saves nothing) alike.
  POINT close = {};
  if (layout.FindOnScreen(window, L"SetClose", close)) {
    SetForegroundWindow(window);
    e2e::ClickLikeAUser(close);
  }
  if (!run.WaitForExit(kTimeoutMs)) {
    fputs("StartupBench: the settings window did not close; ending it\n", stderr);
    run.Kill();
  }
  return true;
}

bool RunBaseline(const CString& exe, SIZE size, const Options& options, Sample& sample) {
  e2e::ProgramRun run;
  run.SetWindowClass(L"TessamondBaseline");
  CString arguments;
  arguments.Format(L"%d %d", size.cx, size.cy);
  if (!run.Start(exe, arguments)) return false;
  HWND window = nullptr;
  if (!Measure(run, nullptr, window, options.repaints, sample)) return false;
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (!run.WaitForExit(kTimeoutMs)) run.Kill();
  return true;
}

// Copies the program and its package into run\ beside this tool, so the settings file and
// log of the measured runs stay out of the build's own folder.
bool PrepareSettingsWindow(CString& exe) {
  const CString build = ProgramFolder() + L"..\\";
  const CString folder = ProgramFolder() + L"run\\";
  CreateDirectoryW(folder, nullptr);
  exe = folder + L"Tessamond.exe";
  return CopyFileW(build + L"Tessamond.exe", exe, FALSE) &&
         CopyFileW(build + L"Tessamond.ui", folder + L"Tessamond.ui", FALSE);
}

void PrintRow(const char* what, double program, double baseline, const char* unit) {
  const double ratio = baseline > 0 ? program / baseline : 0;
  printf("%-22s %10.2f %-3s %10.2f %-3s %8.2f\n", what, program, unit, baseline, unit, ratio);
}

Options ReadOptions() {
  Options options;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 1; argv != nullptr && i + 1 < argc; i += 2) {
    const int value = std::max(1, _wtoi(argv[i + 1]));
    if (wcscmp(argv[i], L"--runs") == 0) options.runs = value;
    if (wcscmp(argv[i], L"--repaints") == 0) options.repaints = value;
  }
  LocalFree(argv);
  return options;
}

}  // namespace

int main() {
  const Options options = ReadOptions();
  CString settingsExe;
  if (!PrepareSettingsWindow(settingsExe)) {
    fputs("StartupBench: Tessamond.exe and Tessamond.ui must be built first\n", stderr);
    return 1;
  }
  const CString baselineExe = ProgramFolder() + L"BaselineWindow.exe";

  std::vector<Sample> program;
  std::vector<Sample> baseline;
  for (int i = 0; i < options.runs; ++i) {
    Sample a;
    Sample b;
    SIZE size = {};
    if (!RunSettingsWindow(settingsExe, options, a, size)) {
      fputs("StartupBench: the settings window could not be measured\n", stderr);
      return 2;
    }
    if (!RunBaseline(baselineExe, size, options, b)) {
      fputs("StartupBench: the baseline window could not be measured\n", stderr);
      return 3;
    }
    program.push_back(a);
    baseline.push_back(b);
  }

  auto column = [](const std::vector<Sample>& samples, double Sample::*field) {
    std::vector<double> values;
    for (const Sample& s : samples) values.push_back(s.*field);
    return Median(values);
  };
  printf("medians of %d runs, %d repaints each\n", options.runs, options.repaints);
  printf("%-22s %14s %14s %8s\n", "", "Tessamond", "baseline", "ratio");
  PrintRow("start to first paint", column(program, &Sample::paintMs), column(baseline, &Sample::paintMs), "ms");
  PrintRow("start to ready", column(program, &Sample::readyMs), column(baseline, &Sample::readyMs), "ms");
  PrintRow("peak working set", column(program, &Sample::peakMiB), column(baseline, &Sample::peakMiB), "MiB");
  PrintRow("full repaint", column(program, &Sample::repaintMs), column(baseline, &Sample::repaintMs), "ms");
  return 0;
}
