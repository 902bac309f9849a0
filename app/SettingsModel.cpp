// POCO's headers bring in <winsock2.h>, which must come before <windows.h>; so they come
// before this file's own header.
#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMWriter.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/ProcessingInstruction.h>
#include <Poco/DOM/Text.h>
#include <Poco/Exception.h>
#include <Poco/Util/XMLConfiguration.h>
#include <Poco/XML/XMLWriter.h>

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <exception>
#include <sstream>
#include <vector>

#include "SettingsLog.h"
#include "SettingsModel.h"
#include "TextConversion.h"
#include "platform/TextConvert.h"
#include "platform/WideFormat.h"

namespace {

// One value of the model: its place in the file and the member that holds it (narrow for
// the numeric choices, wide for the paths).
struct SettingsKey {
  const char* group;
  const char* name;
  const char* path;  // "group.name", the key under the root
  std::string CSettingsModel::*narrow;
  CString CSettingsModel::*wide;
};

// File order: the writer emits groups and values in this order, the reader reads them so.
const SettingsKey kSettingsKeys[] = {
    {"KaijiXiaozhushou", "TishiKaijiShijian", "KaijiXiaozhushou.TishiKaijiShijian",
     &CSettingsModel::m_strTishiKaijiShijian, nullptr},
    {"KaijiXiaozhushou", "TishiKaijiShijianMoren", "KaijiXiaozhushou.TishiKaijiShijianMoren",
     &CSettingsModel::m_strTishiKaijiShijianMoren, nullptr},
    {"LiulanqiXiufu", "XiugaiTishi", "LiulanqiXiufu.XiugaiTishi", &CSettingsModel::m_strXiugaiTishi, nullptr},
    {"LiulanqiXiufu", "XiugaiTishiMoren", "LiulanqiXiufu.XiugaiTishiMoren",
     &CSettingsModel::m_strXiugaiTishiMoren, nullptr},
    {"LoudongXiufuFangshi", "XiufuFangshi", "LoudongXiufuFangshi.XiufuFangshi",
     &CSettingsModel::m_strXiufuFangshi, nullptr},
    {"LoudongXiufuFangshi", "XiufuFangshiMoren", "LoudongXiufuFangshi.XiufuFangshiMoren",
     &CSettingsModel::m_strXiufuFangshiMoren, nullptr},
    {"BudingBaocunWeizhi", "BaocunLujing", "BudingBaocunWeizhi.BaocunLujing", nullptr,
     &CSettingsModel::m_strBaocunLujing},
    {"BudingBaocunWeizhi", "BaocunLujingMoren", "BudingBaocunWeizhi.BaocunLujingMoren", nullptr,
     &CSettingsModel::m_strBaocunLujingMoren},
    {"BudingBaocunWeizhi", "Baocun_Shanchu", "BudingBaocunWeizhi.Baocun_Shanchu",
     &CSettingsModel::m_strBaocun_Shanchu, nullptr},
    {"BudingBaocunWeizhi", "Baocun_ShanchuMoren", "BudingBaocunWeizhi.Baocun_ShanchuMoren",
     &CSettingsModel::m_strBaocun_ShanchuMoren, nullptr},
    {"ZiqidongTixing", "TixingFangshi", "ZiqidongTixing.TixingFangshi", &CSettingsModel::m_strTixingFangshi,
     nullptr},
    {"ZiqidongTixing", "TixingFangshiMoren", "ZiqidongTixing.TixingFangshiMoren",
     &CSettingsModel::m_strTixingFangshiMoren, nullptr},
};

const char kRootName[] = "Shezhi";
const char kDeclarationData[] = "version='1.0' encoding='UTF-8'";

CString FromUtf8(const std::string& utf8) {
  std::wstring wide;
  Utf8ToWide(utf8, wide);
  return CString(wide);
}

std::string ToUtf8(const CString& text) {
  std::string utf8;
  WideToUtf8(text.str(), utf8);
  return utf8;
}

// A settings file is about a kilobyte. One far larger is no settings file, and is not read
// whole (the parser would hold it several times over).
constexpr LONGLONG kMaxFileBytes = 1024 * 1024;

// Element nesting the parser is given at most. The file nests three deep; the parser's
// document building and release recurse once per level, so a file nested thousands deep
// would overflow the stack, which no handler can catch.
constexpr int kMaxNesting = 256;

enum class ReadFailure { kNone, kOpen, kRead, kTooLarge };

// Reads the whole file. Opened for reading only and shared with readers and writers, so a
// read-only file or one another program has open still loads.
ReadFailure ReadWholeFile(const CString& path, std::string& bytes, DWORD& error, LONGLONG& size) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return ReadFailure::kOpen;
  }
  ReadFailure failure = ReadFailure::kNone;
  LARGE_INTEGER length = {};
  if (!GetFileSizeEx(file, &length)) {
    error = GetLastError();
    failure = ReadFailure::kRead;
  } else if (length.QuadPart > kMaxFileBytes) {
    size = length.QuadPart;
    failure = ReadFailure::kTooLarge;
  }
  bytes.clear();
  char chunk[16384];
  while (failure == ReadFailure::kNone) {
    DWORD read = 0;
    if (!ReadFile(file, chunk, sizeof(chunk), &read, nullptr)) {
      error = GetLastError();
      failure = ReadFailure::kRead;
      break;
    }
    if (read == 0) break;
    bytes.append(chunk, read);
    // The file may grow while it is read.
    if (LONGLONG(bytes.size()) > kMaxFileBytes) {
      size = LONGLONG(bytes.size());
      failure = ReadFailure::kTooLarge;
    }
  }
  CloseHandle(file);
  if (failure != ReadFailure::kNone) std::string().swap(bytes);
  return failure;
}

