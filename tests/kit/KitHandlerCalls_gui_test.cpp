// Calls from the kit into the program's handlers that the handler answers by releasing the
// kit, and reports of a dialog the program kept from an earlier kit.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "DialogClicks.h"
#include "DropFiles.h"
#include "KitFixture.h"
#include "MenuWindows.h"
#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DlgPopup.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/SkinWindowExchange.h"
#include "kit/KitMessages.h"
#include "kit/TaskQueue.h"
#include "kit/controls/DuiMenu.h"
#include "tests/support/MessagePumping.h"

namespace {

constexpr UINT kTemplate = 102;
constexpr DWORD kWaitMs = 5000;

const char kPlainDialogXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="160" height="90"><body>
  <button name="ok" pos="10,10,70,30" title="OK"/>
</body></dlg>
)";

// What the handler keeping the background was asked, kept outside it: the release it asks
// for deletes it.
struct Answers {
  bool releaseWhenAsked = false;
  bool released = false;
  int questions = 0;
};

// Keeps a colour as the background choice; once armed, it releases the kit while it
// answers the first question of a dialog choosing its background.
class ReleasingSkinHandler : public CDuiHandler {
 public:
  explicit ReleasingSkinHandler(Answers& answers) : m_answers(answers) {}
  LRESULT OnDuiMessage(UINT uID, CString name, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uID != kSkinWindowId || name != kSkinWindowName || uMsg == BKSTORE_SAVE) return 0;
    Answers& answers = m_answers;
    ++answers.questions;
    if (uMsg == BKSTORE_QUERY_KIND) *reinterpret_cast<int*>(wParam) = BKKIND_COLOR;
    if (uMsg == BKSTORE_QUERY_VALUE) *reinterpret_cast<DWORD*>(lParam) = RGB(0x20, 0x40, 0x60);
    if (answers.releaseWhenAsked && !answers.released) {
      answers.released = true;
      DuiSystem::DestroyInstance();
    }
    return 1;
  }

 private:
  Answers& m_answers;
};

class KitHandlerReleaseInAnswer : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    m_kit.Start(L"", 1033, L"", kTemplate);
  }
  void TearDown() override {
    DuiSystem::DestroyInstance();
    testsupport::PumpPending();
  }

  kittest::ScratchKit m_kit;
};

// Ways a dialog comes to ask the first handler for the background choice.
struct BackgroundAsking {
  const char* name;
  // Asks with the handler armed; returns the dialogs that asked, to be watched.
  std::vector<WeakRef<CDuiObject>> (*ask)(Answers& answers, const CString& folder);
};

const BackgroundAsking kAskings[] = {
    {"a dialog of the program being built",
     [](Answers& answers, const CString&) {
       answers.releaseWhenAsked = true;
       auto dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
       dialog->SetXmlSource(CString(kPlainDialogXml));
       EXPECT_TRUE(dialog->Create(kTemplate));
       testsupport::PumpPending();
       EXPECT_TRUE(dialog->IsWindow()) << "a dialog the kit does not list keeps its window through the release";
       return std::vector<WeakRef<CDuiObject>>{};
     }},
    {"a listed dialog the kit builds",
     [](Answers& answers, const CString&) {
       answers.releaseWhenAsked = true;
       CDlgBase* dialog =
           DuiSystem::Existing()->CreateDialogFromXml(CString(kPlainDialogXml), nullptr, L"dlg_main", FALSE, 0, TRUE);
       EXPECT_EQ(nullptr, dialog) << "the dialog the release deleted while it was built was handed out";
       return std::vector<WeakRef<CDuiObject>>{};
     }},
    {"every listed dialog reloading after a picture was dropped on one",
     [](Answers& answers, const CString& folder) {
       DuiSystem* kit = DuiSystem::Existing();
       CDlgBase* first = kit->CreateDialogFromXml(CString(kPlainDialogXml), nullptr, L"dlg_main", FALSE, 0, TRUE);
       CDlgBase* second = kit->CreateDialogFromXml(CString(kPlainDialogXml), nullptr, L"second", FALSE, 0, TRUE);
       testsupport::PumpPending();
       std::vector<WeakRef<CDuiObject>> asked{first->GetRef(), second->GetRef()};
       answers.releaseWhenAsked = true;
       answers.questions = 0;
       second->SendMessage(WM_DROPFILES, WPARAM(kittest::MakeDrop({folder + L"\\dropped.bmp"})), 0);
       return asked;
     }},
};

