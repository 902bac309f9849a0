// Window objects: hooked before the first message of their window, typed handlers with
// unpacked arguments, registered messages, handle lookup, self-deleting windows and
// exceptions kept inside the window procedure.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Wnd.h"
#include "tests/support/MessagePumping.h"

namespace {

LPCWSTR TestClass() { return CWnd::RegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW)); }

const RECT kRect = {40, 50, 240, 200};

// Records the creation messages and whether the object already knew its window then.
class CreationRecorder : public CWnd {
 public:
  std::vector<UINT> seen;
  bool hwndKnownInCreate = false;
  bool foundFromHandleInCreate = false;
  bool takeWholeWindow = false;
  int createResult = 0;
  int postNcDestroyCalls = 0;

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_NCCREATE || msg == WM_NCCALCSIZE || msg == WM_CREATE) seen.push_back(msg);
    return CWnd::WindowProc(msg, wParam, lParam);
  }

 protected:
  int OnCreate(LPCREATESTRUCTW cs) override {
    hwndKnownInCreate = m_hWnd != nullptr && cs != nullptr;
    foundFromHandleInCreate = FromHandle(m_hWnd) == this;
    if (createResult != 0) return createResult;
    return CWnd::OnCreate(cs);
  }
  void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) override {
    RECT whole = params->rgrc[0];
    CWnd::OnNcCalcSize(calcValidRects, params);
    // No frame at all: the client area is the whole window.
    if (takeWholeWindow) params->rgrc[0] = whole;
  }
  void PostNcDestroy() override { ++postNcDestroyCalls; }
};

struct ClassCase {
  const char* label;
  bool ourClass;
};

class WndCreation : public testing::TestWithParam<ClassCase> {
 protected:
  LPCWSTR ClassName() const { return GetParam().ourClass ? TestClass() : L"STATIC"; }
};

TEST_P(WndCreation, CreationMessagesReachTheObjectBeforeCreateReturns) {
  CreationRecorder wnd;
  wnd.takeWholeWindow = true;
  ASSERT_TRUE(wnd.CreateEx(0, ClassName(), L"", WS_OVERLAPPEDWINDOW, kRect, nullptr));
  const std::vector<UINT> expected = {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE};
  EXPECT_EQ(expected, wnd.seen);
  EXPECT_TRUE(wnd.hwndKnownInCreate);
  EXPECT_TRUE(wnd.foundFromHandleInCreate);
  // The frame the style asks for was taken away by the handler during creation.
  RECT client;
  wnd.GetClientRect(&client);
  EXPECT_EQ(kRect.right - kRect.left, client.right);
  EXPECT_EQ(kRect.bottom - kRect.top, client.bottom);
  EXPECT_TRUE(wnd.DestroyWindow());
  EXPECT_EQ(nullptr, wnd.m_hWnd);
  EXPECT_EQ(1, wnd.postNcDestroyCalls);
}

TEST_P(WndCreation, CreateFailingInOnCreateLeavesNoWindow) {
  CreationRecorder wnd;
  wnd.createResult = -1;
  EXPECT_FALSE(wnd.CreateEx(0, ClassName(), L"", WS_POPUP, kRect, nullptr));
  EXPECT_EQ(nullptr, wnd.m_hWnd);
  EXPECT_EQ(1, wnd.postNcDestroyCalls);
  // The object can try again.
  wnd.createResult = 0;
  EXPECT_TRUE(wnd.CreateEx(0, ClassName(), L"", WS_POPUP, kRect, nullptr));
}

INSTANTIATE_TEST_SUITE_P(Classes, WndCreation,
                         testing::Values(ClassCase{"OurClass", true}, ClassCase{"SystemClass", false}),
                         [](const testing::TestParamInfo<ClassCase>& info) { return info.param.label; });

