// Handlers and the objects they serve going at different times: a handler whose dialog or
// control was deleted, and dialogs, controls and menus whose handler was dropped. The
// suites run with Wine's heap checks, so a read of what was deleted faults.
#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DialogClicks.h"
#include "KitFixture.h"
#include "MenuWindows.h"
#include "kit/ControlBase.h"
#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/KitMessages.h"
#include "kit/controls/DuiMenu.h"
#include "kit/controls/MenuItem.h"
#include "platform/MessagePump.h"
#include "tests/support/HeapUse.h"
#include "tests/support/MessagePumping.h"

namespace {

using kittest::LiveMenus;
using kittest::OpenMenuOfThisThread;
using testsupport::HeapBytesInUse;
using testsupport::PumpPending;
using testsupport::PumpUntil;

constexpr UINT kTemplate = 102;
constexpr UINT kGoId = 4100;

std::string InlineDialog(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"200\" height=\"100\"><body>" + body +
         "</body></dlg>\n";
}

using kittest::ClickControl;

// Looks for "go" through every operation of the base class each time it is told of
// something, as an application's handler does when the tray icon or a timer calls.
class LookupHandler : public CDuiHandler {
 public:
  LRESULT OnDuiMessage(UINT, CString, UINT, WPARAM, LPARAM) override {
    LookUp();
    return 0;
  }
  void OnTimerEvent(UINT, CString) override { LookUp(); }

  int calls = 0;
  int found = 0;  // calls in which any operation reached a control

  void LookUp() {
    ++calls;
    const bool any = FindControlByName(L"go") != nullptr || FindControlById(kGoId) != nullptr ||
                     !GetControlTitle(L"go").IsEmpty();
    ShowControl(L"go", FALSE);
    SetControlDisabled(L"go", TRUE);
    SetControlTitle(L"go", L"changed");
    if (any) ++found;
  }
};

// Writes its tag to a log the test owns, which outlives the handler, and may drop a
// handler (itself included) when told; nothing of it is read after the drop.
class LoggingHandler : public CDuiHandler {
 public:
  LoggingHandler(std::vector<char>* log, char tag) : m_log(log), m_tag(tag) {}
  LRESULT OnDuiMessage(UINT, CString, UINT, WPARAM, LPARAM) override {
    Told();
    return 0;
  }
  void OnTimerEvent(UINT, CString) override { Told(); }

  CDuiHandler* dropWhenTold = nullptr;

 private:
  void Told() {
    m_log->push_back(m_tag);
    CDuiHandler* drop = dropWhenTold;
    dropWhenTold = nullptr;
    if (drop != nullptr) DuiSystem::ObtainInstance()->DropHandler(drop);
  }

  std::vector<char>* m_log;
  char m_tag;
};

class KitHandlerLifetime : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(
        L"xml\\resource.xml",
        kittest::ResourceXml(
            R"(<res type="cfg" name="logfile" value="kit.log"/><res type="cfg" name="loglevel" value="0"/>)"));
    m_kit.Start(L"", 1033, L"", kTemplate);
    m_system = DuiSystem::ObtainInstance();
  }
  void TearDown() override {
    DuiSystem::DestroyInstance();
    PumpPending();
  }

  // A listed modeless dialog with a window, shown so that it takes clicks.
  CDlgBase* OpenListed(const std::string& body, LPCWSTR name) {
    CDlgBase* dialog =
        m_system->CreateDialogFromXml(CString(InlineDialog(body).c_str()), nullptr, name, FALSE, 0, TRUE);
    EXPECT_NE(nullptr, dialog);
    PumpPending();
    return dialog;
  }

  // The main dialog, its tray menu a file of one item.
  CDlgBase* OpenMainWithTrayMenu(const std::string& body) {
    m_kit.Write(L"tray_menu.xml",
                "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<menu><item title=\"One\"/></menu>\n");
    CDlgBase* main = OpenListed(body, L"dlg_main");
    if (main != nullptr) main->SetTrayMenuXml(m_kit.File(L"tray_menu.xml"));
    return main;
  }

  kittest::ScratchKit m_kit;
  DuiSystem* m_system = nullptr;
};

// The main dialog has no handler: its button's clicks go to every listed handler.
const char kMainBody[] = "<button name=\"other\" pos=\"0,0,50,20\"/>";
const char kServedBody[] =
    "<div name=\"box\" pos=\"0,0,200,100\"><button name=\"go\" id=\"4100\" title=\"Go\" "
    "pos=\"10,10,60,30\"/></div>"
    "";