// The handler is deleted by the release it asks for while it answers the first of the two
// questions: the second reaches nobody, and neither the kit nor its list of dialogs is
// read again.
TEST_F(KitHandlerReleaseInAnswer, HandlerReleasingTheKitWhileAskedForTheBackgroundIsAskedNoMore) {
  for (const BackgroundAsking& asking : kAskings) {
    if (!DuiSystem::HasInstance()) m_kit.Start(L"", 1033, L"", kTemplate);
    Answers answers;
    DuiSystem::Existing()->AddHandlerUnique(new ReleasingSkinHandler(answers));
    const std::vector<WeakRef<CDuiObject>> dialogs = asking.ask(answers, m_kit.Folder());
    testsupport::PumpPending();
    EXPECT_TRUE(answers.released) << asking.name;
    EXPECT_EQ(1, answers.questions) << asking.name << ": questions asked of the handler after it was deleted";
    EXPECT_FALSE(DuiSystem::HasInstance()) << asking.name;
    for (const WeakRef<CDuiObject>& dialog : dialogs) {
      EXPECT_TRUE(testsupport::PumpUntil([&] { return dialog.Get() == nullptr; }, 2000))
          << asking.name << ": a listed dialog outlived the release";
    }
  }
}

// Records the names of the controls whose clicks and of the timers whose ticks reach it.
class NameRecorder : public CDuiHandler {
 public:
  NameRecorder(std::vector<CString>& names, std::vector<CString>& ticks) : m_names(names), m_ticks(ticks) {}
  LRESULT OnDuiMessage(UINT, CString name, UINT uMsg, WPARAM, LPARAM) override {
    if (uMsg == EVENT_CLICK) m_names.push_back(name);
    return 0;
  }
  void OnTimerEvent(UINT, CString timerName) override { m_ticks.push_back(timerName); }

 private:
  std::vector<CString>& m_names;
  std::vector<CString>& m_ticks;
};

const char kReportingDialogXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="200" height="90"><body>
  <button name="%s" pos="10,10,70,30" title="Now"/>
  <button name="%stask" taskmsg="1" pos="80,10,140,30" title="Later"/>
</body></dlg>
)";

CString ReportingDialogXml(LPCWSTR name) {
  CString xml;
  xml.Format(CString(kReportingDialogXml), name, name);
  return xml;
}

