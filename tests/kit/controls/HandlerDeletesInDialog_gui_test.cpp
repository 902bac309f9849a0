// A handler may take away the control whose event it is handling, that control's parent,
// or the whole dialog, while the dialog's own routes are still walking its lists. Every tag
// whose control reports events gets the input a user gives, as real messages to the
// dialog's window (keys through the pump's pre-translation, ticks from the dialog's own
// timer), with a sibling control after it in the dialog's list; the first time the handler
// hears a given event it takes something away. Run with the heap that fills freed blocks:
// a route that reads what the handler deleted faults at once.
#include <windows.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "kit/ControlBase.h"
#include "kit/DlgBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/Timer.h"
#include "platform/MessagePump.h"
#include "tests/support/MessagePumping.h"
#include "tests/kit/KitFixture.h"
#include "tests/kit/controls/ReportingTags.h"

namespace {

constexpr UINT kTemplate = 102;

using kittest::Gesture;
using kittest::kPartReport;
using kittest::Reporter;

// What the handler takes away.
enum class Removal { kNothing, kControl, kParent, kDialog };

const char* RemovalName(Removal removal) {
  switch (removal) {
    case Removal::kControl: return "the control";
    case Removal::kParent: return "its parent";
    case Removal::kDialog: return "the dialog";
    default: return "nothing";
  }
}

// Hears the events of the control named "target"; the first time it hears `deleteOn` it
// takes away what `removal` says, and notes what the kit shows right after.
class TakingAwayHandler : public CDuiHandler {
 public:
  LRESULT OnDuiMessage(UINT, CString name, UINT event, WPARAM, LPARAM) override {
    if (name != L"target") return 0;
    auto* dialog = dynamic_cast<CDlgBase*>(dialogRef.Get());
    if (dialog == nullptr) return 0;
    CControlBase* control = dialog->FindControlByName(L"target");
    if (control != nullptr && event == control->GetObjectId()) event = kPartReport;
    heard.insert(event);
    if (done || deleteOn == 0 || event != deleteOn || control == nullptr) return 0;
    done = true;
    DuiSystem* kit = DuiSystem::ObtainInstance();
    auto* parent = dynamic_cast<CControlBase*>(control->GetParent());
    switch (removal) {
      case Removal::kControl:
        if (parent != nullptr) parent->RemoveChild(control);
        break;
      case Removal::kParent:
        if (auto* grandparent = parent != nullptr ? dynamic_cast<CControlBase*>(parent->GetParent()) : nullptr) {
          grandparent->RemoveChild(parent);
        }
        break;
      case Removal::kDialog:
        kit->DeleteDialog(dialog);
        listedAfterDelete = kit->GetDialogCount();
        windowAfterDelete = ::IsWindow(window) != FALSE;
        break;
      default: break;
    }
    return 0;
  }

  WeakRef<CDuiObject> dialogRef;
  HWND window = nullptr;
  Removal removal = Removal::kNothing;
  UINT deleteOn = 0;
  bool done = false;
  int listedAfterDelete = -1;
  bool windowAfterDelete = true;
  std::set<UINT> heard;
};

// Where the target sits: straight in the dialog's body, or two panels deep ("frame" holds
// "holder", which holds it). Either way a button follows in the body.
enum class Placement { kTopLevel, kNested };

class DialogRoutesWithDeletion : public ::testing::TestWithParam<Reporter> {
 protected:
  void SetUp() override {
    kittest::WriteReporterPictures(m_kit);
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    m_kit.Start(L"", 1033, L"", kTemplate);
    m_handler = new TakingAwayHandler;
    DuiSystem::ObtainInstance()->AddHandlerUnique(m_handler);
  }
  void TearDown() override {
    CloseDialog();
    Pump();
  }

