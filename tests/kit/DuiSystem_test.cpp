/*
 * Tests of the kit's lifetime as a single instance: made by Start, by ObtainInstance or by direct
 * construction, and released by DestroyInstance, including a second release and calls into the kit
 * from inside its own destructor. Each test's ScratchKit writes the resource index into its folder
 * and starts the kit. Log checks read kit.log from that folder and compare only the message part
 * of each line. Other tests cover the COM start on a thread already in the multi-threaded
 * apartment, the first non-zero default dialog template id, the application folder override and
 * path canonicalization.
 */
#include <objbase.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "KitFixture.h"

namespace {

using kittest::ReadText;
using kittest::ResourceXml;
using kittest::ScratchKit;
using kittest::SplitCrLf;

// Tests that check the log add this entry to the index, so the start line, their messages and the
// end line all go to kit.log in the scratch folder.
const std::string kLogEntries = R"(<res type="cfg" name="logfile" value="kit.log"/>)";

// The message of each log line.
std::vector<std::string> LogMessages(const CString& path) {
  std::vector<std::string> messages;
  for (const std::string& line : SplitCrLf(ReadText(path))) {
    // The message is the text after the first "] : "; for example "[...] : in use" gives "in use".
    // A line without that separator is kept with a "<malformed> " prefix, so a failed comparison
    // shows it instead of losing it.
    size_t colon = line.find("] : ");
    messages.push_back(colon == std::string::npos ? "<malformed> " + line : line.substr(colon + 4));
  }
  return messages;
}

// The kit logs these banners at start and at release, so every expected log begins and ends with
// them.
const char kStart[] = "------------------Orlenta Start-------------------";
const char kEnd[] = "------------------Orlenta End-------------------";

TEST(KitLifetime, EmptyResourceNameReadsTheXmlFolderIndexAndLogsStartAndEnd) {
  ScratchKit kit;
  kit.Write(L"xml\\resource.xml", ResourceXml(kLogEntries));
  DuiSystem* system = kit.Start(L"");
  EXPECT_EQ(system, DuiSystem::ObtainInstance());
  EXPECT_TRUE(DuiSystem::HasInstance());
  EXPECT_STREQ(L"kit.log", system->LookupConfig(L"logfile"));
  system->WriteLog(LOGSEV_INFO, L"in use");

  DuiSystem::DestroyInstance();
  EXPECT_FALSE(DuiSystem::HasInstance());
  // A release with no kit left does nothing, and HasInstance stays false.
  DuiSystem::DestroyInstance();  // nothing left to release
  EXPECT_FALSE(DuiSystem::HasInstance());

  std::vector<std::string> expected = {kStart, "in use", kEnd};
  EXPECT_EQ(expected, LogMessages(kit.File(L"kit.log")));
}

TEST(KitLifetime, MissingPackageFallsBackToThePlainIndex) {
  ScratchKit kit;
  kit.Write(L"xml\\resource.xml", ResourceXml(R"(<res type="cfg" name="from" value="plain"/>)"));
  DuiSystem* system = kit.Start(L"Tessamond.ui");
  EXPECT_STREQ(L"plain", system->LookupConfig(L"from"));
}

TEST(KitLifetime, ObtainInstanceBuildsADefaultKitWhenNoneExists) {
  ScratchKit kit;
  kit.Write(L"xml\\resource.xml", ResourceXml(R"(<res type="cfg" name="from" value="default index"/>)"));
  ASSERT_FALSE(DuiSystem::HasInstance());
  // With no kit, ObtainInstance builds one with default arguments: language 0, no module, app id 0
  // and an empty style, as the checks below show.
  DuiSystem* system = DuiSystem::ObtainInstance();
  ASSERT_NE(nullptr, system);
  EXPECT_TRUE(DuiSystem::HasInstance());
  EXPECT_STREQ(L"default index", system->LookupConfig(L"from"));
  EXPECT_EQ(0, system->GetLanguageId());
  EXPECT_EQ(nullptr, system->GetModuleInstance());
  EXPECT_EQ(0u, system->GetAppId());
  EXPECT_STREQ(L"", system->GetStyle());

  // After a release the next request builds a fresh kit.
  DuiSystem::DestroyInstance();
  DuiSystem* fresh = DuiSystem::ObtainInstance();
  EXPECT_TRUE(DuiSystem::HasInstance());
  EXPECT_STREQ(L"default index", fresh->LookupConfig(L"from"));
}

TEST(KitLifetime, ConstructionKeepsItsArguments) {
  ScratchKit kit;
  DuiSystem* system = new DuiSystem(GetModuleHandleW(nullptr), 2052, L"", 11160, 0, L"night");
  EXPECT_EQ(GetModuleHandleW(nullptr), system->GetModuleInstance());
  EXPECT_EQ(2052, system->GetLanguageId());
  EXPECT_EQ(11160u, system->GetAppId());
  EXPECT_STREQ(L"night", system->GetStyle());
  system->SetLanguageId(1028);
  EXPECT_EQ(1028, system->GetLanguageId());
}

TEST(KitLifetime, FirstNonZeroDefaultTemplateIdWins) {
  ScratchKit kit;
  UINT before = DuiSystem::GetDefaultDialogTemplateId();
  kit.Start(L"", 1033, L"", 0);
  EXPECT_EQ(before, DuiSystem::GetDefaultDialogTemplateId());
  DuiSystem::DestroyInstance();
  kit.Start(L"", 1033, L"", 102);
  // Earlier tests in the same process may already have set a non-zero id, so only that one can
  // stand. If it was 0, the first non-zero value, 102, is taken, and the later 205 is ignored.
  UINT chosen = before != 0 ? before : 102;
  EXPECT_EQ(chosen, DuiSystem::GetDefaultDialogTemplateId());
  DuiSystem::DestroyInstance();
  kit.Start(L"", 1033, L"", 205);
  EXPECT_EQ(chosen, DuiSystem::GetDefaultDialogTemplateId());
}

TEST(KitLifetime, StopStepsRunOnceWhenRepeated) {
  ScratchKit kit;
  kit.Write(L"xml\\resource.xml", ResourceXml(kLogEntries));
  DuiSystem* system = kit.Start();
  system->StopServices();
  EXPECT_FALSE(system->IsLoggingOn());
  // The second StopServices adds nothing, and a critical message written after the stop is
  // dropped. The log holds only the start line and a single end line.
  system->StopServices();
  system->WriteLog(LOGSEV_CRITICAL, L"after stop");
  DuiSystem::DestroyInstance();

  std::vector<std::string> expected = {kStart, kEnd};
  EXPECT_EQ(expected, LogMessages(kit.File(L"kit.log")));
}

// A kit whose own destructor reaches for the kit, as handler and dialog destructors do
// while the kit is released.
class ReachingKit : public DuiSystem {
 public:
  struct Seen {
    DuiSystem* self = nullptr;
    DuiSystem* obtained = nullptr;
    BOOL hasInstance = FALSE;
    DuiSystem* afterNestedDestroy = nullptr;
  };
  // Construction alone makes this object the kit's instance: the destructor's ObtainInstance is
  // expected to return self.
  explicit ReachingKit(Seen& seen) : DuiSystem(nullptr, 1033, L"", 0, 0, L""), m_seen(seen) { m_seen.self = this; }
  ~ReachingKit() override {
    m_seen.obtained = DuiSystem::ObtainInstance();
    m_seen.hasInstance = DuiSystem::HasInstance();
    // The nested release during the outer one leaves the instance in place; afterNestedDestroy is
    // expected to equal self.
    DuiSystem::DestroyInstance();  // already releasing: must not delete again
    m_seen.afterNestedDestroy = DuiSystem::ObtainInstance();
    // Logging still works inside the derived destructor, so this line lands between the start and
    // end banners.
    WriteLog(LOGSEV_INFO, L"released part %d", 1);
  }

