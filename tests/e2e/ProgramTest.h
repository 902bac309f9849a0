// The fixture of the end-to-end tests: a scratch folder holding a copy of the built program
// and its UI package (the program keeps its settings file and log in its own folder), the
// user's registry key of the program moved aside, and the steps every test takes with the
// real program: start it and wait for its window, click a control of its main dialog, end
// it and read its log.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <string>

#include "platform/CString.h"
#include "tests/e2e/DialogLayout.h"
#include "tests/e2e/ProgramRun.h"
#include "tests/e2e/UserKeySnapshot.h"
#include "tests/support/TestPaths.h"

namespace e2e {

std::string Utf8(const CString& text);

class ProgramTest : public testing::Test {
 protected:
  static constexpr DWORD kStartTimeoutMs = 30000;
  static constexpr DWORD kExitTimeoutMs = 15000;

  testsupport::ScratchDir m_folder;
  UserKeySnapshot m_userKey{L"Software\\Tessamond"};
  DialogLayout m_mainLayout;

  void SetUp() override;

  CString Exe() const { return m_folder.File(L"Tessamond.exe"); }
  CString File(LPCWSTR name) const { return m_folder.File(name); }
  // A "cfg" value of the package's resource index.
  CString PackageConfig(LPCWSTR name) const;
  // Writes xml\resource.xml beside the program, where it takes the place of the package's
  // own index: that index as edit leaves it (edit gets the root element "root").
  void OverrideResourceIndex(const std::function<void(pugi::xml_node)>& edit);
  // A "cfg" entry at the end of the index, where it takes the place of earlier ones.
  static void AppendConfig(pugi::xml_node root, LPCWSTR name, LPCWSTR value);

  // Starts the program with the arguments and waits until its main dialog is painted and
  // waits for input; NULL (with a test failure) when it does not come.
  HWND StartMain(ProgramRun& run, const CString& arguments = CString());
  // The same wait for a program the test has started itself.
  HWND WaitForMain(ProgramRun& run);
  // A real click on the named control of the main dialog.
  void ClickMainControl(HWND dialog, LPCWSTR name);
  // The exit code; a test failure and ~0u when the program does not end in time.
  DWORD ExitCodeOf(ProgramRun& run);
  // The program's log (the file "logfile" of the kit configuration names) as UTF-8.
  std::string ReadLog() const;
  // Waits for the message box by which the program says it cannot start, reads its text
  // and closes it; "" (with a test failure) when none comes.
  CString CloseStartFailureBox(ProgramRun& run);
};

}  // namespace e2e
