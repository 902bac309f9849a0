// The kit's release: the order in which it lets go of what it holds, a release asked for
// from inside a task the worker handed over, and dialogs and popups that outlive it, with
// the libraries they call into (rich edit, COM, GDI+) ending when the last of them goes.
#include <windows.h>

#include <gtest/gtest.h>

#include "AllTagsFixture.h"
#include "KitFixture.h"
#include "KitLibraryProbes.h"
#include "DialogClicks.h"
#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DlgPopup.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/KitMessages.h"
#include "kit/TaskQueue.h"
#include "kit/controls/DuiMenu.h"
#include "kit/controls/DuiRichEdit.h"
#include "tests/support/MessagePumping.h"

namespace {

constexpr UINT kTemplate = 102;
constexpr DWORD kWaitMs = 5000;

const char kDialogXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="160" height="90"><body>
  <button name="ok" pos="10,10,70,30" title="OK"/>
  <text name="note" pos="10,40,150,60" title="Note"/>
</body></dlg>
)";

const char kMenuXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<menu width="120"><menuitem name="exit" id="31" title="Exit"/></menu>
)";

// A task for the UI thread that counts its runs and keeps the outcome it was told. It lives
// on the test's stack: the reference taken here keeps the queue from deleting it.
class CountingTask : public Orlenta::IBaseTask {
 public:
  CountingTask() : IBaseTask(TASK_TYPE_ACTION) {
    SetRunsOnUiThread();
    AddRef();
  }
  BOOL RunTask(TaskQueue*) override {
    ++runs;
    return TRUE;
  }
  void FinishTask(TaskQueue*, UINT outcome) override { finished = outcome; }
  int runs = 0;
  UINT finished = 0;
};

class KitRelease : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml("<res type=\"cfg\" name=\"probe\" value=\"kept\"/>\n"));
    m_kit.Write(L"menu_release.xml", kMenuXml);
    m_kit.Start(L"", 1033, L"", kTemplate);
  }
  void TearDown() override {
    DuiSystem::DestroyInstance();
    testsupport::PumpPending();
  }

  // A modeless dialog with its window; listed, the first one is the kit's main dialog.
  static CDlgBase* Open(LPCWSTR name, BOOL listed) {
    CDlgBase* dialog =
        DuiSystem::ObtainInstance()->CreateDialogFromXml(CString(kDialogXml), nullptr, name, FALSE, 0, listed);
    EXPECT_TRUE(dialog != nullptr && dialog->IsWindow());
    testsupport::PumpPending();
    return dialog;
  }

  kittest::ScratchKit m_kit;
};

// A program may keep a dialog of its own past the release: deleting it then must not build
// a whole new kit (package, worker, GDI+, COM) that nothing would release.
TEST_F(KitRelease, DialogDeletedAfterTheReleaseStartsNoNewKit) {
  CDlgBase* loose = Open(L"loose", FALSE);
  ASSERT_NE(nullptr, loose);
  DuiSystem::DestroyInstance();
  ASSERT_FALSE(DuiSystem::HasInstance());
  delete loose;
  testsupport::PumpPending();
  EXPECT_FALSE(DuiSystem::HasInstance()) << "the dialog's way out started a new kit";
}

// Answers the tray icon's click by releasing the kit, as an "exit" entry of a program does.
// The click reaches the handlers as a task the worker hands to the main dialog.
class ReleasingHandler : public CDuiHandler {
 public:
  LRESULT OnDuiMessage(UINT, CString name, UINT, WPARAM, LPARAM) override {
    if (name == L"tray.icon") DuiSystem::DestroyInstance();
    return 0;
  }
};

