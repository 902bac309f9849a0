// The main settings handler on a real dialog built from a small "dlg_main" of the tests:
// settings file to controls and back, restoring the defaults, save and close, section
// navigation and the scroll tracker, and the event table.
#include "app/DuiHandlerMain.h"

#include <windows.h>
// after windows.h, which it needs
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/DuiHandlerHome.h"
#include "kit/ControlBase.h"
#include "kit/ControlBaseFont.h"
#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DuiPanel.h"
#include "kit/DuiSystem.h"
#include "kit/InstanceMessageBlock.h"
#include "kit/KitMessages.h"
#include "kit/controls/CheckButton.h"
#include "kit/controls/DuiRadioButton.h"
#include "tests/kit/KitFixture.h"
#include "tests/support/MessagePumping.h"
#include "tests/support/TestPaths.h"

namespace {

using testsupport::PumpPending;
using testsupport::PumpUntil;

constexpr UINT kTemplate = 102;
// The tracker runs every 100 ms; a step may wait for a busy machine, never this long.
constexpr DWORD kTrackWaitMs = 1500;

// The twelve values in file order.
using SettingsValues = std::array<std::string, 12>;

// The settings file exactly as the program writes it; each "@" stands for the next value.
const char kSettingsFileTemplate[] =
    "<?xml version='1.0' encoding='UTF-8'?>\r\n"
    "<Shezhi>\r\n"
    "\t<KaijiXiaozhushou>\r\n"
    "\t\t<TishiKaijiShijian>@</TishiKaijiShijian>\r\n"
    "\t\t<TishiKaijiShijianMoren>@</TishiKaijiShijianMoren>\r\n"
    "\t</KaijiXiaozhushou>\r\n"
    "\t<LiulanqiXiufu>\r\n"
    "\t\t<XiugaiTishi>@</XiugaiTishi>\r\n"
    "\t\t<XiugaiTishiMoren>@</XiugaiTishiMoren>\r\n"
    "\t</LiulanqiXiufu>\r\n"
    "\t<LoudongXiufuFangshi>\r\n"
    "\t\t<XiufuFangshi>@</XiufuFangshi>\r\n"
    "\t\t<XiufuFangshiMoren>@</XiufuFangshiMoren>\r\n"
    "\t</LoudongXiufuFangshi>\r\n"
    "\t<BudingBaocunWeizhi>\r\n"
    "\t\t<BaocunLujing>@</BaocunLujing>\r\n"
    "\t\t<BaocunLujingMoren>@</BaocunLujingMoren>\r\n"
    "\t\t<Baocun_Shanchu>@</Baocun_Shanchu>\r\n"
    "\t\t<Baocun_ShanchuMoren>@</Baocun_ShanchuMoren>\r\n"
    "\t</BudingBaocunWeizhi>\r\n"
    "\t<ZiqidongTixing>\r\n"
    "\t\t<TixingFangshi>@</TixingFangshi>\r\n"
    "\t\t<TixingFangshiMoren>@</TixingFangshiMoren>\r\n"
    "\t</ZiqidongTixing>\r\n"
    "</Shezhi>\r\n";

std::string SettingsFile(const SettingsValues& values) {
  std::string text;
  size_t next = 0;
  for (const char* c = kSettingsFileTemplate; *c != '\0'; ++c) {
    if (*c == '@')
      text += values[next++];
    else
      text += *c;
  }
  return text;
}

// Stored values that differ from their defaults and from the initial values.
const SettingsValues kStored = {"0", "1", "1", "0", "3", "2", "E:\\Patches\\", "D:\\Default\\",
                                "2", "1", "3", "2"};

std::string FixtureXml() {
  std::string xml;
  EXPECT_TRUE(testsupport::ReadFileBytes(testsupport::DataFile(L"app\\dlg_main.xml"), xml));
  return xml;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class MainHandlerTest : public testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml",
                kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"
                                     R"(<res type="cfg" name="loglevel" value="1"/>)"
                                     R"(<res type="xml" name="dlg_msgbox" file="xml\dlg_msgbox.xml"/>)"
                                     R"(<res type="xml" name="dlg_login" file="xml\dlg_login.xml"/>)"));
    m_kit.Write(L"xml\\dlg_msgbox.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="120"><body>
<text name="msgbox.title" pos="10,5,290,25"/><text name="msgbox.text" pos="10,30,290,80"/>
<button name="button.ok" pos="200,85,290,110" title="OK"/>
</body></dlg>)");
    m_kit.Write(L"xml\\dlg_login.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="200" height="100"><body><text name="login.probe" pos="10,10,190,30" title="login"/></body></dlg>)");
    WriteSettings(kStored);
    m_kit.Start(L"", 1033, L"", kTemplate);
  }

  void TearDown() override { PumpPending(); }

  void WriteSettings(const SettingsValues& values) { m_kit.Write(L"ShezhiConfig.xml", SettingsFile(values)); }
  std::string ReadSettings() { return kittest::ReadText(m_kit.File(L"ShezhiConfig.xml")); }

  // Builds "dlg_main" from the XML with a new handler attached, as the program does, and
  // waits until it is shown. The kit owns both; its release deletes the handler first.
  CDuiHandlerMain& Open(const std::string& xml = FixtureXml()) {
    DuiSystem* kit = DuiSystem::ObtainInstance();
    m_dialog = kit->CreateDialogFromXml(CString(xml.c_str()), nullptr, L"dlg_main", TRUE, kTemplate, TRUE);
    EXPECT_NE(nullptr, m_dialog);
    m_handler = new CDuiHandlerMain;
    m_handler->SetDialog(m_dialog);
    EXPECT_TRUE(kit->AttachHandler(m_dialog, m_handler, L"", FALSE));
    EXPECT_TRUE(m_dialog->Create(kTemplate));
    PumpPending();
    return *m_handler;
  }

  CControlBase* Named(LPCWSTR name) { return m_dialog->FindControlByName(name); }
  CDuiPanel* Pane() { return dynamic_cast<CDuiPanel*>(Named(L"div_shezhi")); }
  CRect BoundsOf(LPCWSTR name) { return Named(name)->GetBounds(); }
  CRect MarkerBounds() { return BoundsOf(L"yixuanze"); }
  UINT CheckOf(LPCWSTR name) { return dynamic_cast<CCheckButton*>(Named(name))->IsChecked(); }
  BOOL RadioOf(LPCWSTR name) { return dynamic_cast<CDuiRadioButton*>(Named(name))->IsChecked(); }
  CString TitleOf(LPCWSTR name) { return dynamic_cast<CControlBaseFont*>(Named(name))->GetTitleText(); }

  // A plain click at the control's centre, as the mouse would give it.
  void Click(LPCWSTR name) {
    const CPoint p = BoundsOf(name).CenterPoint();
    const LPARAM at = MAKELPARAM(p.x, p.y);
    HWND window = m_dialog->GetSafeHwnd();
    SendMessageW(window, WM_MOUSEMOVE, 0, at);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
  }

  // Waits for the next tracking steps of the UI thread.
  bool WaitForTrackSteps(UINT steps) {
    const UINT target = m_handler->GetTrackStepsRun() + steps;
    return PumpUntil([&] { return m_handler->GetTrackStepsRun() >= target; }, kTrackWaitMs + 100 * steps);
  }

  std::vector<std::string> LogLines(const char* containing) {
    std::vector<std::string> lines;
    for (const std::string& line : kittest::SplitCrLf(kittest::ReadText(m_kit.File(L"kit.log"))))
      if (line.find(containing) != std::string::npos) lines.push_back(line);
    return lines;
  }

  kittest::ScratchKit m_kit;
  CDlgBase* m_dialog = nullptr;          // owned by the kit
  CDuiHandlerMain* m_handler = nullptr;  // owned by the kit
};

