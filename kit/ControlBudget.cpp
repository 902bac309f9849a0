#include "kit/ControlBudget.h"

#include <cwchar>
#include <set>
#include <unordered_set>
#include <vector>

#include "kit/ControlBase.h"
#include "kit/DlgBase.h"
#include "kit/DuiSystem.h"
#include "kit/IncludeChain.h"
#include "kit/SafeLog.h"

namespace kit {

namespace {

// The load in progress: how deep its scopes are, what it built, and whether it was
// refused a control. UI thread only.
int g_depth = 0;
size_t g_built = 0;
bool g_spent = false;
size_t g_rows = 0;
bool g_rowsRefused = false;
// The elements read, by the parser's node, so that a loader walking an element again (a
// container looking for controls among a grid's rows, then the grid reading them) does
// not pay twice; and the characters of text, with the values read, by where the parser
// keeps them, so that a value two loaders read (a tab's name, read by the tab control and
// by its page) costs its length once. The value the limit cut keeps its cut length.
std::unordered_set<const void*> g_elements;
bool g_elementsRefused = false;
size_t g_text = 0;
bool g_textCut = false;
std::unordered_set<const void*> g_texts;
const void* g_cutText = nullptr;
size_t g_cutTextKept = 0;
// The failures the load in progress has reported, by what failed.
std::set<std::wstring> g_failuresSaid;
// The files of the open scopes that named one, innermost last.
std::vector<CString> g_files;
size_t g_elementLimit = ControlBudget::kMaxElementsPerLoad;
size_t g_textLimit = ControlBudget::kMaxTextPerLoad;

// The one line of a load that reaches a limit, naming the file being read.
void SayOnce(bool& said, LPCWSTR what, size_t limit) {
  if (said) return;
  said = true;
  kitlog::LogSafely(LOGSEV_ERROR, L"Load xml %s: only its first %d %s are read",
                    g_files.empty() ? L"" : g_files.back().GetString(), int(limit), what);
}

}  // namespace

ControlBudget::Scope::Scope(const CString& file) {
  m_outermost = g_depth == 0;
  if (m_outermost) {
    g_built = 0;
    g_spent = false;
    g_rows = 0;
    g_rowsRefused = false;
    g_elements.clear();
    g_elementsRefused = false;
    g_text = 0;
    g_textCut = false;
    g_texts.clear();
    g_cutText = nullptr;
    g_cutTextKept = 0;
    g_failuresSaid.clear();
  }
  m_named = !file.IsEmpty();
  if (m_named) g_files.push_back(file);
  ++g_depth;
}

ControlBudget::Scope::~Scope() {
  --g_depth;
  if (m_named) g_files.pop_back();
  if (g_depth == 0) {
    std::unordered_set<const void*>().swap(g_elements);
    std::unordered_set<const void*>().swap(g_texts);
  }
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
  if (g_depth == 0 || (g_built <= kMaxControlsPerLoad && weight <= kMaxControlsPerLoad - g_built)) return true;
  g_spent = true;
  return false;
}

void ControlBudget::Count(size_t weight) {
  if (g_depth > 0) g_built += weight;
}

bool ControlBudget::FirstInLoad(const CString& what) {
  if (g_depth == 0) return true;
  return g_failuresSaid.insert(std::wstring(what.GetString())).second;
}

bool ControlBudget::Spent() { return g_depth > 0 && g_spent; }

void ControlBudget::ReportPartLoad(const CString& file) {
  kitlog::LogSafely(LOGSEV_ERROR, L"Load xml %s: only its first %d controls are built",
                    file.GetString(), int(kMaxControlsPerLoad));
}

bool ControlBudget::TakeRow(CDuiObject* control) {
  if (g_depth == 0) return true;
  if (g_rows < kMaxRowsPerLoad) {
    ++g_rows;
    return true;
  }
  if (!g_rowsRefused) {
    g_rowsRefused = true;
    CDuiObject* root = control;
    for (auto* at = dynamic_cast<CControlBase*>(control); at != nullptr;
         at = dynamic_cast<CControlBase*>(root)) {
      root = at->GetParent();
    }
    kitlog::LogSafely(LOGSEV_ERROR, L"Load xml %s: only its first %d rows and tree nodes are read",
                      FileBeingLoaded(root).GetString(), int(kMaxRowsPerLoad));
  }
  return false;
}

bool ControlBudget::TakeElement(const void* element) {
  if (g_depth == 0) return true;
  if (g_elements.size() < g_elementLimit) {
    g_elements.insert(element);
    return true;
  }
  if (g_elements.count(element) != 0) return true;
  SayOnce(g_elementsRefused, L"elements", g_elementLimit);
  return false;
}

size_t ControlBudget::TakeText(const void* value, size_t length) {
  if (g_depth == 0) return length;
  if (value == g_cutText) return g_cutTextKept;
  if (g_texts.count(value) != 0) return length;
  const size_t left = g_textLimit - g_text;
  if (length <= left) {
    g_text += length;
    g_texts.insert(value);
    return length;
  }
  if (left > 0) {
    g_cutText = value;
    g_cutTextKept = left;
  }
  g_text = g_textLimit;
  SayOnce(g_textCut, L"characters of text", g_textLimit);
  return left;
}

void ControlBudget::SetElementLimitForTest(size_t elements) {
  g_elementLimit = elements != 0 ? elements : kMaxElementsPerLoad;
}

void ControlBudget::SetTextLimitForTest(size_t characters) {
  g_textLimit = characters != 0 ? characters : kMaxTextPerLoad;
}

CString ControlBudget::FileBeingLoaded(CDuiObject* root) {
  if (const IncludeChain::Entry* loading = DialogXmlChain().Innermost()) return loading->name;
  if (auto* dialog = dynamic_cast<CDlgBase*>(root)) return dialog->GetXmlName();
  return CString();
}

}  // namespace kit
