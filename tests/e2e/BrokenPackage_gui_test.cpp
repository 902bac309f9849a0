// The program given a package it cannot use: a UI package that cannot be read at all, a
// main dialog file that cannot be loaded, a main dialog the system close command must
// still end, a tray picture far larger than any icon. Each start either shows the main
// window and ends with 0 when closed, or tells the user what is wrong and ends non-zero;
// no start leaves a process behind.
#include <windows.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/TextConvert.h"
#include "tests/e2e/PackageRewrite.h"
#include "tests/e2e/ProgramTest.h"
#include "tests/e2e/UiPackageFile.h"
#include "tests/kit/PackageBuilder.h"

namespace e2e {
namespace {

constexpr LPCWSTR kPackage = L"Tessamond.ui";
constexpr LPCWSTR kOwnLog = L"Tessamond.log";

class BrokenPackage : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ASSERT_TRUE(ReadPackageMembers(File(kPackage), m_members));
    UiPackageFile package;
    ASSERT_TRUE(package.Open(File(kPackage)));
    m_mainFile = package.LookupXmlEntry(L"dlg_main");
    ASSERT_FALSE(m_mainFile.IsEmpty());
  }

  // The package written back with one member changed.
  void WritePackageWith(const CString& member, const std::function<void(PackageMember&)>& change) {
    std::vector<PackageMember> members = m_members;
    PackageMember* found = FindPackageMember(members, member);
    ASSERT_NE(found, nullptr) << Utf8(member);
    change(*found);
    ASSERT_TRUE(testsupport::WriteFileBytes(File(kPackage), BuildPackage(members)));
  }

  std::string OriginalMember(const CString& member) {
    PackageMember* found = FindPackageMember(m_members, member);
    return found != nullptr ? found->bytes : std::string();
  }

  // The package written back with the main dialog showing each picture named, first of its
  // body, and those members added.
  void WritePackageShowing(const std::vector<std::string>& shown, const std::vector<PackageMember>& added) {
    std::string controls;
    for (const std::string& name : shown) {
      controls += "<img pos=\"0,0\" width=\"1\" height=\"1\" image=\"" + name + "\" response=\"0\" />\n";
    }
    WritePackageWith(m_mainFile, [&](PackageMember& m) {
      const size_t body = m.bytes.find("<body>");
      ASSERT_NE(body, std::string::npos);
      m.bytes.insert(body + 6, controls);
    });
    std::vector<PackageMember> members;
    ASSERT_TRUE(ReadPackageMembers(File(kPackage), members));
    members.insert(members.end(), added.begin(), added.end());
    ASSERT_TRUE(testsupport::WriteFileBytes(File(kPackage), BuildPackage(members)));
  }

  std::string ReadFileText(LPCWSTR name) const {
    std::string text;
    testsupport::ReadFileBytes(File(name), text);
    return text;
  }

  std::vector<PackageMember> m_members;
  CString m_mainFile;
};

// The log's ERROR lines, each without its line end.
std::vector<std::string> ErrorLines(const std::string& log) {
  std::vector<std::string> errors;
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find("\r\n", at);
    if (end == std::string::npos) end = log.size();
    if (log.compare(at, 6, "ERROR ") == 0) errors.push_back(log.substr(at, end - at));
    at = end + 2;
  }
  return errors;
}

// UTF-16 little-endian bytes of UTF-8 text.
std::string Utf16Of(const std::string& utf8) {
  std::wstring wide;
  Utf8ToWide(utf8, wide);
  return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}

