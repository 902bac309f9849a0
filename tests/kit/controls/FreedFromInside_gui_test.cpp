// A popup, a dialog, an ActiveX host and a control freed from inside each way in to them:
// their timer tick (the kit timer window's coalesced message), a key (posted, through the
// pump's pre-translation), a click (messages to the window) and a task (handed over to the
// main dialog). A control registered through the public factory list frees its host, or
// itself, from its own tick, key and click hooks, a handler from a task; the route that
// led there still walks the host's lists when the hook returns, and the control goes on
// with itself as a control written without re-checks does.
// Then a web browser's event (the test object standing in for the browser) whose handler
// deletes the browser's dialog, releases the kit or removes the browser, fired from
// outside any of the kit's messages, from a thread timer's callback and inside another
// dialog's click. Run with the heap that fills freed blocks: a route that reads a freed
// host faults at once.
#include <windows.h>

#include <exdispid.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/ControlBase.h"
#include "kit/ControlEvent.h"
#include "kit/ControlFactoryRecord.h"
#include "kit/DlgBase.h"
#include "kit/DlgPopup.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/Timer.h"
#include "kit/controls/ActiveXSite.h"
#include "tests/kit/controls/ActiveXFixture.h"
#include "tests/support/MessagePumping.h"

namespace {

enum class Entry { kTick, kKey, kClick, kTask };

const char* EntryName(Entry entry) {
  switch (entry) {
    case Entry::kTick: return "its tick";
    case Entry::kKey: return "a key";
    case Entry::kClick: return "a click";
    default: return "a task";
  }
}

// What frees the host, and on which way in; run once.
Entry g_freeOn = Entry::kTick;
std::function<void()> g_free;

// Blocks of the sizes of the freed objects, taken right after the host is freed and kept
// until its way in has returned, as a busy program would take them: a block the host had
// is handed out again and filled, so a route still reading the host reads garbage that
// leads nowhere rather than the heap's fill, under which a freed list looks empty.
std::vector<std::unique_ptr<unsigned char[]>> g_reused;

void ReuseFreedBlocks() {
  // The checking heap hands a freed block out again only after a thousand further frees.
  {
    std::vector<std::unique_ptr<unsigned char[]>> churn;
    for (int i = 0; i < 2048; ++i) churn.push_back(std::make_unique<unsigned char[]>(24));
  }
  const size_t sizes[] = {sizeof(CDlgPopup), sizeof(CDlgBase), sizeof(CDuiActiveX), sizeof(CActiveXWnd)};
  for (int round = 0; round < 16; ++round) {
    for (size_t size : sizes) {
      auto block = std::make_unique<unsigned char[]>(size);
      for (size_t i = 0; i < size; ++i) block[i] = static_cast<unsigned char>(0x11 + i * 7);
      g_reused.push_back(std::move(block));
    }
  }
}

void FreeOn(Entry entry) {
  if (entry != g_freeOn || !g_free) return;
  std::function<void()> free = std::move(g_free);
  g_free = nullptr;
  free();
  ReuseFreedBlocks();
}

// Set when a hook read its own control after freeing it.
bool g_touchedFreed = false;

// An application's control: its hooks free its host (or itself), then go on with the
// control, checking nothing, and note whether it still reads whole.
class FreeingControl : public CControlBase {
 public:
  FreeingControl(HWND host, CDuiObject* parent) : CControlBase(host, parent) {}
  ~FreeingControl() override { m_alive = 0; }
  static LPCWSTR GetFactoryTag() { return L"freer"; }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  BOOL HandleTimerTick() override {
    FreeOn(Entry::kTick);
    return StillWhole();
  }
  BOOL HandleKeyDown(UINT, UINT, UINT) override {
    FreeOn(Entry::kKey);
    return StillWhole();
  }
  BOOL HandleLeftButtonDown(UINT, CPoint) override { return TRUE; }
  BOOL HandleLeftButtonUp(UINT, CPoint) override {
    FreeOn(Entry::kClick);
    return StillWhole();
  }