// Typed handlers: the last call's unpacked arguments.
class InputRecorder : public CWnd {
 public:
  std::wstring last;
  UINT pingMessage = RegisterWindowMessageW(L"TmWndTestPing");

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == pingMessage) return LRESULT(wParam * 2 + lParam);
    return CWnd::WindowProc(msg, wParam, lParam);
  }

 protected:
  void Note(const wchar_t* name, long a, long b, long c) {
    last = std::wstring(name) + L" " + std::to_wstring(a) + L" " + std::to_wstring(b) + L" " +
           std::to_wstring(c);
  }
  void OnMouseMove(UINT flags, CPoint p) override { Note(L"move", long(flags), p.x, p.y); }
  void OnLButtonDblClk(UINT flags, CPoint p) override { Note(L"ldbl", long(flags), p.x, p.y); }
  BOOL OnMouseWheel(UINT flags, short delta, CPoint p) override {
    Note(L"wheel", long(flags), delta, p.x + p.y * 10000);
    return TRUE;
  }
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override { Note(L"key", long(key), long(repeat), long(flags)); }
  void OnSize(UINT type, int cx, int cy) override { Note(L"size", long(type), cx, cy); }
  void OnTimer(UINT_PTR id) override { Note(L"timer", long(id), 0, 0); }
  LRESULT OnNcHitTest(CPoint p) override {
    Note(L"hit", p.x, p.y, 0);
    return HTCLIENT;
  }
};

struct MessageCase {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  const wchar_t* expected;
};

TEST(WndDispatch, HandlersGetTheirArgumentsUnpacked) {
  InputRecorder wnd;
  ASSERT_TRUE(wnd.CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr));
  const MessageCase cases[] = {
      {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-3, 7), L"move 1 -3 7"},
      {WM_LBUTTONDBLCLK, MK_LBUTTON | MK_SHIFT, MAKELPARAM(12, 34), L"ldbl 5 12 34"},
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -240), MAKELPARAM(5, 6), L"wheel 8 -240 60005"},
      {WM_KEYDOWN, VK_TAB, MAKELPARAM(3, 0x4000), L"key 9 3 16384"},
      {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480), L"size 2 640 480"},
      {WM_TIMER, 77, 0, L"timer 77 0 0"},
      {WM_NCHITTEST, 0, MAKELPARAM(-20, 30), L"hit -20 30 0"},
  };
  for (const MessageCase& c : cases) {
    SendMessageW(wnd.m_hWnd, c.msg, c.wParam, c.lParam);
    EXPECT_EQ(std::wstring(c.expected), wnd.last) << "message " << c.msg;
  }
}

TEST(WndDispatch, RegisteredMessagesReachWindowProc) {
  InputRecorder wnd;
  ASSERT_TRUE(wnd.CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr));
  EXPECT_EQ(47, SendMessageW(wnd.m_hWnd, wnd.pingMessage, 20, 7));
  // Other messages still get the default processing.
  SendMessageW(wnd.m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"title"));
  EXPECT_EQ(CString(L"title"), wnd.GetWindowText());
}

TEST(WndLookup, FromHandleFindsOnlyWindowsHeldByObjects) {
  HWND foreign = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(nullptr, foreign);
  EXPECT_EQ(nullptr, CWnd::FromHandle(foreign));
  EXPECT_EQ(nullptr, CWnd::FromHandle(nullptr));

  CWnd attached;
  ASSERT_TRUE(attached.Attach(foreign));
  EXPECT_EQ(&attached, CWnd::FromHandle(foreign));
  CWnd second;
  EXPECT_FALSE(second.Attach(foreign));
  EXPECT_FALSE(second.SubclassWindow(foreign));
  EXPECT_EQ(foreign, attached.Detach());
  EXPECT_EQ(nullptr, CWnd::FromHandle(foreign));

  InputRecorder wnd;
  ASSERT_TRUE(wnd.CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr));
  HWND hwnd = wnd.m_hWnd;
  EXPECT_EQ(&wnd, CWnd::FromHandle(hwnd));
  wnd.DestroyWindow();
  EXPECT_EQ(nullptr, CWnd::FromHandle(hwnd));
  DestroyWindow(foreign);
}

