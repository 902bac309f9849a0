/*
 * Tests the kit's log file: the line format, the severity threshold, line breaks and length,
 * moving a large log aside, concurrent writers, closing, thread checks, the safe logging helpers
 * and the refusal of unsuitable log names. LogKit starts a scratch kit whose resource XML names
 * "kit.log" and an optional level, and its Messages turns each line into "SEVERITY message"
 * through kLinePattern. Tests that change the static app folder or the list of files kept from the
 * log set it back before the next case, because the next kit would otherwise see it.
 */
#include <atomic>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "TestControls.h"
#include "kit/ControlBase.h"
#include "kit/DlgBase.h"
#include "kit/DlgPopup.h"
#include "kit/SafeLog.h"
#include "platform/TextConvert.h"

namespace {

using kittest::ReadText;
using kittest::ResourceXml;
using kittest::ScratchKit;
using kittest::SplitCrLf;

// severity, date, time, thread id, message
const std::regex kLinePattern(R"(^(DEBUG|INFO|ERROR|CRITICAL) (\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})\[(\d+)\] : (.*)$)");

// The message of the DEBUG line the kit writes when the log opens; Messages skips it, and the
// format test expects it as the first line.
const char kStartBanner[] = "------------------Orlenta Start-------------------";

// A kit whose resource XML names "kit.log" with the given level.
class LogKit {
 public:
  // Level "0" by default; nullptr leaves the loglevel entry out entirely, which the threshold test
  // uses as its "(none)" case.
  explicit LogKit(const char* level = "0") {
    std::string entries = R"(<res type="cfg" name="logfile" value="kit.log"/>)";
    if (level != nullptr) entries += std::string(R"(<res type="cfg" name="loglevel" value=")") + level + "\"/>";
    m_kit.Write(L"xml\\resource.xml", ResourceXml(entries));
    m_system = m_kit.Start();
  }
  DuiSystem* System() const { return m_system; }
  CString LogPath() const { return m_kit.File(L"kit.log"); }
  std::vector<std::string> Lines() const { return SplitCrLf(ReadText(LogPath())); }
  // The message part of each line after the start banner.
  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const std::string& line : Lines()) {
      std::smatch m;
      if (!std::regex_match(line, m, kLinePattern)) {
        messages.push_back("<malformed> " + line);
      } else if (m[9] != kStartBanner) {
        messages.push_back(m[1].str() + " " + m[9].str());
      }
    }
    return messages;
  }
  // An ASSERT inside this helper only leaves the helper, not the calling test.
  void ResetLog(const std::string& bytes) const { ASSERT_TRUE(testsupport::WriteFileBytes(LogPath(), bytes)); }

 private:
  ScratchKit m_kit;
  DuiSystem* m_system = nullptr;
};

TEST(KitLog, LineFormatIsUtf8WithCrLf) {
  LogKit log;
  DuiSystem* system = log.System();
  EXPECT_TRUE(system->IsLoggingOn());
  EXPECT_STREQ(log.LogPath(), system->GetLogPath());
  EXPECT_NE(nullptr, system->GetLogLock());

  SYSTEMTIME before = {};
  GetLocalTime(&before);
  // The format mixes %s and %d with non-ASCII text so the test can check the written line byte for
  // byte as UTF-8.
  system->WriteLog(LOGSEV_INFO, L"%s=%d 设置 %s", L"count", 42, L"ü");

  std::string text = ReadText(log.LogPath());
  // Every line feed is part of a CR LF.
  for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1)) {
    ASSERT_GT(i, 0u);
    EXPECT_EQ('\r', text[i - 1]);
  }
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ("\r\n", text.substr(text.size() - 2));

  std::vector<std::string> lines = SplitCrLf(text);
  // Two lines: the start banner and the one written.
  ASSERT_EQ(2u, lines.size());
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, kLinePattern)) << lines[0];
  EXPECT_EQ("DEBUG", m[1]);
  EXPECT_EQ(kStartBanner, m[9]);
  ASSERT_TRUE(std::regex_match(lines[1], m, kLinePattern)) << lines[1];
  EXPECT_EQ("INFO", m[1]);
  EXPECT_EQ(std::to_string(before.wYear), m[2].str());
  EXPECT_EQ(std::to_string(GetCurrentThreadId()), m[8].str());
  EXPECT_EQ("count=42 \xE8\xAE\xBE\xE7\xBD\xAE \xC3\xBC", m[9].str());
}

