// Public operations of controls that report to the handler and then go on with the
// control (a tab switches its page after the press, a check box changes its look after the
// click, an edit closes its native window after its small button's press), called by the
// program from outside any message, from another dialog's click, or from a click whose
// handler then runs a nested message loop. The handler of the report takes the control
// away, its holder, its dialog or the whole kit: the operation must still find its control
// whole when the report returns, and so must its caller, nested loops included; what was
// taken away goes once control is back in the message loop that ran when it was taken, or
// at the kit's release.
#include <windows.h>

#include <functional>
#include <memory>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "BitmapFile.h"
#include "DialogClicks.h"
#include "KitFixture.h"
#include "kit/ControlBase.h"
#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/KitLibraries.h"
#include "kit/ObjectWatch.h"
#include "kit/controls/DuiEdit.h"
#include "kit/controls/DuiSlider.h"
#include "kit/lists/TabCtrlBase.h"
#include "platform/Wnd.h"
#include "tests/support/MessagePumping.h"

namespace {

constexpr UINT kTemplate = 102;
constexpr DWORD kWaitMs = 5000;

// The control under test is "subject", two panels deep so that its holder can go too.
std::string SubjectDialogXml(const std::string& subject) {
  return R"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="320" height="240"><body>
  <div name="outer" pos="0,0,320,240">
    <div name="holder" pos="0,0,320,240">)" +
         subject + R"(</div>
  </div>
</body></dlg>
)";
}

const char kCallerDialogXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="160" height="90"><body>
  <button name="go" pos="10,10,70,30" title="Go"/>
</body></dlg>
)";

// Each presses or moves its control the way a program drives it, through the control's
// public operations.
struct Operation {
  const char* name;
  const char* subjectXml;
  void (*run)(CControlBase* subject);
};

void PressAtPoint(CControlBase* subject, CPoint at) {
  // A detached control reports nothing: each step may be the one whose report removed it.
  subject->HandleMouseMove(0, at);
  subject->HandleLeftButtonDown(MK_LBUTTON, at);
  subject->HandleLeftButtonUp(0, at);
}

CPoint NearTopLeft(const CControlBase* subject) {
  const CRect rc = subject->GetBounds();
  return CPoint(rc.left + 20, rc.top + 6);
}

// Opens the box's native edit, then presses its small button: the press reports, then
// closes the native window, whose messages come after the report.
void PressSmallButtonWhileEditing(CControlBase* subject) {
  auto* edit = dynamic_cast<CDuiEdit*>(subject);
  edit->CreateNativeEdit();
  ASSERT_NE(nullptr, edit->GetNativeEdit());
  PressAtPoint(subject, edit->GetSmallImageRect().CenterPoint());
}

const Operation kOperations[] = {
    {"select a tab", R"(<tabctrl name="subject" pos="10,10,300,220"><tab title="p0"/><tab title="p1"/><tab title="p2"/></tabctrl>)",
     [](CControlBase* subject) { dynamic_cast<CTabCtrlBase*>(subject)->SelectTab(2); }},
    {"check a box", R"(<chkbtn name="subject" pos="10,10,110,40" title="c"/>)",
     [](CControlBase* subject) { PressAtPoint(subject, subject->GetBounds().CenterPoint()); }},
    {"click a button", R"(<button name="subject" pos="10,10,110,40" title="b"/>)",
     [](CControlBase* subject) { PressAtPoint(subject, subject->GetBounds().CenterPoint()); }},
    {"select a row of a list", R"(<listctrl name="subject" pos="10,10,300,220"><row title="one"/><row title="two"/></listctrl>)",
     [](CControlBase* subject) { PressAtPoint(subject, NearTopLeft(subject)); }},
    {"select a row of a grid",
     R"(<gridctrl name="subject" pos="10,10,300,220"><column/><row><item title="a"/></row><row><item title="b"/></row></gridctrl>)",
     [](CControlBase* subject) { PressAtPoint(subject, NearTopLeft(subject)); }},
    {"select a node of a tree", R"(<treectrl name="subject" pos="10,10,300,220"><column/><node id="n0" title="one"/><node id="n1" title="two"/></treectrl>)",
     [](CControlBase* subject) { PressAtPoint(subject, NearTopLeft(subject)); }},
    {"move a slider", R"(<slider name="subject" pos="10,10,210,40" max-value="100"/>)",
     [](CControlBase* subject) { dynamic_cast<CDuiSlider*>(subject)->SetValueFromPoint(subject->GetBounds().left + 150); }},
    {"press an edit's small button while it is edited",
     R"(<edit name="subject" pos="10,10,210,40" small-image="arrow.bmp"/>)", &PressSmallButtonWhileEditing},
    {"press an editable combo box's small button while it is edited",
     R"(<combobox name="subject" pos="10,10,210,40" readonly="0" small-image="arrow.bmp">)"
     R"(<item name="Alpha" value="a"/><item name="Beta" value="b"/></combobox>)",
     &PressSmallButtonWhileEditing},
};

