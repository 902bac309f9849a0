// Pictures named by many items of one load, in real windows: drop-down entries (a combo
// box's choices and its list's content file), tabs (tab elements and a "tabxml" file) and
// menu rows ("menuitem" and simple "item" rows). Items naming one file beside the program
// hold one decoded copy of it, and items naming a picture that is nowhere say so in one
// ERROR line. The kit reads a UI package, as the program does: a name missing from it is
// what the log reports.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/MessagePumping.h"

#include "BitmapFile.h"
#include "KitFixture.h"
#include "PackageBuilder.h"
#include "kit/DlgBase.h"
#include "kit/DuiSystem.h"
#include "kit/PictureBudget.h"
#include "kit/controls/DuiComboBox.h"
#include "kit/controls/DuiMenu.h"
#include "kit/controls/PopupList.h"
#include "kit/lists/DuiTabCtrl.h"

namespace {

using testsupport::ClickAt;
using testsupport::PumpPending;
using testsupport::PumpUntil;

constexpr UINT kTemplate = 102;
// Few enough that no popup grows past the screen's height, where it would say so.
constexpr int kItems = 16;
constexpr uint64_t kPicturePixels = 16 * 16;  // pic.bmp

// pattern with each {} replaced by picture.
std::string Naming(std::string pattern, const std::string& picture) {
  for (size_t at; (at = pattern.find("{}")) != std::string::npos;) pattern.replace(at, 2, picture);
  return pattern;
}

// kItems copies of pattern naming picture, each with %d replaced by its index.
std::string Repeat(const std::string& pattern, const std::string& picture) {
  std::string text;
  for (int i = 0; i < kItems; ++i) {
    std::string one = Naming(pattern, picture);
    for (size_t at; (at = one.find("%d")) != std::string::npos;) one.replace(at, 2, std::to_string(i));
    text += one;
  }
  return text;
}

// What a load of items naming picture leaves: one decoded copy of a file that is there,
// one ERROR line for one that is not.
struct Expected {
  uint64_t pixels;
  std::vector<std::string> errors;
};

Expected ExpectedFor(const std::string& picture) {
  if (picture == "pic.bmp") return {kPicturePixels, {}};
  return {0, {"Load zip file " + picture + " failed, not found file"}};
}

// A route of items into one load: markup repeated kItems times, markup once after it and
// the items of an included file, each naming the picture at {}.
struct Route {
  const char* label;
  std::string repeated;
  std::string once;
  std::string included;
};

const char* const kPictures[] = {"pic.bmp", "nosuch.bmp"};

class ItemPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"Tessamond.ui",
                kittest::BuildPackage({{"xml/resource.xml", kittest::ResourceXml(
                                                                 R"(<res type="cfg" name="logfile" value="kit.log"/>)")}}));
    m_kit.Write(L"pic.bmp", kittest::BitmapFileBytes(16, 16, [](int, int) { return RGB(30, 90, 150); }));
    m_kit.Start(L"Tessamond.ui");
  }
  void TearDown() override { Close(); }

  // Shows a dialog of the given body, with an empty log.
  CDlgBase& Open(const std::string& body) {
    Close();
    EXPECT_TRUE(testsupport::WriteFileBytes(m_kit.File(L"kit.log"), ""));
    m_dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
    m_dialog->SetXmlSource(CString(("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                    "<dlg width=\"400\" height=\"300\"><body>" +
                                    body + "</body></dlg>")
                                       .c_str()));
    EXPECT_TRUE(m_dialog->Create(kTemplate));
    m_dialog->SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_dialog->ShowWindow(SW_SHOW);
    m_dialog->SetForegroundWindow();
    PumpPending();
    return *m_dialog;
  }
  // The dialog's open popup goes with its window and is freed when the loop turns after
  // that: only then has it let go of the pictures it held.
  void Close() {
    WeakRef<CDlgPopup> popup;
    if (m_dialog != nullptr) popup = m_dialog->GetOpenPopup();
    if (m_dialog != nullptr && m_dialog->IsWindow()) m_dialog->DestroyWindow();
    PumpPending();
    m_dialog.reset();
    EXPECT_TRUE(PumpUntil([&] { return !popup; })) << "the popup is freed";
  }

  // A real click on the centre of the named control.
  void Click(LPCWSTR name) {
    CControlBase* control = m_dialog->FindControlByName(name);
    ASSERT_NE(nullptr, control);
    CPoint centre = control->GetBounds().CenterPoint();
    m_dialog->ClientToScreen(&centre);
    ClickAt(centre.x, centre.y);
  }

  std::vector<std::string> Errors() const { return kittest::ErrorLines(m_kit.File(L"kit.log")); }

  kittest::ScratchKit m_kit;
  std::unique_ptr<CDlgBase> m_dialog;
};

