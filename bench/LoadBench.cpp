// What one load costs the settings window when its markup holds very many of one kind of
// element, or one very long text, next to the package the build packs, measured in the
// same run. For every tag of the control registry and every kind of element or list its
// loader reads from markup (controls, panes, rows, columns, cells, nodes, tab pages, items
// of select boxes, combo boxes, drop-down lists and menus, the controls of cells, pages
// and popups, and a list in a file of its own named by "xml=", "div=" or "tabxml="), one
// case adds as many of that element as fit to the main dialog, or to the file it names;
// for every text attribute, and for element text, one case adds a text as long as fits
// (short lines, as a pasted log would have).
//
// "As fit": each case is sized just under the limit it exercises, the first it would pass
// of the kit's load budget (kit/ControlBudget.h), the largest package member, the files
// one load includes, after what the package as built uses of them, read from the first
// run. The program logs at DEBUG level, and each load says when it ends what it did (files
// parsed, bytes, elements, attributes, characters, controls built, rows, pictures decoded);
// a case knows what its markup costs and fails when its loads did less, or when its log
// holds an ERROR line the case does not expect. The "past:" rows are cases one unit past
// their limit: each must be refused there, or cut as that limit cuts, and say so in exactly
// one ERROR line that names the limit and the file.
//
// Further rows are built from what the loaders accept, each with a name of its own:
//
//   named:<tag>:<attribute>   every attribute of the kit's attribute tables that names a
//                             picture, a file or a markup file (read from the kit's sources,
//                             see KitAttributeScan.h), on as many controls as fit of every tag of
//                             the registry whose class reads it; "dlg", "menu" and "popup"
//                             for the dialog's, a menu's and a combo box list's own element
//   items:<tag>:<element>:<attribute>
//                             the pictures the item loaders read for themselves: rows,
//                             cells, nodes, tab pages, combo box entries, menu entries
//   include:<kind>            each way one markup file names another (a panel's xml=,
//                             tabxml=, a page's div=, a menu item's menu=, a combo box's
//                             xml=, a resource entry of type "res"), naming a member of
//                             exactly 4 MiB as often as one load's markup takes; a combo
//                             box reads its list's file only when opened: one box, opened
//   attrs:repeated, attrs:distinct
//                             one element with as many attributes as its member holds,
//                             all the same or all different
//   resources:<type>          as many entries as fit of each type of the resource index
//   dialogs:<kind>            a dialog opened by a "dlg:" action, timed from the press
//   click:<tag>               the first click on a list-like control at its limit: a row
//                             selected, a node expanded, a tab switched (timed until the
//                             control's part of the screen changes), a combo box's list or
//                             a menu opened
//
// Each case runs the real program once per --runs from a folder of its own under the
// temporary folder, with the package rewritten. A combo box's list and a menu are only
// read when they open: those cases click the opener like a user once the window shows and
// time the list from the click. Per case one row:
//
//   window    ms from CreateProcess until the main window is visible, has nothing left
//             to paint and answers messages
//   opened    ms from the click until the list, menu or dialog is visible, painted and
//             answering, or until the clicked control changed and its window answers
//   peak      the process's peak working set, sampled while it runs
//   result    shown, opened, changed, refused (the program said why it cannot start, or
//             ended), no list or no change (the window answers but nothing opened or
//             changed within a few seconds), or over N s (the process was ended at the
//             time-out)
//   limits    "yes" when the window (and list) came within 5 s and the peak stayed
//             within 400 MB
//   errors    the ERROR lines the run left in its log, but those the case expects; the
//             note is the first of them, or what the refusal said
//
// Cases run one after another, never side by side: the program holds one instance and the
// times would share the processors.
//
//   LoadBench [--runs N] [--count N] [--only <tag|row>[,...]] [--timeout seconds]
//
// --only keeps the cases of the tags and rows it lists: a tag the cases made for it from
// the list of tags, a row name its row, also by the leading parts of the name ("include",
// "named:slider", "past"). --count caps every case at that many of its element; the rows
// past a limit are not capped.
//
// It is not a test: it asserts no times. Exit code 0 when every case could be prepared and
// did what it says, 2 when a case could not be prepared, 3 when one did less than it says.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "bench/BenchCommon.h"
#include "bench/KitAttributeScan.h"
#include "bench/KitBench.h"
#include "kit/ControlBudget.h"
#include "kit/DuiSystem.h"
#include "kit/IncludeChain.h"
#include "kit/controls/DuiRichEdit.h"
#include "tests/e2e/DialogLayout.h"
#include "tests/e2e/PackageRewrite.h"
#include "tests/e2e/ProgramRun.h"
#include "tests/e2e/UiPackageFile.h"
#include "tests/e2e/UserClick.h"
#include "tests/support/TestPaths.h"

namespace {

using bench::ProgramFolder;
using bench::SpreadOf;

constexpr double kFewSecondsMs = 5000;
constexpr double kMemoryLimitMiB = 400;
// A click that opens nothing: the window answers and no list came in this time, or the
// program said why (an ERROR line since the press). A busy machine can take seconds to
// hand the press over, so the time is generous: a refusal, which says why, ends at once.
constexpr double kNoListMs = 15000;
// How often the log is read for a refusal while a list is awaited, and from when: a list
// whose file says something on its way still comes.
constexpr double kLogReadMs = 250;
constexpr double kSaidMs = 1000;
// How long a window must stay ready before it counts as shown.
constexpr double kSettleMs = 500;
// Where the measured control goes in the main dialog's content, and where an opener goes.
constexpr const char* kPlace = "pos=\"160,50,660,390\"";
constexpr const char* kOpenerPlace = "pos=\"200,100,400,130\"";
constexpr const char* kOpenerName = "bench_opener";
// The program's exit code for a start that failed and said so.
constexpr DWORD kStartFailedCode = 1;

// Every tag of the control registry, in its order.
const char* const kTags[] = {
    "div",        "layout",         "nativewnd",      "button",   "imgbtn",        "chkbtn",     "radiobtn",
    "hidebtn",    "linkbtn",        "textbtn",        "listctrl", "gridctrl",      "treectrl",   "area",
    "frame",      "imgstr",         "rect",           "animateimg", "scrollv",     "scrollh",    "selectbox",
    "img",        "progress",       "slider",         "tabctrl",  "text",          "menuitem",   "edit",
    "richedit",   "combobox",       "activex",        "webbrowser", "flash",       "mediaplayer", "progressVorsel",
    "gridctrlvorsel", "treectrlvorsel", "circle",     "tabctrlvorsel", "rectvorsel", "imgvorsel", "buttonvorsel",
};
// The tags without a "title": they do not derive from the text-and-picture base.
const char* const kUntitledTags[] = {"nativewnd", "area", "frame", "rect", "selectbox", "activex",
                                     "webbrowser", "flash", "mediaplayer", "circle", "rectvorsel"};

struct Options {
  int runs = 1;
  // At most this many of a case's repeated element: each case fits as many as its limits take.
  int count = 1000000000;
  int timeoutSeconds = 60;
  // Tags, row names or leading parts of row names ("include", "named:slider"), from a
  // list separated by commas; every case when empty.
  std::vector<std::string> only;
};

// What a case clicks once the window shows, and what it waits for after the click.
enum class Click {
  None,
  Popup,    // a list or menu of the kit opens
  Dialog,   // another dialog of the program shows
  InPlace,  // the clicked control changes in the window
};

// What the loads of a run did, as the kit's DEBUG lines "load done: files F, bytes B, ..."
// tell it, one for each load when it ends (the resource index, the main dialog, a list or
// menu opened, a dialog opened). A row adds up every load of its run.
enum Measure { kFiles, kBytes, kElements, kAttributes, kCharacters, kControls, kRows, kPictures, kMeasures };
using Tally = std::array<double, kMeasures>;
const char* const kMeasureNames[kMeasures] = {"files",      "bytes",    "elements", "attributes",
                                              "characters", "controls", "rows",     "pictures"};

// No bound in any measure.
Tally Unbounded() {
  Tally most;
  most.fill(HUGE_VAL);
  return most;
}

// One load's line, with the file its outermost scope named.
struct LoadLine {
  Tally tally{};
  std::string file;
};

// Calls take with what follows key on every line of log that holds it, without the line end.
void ForEachLineAfter(const std::string& log, const std::string& key,
                      const std::function<void(const std::string&)>& take) {
  for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(at + key.size(), end - at - key.size());
    while (!line.empty() && line.back() == '\r') line.pop_back();
    take(line);
  }
}

std::vector<LoadLine> ReadLoads(const std::string& log) {
  std::vector<LoadLine> loads;
  // Pictures decoded outside every load (a combo box's list, a dialog's background once
  // shown) come on lines of their own: "pictures done: pictures N; <what>".
  ForEachLineAfter(log, " : pictures done: pictures ", [&](const std::string& line) {
    LoadLine load;
    unsigned pictures = 0;
    int read = 0;
    if (sscanf(line.c_str(), "%u; %n", &pictures, &read) < 1) return;
    load.tally[kPictures] = pictures;
    load.file = line.substr(size_t(read));
    loads.push_back(load);
  });
  ForEachLineAfter(log, " : load done: ", [&](const std::string& line) {
    LoadLine load;
    unsigned v[kMeasures] = {};
    int read = 0;
    if (sscanf(line.c_str(), "files %u, bytes %u, elements %u, attributes %u, characters %u, controls %u, rows %u, "
                             "pictures %u; %n",
               &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &read) < kMeasures) {
      return;
    }
    for (int m = 0; m < kMeasures; ++m) load.tally[m] = v[m];
    load.file = line.substr(size_t(read));
    loads.push_back(load);
  });
  return loads;
}

Tally Sum(const std::vector<LoadLine>& loads) {
  Tally sum{};
  for (const LoadLine& load : loads) {
    for (int m = 0; m < kMeasures; ++m) sum[m] += load.tally[m];
  }
  return sum;
}

// What the package as built uses of the limits before a case adds to it: the main
// dialog's load (the one that built the most controls) and the resource index's, with the
// members they are read from.
struct Used {
  Tally main{};
  Tally index{};
  double mainMember = 0;
  double indexMember = 0;
  // The main dialog's own attributes, and its title's bytes and characters (UTF-16 units,
  // as a load counts them): what a case that sets one of them replaces.
  std::set<std::string> dialogAttributes;
  double titleBytes = 0;
  double titleCharacters = 0;
  // The pictures its background took once it showed.
  double backgroundPictures = 0;
};

// One package variant: what is added to the main dialog and beside it.
struct Case {
  std::string tag;
  std::string kind;
  std::string size;
  std::string row;                                            // its own name for --only; "-" for the older rows
  std::string body;                                           // before "</body>"
  std::string base;                                           // before "</base>"
  std::string title;                                          // replaces the dialog's title when not empty
  std::string resources;                                      // before "</root>" of the resource index
  std::vector<std::pair<std::string, std::string>> dialogAttributes;  // set on the main dialog's element
  std::vector<std::pair<std::string, std::string>> members;  // added to the package
  std::vector<std::pair<std::string, std::string>> files;    // written beside the program
  Click click = Click::None;
  std::string clickOn = kOpenerName;                          // the control clicked
  POINT clickAt = {-1, -1};                                   // from its top left; its centre when negative
  bool warmUp = false;                                        // a press on the caption once shown
  bool byTag = true;                                          // --only <tag> keeps it; else only its row name
  // The limit its size sits just under ("controls", "member", ...), or past.
  std::string bound = "-";
  // What its loads must at least have done beyond the package as built; a row that did less
  // measured less than its name says.
  Tally claim{};
  // What of the package as built the case takes away (the picture a dialog attribute it
  // replaces named): the claim is of what its loads did beyond what is left.
  Tally replaced{};
  // At most what its loads may do beyond the package as built, in each measure: a row cut
  // at a limit reads nothing past it.
  Tally most = Unbounded();
  // The ERROR lines its markup says at any size, each by a text it holds (a COM control
  // without a class says once a load that its object could not be made). Any other ERROR
  // line fails the row.
  std::vector<std::string> expectedErrors;
  // Past a limit: the run ends in exactly one ERROR line besides the expected ones, which
  // names the limit, as the kit writes its number, and the file it was passed in; and the
  // load is refused whole (no window, no list), or cut as that limit cuts (the window
  // shows what came before the limit: its claim, and no more than its most).
  bool past = false;
  bool refused = false;
  std::string limitNumber;
  std::string limitFile;
};

// What one run of a case came to.
struct Outcome {
  double windowMs = -1;
  double openedMs = -1;
  double peakMiB = 0;
  std::string result;
  bool within = false;
  // The ERROR lines of its log, but those the case expects.
  std::vector<std::string> errorLines;
  std::string note;
  Tally tally{};
  // How the run fell short of what the row says (a measure its loads did less of, an ERROR
  // line it does not expect, a refusal that is not the limit's), empty when it did not.
  std::string shortOf;
};