  // A listed dialog of the kit holding the target where `placement` says, its window
  // shown; the handler is bound to it and takes away `removal` on deleteOn (0: never).
  CDlgBase* Open(const Reporter& reporter, Placement placement, Removal removal, UINT deleteOn) {
    CloseDialog();
    const std::string target = kittest::ReporterElement(reporter, "target");
    const std::string body =
        placement == Placement::kTopLevel
            ? target
            : "<div name=\"frame\" pos=\"0,0,-0,150\"><div name=\"holder\" pos=\"0,0,-0,-0\">" + target +
                  "</div></div>";
    const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"300\" height=\"200\"><body>" +
                            body + "<button name=\"after\" pos=\"230,160,290,190\" title=\"a\"/></body></dlg>";
    DuiSystem* kit = DuiSystem::ObtainInstance();
    CDlgBase* dialog = kit->CreateDialogFromXml(CString(xml.c_str()), nullptr, L"deleting", FALSE, kTemplate, TRUE);
    EXPECT_NE(nullptr, dialog);
    if (dialog == nullptr) return nullptr;
    dialog->BindHandler(m_handler);
    m_dialog = dialog->GetRef();
    m_window = dialog->GetSafeHwnd();
    m_origin = POINT{0, 0};
    ::ClientToScreen(m_window, &m_origin);
    m_handler->dialogRef = m_dialog;
    m_handler->window = m_window;
    m_handler->removal = removal;
    m_handler->deleteOn = deleteOn;
    m_handler->done = false;
    m_handler->listedAfterDelete = -1;
    m_handler->windowAfterDelete = true;
    m_handler->heard.clear();
    Pump();
    return dialog;
  }

  void CloseDialog() {
    if (CDuiObject* dialog = m_dialog.Get()) DuiSystem::ObtainInstance()->DeleteDialog(dynamic_cast<CDlgBase*>(dialog));
    m_dialog = WeakRef<CDuiObject>();
  }

  CDlgBase* Dialog() const { return dynamic_cast<CDlgBase*>(m_dialog.Get()); }

