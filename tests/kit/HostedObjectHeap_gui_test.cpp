// The heap after many dialogs that host this platform's own embedded objects: opened,
// deleted and the kit released, over and over. The suite counts the heap, so it runs
// without Wine's heap checks.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "kit/DlgBase.h"
#include "kit/DuiSystem.h"
#include "tests/kit/KitFixture.h"
#include "tests/support/HeapUse.h"
#include "tests/support/MessagePumping.h"

namespace {

constexpr UINT kTemplate = 102;

class HeapOfHostedObjects : public ::testing::Test {
 protected:
  void TearDown() override {
    DuiSystem::DestroyInstance();
    testsupport::PumpPending();
  }

  // A kit, a listed dialog of the body, the dialog deleted and the kit released.
  void Cycle(const std::string& body) {
    m_kit.Start(L"", 1033, L"", kTemplate);
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"320\" height=\"240\"><body>" + body + "</body></dlg>\n";
    DuiSystem* kit = DuiSystem::ObtainInstance();
    CDlgBase* dialog = kit->CreateDialogFromXml(CString(xml.c_str()), nullptr, L"hosting", FALSE, 0, TRUE);
    ASSERT_NE(nullptr, dialog);
    testsupport::PumpPending();
    kit->DeleteDialog(dialog);
    testsupport::PumpPending();
    DuiSystem::DestroyInstance();
    testsupport::PumpPending();
  }

  kittest::ScratchKit m_kit;
};

// The media player takes the in-place frame its site gives and never gives it back,
// releasing the site once more instead; the web browser gives both back. Either way a
// hosting dialog leaves the heap as it found it, where a frame of its own, and the
// control's lifetime record it watched, stayed behind for each media player (128 bytes).
TEST_F(HeapOfHostedObjects, DialogsHostingThePlatformsObjectsLeaveNothing) {
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"media player", "<mediaplayer name=\"m\" pos=\"10,10,310,230\"/>"},
      {"web browser", "<webbrowser name=\"w\" pos=\"10,10,310,230\"/>"},
      {"both", "<mediaplayer name=\"m\" pos=\"10,10,150,230\"/><webbrowser name=\"w\" pos=\"160,10,310,230\"/>"},
  };
  constexpr int kCycles = 30;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first dialogs load the objects' modules and fill the caches they keep.
    for (int i = 0; i < 5; ++i) ASSERT_NO_FATAL_FAILURE(Cycle(c.body));
    const long long before = testsupport::HeapBytesInUse();
    for (int i = 0; i < kCycles; ++i) ASSERT_NO_FATAL_FAILURE(Cycle(c.body));
    // A few hundred bytes come and go with the browser's own caches.
    EXPECT_GE(1024, testsupport::HeapBytesInUse() - before) << kCycles << " dialogs left heap behind";
  }
}

}  // namespace