// ---------------------------------------------------------------------------------------
// Markup

std::string Repeat(const std::string& unit, int count) {
  std::string text;
  text.reserve(unit.size() * size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i) text += unit;
  return text;
}

// bytes of short numbered lines; the XML special characters never occur in it.
std::string LongText(size_t bytes) {
  std::string text;
  text.reserve(bytes + 64);
  char line[64];
  for (int i = 0; text.size() < bytes; ++i) {
    std::snprintf(line, sizeof(line), "line %07d of a long text, short words\n", i);
    text += line;
  }
  text.resize(bytes);
  return text;
}

std::string XmlFile(const std::string& root, const std::string& content, const std::string& attributes = "") {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + root + attributes + ">\n" + content + "</" + root + ">\n";
}

std::string CountText(double value) {
  std::string digits = std::to_string(static_cast<long long>(value));
  for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
  return digits;
}

// A long text stands in the cases as a mark with its length, "@LONG-TEXT:<bytes>@", until
// the package is written: the cases hold no copy of it.
constexpr const char* kLongTextMark = "@LONG-TEXT:";

std::string LongTextMark(size_t bytes) { return kLongTextMark + std::to_string(bytes) + "@"; }

// The length a long text mark at text[at] stands for, and the mark's own length.
bool ReadLongTextMark(const std::string& text, size_t at, size_t& bytes, size_t& markLength) {
  const size_t key = strlen(kLongTextMark);
  if (text.compare(at, key, kLongTextMark) != 0) return false;
  const size_t end = text.find('@', at + key);
  if (end == std::string::npos) return false;
  bytes = size_t(std::strtoull(text.c_str() + at + key, nullptr, 10));
  markLength = end + 1 - at;
  return true;
}

// text with every mark replaced by its long text.
std::string WithLongText(std::string text) {
  for (size_t at = text.find(kLongTextMark); at != std::string::npos; at = text.find(kLongTextMark, at)) {
    size_t bytes = 0, markLength = 0;
    if (!ReadLongTextMark(text, at, bytes, markLength)) break;
    text.replace(at, markLength, LongText(bytes));
    at += bytes;
  }
  return text;
}

// What markup costs the load that parses it, read as the kit's parser pays it: its bytes,
// its elements, its attributes once for each name of an element, the characters of every
// attribute value and of every text that is not blank, and its <row> and <node> elements
// as rows. A long text mark counts as the text it stands for, which has no blank line.
Tally CostOf(const std::string& markup) {
  Tally cost{};
  cost[kBytes] = double(markup.size());
  // Where the marks stand and what each adds, found once: a member of a few hundred
  // thousand attributes is measured in one pass, not one search to its end for each.
  std::vector<std::pair<size_t, double>> marks;
  for (size_t at = markup.find(kLongTextMark); at != std::string::npos; at = markup.find(kLongTextMark, at + 1)) {
    size_t bytes = 0, markLength = 0;
    if (!ReadLongTextMark(markup, at, bytes, markLength)) break;
    marks.emplace_back(at, double(bytes) - double(markLength));
  }
  // The length from..to stands for, marks expanded.
  auto length = [&](size_t from, size_t to) {
    double total = double(to - from);
    auto mark = std::lower_bound(marks.begin(), marks.end(), std::make_pair(from, -1e300));
    for (; mark != marks.end() && mark->first < to; ++mark) total += mark->second;
    return total;
  };
  cost[kBytes] = length(0, markup.size());
  std::map<std::string, double> values;
  size_t text = 0;
  for (size_t at = markup.find('<'); at != std::string::npos; at = markup.find('<', at)) {
    // The text before this tag, when it is not blank.
    for (size_t i = text; i < at; ++i) {
      if (!std::isspace(static_cast<unsigned char>(markup[i]))) {
        cost[kCharacters] += length(text, at);
        break;
      }
    }
    size_t close = markup.find('>', at);
    if (close == std::string::npos) close = markup.size();
    if (at + 1 < markup.size() && std::isalpha(static_cast<unsigned char>(markup[at + 1]))) {
      size_t nameEnd = at + 1;
      while (nameEnd < close && std::isalnum(static_cast<unsigned char>(markup[nameEnd]))) ++nameEnd;
      const std::string name = markup.substr(at + 1, nameEnd - at - 1);
      cost[kElements] += 1;
      if (name == "row" || name == "node") cost[kRows] += 1;
      values.clear();
      // Its attributes, name="value"; a value holds no '>' in these cases, but may hold a mark.
      for (size_t eq = markup.find("=\"", nameEnd); eq != std::string::npos && eq < close;) {
        size_t nameStart = eq;
        while (nameStart > nameEnd && !std::isspace(static_cast<unsigned char>(markup[nameStart - 1]))) --nameStart;
        const size_t quote = markup.find('"', eq + 2);
        if (quote == std::string::npos) break;
        // An element keeps the last value of each name.
        values[markup.substr(nameStart, eq - nameStart)] = length(eq + 2, quote);
        if (quote > close) close = markup.find('>', quote);
        if (close == std::string::npos) close = markup.size();
        eq = markup.find("=\"", quote + 1);
      }
      cost[kAttributes] += double(values.size());
      for (const auto& [name, characters] : values) cost[kCharacters] += characters;
    }
    text = std::min(markup.size(), close + 1);
    at = text;
  }
  for (size_t i = text; i < markup.size(); ++i) {
    if (!std::isspace(static_cast<unsigned char>(markup[i]))) {
      cost[kCharacters] += length(text, markup.size());
      break;
    }
  }
  return cost;
}

// A small picture under a short name, so that a hundred thousand references to it fit in
// one member.
constexpr const char* kPictureName = "p.png";

// The package's resource index.
constexpr const wchar_t* kResourceIndex = L"xml\\resource.xml";

// ---------------------------------------------------------------------------------------
// The cases

// A tag of the control registry and the class it builds.
struct RegisteredTag {
  std::string tag;
  std::string className;
};

// The limits a case's size is fitted to: the kit's load budget, the largest package
// member, and the files one load (or one read of the resource index) may include.
constexpr double kMaxMemberBytes = double(DuiSystem::kMaxMemberSize);
constexpr double kMaxFilesPerLoad = double(kit::IncludeChain::kMaxFilesPerLoad);

double LimitOf(Measure measure) {
  using kit::ControlBudget;
  switch (measure) {
    case kFiles: return kMaxFilesPerLoad;
    case kBytes: return double(ControlBudget::kMaxMarkupBytesPerLoad);
    case kElements: return double(ControlBudget::kMaxElementsPerLoad);
    case kAttributes: return double(ControlBudget::kMaxAttributesPerLoad);
    case kCharacters: return double(ControlBudget::kMaxTextPerLoad);
    case kControls: return double(ControlBudget::kMaxControlsPerLoad);
    case kRows: return double(ControlBudget::kMaxRowsPerLoad);
    default: return 0;
  }
}

// Which load a case's repeated markup goes into, and so what of the limits the package as
// built has used before it.
enum class Into {
  MainDialog,  // the main dialog's own member
  MainFile,    // a member of its own that the main dialog's load includes
  OwnLoad,     // a list, menu or dialog opened later, a load of its own
  Index,       // the resource index's member
};

// The measure a limit named as Fit names it counts in ("member": the bytes of one member).
Measure MeasureOfLimit(const std::string& bound) {
  if (bound == "member") return kBytes;
  for (int m = 0; m < kMeasures; ++m) {
    if (bound == kMeasureNames[m]) return Measure(m);
  }
  return kMeasures;
}

// The limit as the kit's line writes its number ("5000", "33554432"), empty when bound
// names none.
std::string LimitNumber(const std::string& bound) {
  const Measure measure = MeasureOfLimit(bound);
  if (measure == kMeasures) return std::string();
  return std::to_string(static_cast<long long>(bound == "member" ? kMaxMemberBytes : LimitOf(measure)));
}

// Whether a load past the limit is refused whole (the main dialog not built, the program
// saying why and ending; a menu not shown) rather than cut: past the rows it reads a load
// keeps those before and reads no more, and past the files it includes the file past it is
// skipped. The row past a member's size made here is the main dialog's own member, which
// is refused with its load; a member a load includes and cannot read is left out of it,
// which past:member shows on its own.
bool RefusesLoad(const std::string& bound) { return bound != "rows" && bound != "files"; }

// A case's markup: one part written once and one written n times, with what it costs that
// the markup does not show (controls built, files it names parsed, pictures decoded).
struct Units {
  Into into = Into::MainDialog;
  std::string fixed;
  std::string unit;
  Tally fixedMore{};
  Tally unitMore{};
  // What the controls draw from the control budget, by their tags' weights.
  double fixedWeight = 0;
  double unitWeight = 0;
  // The bytes a unit adds to its member when its markup is not the unit's (negative: the
  // unit's markup is what it adds).
  double unitMemberBytes = -1;
};

// A text of n characters: the unit a text case is fitted with.
constexpr const char* kCharacter = "x";

class CaseList {
 public:
  // mainFile: the main dialog's file as the kit's lines name it.
  CaseList(int count, const std::string& picture, const std::vector<RegisteredTag>& registry,
           const bench::KitAttributeScan& scan, const Used& used, const std::string& mainFile)
      : m_count(count), m_picture(picture), m_registry(registry), m_scan(scan), m_used(used), m_mainFile(mainFile) {}

  std::vector<Case> Build() {
    AddControlsOfEveryTag();
    AddContainers();
    AddLists();
    AddPopups();
    AddTexts();
    const size_t byTag = m_cases.size();
    AddNamingAttributes();
    AddNamingItems();
    AddIncludes();
    AddAttributeCounts();
    AddResourceEntries();
    AddDialogs();
    AddFirstClicks();
    AddPastLimits();
    for (size_t i = byTag; i < m_cases.size(); ++i) m_cases[i].byTag = false;
    return std::move(m_cases);
  }

 private:
  const int m_count;
  const std::string m_picture;
  const std::vector<RegisteredTag>& m_registry;
  const bench::KitAttributeScan& m_scan;
  const Used m_used;
  const std::string m_mainFile;
  std::vector<Case> m_cases;
  // How each fitted case writes itself for a count, by its index, for a row past its limit.
  std::vector<std::function<void(Case&, int)>> m_writers;
  std::vector<Units> m_units;

  // The largest n for which units.fixed and n units fit every limit of the load they go
  // into and the member they are written in, at most --count; bound names the limit that
  // stops it.
  int Fit(const Units& units, std::string& bound, double cap = -1) const {
    Tally fixed = CostOf(units.fixed);
    Tally unit = CostOf(units.unit);
    const double fixedMember = fixed[kBytes];
    const double unitMember = units.unitMemberBytes >= 0 ? units.unitMemberBytes : unit[kBytes];
    for (int m = 0; m < kMeasures; ++m) {
      fixed[m] += units.fixedMore[m];
      unit[m] += units.unitMore[m];
    }
    Tally used{};
    double member = 0;
    if (units.into == Into::MainDialog || units.into == Into::MainFile) used = m_used.main;
    if (units.into == Into::MainDialog) member = m_used.mainMember;
    if (units.into == Into::Index) {
      used = m_used.index;
      member = m_used.indexMember;
    }
    double best = cap < 0 ? m_count : cap;
    bound = "count";
    auto consider = [&](double room, double each, const char* name) {
      if (each <= 0) return;
      const double n = std::floor(room / each);
      if (n < best) {
        best = n;
        bound = name;
      }
    };
    for (int m = 0; m < kMeasures; ++m) {
      if (m == kControls || m == kPictures) continue;
      double limit = LimitOf(Measure(m));
      // The main dialog's own file is parsed by its load but is not one the load includes:
      // the files limit counts only the files its panels and tab controls enter.
      if (m == kFiles && (units.into == Into::MainDialog || units.into == Into::MainFile)) limit += 1;
      consider(limit - used[m] - fixed[m], unit[m], kMeasureNames[m]);
    }
    consider(LimitOf(kControls) - used[kControls] - units.fixedWeight, units.unitWeight, "controls");
    consider(kMaxMemberBytes - member - fixedMember, unitMember, "member");
    return int(std::max(0.0, best));
  }

  // What n units and the fixed part make the loads do.
  static Tally ClaimOf(const Units& units, int n) {
    const Tally fixed = CostOf(units.fixed);
    const Tally unit = CostOf(units.unit);
    Tally claim{};
    for (int m = 0; m < kMeasures; ++m) {
      claim[m] = fixed[m] + units.fixedMore[m] + double(n) * (unit[m] + units.unitMore[m]);
    }
    return claim;
  }

