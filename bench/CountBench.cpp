// What opening a menu or a dialog costs as its element count grows, against a file of
// 1,000 elements opened in the same run:
//
//   menu items      a menu file of simple "item" rows, opened and painted
//   menu rows       a menu file of "menuitem" rows, opened and painted
//   dialog opens    a dialog of sibling "text" controls (or those --tag names) in one
//                   place, built and painted
//   dialog closes   the same dialog closed: its window destroyed and its controls deleted
//   control deletes of that, the controls' deletion alone (Wine without a window manager
//                   takes about two seconds to destroy any window, whatever it holds)
//
// Each file is opened several times (medians are printed, with the lowest and highest
// value as the spread). Files beyond the kit's limit of controls per load are refused:
// their time is what the refusal costs.
//
//   CountBench [--runs N] [--counts 1000,5000,100000] [--tag text]
//
// --tag names the control the dialogs are made of.
//
// It is not a test: it asserts no times. Exit code 0 when every case could be measured, every
// file within the limit opened with all its elements and every file past it was refused
// for that limit, as the kit's log says; 1 otherwise.
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchCommon.h"
#include "bench/KitBench.h"
#include "kit/ControlBudget.h"
#include "kit/DlgBase.h"
#include "kit/DuiSystem.h"
#include "kit/controls/DuiMenu.h"

namespace {

using bench::Elements;
using bench::NowMs;
using bench::PumpPending;
using bench::WriteText;

constexpr UINT kTemplate = bench::kDialogTemplate;

std::string MenuFile(const char* row, int count) {
  return "<?xml version=\"1.0\"?>\n<menu width=\"160\">\n" + Elements(row, count) + "</menu>\n";
}

std::string DialogFile(const std::string& tag, int count) {
  const std::string element = "<" + tag + " name=\"t%d\" pos=\"0,0,20,20\" title=\"x\"/>\n";
  return "<?xml version=\"1.0\"?>\n<dlg width=\"300\" height=\"200\"><body>\n" + Elements(element.c_str(), count) +
         "</body></dlg>\n";
}

// One opening, in ms: the menu loaded, shown and painted, then closed. held: its rows.
double OpenMenu(CDlgBase& host, const CString& file, bool& opened, size_t& held) {
  const double start = NowMs();
  CDuiMenu* menu = CDuiMenu::LoadForOpener(&host, host.GetSafeHwnd(), file, CPoint(100, 100), nullptr);
  opened = menu != nullptr;
  if (menu != nullptr) {
    CRect rc;
    menu->GetWindowRect(&rc);
    menu->ShowAt(rc);
    menu->UpdateWindow();
    PumpPending();
    held = menu->GetControls().size();
  }
  const double took = NowMs() - start;
  if (menu != nullptr) menu->DestroyWindow();
  PumpPending();
  return took;
}

// One opening of the dialog file, as bench::OpenDialog times it, then its closing
// (closeMs: window and controls; deleteMs: the controls alone, after the window went).
// held: its controls.
double OpenAndCloseDialog(const CString& file, bool& opened, size_t& held, double& closeMs, double& deleteMs) {
  std::unique_ptr<CDlgBase> dialog;
  const double took = bench::OpenDialog(file, opened, &dialog);
  if (dialog) held = dialog->GetBodyControls().size();
  const double closing = NowMs();
  if (dialog && dialog->GetSafeHwnd() != nullptr) dialog->DestroyWindow();
  PumpPending();
  const double deleting = NowMs();
  dialog.reset();
  PumpPending();
  deleteMs = NowMs() - deleting;
  closeMs = NowMs() - closing;
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::vector<int> counts = {1000, 5000, 100000};
  bench::ReadRunsAndCounts(argc, argv, runs, counts);
  std::string tag = "text";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--tag") tag = argv[i + 1];
  }
  bench::KitInFolder kit(L"CountBench");
  const CString& folder = kit.Folder();

  CDlgBase host(kTemplate, nullptr);
  host.SetXmlSource(CString(L"<?xml version=\"1.0\"?><dlg width=\"300\" height=\"200\"><body/></dlg>"));
  if (!host.Create(kTemplate)) return 1;

  const struct {
    const char* label;
    int kind;  // 0 menu items, 1 menu rows, 2 dialog opens, 3 dialog closes, 4 control deletes
  } kinds[] = {{"menu items", 0}, {"menu rows", 1}, {"dialog opens", 2}, {"dialog closes", 3}, {"control deletes", 4}};
  bool allMeasured = true;
  std::printf("dialogs of \"%s\" controls\n", tag.c_str());
  std::printf("%-16s %8s %10s %10s %10s %8s  %s\n", "case", "count", "median ms", "low", "high", "ratio", "result");
  for (const auto& kind : kinds) {
    double baseline = 0;
    for (int count : counts) {
      const bool dialog = kind.kind >= 2;
      const CString file = dialog ? CString(L"dlg_count.xml") : CString(L"menu_count.xml");
      const std::string bytes = kind.kind == 0   ? MenuFile("<item title=\"r%d\"/>\n", count)
                                : kind.kind == 1 ? MenuFile("<menuitem title=\"r%d\"/>\n", count)
                                                 : DialogFile(tag, count);
      if (!WriteText(folder + file, bytes)) return 1;
      // Menu rows weigh one control each, dialog controls what their tag weighs.
      const size_t weight = dialog ? kit::ControlBudget::WeightOf(CString(tag.c_str())) : 1;
      const bool fits = size_t(count) * weight <= kit::ControlBudget::kMaxControlsPerLoad;
      // How a dialog's or a menu's refusal for the limit begins.
      const std::string limit = "hold more than " + std::to_string(kit::ControlBudget::kMaxControlsPerLoad) + " ";
      std::vector<double> times;
      bool opened = false;
      bool asSaid = true;  // every run opened with all its elements, or was refused, as the limit says
      size_t held = 0;
      std::string refusal;  // the limit the last refusal named
      for (int r = 0; r < runs; ++r) {
        double closeMs = 0;
        double deleteMs = 0;
        held = 0;
        const double openMs = dialog ? OpenAndCloseDialog(file, opened, held, closeMs, deleteMs)
                                     : OpenMenu(host, file, opened, held);
        times.push_back(kind.kind == 3 ? closeMs : kind.kind == 4 ? deleteMs : openMs);
        refusal = bench::LimitRefusal(kit.NewLogLines());
        asSaid = asSaid && opened == fits && (opened ? held == size_t(count) : refusal.rfind(limit, 0) == 0);
      }
      const bench::Spread spread = bench::SpreadOf(times);
      if (baseline == 0) baseline = spread.median;
      allMeasured = allMeasured && spread.median > 0 && asSaid;
      const std::string result = asSaid    ? (opened ? "opened" : "refused: " + refusal)
                                 : !opened ? (fits ? "refused within the limit: " : "refused for another limit: ") + refusal
                                 : !fits   ? "opened past the limit"
                                           : "opened, held " + std::to_string(held);
      std::printf("%-16s %8d %10.0f %10.0f %10.0f %8.1f  %s\n", kind.label, count, spread.median, spread.low,
                  spread.high, baseline > 0 ? spread.median / baseline : 0.0, result.c_str());
      std::fflush(stdout);
    }
  }
  host.DestroyWindow();
  kit.Stop();
  std::fflush(stdout);
  TerminateProcess(GetCurrentProcess(), allMeasured ? 0 : 1);
  return 0;
}