TEST_F(KitHandlerLifetime, HandlerWhoseObjectWentFindsNothingWhereverItIsCalledFrom) {
  enum class Gone { Dialog, ControlWithItsDialog, ControlAlone };
  enum class Call { Broadcast, ClickInADialogWithoutHandler, NamedMainTimer };
  struct Case {
    const char* label;
    Gone gone;
    Call call;
  };
  const Case cases[] = {
      {"dialog, broadcast", Gone::Dialog, Call::Broadcast},
      {"dialog, click elsewhere", Gone::Dialog, Call::ClickInADialogWithoutHandler},
      {"dialog, main timer", Gone::Dialog, Call::NamedMainTimer},
      {"control with its dialog, broadcast", Gone::ControlWithItsDialog, Call::Broadcast},
      {"control alone, click elsewhere", Gone::ControlAlone, Call::ClickInADialogWithoutHandler},
      {"control alone, main timer", Gone::ControlAlone, Call::NamedMainTimer},
  };
  CDlgBase* main = OpenListed(kMainBody, L"dlg_main");
  ASSERT_NE(nullptr, main);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CDlgBase* served = OpenListed(kServedBody, L"served");
    ASSERT_NE(nullptr, served);
    auto* handler = new LookupHandler;
    const bool onControl = c.gone != Gone::Dialog;
    ASSERT_TRUE(m_system->AttachHandler(served, handler, onControl ? L"go" : L"", FALSE));
    handler->LookUp();
    ASSERT_EQ(1, handler->found) << "the lookups work while the object lives";

    if (c.gone == Gone::ControlAlone) {
      auto* box = dynamic_cast<CControlBase*>(served->FindControlByName(L"box"));
      ASSERT_NE(nullptr, box);
      ASSERT_TRUE(box->RemoveChild(box->FindChildByName(L"go")));
    } else {
      m_system->DeleteDialog(served);
      served = nullptr;
    }
    EXPECT_EQ(nullptr, handler->GetAttachedObject());

    const int before = handler->calls;
    switch (c.call) {
      case Call::Broadcast:
        m_system->BroadcastToHandlers(100, L"", 1, 0, 0);
        break;
      case Call::ClickInADialogWithoutHandler:
        ClickControl(main, main->FindControlByName(L"other"));
        ASSERT_TRUE(PumpUntil([&] { return handler->calls > before; }));
        break;
      case Call::NamedMainTimer: {
        const UINT timer = m_system->AddMainTimer(10, L"lookup", TRUE);
        ASSERT_NE(0u, timer);
        ASSERT_TRUE(PumpUntil([&] { return handler->calls > before; }));
        m_system->RemoveMainTimerByName(L"lookup");
        break;
      }
    }
    EXPECT_GT(handler->calls, before);
    EXPECT_EQ(1, handler->found) << "nothing is found once the object is gone";

    if (served != nullptr) m_system->DeleteDialog(served);
    m_system->DropHandler(handler);
  }
}

// The tray icon's right click, sent to the main dialog's window: the menu it opened.
CDuiMenu* OpenTrayMenu(CDlgBase* main) {
  main->SendMessage(WM_KIT_TRAYNOTIFY, 1, WM_RBUTTONUP);
  PumpPending();
  return OpenMenuOfThisThread();
}

// Closes the menu and waits until its window is gone.
bool CloseMenu(CDuiMenu* menu) {
  ::SendMessageW(menu->GetSafeHwnd(), WM_CLOSE, 0, 0);
  return PumpUntil([] { return OpenMenuOfThisThread() == nullptr; });
}

// A real click on the menu's row of that id, the cursor coming from its left.
void ClickRow(CDuiMenu* menu, UINT id) {
  CPoint row = menu->FindControlById(id)->GetBounds().CenterPoint();
  menu->ClientToScreen(&row);
  ::SetCursorPos(row.x - 5, row.y);
  testsupport::ClickAt(row.x, row.y);
}

