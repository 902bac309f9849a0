#include "kit/ControlBudget.h"

#include <cwchar>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kit/ControlBase.h"
#include "kit/DlgBase.h"
#include "kit/DuiSystem.h"
#include "kit/ImageSlot.h"
#include "kit/IncludeChain.h"
#include "kit/SafeLog.h"

namespace kit {

// The load in progress: how deep its scopes are, what it built and parsed, which of its
// limits it reached, the files it is reading and the pictures it decoded. UI thread only.
struct LoadState {
  int depth = 0;
  size_t built = 0;
  size_t controls = 0;
  bool spent = false;
  // What the load is past a limit (its outermost scope's ControlBudget::PastLimit).
  bool keepsWholeElements = false;
  size_t rows = 0;
  bool rowsRefused = false;
  bool nestingRefused = false;
  size_t pictures = 0;
  size_t documents = 0;
  size_t bytes = 0;
  bool bytesRefused = false;
  size_t elements = 0;
  bool elementsRefused = false;
  size_t attributes = 0;
  bool attributesRefused = false;
  size_t text = 0;
  bool textRefused = false;
  // The first markup limit the load passed, naming it and the file being read: the load's
  // one line, said by the loader that refuses the load, else when its outermost scope ends.
  CString refusal;
  bool refusalSaid = false;
  // The failures the load has reported, by what failed.
  std::set<std::wstring> failuresSaid;
  // The files of the open scopes that named one, innermost last.
  std::vector<CString> files;
  // The files included into one another, by kind (ControlBudget::Files).
  IncludeChain includes[2];
  // The share the load's pictures go through: its own, made by its outermost scope, or
  // that of a picture scope the load was opened in. Outside every load, a picture scope's.
  PictureShare* share = nullptr;
  std::unique_ptr<PictureShare> ownShare;
};

namespace {

LoadState g_load;
size_t g_markupLimit = ControlBudget::kMaxMarkupBytesPerLoad;
size_t g_elementLimit = ControlBudget::kMaxElementsPerLoad;
size_t g_attributeLimit = ControlBudget::kMaxAttributesPerLoad;
size_t g_textLimit = ControlBudget::kMaxTextPerLoad;

// The load's one line, naming the file being read. The resource index is read before the
// log opens (the log's name is in it): its line waits for the log.
void SayRefusal() {
  if (g_load.refusal.IsEmpty() || g_load.refusalSaid) return;
  g_load.refusalSaid = true;
  const CString line = L"Load xml " + g_load.refusal;
  DuiSystem* kit = DuiSystem::Existing();
  if (kit != nullptr && !kit->IsLoggingOn()) {
    kit->ReportLoadLine(LOGSEV_ERROR, line);
  } else {
    kitlog::LogSafely(LOGSEV_ERROR, L"%s", line.GetString());
  }
}

// What a load did, at DEBUG level, when its outermost scope ends: what a benchmark reads
// to tell a load that built what it was given from one that stopped short. Loads made
// before the log opens (the resource index, which names the log) leave their line with
// the kit, which writes it before the next load's line.
// The kit that takes a DEBUG line now or when its log opens; NULL when the log leaves
// DEBUG lines out. Formatting costs nothing worth naming, but a load with DEBUG lines off
// pays none of it.
DuiSystem* DebugLineTaker() {
  DuiSystem* kit = DuiSystem::Existing();
  if (kit == nullptr || (kit->IsLoggingOn() && kit->GetLogThreshold() > LOGSEV_DEBUG)) return nullptr;
  return kit;
}

void LogTallies(const CString& file) {
  DuiSystem* kit = DebugLineTaker();
  if (kit == nullptr) return;
  CString line;
  line.Format(L"load done: files %u, bytes %u, elements %u, attributes %u, characters %u, controls %u, rows %u, "
              L"pictures %u; %s",
              unsigned(g_load.documents), unsigned(g_load.bytes), unsigned(g_load.elements),
              unsigned(g_load.attributes), unsigned(g_load.text), unsigned(g_load.controls), unsigned(g_load.rows),
              unsigned(g_load.pictures), file.GetString());
  kit->ReportLoadLine(LOGSEV_DEBUG, line);
}

// A markup limit passed: the load is refused (or, for a file loaded on its own, cut at the
// element that passed it). Only the first limit passed is named.
void Refuse(bool& refused, LPCWSTR form, size_t limit) {
  refused = true;
  if (!g_load.refusal.IsEmpty()) return;
  g_load.refusal.Format(form, g_load.files.empty() ? L"" : g_load.files.back().GetString(), int(limit));
}

// A load refused whole that passed a limit: whatever it would build now is thrown away
// with it.
bool RefusedWhole() {
  return g_load.depth > 0 && !g_load.keepsWholeElements && (g_load.spent || !g_load.refusal.IsEmpty());
}

// The object at the top of object's tree: its dialog or popup, or the last control.
CDuiObject* TopOf(CDuiObject* object) {
  CDuiObject* top = object;
  for (auto* at = dynamic_cast<CControlBase*>(object); at != nullptr; at = dynamic_cast<CControlBase*>(top)) {
    top = at->GetParent();
  }
  return top;
}

// How deep object sits below the top of its tree (1 for a dialog's own control), counted
// up to limit only.
int DepthBelowTop(CDuiObject* object, int limit) {
  int depth = 0;
  for (auto* at = dynamic_cast<CControlBase*>(object); at != nullptr && depth < limit;
       at = dynamic_cast<CControlBase*>(at->GetParent())) {
    ++depth;
  }
  return depth;
}

// One more of a counted kind while the count is under its limit.
bool TakeOne(size_t& count, size_t limit, bool& refused, LPCWSTR form) {
  if (g_load.depth == 0) return true;
  if (count < limit) {
    ++count;
    return true;
  }
  Refuse(refused, form, limit);
  return false;
}

}  // namespace

ControlBudget::Scope::Scope(const CString& file, PastLimit past) {
  m_outermost = g_load.depth == 0;
  if (m_outermost) {
    m_picturesAround = g_load.share;
    g_load = LoadState();
    g_load.keepsWholeElements = past == PastLimit::kKeepsWholeElements;
    if (m_picturesAround == nullptr) g_load.ownShare = std::make_unique<PictureShare>();
    g_load.share = m_picturesAround != nullptr ? m_picturesAround : g_load.ownShare.get();
  }
  m_named = !file.IsEmpty();
  if (m_named) g_load.files.push_back(file);
  ++g_load.depth;
}

ControlBudget::Scope::~Scope() {
  if (m_outermost) SayRefusal();
  --g_load.depth;
  if (m_outermost) LogTallies(g_load.files.empty() ? CString() : g_load.files.front());
  if (m_named) g_load.files.pop_back();
  if (m_outermost) {
    g_load.share = m_picturesAround;
    g_load.ownShare.reset();
  }
}

ControlBudget::ParseLoad::ParseLoad(const CString& file) {
  if (!InLoad()) m_own.emplace(file, PastLimit::kKeepsWholeElements);
}

bool ControlBudget::InLoad() { return g_load.depth > 0; }

ControlBudget::Include::Include(Files kind, const CString& name, LPCWSTR reader) : m_kind(kind), m_name(name) {
  DuiSystem* kit = DuiSystem::Existing();
  m_key = kit != nullptr ? kit->GetXmlFileKey(name) : name;
  if (reader == nullptr) return;
  IncludeChain& chain = g_load.includes[int(kind)];
  if (chain.Contains(m_key)) {
    m_refused = true;
    kitlog::LogSafely(LOGSEV_ERROR, L"%s %s skipped, it includes itself", reader, name.GetString());
  } else if (chain.BudgetSpent()) {
    m_refused = true;
    if (chain.FirstRefusalInLoad()) {
      kitlog::LogSafely(LOGSEV_ERROR, L"%s %s skipped, one load includes at most %d files", reader, name.GetString(),
                        int(IncludeChain::kMaxFilesPerLoad));
    }
  }
}

ControlBudget::Include::~Include() {
  if (m_entered) g_load.includes[int(m_kind)].Leave();
}

void ControlBudget::Include::Enter() {
  if (m_refused || m_entered) return;
  m_entered = g_load.includes[int(m_kind)].Enter(m_key, m_name);
}

PictureShare* ControlBudget::Pictures() { return g_load.share; }

ControlBudget::PictureScope::PictureScope(const CString& what) : m_what(what) {
  if (g_load.share != nullptr) return;
  m_own = std::make_unique<PictureShare>();
  g_load.share = m_own.get();
}

ControlBudget::PictureScope::~PictureScope() {
  if (m_own == nullptr) return;
  g_load.share = nullptr;
  const size_t decoded = m_own->DecodedOutsideLoad();
  DuiSystem* kit = decoded != 0 ? DebugLineTaker() : nullptr;
  if (kit == nullptr) return;
  CString line;
  line.Format(L"pictures done: pictures %u; %s", unsigned(decoded), m_what.GetString());
  kit->ReportLoadLine(LOGSEV_DEBUG, line);
}

// A handler's loads are loads of their own: they count, include and decode apart from the
// one that called the handler, and from a picture scope open around it.
ControlBudget::Apart::Apart() {
  if (g_load.depth == 0 && g_load.share == nullptr) return;
  m_saved = std::make_unique<LoadState>(std::move(g_load));
  g_load = LoadState();
}

ControlBudget::Apart::~Apart() {
  if (m_saved) g_load = std::move(*m_saved);
}

size_t ControlBudget::WeightOf(LPCWSTR tag) {
  static const struct {
    LPCWSTR tag;
    size_t weight;
  } kWeights[] = {
      {L"listctrl", kListWeight},         {L"gridctrl", kListWeight},       {L"treectrl", kListWeight},
      {L"gridctrlvorsel", kListWeight},   {L"treectrlvorsel", kListWeight}, {L"richedit", kRichEditWeight},
      {L"activex", kComObjectWeight},     {L"webbrowser", kComObjectWeight}, {L"flash", kComObjectWeight},
      {L"mediaplayer", kComObjectWeight},
  };
  if (tag == nullptr) return 1;
  for (const auto& row : kWeights) {
    if (wcscmp(row.tag, tag) == 0) return row.weight;
  }
  return 1;
}

bool ControlBudget::Available(size_t weight) {
  if (g_load.depth == 0) return true;
  if (!RefusedWhole() && g_load.built <= kMaxControlsPerLoad &&
      weight <= kMaxControlsPerLoad - g_load.built) {
    return true;
  }
  g_load.spent = true;
  return false;
}

bool ControlBudget::NestsUnder(CDuiObject* parent) {
  if (DepthBelowTop(parent, kMaxControlNesting) < kMaxControlNesting) return true;
  // A load refused whole has said its one line.
  if (!RefusedWhole() && (g_load.depth == 0 || !std::exchange(g_load.nestingRefused, true))) {
    kitlog::LogSafely(LOGSEV_ERROR, L"Load xml %s: controls nested deeper than %d levels are not created",
                      FileBeingLoaded(TopOf(parent)).GetString(), kMaxControlNesting);
  }
  return false;
}

void ControlBudget::Count(size_t weight) {
  if (g_load.depth == 0) return;
  g_load.built += weight;
  ++g_load.controls;
}

bool ControlBudget::FirstInLoad(const CString& what) {
  if (g_load.depth == 0) return true;
  return g_load.failuresSaid.insert(std::wstring(what.GetString())).second;
}

bool ControlBudget::MetInLoad(const CString& what) {
  return g_load.depth > 0 && g_load.failuresSaid.count(std::wstring(what.GetString())) != 0;
}

void ControlBudget::CountPicture() {
  if (g_load.depth > 0) {
    ++g_load.pictures;
  } else if (g_load.share != nullptr) {
    g_load.share->CountOutsideLoad();
  }
}

bool ControlBudget::Spent() { return g_load.depth > 0 && g_load.spent; }

bool ControlBudget::Refused() { return Spent() || (g_load.depth > 0 && !g_load.refusal.IsEmpty()); }

CString ControlBudget::TakeMarkupRefusal() {
  if (g_load.depth == 0 || g_load.refusal.IsEmpty()) return CString();
  g_load.refusalSaid = true;
  return g_load.refusal;
}

void ControlBudget::ReportPartLoad(const CString& file) {
  if (!g_load.refusal.IsEmpty()) {
    SayRefusal();
    return;
  }
  kitlog::LogSafely(LOGSEV_ERROR, L"Load xml %s: only its first %d controls are built",
                    file.GetString(), int(kMaxControlsPerLoad));
}

bool ControlBudget::TakeRow(CDuiObject* control) {
  if (g_load.depth == 0) return true;
  if (RefusedWhole()) return false;
  if (g_load.rows < kMaxRowsPerLoad) {
    ++g_load.rows;
    return true;
  }
  if (!std::exchange(g_load.rowsRefused, true)) {
    kitlog::LogSafely(LOGSEV_ERROR, L"Load xml %s: only its first %d rows and tree nodes are read",
                      FileBeingLoaded(TopOf(control)).GetString(), int(kMaxRowsPerLoad));
  }
  return false;
}

bool ControlBudget::TakeDocument(size_t bytes) {
  if (g_load.depth == 0) return true;
  // A load past a limit is refused or cut there: no later document of it is parsed.
  if (!g_load.refusal.IsEmpty()) return false;
  if (bytes <= g_markupLimit - g_load.bytes) {
    g_load.bytes += bytes;
    ++g_load.documents;
    return true;
  }
  Refuse(g_load.bytesRefused, L"%s is not read, as it passes the limit of %d bytes of markup one load parses",
         g_markupLimit);
  return false;
}

bool ControlBudget::TakeElement() {
  return TakeOne(g_load.elements, g_elementLimit, g_load.elementsRefused,
                 L"%s passes the limit of %d elements one load reads");
}

bool ControlBudget::TakeAttribute() {
  return TakeOne(g_load.attributes, g_attributeLimit, g_load.attributesRefused,
                 L"%s passes the limit of %d attributes one load reads");
}

bool ControlBudget::TakeText(size_t length) {
  if (g_load.depth == 0) return true;
  if (length <= g_textLimit - g_load.text) {
    g_load.text += length;
    return true;
  }
  Refuse(g_load.textRefused, L"%s passes the limit of %d characters of text one load reads", g_textLimit);
  return false;
}

void ControlBudget::SetMarkupLimitForTest(size_t bytes) {
  g_markupLimit = bytes != 0 ? bytes : kMaxMarkupBytesPerLoad;
}

void ControlBudget::SetAttributeLimitForTest(size_t attributes) {
  g_attributeLimit = attributes != 0 ? attributes : kMaxAttributesPerLoad;
}

void ControlBudget::SetElementLimitForTest(size_t elements) {
  g_elementLimit = elements != 0 ? elements : kMaxElementsPerLoad;
}

void ControlBudget::SetTextLimitForTest(size_t characters) {
  g_textLimit = characters != 0 ? characters : kMaxTextPerLoad;
}

CString ControlBudget::FileBeingLoaded(CDuiObject* root) {
  if (g_load.depth > 0 && !g_load.files.empty()) return g_load.files.back();
  if (auto* dialog = dynamic_cast<CDlgBase*>(root)) return dialog->GetXmlName();
  return CString();
}

}  // namespace kit
