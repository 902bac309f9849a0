// What pointer input costs over a dialog whose controls fill their backgrounds, against a
// dialog of 1,000 such controls in the same run:
//
//   mouse moves   100 WM_MOUSEMOVE swept across the dialog, each painted at once
//   wheel          60 WM_MOUSEWHEEL turns over a long text lying over the controls, each
//                 scrolling it and painted at once
//   box hover     100 WM_MOUSEMOVE swept across the cells of a select box lying over the
//                 controls, each painted at once
//
// The controls are, in turn, "text" controls with a back colour, "text" controls that blend
// what lies beneath them onto white, and opaque "area" washes, tiled 20 x 20 pixels over
// the dialog; every repaint of a part of the dialog draws those under it again.
//
// Each case runs several times (medians are printed, with the lowest and highest value as
// the spread). A dialog that was not built with all its controls is reported as refused;
// a wheel turn that did not scroll the long text, as "N turns still".
//
//   InputBench [--runs N] [--counts 1000,4000]
//
// It is not a test: it asserts no times. Exit code 0 when every case could be measured and
// did all it says; 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchCommon.h"
#include "bench/KitBench.h"
#include "kit/DlgBase.h"
#include "kit/DuiScrollVertical.h"
#include "kit/controls/DuiText.h"

namespace {

using bench::NowMs;
using bench::PumpPending;

constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr int kMoves = 100;
constexpr int kTurns = 60;

const CRect kLongText(320, 20, 580, 380);
const CRect kBox(20, 20, 280, 200);

std::string DialogFile(int count) {
  std::string body;
  char line[256];
  for (int i = 0; i < count; ++i) {
    const int x = (i * 20) % (kWidth - 20);
    const int y = ((i * 20) / (kWidth - 20) * 20) % (kHeight - 20);
    const char* looks[] = {"<text name=\"t%d\" pos=\"%d,%d,%d,%d\" title=\"x\" crback=\"E3E7EC\"/>\n",
                           "<text name=\"t%d\" pos=\"%d,%d,%d,%d\" title=\"x\" bk-transparent=\"50\"/>\n",
                           "<area name=\"t%d\" pos=\"%d,%d,%d,%d\" color=\"2F80ED\" begin-transparent=\"0\" "
                           "end-transparent=\"0\"/>\n"};
    std::snprintf(line, sizeof(line), looks[i % 3], i, x, y, x + 20, y + 20);
    body += line;
  }
  std::string words;
  for (int i = 0; i < 600; ++i) words += "word ";
  char extra[512];
  std::snprintf(extra, sizeof(extra),
                "<text name=\"long\" pos=\"%ld,%ld,%ld,%ld\" crback=\"FFFFFF\" title=\"",
                long(kLongText.left), long(kLongText.top), long(kLongText.right), long(kLongText.bottom));
  body += extra + words + "\"/>\n";
  std::snprintf(extra, sizeof(extra),
                "<selectbox name=\"box\" pos=\"%ld,%ld,%ld,%ld\" col=\"6\" row=\"4\" crhover=\"70,255,255,255\">",
                long(kBox.left), long(kBox.top), long(kBox.right), long(kBox.bottom));
  body += extra;
  for (int i = 0; i < 24; ++i) body += "<item color=\"" + std::string(i % 2 ? "FF0000" : "00A0FF") + "\"/>";
  body += "</selectbox>\n";
  char head[128];
  std::snprintf(head, sizeof(head), "<?xml version=\"1.0\"?>\n<dlg width=\"%d\" height=\"%d\"><body>\n", kWidth, kHeight);
  return head + body + "</body></dlg>\n";
}

enum class Kind { kMouseMoves, kWheel, kBoxHover };

// The long text's scroll position; -1 without its scroll bar.
int LongTextPosition(CDlgBase& dialog) {
  auto* text = dynamic_cast<CDuiText*>(dialog.FindControlByName(L"long"));
  const CDuiScrollVertical* bar = text != nullptr ? text->GetScrollBar() : nullptr;
  return bar != nullptr ? bar->GetPosition() : -1;
}

// One sweep of the case over the shown dialog, in ms. still: the wheel turns that did not
// scroll.
double Sweep(CDlgBase& dialog, Kind kind, int& still) {
  const HWND hwnd = dialog.GetSafeHwnd();
  auto move = [&](int x, int y) {
    ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    ::UpdateWindow(hwnd);
  };
  const double start = NowMs();
  switch (kind) {
    case Kind::kMouseMoves:
      for (int i = 0; i < kMoves; ++i) move(5 + (i * 37) % (kWidth - 10), 5 + (i * 23) % (kHeight - 10));
      break;
    case Kind::kWheel: {
      const CPoint centre = kLongText.CenterPoint();
      move(centre.x, centre.y);
      POINT screen = centre;
      ::ClientToScreen(hwnd, &screen);
      for (int i = 0; i < kTurns; ++i) {
        // Down for half the turns, then back up: every turn scrolls.
        const short delta = i < kTurns / 2 ? -WHEEL_DELTA : WHEEL_DELTA;
        const int before = LongTextPosition(dialog);
        ::SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(screen.x, screen.y));
        ::UpdateWindow(hwnd);
        if (LongTextPosition(dialog) == before) ++still;
      }
      break;
    }
    case Kind::kBoxHover:
      for (int i = 0; i < kMoves; ++i) {
        move(kBox.left + 2 + (i * 13) % (kBox.Width() - 4), kBox.top + 2 + (i * 7) % (kBox.Height() - 4));
      }
      break;
  }
  PumpPending();
  return NowMs() - start;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  // 4,000 controls and the long text and select box over them stay within the kit's limit
  // of controls per load.
  std::vector<int> counts = {1000, 4000};
  bench::ReadRunsAndCounts(argc, argv, runs, counts);
  bench::KitInFolder kit(L"InputBench");
  const CString file = L"dlg_input.xml";