// Tells whether an object was freed, not only taken out of its tree: its lifetime record
// goes with it, and nothing else keeps a control's.
class FreeWatch {
 public:
  explicit FreeWatch(const Lifetime& object) : m_record(object.SharedLifetimeRecord()) {}
  bool Freed() const { return m_record.expired(); }

 private:
  std::weak_ptr<Lifetime::Record> m_record;
};

enum class Taking { Control, Holder, Dialog, Kit };

struct Action {
  const char* name;
  Taking taking;
};

const Action kActions[] = {
    {"removes the control", Taking::Control},
    {"removes its holder", Taking::Holder},
    {"deletes its dialog", Taking::Dialog},
    {"releases the kit", Taking::Kit},
};

// A control taken out of its tree answers "gone" at once, though it is freed later: only
// while its dialog or kit is going does its reference tell whether it was freed yet.
bool TakesItOutOfItsTree(Taking taking) { return taking == Taking::Control || taking == Taking::Holder; }

// What the subject's handler does and saw, kept outside the handler: the release it may
// ask for deletes it.
struct Reaction {
  Taking taking = Taking::Control;
  CDlgBase* dialog = nullptr;
  int reports = 0;
};

// Takes away what the row says on the subject's first report.
class TakingHandler : public CDuiHandler {
 public:
  explicit TakingHandler(Reaction& reaction) : m_reaction(reaction) {}
  LRESULT OnDuiMessage(UINT, CString name, UINT, WPARAM, LPARAM) override {
    Reaction& reaction = m_reaction;
    if (name != L"subject" || reaction.reports++ > 0) return 0;
    CDlgBase* dialog = reaction.dialog;
    auto panel = [dialog](LPCWSTR panelName) { return dialog->FindControlByName(panelName); };
    switch (reaction.taking) {
      case Taking::Control: EXPECT_TRUE(panel(L"holder")->RemoveChild(panel(L"subject"))); break;
      case Taking::Holder: EXPECT_TRUE(panel(L"outer")->RemoveChild(panel(L"holder"))); break;
      case Taking::Dialog: DuiSystem::Existing()->DeleteDialog(dialog); break;
      case Taking::Kit: DuiSystem::DestroyInstance(); break;
    }
    return 0;
  }

 private:
  Reaction& m_reaction;
};

// Runs the operation from its click.
class CallingHandler : public CDuiHandler {
 public:
  CallingHandler(std::function<void()> call) : m_call(std::move(call)) {}
  LRESULT OnDuiMessage(UINT, CString name, UINT uMsg, WPARAM, LPARAM) override {
    if (name != L"go" || uMsg != EVENT_CLICK) return 0;
    // A release of the kit during the call deletes this handler: the call runs from a copy.
    const std::function<void()> call = m_call;
    call();
    return 0;
  }

 private:
  std::function<void()> m_call;
};