// Three suites over the same fixture, so each stays well inside its time limit.
class SettingsUi : public MainHandlerTest {};
class SectionNavigation : public MainHandlerTest {};
class MainHandlerEvents : public MainHandlerTest {};

// ---------------------------------------------------------------------------------------
// Settings and controls

TEST_F(SettingsUi, ReadyDialogShowsTheStoredSettingsAndStartsTracking) {
  CDuiHandlerMain& handler = Open();
  EXPECT_EQ(0u, CheckOf(L"tishikaijishijian"));
  EXPECT_EQ(1u, CheckOf(L"xiugaitishi"));
  EXPECT_FALSE(RadioOf(L"xiufufangshi1"));
  EXPECT_FALSE(RadioOf(L"xiufufangshi2"));
  EXPECT_TRUE(RadioOf(L"xiufufangshi3"));
  EXPECT_FALSE(RadioOf(L"xiufufangshi4"));
  EXPECT_FALSE(RadioOf(L"baocunweizhi1"));
  EXPECT_TRUE(RadioOf(L"baocunweizhi2"));
  EXPECT_FALSE(RadioOf(L"ziqidongtixing1"));
  EXPECT_FALSE(RadioOf(L"ziqidongtixing2"));
  EXPECT_TRUE(RadioOf(L"ziqidongtixing3"));
  EXPECT_STREQ(L"E:\\Patches\\", TitleOf(L"richeditlujing"));
  EXPECT_TRUE(handler.IsTrackerRunning());
  EXPECT_EQ(0, handler.GetLastScrollPosition());
}

TEST_F(SettingsUi, UnusualStoredValuesSelectNothingAndAreSavedBackUnchanged) {
  // A check box keeps any number; radio values no button carries select nothing.
  WriteSettings({"7", "1", "abc", "1", "0", "1", "E:\\P\\", "E:\\P\\", "5", "1", "-2", "1"});
  Open();
  EXPECT_EQ(7u, CheckOf(L"tishikaijishijian"));
  EXPECT_EQ(0u, CheckOf(L"xiugaitishi"));
  for (LPCWSTR name :
       {L"xiufufangshi1", L"xiufufangshi2", L"xiufufangshi3", L"xiufufangshi4", L"baocunweizhi1",
        L"baocunweizhi2", L"ziqidongtixing1", L"ziqidongtixing2", L"ziqidongtixing3"})
    EXPECT_FALSE(RadioOf(name)) << CString(name).GetString();

  Click(L"btnyes");
  ASSERT_TRUE(PumpUntil([&] { return m_dialog->IsEndRequested(); }));
  // The check box that showed "abc" as unchecked now says so.
  EXPECT_EQ(SettingsFile({"7", "1", "0", "1", "0", "1", "E:\\P\\", "E:\\P\\", "5", "1", "-2", "1"}),
            ReadSettings());
}