  // A case of as many units as fit, written by write for that count. Its size says the
  // count, the size of one unit when it is large, and the limit it sits under.
  Case& AddFitted(const std::string& row, const std::string& tag, const std::string& kind, const Units& units,
                  const std::function<void(Case&, int)>& write) {
    std::string bound;
    const int n = Fit(units, bound);
    Case& c = Add(tag, kind, CountText(n));
    c.row = row;
    c.bound = bound;
    c.claim = ClaimOf(units, n);
    write(c, n);
    m_writers.resize(m_cases.size());
    m_units.resize(m_cases.size());
    m_writers.back() = write;
    m_units.back() = units;
    return c;
  }

  // The case at index one unit past the limit it sat under, which the kit's one line says
  // was passed in file: the load refused, or cut as that limit cuts.
  void AddPastOf(size_t index, const std::string& row, const std::string& file) {
    if (index >= m_writers.size() || !m_writers[index]) return;
    const Units& units = m_units[index];
    std::string bound;
    // --count does not hold it back: a row past its limit is past it whatever the count.
    const int n = Fit(units, bound, 1e9) + 1;
    // What the case added beside its writer (a picture, a named file) stays; the writer's
    // members come after the case's own and replace them.
    Case c = m_cases[index];
    c.kind += ", one past";
    c.size = CountText(n);
    c.row = row;
    c.bound = "past " + bound;
    c.past = true;
    c.limitNumber = LimitNumber(bound);
    c.limitFile = file;
    c.refused = RefusesLoad(bound);
    if (c.refused) {
      c.claim = {};
    } else {
      // Cut: everything before the limit is read, and nothing past it in what it counts.
      const Tally atLimit = ClaimOf(units, n - 1);
      for (int m = 0; m < kMeasures; ++m) c.claim[m] = std::max(c.claim[m], atLimit[m]);
      const Measure measure = MeasureOfLimit(bound);
      if (measure != kMeasures) c.most[measure] = atLimit[measure];
    }
    m_writers[index](c, n);
    m_cases.push_back(std::move(c));
  }

  Case& Add(const std::string& tag, const std::string& kind, const std::string& size) {
    Case c;
    c.tag = tag;
    c.kind = kind;
    c.size = size;
    c.row = "-";
    // A COM control whose class is not installed here (a flash player's; none named for
    // "activex") says once a load that its object could not be made.
    if (tag == "activex" || tag == "flash") c.expectedErrors.push_back("CoCreateInstance {");
    m_cases.push_back(std::move(c));
    return m_cases.back();
  }

  static std::string Open(const std::string& tag, const std::string& attributes = "") {
    return "<" + tag + " name=\"bench\" " + kPlace + attributes + ">\n";
  }
  static std::string Wrap(const std::string& tag, const std::string& inner, const std::string& attributes = "") {
    return Open(tag, attributes) + inner + "</" + tag + ">\n";
  }

  void WithPicture(Case& c) const {
    c.members.emplace_back(kPictureName, m_picture);
    c.claim[kPictures] = std::max(c.claim[kPictures], 1.0);
  }

  // n copies of unit, each "%d" in it replaced by the copy's number in six digits, so that
  // every copy has the same length.
  static std::string Numbered(const std::string& unit, int n) {
    if (unit.find("%d") == std::string::npos) return Repeat(unit, n);
    std::string format = unit;
    format.replace(format.find("%d"), 2, "%06d");
    return bench::Elements(format.c_str(), n);
  }
  static std::string Sized(const std::string& unit) {
    std::string sized = unit;
    const size_t at = sized.find("%d");
    if (at != std::string::npos) sized.replace(at, 2, "000000");
    return sized;
  }

  static Tally Controls(double count) {
    Tally more{};
    more[kControls] = count;
    return more;
  }

  static constexpr const char* kTextUnit = "<text pos=\"0,0,90,20\" title=\"t\"/>\n";

  // A control of tag in the dialog holding head, n units and tail.
  Case& AddIn(const std::string& tag, const std::string& kind, const std::string& head, const std::string& unit,
              const std::string& tail = "", Tally unitMore = {}, double unitWeight = 0,
              const std::string& attributes = "", double headControls = 0) {
    Units units;
    units.fixed = Wrap(tag, head + tail, attributes);
    units.unit = Sized(unit);
    units.fixedMore = Controls(1 + headControls);
    units.fixedWeight = double(kit::ControlBudget::WeightOf(CString(tag.c_str()))) + headControls;
    units.unitMore = unitMore;
    units.unitWeight = unitWeight;
    return AddFitted("-", tag, kind, units,
                     [=](Case& c, int n) { c.body = Wrap(tag, head + Numbered(unit, n) + tail, attributes); });
  }
  // Plain controls, each a text, in a control of tag.
  Case& AddTextsIn(const std::string& tag, const std::string& kind, const std::string& head = "",
                   const std::string& tail = "", double headControls = 0) {
    return AddIn(tag, kind, head, kTextUnit, tail, Controls(1), 1, "", headControls);
  }

  // n units in a member of the main dialog's load (Into::MainFile) or of a load of its own,
  // written as a document of root, which the body names.
  // bodyControls: the controls the body builds (a tab control and its page: two).
  Case& AddInFile(const std::string& row, const std::string& tag, const std::string& kind, Into into,
                  const std::string& body, const std::string& member, const std::string& root,
                  const std::string& unit, Tally unitMore = {}, double unitWeight = 0, Click click = Click::None,
                  const std::string& rootAttributes = "", double bodyControls = 1) {
    Units units;
    units.into = into;
    units.fixed = XmlFile(root, "", rootAttributes);
    units.fixedMore = CostOf(into == Into::OwnLoad ? "" : body);
    units.fixedMore[kFiles] += 1;
    units.unit = Sized(unit);
    units.unitMore = unitMore;
    units.unitWeight = unitWeight;
    if (into != Into::OwnLoad) {
      // The body's controls: one of its tag, and what it holds.
      units.fixedMore[kControls] += bodyControls;
      units.fixedWeight = double(kit::ControlBudget::WeightOf(CString(tag.c_str()))) + bodyControls - 1;
    }
    Case& c = AddFitted(row, tag, kind, units, [=](Case& c, int n) {
      c.body = body;
      c.members.emplace_back("xml/" + member, XmlFile(root, Numbered(unit, n), rootAttributes));
    });
    c.click = click;
    return c;
  }

  void AddControlsOfEveryTag() {
    for (const char* tag : kTags) {
      const std::string unit = "<" + std::string(tag) + " pos=\"0,0,90,20\"/>\n";
      Units units;
      units.unit = unit;
      units.unitMore = Controls(1);
      units.unitWeight = double(kit::ControlBudget::WeightOf(CString(tag)));
      AddFitted("-", tag, "controls in the dialog", units, [=](Case& c, int n) { c.body = Repeat(unit, n); });
      if (strcmp(tag, "text") == 0) MarkPast("past:controls");
      if (strcmp(tag, "listctrl") == 0) MarkPast("past:controls-list");
      if (strcmp(tag, "richedit") == 0) MarkPast("past:controls-richedit");
      if (strcmp(tag, "activex") == 0) MarkPast("past:controls-com");
    }
    Units base;
    base.unit = kTextUnit;
    base.unitMore = Controls(1);
    base.unitWeight = 1;
    AddFitted("-", "dlg", "controls in <base>", base, [](Case& c, int n) { c.base = Repeat(kTextUnit, n); });
  }

  // The rich edit's own limit on a text from its file, in characters, with "maxchar" at the
  // most markup may give it.
  void AddRichEditFile() {
    const int characters = CDuiRichEdit::kMaxMarkupCharacterLimit;
    Case& text = Add("richedit", "text of its file= file, maxchar", CountText(characters));
    text.bound = "maxchar";
    text.body = std::string("<richedit name=\"bench\" ") + kPlace + " multiline=\"1\" maxchar=\"" +
                std::to_string(characters) + "\" file=\"bench_text.txt\"/>\n";
    text.files.emplace_back("bench_text.txt", LongTextMark(size_t(characters)));
    text.claim = Controls(1);
  }

  void AddContainers() {
    AddTextsIn("div", "controls");
    AddInFile("-", "div", "controls in its xml= file", Into::MainFile,
              std::string("<div name=\"bench\" ") + kPlace + " xml=\"bench_div.xml\"/>\n", "bench_div.xml", "div",
              kTextUnit, Controls(1), 1);
    // A pane is a control of the layout's own.
    AddIn("layout", "<layout-div> panes", "", "<layout-div div-pos=\"10\"/>\n", "", Controls(1), 1);
    AddTextsIn("richedit", "controls");
    AddRichEditFile();
  }

  void AddLists() {
    AddIn("listctrl", "<row>s", "", "<row title=\"r%d\"/>\n");
    MarkPast("past:rows");
    WithPicture(AddIn("listctrl", "<row>s with a picture", "", "<row title=\"r%d\" image=\"p.png\"/>\n"));
    AddTextsIn("listctrl", "controls");
    const int perRow = 100;
    const std::string columns = Repeat("<column title=\"c\" width=\"40\"/>\n", perRow);
    const std::string cellRow = "<row>" + Repeat("<item/>", perRow) + "</row>\n";
    for (const char* tag : {"gridctrl", "gridctrlvorsel"}) {
      AddIn(tag, "<column>s", "", "<column title=\"c%d\" width=\"20\"/>\n");
      AddIn(tag, "<row>s", "<column title=\"c\"/>\n", "<row><item title=\"%d\"/></row>\n");
      AddIn(tag, "<row>s of 100 <item> cells", columns, cellRow);
      if (strcmp(tag, "gridctrl") == 0) MarkPast("past:elements");
      AddTextsIn(tag, "controls in a cell", "<column title=\"c\"/>\n<row><item title=\"c\">", "</item></row>\n");
      AddTextsIn(tag, "controls");
    }
    for (const char* tag : {"treectrl", "treectrlvorsel"}) {
      AddIn(tag, "<column>s", "", "<column title=\"c%d\" width=\"20\"/>\n");
      AddIn(tag, "<node>s", "<column title=\"c\"/>\n", "<node><item title=\"%d\"/></node>\n");
      {
        Units units;
        units.fixed = Wrap(tag, "<column title=\"c\"/>\n");
        units.fixedMore = Controls(1);
        units.fixedWeight = double(kit::ControlBudget::WeightOf(CString(tag)));
        units.unit = "<node></node>";
        const std::string name = tag;
        AddFitted("-", tag, "nested <node>s", units, [=](Case& c, int n) {
          c.body = Wrap(name, "<column title=\"c\"/>\n" + Repeat("<node>", n) + Repeat("</node>", n) + "\n");
        });
      }
      WithPicture(AddIn(tag, "<node>s with picture and check", "<column title=\"c\"/>\n",
                        "<node image=\"p.png\" check=\"0\"/>\n"));
      AddIn(tag, "<node>s of 100 <item> cells", columns, "<node>" + Repeat("<item/>", perRow) + "</node>\n");
      AddTextsIn(tag, "controls in a cell", "<column title=\"c\"/>\n<node><item title=\"c\">", "</item></node>\n");
      AddTextsIn(tag, "controls");
    }
    for (const char* tag : {"tabctrl", "tabctrlvorsel"}) {
      const std::string page = "<tab title=\"p%d\"/>\n";
      AddIn(tag, "<tab> pages", "", page, "", Controls(1), 1);
      AddInFile("-", tag, "<tab> pages in its tabxml= file", Into::MainFile,
                Wrap(tag, "<tab tabxml=\"bench_tabs.xml\"/>\n"), "bench_tabs.xml", tag, page, Controls(1), 1);
      AddTextsIn(tag, "controls in a page", "<tab title=\"p\">\n", "</tab>\n", 1);
      AddInFile("-", tag, "controls in a page's div= file", Into::MainFile,
                Wrap(tag, "<tab title=\"p\" div=\"bench_div.xml\"/>\n"), "bench_div.xml", "div", kTextUnit,
                Controls(1), 1, Click::None, "", 2);
    }
    AddIn("selectbox", "<item>s (colours)", "", "<item color=\"FF0000\"/>\n", "", {}, 0, " col=\"100\" row=\"100\"");
    WithPicture(AddIn("selectbox", "<item>s (pictures)", "", "<item image=\"p.png\"/>\n", "", {}, 0,
                      " col=\"100\" row=\"100\""));
  }

  // A combo box's list and a menu are read when they open.
  static std::string ComboOpen(const std::string& attributes) {
    return std::string("<combobox name=\"") + kOpenerName + "\" " + kOpenerPlace + " readonly=\"1\"" + attributes +
           ">\n";
  }
  static std::string Combo(const std::string& attributes, const std::string& items) {
    return ComboOpen(attributes) + items + "</combobox>\n";
  }
  static std::string MenuOpener() {
    return std::string("<textbtn name=\"") + kOpenerName + "\" " + kOpenerPlace +
           " title=\"menu\" action=\"menu:bench_menu.xml\"/>\n";
  }
  // A combo box in the dialog with n entries of unit, its list opened.
  Case& AddComboItems(const std::string& row, const std::string& kind, const std::string& unit) {
    Units units;
    units.fixed = Combo("", "");
    units.fixedMore = Controls(1);
    units.fixedWeight = 1;
    units.unit = Sized(unit);
    Case& c = AddFitted(row, "combobox", kind, units, [=](Case& c, int n) { c.body = Combo("", Numbered(unit, n)); });
    c.click = Click::Popup;
    return c;
  }
  // A menu of n entries of unit, opened.
  Case& AddMenu(const std::string& row, const std::string& kind, const std::string& unit, Tally unitMore = Controls(1),
                const std::string& rootAttributes = "") {
    return AddInFile(row, "menu", kind, Into::OwnLoad, MenuOpener(), "bench_menu.xml", "menu", unit, unitMore,
                     unitMore[kControls], Click::Popup, rootAttributes);
  }