TEST_F(KitHandlerLifetime, DroppedHandlerIsForgottenByEverythingThatHeldIt) {
  enum class Held { ByDialog, ByControl, ByTrayMenu, ByOpenMenu };
  struct Case {
    const char* label;
    Held held;
  };
  const Case cases[] = {
      {"dialog", Held::ByDialog},
      {"control", Held::ByControl},
      {"tray menu to open", Held::ByTrayMenu},
      {"open tray menu", Held::ByOpenMenu},
  };
  m_kit.Write(L"tray_menu.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<menu><item title=\"One\"/><item "
              "title=\"Two\"/></menu>\n");
  CDlgBase* main = OpenListed(kMainBody, L"dlg_main");
  ASSERT_NE(nullptr, main);
  main->SetTrayMenuXml(m_kit.File(L"tray_menu.xml"));
  std::vector<char> log;
  m_system->AddHandlerUnique(new LoggingHandler(&log, 'w'));  // hears what no handler takes

  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CDlgBase* served = OpenListed(kServedBody, L"served");
    ASSERT_NE(nullptr, served);
    CControlBase* go = served->FindControlByName(L"go");
    ASSERT_NE(nullptr, go);
    auto* handler = new LoggingHandler(&log, 'h');
    CDuiMenu* menu = nullptr;
    switch (c.held) {
      case Held::ByDialog:
        ASSERT_TRUE(m_system->AttachHandler(served, handler, L"", FALSE));
        break;
      case Held::ByControl:
        ASSERT_TRUE(m_system->AttachHandler(served, handler, L"go", FALSE));
        break;
      case Held::ByTrayMenu:
        m_system->AddHandlerUnique(handler);
        main->SetTrayMenuHandler(handler);
        break;
      case Held::ByOpenMenu:
        m_system->AddHandlerUnique(handler);
        main->SetTrayMenuHandler(handler);
        menu = OpenTrayMenu(main);
        ASSERT_NE(nullptr, menu);
        ASSERT_EQ(handler, menu->GetHandler());
        break;
    }

    ASSERT_TRUE(m_system->DropHandler(handler));
    EXPECT_FALSE(m_system->DropHandler(handler)) << "listed no more";
    EXPECT_EQ(nullptr, served->GetHandler());
    EXPECT_EQ(nullptr, go->GetHandler());
    EXPECT_EQ(nullptr, main->GetTrayMenuHandler());
    if (menu != nullptr) {
      EXPECT_EQ(nullptr, menu->GetHandler());
      ASSERT_TRUE(CloseMenu(menu));
    }
    if (c.held == Held::ByTrayMenu) {
      // The menu opens without a handler; its file is there, so it does open.
      CDuiMenu* opened = OpenTrayMenu(main);
      ASSERT_NE(nullptr, opened);
      EXPECT_EQ(nullptr, opened->GetHandler());
      ASSERT_TRUE(CloseMenu(opened));
    }

    // With its handler gone, a click in the dialog goes to every listed handler.
    log.clear();
    ClickControl(served, go);
    ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }));
    EXPECT_EQ(std::vector<char>(log.size(), 'w'), log)
        << "the press and the click reach the listed handler only";
    m_system->DeleteDialog(served);
  }
}

// Any process can post the tray icon's right click to the main dialog, twice before the
// first menu is dealt with. The tray menu handler serves the main dialog again once the
// menus are closed, in the order they opened.
TEST_F(KitHandlerLifetime, TrayMenuAskedForTwiceGivesTheHandlerBackToTheMainDialog) {
  CDlgBase* main = OpenMainWithTrayMenu(kServedBody);
  ASSERT_NE(nullptr, main);
  auto* handler = new CDuiHandler;
  ASSERT_TRUE(m_system->AttachHandler(main, handler, L"", FALSE));
  main->SetTrayMenuHandler(handler);
  const HWND window = main->GetSafeHwnd();

  ::PostMessageW(window, WM_KIT_TRAYNOTIFY, 1, WM_RBUTTONUP);
  ASSERT_TRUE(PumpUntil([] { return OpenMenuOfThisThread() != nullptr; }));
  const HWND first = OpenMenuOfThisThread()->GetSafeHwnd();
  ::PostMessageW(window, WM_KIT_TRAYNOTIFY, 1, WM_RBUTTONUP);
  PumpPending();
  if (::IsWindow(first)) ::SendMessageW(first, WM_CLOSE, 0, 0);
  PumpPending();
  while (CDuiMenu* menu = OpenMenuOfThisThread()) ASSERT_TRUE(CloseMenu(menu));
  // A menu gives the handler back when its object goes, at the loop's turn.
  PumpUntil([&] { return handler->GetAttachedObject() == static_cast<CDuiObject*>(main); });

  EXPECT_EQ(static_cast<CDuiObject*>(main), handler->GetAttachedObject());
  EXPECT_NE(nullptr, handler->FindControlByName(L"go")) << "the handler serves nothing";
}

