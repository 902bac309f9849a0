// What the benchmarks that drive the kit in their own process share: a clock, the message
// pump, files of many elements, and a dialog opened from a file, built, painted and closed.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kit/DlgBase.h"
#include "kit/DuiSystem.h"
#include "platform/CString.h"
#include "platform/MessagePump.h"

namespace bench {

// The dialog template the kit's dialogs are made from.
constexpr UINT kDialogTemplate = 102;

inline double NowMs() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// The thread's queued messages, run as the program's loop runs them (platform::PumpMessage).
inline void PumpPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) platform::PumpMessage(&msg);
}

// Runs the thread's messages as PumpPending does, waiting for more while none is queued,
// until done() holds or timeoutMs have passed. Returns as soon as it holds; true if it did.
template <typename Done>
bool PumpUntil(Done done, double timeoutMs) {
  const double deadline = NowMs() + timeoutMs;
  MSG msg;
  while (!done()) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      platform::PumpMessage(&msg);
      continue;
    }
    const double left = deadline - NowMs();
    if (left <= 0) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(left) + 1, QS_ALLINPUT);
  }
  return true;
}

inline bool WriteText(const CString& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

// count lines of format, each given its number (0, 1, ...).
inline std::string Elements(const char* format, int count) {
  std::string text;
  char line[256];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof(line), format, i);
    text += line;
  }
  return text;
}

// One opening of the dialog file, in ms: built and painted, then deleted. opened tells
// whether the dialog was built; a dialog kept (non-null keep) is not deleted.
inline double OpenDialog(const CString& file, bool& opened, std::unique_ptr<CDlgBase>* keep = nullptr) {
  const double start = NowMs();
  auto dialog = std::make_unique<CDlgBase>(kDialogTemplate, nullptr);
  dialog->SetXmlName(file);
  opened = dialog->Create(kDialogTemplate) && ::IsWindow(dialog->GetSafeHwnd());
  if (opened) {
    dialog->UpdateWindow();
    PumpPending();
  }
  const double took = NowMs() - start;
  if (keep != nullptr && opened) {
    *keep = std::move(dialog);
  } else {
    dialog.reset();
  }
  PumpPending();
  return took;
}

// "--runs N" and "--counts 1000,5000,100000" from the command line, over the defaults given.
inline void ReadRunsAndCounts(int argc, char** argv, int& runs, std::vector<int>& counts) {
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::string(argv[i]) == "--counts") {
      counts.clear();
      for (const char* p = argv[i + 1]; *p != '\0';) {
        counts.push_back(std::atoi(p));
        while (*p != '\0' && *p != ',') ++p;
        if (*p == ',') ++p;
      }
    }
  }
}

// The file's bytes appended since `from` bytes, moving `from` past them; empty when the
// file cannot be read.
inline std::string ReadTextFrom(const CString& path, size_t& from) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string text;
  LARGE_INTEGER size = {};
  LARGE_INTEGER at = {};
  at.QuadPart = LONGLONG(from);
  if (GetFileSizeEx(file, &size) && size.QuadPart > at.QuadPart && SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) {
    text.resize(size_t(size.QuadPart - at.QuadPart));
    DWORD read = 0;
    if (!ReadFile(file, text.data(), DWORD(text.size()), &read, nullptr)) read = 0;
    text.resize(read);
    from += read;
  }
  CloseHandle(file);
  return text;
}

// The limit that refused or cut a load, as the first such line of the log's lines names
// it: "hold more than 5000 controls" (or "rows", a menu's), "passes the limit of 320000
// elements one load reads", "only its first 100000 rows and tree nodes are read" and the
// like; empty when no line says a limit stopped a load.
inline std::string LimitRefusal(const std::string& lines) {
  for (const char* phrase : {"hold more than ", "passes the limit of ", "only its first "}) {
    const size_t at = lines.find(phrase);
    if (at == std::string::npos) continue;
    const size_t end = lines.find_first_of("\r\n;", at);
    return lines.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  return std::string();
}

// GDI+ and a kit whose program folder is a folder of its own under the temporary folder,
// with a resource index that only names the log, which takes the ERROR lines; the folder,
// with a trailing "\", where the files go.
class KitInFolder {
 public:
  explicit KitInFolder(LPCWSTR name) {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    m_folder = CString(temp) + name + L"\\";
    CreateDirectoryW(m_folder, nullptr);
    CreateDirectoryW(m_folder + L"xml", nullptr);
    WriteText(m_folder + L"xml\\resource.xml",
              "<?xml version=\"1.0\"?>\n<root>\n<res type=\"cfg\" name=\"logfile\" value=\"bench.log\"/>\n"
              "<res type=\"cfg\" name=\"loglevel\" value=\"4\"/>\n</root>\n");
    DeleteFileW(m_folder + L"bench.log");
    DuiSystem::SetAppFolder(m_folder);
    new DuiSystem(nullptr, 1033, L"", 7, 0, L"");
  }
  ~KitInFolder() { Stop(); }
  // The kit and GDI+ end here (once): for a process that is ended without unwinding.
  void Stop() {
    if (m_token == 0) return;
    DuiSystem::DestroyInstance();
    Gdiplus::GdiplusShutdown(m_token);
    m_token = 0;
  }
  KitInFolder(const KitInFolder&) = delete;
  KitInFolder& operator=(const KitInFolder&) = delete;

  const CString& Folder() const { return m_folder; }
  // The log's lines written since the last call, UTF-8.
  std::string NewLogLines() { return ReadTextFrom(m_folder + L"bench.log", m_logRead); }

 private:
  ULONG_PTR m_token = 0;
  CString m_folder;
  size_t m_logRead = 0;
};

}  // namespace bench