  void AddPopups() {
    AddComboItems("-", "<item>s, list opened", "<item name=\"i%d\"/>\n");
    AddInFile("-", "combobox", "<item>s in its xml= file, opened", Into::OwnLoad, Combo(" xml=\"bench_list.xml\"", ""),
              "bench_list.xml", "popup", "<item name=\"i%d\"/>\n", {}, 0, Click::Popup);
    AddInFile("-", "combobox", "controls in its xml= file, opened", Into::OwnLoad,
              Combo(" xml=\"bench_list.xml\"", ""), "bench_list.xml", "popup", kTextUnit, Controls(1), 1,
              Click::Popup);
    AddMenu("-", "<item>s, menu opened", "<item title=\"m%d\"/>\n");
    AddMenu("-", "<menuitem>s, menu opened", "<menuitem title=\"m%d\"/>\n");
  }

  // One text as long as fits, where the text mark stands in before + mark + after, written
  // into the dialog's body.
  Case& AddText(const std::string& row, const std::string& tag, const std::string& kind, const std::string& before,
                const std::string& after, Tally fixedMore = {}) {
    Units units;
    units.fixed = before + after;
    units.fixedMore = fixedMore;
    units.unit = kCharacter;
    return AddFitted(row, tag, kind, units,
                     [=](Case& c, int n) { c.body = before + LongTextMark(size_t(n)) + after; });
  }

  void AddTexts() {
    auto attribute = [&](const std::string& tag, const std::string& name, const std::string& extra = "") -> Case& {
      return AddText("-", tag, name + "= text",
                     "<" + tag + " name=\"bench\" " + kPlace + extra + " " + name + "=\"", "\"/>\n", Controls(1));
    };
    for (const char* tag : kTags) {
      if (std::find_if(std::begin(kUntitledTags), std::end(kUntitledTags),
                       [&](const char* t) { return strcmp(t, tag) == 0; }) != std::end(kUntitledTags)) {
        continue;
      }
      const bool richEdit = strcmp(tag, "richedit") == 0;
      Case& c = attribute(tag, "title", richEdit || strcmp(tag, "edit") == 0 ? " multiline=\"1\"" : "");
      // A rich edit keeps its own share of a text, and says that it cut the rest.
      if (richEdit) {
        c.expectedErrors.push_back("its text is cut to its limit of " +
                                   std::to_string(CDuiRichEdit::kDefaultCharacterLimit) + " characters");
      }
      if (strcmp(tag, "text") == 0) MarkPast("past:characters");
    }
    // Every control reads these through its base classes.
    attribute("text", "tip");
    attribute("text", "name");
    attribute("button", "action");
    attribute("text", "mask");
    attribute("imgstr", "mask");
    attribute("hidebtn", "text");
    attribute("radiobtn", "value");
    attribute("radiobtn", "group");
    attribute("linkbtn", "href");
    attribute("menuitem", "value");
    attribute("menuitem", "group");
    attribute("combobox", "value");
    for (const char* tag : {"activex", "webbrowser", "flash", "mediaplayer"}) attribute(tag, "url");
    {
      // The dialog's title is replaced: what the old one held is not read.
      Units units;
      units.unit = kCharacter;
      units.fixedMore[kCharacters] = -m_used.titleCharacters;
      units.fixedMore[kBytes] = -m_used.titleBytes;
      AddFitted("-", "dlg", "title= text", units, [](Case& c, int n) { c.title = LongTextMark(size_t(n)); });
    }
    // The text is the element's whole content: no line end around it counts as its own.
    AddText("-", "text", "element text", std::string("<text name=\"bench\" ") + kPlace + ">", "</text>\n",
            Controls(1));

    // The texts of the elements lists are made of.
    auto inList = [&](const std::string& tag, const std::string& kind, const std::string& before,
                      const std::string& after) {
      AddText("-", tag, kind, Open(tag) + before, after + "</" + tag + ">\n", Controls(1));
    };
    inList("listctrl", "<row> title= text", "<row title=\"", "\"/>\n");
    inList("listctrl", "<row> content= text", "<row title=\"r\" content=\"", "\"/>\n");
    for (const char* tag : {"gridctrl", "gridctrlvorsel"}) {
      inList(tag, "<column> title= text", "<column title=\"", "\"/>\n");
      inList(tag, "<item> title= text", "<column title=\"c\"/>\n<row><item title=\"", "\"/></row>\n");
      inList(tag, "<item> content= text", "<column title=\"c\"/>\n<row><item title=\"c\" content=\"", "\"/></row>\n");
    }
    for (const char* tag : {"treectrl", "treectrlvorsel"}) {
      inList(tag, "<column> title= text", "<column title=\"", "\"/>\n");
      inList(tag, "<item> title= text", "<column title=\"c\"/>\n<node><item title=\"", "\"/></node>\n");
    }
    for (const char* tag : {"tabctrl", "tabctrlvorsel"}) inList(tag, "<tab> title= text", "<tab title=\"", "\"/>\n");
    AddText("-", "combobox", "<item> name= text, opened", ComboOpen("") + "<item name=\"", "\"/>\n</combobox>\n",
            Controls(1))
        .click = Click::Popup;
    AddText("-", "combobox", "<item> desc= text, opened", ComboOpen("") + "<item name=\"i\" desc=\"",
            "\"/>\n</combobox>\n", Controls(1))
        .click = Click::Popup;
    {
      // A menu of one entry: a load of its own.
      Units units;
      units.into = Into::OwnLoad;
      units.fixed = XmlFile("menu", "<item title=\"\"/>\n");
      units.fixedMore[kFiles] = 1;
      units.fixedMore[kControls] = 1;
      units.unit = kCharacter;
      AddFitted("-", "menu", "<item> title= text, opened", units, [](Case& c, int n) {
        c.body = MenuOpener();
        c.members.emplace_back("xml/bench_menu.xml",
                               XmlFile("menu", "<item title=\"" + LongTextMark(size_t(n)) + "\"/>\n"));
      }).click = Click::Popup;
    }
  }

  // -------------------------------------------------------------------------------------
  // Rows built from what the loaders accept. Each has a name of its own, "<family>:...",
  // which --only takes whole or by its leading parts.

  // A value for an attribute that names something of that kind, with what it names added
  // to the case, and what naming it costs the load that reads it. A markup file has the
  // root its reader expects and nothing in it: a combo box's list and a menu item's menu,
  // read when they open, else a panel's content.
  std::string NamedValue(Case& c, bench::NamedKind kind, const std::string& tag, const std::string& attribute,
                         Tally* each) const {
    switch (kind) {
      case bench::NamedKind::Picture:
        WithPicture(c);
        // "skin" names a picture by its name in the resource index, not by its file.
        if (attribute == "skin") {
          c.resources += std::string("<res type=\"img\" name=\"bench_skin\" file=\"") + kPictureName + "\"/>\n";
          return "bench_skin";
        }
        return kPictureName;
      case bench::NamedKind::File:
        c.files.emplace_back("bench_named.txt", "a small file\n");
        // A plug-in is loaded as a module, which a text file is not; said once a load.
        if (attribute == "plugin") c.expectedErrors.push_back("Load UI plugin bench_named.txt failed");
        return "bench_named.txt";
      case bench::NamedKind::Markup:
      default: {
        std::string root = "div";
        if (tag == "combobox" || tag == "popup") root = "popup";
        if (tag == "menuitem" || tag == "menu") root = "menu";
        const std::string file = XmlFile(root, "");
        c.members.emplace_back("xml/bench_named.xml", file);
        if (each != nullptr && root == "div") {
          // Read as each control is built: every one parses the file.
          *each = CostOf(file);
          (*each)[kFiles] = 1;
        }
        return "bench_named.xml";
      }
    }
  }

  // Every attribute of the kit's attribute tables that names a picture, a file or a markup
  // file: on as many controls as fit of every tag whose class reads it, on the dialog, on
  // a menu and on a combo box's list of as many entries as fit.
  void AddNamingAttributes() {
    for (const RegisteredTag& registered : m_registry) {
      const std::string tag = registered.tag;
      for (const bench::NamingAttribute& a : m_scan.RowsOf(registered.className)) {
        Case probe;
        Tally each{};
        const std::string value = NamedValue(probe, a.kind, tag, a.name, &each);
        // Small enough that the looks of as many controls as a load builds, a button's
        // fourteen side by side among them, are all drawn within the drawing budget.
        const std::string unit = "<" + tag + " pos=\"0,0,40,10\" " + a.name + "=\"" + value + "\"/>\n";
        Units units;
        units.unit = unit;
        units.unitMore = each;
        units.unitMore[kControls] += 1;
        units.unitWeight = double(kit::ControlBudget::WeightOf(CString(tag.c_str())));
        // A combo box hands these to its list, which reads them when it opens: one box more
        // with the same attribute is opened.
        const bool whenOpened = tag == "combobox" && (a.name == "head-image" || a.name == "del-image" ||
                                                      a.name == "img-scroll");
        if (whenOpened) {
          units.fixed = ComboOpen(" " + a.name + "=\"" + value + "\"") + "<item name=\"i\"/>\n</combobox>\n";
          units.fixedMore = Controls(1);
          units.fixedWeight = 1;
        }
        const std::string opener = units.fixed;
        Case& c = AddFitted("named:" + tag + ":" + a.name, tag,
                            a.name + "= " + bench::NamedKindText(a.kind) + (whenOpened ? ", opened" : ""), units,
                            [=](Case& c, int n) { c.body = opener + Repeat(unit, n); });
        if (whenOpened) c.click = Click::Popup;
        NamedValue(c, a.kind, tag, a.name, nullptr);
        if (tag == "div" && a.kind == bench::NamedKind::Markup) MarkPast("past:files", "bench_named.xml");
      }
    }
    for (const bench::NamingAttribute& a : m_scan.RowsOf("CDlgBase")) {
      Case& c = Add("dlg", a.name + "= " + bench::NamedKindText(a.kind), "1");
      c.row = "named:dlg:" + a.name;
      Tally each{};
      c.dialogAttributes.emplace_back(a.name, NamedValue(c, a.kind, "dlg", a.name, &each));
      c.claim[kFiles] = std::max(c.claim[kFiles], each[kFiles]);
      // The picture the dialog's own attribute named (its frame), or the background it shows
      // without one, is replaced rather than added to.
      if (a.kind == bench::NamedKind::Picture) {
        if (m_used.dialogAttributes.count(a.name) != 0) c.replaced[kPictures] = 1;
        if (a.name == "bkimg") c.replaced[kPictures] = m_used.backgroundPictures;
      }
    }
    for (const bench::NamingAttribute& a : m_scan.RowsOf("CDuiMenu")) {
      Case probe;
      const std::string value = NamedValue(probe, a.kind, "menu", a.name, nullptr);
      Case& c = AddMenu("named:menu:" + a.name, a.name + "= " + bench::NamedKindText(a.kind) + ", opened",
                        "<item title=\"m%d\"/>\n", Controls(1), " " + a.name + "=\"" + value + "\"");
      NamedValue(c, a.kind, "menu", a.name, nullptr);
    }
    for (const bench::NamingAttribute& a : m_scan.RowsOf("CPopupList")) {
      Case probe;
      const std::string value = NamedValue(probe, a.kind, "popup", a.name, nullptr);
      Case& c = AddInFile("named:popup:" + a.name, "combobox",
                          "list's " + a.name + "= " + bench::NamedKindText(a.kind) + ", opened", Into::OwnLoad,
                          Combo(" xml=\"bench_list.xml\"", ""), "bench_list.xml", "popup", "<item name=\"i%d\"/>\n",
                          {}, 0, Click::Popup, " " + a.name + "=\"" + value + "\"");
      NamedValue(c, a.kind, "popup", a.name, nullptr);
    }
  }

