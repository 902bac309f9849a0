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
#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/SkinWindowExchange.h"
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
  std::vector<DuiObjectRef> (*ask)(Answers& answers, const CString& folder);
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
       return std::vector<DuiObjectRef>{};
     }},
    {"a listed dialog the kit builds",
     [](Answers& answers, const CString&) {
       answers.releaseWhenAsked = true;
       CDlgBase* dialog =
           DuiSystem::Existing()->CreateDialogFromXml(CString(kPlainDialogXml), nullptr, L"dlg_main", FALSE, 0, TRUE);
       EXPECT_EQ(nullptr, dialog) << "the dialog the release deleted while it was built was handed out";
       return std::vector<DuiObjectRef>{};
     }},
    {"every listed dialog reloading after a picture was dropped on one",
     [](Answers& answers, const CString& folder) {
       DuiSystem* kit = DuiSystem::Existing();
       CDlgBase* first = kit->CreateDialogFromXml(CString(kPlainDialogXml), nullptr, L"dlg_main", FALSE, 0, TRUE);
       CDlgBase* second = kit->CreateDialogFromXml(CString(kPlainDialogXml), nullptr, L"second", FALSE, 0, TRUE);
       testsupport::PumpPending();
       std::vector<DuiObjectRef> asked{first->GetRef(), second->GetRef()};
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
    const std::vector<DuiObjectRef> dialogs = asking.ask(answers, m_kit.Folder());
    testsupport::PumpPending();
    EXPECT_TRUE(answers.released) << asking.name;
    EXPECT_EQ(1, answers.questions) << asking.name << ": questions asked of the handler after it was deleted";
    EXPECT_FALSE(DuiSystem::HasInstance()) << asking.name;
    for (const DuiObjectRef& dialog : dialogs) EXPECT_EQ(nullptr, dialog.Get()) << asking.name << ": a listed dialog outlived the release";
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

}  // namespace
