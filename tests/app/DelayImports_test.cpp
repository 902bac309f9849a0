// The libraries the program binds on first use rather than at start still answer when
// called: a call that could not be bound would end the process here.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <iphlpapi.h>

#include <gtest/gtest.h>

TEST(DelayImports, TheOpenFileDialogTheAdapterQueryAndTheCommonControlsAreBoundWhenFirstCalled) {
  OPENFILENAMEW refused = {};  // a size of 0: refused before any window is made
  EXPECT_FALSE(GetOpenFileNameW(&refused));

  ULONG size = 0;
  const DWORD answer = GetAdaptersInfo(nullptr, &size);
  EXPECT_TRUE(answer == ERROR_BUFFER_OVERFLOW || answer == ERROR_NO_DATA || answer == ERROR_INVALID_PARAMETER)
      << answer;

  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&controls));
}