  // The pictures the item loaders read for themselves, outside the attribute tables: of
  // rows, cells, nodes, tab pages, combo box entries and menu entries.
  void AddNamingItems() {
    auto item = [&](const std::string& row, const std::string& tag, const std::string& kind, const std::string& head,
                    const std::string& unit, Tally unitMore = {}, double unitWeight = 0) {
      Case& c = AddIn(tag, kind, head, unit, "", unitMore, unitWeight);
      c.row = row;
      WithPicture(c);
    };
    item("items:listctrl:row:right-img", "listctrl", "<row> right-img= picture", "",
         "<row title=\"r%d\" right-img=\"p.png\"/>\n");
    for (const char* tag : {"gridctrl", "gridctrlvorsel"}) {
      const std::string name = tag;
      for (const char* attribute : {"image", "right-img"}) {
        item("items:" + name + ":row:" + attribute, tag, std::string("<row> ") + attribute + "= picture",
             "<column title=\"c\"/>\n", std::string("<row ") + attribute + "=\"p.png\"><item title=\"c\"/></row>\n");
      }
      item("items:" + name + ":item:image", tag, "<item> image= picture", "<column title=\"c\"/>\n",
           "<row><item title=\"c\" image=\"p.png\"/></row>\n");
    }
    for (const char* tag : {"treectrl", "treectrlvorsel"}) {
      const std::string name = tag;
      item("items:" + name + ":node:right-img", tag, "<node> right-img= picture", "<column title=\"c\"/>\n",
           "<node right-img=\"p.png\"><item title=\"c\"/></node>\n");
      item("items:" + name + ":item:image", tag, "<item> image= picture", "<column title=\"c\"/>\n",
           "<node><item title=\"c\" image=\"p.png\"/></node>\n");
    }
    for (const char* tag : {"tabctrl", "tabctrlvorsel"}) {
      item(std::string("items:") + tag + ":tab:image", tag, "<tab> image= picture", "",
           "<tab title=\"p%d\" image=\"p.png\"/>\n", Controls(1), 1);
    }
    // A combo box decodes its entries' pictures when its list opens, outside every load:
    // no load counts them.
    AddComboItems("items:combobox:item:image", "<item> image= picture, opened",
                  "<item name=\"i%d\" image=\"p.png\"/>\n")
        .members.emplace_back(kPictureName, m_picture);
    WithPicture(AddMenu("items:menu:item:image", "<item> image= picture, opened",
                        "<item title=\"m%d\" image=\"p.png\"/>\n"));
  }

  // A member of exactly the largest size a package holds, its markup one element and a
  // comment: what costs a parse its length and nothing else.
  static std::string FullMember(const std::string& root, double bytes = kMaxMemberBytes) {
    const std::string empty = XmlFile(root, "<!--  -->\n");
    std::string filler(size_t(std::max(0.0, bytes - double(empty.size()))), 'x');
    for (size_t at = 79; at < filler.size(); at += 80) filler[at] = '\n';
    return XmlFile(root, "<!-- " + filler + " -->\n");
  }

  // Every way one markup file names another, each naming a member of the largest size as
  // often as one load's markup allows.
  void AddIncludes() {
    const std::string big = "bench_big.xml";
    const std::string member = "xml/" + big;
    auto include = [&](const std::string& row, const std::string& tag, const std::string& kind,
                       const std::string& head, const std::string& unit, const std::string& tail,
                       const std::string& root, double unitControls) -> Case& {
      Units units;
      units.fixed = head + tail;
      units.fixedMore = Controls(head.empty() ? 0 : 1);
      units.fixedWeight = units.fixedMore[kControls];
      units.unit = unit;
      units.unitMore = CostOf(FullMember(root));
      units.unitMore[kFiles] = 1;
      units.unitMore[kControls] = unitControls;
      units.unitWeight = unitControls;
      Case& c = AddFitted(row, tag, kind, units, [=](Case& c, int n) {
        c.body = head + Repeat(unit, n) + tail;
        c.members.emplace_back(member, FullMember(root));
      });
      c.size += " x 4 MiB";
      return c;
    };
    include("include:div-xml", "div", "xml= of one member", "", "<div pos=\"0,0,90,20\" xml=\"" + big + "\"/>\n", "",
            "div", 1);
    MarkPast("past:markup", big);
    include("include:tabxml", "tabctrl", "tabxml= of one member", Open("tabctrl"), "<tab tabxml=\"" + big + "\"/>\n",
            "</tabctrl>\n", "tabctrl", 0);
    include("include:tab-div", "tabctrl", "div= of one member", Open("tabctrl"),
            "<tab title=\"p\" div=\"" + big + "\"/>\n", "</tabctrl>\n", "div", 1);
    {
      // A menu's entries each naming the member: read when the menu opens, a load of its own.
      Units units;
      units.into = Into::OwnLoad;
      units.fixed = XmlFile("menu", "");
      units.fixedMore[kFiles] = 1;
      const std::string unit = "<menuitem title=\"m\" menu=\"" + big + "\"/>\n";
      units.unit = unit;
      units.unitMore = CostOf(FullMember("menu"));
      units.unitMore[kFiles] = 1;
      Case& menu = AddFitted("include:menu", "menu", "menu= of one member, opened", units, [=](Case& c, int n) {
        c.body = MenuOpener();
        c.members.emplace_back("xml/bench_menu.xml", XmlFile("menu", Repeat(unit, n)));
        c.members.emplace_back(member, FullMember("menu"));
      });
      menu.click = Click::Popup;
      menu.size += " x 4 MiB";
    }
    {
      // A combo box reads its list's file when the list opens: one box, opened, one parse.
      Case& combo = Add("combobox", "xml= of one member, opened", "1 x 4 MiB");
      combo.row = "include:combo-xml";
      combo.bound = "member";
      combo.click = Click::Popup;
      combo.body = Combo(" xml=\"" + big + "\"", "");
      combo.members.emplace_back(member, FullMember("popup"));
      combo.claim = CostOf(FullMember("popup"));
      combo.claim[kFiles] = 1;
    }
    {
      Units units;
      units.into = Into::Index;
      const std::string unit = "<res type=\"res\" file=\"xml\\" + big + "\"/>\n";
      units.unit = unit;
      units.unitMore = CostOf(FullMember("root"));
      units.unitMore[kFiles] = 1;
      Case& res = AddFitted("include:res", "res", "type=\"res\" of one member", units, [=](Case& c, int n) {
        c.resources = Repeat(unit, n);
        c.members.emplace_back(member, FullMember("root"));
      });
      res.size += " x 4 MiB";
    }
    {
      // The member one byte larger than a package holds.
      Case& c = Add("div", "xml= of one member of 4 MiB and a byte", "1");
      c.row = "past:member";
      c.bound = "past member";
      c.past = true;
      c.limitNumber = LimitNumber("member");
      c.limitFile = big;
      // The member is not read, and the dialog shows without it: its loads parsed fewer
      // bytes than the member holds.
      c.most[kBytes] = kMaxMemberBytes;
      c.claim = Controls(1);
      c.body = "<div pos=\"0,0,90,20\" xml=\"" + big + "\"/>\n";
      c.members.emplace_back(member, FullMember("div", kMaxMemberBytes + 1));
    }
  }

  // One element of as many attributes as fit: the same one again and again (read once:
  // the parser keeps the last of each name), or all different.
  void AddAttributeCounts() {
    const std::string head = std::string("<text name=\"bench\" ") + kPlace;
    Units repeated;
    repeated.fixed = head + " tip=\"t\"/>\n";
    repeated.fixedMore = Controls(1);
    repeated.unitMore[kBytes] = double(std::string(" tip=\"t\"").size());
    repeated.unitMemberBytes = repeated.unitMore[kBytes];
    AddFitted("attrs:repeated", "text", "one attribute repeated", repeated,
              [=](Case& c, int n) { c.body = head + Repeat(" tip=\"t\"", n) + " tip=\"t\"/>\n"; });
    Units distinct;
    distinct.fixed = head + "/>\n";
    distinct.fixedMore = Controls(1);
    const std::string unit = " a%d=\"1\"";
    for (int m = 0; m < kMeasures; ++m) {
      distinct.unitMore[m] = CostOf("<a" + Sized(unit) + "/>")[m] - CostOf("<a/>")[m];
    }
    distinct.unitMemberBytes = distinct.unitMore[kBytes];
    AddFitted("attrs:distinct", "text", "distinct attributes", distinct,
              [=](Case& c, int n) { c.body = head + Numbered(unit, n) + "/>\n"; });
    MarkPast("past:member-main");

    // A load's attributes take more than one member holds: panels naming two files full of
    // distinct attributes on their root, and a third with as many as the load has left.
    const int perFull = int((kMaxMemberBytes - 100) / double(Sized(unit).size()));
    const std::string full = XmlFile("div", "", Numbered(unit, perFull));
    const std::string fullPanel = "<div pos=\"0,0,90,20\" xml=\"bench_attrs_full.xml\"/>\n";
    const std::string restPanel = "<div pos=\"0,0,90,20\" xml=\"bench_attrs.xml\"/>\n";
    const std::string body = fullPanel + fullPanel + restPanel;
    Units spread;
    spread.into = Into::MainFile;
    spread.fixed = XmlFile("div", "");
    spread.fixedMore = CostOf(body);
    const Tally fullCost = CostOf(full);
    for (int m = 0; m < kMeasures; ++m) spread.fixedMore[m] += 2 * fullCost[m];
    spread.fixedMore[kFiles] += 3;
    spread.fixedMore[kControls] += 3;
    spread.fixedWeight = 3;
    spread.unitMore = distinct.unitMore;
    spread.unitMemberBytes = distinct.unitMemberBytes;
    AddFitted("attrs:files", "div", "distinct attributes in three xml= files", spread, [=](Case& c, int n) {
      c.body = body;
      c.members.emplace_back("xml/bench_attrs_full.xml", full);
      c.members.emplace_back("xml/bench_attrs.xml", XmlFile("div", "", Numbered(unit, n)));
    });
    MarkPast("past:attributes", "bench_attrs.xml");
  }

  // As many entries as fit of each type of the resource index. The index's reader keeps its
  // types to itself, so they are listed here.
  void AddResourceEntries() {
    const std::string small = XmlFile("root", "");
    const struct {
      const char* type;
      const char* entry;
    } kEntries[] = {
        {"str", "<res type=\"str\" name=\"bench%d\" value=\"v\"/>\n"},
        {"img", "<res type=\"img\" name=\"bench%d\" file=\"p.png\"/>\n"},
        {"xml", "<res type=\"xml\" name=\"bench%d\" file=\"xml\\bench_dlg.xml\"/>\n"},
        {"font", "<res type=\"font\" name=\"bench%d\" font=\"Tahoma\" size=\"12\"/>\n"},
        {"cfg", "<res type=\"cfg\" name=\"bench%d\" value=\"v\"/>\n"},
        {"style", "<res type=\"style\" name=\"bench%d\" value=\"v\"/>\n"},
        {"res", "<res type=\"res\" file=\"xml\\bench_small.xml\" lang=\"\" name=\"bench%d\"/>\n"},
    };
    for (const auto& e : kEntries) {
      Units units;
      units.into = Into::Index;
      units.unit = Sized(e.entry);
      const bool res = strcmp(e.type, "res") == 0;
      if (res) {
        // Each entry has the index read the small file again.
        units.unitMore = CostOf(small);
        units.unitMore[kFiles] = 1;
      }
      const std::string entry = e.entry;
      Case& c = AddFitted(std::string("resources:") + e.type, "res", std::string("type=\"") + e.type + "\" entries",
                          units, [=](Case& c, int n) {
                            c.resources = Numbered(entry, n);
                            if (res) c.members.emplace_back("xml/bench_small.xml", small);
                          });
      if (strcmp(e.type, "img") == 0) c.members.emplace_back(kPictureName, m_picture);
      if (res) MarkPast("past:resource-files", "bench_small.xml");
    }
  }

  // A dialog a "dlg:" action opens, by file and by its resource name: as many controls as
  // fit, or one text as long as fits. The press on the opener is timed to the dialog.
  void AddDialogs() {
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg name=\"bench_dlg\" title=\"bench\" "
        "width=\"400\" height=\"300\">\n<base>\n</base>\n<body>\n";
    const std::string tail = "</body>\n</dlg>\n";
    // fixedContent is what the content holds once, for its cost; content(n) writes it all.
    auto dialog = [&](const std::string& row, const std::string& kind, const std::string& target,
                      const std::string& fixedContent, Tally fixedMore, const std::string& unit, Tally unitMore,
                      double unitWeight, const std::function<std::string(int)>& content) -> Case& {
      Units units;
      units.into = Into::OwnLoad;
      units.fixed = head + fixedContent + tail;
      units.fixedMore = fixedMore;
      units.fixedMore[kFiles] += 1;
      units.unit = unit;
      units.unitMore = unitMore;
      units.unitWeight = unitWeight;
      Case& c = AddFitted(row, "dlg", kind, units, [=](Case& c, int n) {
        c.body = std::string("<textbtn name=\"") + kOpenerName + "\" " + kOpenerPlace +
                 " title=\"open\" action=\"dlg:" + target + "\"/>\n";
        c.members.emplace_back("xml/bench_dlg.xml", head + content(n) + tail);
      });
      c.click = Click::Dialog;
      return c;
    };
    auto texts = [](int n) { return Repeat(kTextUnit, n); };
    dialog("dialogs:controls", "dlg: file, controls", "bench_dlg.xml", "", {}, kTextUnit, Controls(1), 1, texts);
    dialog("dialogs:named", "dlg: resource name, controls", "bench_dlg", "", {}, kTextUnit, Controls(1), 1, texts)
        .resources = "<res type=\"xml\" name=\"bench_dlg\" file=\"xml\\bench_dlg.xml\"/>\n";
    const std::string before = "<text pos=\"10,40,390,290\" title=\"";
    const std::string after = "\"/>\n";
    dialog("dialogs:text", "dlg: file, title= text", "bench_dlg.xml", before + after, Controls(1), kCharacter, {}, 0,
           [=](int n) { return before + LongTextMark(size_t(n)) + after; });
  }

