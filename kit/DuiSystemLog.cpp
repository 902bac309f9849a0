// The kit's log file.
//
// Every line is appended by opening, writing and closing the file, so the log holds
// everything up to a crash. The file is UTF-8 with CR LF line ends; the bytes are written
// here directly, because the C runtime's wide text output loses characters outside the
// current locale. Writers on any thread are serialised by the log lock.
#include <cstdarg>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "kit/IntText.h"
#include "kit/DuiSystem.h"
#include "platform/TextConvert.h"
#include "platform/WideFormat.h"

namespace {

// A message is cut at this many characters (the terminator takes one more).
constexpr size_t kMessageBufferChars = 520;

// A log above this size (bytes) is moved aside before the next line.
constexpr LONGLONG kLogSizeLimit = 0x100000;

// How long CloseLog waits for writers still inside WriteLog (milliseconds).
constexpr DWORD kWriterDrainTimeout = 2000;

const LPCWSTR kStartBanner = L"------------------Orlenta Start-------------------";
const LPCWSTR kEndBanner = L"------------------Orlenta End-------------------";

struct SeverityWord {
  int severity;
  LPCWSTR word;
};

const SeverityWord kSeverityWords[] = {
    {LOGSEV_DEBUG, L"DEBUG"},
    {LOGSEV_INFO, L"INFO"},
    {LOGSEV_ERROR, L"ERROR"},
    {LOGSEV_CRITICAL, L"CRITICAL"},
};

LPCWSTR WordOf(int severity) {
  for (const SeverityWord& entry : kSeverityWords) {
    if (entry.severity == severity) return entry.word;
  }
  return L"DEBUG";
}

// Counts a caller of WriteLog for as long as it may touch the lock.
class WriterCount {
 public:
  explicit WriterCount(std::atomic<int>& count) : m_count(count) { ++m_count; }
  ~WriterCount() { --m_count; }
  WriterCount(const WriterCount&) = delete;
  WriterCount& operator=(const WriterCount&) = delete;

 private:
  std::atomic<int>& m_count;
};

class LockScope {
 public:
  explicit LockScope(CRITICAL_SECTION* lock) : m_lock(lock) { EnterCriticalSection(m_lock); }
  ~LockScope() { LeaveCriticalSection(m_lock); }
  LockScope(const LockScope&) = delete;
  LockScope& operator=(const LockScope&) = delete;

 private:
  CRITICAL_SECTION* m_lock;
};

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : m_handle(handle) {}
  ~FileHandle() { Reset(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return m_handle; }
  void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
    if (IsOpen()) CloseHandle(m_handle);
    m_handle = handle;
  }

 private:
  HANDLE m_handle;
};

HANDLE OpenForAppend(const CString& path) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) SetFilePointer(file, 0, nullptr, FILE_END);
  return file;
}

// Every line feed not already preceded by a carriage return gets one.
std::wstring WithCrLf(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size() + 4);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) out.push_back(L'\r');
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

std::vector<CString> DuiSystem::s_filesKeptFromLog;

void DuiSystem::SetFilesKeptFromLog(std::vector<CString> names) { s_filesKeptFromLog = std::move(names); }

void DuiSystem::OpenLog() {
  if (m_loggingOn) return;
  const CString file = LookupConfig(L"logfile");
  if (file.IsEmpty()) return;
  // The name comes from the package. One that could reach outside the program's folder
  // (and so make rotation delete or rename some other file), or that names a file the
  // program or the user needs, is not used: the lines go to the program's own log instead.
  const CString why = WhyNotLogFileName(file);
  if (!why.IsEmpty()) {
    const CString fallback = DefaultLogFileName();
    OpenLogFile(fallback);
    WriteLog(LOGSEV_ERROR, L"The log file name \"%s\" %s; the log is %s", file.GetString(), why.GetString(),
             fallback.GetString());
    return;
  }
  OpenLogFile(file);
}

void DuiSystem::OpenLogFile(const CString& fileName) {
  if (m_loggingOn || !WhyNotLogFileName(fileName).IsEmpty()) return;
  m_logPath = GetAppFolder() + fileName;
  m_logThreshold = kit::ParseIntText(LookupConfig(L"loglevel"));
  if (!m_logLockCreated) {
    InitializeCriticalSection(&m_logLock);
    m_logLockCreated = true;
  }
  m_loggingOn = TRUE;
  WriteLog(LOGSEV_DEBUG, kStartBanner);
}

