// What rows and tree nodes cost as their number grows, against 1,000 of them in the same
// run:
//
//   list rows       a dialog with one "listctrl" of that many "row" elements, built and painted
//   grid rows       the same with a "gridctrl" of two columns, two items a row
//   tree siblings   a "treectrl" of that many top-level "node" elements
//   tree nested     a "treectrl" of that many "node" elements, each inside the one before
//   list appends    rows appended one by one through the list's row interface, then painted
//   grid appends    the same through the grid's
//   tree appends    top-level nodes inserted one by one through the tree's node interface
//
// Each case runs several times (medians are printed, with the lowest and highest value as
// the spread). The figure for a count should grow with the count: ten times the rows,
// about ten times the time.
//
//   RowBench [--runs N] [--counts 1000,10000,100000]
//
// It is not a test: it asserts no times. Exit code 0 when every case could be measured.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchCommon.h"
#include "bench/KitBench.h"
#include "kit/DlgBase.h"
#include "kit/lists/DuiGridCtrl.h"
#include "kit/lists/DuiListCtrl.h"
#include "kit/lists/DuiTreeCtrl.h"

namespace {

enum class Kind {
  kListRows,
  kGridRows,
  kTreeSiblings,
  kTreeNested,
  kListAppends,
  kGridAppends,
  kTreeAppends
};

std::string DialogFile(const std::string& control) {
  return "<?xml version=\"1.0\"?>\n<dlg width=\"400\" height=\"300\"><body>\n" + control + "</body></dlg>\n";
}

std::string ControlFile(Kind kind, int count) {
  switch (kind) {
    case Kind::kListRows:
      return DialogFile("<listctrl name=\"rows\" pos=\"0,0,380,280\" row-height=\"20\">\n" +
                        bench::Elements("<row id=\"r%d\" title=\"row %d\"/>\n", count) + "</listctrl>\n");
    case Kind::kGridRows:
      return DialogFile(
          "<gridctrl name=\"rows\" pos=\"0,0,380,280\" row-height=\"20\"><column title=\"a\" width=\"150\"/>"
          "<column title=\"b\"/>\n" +
          bench::Elements("<row id=\"r%d\"><item title=\"cell %d\"/><item title=\"b\"/></row>\n", count) +
          "</gridctrl>\n");
    case Kind::kTreeSiblings:
      return DialogFile(
          "<treectrl name=\"rows\" pos=\"0,0,380,280\" row-height=\"20\"><column title=\"a\"/>\n" +
          bench::Elements("<node id=\"n%d\"><item title=\"node %d\"/></node>\n", count) + "</treectrl>\n");
    case Kind::kTreeNested: {
      std::string closing;
      for (int i = 0; i < count; ++i) closing += "</node>";
      return DialogFile(
          "<treectrl name=\"rows\" pos=\"0,0,380,280\" row-height=\"20\"><column title=\"a\"/>\n" +
          bench::Elements("<node id=\"n%d\"><item title=\"node %d\"/>\n", count) + closing + "</treectrl>\n");
    }
    case Kind::kListAppends:
      return DialogFile("<listctrl name=\"rows\" pos=\"0,0,380,280\" row-height=\"20\"/>\n");
    case Kind::kGridAppends:
      return DialogFile(
          "<gridctrl name=\"rows\" pos=\"0,0,380,280\" row-height=\"20\"><column title=\"a\"/></gridctrl>\n");
    case Kind::kTreeAppends:
      return DialogFile(
          "<treectrl name=\"rows\" pos=\"0,0,380,280\" row-height=\"20\"><column title=\"a\"/></treectrl>\n");
  }
  return std::string();
}

// One run, in ms: the dialog built and painted with the rows; for the append cases the
// rows go in one by one after the dialog was built, and the dialog is painted once more.
double RunOnce(Kind kind, const CString& file, int count, bool& opened) {
  const bool appends = kind == Kind::kListAppends || kind == Kind::kGridAppends || kind == Kind::kTreeAppends;
  if (!appends) return bench::OpenDialog(file, opened);
  std::unique_ptr<CDlgBase> dialog;
  const double start = bench::NowMs();
  bench::OpenDialog(file, opened, &dialog);
  if (!opened) return bench::NowMs() - start;
  CControlBase* control = dialog->FindControlByName(L"rows");
  for (int i = 0; i < count; ++i) {
    CString title;
    title.Format(L"row %d", i);
    if (auto* list = dynamic_cast<CDuiListCtrl*>(control)) {
      list->InsertRow(-1, title, -1, 0, -1, CString(), CString(), CString(), CString());
    } else if (auto* grid = dynamic_cast<CDuiGridCtrl*>(control)) {
      grid->SetSubItem(grid->InsertRow(CString(), -1, 0, CString(), -1, CString(), -1, 0), 0, title,
                       CString(), FALSE, -1, 0, CString());
    } else if (auto* tree = dynamic_cast<CDuiTreeCtrl*>(control)) {
      tree->InsertNode(0, CString(), title, FALSE, -1, 0, CString(), -1, CString(), -1);
    }
  }
  dialog->InvalidateRect(nullptr, TRUE);
  dialog->UpdateWindow();
  bench::PumpPending();
  const double took = bench::NowMs() - start;
  dialog.reset();
  bench::PumpPending();
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::vector<int> counts = {1000, 10000, 100000};
  bench::ReadRunsAndCounts(argc, argv, runs, counts);
  bool allMeasured = true;
  bench::KitInFolder kit(L"RowBench");
  {
    const struct {
      const char* label;
      Kind kind;
    } kinds[] = {{"list rows", Kind::kListRows},         {"grid rows", Kind::kGridRows},
                 {"tree siblings", Kind::kTreeSiblings}, {"tree nested", Kind::kTreeNested},
                 {"list appends", Kind::kListAppends},   {"grid appends", Kind::kGridAppends},
                 {"tree appends", Kind::kTreeAppends}};
    std::printf("%-14s %8s %10s %10s %10s %8s  %s\n", "case", "count", "median ms", "low", "high", "ratio",
                "result");
    for (const auto& kind : kinds) {
      double baseline = 0;
      for (int count : counts) {
        const CString file = L"dlg_rows.xml";
        if (!bench::WriteText(kit.Folder() + file, ControlFile(kind.kind, count))) return 1;
        std::vector<double> times;
        bool opened = false;
        for (int r = 0; r < runs; ++r) times.push_back(RunOnce(kind.kind, file, count, opened));
        const bench::Spread spread = bench::SpreadOf(times);
        if (baseline == 0) baseline = spread.median;
        allMeasured = allMeasured && spread.median > 0 && opened;
        std::printf("%-14s %8d %10.0f %10.0f %10.0f %8.1f  %s\n", kind.label, count, spread.median,
                    spread.low, spread.high, baseline > 0 ? spread.median / baseline : 0.0,
                    opened ? "opened" : "refused");
        std::fflush(stdout);
      }
    }
  }
  kit.Stop();
  std::fflush(stdout);
  TerminateProcess(GetCurrentProcess(), allMeasured ? 0 : 1);
  return 0;
}
