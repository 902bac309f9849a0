// Menus in real windows: the rows a menu file gives and where they go, a "menu:" button
// clicked for real, check and radio rows, sub-menus opened by hovering and placed at the
// screen's edges, the ways a chain of menus closes, a row handler that runs a message box,
// and the tray menu of a main dialog.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/MessagePumping.h"

#include "KitFixture.h"
#include "MenuWindows.h"
#include "kit/ControlBase.h"
#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/KitMessages.h"
#include "kit/TaskQueue.h"
#include "kit/controls/DuiMenu.h"
#include "kit/controls/MenuItem.h"

namespace {

using kittest::LiveMenus;
using kittest::OpenMenuOfThisThread;
using testsupport::ClickAt;
using testsupport::PumpPending;
using testsupport::PumpUntil;

constexpr UINT kTemplate = 102;

// Rows 30 high from y 2; the 160-pixel menu holds every kind of row. Its layout:
//   plain 2-32, check 32-62, radio.a 62-92, radio.b 92-122, separator 122-126,
//   included 126-156, sub 156-186, simple "First" (100) 186-216, separator line 216-220,
//   simple "Second" (101) 220-250; the window is 252 high.
const char kMenuXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<menu width="160">
  <menuitem name="plain" id="31" title="Plain"/>
  <menuitem name="check" id="32" title="Check" select="1" check="true"/>
  <menuitem name="radio.a" id="33" title="A" select="1" group="g" value="a" check="true"/>
  <menuitem name="radio.b" id="34" title="B" select="1" group="g" value="b"/>
  <menuitem separator="1"/>
  <menuitem menu="menu_more.xml"/>
  <menuitem name="sub" id="35" title="More">
    <menuitem name="sub.one" id="41" title="One"/>
    <menuitem name="sub.two" id="42" title="Two"/>
  </menuitem>
  <item title="First"/>
  <item type="separator"/>
  <item title="Second"/>
</menu>
)";

const char kMoreXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<menu><menuitem name="included" id="36" title="Included"/></menu>
)";

// Two simple items and a separator, every attribute at its default.
const char kSimpleXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<menu><item title="One"/><item type="separator"/><item title="Second one"/></menu>
)";

struct DuiMessage {
  UINT id;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

class RecordingHandler : public CDuiHandler {
 public:
  LRESULT OnDuiMessage(UINT uID, CString, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    messages.push_back({uID, uMsg, wParam, lParam});
    if (uMsg == EVENT_CLICK && uID == boxOnClickOf) ShowClosingMessageBox();
    return 0;
  }
  int Count(UINT id, UINT msg) const {
    int n = 0;
    for (const DuiMessage& m : messages) n += (m.id == id && m.msg == msg) ? 1 : 0;
    return n;
  }

  std::vector<DuiMessage> messages;
  UINT boxOnClickOf = 0;  // a click of this id shows a message box owned by boxOwner
  HWND boxOwner = nullptr;
  int boxesShown = 0;

 private:
  static void CALLBACK CloseBox(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = FindWindowW(L"#32770", L"Menu test");
    if (box == nullptr) return;
    KillTimer(nullptr, timer);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  void ShowClosingMessageBox() {
    // The box's own loop runs the timer that answers it once it is up.
    SetTimer(nullptr, 0, 20, &CloseBox);
    MessageBoxW(boxOwner, L"Chosen", L"Menu test", MB_OK);
    ++boxesShown;
  }
};

// The dialog counts the close notices its menus send it.
class NoticeDialog : public CDlgBase {
 public:
  NoticeDialog() : CDlgBase(kTemplate, nullptr) {}
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_KIT_MENUCLOSED && wParam == 1 && lParam == 0) ++notices;
    return CDlgBase::WindowProc(msg, wParam, lParam);
  }
  int notices = 0;
};

// Each colour channel of pixel within 2 of rgb's.
bool Near(DWORD pixel, DWORD rgb) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>((pixel >> shift) & 0xFF);
    const int b = static_cast<int>((rgb >> shift) & 0xFF);
    if (a - b > 2 || b - a > 2) return false;
  }
  return true;
}

CRect WindowRect(HWND hwnd) {
  RECT rc = {};
  GetWindowRect(hwnd, &rc);
  return CRect(rc);
}

// A client point of a menu on the screen.
CPoint OnScreen(CDuiMenu* menu, CPoint client) {
  menu->ClientToScreen(&client);
  return client;
}