  const struct {
    const char* label;
    Kind kind;
  } kinds[] = {{"mouse moves", Kind::kMouseMoves}, {"wheel", Kind::kWheel}, {"box hover", Kind::kBoxHover}};
  bool allMeasured = true;
  std::printf("%-12s %8s %10s %10s %10s %8s  %s\n", "case", "controls", "median ms", "low", "high", "ratio", "result");
  for (const auto& kind : kinds) {
    double baseline = 0;
    for (int count : counts) {
      if (!bench::WriteText(kit.Folder() + file, DialogFile(count))) return 1;
      std::vector<double> times;
      bool built = true;
      int still = 0;
      for (int r = 0; r < runs && built; ++r) {
        std::unique_ptr<CDlgBase> dialog;
        bool opened = false;
        bench::OpenDialog(file, opened, &dialog);
        CString last;
        last.Format(L"t%d", count - 1);
        built = opened && dialog->FindControlByName(last) != nullptr && dialog->FindControlByName(L"box") != nullptr;
        if (!built) break;
        dialog->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        dialog->ShowWindow(SW_SHOW);
        dialog->UpdateWindow();
        PumpPending();
        times.push_back(Sweep(*dialog, kind.kind, still));
        dialog->DestroyWindow();
        PumpPending();
      }
      const bench::Spread spread = bench::SpreadOf(times);
      if (baseline == 0) baseline = spread.median;
      allMeasured = allMeasured && built && still == 0 && spread.median > 0;
      const std::string result = !built ? "refused" : still == 0 ? "built" : std::to_string(still) + " turns still";
      std::printf("%-12s %8d %10.1f %10.1f %10.1f %8.2f  %s\n", kind.label, count, spread.median, spread.low,
                  spread.high, baseline > 0 ? spread.median / baseline : 0.0, result.c_str());
      std::fflush(stdout);
    }
  }
  return allMeasured ? 0 : 1;
}
