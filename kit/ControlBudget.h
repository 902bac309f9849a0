// One load: a dialog with everything its files include, a popup's or a menu's content
// with the menus it includes, the resource index with its includes, or a file loaded into
// a panel or tab control on its own. The load in progress owns what every part of it
// shares: its counters against each limit below, the stack of files it is reading with
// the chains of included files that end cycles, the share through which it decodes each
// picture once, and its one refusal line. Every document is parsed through it
// (XmlDocumentHolder pays each parse into it, and a parse with no load open is a load of
// its own: ParseLoad), so a loader sees only what is within the limits and keeps no count
// of its own.
//
// How many controls one load may build: every control costs its building and, while
// shown, its drawing and input routing (about a millisecond each for a text), so a file
// of a hundred thousand short elements, a couple of megabytes, kept the program from
// answering for minutes. The program's own largest dialog has 54 elements;
// kMaxControlsPerLoad is a hundred times that, and a dialog at the limit still opens in a
// few seconds. Past it no further control is built, and the loader that opened the
// outermost scope refuses what it was loading with one ERROR. UI thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "platform/CString.h"

class CDuiObject;

namespace kit {

struct LoadState;
class PictureShare;

class ControlBudget {
 public:
  static constexpr size_t kMaxControlsPerLoad = 5000;
  // Some controls cost many plain ones to build, place and take down; each draws its
  // weight from kMaxControlsPerLoad before it is built, so that a file of them is refused
  // about as soon as a file of plain ones. Measured with the settings window and 5,000 of
  // one tag (bench/LoadBench), per control, against about 0.11 ms for a text: a list,
  // grid or tree (a panel with its records, scroll bars and drawing surface) 0.4-0.6 ms;
  // a rich edit (a text-services host) 2.5 ms; a control hosting a COM object 5 ms for a
  // media player and more than 6 ms for a web browser, which make windows of their own,
  // and 2-4 ms when its class is missing and each wrote its own log line (now one a
  // load). At these weights a dialog of 1,000 lists, 200 rich edits or 100 COM controls
  // shows in about a second and one more of them is refused in under one. Every other
  // tag weighs one; the program's own dialogs hold none of these.
  static constexpr size_t kListWeight = 5;
  static constexpr size_t kRichEditWeight = 25;
  static constexpr size_t kComObjectWeight = 50;
  // What one control of tag draws from the budget: one of the weights above, else 1.
  static size_t WeightOf(LPCWSTR tag);
  // Rows of lists and grids and nodes of trees that one load reads from markup, all its
  // controls together. A row is a record, not a control: it is laid out with the others
  // in one pass and only the rows in view are drawn, so a load of a hundred thousand
  // takes about a second (bench/RowBench). The program's own dialogs hold none; a list
  // that long is past anything a reader scrolls through. The rows and nodes before the
  // limit are kept, and the load says once, naming the file, that the rest are not read.
  static constexpr size_t kMaxRowsPerLoad = 100000;
  // How deep controls nest below their dialog: loading, drawing and routing input recurse
  // once a level, and a file nested deeper than any real dialog (a few dozen levels) would
  // end the thread's stack. A control below the limit is not created, nor what it would
  // hold, and the load says once, naming the file:
  // "Load xml <file>: controls nested deeper than 2000 levels are not created".
  static constexpr int kMaxControlNesting = 2000;
  // What one load parses, paid where every document enters (XmlDocumentHolder), once for
  // each parse: a file included twice pays twice, whether or not anything in it is ever
  // used (a file of comments, or of elements no loader walks), so loaders see only what is
  // within these limits and keep no count of their own. A load that passes any of them is
  // refused as one past kMaxControlsPerLoad is (Spent): a dialog or menu whole, a popup's
  // content shown empty, and a panel or tab file loaded on its own keeps only the whole
  // elements before the one that passed the limit. No element is ever built with part of
  // what its markup says. One ERROR line names the limit and the file being read (the
  // loader that refuses the load says it, through TakeMarkupRefusal).
  //
  // Bytes of markup: a parse costs about its length. The limit is eight members of the
  // largest size a package holds (4 MiB). A document that does not fit in what is left is
  // not parsed: "Load xml <file> is not read, as it passes the limit of 33554432 bytes of
  // markup one load parses". A file or package member pays its bytes before they are
  // decoded; a text handed over already decoded pays one byte for each of its characters.
  static constexpr size_t kMaxMarkupBytesPerLoad = 32 * 1024 * 1024;
  // Elements of every kind: controls, rows, nodes, columns, cells, items of combo boxes,
  // drop-down lists and menus, tab pages, and whatever element a loader reads next or
  // none does. Each costs a record of a few hundred bytes laid out in one pass, about ten
  // microseconds: the limit is the row limit's rows with two cells each and the controls
  // around them, about three seconds and under 250 MB for the dearest kinds (combo box
  // items, grid cells; bench/RowBench). Elements are paid in document order:
  // "Load xml <file> passes the limit of 320000 elements one load reads".
  static constexpr size_t kMaxElementsPerLoad = 320000;
  // Attributes, after an element's repeated names are dropped (XmlDocumentHolder keeps
  // the last value of each name): each is looked up and applied by its control. The limit
  // is about three for each element the load may read:
  // "Load xml <file> passes the limit of 1000000 attributes one load reads".
  static constexpr size_t kMaxAttributesPerLoad = 1000000;
  // Characters of text: every attribute value and element text, titles and contents among
  // them, each paid whole. Each is held, measured and drawn; a dialog whose one text holds
  // the whole share shows in under two seconds, and twenty such texts over includes took up
  // to a minute and a half. Four million is forty characters for each row a load may read;
  // the program's own dialogs hold a few thousand:
  // "Load xml <file> passes the limit of 4000000 characters of text one load reads".
  static constexpr size_t kMaxTextPerLoad = 4000000;