// A dialog without a handler of its own reports to every handler of the kit it was built
// under, at once or through a task; once that kit is released, to nobody, whatever kit
// runs by then.
TEST(KitReleaseKeptDialogReports, DialogKeptFromAnEarlierKitReportsToNoLaterKit) {
  kittest::ScratchKit scratch;
  scratch.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
  scratch.Start(L"", 1033, L"", kTemplate);
  std::unique_ptr<CDlgBase> kept(
      DuiSystem::Existing()->CreateDialogFromXml(ReportingDialogXml(L"kept"), nullptr, L"kept", FALSE, 0, FALSE));
  ASSERT_NE(nullptr, kept);
  testsupport::PumpPending();
  DuiSystem::DestroyInstance();

  // With no kit running, nobody hears it.
  kittest::ClickControl(kept.get(), kept->FindControlByName(L"kept"));
  kittest::ClickControl(kept.get(), kept->FindControlByName(L"kepttask"));
  testsupport::PumpPending();

  DuiSystem* later = scratch.Start(L"", 1033, L"", kTemplate);
  std::vector<CString> heard;
  std::vector<CString> ticks;
  later->AddHandlerUnique(new NameRecorder(heard, ticks));
  CDlgBase* own = later->CreateDialogFromXml(ReportingDialogXml(L"own"), nullptr, L"dlg_main", FALSE, 0, TRUE);
  ASSERT_NE(nullptr, own);
  testsupport::PumpPending();

  kittest::ClickControl(kept.get(), kept->FindControlByName(L"kept"));
  kittest::ClickControl(kept.get(), kept->FindControlByName(L"kepttask"));
  kittest::ClickControl(own, own->FindControlByName(L"own"));
  kittest::ClickControl(own, own->FindControlByName(L"owntask"));
  // Tasks run in the order they were queued: once the own one is heard, a kept one would
  // have been heard before it.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return heard.size() >= 2 && heard.back() == L"owntask"; }, kWaitMs))
      << "the later kit's own dialog went unheard";
  const std::vector<CString> expected{L"own", L"owntask"};
  EXPECT_EQ(expected, heard) << "the kept dialog reported into a kit it was not built under";

  // Named timers report by name to the kit's handlers: the kept dialog's to none. Its timer
  // starts first with the same period, so it has ticked by the time the own one ticked thrice.
  ASSERT_NE(0u, kept->StartTimer(5, L"keptclock", TRUE));
  ASSERT_NE(0u, own->StartTimer(5, L"ownclock", TRUE));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return std::count(ticks.begin(), ticks.end(), CString(L"ownclock")) >= 3; },
                                     kWaitMs));
  EXPECT_EQ(0, std::count(ticks.begin(), ticks.end(), CString(L"keptclock"))) << "the kept dialog's timer reached a later kit";

  DuiSystem::DestroyInstance();
  kept.reset();
  testsupport::PumpPending();
}

// ---------------------------------------------------------------------------------------
// Kit work that goes on after a handler's answer

// Every heap of the process passes its checks: under Wine's heap checking a write into a
// freed block shows here even when nothing read it back.
bool HeapsAreSound() {
  HANDLE heaps[256];
  const DWORD count = GetProcessHeaps(256, heaps);
  for (DWORD i = 0; i < count && i < 256; ++i) {
    if (!HeapValidate(heaps[i], 0, nullptr)) return false;
  }
  return true;
}

const char kNotifyDialogXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="220" height="100"><body>
  <text name="notify.title" pos="10,5,210,25"/>
  <text name="notify.text" pos="10,30,210,60"/>
  <img name="notify.icon" pos="10,65,40,95"/>
</body></dlg>
)";

// Once armed, the first question about the background (only the notification dialog asks
// then) is answered by deleting that dialog or by releasing the kit.
struct NotifyAnswer {
  bool armed = false;
  bool release = false;
  bool acted = false;
};

class NotifyAnsweringHandler : public CDuiHandler {
 public:
  explicit NotifyAnsweringHandler(NotifyAnswer& answer) : m_answer(answer) {}
  LRESULT OnDuiMessage(UINT uID, CString name, UINT uMsg, WPARAM wParam, LPARAM) override {
    if (uID != kSkinWindowId || name != kSkinWindowName || uMsg != BKSTORE_QUERY_KIND) return 0;
    *reinterpret_cast<int*>(wParam) = BKKIND_COLOR;
    NotifyAnswer& answer = m_answer;
    if (answer.armed && !answer.acted) {
      answer.acted = true;
      DuiSystem* kit = DuiSystem::Existing();
      if (answer.release) {
        DuiSystem::DestroyInstance();
      } else {
        kit->DeleteDialog(kit->GetNotifyWindow());
      }
    }
    return 0;
  }

 private:
  NotifyAnswer& m_answer;
};

class KitHandlerWorkAfterAnswer : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml",
                kittest::ResourceXml(R"(<res type="xml" name="dlg_notifymsg" file="xml\notify.xml"/>)"));
    m_kit.Write(L"xml\\notify.xml", kNotifyDialogXml);
  }
  void TearDown() override {
    DuiSystem::DestroyInstance();
    testsupport::PumpPending();
  }

  kittest::ScratchKit m_kit;
};

