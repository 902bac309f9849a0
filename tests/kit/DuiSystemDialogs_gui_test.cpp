// The kit's dialogs: the list and its owner rules, creating dialogs from XML, the message
// box, the notification dialog, lookups across dialogs, handlers, the window background
// kept by the first handler and the main dialog's timers.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "BitmapFile.h"
#include "DialogClicks.h"
#include "KitFixture.h"
#include "kit/ControlBase.h"
#include "kit/ControlBaseFont.h"
#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/KitMessages.h"
#include "kit/SkinWindowExchange.h"
#include "kit/TaskQueue.h"
#include "tests/support/MessagePumping.h"

namespace {

constexpr UINT kTemplate = 102;

// Builds the smallest dialog XML the kit reads, wrapping the body in a body element only when one
// is given. For example, InlineDialog("width=\"100\" height=\"80\"") gives an XML header, then an
// empty dlg element that carries those two attributes.
std::string InlineDialog(const std::string& attributes, const std::string& body = "") {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg " + attributes + ">" +
         (body.empty() ? "" : "<body>" + body + "</body>") + "</dlg>\n";
}

// Converts with CString's narrow-string constructor. Every string passed here is plain ASCII, so
// the wide result has the same characters.
CString Wide(const std::string& text) { return CString(text.c_str()); }

// The message box as the UI package would ship it: one group of buttons per button set
// (only some sets are filled), all groups in the same place.
std::string MessageBoxXml() {
  // The title text here is what the dialog shows when ShowMessageDialog gets no title, or an empty
  // one. The tests below expect "Notice" in those cases.
  std::string body =
      "<text name=\"msgbox.title\" pos=\"10,5,300,25\" title=\"Notice\"/>"
      "<img name=\"msgbox.icon\" pos=\"10,40,42,72\"/>"
      "<text name=\"msgbox.text\" pos=\"50,40,300,100\"/>";
  // Indexed by the low four bits of the message box type, so type 0x33 selects entry 3. Entries 2
  // and 5 to 9 are empty: choosing one of them shows a group with no buttons in it.
  const char* const groups[10] = {
      "<button name=\"button.ok\" pos=\"220,10,300,40\"/>",
      "<button name=\"button.ok\" pos=\"130,10,210,40\"/><button name=\"button.cancel\" pos=\"220,10,300,40\"/>",
      "",
      "<button name=\"button.yes\" pos=\"40,10,120,40\"/><button name=\"button.no\" pos=\"130,10,210,40\"/>"
      "<button name=\"button.cancel\" pos=\"220,10,300,40\"/>",
      "<button name=\"button.yes\" pos=\"130,10,210,40\"/><button name=\"button.no\" pos=\"220,10,300,40\"/>",
      "", "", "", "", ""};
  // Each entry becomes a div named msgbox.type.N, all at the same place. ModalDriver::Record
  // checks these same ten names to find which group the kit made visible.
  for (int n = 0; n < 10; ++n) {
    body += "<div name=\"msgbox.type." + std::to_string(n) + "\" pos=\"0,120,320,180\">" + groups[n] + "</div>";
  }
  // The 320 by 180 size here is what a message box keeps when it is given zero for width or
  // height.
  return InlineDialog("width=\"320\" height=\"180\" topmost=\"1\"", body);
}

std::string NotifyXml() {
  std::string body =
      "<text name=\"notify.title\" pos=\"10,5,200,25\" title=\"Tessamond\"/>"
      "<img name=\"notify.icon\" pos=\"10,30,42,62\"/>"
      "<text name=\"notify.text\" pos=\"50,30,200,80\"/>";
  // The notification task test expects, for type 0x34, that exactly notify.type.4 of these ten
  // groups is visible.
  for (int n = 0; n < 10; ++n) body += "<div name=\"notify.type." + std::to_string(n) + "\" pos=\"0,80,-0,-0\"/>";
  return InlineDialog("width=\"240\" height=\"120\"", body);
}

// Every icon of the message box has its own height, so the one shown can be told apart.
struct IconFile {
  const char* name;
  const wchar_t* file;
  int height;
};
// Every bitmap is 10 pixels wide and has a different height, from 11 to 15. The height of the
// image a control shows is therefore enough to tell which icon resource it loaded.
const IconFile kIcons[] = {
    {"IDB_ICON_ERROR", L"icons\\error.bmp", 11}, {"IDB_ICON_QUESTION", L"icons\\question.bmp", 12},
    {"IDB_ICON_WARN", L"icons\\warn.bmp", 13},   {"IDB_ICON_INFO", L"icons\\info.bmp", 14},
    {"IDB_ICON_CHECK", L"icons\\check.bmp", 15},
};

// Looks the icon up by its resource name and returns its bitmap height. A name that is not in
// kIcons gives -1.
int IconHeight(const char* name) {
  for (const IconFile& icon : kIcons) {
    if (std::string(icon.name) == name) return icon.height;
  }
  return -1;
}

// Tries FindControlByName first and then FindBaseControlByName, so a control found by either
// lookup is returned. When neither finds the name, the result is null.
CControlBase* Named(CDlgBase* dialog, LPCWSTR name) {
  CControlBase* control = dialog->FindControlByName(name);
  return control != nullptr ? control : dialog->FindBaseControlByName(name);
}

using kittest::ClickControl;

// Works a modal dialog of the kit from a thread timer, which its modal loop dispatches:
// once the last listed dialog is ready it records what the dialog shows, runs whileOpen
// (when given) and presses a button. A dialog still open after about four seconds is ended with kTimedOut, so a
// broken test fails instead of hanging.
class ModalDriver {
 public:
  // This is the result posted with WM_KIT_ENDDIALOG once 200 ticks of 20 ms have passed, that is
  // about four seconds.
  static constexpr int kTimedOut = 99;

  // group: the name of the control holding the button ("" for the dialog's body).
  ModalDriver(CString group, CString button, std::function<void(CDlgBase*)> whileOpen = {})
      : m_group(group), m_button(button), m_whileOpen(std::move(whileOpen)) {
    // Only one driver can be active at a time. The thread timer's static callback has no context
    // argument and reaches the driver through this pointer, so a second live driver would take the
    // ticks away from the first.
    s_current = this;
    // A null window makes this a thread timer. Its WM_TIMER is dispatched by whichever message
    // loop is running on this thread, including the kit's modal loop. The driver must therefore
    // exist before the blocking call that runs the dialog.
    m_timer = SetTimer(nullptr, 0, 20, &ModalDriver::Tick);
  }
  // The timer is killed and the pointer cleared here, so a tick still queued after the driver is
  // gone finds no current driver and does nothing.
  ~ModalDriver() {
    KillTimer(nullptr, m_timer);
    s_current = nullptr;
  }
  ModalDriver(const ModalDriver&) = delete;
  ModalDriver& operator=(const ModalDriver&) = delete;

  // What the dialog showed when it was ready.
  bool seen = false;
  // This is how many dialogs the kit listed at the moment the dialog was ready. A modal dialog
  // shown over one listed dialog therefore gives 2.
  int listedWhileOpen = 0;
  // Holds the indices N of the visible msgbox.type.N groups, in ascending order. It stays empty
  // when the dialog has no such groups or none of them is visible.
  std::vector<int> visibleGroups;
  CString text;
  CString title;
  int iconHeight = 0;
  int width = 0;
  int height = 0;
  CDuiObject* ownerObject = nullptr;
  HWND ownerWindow = nullptr;
  // Starts as TRUE and is only overwritten when the dialog has an owner window. A test reading
  // FALSE therefore knows the owner was disabled while the dialog was up.
  BOOL ownerEnabled = TRUE;

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (s_current != nullptr) s_current->Step();
  }

  // Runs on every tick. It waits for the newest listed dialog to be ready and visible, acts on it
  // exactly once, and after 200 ticks only tries to end a dialog.
  void Step() {
    DuiSystem* kit = DuiSystem::ObtainInstance();
    // The newest dialog is taken to be the last in the list. With no dialogs listed, the index is
    // -1, for which GetDialogAt returns null.
    CDlgBase* dialog = kit->GetDialogAt(kit->GetDialogCount() - 1);
    if (++m_ticks > 200) {
      // Only the dialog being worked is ended, never one that was open before it.
      CDuiObject* target = seen ? m_target.Get() : dialog;
      HWND window = target != nullptr ? target->GetObjectWindow() : nullptr;
      if (window != nullptr) ::PostMessageW(window, WM_KIT_ENDDIALOG, kTimedOut, 0);
      return;
    }
    // The seen flag makes the recording, whileOpen and the button press happen only once, even
    // though the timer keeps firing until the driver is destroyed.
    if (seen || dialog == nullptr || !dialog->IsReady() || !dialog->IsWindowVisible()) return;
    seen = true;
    // A weak reference is kept because pressing the button usually ends and frees the dialog
    // before the next tick.
    m_target = dialog->GetRef();
    Record(kit, dialog);
    if (m_whileOpen) m_whileOpen(dialog);
    // A named group that cannot be found leaves both holder and button null, so the dialog is
    // cancelled instead.
    CControlBase* holder = m_group.IsEmpty() ? nullptr : Named(dialog, m_group);
    CControlBase* button = nullptr;
    if (holder != nullptr) {
      button = holder->FindChildByName(m_button);
    } else if (m_group.IsEmpty() && !m_button.IsEmpty()) {
      button = Named(dialog, m_button);
    }
    if (button != nullptr) {
      ClickControl(dialog, button);
    } else {
      // Posted rather than sent, so the modal loop ends the dialog after this tick returns, and
      // the dialog returns IDCANCEL.
      dialog->PostMessage(WM_KIT_ENDDIALOG, IDCANCEL, 0);
    }
  }