TEST_F(SettingsUi, SaveWritesTheControlsKeepsTheLoadedPathAndEndsTheDialog) {
  CDuiHandlerMain& handler = Open();
  dynamic_cast<CCheckButton*>(Named(L"tishikaijishijian"))->SetChecked(TRUE);
  dynamic_cast<CCheckButton*>(Named(L"xiugaitishi"))->SetChecked(FALSE);
  dynamic_cast<CDuiRadioButton*>(Named(L"xiufufangshi4"))->SetChecked(TRUE);
  dynamic_cast<CDuiRadioButton*>(Named(L"baocunweizhi1"))->SetChecked(TRUE);
  dynamic_cast<CDuiRadioButton*>(Named(L"ziqidongtixing2"))->SetChecked(TRUE);
  // The field only shows the folder; without a "baocunlujing" the loaded one is saved.
  dynamic_cast<CControlBaseFont*>(Named(L"richeditlujing"))->SetTitleAndRedraw(L"typed over");

  Click(L"btnyes");
  ASSERT_TRUE(PumpUntil([&] { return m_dialog->IsEndRequested(); }));
  EXPECT_EQ(IDCANCEL, m_dialog->GetModalResult());
  EXPECT_FALSE(handler.IsTrackerRunning());
  EXPECT_EQ(
      SettingsFile({"1", "1", "0", "0", "4", "2", "E:\\Patches\\", "D:\\Default\\", "1", "1", "2", "2"}),
      ReadSettings());
}

TEST_F(SettingsUi, ReadingBackTakesThePathSourceAndTheLowestSelectedButton) {
  // A package with a "baocunlujing" gives the path back from it; a group whose buttons
  // are not grouped together may show two choices, and the lower number wins.
  std::string xml = Replaced(FixtureXml(), R"(<text name="richeditlujing")",
                             R"(<text name="baocunlujing" pos="10,600,400,620" title="F:\From\Field\"/>)"
                             R"(<text name="richeditlujing")");
  xml = Replaced(xml, R"(name="xiufufangshi4" group="xiufu")", R"(name="xiufufangshi4" group="apart")");
  CDuiHandlerMain& handler = Open(xml);
  dynamic_cast<CDuiRadioButton*>(Named(L"xiufufangshi2"))->SetChecked(TRUE);
  dynamic_cast<CDuiRadioButton*>(Named(L"xiufufangshi4"))->SetChecked(TRUE);
  ASSERT_TRUE(RadioOf(L"xiufufangshi2") && RadioOf(L"xiufufangshi4"));

  handler.ReadSettingsFromUi();
  EXPECT_EQ("2", handler.GetSettings().m_strXiufuFangshi);
  EXPECT_STREQ(L"F:\\From\\Field\\", handler.GetSettings().m_strBaocunLujing);
}

TEST_F(SettingsUi, RestoringTheDefaultsSetsTheControlsWritesTheFileAndStaysOpen) {
  CDuiHandlerMain& handler = Open();
  Click(L"huifumoren");
  EXPECT_EQ(1u, CheckOf(L"tishikaijishijian"));
  EXPECT_EQ(0u, CheckOf(L"xiugaitishi"));
  EXPECT_TRUE(RadioOf(L"xiufufangshi2"));
  EXPECT_FALSE(RadioOf(L"xiufufangshi3"));
  EXPECT_STREQ(L"D:\\Default\\", TitleOf(L"richeditlujing"));
  EXPECT_TRUE(RadioOf(L"baocunweizhi1"));
  EXPECT_TRUE(RadioOf(L"ziqidongtixing2"));
  EXPECT_EQ(
      SettingsFile({"1", "1", "0", "0", "2", "2", "D:\\Default\\", "D:\\Default\\", "1", "1", "2", "2"}),
      ReadSettings());
  PumpPending();
  EXPECT_FALSE(m_dialog->IsEndRequested());
  EXPECT_TRUE(handler.IsTrackerRunning());
}

TEST_F(SettingsUi, RestoringWithoutSomeControlsKeepsTheirValuesButNotTheRadioGroups) {
  // No boot assistant check box, no path field and no reminder buttons: the check box's and
  // the path's values stay, the radio group still takes its default.
  std::string xml = Replaced(FixtureXml(), R"(name="tishikaijishijian")", R"(name="renamed.check")");
  xml = Replaced(xml, R"(name="richeditlujing")", R"(name="renamed.path")");
  for (const char* n : {"1", "2", "3"})
    xml = Replaced(xml, std::string("name=\"ziqidongtixing") + n + "\"",
                   std::string("name=\"renamed.radio") + n + "\"");
  Open(xml);
  Click(L"huifumoren");
  EXPECT_EQ(
      SettingsFile({"0", "1", "0", "0", "2", "2", "E:\\Patches\\", "D:\\Default\\", "1", "1", "2", "2"}),
      ReadSettings());
}

// Ends the kit's modal dialogs that open inside a call (the message box, the login dialog)
// from a thread timer, which their modal loop dispatches, and records the title of the
// probe control of each.
class ModalDialogCloser {
 public:
  explicit ModalDialogCloser(LPCWSTR probe) {
    s_probe = probe;
    s_texts.clear();
    s_closed.clear();
    s_owner = nullptr;
    m_timer = SetTimer(nullptr, 0, 30, &Tick);
  }
  ~ModalDialogCloser() { KillTimer(nullptr, m_timer); }
  const std::vector<CString>& Texts() const { return s_texts; }
  HWND Owner() const { return s_owner; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    DuiSystem* kit = DuiSystem::ObtainInstance();
    for (int i = 0; i < kit->GetDialogCount(); ++i) {
      CDlgBase* dialog = kit->GetDialogAt(i);
      HWND window = dialog != nullptr ? dialog->GetSafeHwnd() : nullptr;
      if (window == nullptr || !IsWindowVisible(window) ||
          std::find(s_closed.begin(), s_closed.end(), window) != s_closed.end())
        continue;
      auto* probe = dynamic_cast<CControlBaseFont*>(dialog->FindControlByName(s_probe));
      if (probe == nullptr) continue;
      s_closed.push_back(window);
      s_texts.push_back(probe->GetTitleText());
      s_owner = GetWindow(window, GW_OWNER);
      PostMessageW(window, WM_KIT_ENDDIALOG, IDOK, 0);
    }
  }

