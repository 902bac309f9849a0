// The resource index: reading the resource XML into the tables, and the look-ups, with the
// language, style and OS rules that decide which entries count.
#include <algorithm>
#include <cwchar>
#include <iterator>

#include "kit/DuiSystem.h"
#include "kit/ControlBudget.h"
#include "kit/XmlAccess.h"
#include "platform/ZipArchive.h"
#include "kit/IntText.h"
#include "kit/PathNames.h"

namespace {

// Bounds for values whose "[name]" references form a cycle, which would otherwise expand
// without end: no real text needs more replacements, grows longer, or makes the
// replacements write more characters in all than this.
constexpr int kMaxReferenceExpansions = 1000;
constexpr int kMaxExpandedLength = 64 * 1024;
constexpr long long kMaxExpansionWork = 1024 * 1024;

// Includes nested deeper than this are skipped, whatever their names.
constexpr size_t kMaxIncludeDepth = 32;

// Resource files read by one load, includes counted each time: files that include the
// next ones several times each would otherwise be read exponentially often. A real index
// reads a handful.
constexpr int kMaxResourceReads = 1000;

// How often reference occurs in text.
int CountOccurrences(const CString& text, const CString& reference) {
  int count = 0;
  for (int at = text.Find(reference); at >= 0; at = text.Find(reference, at + reference.GetLength())) ++count;
  return count;
}

bool PathExists(const CString& path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

CString Attribute(const XmlNodeHandle& node, LPCWSTR name) { return CString(node.GetAttribute(name).GetValue()); }

// The key under which a file counts as "being read": its full path, ignoring case as the
// file system does.
CString FileKey(const CString& path) {
  wchar_t full[MAX_PATH] = {};
  DWORD length = GetFullPathNameW(path, MAX_PATH, full, nullptr);
  CString key = (length > 0 && length < MAX_PATH) ? CString(full) : path;
  return key.MakeLower();
}

struct LanguageTagEntry {
  int languageId;
  LPCWSTR tag;
};

const LanguageTagEntry kLanguageTags[] = {
    {1028, L"zh-tw"},
    {3076, L"zh-tw"},
    {4100, L"zh-tw"},
    {2052, L"zh-cn"},
};

struct OsTagEntry {
  DWORD platformId;
  DWORD major;
  DWORD minor;
  LPCWSTR tag;
};

const OsTagEntry kOsTags[] = {
    {VER_PLATFORM_WIN32_WINDOWS, 4, 0, L"win95"},  {VER_PLATFORM_WIN32_WINDOWS, 4, 10, L"win98"},
    {VER_PLATFORM_WIN32_WINDOWS, 4, 90, L"winme"}, {VER_PLATFORM_WIN32_NT, 5, 0, L"win2000"},
    {VER_PLATFORM_WIN32_NT, 5, 1, L"winxp"},       {VER_PLATFORM_WIN32_NT, 5, 2, L"win2003"},
    {VER_PLATFORM_WIN32_NT, 6, 0, L"vista"},       {VER_PLATFORM_WIN32_NT, 6, 1, L"win7"},
    {VER_PLATFORM_WIN32_NT, 6, 2, L"win8"},
};

// GetVersionExW with the extended record, else the basic one. FALSE when both fail.
bool QueryOsVersion(OSVERSIONINFOW& info) {
  OSVERSIONINFOEXW extended = {};
  extended.dwOSVersionInfoSize = sizeof(extended);
  if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&extended))) {
    info = *reinterpret_cast<OSVERSIONINFOW*>(&extended);
    info.dwOSVersionInfoSize = sizeof(info);
    return true;
  }
  info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  return GetVersionExW(&info) != FALSE;
}

// The Windows faces that older systems lack; they fall back to Tahoma there.
const LPCWSTR kModernFaces[] = {L"微软雅黑", L"Segoe UI"};

}  // namespace

// ---------------------------------------------------------------------------------------
// Reading the index

void DuiSystem::ClearResourceTables() {
  m_cfgTable.clear();
  m_styleTable.clear();
  m_xmlTable.clear();
  m_imgTable.clear();
  m_strTable.clear();
  m_longestStringName = 0;
  m_fontTable.clear();
}

