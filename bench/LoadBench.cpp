// What one load costs the settings window when its markup holds very many of one kind of
// element, or one very long text, next to the package the build packs, measured in the
// same run. For every tag of the control registry and every kind of element or list its
// loader reads from markup (controls, panes, rows, columns, cells, nodes, tab pages, items
// of select boxes, combo boxes, drop-down lists and menus, the controls of cells, pages
// and popups, and a list in a file of its own named by "xml=", "div=" or "tabxml="), one
// case adds --count of that element (100,000) to the main dialog, or to the file it names;
// for every text attribute, and for element text, one case adds a text of 4 MB (short
// lines, as a pasted log would have).
//
// Further rows are built from what the loaders accept, each with a name of its own:
//
//   named:<tag>:<attribute>   every attribute of the kit's attribute tables that names a
//                             picture, a file or a markup file (read from the kit's sources,
//                             see KitAttributeScan.h), on --count controls of every tag of
//                             the registry whose class reads it; "dlg", "menu" and "popup"
//                             for the dialog's, a menu's and a combo box list's own element
//   items:<tag>:<element>:<attribute>
//                             the pictures the item loaders read for themselves: rows,
//                             cells, nodes, tab pages, combo box entries, menu entries
//   include:<kind>            each way one markup file names another (a panel's xml=,
//                             tabxml=, a page's div=, a menu item's menu=, a combo box's
//                             xml=, a resource entry of type "res"), of one 4 MB member,
//                             1,000 times
//   attrs:repeated, attrs:distinct
//                             one element with --count attributes, all the same or all
//                             different
//   resources:<type>          --count entries of each type of the resource index
//   dialogs:<kind>            a dialog opened by a "dlg:" action, timed from the press
//   click:<tag>               the first click on a list-like control at its limit (--count
//                             elements, or as many as the kit's load budget takes): a row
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
//   errors    the ERROR lines the run left in its log; the note is the first of them, or
//             what the refusal said
//
// Cases run one after another, never side by side: the program holds one instance and the
// times would share the processors.
//
//   LoadBench [--runs N] [--count N] [--only <tag|row>[,...]] [--timeout seconds]
//
// --only keeps the cases of the tags and rows it lists: a tag the cases made for it from
// the list of tags, a row name its row, also by the leading parts of the name ("include",
// "named:slider").
//
// It is not a test: it asserts no times. Exit code 0 when every case could be prepared.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "bench/BenchCommon.h"
#include "bench/KitAttributeScan.h"
#include "bench/KitBench.h"
#include "kit/ControlBudget.h"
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
// A click that opens nothing: the window answers and no list came in this time.
constexpr double kNoListMs = 3000;
// How long a window must stay ready before it counts as shown.
constexpr double kSettleMs = 500;
constexpr size_t kTextBytes = 4000000;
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
  int count = 100000;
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
};

// What one run of a case came to.
struct Outcome {
  double windowMs = -1;
  double openedMs = -1;
  double peakMiB = 0;
  std::string result;
  bool within = false;
  int errors = 0;
  std::string note;
};

// ---------------------------------------------------------------------------------------
// Markup

std::string Repeat(const std::string& unit, int count) {
  std::string text;
  text.reserve(unit.size() * size_t(count));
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

std::string CountText(int count) {
  std::string digits = std::to_string(count);
  for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
  return digits;
}

std::string BytesText(size_t bytes) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.0f MB", double(bytes) / 1e6);
  return text;
}

constexpr const char* kLongTextMark = "@LONG-TEXT@";

// text with the mark replaced by the long text.
std::string WithLongText(std::string text, const std::string& longText) {
  const std::string mark = kLongTextMark;
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + longText.size())) {
    text.replace(at, mark.size(), longText);
  }
  return text;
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

// How many times a case names the one 4 MB member it includes.
constexpr int kIncludes = 1000;