CPoint RowCentre(CDuiMenu* menu, LPCWSTR name) {
  CControlBase* row = menu->FindControlByName(name);
  EXPECT_NE(nullptr, row) << "no row " << kittest::Narrow(name);
  return row != nullptr ? OnScreen(menu, row->GetBounds().CenterPoint()) : CPoint();
}

CMenuItem* Row(CDuiMenu* menu, LPCWSTR name) { return dynamic_cast<CMenuItem*>(menu->FindControlByName(name)); }

// A click of the mouse from outside any menu: a window of its own far from them, shown
// without taking the activation.
class OutsideWindow {
 public:
  OutsideWindow() {
    static const ATOM atom = [] {
      WNDCLASSEXW wc = {};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = &DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
      wc.lpszClassName = L"MenuTestOutside";
      return RegisterClassExW(&wc);
    }();
    (void)atom;
    m_hwnd = CreateWindowExW(0, L"MenuTestOutside", L"", WS_POPUP, 0, 0, 60, 40, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
  }
  ~OutsideWindow() { DestroyWindow(m_hwnd); }
  void Click() { ClickAt(30, 20); }

 private:
  HWND m_hwnd = nullptr;
};

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    m_kit.Write(L"menu_test.xml", kMenuXml);
    m_kit.Write(L"menu_more.xml", kMoreXml);
    m_kit.Write(L"menu_simple.xml", kSimpleXml);
    m_kit.Start();
  }
  void TearDown() override {
    // Menus still open go with the dialog that owns their windows.
    if (m_dialog != nullptr && m_dialog->IsWindow()) m_dialog->DestroyWindow();
    PumpPending();
    m_dialog.reset();
    PumpPending();
  }

  // A shown dialog at (x, y) with two "menu:" buttons, the second opening its menu above
  // and left of itself.
  NoticeDialog& OpenDialog(int x, int y) {
    m_dialog = std::make_unique<NoticeDialog>();
    m_dialog->SetXmlSource(CString(R"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="200"><body>
  <button name="open" pos="20,20,120,50" action="menu:menu_test.xml"/>
  <button name="open.up" pos="150,100,250,130" action="menu:menu_test.xml" menupos="0,0,-0,-0"/>
</body></dlg>)"));
    m_dialog->BindHandler(&m_handler);
    EXPECT_TRUE(m_dialog->Create(kTemplate));
    m_dialog->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_dialog->ShowWindow(SW_SHOW);
    m_dialog->SetForegroundWindow();
    PumpPending();
    return *m_dialog;
  }

  // A menu of the dialog shown with its top-left corner at point, as the openers do it.
  CDuiMenu* ShowMenu(CPoint point, LPCWSTR file = L"menu_test.xml") {
    CDuiMenu* menu = CDuiMenu::LoadForOpener(m_dialog.get(), m_dialog->GetSafeHwnd(), file, point, nullptr);
    EXPECT_NE(nullptr, menu);
    if (menu == nullptr) return nullptr;
    CRect rc;
    menu->GetWindowRect(&rc);
    menu->ShowAt(rc);
    PumpPending();
    return menu;
  }

  // Clicks the button and waits for the menu it opens.
  CDuiMenu* ClickMenuButton(LPCWSTR name) {
    CControlBase* button = m_dialog->FindControlByName(name);
    CPoint centre = button->GetBounds().CenterPoint();
    m_dialog->ClientToScreen(&centre);
    ClickAt(centre.x, centre.y);
    EXPECT_TRUE(PumpUntil([&] { return dynamic_cast<CDuiMenu*>(button->GetOpenPopup()) != nullptr; }));
    PumpPending();
    return dynamic_cast<CDuiMenu*>(button->GetOpenPopup());
  }

  // Hovers the sub-menu row for real and waits for its sub-menu.
  CDuiMenu* HoverSubMenu(CDuiMenu* menu) {
    const CPoint centre = RowCentre(menu, L"sub");
    SetCursorPos(centre.x - 10, centre.y);
    SetCursorPos(centre.x, centre.y);
    CMenuItem* sub = Row(menu, L"sub");
    EXPECT_TRUE(PumpUntil([&] { return sub->GetSubMenu() != nullptr && sub->GetSubMenu()->IsWindowVisible(); }));
    return sub->GetSubMenu();
  }

  kittest::ScratchKit m_kit;
  RecordingHandler m_handler;
  std::unique_ptr<NoticeDialog> m_dialog;
};

// ---------------------------------------------------------------------------------------
// Rows and layout