TEST(WndSubclass, AnExistingWindowsMessagesPassThroughTheObjectUntilUnsubclassed) {
  HWND foreign = CreateWindowExW(0, L"STATIC", L"start", WS_POPUP, 0, 0, 10, 10, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(nullptr, foreign);
  {
    InputRecorder wnd;
    ASSERT_TRUE(wnd.SubclassWindow(foreign));
    EXPECT_EQ(47, SendMessageW(foreign, wnd.pingMessage, 20, 7));
    // The window's own procedure still does its work.
    EXPECT_EQ(CString(L"start"), wnd.GetWindowText());
    EXPECT_EQ(foreign, wnd.UnsubclassWindow());
    EXPECT_EQ(0, SendMessageW(foreign, wnd.pingMessage, 20, 7));
    ASSERT_TRUE(wnd.SubclassWindow(foreign));
  }
  // The object took the window's messages, so it took the window with it.
  EXPECT_FALSE(IsWindow(foreign));
}

// Counts live objects of a window that deletes itself after its last message.
int g_liveSelfDeleting = 0;

class SelfDeleting : public CWnd {
 public:
  SelfDeleting() { ++g_liveSelfDeleting; }
  ~SelfDeleting() override { --g_liveSelfDeleting; }

 protected:
  // Closes from inside its own handler; nothing of the object is used afterwards.
  void OnLButtonUp(UINT, CPoint) override { DestroyWindow(); }
  void PostNcDestroy() override { delete this; }
};

TEST(WndLifetime, AWindowThatOwnsItselfIsDeletedAfterItsLastMessage) {
  const int start = g_liveSelfDeleting;
  auto* wnd = new SelfDeleting;
  ASSERT_TRUE(wnd->CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr));
  HWND hwnd = wnd->m_hWnd;
  WeakRef<CWnd> ref = wnd->GetWeakRef();
  EXPECT_EQ(wnd, ref.Get());
  EXPECT_EQ(start + 1, g_liveSelfDeleting);
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
  EXPECT_EQ(start, g_liveSelfDeleting);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(nullptr, ref.Get());
  EXPECT_EQ(nullptr, CWnd::FromHandle(hwnd));

  // Destroyed from outside, through its owner's destruction.
  InputRecorder owner;
  ASSERT_TRUE(owner.CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr));
  wnd = new SelfDeleting;
  ASSERT_TRUE(wnd->CreateEx(WS_EX_TOOLWINDOW, TestClass(), L"", WS_POPUP, kRect, &owner));
  ref = wnd->GetWeakRef();
  owner.DestroyWindow();
  EXPECT_EQ(nullptr, ref.Get());
  EXPECT_EQ(start, g_liveSelfDeleting);
}

TEST(WndLifetime, DeletingTheObjectDestroysItsWindowWithoutCallingBack) {
  CreationRecorder* wnd = new CreationRecorder;
  ASSERT_TRUE(wnd->CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr));
  HWND hwnd = wnd->m_hWnd;
  delete wnd;
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(nullptr, CWnd::FromHandle(hwnd));
}

// Counts live objects of a window whose click asks for the deletion of another (or itself),
// and what the asking gave.
int g_liveHeld = 0;
bool g_deletedAtOnce = false;
bool g_wholeAfterAsking = false;

class AsksDeletion : public CWnd {
 public:
  AsksDeletion() { ++g_liveHeld; }
  ~AsksDeletion() override { --g_liveHeld; }

  CWnd* victim = nullptr;

 protected:
  // Nothing of this object is used after the asking: it may be the victim.
  void OnLButtonUp(UINT, CPoint) override {
    CWnd* asked = victim;
    victim = nullptr;
    const WeakRef<CWnd> ref = asked->GetWeakRef();
    g_deletedAtOnce = asked->DeleteWhenReleased();
    g_wholeAfterAsking = ref.Get() != nullptr;
  }
};