// The position of text in the file's characters at or after from; npos when it is not there.
size_t FindFrom(const std::wstring& text, size_t from, const wchar_t* what) {
  return from >= text.size() ? std::wstring::npos : text.find(what, from);
}

// The encoding named in the XML declaration at the start of 8-bit text; empty when there
// is no declaration or it names none.
std::string DeclaredEncoding(const std::string& bytes, size_t from) {
  if (bytes.compare(from, 5, "<?xml") != 0) return std::string();
  const size_t end = bytes.find("?>", from);
  const std::string declaration = bytes.substr(from, end == std::string::npos ? std::string::npos : end - from);
  size_t at = declaration.find("encoding");
  if (at == std::string::npos) return std::string();
  at = declaration.find_first_not_of(" \t\r\n", at + 8);
  if (at == std::string::npos || declaration[at] != '=') return std::string();
  at = declaration.find_first_not_of(" \t\r\n", at + 1);
  if (at == std::string::npos || (declaration[at] != '"' && declaration[at] != '\'')) return std::string();
  const size_t close = declaration.find(declaration[at], at + 1);
  return declaration.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
}

// Whether an 8-bit encoding of that name keeps every byte below 0x80 a character of its
// own, the same as in ASCII: then markup can be found in the bytes as they are.
bool IsAsciiCompatibleEncoding(std::string name) {
  for (char& c : name) c = char(toupper(static_cast<unsigned char>(c)));
  if (name.empty() || name == "UTF-8" || name == "UTF8" || name == "US-ASCII" || name == "ASCII") return true;
  for (const char* family : {"ISO-8859-", "ISO8859-", "LATIN", "WINDOWS-125", "CP125"}) {
    if (name.compare(0, strlen(family), family) == 0) return true;
  }
  return false;
}

// The file's characters as the parser will read them, told by the byte order mark, by a
// zero in the first two bytes, or else by the encoding the declaration names. Code
// units of UTF-16 stand for themselves; 8-bit text keeps one character per byte, which
// shows every piece of markup. FALSE, with why, for an encoding that is not read here.
bool DecodeSettingsText(const std::string& raw, std::wstring& text, CString& why) {
  const auto byte = [&raw](size_t i) { return i < raw.size() ? static_cast<unsigned char>(raw[i]) : 0x100u; };
  int unitOrder = 0;  // 1 little-endian, 2 big-endian UTF-16
  size_t from = 0;
  if (byte(0) == 0xFF && byte(1) == 0xFE) {
    unitOrder = 1;
    from = 2;
  } else if (byte(0) == 0xFE && byte(1) == 0xFF) {
    unitOrder = 2;
    from = 2;
  } else if (raw.size() >= 2 && byte(0) == 0) {
    // No 8-bit text starts with a zero byte: the parser takes it for big-endian UTF-16,
    // and a zero second byte for little-endian, whatever the first character is.
    unitOrder = 2;
  } else if (raw.size() >= 2 && byte(1) == 0) {
    unitOrder = 1;
  }
  text.clear();
  if (unitOrder != 0) {
    text.reserve((raw.size() - from) / 2);
    for (size_t i = from; i + 1 < raw.size(); i += 2) {
      text.push_back(unitOrder == 1 ? wchar_t(byte(i) | (byte(i + 1) << 8)) : wchar_t((byte(i) << 8) | byte(i + 1)));
    }
    return true;
  }
  if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) from = 3;
  const std::string encoding = DeclaredEncoding(raw, from);
  if (!IsAsciiCompatibleEncoding(encoding)) {
    why.Format(L"it is written in the encoding \"%s\", which is not read", FromUtf8(encoding).GetString());
    return false;
  }
  text.reserve(raw.size() - from);
  for (size_t i = from; i < raw.size(); ++i) text.push_back(wchar_t(byte(i)));
  return true;
}