TEST_F(MenuTest, RowsOfEveryKindAreStackedInFileOrder) {
  OpenDialog(100, 100);
  CDuiMenu* menu = ShowMenu(CPoint(400, 100));
  ASSERT_NE(nullptr, menu);

  struct Expected {
    LPCWSTR name;
    UINT id;
    CRect rc;
  };
  const Expected rows[] = {
      {L"plain", 31, CRect(2, 2, 158, 32)},      {L"check", 32, CRect(2, 32, 158, 62)},
      {L"radio.a", 33, CRect(2, 62, 158, 92)},   {L"radio.b", 34, CRect(2, 92, 158, 122)},
      {L"included", 36, CRect(2, 126, 158, 156)}, {L"sub", 35, CRect(2, 156, 158, 186)},
      {nullptr, 100, CRect(2, 186, 158, 216)},   {nullptr, 101, CRect(2, 220, 158, 250)},
  };
  for (const Expected& row : rows) {
    CControlBase* control = row.name != nullptr ? menu->FindControlByName(row.name) : menu->FindControlById(row.id);
    ASSERT_NE(nullptr, control) << row.id;
    EXPECT_EQ(row.id, control->GetObjectId());
    EXPECT_EQ(row.rc, control->GetBounds()) << row.id;
    EXPECT_TRUE(control->MatchesTag(L"menuitem"));
  }
  // The "menu" element stands for the rows of its file, the separators take 4 pixels.
  EXPECT_EQ(nullptr, menu->FindControlById(102));
  const std::vector<CControlBase*>& controls = menu->GetControls();
  ASSERT_EQ(10u, controls.size());
  EXPECT_EQ(CRect(31, 123, 159, 124), controls[4]->GetBounds());
  EXPECT_EQ(CRect(34, 217, 151, 218), controls[8]->GetBounds());
  EXPECT_EQ(CRect(400, 100, 560, 352), WindowRect(*menu));
  // An included row remembers its file, where its sub-menu would be; the menu's own rows
  // use the menu's.
  EXPECT_EQ(CString(L"menu_more.xml"), Row(menu, L"included")->GetMenuFile());
  EXPECT_EQ(CString(L"menu_test.xml"), menu->GetMenuFileName());
  EXPECT_TRUE(Row(menu, L"sub")->HasSubItems());
  EXPECT_TRUE(Row(menu, L"check")->IsChecked());
  EXPECT_EQ(CString(L"a"), Row(menu, L"radio.b")->GetGroupValue());
  menu->DestroyWindow();
}

TEST_F(MenuTest, SimpleItemsAreNumberedFrom100AndWidenTheMenu) {
  OpenDialog(100, 100);
  CDuiMenu* menu = ShowMenu(CPoint(400, 100), L"menu_simple.xml");
  ASSERT_NE(nullptr, menu);
  const int w = menu->GetMenuWidth();
  EXPECT_GT(w, 34);  // 30 to the text, the title, 4 after it
  EXPECT_EQ(CRect(2, 2, w - 2, 32), menu->FindControlById(100)->GetBounds());
  EXPECT_EQ(CRect(2, 36, w - 2, 66), menu->FindControlById(101)->GetBounds());
  EXPECT_EQ(CRect(34, 33, w - 9, 34), menu->GetControls()[1]->GetBounds());
  EXPECT_EQ(CSize(w, 68), WindowRect(*menu).Size());
  menu->DestroyWindow();
}

