#include "kit/ControlBudget.h"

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

}  // namespace

ControlBudget::Scope::Scope() {
  m_outermost = g_depth == 0;
  if (m_outermost) {
    g_built = 0;
    g_spent = false;
    g_rows = 0;
    g_rowsRefused = false;
  }
  ++g_depth;
}

ControlBudget::Scope::~Scope() { --g_depth; }

bool ControlBudget::Available() {
  if (g_depth == 0 || g_built < kMaxControlsPerLoad) return true;
  g_spent = true;
  return false;
}

void ControlBudget::Count() {
  if (g_depth > 0) ++g_built;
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

CString ControlBudget::FileBeingLoaded(CDuiObject* root) {
  if (const IncludeChain::Entry* loading = DialogXmlChain().Innermost()) return loading->name;
  if (auto* dialog = dynamic_cast<CDlgBase*>(root)) return dialog->GetXmlName();
  return CString();
}

}  // namespace kit
