// What reaches the kit after its release: the rest of the message that released it, and
// input, ticks and messages of a dialog the program keeps. None of it may build a new kit
// (package, log, worker thread, COM, GDI+) that nothing would release.
#include <windows.h>

#include <memory>

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "kit/ControlBase.h"
#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/KitMessages.h"
#include "tests/support/MessagePumping.h"

namespace {

using testsupport::PumpPending;
using testsupport::PumpUntil;

constexpr UINT kTemplate = 102;

// Left press and release sent to the window itself: the dialog object may be freed by the
// time the release is sent.
void ClickAt(HWND window, CPoint point) {
  const LPARAM at = MAKELPARAM(point.x, point.y);
  ::SendMessageW(window, WM_MOUSEMOVE, 0, at);
  ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(window, WM_LBUTTONUP, 0, at);
}

class KitReleaseLateEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml",
                kittest::ResourceXml("<res type=\"cfg\" name=\"probe\" value=\"kept\"/>\n"));
    m_kit.Start(L"", 1033, L"", kTemplate);
  }
  void TearDown() override {
    DuiSystem::DestroyInstance();
    PumpPending();
  }

  kittest::ScratchKit m_kit;
};

// The raw mouse reports of "duimsg" come first; the button's own press or click follows
// in the same message, when the handler that released the kit is gone.
const char kReportingDialogXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="160" height="90"><body>
  <button name="go" pos="10,10,70,30" title="Go" duimsg="mouseldown|mouselup"/>
</body></dlg>
)";

class ReleasingOnEventHandler : public CDuiHandler {
 public:
  ReleasingOnEventHandler(UINT releaseOn, bool& released) : m_releaseOn(releaseOn), m_released(released) {}
  LRESULT OnDuiMessage(UINT, CString name, UINT msg, WPARAM, LPARAM) override {
    if (name != L"go" || msg != m_releaseOn) return 0;
    bool& released = m_released;
    DuiSystem::DestroyInstance();  // deletes this handler
    released = true;
    return 0;
  }

 private:
  UINT m_releaseOn;
  bool& m_released;
};

TEST_F(KitReleaseLateEvents, ReleaseOnARawMouseReportLeavesTheButtonsOwnEventWithoutAKit) {
  struct Case {
    const char* label;
    UINT releaseOn;
  };
  const Case cases[] = {
      {"released on the press report, the press follows", EVENT_LBUTTON_DOWN},
      {"released on the release report, the click follows", EVENT_LBUTTON_UP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (!DuiSystem::HasInstance()) m_kit.Start(L"", 1033, L"", kTemplate);
    DuiSystem* kit = DuiSystem::ObtainInstance();
    CDlgBase* main =
        kit->CreateDialogFromXml(CString(kReportingDialogXml), nullptr, L"dlg_main", FALSE, 0, TRUE);
    ASSERT_TRUE(main != nullptr && main->IsWindow());
    PumpPending();
    CControlBase* go = main->FindControlByName(L"go");
    ASSERT_NE(nullptr, go);
    bool released = false;
    ASSERT_TRUE(kit->AttachHandler(main, new ReleasingOnEventHandler(c.releaseOn, released), L"", FALSE));
    const WeakRef<CDuiObject> dialog = main->GetRef();

    ClickAt(main->GetSafeHwnd(), go->GetBounds().CenterPoint());
    PumpPending();
    ASSERT_TRUE(released);
    EXPECT_FALSE(DuiSystem::HasInstance()) << "the event after the release started a new kit";
    EXPECT_TRUE(testsupport::PumpUntil([&] { return dialog.Get() == nullptr; }, 2000))
        << "the released dialog outlived the loop's turn";
    DuiSystem::DestroyInstance();
  }
}

// A dialog of the program's own, not in the kit's list, that counts the ticks of its
// named timers.
class KeptDialog : public CDlgBase {
 public:
  KeptDialog() : CDlgBase(kTemplate) {}
  void OnNamedTimer(UINT id, const CString& name) override {
    ++ticks;
    CDlgBase::OnNamedTimer(id, name);
  }
  int ticks = 0;
};

const char kKeptDialogXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="90"><body>
  <button name="plain" pos="10,10,60,30" title="Plain"/>
  <button name="dialog" pos="70,10,120,30" title="Dialog" action="dlg:late_dialog.xml"/>
  <button name="menu" pos="130,10,180,30" title="Menu" action="menu:late_menu.xml"/>
  <button name="close" pos="190,10,240,30" title="Close" action="close-window:dlg_main"/>
</body></dlg>
)";

// Everything that reaches a dialog kept past the release through its window finds no kit
// and builds none: events go to no handler, names stand for nothing.
TEST_F(KitReleaseLateEvents, DialogKeptPastTheReleaseStartsNoKitWhateverReachesIt) {
  enum class Reach { Click, TrayClick, TrayMenu, InstanceMessage, NamedTimer };
  struct Case {
    const char* label;
    Reach reach;
    LPCWSTR control;
  };
  const Case cases[] = {
      {"click going to the handlers", Reach::Click, L"plain"},
      {"click opening a dialog", Reach::Click, L"dialog"},
      {"click opening a menu", Reach::Click, L"menu"},
      {"click closing a dialog by name", Reach::Click, L"close"},
      {"tray icon click", Reach::TrayClick, nullptr},
      {"tray icon menu", Reach::TrayMenu, nullptr},
      {"running-instance message", Reach::InstanceMessage, nullptr},
      {"named timer tick", Reach::NamedTimer, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (!DuiSystem::HasInstance()) m_kit.Start(L"", 1033, L"", kTemplate);
    auto dialog = std::make_unique<KeptDialog>();
    dialog->SetXmlSource(CString(kKeptDialogXml));
    dialog->SetTrayMenuXml(L"late_menu.xml");
    ASSERT_TRUE(dialog->Create(kTemplate));
    PumpPending();
    const HWND window = dialog->GetSafeHwnd();
    DuiSystem::DestroyInstance();
    ASSERT_FALSE(DuiSystem::HasInstance());

    switch (c.reach) {
      case Reach::Click: {
        CControlBase* control = dialog->FindControlByName(c.control);
        ASSERT_NE(nullptr, control);
        ClickAt(window, control->GetBounds().CenterPoint());
        break;
      }
      case Reach::TrayClick:
        ::SendMessageW(window, WM_KIT_TRAYNOTIFY, 1, WM_LBUTTONDOWN);
        break;
      case Reach::TrayMenu:
        ::SendMessageW(window, WM_KIT_TRAYNOTIFY, 1, WM_RBUTTONUP);
        break;
      case Reach::InstanceMessage:
        ::SendMessageW(window, WM_KIT_INSTANCE, 0, 0);
        break;
      case Reach::NamedTimer:
        ASSERT_NE(0u, dialog->StartTimer(10, L"late", TRUE));
        ASSERT_TRUE(PumpUntil([&] { return dialog->ticks >= 2; }));
        dialog->StopAllTimers();
        break;
    }
    PumpPending();
    EXPECT_FALSE(DuiSystem::HasInstance()) << "a new kit was built";
    dialog.reset();
    PumpPending();
    EXPECT_FALSE(DuiSystem::HasInstance());
    DuiSystem::DestroyInstance();
  }
}

}  // namespace