 private:
  static constexpr unsigned kAlive = 0xA11FE5u;
  BOOL StillWhole() {
    if (m_alive != kAlive) g_touchedFreed = true;
    RequestRedraw(FALSE, FALSE);
    return TRUE;
  }
  volatile unsigned m_alive = kAlive;
};

// A task's event reaches the handlers: the one for the freeing control frees its host.
class TaskFreeingHandler : public CDuiHandler {
 public:
  LRESULT OnDuiMessage(UINT, CString name, UINT event, WPARAM, LPARAM) override {
    if (name == L"freer" && event == EVENT_CLICK) FreeOn(Entry::kTask);
    return 0;
  }
};

// Takes a control out of the container it lives in.
void RemoveFromItsContainer(const WeakRef<CDuiObject>& ref) {
  auto* control = dynamic_cast<CControlBase*>(ref.Get());
  if (auto* holder = control != nullptr ? dynamic_cast<CControlBase*>(control->GetParent()) : nullptr) {
    holder->RemoveChild(control);
  }
}

enum class Host { kPopup, kDialog, kActiveX, kControl };

const char* HostName(Host host) {
  switch (host) {
    case Host::kPopup: return "a popup";
    case Host::kDialog: return "a dialog";
    case Host::kActiveX: return "an ActiveX host";
    default: return "the control itself";
  }
}

const char kFreer[] = R"(<freer name="freer" pos="10,10,110,60"/>)";

std::string DialogXml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"300\" height=\"200\"><body>" + body +
         "</body></dlg>";
}

class KitFreedFromInside : public kittest::ActiveXDialogTest {
 protected:
  void SetUp() override {
    kittest::ActiveXDialogTest::SetUp();
    RegisterProbeAs(kActiveXProbeClsid);
    m_system = DuiSystem::Existing();
    ASSERT_NE(nullptr, m_system);
    m_system->AddControlFactory(MakeControlFactory<FreeingControl>());
    m_system->AddHandlerUnique(new TaskFreeingHandler);
    // The main dialog takes the tasks the worker hands over and opens the popups.
    m_main = m_system->CreateDialogFromXml(CString(DialogXml("").c_str()), nullptr, L"dlg_main", FALSE, kTemplate,
                                           TRUE);
    ASSERT_NE(nullptr, m_main);
    Pump();
  }
  void TearDown() override {
    g_free = nullptr;
    g_reused.clear();
    g_touchedFreed = false;
    Pump();
    kittest::ActiveXDialogTest::TearDown();
  }

  // Waits (bounded) for the next tick of the kit's timer window and runs it.
  void Tick() {
    if (!testsupport::WaitForQueued(WM_KIT_TIMERTICK)) ADD_FAILURE() << "no tick of the kit's timer";
    Pump();
  }

  void Click(HWND window, CPoint at) {
    const LPARAM point = MAKELPARAM(at.x, at.y);
    ::SendMessageW(window, WM_MOUSEMOVE, 0, point);
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
    ::SendMessageW(window, WM_LBUTTONUP, 0, point);
  }