class CaseList {
 public:
  CaseList(int count, const std::string& picture, const std::vector<RegisteredTag>& registry,
           const bench::KitAttributeScan& scan, int dialogElements)
      : m_count(count), m_picture(picture), m_registry(registry), m_scan(scan), m_dialogElements(dialogElements) {}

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
    for (size_t i = byTag; i < m_cases.size(); ++i) m_cases[i].byTag = false;
    return std::move(m_cases);
  }

 private:
  const int m_count;
  const std::string m_picture;
  const std::vector<RegisteredTag>& m_registry;
  const bench::KitAttributeScan& m_scan;
  // The elements of the main dialog's own markup, controls and others.
  const int m_dialogElements;
  // Stands for the long text until the case is written: the cases hold it once.
  const std::string m_text = kLongTextMark;
  std::vector<Case> m_cases;

  std::string N() const { return CountText(m_count); }
  std::string Numbered(const char* format) const { return bench::Elements(format, m_count); }
  std::string Texts() const { return Repeat("<text pos=\"0,0,90,20\" title=\"t\"/>\n", m_count); }

  Case& Add(const std::string& tag, const std::string& kind, const std::string& size) {
    Case c;
    c.tag = tag;
    c.kind = kind;
    c.size = size;
    c.row = "-";
    m_cases.push_back(std::move(c));
    return m_cases.back();
  }
  Case& AddIn(const std::string& tag, const std::string& kind, const std::string& size, const std::string& inner,
              const std::string& attributes = "") {
    Case& c = Add(tag, kind, size);
    c.body = "<" + tag + " name=\"bench\" " + kPlace + attributes + ">\n" + inner + "</" + tag + ">\n";
    return c;
  }
  void WithPicture(Case& c) const { c.members.emplace_back(kPictureName, m_picture); }

  void AddControlsOfEveryTag() {
    for (const char* tag : kTags) {
      Add(tag, "controls in the dialog", N()).body = Repeat("<" + std::string(tag) + " pos=\"0,0,90,20\"/>\n", m_count);
    }
    Add("dlg", "controls in <base>", N()).base = Texts();
  }

  void AddContainers() {
    AddIn("div", "controls", N(), Texts());
    Case& file = Add("div", "controls in its xml= file", N());
    file.body = std::string("<div name=\"bench\" ") + kPlace + " xml=\"bench_div.xml\"/>\n";
    file.members.emplace_back("xml/bench_div.xml", XmlFile("div", Texts()));
    AddIn("layout", "<layout-div> panes", N(), Repeat("<layout-div div-pos=\"10\"/>\n", m_count));
    AddIn("richedit", "controls", N(), Texts());
    Case& text = Add("richedit", "text of its file= file", BytesText(kTextBytes));
    text.body = std::string("<richedit name=\"bench\" ") + kPlace + " multiline=\"1\" file=\"bench_text.txt\"/>\n";
    text.files.emplace_back("bench_text.txt", m_text);
  }

  void AddLists() {
    for (const char* tag : {"listctrl"}) {
      AddIn(tag, "<row>s", N(), Numbered("<row title=\"r%d\"/>\n"));
      WithPicture(AddIn(tag, "<row>s with a picture", N(), Numbered("<row title=\"r%d\" image=\"p.png\"/>\n")));
      AddIn(tag, "controls", N(), Texts());
    }
    const int perRow = 100;
    const int rows = std::max(1, m_count / perRow);
    const std::string columns = Repeat("<column title=\"c\" width=\"40\"/>\n", perRow);
    const std::string cells = CountText(rows) + "x" + std::to_string(perRow);
    for (const char* tag : {"gridctrl", "gridctrlvorsel"}) {
      AddIn(tag, "<column>s", N(), Numbered("<column title=\"c%d\" width=\"20\"/>\n"));
      AddIn(tag, "<row>s", N(), "<column title=\"c\"/>\n" + Numbered("<row><item title=\"%d\"/></row>\n"));
      AddIn(tag, "<item> cells", cells, columns + Repeat("<row>" + Repeat("<item title=\"c\"/>", perRow) + "</row>\n", rows));
      AddIn(tag, "controls in a cell", N(), "<column title=\"c\"/>\n<row><item title=\"c\">" + Texts() + "</item></row>\n");
      AddIn(tag, "controls", N(), Texts());
    }
    for (const char* tag : {"treectrl", "treectrlvorsel"}) {
      AddIn(tag, "<column>s", N(), Numbered("<column title=\"c%d\" width=\"20\"/>\n"));
      AddIn(tag, "<node>s", N(), "<column title=\"c\"/>\n" + Numbered("<node><item title=\"%d\"/></node>\n"));
      AddIn(tag, "nested <node>s", N(), "<column title=\"c\"/>\n" + Repeat("<node>", m_count) + Repeat("</node>", m_count) + "\n");
      WithPicture(AddIn(tag, "<node>s with picture and check", N(),
                        "<column title=\"c\"/>\n" + Repeat("<node image=\"p.png\" check=\"0\"/>\n", m_count)));
      AddIn(tag, "<item> cells", cells,
            columns + Repeat("<node>" + Repeat("<item title=\"c\"/>", perRow) + "</node>\n", rows));
      AddIn(tag, "controls in a cell", N(), "<column title=\"c\"/>\n<node><item title=\"c\">" + Texts() + "</item></node>\n");
      AddIn(tag, "controls", N(), Texts());
    }
    for (const char* tag : {"tabctrl", "tabctrlvorsel"}) {
      AddIn(tag, "<tab> pages", N(), Numbered("<tab title=\"p%d\"/>\n"));
      Case& file = AddIn(tag, "<tab> pages in its tabxml= file", N(), "<tab tabxml=\"bench_tabs.xml\"/>\n");
      file.members.emplace_back("xml/bench_tabs.xml", XmlFile(tag, Numbered("<tab title=\"p%d\"/>\n")));
      AddIn(tag, "controls in a page", N(), "<tab title=\"p\">\n" + Texts() + "</tab>\n");
      Case& div = AddIn(tag, "controls in a page's div= file", N(), "<tab title=\"p\" div=\"bench_div.xml\"/>\n");
      div.members.emplace_back("xml/bench_div.xml", XmlFile("div", Texts()));
    }
    AddIn("selectbox", "<item>s (colours)", N(), Repeat("<item color=\"FF0000\"/>\n", m_count), " col=\"100\" row=\"100\"");
    WithPicture(AddIn("selectbox", "<item>s (pictures)", N(), Repeat("<item image=\"p.png\"/>\n", m_count),
                      " col=\"100\" row=\"100\""));
  }

  // A combo box's list and a menu are read when they open.
  Case& AddOpened(const std::string& tag, const std::string& kind, const std::string& size, const std::string& opener) {
    Case& c = Add(tag, kind, size);
    c.body = opener;
    c.click = Click::Popup;
    return c;
  }
  std::string Combo(const std::string& attributes, const std::string& items) const {
    return std::string("<combobox name=\"") + kOpenerName + "\" " + kOpenerPlace + " readonly=\"1\"" + attributes +
           ">\n" + items + "</combobox>\n";
  }
  std::string MenuOpener() const {
    return std::string("<textbtn name=\"") + kOpenerName + "\" " + kOpenerPlace +
           " title=\"menu\" action=\"menu:bench_menu.xml\"/>\n";
  }

  void AddPopups() {
    AddOpened("combobox", "<item>s, list opened", N(), Combo("", Numbered("<item name=\"i%d\"/>\n")));
    AddOpened("combobox", "<item>s in its xml= file, opened", N(), Combo(" xml=\"bench_list.xml\"", ""))
        .members.emplace_back("xml/bench_list.xml", XmlFile("popup", Numbered("<item name=\"i%d\"/>\n")));
    AddOpened("combobox", "controls in its xml= file, opened", N(), Combo(" xml=\"bench_list.xml\"", ""))
        .members.emplace_back("xml/bench_list.xml", XmlFile("popup", Texts()));
    AddOpened("menu", "<item>s, menu opened", N(), MenuOpener())
        .members.emplace_back("xml/bench_menu.xml", XmlFile("menu", Numbered("<item title=\"m%d\"/>\n")));
    AddOpened("menu", "<menuitem>s, menu opened", N(), MenuOpener())
        .members.emplace_back("xml/bench_menu.xml", XmlFile("menu", Numbered("<menuitem title=\"m%d\"/>\n")));
  }

  void AddTexts() {
    const std::string size = BytesText(kTextBytes);
    auto attribute = [&](const std::string& tag, const std::string& name, const std::string& extra = "") {
      Case& c = Add(tag, name + "= text", size);
      c.body = "<" + tag + " name=\"bench\" " + kPlace + extra + " " + name + "=\"" + m_text + "\"/>\n";
    };
    for (const char* tag : kTags) {
      if (std::find_if(std::begin(kUntitledTags), std::end(kUntitledTags),
                       [&](const char* t) { return strcmp(t, tag) == 0; }) != std::end(kUntitledTags)) {
        continue;
      }
      attribute(tag, "title", strcmp(tag, "richedit") == 0 || strcmp(tag, "edit") == 0 ? " multiline=\"1\"" : "");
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
    Add("dlg", "title= text", size).title = m_text;
    AddIn("text", "element text", size, m_text + "\n");

    // The texts of the elements lists are made of.
    AddIn("listctrl", "<row> title= text", size, "<row title=\"" + m_text + "\"/>\n");
    AddIn("listctrl", "<row> content= text", size, "<row title=\"r\" content=\"" + m_text + "\"/>\n");
    for (const char* tag : {"gridctrl", "gridctrlvorsel"}) {
      AddIn(tag, "<column> title= text", size, "<column title=\"" + m_text + "\"/>\n");
      AddIn(tag, "<item> title= text", size, "<column title=\"c\"/>\n<row><item title=\"" + m_text + "\"/></row>\n");
      AddIn(tag, "<item> content= text", size,
            "<column title=\"c\"/>\n<row><item title=\"c\" content=\"" + m_text + "\"/></row>\n");
    }
    for (const char* tag : {"treectrl", "treectrlvorsel"}) {
      AddIn(tag, "<column> title= text", size, "<column title=\"" + m_text + "\"/>\n");
      AddIn(tag, "<item> title= text", size, "<column title=\"c\"/>\n<node><item title=\"" + m_text + "\"/></node>\n");
    }
    for (const char* tag : {"tabctrl", "tabctrlvorsel"}) {
      AddIn(tag, "<tab> title= text", size, "<tab title=\"" + m_text + "\"/>\n");
    }
    AddOpened("combobox", "<item> name= text, opened", size, Combo("", "<item name=\"" + m_text + "\"/>\n"));
    AddOpened("combobox", "<item> desc= text, opened", size, Combo("", "<item name=\"i\" desc=\"" + m_text + "\"/>\n"));
    AddOpened("menu", "<item> title= text, opened", size, MenuOpener())
        .members.emplace_back("xml/bench_menu.xml", XmlFile("menu", "<item title=\"" + m_text + "\"/>\n"));
  }

  // -------------------------------------------------------------------------------------
  // Rows built from what the loaders accept. Each has a name of its own, "<family>:...",
  // which --only takes whole or by its leading parts.

  Case& AddRow(const std::string& row, const std::string& tag, const std::string& kind, const std::string& size) {
    Case& c = Add(tag, kind, size);
    c.row = row;
    return c;
  }

  // A value for an attribute that names something of that kind, with what it names added
  // to the case. A markup file has the root its reader expects: a combo box's list, a
  // menu item's menu, else a panel's content.
  std::string NamedValue(Case& c, bench::NamedKind kind, const std::string& tag) const {
    switch (kind) {
      case bench::NamedKind::Picture:
        WithPicture(c);
        return kPictureName;
      case bench::NamedKind::File:
        c.files.emplace_back("bench_named.txt", "a small file\n");
        return "bench_named.txt";
      case bench::NamedKind::Markup:
      default: {
        std::string root = "div";
        std::string content = "<text pos=\"0,0,90,20\" title=\"t\"/>\n";
        if (tag == "combobox") {
          root = "popup";
          content = "<item name=\"i\"/>\n";
        } else if (tag == "menuitem") {
          root = "menu";
          content = "<item title=\"m\"/>\n";
        }
        c.members.emplace_back("xml/bench_named.xml", XmlFile(root, content));
        return "bench_named.xml";
      }
    }
  }

  // Every attribute of the kit's attribute tables that names a picture, a file or a markup
  // file: on --count controls of every tag whose class reads it, on the dialog, on a menu
  // of --count items and on a combo box's list of --count items.
  void AddNamingAttributes() {
    for (const RegisteredTag& registered : m_registry) {
      const std::string& tag = registered.tag;
      for (const bench::NamingAttribute& a : m_scan.RowsOf(registered.className)) {
        Case& c = AddRow("named:" + tag + ":" + a.name, tag, a.name + "= " + bench::NamedKindText(a.kind), N());
        const std::string value = NamedValue(c, a.kind, tag);
        c.body = Repeat("<" + tag + " pos=\"0,0,90,20\" " + a.name + "=\"" + value + "\"/>\n", m_count);
      }
    }
    for (const bench::NamingAttribute& a : m_scan.RowsOf("CDlgBase")) {
      Case& c = AddRow("named:dlg:" + a.name, "dlg", a.name + "= " + bench::NamedKindText(a.kind), "1");
      c.dialogAttributes.emplace_back(a.name, NamedValue(c, a.kind, "dlg"));
    }
    for (const bench::NamingAttribute& a : m_scan.RowsOf("CDuiMenu")) {
      Case& c = AddRow("named:menu:" + a.name, "menu", a.name + "= " + bench::NamedKindText(a.kind) + ", opened", N());
      const std::string value = NamedValue(c, a.kind, "menu");
      c.body = MenuOpener();
      c.click = Click::Popup;
      c.members.emplace_back("xml/bench_menu.xml", XmlFile("menu", Numbered("<item title=\"m%d\"/>\n"),
                                                           " " + a.name + "=\"" + value + "\""));
    }
    for (const bench::NamingAttribute& a : m_scan.RowsOf("CPopupList")) {
      Case& c = AddRow("named:popup:" + a.name, "combobox",
                       "list's " + a.name + "= " + bench::NamedKindText(a.kind) + ", opened", N());
      const std::string value = NamedValue(c, a.kind, "popup");
      c.body = Combo(" xml=\"bench_list.xml\"", "");
      c.click = Click::Popup;
      c.members.emplace_back("xml/bench_list.xml", XmlFile("popup", Numbered("<item name=\"i%d\"/>\n"),
                                                           " " + a.name + "=\"" + value + "\""));
    }
  }

  // The pictures the item loaders read for themselves, outside the attribute tables: of
  // rows, cells, nodes, tab pages, combo box entries and menu entries.
  void AddNamingItems() {
    Case& list = AddIn("listctrl", "<row> right-img= picture", N(), Numbered("<row title=\"r%d\" right-img=\"p.png\"/>\n"));
    list.row = "items:listctrl:row:right-img";
    WithPicture(list);
    for (const char* tag : {"gridctrl", "gridctrlvorsel"}) {
      const std::string name = tag;
      for (const char* attribute : {"image", "right-img"}) {
        Case& c = AddIn(tag, std::string("<row> ") + attribute + "= picture", N(),
                        "<column title=\"c\"/>\n" +
                            Repeat(std::string("<row ") + attribute + "=\"p.png\"><item title=\"c\"/></row>\n", m_count));
        c.row = "items:" + name + ":row:" + attribute;
        WithPicture(c);
      }
      Case& cell = AddIn(tag, "<item> image= picture", N(),
                         "<column title=\"c\"/>\n" + Repeat("<row><item title=\"c\" image=\"p.png\"/></row>\n", m_count));
      cell.row = "items:" + name + ":item:image";
      WithPicture(cell);
    }
    for (const char* tag : {"treectrl", "treectrlvorsel"}) {
      const std::string name = tag;
      Case& right = AddIn(tag, "<node> right-img= picture", N(),
                          "<column title=\"c\"/>\n" + Repeat("<node right-img=\"p.png\"><item title=\"c\"/></node>\n", m_count));
      right.row = "items:" + name + ":node:right-img";
      WithPicture(right);
      Case& cell = AddIn(tag, "<item> image= picture", N(),
                         "<column title=\"c\"/>\n" + Repeat("<node><item title=\"c\" image=\"p.png\"/></node>\n", m_count));
      cell.row = "items:" + name + ":item:image";
      WithPicture(cell);
    }
    for (const char* tag : {"tabctrl", "tabctrlvorsel"}) {
      Case& c = AddIn(tag, "<tab> image= picture", N(), Numbered("<tab title=\"p%d\" image=\"p.png\"/>\n"));
      c.row = std::string("items:") + tag + ":tab:image";
      WithPicture(c);
    }
    Case& combo = AddOpened("combobox", "<item> image= picture, opened", N(),
                            Combo("", Numbered("<item name=\"i%d\" image=\"p.png\"/>\n")));
    combo.row = "items:combobox:item:image";
    WithPicture(combo);
    Case& menu = AddOpened("menu", "<item> image= picture, opened", N(), MenuOpener());
    menu.members.emplace_back("xml/bench_menu.xml", XmlFile("menu", Numbered("<item title=\"m%d\" image=\"p.png\"/>\n")));
    menu.row = "items:menu:item:image";
    WithPicture(menu);
  }

  // Every way one markup file names another, each naming one member of 4 MB (one element
  // holding the long text) kIncludes times, or --count times when that is fewer.
  void AddIncludes() {
    const int times = std::min(kIncludes, m_count);
    const std::string size = CountText(times) + " x " + BytesText(kTextBytes);
    const std::string big = "bench_big.xml";
    const std::string member = "xml/" + big;
    const std::string longDiv = XmlFile("div", "<text pos=\"0,0,90,20\" title=\"" + m_text + "\"/>\n");

    Case& div = AddRow("include:div-xml", "div", "xml= of one member", size);
    div.body = Repeat("<div pos=\"0,0,90,20\" xml=\"" + big + "\"/>\n", times);
    div.members.emplace_back(member, longDiv);

    Case& tabs = AddIn("tabctrl", "tabxml= of one member", size, Repeat("<tab tabxml=\"" + big + "\"/>\n", times));
    tabs.row = "include:tabxml";
    tabs.members.emplace_back(member, XmlFile("tabctrl", "<tab title=\"" + m_text + "\"/>\n"));

    Case& page = AddIn("tabctrl", "div= of one member", size, Repeat("<tab title=\"p\" div=\"" + big + "\"/>\n", times));
    page.row = "include:tab-div";
    page.members.emplace_back(member, longDiv);

    Case& menu = AddOpened("menu", "menu= of one member, opened", size, MenuOpener());
    menu.row = "include:menu";
    menu.members.emplace_back("xml/bench_menu.xml",
                              XmlFile("menu", Repeat("<menuitem title=\"m\" menu=\"" + big + "\"/>\n", times)));
    menu.members.emplace_back(member, XmlFile("menu", "<item title=\"" + m_text + "\"/>\n"));

    Case& combo = AddOpened("combobox", "xml= of one member, opened", size,
                            Combo(" xml=\"" + big + "\"", "") +
                                Repeat("<combobox pos=\"0,0,90,20\" readonly=\"1\" xml=\"" + big + "\"/>\n", times - 1));
    combo.row = "include:combo-xml";
    combo.members.emplace_back(member, XmlFile("popup", "<item name=\"" + m_text + "\"/>\n"));

    Case& res = AddRow("include:res", "res", "type=\"res\" of one member", size);
    res.resources = Repeat("<res type=\"res\" file=\"xml\\" + big + "\"/>\n", times);
    res.members.emplace_back(member, XmlFile("root", "<res type=\"str\" name=\"bench_long\" value=\"" + m_text + "\"/>\n"));
  }

  // One element of very many attributes: the same one again and again, or all different.
  void AddAttributeCounts() {
    Case& repeated = AddRow("attrs:repeated", "text", "one attribute repeated", N());
    repeated.body = std::string("<text name=\"bench\" ") + kPlace + Repeat(" tip=\"t\"", m_count) + "/>\n";
    Case& distinct = AddRow("attrs:distinct", "text", "distinct attributes", N());
    distinct.body = std::string("<text name=\"bench\" ") + kPlace + Numbered(" a%d=\"1\"") + "/>\n";
  }

  // --count entries of each type of the resource index. The index's reader keeps its
  // types to itself, so they are listed here.
  void AddResourceEntries() {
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
      Case& c = AddRow(std::string("resources:") + e.type, "res", std::string("type=\"") + e.type + "\" entries", N());
      c.resources = Numbered(e.entry);
      if (strcmp(e.type, "img") == 0) WithPicture(c);
      if (strcmp(e.type, "res") == 0) c.members.emplace_back("xml/bench_small.xml", XmlFile("root", ""));
    }
  }

  // A dialog a "dlg:" action opens, by file and by its resource name: --count controls,
  // or one text of 4 MB. The press on the opener is timed to the dialog.
  void AddDialogs() {
    auto dialog = [&](const std::string& row, const std::string& kind, const std::string& size,
                      const std::string& target, const std::string& content) -> Case& {
      Case& c = AddRow(row, "dlg", kind, size);
      c.body = std::string("<textbtn name=\"") + kOpenerName + "\" " + kOpenerPlace + " title=\"open\" action=\"dlg:" +
               target + "\"/>\n";
      c.click = Click::Dialog;
      c.members.emplace_back("xml/bench_dlg.xml",
                             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg name=\"bench_dlg\" title=\"bench\" "
                             "width=\"400\" height=\"300\">\n<base>\n</base>\n<body>\n" +
                                 content + "</body>\n</dlg>\n");
      return c;
    };
    dialog("dialogs:controls", "dlg: file, controls", N(), "bench_dlg.xml", Texts());
    dialog("dialogs:named", "dlg: resource name, controls", N(), "bench_dlg", Texts()).resources =
        "<res type=\"xml\" name=\"bench_dlg\" file=\"xml\\bench_dlg.xml\"/>\n";
    dialog("dialogs:text", "dlg: file, title= text", BytesText(kTextBytes), "bench_dlg.xml",
           "<text pos=\"10,40,390,290\" title=\"" + m_text + "\"/>\n");
  }

  // The first click a list-like control takes at its limit (--count, or fewer where the
  // kit's load budget allows fewer): a row selected, a node expanded, a tab switched
  // (timed until the control shows the change), a combo box's list or a menu opened.
  void AddFirstClicks() {
    using kit::ControlBudget;
    auto clicked = [&](const std::string& tag, const std::string& kind, int count, const std::string& attributes,
                       const std::string& content, POINT at) -> Case& {
      Case& c = AddIn(tag, kind, CountText(count), content, attributes);
      c.row = "click:" + tag;
      c.click = Click::InPlace;
      c.clickOn = "bench";
      c.clickAt = at;
      return c;
    };
    // Rows and nodes count against the rows of one load, tab pages against its controls,
    // with the dialog's own; a menu's entries against its rows.
    const int rows = std::min<int>(m_count, int(ControlBudget::kMaxRowsPerLoad));
    const int pages = std::max(2, std::min<int>(m_count, int(ControlBudget::kMaxControlsPerLoad) - m_dialogElements - 1));
    const int entries = std::min<int>(m_count, int(ControlBudget::kMaxControlsPerLoad));
    // A pressed row stays pressed and loses the band the resting pointer lit; the chosen
    // tab's title takes another colour and its page differs from the next one's; a node's
    // child shows once the node is expanded (by its toggle, six frames of the small
    // picture side by side, at the row's left end).
    const std::string look = " row-height=\"30\" down-row=\"1\" crrowhover=\"FFD0D0\" crpush=\"FF0000\"";
    clicked("listctrl", "<row>s, a row selected", rows, look, bench::Elements("<row title=\"r%d\"/>\n", rows), {100, 45});
    for (const char* tag : {"gridctrl", "gridctrlvorsel"}) {
      clicked(tag, "<row>s, a row selected", rows, look + " header-height=\"30\"",
              "<column title=\"c\" width=\"200\"/>\n" + bench::Elements("<row><item title=\"%d\"/></row>\n", rows),
              {100, 75});
    }
    for (const char* tag : {"treectrl", "treectrlvorsel"}) {
      WithPicture(clicked(tag, "<node>s, a node expanded", rows, " row-height=\"30\" img-toggle=\"p.png\"",
                          "<column title=\"c\" width=\"200\"/>\n" +
                              bench::Elements("<node collapse=\"1\"><item title=\"%d\"/><node/></node>\n",
                                              std::max(1, rows / 2)),
                          {1, 15}));
    }
    for (const char* tag : {"tabctrl", "tabctrlvorsel"}) {
      clicked(tag, "<tab> pages, a tab switched", pages,
              " item-width=\"80\" tab-height=\"30\" crtext=\"000000\" crpush=\"FF0000\"",
              "<tab title=\"first\"><text pos=\"10,10,200,30\" title=\"the first page\"/></tab>\n" +
                  Repeat("<tab title=\"p\"/>\n", pages - 1),
              {120, 15});
    }
    Case& combo = AddOpened("combobox", "<item>s, list opened", CountText(m_count),
                            Combo("", Numbered("<item name=\"i%d\"/>\n")));
    combo.row = "click:combobox";
    Case& menu = AddOpened("menu", "<item>s, menu opened", CountText(entries), MenuOpener());
    menu.members.emplace_back("xml/bench_menu.xml", XmlFile("menu", bench::Elements("<item title=\"m%d\"/>\n", entries)));
    menu.row = "click:menu";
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

// The ERROR lines of a log ("ERROR <date> <time>[<thread>] : <text>") and the first text.
int CountErrors(const std::string& log, std::string& first) {
  int count = 0;
  size_t from = 0;
  while (from < log.size()) {
    size_t end = log.find('\n', from);
    if (end == std::string::npos) end = log.size();
    if (log.compare(from, 6, "ERROR ") == 0) {
      if (count++ == 0) {
        std::string line = log.substr(from, end - from);
        const size_t at = line.find(" : ");
        first = at == std::string::npos ? line : line.substr(at + 3);
        while (!first.empty() && (first.back() == '\r' || first.back() == '\n')) first.pop_back();
      }
    }
    from = end + 1;
  }
  return count;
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
      std::string first;
      outcome.errors = CountErrors(log, first);
      // A refusal's log line names the file and the limit; the message box starts with a
      // greeting, and a list that never came says nothing of why.
      const bool refusal = outcome.result == "refused" || outcome.result == "no list" || outcome.result == "no change";
      if (outcome.note.empty() || (refusal && !first.empty())) outcome.note = first;
    }
    outcome.within = outcome.result != "over" && outcome.result != "not started" && outcome.result != "no opener" &&
                     outcome.windowMs <= kFewSecondsMs &&
                     outcome.openedMs <= kFewSecondsMs && outcome.peakMiB <= kMemoryLimitMiB;
    return outcome;
  }

 private:
  const CString m_folder;
  const CString m_title;
  const Options& m_options;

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
      stop = watch.Until(came, list, said, [&] {
        return e2e::CounterToMs(clicked, e2e::ReadCounter()) > kNoListMs && IsReady(window);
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
    std::string first;
    return testsupport::ReadFileBytes(m_folder + L"Tessamond.log", log) ? CountErrors(log, first) : 0;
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
                  const Case& c, const std::string& longText, std::string& mainXml) {
  e2e::PackageMember* main = e2e::FindPackageMember(members, mainFile);
  if (main == nullptr || !RewriteMain(main->bytes, c)) return false;
  main->bytes = WithLongText(std::move(main->bytes), longText);
  mainXml = main->bytes;
  if (!c.resources.empty()) {
    e2e::PackageMember* index = e2e::FindPackageMember(members, kResourceIndex);
    if (index == nullptr || !InsertBefore(index->bytes, "</root>", WithLongText(c.resources, longText))) return false;
  }
  for (const auto& [name, bytes] : c.members) {
    e2e::PackageMember* known = e2e::FindPackageMember(members, CString(name.c_str()));
    if (known == nullptr) {
      members.emplace_back();
      known = &members.back();
      known->name = name;
    }
    known->bytes = WithLongText(bytes, longText);
  }
  for (const auto& [name, bytes] : c.files) {
    if (!testsupport::WriteFileBytes(folder + CString(name.c_str()), WithLongText(bytes, longText))) return false;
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

void PrintRow(const Case& c, const std::vector<Outcome>& runs, const Outcome& base, int timeoutSeconds) {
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
  printf("%-32s %-15s %-34s %-10s %8.0f %8s %7.2f %8.1f %6.2f  %-11s %-6s %6d  %s\n", c.row.c_str(), c.tag.c_str(),
         c.kind.c_str(),
         c.size.c_str(), window, openedText, base.windowMs > 0 ? std::max(window, opened) / base.windowMs : 0.0, peak,
         base.peakMiB > 0 ? peak / base.peakMiB : 0.0, result.c_str(), shown->within ? "yes" : "NO", shown->errors,
         Shortened(shown->note, 150).c_str());
  fflush(stdout);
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
    const bool index = e2e::FindPackageMember(sound, kResourceIndex) == &member;
    if (!index && member.name.size() > 4 && member.name.compare(member.name.size() - 4, 4, ".xml") == 0) {
      bench::CollectPictureAttributes(member.bytes, pictureHints);
    }
  }
  bench::KitAttributeScan scan;
  if (!scan.Read(testsupport::SourceDir() + L"kit\\", pictureHints)) {
    fputs("LoadBench: the kit's attribute tables could not be read from its sources\n", stderr);
    return 1;
  }

  const std::string longText = LongText(kTextBytes);
  Case built;
  built.tag = "-";
  built.kind = "the package as built";
  built.size = "-";
  built.row = "-";
  built.warmUp = true;
  std::vector<Case> cases{built};
  int dialogElements = 0;
  if (const e2e::PackageMember* main = e2e::FindPackageMember(sound, mainFile)) {
    for (size_t at = main->bytes.find('<'); at != std::string::npos; at = main->bytes.find('<', at + 1)) {
      if (at + 1 < main->bytes.size() && std::isalpha(static_cast<unsigned char>(main->bytes[at + 1]))) ++dialogElements;
    }
  }
  for (Case& c : CaseList(options.count, picture, registry, scan, dialogElements).Build()) {
    if (options.only.empty() || std::any_of(options.only.begin(), options.only.end(), [&](const std::string& only) {
          return (c.byTag && c.tag == only) || c.row == only || c.row.compare(0, only.size() + 1, only + ":") == 0;
        })) {
      cases.push_back(std::move(c));
    }
  }

  printf("load of one dialog per case, %d run(s) each, medians; time-out %d s; within = window (and list) <= %.0f s "
         "and peak <= %.0f MB\n",
         options.runs, options.timeoutSeconds, kFewSecondsMs / 1000, kMemoryLimitMiB);
  printf("%-32s %-15s %-34s %-10s %8s %8s %7s %8s %6s  %-11s %-6s %6s  %s\n", "row", "tag", "kind", "count", "window",
         "opened",
         "xbase", "peak MB", "xbase", "result", "within", "errors", "note");
  fflush(stdout);
  const ULONGLONG started = GetTickCount64();
  Runner runner(folder, layout.GetTitle(), options);
  Outcome base;
  int failed = 0;
  for (const Case& c : cases) {
    std::string mainXml;
    if (!WritePackage(folder, sound, mainFile, c, longText, mainXml)) {
      fprintf(stderr, "LoadBench: the package for %s %s could not be written\n", c.tag.c_str(), c.kind.c_str());
      ++failed;
      continue;
    }
    std::vector<Outcome> runs;
    for (int i = 0; i < options.runs; ++i) runs.push_back(runner.Run(c, mainXml));
    if (&c == &cases.front()) {
      std::vector<double> windowMs, peakMiB;
      for (const Outcome& o : runs) {
        windowMs.push_back(o.windowMs);
        peakMiB.push_back(o.peakMiB);
      }
      base.windowMs = SpreadOf(windowMs).median;
      base.peakMiB = SpreadOf(peakMiB).median;
    }
    RemoveCaseFiles(folder, c);
    PrintRow(c, runs, base, options.timeoutSeconds);
  }
  printf("%zu cases in %.0f s\n", cases.size(), double(GetTickCount64() - started) / 1000);

  if (g_job != nullptr) CloseHandle(g_job);
  g_job = nullptr;
  RemoveFolder(folder);
  return failed == 0 ? 0 : 2;
}