// Answers the click of a tray menu's row with a modal dialog of the kit owned by the main
// dialog. From the dialog's own loop, once it shows, it runs whileModal (the user at the
// tray icon meanwhile) and then ends it; a dialog still up after about four seconds is
// ended anyway, so that a broken test fails instead of hanging.
class ModalDialogHandler : public CDuiHandler {
 public:
  ModalDialogHandler(CDlgBase* owner, std::function<void()> whileModal)
      : m_owner(owner), m_whileModal(std::move(whileModal)) {}
  LRESULT OnDuiMessage(UINT, CString, UINT uMsg, WPARAM, LPARAM) override {
    if (uMsg != EVENT_CLICK || s_running != nullptr) return 0;
    s_running = this;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &ModalDialogHandler::Tick);
    DuiSystem::ObtainInstance()->ShowDialogFromXml(CString(InlineDialog(kModalBody).c_str()), m_owner, L"modal",
                                                   TRUE);
    ::KillTimer(nullptr, timer);
    s_running = nullptr;
    ++modalsEnded;
    return 0;
  }

  int modalsEnded = 0;

 private:
  static constexpr char kModalBody[] = "<button name=\"nothing\" pos=\"0,0,50,20\"/>";

  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (s_running != nullptr) s_running->Step();
  }
  void Step() {
    // whileModal pumps: the ticks it dispatches find it running.
    if (m_stepping) return;
    CDlgBase* modal = DuiSystem::ObtainInstance()->FindDialogByName(L"modal");
    if (modal == nullptr || !modal->IsWindow()) return;
    if (!modal->IsWindowVisible() && ++m_ticks < 200) return;
    m_stepping = true;
    if (m_whileModal && modal->IsWindowVisible()) std::exchange(m_whileModal, nullptr)();
    m_stepping = false;
    modal->PostMessage(WM_KIT_ENDDIALOG, IDCANCEL, 0);
  }

  static inline ModalDialogHandler* s_running = nullptr;
  CDlgBase* m_owner;
  std::function<void()> m_whileModal;
  bool m_stepping = false;
  int m_ticks = 0;
};

// The tray icon answers while a dialog opened from its menu's row is modal: that menu has
// closed, though its object waits for the row's click to return, and a right click opens a
// new menu; one more, while that one is open, opens nothing. The tray menu handler serves
// the main dialog again once both menus have gone, whichever of them goes last.
TEST_F(KitHandlerLifetime, TrayMenuOpensAgainWhileADialogFromItsRowIsModal) {
  struct Case {
    const char* label;
    bool closedWhileModal;  // the new menu; otherwise once the dialog has ended
  };
  const Case cases[] = {
      {"the new menu closed while the dialog is up", true},
      {"the new menu closed after the dialog ended", false},
  };
  CDlgBase* main = OpenMainWithTrayMenu(kMainBody);
  ASSERT_NE(nullptr, main);
  const HWND window = main->GetSafeHwnd();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bool firstClosed = false;
    HWND opened = nullptr;
    int menusAfterAnotherClick = 0;
    auto* handler = new ModalDialogHandler(main, [&] {
      firstClosed = PumpUntil([] { return LiveMenus() == 0; });
      ::SendMessageW(window, WM_KIT_TRAYNOTIFY, 1, WM_RBUTTONUP);
      CDuiMenu* menu = OpenMenuOfThisThread();
      opened = menu != nullptr ? menu->GetSafeHwnd() : nullptr;
      ::SendMessageW(window, WM_KIT_TRAYNOTIFY, 1, WM_RBUTTONUP);
      menusAfterAnotherClick = LiveMenus();
      if (c.closedWhileModal && menu != nullptr) CloseMenu(menu);
    });
    ASSERT_TRUE(m_system->AttachHandler(main, handler, L"", FALSE));
    main->SetTrayMenuHandler(handler);

    CDuiMenu* first = OpenTrayMenu(main);
    ASSERT_NE(nullptr, first);
    ClickRow(first, 100);
    ASSERT_TRUE(PumpUntil([&] { return handler->modalsEnded == 1; }, 8000));
    EXPECT_TRUE(firstClosed) << "the menu of the row stayed open under the dialog";
    EXPECT_NE(nullptr, opened) << "the tray icon's right click opened no menu while the dialog was up";
    EXPECT_EQ(1, menusAfterAnotherClick) << "a right click while a tray menu was open";
    if (!c.closedWhileModal && opened != nullptr) {
      EXPECT_TRUE(::IsWindow(opened)) << "the new menu closed with the dialog";
      if (CDuiMenu* menu = OpenMenuOfThisThread()) ASSERT_TRUE(CloseMenu(menu));
    }
    PumpUntil([&] { return handler->GetAttachedObject() == static_cast<CDuiObject*>(main); });
    EXPECT_EQ(static_cast<CDuiObject*>(main), handler->GetAttachedObject());
    ASSERT_TRUE(m_system->DropHandler(handler));
  }
}