TEST_F(KitRelease, ReleaseFromInsideAHandedOverTaskEndsTheWorkerBeforeItsQueueGoes) {
  DuiSystem* kit = DuiSystem::ObtainInstance();
  CDlgBase* main = Open(L"dlg_main", TRUE);
  ASSERT_NE(nullptr, main);
  ASSERT_TRUE(kit->AttachHandler(main, new ReleasingHandler, L"", FALSE));
  TaskQueue* queue = kit->GetTaskQueue();
  HANDLE worker = OpenThread(SYNCHRONIZE, FALSE, queue->GetWorkerThreadId());
  ASSERT_NE(nullptr, worker);

  // The click as the tray icon reports it to the main dialog's window, and a task behind it.
  CountingTask later;
  main->SendMessage(WM_KIT_TRAYNOTIFY, 0, WM_LBUTTONDOWN);
  queue->AddTask(&later);
  queue->WakeWorker();
  ASSERT_TRUE(testsupport::PumpUntil([] { return !DuiSystem::HasInstance(); }, kWaitMs));

  // The release completed inside the message that handed the task over: by the time that
  // message was answered, the worker had ended.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker, 0)) << "the worker outlived its queue";
  CloseHandle(worker);
  EXPECT_EQ(0, later.runs) << "a task queued behind the release is never handed to a dialog that is gone";
  EXPECT_EQ(UINT(TASK_CANCELLED), later.finished);
  EXPECT_FALSE(DuiSystem::HasInstance());
}

// Releases the kit from a click of its dialog's (or popup's) button and notes what was
// left of the window at that moment. The release deletes this handler too: nothing of it is read after.
struct ReleaseInsideClick {
  bool released = false;
  bool dialogAlive = false;
  bool dialogWindowed = true;
};

class ReleasingOnClickHandler : public CDuiHandler {
 public:
  ReleasingOnClickHandler(ReleaseInsideClick& record, WeakRef<CDuiObject> dialog) : m_record(record), m_dialog(dialog) {}
  LRESULT OnDuiMessage(UINT, CString name, UINT msg, WPARAM, LPARAM) override {
    if (name != L"ok" || msg != EVENT_CLICK) return 0;
    ReleaseInsideClick& record = m_record;
    WeakRef<CDuiObject> dialog = m_dialog;
    DuiSystem::DestroyInstance();
    record.released = true;
    CDuiObject* still = dialog.Get();
    record.dialogAlive = still != nullptr;
    record.dialogWindowed = still != nullptr && ::IsWindow(still->GetObjectWindow());
    return 0;
  }

 private:
  ReleaseInsideClick& m_record;
  WeakRef<CDuiObject> m_dialog;
};

// The routes that carried the click still read the dialog on their way out: released from
// inside, it loses its window at once and is freed once the message loop turns again.
const char kRichDialogXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="160" height="90"><body>
  <button name="ok" pos="10,10,70,30" title="OK"/>
  <richedit name="rich" pos="10,40,150,80" title="Text"/>
</body></dlg>
)";

// What the dialog holds (here a rich edit box, whose text services live in a library the
// release would unload, and pictures of GDI+) is freed with it after the release, so the
// libraries stay while such a dialog waits.
TEST_F(KitRelease, ReleaseInsideADialogsOwnMessageFreesItWhenTheLoopTurns) {
  CDlgBase* main =
      DuiSystem::ObtainInstance()->CreateDialogFromXml(CString(kRichDialogXml), nullptr, L"dlg_main", FALSE, 0, TRUE);
  ASSERT_TRUE(main != nullptr && main->IsWindow());
  testsupport::PumpPending();
  ASSERT_NE(nullptr, main);
  Open(L"second", TRUE);
  ReleaseInsideClick record;
  WeakRef<CDuiObject> dialog = main->GetRef();
  ASSERT_TRUE(DuiSystem::ObtainInstance()->AttachHandler(main, new ReleasingOnClickHandler(record, dialog), L"", FALSE));
  CControlBase* ok = main->FindControlByName(L"ok");
  ASSERT_NE(nullptr, ok);
  kittest::ClickControl(main, ok);
  ASSERT_TRUE(record.released);
  EXPECT_TRUE(record.dialogAlive) << "the dialog was freed under the message that was carrying the click";
  EXPECT_FALSE(record.dialogWindowed);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return dialog.Get() == nullptr; }, 2000))
      << "the dialog outlived the loop's turn";
  EXPECT_FALSE(DuiSystem::HasInstance());
}

