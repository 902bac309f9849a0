// The program's run from start to end: how it ends through its own buttons, what it does
// with an unreadable settings file, and a package without the main dialog.
#include <windows.h>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

#include "tests/e2e/ProgramTest.h"

namespace e2e {
namespace {

constexpr LPCWSTR kSettingsFile = L"ShezhiConfig.xml";

class StartAndClose : public ProgramTest {};

TEST_F(StartAndClose, OwnButtonsEndTheProgramWithExitCodeZero) {
  const struct {
    LPCWSTR button;
    bool saves;
  } cases[] = {{L"SetClose", false}, {L"btnyes", true}, {L"button.close", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.button));
    DeleteFileW(File(kSettingsFile));
    ProgramRun run;
    HWND main = StartMain(run);
    ASSERT_NE(main, nullptr);
    ClickMainControl(main, c.button);
    EXPECT_EQ(ExitCodeOf(run), 0u);
    EXPECT_EQ(GetFileAttributesW(File(kSettingsFile)) != INVALID_FILE_ATTRIBUTES, c.saves);
  }
}

// Closing the window from outside (Alt+F4, the taskbar) ends it like its close button.
TEST_F(StartAndClose, CloseRequestFromOutsideEndsTheProgramWithoutSaving) {
  DeleteFileW(File(kSettingsFile));
  ProgramRun run;
  HWND main = StartMain(run);
  ASSERT_NE(main, nullptr);
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(ExitCodeOf(run), 0u);
  EXPECT_EQ(GetFileAttributesW(File(kSettingsFile)), INVALID_FILE_ATTRIBUTES);
}

// The number of the kit's task hand-over is an ordinary message number that any program on
// the desktop can send or post to the window: arbitrary values in it are ignored, and the
// program goes on working.
TEST_F(StartAndClose, ForeignTaskMessagesLeaveTheProgramWorking) {
  constexpr UINT kTaskHandOver = WM_USER + 3;
  ProgramRun run;
  HWND main = StartMain(run);
  ASSERT_NE(main, nullptr);
  const struct {
    WPARAM wParam;
    LPARAM lParam;
  } foreign[] = {{0x10, 0x20}, {0, 0x20}, {0x10, 0}, {WPARAM(-1), LPARAM(-1)}, {0x7FFE0000, 0x7FFE0000}};
  for (const auto& message : foreign) {
    SCOPED_TRACE(message.wParam);
    DWORD_PTR answer = 1;
    EXPECT_NE(0, SendMessageTimeoutW(main, kTaskHandOver, message.wParam, message.lParam, SMTO_ABORTIFHUNG,
                                     kExitTimeoutMs, &answer))
        << "the program stopped answering";
    EXPECT_EQ(0u, answer);
    PostMessageW(main, kTaskHandOver, message.wParam, message.lParam);
  }
  ASSERT_TRUE(run.WaitForInputIdle(kStartTimeoutMs));
  ASSERT_FALSE(run.HasExited());
  ClickMainControl(main, L"SetClose");
  EXPECT_EQ(ExitCodeOf(run), 0u);
}

// Every first start has no settings file yet: that is noted, never logged as an error.
TEST_F(StartAndClose, FirstStartLogsNoError) {
  DeleteFileW(File(kSettingsFile));
  DeleteFileW(File(PackageConfig(L"logfile")));
  ProgramRun run;
  HWND main = StartMain(run);
  ASSERT_NE(main, nullptr);
  ClickMainControl(main, L"SetClose");
  EXPECT_EQ(ExitCodeOf(run), 0u);
  const std::string log = ReadLog();
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

TEST_F(StartAndClose, MalformedSettingsFileStaysUntouchedUntilTheUserSaves) {
  const std::string malformed = "<?xml version='1.0' encoding='UTF-8'?>\r\n<Shezhi>\r\n\t<KaijiXiaozhushou>\r\n";
  ASSERT_TRUE(testsupport::WriteFileBytes(File(kSettingsFile), malformed));
  {
    ProgramRun run;
    HWND main = StartMain(run);
    ASSERT_NE(main, nullptr);
    ClickMainControl(main, L"SetClose");
    EXPECT_EQ(ExitCodeOf(run), 0u);
  }
  std::string kept;
  ASSERT_TRUE(testsupport::ReadFileBytes(File(kSettingsFile), kept));
  EXPECT_EQ(kept, malformed);

  // Saving writes what the window showed: the initial values.
  {
    ProgramRun run;
    HWND main = StartMain(run);
    ASSERT_NE(main, nullptr);
    ClickMainControl(main, L"btnyes");
    EXPECT_EQ(ExitCodeOf(run), 0u);
  }
  pugi::xml_document saved;
  ASSERT_TRUE(saved.load_file(File(kSettingsFile).GetString()));
  const struct {
    LPCWSTR path;
    LPCWSTR value;
  } expected[] = {
      {L"Shezhi/KaijiXiaozhushou/TishiKaijiShijian", L"1"},
      {L"Shezhi/KaijiXiaozhushou/TishiKaijiShijianMoren", L"1"},
      {L"Shezhi/LiulanqiXiufu/XiugaiTishi", L"1"},
      {L"Shezhi/LoudongXiufuFangshi/XiufuFangshi", L"1"},
      {L"Shezhi/BudingBaocunWeizhi/BaocunLujing", L"D:\\Quorvane\\"},
      {L"Shezhi/BudingBaocunWeizhi/BaocunLujingMoren", L"D:\\Quorvane\\"},
      {L"Shezhi/BudingBaocunWeizhi/Baocun_Shanchu", L"1"},
      {L"Shezhi/ZiqidongTixing/TixingFangshi", L"1"},
  };
  for (const auto& e : expected) {
    EXPECT_STREQ(saved.first_element_by_path(e.path).text().get(), e.value) << Utf8(e.path);
  }
}

TEST_F(StartAndClose, PackageWithoutMainDialogEndsWithAnErrorInsteadOfAWindow) {
  OverrideResourceIndex([](pugi::xml_node root) {
    for (pugi::xml_node res = root.child(L"res"); res; res = res.next_sibling(L"res")) {
      if (wcscmp(res.attribute(L"name").value(), L"dlg_main") == 0) {
        root.remove_child(res);
        break;
      }
    }
  });
  ProgramRun run;
  ASSERT_TRUE(run.Start(Exe()));
  // The user is told, in the system's message box, before the program ends.
  const CString told = CloseStartFailureBox(run);
  EXPECT_GE(told.Find(L"dlg_main"), 0) << Utf8(told);
  DWORD code = 0;
  ASSERT_TRUE(run.WaitForExit(kExitTimeoutMs, &code));
  EXPECT_NE(code, 0u);
  EXPECT_NE(ReadLog().find("ERROR"), std::string::npos);
}

}  // namespace
}  // namespace e2e