class KitHandlerDeletesInOperation : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    // The edit's small button: four frames of 20 x 20.
    m_kit.Write(L"arrow.bmp", kittest::BitmapFileBytes(80, 20, [](int x, int) { return RGB(x, 0, 0); }));
  }
  void TearDown() override {
    DuiSystem::DestroyInstance();
    testsupport::PumpPending();
  }

  // Starts a kit and opens the operation's subject, whose handler takes away what the row
  // says. Returns the subject control; NULL when it, its dialog or the handler could not be
  // had.
  CControlBase* OpenSubject(const Operation& op, const Action& action, Reaction& reaction) {
    DuiSystem* kit = m_kit.Start(L"", 1033, L"", kTemplate);
    reaction.taking = action.taking;
    reaction.dialog = kit->CreateDialogFromXml(CString(SubjectDialogXml(op.subjectXml).c_str()), nullptr,
                                               L"subject_dialog", FALSE, 0, TRUE);
    if (reaction.dialog == nullptr || !kit->AttachHandler(reaction.dialog, new TakingHandler(reaction), L"", FALSE)) {
      return nullptr;
    }
    return reaction.dialog->FindControlByName(L"subject");
  }

  // Runs `row` for every operation with each of `actions`, on a kit of its own whose
  // subject is open; the kit is released after each row.
  void ForEveryRow(std::span<const Action> actions,
                   const std::function<void(const Operation&, const Action&, Reaction&, CControlBase*)>& row) {
    for (const Operation& op : kOperations) {
      for (const Action& action : actions) {
        SCOPED_TRACE(std::string(op.name) + ", the handler " + action.name);
        Reaction reaction;
        CControlBase* subject = OpenSubject(op, action, reaction);
        ASSERT_NE(nullptr, subject);
        row(op, action, reaction, subject);
        DuiSystem::DestroyInstance();
        testsupport::PumpPending();
      }
    }
  }

  // Opens the dialog whose "go" click runs `call`; NULL when it or its handler could not be
  // had.
  static CDlgBase* OpenCaller(std::function<void()> call) {
    DuiSystem* kit = DuiSystem::Existing();
    CDlgBase* caller = kit->CreateDialogFromXml(CString(kCallerDialogXml), nullptr, L"caller", FALSE, 0, TRUE);
    if (caller == nullptr || !kit->AttachHandler(caller, new CallingHandler(std::move(call)), L"", FALSE)) {
      return nullptr;
    }
    return caller;
  }

  kittest::ScratchKit m_kit;
};

// The program calls the operation itself: the report's handler takes away what the row
// says, the operation goes on with a whole control and returns; what was taken goes once
// the thread reads its messages again.
TEST_F(KitHandlerDeletesInOperation, CalledFromOutsideAnyMessage) {
  ForEveryRow(kActions, [&](const Operation& op, const Action& action, Reaction& reaction, CControlBase* subject) {
    testsupport::PumpPending();
    const WeakRef<CDuiObject> subjectRef = subject->GetRef();
    const WeakRef<CDuiObject> dialogRef = reaction.dialog->GetRef();
    const FreeWatch subjectLife(*subject);

    op.run(subject);
    // A press and a click both report: the handler acts on the first.
    EXPECT_LE(1, reaction.reports);
    EXPECT_FALSE(subjectLife.Freed()) << "freed under the operation that reported";
    if (TakesItOutOfItsTree(action.taking)) {
      EXPECT_EQ(nullptr, subjectRef.Get()) << "a control out of its tree still answers";
    } else {
      EXPECT_NE(nullptr, subjectRef.Get()) << "freed under the operation that reported";
    }
    EXPECT_TRUE(testsupport::PumpUntil([&] { return subjectLife.Freed(); }, kWaitMs))
        << "never freed from the message loop";
    if (action.taking == Taking::Dialog || action.taking == Taking::Kit) {
      EXPECT_TRUE(testsupport::PumpUntil([&] { return dialogRef.Get() == nullptr; }, kWaitMs));
    } else {
      EXPECT_NE(nullptr, dialogRef.Get());
    }
  });
}

