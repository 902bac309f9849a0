// The libraries a released kit let go of end on the kit's own thread, whichever thread
// frees the last object that outlived it; an object outliving several kits holds one
// start of COM, not one per kit.
#include <windows.h>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "KitLibraryProbes.h"
#include "kit/ControlBase.h"
#include "kit/DlgBase.h"
#include "kit/DuiSystem.h"
#include "kit/controls/DuiRichEdit.h"
#include "tests/support/MessagePumping.h"

namespace {

constexpr UINT kTemplate = 102;
constexpr DWORD kWaitMs = 5000;

const char kRichDialogXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="160" height="90"><body>
  <richedit name="rich" pos="10,40,150,80" title="Text"/>
</body></dlg>
)";

class KitReleaseLibraryThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    Start();
  }
  void TearDown() override {
    DuiSystem::DestroyInstance();
    testsupport::PumpPending();
  }
  void Start() { m_kit.Start(L"", 1033, L"", kTemplate); }

  // An object of the kit's tree the program keeps, built under the running kit.
  static CControlBase* KeptObject() { return new CControlBase(nullptr, nullptr, 1, CRect(), TRUE, FALSE, TRUE); }

  kittest::ScratchKit m_kit;
};

// The release lets go of the rich edit library (a dialog of the kit showed a rich edit
// box), COM and GDI+ while a kept object lives; that object is freed on a thread of the
// program's. The ending is handed back: the libraries stay until the kit's thread reads its
// messages, and there COM is left as often as the kit entered it.
TEST_F(KitReleaseLibraryThreads, LastObjectFreedOnAnotherThreadEndsTheLibrariesOnTheKitsThread) {
  CDlgBase* main =
      DuiSystem::Existing()->CreateDialogFromXml(CString(kRichDialogXml), nullptr, L"dlg_main", FALSE, 0, TRUE);
  ASSERT_NE(nullptr, main);
  testsupport::PumpPending();
  auto* rich = dynamic_cast<CDuiRichEdit*>(main->SearchControlByName(L"rich"));
  ASSERT_TRUE(rich != nullptr && rich->QueryText() == L"Text") << "the rich edit box has no text services";
  CControlBase* kept = KeptObject();
  DuiSystem::DestroyInstance();
  ASSERT_TRUE(kittest::RichEditLoaded());
  ASSERT_TRUE(DuiSystem::IsGdiplusStarted());

  std::thread([kept] { delete kept; }).join();
  EXPECT_TRUE(kittest::RichEditLoaded()) << "the rich edit library was unloaded on the thread that freed the object";
  EXPECT_TRUE(DuiSystem::IsGdiplusStarted()) << "GDI+ ended on the thread that freed the object";
  EXPECT_TRUE(testsupport::PumpUntil(
      [] { return !kittest::RichEditLoaded() && !DuiSystem::IsGdiplusStarted(); }, kWaitMs))
      << "the kit's thread read its messages and the libraries stayed";
  EXPECT_FALSE(kittest::ComOutstanding()) << "the kit's thread was left inside COM";
}

// A kit that ran on a thread that has ended leaves no one to hand the ending to: the last
// object ends GDI+ where it is freed (the thread's apartment went with the thread).
TEST_F(KitReleaseLibraryThreads, KitOfAThreadThatEndedLeavesTheEndingToTheLastObject) {
  DuiSystem::DestroyInstance();
  ASSERT_FALSE(DuiSystem::IsGdiplusStarted());
  CControlBase* kept = nullptr;
  std::thread([&] {
    Start();
    kept = KeptObject();
    DuiSystem::DestroyInstance();
  }).join();
  ASSERT_NE(nullptr, kept);
  ASSERT_TRUE(DuiSystem::IsGdiplusStarted());
  delete kept;
  EXPECT_FALSE(DuiSystem::IsGdiplusStarted()) << "GDI+ outlived its kit's thread and the last object";
}

// One kept object while kits start and release five times: each kit takes back the start
// of COM the last one let go of, so one start waits for the object, never one per kit.
TEST_F(KitReleaseLibraryThreads, ObjectKeptAcrossKitsHoldsOneStartOfComOnly) {
  DuiSystem::DestroyInstance();
  const int outside = kittest::ComDepth();
  Start();
  CControlBase* kept = KeptObject();
  std::vector<int> waiting;
  for (int cycle = 0; cycle < 5; ++cycle) {
    DuiSystem::DestroyInstance();
    waiting.push_back(kittest::ComDepth() - outside);
    Start();
  }
  DuiSystem::DestroyInstance();
  delete kept;
  testsupport::PumpPending();
  EXPECT_EQ(std::vector<int>(5, 1), waiting) << "starts of COM left waiting for the object after each release";
  EXPECT_EQ(outside, kittest::ComDepth()) << "a start of COM was never balanced";
}

}  // namespace
