// The kit's tray icon on a real window of the test standing in for the main dialog: the
// record it keeps, the notifications that reach a handler, and its removal at release.
#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "PackageBuilder.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/KitMessages.h"
#include "kit/TaskQueue.h"

namespace {

struct SeenMessage {
  UINT id;
  CString name;
  UINT message;
};

// Kept outside the handler, which the kit deletes at release.
struct HandlerJournal {
  std::vector<SeenMessage> seen;
};

class RecordingHandler : public CDuiHandler {
 public:
  explicit RecordingHandler(HandlerJournal& journal) : m_journal(journal) {}
  LRESULT OnDuiMessage(UINT uID, CString name, UINT uMsg, WPARAM, LPARAM) override {
    m_journal.seen.push_back({uID, name, uMsg});
    return 0;
  }

 private:
  HandlerJournal& m_journal;
};

LRESULT CALLBACK MainStandInProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KIT_TRAYNOTIFY && DuiSystem::HasInstance()) {
    DuiSystem::ObtainInstance()->HandleTrayNotify(nullptr, hwnd, lParam);
    return 0;
  }
  if (message == WM_KIT_RUNTASK) {
    // Only the kit's queue sends here.
    return reinterpret_cast<TaskQueue*>(lParam)->AnswerHandOver(wParam, lParam);
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A hidden top-level window of the test thread that answers the way the main dialog does.
class MainStandIn {
 public:
  MainStandIn() {
    static ATOM atom = [] {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = &MainStandInProc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"TrayTestMainWindow";
      return RegisterClassW(&wc);
    }();
    m_hwnd = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom)), L"main", WS_POPUP, 0, 0,
                             50, 50, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~MainStandIn() { DestroyWindow(m_hwnd); }
  MainStandIn(const MainStandIn&) = delete;
  MainStandIn& operator=(const MainStandIn&) = delete;
  HWND Handle() const { return m_hwnd; }

 private:
  HWND m_hwnd = nullptr;
};

// Handles messages until the condition holds or five seconds have passed.
template <typename Condition>
bool PumpUntil(Condition condition) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > 5000) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  return true;
}

// A kit with a tray image, an application name and the double-click setting given.
class TrayKit {
 public:
  explicit TrayKit(const std::string& doubleClickSetting = "", bool withTrayImage = true) {
    std::string entries = "<res type=\"str\" name=\"APP_NAME\" value=\"Tessamond\"/>\n";
    if (withTrayImage) entries += "<res type=\"img\" name=\"IDB_TRAY_ICON\" file=\"tray.png\"/>\n";
    if (!doubleClickSetting.empty()) {
      entries += "<res type=\"cfg\" name=\"trayDbClickMsg\" value=\"" + doubleClickSetting + "\"/>\n";
    }
    // The picture is a package member: members are decoded into icons of their own.
    std::string png;
    testsupport::ReadFileBytes(testsupport::DataFile(L"images\\alpha-2x2.png"), png);
    m_scratch.Write(L"Tessamond.ui", kittest::BuildPackage({
                                         {"xml/resource.xml", kittest::ResourceXml(entries)},
                                         {"tray.png", png},
                                     }));
    m_kit = m_scratch.Start(L"Tessamond.ui");
    m_kit->AddHandlerUnique(new RecordingHandler(m_journal));
  }
  ~TrayKit() { m_kit->GetTaskQueue()->SetMainDialogWindow(nullptr); }
  TrayKit(const TrayKit&) = delete;
  TrayKit& operator=(const TrayKit&) = delete;

  DuiSystem* Kit() const { return m_kit; }
  const std::vector<SeenMessage>& Seen() const { return m_journal.seen; }
  void Publish(HWND window) { m_kit->GetTaskQueue()->SetMainDialogWindow(window); }

 private:
  kittest::ScratchKit m_scratch;  // releases the kit
  HandlerJournal m_journal;
  DuiSystem* m_kit = nullptr;
};

// The shell still knows an icon of the window when it accepts a change to it.
bool ShellKnowsIcon(HWND window) {
  NOTIFYICONDATAW probe = {};
  probe.cbSize = NOTIFYICONDATAW_V2_SIZE;
  probe.hWnd = window;
  probe.uID = 1;
  probe.uFlags = NIF_TIP;
  return Shell_NotifyIconW(NIM_MODIFY, &probe) != FALSE;
}

TEST(TrayIcon, RefusedWithoutMainWindowOrIcon) {
  TrayKit tray;
  EXPECT_FALSE(tray.Kit()->CreateTrayIcon(nullptr, L"tray.png", L"tip", L""));
  EXPECT_EQ(0u, tray.Kit()->GetTrayIconRecord().cbSize);
  EXPECT_FALSE(tray.Kit()->ChangeTrayTip(L"text"));
  EXPECT_FALSE(tray.Kit()->ChangeTrayIcon(L"tray.png"));

  // With a window but neither a named icon nor an "IDB_TRAY_ICON" entry nothing is shown,
  // and the record does not claim otherwise.
}

TEST(TrayIcon, NothingShownWithoutAnIconName) {
  MainStandIn main;
  TrayKit tray("", false);
  tray.Publish(main.Handle());
  EXPECT_FALSE(tray.Kit()->CreateTrayIcon(nullptr, L"", L"tip", L""));
  EXPECT_EQ(0u, tray.Kit()->GetTrayIconRecord().cbSize);
  EXPECT_FALSE(ShellKnowsIcon(main.Handle()));
}

// Whether the icon is as large as the system's small icons.
bool IsSmallIcon(HICON icon) {
  ICONINFO info = {};
  if (!GetIconInfo(icon, &info)) return false;
  BITMAP bitmap = {};
  GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return bitmap.bmWidth == GetSystemMetrics(SM_CXSMICON) && bitmap.bmWidth > 2;
}