  UINT_PTR m_timer = 0;
  static inline CString s_probe;
  static inline std::vector<CString> s_texts;
  static inline std::vector<HWND> s_closed;
  static inline HWND s_owner = nullptr;
};

// The folder picker the handler opens runs its own modal loop inside the click; a thread
// timer, which that loop dispatches, finds it (owned by the main dialog) and ends it.
class FolderPickerCloser {
 public:
  FolderPickerCloser(HWND owner, WPARAM command) {
    s_owner = owner;
    s_command = command;
    s_seen = false;
    s_titleShown = false;
    m_timer = SetTimer(nullptr, 0, 50, &Tick);
  }
  ~FolderPickerCloser() { KillTimer(nullptr, m_timer); }
  bool Seen() const { return s_seen; }
  bool TitleShown() const { return s_titleShown; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), &Visit, 0);
  }
  static BOOL CALLBACK Visit(HWND window, LPARAM) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (s_seen || !IsWindowVisible(window) || wcscmp(className, L"#32770") != 0 ||
        GetWindow(window, GW_OWNER) != s_owner)
      return TRUE;
    s_seen = true;
    EnumChildWindows(window, &FindTitle, 0);
    PostMessageW(window, WM_COMMAND, s_command, 0);
    return FALSE;
  }
  static BOOL CALLBACK FindTitle(HWND child, LPARAM) {
    wchar_t text[64] = {};
    GetWindowTextW(child, text, 64);
    if (wcscmp(text, L"请选择补丁保存目录：") == 0) s_titleShown = true;
    return TRUE;
  }

  UINT_PTR m_timer = 0;
  static inline HWND s_owner = nullptr;
  static inline WPARAM s_command = 0;
  static inline bool s_seen = false;
  static inline bool s_titleShown = false;
};

TEST_F(SettingsUi, FolderPickerCancelKeepsTheFolderAndAPickReplacesIt) {
  CDuiHandlerMain& handler = Open();
  {
    FolderPickerCloser closer(m_dialog->GetSafeHwnd(), IDCANCEL);
    Click(L"xuanzemulu");
    ASSERT_TRUE(closer.Seen()) << "the picker opens over the main dialog";
    EXPECT_TRUE(closer.TitleShown());
  }
  EXPECT_STREQ(L"E:\\Patches\\", TitleOf(L"richeditlujing"));
  EXPECT_STREQ(L"E:\\Patches\\", handler.GetSettings().m_strBaocunLujing);

  // Confirmed at once, the picker gives the folder it starts on, the desktop.
  {
    FolderPickerCloser closer(m_dialog->GetSafeHwnd(), IDOK);
    Click(L"xuanzemulu");
    ASSERT_TRUE(closer.Seen());
  }
  wchar_t desktop[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE));
  EXPECT_STREQ(desktop, TitleOf(L"richeditlujing"));
  EXPECT_STREQ(desktop, handler.GetSettings().m_strBaocunLujing);

  // Nothing is written until the user saves.
  EXPECT_EQ(SettingsFile(kStored), ReadSettings());
  Click(L"btnyes");
  ASSERT_TRUE(PumpUntil([&] { return m_dialog->IsEndRequested(); }));
  SettingsValues saved = kStored;
  saved[6] = kittest::Narrow(desktop);
  EXPECT_EQ(SettingsFile(saved), ReadSettings());
}

TEST_F(SettingsUi, PickedFolderNeedsThePathField) {
  // Without a path field the pick has nowhere to show and changes nothing.
  CDuiHandlerMain& handler = Open(Replaced(FixtureXml(), R"(name="richeditlujing")", R"(name="renamed")"));
  handler.ApplyPickedFolder(L"C:\\Elsewhere\\");
  EXPECT_STREQ(L"E:\\Patches\\", handler.GetSettings().m_strBaocunLujing);
}

// ---------------------------------------------------------------------------------------
// Section navigation

TEST_F(SectionNavigation, SectionClicksScrollThePaneAndMoveTheMarker) {
  struct Case {
    LPCWSTR item;
    int position;  // the pane's position after the click, from 500
  } cases[] = {
      {L"kaijixiaozhushou", 0},
      {L"liulanqifanghu", 140},
      {L"loudongxiufufangshi", 340},
      {L"budingbaocunshezhi", 630},
      {L"ruanjianziqidongtixing", 920},
      // Above and below the five: the marker moves, the pane stays.
      {L"qidongxiangshezhi", 500},
      {L"ziwobaohu1", 500},
  };
  CDuiHandlerMain& handler = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.item).GetString());
    Pane()->SetScrollPosition(500);
    Click(c.item);
    EXPECT_EQ(c.position, Pane()->GetScrollPosition());
    EXPECT_EQ(BoundsOf(c.item), MarkerBounds());
    EXPECT_EQ(c.position, handler.GetLastScrollPosition());
  }

  // The tracker leaves the marker on the clicked item until the pane moves again.
  ASSERT_TRUE(WaitForTrackSteps(2));
  EXPECT_EQ(BoundsOf(L"ziwobaohu1"), MarkerBounds());
}