TEST(KitLog, ThresholdAndSeverityWords) {
  struct Case {
    int severity;
    const char* expected;  // nullptr: dropped
  };
  struct LevelCase {
    const char* level;
    std::vector<Case> writes;
  };
  // A severity number without a word of its own, such as 0, 3, 5 or 16, is written with the word
  // DEBUG whenever it passes the threshold; under level "4", 3 is dropped while 5 is kept.
  const LevelCase levels[] = {
      {"4",
       {{LOGSEV_DEBUG, nullptr}, {LOGSEV_INFO, nullptr}, {3, nullptr}, {LOGSEV_ERROR, "ERROR"},
        {5, "DEBUG"}, {LOGSEV_CRITICAL, "CRITICAL"}}},
      {"0",
       {{LOGSEV_DEBUG, "DEBUG"}, {LOGSEV_INFO, "INFO"}, {0, "DEBUG"}, {3, "DEBUG"}, {16, "DEBUG"}}},
      {nullptr, {{LOGSEV_DEBUG, "DEBUG"}, {LOGSEV_CRITICAL, "CRITICAL"}}},
      {"two", {{LOGSEV_DEBUG, "DEBUG"}}},  // not a number: everything is written
  };
  for (const LevelCase& level : levels) {
    SCOPED_TRACE(level.level ? level.level : "(none)");
    // A fresh kit for each level, so the log holds only that level's lines.
    LogKit log(level.level);
    std::vector<std::string> expected;
    for (const Case& write : level.writes) {
      log.System()->WriteLog(write.severity, L"severity %d", write.severity);
      if (write.expected) expected.push_back(std::string(write.expected) + " severity " + std::to_string(write.severity));
    }
    EXPECT_EQ(expected, log.Messages());
  }
}

TEST(KitLog, LineEndsAndLengthLimit) {
  LogKit log;
  DuiSystem* system = log.System();
  system->WriteLog(LOGSEV_INFO, L"ends with its own line feed\n");
  system->WriteLog(LOGSEV_INFO, L"two\nparts");
  system->WriteLog(LOGSEV_INFO, L"%s", L"argument ending in a line feed\n");
  system->WriteLog(LOGSEV_INFO, L"%s", std::wstring(600, L'x').c_str());
  system->WriteLog(LOGSEV_INFO, L"%s\n", std::wstring(600, L'y').c_str());
  system->WriteLog(LOGSEV_INFO, L"");
  system->WriteLog(LOGSEV_INFO, L"100%% sure");

  // Nine lines: the banner, one for each of the seven writes, and one more because "two\nparts"
  // splits in two; a trailing line feed of its own adds no empty line.
  std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(9u, lines.size());
  EXPECT_NE(std::string::npos, lines[1].find(" : ends with its own line feed"));
  EXPECT_NE(std::string::npos, lines[2].find(" : two"));
  EXPECT_EQ("parts", lines[3]);
  EXPECT_NE(std::string::npos, lines[4].find(" : argument ending in a line feed"));
  // Cut at 519 characters; a line feed cut off is replaced.
  EXPECT_EQ(" : " + std::string(519, 'x'), lines[5].substr(lines[5].find(" : ")));
  EXPECT_EQ(" : " + std::string(519, 'y'), lines[6].substr(lines[6].find(" : ")));
  // An empty format still writes a line, ending right after " : ".
  EXPECT_EQ(" : ", lines[7].substr(lines[7].size() - 3));
  // "%%" in the format comes out as a single percent sign.
  EXPECT_NE(std::string::npos, lines[8].find(" : 100% sure"));
}