// A deletion asked for while something entered from outside runs on the object waits for
// that to return and for the message loop to turn: its own message, a message of a window
// it owns or parents, a hold placed by hand (as the kit's tick dispatch does). An object
// nobody holds goes at once, and one deleted outright while held is passed over later.
TEST(WndHold, DeletionWaitsForEveryWayInThatHoldsTheObject) {
  const int start = g_liveHeld;
  enum class Asker { Itself, OwnedWindow, ChildWindow, Unrelated };
  const struct {
    const char* name;
    Asker asker;
    bool deferred;
  } cases[] = {
      {"its own click", Asker::Itself, true},
      {"a click in a window it owns", Asker::OwnedWindow, true},
      {"a click in its child window", Asker::ChildWindow, true},
      {"a click in a window it neither owns nor parents", Asker::Unrelated, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* victim = new AsksDeletion;
    ASSERT_TRUE(victim->CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr));
    const WeakRef<CWnd> victimRef = victim->GetWeakRef();
    AsksDeletion* asker = victim;
    std::unique_ptr<AsksDeletion> other;
    if (c.asker != Asker::Itself) {
      other = std::make_unique<AsksDeletion>();
      const bool child = c.asker == Asker::ChildWindow;
      HWND above = c.asker == Asker::Unrelated ? HWND(nullptr) : victim->m_hWnd;
      ASSERT_TRUE(other->CreateEx(0, TestClass(), L"", child ? WS_CHILD : WS_POPUP, kRect, above, child ? 7 : 0));
      asker = other.get();
    }
    asker->victim = victim;
    g_deletedAtOnce = false;
    g_wholeAfterAsking = false;
    SendMessageW(asker->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    EXPECT_EQ(!c.deferred, g_deletedAtOnce);
    EXPECT_EQ(c.deferred, g_wholeAfterAsking) << "a held object is whole when the asking returns";
    EXPECT_EQ(c.deferred, victimRef.Get() != nullptr) << "a message ending runs nothing";
    EXPECT_TRUE(testsupport::PumpUntil([&] { return victimRef.Get() == nullptr; }, 2000))
        << "never deleted from the message loop";
    // A window it owned or parented went with its window; that object stays its holder's.
    other.reset();
    EXPECT_EQ(start, g_liveHeld);
  }

  // Held by hand, as a tick holds its owner; then deleted outright while held.
  auto* held = new AsksDeletion;
  ASSERT_TRUE(held->CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr));
  WeakRef<CWnd> ref = held->GetWeakRef();
  {
    const CWndHold hold(held, CWndHold::kWayIn);
    EXPECT_FALSE(held->DeleteWhenReleased());
    EXPECT_NE(nullptr, ref.Get());
    EXPECT_FALSE(held->DeleteWhenReleased()) << "asked again, still waiting";
  }
  EXPECT_NE(nullptr, ref.Get()) << "the hold ending runs nothing";
  EXPECT_TRUE(testsupport::PumpUntil([&] { return ref.Get() == nullptr; }, 2000));
  held = new AsksDeletion;
  ASSERT_TRUE(held->CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr));
  ref = held->GetWeakRef();
  {
    const CWndHold hold(held->m_hWnd, CWndHold::kWayIn);
    delete held;
    EXPECT_EQ(nullptr, ref.Get());
  }
  testsupport::PumpPending();
  EXPECT_EQ(start, g_liveHeld);
}

// What lives inside a window object and is freed through it: at once while nothing holds
// the object, else from the loop's turn after the last hold ended (nested holds included),
// in the order asked and before the object's own deferred deletion; still waiting when the
// object is deleted outright, with the object. A free that holds the object again does not
// free twice.
TEST(WndHold, FreesInsideTheObjectWaitForItsLastHold) {
  std::vector<std::string> order;
  auto* wnd = new AsksDeletion;
  ASSERT_TRUE(wnd->CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr));
  WeakRef<CWnd> ref = wnd->GetWeakRef();

  wnd->FreeWhenReleased([&] { order.push_back("unheld"); });
  EXPECT_EQ(std::vector<std::string>{"unheld"}, order);
  order.clear();
  {
    const CWndHold outer(wnd, CWndHold::kWayIn);
    {
      const CWndHold inner(wnd->m_hWnd, CWndHold::kWayIn);
      wnd->FreeWhenReleased([&] {
        order.push_back("first");
        // A free that sets off a message of the object's window holds it again.
        SendMessageW(ref.Get()->m_hWnd, WM_NULL, 0, 0);
      });
      wnd->FreeWhenReleased([&] { order.push_back("second"); });
    }
    EXPECT_TRUE(order.empty()) << "an inner hold ended, the outer one still runs";
    EXPECT_FALSE(wnd->DeleteWhenReleased());
  }
  EXPECT_TRUE(order.empty()) << "the last hold ending runs nothing";
  EXPECT_TRUE(testsupport::PumpUntil([&] { return ref.Get() == nullptr; }, 2000));
  EXPECT_EQ((std::vector<std::string>{"first", "second"}), order);
  EXPECT_EQ(nullptr, ref.Get()) << "the deferred deletion came after the frees";

  order.clear();
  wnd = new AsksDeletion;
  ASSERT_TRUE(wnd->CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr));
  ref = wnd->GetWeakRef();
  {
    const CWndHold hold(wnd, CWndHold::kWayIn);
    wnd->FreeWhenReleased([&] { order.push_back("with the object"); });
    delete wnd;
    EXPECT_EQ(std::vector<std::string>{"with the object"}, order);
  }
  EXPECT_EQ(std::vector<std::string>{"with the object"}, order) << "freed once";

  // Frees a message asked for still wait when the message has returned; a deletion asked
  // from the level of the loop that ran it (the program deleting the dialog after the
  // click) may run them as that loop's turn would: the object goes at once, after them.
  order.clear();
  wnd = new AsksDeletion;
  ASSERT_TRUE(wnd->CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr));
  ref = wnd->GetWeakRef();
  {
    const CWndHold hold(wnd, CWndHold::kWayIn);
    wnd->FreeWhenReleased([&] { order.push_back("asked in the message"); });
  }
  EXPECT_TRUE(order.empty()) << "the message ending runs nothing";
  EXPECT_TRUE(wnd->DeleteWhenReleased()) << "deleted from the loop's level, it waited for a turn";
  EXPECT_EQ(nullptr, ref.Get());
  EXPECT_EQ(std::vector<std::string>{"asked in the message"}, order);
}