  // Every read is guarded by a lookup and a dynamic_cast. A dialog without the msgbox controls,
  // such as the about dialog, simply leaves those fields at their defaults.
  void Record(DuiSystem* kit, CDlgBase* dialog) {
    listedWhileOpen = kit->GetDialogCount();
    for (int n = 0; n < 10; ++n) {
      CString name;
      name.Format(L"msgbox.type.%d", n);
      CControlBase* group = Named(dialog, name);
      if (group != nullptr && group->IsVisible()) visibleGroups.push_back(n);
    }
    if (auto* c = dynamic_cast<CControlBaseFont*>(Named(dialog, L"msgbox.text"))) text = c->GetTitleText();
    if (auto* c = dynamic_cast<CControlBaseFont*>(Named(dialog, L"msgbox.title"))) title = c->GetTitleText();
    if (auto* c = dynamic_cast<CControlBaseFont*>(Named(dialog, L"msgbox.icon"))) iconHeight = c->GetImageHeight();
    width = dialog->GetDialogSize().cx;
    height = dialog->GetDialogSize().cy;
    ownerObject = dialog->GetOwnerObject();
    // The owner is read from the window itself, not from the kit's owner object. This checks that
    // the kit really gave the dialog's window an owner window.
    ownerWindow = ::GetWindow(dialog->GetSafeHwnd(), GW_OWNER);
    // Read while the modal loop is still running. This is how the tests see that the opener was
    // disabled during the dialog, while they can check it is enabled again afterwards.
    if (ownerWindow != nullptr) ownerEnabled = ::IsWindowEnabled(ownerWindow);
  }

  static ModalDriver* s_current;
  CString m_group;
  CString m_button;
  std::function<void(CDlgBase*)> m_whileOpen;
  UINT_PTR m_timer = 0;
  int m_ticks = 0;
  WeakRef<CDuiObject> m_target;
};

ModalDriver* ModalDriver::s_current = nullptr;

// A timer event is stored in this same shape, with msg, wParam and lParam set to zero.
struct Reported {
  UINT id;
  CString name;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// Records every event and timer it is told of, and whether the kit still listed dialogs
// when it was deleted.
class RecordingHandler : public CDuiHandler {
 public:
  // The callback runs after the event has been stored, so it sees the same record as
  // messages.back(). It may call back into the kit, for example to open a message box.
  explicit RecordingHandler(std::function<void(RecordingHandler&, const Reported&)> onMessage = {})
      : m_onMessage(std::move(onMessage)) {}
  // The handler is only deleted by the kit when the kit is destroyed. When a pointer is set, it
  // stores how many dialogs were still listed at that moment, and that pointer must outlive the
  // handler.
  ~RecordingHandler() override {
    if (dialogsAtDeletion != nullptr) *dialogsAtDeletion = DuiSystem::ObtainInstance()->GetDialogCount();
  }
  void OnObjectReady() override { ++readyCount; }
  LRESULT OnDuiMessage(UINT uID, CString name, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    messages.push_back({uID, name, uMsg, wParam, lParam});
    if (m_onMessage) m_onMessage(*this, messages.back());
    // The kit receives this return value for every event. It is zero unless a test sets it.
    return answer;
  }
  void OnTimerEvent(UINT timerId, CString timerName) override {
    timers.push_back({timerId, timerName, 0, 0, 0});
    // Records the thread each tick arrived on, so the timer test can check that every tick was
    // delivered on the thread that runs the dialogs.
    timerThreads.push_back(GetCurrentThreadId());
  }

  int readyCount = 0;
  LRESULT answer = 0;
  std::vector<Reported> messages;
  std::vector<Reported> timers;
  std::vector<DWORD> timerThreads;
  int* dialogsAtDeletion = nullptr;
  // Set by a message callback to the answer of a message box opened from inside an event.
  int result = 0;

 private:
  std::function<void(RecordingHandler&, const Reported&)> m_onMessage;
};

// Calls back on every tick of a main-dialog timer that reports by name.
class TimerCallingHandler : public CDuiHandler {
 public:
  explicit TimerCallingHandler(std::function<void()> onTimer) : m_onTimer(std::move(onTimer)) {}
  // Calls the function on every tick, with no guard of its own. The caller's function must
  // therefore cope with being called again on later ticks.
  void OnTimerEvent(UINT, CString) override { m_onTimer(); }

 private:
  std::function<void()> m_onTimer;
};

class KitDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No file is written for login.xml. The creation test only checks that the resource name
    // resolves to this file name for a modal dialog that is never run.
    std::string entries =
        "<res type=\"xml\" name=\"dlg_msgbox\" file=\"msgbox.xml\"/>\n"
        "<res type=\"xml\" name=\"dlg_notifymsg\" file=\"notify.xml\"/>\n"
        "<res type=\"xml\" name=\"dlg_about\" file=\"about.xml\"/>\n"
        "<res type=\"xml\" name=\"dlg_login\" file=\"login.xml\"/>\n";
    // For every icon, this adds a resource entry and writes a solid bitmap, 10 pixels wide and as
    // tall as its listed height.
    for (const IconFile& icon : kIcons) {
      entries += std::string("<res type=\"img\" name=\"") + icon.name + "\" file=\"" +
                 kittest::Narrow(icon.file) + "\"/>\n";
      m_kit.Write(icon.file, kittest::BitmapFileBytes(10, icon.height, [](int, int) { return RGB(0, 128, 0); }));
    }
    // The resource list is written before Start, which is when the kit reads it. A test that
    // changes the list has to restart the kit afterwards.
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(entries));
    m_kit.Write(L"xml\\msgbox.xml", MessageBoxXml());
    m_kit.Write(L"xml\\notify.xml", NotifyXml());
    m_kit.Write(L"xml\\about.xml",
                InlineDialog("width=\"200\" height=\"100\"", "<button name=\"button.ok\" pos=\"100,50,180,80\"/>"));
    m_kit.Start(L"", 1033, L"", kTemplate);
    // The kit is a singleton. The pointer stays valid until DestroyInstance is called, which
    // happens in TearDown or in a test that restarts the kit.
    m_system = DuiSystem::ObtainInstance();
  }
  void TearDown() override {
    // Destroying the instance deletes the listed dialogs and then the handlers, including every
    // handler a test handed to the kit with new. Pumping afterwards drains messages those windows
    // left in the queue, so they cannot reach the next test.
    DuiSystem::DestroyInstance();
    testsupport::PumpPending();
  }

  // A listed modeless dialog with a window, built from inline XML.
  CDlgBase* OpenListed(const std::string& xml, LPCWSTR name) {
    // The arguments are: not modal, template 0 (the kit's default), and listed. Pumping the
    // pending messages lets the new window finish showing before the test inspects it.
    CDlgBase* dialog = m_system->CreateDialogFromXml(Wide(xml), nullptr, name, FALSE, 0, TRUE);
    EXPECT_NE(nullptr, dialog);
    testsupport::PumpPending();
    return dialog;
  }

  kittest::ScratchKit m_kit;
  DuiSystem* m_system = nullptr;
};

// Hiding a shown window costs Wine about two seconds here: the cases are split into
// suites that each stay well inside the time one suite may take.
class KitDialogCreation : public KitDialogsTest {};
class KitMessageBox : public KitDialogsTest {};
class KitDialogList : public KitDialogsTest {};
class KitWindowBackground : public KitDialogsTest {};
class KitNotifyWindow : public KitDialogsTest {};
class KitMainTimers : public KitDialogsTest {};
class KitPrograms : public KitDialogsTest {};
// A main dialog, and a dialog with a "kill" button that owns another such dialog.
class KitDialogOwnership : public KitDialogsTest {
 protected:
  // A dialog whose only control is a button named "kill". The ownership handlers react to a click
  // on this name, whichever dialog it is in.
  static std::string KillableXml() {
    return InlineDialog("width=\"200\" height=\"100\"", "<button name=\"kill\" pos=\"10,10,90,40\"/>");
  }
  void SetUp() override {
    KitDialogsTest::SetUp();
    // Opened first, so it is the main dialog. Every ownership case checks, at its end, that the
    // list is back to just this dialog.
    m_main = OpenListed(InlineDialog("width=\"100\" height=\"80\""), L"dlg_main");
    ASSERT_NE(nullptr, m_main);
  }
  // FALSE (the case failed) unless both windows were made, the first owning the second.
  bool OpenOwnerAndOwned(BOOL ownedListed, CDlgBase*& owner, CDlgBase*& owned) {
    owner = OpenListed(KillableXml(), L"owner");
    owned = owner != nullptr
                ? m_system->CreateDialogFromXml(Wide(KillableXml()), owner, L"owned", FALSE, 0, ownedListed)
                : nullptr;
    // EXPECT is used with an early return because an ASSERT cannot be used in a function that
    // returns a value. The caller wraps this call in ASSERT_TRUE to stop the case.
    EXPECT_TRUE(owned != nullptr && owned->IsWindow());
    if (owned == nullptr || !owned->IsWindow()) return false;
    EXPECT_EQ(owner->GetSafeHwnd(), ::GetWindow(owned->GetSafeHwnd(), GW_OWNER));
    return true;
  }