  // What a load is once it passed a markup limit or its controls. The loaders of dialogs,
  // menus, popups and the resource index refuse it whole (kRefusedWhole), and from then on
  // it builds nothing: no control, row or node of what is left of it, in the file cut at
  // the limit or after it, is built only to be thrown away with the load. A file loaded
  // into a panel or tab control on its own, and a document parsed with no load open, keep
  // the whole elements before the one that passed the limit (kKeepsWholeElements).
  enum class PastLimit { kRefusedWhole, kKeepsWholeElements };

  // A load in progress for the scope's life. Scopes nest: an inner one (a file included
  // while a dialog is built) counts against the outermost, and only the outermost's past
  // says what the load is past a limit.
  class Scope {
   public:
    // file names what the scope reads, for the load's log lines; a scope without one reads
    // as part of the file of the scope around it.
    explicit Scope(const CString& file = CString(), PastLimit past = PastLimit::kRefusedWhole);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    bool IsOutermost() const { return m_outermost; }

   private:
    bool m_outermost = false;
    bool m_named = false;
    // The share of a picture scope the outermost scope was opened in, which the load uses
    // and leaves in place when it ends.
    PictureShare* m_picturesAround = nullptr;
  };

  // Markup is parsed only inside a load: this is where that rule is kept, so that a loader
  // that forgets its Scope still cannot read unlimited markup. Every parse entry
  // (XmlDocumentHolder's loads, DuiSystem::LoadXmlFile) holds one of these for the parse.
  // Inside a load it does nothing, so the load's counts, file names and lines stay the
  // loader's. With no load in progress (a loader without a Scope, a program reading one
  // document) it opens a load of its own for that one document, named by file: the
  // document pays the same limits as any load's, is left empty or cut at them, and the
  // load's one line naming the limit and the file is said when the parse ends. Opening a
  // load where none is open, rather than making every caller pass one in, keeps the
  // callers as they are and makes a forgotten Scope harmless. UI thread only.
  class ParseLoad {
   public:
    explicit ParseLoad(const CString& file);
    ParseLoad(const ParseLoad&) = delete;
    ParseLoad& operator=(const ParseLoad&) = delete;

   private:
    std::optional<Scope> m_own;
  };
  // True while a load is in progress (some Scope is open).
  static bool InLoad();

  // The two chains of files a load reads into one another. Dialog XML loaded into panels
  // ("xml", a page's "div") and tab controls ("tabxml") is one chain, so a cycle through
  // either kind ends; menu files, whose rows may include further menu files, the other.
  enum class Files { kDialogXml, kMenu };

  // A file the load in progress reads into what it is building, held in the chain of its
  // kind from Enter to the object's end. Opened before the file's own scope, so a file
  // that is refused is not read at all. UI thread only.
  class Include {
   public:
    // Whether the load may read name: not when the chain holds it already, directly or
    // through others and however its name is spelt, as it would never finish; nor once
    // the load has entered IncludeChain::kMaxFilesPerLoad files. A refusal is
    // logged with reader at the line's start, the second kind once for each load. A NULL
    // reader asks nothing: the file heads its chain (a menu's own file).
    Include(Files kind, const CString& name, LPCWSTR reader);
    ~Include();
    Include(const Include&) = delete;
    Include& operator=(const Include&) = delete;

    bool Refused() const { return m_refused; }
    // Holds the file in its chain, once the file was read and its root found: a file that
    // cannot be read counts against no share.
    void Enter();

   private:
    Files m_kind;
    CString m_key;
    CString m_name;
    bool m_refused = false;
    bool m_entered = false;
  };

  // The share through which the load in progress names its pictures: each found and
  // decoded once, a missing one said once. NULL outside every load and picture scope.
  static PictureShare* Pictures();

