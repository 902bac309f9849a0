// The files one load is reading inside one another, outermost first. A file that includes
// itself, directly or through others, would never finish loading, so a file already in
// the chain is not entered again. Nor would files that each include the next one twice,
// level after level, in any time worth waiting: one load enters at most
// kMaxFilesPerLoad files. Files are compared by a key that names each file once however
// its name is spelt (for dialog XML, DuiSystem::GetXmlFileKey). A chain belongs to the
// load that reads it (ControlBudget::Include): a load a handler starts meanwhile has its
// own. UI thread only.
#pragma once

#include <vector>

#include "platform/CString.h"

namespace kit {

class IncludeChain {
 public:
  struct Entry {
    CString key;
    CString name;  // as written, for log lines
  };

  static constexpr size_t kMaxFilesPerLoad = 1000;

  bool Contains(const CString& key) const;
  // True while the load in progress has entered kMaxFilesPerLoad files: no further file is.
  bool BudgetSpent();
  // True the first time it is asked during one outermost load: the refusal worth a log line.
  bool FirstRefusalInLoad();
  // The file being loaded innermost; NULL when none is.
  const Entry* Innermost() const { return m_entries.empty() ? nullptr : &m_entries.back(); }

  // Holds the file in the chain until Leave, unless it is in the chain already or the
  // load has entered its share of files; false then.
  bool Enter(const CString& key, const CString& name);
  void Leave() { m_entries.pop_back(); }

 private:
  void FollowLoad();

  std::vector<Entry> m_entries;
  size_t m_enteredInLoad = 0;
  bool m_refusalNoted = false;
};

}  // namespace kit