  CDlgBase* m_main = nullptr;
};

// ---------------------------------------------------------------------------------------
// Creating dialogs

TEST_F(KitDialogCreation, XmlArgumentResolvesToTheDialogsFile) {
  struct Case {
    const wchar_t* xml;
    const wchar_t* file;  // NULL: no dialog
  };
  // Cases: a resource name maps to its listed file; a bare file name gains the "xml:" prefix; an
  // absolute path or an already prefixed name is kept as it is; an unknown name or an empty string
  // creates nothing.
  const Case cases[] = {
      {L"dlg_login", L"login.xml"},
      {L"about.xml", L"xml:about.xml"},
      {L"C:\\skins\\about.xml", L"C:\\skins\\about.xml"},
      {L"xml:about.xml", L"xml:about.xml"},
      {L"dlg_unknown", nullptr},
      {L"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kittest::Narrow(c.xml));
    // These dialogs are modal and not listed, so creating them gives no window. Each one has to be
    // deleted through DeleteDialog, which leaves the list empty at the end.
    CDlgBase* dialog = m_system->CreateDialogFromXml(c.xml, nullptr, L"", TRUE, 0, FALSE);
    if (c.file == nullptr) {
      EXPECT_EQ(nullptr, dialog);
      continue;
    }
    ASSERT_NE(nullptr, dialog);
    EXPECT_STREQ(c.file, dialog->GetXmlName());
    EXPECT_TRUE(dialog->GetInlineXml().IsEmpty());
    EXPECT_EQ(kTemplate, dialog->GetTemplateId());
    EXPECT_EQ(nullptr, dialog->GetSafeHwnd()) << "a modal dialog gets its window from DoModal";
    m_system->DeleteDialog(dialog);
  }
  EXPECT_EQ(0, m_system->GetDialogCount());
}

TEST_F(KitDialogCreation, InlineXmlOwnerAndNameAreKeptAndModelessDialogsOpenAtOnce) {
  CDlgBase* owner = OpenListed(InlineDialog("width=\"200\" height=\"100\""), L"dlg_owner");
  ASSERT_NE(nullptr, owner);
  const CString xml = Wide(InlineDialog("width=\"150\" height=\"90\""));
  // The child dialog is appended after its owner, so the two list indices checked below are 0 for
  // the owner and 1 for the child.
  CDlgBase* child = m_system->CreateDialogFromXml(xml, owner, L"dlg_child", FALSE, 0, TRUE);
  ASSERT_NE(nullptr, child);
  EXPECT_TRUE(child->GetXmlName().IsEmpty());
  EXPECT_STREQ(xml, child->GetInlineXml());
  EXPECT_STREQ(L"dlg_child", child->GetObjectName());
  EXPECT_EQ(owner, child->GetOwnerObject());
  EXPECT_TRUE(child->IsReady());
  EXPECT_TRUE(child->IsWindowVisible());
  EXPECT_EQ(150, child->GetDialogSize().cx);
  EXPECT_EQ(child, m_system->GetDialogAt(1));
  EXPECT_EQ(owner, m_system->GetDialogAt(0));
}

TEST_F(KitDialogCreation, ModelessDialogsShownByXmlStayListedUntilTheRelease) {
  // A modeless dialog shown from XML returns 0 at once and stays listed. The unknown names also
  // return 0, whether the dialog is modal or not, and add nothing, so the one listed dialog is the
  // about dialog.
  EXPECT_EQ(0, m_system->ShowDialogFromXml(L"dlg_about", nullptr, L"about", FALSE));
  CDlgBase* about = m_system->FindDialogByName(L"about");
  ASSERT_NE(nullptr, about);
  EXPECT_TRUE(about->IsWindowVisible());
  EXPECT_EQ(0, m_system->ShowDialogFromXml(L"dlg_unknown", nullptr, L"", FALSE));
  EXPECT_EQ(0, m_system->ShowDialogFromXml(L"dlg_unknown", nullptr, L"", TRUE));
  EXPECT_EQ(1, m_system->GetDialogCount());
}

TEST_F(KitDialogCreation, ModalDialogEndsWithItsButtonAndLeavesTheList) {
  int result = 0;
  {
    // The driver's scope closes before the list is checked, so its timer is gone. At that point
    // the list shows that the modal dialog was listed only while it ran.
    ModalDriver driver(L"", L"button.ok");
    result = m_system->ShowDialogFromXml(L"dlg_about", nullptr, L"", TRUE);
    EXPECT_TRUE(driver.seen);
    EXPECT_EQ(1, driver.listedWhileOpen);
  }
  EXPECT_EQ(IDOK, result);
  EXPECT_EQ(0, m_system->GetDialogCount());
}

// A "dlg:" action opens the named dialog modally, owned by the clicked control's dialog,
// and returns when it has ended; the opener stays listed and usable.
TEST_F(KitDialogCreation, DialogActionOpensTheDialogModallyOverItsOpener) {
  // Clicking "open" runs the dlg: action. The click only returns after the modal about dialog has
  // ended, so the driver has to exist before the click is made.
  CDlgBase* main = OpenListed(
      InlineDialog("width=\"300\" height=\"200\"", "<button name=\"open\" action=\"dlg:dlg_about\" pos=\"10,10,90,40\"/>"),
      L"dlg_main");
  ASSERT_NE(nullptr, main);
  ModalDriver driver(L"", L"button.ok");
  ClickControl(main, Named(main, L"open"));
  EXPECT_TRUE(driver.seen);
  // Two dialogs are listed while it runs: the opener and the modal about dialog.
  EXPECT_EQ(2, driver.listedWhileOpen);
  EXPECT_EQ(main, driver.ownerObject);
  EXPECT_EQ(main->GetSafeHwnd(), driver.ownerWindow);
  EXPECT_FALSE(driver.ownerEnabled) << "the opener is disabled while the modal dialog runs";
  EXPECT_TRUE(main->IsWindowEnabled());
  ASSERT_EQ(1, m_system->GetDialogCount());
  EXPECT_EQ(main, m_system->GetDialogAt(0));
}

// A dialog keeps only a weak reference to the object that opened it. A handler may open a
// dialog for a control (the owner of a dialog need not be a dialog); that control deleted
// while the dialog is up leaves it without owner, and the events of its controls, which
// look for a handler through the owner, reach the kit's handlers instead.
TEST_F(KitDialogCreation, OpenerDeletedWhileItsDialogIsUpLeavesTheDialogWithoutOwner) {
  // A dialog with a "pick" button for a click to report, and a "button.ok" button with which the
  // driver ends it.
  m_kit.Write(L"xml\\pick.xml", InlineDialog("width=\"200\" height=\"100\"",
                                              "<button name=\"pick\" pos=\"10,10,90,40\"/>"
                                              "<button name=\"button.ok\" pos=\"100,50,180,80\"/>"));
  CDlgBase* main = OpenListed(InlineDialog("width=\"300\" height=\"200\"",
                                           "<div name=\"holder\" pos=\"0,0,-0,-0\">"
                                           "<button name=\"open\" pos=\"10,10,90,40\"/></div>"),
                              L"dlg_main");
  ASSERT_NE(nullptr, main);
  // Handed to the kit, which deletes its handlers when it is released. The test therefore never
  // deletes it.
  auto* handler = new RecordingHandler;
  m_system->AddHandlerUnique(handler);
  CDuiObject* ownerWhileOpen = nullptr;
  CDuiObject* ownerAfterDeletion = main;
  // Runs while the dialog is up. It removes the opening control, then reads the dialog's owner
  // again, then clicks "pick", so the click's event has to be routed while the owner is gone.
  ModalDriver driver(L"", L"button.ok", [&](CDlgBase* dialog) {
    ownerWhileOpen = dialog->GetOwnerObject();
    CControlBase* holder = Named(main, L"holder");
    ASSERT_NE(nullptr, holder);
    EXPECT_TRUE(holder->RemoveChild(holder->FindChildByName(L"open")));
    ownerAfterDeletion = dialog->GetOwnerObject();
    ClickControl(dialog, Named(dialog, L"pick"));
  });
  CControlBase* opener = Named(main, L"open");
  ASSERT_NE(nullptr, opener);
  // The file name gains the "xml:" prefix, as in the creation cases. The owner passed in is the
  // control, not its dialog.
  EXPECT_EQ(IDOK, m_system->ShowDialogFromXml(L"pick.xml", opener, L"", TRUE));
  ASSERT_TRUE(driver.seen);
  EXPECT_EQ(opener, ownerWhileOpen);
  EXPECT_EQ(nullptr, ownerAfterDeletion);
  bool pickHeard = false;
  // Any click on "pick" in the recorded messages passes this check, whichever handler routing
  // delivered it.
  for (const Reported& r : handler->messages) pickHeard = pickHeard || (r.name == L"pick" && r.msg == EVENT_CLICK);
  EXPECT_TRUE(pickHeard) << "the click in the dialog reaches the kit's handlers";
  // Only main is left listed: the modal dialog has left the list after ending, even though it lost
  // its opener while it ran.
  EXPECT_EQ(1, m_system->GetDialogCount());
}

// ---------------------------------------------------------------------------------------
// Message box

TEST_F(KitMessageBox, MessageBoxShowsTheTypesButtonsAndIconAndReturnsThePressedButton) {
  struct Case {
    UINT type;
    const wchar_t* button;  // pressed inside the visible group; NULL: none visible
    int result;
    const char* icon;
  };
  // The low four bits choose the button group; the cases expect the high four bits to choose the
  // icon. Types with high bits 0 and 5 both expect the check icon.
  const Case cases[] = {
      {0x00, L"button.ok", IDOK, "IDB_ICON_CHECK"},
      {0x11, L"button.cancel", IDCANCEL, "IDB_ICON_ERROR"},
      {0x11, L"button.ok", IDOK, "IDB_ICON_ERROR"},
      {0x33, L"button.no", IDNO, "IDB_ICON_WARN"},
      {0x24, L"button.yes", IDYES, "IDB_ICON_QUESTION"},
      {0x44, L"button.no", IDNO, "IDB_ICON_INFO"},
      {0x54, L"button.yes", IDYES, "IDB_ICON_CHECK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.type << " pressing " << kittest::Narrow(c.button));
    CString group;
    // For example, type 0x33 gives "msgbox.type.3", the group that holds the yes and no buttons.
    group.Format(L"msgbox.type.%u", c.type & 0x0F);
    ModalDriver driver(group, c.button);
    // The last two arguments are a width and height of zero, so the dialog keeps its own 320 by
    // 180 size.
    const int result = m_system->ShowMessageDialog(nullptr, L"Delete the file?", L"Question", c.type, 0, 0);
    ASSERT_TRUE(driver.seen);
    EXPECT_EQ(c.result, result);
    // Exactly one group is visible, the one chosen by the type's low bits. All other groups stay
    // hidden.
    EXPECT_EQ(std::vector<int>{int(c.type & 0x0F)}, driver.visibleGroups);
    EXPECT_STREQ(L"Delete the file?", driver.text);
    EXPECT_STREQ(L"Question", driver.title);
    EXPECT_EQ(IconHeight(c.icon), driver.iconHeight);
    // Checked inside the loop, so every box leaves the list before the next case opens its own
    // box.
    EXPECT_EQ(0, m_system->GetDialogCount());
  }
}

TEST_F(KitMessageBox, MessageBoxWithoutButtonSetTitleOrSizeKeepsTheDialogsOwn) {
  // A type of 0x0F gives group index 15. No such group exists, so no group shows and no button is
  // found.
  ModalDriver driver(L"", L"");  // nothing to press: the driver cancels
  // A null title is passed here, and the dialog keeps its XML title "Notice".
  EXPECT_EQ(IDCANCEL, m_system->ShowMessageDialog(nullptr, L"Done", nullptr, 0x0F, 0, 0));
  ASSERT_TRUE(driver.seen);
  EXPECT_TRUE(driver.visibleGroups.empty());
  EXPECT_STREQ(L"Notice", driver.title);
  EXPECT_EQ(IconHeight("IDB_ICON_CHECK"), driver.iconHeight);
  EXPECT_EQ(320, driver.width);
  EXPECT_EQ(180, driver.height);
}

TEST_F(KitMessageBox, MessageBoxTakesTheGivenSize) {
  ModalDriver driver(L"msgbox.type.0", L"button.ok");
  // Only the width is given. A height of zero keeps the dialog's own 180, as the checks below
  // expect.
  EXPECT_EQ(IDOK, m_system->ShowMessageDialog(nullptr, L"Done", L"", 0, 400, 0));
  ASSERT_TRUE(driver.seen);
  EXPECT_EQ(400, driver.width);
  EXPECT_EQ(180, driver.height);
  EXPECT_STREQ(L"Notice", driver.title) << "an empty title leaves the dialog's own";
}

TEST_F(KitMessageBox, MessageBoxWithoutItsDialogReturnsZero) {
  // The resource list is rewritten without dlg_msgbox, and the kit is restarted so it reads the
  // new list. The message box then has no dialog to load, returns 0 and lists nothing.
  m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
  DuiSystem::DestroyInstance();
  m_system = m_kit.Start(L"", 1033, L"", kTemplate);
  EXPECT_EQ(0, m_system->ShowMessageDialog(nullptr, L"text", L"title", 0, 0, 0));
  EXPECT_EQ(0, m_system->GetDialogCount());
}

// A handler that asks the user from inside the event it is told of: the box runs its own
// loop over the dialog, which stays listed and comes back enabled.
TEST_F(KitMessageBox, MessageBoxFromInsideAnEventHandler) {
  CDlgBase* main = OpenListed(InlineDialog("width=\"300\" height=\"200\"", "<button name=\"ask\" pos=\"10,10,90,40\"/>"),
                              L"dlg_main");
  ASSERT_NE(nullptr, main);
  // The callback reacts only to a click on "ask". From inside that event, it opens a box owned by
  // the object the handler is attached to, which here is main.
  auto* handler = new RecordingHandler([](RecordingHandler& self, const Reported& event) {
    if (event.name != L"ask" || event.msg != EVENT_CLICK) return;
    self.result = DuiSystem::ObtainInstance()->ShowMessageDialog(self.GetAttachedObject(), L"Sure?", nullptr, 0x24, 0, 0);
  });
  // An empty control name binds the handler to main itself, so GetAttachedObject returns main.
  ASSERT_TRUE(m_system->AttachHandler(main, handler, L"", FALSE));
  // Group 4, because 0x24 & 0x0F is 4. That group holds the yes and no buttons.
  ModalDriver driver(L"msgbox.type.4", L"button.no");
  ClickControl(main, Named(main, L"ask"));
  EXPECT_TRUE(driver.seen);
  EXPECT_EQ(IDNO, handler->result);
  EXPECT_EQ(main, driver.ownerObject);
  EXPECT_FALSE(driver.ownerEnabled);
  EXPECT_TRUE(main->IsWindowEnabled());
  ASSERT_EQ(1, m_system->GetDialogCount());
  EXPECT_EQ(main, m_system->GetDialogAt(0));
}

// ---------------------------------------------------------------------------------------
// The dialog list and its owner rules

TEST_F(KitDialogList, ListIndexesAndNamesAreExact) {
  CDlgBase* first = OpenListed(InlineDialog("width=\"100\" height=\"80\""), L"dlg_main");
  CDlgBase* second = OpenListed(InlineDialog("width=\"100\" height=\"80\""), L"dlg_other");
  EXPECT_EQ(first, m_system->GetDialogAt(0));
  EXPECT_EQ(second, m_system->GetDialogAt(1));
  // Both out-of-range indices, below zero and equal to the count, give null rather than failing.
  EXPECT_EQ(nullptr, m_system->GetDialogAt(-1));
  EXPECT_EQ(nullptr, m_system->GetDialogAt(2));
  EXPECT_EQ(second, m_system->FindDialogByName(L"dlg_other"));
  // Names are matched exactly: a difference in case, or only a prefix of the name, finds nothing.
  EXPECT_EQ(nullptr, m_system->FindDialogByName(L"DLG_OTHER"));
  EXPECT_EQ(nullptr, m_system->FindDialogByName(L"dlg"));
}

class CountingTask : public Orlenta::IBaseTask {
 public:
  // Each instance starts holding one reference of its own. The heap instance below gives that
  // reference up with Release after it has run.
  CountingTask() : IBaseTask(TASK_TYPE_ACTION) { AddRef(); }  // lives on the stack
  BOOL RunTask(TaskQueue*) override {
    // Counts its runs. TRUE is returned after every run.
    ++runs;
    return TRUE;
  }
  int runs = 0;
};

TEST_F(KitDialogList, TheFirstListedDialogIsTheMainDialogAndReceivesTasks) {
  TaskQueue* queue = m_system->GetTaskQueue();
  {
    CountingTask task;
    // A task handed over while no dialog is listed is not run, and the call returns 0.
    EXPECT_EQ(0, m_system->SendToMainDialog(WPARAM(&task), LPARAM(queue)));
    EXPECT_EQ(0, task.runs) << "no main dialog yet";
  }
  // Listed before its window exists, as the program's main dialog is.
  CDlgBase* main = m_system->CreateDialogFromXml(Wide(InlineDialog("width=\"100\" height=\"80\"")), nullptr,
                                                 L"dlg_main", TRUE, 0, TRUE);
  ASSERT_NE(nullptr, main);
  // Listed first, with the arguments modal and listed, but it has no window yet. The queue has no
  // main window while the first listed dialog lacks one.
  EXPECT_EQ(nullptr, queue->GetMainDialogWindow());
  CDlgBase* other = OpenListed(InlineDialog("width=\"100\" height=\"80\""), L"dlg_other");
  // A dialog listed later with a window is not used as the main dialog, so the queue still reports
  // no main window.
  EXPECT_EQ(nullptr, queue->GetMainDialogWindow()) << "a later dialog with a window is not the main dialog";
  // Giving the first listed dialog its window is what makes the queue report that window as the
  // main dialog window.
  ASSERT_TRUE(main->Create(kTemplate));
  EXPECT_EQ(main->GetSafeHwnd(), queue->GetMainDialogWindow());
  CountingTask task;
  // Sending the task directly neither runs it nor returns anything but 0. Only a task that the
  // queue's worker hands over to the user interface thread is run.
  EXPECT_EQ(0, m_system->SendToMainDialog(WPARAM(&task), LPARAM(queue)))
      << "only the worker's own hand-over is run";
  EXPECT_EQ(0, task.runs);
  // This task is marked to run on the user interface thread. Once the worker is woken, it reaches
  // the main dialog and runs exactly once while the test pumps messages.
  auto* queued = new CountingTask;
  queued->SetRunsOnUiThread();
  queue->AddTask(queued);
  queue->WakeWorker();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return queued->runs == 1; }));
  queued->Release();

  // The main dialog goes: the next one takes its place.
  m_system->DeleteDialog(main);
  EXPECT_EQ(other, m_system->GetDialogAt(0));
  EXPECT_EQ(other->GetSafeHwnd(), queue->GetMainDialogWindow());
}

