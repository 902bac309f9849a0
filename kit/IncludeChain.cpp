#include "kit/IncludeChain.h"

#include <algorithm>

namespace kit {

IncludeChain::Scope::Scope(IncludeChain& chain, const CString& key, const CString& name) : m_chain(chain) {
  if (chain.Contains(key) || chain.BudgetSpent()) return;
  if (chain.m_entries.empty()) {
    chain.m_enteredInLoad = 0;
    chain.m_refusalNoted = false;
  }
  chain.m_entries.push_back({key, name});
  ++chain.m_enteredInLoad;
  m_entered = true;
}

IncludeChain::Scope::~Scope() {
  if (m_entered) m_chain.m_entries.pop_back();
}

bool IncludeChain::FirstRefusalInLoad() {
  if (m_refusalNoted) return false;
  m_refusalNoted = true;
  return true;
}

bool IncludeChain::Contains(const CString& key) const {
  return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return entry.key == key; });
}

IncludeChain& DialogXmlChain() {
  static IncludeChain* chain = new IncludeChain;
  return *chain;
}

IncludeChain& MenuXmlChain() {
  static IncludeChain* chain = new IncludeChain;
  return *chain;
}

}  // namespace kit