TEST(TrayIcon, RecordAndTipsOfTheShownIcon) {
  MainStandIn main;
  TrayKit tray;
  tray.Publish(main.Handle());
  CDuiHandler* menuHandler = tray.Kit()->GetFirstHandler();

  const CString longTip(L'x', 200);
  ASSERT_TRUE(tray.Kit()->CreateTrayIcon(menuHandler, L"", longTip, L"menu_own"));
  const NOTIFYICONDATAW& record = tray.Kit()->GetTrayIconRecord();
  EXPECT_EQ(static_cast<DWORD>(NOTIFYICONDATAW_V2_SIZE), record.cbSize);
  EXPECT_EQ(main.Handle(), record.hWnd);
  EXPECT_EQ(1u, record.uID);
  EXPECT_EQ(static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP), record.uFlags);
  EXPECT_EQ(static_cast<UINT>(WM_USER + 4), record.uCallbackMessage);
  EXPECT_NE(nullptr, record.hIcon);
  EXPECT_TRUE(IsSmallIcon(record.hIcon)) << "made at the size the notification area shows";
  EXPECT_EQ(CString(L'x', 127), CString(record.szTip));
  EXPECT_TRUE(ShellKnowsIcon(main.Handle()));

  // A tip of exactly 127 characters is kept whole.
  const CString name127 = CString(L"Tessamond\n") + CString(L'y', 117);
  EXPECT_TRUE(tray.Kit()->ChangeTrayTip(CString(L'y', 117)));
  EXPECT_EQ(name127, CString(record.szTip));
  EXPECT_EQ(static_cast<UINT>(NIF_MESSAGE | NIF_TIP), record.uFlags);
  EXPECT_TRUE(tray.Kit()->ChangeTrayTip(L""));
  EXPECT_EQ(CString(L"Tessamond"), CString(record.szTip));

  // A dotted name is a picture of the package, digits the number of a program resource.
  EXPECT_TRUE(tray.Kit()->ChangeTrayIcon(L"tray.png"));
  EXPECT_EQ(static_cast<UINT>(NIF_ICON), record.uFlags);
  EXPECT_NE(nullptr, record.hIcon);
  tray.Kit()->ChangeTrayIcon(L"7002");  // the program has no such icon
  EXPECT_EQ(nullptr, record.hIcon);
  EXPECT_TRUE(tray.Kit()->ChangeTrayIcon(L"7001"));
  EXPECT_NE(nullptr, record.hIcon);
  EXPECT_TRUE(IsSmallIcon(record.hIcon));

  // The program's icon is shared by every LoadIcon of it: the record holds a copy of its
  // own, which goes with the record while the shared one stays usable.
  const HICON shared = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(7001));
  ASSERT_NE(nullptr, shared);
  const HICON copy = record.hIcon;
  EXPECT_NE(shared, copy);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(copy, &info));
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);

  tray.Kit()->RemoveTrayIcon();
  EXPECT_EQ(0u, tray.Kit()->GetTrayIconRecord().cbSize);
  EXPECT_FALSE(ShellKnowsIcon(main.Handle()));
  EXPECT_FALSE(GetIconInfo(copy, &info)) << "the copy is destroyed with the entry";
  ASSERT_TRUE(GetIconInfo(shared, &info)) << "the shared icon is left alone";
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
}

TEST(TrayIcon, ReleaseOfTheKitRemovesTheIcon) {
  MainStandIn main;
  {
    TrayKit tray;
    tray.Publish(main.Handle());
    ASSERT_TRUE(tray.Kit()->CreateTrayIcon(nullptr, L"tray.png", L"", L""));
    EXPECT_EQ(CString(L"Tessamond"), CString(tray.Kit()->GetTrayIconRecord().szTip));
    ASSERT_TRUE(ShellKnowsIcon(main.Handle()));
  }
  EXPECT_FALSE(ShellKnowsIcon(main.Handle()));
}

TEST(TrayIcon, LeftButtonNotificationsReachTheHandlers) {
  struct Case {
    const char* setting;
    LPARAM mouse;
    bool delivered;
    UINT message;
  };
  const Case cases[] = {
      {"", WM_LBUTTONDOWN, true, 2},
      {"1", WM_LBUTTONDOWN, true, 2},
      {"1", WM_LBUTTONDBLCLK, true, 1},
      {"0", WM_LBUTTONDBLCLK, false, 0},  // brings the window back instead
      {"", WM_MOUSEMOVE, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("trayDbClickMsg=") + c.setting + " mouse=" + std::to_string(c.mouse));
    MainStandIn main;
    TrayKit tray(c.setting);
    tray.Publish(main.Handle());
    ASSERT_TRUE(tray.Kit()->CreateTrayIcon(nullptr, L"", L"", L""));

    SendMessageW(main.Handle(), WM_KIT_TRAYNOTIFY, 1, c.mouse);
    if (c.delivered) {
      ASSERT_TRUE(PumpUntil([&] { return !tray.Seen().empty(); }));
      ASSERT_EQ(1u, tray.Seen().size());
      EXPECT_EQ(800u, tray.Seen()[0].id);
      EXPECT_EQ(CString(L"tray.icon"), tray.Seen()[0].name);
      EXPECT_EQ(c.message, tray.Seen()[0].message);
    } else {
      PumpUntil([&] { return tray.Kit()->GetTaskQueue()->GetTaskCount() == 0; });
      EXPECT_TRUE(tray.Seen().empty());
    }
    EXPECT_EQ(c.mouse == WM_LBUTTONDBLCLK && !c.delivered, IsWindowVisible(main.Handle()) != FALSE);
  }
}

}  // namespace