TEST_F(KitDialogList, DeletingDialogsListedOnceTwiceOrNotAtAll) {
  // Not listed: deleted all the same, the list untouched.
  CDlgBase* listed = OpenListed(InlineDialog("width=\"100\" height=\"80\""), L"listed");
  // Modal and not listed, so it has no window. Deleting it still frees it and leaves the list at
  // one entry.
  CDlgBase* loose = m_system->CreateDialogFromXml(L"dlg_about", nullptr, L"loose", TRUE, 0, FALSE);
  ASSERT_NE(nullptr, loose);
  WeakRef<CDuiObject> looseRef = loose->GetRef();
  m_system->DeleteDialog(loose);
  EXPECT_EQ(nullptr, looseRef.Get());
  EXPECT_EQ(1, m_system->GetDialogCount());
  // Deleting a null dialog is accepted and does nothing.
  m_system->DeleteDialog(nullptr);

  // Listed twice: both entries go with the dialog.
  m_system->AppendDialog(listed);
  ASSERT_EQ(2, m_system->GetDialogCount());
  m_system->DeleteDialog(listed);
  EXPECT_EQ(0, m_system->GetDialogCount());
  EXPECT_EQ(nullptr, m_system->GetTaskQueue()->GetMainDialogWindow());

  // Deleted behind the kit's back: it leaves the list in its destructor.
  CDlgBase* first = OpenListed(InlineDialog("width=\"100\" height=\"80\""), L"first");
  CDlgBase* second = OpenListed(InlineDialog("width=\"100\" height=\"80\""), L"second");
  // Deleted directly, without DeleteDialog. The destructor itself removes it from the list and
  // passes the main window on to "second".
  delete first;
  ASSERT_EQ(1, m_system->GetDialogCount());
  EXPECT_EQ(second, m_system->GetDialogAt(0));
  EXPECT_EQ(second->GetSafeHwnd(), m_system->GetTaskQueue()->GetMainDialogWindow());
}