TEST_F(SectionNavigation, SectionClicksWithoutTheNavigationControls) {
  struct Case {
    const char* label;
    const char* from;
    const char* to;
    int position;  // after a click on "budingbaocunshezhi" from 500
    bool markerMoves;
  } cases[] = {
      // Without the marker or its panel the pane goes to the top and nothing moves.
      {"no marker", R"(name="yixuanze")", R"(name="renamed")", 0, false},
      {"no item panel", R"(name="xuanzexiang")", R"(name="renamed")", 0, false},
      // Without a first item to measure the stack by, the marker moves and the pane stays.
      {"no first item", R"(name="kaijixiaozhushou")", R"(name="renamed")", 500, true},
      {"first item of no height", R"(name="kaijixiaozhushou" pos="0,40,150,70")",
       R"(name="kaijixiaozhushou" pos="0,40,150,40")", 500, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Open(Replaced(FixtureXml(), c.from, c.to));
    CControlBase* marker = Named(L"yixuanze");
    const CRect before = marker != nullptr ? marker->GetBounds() : CRect();
    Pane()->SetScrollPosition(500);
    Click(L"budingbaocunshezhi");
    EXPECT_EQ(c.position, Pane()->GetScrollPosition());
    if (marker != nullptr) {
      EXPECT_EQ(c.markerMoves ? BoundsOf(L"budingbaocunshezhi") : before, marker->GetBounds());
    }
    DuiSystem::ObtainInstance()->DeleteDialog(m_dialog);
  }
}

TEST_F(SectionNavigation, ScrollingMovesTheMarkerToTheSectionOfThePosition) {
  struct Case {
    int position;
    LPCWSTR item;  // NULL: the empty rectangle
  } cases[] = {
      {139, L"kaijixiaozhushou"},
      {140, L"liulanqifanghu"},
      {339, L"liulanqifanghu"},
      {340, L"loudongxiufufangshi"},
      {629, L"loudongxiufufangshi"},
      {630, L"budingbaocunshezhi"},
      {919, L"budingbaocunshezhi"},
      {920, L"ruanjianziqidongtixing"},
      {100000, L"ruanjianziqidongtixing"},
      {-1, nullptr},
      {0, L"kaijixiaozhushou"},
  };
  CDuiHandlerMain& handler = Open();
  const CRect parked(1, 1, 2, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    const CRect expected = c.item != nullptr ? BoundsOf(c.item) : CRect(0, 0, 0, 0);
    Named(L"yixuanze")->SetBounds(parked);
    Pane()->SetScrollPosition(c.position);
    EXPECT_TRUE(PumpUntil([&] { return MarkerBounds() == expected; }, kTrackWaitMs));
    EXPECT_EQ(c.position, handler.GetLastScrollPosition());
  }
}

// Minimised from its title bar and brought back by a second start, or maximised, the
// dialog lays its controls out again from the markup, which puts the marker on its first
// place: it goes back to the item the user chose or the tracker marked.
TEST_F(SectionNavigation, MarkerStaysOnItsItemWhenTheWindowComesBack) {
  enum class Back { SecondStart, Maximised };
  const struct {
    const char* label;
    LPCWSTR clicked;  // NULL: the pane is scrolled to `position` instead
    int position;
    LPCWSTR marked;
    Back back;
  } cases[] = {
      {"chosen section, second start", L"budingbaocunshezhi", 630, L"budingbaocunshezhi", Back::SecondStart},
      {"item without a position, second start", L"ziwobaohu1", 0, L"ziwobaohu1", Back::SecondStart},
      {"scrolled section, second start", nullptr, 350, L"loudongxiufufangshi", Back::SecondStart},
      {"chosen section, maximised", L"budingbaocunshezhi", 630, L"budingbaocunshezhi", Back::Maximised},
  };
  auto block = std::make_unique<InstanceMessageBlock>();
  *block = {};
  block->uID = kInstanceMessageControlId;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Open();
    HWND window = m_dialog->GetSafeHwnd();
    if (c.clicked != nullptr) {
      Click(c.clicked);
    } else {
      Pane()->SetScrollPosition(c.position);
      ASSERT_TRUE(PumpUntil([&] { return m_handler->GetLastScrollPosition() == c.position; }, kTrackWaitMs));
    }
    ASSERT_EQ(BoundsOf(c.marked), MarkerBounds());

    if (c.back == Back::SecondStart) {
      SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      ASSERT_TRUE(IsIconic(window));
      ASSERT_TRUE(WaitForTrackSteps(2));
      EXPECT_EQ(1, DuiSystem::ObtainInstance()->DeliverInstanceBlock(*block));
      ASSERT_FALSE(IsIconic(window));
    } else {
      ShowWindow(window, SW_MAXIMIZE);
      ASSERT_TRUE(IsZoomed(window));
    }
    ASSERT_TRUE(WaitForTrackSteps(2));
    EXPECT_EQ(c.position, Pane()->GetScrollPosition());
    EXPECT_EQ(BoundsOf(c.marked), MarkerBounds());
    DuiSystem::ObtainInstance()->DeleteDialog(m_dialog);
    PumpPending();
  }
}