  // The first click a list-like control takes at its limit: a row selected, a node
  // expanded, a tab switched (timed until the control shows the change), a combo box's
  // list or a menu opened.
  void AddFirstClicks() {
    auto clicked = [&](const std::string& tag, const std::string& kind, const std::string& attributes,
                       const std::string& head, const std::string& unit, POINT at, Tally unitMore = {},
                       double unitWeight = 0, double headControls = 0) -> Case& {
      Case& c = AddIn(tag, kind, head, unit, "", unitMore, unitWeight, attributes, headControls);
      c.row = "click:" + tag;
      c.click = Click::InPlace;
      c.clickOn = "bench";
      c.clickAt = at;
      return c;
    };
    // A pressed row stays pressed and loses the band the resting pointer lit; the chosen
    // tab's title takes another colour and its page differs from the next one's; a node's
    // child shows once the node is expanded (by its toggle, six frames of the small
    // picture side by side, at the row's left end).
    const std::string look = " row-height=\"30\" down-row=\"1\" crrowhover=\"FFD0D0\" crpush=\"FF0000\"";
    clicked("listctrl", "<row>s, a row selected", look, "", "<row title=\"r%d\"/>\n", {100, 45});
    for (const char* tag : {"gridctrl", "gridctrlvorsel"}) {
      clicked(tag, "<row>s, a row selected", look + " header-height=\"30\"", "<column title=\"c\" width=\"200\"/>\n",
              "<row><item title=\"%d\"/></row>\n", {100, 75});
    }
    for (const char* tag : {"treectrl", "treectrlvorsel"}) {
      WithPicture(clicked(tag, "<node>s, a node expanded", " row-height=\"30\" img-toggle=\"p.png\"",
                          "<column title=\"c\" width=\"200\"/>\n",
                          "<node collapse=\"1\"><item title=\"%d\"/><node/></node>\n", {1, 15}));
    }
    for (const char* tag : {"tabctrl", "tabctrlvorsel"}) {
      // The first page and its text are two controls; every other page one.
      clicked(tag, "<tab> pages, a tab switched", " item-width=\"80\" tab-height=\"30\" crtext=\"000000\" crpush=\"FF0000\"",
              "<tab title=\"first\"><text pos=\"10,10,200,30\" title=\"the first page\"/></tab>\n", "<tab title=\"p\"/>\n",
              {120, 15}, Controls(1), 1, 2);
    }
    AddComboItems("click:combobox", "<item>s, list opened", "<item name=\"i%d\"/>\n");
    AddMenu("click:menu", "<item>s, menu opened", "<item title=\"m%d\"/>\n");
    MarkPast("past:menu-controls", "bench_menu.xml");
  }

  // Rows one unit past the limit the row before them sat under, with the file the kit's
  // line names (the main dialog's own when not given); made last, so that they come
  // together at the end.
  struct PastMark {
    size_t index;
    std::string row;
    std::string file;
  };
  std::vector<PastMark> m_pasts;
  void MarkPast(const std::string& row, const std::string& file = std::string()) {
    m_pasts.push_back(PastMark{m_cases.size() - 1, row, file.empty() ? m_mainFile : file});
  }
  void AddPastLimits() {
    for (const PastMark& mark : m_pasts) AddPastOf(mark.index, mark.row, mark.file);
  }
};

// ---------------------------------------------------------------------------------------
// Running

// Ends every program the benchmark started when the benchmark itself ends, however it ends.
HANDLE g_job = nullptr;
CString g_runFolder;

void RemoveFolder(const CString& folder) {
  if (folder.IsEmpty()) return;
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW(folder + L"*", &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const CString name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveFolder(folder + name + L"\\");
      } else {
        DeleteFileW(folder + name);
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder);
}

BOOL WINAPI OnConsoleEnd(DWORD) {
  if (g_job != nullptr) TerminateJobObject(g_job, 255);
  Sleep(500);
  RemoveFolder(g_runFolder);
  return FALSE;
}

std::string Utf8(const CString& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
  std::string bytes(size_t(std::max(size, 0)), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

// The message box a program shows when it cannot start: the system's dialog with the
// static text every message box has.
constexpr int kMessageBoxTextId = 0xFFFF;

HWND FindMessageBox(const e2e::ProgramRun& run) {
  for (HWND window : run.VisibleDialogs()) {
    if (GetDlgItem(window, kMessageBoxTextId) != nullptr) return window;
  }
  return nullptr;
}

HWND FindMainWindow(const e2e::ProgramRun& run, const CString& title, bool anyTitle) {
  for (HWND window : run.VisibleDialogs()) {
    if (GetDlgItem(window, kMessageBoxTextId) != nullptr) continue;
    wchar_t text[256] = L"";
    GetWindowTextW(window, text, ARRAYSIZE(text));
    if (anyTitle || title == text) return window;
  }
  return nullptr;
}

// The program's visible top-level windows of the kit's own classes: its popups.
std::vector<HWND> KitPopups(const e2e::ProgramRun& run) {
  std::vector<HWND> found;
  for (HWND window = FindWindowExW(HWND_DESKTOP, nullptr, nullptr, nullptr); window != nullptr;
       window = FindWindowExW(HWND_DESKTOP, window, nullptr, nullptr)) {
    DWORD owner = 0;
    wchar_t name[16] = L"";
    if (GetWindowThreadProcessId(window, &owner) != 0 && owner == run.GetProcessId() && IsWindowVisible(window) &&
        GetClassNameW(window, name, ARRAYSIZE(name)) > 0 && wcsncmp(name, L"TmWnd:", 6) == 0) {
      found.push_back(window);
    }
  }
  return found;
}

// Visible, painted and taking messages: the thread that owns it is back in its loop.
bool IsReady(HWND window) {
  if (window == nullptr || !IsWindowVisible(window)) return false;
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 50, &answer)) return false;
  RECT pending = {};
  return GetUpdateRect(window, &pending, FALSE) == FALSE;
}

// What a window that was waited for in vain was doing, for the row's note.
std::string StateOf(HWND window) {
  if (window == nullptr || !IsWindow(window)) return "never came";
  if (!IsWindowVisible(window)) return "was never visible";
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 200, &answer)) {
    return "was visible, its program did not answer";
  }
  RECT pending = {};
  if (!GetUpdateRect(window, &pending, FALSE)) return "was visible and answered";
  char text[128];
  std::snprintf(text, sizeof(text), "was visible and answered, still to paint (%ld,%ld)-(%ld,%ld)", pending.left,
                pending.top, pending.right, pending.bottom);
  return text;
}

class Watch {
 public:
  Watch(e2e::ProgramRun& run, DWORD timeoutMs) : m_run(run), m_deadline(GetTickCount64() + timeoutMs) {}

  double PeakMiB() const { return m_peakMiB; }

  void Sample() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (GetProcessMemoryInfo(m_run.GetProcessHandle(), &counters, sizeof(counters))) {
      m_peakMiB = std::max(m_peakMiB, double(counters.PeakWorkingSetSize) / (1024.0 * 1024.0));
    }
  }

  enum class Stop { Ready, Refused, Ended, TimedOut, Gave };

  // The performance-counter reading when the window last waited for became ready.
  LONGLONG ReadyAt() const { return m_readyAt; }

  // Waits until ready() gives a window that is ready and stays so for kSettleMs (a window
  // that answers once and then starts on work it queued for itself is not ready), the
  // program refuses or ends, the time-out passes, or giveUp() says to stop.
  Stop Until(const std::function<HWND()>& ready, HWND& window, std::string& said,
             const std::function<bool()>& giveUp = nullptr) {
    HWND readyWindow = nullptr;
    for (;;) {
      Sample();
      if (m_run.HasExited()) return Stop::Ended;
      if (HWND box = FindMessageBox(m_run)) {
        wchar_t text[512] = L"";
        GetDlgItemTextW(box, kMessageBoxTextId, text, ARRAYSIZE(text));
        said = Utf8(text);
        return Stop::Refused;
      }
      window = ready();
      if (!IsReady(window)) {
        readyWindow = nullptr;
      } else if (readyWindow != window) {
        readyWindow = window;
        m_readyAt = e2e::ReadCounter();
      } else if (e2e::CounterToMs(m_readyAt, e2e::ReadCounter()) >= kSettleMs) {
        return Stop::Ready;
      }
      if (readyWindow == nullptr && giveUp && giveUp()) return Stop::Gave;
      if (GetTickCount64() >= m_deadline) return Stop::TimedOut;
      Sleep(2);
    }
  }

 private:
  e2e::ProgramRun& m_run;
  const ULONGLONG m_deadline;
  double m_peakMiB = 0;
  LONGLONG m_readyAt = 0;
};