TEST_F(KitDialogList, ReleaseDeletesEveryListedDialogThenTheHandlers) {
  CDlgBase* main = OpenListed(InlineDialog("width=\"100\" height=\"80\""), L"dlg_main");
  // The notification dialog is listed too, so the release has to free it along with main.
  m_system->CreateNotifyWindow(L"dlg_notifymsg", L"");
  WeakRef<CDuiObject> mainRef = main->GetRef();
  WeakRef<CDuiObject> notifyRef = m_system->GetNotifyWindow()->GetRef();
  int dialogsWhenHandlerWent = -1;
  auto* handler = new RecordingHandler;
  // The handler stores how many dialogs were listed when the release deleted it. Zero shows that
  // the dialogs went first.
  handler->dialogsAtDeletion = &dialogsWhenHandlerWent;
  ASSERT_TRUE(m_system->AttachHandler(main, handler, L"", FALSE));

  DuiSystem::DestroyInstance();
  EXPECT_EQ(0, dialogsWhenHandlerWent) << "dialogs, which may still call their handlers, go first";
  EXPECT_EQ(nullptr, mainRef.Get());
  EXPECT_EQ(nullptr, notifyRef.Get());
}

// ---------------------------------------------------------------------------------------
// Dialogs owned by dialogs

// Windows destroys the windows a window owns with it. A listed dialog whose window went
// with its owner's stays listed, windowless and out of the lookups, until its holder
// deletes it: also when the click that deleted the owner is one of its own, and down a
// chain of owners.
TEST_F(KitDialogOwnership, ListedDialogsWhoseOwnerIsDeletedStayListedWithoutAWindow) {
  // Owner is the first dialog; Owned is owned by it; OwnedOfOwned is the third dialog, owned by
  // the second in a chain.
  enum class ClickIn { Owner, Owned, OwnedOfOwned };
  struct Case {
    const char* label;
    ClickIn clickIn;
    bool chain;  // the owned dialog owns a third one
  };
  const Case cases[] = {
      {"the owner deletes itself", ClickIn::Owner, false},
      {"the owned dialog deletes its owner", ClickIn::Owned, false},
      {"the owner deletes itself, a chain of two", ClickIn::Owner, true},
      {"the last of a chain deletes the first", ClickIn::OwnedOfOwned, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CDlgBase* owner = nullptr;
    CDlgBase* owned = nullptr;
    ASSERT_TRUE(OpenOwnerAndOwned(TRUE, owner, owned));
    CDlgBase* third =
        c.chain ? m_system->CreateDialogFromXml(Wide(KillableXml()), owned, L"third", FALSE, 0, TRUE) : nullptr;
    testsupport::PumpPending();
    // The id is read while the owned dialog still has its window and controls. The lookups after
    // the deletion use it.
    const UINT killId = Named(owned, L"kill")->GetObjectId();
    const WeakRef<CDuiObject> ownerRef = owner->GetRef();
    const WeakRef<CDuiObject> ownedRef = owned->GetRef();
    const WeakRef<CDuiObject> thirdRef = third != nullptr ? third->GetRef() : WeakRef<CDuiObject>();
    auto* handler = new RecordingHandler([&](RecordingHandler&, const Reported& r) {
      if (r.name == L"kill" && r.msg == EVENT_CLICK) {
        // Any kill click deletes the owner at most once. Once the weak reference is empty, another
        // click does nothing.
        if (auto* dialog = static_cast<CDlgBase*>(ownerRef.Get())) m_system->DeleteDialog(dialog);
      }
    });
    m_system->AddHandlerUnique(handler);

    // Chooses which dialog's kill button is clicked, so the deletion can come from the owner
    // itself or from a dialog it owns.
    CDlgBase* clicked = c.clickIn == ClickIn::Owner ? owner : (c.clickIn == ClickIn::Owned ? owned : third);
    ClickControl(clicked, Named(clicked, L"kill"));
    // Waits for the owner to be freed, giving up after the given limit. The checks that follow
    // still run if the wait times out.
    EXPECT_TRUE(testsupport::PumpUntil([&] { return ownerRef.Get() == nullptr; }, 2000));
    ASSERT_NE(nullptr, ownedRef.Get()) << "the kit freed a dialog its holder still holds";
    ASSERT_EQ(c.chain, thirdRef.Get() != nullptr) << "the kit freed a dialog its holder still holds";
    EXPECT_FALSE(owned->IsWindow());
    // Main and owned, plus third in a chain, remain listed even though their windows are gone.
    EXPECT_EQ(c.chain ? 3 : 2, m_system->GetDialogCount()) << "listed until deleted";
    EXPECT_EQ(nullptr, m_system->FindDialogByName(L"owned")) << "lookups pass over a dialog without a window";
    EXPECT_EQ(nullptr, m_system->FindDialogByName(L"third"));
    EXPECT_EQ(nullptr, m_system->FindControlInAllDialogs(killId));
    EXPECT_EQ(nullptr, m_system->FindControlInDialog(L"owned", L"kill"));

    // The holder deletes them, last first or first first.
    if (c.chain && c.clickIn == ClickIn::Owner) m_system->DeleteDialog(third);
    m_system->DeleteDialog(owned);
    if (c.chain && c.clickIn != ClickIn::Owner) m_system->DeleteDialog(third);
    EXPECT_EQ(nullptr, ownedRef.Get());
    EXPECT_EQ(nullptr, thirdRef.Get());
    ASSERT_EQ(1, m_system->GetDialogCount());
    EXPECT_EQ(m_main, m_system->GetDialogAt(0));
    // Taken off the kit's list so that, in the next case, only that case's handler reacts to the
    // kill click.
    m_system->DropHandler(handler);
  }
}

// Closing a dialog and the one it opened is ordinary caller code: in either order, from
// outside any message, from a click's handler or from a named timer's handler, each is
// deleted once, by its holder, and nothing is touched after it is freed.
TEST_F(KitDialogOwnership, DeletingAnOwnerAndTheDialogItOwnsInEitherOrderIsSound) {
  enum class From { Outside, Click, NamedTimer };
  struct Case {
    const char* label;
    From from;
    bool ownerFirst;
    bool ownedListed;
  };
  // Each case deletes both dialogs, varying whether the deletion runs from plain test code, a
  // click event or a named timer tick, which of the two goes first, and whether the owned dialog
  // is listed.
  const Case cases[] = {
      {"outside, the owner first", From::Outside, true, true},
      {"outside, the owned dialog first", From::Outside, false, true},
      {"outside, the owner first, the owned dialog not listed", From::Outside, true, false},
      {"a click, the owner first", From::Click, true, true},
      {"a click, the owned dialog first", From::Click, false, true},
      {"a named timer, the owner first", From::NamedTimer, true, true},
      {"a named timer, the owned dialog first", From::NamedTimer, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CDlgBase* owner = nullptr;
    CDlgBase* owned = nullptr;
    ASSERT_TRUE(OpenOwnerAndOwned(c.ownedListed, owner, owned));
    testsupport::PumpPending();
    const WeakRef<CDuiObject> ownerRef = owner->GetRef();
    const WeakRef<CDuiObject> ownedRef = owned->GetRef();
    bool done = false;
    // What the caller holds: the two dialogs it made. Each is checked before it is
    // deleted, so a dialog the kit freed behind it fails the case instead of the heap.
    auto closeBoth = [&] {
      // The click and every later timer tick can call this again. The flag makes the deletion
      // happen only once.
      if (done) return;
      done = true;
      CDlgBase* order[2] = {owner, owned};
      if (!c.ownerFirst) std::swap(order[0], order[1]);
      // Weak references are taken before either dialog is deleted. An empty second reference shows
      // that deleting the first dialog also freed the second.
      const WeakRef<CDuiObject> refs[2] = {order[0]->GetRef(), order[1]->GetRef()};
      m_system->DeleteDialog(order[0]);
      // A failing ASSERT here returns from the lambda only, so the second dialog, already freed,
      // is never deleted a second time.
      ASSERT_NE(nullptr, refs[1].Get()) << "the kit freed a dialog its holder still holds";
      m_system->DeleteDialog(order[1]);
    };
    auto* handler = new RecordingHandler([&](RecordingHandler&, const Reported& r) {
      if (r.name == L"kill" && r.msg == EVENT_CLICK) closeBoth();
    });
    m_system->AddHandlerUnique(handler);
    // Called on every tick of a timer that reports by name. The done flag keeps the ticks after
    // the first one from deleting anything again.
    auto* timerHandler = new TimerCallingHandler(closeBoth);
    m_system->AddHandlerUnique(timerHandler);

    switch (c.from) {
      case From::Outside:
        closeBoth();
        break;
      case From::Click:
        ClickControl(owner, Named(owner, L"kill"));
        break;
      case From::NamedTimer: {
        // Named timers need a main dialog; m_main provides it. TRUE makes the ticks reach the
        // handlers by name.
        const UINT timer = m_system->AddMainTimer(10, L"close", TRUE);
        ASSERT_NE(0u, timer);
        EXPECT_TRUE(testsupport::PumpUntil([&] { return done; }, 3000));
        // Removed by name before the next case, so its ticks cannot reach the next case's
        // handlers.
        m_system->RemoveMainTimerByName(L"close");
        break;
      }
    }
    // The wait lets any deletion the kit puts off until later messages finish before the
    // references are checked.
    testsupport::PumpUntil([&] { return ownerRef.Get() == nullptr && ownedRef.Get() == nullptr; });
    EXPECT_TRUE(done);
    EXPECT_EQ(nullptr, ownerRef.Get());
    EXPECT_EQ(nullptr, ownedRef.Get());
    ASSERT_EQ(1, m_system->GetDialogCount());
    EXPECT_EQ(m_main, m_system->GetDialogAt(0));
    m_system->DropHandler(handler);
    m_system->DropHandler(timerHandler);
  }
}

// ---------------------------------------------------------------------------------------
// Lookups and handlers

TEST_F(KitDialogList, ControlLookupsAcrossDialogs) {
  CDlgBase* first = OpenListed(
      InlineDialog("width=\"200\" height=\"100\"", "<button name=\"here\" id=\"4001\" pos=\"0,0,50,20\"/>"), L"first");
  CDlgBase* second = OpenListed(
      InlineDialog("width=\"200\" height=\"100\"", "<button name=\"there\" id=\"4002\" pos=\"0,0,50,20\"/>"),
      L"second");
  CControlBase* here = Named(first, L"here");
  CControlBase* there = Named(second, L"there");
  ASSERT_NE(nullptr, here);
  ASSERT_NE(nullptr, there);

  EXPECT_EQ(here, m_system->FindControlById(4001, first));
  // When the starting control has the id itself, it is returned directly.
  EXPECT_EQ(here, m_system->FindControlById(4001, here)) << "a control with the id is its own answer";
  // An id missing under the given parent is then looked for across every listed dialog. With a
  // null parent nothing is found.
  EXPECT_EQ(there, m_system->FindControlById(4002, first)) << "an id missing under the parent is looked for in every dialog";
  EXPECT_EQ(nullptr, m_system->FindControlById(4002, nullptr));
  EXPECT_EQ(nullptr, m_system->FindControlById(4999, first));
  // Names, unlike ids, are only looked for under the parent, with no search across dialogs.
  EXPECT_EQ(nullptr, m_system->FindControlByName(L"there", first)) << "names are looked for under the parent only";
  EXPECT_EQ(there, m_system->FindControlInAllDialogs(4002));
  EXPECT_EQ(there, m_system->FindControlInDialog(L"second", L"there"));
  // A control name is only matched in the dialog that was named, and an unknown dialog name gives
  // null.
  EXPECT_EQ(nullptr, m_system->FindControlInDialog(L"second", L"here"));
  EXPECT_EQ(nullptr, m_system->FindControlInDialog(L"third", L"there"));
}

TEST_F(KitDialogList, AttachHandlerBindsTheObjectOrItsNamedControl) {
  CDlgBase* dialog = OpenListed(
      InlineDialog("width=\"200\" height=\"100\"", "<button name=\"go\" pos=\"0,0,50,20\"/>"), L"dlg_main");
  auto* handler = new RecordingHandler;
  // A null object or a null handler makes the call fail before the handler is put on the kit's
  // list.
  EXPECT_FALSE(m_system->AttachHandler(nullptr, handler, L"", FALSE));
  EXPECT_FALSE(m_system->AttachHandler(dialog, nullptr, L"", FALSE));
  EXPECT_TRUE(m_system->GetHandlers().empty());

  // An empty control name binds the handler to the dialog itself. FALSE as the last argument
  // leaves OnObjectReady uncalled.
  ASSERT_TRUE(m_system->AttachHandler(dialog, handler, L"", FALSE));
  EXPECT_EQ(handler, dialog->GetHandler());
  EXPECT_EQ(dialog, handler->GetAttachedObject());
  EXPECT_EQ(0, handler->readyCount);

  CControlBase* go = Named(dialog, L"go");
  // A control name binds the handler to that control instead. TRUE calls OnObjectReady once.
  ASSERT_TRUE(m_system->AttachHandler(dialog, handler, L"go", TRUE));
  EXPECT_EQ(handler, go->GetHandler());
  EXPECT_EQ(go, handler->GetAttachedObject());
  EXPECT_EQ(1, handler->readyCount);

  auto* stray = new RecordingHandler;
  // The control does not exist, so the call fails and the handler is never told it is ready. It is
  // put on the list all the same.
  EXPECT_FALSE(m_system->AttachHandler(dialog, stray, L"missing", TRUE));
  EXPECT_EQ(0, stray->readyCount);
  // The handler attached twice appears only once, in the order it was first attached, followed by
  // stray.
  EXPECT_EQ((std::vector<CDuiHandler*>{handler, stray}), m_system->GetHandlers())
      << "listed once each, also when the control was not found";
}

// ---------------------------------------------------------------------------------------
// The window background kept by the first handler

// Answers the "skin.wnd" queries with a stored choice and records every request.
class BackgroundHandler : public CDuiHandler {
 public:
  LRESULT OnDuiMessage(UINT uID, CString name, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    // Only queries and saves sent as the skin window are answered; anything else gets 0 and is not
    // recorded.
    if (uID != kSkinWindowId || name != kSkinWindowName) return 0;
    // A saved picture file arrives as a pointer to a CString in lParam, while every other saved
    // kind carries its value in lParam itself.
    const bool savesFile = uMsg == BKSTORE_SAVE && wParam == BKKIND_PICTURE_FILE;
    requests.push_back({uMsg, wParam, savesFile ? *reinterpret_cast<CString*>(lParam) : CString(),
                        uMsg == BKSTORE_SAVE && !savesFile ? lParam : 0});
    if (uMsg == BKSTORE_QUERY_KIND) {
      // With nothing stored, 0 is returned and the kind the caller passed is left unwritten.
      if (kind < 0) return 0;
      *reinterpret_cast<int*>(wParam) = kind;
      return 1;
    }
    if (uMsg == BKSTORE_QUERY_VALUE) {
      // The value is written through lParam according to the kind given in wParam. A kind with no
      // branch here writes nothing but still returns 1.
      if (wParam == BKKIND_PICTURE_RESOURCE) *reinterpret_cast<DWORD*>(lParam) = 77;
      if (wParam == BKKIND_COLOR) *reinterpret_cast<DWORD*>(lParam) = 0x123456;
      if (wParam == BKKIND_PICTURE_FILE) *reinterpret_cast<CString*>(lParam) = L"back.png";
      return 1;
    }
    // A save returns 5, a value the kit itself does not produce, so a test can tell that the
    // handler's answer was passed back.
    return uMsg == BKSTORE_SAVE ? 5 : 0;
  }
  struct Request {
    UINT msg;
    WPARAM wParam;
    CString file;
    LPARAM value;
  };
  int kind = -1;  // the stored kind; -1: nothing stored
  std::vector<Request> requests;
};

TEST_F(KitWindowBackground, QueryWindowBackgroundAsksTheFirstHandlerForTheStoredKindAndValue) {
  int kind = -9;
  DWORD picture = 1;
  DWORD colour = 2;
  CString file = L"untouched";
  // With no handler, 0 is returned and every output keeps the value the caller gave.
  EXPECT_EQ(0, m_system->QueryWindowBackground(&kind, &picture, &colour, &file));
  EXPECT_EQ(-9, kind);

  auto* handler = new BackgroundHandler;
  m_system->AddHandlerUnique(handler);
  EXPECT_EQ(0, m_system->QueryWindowBackground(&kind, &picture, &colour, &file)) << "nothing stored";
  // Nothing stored: only the kind query was sent, with no value query after it.
  EXPECT_EQ(1u, handler->requests.size());

  struct Case {
    int kind;
    LRESULT result;
    DWORD picture;
    DWORD colour;
    const wchar_t* file;
  };
  // Kinds 0 to 2 fill only the output of their own kind. Kind 7 is still written to the caller's
  // kind but fills nothing else, and gives 0.
  const Case cases[] = {
      {0, 1, 77, 2, L"untouched"},
      {1, 1, 1, 0x123456, L"untouched"},
      {2, 1, 1, 2, L"back.png"},
      {7, 0, 1, 2, L"untouched"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    handler->kind = c.kind;
    handler->requests.clear();
    // Every output is reset before a case, so a case that should leave an output alone is checked
    // against these values.
    picture = 1, colour = 2, file = L"untouched";
    EXPECT_EQ(c.result, m_system->QueryWindowBackground(&kind, &picture, &colour, &file));
    EXPECT_EQ(c.kind, kind);
    EXPECT_EQ(c.picture, picture);
    EXPECT_EQ(c.colour, colour);
    EXPECT_STREQ(c.file, file);
    ASSERT_FALSE(handler->requests.empty());
    EXPECT_EQ(1u, handler->requests[0].msg);
    // A successful query sends exactly two requests: the kind query first, then one value query
    // for that kind.
    if (c.result != 0) {
      ASSERT_EQ(2u, handler->requests.size());
      EXPECT_EQ(WPARAM(c.kind), handler->requests[1].wParam);
    }
  }

  // An output the caller did not give is never handed to the handler.
  handler->kind = 2;
  // A file kind with no file output gives 0, and no null pointer is passed on to the handler.
  EXPECT_EQ(0, m_system->QueryWindowBackground(&kind, &picture, &colour, nullptr));
}

TEST_F(KitWindowBackground, StoreWindowBackgroundSendsTheValueOfItsKind) {
  // With no handler to ask, 0 is returned.
  EXPECT_EQ(0, m_system->StoreWindowBackground(1, 0, 0x00FF00, L""));
  auto* handler = new BackgroundHandler;
  m_system->AddHandlerUnique(handler);
  m_system->AddHandlerUnique(new BackgroundHandler);  // only the first is asked

  EXPECT_EQ(5, m_system->StoreWindowBackground(0, 42, 0, L""));
  EXPECT_EQ(5, m_system->StoreWindowBackground(1, 0, 0x00FF00, L""));
  EXPECT_EQ(5, m_system->StoreWindowBackground(2, 0, 0, L"C:\\pictures\\sea.jpg"));
  // An unknown kind returns 1 and sends nothing, so only three requests reach the handler.
  EXPECT_EQ(1, m_system->StoreWindowBackground(5, 1, 1, L"x"));
  ASSERT_EQ(3u, handler->requests.size());
  EXPECT_EQ(0u, handler->requests[0].wParam);
  // A colour or picture resource travels as the value in lParam. A picture file travels as the
  // path, copied out of the CString.
  EXPECT_EQ(42, handler->requests[0].value);
  EXPECT_EQ(1u, handler->requests[1].wParam);
  EXPECT_EQ(0x00FF00, handler->requests[1].value);
  EXPECT_EQ(2u, handler->requests[2].wParam);
  EXPECT_STREQ(L"C:\\pictures\\sea.jpg", handler->requests[2].file);
}

TEST_F(KitWindowBackground, ReapplyingBackgroundsReachesEveryListedDialogWithAWindow) {
  OpenListed(InlineDialog("width=\"100\" height=\"80\""), L"one");
  OpenListed(InlineDialog("width=\"100\" height=\"80\""), L"two");
  // Has a background colour of its own, so it should not ask for the stored one.
  OpenListed(InlineDialog("width=\"100\" height=\"80\" crbk=\"102030\""), L"own colour");
  // Modal and listed but without a window, so reapplying the backgrounds passes over it.
  m_system->CreateDialogFromXml(L"dlg_about", nullptr, L"no window yet", TRUE, 0, TRUE);
  auto* handler = new BackgroundHandler;
  handler->kind = 1;
  m_system->AddHandlerUnique(handler);

  m_system->ReapplyDialogBackgrounds();
  int queries = 0;
  // Counts only requests whose message value is 1, the first request of every query. The two saves
  // and value queries are left out.
  for (const BackgroundHandler::Request& r : handler->requests) queries += r.msg == 1 ? 1 : 0;
  EXPECT_EQ(2, queries) << "the two dialogs without a background of their own ask for the stored one";
  EXPECT_EQ(COLORREF(0x123456), m_system->FindDialogByName(L"one")->GetBackgroundColor());
  EXPECT_EQ(COLORREF(0x123456), m_system->FindDialogByName(L"two")->GetBackgroundColor());
}

// ---------------------------------------------------------------------------------------
// Notification dialog

// Windows of this thread told to show themselves while the hook is set.
std::vector<HWND> g_shownWindows;

LRESULT CALLBACK RecordShowing(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
  // Only sent messages that tell a window to show, with a nonzero wParam, are recorded. Hide
  // requests are ignored.
  if (code == HC_ACTION && message->message == WM_SHOWWINDOW && message->wParam != 0) {
    g_shownWindows.push_back(message->hwnd);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(KitNotifyWindow, NotificationDialogIsBuiltWithoutEverShowing) {
  g_shownWindows.clear();
  // A call-window-procedure hook limited to this thread sees every message sent to this thread's
  // windows before their procedures run.
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &RecordShowing, nullptr, GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);
  m_system->CreateNotifyWindow(L"dlg_notifymsg", L"");
  UnhookWindowsHookEx(hook);
  CDlgBase* notify = m_system->GetNotifyWindow();
  ASSERT_NE(nullptr, notify);
  EXPECT_TRUE(::IsWindow(notify->GetSafeHwnd()));
  EXPECT_TRUE(notify->IsReady()) << "its controls are built";
  EXPECT_FALSE(notify->IsWindowVisible());
  EXPECT_TRUE(g_shownWindows.empty());
}

TEST_F(KitNotifyWindow, NotificationDialogIsReplacedAndKeptHidden) {
  // With no notification dialog yet, setting a title and showing it both do nothing.
  m_system->SetNotifyControlTitle(L"notify.text", L"nothing to fill");  // no dialog: nothing happens
  m_system->ShowNotifyWindow(0);
  m_system->CreateNotifyWindow(L"dlg_notifymsg", L"");
  CDlgBase* first = m_system->GetNotifyWindow();
  ASSERT_NE(nullptr, first);
  WeakRef<CDuiObject> firstRef = first->GetRef();
  // Creating it again frees the first notification dialog, so only one is ever listed.
  m_system->CreateNotifyWindow(L"dlg_notifymsg", L"notify");
  CDlgBase* second = m_system->GetNotifyWindow();
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(nullptr, firstRef.Get());
  ASSERT_EQ(1, m_system->GetDialogCount());
  EXPECT_EQ(second, m_system->GetDialogAt(0));
  EXPECT_FALSE(second->IsWindowVisible());

  m_system->DestroyNotifyWindow();
  EXPECT_EQ(nullptr, m_system->GetNotifyWindow());
  EXPECT_EQ(0, m_system->GetDialogCount());
  // A second destroy, with no notification dialog left, does nothing.
  m_system->DestroyNotifyWindow();
}

TEST_F(KitNotifyWindow, NotificationTaskFillsPlacesAndShowsTheDialog) {
  // Type 0x34 selects group 4 and, as in the message box, the warning icon. The last two arguments
  // give the window's size.
  CDuiNotifyMsgTask task(L"Update installed", 0x34, L"Updates", 0, 260, 130);
  // No notification dialog has been created before this call, so the task creates one itself
  // before filling and showing it.
  EXPECT_TRUE(task.ShowNotification()) << "the kit creates its notification dialog on demand";
  CDlgBase* notify = m_system->GetNotifyWindow();
  ASSERT_NE(nullptr, notify);
  auto* text = dynamic_cast<CControlBaseFont*>(Named(notify, L"notify.text"));
  auto* title = dynamic_cast<CControlBaseFont*>(Named(notify, L"notify.title"));
  auto* icon = dynamic_cast<CControlBaseFont*>(Named(notify, L"notify.icon"));
  ASSERT_TRUE(text && title && icon);
  EXPECT_STREQ(L"Update installed", text->GetTitleText());
  EXPECT_STREQ(L"Updates", title->GetTitleText());
  EXPECT_EQ(IconHeight("IDB_ICON_WARN"), icon->GetImageHeight());
  for (int n = 0; n < 10; ++n) {
    CString name;
    name.Format(L"notify.type.%d", n);
    EXPECT_EQ(n == 4, bool(Named(notify, name)->IsVisible())) << n;
  }

  CRect rc;
  notify->GetWindowRect(&rc);
  EXPECT_TRUE(notify->IsWindowVisible());
  EXPECT_EQ(CSize(260, 130), rc.Size());
  // The window's bottom right corner is expected at the full-screen client area extents that the
  // system reports.
  EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), rc.right);
  EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), rc.bottom);

  // A control that is missing, or bears no title or image, is left alone.
  m_system->SetNotifyControlTitle(L"missing", L"x");
  // notify.type.1 is a div that carries no image, so asking it to show an icon changes nothing.
  m_system->SetNotifyControlImage(L"notify.type.1", L"skin:IDB_ICON_INFO");
  m_system->SetNotifyControlVisible(L"notify.icon", FALSE);
  EXPECT_FALSE(icon->IsVisible());
  m_system->HideNotifyWindow();
  EXPECT_FALSE(notify->IsWindowVisible());
}

