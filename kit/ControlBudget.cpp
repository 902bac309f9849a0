#include "kit/ControlBudget.h"

#include "kit/DuiSystem.h"
#include "kit/SafeLog.h"

namespace kit {

namespace {

// The load in progress: how deep its scopes are, what it built, and whether it was
// refused a control. UI thread only.
int g_depth = 0;
size_t g_built = 0;
bool g_spent = false;

}  // namespace

ControlBudget::Scope::Scope() {
  m_outermost = g_depth == 0;
  if (m_outermost) {
    g_built = 0;
    g_spent = false;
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

}  // namespace kit
