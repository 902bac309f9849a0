// The UI package and file loading: choosing and opening the package, extracting and caching
// its members, and finding dialog XML, raw files and UI plug-in modules. Plain files beside
// the program always come before package members of the same name, so a single file can be
// replaced without rebuilding the package.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include <utility>

#include "kit/DuiSystem.h"
#include "kit/ControlBudget.h"
#include "kit/ImageFactory.h"
#include "kit/PathNames.h"
#include "kit/PictureBudget.h"
#include "kit/StartupTrace.h"
#include "platform/TextConvert.h"
#include "kit/XmlAccess.h"
#include "platform/ResourceModule.h"
#include "platform/ZipArchive.h"

namespace {

const wchar_t kPackageIndex[] = L"xml\\resource.xml";
const wchar_t kResourcePackagePrefix[] = L"res:";
const wchar_t kResourcePackageType[] = L"UI";

bool PathExists(const CString& path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// The part of a path after its last separator.
CString FileNamePart(const CString& path) {
  int end = path.GetLength();
  int start = end;
  while (start > 0 && path[start - 1] != L'\\' && path[start - 1] != L'/') --start;
  return path.Mid(start, end - start);
}

// The cache key of a member name: "/" separators, lower case, as the archive compares.
CString MemberKey(const CString& name) {
  CString key = name;
  key.Replace(L'\\', L'/');
  key.MakeLower();
  return key;
}

// A new buffer of size bytes plus two zero bytes; NULL when memory runs out.
BYTE* AllocateFileBuffer(DWORD size) {
  BYTE* buffer = new (std::nothrow) BYTE[static_cast<size_t>(size) + 2];
  if (buffer != nullptr) buffer[size] = buffer[size + 1] = 0;
  return buffer;
}

// Reads a whole file, which another process may read but not write meanwhile. error gets
// the system's error code of a failure (ERROR_FILE_TOO_LARGE for a size the kit refuses).
bool ReadWholeFile(const CString& path, std::vector<BYTE>& bytes, DWORD* error = nullptr) {
  if (error != nullptr) *error = ERROR_SUCCESS;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (error != nullptr) *error = GetLastError();
    return false;
  }
  bool ok = false;
  LARGE_INTEGER length = {};
  // Sizes that do not fit a DWORD are refused: nothing the kit reads comes near that.
  if (GetFileSizeEx(file, &length) && length.HighPart == 0 && length.LowPart < 0x80000000u) {
    try {
      bytes.resize(length.LowPart);
      DWORD done = 0;
      ok = length.LowPart == 0 ||
           (ReadFile(file, bytes.data(), length.LowPart, &done, nullptr) && done == length.LowPart);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (!ok && error != nullptr) *error = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_FILE_TOO_LARGE;
  CloseHandle(file);
  if (!ok) std::vector<BYTE>().swap(bytes);
  return ok;
}

// Where a parse stopped, as "line L, column C" counted in the text's characters.
CString TextPosition(const wchar_t* text, ptrdiff_t offset) {
  int line = 1;
  int column = 1;
  for (ptrdiff_t i = 0; i < offset && text[i] != L'\0'; ++i) {
    if (text[i] == L'\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  CString where;
  where.Format(L"line %d, column %d", line, column);
  return where;
}

CString DescribeParseError(const pugi::xml_parse_result& result, const CString& where) {
  CString why;
  why.Format(L"is not well-formed XML (%hs at %s)", result.description(), where.GetString());
  return why;
}

// Pictures decoded from package members and shown now, by member key and colour-profile
// flag. A member never changes while its package is open, so every control that shows it
// is handed the one decoded picture (nothing the kit shows changes its picture). The table
// only watches them: a picture goes when its last control does, and a later request
// decodes it again. Files on disk are always read afresh: they may change.
using ShownPictures = std::map<std::pair<std::wstring, BOOL>, std::weak_ptr<Gdiplus::Image>>;

ShownPictures& ShownMembers() {
  static auto* shown = new ShownPictures;
  return *shown;
}

// Entries of pictures gone are dropped once the table has doubled since the last sweep,
// so a long session that shows many members in turn keeps it small.
void SweepShownMembers() {
  static size_t sweepAt = 64;
  ShownPictures& shown = ShownMembers();
  if (shown.size() < sweepAt) return;
  for (auto it = shown.begin(); it != shown.end();) it = it->second.expired() ? shown.erase(it) : std::next(it);
  sweepAt = std::max<size_t>(64, shown.size() * 2);
}

// One buffer of a member the cache dropped, kept for the next member that fits it: a large
// member's buffer in fresh memory costs a page fault a page, which takes far longer than
// unpacking the member, while the memory of a dropped buffer is already in place. Freed
// with the member cache.
struct SpareBuffer {
  BYTE* buffer = nullptr;
  size_t capacity = 0;
};
SpareBuffer& SpareMemberBuffer() {
  static SpareBuffer spare;
  return spare;
}

// A buffer for a member of size bytes plus two zero bytes: the spare one when it fits
// without wasting more than half of itself, else a new one; NULL when memory runs out.
BYTE* MemberBuffer(DWORD size) {
  SpareBuffer& spare = SpareMemberBuffer();
  const size_t needed = static_cast<size_t>(size) + 2;
  if (spare.buffer == nullptr || spare.capacity < needed || spare.capacity / 2 > needed) {
    return AllocateFileBuffer(size);
  }
  BYTE* buffer = std::exchange(spare.buffer, nullptr);
  spare.capacity = 0;
  buffer[size] = buffer[size + 1] = 0;
  return buffer;
}

// Takes a dropped member's buffer (of its size plus two bytes), keeping the larger of it
// and the spare.
void DropMemberBuffer(BYTE* buffer, DWORD size) {
  SpareBuffer& spare = SpareMemberBuffer();
  const size_t capacity = static_cast<size_t>(size) + 2;
  if (buffer != nullptr && capacity > spare.capacity) {
    std::swap(buffer, spare.buffer);
    spare.capacity = capacity;
  }
  delete[] buffer;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Choosing the package

BOOL DuiSystem::LoadSkinPackage() {
  ClearResourceTables();
  ClearMemberCache();
  // Whatever is chosen below replaces the package of an earlier choice; plain files are
  // used unless a package opens.
  ClosePackage();

  m_packageFailure.Empty();
  CString indexName = m_resourceFile;
  CString packagePath = GetAppFolder() + m_resourceFile;
  // Why nothing can be read when the index does not load: filled by the branch below.
  CString packageProblem;
  if (FileNamePart(m_resourceFile).Find(L".ui") >= 0) {
    if (!PathExists(packagePath)) {
      // No package: the kit reads the plain resource XML beside the program instead.
      packageProblem.Format(L"the UI package %s is missing", packagePath.GetString());
      m_resourceFile = kPackageIndex;
      indexName = m_resourceFile;
    } else {
      // A package that cannot be opened leaves its own path as the index name, which does
      // not parse: the tables stay empty.
      indexName = OpenPackageFile(packagePath, packageProblem) ? CString(kPackageIndex) : packagePath;
    }
  } else if (m_resourceFile.Left(4) == kResourcePackagePrefix) {
    CString number = m_resourceFile.Mid(4);
    UINT resourceId = static_cast<UINT>(wcstoul(number, nullptr, 10));
    bool resourceFound = false;
    if (OpenPackageResource(resourceId, resourceFound)) {
      indexName = kPackageIndex;
    } else if (resourceFound) {
      indexName.Format(L"%u", resourceId);
    } else {
      m_resourceFile = kPackageIndex;
      indexName = m_resourceFile;
    }
  }
  kit::MarkStartup(L"kit-package");
  CString why;
  const BOOL read = ReadResourceIndex(indexName, m_style, &why);
  if (!read) {
    // The log is not open yet (its name comes from the index): the reason is kept for the
    // program to report.
    if (packageProblem.IsEmpty() && m_package != nullptr) {
      packageProblem.Format(L"the resource index of the UI package %s cannot be read: %s", packagePath.GetString(),
                            why.GetString());
    }
    if (packageProblem.IsEmpty()) {
      packageProblem.Format(L"the resource index %s cannot be read", indexName.GetString());
      if (!why.IsEmpty()) packageProblem += L": " + why;
    }
    m_packageFailure = packageProblem;
  }
  return read;
}

BOOL DuiSystem::IsPackageOpen() const { return m_package != nullptr ? TRUE : FALSE; }

void DuiSystem::ClosePackage() {
  m_package.reset();
  std::vector<BYTE>().swap(m_packageBytes);
  std::vector<BYTE>().swap(m_unpackScratch);
  m_unpackedBytes = 0;
  m_unpackBudgetReported = false;
}

bool DuiSystem::OpenPackageFile(const CString& path, CString& failure) {
  ClosePackage();
  DWORD error = ERROR_SUCCESS;
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    failure.Format(L"the UI package %s is a folder, not a file", path.GetString());
    return false;
  }
  if (!ReadWholeFile(path, m_packageBytes, &error)) {
    failure.Format(L"the UI package %s cannot be read (error %lu)", path.GetString(), error);
    return false;
  }
  if (m_packageBytes.empty()) {
    failure.Format(L"the UI package %s is empty", path.GetString());
    return false;
  }
  auto archive = std::make_unique<CZipArchive>();
  ZipResult result = ZipResult::Ok;
  if (!archive->Open(m_packageBytes.data(), m_packageBytes.size(), &result)) {
    // Nothing refers to the bytes of an archive that did not open.
    ClosePackage();
    failure.Format(L"the UI package %s is damaged or no UI package (%s)", path.GetString(), ZipResultText(result));
    return false;
  }
  m_package = std::move(archive);
  return true;
}

bool DuiSystem::OpenPackageResource(UINT resourceId, bool& resourceFound) {
  resourceFound = false;
  // Resource ids are 16-bit: a larger number would name another resource once truncated.
  if (resourceId == 0 || resourceId > 0xFFFF) return false;
  HMODULE module = platform::ResourceModule();
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(resourceId), kResourcePackageType);
  if (info == nullptr) return false;
  HGLOBAL loaded = LoadResource(module, info);
  const BYTE* bytes = loaded != nullptr ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  DWORD size = SizeofResource(module, info);
  if (bytes == nullptr) return false;
  resourceFound = true;

  // The resource stays mapped with its module, so the archive reads it in place.
  auto archive = std::make_unique<CZipArchive>();
  if (!archive->Open(bytes, size)) return false;
  m_package = std::move(archive);
  return true;
}

// ---------------------------------------------------------------------------------------
// Members

BYTE* DuiSystem::ExtractPackageMember(const CString& name, DWORD* size) {
  CString failure;
  return ExtractPackageMember(name, size, failure);
}

BYTE* DuiSystem::ExtractPackageMember(const CString& name, DWORD* size, CString& failure, BOOL report) {
  if (size != nullptr) *size = 0;
  if (m_package == nullptr) {
    failure = L"there is no UI package";
    return nullptr;
  }

  CString memberName = name;
  memberName.Replace(L'\\', L'/');
  const CString key = MemberKey(memberName);
  auto cached = m_memberCache.find(key);
  if (cached != m_memberCache.end()) {
    m_memberUseOrder.splice(m_memberUseOrder.end(), m_memberUseOrder, cached->second.use);
    if (size != nullptr) *size = cached->second.info.size;
    return cached->second.info.buffer;
  }
  // A member that failed is the same at every later request: it is tried once, and said
  // once a load (outside every load, once). Lines wait for the log while the resource index
  // is read before it opens.
  const CString said = L"package member " + key;
  auto failed = m_failedMembers.find(key);
  if (failed != m_failedMembers.end()) {
    failure = failed->second.why;
    if (report && kit::ControlBudget::InLoad() && kit::ControlBudget::FirstInLoad(said)) {
      ReportLoadLine(LOGSEV_ERROR, failed->second.line);
    }
    return nullptr;
  }
  auto fail = [&](const CString& what, bool remember) -> BYTE* {
    const CString line = L"Load zip file " + memberName + L" failed, " + what;
    if (remember) m_failedMembers[key] = FailedMember{failure, line};
    if (report && (!remember || kit::ControlBudget::FirstInLoad(said))) ReportLoadLine(LOGSEV_ERROR, line);
    return nullptr;
  };

  int index = m_package->FindMember(memberName);
  if (index < 0) {
    failure = L"the UI package has no such member";
    return fail(L"not found file", false);
  }
  DWORD memberSize = m_package->GetMember(index).size;
  if (memberSize == 0) {
    failure = L"it is empty";
    return fail(L"file is empty", true);
  }
  // The one wording of this limit, which a caller that says the failure itself repeats.
  if (memberSize > kMaxMemberSize) {
    failure.Format(L"it is larger than %lu bytes", kMaxMemberSize);
    return fail(L"file too large: " + failure, true);
  }

  // The size the directory states bounds what the member can unpack to; only what it
  // does unpack to is counted.
  if (m_unpackedBytes + memberSize > kMaxUnpackedBytes) {
    failure.Format(L"the UI package has already unpacked %I64u of its %I64u bytes", m_unpackedBytes,
                   kMaxUnpackedBytes);
    // Said once a package: every later member is refused for the same reason.
    if (!m_unpackBudgetReported) {
      m_unpackBudgetReported = true;
      CString message;
      message.Format(L"Load zip file %s failed, the UI package's members together unpack to more than %I64u bytes; "
                     L"no more members are unpacked",
                     memberName.GetString(), kMaxUnpackedBytes);
      ReportLoadLine(LOGSEV_ERROR, message);
    }
    return nullptr;
  }

  // The archive checks the data against the sizes and CRC-32 its directory states, so a
  // damaged member fails here rather than handing out wrong bytes. It unpacks into the
  // scratch buffer, whose memory is reused from member to member: fresh memory costs a
  // page fault a page, which for a large member takes far longer than unpacking it.
  size_t unpacked = 0;
  const ZipResult result = m_package->Extract(index, m_unpackScratch, kMaxMemberSize, &unpacked);
  m_unpackedBytes += unpacked;
  BYTE* buffer = result == ZipResult::Ok ? MemberBuffer(memberSize) : nullptr;
  if (buffer == nullptr) {
    const bool outOfMemory = result == ZipResult::Ok || result == ZipResult::OutOfMemory;
    failure.Format(L"it cannot be unpacked (%s)", ZipResultText(outOfMemory ? ZipResult::OutOfMemory : result));
    // Memory may be found later; damage stays.
    return fail(L"could not unzip file", !outOfMemory);
  }
  memcpy(buffer, m_unpackScratch.data(), memberSize);

  CacheMember(memberName, MemFileInfo{buffer, memberSize});
  if (size != nullptr) *size = memberSize;
  return buffer;
}

BOOL DuiSystem::FindCachedMember(MemFileInfo& out, const CString& name) const {
  auto it = m_memberCache.find(MemberKey(name));
  if (it == m_memberCache.end()) return FALSE;
  out = it->second.info;
  return TRUE;
}

void DuiSystem::CacheMember(const CString& name, MemFileInfo info) {
  const CString key = MemberKey(name);
  auto [slot, added] = m_memberCache.try_emplace(key);
  CachedMember& member = slot->second;
  if (added) {
    member.use = m_memberUseOrder.insert(m_memberUseOrder.end(), key);
  } else {
    if (member.info.buffer != info.buffer) delete[] member.info.buffer;
    m_memberUseOrder.splice(m_memberUseOrder.end(), m_memberUseOrder, member.use);
  }
  m_cachedMemberBytes = m_cachedMemberBytes - member.info.size + info.size;
  member.info = info;
  m_failedMembers.erase(key);

  // The kit's loaders use a member's bytes at once and keep nothing of them (pictures
  // decoded from them are kept apart), so any other member may go.
  while (m_cachedMemberBytes > kMaxCachedMemberBytes && m_memberCache.size() > 1) {
    auto oldest = m_memberCache.find(m_memberUseOrder.front());
    m_cachedMemberBytes -= oldest->second.info.size;
    DropMemberBuffer(oldest->second.info.buffer, oldest->second.info.size);
    m_memberUseOrder.pop_front();
    m_memberCache.erase(oldest);
  }
}

void DuiSystem::ClearMemberCache() {
  ShownMembers().clear();
  kit::ForgetPictureBudgetRefusals();
  for (auto& entry : m_memberCache) delete[] entry.second.info.buffer;
  m_memberCache.clear();
  m_memberUseOrder.clear();
  m_cachedMemberBytes = 0;
  m_failedMembers.clear();
  SpareBuffer& spare = SpareMemberBuffer();
  delete[] std::exchange(spare.buffer, nullptr);
  spare.capacity = 0;
}

BOOL DuiSystem::LoadXmlMember(XmlDocumentHolder& doc, const CString& name, CString* failure, BOOL report) {
  CString why;
  DWORD size = 0;
  BYTE* bytes = ExtractPackageMember(name, &size, why, report);
  if (bytes != nullptr) {
    // The member pays its bytes before they are decoded: one the load has no room left for
    // reads as empty without costing the decoding.
    if (!doc.PayBytes(size)) return TRUE;
    // XML text is UTF-8 and never holds a zero byte: one inside means another encoding
    // (UTF-16 where UTF-8 is declared) or a damaged file, whose text would end there.
    const size_t length = strlen(reinterpret_cast<const char*>(bytes));
    std::wstring text;
    if (length < size) {
      why.Format(L"holds a zero byte at offset %lu (dialog and resource files are UTF-8 text)", DWORD(length));
    } else if (!Utf8ToWide(std::string(reinterpret_cast<const char*>(bytes), length), text)) {
      why = L"is not UTF-8 text";
    } else {
      const pugi::xml_parse_result result = doc.LoadFromPaidText(text.c_str(), XmlDocumentHolder::kParseMinimal);
      if (result.status == pugi::status_ok) return TRUE;
      why = DescribeParseError(result, TextPosition(text.c_str(), result.offset));
    }
    if (report) WriteLog(LOGSEV_ERROR, L"DuiSystem::LoadXmlFile %s failed, the member %s", (LPCWSTR)name, (LPCWSTR)why);
  }
  if (failure != nullptr) failure->Format(L"%s in the UI package: %s", name.GetString(), why.GetString());
  return FALSE;
}

// ---------------------------------------------------------------------------------------
// Files

BOOL DuiSystem::ParsePlainXmlFile(XmlDocumentHolder& doc, const CString& path, CString& why) {
  const pugi::xml_parse_result result = doc.LoadFromFile(path);
  if (result.status == pugi::status_ok) return TRUE;
  CString where;
  where.Format(L"offset %Id", ptrdiff_t(result.offset));
  why = DescribeParseError(result, where);
  return FALSE;
}

BOOL DuiSystem::LoadXmlFile(XmlDocumentHolder& doc, const CString& name, CString* failure) {
  // Opened before the file is found, so that a package member pays its bytes before they
  // are decoded and a refusal names the file as the caller asked for it.
  const kit::ControlBudget::ParseLoad load(name);
  const CString file = ResolveXmlFileName(name);
  // A caller that asks why reports it, in its own words and with what it was loading for.
  const BOOL report = failure == nullptr ? TRUE : FALSE;
  for (const CString& path : DiskCandidates(file, GetAppXmlFolder())) {
    if (!PathExists(path)) continue;
    CString why;
    if (ParsePlainXmlFile(doc, path, why)) return TRUE;
    if (report) WriteLog(LOGSEV_ERROR, L"DuiSystem::LoadXmlFile %s failed, the file %s", (LPCWSTR)path, (LPCWSTR)why);
    if (failure != nullptr) failure->Format(L"%s %s", path.GetString(), why.GetString());
    return FALSE;
  }

  if (m_package == nullptr) {
    if (report) WriteLog(LOGSEV_ERROR, L"DuiSystem::LoadXmlFile %s failed, not found xml file", (LPCWSTR)file);
    if (failure != nullptr) failure->Format(L"%s was not found beside the program", file.GetString());
    return FALSE;
  }
  CString member = file;
  if (m_package->FindMember(member) < 0) member = L"xml\\" + file;
  if (m_package->FindMember(member) < 0) {
    if (report) WriteLog(LOGSEV_ERROR, L"DuiSystem::LoadXmlFile %s failed, not found xml in zip file", (LPCWSTR)file);
    if (failure != nullptr) failure->Format(L"%s was not found in the UI package", file.GetString());
    return FALSE;
  }
  return LoadXmlMember(doc, member, failure, report);
}

// How refusals name a member's picture.
static CString MemberSource(const CString& name) { return L"the UI package member " + name; }

// A member's picture is checked here, where its name is known, so the refusal names it.
static bool MemberPictureFits(const CString& name, const MemFileInfo& member) {
  return CheckPictureLimits(member.buffer, member.size, MemberSource(name)) != FALSE;
}

bool DuiSystem::FindSkinFile(const CString& name, CString& path, MemFileInfo& member) {
  path.Empty();
  member = MemFileInfo();
  for (const CString& candidate : DiskCandidates(name, CString())) {
    if (PathExists(candidate)) {
      path = candidate;
      return true;
    }
  }
  if (m_package == nullptr) return false;
  member.buffer = ExtractPackageMember(name, &member.size);
  if (member.buffer != nullptr) return true;
  // A member that is there but cannot be read is the one the name meant; its failure is
  // logged. One that is not there was said under the name as written: the member of the
  // same name in "skins" is looked for without saying it again.
  if (m_package->FindMember(name) >= 0) return false;
  const CString deeper = L"skins\\" + name;
  if (m_package->FindMember(deeper) < 0) return false;
  member.buffer = ExtractPackageMember(deeper, &member.size);
  return member.buffer != nullptr;
}

BOOL DuiSystem::LoadSkinImage(std::shared_ptr<Gdiplus::Image>& out, const CString& name,
                              BOOL bUseEmbeddedColorManagement) {
  CString path;
  MemFileInfo member;
  if (!FindSkinFile(name, path, member)) return FALSE;
  if (member.buffer == nullptr) return CreateImageFromFile(path, bUseEmbeddedColorManagement, out);

  const auto key = std::make_pair(std::wstring(MemberKey(name).GetString()), bUseEmbeddedColorManagement ? TRUE : FALSE);
  if (std::shared_ptr<Gdiplus::Image> shown = ShownMembers()[key].lock()) {
    out = std::move(shown);
    return TRUE;
  }
  if (!MemberPictureFits(name, member)) return FALSE;
  std::shared_ptr<Gdiplus::Image> picture;
  if (!CreateImageFromBytes(static_cast<int>(member.size), picture, member.buffer, bUseEmbeddedColorManagement,
                            MemberSource(name))) {
    return FALSE;
  }
  SweepShownMembers();
  ShownMembers()[key] = picture;
  out = std::move(picture);
  return TRUE;
}

BOOL DuiSystem::LoadSkinBitmap(const CString& name, CBitmap& bitmap, CSize& size, kit::PictureHold* keep) {
  CString path;
  MemFileInfo member;
  if (!FindSkinFile(name, path, member)) return FALSE;
  if (member.buffer != nullptr) {
    if (!MemberPictureFits(name, member)) return FALSE;
    return CreateHBitmapFromBytes(static_cast<int>(member.size), member.buffer, &bitmap, &size, MemberSource(name),
                                  keep);
  }
  return CreateHBitmapFromImageFile(path, &bitmap, &size, keep);
}

BOOL DuiSystem::LoadSkinIcon(const CString& name, HICON* out) {
  CString path;
  MemFileInfo member;
  if (!FindSkinFile(name, path, member)) return FALSE;
  if (member.buffer != nullptr) {
    if (!MemberPictureFits(name, member)) return FALSE;
    return CreateHIconFromBytes(static_cast<int>(member.size), member.buffer, *out, MemberSource(name));
  }
  return GetFileAssociatedIcon(path, *out);
}

BOOL DuiSystem::LoadSkinFileBytes(const CString& name, BYTE** out, DWORD* size) {
  *out = nullptr;
  if (size != nullptr) *size = 0;
  CString path;
  MemFileInfo member;
  if (!FindSkinFile(name, path, member)) return FALSE;

  if (member.buffer != nullptr) {
    BYTE* copy = AllocateFileBuffer(member.size);
    if (copy == nullptr) return FALSE;
    memcpy(copy, member.buffer, member.size);
    *out = copy;
    if (size != nullptr) *size = member.size;
    return TRUE;
  }

  std::vector<BYTE> bytes;
  if (!ReadWholeFile(path, bytes)) return FALSE;
  BYTE* copy = AllocateFileBuffer(static_cast<DWORD>(bytes.size()));
  if (copy == nullptr) return FALSE;
  if (!bytes.empty()) memcpy(copy, bytes.data(), bytes.size());
  *out = copy;
  if (size != nullptr) *size = static_cast<DWORD>(bytes.size());
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Plug-ins

// A UI plug-in is loaded only from the program's folder, by full path: a name that could
// reach another folder (a separator, a drive or a parent reference) is refused, so a
// resource file cannot make the kit load a module from anywhere else.
BOOL DuiSystem::IsProgramFolderFileName(const CString& name) {
  if (name.IsEmpty() || name.Find(L'\\') >= 0 || name.Find(L'/') >= 0 || name.Find(L':') >= 0 ||
      name.Find(L"..") >= 0) {
    return FALSE;
  }
  // A device name opens the device in every folder, whatever extension follows it.
  return kit::IsDeviceFileName(name) ? FALSE : TRUE;
}

BOOL DuiSystem::LoadPluginModule(HMODULE* module, void** object, const CString& name, const CString& interfaceName) {
  *module = nullptr;
  *object = nullptr;

  CString file = name;
  if (file.Find(L".dll") < 0) {
    CString listed = LookupXmlFile(name);
    if (!listed.IsEmpty()) file = listed;
  }
  // A file that is no plug-in fails alike for every panel of a load that names it: it is
  // tried, and said, once a load. Loading a file that is no module is dear (Wine reads and
  // maps it each time), and a thousand panels naming it would take seconds.
  const CString notAModule = L"UI plugin module " + file;
  if (kit::ControlBudget::MetInLoad(notAModule)) return FALSE;
  auto failed = [&](LPCWSTR form, DWORD error) {
    if (kit::ControlBudget::FirstInLoad(notAModule)) WriteLog(LOGSEV_ERROR, form, (LPCWSTR)file, error);
    return FALSE;
  };
  if (!IsProgramFolderFileName(file)) return failed(L"Load UI plugin %s failed, not a file name in the program folder", 0);

  CString path = GetAppFolder() + file;
  HMODULE loaded = nullptr;
  DWORD error = ERROR_FILE_NOT_FOUND;
  if (PathExists(path)) {
    // The module's own dependencies are looked for beside it first.
    loaded = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (loaded == nullptr) error = GetLastError();
  }
  if (loaded == nullptr) return failed(L"Load UI plugin %s failed, errorcode is %u", error);

  auto createObject = reinterpret_cast<DuiPluginCreateObject>(
      reinterpret_cast<void*>(GetProcAddress(loaded, "CreateObject")));
  if (createObject == nullptr) {
    FreeLibrary(loaded);
    return failed(L"Load UI plugin %s failed, not found CreateObject function", 0);
  }
  WriteLog(LOGSEV_DEBUG, L"Load UI plugin %s succ", (LPCWSTR)file);

  int createError = 0;
  void* created = createObject(interfaceName, &createError, nullptr);
  if (created == nullptr) {
    FreeLibrary(loaded);
    WriteLog(LOGSEV_ERROR, L"Create UI plugin %s - %s object failed", (LPCWSTR)file, (LPCWSTR)interfaceName);
    return FALSE;
  }
  WriteLog(LOGSEV_DEBUG, L"Create UI plugin %s - %s object succ", (LPCWSTR)file, (LPCWSTR)interfaceName);
  *module = loaded;
  *object = created;
  return TRUE;
}
