// Entry point of every test program: GoogleTest's main with GDI+ running, as it is in
// the program once the kit has started.
//
// The program ends itself once its own teardown is done and the completion line is out:
// nothing of ours runs after that line, so scripts/wine-run.sh may forgive a Unix signal
// that kills Wine itself while the process goes, and only then. A fault anywhere before
// the line (a listener, GDI+ shutdown) leaves it unprinted and the run fails.
#include <windows.h>
#include <gdiplus.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "tests/support/TestCompletion.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  const int result = RUN_ALL_TESTS();
  Gdiplus::GdiplusShutdown(token);
  std::fflush(stderr);
  std::printf("%s%d\n", testsupport::kCompletionLine, result);
  std::fflush(stdout);
  // Static destructors and DLL detach code do not run: they come after the line.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
  return result;
}