TEST_F(MenuTest, IncludeCyclesAreRefusedAndLoggedAndChainsLoadWhole) {
  m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"));
  DuiSystem::DestroyInstance();
  m_kit.Start();
  OpenDialog(100, 100);

  struct File {
    LPCWSTR name;
    const char* rows;
  };
  struct Case {
    LPCWSTR open;
    std::vector<File> files;
    const char* rows;  // names of the menu's rows in order
    int refusals;      // lines "... skipped, it includes itself" the load logs
  };
  const Case cases[] = {
      {L"self.xml",
       {{L"self.xml", R"(<menuitem name="s1"/><menuitem menu="self.xml"/><menuitem name="s2"/>)"}},
       "s1 s2", 1},
      {L"two_a.xml",
       {{L"two_a.xml", R"(<menuitem name="a1"/><menuitem menu="two_b.xml"/><menuitem name="a2"/>)"},
        {L"two_b.xml", R"(<menuitem name="b1"/><menuitem menu="two_a.xml"/>)"}},
       "a1 b1 a2", 1},
      // The last file names the first in other letters: the same file all the same.
      {L"three_x.xml",
       {{L"three_x.xml", R"(<menuitem name="x1"/><menuitem menu="three_y.xml"/>)"},
        {L"three_y.xml", R"(<menuitem menu="three_z.xml"/><menuitem name="y1"/>)"},
        {L"three_z.xml", R"(<menuitem name="z1"/><menuitem menu="THREE_X.XML"/><menuitem menu="three_y.xml"/>)"}},
       "x1 z1 y1", 2},
      {L"deep_1.xml",
       {{L"deep_1.xml", R"(<menuitem name="d1"/><menuitem menu="deep_2.xml"/>)"},
        {L"deep_2.xml", R"(<menuitem name="d2"/><menuitem menu="deep_3.xml"/>)"},
        {L"deep_3.xml", R"(<menuitem name="d3"/><menuitem menu="deep_4.xml"/>)"},
        {L"deep_4.xml", R"(<menuitem name="d4"/>)"}},
       "d1 d2 d3 d4", 0},
      // One file included twice side by side is no cycle.
      {L"twice.xml",
       {{L"twice.xml", R"(<menuitem menu="leaf.xml"/><menuitem name="t1"/><menuitem menu="leaf.xml"/>)"},
        {L"leaf.xml", R"(<menuitem name="l1"/>)"}},
       "l1 t1 l1", 0},
  };
  auto refusals = [this] {
    const std::string log = kittest::ReadText(m_kit.File(L"kit.log"));
    int count = 0;
    for (size_t at = 0; (at = log.find("skipped, it includes itself", at)) != std::string::npos; ++at) ++count;
    return count;
  };
  for (const Case& c : cases) {
    const std::string open = kittest::Narrow(c.open);
    for (const File& file : c.files) {
      m_kit.Write(file.name, std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<menu>") + file.rows + "</menu>");
    }
    const int before = refusals();
    CDuiMenu* menu = CDuiMenu::LoadForOpener(m_dialog.get(), m_dialog->GetSafeHwnd(), c.open, CPoint(400, 100), nullptr);
    ASSERT_NE(nullptr, menu) << open;
    std::string rows;
    for (CControlBase* control : menu->GetControls()) {
      rows += (rows.empty() ? "" : " ") + kittest::Narrow(control->GetObjectName());
    }
    EXPECT_EQ(c.rows, rows) << open;
    EXPECT_EQ(c.refusals, refusals() - before) << open;
    menu->DestroyWindow();
    PumpPending();
  }
}

TEST_F(MenuTest, PresetsChangeNamedRowsWhenTheWindowIsMade) {
  OpenDialog(100, 100);
  auto* menu = new CDuiMenu(DuiSystem::ResolveFontFace(CString()), 12, 0);
  menu->PresetItemVisible(L"plain", FALSE);
  menu->PresetItemCheck(L"check", 0);
  menu->PresetItemTitle(L"radio.b", L"Bee");
  menu->PresetItemDisabled(L"included", TRUE);
  menu->PresetItemTitle(L"nosuch", L"x");
  ASSERT_TRUE(menu->LoadMenuXml(L"menu_test.xml", m_dialog->GetSafeHwnd(), WM_KIT_MENUCLOSED, L"", 400, 100));
  EXPECT_EQ(CRect(0, 0, 0, 0), Row(menu, L"plain")->GetBounds());
  EXPECT_EQ(CRect(2, 2, 158, 32), Row(menu, L"check")->GetBounds());
  EXPECT_FALSE(Row(menu, L"check")->IsChecked());
  EXPECT_EQ(CString(L"Bee"), Row(menu, L"radio.b")->GetTitleText());
  EXPECT_EQ(MENU_ITEM_DISABLED, Row(menu, L"included")->GetState());
  menu->DestroyWindow();
}

// ---------------------------------------------------------------------------------------
// Opening by "menu:" and choosing

TEST_F(MenuTest, ButtonClickOpensOneMenuAndARowClickReachesTheHandler) {
  NoticeDialog& dialog = OpenDialog(100, 100);
  CDuiMenu* menu = ClickMenuButton(L"open");
  ASSERT_NE(nullptr, menu);
  // The press and the click of the button open one menu, at the middle of its bottom edge.
  EXPECT_EQ(1, LiveMenus());
  CPoint anchor(70, 50);
  dialog.ClientToScreen(&anchor);
  EXPECT_EQ(anchor, WindowRect(*menu).TopLeft());
  EXPECT_TRUE(menu->IsWindowVisible());
  EXPECT_TRUE(menu->IsAutoClose());

  CControlBase* firstSimple = menu->FindControlById(100);
  const CPoint target = OnScreen(menu, firstSimple->GetBounds().CenterPoint());
  ClickAt(target.x, target.y);
  ASSERT_TRUE(PumpUntil([] { return LiveMenus() == 0; }));
  EXPECT_EQ(1, m_handler.Count(100, EVENT_CLICK));
  EXPECT_EQ(0, m_handler.Count(100, EVENT_PRESS));
  EXPECT_EQ(1, dialog.notices);
  EXPECT_EQ(dialog.GetSafeHwnd(), GetActiveWindow());
}

TEST_F(MenuTest, MenuposPutsTheMenuAboveAndLeftOfTheButton) {
  NoticeDialog& dialog = OpenDialog(300, 300);
  CDuiMenu* menu = ClickMenuButton(L"open.up");
  ASSERT_NE(nullptr, menu);
  // Its bottom-right corner at the button's top-left corner.
  CPoint corner(150, 100);
  dialog.ClientToScreen(&corner);
  EXPECT_EQ(corner, WindowRect(*menu).BottomRight());
  OutsideWindow outside;
  outside.Click();
  EXPECT_TRUE(PumpUntil([] { return LiveMenus() == 0; }));
}

TEST_F(MenuTest, CheckAndRadioRowsChangeAndKeepTheMenuOpen) {
  NoticeDialog& dialog = OpenDialog(100, 100);
  CDuiMenu* menu = ClickMenuButton(L"open");
  ASSERT_NE(nullptr, menu);
  const WeakRef<CDuiMenu> ref = menu;

  struct Step {
    LPCWSTR row;
    UINT id;
    WPARAM checkedBefore;
    bool check, radioA, radioB;
  };
  const Step steps[] = {
      {L"check", 32, 1, false, true, false},    // a checked row without a group unchecks
      {L"radio.b", 34, 0, false, false, true},  // a radio row takes the group over
      {L"radio.b", 34, 1, false, false, true},  // and stays checked when chosen again
      {L"check", 32, 0, true, false, true},
  };
  for (const Step& step : steps) {
    const size_t before = m_handler.messages.size();
    const CPoint target = RowCentre(menu, step.row);
    ClickAt(target.x, target.y);
    // The press reports, the release changes the flags.
    ASSERT_TRUE(PumpUntil([&] {
      return m_handler.messages.size() > before && !!Row(menu, L"check")->IsChecked() == step.check &&
             !!Row(menu, L"radio.a")->IsChecked() == step.radioA && !!Row(menu, L"radio.b")->IsChecked() == step.radioB;
    })) << kittest::Narrow(step.row);
    ASSERT_TRUE(ref.Get() != nullptr && ref->IsWindow()) << "the menu closed after " << kittest::Narrow(step.row);
    const DuiMessage& m = m_handler.messages.back();
    EXPECT_EQ(step.id, m.id);
    EXPECT_EQ(static_cast<UINT>(EVENT_CHECK_CHANGED), m.msg);
    EXPECT_EQ(step.checkedBefore, m.wParam);
    EXPECT_EQ(1, m.lParam);
    EXPECT_EQ(step.check, !!Row(menu, L"check")->IsChecked());
    EXPECT_EQ(step.radioA, !!Row(menu, L"radio.a")->IsChecked());
    EXPECT_EQ(step.radioB, !!Row(menu, L"radio.b")->IsChecked());
  }
  EXPECT_EQ(CString(L"b"), Row(menu, L"radio.a")->GetGroupValue());
  EXPECT_EQ(0, dialog.notices);
  OutsideWindow outside;
  outside.Click();
  EXPECT_TRUE(PumpUntil([] { return LiveMenus() == 0; }));
  EXPECT_EQ(1, dialog.notices);
}

TEST_F(MenuTest, HoveredRowShowsTheHoverFill) {
  OpenDialog(100, 100);
  CDuiMenu* menu = ShowMenu(CPoint(400, 100));
  ASSERT_NE(nullptr, menu);
  const CPoint target = RowCentre(menu, L"plain");
  SetCursorPos(target.x - 5, target.y);
  SetCursorPos(target.x, target.y);
  ASSERT_TRUE(PumpUntil([&] { return Row(menu, L"plain")->GetState() == MENU_ITEM_HOVER; }));
  menu->PaintPopupNow();
  // The fill is nearly opaque: the white beneath shows by a step at most.
  EXPECT_TRUE(Near(menu->GetFramePixel(10, 17), 0x479CEB)) << std::hex << menu->GetFramePixel(10, 17);
  EXPECT_TRUE(Near(menu->GetFramePixel(10, 47), 0xFFFFFF)) << std::hex << menu->GetFramePixel(10, 47);
  menu->DestroyWindow();
}

// ---------------------------------------------------------------------------------------
// Sub-menus

TEST_F(MenuTest, SubMenuOpensBesideItsRowAndFlipsAtTheScreenEdges) {
  OpenDialog(100, 100);
  const int screenW = GetSystemMetrics(SM_CXSCREEN);
  const int screenH = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    const char* where;
    CPoint origin;
    bool flipsLeft, flipsUp;
  };
  const Case cases[] = {
      {"room on both sides", CPoint(300, 100), false, false},
      {"at the right edge", CPoint(screenW - 200, 100), true, false},
      {"at the bottom edge", CPoint(300, screenH - 200), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    CDuiMenu* menu = ShowMenu(c.origin);
    ASSERT_NE(nullptr, menu);
    CDuiMenu* sub = HoverSubMenu(menu);
    ASSERT_NE(nullptr, sub);
    EXPECT_FALSE(menu->IsAutoClose());  // the menu waits on its sub-menu
    const CRect row = Row(menu, L"sub")->GetBounds();
    const CPoint rowTopRight = OnScreen(menu, CPoint(row.right, row.top));
    const CRect rc = WindowRect(*sub);
    EXPECT_EQ(CSize(160, 64), rc.Size());
    EXPECT_EQ(c.flipsLeft ? rowTopRight.x - row.Width() : rowTopRight.x, c.flipsLeft ? rc.right : rc.left);
    EXPECT_EQ(c.flipsUp ? rowTopRight.y + row.Height() : rowTopRight.y, c.flipsUp ? rc.bottom : rc.top);
    EXPECT_EQ(CString(L"One"), Row(sub, L"sub.one")->GetTitleText());
    menu->DestroyWindow();
    // The row that goes closes its sub-menu.
    EXPECT_TRUE(PumpUntil([] { return LiveMenus() == 0; }));
  }
}

TEST_F(MenuTest, ClickInASubMenuClosesTheWholeChainWithinASecond) {
  NoticeDialog& dialog = OpenDialog(100, 100);
  CDuiMenu* menu = ClickMenuButton(L"open");
  ASSERT_NE(nullptr, menu);
  CDuiMenu* sub = HoverSubMenu(menu);
  ASSERT_NE(nullptr, sub);
  const CPoint target = RowCentre(sub, L"sub.two");
  SetCursorPos(target.x - 5, target.y);
  ClickAt(target.x, target.y);
  EXPECT_TRUE(PumpUntil([] { return LiveMenus() == 0; }, 1000));
  EXPECT_EQ(1, m_handler.Count(42, EVENT_CLICK));
  EXPECT_EQ(2, dialog.notices);
  EXPECT_EQ(dialog.GetSafeHwnd(), GetActiveWindow());
}

TEST_F(MenuTest, ClickOutsideClosesTheWholeChain) {
  OpenDialog(100, 100);
  CDuiMenu* menu = ClickMenuButton(L"open");
  ASSERT_NE(nullptr, menu);
  ASSERT_NE(nullptr, HoverSubMenu(menu));
  EXPECT_EQ(2, LiveMenus());
  OutsideWindow outside;
  outside.Click();
  EXPECT_TRUE(PumpUntil([] { return LiveMenus() == 0; }, 1000));
  EXPECT_TRUE(m_handler.messages.empty());
}

TEST_F(MenuTest, SubMenuThatFailsToLoadLeavesTheMenuClosingOnItsOwn) {
  OpenDialog(100, 100);
  CDuiMenu* menu = ClickMenuButton(L"open");
  ASSERT_NE(nullptr, menu);
  ASSERT_TRUE(DeleteFileW(m_kit.File(L"menu_test.xml")));
  const CPoint centre = RowCentre(menu, L"sub");
  SetCursorPos(centre.x - 10, centre.y);
  SetCursorPos(centre.x, centre.y);
  ASSERT_TRUE(PumpUntil([&] { return Row(menu, L"sub")->GetState() == MENU_ITEM_HOVER; }));
  EXPECT_EQ(nullptr, Row(menu, L"sub")->GetSubMenu());
  EXPECT_EQ(1, LiveMenus());
  EXPECT_TRUE(menu->IsAutoClose());
  OutsideWindow outside;
  outside.Click();
  EXPECT_TRUE(PumpUntil([] { return LiveMenus() == 0; }));
}

// ---------------------------------------------------------------------------------------
// A handler with a loop of its own

TEST_F(MenuTest, RowHandlerThatShowsAMessageBoxLeavesNothingBehind) {
  NoticeDialog& dialog = OpenDialog(100, 100);
  struct Case {
    UINT id;
    bool inSubMenu;
  };
  const Case cases[] = {{100, false}, {31, false}, {41, true}, {100, false}, {41, true}};
  int shown = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    m_handler.boxOnClickOf = c.id;
    m_handler.boxOwner = dialog.GetSafeHwnd();
    CDuiMenu* menu = ClickMenuButton(L"open");
    ASSERT_NE(nullptr, menu);
    CDuiMenu* holder = c.inSubMenu ? HoverSubMenu(menu) : menu;
    ASSERT_NE(nullptr, holder);
    WeakRef<CWnd> menuRef = menu->GetWeakRef();
    WeakRef<CWnd> holderRef = holder->GetWeakRef();
    const CPoint target = OnScreen(holder, holder->FindControlById(c.id)->GetBounds().CenterPoint());
    SetCursorPos(target.x - 5, target.y);
    ClickAt(target.x, target.y);
    ASSERT_TRUE(PumpUntil([&] { return m_handler.boxesShown == shown + 1 && LiveMenus() == 0; }, 5000));
    ++shown;
    // The menus are freed, not only their windows, at the loop's turn.
    PumpUntil([&] { return menuRef.Get() == nullptr && holderRef.Get() == nullptr; });
    EXPECT_EQ(nullptr, menuRef.Get());
    EXPECT_EQ(nullptr, holderRef.Get());
    EXPECT_EQ(1, m_handler.Count(c.id, EVENT_CLICK));
    m_handler.messages.clear();
  }
  EXPECT_TRUE(dialog.IsWindow());
}