// The notification task is handed to the main dialog, so only that is held while it runs.
// The notification dialog asks for its background when it is first shown: by the resize
// when the task gives a size, else by the showing itself. Whatever the handler answers
// with, the task leaves that dialog (and the kit) alone afterwards, and a kit that lives on
// shows the next notification in a new dialog.
TEST_F(KitHandlerWorkAfterAnswer, NotificationDialogDeletedOrKitReleasedWhileAskedForItsBackground) {
  const struct {
    const char* name;
    bool release;
    int width, height;
  } cases[] = {
      {"dialog deleted while it is shown", false, 0, 0},
      {"kit released while the dialog is shown", true, 0, 0},
      {"dialog deleted while it is resized", false, 240, 110},
      {"kit released while the dialog is resized", true, 240, 110},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DuiSystem* kit = m_kit.Start(L"", 1033, L"", kTemplate);
    NotifyAnswer answer;
    kit->AddHandlerUnique(new NotifyAnsweringHandler(answer));
    CDlgBase* main = kit->CreateDialogFromXml(CString(kPlainDialogXml), nullptr, L"dlg_main", FALSE, 0, TRUE);
    ASSERT_NE(nullptr, main);
    testsupport::PumpPending();
    answer.armed = true;
    answer.release = c.release;
    // An auto-close delay, so that the task starts a timer on the dialog it shows.
    kit->QueueNotifyTask(L"Updated", 0x40, L"Updates", 60000, c.width, c.height);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return answer.acted; }, kWaitMs)) << "the handler was never asked";
    testsupport::PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(HeapsAreSound()) << "the kit wrote into freed memory after the handler's answer";
    if (c.release) {
      EXPECT_FALSE(DuiSystem::HasInstance());
      continue;
    }
    ASSERT_EQ(kit, DuiSystem::Existing());
    EXPECT_EQ(nullptr, kit->GetNotifyWindow());
    answer.armed = false;
    kit->QueueNotifyTask(L"Again", 0x40, L"Updates", 60000, 0, 0);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return kit->GetNotifyWindow() != nullptr && kit->GetNotifyWindow()->IsWindowVisible(); }, kWaitMs))
        << "the next notification was not shown";
    DuiSystem::DestroyInstance();
    testsupport::PumpPending();
    EXPECT_TRUE(HeapsAreSound());
  }
}

// A menu tells its handler it is ready once its rows are read, before its window is made
// and its simple rows are laid out. The tray menu is opened by the tray's notice to the main
// dialog's window, as the shell sends it.
const char kReadyMenuXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<menu width="120"><menuitem name="first" id="31" title="First"/><item title="One"/><item title="Two"/></menu>
)";

enum class MenuReadyAnswer { None, AskDeletion, DeleteOutright, ReleaseKit };

// Answers the menu's ready call as told, once, with what it found there kept outside it.
class MenuReadyHandler : public CDuiHandler {
 public:
  MenuReadyHandler(MenuReadyAnswer& answer, int& calls) : m_answer(answer), m_calls(calls) {}
  void OnObjectReady() override {
    auto* menu = dynamic_cast<CDuiMenu*>(GetAttachedObject());
    if (menu == nullptr) return;
    ++m_calls;
    const MenuReadyAnswer answer = m_answer;
    m_answer = MenuReadyAnswer::None;
    switch (answer) {
      case MenuReadyAnswer::AskDeletion: menu->DeleteWhenReleased(); break;
      case MenuReadyAnswer::DeleteOutright: delete menu; break;
      case MenuReadyAnswer::ReleaseKit: DuiSystem::DestroyInstance(); break;
      case MenuReadyAnswer::None: break;
    }
  }

 private:
  MenuReadyAnswer& m_answer;
  int& m_calls;
};