// Runs what it is given when its window gets WM_USER: a message, and so a way in, of a
// window unrelated to the one the test holds.
class RunsOnMessage : public CWnd {
 public:
  std::function<void()> run;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_USER && run) run();
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

// A hold taken on the way (an operation that reports and goes on) only holds: the frees
// and the deletion it held back wait for the message loop, whether the program took it
// outside every message or a message took it. A message the operation itself sends
// afterwards is a way in of its own, and neither its end nor the end of the message around
// the operation runs what waits.
TEST(WndHold, AHoldOnTheWayLeavesWhatItHeldBackToTheLoop) {
  const int start = g_liveHeld;
  enum class Around { Nothing, UnrelatedMessage, OwnMessageInsideUnrelated };
  const struct {
    const char* name;
    Around around;
  } cases[] = {
      {"taken outside every message", Around::Nothing},
      {"taken in a message of an unrelated window", Around::UnrelatedMessage},
      {"taken in its own message sent from an unrelated window's", Around::OwnMessageInsideUnrelated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* victim = new AsksDeletion;
    ASSERT_TRUE(victim->CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr));
    const WeakRef<CWnd> ref = victim->GetWeakRef();
    RunsOnMessage other;
    ASSERT_TRUE(other.CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr));
    RunsOnMessage ownMessage;
    ASSERT_TRUE(ownMessage.CreateEx(0, TestClass(), L"", WS_CHILD, kRect, victim->m_hWnd, 3));
    std::vector<std::string> order;
    std::vector<std::string> seenAfterHold;

    // The operation: held on the way, the report frees something inside and asks the
    // deletion, then the operation goes on and sends a message of its own.
    auto operation = [&] {
      {
        const CWndHold hold(victim);
        victim->FreeWhenReleased([&] { order.push_back("free"); });
        EXPECT_FALSE(victim->DeleteWhenReleased());
      }
      seenAfterHold.push_back(ref.Get() != nullptr && order.empty() ? "whole" : "freed");
      SendMessageW(other.m_hWnd, WM_NULL, 0, 0);
      seenAfterHold.push_back(ref.Get() != nullptr && order.empty() ? "whole" : "freed");
    };
    switch (c.around) {
      case Around::Nothing:
        operation();
        break;
      case Around::UnrelatedMessage:
        other.run = operation;
        SendMessageW(other.m_hWnd, WM_USER, 0, 0);
        other.run = nullptr;
        break;
      case Around::OwnMessageInsideUnrelated:
        ownMessage.run = operation;
        other.run = [&] {
          SendMessageW(ownMessage.m_hWnd, WM_USER, 0, 0);
          seenAfterHold.push_back(ref.Get() != nullptr ? "whole" : "freed");
        };
        SendMessageW(other.m_hWnd, WM_USER, 0, 0);
        other.run = nullptr;
        break;
    }
    EXPECT_NE(nullptr, ref.Get()) << "went before the loop's turn";
    EXPECT_TRUE(testsupport::PumpUntil([&] { return ref.Get() == nullptr; }, 2000));
    std::vector<std::string> whole(seenAfterHold.size(), "whole");
    EXPECT_EQ(whole, seenAfterHold);
    EXPECT_EQ(std::vector<std::string>{"free"}, order) << "freed once, before the deletion";
    EXPECT_EQ(start, g_liveHeld);
  }
}