BOOL DuiSystem::LoadResourceDocument(XmlDocumentHolder& doc, const CString& name, CString& sourceKey,
                                     CString* failure) {
  // Plain files come first, beside the program, then in its "xml" folder, then the name
  // as a path of its own.
  for (const CString& path : DiskCandidates(name, GetAppXmlFolder())) {
    if (!PathExists(path)) continue;
    sourceKey = FileKey(path);
    CString why;
    if (ParsePlainXmlFile(doc, path, why)) return TRUE;
    if (failure != nullptr) failure->Format(L"%s %s", path.GetString(), why.GetString());
    return FALSE;
  }
  // Then the package member of that name. Members and files never share a key, so a plain
  // file that overrides a member is still read once in a cycle through both.
  if (!IsPackageOpen()) return FALSE;
  CString member = name;
  member.Replace(L'\\', L'/');
  sourceKey = L"package:" + member.MakeLower();
  return LoadXmlMember(doc, name, failure);
}

BOOL DuiSystem::ReadResourceIndex(const CString& name, const CString& style, CString* failure) {
  m_style = style;

  // The outermost call starts a load with a fresh budget of reads.
  if (m_resourceIndexReading.empty()) m_resourceIndexReads = 0;
  if (m_resourceIndexReads >= kMaxResourceReads) {
    // Said once per load; at start-up the log opens only after the index is read, so
    // the line waits for it (ReportResourceReadLimit).
    if (m_resourceIndexReads++ == kMaxResourceReads) {
      m_resourceReadLimitFile = name;
      if (m_loggingOn) ReportResourceReadLimit();
    }
    return FALSE;
  }
  ++m_resourceIndexReads;

  // A read of the index and the files it includes is one load: each file pays for what it
  // holds every time it is read, an include read a hundred times a hundred times.
  const kit::ControlBudget::Scope reading(name);
  XmlDocumentHolder doc;
  CString sourceKey;
  if (!LoadResourceDocument(doc, name, sourceKey, failure)) return FALSE;

  // A file that includes itself, directly or through others, is read once: the include
  // that would start it again is skipped.
  bool alreadyReading = std::find(m_resourceIndexReading.begin(), m_resourceIndexReading.end(), sourceKey) !=
                        m_resourceIndexReading.end();
  if (alreadyReading || m_resourceIndexReading.size() >= kMaxIncludeDepth) return FALSE;

  XmlNodeHandle root = doc.GetChild(L"root");
  if (root.IsValid()) {
    m_resourceIndexReading.push_back(sourceKey);
    for (XmlNodeHandle entry = root.GetChild(L"res"); entry.IsValid(); entry = entry.GetNextSiblingNamed(L"res")) {
      ReadResourceEntry(entry);
    }
    m_resourceIndexReading.pop_back();
  }
  // An index past a markup limit of its read is refused whole, as a dialog is: part of it
  // would be resources that are not the package's.
  if (reading.IsOutermost() && kit::ControlBudget::Refused()) {
    ClearResourceTables();
    // A caller that asks why says it; otherwise the load's own line does.
    if (failure != nullptr) *failure = kit::ControlBudget::TakeMarkupRefusal();
    return FALSE;
  }
  return TRUE;
}

// Enough to show what went wrong; a package that repeats one fault thousands of times
// adds nothing by having each kept.
constexpr size_t kMaxPendingLoadLines = 100;

void DuiSystem::ReportLoadLine(int severity, const CString& message) {
  if (m_loggingOn) {
    // Held DEBUG lines (a load's tallies) go out before the next one, in order; the log's
    // opening writes only the held ERROR lines.
    if (severity == LOGSEV_DEBUG && !m_pendingLoadLines.empty()) {
      std::vector<std::pair<int, CString>> held;
      held.swap(m_pendingLoadLines);
      for (const auto& [level, line] : held) WriteLog(level, L"%s", line.GetString());
    }
    WriteLog(severity, L"%s", message.GetString());
    return;
  }
  const size_t held = std::count_if(m_pendingLoadLines.begin(), m_pendingLoadLines.end(),
                                    [severity](const auto& line) { return line.first == severity; });
  if (held < kMaxPendingLoadLines) m_pendingLoadLines.emplace_back(severity, message);
}

