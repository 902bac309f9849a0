// The message pump offers each message to the window objects from its window up through
// parents and owners before dispatching it.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/MessagePump.h"
#include "platform/Wnd.h"

namespace {

constexpr UINT WM_TEST_INPUT = WM_APP + 11;

class Walker : public CWnd {
 public:
  Walker(const char* name, std::string* trail) : m_name(name), m_trail(trail) {}
  bool eats = false;
  bool throws = false;
  int dispatched = 0;

  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message != WM_TEST_INPUT) return FALSE;
    *m_trail += m_name;
    if (throws) throw std::runtime_error("pre-translation failed");
    return eats;
  }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_TEST_INPUT) ++dispatched;
    return CWnd::WindowProc(msg, wParam, lParam);
  }

 private:
  const char* m_name;
  std::string* m_trail;
};

// owner <- popup (owned) <- child <- a foreign child without an object.
struct Tree {
  std::string trail;
  Walker owner{"O", &trail};
  Walker popup{"P", &trail};
  Walker child{"C", &trail};
  HWND foreign = nullptr;

  Tree() {
    LPCWSTR cls = CWnd::RegisterWndClass(0);
    owner.CreateEx(0, cls, L"", WS_POPUP, RECT{0, 0, 100, 100}, nullptr);
    popup.CreateEx(WS_EX_TOOLWINDOW, cls, L"", WS_POPUP, RECT{10, 10, 90, 90}, &owner);
    child.CreateEx(0, cls, L"", WS_CHILD, RECT{0, 0, 50, 50}, &popup, 1);
    foreign = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, child.m_hWnd,
                              reinterpret_cast<HMENU>(2), GetModuleHandleW(nullptr), nullptr);
  }
  ~Tree() { owner.DestroyWindow(); }

  // Posts the input to target and pumps exactly that message.
  void Pump(HWND target) {
    PostMessageW(target, WM_TEST_INPUT, 0, 0);
    MSG msg;
    if (PeekMessageW(&msg, nullptr, WM_TEST_INPUT, WM_TEST_INPUT, PM_REMOVE)) platform::PumpMessage(&msg);
  }
};

struct WalkCase {
  const char* eater;  // name of the object that eats the message, "" for none
  const char* trail;
  int childDispatched;
};

TEST(MessagePump, PreTranslationWalksUpThroughParentsAndOwners) {
  const WalkCase cases[] = {
      {"", "CPO", 1},
      {"C", "C", 0},
      {"P", "CP", 0},
      {"O", "CPO", 0},
  };
  for (const WalkCase& c : cases) {
    Tree tree;
    ASSERT_NE(nullptr, tree.foreign);
    tree.child.eats = std::string(c.eater) == "C";
    tree.popup.eats = std::string(c.eater) == "P";
    tree.owner.eats = std::string(c.eater) == "O";
    tree.Pump(tree.child.m_hWnd);
    EXPECT_EQ(c.trail, tree.trail) << "eater " << c.eater;
    EXPECT_EQ(c.childDispatched, tree.child.dispatched) << "eater " << c.eater;
    // A window without an object is passed over on the way up.
    tree.trail.clear();
    tree.Pump(tree.foreign);
    EXPECT_EQ(c.trail, tree.trail) << "from the foreign child, eater " << c.eater;
  }
}

std::vector<std::wstring> g_reported;
void RecordReport(LPCWSTR text) { g_reported.push_back(text); }

TEST(MessagePump, AnExceptionInPreTranslationIsReportedAndTheMessageStillDispatched) {
  g_reported.clear();
  platform::SetWindowErrorSink(&RecordReport);
  Tree tree;
  tree.popup.throws = true;
  tree.Pump(tree.child.m_hWnd);
  platform::SetWindowErrorSink(nullptr);
  EXPECT_EQ("CP", tree.trail);
  EXPECT_EQ(1, tree.child.dispatched);
  ASSERT_EQ(1u, g_reported.size());
  EXPECT_NE(std::wstring::npos, g_reported[0].find(L"pre-translation failed"));
}

}  // namespace