  // Pictures named outside every load (a combo box's list and its entries, tabs a program
  // loads into a tab control, a dialog's background) go through one share for the scope's
  // life; a load opened inside the scope uses that share too. Inside a load the scope does
  // nothing. what names the pictures' owner: the scope's DEBUG line at its end, "pictures
  // done: pictures N; <what>", counts what it decoded outside every load, as a load's line
  // counts what the load decoded.
  class PictureScope {
   public:
    explicit PictureScope(const CString& what = CString());
    ~PictureScope();
    PictureScope(const PictureScope&) = delete;
    PictureScope& operator=(const PictureScope&) = delete;

   private:
    std::unique_ptr<PictureShare> m_own;
    CString m_what;
  };

  // Whether the load in progress may build another control of the given weight; false
  // once that would pass its share, and the load counts as refused; false too once a load
  // refused whole passed a limit. Outside every load: always true.
  static bool Available(size_t weight = 1);
  // Whether a control may be made a child of parent: false when parent is already
  // kMaxControlNesting levels below its dialog, and the first refusal of a load is logged
  // (outside every load, each).
  static bool NestsUnder(CDuiObject* parent);
  // Counts one control of the given weight built by the load in progress.
  static void Count(size_t weight = 1);
  // True the first time the load in progress meets the failure named by what, so that
  // a file of a thousand controls that fail alike says so once; outside every load
  // always true.
  static bool FirstInLoad(const CString& what);
  // True when the load in progress met the failure named by what before (FirstInLoad was
  // asked of it): what need not be tried again in this load. Outside every load false.
  static bool MetInLoad(const CString& what);
  // Counts one picture the load in progress decoded (through its share, once for each name;
  // outside it, at every call), for the line the load writes when it ends; outside every
  // load, one the picture scope in progress decoded, for its line.
  static void CountPicture();
  // True when the load in progress was refused a control.
  static bool Spent();
  // True when it was refused a control or passed a markup limit: what the loader that
  // opened the outermost scope refuses (or, for a file loaded on its own, reports).
  static bool Refused();
  // Why the load in progress passed a markup limit, naming the limit and the file ("x.xml
  // passes the limit of ..."), for the one line of the loader that refuses it; empty when
  // it passed none. Taken, the line is not said again when the load ends.
  static CString TakeMarkupRefusal();
  // The ERROR for a file loaded into a panel or tab control on its own, which keeps the
  // whole elements built before the budget was spent.
  static void ReportPartLoad(const CString& file);
  // Whether the load in progress may read one more row or node into control, counting it;
  // false past kMaxRowsPerLoad, and the first refusal of a load is logged; false, and
  // nothing said, once a load refused whole passed a limit. Outside every load: always
  // true.
  static bool TakeRow(CDuiObject* control);
  // The parse point's payments (XmlDocumentHolder). Outside every load each answers yes.
  // Whether a document of bytes may be parsed, taking them: false when they pass what is
  // left or when the load already passed a limit.
  static bool TakeDocument(size_t bytes);
  // Whether one more element, or attribute, or a value of length characters fits, taking
  // it; false past the limit, and the load is refused.
  static bool TakeElement();
  static bool TakeAttribute();
  static bool TakeText(size_t length);
  // For tests, so that small files reach the limits; 0 restores the constant.
  static void SetMarkupLimitForTest(size_t bytes);
  static void SetElementLimitForTest(size_t elements);
  static void SetAttributeLimitForTest(size_t attributes);
  static void SetTextLimitForTest(size_t characters);

  // Sets the load in progress aside for the object's life: what runs meanwhile (a handler
  // the load calls) starts loads of its own and pays nothing into this one.
  class Apart {
   public:
    Apart();
    ~Apart();
    Apart(const Apart&) = delete;
    Apart& operator=(const Apart&) = delete;

   private:
    std::unique_ptr<LoadState> m_saved;
  };

  // The file being read for the control tree whose top is root: the innermost file the
  // load in progress is reading (a dialog's, panel's, tab control's, popup's or menu's),
  // the one its refusal would name; outside every load the dialog's own file.
  static CString FileBeingLoaded(CDuiObject* root);
};

// The share of the load in progress that a control's slot points to while one load of its
// rows runs (a share of their own when the control loads outside every other load); the
// slot gets back what it held before when the load ends.
class PictureShareLoan {
 public:
  explicit PictureShareLoan(PictureShare*& slot) : m_slot(slot), m_before(slot) {
    m_slot = ControlBudget::Pictures();
  }
  ~PictureShareLoan() { m_slot = m_before; }
  PictureShareLoan(const PictureShareLoan&) = delete;
  PictureShareLoan& operator=(const PictureShareLoan&) = delete;

 private:
  ControlBudget::PictureScope m_load;
  PictureShare*& m_slot;
  PictureShare* m_before;
};

}  // namespace kit