// A menu is built with its handler attached, so the handler hears that it is ready while
// the tray message that opens it is still being dispatched.
TEST_F(KitHandlerLifetime, MenuHandlerThrowingWhenReadyIsLoggedAndTheMenuOpens) {
  class ThrowingWhenReady : public CDuiHandler {
   public:
    void OnObjectReady() override { throw std::runtime_error("menu handler broke"); }
  };
  CDlgBase* main = OpenMainWithTrayMenu(kMainBody);
  ASSERT_NE(nullptr, main);
  auto* handler = new ThrowingWhenReady;
  m_system->AddHandlerUnique(handler);
  main->SetTrayMenuHandler(handler);

  CDuiMenu* menu = OpenTrayMenu(main);
  ASSERT_NE(nullptr, menu);
  EXPECT_EQ(handler, menu->GetHandler());
  ASSERT_TRUE(CloseMenu(menu));
  const std::string log = kittest::ReadText(m_kit.File(L"kit.log"));
  EXPECT_NE(std::string::npos, log.find("OnObjectReady")) << log;
  EXPECT_NE(std::string::npos, log.find("menu handler broke")) << log;
}

TEST_F(KitHandlerLifetime, HandlerDroppedWhileTheHandlersAreToldLeavesTheOthersTold) {
  struct Case {
    const char* label;
    int dropper;  // index of the handler that drops one when told
    int dropped;
    const char* told;
  };
  const Case cases[] = {
      {"the first drops itself", 0, 0, "abc"},
      {"the first drops the next", 0, 1, "ac"},
      {"the second drops the first", 1, 0, "abc"},
      {"the first drops the last", 0, 2, "ab"},
  };
  for (bool timer : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (timer ? ", timer" : ", broadcast"));
      std::vector<char> log;
      LoggingHandler* handlers[3];
      for (int i = 0; i < 3; ++i) {
        handlers[i] = new LoggingHandler(&log, char('a' + i));
        m_system->AddHandlerUnique(handlers[i]);
      }
      handlers[c.dropper]->dropWhenTold = handlers[c.dropped];
      if (timer) {
        m_system->DispatchTimerToHandlers(7, L"tick");
      } else {
        m_system->BroadcastToHandlers(100, L"", 1, 0, 0);
      }
      EXPECT_EQ(std::string(c.told), std::string(log.begin(), log.end()));
      EXPECT_EQ(2u, m_system->GetHandlers().size());
      for (int i = 0; i < 3; ++i) {
        if (i != c.dropped) m_system->DropHandler(handlers[i]);
      }
    }
  }
}

// What a menu row's handler does when told of the click.
enum class RowAnswer { DropItself, DeleteOpener, ReleaseKit };

// Answers the click of a row by taking something away; it counts the clicks in the test's
// own counter and reads nothing of itself afterwards, as it may be gone.
class TakingAwayHandler : public CDuiHandler {
 public:
  TakingAwayHandler(RowAnswer answer, CDlgBase* opener, int* clicks)
      : m_answer(answer), m_opener(opener), m_clicks(clicks) {}
  LRESULT OnDuiMessage(UINT, CString, UINT uMsg, WPARAM, LPARAM) override {
    if (uMsg != EVENT_CLICK) return 0;
    ++*m_clicks;
    switch (m_answer) {
      case RowAnswer::DropItself: DuiSystem::ObtainInstance()->DropHandler(this); break;
      case RowAnswer::DeleteOpener: DuiSystem::ObtainInstance()->DeleteDialog(m_opener); break;
      case RowAnswer::ReleaseKit: DuiSystem::DestroyInstance(); break;
    }
    return 0;
  }

 private:
  RowAnswer m_answer;
  CDlgBase* m_opener;
  int* m_clicks;
};