// Why the parser must not be given the bytes: an encoding that is not read here, elements
// nested deeper than kMaxNesting, or a document type declaration (a settings file has none,
// and its entities could nest elements without showing them here). Empty when nothing
// speaks against parsing. The text is decoded first, so that no byte of a character is
// taken for a quote or a bracket. Markup is followed as far as needed to count levels;
// what is not well-formed is left to the parser to report.
CString WhyNotParse(const std::string& raw) {
  std::wstring text;
  CString why;
  if (!DecodeSettingsText(raw, text, why)) return why;
  int depth = 0;
  size_t at = 0;
  while ((at = text.find(L'<', at)) != std::wstring::npos) {
    size_t end = std::wstring::npos;
    if (text.compare(at, 4, L"<!--") == 0) {
      end = FindFrom(text, at + 4, L"-->");
    } else if (text.compare(at, 9, L"<![CDATA[") == 0) {
      end = FindFrom(text, at + 9, L"]]>");
    } else if (text.compare(at, 2, L"<?") == 0) {
      end = FindFrom(text, at + 2, L"?>");
    } else if (text.compare(at, 2, L"<!") == 0) {
      return L"it has a document type declaration";
    } else if (text.compare(at, 2, L"</") == 0) {
      --depth;
      end = FindFrom(text, at + 2, L">");
    } else {
      // A start tag: its end is the first ">" outside quoted attribute values.
      wchar_t quote = 0;
      for (end = at + 1; end < text.size(); ++end) {
        const wchar_t c = text[end];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == L'"' || c == L'\'') {
          quote = c;
        } else if (c == L'>') {
          break;
        }
      }
      if (end >= text.size()) return CString();
      if (text[end - 1] != L'/' && ++depth > kMaxNesting) {
        why.Format(L"its elements nest more than %d levels deep", kMaxNesting);
        return why;
      }
    }
    if (end == std::wstring::npos) return CString();
    at = end + 1;
  }
  return CString();
}

// How long a settings file that another program holds without sharing is tried again at
// start (milliseconds), and the pause between tries. Programs that copy, back up or scan
// the folder hold a file for moments like that.
constexpr ULONGLONG kInUseRetryMs = 1000;
constexpr DWORD kInUseRetryPauseMs = 50;

