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
//   combo items     a "combobox" of that many "item" elements; the time runs until its list
//                   is open and painted
//   combo file      the same items in the list's own file, named by the box's "xml"
//   grid columns    a "gridctrl" of that many "column" elements and one row
//   grid cells      a "gridctrl" of 20 columns and rows of 20 "item" elements, that many
//                   items in all
//   tree pictures   a "treectrl" of that many top-level "node" elements, each with a
//                   picture and a check box
//   grid wide rows  a "gridctrl" of 10 columns and that many rows of 10 "item" elements
//   tab strip       a "tabctrl" of that many "tab" elements, far more than its strip shows;
//                   the time runs from its strip's picture being dropped until the dialog
//                   painted it again, so it should stay flat as the tabs grow (the load's
//                   limit on controls takes some 5,000 pages: use --counts 1000,4900)
//
// The MB column is the process's working set with the dialog (and list) still open.
//
// Each case runs several times (medians are printed, with the lowest and highest value as
// the spread). The figure for a count should grow with the count: ten times the rows,
// about ten times the time.
//
//   RowBench [--runs N] [--counts 1000,10000,100000] [--cases "list rows,grid cells"]
//
// --cases runs only the cases named.
//
// It is not a test: it asserts no times. Exit code 0 when every case could be measured and
// its control held all it was given (rows, nodes, items, columns, tabs), or the kit's log
// says which of its limits refused or cut the load (the row names it); 1 otherwise, the
// row saying how many its control held.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchCommon.h"
#include "bench/KitBench.h"
#include "kit/DlgBase.h"
#include "kit/controls/DuiComboBox.h"
#include "kit/controls/PopupList.h"
#include "kit/lists/DuiGridCtrl.h"
#include "kit/lists/DuiListCtrl.h"
#include "kit/lists/DuiTabCtrl.h"
#include "kit/lists/DuiTreeCtrl.h"

namespace {

enum class Kind {
  kListRows,
  kGridRows,
  kTreeSiblings,
  kTreeNested,
  kListAppends,
  kGridAppends,
  kTreeAppends,
  kComboItems,
  kComboFile,
  kGridColumns,
  kGridCells,
  kTreePictures,
  kGridWideRows,
  kTabStrip
};

const char kComboItem[] = "<item name=\"choice %d\" value=\"v%d\"/>\n";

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
    case Kind::kComboItems:
      return DialogFile("<combobox name=\"rows\" pos=\"10,10,200,34\" list-height=\"200\">\n" +
                        bench::Elements(kComboItem, count) + "</combobox>\n");
    case Kind::kComboFile:
      return DialogFile(
          "<combobox name=\"rows\" pos=\"10,10,200,34\" list-height=\"200\" xml=\"list_rows.xml\"/>\n");
    case Kind::kGridColumns:
      return DialogFile("<gridctrl name=\"rows\" pos=\"0,0,380,280\" row-height=\"20\">\n" +
                        bench::Elements("<column title=\"c%d\" width=\"40\"/>\n", count) +
                        "<row><item title=\"a\"/></row></gridctrl>\n");
    case Kind::kGridCells: {
      std::string columns;
      for (int i = 0; i < 20; ++i) columns += "<column title=\"c\" width=\"40\"/>";
      return DialogFile(
          "<gridctrl name=\"rows\" pos=\"0,0,380,280\" row-height=\"20\">" + columns + "\n" +
          bench::Elements("<row><item title=\"%d\"/><item title=\"b\"/><item title=\"c\"/>"
                          "<item/><item/><item/><item/><item/><item/><item/><item/><item/><item/>"
                          "<item/><item/><item/><item/><item/><item/><item/></row>\n",
                          count / 20) +
          "</gridctrl>\n");
    }
    case Kind::kGridWideRows: {
      std::string columns;
      for (int i = 0; i < 10; ++i) columns += "<column title=\"c\" width=\"40\"/>";
      return DialogFile("<gridctrl name=\"rows\" pos=\"0,0,380,280\" row-height=\"20\">" + columns + "\n" +
                        bench::Elements("<row><item title=\"%d\"/><item title=\"b\"/><item title=\"c\"/>"
                                        "<item/><item/><item/><item/><item/><item/><item/></row>\n",
                                        count) +
                        "</gridctrl>\n");
    }
    case Kind::kTabStrip:
      return DialogFile("<tabctrl name=\"rows\" pos=\"0,0,380,280\" item-width=\"80\" tab-height=\"30\">\n" +
                        bench::Elements("<tab name=\"t%d\" title=\"page %d\"/>\n", count) + "</tabctrl>\n");
    case Kind::kTreePictures:
      return DialogFile(
          "<treectrl name=\"rows\" pos=\"0,0,380,280\" row-height=\"20\" img-check=\"check.bmp\">"
          "<column title=\"a\"/>\n" +
          bench::Elements("<node id=\"n%d\" image=\"pic.bmp\" check=\"1\"><item title=\"node %d\"/></node>\n",
                          count) +
          "</treectrl>\n");
  }
  return std::string();
}