// Another dialog's click calls the operation: that dialog is held by its message, the
// subject's dialog is not. What the handler took is still whole when the click's message
// returns (the click was sent: no loop has turned) and goes at the loop's next turn.
TEST_F(KitHandlerDeletesInOperation, CalledFromAnotherDialogsClick) {
  ForEveryRow(kActions, [&](const Operation& op, const Action& action, Reaction& reaction, CControlBase* subject) {
    const WeakRef<CDuiObject> subjectRef = subject->GetRef();
    const WeakRef<CDuiObject> dialogRef = reaction.dialog->GetRef();
    const FreeWatch subjectLife(*subject);
    bool wholeAfterOperation = false;
    CDlgBase* caller = OpenCaller([&] {
      op.run(subject);
      wholeAfterOperation = subjectRef.Get() != nullptr;
    });
    ASSERT_NE(nullptr, caller);
    testsupport::PumpPending();

    kittest::ClickControl(caller, caller->FindControlByName(L"go"));
    EXPECT_LE(1, reaction.reports);
    if (TakesItOutOfItsTree(action.taking)) {
      EXPECT_FALSE(wholeAfterOperation) << "a control out of its tree still answers";
    } else {
      EXPECT_TRUE(wholeAfterOperation) << "freed under the operation that reported";
    }
    EXPECT_FALSE(subjectLife.Freed()) << "freed before the loop turned";
    EXPECT_TRUE(testsupport::PumpUntil([&] { return subjectLife.Freed(); }, kWaitMs))
        << "never freed from the message loop";
    if (action.taking == Taking::Dialog || action.taking == Taking::Kit) {
      EXPECT_EQ(nullptr, dialogRef.Get());
    } else {
      EXPECT_NE(nullptr, dialogRef.Get());
    }
  });
}

// Leaves the loop's timer pending, as an earlier operation the program called from outside
// any message does: a dialog held on the way is deleted, which waits for the loop. Returns
// a reference to it.
WeakRef<CDuiObject> LeaveWorkForTheLoop(DuiSystem* kit) {
  CDlgBase* spare = kit->CreateDialogFromXml(CString(kCallerDialogXml), nullptr, L"spare", FALSE, 0, TRUE);
  if (spare == nullptr) return WeakRef<CDuiObject>();
  const WeakRef<CDuiObject> ref = spare->GetRef();
  const CWndHold hold(spare);
  kit->DeleteDialog(spare);
  return ref;
}

// The loop's turn comes after 10 ms at the soonest; a nested loop this long sees it.
constexpr DWORD kNestedLoopMs = 60;

// A click calls the operation and then pumps a nested loop while the loop's timer is
// pending; afterwards the handler uses the control again. Nothing the click still holds
// may go in that nested loop: the work waits for the loop that ran the click.
TEST_F(KitHandlerDeletesInOperation, CalledFromAClickWhoseHandlerPumpsAfterwards) {
  ForEveryRow(kActions, [&](const Operation& op, const Action& action, Reaction& reaction, CControlBase* subject) {
    const FreeWatch subjectLife(*subject);
    const FreeWatch dialogLife(*reaction.dialog);
    bool freedInNestedLoop = true;
    CDlgBase* caller = OpenCaller([&] {
      op.run(subject);
      testsupport::PumpFor(kNestedLoopMs);
      freedInNestedLoop = subjectLife.Freed() || dialogLife.Freed();
    });
    ASSERT_NE(nullptr, caller);
    testsupport::PumpPending();
    const WeakRef<CDuiObject> spare = LeaveWorkForTheLoop(DuiSystem::Existing());
    ASSERT_NE(nullptr, spare.Get());

    kittest::ClickControl(caller, caller->FindControlByName(L"go"));
    EXPECT_LE(1, reaction.reports);
    EXPECT_FALSE(freedInNestedLoop) << "the nested loop freed what the click still held";
    EXPECT_TRUE(testsupport::PumpUntil([&] { return subjectLife.Freed() && spare.Get() == nullptr; }, kWaitMs))
        << "never freed from the message loop";
    EXPECT_EQ(action.taking == Taking::Dialog || action.taking == Taking::Kit, dialogLife.Freed());
  });
}

