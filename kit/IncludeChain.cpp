#include "kit/IncludeChain.h"

#include <algorithm>

namespace kit {

bool IncludeChain::Enter(const CString& key, const CString& name) {
  if (Contains(key) || BudgetSpent()) return false;
  if (m_entries.empty()) {
    m_enteredInLoad = 0;
    m_refusalNoted = false;
  }
  m_entries.push_back({key, name});
  ++m_enteredInLoad;
  return true;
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