TEST_F(SectionNavigation, WheelOverThePaneMovesTheMarker) {
  Open();
  Pane()->SetScrollPosition(130);
  ASSERT_TRUE(PumpUntil([&] { return m_handler->GetLastScrollPosition() == 130; }, kTrackWaitMs));
  ASSERT_EQ(BoundsOf(L"kaijixiaozhushou"), MarkerBounds());

  // One notch towards the user scrolls one line (10 pixels) down, into the next section.
  CPoint p = Pane()->GetBounds().CenterPoint();
  SendMessageW(m_dialog->GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
  m_dialog->ClientToScreen(&p);
  SendMessageW(m_dialog->GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)),
               MAKELPARAM(p.x, p.y));
  ASSERT_EQ(140, Pane()->GetScrollPosition());
  EXPECT_TRUE(PumpUntil([&] { return MarkerBounds() == BoundsOf(L"liulanqifanghu"); }, kTrackWaitMs));
}

// ---------------------------------------------------------------------------------------
// The tracker's life

TEST_F(SectionNavigation, TrackerEndsWithTheDialogHoweverItEnds) {
  // Ended by the kit's own means (a standard OK button, "close-window:", the auto-close
  // timer all post the end message).
  CDuiHandlerMain& handler = Open();
  ASSERT_TRUE(handler.IsTrackerRunning());
  PostMessageW(m_dialog->GetSafeHwnd(), WM_KIT_ENDDIALOG, IDOK, 0);
  ASSERT_TRUE(PumpUntil([&] { return m_dialog->IsEndRequested(); }));
  EXPECT_FALSE(handler.IsTrackerRunning());

  // Ended by the close button.
  CDuiHandlerMain& second = Open();
  Click(L"SetClose");
  ASSERT_TRUE(PumpUntil([&] { return m_dialog->IsEndRequested(); }));
  EXPECT_EQ(IDCANCEL, m_dialog->GetModalResult());
  EXPECT_FALSE(second.IsTrackerRunning());

  // The window destroyed under a running tracker.
  CDuiHandlerMain& third = Open();
  ASSERT_TRUE(third.IsTrackerRunning());
  m_dialog->DestroyWindow();
  EXPECT_FALSE(third.IsTrackerRunning());
}

TEST_F(SectionNavigation, StepsArrivingAfterTheHandlerWentAreHarmless) {
  // The kit deletes its handlers before its dialogs: the tracker stops with the handler,
  // and a step already on its way reaches only the dialog.
  Open();
  Pane()->SetScrollPosition(700);
  const CRect marker = MarkerBounds();
  HWND window = m_dialog->GetSafeHwnd();
  PostMessageW(window, WM_SECTION_TRACK, 0, 0);
  ASSERT_TRUE(DuiSystem::ObtainInstance()->DropHandler(m_handler));
  m_handler = nullptr;
  PostMessageW(window, WM_SECTION_TRACK, 0, 0);
  PumpPending();
  EXPECT_EQ(marker, MarkerBounds());
  EXPECT_TRUE(IsWindow(window));
}

// ---------------------------------------------------------------------------------------
// The event table

TEST_F(MainHandlerEvents, EveryEventButHoverIsLogged) {
  CDuiHandlerMain& handler = Open();
  const size_t before = LogLines("CDuiHandlerMain::OnDuiMessage").size();
  EXPECT_EQ(0, handler.OnDuiMessage(4321, L"unknown", EVENT_CHECK_CHANGED, 5, 6));
  EXPECT_EQ(0, handler.OnDuiMessage(4321, L"unknown", EVENT_HOVER, 5, 6));
  EXPECT_EQ(0, handler.OnDuiMessage(4321, L"unknown", EVENT_HOVER_END, 5, 6));
  const std::vector<std::string> lines = LogLines("CDuiHandlerMain::OnDuiMessage");
  ASSERT_EQ(before + 2, lines.size());
  EXPECT_NE(std::string::npos, lines[before].find("DEBUG"));
  EXPECT_NE(
      std::string::npos,
      lines[before].find("CDuiHandlerMain::OnDuiMessage:uID=4321, name=unknown, msg=4, wParam=5, lParam=6"));
  EXPECT_NE(std::string::npos, lines[before + 1].find("msg=8,"));
}

TEST_F(MainHandlerEvents, RowsMatchOnNameAndCodeAndTheInstanceIdComesFirst) {
  CDuiHandlerMain& handler = Open();
  // The close button's name with another code, and a click under the instance id, close
  // nothing; an instance message without its block is refused.
  EXPECT_EQ(0, handler.OnDuiMessage(55, L"SetClose", EVENT_DOUBLE_CLICK, 0, 0));
  EXPECT_EQ(0, handler.OnDuiMessage(kInstanceMessageControlId, L"SetClose", EVENT_CLICK, 0, 0));
  PumpPending();
  EXPECT_FALSE(m_dialog->IsEndRequested());
  EXPECT_TRUE(handler.IsTrackerRunning());

  // "skin.wnd" reaches the background store, which refuses missing pointers.
  EXPECT_EQ(0, handler.OnDuiMessage(905, L"skin.wnd", 1, 0, 0));
  EXPECT_EQ(0, handler.OnDuiMessage(905, L"skin.wnd", 2, 2, 0));
  EXPECT_EQ(0, handler.OnDuiMessage(905, L"skin.wnd", 9, 0, 0));

  handler.OnTimerEvent(1, L"any");
  EXPECT_EQ(1, handler.OnDuiMessage(55, L"SetClose", EVENT_CLICK, 0, 0));
  ASSERT_TRUE(PumpUntil([&] { return m_dialog->IsEndRequested(); }));
  EXPECT_FALSE(handler.IsTrackerRunning());
}

// ---------------------------------------------------------------------------------------
// Dialogs the handler opens: the message box, the login dialog

