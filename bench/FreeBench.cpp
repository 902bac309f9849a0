// What removing many controls in one click costs as their number grows, against 1,000 of
// them in the same run:
//
//   siblings        that many controls of one container, all removed by the click
//   pairs           that many controls as holders of one child each (half of them
//                   holders): the click takes each child out of its holder, then the
//                   holder out of the container
//
// Each case is measured twice: "in a click" removes the controls from inside a control's
// own click, which arrives as the program's input does, queued to the dialog's window and
// run by the program's loop (platform::PumpMessage); no control is freed while the click
// runs, each waits for the loop's turn that frees them. The time runs from the button's
// release until every control was freed, the loop turning as long as that takes (at most
// ten seconds); "click ms" is the part until the release's own message returned, the rest
// the loop spent until its turn came and freed them. "At once" makes the same removals
// outside any message, where each control is freed as it is removed: the baseline the held
// case should stay near at every count.
//
// Each case runs several times (medians are printed, with the lowest and highest value as
// the spread). The figure for a count should grow with the count: five times the controls,
// about five times the time.
//
//   FreeBench [--runs N] [--counts 1000,2000,5000]
//
// It is not a test: it asserts no times. Exit code 0 when every case could be measured and
// freed each control once, after the click where there was one; 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchCommon.h"
#include "bench/KitBench.h"
#include "kit/ControlBase.h"
#include "kit/ControlFactoryRecord.h"
#include "kit/DlgBase.h"
#include "kit/DuiSystem.h"

