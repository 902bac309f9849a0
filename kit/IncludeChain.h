// The files being loaded inside one another, outermost first. A file that includes
// itself, directly or through others, would never finish loading, so a file already in
// the chain is not entered again. Files are compared by a key that names each file once
// however its name is spelt (for dialog XML, DuiSystem::GetXmlFileKey). UI thread only.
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

  // Holds a file in the chain for the scope's life, unless it is in the chain already.
  class Scope {
   public:
    Scope(IncludeChain& chain, const CString& key, const CString& name);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    // False when the file was being loaded already: it must not be loaded again.
    bool Entered() const { return m_entered; }

   private:
    IncludeChain& m_chain;
    bool m_entered = false;
  };

  bool Contains(const CString& key) const;
  size_t Depth() const { return m_entries.size(); }
  // The file being loaded innermost; NULL when none is.
  const Entry* Innermost() const { return m_entries.empty() ? nullptr : &m_entries.back(); }

 private:
  std::vector<Entry> m_entries;
};

// The chain of dialog XML files loaded into panels ("xml", a page's "div") and tab
// controls ("tabxml"): one chain for both, so a cycle through either kind ends.
IncludeChain& DialogXmlChain();

}  // namespace kit