// ---------------------------------------------------------------------------------------
// The tray menu

TEST_F(MenuTest, TrayMenuOpensAtTheCursorAndItsRowsReachTheTrayHandler) {
  NoticeDialog& dialog = OpenDialog(100, 100);
  m_kit.Write(L"menu_tray_test.xml", kSimpleXml);
  DuiSystem* kit = DuiSystem::ObtainInstance();
  kit->GetTaskQueue()->SetMainDialogWindow(dialog.GetSafeHwnd());
  RecordingHandler trayHandler;
  CDuiObject* formerlyServed = &dialog;
  trayHandler.AttachObject(formerlyServed);
  kit->CreateTrayIcon(&trayHandler, L"", L"tip", L"menu_tray_test.xml");  // no icon here: still remembered
  EXPECT_EQ(&trayHandler, dialog.GetTrayMenuHandler());
  EXPECT_EQ(CString(L"menu_tray_test.xml"), dialog.GetTrayMenuXml());

  const int screenW = GetSystemMetrics(SM_CXSCREEN);
  struct Case {
    const char* where;
    CPoint cursor;
  };
  const Case cases[] = {{"middle", CPoint(500, 400)}, {"top right", CPoint(screenW - 20, 20)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    SetCursorPos(c.cursor.x, c.cursor.y);
    dialog.SendMessage(WM_KIT_TRAYNOTIFY, 1, WM_RBUTTONUP);
    PumpPending();
    ASSERT_EQ(1, LiveMenus());
    CDuiMenu* menu = OpenMenuOfThisThread();
    ASSERT_NE(nullptr, menu);
    const CRect rc = WindowRect(*menu);
    if (c.cursor.x + rc.Width() <= screenW) {
      EXPECT_EQ(c.cursor, CPoint(rc.left, rc.bottom));  // its bottom-left corner at the cursor
    } else {
      EXPECT_EQ(c.cursor.x, rc.right);  // kept on the screen: left of the cursor
      EXPECT_EQ(10, rc.top);            // and below the top edge
    }
    EXPECT_EQ(&trayHandler, menu->GetHandler());

    const CPoint target = OnScreen(menu, menu->FindControlById(101)->GetBounds().CenterPoint());
    SetCursorPos(target.x - 5, target.y);
    ClickAt(target.x, target.y);
    ASSERT_TRUE(PumpUntil([] { return LiveMenus() == 0; }));
    EXPECT_EQ(1, trayHandler.Count(101, EVENT_CLICK));
    EXPECT_TRUE(m_handler.messages.empty());
    // The handler serves what it served before once the menu's object is gone too, at the
    // loop's turn after its window.
    PumpUntil([&] { return trayHandler.GetAttachedObject() == formerlyServed; });
    EXPECT_EQ(formerlyServed, trayHandler.GetAttachedObject());
    trayHandler.messages.clear();
  }
  kit->RemoveTrayIcon();
}

TEST_F(MenuTest, TrayMenuThatDoesNotLoadIsNotShown) {
  NoticeDialog& dialog = OpenDialog(100, 100);
  dialog.SetTrayMenuXml(L"no_such_menu.xml");
  dialog.SendMessage(WM_KIT_TRAYNOTIFY, 1, WM_RBUTTONUP);
  PumpPending();
  EXPECT_EQ(0, LiveMenus());
}

// ---------------------------------------------------------------------------------------
// Row counts

// A menu file of more rows than one load builds (a couple of megabytes of short rows) is
// refused at the click with one ERROR, and the dialog answers at once; a file at the limit
// opens, fitted to the screens. Rows of included files count with the file's own.
TEST_F(MenuTest, MenuOfMoreRowsThanOneLoadBuildsIsRefusedAndTheDialogAnswers) {
  m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"));
  DuiSystem::DestroyInstance();
  m_kit.Start();
  NoticeDialog& dialog = OpenDialog(100, 100);
  const int limit = 5000;
  auto rows = [](const char* element, int count) {
    std::string text;
    text.reserve(size_t(count) * 24);
    for (int i = 0; i < count; ++i) text += std::string("<") + element + " title=\"r" + std::to_string(i) + "\"/>\n";
    return text;
  };
  m_kit.Write(L"menu_part.xml", "<?xml version=\"1.0\"?>\n<menu>" + rows("menuitem", 3000) + "</menu>");
  const struct {
    const char* label;
    std::string rows;
    int shown;  // rows of the menu that opens; 0: refused
  } cases[] = {
      {"100,000 simple rows", rows("item", 100000), 0},
      {"100,000 full rows", rows("menuitem", 100000), 0},
      {"two included files over the limit together",
       R"(<menuitem menu="menu_part.xml"/><menuitem menu="menu_part.xml"/>)", 0},
      {"simple rows at the limit", rows("item", limit), limit},
  };
  const std::string refusal = "The menu menu_test.xml is not shown: it and the menus it includes hold more than " +
                              std::to_string(limit) + " rows";
  auto errors = [this] { return kittest::ErrorLines(m_kit.File(L"kit.log")); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(testsupport::WriteFileBytes(m_kit.File(L"kit.log"), ""));
    m_kit.Write(L"menu_test.xml", "<?xml version=\"1.0\"?>\n<menu width=\"160\">" + c.rows + "</menu>");
    CControlBase* button = m_dialog->FindControlByName(L"open");
    CPoint centre = button->GetBounds().CenterPoint();
    dialog.ClientToScreen(&centre);
    ClickAt(centre.x, centre.y);
    // Loading runs inside the click; under the heap checks it takes a few seconds.
    if (c.shown == 0) {
      EXPECT_TRUE(PumpUntil([&] { return !errors().empty(); }, 60000));
      PumpPending();
      EXPECT_EQ(0, LiveMenus());
      EXPECT_EQ(std::vector<std::string>{refusal}, errors());
    } else {
      ASSERT_TRUE(PumpUntil([&] { return dynamic_cast<CDuiMenu*>(button->GetOpenPopup()) != nullptr; }, 60000));
      auto* menu = dynamic_cast<CDuiMenu*>(button->GetOpenPopup());
      EXPECT_EQ(size_t(c.shown), menu->GetControls().size());
      EXPECT_TRUE(menu->IsWindowVisible());
      EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), WindowRect(*menu).Height());
      menu->DestroyWindow();
      PumpPending();
    }
    DWORD_PTR answer = 0;
    EXPECT_NE(0, SendMessageTimeoutW(dialog.GetSafeHwnd(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer));
  }

  // The tray menu's opener says nothing more than the refusal.
  ASSERT_TRUE(testsupport::WriteFileBytes(m_kit.File(L"kit.log"), ""));
  m_kit.Write(L"menu_test.xml", "<?xml version=\"1.0\"?>\n<menu>" + rows("item", 100000) + "</menu>");
  dialog.SetTrayMenuXml(L"menu_test.xml");
  dialog.SendMessage(WM_KIT_TRAYNOTIFY, 1, WM_RBUTTONUP);
  PumpPending();
  EXPECT_EQ(0, LiveMenus());
  EXPECT_EQ(std::vector<std::string>{refusal}, errors());
}

}  // namespace