TEST(KitLog, LargeLogMovesAsideAboveOneMebibyte) {
  LogKit log;
  DuiSystem* system = log.System();
  const CString backup = log.LogPath() + L".bak";
  // 0x100000 bytes; the size check must treat exactly this size as not yet too large.
  const size_t mebibyte = 0x100000;

  // Exactly 1 MiB stays in place and grows.
  log.ResetLog(std::string(mebibyte, 'a'));
  system->WriteLog(LOGSEV_INFO, L"first");
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(backup));
  std::string grown = ReadText(log.LogPath());
  EXPECT_GT(grown.size(), mebibyte);
  // The search starts at the old size, so the line must have been appended after the original
  // bytes rather than starting a new file.
  EXPECT_NE(std::string::npos, grown.find(" : first\r\n", mebibyte));

  // Above it: the log replaces an older backup and a new log starts with the line.
  ASSERT_TRUE(testsupport::WriteFileBytes(backup, "older backup"));
  // The log is now over 1 MiB, so this write moves it to ".bak", replacing the older backup, and
  // the new log holds only this line besides the banner.
  system->WriteLog(LOGSEV_ERROR, L"second");
  EXPECT_EQ(grown, ReadText(backup));
  EXPECT_EQ(std::vector<std::string>{"ERROR second"}, log.Messages());
}

TEST(KitLog, ConcurrentWritersWriteWholeLines) {
  LogKit log;
  DuiSystem* system = log.System();
  // 8 writers of 150 lines each give 1200 lines; a line split by another writer would fail the
  // pattern or show the wrong 40-letter run.
  const int threads = 8;
  const int linesEach = 150;
  std::vector<std::thread> writers;
  for (int t = 0; t < threads; ++t) {
    writers.emplace_back([system, t] {
      for (int i = 0; i < linesEach; ++i) {
        system->WriteLog(LOGSEV_INFO, L"writer %d line %d 中文 %s", t, i, std::wstring(40, L'a' + t).c_str());
      }
    });
  }
  for (std::thread& w : writers) w.join();

  std::vector<int> counts(threads, 0);
  const std::regex message(R"(INFO writer (\d) line (\d+) \xE4\xB8\xAD\xE6\x96\x87 ([a-z]{40}))");
  for (const std::string& m : log.Messages()) {
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(m, parts, message)) << m;
    int t = std::stoi(parts[1]);
    // Each writer's run of letters is 'a' plus its index, so writer 2 writes forty 'c'.
    EXPECT_EQ(std::string(40, static_cast<char>('a' + t)), parts[3].str());
    ++counts[t];
  }
  EXPECT_EQ(std::vector<int>(threads, linesEach), counts);
}

TEST(KitLog, ClosingWhileOthersWriteLosesNoWholeLines) {
  LogKit log;
  DuiSystem* system = log.System();
  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&, t] {
      while (!stop) {
        system->WriteLog(LOGSEV_INFO, L"writer %d", t);
        ++written;
      }
    });
  }
  // Let the writers get going, bounded in time.
  for (DWORD start = GetTickCount(); written < 200 && GetTickCount() - start < 10000;) Sleep(1);
  // Writers keep calling WriteLog across this close; the log must then hold only whole writer
  // lines and exactly one end line.
  system->CloseLog();
  EXPECT_FALSE(system->IsLoggingOn());
  system->CloseLog();  // a second close does nothing
  stop = true;
  for (std::thread& w : writers) w.join();

  int ends = 0;
  const std::regex message(R"(INFO writer \d|DEBUG -+Orlenta End-+)");
  for (const std::string& m : log.Messages()) {
    EXPECT_TRUE(std::regex_match(m, message)) << m;
    if (m.find("Orlenta End") != std::string::npos) ++ends;
  }
  EXPECT_EQ(1, ends);

  // Nothing more is written once the log is closed.
  std::string closed = ReadText(log.LogPath());
  system->WriteLog(LOGSEV_CRITICAL, L"after close");
  EXPECT_EQ(closed, ReadText(log.LogPath()));
}