// A row's handler that drops itself, deletes the dialog the menu was opened for or
// releases the kit: the menu closes and its object is freed once the loop turns, whether
// the handler was the menu's own or reached through the dialog.
// A window that never validates itself keeps a paint pending for as long as it shows, and
// a pump takes a paint before any timer: no thread timer ever arrives meanwhile.
class NeverPainted {
 public:
  NeverPainted() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &Procedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TmNeverPainted";
    ::RegisterClassW(&wc);
    m_hwnd = ::CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 1200, 980, 20,
                               20, nullptr, nullptr, wc.hInstance, nullptr);
    ::ShowWindow(m_hwnd, SW_SHOWNA);
    ::InvalidateRect(m_hwnd, nullptr, FALSE);
  }
  ~NeverPainted() { ::DestroyWindow(m_hwnd); }
  NeverPainted(const NeverPainted&) = delete;
  NeverPainted& operator=(const NeverPainted&) = delete;
  bool PaintPending() const { return ::GetUpdateRect(m_hwnd, nullptr, FALSE) != FALSE; }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return msg == WM_PAINT ? 0 : ::DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  HWND m_hwnd = nullptr;
};

// The menu closed by a row whose handler dropped itself waited for the loop's thread timer,
// which a queue that always holds a paint never brings. Under the program's loop it goes
// when the click's dispatch returns.
TEST_F(KitHandlerLifetime, MenuWhoseRowHandlerDropsItselfGoesWhenTheClicksDispatchReturns) {
  m_kit.Write(L"row_menu.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<menu><item title=\"One\"/></menu>\n");
  CDlgBase* opener = OpenListed(kMainBody, L"opener");
  ASSERT_NE(nullptr, opener);
  int clicks = 0;
  auto* handler = new TakingAwayHandler(RowAnswer::DropItself, opener, &clicks);
  m_system->AddHandlerUnique(handler);
  CDuiMenu* menu =
      CDuiMenu::LoadForOpener(opener, opener->GetSafeHwnd(), m_kit.File(L"row_menu.xml"), CPoint(300, 200), handler);
  ASSERT_NE(nullptr, menu);
  CRect rc;
  menu->GetWindowRect(&rc);
  menu->ShowAt(rc);
  PumpPending();
  const WeakRef<CDuiMenu> ref = menu;
  {
    const NeverPainted busy;
    ClickRow(menu, 100);
    // The program's loop, one message at a time: the pending paint never lets it idle.
    const DWORD start = ::GetTickCount();
    MSG msg;
    while (ref.Get() != nullptr && ::GetTickCount() - start < 400) {
      if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) platform::PumpMessage(&msg);
    }
    EXPECT_TRUE(busy.PaintPending()) << "the queue held a paint throughout";
  }
  EXPECT_EQ(1, clicks);
  EXPECT_EQ(nullptr, ref.Get()) << "the menu waits for a turn that never comes";
  m_system->DeleteDialog(opener);
  PumpPending();
}