bool IsInUseError(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// The failure of a save, logged at ERROR.
SettingsSaveFailure SaveFailure(DWORD error, LPCWSTR format, ...) {
  SettingsSaveFailure failure;
  failure.error = error;
  va_list args;
  va_start(args, format);
  try {
    failure.detail = LogSettingsError(L"%s", platform::FormatWideV(format, args).c_str());
  } catch (...) {
    // Out of memory while reporting: the number alone still tells the user something.
  }
  va_end(args);
  return failure;
}

// File times and process start times come from clocks read at different moments (the file
// system's may lag a tick, FAT keeps write times to two seconds): a file counts as written
// before a process started only when it was written this much earlier, in 100 ns units.
constexpr ULONGLONG kStartTimeSlack = 2ULL * 10 * 1000 * 1000;

ULONGLONG FileTimeValue(const FILETIME& time) {
  return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Whether a save of the process now holding that id may be writing a file last written at
// that time. Not when the process has ended (or never was), and not when it started after
// the file was last written: the id then came back for another process, as Wine gives it
// to the first program after each start of its server and Windows may after a restart, and
// the one that wrote the file is gone. A process that cannot be asked is taken to be
// writing it.
bool MayBeWritingIt(DWORD pid, const FILETIME& written) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  FILETIME started, ended, kernel, user;
  bool writing = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
  if (writing && GetProcessTimes(process, &started, &ended, &kernel, &user)) {
    writing = FileTimeValue(written) + kStartTimeSlack >= FileTimeValue(started);
  }
  CloseHandle(process);
  return writing;
}

// The process id in the name of a save's temporary file, "<settings file>.<pid>-<n>.tmp";
// 0 when the name is not of that form.
DWORD TempFileOwner(const std::wstring& name, const std::wstring& prefix) {
  const std::wstring suffix = L".tmp";
  if (name.size() <= prefix.size() + suffix.size() ||
      _wcsnicmp(name.c_str(), prefix.c_str(), prefix.size()) != 0 ||
      _wcsicmp(name.c_str() + name.size() - suffix.size(), suffix.c_str()) != 0)
    return 0;
  const std::wstring middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const size_t dash = middle.find(L'-');
  if (dash == 0 || dash == std::wstring::npos || dash + 1 == middle.size() || dash > 10) return 0;
  for (size_t i = 0; i < middle.size(); ++i) {
    if (i != dash && (middle[i] < L'0' || middle[i] > L'9')) return 0;
  }
  const unsigned long long pid = wcstoull(middle.substr(0, dash).c_str(), nullptr, 10);
  return pid <= MAXDWORD ? DWORD(pid) : 0;
}

// A save killed between writing its temporary file and putting it in place leaves that file
// for good; the next save removes those whose process has ended, judged by the time the
// file was last written as well as by its id, which may have come back for another process
// (this one among them). One of a process still running may be a save in progress (a
// second instance cannot run, but a tool may save), so it stays, as does every file of
// another form. The time is the last write's: a file made under a name deleted moments
// before may be given the deleted one's creation time.
void RemoveStaleTempFiles(const CString& folder) {
  const std::wstring prefix = std::wstring(CSettingsModel::kFileName) + L".";
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(folder + CSettingsModel::kFileName + L".*.tmp", &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const DWORD owner = TempFileOwner(data.cFileName, prefix);
    if (owner == 0 || MayBeWritingIt(owner, data.ftLastWriteTime)) continue;
    const CString temp = folder + data.cFileName;
    if (DeleteFileW(temp)) {
      LogSettingsNote(L"Removed %s, left by a save that did not finish", temp.GetString());
    } else {
      LogSettingsError(L"Cannot remove %s, left by a save that did not finish (error %lu)", temp.GetString(),
                       GetLastError());
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

bool IsExistsError(DWORD error) {
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// Creates a new file "<path>.<pid>-<n>.tmp" for writing, unshared. Every file a save writes
// first takes a name of that form, so a save killed part way leaves nothing under a name
// that counts, and RemoveStaleTempFiles knows what it left.
HANDLE CreateTempFileBeside(const CString& path, CString& temp, DWORD& error) {
  static LONG counter = 0;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp.Format(L"%s.%lu-%ld.tmp", path.GetString(), GetCurrentProcessId(), InterlockedIncrement(&counter));
    file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) break;
    error = GetLastError();
    if (!IsExistsError(error)) break;
  }
  return file;
}

CSettingsModel::FileWriter g_keptCopyWriter = nullptr;

// Copies every byte of from into to and has them written out; FALSE with the error of the
// read or write that failed (a full disk, a locked part of the file).
bool CopyWholeFile(HANDLE from, HANDLE to, DWORD& error) {
  const CSettingsModel::FileWriter write = g_keptCopyWriter != nullptr ? g_keptCopyWriter : &WriteFile;
  std::vector<char> chunk(1024 * 1024);
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(from, chunk.data(), DWORD(chunk.size()), &read, nullptr)) break;
    if (read == 0) {
      if (FlushFileBuffers(to)) return true;
      break;
    }
    DWORD written = 0;
    if (!write(to, chunk.data(), read, &written, nullptr)) break;
    if (written != read) {
      SetLastError(ERROR_DISK_FULL);
      break;
    }
  }
  error = GetLastError();
  return false;
}

// The first number under which a copy could still be kept; 0 when every name is taken.
int FirstFreeKeptNumber(const CString& folder) {
  for (int number = 1; number <= CSettingsModel::kMaxKeptFiles; ++number) {
    if (GetFileAttributesW(folder + CSettingsModel::KeptFileName(number)) == INVALID_FILE_ATTRIBUTES)
      return number;
  }
  return 0;
}

SettingsSaveFailure KeptCopiesFull(const CString& path) {
  SettingsSaveFailure failure =
      SaveFailure(ERROR_FILE_EXISTS,
                  L"Cannot keep the unreadable settings file %s: %d kept copies (%s, %s-2 ...) are there "
                  L"already; it is unchanged until one of them is removed or moved",
                  path.GetString(), CSettingsModel::kMaxKeptFiles, (path + L".unreadable").GetString(),
                  (path + L".unreadable").GetString());
  failure.keptCopiesFull = true;
  return failure;
}

struct FileTimes {
  FILETIME created;
  FILETIME accessed;
  FILETIME written;
};

void StampFileTimes(const CString& path, const FileTimes& times) {
  HANDLE file = CreateFileW(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  SetFileTime(file, &times.created, &times.accessed, &times.written);
  CloseHandle(file);
}

// Copies the settings file the load could not read to the first kept-copy name not taken, so
// the save that follows cannot lose what it held. A copy, not a rename: the settings file is
// there at every moment. The copy is written under a temporary name and takes its kept name
// only once it is whole, and never over a file of that name; a copy that fails is removed,
// so it leaves neither a cut file nor a used number. True when the file is kept or is no
// longer there.
bool KeepUnreadFile(const CString& folder, SettingsSaveFailure& failure) {
  const CString path = CSettingsModel::GetFilePath(folder);
  int number = FirstFreeKeptNumber(folder);
  if (number == 0) {
    failure = KeptCopiesFull(path);
    return false;
  }
  HANDLE source = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (source == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) {
      LogSettingsNote(
          L"The settings file %s that could not be read at start is gone; there is nothing to keep",
          path.GetString());
      return true;
    }
    failure = SaveFailure(error,
                          L"Cannot open the unreadable settings file %s to keep it (error %lu); it is "
                          L"unchanged",
                          path.GetString(), error);
    return false;
  }
  CString temp;
  DWORD error = 0;
  HANDLE copy = CreateTempFileBeside(path, temp, error);
  if (copy == INVALID_HANDLE_VALUE) {
    CloseHandle(source);
    failure = SaveFailure(error,
                          L"Cannot create %s to keep the unreadable settings file %s (error %lu); it is "
                          L"unchanged",
                          temp.GetString(), path.GetString(), error);
    return false;
  }
  const bool copied = CopyWholeFile(source, copy, error);
  // The kept copy takes the times of the file, which tell the user what it was; the
  // temporary file keeps its own until then, or a peer's save would take it for one left
  // before this process started (see RemoveStaleTempFiles).
  FileTimes times;
  const bool timed = GetFileTime(source, &times.created, &times.accessed, &times.written) != FALSE;
  CloseHandle(source);
  CloseHandle(copy);
  if (!copied) {
    DeleteFileW(temp);
    failure = SaveFailure(error,
                          L"Cannot copy the unreadable settings file %s to %s (error %lu); the copy is "
                          L"removed and the file is unchanged",
                          path.GetString(), temp.GetString(), error);
    return false;
  }
  // Another process may take a name between the look and the rename; the rename then fails
  // and the next number is tried.
  for (; number <= CSettingsModel::kMaxKeptFiles; ++number) {
    const CString kept = folder + CSettingsModel::KeptFileName(number);
    if (MoveFileExW(temp, kept, MOVEFILE_WRITE_THROUGH)) {
      if (timed) StampFileTimes(kept, times);
      LogSettingsNote(
          L"The settings file %s could not be read at start; it is kept as %s before the new "
          L"settings replace it",
          path.GetString(), kept.GetString());
      return true;
    }
    error = GetLastError();
    if (!IsExistsError(error)) {
      DeleteFileW(temp);
      failure = SaveFailure(error,
                            L"Cannot keep the unreadable settings file %s as %s (error %lu); it is "
                            L"unchanged",
                            path.GetString(), kept.GetString(), error);
      return false;
    }
  }
  DeleteFileW(temp);
  failure = KeptCopiesFull(path);
  return false;
}

// Another program has the file open without letting it be deleted or renamed over.
bool IsOpenElsewhere(const CString& path) {
  HANDLE file = CreateFileW(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return IsInUseError(GetLastError());
  CloseHandle(file);
  return false;
}

// Writes the bytes to a new file beside the target and then puts it in the target's place,
// so that the target is either the old file or the complete new one, never a part.
bool ReplaceFileWith(const CString& path, const std::string& bytes, SettingsSaveFailure& failure) {
  CString temp;
  DWORD error = 0;
  HANDLE file = CreateTempFileBeside(path, temp, error);
  if (file == INVALID_HANDLE_VALUE) {
    failure =
        SaveFailure(error, L"Cannot create %s to save the settings (error %lu)", temp.GetString(), error);
    return false;
  }
  DWORD written = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
  if (ok) ok = FlushFileBuffers(file) != FALSE;
  if (!ok) error = GetLastError();
  CloseHandle(file);
  if (!ok) {
    DeleteFileW(temp);
    failure =
        SaveFailure(error, L"Cannot write %s to save the settings (error %lu)", temp.GetString(), error);
    return false;
  }
  if (!MoveFileExW(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
    DeleteFileW(temp);
    // A rename onto a file another program holds open answers "access denied"; the user is
    // better told the file is in use.
    if (error == ERROR_ACCESS_DENIED && IsOpenElsewhere(path)) {
      failure =
          SaveFailure(ERROR_SHARING_VIOLATION,
                      L"Cannot replace the settings file %s (error %lu): another program has it open; it "
                      L"is unchanged",
                      path.GetString(), error);
    } else {
      failure = SaveFailure(error, L"Cannot replace the settings file %s (error %lu); it is unchanged",
                            path.GetString(), error);
    }
    return false;
  }
  return true;
}

}  // namespace

const wchar_t CSettingsModel::kFileName[] = L"ShezhiConfig.xml";

CString CSettingsModel::GetFilePath(const CString& folder) {
  return folder + kFileName;
}

BOOL CSettingsModel::Load(const CString& folder) {
  // Until the file is read, whatever it holds counts as unread: every way out below but a
  // missing or empty file and a read of some values leaves it so.
  m_keepUnreadFile = true;
  try {
    const CString path = GetFilePath(folder);
    std::string bytes;
    DWORD error = 0;
    LONGLONG size = 0;
    ReadFailure read = ReadFailure::kNone;
    const ULONGLONG start = GetTickCount64();
    for (bool told = false;; told = true) {
      read = ReadWholeFile(path, bytes, error, size);
      if (read == ReadFailure::kNone || read == ReadFailure::kTooLarge || !IsInUseError(error) ||
          GetTickCount64() - start >= kInUseRetryMs)
        break;
      if (!told) {
        LogSettingsNote(
            L"The settings file %s is in use by another program (error %lu); trying again for a "
            L"second",
            path.GetString(), error);
      }
      Sleep(kInUseRetryPauseMs);
    }
    switch (read) {
      case ReadFailure::kNone:
        break;
      case ReadFailure::kOpen:
        // No settings file yet is how every first start begins.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
          m_keepUnreadFile = false;
          LogSettingsNote(L"There is no settings file %s yet; the settings keep their values", path.GetString());
          return FALSE;
        }
        [[fallthrough]];
      case ReadFailure::kRead:
        LogSettingsError(L"Cannot read the settings file %s (error %lu); the settings stay as they are",
                         path.GetString(), error);
        return FALSE;
      case ReadFailure::kTooLarge:
        LogSettingsError(L"The settings file %s is %I64d bytes, far more than settings take; it is left as it is "
                         L"and the settings stay as they are",
                         path.GetString(), size);
        return FALSE;
    }
    // An empty file holds nothing that a save could lose.
    if (bytes.empty()) m_keepUnreadFile = false;
    const CString refused = WhyNotParse(bytes);
    if (!refused.IsEmpty()) {
      LogSettingsError(L"The settings file %s is not read: %s; it is left as it is and the settings stay as "
                       L"they are",
                       path.GetString(), refused.GetString());
      return FALSE;
    }

    Poco::AutoPtr<Poco::Util::XMLConfiguration> config;
    try {
      std::istringstream stream(bytes);
      config = new Poco::Util::XMLConfiguration(stream);
    } catch (...) {
      LogSettingsError(L"The settings file %s cannot be parsed (%s); the settings stay as they are",
                       path.GetString(), DescribeException(std::current_exception()).GetString());
      return FALSE;
    }

    // Each key on its own: one that is missing or fails keeps its current value and does not
    // stop the others. Values are taken raw, as stored: no "${...}" expansion.
    BOOL complete = TRUE;
    for (const SettingsKey& key : kSettingsKeys) {
      try {
        if (!config->hasProperty(key.path)) {
          LogSettingsError(L"The settings file %s has no %s; it keeps its current value", path.GetString(),
                           FromUtf8(key.path).GetString());
          complete = FALSE;
          continue;
        }
        std::string text = config->getRawString(key.path);
        int number = 0;
        if (key.narrow != nullptr && ReadDecimalInt(text, number) == DecimalText::kOutOfRange) {
          // Digits beyond any number the settings hold are no value; the text is kept
          // only when it is no number at all.
          LogSettingsError(L"The settings file %s gives %s a number out of range; it keeps its current value",
                           path.GetString(), FromUtf8(key.path).GetString());
          complete = FALSE;
          continue;
        }
        if (key.narrow != nullptr)
          this->*key.narrow = std::move(text);
        else
          this->*key.wide = FromUtf8(text);
        // A file of which a value was read is a settings file: a save replaces it.
        m_keepUnreadFile = false;
      } catch (...) {
        LogSettingsError(L"Cannot read %s from the settings file %s (%s)", FromUtf8(key.path).GetString(),
                         path.GetString(), DescribeException(std::current_exception()).GetString());
        complete = FALSE;
      }
    }
    return complete;
  } catch (...) {
    LogSettingsError(L"Loading the settings failed (%s)",
                     DescribeException(std::current_exception()).GetString());
    return FALSE;
  }
}

CString CSettingsModel::KeptFileName(int number) {
  CString name;
  if (number <= 1)
    name.Format(L"%s.unreadable", kFileName);
  else
    name.Format(L"%s.unreadable-%d", kFileName, number);
  return name;
}

void CSettingsModel::SetKeptCopyWriterForTests(FileWriter writer) {
  g_keptCopyWriter = writer;
}

BOOL CSettingsModel::Save(const CString& folder, SettingsSaveFailure* failure) {
  SettingsSaveFailure reason;
  try {
    const CString path = GetFilePath(folder);
    // The whole document is built before the file is touched, so a value the writer refuses
    // cannot leave a half-written file behind.
    std::string bytes;
    bool built = false;
    try {
      bytes = Serialize();
      built = true;
    } catch (...) {
      reason = SaveFailure(0, L"Cannot write the settings (%s); %s is unchanged",
                           DescribeException(std::current_exception()).GetString(), path.GetString());
    }
    if (built) {
      // Read-only is how a user pins the settings; the rename below would replace such a
      // file all the same.
      const DWORD attributes = GetFileAttributesW(path);
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        reason = SaveFailure(ERROR_FILE_READ_ONLY,
                             L"The settings file %s is marked read-only; it is unchanged", path.GetString());
      } else {
        RemoveStaleTempFiles(folder);
        if (m_keepUnreadFile && KeepUnreadFile(folder, reason)) m_keepUnreadFile = false;
        if (!m_keepUnreadFile && ReplaceFileWith(path, bytes, reason)) return TRUE;
      }
    }
  } catch (...) {
    reason = SaveFailure(0, L"Saving the settings failed (%s)",
                         DescribeException(std::current_exception()).GetString());
  }
  if (failure != nullptr) *failure = reason;
  return FALSE;
}