// Whatever the handler does with the menu or the kit in its ready call, the opening stops
// there: nothing of the menu is touched after it is gone, no window is made or shown for
// it, and a kit that lives on opens the next menu as usual.
TEST_F(KitHandlerWorkAfterAnswer, TrayMenuDeletedOrKitReleasedWhileToldItIsReady) {
  const struct {
    const char* name;
    MenuReadyAnswer answer;
  } cases[] = {
      {"deletion asked for", MenuReadyAnswer::AskDeletion},
      {"deleted outright", MenuReadyAnswer::DeleteOutright},
      {"kit released", MenuReadyAnswer::ReleaseKit},
  };
  m_kit.Write(L"menu_ready.xml", kReadyMenuXml);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DuiSystem* kit = m_kit.Start(L"", 1033, L"", kTemplate);
    CDlgBase* main = kit->CreateDialogFromXml(CString(kPlainDialogXml), nullptr, L"dlg_main", FALSE, 0, TRUE);
    ASSERT_NE(nullptr, main);
    testsupport::PumpPending();
    MenuReadyAnswer answer = c.answer;
    int calls = 0;
    MenuReadyHandler handler(answer, calls);
    kit->CreateTrayIcon(&handler, L"", L"", L"menu_ready.xml");  // no icon: the menu is still remembered
    const HWND window = main->GetSafeHwnd();
    ::SendMessageW(window, WM_KIT_TRAYNOTIFY, 1, WM_RBUTTONUP);
    testsupport::PumpPending();
    EXPECT_EQ(1, calls);
    EXPECT_TRUE(HeapsAreSound()) << "the menu was used after the handler's answer";
    EXPECT_EQ(0, kittest::LiveMenus()) << "a menu was made after its handler took it away";
    if (c.answer == MenuReadyAnswer::ReleaseKit) {
      EXPECT_FALSE(DuiSystem::HasInstance());
      continue;
    }
    ASSERT_EQ(kit, DuiSystem::Existing());
    ::SendMessageW(window, WM_KIT_TRAYNOTIFY, 1, WM_RBUTTONUP);
    testsupport::PumpPending();
    EXPECT_EQ(2, calls);
    EXPECT_EQ(1, kittest::LiveMenus()) << "the next tray menu did not open";
    DuiSystem::DestroyInstance();
    testsupport::PumpPending();
    EXPECT_EQ(0, kittest::LiveMenus());
    EXPECT_TRUE(HeapsAreSound());
  }
}

// ---------------------------------------------------------------------------------------
// Tasks of what is gone

// Both dialogs hold a control of id 700: the second one's reports through a task.
const char kTaskMainXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="200" height="90"><body>
  <button name="other" id="700" pos="10,10,70,30" title="Other"/>
  <button name="after" id="701" taskmsg="1" pos="80,10,140,30" title="After"/>
</body></dlg>
)";
const char kTaskSecondXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="200" height="90"><body>
  <div name="box" pos="0,0,200,90">
    <button name="go" id="700" taskmsg="1" pos="10,10,70,30" title="Go"/>
  </div>
</body></dlg>
)";

// Records "<who> <name>" for each click it hears.
class ClickRecorder : public CDuiHandler {
 public:
  ClickRecorder(std::vector<std::string>& heard, const char* who) : m_heard(heard), m_who(who) {}
  LRESULT OnDuiMessage(UINT, CString name, UINT uMsg, WPARAM, LPARAM) override {
    if (uMsg == EVENT_CLICK) m_heard.push_back(m_who + " " + kittest::Narrow(name));
    return 0;
  }

 private:
  std::vector<std::string>& m_heard;
  std::string m_who;
};

class KitHandlerTasksOfWhatIsGone : public KitHandlerReleaseInAnswer {
 protected:
  // A kit (started when the case before released it) with the main dialog, whose clicks
  // are recorded in heard as "main <name>". NULL when the dialog could not be had.
  CDlgBase* OpenMain(std::vector<std::string>& heard) {
    if (!DuiSystem::HasInstance()) m_kit.Start(L"", 1033, L"", kTemplate);
    DuiSystem* kit = DuiSystem::Existing();
    CDlgBase* main = kit->CreateDialogFromXml(CString(kTaskMainXml), nullptr, L"dlg_main", FALSE, 0, TRUE);
    if (main == nullptr || !kit->AttachHandler(main, new ClickRecorder(heard, "main"), L"", FALSE)) return nullptr;
    return main;
  }
};

