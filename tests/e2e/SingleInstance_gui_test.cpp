// One instance of the program at a time: a second start hands its first argument to the
// running instance and ends; a package without a mutex name lets any number run.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/KitMessages.h"
#include "tests/e2e/ProgramTest.h"
#include "tests/e2e/WindowPicture.h"

namespace e2e {
namespace {

class SingleInstance : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // The behaviour below needs the package to name a mutex at all.
    ASSERT_FALSE(PackageConfig(L"appMutex").IsEmpty());
    // A second start logs its argument at the lowest severity.
    OverrideResourceIndex([](pugi::xml_node root) { AppendConfig(root, L"loglevel", L"1"); });
  }

  // Starts a second instance and waits for its end; its exit code.
  DWORD RunSecondStart(const CString& arguments) {
    ProgramRun second;
    EXPECT_TRUE(second.Start(Exe(), arguments));
    return ExitCodeOf(second);
  }
};

TEST_F(SingleInstance, SecondStartShowsItsFirstArgumentInTheRunningInstance) {
  ProgramRun first;
  HWND main = StartMain(first);
  ASSERT_NE(main, nullptr);

  // A plain argument, and one longer than the block to the running instance can carry,
  // which arrives cut rather than breaking either instance.
  const std::wstring longArgument(12000, L'x');
  const struct {
    CString arguments;
    std::string logged;
  } cases[] = {
      {L"\"first words\" second", "Command line:first words\r\n"},
      {longArgument.c_str(), "Command line:xxxxxxxxxx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    EXPECT_EQ(RunSecondStart(c.arguments), 0u);
    // The running instance shows the text in a message box of its own.
    HWND box = first.WaitForNewDialog({main}, kStartTimeoutMs);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(ReadLog().find(c.logged), std::string::npos);
    PostMessageW(box, WM_KIT_ENDDIALOG, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }, kStartTimeoutMs));
    // The next start's message is lost when the running instance cannot take it within
    // the sender's wait (hiding a window can keep it busy for a second here): go on only
    // once it answers again.
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_BLOCK, kStartTimeoutMs, &ignored));
  }
  EXPECT_EQ(ReadLog().find("second"), std::string::npos);  // only the first argument travels

  ClickMainControl(main, L"SetClose");
  EXPECT_EQ(ExitCodeOf(first), 0u);
}

TEST_F(SingleInstance, SecondStartWithoutArgumentBringsTheRunningWindowToTheFront) {
  ProgramRun first;
  HWND main = StartMain(first);
  ASSERT_NE(main, nullptr);
  // A window of the test's own takes the front first.
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == other; }, kStartTimeoutMs));

  EXPECT_EQ(RunSecondStart(CString()), 0u);
  EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == main; }, kStartTimeoutMs));
  EXPECT_EQ(first.VisibleDialogs().size(), 1u);  // no message box
  EXPECT_EQ(ReadLog().find("Command line:"), std::string::npos);
  DestroyWindow(other);

  ClickMainControl(main, L"SetClose");
  EXPECT_EQ(ExitCodeOf(first), 0u);
}

// The left edge of the section list, top to bottom, as the screen shows it: only the marker
// is drawn there (the items' titles are centred), so it tells which item is marked.
std::vector<COLORREF> MarkerStrip(HWND main, const DialogLayout& layout) {
  CRect client;
  GetClientRect(main, &client);
  const CRect column = layout.FindControl(L"xuanzexiang", client);
  POINT origin = {0, 0};
  ClientToScreen(main, &origin);
  CRect window;
  GetWindowRect(main, &window);
  WindowPicture picture;
  std::vector<COLORREF> strip;
  if (column.IsRectEmpty() || !picture.CaptureWindow(main)) return strip;
  for (int y = column.top; y < column.bottom; ++y) {
    for (int x = column.left; x < column.left + 3; ++x) {
      strip.push_back(picture.GetPixel(origin.x - window.left + x, origin.y - window.top + y));
    }
  }
  return strip;
}

TEST_F(SingleInstance, SectionMarkerStaysOnTheChosenSectionWhenASecondStartRestoresTheWindow) {
  ProgramRun first;
  HWND main = StartMain(first);
  ASSERT_NE(main, nullptr);
  const std::vector<COLORREF> initial = MarkerStrip(main, m_mainLayout);
  ASSERT_FALSE(initial.empty());

  ClickMainControl(main, L"budingbaocunshezhi");
  std::vector<COLORREF> chosen;
  ASSERT_TRUE(WaitFor(
      [&] {
        chosen = MarkerStrip(main, m_mainLayout);
        return chosen != initial;
      },
      kStartTimeoutMs))
      << "the marker did not move to the chosen section";
  // Settled: the same strip twice a track period apart.
  ASSERT_TRUE(WaitFor(
      [&] {
        Sleep(150);
        const std::vector<COLORREF> again = MarkerStrip(main, m_mainLayout);
        const bool same = again == chosen;
        chosen = again;
        return same;
      },
      kStartTimeoutMs));

  // Minimised as its title bar's button does it, then brought back by a second start.
  PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(WaitFor([&] { return IsIconic(main) != FALSE; }, kStartTimeoutMs));
  Sleep(300);  // a few track periods while minimised
  EXPECT_EQ(RunSecondStart(CString()), 0u);
  ASSERT_TRUE(WaitFor([&] { return !IsIconic(main) && GetForegroundWindow() == main; }, kStartTimeoutMs));
  // Repainted and past a few track periods, the strip is as it was before the minimise.
  EXPECT_TRUE(WaitFor([&] { return MarkerStrip(main, m_mainLayout) == chosen; }, 3000))
      << "the marker left the chosen section when the window came back";
  Sleep(300);
  EXPECT_TRUE(MarkerStrip(main, m_mainLayout) == chosen) << "the marker moved after the window came back";

  ClickMainControl(main, L"SetClose");
  EXPECT_EQ(ExitCodeOf(first), 0u);
}

TEST_F(SingleInstance, EmptyMutexNameLetsTwoInstancesRun) {
  OverrideResourceIndex([](pugi::xml_node root) { AppendConfig(root, L"appMutex", L""); });
  ProgramRun first;
  HWND firstMain = StartMain(first);
  ASSERT_NE(firstMain, nullptr);
  ProgramRun second;
  HWND secondMain = StartMain(second, L"argument");
  ASSERT_NE(secondMain, nullptr);
  EXPECT_FALSE(first.HasExited());
  EXPECT_EQ(first.VisibleDialogs().size(), 1u);

  ClickMainControl(secondMain, L"SetClose");
  EXPECT_EQ(ExitCodeOf(second), 0u);
  ClickMainControl(firstMain, L"SetClose");
  EXPECT_EQ(ExitCodeOf(first), 0u);
}

}  // namespace
}  // namespace e2e