// Ends the nested loop under way when its thread timer fires.
std::function<void()> g_endNestedLoop;

void CALLBACK EndNestedLoop(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (g_endNestedLoop) g_endNestedLoop();
}

BOOL CALLBACK CloseMessageBox(HWND window, LPARAM) {
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (std::wstring(className) == L"#32770") PostMessageW(window, WM_COMMAND, IDOK, 0);
  return TRUE;
}

// Every kind of loop a handler may run: a pump of its own, a message box, a menu and a kit
// dialog run modally. Each turns with the loop's timer pending and frees nothing the click
// that runs it still holds; the control goes, once, when the click's loop turns again.
TEST_F(KitHandlerDeletesInOperation, NestedLoopsOfEveryKindInAHandlerFreeNothingItHolds) {
  const struct {
    const char* name;
    void (*run)(CDlgBase* caller);
  } loops[] = {
      {"a pump", [](CDlgBase*) { testsupport::PumpFor(kNestedLoopMs); }},
      {"a message box",
       [](CDlgBase* caller) {
         g_endNestedLoop = [] { EnumThreadWindows(GetCurrentThreadId(), &CloseMessageBox, 0); };
         SetTimer(nullptr, 0, kNestedLoopMs, &EndNestedLoop);
         MessageBoxW(caller->GetSafeHwnd(), L"Nested", L"Nested loop", MB_OK);
       }},
      {"a menu",
       [](CDlgBase* caller) {
         g_endNestedLoop = [] { EndMenu(); };
         SetTimer(nullptr, 0, kNestedLoopMs, &EndNestedLoop);
         HMENU menu = CreatePopupMenu();
         AppendMenuW(menu, MF_STRING, 1, L"Item");
         TrackPopupMenu(menu, TPM_RETURNCMD, 20, 20, 0, caller->GetSafeHwnd(), nullptr);
         DestroyMenu(menu);
       }},
      {"a kit dialog run modally",
       [](CDlgBase* caller) {
         CDlgBase modal(kTemplate, caller);
         modal.SetXmlSource(CString(kCallerDialogXml));
         g_endNestedLoop = [&modal] { modal.EndDialog(IDCANCEL); };
         SetTimer(nullptr, 0, kNestedLoopMs, &EndNestedLoop);
         modal.DoModal();
       }},
  };
  const Operation& op = kOperations[0];
  const Action& action = kActions[0];
  for (const auto& loop : loops) {
    SCOPED_TRACE(loop.name);
    Reaction reaction;
    CControlBase* subject = OpenSubject(op, action, reaction);
    ASSERT_NE(nullptr, subject);
    const FreeWatch subjectLife(*subject);
    bool freedInNestedLoop = true;
    CDlgBase* caller = nullptr;
    caller = OpenCaller([&] {
      op.run(subject);
      loop.run(caller);
      freedInNestedLoop = subjectLife.Freed();
    });
    ASSERT_NE(nullptr, caller);
    testsupport::PumpPending();
    const WeakRef<CDuiObject> spare = LeaveWorkForTheLoop(DuiSystem::Existing());

    kittest::ClickControl(caller, caller->FindControlByName(L"go"));
    g_endNestedLoop = nullptr;
    EXPECT_EQ(1, reaction.reports);
    EXPECT_FALSE(freedInNestedLoop) << "the nested loop freed what the click still held";
    EXPECT_TRUE(testsupport::PumpUntil([&] { return subjectLife.Freed() && spare.Get() == nullptr; }, kWaitMs))
        << "never freed from the message loop";
    DuiSystem::DestroyInstance();
    testsupport::PumpPending();
  }
}