using kittest::ComOutstanding;
using kittest::RichEditLoaded;

CString RichText(CDuiObject* window, LPCWSTR name = L"rich") {
  auto* rich = dynamic_cast<CDuiRichEdit*>(window->SearchControlByName(name));
  return rich != nullptr ? rich->QueryText() : CString(L"(no rich edit)");
}

const char kRichPopupXml[] = R"(<popup><button name="ok" pos="10,10,70,30" title="OK"/>
<richedit name="rich" pos="10,40,150,80" title="Text"/></popup>)";

// A popup waits for its own message too: released from its button, the kit takes the
// popup's window with its owner's, and the popup with its rich edit box is freed once
// the loop turns after the click, with the library its text services live in still
// loaded; that library, COM and GDI+ end then.
TEST_F(KitRelease, PopupReleasingTheKitFromItsClickIsFreedWithItsRichEditAfterwards) {
  DuiSystem* kit = DuiSystem::ObtainInstance();
  CDlgBase* main = Open(L"dlg_main", TRUE);
  ASSERT_NE(nullptr, main);
  auto* popup = new CDlgPopup;
  popup->LoadContentText(CString(kRichPopupXml));
  if (!popup->CreatePopup(CRect(60, 60, 220, 160), WM_USER + 20, main->GetSafeHwnd())) {
    delete popup;
    FAIL() << "no popup window";
  }
  testsupport::PumpPending();
  ASSERT_STREQ(L"Text", RichText(popup)) << "the rich edit box has no text services";
  ReleaseInsideClick record;
  WeakRef<CDuiObject> ref = popup->GetRef();
  ASSERT_TRUE(kit->AttachHandler(popup, new ReleasingOnClickHandler(record, ref), L"", FALSE));
  CControlBase* ok = popup->FindControlByName(L"ok");
  ASSERT_NE(nullptr, ok);

  const CPoint p = ok->GetBounds().CenterPoint();
  const HWND window = popup->GetSafeHwnd();
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  ASSERT_TRUE(record.released);
  EXPECT_TRUE(record.dialogAlive) << "the popup was freed under the message carrying the click";
  EXPECT_FALSE(record.dialogWindowed) << "the popup's window outlived its owner's";
  EXPECT_TRUE(testsupport::PumpUntil([&] { return ref.Get() == nullptr; }, 2000))
      << "the popup outlived the loop's turn";
  EXPECT_FALSE(DuiSystem::HasInstance());
  EXPECT_FALSE(RichEditLoaded()) << "the last object went and the rich edit library stayed";
  EXPECT_FALSE(DuiSystem::IsGdiplusStarted()) << "the last object went and GDI+ stayed";
}

// A dialog the program made itself may be deleted after the release; the every-tag dialog
// holds a control of each kind (pictures of GDI+, a rich edit box, embedded objects).
// What they call into stays while the dialog lives and ends when it goes.
TEST_F(KitRelease, EveryTagDialogOfTheProgramDeletedAfterTheReleaseEndsTheLibraries) {
  DuiSystem::DestroyInstance();
  ASSERT_NO_FATAL_FAILURE(kittest::WriteAllTagsFiles(m_kit));
  m_kit.Start(L"", 1033, L"", kTemplate);
  std::unique_ptr<CDlgBase> dialog = kittest::CreateAllTagsDialog();
  ASSERT_NE(nullptr, dialog);
  dialog->ShowWindow(SW_SHOWNOACTIVATE);
  dialog->UpdateWindow();
  testsupport::PumpPending();
  ASSERT_STREQ(L"rich edit", RichText(dialog.get(), L"t_richedit")) << "the rich edit box has no text services";

  DuiSystem::DestroyInstance();
  EXPECT_TRUE(RichEditLoaded()) << "the rich edit library went while a rich edit box lives";
  EXPECT_TRUE(DuiSystem::IsGdiplusStarted()) << "GDI+ went while pictures of it live";
  dialog.reset();
  testsupport::PumpPending();
  EXPECT_FALSE(DuiSystem::HasInstance()) << "the dialog's way out started a new kit";
  EXPECT_FALSE(RichEditLoaded());
  EXPECT_FALSE(DuiSystem::IsGdiplusStarted());
  EXPECT_FALSE(ComOutstanding()) << "the kit's CoInitialize was never balanced";
}