// A 16 x 16 24-bit bitmap file, for the pictures of the tree's nodes and check boxes.
std::string SmallBitmap() {
  const int side = 16, rowBytes = side * 3, pixelBytes = rowBytes * side;
  std::string bytes(54 + pixelBytes, '\0');
  auto put = [&bytes](size_t at, unsigned value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(2, 54 + pixelBytes, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, side, 4);
  put(22, side, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, pixelBytes, 4);
  for (int i = 0; i < pixelBytes; ++i) bytes[54 + i] = static_cast<char>(i % 3 == 0 ? 0xC0 : 0x40);
  return bytes;
}

// The process's working set, MB.
double WorkingSetMegabytes() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) return 0;
  return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
}

// What the case's control holds of what it was given: rows, nodes, columns, a combo box's
// open list's items, tabs; -1 for a control that is not there. Grid cells come as rows of
// 20 cells, counted in cells.
int Held(Kind kind, CControlBase* control) {
  if (auto* list = dynamic_cast<CDuiListCtrl*>(control)) return list->GetRowCount();
  if (auto* grid = dynamic_cast<CDuiGridCtrl*>(control)) {
    if (kind == Kind::kGridColumns) return grid->GetColumnCount();
    return grid->GetRowCount() * (kind == Kind::kGridCells ? 20 : 1);
  }
  if (auto* tree = dynamic_cast<CDuiTreeCtrl*>(control)) return tree->GetNodeCount();
  if (auto* tabs = dynamic_cast<CDuiTabCtrl*>(control)) return tabs->GetTabCount();
  if (auto* combo = dynamic_cast<CDuiComboBox*>(control)) {
    const CPopupList* open = combo->GetOpenList();
    return open != nullptr ? open->GetItemCount() : -1;
  }
  return -1;
}