// A "taskmsg" button's click is queued; its dialog, or the button alone, goes before the
// task runs. The task then goes nowhere: not to the main dialog's control of the same id,
// not to the handlers of every dialog. A task queued after it on the main dialog shows it
// has run.
TEST_F(KitHandlerTasksOfWhatIsGone, TaskWhoseDialogOrControlIsGoneGoesNowhere) {
  const struct {
    const char* name;
    bool dialogGoes;
  } cases[] = {{"the dialog is deleted", true}, {"the control is removed", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> heard;
    CDlgBase* main = OpenMain(heard);
    ASSERT_NE(nullptr, main);
    DuiSystem* kit = DuiSystem::Existing();
    CDlgBase* second = kit->CreateDialogFromXml(CString(kTaskSecondXml), nullptr, L"second", FALSE, 0, TRUE);
    ASSERT_NE(nullptr, second);
    ASSERT_TRUE(kit->AttachHandler(second, new ClickRecorder(heard, "second"), L"", FALSE));
    testsupport::PumpPending();

    CControlBase* go = second->FindControlByName(L"go");
    ASSERT_NE(nullptr, go);
    // The worker hands the task to the main dialog, which takes it only once this thread
    // reads its messages again: the deletion comes first.
    kittest::ClickControl(second, go);
    if (c.dialogGoes) {
      kit->DeleteDialog(second);
    } else {
      auto* box = dynamic_cast<CControlBase*>(second->FindControlByName(L"box"));
      ASSERT_NE(nullptr, box);
      ASSERT_TRUE(box->RemoveChild(go));
    }
    kittest::ClickControl(main, main->FindControlByName(L"after"));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !heard.empty() && heard.back() == "main after"; }, kWaitMs))
        << "the task queued after it never ran";
    EXPECT_EQ((std::vector<std::string>{"main after"}), heard);
    DuiSystem::DestroyInstance();
    testsupport::PumpPending();
  }
}

// A "taskmsg" button of a popup opened without an owner object never had a dialog: its
// task is searched for and, found nowhere, heard by the handlers of every dialog. The same
// button whose popup closed before the task ran is gone, and its task goes nowhere.
TEST_F(KitHandlerTasksOfWhatIsGone, TaskOfAPopupWithoutOwnerIsHeardUntilThePopupGoes) {
  const struct {
    const char* name;
    bool popupGoes;
    std::vector<std::string> heard;
  } cases[] = {
      {"the popup stays", false, {"main pop", "main after"}},
      {"the popup is closed", true, {"main after"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> heard;
    CDlgBase* main = OpenMain(heard);
    ASSERT_NE(nullptr, main);
    testsupport::PumpPending();

    auto* popup = new CDlgPopup;
    popup->LoadContentText(
        L"<popup width=\"120\" height=\"60\">"
        L"<button name=\"pop\" id=\"720\" taskmsg=\"1\" pos=\"10,10,70,30\" title=\"Pop\"/></popup>");
    ASSERT_TRUE(popup->CreatePopup(CRect(300, 300, 420, 360), WM_USER + 21, main));
    const WeakRef<CWnd> ref = popup->GetWeakRef();
    HWND window = popup->GetSafeHwnd();
    ::ShowWindow(window, SW_SHOW);
    testsupport::PumpPending();
    // Pressed through the popup's own window, as the pointer's messages come.
    ::SetCursorPos(300 + 40, 300 + 20);
    ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(40, 20));
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 20));
    ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(40, 20));
    if (c.popupGoes) {
      ::DestroyWindow(window);
      ASSERT_TRUE(testsupport::PumpUntil([&] { return ref.Get() == nullptr; }, 2000));
    }
    kittest::ClickControl(main, main->FindControlByName(L"after"));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !heard.empty() && heard.back() == "main after"; }, kWaitMs))
        << "the task queued after it never ran";
    EXPECT_EQ(c.heard, heard);
    if (ref.Get() != nullptr) ::DestroyWindow(window);
    DuiSystem::DestroyInstance();
    testsupport::PumpPending();
  }
}