  // Builds the host, gives it the input of `entry` and checks that it is gone, whole and
  // once, with the rest of the kit still answering.
  void Run(Host host, Entry entry) {
    SCOPED_TRACE(std::string(HostName(host)) + " freed from inside " + EntryName(entry));
    CDuiObject* object = nullptr;   // the object the freeing control lives in
    HWND keyWindow = nullptr;       // where the key is posted
    HWND clickWindow = nullptr;     // the window the freeing control is drawn in
    WeakRef<CWnd> hostWindowObject;       // the window object freed
    WeakRef<CDuiObject> hostRef;
    switch (host) {
      case Host::kPopup: {
        auto* popup = new CDlgPopup;
        const std::string xml = std::string("<popup width=\"200\" height=\"100\" autoclose=\"0\">") + kFreer + "</popup>";
        popup->LoadContentText(CString(xml.c_str()));
        const WeakRef<CDlgPopup> opened = popup;
        const WeakRef<CWnd> ref = popup->GetWeakRef();
        if (!popup->CreatePopup(CRect(200, 200, 400, 300), WM_USER + 20, m_main->GetSafeHwnd())) {
          FreeUnopenedPopup(opened);
          FAIL() << "the popup window could not be made";
        }
        popup->ShowWindow(SW_SHOWNOACTIVATE);
        object = popup;
        keyWindow = clickWindow = popup->GetSafeHwnd();
        hostWindowObject = ref;
        hostRef = popup->GetRef();
        g_free = [ref] {
          if (CWnd* window = ref.Get()) window->DestroyWindow();
        };
        break;
      }
      case Host::kDialog:
      case Host::kActiveX:
      case Host::kControl: {
        std::string body;
        if (host == Host::kDialog) body = kFreer;
        if (host == Host::kActiveX) {
          body = "<div name=\"holder\" pos=\"0,90,-0,-0\"><activex name=\"x\" clsid=\"" +
                 kittest::ProbeClsidText() + "\" pos=\"10,100,110,150\"/></div>" + kFreer;
        }
        // The freer inside a container, with siblings after it that the route still walks.
        if (host == Host::kControl) {
          body = std::string("<div name=\"holder\" pos=\"0,0,-0,-0\">") + kFreer +
                 "<button name=\"after1\" pos=\"10,70,60,90\"/><button name=\"after2\" pos=\"70,70,120,90\"/></div>";
        }
        CDlgBase* dialog =
            m_system->CreateDialogFromXml(CString(DialogXml(body).c_str()), nullptr, L"host", FALSE, kTemplate, TRUE);
        ASSERT_NE(nullptr, dialog);
        object = dialog;
        keyWindow = clickWindow = dialog->GetSafeHwnd();
        hostWindowObject = dialog->GetWeakRef();
        hostRef = dialog->GetRef();
        if (host == Host::kDialog) {
          g_free = [this, hostRef] {
            if (auto* freed = dynamic_cast<CDlgBase*>(hostRef.Get())) m_system->DeleteDialog(freed);
          };
          break;
        }
        if (host == Host::kControl) {
          CControlBase* freer = m_system->FindControlByName(L"freer", dialog);
          ASSERT_NE(nullptr, freer);
          hostWindowObject = WeakRef<CWnd>();
          hostRef = freer->GetRef();
          g_free = [hostRef] { RemoveFromItsContainer(hostRef); };
          break;
        }
        auto* control = dynamic_cast<CDuiActiveX*>(dialog->FindControlByName(L"x"));
        ASSERT_NE(nullptr, control);
        ASSERT_NE(nullptr, control->GetSite());
        HWND hostWindow = nullptr;
        ASSERT_EQ(S_OK, control->GetSite()->GetWindow(&hostWindow));
        ASSERT_TRUE(::IsWindow(hostWindow));
        // The key goes to the window the object lives in; the pump offers it to the
        // dialog above it.
        keyWindow = hostWindow;
        hostWindowObject = CWnd::FromHandle(hostWindow)->GetWeakRef();
        hostRef = control->GetRef();
        g_free = [hostRef] { RemoveFromItsContainer(hostRef); };
        break;
      }
    }
    CControlBase* freer = m_system->FindControlByName(L"freer", object);
    ASSERT_NE(nullptr, freer);
    const UINT freerId = freer->GetObjectId();
    const CPoint freerCentre = freer->GetBounds().CenterPoint();
    const HWND freedWindow = hostWindowObject ? hostWindowObject.Get()->GetSafeHwnd() : nullptr;
    g_freeOn = entry;
    Pump();

    switch (entry) {
      case Entry::kTick:
        Tick();
        break;
      case Entry::kKey:
        ::PostMessageW(keyWindow, WM_KEYDOWN, 'Q', 1);
        Pump();
        break;
      case Entry::kClick:
        Click(clickWindow, freerCentre);
        break;
      case Entry::kTask:
        m_system->QueueActionTask(freerId, EVENT_CLICK, 0, 0, L"freer", CString(), object);
        break;
    }
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !g_free && hostRef.Get() == nullptr && hostWindowObject.Get() == nullptr; }, 3000))
        << "the host was not freed";
    g_reused.clear();
    EXPECT_FALSE(g_touchedFreed) << "the control's own hook read it freed";
    g_touchedFreed = false;
    EXPECT_EQ(nullptr, hostRef.Get());
    if (freedWindow != nullptr) {
      EXPECT_FALSE(::IsWindow(freedWindow));
      EXPECT_EQ(nullptr, CWnd::FromHandle(freedWindow));
    }
    if (host == Host::kControl) {
      CDlgBase* dialog = m_system->FindDialogByName(L"host");
      ASSERT_NE(nullptr, dialog) << "only the control goes, its dialog stays";
      EXPECT_EQ(nullptr, dialog->FindControlByName(L"freer"));
      EXPECT_NE(nullptr, dialog->FindControlByName(L"after2"));
      m_system->DeleteDialog(dialog);
    }
    if (host == Host::kActiveX) {
      EXPECT_TRUE(Called("Destroyed")) << ::testing::PrintToString(kittest::ProbeCalls());
      CDlgBase* dialog = m_system->FindDialogByName(L"host");
      ASSERT_NE(nullptr, dialog) << "only the ActiveX host goes, its dialog stays";
      EXPECT_NE(nullptr, dialog->FindControlByName(L"freer"));
      m_system->DeleteDialog(dialog);
    }
    // The kit still answers: the main dialog takes the next task.
    EXPECT_EQ(nullptr, m_system->FindDialogByName(L"host"));
    EXPECT_EQ(m_main, m_system->FindDialogByName(L"dlg_main"));
    Pump();
  }

  DuiSystem* m_system = nullptr;
  CDlgBase* m_main = nullptr;  // listed: the kit frees it
};