// The box tells the cause in the window's language; the file and the system's number go to
// the log.
TEST_F(MainHandlerEvents, FailedSaveTellsTheUserAndKeepsTheWindowOpen) {
  const CString file = m_kit.File(L"ShezhiConfig.xml");
  struct Case {
    LPCWSTR button;
    const char* label;
    bool readOnly;  // marked read-only; otherwise held open by another program
    LPCWSTR told;
    const char* logged;
  } cases[] = {
      {L"btnyes", "save and close, file held by another program", false,
       L"设置未能保存：设置文件正被其他程序使用。原有的设置文件未被更改。", "(error "},
      {L"huifumoren", "restore the defaults, file held by another program", false,
       L"设置未能保存：设置文件正被其他程序使用。原有的设置文件未被更改。", "(error "},
      {L"btnyes", "save and close, file marked read-only", true,
       L"设置未能保存：设置文件被设为只读。原有的设置文件未被更改。", "read-only"},
  };
  CDuiHandlerMain& handler = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const size_t errorsBefore = LogLines("ERROR").size();
    const size_t notSavedBefore = LogLines("not saved").size();
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.readOnly) {
      ASSERT_TRUE(SetFileAttributesW(file, FILE_ATTRIBUTE_READONLY));
    } else {
      held = CreateFileW(file, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(INVALID_HANDLE_VALUE, held);
    }
    ModalDialogCloser closer(L"msgbox.text");
    Click(c.button);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    const bool stillReadOnly = (GetFileAttributesW(file) & FILE_ATTRIBUTE_READONLY) != 0;
    SetFileAttributesW(file, FILE_ATTRIBUTE_NORMAL);

    ASSERT_EQ(1u, closer.Texts().size()) << "one message box, closed by the user";
    const CString text = closer.Texts()[0];
    EXPECT_STREQ(c.told, text) << kittest::Narrow(text);
    EXPECT_EQ(m_dialog->GetSafeHwnd(), closer.Owner()) << "the box belongs to the main dialog";
    PumpPending();
    EXPECT_FALSE(m_dialog->IsEndRequested());
    EXPECT_TRUE(m_dialog->IsWindowVisible());
    EXPECT_TRUE(handler.IsTrackerRunning());
    EXPECT_EQ(SettingsFile(kStored), ReadSettings());
    EXPECT_EQ(c.readOnly, stillReadOnly) << "the file keeps its mark";
    EXPECT_LT(errorsBefore, LogLines("ERROR").size());
    const std::vector<std::string> notSaved = LogLines("not saved");
    ASSERT_EQ(notSavedBefore + 1, notSaved.size());
    EXPECT_NE(std::string::npos, notSaved.back().find("ShezhiConfig.xml")) << "the log names the file";
    EXPECT_NE(std::string::npos, notSaved.back().find(c.logged)) << notSaved.back();
  }
}

// A settings file the load could not read is kept before it is replaced, each time under a
// number of its own. With every number taken the save is refused: the user is told why and
// what to do, and once a kept copy is moved away the same button saves.
TEST_F(MainHandlerEvents, SaveWithEveryKeptCopyNameTakenSaysWhyAndSavesOnceOneIsMoved) {
  const std::string unreadable = "TishiKaijiShijian=0\r\n";
  m_kit.Write(L"ShezhiConfig.xml", unreadable);
  for (int number = 1; number <= 100; ++number)
    m_kit.Write(CSettingsModel::KeptFileName(number), "kept " + std::to_string(number));
  Open();
  {
    ModalDialogCloser closer(L"msgbox.text");
    Click(L"btnyes");
    ASSERT_EQ(1u, closer.Texts().size()) << "one message box, closed by the user";
    EXPECT_STREQ(
        L"设置未能保存：设置文件旁已存有100份无法读取的旧设置文件副本，须将它们删除或移走后才能保存设置。"
        L"原有的设置文件未被更改。",
        closer.Texts()[0])
        << kittest::Narrow(closer.Texts()[0]);
  }
  PumpPending();
  EXPECT_FALSE(m_dialog->IsEndRequested());
  EXPECT_EQ(unreadable, ReadSettings());
  const std::vector<std::string> notSaved = LogLines("not saved");
  ASSERT_EQ(1u, notSaved.size());
  EXPECT_NE(std::string::npos, notSaved[0].find("ShezhiConfig.xml.unreadable")) << notSaved[0];

  const CString moved = m_kit.File(CSettingsModel::KeptFileName(57));
  ASSERT_TRUE(MoveFileW(moved, moved + L".old"));
  Click(L"btnyes");
  ASSERT_TRUE(PumpUntil([&] { return m_dialog->IsEndRequested(); }));
  EXPECT_EQ(unreadable, kittest::ReadText(moved)) << "the freed number takes the copy";
  EXPECT_EQ(
      SettingsFile({"1", "1", "1", "1", "1", "1", "D:\\Quorvane\\", "D:\\Quorvane\\", "1", "1", "1", "1"}),
      ReadSettings());
}