// What the program's own window procedure or timer callback runs: a window procedure and a
// callback of the program's own are no way into the kit.
std::function<void()> g_programCall;

LRESULT CALLBACK ProgramWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER && g_programCall) g_programCall();
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Closes the caller's message box once it is up; the kit's dialogs are left alone.
void CALLBACK CloseCallersMessageBox(HWND, UINT, UINT_PTR id, DWORD) {
  if (HWND box = FindWindowW(L"#32770", L"Caller's loop")) {
    KillTimer(nullptr, id);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
}

void CALLBACK ProgramTimer(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (g_programCall) g_programCall();
}

// A window of the program's own class, no window object of the kit's.
HWND CreateProgramWindow() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = &ProgramWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ProgramOwnWindow";
  RegisterClassW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
}

// Under the program's own message loop, a caller keeps a control of another dialog whose
// handler takes away its holder, runs a loop of its own (a pump, a message box) and then
// uses the control: the dialog's click sends the other dialog a click, or the program's own
// window procedure or timer callback calls the other's operation. No loop nested in the
// caller frees it: it goes once the message that ran the caller has been dispatched.
TEST_F(KitHandlerDeletesInOperation, UnderTheProgramsLoopANestedLoopFreesNothingTheCallerKeeps) {
  enum class Caller { DialogsClickSendingAClick, ProgramsWindowProcedure, ProgramsTimerCallback };
  const struct {
    const char* name;
    void (*run)();
  } loops[] = {
      {"a pump", [] { testsupport::PumpFor(kNestedLoopMs); }},
      {"a message box",
       [] {
         SetTimer(nullptr, 0, kNestedLoopMs, &CloseCallersMessageBox);
         MessageBoxW(nullptr, L"Nested", L"Caller's loop", MB_OK);
       }},
  };
  const struct {
    const char* name;
    Caller caller;
  } callers[] = {
      {"a dialog's click sends the other's click", Caller::DialogsClickSendingAClick},
      {"the program's window procedure calls the other's operation", Caller::ProgramsWindowProcedure},
      {"the program's timer callback calls the other's operation", Caller::ProgramsTimerCallback},
  };
  const Operation& clickAButton = kOperations[2];
  const Action& removeItsHolder = kActions[1];
  const HWND programWindow = CreateProgramWindow();
  ASSERT_NE(nullptr, programWindow);
  for (const auto& caller : callers) {
    for (const auto& loop : loops) {
      SCOPED_TRACE(std::string(caller.name) + ", then " + loop.name);
      Reaction reaction;
      CControlBase* subject = OpenSubject(clickAButton, removeItsHolder, reaction);
      ASSERT_NE(nullptr, subject);
      const FreeWatch subjectLife(*subject);
      bool called = false;
      bool freedInNestedLoop = true;
      CString usedAfterwards;
      // The caller keeps the subject across its loop and uses it afterwards.
      auto call = [&] {
        if (caller.caller == Caller::DialogsClickSendingAClick) {
          kittest::ClickControl(reaction.dialog, subject);
        } else {
          clickAButton.run(subject);
        }
        loop.run();
        freedInNestedLoop = subjectLife.Freed();
        usedAfterwards = subject->GetTag();
        called = true;
      };
      CDlgBase* dialog = OpenCaller(call);
      ASSERT_NE(nullptr, dialog);
      testsupport::PumpPending();
      g_programCall = call;
      switch (caller.caller) {
        case Caller::DialogsClickSendingAClick: {
          const CPoint go = dialog->FindControlByName(L"go")->GetBounds().CenterPoint();
          const LPARAM at = MAKELPARAM(go.x, go.y);
          dialog->PostMessage(WM_MOUSEMOVE, 0, at);
          dialog->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
          dialog->PostMessage(WM_LBUTTONUP, 0, at);
          break;
        }
        case Caller::ProgramsWindowProcedure: PostMessageW(programWindow, WM_USER, 0, 0); break;
        case Caller::ProgramsTimerCallback: SetTimer(nullptr, 0, 0, &ProgramTimer); break;
      }

      EXPECT_TRUE(testsupport::PumpThroughLoopUntil([&] { return called && subjectLife.Freed(); }, kWaitMs))
          << "never freed from the program's loop";
      g_programCall = nullptr;
      EXPECT_EQ(1, reaction.reports);
      EXPECT_FALSE(freedInNestedLoop) << "a loop nested in the caller freed what it kept";
      EXPECT_EQ(CString(L"button"), usedAfterwards);
      DuiSystem::DestroyInstance();
      testsupport::PumpPending();
    }
  }
  DestroyWindow(programWindow);
}

