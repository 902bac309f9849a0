// What opening a menu or a dialog costs as its element count grows, against a file of
// 1,000 elements opened in the same run:
//
//   menu items      a menu file of simple "item" rows, opened and painted
//   menu rows       a menu file of "menuitem" rows, opened and painted
//   dialog texts    a dialog of sibling "text" controls in one place, built and painted
//
// Each file is opened several times (medians are printed, with the lowest and highest
// value as the spread). Files beyond the kit's limit of controls per load are refused:
// their time is what the refusal costs.
//
//   CountBench [--runs N] [--counts 1000,5000,100000]
//
// It is not a test: it asserts no times. Exit code 0 when every case could be measured.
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

std::string DialogFile(int count) {
  return "<?xml version=\"1.0\"?>\n<dlg width=\"300\" height=\"200\"><body>\n" +
         Elements("<text name=\"t%d\" pos=\"0,0,20,20\" title=\"x\"/>\n", count) + "</body></dlg>\n";
}

// One opening, in ms: the menu loaded, shown and painted, then closed; or the dialog built
// and painted, then deleted. Negative when the file was refused.
double OpenMenu(CDlgBase& host, const CString& file, bool& opened) {
  const double start = NowMs();
  CDuiMenu* menu = CDuiMenu::LoadForOpener(&host, host.GetSafeHwnd(), file, CPoint(100, 100), nullptr);
  opened = menu != nullptr;
  if (menu != nullptr) {
    CRect rc;
    menu->GetWindowRect(&rc);
    menu->ShowAt(rc);
    menu->UpdateWindow();
    PumpPending();
  }
  const double took = NowMs() - start;
  if (menu != nullptr) menu->DestroyWindow();
  PumpPending();
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::vector<int> counts = {1000, 5000, 100000};
  bench::ReadRunsAndCounts(argc, argv, runs, counts);
  bench::KitInFolder kit(L"CountBench");
  const CString& folder = kit.Folder();

  CDlgBase host(kTemplate, nullptr);
  host.SetXmlSource(CString(L"<?xml version=\"1.0\"?><dlg width=\"300\" height=\"200\"><body/></dlg>"));
  if (!host.Create(kTemplate)) return 1;

  const struct {
    const char* label;
    int kind;  // 0 menu items, 1 menu rows, 2 dialog texts
  } kinds[] = {{"menu items", 0}, {"menu rows", 1}, {"dialog texts", 2}};
  bool allMeasured = true;
  std::printf("%-14s %8s %10s %10s %10s %8s  %s\n", "case", "count", "median ms", "low", "high", "ratio", "result");
  for (const auto& kind : kinds) {
    double baseline = 0;
    for (int count : counts) {
      const CString file = kind.kind == 2 ? CString(L"dlg_count.xml") : CString(L"menu_count.xml");
      const std::string bytes = kind.kind == 0   ? MenuFile("<item title=\"r%d\"/>\n", count)
                                : kind.kind == 1 ? MenuFile("<menuitem title=\"r%d\"/>\n", count)
                                                 : DialogFile(count);
      if (!WriteText(folder + file, bytes)) return 1;
      std::vector<double> times;
      bool opened = false;
      for (int r = 0; r < runs; ++r) {
        times.push_back(kind.kind == 2 ? bench::OpenDialog(file, opened) : OpenMenu(host, file, opened));
      }
      const bench::Spread spread = bench::SpreadOf(times);
      if (baseline == 0) baseline = spread.median;
      allMeasured = allMeasured && spread.median > 0;
      std::printf("%-14s %8d %10.0f %10.0f %10.0f %8.1f  %s\n", kind.label, count, spread.median, spread.low,
                  spread.high, baseline > 0 ? spread.median / baseline : 0.0, opened ? "opened" : "refused");
      std::fflush(stdout);
    }
  }
  host.DestroyWindow();
  kit.Stop();
  std::fflush(stdout);
  TerminateProcess(GetCurrentProcess(), allMeasured ? 0 : 1);
  return 0;
}