// One run, in ms: the dialog built and painted with the rows; for the append cases the
// rows go in one by one after the dialog was built, and the dialog is painted once more;
// for the combo boxes the list is opened and painted too; for the tab strip only its
// repaint once its picture was dropped. megabytes: the memory with all of it open; held:
// what the control held then (Held).
double RunOnce(Kind kind, const CString& file, int count, bool& opened, double& megabytes, int& held) {
  const bool appends = kind == Kind::kListAppends || kind == Kind::kGridAppends || kind == Kind::kTreeAppends;
  const bool combo = kind == Kind::kComboItems || kind == Kind::kComboFile;
  std::unique_ptr<CDlgBase> dialog;
  double start = bench::NowMs();
  bench::OpenDialog(file, opened, &dialog);
  if (!opened) return bench::NowMs() - start;
  CControlBase* control = dialog->FindControlByName(L"rows");
  if (kind == Kind::kTabStrip && control != nullptr) {
    // Drawn into memory: a dialog built hidden gets no paint of its own.
    start = bench::NowMs();
    control->SetImageCurrent(FALSE);
    CClientDC screen(dialog->GetSafeHwnd());
    CMemoryDC memory(&screen, 400, 300);
    const CRect all(0, 0, 400, 300);
    dialog->DrawControls(&memory, &all);
  }
  if (combo && control != nullptr) {
    control->DispatchControlEvent(control->GetObjectId(), control->GetObjectId(), CDuiEdit::kPartSmallImage,
                                  CDuiEdit::kPhasePressed);
    bench::PumpPending();
    opened = dynamic_cast<CDuiComboBox*>(control)->GetOpenList() != nullptr;
  }
  for (int i = 0; appends && i < count; ++i) {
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
  if (kind != Kind::kTabStrip) {
    dialog->InvalidateRect(nullptr, TRUE);
    dialog->UpdateWindow();
    bench::PumpPending();
  }
  const double took = bench::NowMs() - start;
  megabytes = WorkingSetMegabytes();
  held = Held(kind, control);
  dialog.reset();
  bench::PumpPending();
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::vector<int> counts = {1000, 10000, 100000};
  bench::ReadRunsAndCounts(argc, argv, runs, counts);
  std::string only;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--cases") only = "," + std::string(argv[i + 1]) + ",";
  }
  bool allMeasured = true;
  bench::KitInFolder kit(L"RowBench");
  {
    const struct {
      const char* label;
      Kind kind;
    } kinds[] = {{"list rows", Kind::kListRows},         {"grid rows", Kind::kGridRows},
                 {"tree siblings", Kind::kTreeSiblings}, {"tree nested", Kind::kTreeNested},
                 {"list appends", Kind::kListAppends},   {"grid appends", Kind::kGridAppends},
                 {"tree appends", Kind::kTreeAppends},   {"combo items", Kind::kComboItems},
                 {"combo file", Kind::kComboFile},       {"grid columns", Kind::kGridColumns},
                 {"grid cells", Kind::kGridCells},       {"tree pictures", Kind::kTreePictures},
                 {"grid wide rows", Kind::kGridWideRows}, {"tab strip", Kind::kTabStrip}};
    if (!bench::WriteText(kit.Folder() + L"pic.bmp", SmallBitmap()) ||
        !bench::WriteText(kit.Folder() + L"check.bmp", SmallBitmap())) {
      return 1;
    }
    std::printf("%-14s %8s %10s %10s %10s %8s %7s  %s\n", "case", "count", "median ms", "low", "high",
                "ratio", "MB", "result");
    for (const auto& kind : kinds) {
      if (!only.empty() && only.find("," + std::string(kind.label) + ",") == std::string::npos) continue;
      double baseline = 0;
      for (int count : counts) {
        const CString file = L"dlg_rows.xml";
        if (!bench::WriteText(kit.Folder() + file, ControlFile(kind.kind, count))) return 1;
        if (kind.kind == Kind::kComboFile &&
            !bench::WriteText(
                kit.Folder() + L"list_rows.xml",
                "<?xml version=\"1.0\"?>\n<popup>\n" + bench::Elements(kComboItem, count) + "</popup>\n")) {
          return 1;
        }
        std::vector<double> times;
        bool opened = true;
        double megabytes = 0;
        int held = count;     // what a run's control held, where that was not count
        std::string limit;    // the limit that refused or cut a run's load
        bool unsaid = false;  // a run's control held less, and no limit said why
        for (int r = 0; r < runs; ++r) {
          double used = 0;
          bool openedNow = false;
          int heldNow = 0;
          times.push_back(RunOnce(kind.kind, file, count, openedNow, used, heldNow));
          const std::string limitNow = bench::LimitRefusal(kit.NewLogLines());
          if (!limitNow.empty()) limit = limitNow;
          unsaid = unsaid || ((!openedNow || heldNow != count) && limitNow.empty());
          megabytes = std::max(megabytes, used);
          opened = opened && openedNow;
          if (openedNow && heldNow != count) held = heldNow;
        }
        const bench::Spread spread = bench::SpreadOf(times);
        if (baseline == 0) baseline = spread.median;
        const bool whole = opened && held == count;
        allMeasured = allMeasured && spread.median > 0 && !unsaid;
        std::string result = !opened ? "refused" : whole ? "opened" : "opened, held " + std::to_string(held);
        if (!whole && !limit.empty()) result += ": " + limit;
        std::printf("%-14s %8d %10.0f %10.0f %10.0f %8.1f %7.0f  %s\n", kind.label, count, spread.median,
                    spread.low, spread.high, baseline > 0 ? spread.median / baseline : 0.0, megabytes, result.c_str());
        std::fflush(stdout);
      }
    }
  }
  kit.Stop();
  std::fflush(stdout);
  TerminateProcess(GetCurrentProcess(), allMeasured ? 0 : 1);
  return 0;
}
