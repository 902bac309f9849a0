#include "kit/IncludeChain.h"

#include <algorithm>

#include "kit/ControlBudget.h"

namespace kit {

bool IncludeChain::Enter(const CString& key, const CString& name) {
  if (Contains(key) || BudgetSpent()) return false;
  m_entries.push_back({key, name});
  ++m_enteredInLoad;
  return true;
}

bool IncludeChain::BudgetSpent() {
  FollowLoad();
  return m_enteredInLoad >= kMaxFilesPerLoad;
}

// The share is one load's, not one outermost file's: a dialog of a thousand and one panels
// side by side, each naming a file, empties the chain between them, and only the first
// file its load asks for starts the count afresh. Outside every load each outermost file
// is a load of its own.
void IncludeChain::FollowLoad() {
  if (!m_entries.empty()) return;
  CString loadMark;
  loadMark.Format(L"files entered through chain %p", static_cast<const void*>(this));
  if (!ControlBudget::FirstInLoad(loadMark)) return;
  m_enteredInLoad = 0;
  m_refusalNoted = false;
}

bool IncludeChain::FirstRefusalInLoad() {
  if (m_refusalNoted) return false;
  m_refusalNoted = true;
  return true;
}

bool IncludeChain::Contains(const CString& key) const {
  return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return entry.key == key; });
}

}  // namespace kit
