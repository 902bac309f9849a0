// The program's run from start to end: how it ends through its own buttons, what it does
// with a settings file it cannot read or must wait for, and a package without the main dialog.
#include <windows.h>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/ProgramTest.h"

namespace e2e {
namespace {

constexpr LPCWSTR kSettingsFile = L"ShezhiConfig.xml";

class StartAndClose : public ProgramTest {
 protected:
  // One run of the program: started, then ended by a click on the button.
  void RunUntilClickOn(LPCWSTR button) {
    ProgramRun run;
    HWND main = StartMain(run);
    ASSERT_NE(main, nullptr);
    ClickMainControl(main, button);
    EXPECT_EQ(ExitCodeOf(run), 0u);
  }
};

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
TEST_F(StartAndClose, ForeignKitMessagesLeaveTheProgramWorking) {
  constexpr UINT kTaskHandOver = WM_USER + 3;
  constexpr UINT kBackgroundChoice = WM_USER + 1;
  ProgramRun run;
  HWND main = StartMain(run);
  ASSERT_NE(main, nullptr);
  const struct {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  } foreign[] = {
      {kTaskHandOver, 0x10, 0x20},
      {kTaskHandOver, 0, 0x20},
      {kTaskHandOver, 0x10, 0},
      {kTaskHandOver, WPARAM(-1), LPARAM(-1)},
      {kTaskHandOver, 0x7FFE0000, 0x7FFE0000},
      // A skin picker's choice is a record on the picker's stack; from elsewhere it is an
      // address in another process.
      {kBackgroundChoice, 1001, 0x20},
      {kBackgroundChoice, 1001, LPARAM(-1)},
      {kBackgroundChoice, 1001, 0x7FFE0000},
  };
  for (const auto& message : foreign) {
    SCOPED_TRACE(testing::Message() << message.message << " " << message.wParam << " " << message.lParam);
    DWORD_PTR answer = 1;
    EXPECT_NE(0, SendMessageTimeoutW(main, message.message, message.wParam, message.lParam, SMTO_ABORTIFHUNG,
                                     kExitTimeoutMs, &answer))
        << "the program stopped answering";
    EXPECT_EQ(0u, answer);
    PostMessageW(main, message.message, message.wParam, message.lParam);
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

// The package names the log; a name that is the user's settings file or the package
// itself would have log lines appended to it (and the file renamed at 1 MiB). Such a name
// is refused: the lines go to the program's own log, which says why.
TEST_F(StartAndClose, LogNamedAfterTheSettingsFileOrThePackageLeavesThemUntouched) {
  const std::string settings =
      "<?xml version='1.0' encoding='UTF-8'?>\r\n<Shezhi>\r\n\t<KaijiXiaozhushou>\r\n\t\t<TishiKaijiShijian>0"
      "</TishiKaijiShijian>\r\n\t</KaijiXiaozhushou>\r\n</Shezhi>\r\n";
  std::string package;
  ASSERT_TRUE(testsupport::ReadFileBytes(File(L"Tessamond.ui"), package));
  for (LPCWSTR name : {kSettingsFile, L"Tessamond.ui", L"Tessamond.exe", L"tessamond.UI"}) {
    SCOPED_TRACE(Utf8(name));
    ASSERT_TRUE(testsupport::WriteFileBytes(File(kSettingsFile), settings));
    DeleteFileW(File(L"Tessamond.log"));
    OverrideResourceIndex([name](pugi::xml_node root) {
      AppendConfig(root, L"logfile", name);
      AppendConfig(root, L"loglevel", L"0");
    });
    ASSERT_NO_FATAL_FAILURE(RunUntilClickOn(L"SetClose"));

    std::string after;
    ASSERT_TRUE(testsupport::ReadFileBytes(File(kSettingsFile), after));
    EXPECT_EQ(after, settings);
    ASSERT_TRUE(testsupport::ReadFileBytes(File(L"Tessamond.ui"), after));
    EXPECT_TRUE(after == package) << "the package changed";
    std::string log;
    ASSERT_TRUE(testsupport::ReadFileBytes(File(L"Tessamond.log"), log));
    EXPECT_NE(log.find("ERROR"), std::string::npos) << log;
    EXPECT_NE(log.find("\"" + Utf8(name) + "\" does not end in \".log\""), std::string::npos) << log;
  }
}

TEST_F(StartAndClose, MalformedSettingsFileStaysUntouchedUntilTheUserSaves) {
  const std::string malformed = "<?xml version='1.0' encoding='UTF-8'?>\r\n<Shezhi>\r\n\t<KaijiXiaozhushou>\r\n";
  ASSERT_TRUE(testsupport::WriteFileBytes(File(kSettingsFile), malformed));
  ASSERT_NO_FATAL_FAILURE(RunUntilClickOn(L"SetClose"));
  std::string kept;
  ASSERT_TRUE(testsupport::ReadFileBytes(File(kSettingsFile), kept));
  EXPECT_EQ(kept, malformed);

  // Saving writes what the window showed: the initial values.
  ASSERT_NO_FATAL_FAILURE(RunUntilClickOn(L"btnyes"));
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

// Settings unlike the initial values: 0 / 4 / a path / 3 and their defaults.
const char kStoredSettings[] =
    "<?xml version='1.0' encoding='UTF-8'?>\r\n<Shezhi>\r\n"
    "\t<KaijiXiaozhushou>\r\n\t\t<TishiKaijiShijian>0</TishiKaijiShijian>\r\n"
    "\t\t<TishiKaijiShijianMoren>1</TishiKaijiShijianMoren>\r\n\t</KaijiXiaozhushou>\r\n"
    "\t<LiulanqiXiufu>\r\n\t\t<XiugaiTishi>0</XiugaiTishi>\r\n"
    "\t\t<XiugaiTishiMoren>1</XiugaiTishiMoren>\r\n\t</LiulanqiXiufu>\r\n"
    "\t<LoudongXiufuFangshi>\r\n\t\t<XiufuFangshi>4</XiufuFangshi>\r\n"
    "\t\t<XiufuFangshiMoren>1</XiufuFangshiMoren>\r\n\t</LoudongXiufuFangshi>\r\n"
    "\t<BudingBaocunWeizhi>\r\n\t\t<BaocunLujing>E:\\\xE8\xA1\xA5\xE4\xB8\x81\\</BaocunLujing>\r\n"
    "\t\t<BaocunLujingMoren>D:\\Quorvane\\</BaocunLujingMoren>\r\n"
    "\t\t<Baocun_Shanchu>2</Baocun_Shanchu>\r\n\t\t<Baocun_ShanchuMoren>1</Baocun_ShanchuMoren>\r\n"
    "\t</BudingBaocunWeizhi>\r\n"
    "\t<ZiqidongTixing>\r\n\t\t<TixingFangshi>3</TixingFangshi>\r\n"
    "\t\t<TixingFangshiMoren>1</TixingFangshiMoren>\r\n\t</ZiqidongTixing>\r\n</Shezhi>\r\n";

std::string SavedValue(const CString& file, LPCWSTR path) {
  pugi::xml_document saved;
  if (!saved.load_file(file.GetString())) return "(not well-formed)";
  return Utf8(saved.first_element_by_path(path).text().get());
}

// A backup or scan holds the settings file for a moment as the program starts: the program
// waits for it, shows the stored settings, and OK saves them.
TEST_F(StartAndClose, SettingsFileHeldForAMomentAtStartIsReadOnceReleased) {
  ASSERT_TRUE(testsupport::WriteFileBytes(File(kSettingsFile), kStoredSettings));
  HANDLE held =
      CreateFileW(File(kSettingsFile), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ProgramRun run;
  ASSERT_TRUE(run.Start(Exe()));
  const bool waiting = WaitFor(
      [&] { return ReadLog().find("is in use by another program") != std::string::npos; }, kStartTimeoutMs);
  CloseHandle(held);
  ASSERT_TRUE(waiting) << "the program did not wait for the file: " << ReadLog();
  HWND main = WaitForMain(run);
  ASSERT_NE(main, nullptr);
  ClickMainControl(main, L"btnyes");
  EXPECT_EQ(ExitCodeOf(run), 0u);

  EXPECT_EQ(SavedValue(File(kSettingsFile), L"Shezhi/LoudongXiufuFangshi/XiufuFangshi"), "4");
  EXPECT_EQ(SavedValue(File(kSettingsFile), L"Shezhi/ZiqidongTixing/TixingFangshi"), "3");
  EXPECT_EQ(SavedValue(File(kSettingsFile), L"Shezhi/BudingBaocunWeizhi/BaocunLujing"),
            "E:\\\xE8\xA1\xA5\xE4\xB8\x81\\");
  EXPECT_EQ(GetFileAttributesW(File(L"ShezhiConfig.xml.unreadable")), INVALID_FILE_ATTRIBUTES);
}

// A settings file the program cannot read at start shows the initial values (the window
// cannot show what it could not read), and the first OK keeps the stored bytes beside the
// file it writes.
TEST_F(StartAndClose, SettingsFileUnreadableAtStartSurvivesTheFirstOk) {
  const std::string gbk = [] {
    std::string text = kStoredSettings;
    text.replace(text.find("UTF-8"), 5, "GBK");
    text.replace(text.find("\xE8\xA1\xA5\xE4\xB8\x81"), 6, "\xB2\xB9\xB6\xA1");
    return text;
  }();
  const struct {
    const char* label;
    std::string content;
    bool heldThroughStart;
  } cases[] = {
      {"held by another program until the window shows", kStoredSettings, true},
      {"unknown encoding", gbk, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    DeleteFileW(File(L"ShezhiConfig.xml.unreadable"));
    DeleteFileW(File(PackageConfig(L"logfile")));
    ASSERT_TRUE(testsupport::WriteFileBytes(File(kSettingsFile), c.content));
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.heldThroughStart) {
      held = CreateFileW(File(kSettingsFile), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                         nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    ProgramRun run;
    HWND main = StartMain(run);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    ASSERT_NE(main, nullptr);
    ClickMainControl(main, L"btnyes");
    EXPECT_EQ(ExitCodeOf(run), 0u);

    std::string kept;
    ASSERT_TRUE(testsupport::ReadFileBytes(File(L"ShezhiConfig.xml.unreadable"), kept));
    EXPECT_TRUE(kept == c.content) << "the stored bytes survive";
    EXPECT_EQ(SavedValue(File(kSettingsFile), L"Shezhi/ZiqidongTixing/TixingFangshi"), "1");
    EXPECT_NE(ReadLog().find("is kept as"), std::string::npos) << ReadLog();
  }
}

// The files beside the settings file whose names begin with its own and a dot (kept copies,
// temporary files), with their sizes.
std::vector<std::pair<std::wstring, ULONGLONG>> FilesNamedAfterSettings(const CString& folder) {
  std::vector<std::pair<std::wstring, ULONGLONG>> files;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(folder + kSettingsFile + L".*", &data);
  if (find == INVALID_HANDLE_VALUE) return files;
  const std::wstring prefix = std::wstring(kSettingsFile) + L".";
  do {
    // The pattern also matches the settings file itself.
    if (_wcsnicmp(data.cFileName, prefix.c_str(), prefix.size()) == 0 &&
        wcslen(data.cFileName) > prefix.size())
      files.emplace_back(data.cFileName, (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return files;
}

// Whether two files hold the same bytes, read a mebibyte at a time.
bool SameBytes(const CString& a, const CString& b) {
  HANDLE files[2] = {CreateFileW(a, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr),
                     CreateFileW(b, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
  bool same = files[0] != INVALID_HANDLE_VALUE && files[1] != INVALID_HANDLE_VALUE;
  std::vector<char> chunks[2] = {std::vector<char>(1 << 20), std::vector<char>(1 << 20)};
  while (same) {
    DWORD read[2] = {};
    for (int i = 0; i < 2; ++i)
      same = same && ReadFile(files[i], chunks[i].data(), DWORD(chunks[i].size()), &read[i], nullptr);
    same = same && read[0] == read[1] && memcmp(chunks[0].data(), chunks[1].data(), read[0]) == 0;
    if (read[0] == 0) break;
  }
  for (HANDLE file : files)
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return same;
}

// Moves every time of a file back by an hour.
bool MoveTimesBackAnHour(const CString& path) {
  HANDLE file = CreateFileW(path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME times[3];
  bool moved = GetFileTime(file, &times[0], &times[1], &times[2]) != FALSE;
  for (FILETIME& time : times) {
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    value.QuadPart -= 3600ULL * 10 * 1000 * 1000;
    time = {value.LowPart, value.HighPart};
  }
  moved = moved && SetFileTime(file, &times[0], &times[1], &times[2]);
  CloseHandle(file);
  return moved;
}

// A settings file far too large to be read is copied aside at the first OK. The program
// killed a few milliseconds into that copy leaves no cut file under a kept name; the next
// OK removes what the killed copy left and keeps the whole file under the first number.
// The killed copy's id may come back for the next program (Wine gives the first program
// after each start of its server nearly the same one): what it left is removed all the
// same, and a temporary file of a live copy is left alone.
TEST_F(StartAndClose, UnreadableSettingsFileCopyCutByAKillIsNeverKept) {
  constexpr DWORD kMiB = 1 << 20;
  constexpr DWORD kSize = 400 * kMiB;
  {
    HANDLE file = CreateFileW(File(kSettingsFile), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::vector<char> chunk(kMiB);
    bool written = true;
    for (DWORD n = 0; n < kSize / kMiB && written; ++n) {
      for (DWORD i = 0; i < kMiB; ++i) chunk[i] = char('a' + (i + n) % 26);
      DWORD done = 0;
      written = WriteFile(file, chunk.data(), kMiB, &done, nullptr) && done == kMiB;
    }
    CloseHandle(file);
    ASSERT_TRUE(written);
  }
  const CString pristine = File(L"settings.original");
  ASSERT_TRUE(CopyFileW(File(kSettingsFile), pristine, TRUE));

  ProgramRun killed;  // held until the end, so its id is not given to the next run
  HWND main = StartMain(killed);
  ASSERT_NE(main, nullptr);
  ClickMainControl(main, L"btnyes");
  ASSERT_TRUE(WaitFor(
      [&] {
        for (const auto& file : FilesNamedAfterSettings(m_folder.Path()))
          if (file.second > 0) return true;
        return false;
      },
      kStartTimeoutMs))
      << "the copy never began";
  killed.Kill();
  const auto left = FilesNamedAfterSettings(m_folder.Path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].first.find(L".unreadable"), std::wstring::npos)
      << "a cut copy of " << left[0].second << " bytes under the kept name " << Utf8(left[0].first.c_str());
  EXPECT_LT(left[0].second, ULONGLONG(kSize)) << "the kill came after the copy";
  EXPECT_TRUE(SameBytes(pristine, File(kSettingsFile)));

  ProgramRun run;
  main = StartMain(run);
  ASSERT_NE(main, nullptr);
  // What the killed copy left once more, under the next program's id as if the killed one
  // had had it: written before the next program started (an hour, where a restart of the
  // system or of Wine's server lies between them). And a live copy's (this process's)
  // temporary file, written after it started.
  CString reused;
  reused.Format(L"%s.%lu-1.tmp", File(kSettingsFile).GetString(), run.GetProcessId());
  ASSERT_TRUE(CopyFileW(File(left[0].first.c_str()), reused, TRUE));
  ASSERT_TRUE(MoveTimesBackAnHour(reused));
  CString live;
  live.Format(L"%s.%lu-1.tmp", kSettingsFile, GetCurrentProcessId());
  ASSERT_TRUE(testsupport::WriteFileBytes(File(live), "a save in progress"));
  ClickMainControl(main, L"btnyes");
  EXPECT_EQ(ExitCodeOf(run), 0u);
  auto kept = FilesNamedAfterSettings(m_folder.Path());
  std::sort(kept.begin(), kept.end());
  ASSERT_EQ(kept.size(), 2u) << "the killed copy's temporary files are removed";
  EXPECT_EQ(kept[0].first, std::wstring(live.GetString()));
  EXPECT_EQ(kept[1].first, L"ShezhiConfig.xml.unreadable");
  EXPECT_TRUE(SameBytes(pristine, File(L"ShezhiConfig.xml.unreadable")));
  EXPECT_EQ(SavedValue(File(kSettingsFile), L"Shezhi/ZiqidongTixing/TixingFangshi"), "1");
  const std::string log = ReadLog();
  size_t removed = 0;
  for (size_t at = log.find("left by a save that did not finish"); at != std::string::npos;
       at = log.find("left by a save that did not finish", at + 1))
    ++removed;
  EXPECT_EQ(removed, 2u) << log;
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
