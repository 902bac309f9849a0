/*
 * Tests the platform subclass chain. SetWindowSubclass stacks procedure-and-id pairs, each with
 * its own data, in front of a window's procedure. DefSubclassProc passes a message on to the next
 * entry down, and RemoveWindowSubclass takes one entry out. Each procedure appends its letter to
 * g_seen, so that string reads the call order from top to bottom. Letter adds one to whatever lies
 * below answers, so Probe's result is OwnProc's 100 plus one for each Letter that ran. Every test
 * gets a fresh window and an empty g_seen.
 */
#include "platform/WindowSubclass.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Only this message is recorded or answered specially; every other message passes through
// unchanged.
constexpr UINT kProbe = WM_APP + 7;

// What the procedures saw of kProbe, in order: their letters, the window's own "w".
std::string g_seen;

LRESULT CALLBACK OwnProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kProbe) {
    g_seen += 'w';
    return 100;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Adds its data (a letter) and what lies below it answers, plus one.
LRESULT CALLBACK Letter(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  if (msg == kProbe) g_seen += char(data);
  // The letter is appended before calling down, which is why the string lists the top entry first.
  const LRESULT below = platform::DefSubclassProc(hwnd, msg, wParam, lParam);
  return msg == kProbe ? below + 1 : below;
}

// Takes itself out while it handles a message.
LRESULT CALLBACK RemovesItself(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
  if (msg == kProbe) {
    g_seen += char(data);
    // The entry removes itself in the middle of a message and still calls DefSubclassProc; the
    // tests show the entries below it still get this message.
    EXPECT_TRUE(platform::RemoveWindowSubclass(hwnd, &RemovesItself, id));
  }
  return platform::DefSubclassProc(hwnd, msg, wParam, lParam);
}

// Counts the WM_NCDESTROY it sees in the int its data points to.
LRESULT CALLBACK SeesTheEnd(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  // `data` carries an int* cast to DWORD_PTR, so that int must outlive the window.
  if (msg == WM_NCDESTROY) ++*reinterpret_cast<int*>(data);
  return platform::DefSubclassProc(hwnd, msg, wParam, lParam);
}

// Somebody else's procedure, put in front of the window's the classic way.
WNDPROC g_behindTheirs = nullptr;
LRESULT CALLBACK Theirs(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kProbe) g_seen += 'x';
  // Forwards through whatever procedure SetWindowLongPtrW returned when Theirs was installed.
  return CallWindowProcW(g_behindTheirs, hwnd, msg, wParam, lParam);
}

class WindowSubclass : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &OwnProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TmSubclassTest";
    // The return value is ignored: from the second test on, the class already exists and
    // registering it again fails, but the existing class works the same.
    RegisterClassW(&wc);
    m_window = CreateWindowExW(0, L"TmSubclassTest", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, m_window);
    g_seen.clear();
  }
  void TearDown() override {
    if (IsWindow(m_window)) DestroyWindow(m_window);
  }
  LRESULT Probe() { return SendMessageW(m_window, kProbe, 0, 0); }
  LONG_PTR Procedure() const { return GetWindowLongPtrW(m_window, GWLP_WNDPROC); }

  HWND m_window = nullptr;
};

TEST_F(WindowSubclass, TheLastSetRunsFirstAndTheWindowsOwnProcedureLast) {
  const LONG_PTR own = Procedure();
  ASSERT_TRUE(platform::SetWindowSubclass(m_window, &Letter, 1, 'a'));
  ASSERT_TRUE(platform::SetWindowSubclass(m_window, &Letter, 2, 'b'));
  // 100 + 1 + 1 = 102, and "baw" shows that id 2, set last, runs first.
  EXPECT_EQ(102, Probe());
  EXPECT_EQ("baw", g_seen);

  // The same procedure and id again only changes the data.
  ASSERT_TRUE(platform::SetWindowSubclass(m_window, &Letter, 1, 'c'));
  g_seen.clear();
  EXPECT_EQ(102, Probe());
  EXPECT_EQ("bcw", g_seen);

  EXPECT_TRUE(platform::RemoveWindowSubclass(m_window, &Letter, 2));
  EXPECT_FALSE(platform::RemoveWindowSubclass(m_window, &Letter, 2)) << "already gone";
  g_seen.clear();
  EXPECT_EQ(101, Probe());
  EXPECT_EQ("cw", g_seen);

  EXPECT_TRUE(platform::RemoveWindowSubclass(m_window, &Letter, 1));
  // Once no entry is left, GWLP_WNDPROC goes back to the window's own procedure.
  EXPECT_EQ(own, Procedure()) << "the window's procedure is back once the last is gone";
  g_seen.clear();
  EXPECT_EQ(100, Probe());
  EXPECT_EQ("w", g_seen);
}