// The texts of the ERROR lines of a log ("ERROR <date> <time>[<thread>] : <text>"), but
// those holding one of the expected texts.
std::vector<std::string> ErrorLines(const std::string& log,
                                    const std::vector<std::string>& expected = std::vector<std::string>()) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < log.size()) {
    size_t end = log.find('\n', from);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(from, end - from);
    from = end + 1;
    if (line.compare(0, 6, "ERROR ") != 0 ||
        std::any_of(expected.begin(), expected.end(),
                    [&](const std::string& text) { return line.find(text) != std::string::npos; })) {
      continue;
    }
    const size_t at = line.find(" : ");
    if (at != std::string::npos) line.erase(0, at + 3);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Whether line names the number as a number of its own, not as part of a longer one.
bool NamesNumber(const std::string& line, const std::string& number) {
  if (number.empty()) return false;
  for (size_t at = line.find(number); at != std::string::npos; at = line.find(number, at + 1)) {
    const size_t end = at + number.size();
    if ((at == 0 || !std::isdigit(static_cast<unsigned char>(line[at - 1]))) &&
        (end == line.size() || !std::isdigit(static_cast<unsigned char>(line[end])))) {
      return true;
    }
  }
  return false;
}

// Whether line names the file, in any case and with either separator between folders.
bool NamesFile(const std::string& line, const std::string& file) {
  auto plain = [](std::string text) {
    for (char& c : text) c = c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  return !file.empty() && plain(line).find(plain(file)) != std::string::npos;
}

// Whether a run ended without what it was to show: the program said why it cannot start,
// a list or dialog never came, or a clicked control did not change.
bool IsRefusal(const std::string& result) {
  return result == "refused" || result == "no list" || result == "no change";
}

class Runner {
 public:
  Runner(const CString& folder, const CString& title, const Options& options)
      : m_folder(folder), m_title(title), m_options(options) {}

  Outcome Run(const Case& c, const std::string& mainXml) {
    Outcome outcome;
    DeleteFileW(m_folder + L"Tessamond.log");
    e2e::ProgramRun run;
    if (!run.Start(m_folder + L"Tessamond.exe")) {
      outcome.result = "not started";
      return outcome;
    }
    if (g_job != nullptr) AssignProcessToJobObject(g_job, run.GetProcessHandle());
    Watch watch(run, DWORD(m_options.timeoutSeconds) * 1000);
    const bool anyTitle = !c.title.empty();
    HWND window = nullptr;
    std::string said;
    Watch::Stop stop = watch.Until([&] { return FindMainWindow(run, m_title, anyTitle); }, window, said);
    outcome.windowMs = e2e::CounterToMs(run.GetStartCounter(),
                                        stop == Watch::Stop::Ready ? watch.ReadyAt() : e2e::ReadCounter());
    if (stop == Watch::Stop::TimedOut) outcome.note = "the window " + StateOf(window);
    if (stop == Watch::Stop::Ready) {
      outcome.result = "shown";
      // Each timed press starts from the same desktop: what the case before left (the
      // activation of a window it ended) can take this program's first presses.
      if (c.click != Click::None) PressCaption(window);
      if (c.click != Click::None) stop = OpenList(run, watch, window, mainXml, c, outcome, said);
      if (c.warmUp) PressCaption(window);
    }
    Describe(stop, run, outcome, said);
    watch.Sample();
    outcome.peakMiB = watch.PeakMiB();
    // Ended at once: a close would run the program's own ending, which is not measured.
    run.Kill();
    std::string log;
    if (testsupport::ReadFileBytes(m_folder + L"Tessamond.log", log)) {
      outcome.errorLines = ErrorLines(log, c.expectedErrors);
      const std::string first = outcome.errorLines.empty() ? std::string() : outcome.errorLines.front();
      // A refusal's log line names the file and the limit; the message box starts with a
      // greeting, and a list that never came says nothing of why.
      if (outcome.note.empty() || (IsRefusal(outcome.result) && !first.empty())) outcome.note = first;
      outcome.tally = Sum(ReadLoads(log));
    }
    outcome.within = outcome.result != "over" && outcome.result != "not started" && outcome.result != "no opener" &&
                     outcome.windowMs <= kFewSecondsMs &&
                     outcome.openedMs <= kFewSecondsMs && outcome.peakMiB <= kMemoryLimitMiB;
    Judge(c, outcome);
    return outcome;
  }

  // What the package as built did, which every row's claim comes on top of.
  void SetBase(const Tally& base) { m_base = base; }

  // Whether the run did what the row says. A row past a limit is refused there, or cut as
  // the limit cuts, and ends in exactly one ERROR line besides those it expects, which names
  // the limit and the file. Any other row is neither refused nor left without its list, and
  // logs no ERROR line it does not expect. A row that shows did at least what it claims
  // beyond the package as built, and no more than its most.
  void Judge(const Case& c, Outcome& outcome) const {
    const bool refused = IsRefusal(outcome.result);
    const bool shown = outcome.result == "shown" || outcome.result == "opened" || outcome.result == "changed";
    const size_t lines = outcome.errorLines.size();
    std::string& why = outcome.shortOf;
    if (c.past) {
      if (c.refused && !refused) {
        why = outcome.result + ", not refused";
      } else if (!c.refused && !shown) {
        why = outcome.result + ", not shown cut";
      } else if (lines != 1) {
        why = std::to_string(lines) + " ERROR lines, not one";
      } else if (!NamesNumber(outcome.errorLines.front(), c.limitNumber)) {
        why = "its line names no limit " + (c.limitNumber.empty() ? "known" : c.limitNumber);
      } else if (!NamesFile(outcome.errorLines.front(), c.limitFile)) {
        why = "its line names no file " + c.limitFile;
      }
    } else if (refused) {
      why = outcome.result;
    } else if (lines != 0) {
      why = std::to_string(lines) + " ERROR line" + (lines == 1 ? "" : "s") + " not expected";
    }
    for (int m = 0; m < kMeasures && why.empty() && !refused; ++m) {
      const double did = outcome.tally[m] - (m_base[m] - c.replaced[m]);
      if (c.claim[m] > 0 && did < c.claim[m]) {
        why = std::string(kMeasureNames[m]) + " " + CountText(did) + " of " + CountText(c.claim[m]);
      } else if (did > c.most[m]) {
        why = std::string(kMeasureNames[m]) + " " + CountText(did) + ", past " + CountText(c.most[m]);
      }
    }
    if (!why.empty()) outcome.within = false;
  }

 private:
  const CString m_folder;
  const CString m_title;
  const Options& m_options;
  Tally m_base{};

  Watch::Stop OpenList(e2e::ProgramRun& run, Watch& watch, HWND window, const std::string& mainXml, const Case& c,
                       Outcome& outcome, std::string& said) {
    e2e::DialogLayout layout;
    layout.SetXml(mainXml);
    RECT client = {};
    GetClientRect(window, &client);
    const CRect target = layout.FindControl(CString(c.clickOn.c_str()), CRect(client));
    if (target.IsRectEmpty()) {
      outcome.result = "no opener";
      return Watch::Stop::Gave;
    }
    POINT point = c.clickAt.x < 0 ? POINT{(target.left + target.right) / 2, (target.top + target.bottom) / 2}
                                  : POINT{target.left + c.clickAt.x, target.top + c.clickAt.y};
    ClientToScreen(window, &point);
    const std::vector<HWND> popupsBefore = KitPopups(run);
    const std::vector<HWND> dialogsBefore = run.VisibleDialogs();
    HWND list = nullptr;
    HWND seen = nullptr;
    // The control's part of the screen before the click, once the pointer rests on it.
    RECT area = target;
    MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
    std::vector<COLORREF> before;
    auto changed = [&]() -> HWND {
      return ScreenArea(area) != before ? seen = window : nullptr;
    };
    auto newPopup = [&]() -> HWND {
      for (HWND popup : KitPopups(run)) {
        if (std::find(popupsBefore.begin(), popupsBefore.end(), popup) == popupsBefore.end()) return seen = popup;
      }
      return nullptr;
    };
    auto newDialog = [&]() -> HWND {
      for (HWND dialog : run.VisibleDialogs()) {
        if (std::find(dialogsBefore.begin(), dialogsBefore.end(), dialog) == dialogsBefore.end()) return seen = dialog;
      }
      return nullptr;
    };
    const std::function<HWND()> came =
        c.click == Click::InPlace ? std::function<HWND()>(changed)
        : c.click == Click::Dialog ? std::function<HWND()>(newDialog)
                                   : std::function<HWND()>(newPopup);
    // The pointer rests on the opener before the press, as a user's would; a first press
    // that opened nothing (the desktop's first input can be taken for the activation) is
    // made once more, and the list is timed from the press that opened it. A press the
    // program refused, saying why in its log, is the row's answer: a second one would only
    // be refused again.
    SetForegroundWindow(window);
    SetCursorPos(point.x, point.y);
    Sleep(100);
    if (c.click == Click::InPlace) {
      // What the resting pointer changes (a row under it lit) is not the click's.
      e2e::WaitFor([&] { return IsReady(window); }, 2000);
      before = ScreenArea(area);
    }
    const int errorsBefore = LogErrors();
    LONGLONG clicked = 0;
    Watch::Stop stop = Watch::Stop::Gave;
    for (int press = 0; press < 2 && stop == Watch::Stop::Gave && seen == nullptr; ++press) {
      if (press > 0) {
        if (LogErrors() > errorsBefore) break;
        outcome.note = "pressed twice";
      }
      clicked = e2e::ReadCounter();
      e2e::ClickLikeAUser(point);
      double logReadAt = 0;
      stop = watch.Until(came, list, said, [&] {
        const double since = e2e::CounterToMs(clicked, e2e::ReadCounter());
        if (since <= kNoListMs && (since < kSaidMs || since - logReadAt < kLogReadMs)) return false;
        logReadAt = since;
        return IsReady(window) && (since > kNoListMs || LogErrors() > errorsBefore);
      });
    }
    outcome.openedMs = e2e::CounterToMs(clicked, stop == Watch::Stop::Ready ? watch.ReadyAt() : e2e::ReadCounter());
    const bool inPlace = c.click == Click::InPlace;
    if (stop == Watch::Stop::Ready) outcome.result = inPlace ? "changed" : "opened";
    if (stop == Watch::Stop::Gave) outcome.result = inPlace ? "no change" : "no list";
    if (stop == Watch::Stop::Gave || stop == Watch::Stop::TimedOut) {
      const std::string pressed = outcome.note.empty() ? "" : outcome.note + "; ";
      outcome.note = pressed + (inPlace ? std::string("the control did not change") : "the list " + StateOf(seen));
    }
    return stop;
  }

  // The pixels of a part of the screen.
  static std::vector<COLORREF> ScreenArea(const RECT& area) {
    std::vector<COLORREF> pixels;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    if (BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY)) {
      BITMAPINFO info = {};
      info.bmiHeader.biSize = sizeof(info.bmiHeader);
      info.bmiHeader.biWidth = width;
      info.bmiHeader.biHeight = -height;
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      pixels.resize(size_t(width) * size_t(height));
      SelectObject(memory, previous);
      GetDIBits(memory, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
    } else {
      SelectObject(memory, previous);
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
  }

  // The ERROR lines in the running program's log so far.
  int LogErrors() const {
    std::string log;
    return testsupport::ReadFileBytes(m_folder + L"Tessamond.log", log) ? int(ErrorLines(log).size()) : 0;
  }

  // The first presses a desktop gets can go to its activation rather than the program: a
  // press on the caption, which opens and changes nothing, takes them before any case
  // that is timed from a press.
  static void PressCaption(HWND window) {
    POINT point = {300, 22};
    ClientToScreen(window, &point);
    SetForegroundWindow(window);
    SetCursorPos(point.x, point.y);
    for (int press = 0; press < 2; ++press) {
      e2e::ClickLikeAUser(point);
      Sleep(300);
    }
  }

  void Describe(Watch::Stop stop, e2e::ProgramRun& run, Outcome& outcome, const std::string& said) const {
    switch (stop) {
      case Watch::Stop::Ready:
      case Watch::Stop::Gave:
        break;
      case Watch::Stop::Refused:
        outcome.result = "refused";
        outcome.note = said;
        break;
      case Watch::Stop::Ended: {
        DWORD code = 0;
        run.WaitForExit(0, &code);
        char text[32];
        std::snprintf(text, sizeof(text), "ended 0x%lx", static_cast<unsigned long>(code));
        outcome.result = code == kStartFailedCode ? "refused" : text;
        break;
      }
      case Watch::Stop::TimedOut:
        outcome.result = "over";
        break;
    }
  }
};

// ---------------------------------------------------------------------------------------
// The package

bool InsertBefore(std::string& text, const std::string& mark, const std::string& what) {
  const size_t at = text.rfind(mark);
  if (at == std::string::npos) return false;
  text.insert(at, what);
  return true;
}

bool SetRootAttribute(std::string& xml, const std::string& root, const std::string& name, const std::string& value);

// The main dialog's XML as the case makes it.
bool RewriteMain(std::string& xml, const Case& c) {
  if (!c.body.empty() && !InsertBefore(xml, "</body>", c.body)) return false;
  if (!c.base.empty() && !InsertBefore(xml, "</base>", c.base)) return false;
  if (!c.title.empty()) {
    const std::string key = " title=\"";
    const size_t at = xml.find(key);
    const size_t end = at == std::string::npos ? at : xml.find('"', at + key.size());
    if (end == std::string::npos) return false;
    xml.replace(at + key.size(), end - at - key.size(), c.title);
  }
  for (const auto& [name, value] : c.dialogAttributes) {
    if (!SetRootAttribute(xml, "dlg", name, value)) return false;
  }
  return true;
}

// The value of an attribute of the document's root element, replaced or added.
bool SetRootAttribute(std::string& xml, const std::string& root, const std::string& name, const std::string& value) {
  const size_t open = xml.find("<" + root);
  const size_t close = open == std::string::npos ? open : xml.find('>', open);
  if (close == std::string::npos) return false;
  for (size_t at = xml.find(name + "=\"", open); at != std::string::npos && at < close;
       at = xml.find(name + "=\"", at + 1)) {
    if (!std::isspace(static_cast<unsigned char>(xml[at - 1]))) continue;
    const size_t from = at + name.size() + 2;
    xml.replace(from, xml.find('"', from) - from, value);
    return true;
  }
  xml.insert(open + 1 + root.size(), " " + name + "=\"" + value + "\"");
  return true;
}

bool WritePackage(const CString& folder, std::vector<e2e::PackageMember> members, const CString& mainFile,
                  const Case& c, std::string& mainXml) {
  e2e::PackageMember* main = e2e::FindPackageMember(members, mainFile);
  if (main == nullptr || !RewriteMain(main->bytes, c)) return false;
  main->bytes = WithLongText(std::move(main->bytes));
  mainXml = main->bytes;
  if (!c.resources.empty()) {
    e2e::PackageMember* index = e2e::FindPackageMember(members, kResourceIndex);
    if (index == nullptr || !InsertBefore(index->bytes, "</root>", WithLongText(c.resources))) return false;
  }
  for (const auto& [name, bytes] : c.members) {
    e2e::PackageMember* known = e2e::FindPackageMember(members, CString(name.c_str()));
    if (known == nullptr) {
      members.emplace_back();
      known = &members.back();
      known->name = name;
    }
    known->bytes = WithLongText(bytes);
  }
  for (const auto& [name, bytes] : c.files) {
    if (!testsupport::WriteFileBytes(folder + CString(name.c_str()), WithLongText(bytes))) return false;
  }
  return testsupport::WriteFileBytes(folder + L"Tessamond.ui", e2e::BuildPackage(members));
}

void RemoveCaseFiles(const CString& folder, const Case& c) {
  for (const auto& file : c.files) DeleteFileW(folder + CString(file.first.c_str()));
}

Options ReadOptions() {
  Options options;
  bench::ReadCountOptions({{L"--runs", &options.runs}, {L"--count", &options.count}, {L"--timeout", &options.timeoutSeconds}});
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 1; argv != nullptr && i + 1 < argc; ++i) {
    if (wcscmp(argv[i], L"--only") != 0) continue;
    const std::string list = Utf8(argv[i + 1]);
    for (size_t from = 0; from <= list.size();) {
      size_t comma = list.find(',', from);
      if (comma == std::string::npos) comma = list.size();
      if (comma > from) options.only.push_back(list.substr(from, comma - from));
      from = comma + 1;
    }
  }
  LocalFree(argv);
  return options;
}

// The tags of the kit's control registry, in its order, each with the class it builds:
// a kit of its own in this process builds one control of each tag.
bool ReadRegistry(std::vector<RegisteredTag>& registry) {
  wchar_t name[64] = L"";
  swprintf(name, ARRAYSIZE(name), L"TessamondLoadBenchKit-%lu", GetCurrentProcessId());
  CString folder;
  {
    bench::KitInFolder kit(name);
    folder = kit.Folder();
    DuiSystem* system = DuiSystem::Existing();
    if (system != nullptr) {
      for (const auto& record : system->GetControlFactories()) {
        if (record->tagGetter == nullptr || record->creator == nullptr) continue;
        const LPCWSTR tag = record->tagGetter();
        std::unique_ptr<CControlBase> control(record->creator(tag, nullptr, nullptr));
        if (control == nullptr) continue;
        registry.push_back(RegisteredTag{Utf8(tag), bench::PlainClassName(typeid(*control).name())});
      }
    }
  }
  RemoveFolder(folder);
  return !registry.empty();
}

// At most bytes of the UTF-8 text, never ending inside a character.
std::string Shortened(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes) + "...";
}

// What a run's loads did beyond the package as built, the measures that moved: "files 7,
// bytes 29.4M, elements 7, controls 7".
std::string DidText(const Tally& tally, const Tally& base) {
  // A program ended at the time-out, or that refused to start, may have ended no load.
  if (std::all_of(tally.begin(), tally.end(), [](double v) { return v == 0; })) return "no load ended";
  std::string text;
  for (int m = 0; m < kMeasures; ++m) {
    const double more = tally[m] - base[m];
    if (more == 0) continue;
    char value[48];
    if (m == kBytes && std::fabs(more) >= 1e5) {
      std::snprintf(value, sizeof(value), "%.1fM", more / 1e6);
    } else {
      std::snprintf(value, sizeof(value), "%s", CountText(more).c_str());
    }
    text += (text.empty() ? "" : ", ") + std::string(kMeasureNames[m]) + " " + value;
  }
  return text.empty() ? "-" : text;
}

void PrintRow(const Case& c, const std::vector<Outcome>& runs, const Outcome& base, const Tally& baseTally,
              int timeoutSeconds) {
  std::vector<double> windowMs, openedMs;
  double peak = 0;
  const Outcome* shown = &runs.front();
  for (const Outcome& o : runs) {
    windowMs.push_back(o.windowMs);
    if (o.openedMs >= 0) openedMs.push_back(o.openedMs);
    peak = std::max(peak, o.peakMiB);
    if (!o.within) shown = &o;  // the worst run speaks for the row
  }
  const double window = SpreadOf(windowMs).median;
  const double opened = openedMs.empty() ? -1 : SpreadOf(openedMs).median;
  char openedText[16] = "-";
  if (opened >= 0) std::snprintf(openedText, sizeof(openedText), "%.0f", opened);
  std::string result = shown->result;
  if (result == "over") result = "over " + std::to_string(timeoutSeconds) + " s";
  std::string note = shown->note;
  if (!shown->shortOf.empty()) note = "short: " + shown->shortOf + (note.empty() ? "" : "; " + note);
  printf("%-32s %-15s %-34s %-10s %-16s %8.0f %8s %7.2f %8.1f %6.2f  %-11s %-6s %6d  %s | %s\n", c.row.c_str(),
         c.tag.c_str(), c.kind.c_str(), c.size.c_str(), c.bound.c_str(), window, openedText,
         base.windowMs > 0 ? std::max(window, opened) / base.windowMs : 0.0, peak,
         base.peakMiB > 0 ? peak / base.peakMiB : 0.0, result.c_str(), shown->within ? "yes" : "NO", int(shown->errorLines.size()),
         DidText(shown->tally, baseTally).c_str(), Shortened(note, 150).c_str());
  fflush(stdout);
}

// What the package as built uses of the limits: the main dialog's load is the one that
// built the most controls, the resource index's the one that names it.
Used UsedBy(const std::vector<LoadLine>& loads, std::vector<e2e::PackageMember>& members,
            const CString& mainFile) {
  Used used;
  for (const LoadLine& load : loads) {
    if (load.tally[kControls] > used.main[kControls]) used.main = load.tally;
    std::string file = load.file;
    std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (file.find("resource.xml") != std::string::npos && used.index[kFiles] == 0) used.index = load.tally;
    if (file.rfind("the background of ", 0) == 0) used.backgroundPictures += load.tally[kPictures];
  }
  if (const e2e::PackageMember* main = e2e::FindPackageMember(members, mainFile)) {
    used.mainMember = double(main->bytes.size());
    const std::string& xml = main->bytes;
    const size_t open = xml.find("<dlg");
    const size_t close = open == std::string::npos ? open : xml.find('>', open);
    for (size_t eq = open; close != std::string::npos && (eq = xml.find("=\"", eq)) < close;) {
      size_t name = eq;
      while (name > open && !std::isspace(static_cast<unsigned char>(xml[name - 1]))) --name;
      const size_t from = eq + 2;
      const size_t to = xml.find('"', from);
      if (to == std::string::npos) break;
      const std::string attribute = xml.substr(name, eq - name);
      used.dialogAttributes.insert(attribute);
      if (attribute == "title") {
        used.titleBytes = double(to - from);
        // UTF-16 units: a character of four bytes takes two, every other one.
        for (size_t i = from; i < to; ++i) {
          const auto byte = static_cast<unsigned char>(xml[i]);
          if ((byte & 0xC0) != 0x80) used.titleCharacters += byte >= 0xF0 ? 2 : 1;
        }
      }
      eq = to + 1;
    }
  }
  if (const e2e::PackageMember* index = e2e::FindPackageMember(members, kResourceIndex)) {
    used.indexMember = double(index->bytes.size());
  }
  return used;
}

}  // namespace