std::string CSettingsModel::Serialize() const {
  using Poco::AutoPtr;
  using namespace Poco::XML;

  AutoPtr<Document> document = new Document;
  AutoPtr<ProcessingInstruction> declaration = document->createProcessingInstruction("xml", kDeclarationData);
  AutoPtr<Element> root = document->createElement(kRootName);
  AutoPtr<Element> group;
  for (const SettingsKey& key : kSettingsKeys) {
    if (group.isNull() || group->nodeName() != key.group) {
      group = document->createElement(key.group);
      root->appendChild(group);
    }
    AutoPtr<Element> element = document->createElement(key.name);
    AutoPtr<Text> text =
        document->createTextNode(key.narrow != nullptr ? this->*key.narrow : ToUtf8(this->*key.wide));
    element->appendChild(text);
    group->appendChild(element);
  }
  document->appendChild(declaration);
  document->appendChild(root);

  // Pretty printing puts every element on its own line, indented by one tab per level, and a
  // leaf's text between its tags; lines end with CR LF. The declaration is the processing
  // instruction above, so the writer adds none of its own.
  DOMWriter writer;
  writer.setOptions(XMLWriter::PRETTY_PRINT);
  writer.setNewLine(XMLWriter::NEWLINE_CRLF);
  std::ostringstream out;
  writer.writeNode(out, document);
  return out.str();
}