TEST_F(KitHandlerLifetime, MenuWhoseRowHandlerTakesThingsAwayIsFreed) {
  m_kit.Write(L"row_menu.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<menu><item title=\"One\"/></menu>\n");
  struct Case {
    const char* label;
    RowAnswer answer;
    bool menusOwn;  // bound to the menu; otherwise to the dialog it was opened for
  };
  const Case cases[] = {
      {"the menu's handler drops itself", RowAnswer::DropItself, true},
      {"the dialog's handler drops itself", RowAnswer::DropItself, false},
      {"the menu's handler deletes the dialog", RowAnswer::DeleteOpener, true},
      {"the dialog's handler deletes the dialog", RowAnswer::DeleteOpener, false},
      {"the menu's handler releases the kit", RowAnswer::ReleaseKit, true},
      {"the dialog's handler releases the kit", RowAnswer::ReleaseKit, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (!DuiSystem::HasInstance()) m_system = m_kit.Start(L"", 1033, L"", kTemplate);
    CDlgBase* opener = OpenListed(kMainBody, L"opener");
    ASSERT_NE(nullptr, opener);
    int clicks = 0;
    auto* handler = new TakingAwayHandler(c.answer, opener, &clicks);
    if (c.menusOwn) {
      m_system->AddHandlerUnique(handler);
    } else {
      ASSERT_TRUE(m_system->AttachHandler(opener, handler, L"", FALSE));
    }
    CDuiMenu* menu = CDuiMenu::LoadForOpener(opener, opener->GetSafeHwnd(), m_kit.File(L"row_menu.xml"),
                                             CPoint(300, 200), c.menusOwn ? handler : nullptr);
    ASSERT_NE(nullptr, menu);
    CRect rc;
    menu->GetWindowRect(&rc);
    menu->ShowAt(rc);
    PumpPending();
    const WeakRef<CDuiMenu> ref = menu;
    ClickRow(menu, 100);
    ASSERT_TRUE(PumpUntil([&] { return clicks == 1; }));
    EXPECT_TRUE(PumpUntil([&] { return ref.Get() == nullptr; })) << "the menu is still there";
    if (c.answer == RowAnswer::DropItself) m_system->DeleteDialog(opener);
  }
}

// The same for a row's handler that drops itself, reached by the other routes a menu is
// opened and told by: the tray icon's menu and its sub-menu, and a "menu:" button's menu
// whose rows have no handler of their own, heard by the dialog's handler or, with none, by
// the listed handlers.
TEST_F(KitHandlerLifetime, MenuOfEveryOpenerIsFreedWhenItsRowHandlerDropsItself) {
  m_kit.Write(L"xml\\drop_menu.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<menu width=\"160\"><item title=\"One\"/>"
              "<menuitem name=\"sub\" id=\"35\" title=\"More\"><menuitem name=\"sub.one\" id=\"41\" "
              "title=\"One\"/></menuitem></menu>\n");
  enum class Route { TrayRow, TraySubMenuRow, ButtonDialogHandler, ButtonListedHandler };
  struct Case {
    const char* label;
    Route route;
  };
  const Case cases[] = {
      {"tray menu row", Route::TrayRow},
      {"tray sub-menu row", Route::TraySubMenuRow},
      {"button's menu, the dialog's handler", Route::ButtonDialogHandler},
      {"button's menu, a listed handler", Route::ButtonListedHandler},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CDlgBase* opener =
        OpenListed(R"(<button name="open" pos="10,10,90,40" action="menu:drop_menu.xml"/>)", L"opener");
    ASSERT_NE(nullptr, opener);
    int clicks = 0;
    auto* handler = new TakingAwayHandler(RowAnswer::DropItself, opener, &clicks);
    CDuiMenu* menu = nullptr;
    if (c.route == Route::TrayRow || c.route == Route::TraySubMenuRow) {
      m_system->AddHandlerUnique(handler);
      opener->SetTrayMenuXml(m_kit.File(L"xml\\drop_menu.xml"));
      opener->SetTrayMenuHandler(handler);
      menu = OpenTrayMenu(opener);
    } else {
      if (c.route == Route::ButtonDialogHandler) {
        ASSERT_TRUE(m_system->AttachHandler(opener, handler, L"", FALSE));
      } else {
        m_system->AddHandlerUnique(handler);
      }
      CControlBase* button = opener->FindControlByName(L"open");
      CPoint centre = button->GetBounds().CenterPoint();
      opener->ClientToScreen(&centre);
      testsupport::ClickAt(centre.x, centre.y);
      ASSERT_TRUE(PumpUntil([&] { return dynamic_cast<CDuiMenu*>(button->GetOpenPopup()) != nullptr; }));
      PumpPending();
      menu = dynamic_cast<CDuiMenu*>(button->GetOpenPopup());
    }
    ASSERT_NE(nullptr, menu);
    const WeakRef<CDuiMenu> ref = menu;
    WeakRef<CDuiMenu> subRef;
    if (c.route == Route::TraySubMenuRow) {
      auto* row = static_cast<CMenuItem*>(menu->FindControlByName(L"sub"));
      CPoint centre = row->GetBounds().CenterPoint();
      menu->ClientToScreen(&centre);
      ::SetCursorPos(centre.x - 10, centre.y);
      ::SetCursorPos(centre.x, centre.y);
      ASSERT_TRUE(
          PumpUntil([&] { return row->GetSubMenu() != nullptr && row->GetSubMenu()->IsWindowVisible(); }));
      subRef = row->GetSubMenu();
      ClickRow(row->GetSubMenu(), 41);
    } else {
      ClickRow(menu, 100);
    }
    ASSERT_TRUE(PumpUntil([&] { return clicks == 1; }));
    EXPECT_TRUE(PumpUntil([&] { return ref.Get() == nullptr && subRef.Get() == nullptr; }))
        << "a menu is still there";
    m_system->DeleteDialog(opener);
  }
}

// Removes the reporting control from its panel when told; the log outlives the handler.
class RemovingHandler : public CDuiHandler {
 public:
  explicit RemovingHandler(std::vector<CString>* names) : m_names(names) {}
  LRESULT OnDuiMessage(UINT, CString name, UINT uMsg, WPARAM, LPARAM) override {
    if (uMsg != EVENT_CLICK) return 0;
    m_names->push_back(name);
    CDlgBase* dialog = DuiSystem::ObtainInstance()->GetDialogAt(0);
    CControlBase* box = dialog->FindControlByName(L"box");
    CControlBase* reporting = dialog->FindControlByName(name);
    if (box != nullptr && reporting != nullptr) box->RemoveChild(reporting);
    return 0;
  }

 private:
  std::vector<CString>* m_names;
};

// The broadcast carries the reporting control's name to every handler, also after one of
// them deleted that control.
TEST_F(KitHandlerLifetime, ControlRemovedByOneHandlerIsStillNamedToTheNext) {
  CDlgBase* main = OpenListed(kServedBody, L"main");
  ASSERT_NE(nullptr, main);
  std::vector<CString> names;
  m_system->AddHandlerUnique(new RemovingHandler(&names));
  m_system->AddHandlerUnique(new RemovingHandler(&names));
  CControlBase* go = main->FindControlByName(L"go");
  ASSERT_NE(nullptr, go);
  kittest::ClickControl(main, go);
  EXPECT_EQ(std::vector<CString>({L"go", L"go"}), names);
  EXPECT_EQ(nullptr, main->FindControlByName(L"go"));
}



// Removes the clicked control from its panel, through the dialog it is attached to.
class RemovingOwnHandler : public CDuiHandler {
 public:
  LRESULT OnDuiMessage(UINT, CString name, UINT uMsg, WPARAM, LPARAM) override {
    auto* dialog = dynamic_cast<CDlgBase*>(GetAttachedObject());
    if (uMsg != EVENT_CLICK || dialog == nullptr) return 0;
    CControlBase* box = dialog->FindControlByName(L"box");
    CControlBase* reporting = dialog->FindControlByName(name);
    if (box != nullptr && reporting != nullptr) box->RemoveChild(reporting);
    return 0;
  }
};

// Counts the heap, so it runs without Wine's heap checks: with them the heap in use moves
// by tens of kilobytes that the program did not ask for (freed blocks are held back).
class HeapOfDeletedDialogs : public KitHandlerLifetime {};

// A dialog whose buttons a click removes, deleted afterwards, a hundred times over: the heap
// keeps only the handler attached to each, which the kit owns and keeps listed until its
// release frees it. The release after a hundred such dialogs leaves what it leaves after
// none.
TEST_F(HeapOfDeletedDialogs, OnlyTheirHandlersStayAndOnlyUntilTheRelease) {
  const std::string body =
      "<div name=\"box\" pos=\"0,0,200,100\"><button name=\"a\" id=\"4100\" pos=\"10,10,60,30\"/>"
      "<button name=\"b\" id=\"4101\" pos=\"70,10,120,30\"/></div>";
  auto cycle = [&](bool withHandler) {
    CDlgBase* dialog = OpenListed(body, L"cycle");
    ASSERT_NE(nullptr, dialog);
    if (withHandler) {
      ASSERT_TRUE(m_system->AttachHandler(dialog, new RemovingOwnHandler, L"", FALSE));
    }
    for (LPCWSTR name : {L"a", L"b"}) ClickControl(dialog, dialog->FindControlByName(name));
    EXPECT_EQ(withHandler, dialog->FindControlByName(L"a") == nullptr);
    PumpPending();
    m_system->DeleteDialog(dialog);
    PumpPending();
  };
  long long keptByRelease[2] = {};
  for (int cycles : {0, 100}) {
    SCOPED_TRACE(cycles);
    if (!DuiSystem::HasInstance()) m_system = m_kit.Start(L"", 1033, L"", kTemplate);
    ASSERT_NE(nullptr, OpenListed(kMainBody, L"dlg_main"));
    for (int i = 0; i < 20; ++i) cycle(true);
    const size_t handlers = m_system->GetHandlers().size();
    const long long before = HeapBytesInUse();
    for (int i = 0; i < cycles; ++i) cycle(true);
    EXPECT_EQ(handlers + size_t(cycles), m_system->GetHandlers().size());
    if (cycles > 0) {
      // Without a handler the same cycles leave nothing at all.
      const long long withHandlers = HeapBytesInUse();
      for (int i = 0; i < cycles; ++i) cycle(false);
      EXPECT_GE(withHandlers + 256, HeapBytesInUse()) << "dialogs without a handler left heap behind";
    }
    DuiSystem::DestroyInstance();
    PumpPending();
    keptByRelease[cycles > 0 ? 1 : 0] = HeapBytesInUse() - before;
  }
  EXPECT_GE(keptByRelease[0] + 256, keptByRelease[1]) << "the release did not free what a hundred dialogs left";
}

}  // namespace