// Causes a test cannot bring about on this machine (a full disk, a folder gone): each common
// one has its own sentence, and none shows a number or English.
TEST(SaveFailureText, CommonCausesHaveASentenceOfTheirOwnAndTheRestPointToTheLog) {
  const struct {
    DWORD error;
    LPCWSTR sentence;
  } cases[] = {
      {ERROR_ACCESS_DENIED, L"没有写入设置文件的权限。"},
      {ERROR_SHARING_VIOLATION, L"设置文件正被其他程序使用。"},
      {ERROR_LOCK_VIOLATION, L"设置文件正被其他程序使用。"},
      {ERROR_DISK_FULL, L"磁盘空间不足。"},
      {ERROR_HANDLE_DISK_FULL, L"磁盘空间不足。"},
      {ERROR_PATH_NOT_FOUND, L"找不到设置文件所在的文件夹。"},
      {ERROR_FILE_READ_ONLY, L"设置文件被设为只读。"},
      {0, L"设置中有无法写入文件的字符。"},
      {ERROR_INVALID_NAME, L"保存时出错，详细原因已记入日志。"},
      {ERROR_NOT_READY, L"保存时出错，详细原因已记入日志。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    SettingsSaveFailure failure;
    failure.error = c.error;
    failure.detail = L"Cannot replace the settings file C:\\x\\ShezhiConfig.xml (error 5); it is unchanged";
    const CString text = CDuiHandlerMain::SaveFailureText(failure);
    EXPECT_STREQ(CString(L"设置未能保存：") + c.sentence + L"原有的设置文件未被更改。", text)
        << kittest::Narrow(text);
  }
}

TEST_F(MainHandlerEvents, SecondStartTextIsShownAndAnEmptyOneBringsTheWindowBack) {
  Open();
  auto block = std::make_unique<InstanceMessageBlock>();
  *block = {};
  block->uID = kInstanceMessageControlId;
  wcscpy(block->data, L"--page 补丁");
  DuiSystem* kit = DuiSystem::ObtainInstance();
  {
    ModalDialogCloser closer(L"msgbox.text");
    EXPECT_EQ(1, kit->DeliverInstanceBlock(*block));
    ASSERT_EQ(1u, closer.Texts().size());
    EXPECT_STREQ(L"执行了命令行参数:--page 补丁", closer.Texts()[0]);
  }

  block->data[0] = L'\0';
  m_dialog->ShowWindow(SW_HIDE);
  ASSERT_FALSE(m_dialog->IsWindowVisible());
  EXPECT_EQ(1, kit->DeliverInstanceBlock(*block));
  EXPECT_TRUE(m_dialog->IsWindowVisible());
  EXPECT_FALSE(m_dialog->IsEndRequested());
}

// A control of a package may carry id 100 too: its events are not a second start's
// message, whatever their lParam holds, and only the block the kit is delivering is read.
TEST_F(MainHandlerEvents, EventsWithTheInstanceIdAreReadOnlyAsTheKitsOwnBlock) {
  CDuiHandlerMain& handler = Open();
  auto foreign = std::make_unique<InstanceMessageBlock>();
  *foreign = {};
  wcscpy(foreign->data, L"not from a second start");
  const struct {
    const char* label;
    UINT event;
    LPARAM lParam;
  } cases[] = {
      {"key press, key code", EVENT_KEY_PRESS, 0x41},
      {"hover, no value", EVENT_HOVER, 0},
      {"click, a block the kit did not deliver", EVENT_CLICK, reinterpret_cast<LPARAM>(foreign.get())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const size_t errorsBefore = LogLines("is not a second start's message").size();
    ModalDialogCloser closer(L"msgbox.text");
    EXPECT_EQ(0, handler.OnDuiMessage(kInstanceMessageControlId, L"pkg.control", c.event, 0, c.lParam));
    EXPECT_TRUE(closer.Texts().empty()) << "nothing was shown";
    EXPECT_EQ(errorsBefore + 1, LogLines("is not a second start's message").size());
  }
  EXPECT_FALSE(m_dialog->IsEndRequested());
}

TEST_F(MainHandlerEvents, TrayDoubleClickRunsTheLoginDialog) {
  CDuiHandlerMain& handler = Open();
  const int listed = DuiSystem::ObtainInstance()->GetDialogCount();
  {
    ModalDialogCloser closer(L"login.probe");
    EXPECT_EQ(1, handler.OnDuiMessage(800, L"tray.icon", 1, 0, 0));
    EXPECT_EQ(1u, closer.Texts().size());
  }
  EXPECT_EQ(listed, DuiSystem::ObtainInstance()->GetDialogCount()) << "removed once it has ended";
  {
    // A single press of the tray icon is not a double click.
    ModalDialogCloser closer(L"login.probe");
    EXPECT_EQ(0, handler.OnDuiMessage(800, L"tray.icon", 2, 0, 0));
    EXPECT_TRUE(closer.Texts().empty());
  }
}

TEST(HomeHandler, LogsEveryEventButHoverAndAnswersNone) {
  kittest::ScratchKit kit;
  kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"
                                                       R"(<res type="cfg" name="loglevel" value="1"/>)"));
  kit.Start();
  CDuiHandlerHome home;
  EXPECT_EQ(0u, home.GetReserved1());
  EXPECT_EQ(0u, home.GetReserved2());
  home.OnObjectReady();
  home.OnTimerEvent(3, L"t");
  for (UINT code : {EVENT_CLICK, EVENT_HOVER, EVENT_KEY_PRESS})
    EXPECT_EQ(0, home.OnDuiMessage(9, L"btnyes", code, 1, 2));
  std::vector<std::string> lines;
  for (const std::string& line : kittest::SplitCrLf(kittest::ReadText(kit.File(L"kit.log"))))
    if (line.find("CDuiHandlerHome::OnDuiMessage:") != std::string::npos) lines.push_back(line);
  ASSERT_EQ(2u, lines.size());
  EXPECT_NE(std::string::npos,
            lines[0].find("CDuiHandlerHome::OnDuiMessage:uID=9, name=btnyes, msg=2, wParam=1, lParam=2"));
  EXPECT_NE(std::string::npos, lines[1].find("msg=13,"));
}

}  // namespace