// A window object that an operation takes away from inside its report: the operation
// holds it on its way, and the report's handler frees something inside it (recorded in
// `order`) and asks its deletion. `inner` asks when it gets WM_USER, and `outer` runs what
// a test gives it then.
struct ReportedAway {
  AsksDeletion* victim = nullptr;
  WeakRef<CWnd> ref;
  std::vector<std::string> order;
  RunsOnMessage outer;
  RunsOnMessage inner;

  bool Create() {
    victim = new AsksDeletion;
    ref = victim->GetWeakRef();
    inner.run = [this] { Ask(); };
    return victim->CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr) &&
           outer.CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr) &&
           inner.CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr);
  }
  void Ask() {
    const CWndHold hold(victim);
    victim->FreeWhenReleased([this] { order.push_back("free"); });
    EXPECT_FALSE(victim->DeleteWhenReleased());
  }
};

// A loop nested in a message (a pump, a modal box) turns inside that message's way in: it
// runs what was asked deeper (in a message it dispatched, or one sent and returned before
// it), never what the message running it, or the program before it, asked while holding
// the object. That waits for the loop that ran the message.
TEST(WndHold, ALoopNestedInAMessageRunsOnlyWhatWasAskedDeeperThanIt) {
  enum class Asked { OutsideEveryMessage, InTheMessageRunningTheLoop, InAMessageSentBeforeTheLoop, InAMessageTheLoopDispatched };
  const struct {
    const char* name;
    Asked asked;
    bool runByTheNestedLoop;
  } cases[] = {
      {"asked outside every message", Asked::OutsideEveryMessage, false},
      {"asked in the message that runs the loop", Asked::InTheMessageRunningTheLoop, false},
      {"asked in a message it sent before the loop", Asked::InAMessageSentBeforeTheLoop, true},
      {"asked in a message the nested loop dispatched", Asked::InAMessageTheLoopDispatched, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportedAway away;
    ASSERT_TRUE(away.Create());
    auto& [victim, ref, order, outer, inner] = away;
    auto ask = [&] { away.Ask(); };
    bool ranInNestedLoop = false;
    if (c.asked == Asked::OutsideEveryMessage) ask();
    outer.run = [&] {
      if (c.asked == Asked::InTheMessageRunningTheLoop) ask();
      if (c.asked == Asked::InAMessageSentBeforeTheLoop) SendMessageW(inner.m_hWnd, WM_USER, 0, 0);
      if (c.asked == Asked::InAMessageTheLoopDispatched) PostMessageW(inner.m_hWnd, WM_USER, 0, 0);
      testsupport::PumpFor(60);
      ranInNestedLoop = !order.empty();
      // What the message goes on with is whole unless the nested loop could free it.
      if (!c.runByTheNestedLoop) {
        EXPECT_NE(nullptr, ref.Get());
      }
    };
    SendMessageW(outer.m_hWnd, WM_USER, 0, 0);
    EXPECT_EQ(c.runByTheNestedLoop, ranInNestedLoop);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return ref.Get() == nullptr; }, 2000))
        << "never deleted from the message loop";
    EXPECT_EQ(std::vector<std::string>{"free"}, order) << "freed once, before the deletion";
  }
}

std::function<void()> g_timerRun;

void CALLBACK RunFromTimer(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (g_timerRun) g_timerRun();
}