TEST_F(WindowSubclass, ASubclassRemovedInItsOwnProcedureFinishesThatMessageOnly) {
  const LONG_PTR own = Procedure();
  ASSERT_TRUE(platform::SetWindowSubclass(m_window, &Letter, 1, 'a'));
  ASSERT_TRUE(platform::SetWindowSubclass(m_window, &RemovesItself, 2, 'r'));
  // Only Letter adds one, so the answer is 101; 'r' still ran first, and it is gone by the next
  // probe.
  EXPECT_EQ(101, Probe());
  EXPECT_EQ("raw", g_seen);
  g_seen.clear();
  EXPECT_EQ(101, Probe());
  EXPECT_EQ("aw", g_seen);

  // The only one left goes in its own procedure: the window's procedure comes back after.
  ASSERT_TRUE(platform::RemoveWindowSubclass(m_window, &Letter, 1));
  // Here the last remaining entry removes itself, and the window's procedure is restored once that
  // message returns.
  ASSERT_TRUE(platform::SetWindowSubclass(m_window, &RemovesItself, 3, 's'));
  g_seen.clear();
  EXPECT_EQ(100, Probe());
  EXPECT_EQ("sw", g_seen);
  EXPECT_EQ(own, Procedure());
}

TEST_F(WindowSubclass, SubclassedAfterUsTheMessagesKeepPassingThrough) {
  ASSERT_TRUE(platform::SetWindowSubclass(m_window, &Letter, 1, 'a'));
  g_behindTheirs =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Theirs)));
  const LONG_PTR theirs = Procedure();
  // Removal still succeeds when another procedure sits in front. Theirs stays installed, and only
  // Letter drops out of the path, giving "xw".
  EXPECT_TRUE(platform::RemoveWindowSubclass(m_window, &Letter, 1));
  EXPECT_EQ(theirs, Procedure()) << "theirs stays in front";
  EXPECT_EQ(100, Probe());
  EXPECT_EQ("xw", g_seen);
}

TEST_F(WindowSubclass, EverySubclassSeesTheWindowsEndAndNoneOutlivesIt) {
  int ends = 0;
  ASSERT_TRUE(platform::SetWindowSubclass(m_window, &SeesTheEnd, 1, reinterpret_cast<DWORD_PTR>(&ends)));
  ASSERT_TRUE(platform::SetWindowSubclass(m_window, &SeesTheEnd, 2, reinterpret_cast<DWORD_PTR>(&ends)));
  ASSERT_TRUE(DestroyWindow(m_window));
  // Both entries received WM_NCDESTROY, and after the destruction none of them can be removed.
  EXPECT_EQ(2, ends);
  EXPECT_FALSE(platform::RemoveWindowSubclass(m_window, &SeesTheEnd, 1)) << "no window, no subclass";
}

TEST_F(WindowSubclass, OnlyTheWindowsOwnThreadSetsOrRemoves) {
  BOOL set = TRUE;
  BOOL removed = TRUE;
  ASSERT_TRUE(platform::SetWindowSubclass(m_window, &Letter, 1, 'a'));
  // Set and Remove both fail on a thread other than the window's, and the chain is left unchanged:
  // 101 and "aw".
  std::thread other([&] {
    set = platform::SetWindowSubclass(m_window, &Letter, 2, 'b');
    removed = platform::RemoveWindowSubclass(m_window, &Letter, 1);
  });
  other.join();
  EXPECT_FALSE(set);
  EXPECT_FALSE(removed);
  EXPECT_EQ(101, Probe());
  EXPECT_EQ("aw", g_seen);
}

}  // namespace
