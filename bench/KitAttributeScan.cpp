/*
 * Scans a kit's source tree for attribute tables and class inheritance, so each attribute of a
 * control can be sorted as naming a picture, a file or markup. Read walks every .cpp and .h file
 * below a folder. In .cpp files, each table headed "Class::kAttributes[] = {" gives one row per
 * attribute whose parse form KindOfRow recognises; in both kinds of file, "class X : public Y"
 * heads fill the base map. RowsOf joins the two members, so Read, which clears them first, must
 * run before it. CollectPictureAttributes gathers, from markup, attribute names with picture-like
 * values, a set of the kind Read takes as pictureHints.
 */
#include "bench/KitAttributeScan.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "tests/support/TestPaths.h"

namespace bench {

namespace {

std::string Lower(std::string text) {
  // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values,
  // which it does not accept.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The word that starts at text[at].
std::string WordAt(const std::string& text, size_t at) {
  // Gives an empty string when text[at] is not a word character, and callers treat that as no
  // name.
  size_t end = at;
  while (end < text.size() && IsWordChar(text[end])) ++end;
  return text.substr(at, end - at);
}

// folder must end with a backslash, because names are appended to it directly; subfolders are
// visited depth first.
void ForEachFile(const CString& folder, const std::function<void(const CString&)>& visit) {
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW(folder + L"*", &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const CString name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ForEachFile(folder + name + L"\\", visit);
    } else {
      visit(folder + name);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

bool EndsWith(const std::string& text, const char* tail) {
  const size_t size = strlen(tail);
  return text.size() >= size && text.compare(text.size() - size, size, tail) == 0;
}

// What a row's parse form reads, from the form as written: a picture slot of the image
// form, or a member setter or text member whose name ends in what its text names
// ("ApplyRowHoverImage", "m_textFile"; not "ApplyImageCount" or "ApplyMenuPos"). The
// attribute's own name decides between a markup file and a plain one ("xml", "menu").
bool KindOfRow(const std::string& name, const std::string& form, const std::set<std::string>& pictureHints,
               NamedKind& kind) {
  if (Contains(form, "ImageField<")) {
    kind = NamedKind::Picture;
    return true;
  }
  // The member or setter is the first name after "&" ("&CDlgBase::m_bkImage"), not a
  // later one ("kit::kAnswerOne").
  const size_t amp = form.find('&');
  // With no "&", scope is npos too, so such a form is refused below unless it was an image field.
  const size_t scope = amp == std::string::npos ? amp : form.find("::", amp);
  // A setter form begins with "&" itself; a text field may carry the "&" later, inside its
  // template arguments.
  const bool setter = amp == 0;
  const bool text = Contains(form, "TextField<");
  if (scope == std::string::npos || (!setter && !text)) return false;
  std::string target = Lower(WordAt(form, scope + 2));
  // Drops a trailing "attribute" so "SetFileAttribute" is judged as "setfile" and counts as a
  // file.
  if (EndsWith(target, "attribute")) target.resize(target.size() - 9);
  const bool markupName = name == "xml" || name == "menu";
  if (EndsWith(target, "image") || EndsWith(target, "img") || EndsWith(target, "skin")) {
    kind = NamedKind::Picture;
  } else if (EndsWith(target, "xml")) {
    kind = NamedKind::Markup;
  } else if (EndsWith(target, "file") || EndsWith(target, "plugin") || EndsWith(target, "module") ||
             EndsWith(target, "modulename")) {
    // A file member of an attribute named "xml" or "menu" counts as markup: "&X::m_file" under
    // "menu" gives Markup, under "src" gives File.
    kind = markupName ? NamedKind::Markup : NamedKind::File;
  } else if (text && pictureHints.count(name) != 0) {
    kind = NamedKind::Picture;
  } else {
    return false;
  }
  return true;
}

void ReadTables(const std::string& source, const std::set<std::string>& pictureHints,
                std::vector<NamingAttribute>& rows) {
  const std::string mark = "::kAttributes[] = {";
  for (size_t at = source.find(mark); at != std::string::npos; at = source.find(mark, at + mark.size())) {
    size_t start = at;
    while (start > 0 && IsWordChar(source[start - 1])) --start;
    const std::string className = source.substr(start, at - start);
    // The table ends at the first "}" at the start of a line; a file with no such line ends the
    // whole scan of that file.
    const size_t end = source.find("\n};", at);
    if (end == std::string::npos) return;
    size_t line = source.find('\n', at);
    while (line != std::string::npos && line < end) {
      const size_t next = source.find('\n', line + 1);
      std::string text = source.substr(line + 1, (next == std::string::npos ? source.size() : next) - line - 1);
      const size_t open = text.find("{L\"");
      if (open != std::string::npos) {
        const size_t close = text.find('"', open + 3);
        const std::string name = text.substr(open + 3, close - open - 3);
        // Skips the comma and spaces after the closing quote so the form starts at "&" or at the
        // field template.
        size_t form = text.find_first_not_of(", ", close + 1);
        NamedKind kind;
        if (form != std::string::npos && KindOfRow(name, text.substr(form), pictureHints, kind)) {
          rows.push_back(NamingAttribute{className, name, kind});
        }
      }
      line = next;
    }
  }
}

// "class CDuiSlider : public CControlBaseFont {" and the like: the class and its bases.
void ReadClasses(const std::string& source, std::map<std::string, std::vector<std::string>>& bases) {
  for (size_t at = source.find("\nclass "); at != std::string::npos; at = source.find("\nclass ", at + 7)) {
    const size_t end = source.find_first_of("{;", at + 1);
    if (end == std::string::npos) return;
    // head runs up to the first "{" or ";"; a forward declaration has no ":" there and is skipped
    // below.
    const std::string head = source.substr(at + 7, end - at - 7);
    const std::string name = WordAt(head, 0);
    const size_t colon = head.find(':');
    if (name.empty() || colon == std::string::npos) continue;
    std::vector<std::string>& list = bases[name];
    for (size_t word = head.find("public ", colon); word != std::string::npos; word = head.find("public ", word + 7)) {
      list.push_back(WordAt(head, word + 7));
    }
  }
}

}  // namespace

bool KitAttributeScan::Read(const CString& folder, const std::set<std::string>& pictureHints) {
  rows.clear();
  bases.clear();
  ForEachFile(folder, [&](const CString& path) {
    const CString extension = path.Right(4);
    const bool source = extension == L".cpp";
    if (!source && path.Right(2) != L".h") return;
    std::string text;
    if (!testsupport::ReadFileBytes(path, text)) return;
    // Carriage returns are removed so "\n};" and the line splitting also match files with Windows
    // line ends.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    if (source) ReadTables(text, pictureHints, rows);
    // The leading newline lets a class declared on the file's very first line match "\nclass ".
    ReadClasses("\n" + text, bases);
  });
  return !rows.empty();
}

std::vector<NamingAttribute> KitAttributeScan::RowsOf(const std::string& className) const {
  std::vector<std::string> chain;
  // Post-order walk: each base lands in chain before the class deriving from it, and the chain
  // check stops repeats and cycles.
  std::function<void(const std::string&)> walk = [&](const std::string& name) {
    if (std::find(chain.begin(), chain.end(), name) != chain.end()) return;
    auto found = bases.find(name);
    if (found != bases.end()) {
      for (const std::string& base : found->second) walk(base);
    }
    chain.push_back(name);
  };
  walk(className);
  std::vector<NamingAttribute> result;
  for (const std::string& name : chain) {
    for (const NamingAttribute& row : rows) {
      if (row.className != name) continue;
      // Because bases come first in chain, a name already taken from a base keeps that row and a
      // derived class's row of the same name is skipped.
      const bool seen = std::any_of(result.begin(), result.end(),
                                    [&](const NamingAttribute& known) { return known.name == row.name; });
      if (!seen) result.push_back(row);
    }
  }
  return result;
}

// "8CDuiText" gives "CDuiText"; a name without a leading positive number is returned unchanged.
std::string PlainClassName(const char* typeName) {
  // A class at namespace scope comes as its length and its name.
  char* rest = nullptr;
  const long length = std::strtol(typeName, &rest, 10);
  if (rest == typeName || length <= 0) return typeName;
  // Capping at strlen(rest) keeps a length larger than the text from reading past its end.
  return std::string(rest, std::min<size_t>(size_t(length), strlen(rest)));
}

void CollectPictureAttributes(const std::string& markup, std::set<std::string>& names) {
  for (size_t quote = markup.find("=\""); quote != std::string::npos; quote = markup.find("=\"", quote + 2)) {
    const size_t close = markup.find('"', quote + 2);
    if (close == std::string::npos) return;
    const std::string value = Lower(markup.substr(quote + 2, close - quote - 2));
    static const char* const kExtensions[] = {".png", ".bmp", ".jpg", ".gif", ".ico"};
    // A value counts as a picture when it starts with "skin:" or ends in one of the extensions and
    // is longer than the extension alone.
    const bool picture = value.compare(0, 5, "skin:") == 0 ||
                         std::any_of(std::begin(kExtensions), std::end(kExtensions), [&](const char* ext) {
                           return value.size() > 4 && value.compare(value.size() - 4, 4, ext) == 0;
                         });
    if (!picture) continue;
    size_t start = quote;
    while (start > 0 && (IsWordChar(markup[start - 1]) || markup[start - 1] == '-')) --start;
    names.insert(markup.substr(start, quote - start));
  }
}

const char* NamedKindText(NamedKind kind) {
  switch (kind) {
    case NamedKind::Picture:
      return "picture";
    case NamedKind::File:
      return "file";
    case NamedKind::Markup:
    // Any value outside the three kinds is also reported as "markup".
    default:
      return "markup";
  }
}

}  // namespace bench