// Under the program's own message loop each dispatch is a turn of its own: what was asked
// while it ran (in the message, in one it sent, or outside every way in, as the program's
// own window procedure asks) waits for it to return, whatever loop nested in it turns
// meanwhile, and goes before the loop dispatches the next message. A loop of the program's
// nested in it runs what its own dispatches asked.
TEST(WndHold, ADispatchOfTheProgramsLoopRunsWhatItAskedOnceItHasReturned) {
  enum class Asked { InTheMessage, InAMessageItSent, OutsideEveryWayIn, InAMessageTheNestedLoopDispatched };
  enum class Nested { Pump, ProgramsLoop };
  const struct {
    const char* name;
    Asked asked;
    Nested nested;
    bool runByTheNestedLoop;
  } cases[] = {
      {"asked in the message, a pump nested", Asked::InTheMessage, Nested::Pump, false},
      {"asked in a message it sent, a pump nested", Asked::InAMessageItSent, Nested::Pump, false},
      {"asked outside every way in, a pump nested", Asked::OutsideEveryWayIn, Nested::Pump, false},
      {"asked in a message it sent, the program's loop nested", Asked::InAMessageItSent, Nested::ProgramsLoop, false},
      {"asked in a message the program's nested loop dispatched", Asked::InAMessageTheNestedLoopDispatched,
       Nested::ProgramsLoop, true},
  };
  const int start = g_liveHeld;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportedAway away;
    ASSERT_TRUE(away.Create());
    auto& [victim, ref, order, outer, inner] = away;
    auto ask = [&] { away.Ask(); };
    bool ranInNestedLoop = false;
    bool nextMessageSawItGone = false;
    RunsOnMessage next;
    ASSERT_TRUE(next.CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr));
    next.run = [&] { nextMessageSawItGone = ref.Get() == nullptr && order.size() == 1; };
    RunsOnMessage end;
    ASSERT_TRUE(end.CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr));
    outer.run = [&] {
      if (c.asked == Asked::InTheMessage || c.asked == Asked::OutsideEveryWayIn) ask();
      if (c.asked == Asked::InAMessageItSent) SendMessageW(inner.m_hWnd, WM_USER, 0, 0);
      if (c.nested == Nested::Pump) {
        testsupport::PumpFor(60);
      } else {
        // The nested loop ends with the message posted last.
        bool ended = false;
        end.run = [&] { ended = true; };
        if (c.asked == Asked::InAMessageTheNestedLoopDispatched) PostMessageW(inner.m_hWnd, WM_USER, 0, 0);
        PostMessageW(end.m_hWnd, WM_USER, 0, 0);
        EXPECT_TRUE(testsupport::PumpThroughLoopUntil([&] { return ended; }, 2000));
      }
      ranInNestedLoop = !order.empty();
      if (!c.runByTheNestedLoop) {
        EXPECT_NE(nullptr, ref.Get());
      }
      PostMessageW(next.m_hWnd, WM_USER, 0, 0);
    };
    if (c.asked == Asked::OutsideEveryWayIn) {
      // A timer callback of the program's own, which is no way in.
      g_timerRun = outer.run;
      SetTimer(nullptr, 0, 0, &RunFromTimer);
    } else {
      PostMessageW(outer.m_hWnd, WM_USER, 0, 0);
    }
    EXPECT_TRUE(testsupport::PumpThroughLoopUntil([&] { return ref.Get() == nullptr && nextMessageSawItGone; }, 2000))
        << "not gone when the loop dispatched the next message";
    g_timerRun = nullptr;
    EXPECT_EQ(c.runByTheNestedLoop, ranInNestedLoop);
    EXPECT_EQ(std::vector<std::string>{"free"}, order) << "freed once, before the deletion";
  }
  EXPECT_EQ(start, g_liveHeld);
}

// The kit's release runs at once, in the order asked, every free and deletion that waits
// for a loop on objects nothing holds, whatever depth it was asked at; what is still held
// keeps waiting, for the loop. Nothing runs twice.
TEST(WndHold, RunAllWaitingRunsWhatNothingHoldsInTheOrderAsked) {
  const int start = g_liveHeld;
  std::vector<std::string> order;
  AsksDeletion* objects[3] = {};
  WeakRef<CWnd> refs[3];
  for (int i = 0; i < 3; ++i) {
    objects[i] = new AsksDeletion;
    ASSERT_TRUE(objects[i]->CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr));
    refs[i] = objects[i]->GetWeakRef();
  }
  auto askFor = [&](int i) {
    const CWndHold hold(objects[i]);
    objects[i]->FreeWhenReleased([&order, i] { order.push_back("free " + std::to_string(i)); });
    EXPECT_FALSE(objects[i]->DeleteWhenReleased());
  };
  RunsOnMessage other;
  ASSERT_TRUE(other.CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr));
  askFor(1);
  other.run = [&] { askFor(0); };
  SendMessageW(other.m_hWnd, WM_USER, 0, 0);
  {
    const CWndHold stillHeld(objects[2]);
    askFor(2);
    CWndHold::RunAllWaiting();
    EXPECT_EQ((std::vector<std::string>{"free 1", "free 0"}), order);
    EXPECT_EQ(nullptr, refs[0].Get());
    EXPECT_EQ(nullptr, refs[1].Get());
    EXPECT_NE(nullptr, refs[2].Get()) << "held, yet deleted";
  }
  EXPECT_TRUE(testsupport::PumpUntil([&] { return refs[2].Get() == nullptr; }, 2000));
  testsupport::PumpPending();
  EXPECT_EQ((std::vector<std::string>{"free 1", "free 0", "free 2"}), order);
  EXPECT_EQ(start, g_liveHeld);
}