  // The thread's messages through the windows' pre-translation, as the program runs them.
  // A press on the dialog's background asks the system to move the window; without a
  // button really down that move would never end, and it is not what these tests look at.
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message >= WM_NCLBUTTONDOWN && msg.message <= WM_NCLBUTTONDBLCLK) continue;
      platform::PumpMessage(&msg);
    }
  }

  void Send(UINT msg, WPARAM flags, CPoint point) {
    ::SendMessageW(m_window, msg, flags, MAKELPARAM(point.x, point.y));
  }

  void Key(UINT key) {
    ::PostMessageW(m_window, WM_KEYDOWN, key, 1);
    Pump();
  }

  // One tick of the dialog's animation timer, as the timer's window gets it. Waits for it
  // (bounded) only while the dialog is there to have the timer: a deleted dialog loses its
  // timers at once, though the object waits for the loop's turn.
  void Tick() {
    const CDuiObject* dialog = m_dialog.Get();
    if (dialog == nullptr || dialog->IsDeleteAsked()) return;
    if (!testsupport::WaitForQueued(WM_KIT_TIMERTICK)) ADD_FAILURE() << "no tick of the dialog's timer";
    Pump();
  }

  // The gestures, all sent to the dialog's window. The mouse: hover, press, drag, release,
  // press and release, double click, keys, the wheel, a move away and a tick. The keys:
  // the shortcut, Space, Down and Enter.
  void Gestures(const Reporter& reporter, Gesture gesture) {
    if (gesture == Gesture::kKeys) {
      for (UINT key : {UINT('Q'), UINT(VK_SPACE), UINT(VK_DOWN), UINT(VK_RETURN)}) Key(key);
      return;
    }
    const CPoint hot(reporter.hot.x, reporter.hot.y);
    const CPoint dragged(hot.x + 20, hot.y);
    const CPoint away(150, 175);
    Send(WM_MOUSEMOVE, 0, hot);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, hot);
    Send(WM_MOUSEMOVE, MK_LBUTTON, dragged);
    Send(WM_LBUTTONUP, 0, dragged);
    Send(WM_MOUSEMOVE, 0, hot);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, hot);
    Send(WM_LBUTTONUP, 0, hot);
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, hot);
    Send(WM_LBUTTONUP, 0, hot);
    Pump();
    for (UINT key : {UINT(VK_SPACE), UINT(VK_DOWN), UINT(VK_RETURN)}) Key(key);
    Send(WM_MOUSEMOVE, 0, hot);
    ::SendMessageW(m_window, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)),
                   MAKELPARAM(m_origin.x + hot.x, m_origin.y + hot.y));
    Send(WM_MOUSEMOVE, 0, away);
    Tick();
    Pump();
  }

  // For every event the target reports through the dialog, a fresh dialog whose handler
  // takes away `removal` on that event; the dialog goes on taking input afterwards, or is
  // gone at once when it was the one taken away.
  void Run(Removal removal) {
    const Reporter& reporter = GetParam();
    const Placement placement = removal == Removal::kDialog ? Placement::kTopLevel : Placement::kNested;
    // The dialog taken away with the target two panels deep as well: its routes are then
    // inside a panel's when the handler runs.
    const Placement placements[] = {placement, Placement::kNested};
    for (size_t p = 0; p < (removal == Removal::kDialog ? 2u : 1u); ++p) {
      const Placement where = placements[p];
      const char* whereName = where == Placement::kTopLevel ? "top level" : "nested";
      for (Gesture gesture : {Gesture::kMouse, Gesture::kKeys}) {
        const char* gestureName = gesture == Gesture::kMouse ? "mouse" : "keys";
        ASSERT_NE(nullptr, Open(reporter, where, Removal::kNothing, 0));
        Gestures(reporter, gesture);
        const std::set<UINT> reported = m_handler->heard;
        if (gesture == Gesture::kMouse) {
          EXPECT_EQ(reporter.heard, !reported.empty()) << reporter.tag << " " << whereName << " under the mouse";
        }
        std::string list;
        for (UINT event : reported) list += " " + std::to_string(event);
        std::fprintf(stderr, "%s (%s) reports under the %s:%s\n", reporter.tag, whereName, gestureName, list.c_str());

        for (UINT event : reported) {
          SCOPED_TRACE(std::string(reporter.tag) + " (" + whereName + "): " + RemovalName(removal) +
                       " taken away on event " + std::to_string(event) + " of the " + gestureName);
          ASSERT_NE(nullptr, Open(reporter, where, removal, event));
          Gestures(reporter, gesture);
          EXPECT_TRUE(m_handler->done);
          if (removal == Removal::kDialog) {
            EXPECT_EQ(0, m_handler->listedAfterDelete) << "the kit still lists the dialog";
            EXPECT_FALSE(m_handler->windowAfterDelete) << "the window outlived the deletion";
            EXPECT_TRUE(testsupport::PumpUntil([&] { return m_dialog.Get() == nullptr; }))
                << "the dialog outlived the loop's turn";
            EXPECT_FALSE(::IsWindow(m_window));
            continue;
          }
          CDlgBase* dialog = Dialog();
          ASSERT_NE(nullptr, dialog);
          EXPECT_EQ(nullptr, dialog->FindControlByName(L"target"));
          if (removal == Removal::kParent) {
            EXPECT_EQ(nullptr, dialog->FindControlByName(L"holder"));
          }
          // The dialog goes on taking input with the control gone.
          Gestures(reporter, Gesture::kMouse);
          Gestures(reporter, Gesture::kKeys);
          EXPECT_EQ(dialog, Dialog());
          EXPECT_NE(nullptr, dialog->FindControlByName(L"after"));
        }
      }
    }
  }

  kittest::ScratchKit m_kit;
  TakingAwayHandler* m_handler = nullptr;  // owned by the kit
  WeakRef<CDuiObject> m_dialog;
  HWND m_window = nullptr;
  POINT m_origin = {0, 0};
};

// One suite per removal and third of the tags, so that each takes a third of the time a
// removal's whole table takes (a few seconds a tag) and the suites run side by side.
class HandlerDeletesControlInDialog : public DialogRoutesWithDeletion {};
class HandlerDeletesControlInDialogMiddleTags : public DialogRoutesWithDeletion {};
class HandlerDeletesControlInDialogLastTags : public DialogRoutesWithDeletion {};
class HandlerDeletesParentInDialog : public DialogRoutesWithDeletion {};
class HandlerDeletesParentInDialogMiddleTags : public DialogRoutesWithDeletion {};
class HandlerDeletesParentInDialogLastTags : public DialogRoutesWithDeletion {};
class HandlerDeletesItsDialog : public DialogRoutesWithDeletion {};
class HandlerDeletesItsDialogMiddleTags : public DialogRoutesWithDeletion {};
class HandlerDeletesItsDialogLastTags : public DialogRoutesWithDeletion {};