 private:
  Seen& m_seen;
};

TEST(KitLifetime, CodeInsideTheReleaseReachesTheKitBeingReleased) {
  ScratchKit kit;
  kit.Write(L"xml\\resource.xml", ResourceXml(kLogEntries));
  ReachingKit::Seen seen;
  new ReachingKit(seen);
  DuiSystem::DestroyInstance();

  EXPECT_EQ(seen.self, seen.obtained);
  EXPECT_TRUE(seen.hasInstance);
  EXPECT_EQ(seen.self, seen.afterNestedDestroy);
  EXPECT_FALSE(DuiSystem::HasInstance());
  std::vector<std::string> expected = {kStart, "released part 1", kEnd};
  EXPECT_EQ(expected, LogMessages(kit.File(L"kit.log")));
}

TEST(KitLifetime, FailedComStartIsLoggedAndTheCallersApartmentKept) {
  ScratchKit kit;
  kit.Write(L"xml\\resource.xml", ResourceXml(kLogEntries));
  std::vector<std::string> messages;
  HRESULT afterRelease = E_FAIL;
  // A thread already in the multi-threaded apartment: the kit's CoInitialize fails.
  std::thread ui([&] {
    // The thread joins the multi-threaded apartment first, so the kit's single-threaded
    // CoInitialize fails and is logged as "CoInitialize failed".
    ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    kit.Start();
    DuiSystem::DestroyInstance();
    // Still in the apartment: the release did not leave it on the thread's behalf.
    afterRelease = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // S_FALSE shows the thread is still initialized. A successful call is balanced here, and the
    // final CoUninitialize balances the first CoInitializeEx.
    if (SUCCEEDED(afterRelease)) CoUninitialize();
    CoUninitialize();
  });
  ui.join();
  EXPECT_EQ(S_FALSE, afterRelease);

  std::vector<std::string> log = LogMessages(kit.File(L"kit.log"));
  ASSERT_EQ(3u, log.size());
  EXPECT_EQ(kStart, log[0]);
  EXPECT_EQ("CoInitialize failed", log[1]);
  EXPECT_EQ(kEnd, log[2]);
  // The failure is written at error severity, which shows up as "ERROR " in the line's prefix.
  EXPECT_NE(std::string::npos, ReadText(kit.File(L"kit.log")).find("ERROR "));
}

TEST(KitLifetime, ReleaseWithoutLogOrIndexCompletes) {
  ScratchKit kit;
  // With no such index there is no logfile entry, so logging stays off and the release still
  // completes.
  DuiSystem* system = kit.Start(L"absent.xml");
  EXPECT_FALSE(system->IsLoggingOn());
  EXPECT_STREQ(L"", system->LookupConfig(L"logfile"));
  DuiSystem::DestroyInstance();
  EXPECT_FALSE(DuiSystem::HasInstance());
}

TEST(KitFolders, AppFolderOverrideAndProgramFolder) {
  wchar_t module[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  CString program(module);
  // Keeps the trailing backslash, matching the form GetAppFolder returns, for example "C:\\bin\\".
  program = program.Left(program.ReverseFind(L'\\') + 1);

  // An empty string clears the override, and the folder falls back to the program's own.
  DuiSystem::SetAppFolder(CString());
  EXPECT_STREQ(program, DuiSystem::GetAppFolder());
  EXPECT_STREQ(program + L"xml\\", DuiSystem::GetAppXmlFolder());

  DuiSystem::SetAppFolder(L"C:\\elsewhere\\");
  EXPECT_STREQ(L"C:\\elsewhere\\", DuiSystem::GetAppFolder());
  EXPECT_STREQ(L"C:\\elsewhere\\xml\\", DuiSystem::GetAppXmlFolder());

  DuiSystem::SetAppFolder(CString());
  EXPECT_STREQ(program, DuiSystem::GetAppFolder());
}

TEST(KitFolders, CanonicalizePath) {
  struct Case {
    LPCWSTR path;
    LPCWSTR canonical;
  };
  const Case cases[] = {
      {L"C:\\app\\skins\\..\\xml\\a.xml", L"C:\\app\\xml\\a.xml"},
      {L"C:\\app\\.\\xml\\a.xml", L"C:\\app\\xml\\a.xml"},
      {L"C:\\app\\a\\b\\..\\..\\c", L"C:\\app\\c"},
      {L"C:\\app\\xml\\a.xml", L"C:\\app\\xml\\a.xml"},
      {L"C:\\设置\\..\\界面", L"C:\\界面"},
  };
  for (const Case& c : cases) {
    CString path = c.path;
    EXPECT_TRUE(DuiSystem::CanonicalizePath(path)) << kittest::Narrow(c.path);
    EXPECT_STREQ(c.canonical, path);
  }
  // A path longer than MAX_PATH makes CanonicalizePath return false and leave its argument
  // unchanged.
  CString tooLong = L"C:\\" + CString(L'a', MAX_PATH + 10);
  CString unchanged = tooLong;
  EXPECT_FALSE(DuiSystem::CanonicalizePath(tooLong));
  EXPECT_STREQ(unchanged, tooLong);
}

TEST(KitFolders, InstanceMessageIsRegistered) {
  EXPECT_NE(0u, WM_KIT_INSTANCE);
  // The id comes from registering this string, so any process that registers the same string gets
  // the same message id.
  EXPECT_EQ(RegisterWindowMessageW(L"##ORLENTA_APPLICATION##"), WM_KIT_INSTANCE);
}

}  // namespace