TEST_F(KitNotifyWindow, NotificationHidesAgainAfterItsDelay) {
  m_system->CreateNotifyWindow(L"dlg_notifymsg", L"");
  CDlgBase* notify = m_system->GetNotifyWindow();
  ASSERT_NE(nullptr, notify);
  // Shown with a delay of 50, after which the kit hides it again by itself.
  m_system->ShowNotifyWindow(50);
  EXPECT_TRUE(notify->IsWindowVisible());
  // Hiding a shown window alone takes Wine about two seconds here.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !notify->IsWindowVisible(); }, 10000));
}

// ---------------------------------------------------------------------------------------
// Main-dialog timers

TEST_F(KitMainTimers, MainTimersNeedAMainDialogAndReportByNameToEveryHandler) {
  // With no dialog listed there is no main dialog: adding a timer returns 0, and removing by id
  // returns 0.
  EXPECT_EQ(0u, m_system->AddMainTimer(10, L"refresh", TRUE));
  EXPECT_EQ(0, m_system->RemoveMainTimer(1));
  m_system->RemoveMainTimerByName(L"refresh");

  auto* first = new RecordingHandler;
  auto* second = new RecordingHandler;
  m_system->AddHandlerUnique(first);
  m_system->AddHandlerUnique(second);
  CDlgBase* main = OpenListed(InlineDialog("width=\"100\" height=\"80\""), L"dlg_main");
  ASSERT_NE(nullptr, main);
  // Removing an unknown id removes nothing and returns how many timers remain, which is all of the
  // dialog's own timers.
  const int ownTimers = m_system->RemoveMainTimer(0x7FFFFFFF);  // no such timer: the count of the dialog's own

  // A timer added with FALSE does not report by name, so every recorded tick below comes from
  // "refresh" only.
  const UINT quiet = m_system->AddMainTimer(10, L"quiet", FALSE);
  const UINT named = m_system->AddMainTimer(10, L"refresh", TRUE);
  ASSERT_NE(0u, quiet);
  ASSERT_NE(0u, named);
  // The wait ends once the later handler has seen three ticks, so both handlers were told several
  // times.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return second->timers.size() >= 3; }, 3000));
  for (RecordingHandler* handler : {first, second}) {
    for (const Reported& tick : handler->timers) {
      EXPECT_EQ(named, tick.id);
      EXPECT_STREQ(L"refresh", tick.name);
    }
    for (DWORD thread : handler->timerThreads) EXPECT_EQ(GetCurrentThreadId(), thread);
  }
  EXPECT_GE(first->timers.size(), second->timers.size()) << "handlers are told in list order";

  // The count is read after the removal: the dialog's own timers plus "refresh", which is still
  // running.
  EXPECT_EQ(ownTimers + 1, m_system->RemoveMainTimer(quiet));
  m_system->RemoveMainTimerByName(L"refresh");
  EXPECT_EQ(ownTimers, m_system->RemoveMainTimer(0x7FFFFFFF));
}