std::vector<std::wstring> g_reported;
void RecordReport(LPCWSTR text) { g_reported.push_back(text); }

class Throwing : public CWnd {
 protected:
  void OnTimer(UINT_PTR id) override {
    if (id == 1) throw std::runtime_error("tick failed");
    throw 5;
  }
};

TEST(WndErrors, AnExceptionFromAHandlerIsReportedAndTheWindowCarriesOn) {
  g_reported.clear();
  platform::SetWindowErrorSink(&RecordReport);
  Throwing wnd;
  ASSERT_TRUE(wnd.CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr));
  EXPECT_EQ(0, SendMessageW(wnd.m_hWnd, WM_TIMER, 1, 0));
  EXPECT_EQ(0, SendMessageW(wnd.m_hWnd, WM_TIMER, 2, 0));
  platform::SetWindowErrorSink(nullptr);
  ASSERT_EQ(2u, g_reported.size());
  EXPECT_NE(std::wstring::npos, g_reported[0].find(L"tick failed"));
  EXPECT_NE(std::wstring::npos, g_reported[1].find(L"unknown exception"));
  SendMessageW(wnd.m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"alive"));
  EXPECT_EQ(CString(L"alive"), wnd.GetWindowText());
}


// A sink that fails itself must not carry the exception out of the window procedure's
// catch block: the message still answers 0 and the window carries on.
TEST(WndErrors, ASinkThatThrowsLosesTheReportOnly) {
  int calls = 0;
  static int* s_calls = nullptr;
  s_calls = &calls;
  platform::SetWindowErrorSink([](LPCWSTR) {
    ++*s_calls;
    throw std::runtime_error("the sink failed");
  });
  Throwing wnd;
  ASSERT_TRUE(wnd.CreateEx(0, TestClass(), L"", WS_POPUP, kRect, nullptr));
  EXPECT_EQ(0, SendMessageW(wnd.m_hWnd, WM_TIMER, 1, 0));
  EXPECT_EQ(0, SendMessageW(wnd.m_hWnd, WM_TIMER, 2, 0));
  EXPECT_NO_THROW(platform::ReportCaughtException(L"a test", "direct"));
  platform::SetWindowErrorSink(nullptr);
  EXPECT_EQ(3, calls);
  SendMessageW(wnd.m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"alive"));
  EXPECT_EQ(CString(L"alive"), wnd.GetWindowText());
}

}  // namespace

namespace {

struct CenterCase {
  const char* label;
  int width;
  int height;
  bool child;
};

TEST(WndCenter, CentresOverTheWorkAreaOrTheParentAndStaysInside) {
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, TestClass(), L"", WS_POPUP, RECT{0, 0, 300, 200}, nullptr));
  const CenterCase cases[] = {
      {"top-level", 200, 100, false},
      {"larger than the work area", work.right - work.left + 100, 100, false},
      {"child", 100, 50, true},
  };
  for (const CenterCase& c : cases) {
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, TestClass(), L"", c.child ? WS_CHILD : WS_POPUP,
                             RECT{3, 4, 3 + c.width, 4 + c.height}, c.child ? &parent : nullptr));
    wnd.CenterWindow();
    CRect rect;
    wnd.GetWindowRect(&rect);
    if (c.child) {
      parent.ScreenToClient(&rect);
      EXPECT_EQ(CRect(100, 75, 200, 125), rect) << c.label;
      continue;
    }
    const int expectedX = c.width > work.right - work.left
                              ? work.left
                              : (work.left + work.right) / 2 - c.width / 2;
    EXPECT_EQ(expectedX, rect.left) << c.label;
    EXPECT_EQ((work.top + work.bottom) / 2 - c.height / 2, rect.top) << c.label;
  }
}

}  // namespace