// One suite per host, each a table of the ways in.
class PopupFreedFromInside : public KitFreedFromInside {};
class DialogFreedFromInside : public KitFreedFromInside {};
class ActiveXHostFreedFromInside : public KitFreedFromInside {};
class ControlFreedFromInside : public KitFreedFromInside {};

TEST_F(PopupFreedFromInside, ItsTickKeyClickAndTask) {
  for (Entry entry : {Entry::kTick, Entry::kKey, Entry::kClick, Entry::kTask}) Run(Host::kPopup, entry);
}

TEST_F(DialogFreedFromInside, ItsTickKeyClickAndTask) {
  for (Entry entry : {Entry::kTick, Entry::kKey, Entry::kClick, Entry::kTask}) Run(Host::kDialog, entry);
}

TEST_F(ActiveXHostFreedFromInside, ItsDialogsTickKeyClickAndTask) {
  for (Entry entry : {Entry::kTick, Entry::kKey, Entry::kClick, Entry::kTask}) Run(Host::kActiveX, entry);
}

// The control is taken out of its container from inside its own hooks, which then go on
// with it; the container's route goes on with the siblings after it.
TEST_F(ControlFreedFromInside, ItsTickKeyClickAndTask) {
  for (Entry entry : {Entry::kTick, Entry::kKey, Entry::kClick, Entry::kTask}) Run(Host::kControl, entry);
}

// ---------------------------------------------------------------------------------------
// Web browser events

const CLSID kWebBrowserClsid = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

enum class Deed { kDeleteDialog, kReleaseKit, kRemoveBrowser };
enum class Firing { kOutside, kThreadTimer, kOtherDialogsClick };

const char* DeedName(Deed deed) {
  switch (deed) {
    case Deed::kDeleteDialog: return "deletes its dialog";
    case Deed::kReleaseKit: return "releases the kit";
    default: return "removes the browser";
  }
}

const char* FiringName(Firing firing) {
  switch (firing) {
    case Firing::kOutside: return "fired outside any message";
    case Firing::kThreadTimer: return "fired from a thread timer's callback";
    default: return "fired inside another dialog's click";
  }
}