void DuiSystem::ReportResourceReadLimit() {
  std::vector<std::pair<int, CString>> pending;
  pending.swap(m_pendingLoadLines);
  for (const auto& [severity, message] : pending) {
    if (severity == LOGSEV_ERROR) {
      ReportLoadLine(severity, message);
    } else {
      m_pendingLoadLines.emplace_back(severity, message);
    }
  }
  if (m_resourceReadLimitFile.IsEmpty()) return;
  WriteLog(LOGSEV_ERROR, L"ReadResourceIndex %s skipped, more than %d resource files read",
           (LPCWSTR)m_resourceReadLimitFile, kMaxResourceReads);
  m_resourceReadLimitFile.Empty();
}

void DuiSystem::ReadResourceEntry(const XmlNodeHandle& entry) {
  struct EntryReader {
    LPCWSTR type;
    void (DuiSystem::*read)(const XmlNodeHandle&);
  };
  static const EntryReader kReaders[] = {
      {L"res", &DuiSystem::ReadIncludeEntry}, {L"cfg", &DuiSystem::ReadCfgEntry},
      {L"style", &DuiSystem::ReadStyleEntry}, {L"xml", &DuiSystem::ReadXmlEntry},
      {L"img", &DuiSystem::ReadImgEntry},     {L"str", &DuiSystem::ReadStrEntry},
      {L"font", &DuiSystem::ReadFontEntry},
  };
  LPCWSTR type = entry.GetAttribute(L"type").GetValue();
  for (const EntryReader& reader : kReaders) {
    if (wcscmp(type, reader.type) == 0) {
      (this->*reader.read)(entry);
      return;
    }
  }
}

// Language id 0 filters as the system's default language, as the font faces do.
bool DuiSystem::LanguageMatches(const CString& lang) const {
  return lang.IsEmpty() || lang == LanguageTagFor(ResolveLanguageId(m_languageId));
}

bool DuiSystem::StyleMatches(const CString& style) const { return style.IsEmpty() || style == m_style; }

void DuiSystem::ReadIncludeEntry(const XmlNodeHandle& entry) {
  if (!LanguageMatches(Attribute(entry, L"lang"))) return;
  // With a package open the include is looked up as written, so that a plain file beside
  // the program comes first and the package member second.
  CString file = Attribute(entry, L"file");
  if (!IsPackageOpen()) file = GetAppFolder() + file;
  // The included file is read here, completely, before the next entry; one that is
  // missing is skipped.
  ReadResourceIndex(file, m_style);
}

void DuiSystem::ReadCfgEntry(const XmlNodeHandle& entry) {
  CString name = Attribute(entry, L"name");
  CString value = Attribute(entry, L"value");
  m_cfgTable[name] = value;
  // The first default style counts only when no style was chosen; entries with a style
  // read before it were already dropped.
  if (m_style.IsEmpty() && name == L"defaultStyle") m_style = value;
}

void DuiSystem::ReadStyleEntry(const XmlNodeHandle& entry) {
  m_styleTable[Attribute(entry, L"name")] = Attribute(entry, L"value");
}

void DuiSystem::ReadXmlEntry(const XmlNodeHandle& entry) {
  if (!StyleMatches(Attribute(entry, L"style"))) return;
  m_xmlTable[Attribute(entry, L"name")] = Attribute(entry, L"file");
}

void DuiSystem::ReadImgEntry(const XmlNodeHandle& entry) {
  if (!StyleMatches(Attribute(entry, L"style"))) return;
  m_imgTable[Attribute(entry, L"name")] = Attribute(entry, L"file");
}

void DuiSystem::ReadStrEntry(const XmlNodeHandle& entry) {
  if (!LanguageMatches(Attribute(entry, L"lang")) || !StyleMatches(Attribute(entry, L"style"))) return;
  SetStringValue(Attribute(entry, L"name"), Attribute(entry, L"value"));
}

void DuiSystem::ReadFontEntry(const XmlNodeHandle& entry) {
  // "lang" is read but does not filter fonts: the later of two entries of one name wins.
  CString os = Attribute(entry, L"os");
  if (!os.IsEmpty() && !IsCurrentOsListed(os)) return;

  struct StyleFlag {
    LPCWSTR attribute;
    int bit;
  };
  static const StyleFlag kStyleFlags[] = {
      {L"bold", 1}, {L"italic", 2}, {L"underline", 4}, {L"strikeout", 8}};

  DuiFontInfo font;
  font.name = Attribute(entry, L"name");
  font.face = ResolveFontFace(Attribute(entry, L"font"));
  font.size = kit::ParseIntText(entry.GetAttribute(L"size").GetValue());
  for (const StyleFlag& flag : kStyleFlags) {
    if (Attribute(entry, flag.attribute) == L"true") font.style |= flag.bit;
  }
  font.os = os;
  m_fontTable[font.name] = font;
}

