// A popup, a dialog and an ActiveX host freed from inside each way in to them: their timer
// tick (the kit timer window's coalesced message), a key (posted, through the pump's
// pre-translation), a click (messages to the window) and a task (handed over to the main
// dialog). A control registered through the public factory list frees its host from its
// own tick, key and click hooks, a handler frees it from a task; the route that led there
// still walks the host's lists when the hook returns. Run with the heap that fills freed
// blocks: a route that reads a freed host faults at once.
#include <windows.h>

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

// An application's control: its hooks free its host.
class FreeingControl : public CControlBase {
 public:
  FreeingControl(HWND host, CDuiObject* parent) : CControlBase(host, parent) {}
  static LPCWSTR GetFactoryTag() { return L"freer"; }
  static CControlBase* CreateIfTag(LPCWSTR tag, HWND host, CDuiObject* parent) {
    return CreateControlIfTag<FreeingControl>(tag, host, parent);
  }
  BOOL HandleTimerTick() override {
    FreeOn(Entry::kTick);
    return FALSE;
  }
  BOOL HandleKeyDown(UINT, UINT, UINT) override {
    FreeOn(Entry::kKey);
    return TRUE;
  }
  BOOL HandleLeftButtonDown(UINT, CPoint) override { return TRUE; }
  BOOL HandleLeftButtonUp(UINT, CPoint) override {
    FreeOn(Entry::kClick);
    return TRUE;
  }
};

// A task's event reaches the handlers: the one for the freeing control frees its host.
class TaskFreeingHandler : public CDuiHandler {
 public:
  LRESULT OnDuiMessage(UINT, CString name, UINT event, WPARAM, LPARAM) override {
    if (name == L"freer" && event == EVENT_CLICK) FreeOn(Entry::kTask);
    return 0;
  }
};

enum class Host { kPopup, kDialog, kActiveX };

const char* HostName(Host host) {
  switch (host) {
    case Host::kPopup: return "a popup";
    case Host::kDialog: return "a dialog";
    default: return "an ActiveX host";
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
    CWndRef hostWindowObject;       // the window object freed
    DuiObjectRef hostRef;
    switch (host) {
      case Host::kPopup: {
        auto* popup = new CDlgPopup;
        const std::string xml = std::string("<popup width=\"200\" height=\"100\" autoclose=\"0\">") + kFreer + "</popup>";
        popup->LoadContentText(CString(xml.c_str()));
        const CWndRef ref = popup->GetWeakRef();
        if (!popup->CreatePopup(CRect(200, 200, 400, 300), WM_USER + 20, m_main->GetSafeHwnd())) {
          FreeUnopenedPopup(ref);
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
      case Host::kActiveX: {
        const std::string body =
            host == Host::kDialog
                ? std::string(kFreer)
                : "<div name=\"holder\" pos=\"0,90,-0,-0\"><activex name=\"x\" clsid=\"" +
                      kittest::ProbeClsidText() + "\" pos=\"10,100,110,150\"/></div>" + kFreer;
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
        g_free = [hostRef] {
          auto* freed = dynamic_cast<CControlBase*>(hostRef.Get());
          if (auto* holder = freed != nullptr ? dynamic_cast<CControlBase*>(freed->GetParent()) : nullptr) {
            holder->RemoveChild(freed);
          }
        };
        break;
      }
    }
    CControlBase* freer = m_system->FindControlByName(L"freer", object);
    ASSERT_NE(nullptr, freer);
    const UINT freerId = freer->GetObjectId();
    const CPoint freerCentre = freer->GetBounds().CenterPoint();
    const HWND freedWindow = hostWindowObject.Get()->GetSafeHwnd();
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
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !g_free && hostWindowObject.Get() == nullptr; }, 3000))
        << "the host was not freed";
    g_reused.clear();
    EXPECT_EQ(nullptr, hostRef.Get());
    EXPECT_FALSE(::IsWindow(freedWindow));
    EXPECT_EQ(nullptr, CWnd::FromHandle(freedWindow));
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

TEST_F(PopupFreedFromInside, ItsTickKeyClickAndTask) {
  for (Entry entry : {Entry::kTick, Entry::kKey, Entry::kClick, Entry::kTask}) Run(Host::kPopup, entry);
}

TEST_F(DialogFreedFromInside, ItsTickKeyClickAndTask) {
  for (Entry entry : {Entry::kTick, Entry::kKey, Entry::kClick, Entry::kTask}) Run(Host::kDialog, entry);
}

TEST_F(ActiveXHostFreedFromInside, ItsDialogsTickKeyClickAndTask) {
  for (Entry entry : {Entry::kTick, Entry::kKey, Entry::kClick, Entry::kTask}) Run(Host::kActiveX, entry);
}

}  // namespace