// A kit started while a dialog of the last one still lives takes over what that dialog
// keeps running: the dialog's going ends nothing the new kit uses, and the new kit's
// release ends everything, each start balanced.
TEST_F(KitRelease, KitStartedWhileAnOldDialogLivesKeepsWhatItUses) {
  std::unique_ptr<CDlgBase> old(
      DuiSystem::ObtainInstance()->CreateDialogFromXml(CString(kRichDialogXml), nullptr, L"old", FALSE, 0, FALSE));
  ASSERT_NE(nullptr, old);
  testsupport::PumpPending();
  DuiSystem::DestroyInstance();

  m_kit.Start(L"", 1033, L"", kTemplate);
  old.reset();
  testsupport::PumpPending();
  EXPECT_TRUE(DuiSystem::IsGdiplusStarted()) << "the old dialog's going shut GDI+ down under the running kit";
  CDlgBase* main =
      DuiSystem::ObtainInstance()->CreateDialogFromXml(CString(kRichDialogXml), nullptr, L"dlg_main", FALSE, 0, TRUE);
  ASSERT_NE(nullptr, main);
  testsupport::PumpPending();
  EXPECT_STREQ(L"Text", RichText(main));

  DuiSystem::DestroyInstance();
  EXPECT_FALSE(RichEditLoaded());
  EXPECT_FALSE(DuiSystem::IsGdiplusStarted());
  EXPECT_FALSE(ComOutstanding()) << "a start of COM was never balanced";
}

// Ways a handler of the main dialog releases the kit inside one of the dialog's messages.
struct InsideRelease {
  const char* name;
  void (*release)(CDlgBase* main);
};

const InsideRelease kInsideReleases[] = {
    {"from a click",
     [](CDlgBase* main) {
       ReleaseInsideClick record;
       DuiSystem::ObtainInstance()->AttachHandler(main, new ReleasingOnClickHandler(record, main->GetRef()), L"",
                                                  FALSE);
       kittest::ClickControl(main, main->FindControlByName(L"ok"));
     }},
    {"from a task handed to the main dialog",
     [](CDlgBase* main) {
       DuiSystem::ObtainInstance()->AttachHandler(main, new ReleasingHandler, L"", FALSE);
       main->SendMessage(WM_KIT_TRAYNOTIFY, 0, WM_LBUTTONDOWN);
     }},
};

// Start and release, over and over, each release asked inside the main dialog's message:
// once the dialog is freed every library ends, and COM is left as often as it was entered.
TEST_F(KitRelease, CyclesReleasedInsideADialogsMessageLeaveNothingRunning) {
  constexpr int kCycles = 10;
  for (const InsideRelease& way : kInsideReleases) {
    int gdiplusLeft = 0;
    int richEditLeft = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
      if (!DuiSystem::HasInstance()) m_kit.Start(L"", 1033, L"", kTemplate);
      CDlgBase* main = DuiSystem::ObtainInstance()->CreateDialogFromXml(CString(kRichDialogXml), nullptr, L"dlg_main",
                                                                        FALSE, 0, TRUE);
      ASSERT_NE(nullptr, main) << way.name;
      testsupport::PumpPending();
      WeakRef<CDuiObject> dialog = main->GetRef();
      way.release(main);
      ASSERT_TRUE(testsupport::PumpUntil([&] { return !DuiSystem::HasInstance() && dialog.Get() == nullptr; }, kWaitMs))
          << way.name;
      gdiplusLeft += DuiSystem::IsGdiplusStarted() ? 1 : 0;
      richEditLeft += RichEditLoaded() ? 1 : 0;
    }
    EXPECT_EQ(0, gdiplusLeft) << way.name << ": cycles that left GDI+ running";
    EXPECT_EQ(0, richEditLeft) << way.name << ": cycles that left the rich edit library loaded";
    EXPECT_FALSE(ComOutstanding()) << way.name << ": CoInitialize calls left outstanding";
  }
}

