// Public operations of controls that report to the handler and then go on with the
// control (a tab switches its page after the press, a check box changes its look after the
// click), called by the program from outside any message or from another dialog's click.
// The handler of the report takes the control away, its holder, its dialog or the whole
// kit: the operation must still find its control whole when the report returns, and what
// was taken away goes once the outermost way in ends, or from the message loop when the
// program called from outside every message.
#include <windows.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "DialogClicks.h"
#include "KitFixture.h"
#include "kit/ControlBase.h"
#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/controls/DuiSlider.h"
#include "kit/lists/TabCtrlBase.h"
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
  void SetUp() override { m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml("")); }
  void TearDown() override {
    DuiSystem::DestroyInstance();
    testsupport::PumpPending();
  }

  // Starts a kit and opens the operation's subject, whose handler takes away what the row
  // says. False when the dialog or its handler could not be had.
  bool OpenSubject(const Operation& op, const Action& action, Reaction& reaction) {
    DuiSystem* kit = m_kit.Start(L"", 1033, L"", kTemplate);
    reaction.taking = action.taking;
    reaction.dialog = kit->CreateDialogFromXml(CString(SubjectDialogXml(op.subjectXml).c_str()), nullptr,
                                               L"subject_dialog", FALSE, 0, TRUE);
    return reaction.dialog != nullptr &&
           kit->AttachHandler(reaction.dialog, new TakingHandler(reaction), L"", FALSE);
  }

  kittest::ScratchKit m_kit;
};

// The program calls the operation itself: the report's handler takes away what the row
// says, the operation goes on with a whole control and returns; what was taken goes once
// the thread reads its messages again.
TEST_F(KitHandlerDeletesInOperation, CalledFromOutsideAnyMessage) {
  for (const Operation& op : kOperations) {
    for (const Action& action : kActions) {
      SCOPED_TRACE(std::string(op.name) + ", the handler " + action.name);
      Reaction reaction;
      ASSERT_TRUE(OpenSubject(op, action, reaction));
      testsupport::PumpPending();
      CControlBase* subject = reaction.dialog->FindControlByName(L"subject");
      ASSERT_NE(nullptr, subject);
      const WeakRef<CDuiObject> subjectRef = subject->GetRef();
      const WeakRef<CDuiObject> dialogRef = reaction.dialog->GetRef();

      op.run(subject);
      // A press and a click both report: the handler acts on the first.
      EXPECT_LE(1, reaction.reports);
      if (TakesItOutOfItsTree(action.taking)) {
        EXPECT_EQ(nullptr, subjectRef.Get()) << "a control out of its tree still answers";
      } else {
        EXPECT_NE(nullptr, subjectRef.Get()) << "freed under the operation that reported";
      }
      EXPECT_TRUE(testsupport::PumpUntil([&] { return subjectRef.Get() == nullptr; }, kWaitMs))
          << "never freed from the message loop";
      if (action.taking == Taking::Dialog || action.taking == Taking::Kit) {
        EXPECT_TRUE(testsupport::PumpUntil([&] { return dialogRef.Get() == nullptr; }, kWaitMs));
      } else {
        EXPECT_NE(nullptr, dialogRef.Get());
      }
      DuiSystem::DestroyInstance();
      testsupport::PumpPending();
    }
  }
}

// Another dialog's click calls the operation: that dialog is held by its message, the
// subject's dialog is not. What the handler took goes when the click's message returns.
TEST_F(KitHandlerDeletesInOperation, CalledFromAnotherDialogsClick) {
  for (const Operation& op : kOperations) {
    for (const Action& action : kActions) {
      SCOPED_TRACE(std::string(op.name) + ", the handler " + action.name);
      Reaction reaction;
      ASSERT_TRUE(OpenSubject(op, action, reaction));
      DuiSystem* kit = DuiSystem::Existing();
      CDlgBase* caller = kit->CreateDialogFromXml(CString(kCallerDialogXml), nullptr, L"caller", FALSE, 0, TRUE);
      ASSERT_NE(nullptr, caller);
      CControlBase* subject = reaction.dialog->FindControlByName(L"subject");
      ASSERT_NE(nullptr, subject);
      const WeakRef<CDuiObject> subjectRef = subject->GetRef();
      const WeakRef<CDuiObject> dialogRef = reaction.dialog->GetRef();
      bool wholeAfterOperation = false;
      ASSERT_TRUE(kit->AttachHandler(caller, new CallingHandler([&] {
                                       op.run(subject);
                                       wholeAfterOperation = subjectRef.Get() != nullptr;
                                     }),
                                     L"", FALSE));
      testsupport::PumpPending();

      kittest::ClickControl(caller, caller->FindControlByName(L"go"));
      EXPECT_LE(1, reaction.reports);
      if (TakesItOutOfItsTree(action.taking)) {
        EXPECT_FALSE(wholeAfterOperation) << "a control out of its tree still answers";
      } else {
        EXPECT_TRUE(wholeAfterOperation) << "freed under the operation that reported";
      }
      EXPECT_EQ(nullptr, subjectRef.Get()) << "still there once the click's message returned";
      if (action.taking == Taking::Dialog || action.taking == Taking::Kit) {
        EXPECT_EQ(nullptr, dialogRef.Get());
      } else {
        EXPECT_NE(nullptr, dialogRef.Get());
      }
      DuiSystem::DestroyInstance();
      testsupport::PumpPending();
    }
  }
}

}  // namespace