// Kept outside the handler: the release it may ask for deletes it.
int g_browserEventsHeard = 0;
std::function<void()> g_onBrowserEvent;
std::function<void()> g_onFireClick;

class BrowserEventHandler : public CDuiHandler {
 public:
  LRESULT OnDuiMessage(UINT, CString name, UINT event, WPARAM, LPARAM) override {
    if (name == L"fire" && event == EVENT_CLICK && g_onFireClick) {
      std::function<void()> fire = g_onFireClick;
      fire();
    } else if (name == L"web" && event == DISPID_DOCUMENTCOMPLETE) {
      ++g_browserEventsHeard;
      std::function<void()> act = std::move(g_onBrowserEvent);
      g_onBrowserEvent = nullptr;
      if (act) act();
      ReuseFreedBlocks();
    }
    return 0;
  }
};

std::function<void()> g_onThreadTimer;

void CALLBACK OnThreadTimer(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  std::function<void()> fire = std::move(g_onThreadTimer);
  g_onThreadTimer = nullptr;
  if (fire) fire();
}

class BrowserEventFrees : public kittest::ActiveXDialogTest {
 protected:
  void TearDown() override {
    g_onBrowserEvent = nullptr;
    g_onFireClick = nullptr;
    g_onThreadTimer = nullptr;
    g_reused.clear();
    kittest::ActiveXDialogTest::TearDown();
  }

  // The kit (a new one after a release) with the probe standing in for the browser and
  // the handler that acts on its events.
  void StartKit() {
    if (m_system != nullptr && m_system == DuiSystem::Existing()) return;
    if (DuiSystem::Existing() == nullptr) m_kit.Start();
    m_system = DuiSystem::Existing();
    ASSERT_NE(nullptr, m_system);
    RegisterProbeAs(kWebBrowserClsid);
    m_system->AddHandlerUnique(new BrowserEventHandler);
  }