// The 100,000 entries of one list found and decoded their picture 100,000 times, and a
// missing one wrote two ERROR lines for each entry.
TEST_F(ItemPictures, DropDownEntriesNamingOnePictureHoldOneCopyAndSayAMissingOneOnce) {
  const Route routes[] = {
      {"the box's choices", R"(<item name="c%d" value="c%d" image="{}"/>)", "", ""},
      {"the list's content file", "", "", R"(<item name="f%d" value="f%d" image="{}"/>)"},
      {"both", R"(<item name="c%d" value="c%d" image="{}"/>)", "", R"(<item name="f%d" value="f%d" image="{}"/>)"},
  };
  for (const Route& route : routes) {
    for (const std::string picture : kPictures) {
      SCOPED_TRACE(std::string(route.label) + ", " + picture);
      m_kit.Write(L"list_pics.xml", "<?xml version=\"1.0\"?>\n<popup>" + Repeat(route.included, picture) + "</popup>");
      Open(R"(<combobox name="pick" id="1600" pos="20,20,220,50" xml="list_pics.xml">)" +
           Repeat(route.repeated, picture) + "</combobox>");
      auto* combo = dynamic_cast<CDuiComboBox*>(m_dialog->FindControlByName(L"pick"));
      ASSERT_NE(nullptr, combo);
      const uint64_t before = kit::HeldPicturePixels();
      Click(L"pick");
      ASSERT_TRUE(PumpUntil([&] { return combo->GetOpenList() != nullptr && combo->GetOpenList()->IsWindowVisible(); }));
      EXPECT_LE(kItems, combo->GetOpenList()->GetItemCount());
      const Expected expected = ExpectedFor(picture);
      EXPECT_EQ(before + expected.pixels, kit::HeldPicturePixels());
      EXPECT_EQ(expected.errors, Errors());
    }
  }
}

// 4,990 tabs naming one picture took up to 28 seconds to load, one look-up and decode each.
TEST_F(ItemPictures, TabsNamingOnePictureHoldOneCopyAndSayAMissingOneOnce) {
  const Route routes[] = {
      {"tab elements", R"(<tab name="t%d" title="T" image="{}"/>)", "", ""},
      {"a tabxml file", "", R"(<tab tabxml="tabs_pics.xml"/>)", R"(<tab name="f%d" title="F" image="{}"/>)"},
      {"both", R"(<tab name="t%d" title="T" image="{}"/>)", R"(<tab tabxml="tabs_pics.xml"/>)",
       R"(<tab name="f%d" title="F" image="{}"/>)"},
  };
  for (const Route& route : routes) {
    for (const std::string picture : kPictures) {
      SCOPED_TRACE(std::string(route.label) + ", " + picture);
      m_kit.Write(L"tabs_pics.xml", "<?xml version=\"1.0\"?>\n<tabctrl>" + Repeat(route.included, picture) + "</tabctrl>");
      Close();
      const uint64_t before = kit::HeldPicturePixels();
      Open(R"(<tabctrl name="tabs" pos="0,0,400,300">)" + Repeat(route.repeated, picture) + route.once + "</tabctrl>");
      auto* control = dynamic_cast<CDuiTabCtrl*>(m_dialog->FindControlByName(L"tabs"));
      ASSERT_NE(nullptr, control);
      ASSERT_LE(kItems, control->GetTabCount());
      const Expected expected = ExpectedFor(picture);
      EXPECT_EQ(before + expected.pixels, kit::HeldPicturePixels());
      EXPECT_EQ(expected.errors, Errors());
      for (int i = 1; i < control->GetTabCount(); ++i) {
        ASSERT_EQ(control->GetTabEntry(0)->image, control->GetTabEntry(i)->image) << "tab " << i;
      }
    }
  }
}

// 4,900 menu rows naming one picture took 17 seconds to open, one look-up and decode each.
TEST_F(ItemPictures, MenuRowsNamingOnePictureHoldOneCopyAndSayAMissingOneOnce) {
  const Route routes[] = {
      {"menuitem rows", R"(<menuitem name="m%d" title="M" image="{}"/>)", "", ""},
      {"simple rows", R"(<item title="S" image="{}"/>)", "", ""},
      {"an included file and simple rows", R"(<item title="S" image="{}"/>)", R"(<menuitem menu="menu_part.xml"/>)",
       R"(<menuitem name="p%d" title="P" image="{}"/>)"},
  };
  for (const Route& route : routes) {
    for (const std::string picture : kPictures) {
      SCOPED_TRACE(std::string(route.label) + ", " + picture);
      m_kit.Write(L"menu_part.xml", "<?xml version=\"1.0\"?>\n<menu>" + Repeat(route.included, picture) + "</menu>");
      // Simple rows come last: every element after the first "item" is one.
      m_kit.Write(L"menu_pics.xml", "<?xml version=\"1.0\"?>\n<menu width=\"160\">" + route.once +
                                        Repeat(route.repeated, picture) + "</menu>");
      Open(R"(<button name="open" pos="20,20,120,50" action="menu:menu_pics.xml"/>)");
      CControlBase* button = m_dialog->FindControlByName(L"open");
      const uint64_t before = kit::HeldPicturePixels();
      Click(L"open");
      ASSERT_TRUE(PumpUntil([&] { return dynamic_cast<CDuiMenu*>(button->GetOpenPopup()) != nullptr; }));
      auto* menu = dynamic_cast<CDuiMenu*>(button->GetOpenPopup());
      ASSERT_LE(size_t(kItems), menu->GetControls().size());
      const Expected expected = ExpectedFor(picture);
      EXPECT_EQ(before + expected.pixels, kit::HeldPicturePixels());
      EXPECT_EQ(expected.errors, Errors());
      WeakRef<CDuiMenu> menuRef = menu;
      menu->DestroyWindow();
      ASSERT_TRUE(PumpUntil([&] { return !menuRef; })) << "the menu is freed";
    }
  }
}

}  // namespace