// The program calls the operation, whose handler deletes the dialog or releases the kit,
// then releases the kit itself and ends, as its entry does, without turning a loop again:
// the release runs what waited, so the dialog goes and the kit's libraries end.
TEST_F(KitHandlerDeletesInOperation, TheProgramsReleaseRunsWhatWaitsWithoutALoop) {
  // The two that take the dialog with the control: deleting it and releasing the kit.
  ForEveryRow(std::span(kActions).subspan(2), [&](const Operation& op, const Action&, Reaction& reaction,
                                                  CControlBase* subject) {
    const FreeWatch dialogLife(*reaction.dialog);

    op.run(subject);
    EXPECT_FALSE(dialogLife.Freed()) << "freed under the operation that reported";
    DuiSystem::DestroyInstance();
    EXPECT_TRUE(dialogLife.Freed()) << "the dialog waits for a loop that never turns";
    EXPECT_EQ(0, KitLibraries::CountUsers());
    EXPECT_FALSE(DuiSystem::IsGdiplusStarted()) << "GDI+ outlived the program's release";
  });
}

// What a program may rely on when it removes a control itself, outside every message:
// nothing holds the control's window, so it is freed before the removal returns. An
// ObjectWatch made before the removal holds it whole (though lost) while the watch lives;
// the watch's end frees nothing, the loop's turn does.
TEST_F(KitHandlerDeletesInOperation, RemovedByTheProgramItIsFreedAtOnceUnlessAWatchHoldsIt) {
  const Operation twoButtons = {"two buttons",
                                R"(<button name="subject" pos="10,10,110,40" title="a"/>)"
                                R"(<button name="watched" pos="10,50,110,80" title="b"/>)",
                                nullptr};
  Reaction reaction;
  CControlBase* subject = OpenSubject(twoButtons, kActions[0], reaction);
  ASSERT_NE(nullptr, subject);
  testsupport::PumpPending();
  CControlBase* holder = reaction.dialog->FindControlByName(L"holder");
  CControlBase* watched = reaction.dialog->FindControlByName(L"watched");
  ASSERT_NE(nullptr, holder);
  ASSERT_NE(nullptr, watched);

  const FreeWatch subjectLife(*subject);
  ASSERT_TRUE(holder->RemoveChild(subject));
  EXPECT_TRUE(subjectLife.Freed()) << "nothing held its window, yet it waits";

  const FreeWatch watchedLife(*watched);
  {
    const ObjectWatch watch(watched);
    ASSERT_TRUE(holder->RemoveChild(watched));
    EXPECT_TRUE(watch.Lost());
    EXPECT_FALSE(watchedLife.Freed()) << "freed while a watch held it";
    EXPECT_STREQ(L"button", watched->GetTag()) << "the watched control reads whole";
  }
  EXPECT_FALSE(watchedLife.Freed()) << "the watch's end freed it";
  EXPECT_TRUE(testsupport::PumpUntil([&] { return watchedLife.Freed(); }, kWaitMs)) << "never freed by the loop";
}

}  // namespace