// ---------------------------------------------------------------------------------------
// Starting programs

TEST_F(KitPrograms, LaunchProcessPassesTheParametersAfterTheQuotedPath) {
  EXPECT_FALSE(DuiSystem::LaunchProcess(m_kit.File(L"missing.exe"), L"", FALSE, FALSE));

  wchar_t system[MAX_PATH] = {};
  ASSERT_NE(0u, GetSystemDirectoryW(system, MAX_PATH));
  const CString shell = CString(system) + L"\\cmd.exe";
  const CString marker = m_kit.File(L"started.txt");
  // The path is run with the parameters after it; cmd writes "started" into the marker file, which
  // is read as soon as the call returns.
  ASSERT_TRUE(DuiSystem::LaunchProcess(shell, L"/c echo started> \"" + marker + L"\"", FALSE, TRUE));
  // find returns 0 only when the text read from the file starts with "started".
  EXPECT_EQ(0, kittest::ReadText(marker).find("started"));
}

// ---------------------------------------------------------------------------------------
// The default template

// The default is process-wide and the first id chosen wins, so this runs on its own.
TEST(KitDialogTemplates, FirstChosenTemplateBecomesTheDefault) {
  // The default is kept for the whole process, so if any earlier test chose it, this test cannot
  // check the first choice.
  if (DuiSystem::GetDefaultDialogTemplateId() != 0) GTEST_SKIP() << "another test chose the default first";
  kittest::ScratchKit scratch;
  scratch.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
  DuiSystem* kit = scratch.Start(L"", 1033, L"", 0);
  const CString xml = Wide(InlineDialog("width=\"100\" height=\"80\""));

  // An unknown name resolves to nothing, so no template is chosen as the default.
  EXPECT_EQ(0, kit->PrepareDialogTemplate(L"dlg_unknown", nullptr, 205));
  EXPECT_EQ(0u, DuiSystem::GetDefaultDialogTemplateId()) << "nothing resolved, nothing chosen";
  EXPECT_EQ(0, kit->PrepareDialogTemplate(xml, nullptr, 205));
  EXPECT_EQ(205u, DuiSystem::GetDefaultDialogTemplateId());
  // A second choice does not replace the first: the default stays 205.
  EXPECT_EQ(0, kit->PrepareDialogTemplate(xml, nullptr, 206));
  EXPECT_EQ(205u, DuiSystem::GetDefaultDialogTemplateId());

  CDlgBase* plain = kit->CreateDialogFromXml(xml, nullptr, L"", TRUE, 0, TRUE);
  ASSERT_NE(nullptr, plain);
  // Template 0 means the default, which here is 205.
  EXPECT_EQ(205u, plain->GetTemplateId());
  CDlgBase* owner = kit->CreateDialogFromXml(xml, nullptr, L"", TRUE, kTemplate, TRUE);
  CDlgBase* owned = kit->CreateDialogFromXml(xml, owner, L"", TRUE, 0, TRUE);
  ASSERT_NE(nullptr, owned);
  // With template 0, a dialog owned by a dialog takes its owner's template, kTemplate, rather than
  // the default.
  EXPECT_EQ(kTemplate, owned->GetTemplateId()) << "a dialog owned by a dialog takes its owner's template";
  EXPECT_EQ(3, kit->GetDialogCount());
}

}  // namespace