// What the release had already let go of when a handler was deleted.
struct HandlerDeletion {
  bool seen = false;
  int dialogs = -1;
  bool menuOpen = true;
  CString config;
};

class OrderHandler : public CDuiHandler {
 public:
  OrderHandler(HandlerDeletion& record, WeakRef<CWnd> menu) : m_record(record), m_menu(menu) {}
  ~OrderHandler() override {
    m_record.seen = true;
    m_record.dialogs = DuiSystem::ObtainInstance()->GetDialogCount();
    m_record.menuOpen = m_menu.Get() != nullptr;
    m_record.config = DuiSystem::ObtainInstance()->LookupConfig(L"probe");
  }
  void SetMenu(WeakRef<CWnd> menu) { m_menu = menu; }

 private:
  HandlerDeletion& m_record;
  WeakRef<CWnd> m_menu;
};

// A program's own task on the worker that reads the kit's tables. It says it runs, then
// waits until the UI thread answers sent messages again, which it does only inside the
// release, and reads then.
class TableReadingTask : public Orlenta::IBaseTask {
 public:
  TableReadingTask(HANDLE running, HWND uiWindow, CString& config, int& dialogs)
      : IBaseTask(TASK_TYPE_ACTION), m_running(running), m_uiWindow(uiWindow), m_config(config), m_dialogs(dialogs) {}
  BOOL RunTask(TaskQueue*) override {
    SetEvent(m_running);
    SendMessageW(m_uiWindow, WM_NULL, 0, 0);
    m_config = DuiSystem::ObtainInstance()->LookupConfig(L"probe");
    m_dialogs = DuiSystem::ObtainInstance()->GetDialogCount();
    return TRUE;
  }

 private:
  HANDLE m_running;
  HWND m_uiWindow;
  CString& m_config;
  int& m_dialogs;
};

// Nothing released reads what the release has already let go of: the worker stops first
// (a task it runs may read anything), then the dialogs with the menus their windows own
// (a menu still open gives its borrowed handler back on its way out), then the handlers,
// then the tables.
TEST_F(KitRelease, WorkerStopsFirstThenDialogsAndMenusThenHandlersThenTables) {
  DuiSystem* kit = DuiSystem::ObtainInstance();
  CDlgBase* main = Open(L"dlg_main", TRUE);
  ASSERT_NE(nullptr, main);
  HandlerDeletion deletion;
  auto* handler = new OrderHandler(deletion, WeakRef<CWnd>());
  ASSERT_TRUE(kit->AttachHandler(main, handler, L"", FALSE));
  CDuiMenu* menu = CDuiMenu::LoadForOpener(main, main->GetSafeHwnd(), L"menu_release.xml", CPoint(20, 20), handler);
  ASSERT_NE(nullptr, menu);
  handler->SetMenu(menu->GetWeakRef());

  HANDLE running = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  CString taskConfig;
  int taskDialogs = -1;
  kit->GetTaskQueue()->AddTask(new TableReadingTask(running, main->GetSafeHwnd(), taskConfig, taskDialogs));
  kit->GetTaskQueue()->WakeWorker();
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(running, kWaitMs));

  DuiSystem::DestroyInstance();
  CloseHandle(running);
  EXPECT_STREQ(L"kept", taskConfig) << "the worker's task read the tables after they were emptied";
  EXPECT_EQ(1, taskDialogs) << "the worker's task ran while the dialogs were being deleted";
  ASSERT_TRUE(deletion.seen);
  EXPECT_FALSE(deletion.menuOpen) << "the handler went while a menu still held it";
  EXPECT_EQ(0, deletion.dialogs) << "the handler went while dialogs that call it were listed";
  EXPECT_STREQ(L"kept", deletion.config) << "the handler went after the tables were emptied";
}

}  // namespace