namespace {

// The program's file name without its folder; empty when it cannot be read.
CString ProgramFileName() {
  wchar_t module[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
  CString name = length > 0 && length < MAX_PATH ? CString(module) : CString();
  const int slash = name.ReverseFind(L'\\');
  return slash >= 0 ? name.Mid(slash + 1) : name;
}

// The name without its last extension.
CString WithoutExtension(const CString& name) {
  const int dot = name.ReverseFind(L'.');
  return dot > 0 ? name.Left(dot) : name;
}

}  // namespace

CString DuiSystem::DefaultLogFileName() {
  CString name = WithoutExtension(ProgramFileName());
  if (name.IsEmpty()) name = L"program";
  return name + L".log";
}

CString DuiSystem::WhyNotLogFileName(const CString& name) const {
  if (!IsProgramFolderFileName(name)) return L"is not a file name in the program folder";
  static const wchar_t kEnding[] = L".log";
  const int endingLength = int(ARRAYSIZE(kEnding)) - 1;
  if (name.GetLength() <= endingLength || name.Right(endingLength).CompareNoCase(kEnding) != 0) {
    return L"does not end in \".log\"";
  }
  // The ".log" ending already keeps these out under the names they have now; a program
  // or package renamed to end in ".log" must still not be written into.
  const CString program = ProgramFileName();
  CString package = m_resourceFile;
  const int slash = package.ReverseFind(L'\\');
  if (slash >= 0) package = package.Mid(slash + 1);
  std::vector<CString> kept = {program, WithoutExtension(program) + L".debug", package};
  kept.insert(kept.end(), s_filesKeptFromLog.begin(), s_filesKeptFromLog.end());
  for (const CString& file : kept) {
    if (!file.IsEmpty() && name.CompareNoCase(file) == 0) return L"names one of the program's own files";
  }
  return CString();
}

void DuiSystem::CloseLog() {
  if (!m_loggingOn) return;
  WriteLog(LOGSEV_DEBUG, kEndBanner);
  // Off first, then wait for writers that passed the on test before deleting the lock
  // under them. A writer stuck inside (its thread killed) keeps the lock alive: logging
  // is off, so no one enters it again.
  m_loggingOn = FALSE;
  DWORD start = GetTickCount();
  while (m_logWritersInside.load() != 0) {
    if (GetTickCount() - start > kWriterDrainTimeout) return;
    Sleep(1);
  }
  if (m_logLockCreated) {
    DeleteCriticalSection(&m_logLock);
    m_logLockCreated = false;
  }
}

void DuiSystem::WriteLog(int severity, LPCWSTR format, ...) {
  WriterCount inside(m_logWritersInside);
  if (!m_loggingOn || severity < m_logThreshold || format == nullptr) return;

  wchar_t message[kMessageBufferChars];
  va_list args;
  va_start(args, format);
  platform::FormatWideInto(message, kMessageBufferChars, format, args);
  va_end(args);

  // A line end is added unless the message already ends with one. (Looking at the
  // format instead would glue the next line to a message whose line feed is not at its
  // end, or was cut off.)
  size_t length = wcslen(message);
  bool addLineEnd = length == 0 || message[length - 1] != L'\n';
  WriteLogLine(severity, addLineEnd, message);
}

void DuiSystem::WriteLogLine(int severity, bool addLineEnd, LPCWSTR message) {
  LockScope lock(&m_logLock);

  FileHandle file(OpenForAppend(m_logPath));
  if (!file.IsOpen()) return;
  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(file.Get(), &size)) return;
  if (size.QuadPart > kLogSizeLimit) {
    // One backup: an older one is replaced. When the move fails the line is appended to
    // the full log rather than emptying it.
    file.Reset();
    CString backup = m_logPath + L".bak";
    DeleteFileW(backup);
    MoveFileW(m_logPath, backup);
    file.Reset(OpenForAppend(m_logPath));
    if (!file.IsOpen()) return;
  }

  SYSTEMTIME now = {};
  GetLocalTime(&now);
  std::wstring line = platform::FormatWide(
      addLineEnd ? L"%s %02d-%02d-%02d %02d:%02d:%02d[%u] : %s\n" : L"%s %02d-%02d-%02d %02d:%02d:%02d[%u] : %s",
      WordOf(severity), now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
      static_cast<unsigned>(GetCurrentThreadId()), message);

  std::string bytes;
  if (!WideToUtf8(WithCrLf(line), bytes)) return;
  DWORD written = 0;
  WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}
