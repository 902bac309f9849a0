// The attributes of the kit's attribute tables that name something to read (a picture, a
// plain file, another markup file), read from the kit's own sources, and the classes those
// tables belong to with their bases. The tables are private to their classes and keep only
// the function each row applies, so the parse form of a row is only visible in its source:
// reading the sources keeps the benchmark's list in step with the tables without a copy
// kept by hand.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/CString.h"

namespace bench {

enum class NamedKind { Picture, File, Markup };

struct NamingAttribute {
  std::string className;  // the class whose table has the row
  std::string name;       // the attribute
  NamedKind kind;
};

struct KitAttributeScan {
  std::vector<NamingAttribute> rows;                     // in the order of the sources
  std::map<std::string, std::vector<std::string>> bases;  // class -> its direct bases

  // Reads every table under folder (the kit's source folder, with a trailing "\").
  // pictureHints names the attributes the shipped markup gives a picture ("skin:..." or
  // a picture file); a row that keeps its text as written for later is a picture when
  // its name is one of them. False when no table was found.
  bool Read(const CString& folder, const std::set<std::string>& pictureHints);

  // The rows of className and of its bases, the base's first; one row per name.
  std::vector<NamingAttribute> RowsOf(const std::string& className) const;
};

// The class name in a type name as the compiler gives it ("11CDuiSlider" -> "CDuiSlider").
std::string PlainClassName(const char* typeName);

// The attribute names the markup gives a picture: values that start with "skin:" or end in
// a picture file's extension.
void CollectPictureAttributes(const std::string& markup, std::set<std::string>& names);

const char* NamedKindText(NamedKind kind);

}  // namespace bench