// ---------------------------------------------------------------------------------------
// Look-ups

CString DuiSystem::LookupConfig(const CString& name) const {
  auto it = m_cfgTable.find(name);
  return it != m_cfgTable.end() ? it->second : CString();
}

CString DuiSystem::LookupXmlFile(const CString& name) const {
  auto it = m_xmlTable.find(name);
  return it != m_xmlTable.end() ? it->second : CString();
}

CString DuiSystem::ResolveXmlFileName(const CString& name) const {
  CString file = name.Left(4) == L"xml:" ? name.Mid(4) : name;
  if (file.Find(L".xml") < 0) {
    CString listed = LookupXmlFile(file);
    if (!listed.IsEmpty()) file = listed;
  }
  return file;
}

std::vector<CString> DuiSystem::PlainFileCandidates(const CString& name, const CString& folder) {
  // The program's folder may itself be a share; only what follows it came from markup.
  const CString appFolder = GetAppFolder();
  const bool inAppFolder = !appFolder.IsEmpty() && name.Left(appFolder.GetLength()).CompareNoCase(appFolder) == 0;
  if (kit::IsNetworkOrDeviceName(inAppFolder ? name.Mid(appFolder.GetLength()) : name)) return {};
  std::vector<CString> candidates{appFolder + name};
  if (!folder.IsEmpty()) candidates.push_back(folder + name);
  candidates.push_back(name);
  return candidates;
}

std::vector<CString> DuiSystem::XmlFileCandidates(const CString& file) {
  return PlainFileCandidates(file, GetAppXmlFolder());
}

std::vector<CString> DuiSystem::DiskCandidates(const CString& name, const CString& folder) {
  std::vector<CString> candidates = PlainFileCandidates(name, folder);
  if (candidates.empty()) {
    CString message;
    message.Format(L"The file name %s is refused: network and device names are never opened, the UI package is "
                   L"searched instead",
                   name.GetString());
    ReportLoadLine(LOGSEV_ERROR, message);
  }
  return candidates;
}

// The same search as LoadXmlFile, ending in what it would read: a file by its full path,
// a package member by its place in the package (which its name finds whatever the case,
// the separators or the "xml\\" folder it is written with).
CString DuiSystem::GetXmlFileKey(const CString& name) const {
  const CString file = ResolveXmlFileName(name);
  for (const CString& path : XmlFileCandidates(file)) {
    if (PathExists(path)) return FileKey(path);
  }
  if (m_package != nullptr) {
    int index = m_package->FindMember(file);
    if (index < 0) index = m_package->FindMember(L"xml\\" + file);
    if (index >= 0) {
      CString key;
      key.Format(L"package:%d", index);
      return key;
    }
  }
  // Nothing to read: the name, folded as the package folds it, still keys it.
  CString key = file;
  key.Replace(L'\\', L'/');
  return L"missing:" + key.MakeLower();
}

CString DuiSystem::LookupSkinImage(const CString& name) const {
  static const CString kPrefix(L"skin:");
  CString key = name.Left(kPrefix.GetLength()) == kPrefix ? name.Mid(kPrefix.GetLength()) : name;
  auto it = m_imgTable.find(key);
  return it != m_imgTable.end() ? it->second : CString();
}

CString DuiSystem::LookupString(const CString& name) const {
  auto it = m_strTable.find(name);
  CString text = it != m_strTable.end() ? it->second : CString();
  ExpandStringReferences(text);
  return text;
}

void DuiSystem::SetStringValue(const CString& name, const CString& value) {
  m_strTable[name] = value;
  m_longestStringName = std::max(m_longestStringName, name.GetLength());
}