int main() {
  Options options = ReadOptions();
  const CString builtPackage = ProgramFolder() + L"..\\Tessamond.ui";
  std::vector<e2e::PackageMember> sound;
  e2e::DialogLayout layout;
  e2e::UiPackageFile index;
  if (!e2e::ReadPackageMembers(builtPackage, sound) || !layout.LoadFromPackage(builtPackage, L"dlg_main") ||
      !index.Open(builtPackage)) {
    fputs("LoadBench: Tessamond.exe and Tessamond.ui must be built first\n", stderr);
    return 1;
  }
  e2e::PackageMember* resourceIndex = e2e::FindPackageMember(sound, kResourceIndex);
  if (resourceIndex == nullptr || !bench::WithDebugLogLevel(resourceIndex->bytes)) {
    fputs("LoadBench: the package's resource index names no log level\n", stderr);
    return 1;
  }
  const CString mainFile = index.LookupXmlEntry(L"dlg_main");
  const std::string picture = index.ReadMember(L"skins/logo_20.png");

  wchar_t temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  CString folder;
  folder.Format(L"%sTessamondLoadBench-%lu\\", temp, GetCurrentProcessId());
  g_runFolder = folder;
  g_job = CreateJobObjectW(nullptr, nullptr);
  if (g_job != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(g_job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
  }
  SetConsoleCtrlHandler(&OnConsoleEnd, TRUE);
  // A folder of this name is left by an earlier run that was ended from outside, under a
  // process id Wine gave again.
  RemoveFolder(folder);
  if (!CreateDirectoryW(folder, nullptr) ||
      !CopyFileW(ProgramFolder() + L"..\\Tessamond.exe", folder + L"Tessamond.exe", FALSE)) {
    fputs("LoadBench: the folder for the runs could not be made\n", stderr);
    return 1;
  }

  // What the loaders accept: the registry's tags with the classes they build, and the
  // attributes of the kit's tables that name something to read.
  std::vector<RegisteredTag> registry;
  if (!ReadRegistry(registry)) {
    fputs("LoadBench: the control registry could not be read\n", stderr);
    return 1;
  }
  std::set<std::string> pictureHints;
  for (const e2e::PackageMember& member : sound) {
    // The resource index's "file" names pictures too, but as no control's attribute.
    const bool isIndex = &member == resourceIndex;
    if (!isIndex && member.name.size() > 4 && member.name.compare(member.name.size() - 4, 4, ".xml") == 0) {
      bench::CollectPictureAttributes(member.bytes, pictureHints);
    }
  }
  bench::KitAttributeScan scan;
  if (!scan.Read(testsupport::SourceDir() + L"kit\\", pictureHints)) {
    fputs("LoadBench: the kit's attribute tables could not be read from its sources\n", stderr);
    return 1;
  }

  printf("load of one dialog per case, %d run(s) each, medians; time-out %d s; within = window (and list) <= %.0f s, "
         "peak <= %.0f MB, the loads did what the row says and no ERROR line came that it does not expect (a row "
         "past a limit: refused or cut there, one ERROR line naming the limit and the file)\n",
         options.runs, options.timeoutSeconds, kFewSecondsMs / 1000, kMemoryLimitMiB);
  printf("%-32s %-15s %-34s %-10s %-16s %8s %8s %7s %8s %6s  %-11s %-6s %6s  %s | %s\n", "row", "tag", "kind", "count",
         "limit", "window", "opened", "xbase", "peak MB", "xbase", "result", "within", "errors",
         "did beyond the package as built", "note");
  fflush(stdout);
  const ULONGLONG started = GetTickCount64();
  Runner runner(folder, layout.GetTitle(), options);

  // The package as built first: the ratios are to it, and what it uses of the limits sizes
  // every other case.
  Case built;
  built.tag = "-";
  built.kind = "the package as built";
  built.size = "-";
  built.row = "-";
  built.warmUp = true;
  std::string mainXml;
  if (!WritePackage(folder, sound, mainFile, built, mainXml)) {
    fputs("LoadBench: the package as built could not be written\n", stderr);
    return 1;
  }
  std::vector<Outcome> baseRuns;
  std::vector<LoadLine> baseLoads;
  for (int i = 0; i < options.runs; ++i) {
    baseRuns.push_back(runner.Run(built, mainXml));
    std::string log;
    if (testsupport::ReadFileBytes(folder + L"Tessamond.log", log)) baseLoads = ReadLoads(log);
  }
  Outcome base;
  {
    std::vector<double> windowMs, peakMiB;
    for (const Outcome& o : baseRuns) {
      windowMs.push_back(o.windowMs);
      peakMiB.push_back(o.peakMiB);
    }
    base.windowMs = SpreadOf(windowMs).median;
    base.peakMiB = SpreadOf(peakMiB).median;
  }
  const Tally baseTally = Sum(baseLoads);
  const Used used = UsedBy(baseLoads, sound, mainFile);
  if (used.main[kControls] == 0) {
    fputs("LoadBench: the package as built wrote no \"load done\" line; the kit must log its loads at DEBUG\n", stderr);
    return 1;
  }
  runner.SetBase(baseTally);
  PrintRow(built, baseRuns, base, baseTally, options.timeoutSeconds);

  std::vector<Case> cases;
  for (Case& c : CaseList(options.count, picture, registry, scan, used, Utf8(mainFile)).Build()) {
    if (options.only.empty() || std::any_of(options.only.begin(), options.only.end(), [&](const std::string& only) {
          return (c.byTag && c.tag == only) || c.row == only || c.row.compare(0, only.size() + 1, only + ":") == 0;
        })) {
      cases.push_back(std::move(c));
    }
  }

  int failed = 0;
  int within = 0;
  int fellShort = 0;
  for (const Case& c : cases) {
    if (!WritePackage(folder, sound, mainFile, c, mainXml)) {
      fprintf(stderr, "LoadBench: the package for %s %s could not be written\n", c.tag.c_str(), c.kind.c_str());
      ++failed;
      continue;
    }
    std::vector<Outcome> runs;
    for (int i = 0; i < options.runs; ++i) runs.push_back(runner.Run(c, mainXml));
    RemoveCaseFiles(folder, c);
    PrintRow(c, runs, base, baseTally, options.timeoutSeconds);
    if (std::all_of(runs.begin(), runs.end(), [](const Outcome& o) { return o.within; })) ++within;
    if (std::any_of(runs.begin(), runs.end(), [](const Outcome& o) { return !o.shortOf.empty(); })) ++fellShort;
  }
  printf("%zu cases in %.0f s; %d within, %zu not, %d of them doing less than they say\n", cases.size(),
         double(GetTickCount64() - started) / 1000, within, cases.size() - size_t(within) - size_t(failed), fellShort);

  if (g_job != nullptr) CloseHandle(g_job);
  g_job = nullptr;
  RemoveFolder(folder);
  if (failed != 0) return 2;
  return fellShort == 0 ? 0 : 3;
}