// A control checks the calling thread against the thread that built its dialog, also
// from inside a popup of that dialog; off that thread it only logs.
TEST(KitLog, ControlUsedOffItsDialogsThreadIsLogged) {
  LogKit log;
  CDlgBase dialog(102);
  CDlgPopup popup;
  popup.SetOwnerObject(&dialog);
  // A parent with no dialog above it, so its control has no dialog thread to compare against.
  kittest::RecordingParent loose(CRect(0, 0, 100, 100));
  CControlBase inDialog(nullptr, &dialog, 5, CRect(0, 0, 10, 10), TRUE, FALSE, TRUE);
  CControlBase inPopup(nullptr, &popup, 6, CRect(0, 0, 10, 10), TRUE, FALSE, TRUE);
  CControlBase withoutDialog(nullptr, &loose, 7, CRect(0, 0, 10, 10), TRUE, FALSE, TRUE);
  const std::vector<std::string> before = log.Messages();

  // Called on the thread that built the dialog, so none of the three controls may log.
  for (const CControlBase* control : {&inDialog, &inPopup, &withoutDialog}) control->TestMainThread();
  EXPECT_EQ(before, log.Messages()) << "on the dialog's own thread nothing is logged";

  struct Case {
    const char* label;
    const CControlBase* control;
    size_t lines;
  } cases[] = {{"in the dialog", &inDialog, 1}, {"in a popup of the dialog", &inPopup, 1}, {"without a dialog", &withoutDialog, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const size_t count = log.Messages().size();
    // The same check from another thread: the dialog and popup controls each log one ERROR line,
    // the control without a dialog logs none.
    std::thread other([&] { c.control->TestMainThread(); });
    other.join();
    const std::vector<std::string> after = log.Messages();
    ASSERT_EQ(count + c.lines, after.size());
    if (c.lines == 1) {
      EXPECT_EQ("ERROR TestMainThread failed", after.back());
    }
  }
}

// The logging of entry points and catch blocks: exception texts after the place, and no kit
// built just to log.
TEST(KitLog, SafeLoggingNeverBuildsAKit) {
  {
    LogKit log;
    // The exception text follows the formatted place after ": "; a null text becomes "unknown
    // exception".
    kitlog::LogCaughtSafely("disk full", L"Task %u failed", 3u);
    kitlog::LogCaughtSafely(nullptr, L"Timer %u tick failed", 9u);
    kitlog::LogSafely(LOGSEV_INFO, L"%s and %d", L"text", 4);
    const std::vector<std::string> messages = log.Messages();
    // Only the last three messages are compared, since other lines may come before them.
    ASSERT_LE(3u, messages.size());
    EXPECT_EQ((std::vector<std::string>{"ERROR Task 3 failed: disk full", "ERROR Timer 9 tick failed: unknown exception",
                                        "INFO text and 4"}),
              std::vector<std::string>(messages.end() - 3, messages.end()));
  }
  // The LogKit scope has ended, so no kit exists here; the next calls must neither log nor create
  // one.
  ASSERT_FALSE(DuiSystem::HasInstance());
  kitlog::LogSafely(LOGSEV_ERROR, L"nobody listens");
  kitlog::LogCaughtSafely("x", L"nor here");
  EXPECT_FALSE(DuiSystem::HasInstance());
}

TEST(KitLog, NoLogFileNamedMeansNoLog) {
  ScratchKit kit;
  // A level is given but no "logfile" entry.
  kit.Write(L"xml\\resource.xml", ResourceXml(R"(<res type="cfg" name="loglevel" value="0"/>)"));
  DuiSystem* system = kit.Start();
  EXPECT_FALSE(system->IsLoggingOn());
  system->WriteLog(LOGSEV_CRITICAL, L"nowhere");
  system->CloseLog();
  DuiSystem::DestroyInstance();
  WIN32_FIND_DATAW found;
  // The kit's folder must hold no ".log" file at all after writing and closing.
  HANDLE search = FindFirstFileW(kit.File(L"*.log"), &found);
  EXPECT_EQ(INVALID_HANDLE_VALUE, search);
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

// The log name comes from the package. One that could leave the program's folder must
// never reach a file there: rotation would delete the user's ".bak" file, rename the file
// itself and fill a new one with log lines. The lines go to the program's own log instead.
TEST(KitLog, LogNameOutsideTheProgramFolderIsRefused) {
  // Names that climb out of the folder, use a drive-relative path, or name a device.
  const LPCWSTR names[] = {L"..\\victim.dat", L"sub\\..\\..\\victim.dat", L"../victim.dat", L"..",
                           L"C:victim.dat", L"NUL", L"com1.log", L"CONOUT$"};
  for (LPCWSTR name : names) {
    SCOPED_TRACE(CString(name).GetString());
    testsupport::ScratchDir outer;
    const CString program = outer.File(L"program\\");
    ASSERT_TRUE(CreateDirectoryW(program, nullptr));
    // Above the size at which the log moves aside.
    const std::string victim(0x100000 + 1, 'v');
    ASSERT_TRUE(testsupport::WriteFileBytes(outer.File(L"victim.dat"), victim));
    ASSERT_TRUE(testsupport::WriteFileBytes(outer.File(L"victim.dat.bak"), "backup"));
    std::string utf8;
    ASSERT_TRUE(WideToUtf8(name, utf8));
    ASSERT_TRUE(testsupport::WriteFileBytes(
        program + L"resource.xml", ResourceXml(R"(<res type="cfg" name="logfile" value=")" + utf8 + "\"/>")));
    DuiSystem::DestroyInstance();
    DuiSystem::SetAppFolder(program);
    // The kit is built directly on the scratch "program" folder rather than through ScratchKit, so
    // that its parent folder can hold the victim files.
    DuiSystem* system = new DuiSystem(nullptr, 1033, L"resource.xml", 7, 0, L"");
    system->WriteLog(LOGSEV_ERROR, L"a line");
    // The fallback log is the program folder plus the program's own log name.
    const CString ownLog = program + DuiSystem::DefaultLogFileName();
    EXPECT_EQ(ownLog, system->GetLogPath());
    DuiSystem::DestroyInstance();
    DuiSystem::SetAppFolder(CString());

    EXPECT_EQ(victim, ReadText(outer.File(L"victim.dat")));
    EXPECT_EQ("backup", ReadText(outer.File(L"victim.dat.bak")));
    const std::string log = ReadText(ownLog);
    EXPECT_NE(std::string::npos, log.find("is not a file name in the program folder")) << log;
    EXPECT_NE(std::string::npos, log.find(" : a line\r\n")) << log;
  }
}

// A log name in the program's folder may still name a file the log must never append to
// or rename at 1 MiB: the user's settings, the package, the resource index. Only a ".log"
// name that is none of the program's own files is used; otherwise the program's own log
// says why and the file keeps its bytes.
TEST(KitLog, LogNameOfAProgramFileIsRefused) {
  struct Case {
    LPCWSTR logName;
    LPCWSTR resourceFile;  // the kit's resource index, a file in the program's folder
    std::vector<CString> keptFiles;
    const char* reason;
  };
  // The first seven names fail the ".log" ending check, including a trailing dot, a trailing space
  // and a bare ".log"; the last two pass it but match the resource index or a kept file regardless
  // of case.
  const Case cases[] = {
      {L"ShezhiConfig.xml", L"index.xml", {L"ShezhiConfig.xml"}, "does not end in \".log\""},
      {L"ShezhiConfig.xml", L"index.xml", {}, "does not end in \".log\""},
      {L"index.xml", L"index.xml", {}, "does not end in \".log\""},
      {L"notes.log.txt", L"index.xml", {}, "does not end in \".log\""},
      {L"notes.log.", L"index.xml", {}, "does not end in \".log\""},
      {L"notes.log ", L"index.xml", {}, "does not end in \".log\""},
      {L".log", L"index.xml", {}, "does not end in \".log\""},
      {L"INDEX.LOG", L"index.log", {}, "names one of the program's own files"},
      {L"User.Log", L"index.xml", {L"user.log", L"other.log"}, "names one of the program's own files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.logName).GetString());
    ScratchKit kit;
    // The kept-file list is static and is cleared after each case so it cannot leak into the next.
    DuiSystem::SetFilesKeptFromLog(c.keptFiles);
    std::string utf8;
    ASSERT_TRUE(WideToUtf8(c.logName, utf8));
    const std::string index =
        ResourceXml(R"(<res type="cfg" name="logfile" value=")" + utf8 + R"("/><res type="cfg" name="loglevel" value="0"/>)");
    kit.Write(c.resourceFile, index);
    // The file the name points at, above the size at which the log moves aside.
    const CString target = kit.File(c.logName);
    std::string stored = index;
    // When the log name is the resource index itself, that file already holds the index, so the
    // index is what must stay unchanged; any other target gets 1 MiB plus one byte.
    if (target.CompareNoCase(kit.File(c.resourceFile)) != 0) {
      stored = std::string(0x100000 + 1, 's');
      ASSERT_TRUE(testsupport::WriteFileBytes(target, stored));
    }
    DuiSystem* system = kit.Start(c.resourceFile);
    system->WriteLog(LOGSEV_ERROR, L"a line");
    const CString ownLog = kit.File(DuiSystem::DefaultLogFileName());
    EXPECT_STREQ(ownLog, system->GetLogPath());
    DuiSystem::DestroyInstance();
    DuiSystem::SetFilesKeptFromLog({});

    EXPECT_EQ(stored, ReadText(target));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(target + L".bak"));
    const std::string log = ReadText(ownLog);
    EXPECT_NE(std::string::npos, log.find("ERROR")) << log;
    // The reason follows the refused name and its closing quote in the log line.
    EXPECT_NE(std::string::npos, log.find(utf8 + "\" " + c.reason)) << log;
    EXPECT_NE(std::string::npos, log.find(" : a line\r\n")) << log;
  }
}

TEST(KitLog, LogNameEndingInLogInAnyCaseIsUsed) {
  ScratchKit kit;
  // An unrelated kept file; "Kit.LOG" is accepted because the ending is compared in any case.
  DuiSystem::SetFilesKeptFromLog({L"ShezhiConfig.xml"});
  kit.Write(L"xml\\resource.xml", ResourceXml(R"(<res type="cfg" name="logfile" value="Kit.LOG"/>)"));
  DuiSystem* system = kit.Start();
  system->WriteLog(LOGSEV_ERROR, L"a line");
  EXPECT_STREQ(kit.File(L"Kit.LOG"), system->GetLogPath());
  DuiSystem::DestroyInstance();
  DuiSystem::SetFilesKeptFromLog({});
  EXPECT_NE(std::string::npos, ReadText(kit.File(L"Kit.LOG")).find(" : a line\r\n"));
}

TEST(KitLog, ProgramFolderFileNames) {
  const struct {
    LPCWSTR name;
    BOOL plain;
  } cases[] = {
      {L"Tessamond.log", TRUE}, {L"a.b.c", TRUE},      {L"console.log", TRUE}, {L"com10", TRUE},
      {L"", FALSE},             {L"..\\x.log", FALSE}, {L"x/y.log", FALSE},    {L"C:x.log", FALSE},
      {L"a..log", FALSE},       {L"nul", FALSE},       {L"NUL.txt", FALSE},    {L"aux .log", FALSE},
      {L"COM1", FALSE},         {L"lpt9.log", FALSE},  {L"conin$", FALSE},     {L"prn", FALSE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.plain, DuiSystem::IsProgramFolderFileName(c.name)) << CString(c.name).GetString();
  }
}

TEST(KitLog, DefaultLogNameIsTheProgramsNameWithLog) {
  // The test program's own name with ".log" in place of its extension.
  EXPECT_EQ(CString(L"kit_tests.log"), DuiSystem::DefaultLogFileName());
}

TEST(KitLog, UnwritableLogFolderLosesLinesQuietly) {
  ScratchKit kit;
  // The "missing" folder does not exist: logging still counts as on, but the line is lost and the
  // folder is not created.
  kit.Write(L"xml\\resource.xml", ResourceXml(R"(<res type="cfg" name="logfile" value="missing\kit.log"/>)"));
  DuiSystem* system = kit.Start();
  EXPECT_TRUE(system->IsLoggingOn());
  system->WriteLog(LOGSEV_ERROR, L"lost");
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(kit.File(L"missing")));
}

}  // namespace
