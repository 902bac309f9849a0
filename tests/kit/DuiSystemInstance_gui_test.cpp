// The running-instance message: a second program hands a block to this process, whose
// top-level window answers WM_KIT_INSTANCE the way the main dialog does.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/InstanceMessageBlock.h"

namespace {

constexpr UINT kAppId = 7;  // the id the scratch kit is started with

struct Delivery {
  UINT id;
  CString name;
  UINT message;
  WPARAM wParam;
  std::vector<BYTE> block;  // the bytes lParam pointed to during the call
};

struct Journal {
  std::vector<Delivery> deliveries;
};

class BlockRecorder : public CDuiHandler {
 public:
  explicit BlockRecorder(Journal& journal) : m_journal(journal) {}
  LRESULT OnDuiMessage(UINT uID, CString name, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(lParam);
    m_journal.deliveries.push_back({uID, name, uMsg, wParam, {bytes, bytes + sizeof(InstanceMessageBlock)}});
    return 0;
  }

 private:
  Journal& m_journal;
};

LRESULT CALLBACK ReceiverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KIT_INSTANCE && DuiSystem::HasInstance()) {
    return DuiSystem::ObtainInstance()->ReceiveInstanceMessage(wParam, lParam);
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The running instance: a kit named by its "appMutex", a recording handler and a top-level
// window (broadcasts reach top-level windows only).
class RunningInstance {
 public:
  explicit RunningInstance(const std::string& appMutex) {
    m_scratch.Write(L"xml\\resource.xml",
                    kittest::ResourceXml("<res type=\"cfg\" name=\"appMutex\" value=\"" + appMutex + "\"/>\n"));
    m_kit = m_scratch.Start();
    m_kit->AddHandlerUnique(new BlockRecorder(m_journal));
    static ATOM atom = [] {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = &ReceiverProc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"InstanceTestMainWindow";
      return RegisterClassW(&wc);
    }();
    m_hwnd = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom)), L"running", WS_POPUP, 0,
                             0, 20, 20, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~RunningInstance() { DestroyWindow(m_hwnd); }
  RunningInstance(const RunningInstance&) = delete;
  RunningInstance& operator=(const RunningInstance&) = delete;

  const std::vector<Delivery>& Deliveries() const { return m_journal.deliveries; }

 private:
  kittest::ScratchKit m_scratch;
  Journal m_journal;
  DuiSystem* m_kit = nullptr;
  HWND m_hwnd = nullptr;
};

CString SenderPath() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  CString folder(path);
  return folder.Left(folder.ReverseFind(L'\\') + 1) + L"InstanceSender.exe";
}

// Starts the sender and handles this thread's messages (the broadcast waits for them)
// until it ends. Its exit code, or -1 when it could not start or did not end in time.
int RunSender(const CString& arguments) {
  CString commandLine = L"\"" + SenderPath() + L"\" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return -1;
  }
  commandLine.ReleaseBuffer();
  CloseHandle(process.hThread);
  const DWORD start = GetTickCount();
  DWORD code = static_cast<DWORD>(-1);
  for (;;) {
    DWORD wait = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 100, QS_ALLINPUT);
    if (wait == WAIT_OBJECT_0) {
      GetExitCodeProcess(process.hProcess, &code);
      break;
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (GetTickCount() - start > 30000) {
      TerminateProcess(process.hProcess, 99);
      break;
    }
  }
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

UINT ReadUint(const std::vector<BYTE>& bytes, size_t offset) {
  UINT value = 0;
  memcpy(&value, bytes.data() + offset, sizeof(value));
  return value;
}

CString ReadText(const std::vector<BYTE>& bytes, size_t offset, size_t capacity) {
  const wchar_t* text = reinterpret_cast<const wchar_t*>(bytes.data() + offset);
  return CString(text, static_cast<int>(wcsnlen(text, capacity)));
}

TEST(InstanceMessage, SecondProgramHandsItsTextOver) {
  RunningInstance running("Tessamond");
  ASSERT_EQ(0, RunSender(L"send 7 Tessamond \"open settings\""));

  ASSERT_EQ(1u, running.Deliveries().size());
  const Delivery& d = running.Deliveries()[0];
  EXPECT_EQ(100u, d.id);
  EXPECT_EQ(CString(), d.name);
  EXPECT_EQ(0u, d.message);
  EXPECT_EQ(static_cast<WPARAM>(kAppId), d.wParam);
  EXPECT_EQ(CString(L"Tessamond"), ReadText(d.block, 0, 128));
  EXPECT_EQ(100u, ReadUint(d.block, 256));
  EXPECT_EQ(1u, ReadUint(d.block, 396));  // lParam
  EXPECT_EQ(CString(L"open settings"), ReadText(d.block, 400, 10240));
}

TEST(InstanceMessage, ForeignApplicationIdOrNameIsIgnored) {
  RunningInstance running("Tessamond");
  EXPECT_EQ(0, RunSender(L"send 8 Tessamond text"));
  EXPECT_EQ(0, RunSender(L"send 7 Tessamond2 text"));
  EXPECT_EQ(0, RunSender(L"send 7 tessamond text"));
  EXPECT_TRUE(running.Deliveries().empty());
}

TEST(InstanceMessage, BlockWithoutTerminatorsIsCutAtItsFields) {
  // The receiver keeps the first 127 characters of the name, so this name matches.
  RunningInstance running(std::string(127, 'A'));
  ASSERT_EQ(0, RunSender(L"unterminated 7"));

  ASSERT_EQ(1u, running.Deliveries().size());
  const Delivery& d = running.Deliveries()[0];
  EXPECT_EQ(CString(L'C', 63), d.name);
  EXPECT_EQ(CString(L'D', 10239), ReadText(d.block, 400, 10240));
}

// Within one process: the sender's cuts and fixed fields, whatever the caller passes.
TEST(InstanceMessage, SenderCutsLongFieldsAndFixesTheControlId) {
  const CString name(L'n', 200);
  RunningInstance running(std::string(127, 'n'));
  ASSERT_TRUE(DuiSystem::NotifyRunningInstance(55, kAppId, 9, name, CString(L'd', 12000)));

  ASSERT_EQ(1u, running.Deliveries().size());
  const Delivery& d = running.Deliveries()[0];
  EXPECT_EQ(100u, d.id);
  EXPECT_EQ(55u, d.message);
  EXPECT_EQ(CString(L'n', 127), ReadText(d.block, 0, 128));
  EXPECT_EQ(9u, ReadUint(d.block, 396));
  EXPECT_EQ(CString(L'd', 10239), ReadText(d.block, 400, 10240));
  EXPECT_EQ(0u, ReadUint(d.block, 20880));
}

}  // namespace