TEST_P(HandlerDeletesControlInDialog, EveryEventItReportsMayTakeItAway) { Run(Removal::kControl); }
TEST_P(HandlerDeletesControlInDialogMiddleTags, EveryEventItReportsMayTakeItAway) { Run(Removal::kControl); }
TEST_P(HandlerDeletesControlInDialogLastTags, EveryEventItReportsMayTakeItAway) { Run(Removal::kControl); }
TEST_P(HandlerDeletesParentInDialog, EveryEventItReportsMayTakeItsParentAway) { Run(Removal::kParent); }
TEST_P(HandlerDeletesParentInDialogMiddleTags, EveryEventItReportsMayTakeItsParentAway) { Run(Removal::kParent); }
TEST_P(HandlerDeletesParentInDialogLastTags, EveryEventItReportsMayTakeItsParentAway) { Run(Removal::kParent); }
TEST_P(HandlerDeletesItsDialog, EveryEventItReportsMayDeleteTheDialog) { Run(Removal::kDialog); }
TEST_P(HandlerDeletesItsDialogMiddleTags, EveryEventItReportsMayDeleteTheDialog) { Run(Removal::kDialog); }
TEST_P(HandlerDeletesItsDialogLastTags, EveryEventItReportsMayDeleteTheDialog) { Run(Removal::kDialog); }

std::string TagName(const ::testing::TestParamInfo<Reporter>& info) { return info.param.tag; }

// The thirds of the tag table: first, middle and last, every tag in one of them.
constexpr size_t kTags = std::size(kittest::kReporters);
const Reporter* const kFirstTag = std::begin(kittest::kReporters);
const Reporter* const kMiddleTag = kFirstTag + kTags / 3;
const Reporter* const kLastTag = kFirstTag + 2 * kTags / 3;
const Reporter* const kEndTag = std::end(kittest::kReporters);

INSTANTIATE_TEST_SUITE_P(EveryReportingTag, HandlerDeletesControlInDialog, ::testing::ValuesIn(kFirstTag, kMiddleTag),
                         TagName);
INSTANTIATE_TEST_SUITE_P(EveryReportingTag, HandlerDeletesControlInDialogMiddleTags,
                         ::testing::ValuesIn(kMiddleTag, kLastTag), TagName);
INSTANTIATE_TEST_SUITE_P(EveryReportingTag, HandlerDeletesControlInDialogLastTags,
                         ::testing::ValuesIn(kLastTag, kEndTag), TagName);
INSTANTIATE_TEST_SUITE_P(EveryReportingTag, HandlerDeletesParentInDialog, ::testing::ValuesIn(kFirstTag, kMiddleTag),
                         TagName);
INSTANTIATE_TEST_SUITE_P(EveryReportingTag, HandlerDeletesParentInDialogMiddleTags,
                         ::testing::ValuesIn(kMiddleTag, kLastTag), TagName);
INSTANTIATE_TEST_SUITE_P(EveryReportingTag, HandlerDeletesParentInDialogLastTags,
                         ::testing::ValuesIn(kLastTag, kEndTag), TagName);
INSTANTIATE_TEST_SUITE_P(EveryReportingTag, HandlerDeletesItsDialog, ::testing::ValuesIn(kFirstTag, kMiddleTag),
                         TagName);
INSTANTIATE_TEST_SUITE_P(EveryReportingTag, HandlerDeletesItsDialogMiddleTags, ::testing::ValuesIn(kMiddleTag, kLastTag),
                         TagName);
INSTANTIATE_TEST_SUITE_P(EveryReportingTag, HandlerDeletesItsDialogLastTags, ::testing::ValuesIn(kLastTag, kEndTag),
                         TagName);

}  // namespace
