// A drop-down list of the real program scrolled by the wheel a person turns: a combo box
// of a thousand entries is added to the settings pane of the package's main dialog.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/PackageRewrite.h"
#include "tests/e2e/ProgramTest.h"
#include "tests/e2e/UiPackageFile.h"
#include "tests/e2e/WindowPicture.h"
#include "tests/support/MessagePumping.h"

namespace e2e {
namespace {

using testsupport::TurnWheel;

constexpr DWORD kWaitMs = 10000;
// The fill of the list's current entry, opaque so that it shows as it is.
constexpr COLORREF kHover = RGB(0x00, 0x93, 0xD1);

class DropDownList : public ProgramTest {
 protected:
  // The package written back with a combo box of a thousand entries at the top of the
  // settings pane; its list is 200 high, so it opens under the box.
  void AddComboBox() {
    std::vector<PackageMember> members;
    ASSERT_TRUE(ReadPackageMembers(File(L"Tessamond.ui"), members));
    UiPackageFile package;
    ASSERT_TRUE(package.Open(File(L"Tessamond.ui")));
    PackageMember* main = FindPackageMember(members, package.LookupXmlEntry(L"dlg_main"));
    ASSERT_NE(main, nullptr);
    std::string combo = R"(<combobox name="pick" pos="12,8,212,32" value="0" list-height="200")"
                        R"( img-scroll="skin:IDB_SCROLL_V" crhover="0093D1">)";
    for (int i = 0; i < 1000; ++i) {
      combo += "<item name=\"Entry " + std::to_string(i) + "\" value=\"" + std::to_string(i) + "\"/>";
    }
    combo += "</combobox>";
    const size_t pane = main->bytes.find("<div name=\"div_shezhi\"");
    ASSERT_NE(pane, std::string::npos);
    main->bytes.insert(main->bytes.find('>', pane) + 1, combo);
    ASSERT_TRUE(testsupport::WriteFileBytes(File(L"Tessamond.ui"), BuildPackage(members)));
    ASSERT_TRUE(m_mainLayout.LoadFromPackage(File(L"Tessamond.ui"), L"dlg_main"));
  }
};

// Opened by a click, the list shows under the box, and the pointer rests on the box where
// the click left it: the wheel turned there scrolls the list's current entry, the first,
// out of view and, turned back further than it went, to the top again.
TEST_F(DropDownList, TheWheelWhereTheClickLeftThePointerScrollsTheOpenList) {
  AddComboBox();
  ProgramRun run;
  HWND main = StartMain(run);
  ASSERT_NE(main, nullptr);
  ClickMainControl(main, L"pick");
  HWND list = ProgramRun::WaitForPopupOf(main, kWaitMs);
  ASSERT_NE(list, nullptr);
  POINT pointer = {};
  GetCursorPos(&pointer);
  ASSERT_NE(WindowFromPoint(pointer), list) << "the pointer is on the box, not on the list";
  // Does the list show its first entry, filled with the hover colour, at its top?
  auto firstShows = [list] {
    WindowPicture picture;
    return picture.CaptureWindow(list) && picture.GetPixel(4, 4) == kHover;
  };
  ASSERT_TRUE(WaitFor(firstShows, kWaitMs));

  TurnWheel(-5);
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(list) && !firstShows(); }, kWaitMs)) << "the list did not move";
  TurnWheel(-120);
  TurnWheel(120);
  TurnWheel(120);
  EXPECT_TRUE(WaitFor(firstShows, kWaitMs)) << "the list is not back at its top";

  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(ExitCodeOf(run), 0u);
}

}  // namespace
}  // namespace e2e