void DuiSystem::ExpandStringReferences(CString& text) const {
  int expansions = 0;
  long long work = 0;
  // The first "]" after a "[" is looked for again only when the text changed or the
  // search passed it, and a name longer than every table key is not even cut out, so a
  // long text full of brackets costs one pass.
  int close = -1;
  for (int open = text.Find(L'['); open >= 0; open = text.Find(L'[', open + 1)) {
    if (close <= open) close = text.Find(L']', open + 1);
    if (close < 0) return;  // no "]" after this "[", so none after a later one either
    if (close == open + 1 || close - open - 1 > m_longestStringName) continue;  // "[]", or no such name
    CString name = text.Mid(open + 1, close - open - 1);
    auto it = m_strTable.find(name);
    if (it == m_strTable.end()) continue;
    // The length after the replacement is checked before it is made, so no single
    // replacement can outgrow the bound however often the reference occurs.
    const CString reference = L"[" + name + L"]";
    const long long grownLength = text.GetLength() + static_cast<long long>(CountOccurrences(text, reference)) *
                                                         (it->second.GetLength() - reference.GetLength());
    work += grownLength;
    if (++expansions > kMaxReferenceExpansions || grownLength > kMaxExpandedLength || work > kMaxExpansionWork) {
      return;
    }
    // Every occurrence at once; the search goes on from just after this "[", so a
    // reference inside the inserted value is expanded in turn.
    text.Replace(reference, it->second);
    close = -1;
  }
}

BOOL DuiSystem::LookupFont(DuiFontInfo& out, const CString& name) const {
  auto it = m_fontTable.find(name);
  if (it == m_fontTable.end()) return FALSE;
  out = it->second;
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Language, system and font faces

CString DuiSystem::LanguageTagFor(int languageId) {
  for (const LanguageTagEntry& entry : kLanguageTags) {
    if (entry.languageId == languageId) return entry.tag;
  }
  return L"en-us";
}

LANGID (*DuiSystem::s_systemLanguageSource)() = nullptr;

void DuiSystem::SetSystemLanguageSource(LANGID (*source)()) { s_systemLanguageSource = source; }

int DuiSystem::ResolveLanguageId(int languageId) {
  if (languageId != 0) return languageId;
  return s_systemLanguageSource != nullptr ? s_systemLanguageSource() : GetSystemDefaultLangID();
}

CString DuiSystem::GetLanguageTag() {
  return LanguageTagFor(ResolveLanguageId(s_instance != nullptr ? s_instance->m_languageId : 0));
}

CString DuiSystem::OsTagFor(DWORD platformId, DWORD major, DWORD minor) {
  if (platformId == VER_PLATFORM_WIN32_NT && major <= 4) return L"winnt";
  for (const OsTagEntry& entry : kOsTags) {
    if (entry.platformId == platformId && entry.major == major && entry.minor == minor) return entry.tag;
  }
  return CString();
}

CString DuiSystem::GetOsTag() {
  OSVERSIONINFOW info;
  if (!QueryOsVersion(info)) return CString();
  return OsTagFor(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion);
}

BOOL DuiSystem::IsOsInList(const CString& list, const CString& osTag) {
  // Pieces are compared as written, without trimming; an empty piece after the last
  // comma is not compared (but an empty one elsewhere is, and matches no tag but "").
  int start = 0;
  for (;;) {
    int comma = list.Find(L',', start);
    if (comma < 0) {
      CString last = list.Mid(start);
      return !last.IsEmpty() && last.CompareNoCase(osTag) == 0 ? TRUE : FALSE;
    }
    if (list.Mid(start, comma - start).CompareNoCase(osTag) == 0) return TRUE;
    start = comma + 1;
  }
}

BOOL DuiSystem::IsCurrentOsListed(const CString& list) { return IsOsInList(list, GetOsTag()); }

int DuiSystem::QueryOsMajorVersion() {
  OSVERSIONINFOW info;
  return QueryOsVersion(info) ? static_cast<int>(info.dwMajorVersion) : 0;
}

CString DuiSystem::FontFaceFor(const CString& face, int osMajor, const CString& languageTag) {
  bool modernSystem = osMajor > 5;
  if (face.IsEmpty()) {
    if (!modernSystem) return L"Tahoma";
    return languageTag == L"zh-cn" ? CString(kModernFaces[0]) : CString(kModernFaces[1]);
  }
  if (!modernSystem && std::find_if(std::begin(kModernFaces), std::end(kModernFaces), [&](LPCWSTR modern) {
                         return face == modern;
                       }) != std::end(kModernFaces)) {
    return L"Tahoma";
  }
  return face;
}

CString DuiSystem::ResolveFontFace(const CString& face) {
  return FontFaceFor(face, QueryOsMajorVersion(), GetLanguageTag());
}