// The "taskmsg" button is taken out while a click on its own dialog still runs there, so
// it waits to be freed when its task comes; a newer button of the same id follows it.
const char kTaskRemovedInRouteXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="200" height="90"><body>
  <div name="box" pos="0,0,200,40">
    <button name="go" id="700" taskmsg="1" pos="10,10,70,30" title="Go"/>
  </div>
  <button name="newer" id="700" pos="80,10,140,30" title="Newer"/>
  <button name="remover" pos="10,50,70,70" title="Remove"/>
</body></dlg>
)";

// Records every click it hears; a click on "remover" takes "go" out and then reads the
// thread's messages, as a message box would, until the main dialog's later task has run.
class RemovingRecorder : public CDuiHandler {
 public:
  RemovingRecorder(std::vector<std::string>& heard, CDlgBase* main) : m_heard(heard), m_main(main) {}
  LRESULT OnDuiMessage(UINT, CString name, UINT uMsg, WPARAM, LPARAM) override {
    if (uMsg != EVENT_CLICK) return 0;
    std::vector<std::string>& heard = m_heard;
    heard.push_back("second " + kittest::Narrow(name));
    if (name != L"remover") return 0;
    auto* dialog = dynamic_cast<CDlgBase*>(GetAttachedObject());
    auto* box = dialog->FindControlByName(L"box");
    EXPECT_TRUE(box->RemoveChild(dialog->FindControlByName(L"go")));
    kittest::ClickControl(m_main, m_main->FindControlByName(L"after"));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return heard.back() == "main after"; }, kWaitMs));
    return 0;
  }

 private:
  std::vector<std::string>& m_heard;
  CDlgBase* m_main;
};

// A control waiting to be freed is out of its tree: its task goes nowhere, not to a newer
// control that has its id.
TEST_F(KitHandlerTasksOfWhatIsGone, TaskOfAControlWaitingToBeFreedReachesNoNewerControlOfItsId) {
  std::vector<std::string> heard;
  CDlgBase* main = OpenMain(heard);
  ASSERT_NE(nullptr, main);
  DuiSystem* kit = DuiSystem::Existing();
  CDlgBase* second = kit->CreateDialogFromXml(CString(kTaskRemovedInRouteXml), nullptr, L"second", FALSE, 0, TRUE);
  ASSERT_NE(nullptr, second);
  ASSERT_TRUE(kit->AttachHandler(second, new RemovingRecorder(heard, main), L"", FALSE));
  testsupport::PumpPending();

  CControlBase* go = second->FindControlByName(L"go");
  ASSERT_NE(nullptr, go);
  const WeakRef<CDuiObject> goRef = go->GetRef();
  kittest::ClickControl(second, go);
  kittest::ClickControl(second, second->FindControlByName(L"remover"));
  EXPECT_EQ((std::vector<std::string>{"second remover", "main after"}), heard);
  EXPECT_EQ(nullptr, goRef.Get());
}

// A task made by one kit that runs once another kit has started reaches nobody there.
TEST_F(KitHandlerTasksOfWhatIsGone, TaskOfAReleasedKitReachesNoLaterKit) {
  const unsigned first = DuiSystem::CurrentGeneration();
  auto* task = new CDuiActionTask(700, EVENT_CLICK, 0, 0, L"go", CString(), nullptr);
  task->AddRef();
  task->SetOrigin(nullptr, first);
  DuiSystem::DestroyInstance();
  DuiSystem* later = m_kit.Start(L"", 1033, L"", kTemplate);
  ASSERT_NE(first, DuiSystem::CurrentGeneration());
  std::vector<std::string> heard;
  later->AddHandlerUnique(new ClickRecorder(heard, "later"));
  TaskQueue queue;
  TaskQueue::RunOnUiThread(task, &queue);
  task->Release();
  EXPECT_TRUE(heard.empty()) << "the task of the released kit reached the later kit's handlers";

  // The same task of the running kit reaches its handlers.
  auto* own = new CDuiActionTask(700, EVENT_CLICK, 0, 0, L"go", CString(), nullptr);
  own->AddRef();
  own->SetOrigin(nullptr, DuiSystem::CurrentGeneration());
  TaskQueue::RunOnUiThread(own, &queue);
  own->Release();
  EXPECT_EQ((std::vector<std::string>{"later go"}), heard);
}

}  // namespace