namespace {

using bench::NowMs;
using bench::PumpPending;

constexpr UINT kTemplate = bench::kDialogTemplate;

// Destructor calls of the controls removed, counted across a run.
int g_freed = 0;

class CountedControl : public CControlBase {
 public:
  CountedControl(HWND host, CDuiObject* parent) : CControlBase(host, parent) {}
  ~CountedControl() override { ++g_freed; }
};

// The click that removes: what it does, and how many controls were freed while it ran.
std::function<void()> g_remove;
int g_freedInsideClick = -1;

class RemovingButton : public CControlBase {
 public:
  RemovingButton(HWND host, CDuiObject* parent) : CControlBase(host, parent) {}
  static LPCWSTR GetFactoryTag() { return L"remover"; }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  BOOL HandleLeftButtonDown(UINT, CPoint) override { return TRUE; }
  BOOL HandleLeftButtonUp(UINT, CPoint) override {
    if (g_remove) {
      const int before = g_freed;
      g_remove();
      g_freedInsideClick = g_freed - before;
    }
    return TRUE;
  }
};

enum class Kind { kSiblings, kPairs };

// A dialog with the removing button and a container "box" filled with count controls as
// kind says (given back in `placed`, the holders of pairs); the controls are built in code,
// past the limit a loaded file has.
std::unique_ptr<CDlgBase> BuildDialog(Kind kind, int count, std::vector<CControlBase*>& placed) {
  auto dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
  dialog->SetXmlSource(CString(
      L"<?xml version=\"1.0\"?><dlg width=\"300\" height=\"200\"><body>"
      L"<remover name=\"go\" pos=\"10,10,60,40\"/><div name=\"box\" pos=\"0,50,-0,-0\"/></body></dlg>"));
  if (!dialog->Create(kTemplate)) return nullptr;
  CControlBase* box = dialog->FindControlByName(L"box");
  if (box == nullptr) return nullptr;
  const HWND window = dialog->GetSafeHwnd();
  placed.clear();
  if (kind == Kind::kSiblings) {
    for (int i = 0; i < count; ++i) placed.push_back(new CountedControl(window, box));
  } else {
    for (int i = 0; i < count / 2; ++i) {
      auto* holder = new CountedControl(window, box);
      holder->AppendChild(new CountedControl(window, holder));
      placed.push_back(holder);
    }
  }
  for (CControlBase* control : placed) box->AppendChild(control);
  dialog->ShowWindow(SW_SHOWNOACTIVATE);
  PumpPending();
  return dialog;
}

// The removals of kind, made by whoever calls: the whole box at once, or each holder's
// child and then the holder.
void RemoveFrom(CControlBase* box, Kind kind, const std::vector<CControlBase*>& placed) {
  if (kind == Kind::kSiblings) {
    box->RemoveAllChildren();
    return;
  }
  for (CControlBase* holder : placed) {
    holder->RemoveChild(holder->GetChildren().front());
    box->RemoveChild(holder);
  }
}

struct Run {
  double ms = -1;
  double clickMs = 0;       // until the release's message returned (the whole time at once)
  bool freedOnce = false;   // every control freed, once
  bool freedAfter = false;  // none freed while the click ran (true at once)
};

// How long the loop may turn before the controls of a run count as never freed.
constexpr double kFreedWithinMs = 10000;

Run Measure(Kind kind, int count, bool inClick) {
  Run run;
  std::vector<CControlBase*> placed;
  std::unique_ptr<CDlgBase> dialog = BuildDialog(kind, count, placed);
  if (!dialog) return run;
  CControlBase* box = dialog->FindControlByName(L"box");
  CControlBase* button = dialog->FindControlByName(L"go");
  const int expected = int(placed.size()) * (kind == Kind::kSiblings ? 1 : 2);
  g_freed = 0;
  g_freedInsideClick = -1;
  double start = 0;
  if (inClick) {
    const CPoint centre = button->GetBounds().CenterPoint();
    const LPARAM point = MAKELPARAM(centre.x, centre.y);
    const HWND window = dialog->GetSafeHwnd();
    g_remove = [box, kind, &placed] { RemoveFrom(box, kind, placed); };
    ::PostMessageW(window, WM_MOUSEMOVE, 0, point);
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PumpPending();
    start = NowMs();
    ::PostMessageW(window, WM_LBUTTONUP, 0, point);
  } else {
    start = NowMs();
    RemoveFrom(box, kind, placed);
  }
  // The loop asks after every message it ran: the first time after the click's handler ran,
  // the release's message has returned.
  double clickEnd = inClick ? 0 : NowMs();
  const bool freed = bench::PumpUntil(
      [expected, &clickEnd] {
        if (clickEnd == 0 && g_freedInsideClick >= 0) clickEnd = NowMs();
        return g_freed >= expected;
      },
      kFreedWithinMs);
  if (freed) run.ms = NowMs() - start;
  run.clickMs = clickEnd > 0 ? clickEnd - start : -1;
  g_remove = nullptr;
  run.freedAfter = !inClick || g_freedInsideClick == 0;
  PumpPending();
  run.freedOnce = freed && g_freed == expected;
  dialog->DestroyWindow();
  PumpPending();
  dialog.reset();
  PumpPending();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::vector<int> counts = {1000, 2000, 5000};
  bench::ReadRunsAndCounts(argc, argv, runs, counts);
  bench::KitInFolder kit(L"FreeBench");
  DuiSystem::Existing()->AddControlFactory(MakeControlFactory<RemovingButton>());

  const struct {
    const char* label;
    Kind kind;
  } kinds[] = {{"siblings", Kind::kSiblings}, {"pairs", Kind::kPairs}};
  bool allMeasured = true;
  std::printf("%-20s %8s %10s %10s %10s %8s %9s %9s  %s\n", "case", "count", "median ms", "low", "high", "ratio",
              "x at once", "click ms", "result");
  for (const auto& kind : kinds) {
    // The at-once medians of this kind, one per count, for the held lines to compare with.
    std::vector<double> atOnce(counts.size(), 0.0);
    for (bool inClick : {false, true}) {
      const std::string label = std::string(kind.label) + (inClick ? " in a click" : " at once");
      double baseline = 0;
      for (size_t i = 0; i < counts.size(); ++i) {
        std::vector<double> times;
        std::vector<double> clicks;
        bool freedOnce = true;
        bool freedAfter = true;
        for (int r = 0; r < runs; ++r) {
          const Run run = Measure(kind.kind, counts[i], inClick);
          times.push_back(run.ms);
          clicks.push_back(run.clickMs);
          freedOnce = freedOnce && run.freedOnce;
          freedAfter = freedAfter && run.freedAfter;
        }
        const bench::Spread spread = bench::SpreadOf(times);
        if (baseline == 0) baseline = spread.median;
        if (!inClick) atOnce[i] = spread.median;
        const bool ok = spread.low >= 0 && freedOnce && freedAfter;
        allMeasured = allMeasured && ok;
        std::printf("%-20s %8d %10.1f %10.1f %10.1f %8.1f %9.1f %9.1f  %s\n", label.c_str(), counts[i],
                    spread.median, spread.low, spread.high, baseline > 0 ? spread.median / baseline : 0.0,
                    atOnce[i] > 0 ? spread.median / atOnce[i] : 0.0, bench::SpreadOf(clicks).median,
                    !freedOnce    ? "NOT each freed once"
                    : !freedAfter ? "freed inside the click"
                                  : "each freed once");
        std::fflush(stdout);
      }
    }
  }
  kit.Stop();
  std::fflush(stdout);
  TerminateProcess(GetCurrentProcess(), allMeasured ? 0 : 1);
  return 0;
}