TEST_F(BrokenPackage, MainDialogFileThatCannotBeUsedIsReportedAndTheProgramEndsNonZero) {
  const std::string original = OriginalMember(m_mainFile);
  ASSERT_FALSE(original.empty());
  const struct {
    const char* label;
    std::function<void(PackageMember&)> change;
    LPCWSTR told;  // part of the reason the user is given
  } cases[] = {
      {"empty", [](PackageMember& m) { m.bytes.clear(); }, L"empty"},
      {"not XML", [](PackageMember& m) { m.bytes = "these are no dialogs"; }, L"not well-formed"},
      {"cut short", [&](PackageMember& m) { m.bytes = original.substr(0, original.size() / 2); },
       L"not well-formed"},
      {"UTF-16 where UTF-8 is declared", [&](PackageMember& m) { m.bytes = Utf16Of(original); }, L"zero byte"},
      {"another root element",
       [](PackageMember& m) { m.bytes = "<?xml version=\"1.0\"?><window width=\"300\" height=\"200\"/>"; },
       L"\"dlg\" root"},
      {"a zero byte inside",
       [&](PackageMember& m) { m.bytes = original.substr(0, 200) + '\0' + original.substr(200); }, L"zero byte"},
      {"over the member limit",
       [&](PackageMember& m) { m.bytes = original + "<!--" + std::string(0x400000, '-') + "-->"; },
       L"larger than"},
      {"wrong CRC", [](PackageMember& m) { m.wrongCrc = true; }, L"cannot be unpacked"},
      {"wrong size", [](PackageMember& m) { m.wrongSize = true; }, L"cannot be unpacked"},
      {"more controls than one load builds",
       [](PackageMember& m) {
         m.bytes = "<?xml version=\"1.0\"?><dlg width=\"680\" height=\"460\"><body>";
         for (int i = 0; i < 100000; ++i) m.bytes += "<rect pos=\"0,0,20,20\"/>";
         m.bytes += "</body></dlg>";
       },
       L"hold more than 5000 controls"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    DeleteFileW(File(kOwnLog));
    WritePackageWith(m_mainFile, c.change);
    ProgramRun run;
    ASSERT_TRUE(run.Start(Exe()));
    const CString told = CloseStartFailureBox(run);
    EXPECT_GE(told.Find(L"dlg_main.xml"), 0) << Utf8(told);
    EXPECT_GE(told.Find(c.told), 0) << Utf8(told);
    EXPECT_NE(ExitCodeOf(run), 0u);
    // One ERROR line, with the reason: the layers under the dialog leave the telling to it.
    const std::string log = ReadFileText(kOwnLog);
    const std::vector<std::string> errors = ErrorLines(log);
    EXPECT_EQ(errors.size(), 1u) << log;
    if (!errors.empty()) {
      EXPECT_NE(errors[0].find(Utf8(c.told)), std::string::npos) << log;
    }
  }
}

// Markup past a limit of its load is refused whole and the user is told which limit, not a
// symptom of what a cut left: a nest a million deep (whose cut part, freed one stack frame
// a level, overflowed the stack), a text past the character share (which left a blank
// frame), a dialog file or resource index past the bytes of markup (which read as having
// no dialog). Files beside the program take the place of the package's members.
TEST_F(BrokenPackage, MarkupPastALoadLimitIsRefusedNamingTheLimit) {
  const std::string original = OriginalMember(m_mainFile);
  const size_t body = original.find("<body>");
  const size_t root = original.find("<dlg ");
  ASSERT_NE(body, std::string::npos);
  ASSERT_NE(root, std::string::npos);
  std::string nest;
  for (int i = 0; i < 1000000; ++i) nest += "<n>";
  for (int i = 0; i < 1000000; ++i) nest += "</n>";
  const std::string comment = "<!--" + std::string(33 * 1024 * 1024, '-') + "-->";
  const CString index = L"xml\\resource.xml";
  const struct {
    const char* label;
    CString beside;    // the file written beside the program, or empty
    std::string bytes;  // its bytes, or those of the main dialog's member when beside is empty
    const char* told;   // part of what the user is told
  } cases[] = {
      {"a main dialog file beside the program nesting a million levels", m_mainFile,
       original.substr(0, body + 6) + nest + original.substr(body + 6), "passes the limit of 320000 elements"},
      {"a main dialog whose first text passes the character share", CString(),
       original.substr(0, root + 5) + "note=\"" + std::string(4000001, 'x') + "\" " + original.substr(root + 5),
       "passes the limit of 4000000 characters of text"},
      {"a main dialog file beside the program past the bytes of markup", m_mainFile, original + comment,
       "is not read, as it passes the limit of 33554432 bytes of markup"},
      {"a resource index beside the program past the bytes of markup", index,
       OriginalMember(index) + comment, "is not read, as it passes the limit of 33554432 bytes of markup"},
  };
  CreateDirectoryW(File(L"xml"), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    DeleteFileW(File(kOwnLog));
    for (const CString& file : {m_mainFile, index}) DeleteFileW(File(file));
    if (c.beside.IsEmpty()) {
      WritePackageWith(m_mainFile, [&](PackageMember& m) { m.bytes = c.bytes; });
    } else {
      ASSERT_TRUE(testsupport::WriteFileBytes(File(c.beside), c.bytes));
    }
    ProgramRun run;
    ASSERT_TRUE(run.Start(Exe()));
    const CString told = CloseStartFailureBox(run);
    EXPECT_GE(told.Find(CString(c.told)), 0) << Utf8(told);
    EXPECT_GE(told.Find(c.beside.IsEmpty() ? m_mainFile : c.beside), 0) << Utf8(told);
    EXPECT_EQ(ExitCodeOf(run), 1u);
    const std::vector<std::string> errors = ErrorLines(ReadFileText(kOwnLog));
    ASSERT_EQ(errors.size(), 1u) << ReadFileText(kOwnLog);
    EXPECT_NE(errors[0].find(c.told), std::string::npos) << errors[0];
    WritePackageWith(m_mainFile, [&](PackageMember& m) { m.bytes = original; });
  }
}

// The skin picker's file nesting a million levels: the picker is shown empty and the
// program goes on, where freeing the cut nest ended it on the first click.
TEST_F(BrokenPackage, SkinPickerFilePastTheElementLimitShowsAnEmptyPicker) {
  UiPackageFile package;
  ASSERT_TRUE(package.Open(File(kPackage)));
  const CString pickerFile = package.LookupXmlEntry(L"dlg_skin");
  ASSERT_FALSE(pickerFile.IsEmpty());
  std::string nest = "<?xml version=\"1.0\"?>\n<popup width=\"200\" height=\"100\">";
  for (int i = 0; i < 1000000; ++i) nest += "<n>";
  for (int i = 0; i < 1000000; ++i) nest += "</n>";
  nest += "</popup>\n";
  CreateDirectoryW(File(L"xml"), nullptr);
  ASSERT_TRUE(testsupport::WriteFileBytes(File(pickerFile), nest));

  ProgramRun run;
  HWND main = StartMain(run);
  ASSERT_NE(main, nullptr);
  ClickMainControl(main, L"button.skin");
  const std::string said = "The popup " + Utf8(pickerFile) + " is shown empty: " + Utf8(pickerFile) +
                           " passes the limit of 320000 elements one load reads";
  const DWORD until = GetTickCount() + kStartTimeoutMs;
  while (ReadLog().find(said) == std::string::npos && GetTickCount() < until) Sleep(50);
  EXPECT_NE(ReadLog().find(said), std::string::npos) << ReadLog();
  ASSERT_TRUE(IsWindow(main)) << "the program goes on";
  PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(ExitCodeOf(run), 0u);
}

// A main dialog of a size no screen shows, or too small to see and close, would be a window
// nobody can use, holding the single instance: the user is told instead, as for a main
// dialog that cannot be read.
TEST_F(BrokenPackage, MainDialogOfImpossibleSizeIsReportedAndTheProgramEndsNonZero) {
  const std::string original = OriginalMember(m_mainFile);
  const std::string size = "width=\"680\" height=\"460\"";
  ASSERT_NE(original.find(size), std::string::npos);
  const struct {
    const char* label;
    const char* size;
    const char* told;
  } cases[] = {
      {"huge width", "width=\"99999999999\" height=\"460\"", "its width 1000000 is outside 32.."},
      {"negative height", "width=\"680\" height=\"-99999999999\"", "its height -1000000 is outside 32.."},
      {"both", "width=\"99999999999\" height=\"-99999999999\"", "its width 1000000 is outside 32.."},
      {"zero", "width=\"0\" height=\"0\"", "its width 0 is outside 32.."},
      {"one pixel", "width=\"1\" height=\"1\"", "its width 1 is outside 32.."},
      {"one pixel too low", "width=\"680\" height=\"31\"", "its height 31 is outside 32.."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    DeleteFileW(File(kOwnLog));
    WritePackageWith(m_mainFile, [&](PackageMember& m) { m.bytes.replace(m.bytes.find(size), size.size(), c.size); });
    ProgramRun run;
    ASSERT_TRUE(run.Start(Exe()));
    const CString told = CloseStartFailureBox(run);
    EXPECT_GE(told.Find(L"dlg_main.xml"), 0) << Utf8(told);
    EXPECT_GE(told.Find(CString(c.told)), 0) << Utf8(told);
    EXPECT_EQ(ExitCodeOf(run), 1u);
    // One ERROR line, with the reason.
    const std::string log = ReadFileText(kOwnLog);
    const std::vector<std::string> errors = ErrorLines(log);
    ASSERT_EQ(errors.size(), 1u) << log;
    EXPECT_NE(errors[0].find(c.told), std::string::npos) << log;
  }
}

TEST_F(BrokenPackage, ParseErrorIsLoggedWithItsPosition) {
  WritePackageWith(m_mainFile, [](PackageMember& m) { m.bytes = "<?xml version=\"1.0\"?>\n<dlg>\n  <base></body>"; });
  ProgramRun run;
  ASSERT_TRUE(run.Start(Exe()));
  CloseStartFailureBox(run);
  EXPECT_NE(ExitCodeOf(run), 0u);
  EXPECT_NE(ReadFileText(kOwnLog).find("line 3, column"), std::string::npos) << ReadFileText(kOwnLog);
}

// A failed start lets go of the single-instance mutex before it waits for the user: a
// second start meanwhile is a start of its own, not a hand-over to a program that shows
// nothing.
TEST_F(BrokenPackage, FailedStartDoesNotHoldTheSingleInstance) {
  WritePackageWith(m_mainFile, [](PackageMember& m) { m.bytes = "no XML"; });
  ProgramRun first;
  ASSERT_TRUE(first.Start(Exe()));
  ASSERT_NE(first.WaitForDialog(kStartTimeoutMs, L"Tessamond"), nullptr);
  ProgramRun second;
  ASSERT_TRUE(second.Start(Exe()));
  EXPECT_GE(CloseStartFailureBox(second).Find(L"dlg_main.xml"), 0);
  EXPECT_NE(ExitCodeOf(second), 0u);
  CloseStartFailureBox(first);
  EXPECT_NE(ExitCodeOf(first), 0u);
}

TEST_F(BrokenPackage, UnreadablePackageIsReportedAndLoggedUnderTheProgramsOwnName) {
  std::string original;
  ASSERT_TRUE(testsupport::ReadFileBytes(File(kPackage), original));
  std::string garbage;
  for (unsigned i = 0, x = 12345; i < 65536; ++i) garbage.push_back(char((x = x * 1103515245u + 12345u) >> 24));
  const struct {
    const char* label;
    std::function<bool(const CString& path)> make;
  } cases[] = {
      {"missing", [](const CString& path) { return DeleteFileW(path) != FALSE; }},
      {"empty", [](const CString& path) { return testsupport::WriteFileBytes(path, ""); }},
      {"a folder",
       [](const CString& path) { return DeleteFileW(path) != FALSE && CreateDirectoryW(path, nullptr) != FALSE; }},
      {"garbage", [&](const CString& path) { return testsupport::WriteFileBytes(path, garbage); }},
      {"truncated",
       [&](const CString& path) { return testsupport::WriteFileBytes(path, original.substr(0, original.size() / 2)); }},
      {"a lying directory",
       [&](const CString& path) { return testsupport::WriteFileBytes(path, BuildPackage(m_members, true)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    DeleteFileW(File(kOwnLog));
    RemoveDirectoryW(File(kPackage));
    ASSERT_TRUE(testsupport::WriteFileBytes(File(kPackage), original));
    ASSERT_TRUE(c.make(File(kPackage)));
    ProgramRun run;
    ASSERT_TRUE(run.Start(Exe()));
    const CString told = CloseStartFailureBox(run);
    EXPECT_GE(told.Find(kPackage), 0) << Utf8(told);
    EXPECT_NE(ExitCodeOf(run), 0u);
    const std::string log = ReadFileText(kOwnLog);
    EXPECT_NE(log.find("ERROR"), std::string::npos) << log;
    EXPECT_NE(log.find("Tessamond.ui"), std::string::npos) << log;
  }
  RemoveDirectoryW(File(kPackage));
}

// The system close command ends the main dialog even when its XML has no close button.
TEST_F(BrokenPackage, MainDialogWithoutCloseButtonStillClosesOnAltF4) {
  WritePackageWith(m_mainFile, [](PackageMember& m) {
    const size_t at = m.bytes.find("<imgbtn name=\"button.close\"");
    ASSERT_NE(at, std::string::npos);
    m.bytes.erase(at, m.bytes.find("/>", at) + 2 - at);
  });
  ProgramRun run;
  HWND main = StartMain(run);
  ASSERT_NE(main, nullptr);
  PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(ExitCodeOf(run), 0u);
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Members whose directory states 4 MiB but whose data unpacks to a few bytes, shown 400
// times before the dialog's own pictures: each is tried and logged once, costs what it
// unpacked, and the program's own pictures after them still load.
TEST_F(BrokenPackage, MembersThatFailToUnpackAreTriedOnceAndLeaveTheOthersLoading) {
  std::vector<std::string> shown;
  std::vector<PackageMember> lying;
  for (int i = 0; i < 4; ++i) {
    PackageMember member;
    member.name = "skins/lie" + std::to_string(i) + ".png";
    member.packed = kittest::RawDeflate("a few bytes");
    member.statedSize = 0x400000;
    lying.push_back(member);
  }
  for (int i = 0; i < 400; ++i) shown.push_back("skins\\lie" + std::to_string(i % 4) + ".png");
  WritePackageShowing(shown, lying);

  ProgramRun run;
  HWND main = StartMain(run);
  ASSERT_NE(main, nullptr);
  PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(ExitCodeOf(run), 0u);
  const std::string log = ReadFileText(kOwnLog);
  for (int i = 0; i < 4; ++i) {
    const std::string failed = "Load zip file skins/lie" + std::to_string(i) + ".png failed, could not unzip file";
    EXPECT_EQ(CountOf(log, failed), 1u) << log;
  }
  EXPECT_EQ(CountOf(log, "ERROR"), 4u) << log;
}

// A PNG of size x size opaque pixels.
std::string SolidPng(unsigned size) {
  auto put32 = [](std::string& out, unsigned long v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
  };
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<unsigned long>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
  };
  std::string header;
  put32(header, size);
  put32(header, size);
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
  std::string raw;
  const std::string row = std::string(1, '\0') + std::string(size_t(size) * 4, '\x80');
  for (unsigned y = 0; y < size; ++y) raw += row;
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
           uLong(raw.size()));
  packed.resize(packedSize);
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", std::string());
  return png;
}

// Icons are made at the sizes the system shows them: a picture of thousands of pixels
// once made the window system refuse the icon and end the program with 0.
TEST_F(BrokenPackage, HugeTrayPictureStillGivesTheWindow) {
  WritePackageWith(L"skins\\tray.png", [](PackageMember& m) { m.bytes = SolidPng(2100); });
  ProgramRun run;
  HWND main = StartMain(run);
  ASSERT_NE(main, nullptr);
  PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(ExitCodeOf(run), 0u);
}

}  // namespace
}  // namespace e2e
