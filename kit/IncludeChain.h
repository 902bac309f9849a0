// The files being loaded inside one another, outermost first. A file that includes
// itself, directly or through others, would never finish loading, so a file already in
// the chain is not entered again. Nor would files that each include the next one twice,
// level after level, in any time worth waiting: one outermost load enters at most
// kMaxFilesPerLoad files. Files are compared by a key that names each file once however
// its name is spelt (for dialog XML, DuiSystem::GetXmlFileKey). UI thread only.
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

  // Holds a file in the chain for the scope's life, unless it is in the chain already or
  // the outermost load has entered its share of files.
  class Scope {
   public:
    Scope(IncludeChain& chain, const CString& key, const CString& name);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    IncludeChain& m_chain;
    bool m_entered = false;
  };

  bool Contains(const CString& key) const;
  // True while the load in progress has entered kMaxFilesPerLoad files: no further file is.
  bool BudgetSpent();
  // True the first time it is asked during one outermost load: the refusal worth a log line.
  bool FirstRefusalInLoad();
  // The file being loaded innermost; NULL when none is.
  const Entry* Innermost() const { return m_entries.empty() ? nullptr : &m_entries.back(); }

 private:
  void FollowLoad();

  std::vector<Entry> m_entries;
  size_t m_enteredInLoad = 0;
  bool m_refusalNoted = false;
};

// The chain of dialog XML files loaded into panels ("xml", a page's "div") and tab
// controls ("tabxml"): one chain for both, so a cycle through either kind ends.
IncludeChain& DialogXmlChain();
// The chain of menu files, whose rows may include further menu files.
IncludeChain& MenuXmlChain();

}  // namespace kit