  void Run(Deed deed, Firing firing) {
    SCOPED_TRACE(std::string("a browser event whose handler ") + DeedName(deed) + ", " + FiringName(firing));
    StartKit();
    ASSERT_NE(nullptr, m_system);
    // The browser among controls the dialog's route walks after it; for its removal it
    // lives in a container.
    const char kWeb[] = R"(<webbrowser name="web" duimsg="invoke" pos="10,10,110,60"/>)";
    const char kAfter[] = R"(<button name="b1" pos="10,70,60,90"/><button name="b2" pos="70,70,120,90"/>)";
    const std::string body = deed == Deed::kRemoveBrowser
                                 ? std::string("<div name=\"holder\" pos=\"0,0,-0,-0\">") + kWeb + kAfter + "</div>"
                                 : std::string(kWeb) + kAfter;
    CDlgBase* page =
        m_system->CreateDialogFromXml(CString(DialogXml(body).c_str()), nullptr, L"page", FALSE, kTemplate, TRUE);
    ASSERT_NE(nullptr, page);
    CDlgBase* other = m_system->CreateDialogFromXml(
        CString(DialogXml(R"(<button name="fire" pos="10,10,110,60"/>)").c_str()), nullptr, L"other", FALSE, kTemplate,
        TRUE);
    ASSERT_NE(nullptr, other);
    Pump();
    auto* web = dynamic_cast<CControlBase*>(page->FindControlByName(L"web"));
    ASSERT_NE(nullptr, web);
    const WeakRef<CDuiObject> pageRef = page->GetRef();
    const WeakRef<CDuiObject> webRef = web->GetRef();
    const WeakRef<CWnd> pageWindow = page->GetWeakRef();

    g_browserEventsHeard = 0;
    DuiSystem* kit = m_system;
    switch (deed) {
      case Deed::kDeleteDialog:
        g_onBrowserEvent = [kit, pageRef] {
          if (auto* dialog = dynamic_cast<CDlgBase*>(pageRef.Get())) kit->DeleteDialog(dialog);
        };
        break;
      case Deed::kReleaseKit:
        g_onBrowserEvent = [] { DuiSystem::DestroyInstance(); };
        break;
      case Deed::kRemoveBrowser:
        g_onBrowserEvent = [webRef] { RemoveFromItsContainer(webRef); };
        break;
    }

    HRESULT fired = E_PENDING;
    auto fire = [this, &fired] { fired = FireBrowserEvent(DISPID_DOCUMENTCOMPLETE); };
    switch (firing) {
      case Firing::kOutside:
        fire();
        break;
      case Firing::kThreadTimer:
        g_onThreadTimer = fire;
        ASSERT_NE(0u, ::SetTimer(nullptr, 0, 1, &OnThreadTimer));
        break;
      case Firing::kOtherDialogsClick: {
        g_onFireClick = fire;
        CControlBase* button = other->FindControlByName(L"fire");
        ASSERT_NE(nullptr, button);
        const LPARAM point = MAKELPARAM(button->GetBounds().CenterPoint().x, button->GetBounds().CenterPoint().y);
        ::SendMessageW(other->GetSafeHwnd(), WM_MOUSEMOVE, 0, point);
        ::SendMessageW(other->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, point);
        ::SendMessageW(other->GetSafeHwnd(), WM_LBUTTONUP, 0, point);
        break;
      }
    }
    EXPECT_TRUE(testsupport::PumpUntil([&] { return fired != E_PENDING; }, 3000)) << "the event never returned";
    g_onFireClick = nullptr;
    // Fired outside any message, what the handler took goes from the message loop.
    EXPECT_TRUE(testsupport::PumpUntil([&] { return webRef.Get() == nullptr; }, 3000));
    Pump();
    g_reused.clear();
    EXPECT_EQ(S_OK, fired);
    EXPECT_EQ(1, g_browserEventsHeard);
    EXPECT_EQ(nullptr, webRef.Get()) << "the browser was not freed";

    if (deed == Deed::kReleaseKit) {
      EXPECT_EQ(nullptr, DuiSystem::Existing());
      EXPECT_EQ(nullptr, pageRef.Get());
      EXPECT_EQ(nullptr, pageWindow.Get());
      m_system = nullptr;
      return;
    }
    ASSERT_EQ(kit, DuiSystem::Existing());
    if (deed == Deed::kDeleteDialog) {
      EXPECT_EQ(nullptr, pageRef.Get());
      EXPECT_EQ(nullptr, pageWindow.Get());
      EXPECT_EQ(nullptr, m_system->FindDialogByName(L"page"));
    } else {
      ASSERT_NE(nullptr, pageRef.Get()) << "only the browser goes, its dialog stays";
      EXPECT_EQ(nullptr, page->FindControlByName(L"web"));
      EXPECT_NE(nullptr, page->FindControlByName(L"b2"));
      m_system->DeleteDialog(page);
    }
    // The kit still answers: the other dialog's click reaches the handler.
    EXPECT_EQ(other, m_system->FindDialogByName(L"other"));
    m_system->DeleteDialog(other);
    Pump();
  }

  DuiSystem* m_system = nullptr;
};

TEST_F(BrowserEventFrees, DeletingItsDialog) {
  for (Firing firing : {Firing::kOutside, Firing::kThreadTimer, Firing::kOtherDialogsClick}) {
    Run(Deed::kDeleteDialog, firing);
  }
}

TEST_F(BrowserEventFrees, ReleasingTheKit) {
  for (Firing firing : {Firing::kOutside, Firing::kThreadTimer, Firing::kOtherDialogsClick}) {
    Run(Deed::kReleaseKit, firing);
  }
}

TEST_F(BrowserEventFrees, RemovingTheBrowser) {
  for (Firing firing : {Firing::kOutside, Firing::kThreadTimer, Firing::kOtherDialogsClick}) {
    Run(Deed::kRemoveBrowser, firing);
  }
}

}  // namespace
