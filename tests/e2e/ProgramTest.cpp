/*
 * Carries out the fixture's steps against a copy of the program in the scratch folder. SetUp
 * copies the program and its package there and loads the main dialog's layout from that copy;
 * later steps use that layout for the dialog's title and the positions of its controls.
 * Configuration is read from the package's resource index, and edits are written to a loose index
 * beside the copy. Problems become gtest failures with a null or empty result, so the calling test
 * decides whether to stop.
 */
#include "tests/e2e/ProgramTest.h"

#include <pugixml.hpp>

#include "tests/e2e/UiPackageFile.h"
#include "tests/e2e/UserClick.h"

namespace e2e {

namespace {

CString ProgramDir() {
  CString dir(TM_PROGRAM_DIR);
  // Adds a trailing backslash so file names can be appended directly: "C:\out" becomes "C:\out\".
  if (dir.Right(1) != L"\\") dir += L'\\';
  return dir;
}

}  // namespace

std::string Utf8(const CString& text) {
  // The first call, with no buffer, returns the needed byte count; zero for empty text or a failed
  // conversion gives an empty string.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), out.data(), bytes, nullptr, nullptr);
  return out;
}

void ProgramTest::SetUp() {
  // The copies must exist before the layout is loaded from the copied package.
  ASSERT_FALSE(m_folder.Path().IsEmpty());
  ASSERT_TRUE(CopyFileW(ProgramDir() + L"Tessamond.exe", Exe(), FALSE));
  ASSERT_TRUE(CopyFileW(ProgramDir() + L"Tessamond.ui", File(L"Tessamond.ui"), FALSE));
  ASSERT_TRUE(m_mainLayout.LoadFromPackage(File(L"Tessamond.ui"), L"dlg_main"));
}

CString ProgramTest::PackageConfig(LPCWSTR name) const {
  UiPackageFile package;
  if (!package.Open(File(L"Tessamond.ui"))) return CString();
  const std::string index = package.ReadMember(L"xml/resource.xml");
  pugi::xml_document doc;
  doc.load_buffer(index.data(), index.size(), pugi::parse_default, pugi::encoding_utf8);
  CString value;
  // The loop keeps overwriting the value, so the last matching entry wins, which is why
  // AppendConfig adds its entries at the end.
  for (pugi::xml_node res : doc.child(L"root").children(L"res")) {
    if (wcscmp(res.attribute(L"type").value(), L"cfg") == 0 && wcscmp(res.attribute(L"name").value(), name) == 0) {
      value = res.attribute(L"value").value();
    }
  }
  return value;
}

void ProgramTest::OverrideResourceIndex(const std::function<void(pugi::xml_node)>& edit) {
  UiPackageFile package;
  ASSERT_TRUE(package.Open(File(L"Tessamond.ui")));
  const std::string index = package.ReadMember(L"xml/resource.xml");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(index.data(), index.size(), pugi::parse_default, pugi::encoding_utf8));
  edit(doc.child(L"root"));
  // An existing folder makes this call fail harmlessly; a real problem shows up when save_file
  // fails.
  CreateDirectoryW(File(L"xml"), nullptr);
  ASSERT_TRUE(doc.save_file(File(L"xml\\resource.xml").GetString(), L"  ", pugi::format_default, pugi::encoding_utf8));
}

void ProgramTest::AppendConfig(pugi::xml_node root, LPCWSTR name, LPCWSTR value) {
  pugi::xml_node entry = root.append_child(L"res");
  entry.append_attribute(L"type") = L"cfg";
  entry.append_attribute(L"name") = name;
  entry.append_attribute(L"value") = value;
}

HWND ProgramTest::StartMain(ProgramRun& run, const CString& arguments) {
  if (!run.Start(Exe(), arguments)) {
    ADD_FAILURE() << "the program cannot be started";
    return nullptr;
  }
  return WaitForMain(run);
}

HWND ProgramTest::WaitForMain(ProgramRun& run) {
  HWND dialog = run.WaitForDialog(kStartTimeoutMs, m_mainLayout.GetTitle());
  // The dialog is found by the layout's title and must be painted and idle before a click can
  // reach its controls.
  if (dialog == nullptr || !run.WaitForPaint(dialog, kStartTimeoutMs) || !run.WaitForInputIdle(kStartTimeoutMs)) {
    ADD_FAILURE() << "the main dialog did not appear";
    return nullptr;
  }
  return dialog;
}

void ProgramTest::ClickMainControl(HWND dialog, LPCWSTR name) {
  POINT point = {};
  ASSERT_TRUE(m_mainLayout.FindOnScreen(dialog, name, point)) << "no control " << Utf8(name);
  // The click lands on whatever window is on top there.
  SetForegroundWindow(dialog);
  ClickLikeAUser(point);
}

DWORD ProgramTest::ExitCodeOf(ProgramRun& run) {
  // Stays ~0u when the wait times out.
  DWORD code = ~0u;
  if (!run.WaitForExit(kExitTimeoutMs, &code)) {
    std::string windows;
    // The titles of the windows still open show what kept the program from ending.
    for (HWND window : run.VisibleDialogs()) {
      wchar_t title[256] = L"";
      GetWindowTextW(window, title, ARRAYSIZE(title));
      windows += " \"" + Utf8(title) + "\"";
    }
    ADD_FAILURE() << "the program did not end; its windows:" << windows << "\nits log:\n" << ReadLog();
  }
  return code;
}

std::string ProgramTest::ReadLog() const {
  std::string log;
  const CString name = PackageConfig(L"logfile");
  // With no "logfile" entry, no file is read and the log is empty.
  if (!name.IsEmpty()) testsupport::ReadFileBytes(File(name), log);
  return log;
}

CString ProgramTest::CloseStartFailureBox(ProgramRun& run) {
  // The system's message box: a dialog with the program's name as its caption and its
  // text in the static control 0xFFFF.
  HWND box = run.WaitForDialog(kStartTimeoutMs, L"Tessamond");
  if (box == nullptr) {
    ADD_FAILURE() << "no message box came";
    return CString();
  }
  // A start that failed shows the box alone: no dialog window, empty or not, beside it.
  EXPECT_EQ(std::vector<HWND>{box}, run.VisibleDialogs()) << "only the message box shows";
  wchar_t text[2048] = L"";
  // The text is read before the box is closed.
  GetDlgItemTextW(box, 0xFFFF, text, ARRAYSIZE(text));
  // Posted rather than sent, so the test does not wait on the program while it handles the close.
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  return CString(text);
}

}  // namespace e2e
