// Dialogs built from dialog XML: construction, queued control values, frame and painting,
// the kit's private messages, and input routed to the controls.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "RefuseWindowCreation.h"
#include "kit/ControlBase.h"
#include "kit/ControlBaseFont.h"
#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DlgPopup.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/KitMessages.h"
#include "kit/TaskQueue.h"
#include "kit/controls/CheckButton.h"
#include "kit/controls/DlgSkin.h"
#include "platform/MessagePump.h"
#include "platform/TextConvert.h"
#include "tests/support/MessagePumping.h"

namespace {

// The template id given both to each CDlgBase constructor and to its Create call in these tests.
constexpr UINT kTemplate = 102;
// Upper bound for PumpUntil, in milliseconds, before a waited-for condition counts as failed.
constexpr DWORD kWaitMs = 3000;

// Runs the thread's messages through the windows' pre-translation, as the program's pump does.
void PumpPending() {
  // The loop passes a null window to PeekMessageW, so it drains the messages of every window of
  // this thread. Anything posted while one message is handled is taken in the same loop, and the
  // loop returns only when the queue is empty.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) platform::PumpMessage(&msg);
}

// Alternates between checking `done` and handling messages until the check passes or kWaitMs has
// gone by. It returns false on time-out so that callers can ASSERT on it. The condition is checked
// first, so a condition that is already true costs no wait.
bool PumpUntil(const std::function<bool()>& done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    // The subtraction is of unsigned DWORDs, so the elapsed time stays correct even when
    // GetTickCount wraps around between the two readings.
    if (GetTickCount() - start > kWaitMs) return false;
    // With no handles, this sleeps until input reaches the thread's queue or 10 ms pass, whichever
    // is first, so the loop neither spins nor misses posted messages.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    PumpPending();
  }
  return true;
}

// A control of the tests: takes the wheel and records it and the keys it is offered.
class ProbeControl : public CControlBase {
 public:
  // It is made no tab stop, so Tab moves in OpenButtons go only from button to button and never
  // stop on the probe.
  ProbeControl(HWND host, CDuiObject* parent) : CControlBase(host, parent) { m_tabStop = FALSE; }
  // The name that the registered factory matches in dialog XML, so `<probe .../>` elements build
  // this class.
  static LPCWSTR GetFactoryTag() { return L"probe"; }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  BOOL MatchesTag(LPCTSTR tag) const override { return wcscmp(tag, GetFactoryTag()) == 0; }
  // A vertical scroll is stored as its direction and a horizontal one as 100 plus its direction,
  // so one vector keeps both kinds apart. Returning TRUE claims the scroll, which the wheel test
  // reads back as a handled message.
  BOOL HandleScroll(BOOL vertical, UINT direction, CPoint) override {
    scrolls.push_back(vertical ? direction : 100 + direction);
    return TRUE;
  }
  // Returning FALSE leaves the key unconsumed, so the dialog still acts on it afterwards. The Tab
  // and Escape tests need this to see both the focus move and the key the probe was offered.
  BOOL HandleKeyDown(UINT key, UINT, UINT modifiers) override {
    keys.push_back({key, modifiers});
    return FALSE;
  }
  // Counts the animation timer's calls. Returning FALSE adds nothing to the timer test.
  BOOL HandleTimerTick() override {
    ++ticks;
    return FALSE;
  }
  // Each call is counted, so the repaint test can tell a fresh draw from a copied picture. The
  // fill colour is the one that the pixel checks expect.
  void DrawContent(CDC* pDC, CRect) override {
    ++draws;
    pDC->FillSolidRect(&m_bounds, RGB(0, 0x80, 0));
  }
  std::vector<UINT> scrolls;
  std::vector<std::pair<UINT, UINT>> keys;
  int ticks = 0;
  int draws = 0;
};

// One OnDuiMessage call as recorded: the control id, its name and the event code.
struct DuiMessage {
  UINT id;
  CString name;
  UINT msg;
};

// Records what the kit tells it, with the dialog's state at ready time.
class RecordingHandler : public CDuiHandler {
 public:
  // Takes its snapshot at the moment the kit reports the dialog ready. It can therefore show what
  // was already built and running by then, not what exists once Open returns.
  void OnObjectReady() override {
    ++readyCalls;
    auto* dialog = dynamic_cast<CDlgBase*>(GetAttachedObject());
    readyWhenReady = dialog != nullptr && dialog->IsReady();
    controlsWhenReady = dialog != nullptr ? dialog->GetBodyControls().size() : 0;
    // Asks whether the animation timer was already set when the handler was told.
    timerWhenReady = dialog != nullptr && dialog->HasTimerId(dialog->GetAnimationTimerId());
  }
  LRESULT OnDuiMessage(UINT uID, CString name, UINT uMsg, WPARAM, LPARAM) override {
    messages.push_back({uID, name, uMsg});
    return 0;
  }
  // Counts only EVENT_CLICK messages whose name matches, so hover and press events of the same
  // control are not counted.
  int ClicksOf(LPCWSTR name) const {
    int n = 0;
    for (const DuiMessage& m : messages) n += (m.name == name && m.msg == EVENT_CLICK) ? 1 : 0;
    return n;
  }
  int readyCalls = 0;
  bool readyWhenReady = false;
  size_t controlsWhenReady = 0;
  bool timerWhenReady = false;
  std::vector<DuiMessage> messages;
};

// Puts `attributes` in the dlg start tag and `content` between the tags. For example,
// DialogXml("width=\"200\"", "") gives an XML declaration, `<dlg width="200">`, a newline and
// `</dlg>`.
std::string DialogXml(const std::string& attributes, const std::string& content) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg " + attributes + ">\n" + content + "</dlg>\n";
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The kit needs a resource file before Start. These tests need no resources, so the file is
    // empty apart from what ResourceXml wraps around it.
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    m_kit.Start();
    // Registered after Start, on the running instance, so that each dialog built later can make
    // `probe` controls.
    DuiSystem::ObtainInstance()->AddControlFactory(MakeControlFactory<ProbeControl>());
  }
  void TearDown() override {
    // The dialog is deleted first and the queue drained after, so the messages its destruction
    // posts are handled inside this test and do not carry over into the next one.
    m_dialog.reset();
    PumpPending();
  }

  // Builds a dialog from the XML text and waits until it is ready. The handler, when
  // given, is attached before the window exists; `before` may queue values.
  CDlgBase& Open(const std::string& xml, RecordingHandler* handler = nullptr,
                 const std::function<void(CDlgBase&)>& before = {}) {
    // Assigning to m_dialog deletes any dialog opened earlier in the same test. A reference
    // returned by an earlier Open must not be used after the next one.
    m_dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
    m_dialog->SetXmlSource(CString(xml.c_str()));
    // The handler is bound before Create, so it is attached by the time the dialog reports itself
    // ready.
    if (handler != nullptr) m_dialog->BindHandler(handler);
    // Runs before Create, which is where the tests queue values with PresetControl to be applied
    // during initialisation.
    if (before) before(*m_dialog);
    EXPECT_TRUE(m_dialog->Create(kTemplate));
    // Handles what the new window posted to itself during creation before the caller inspects it.
    PumpPending();
    return *m_dialog;
  }

  // Body controls are searched first, then base controls, so one name lookup works for either
  // list.
  CControlBase* Named(LPCWSTR name) {
    CControlBase* control = m_dialog->FindControlByName(name);
    return control != nullptr ? control : m_dialog->FindBaseControlByName(name);
  }

  // Control bounds are client coordinates. This converts the control's centre to screen
  // coordinates for SetCursorPos and for WM_MOUSEWHEEL, which takes screen coordinates.
  CPoint CentreOnScreen(CControlBase* control) {
    CPoint p = control->GetBounds().CenterPoint();
    m_dialog->ClientToScreen(&p);
    return p;
  }

  kittest::ScratchKit m_kit;
  std::unique_ptr<CDlgBase> m_dialog;
};

// ---------------------------------------------------------------------------------------
// Construction

const char kBuiltXml[] =
    "<base>"
    "<button name=\"button.close\" id=\"902\" pos=\"-30,0,-0,30\"/>"
    "<area name=\"base.area\" pos=\"0,0,-0,40\"/>"
    "</base>"
    "<body>"
    "<rect name=\"r1\" pos=\"10,50,60,100\" color=\"FF0000\"/>"
    "<nosuch name=\"unknown\"/>"
    "<area name=\"body.area\" pos=\"0,40,-0,-0\"/>"
    "<button name=\"b1\" pos=\"100,50,160,80\" title=\"One\"/>"
    "</body>"
    "<body><button name=\"second.body\"/></body>";

TEST_F(DialogTest, BuildsSizeStyleAndControlListsFromXml) {
  RecordingHandler* handler = new RecordingHandler;
  DuiSystem::ObtainInstance()->AddHandlerUnique(handler);
  // The handler is both added to the kit and bound to this dialog, so OnObjectReady runs for this
  // dialog and is counted.
  CDlgBase& dlg = Open(DialogXml("width=\"320\" height=\"210\" title=\"Probe\"", kBuiltXml), handler);

  CRect window;
  dlg.GetWindowRect(&window);
  EXPECT_EQ(320, window.Width());
  EXPECT_EQ(210, window.Height());
  CRect client;
  dlg.GetClientRect(&client);
  // Window and client sizes are equal, so the 320 x 210 from the XML is entirely client area.
  EXPECT_EQ(window.Size(), client.Size()) << "the window has no non-client area";
  EXPECT_EQ(CRect(0, 0, 320, 210), dlg.GetBounds());
  EXPECT_EQ(CString(L"Probe"), dlg.GetWindowText());
  EXPECT_TRUE(dlg.IsWindowVisible());

  const DWORD style = dlg.GetStyle();
  EXPECT_EQ(0u, style & WS_CAPTION);
  EXPECT_EQ(0u, style & WS_THICKFRAME);
  EXPECT_NE(0u, style & WS_MINIMIZEBOX);
  EXPECT_NE(0u, dlg.GetExStyle() & WS_EX_TOOLWINDOW);
  EXPECT_EQ(0u, dlg.GetExStyle() & WS_EX_APPWINDOW);

  ASSERT_EQ(1u, dlg.GetBaseControls().size());
  ASSERT_EQ(1u, dlg.GetBaseDecorations().size());
  // The body has r1 and b1 as controls. body.area goes to the decorations, the unknown `nosuch`
  // builds nothing, and the button in the second `<body>` is never created.
  ASSERT_EQ(2u, dlg.GetBodyControls().size()) << "unknown tags are skipped, a second body is ignored";
  ASSERT_EQ(1u, dlg.GetBodyDecorations().size());
  EXPECT_EQ(CString(L"r1"), dlg.GetBodyControls()[0]->GetObjectName());
  // A pos of -30,0,-0,30 is measured from the right edge of the 320-wide dialog: left 320 - 30 =
  // 290 and right 320 - 0 = 320.
  EXPECT_EQ(CRect(290, 0, 320, 30), dlg.FindBaseControlByName(L"button.close")->GetBounds());
  EXPECT_EQ(nullptr, dlg.FindControlByName(L"second.body"));
  EXPECT_EQ(dlg.GetBodyDecorations()[0], dlg.FindControlByName(L"body.area"));
  EXPECT_EQ(nullptr, dlg.FindControlByName(L"button.close")) << "base controls are not body controls";
  // The second body control, b1, reports this dialog as its owner.
  EXPECT_EQ(&dlg, dlg.GetBodyControls()[1]->GetOwnerDialog(FALSE));

  EXPECT_EQ(1, handler->readyCalls);
  EXPECT_TRUE(handler->readyWhenReady);
  EXPECT_EQ(2u, handler->controlsWhenReady);
  // Together with the next line, the timer is set both before ready time and after it.
  EXPECT_TRUE(handler->timerWhenReady) << "the animation timer runs before the handler hears of the dialog";
  EXPECT_TRUE(dlg.HasTimerId(dlg.GetAnimationTimerId()));
  // Building the dialog also creates its tooltip window.
  EXPECT_NE(nullptr, dlg.GetTooltip().GetSafeHwnd());
}

// A dialog whose XML cannot be used gets no window at all: an empty one of no size could
// be neither seen nor closed. The failure names the source and the reason; the handler
// never hears of a dialog that is not there.
TEST_F(DialogTest, WithoutUsableXmlTheDialogGetsNoWindow) {
  // A dialog file cut off after `<body>`, for the "file cut short" row below.
  m_kit.Write(L"xml\\dlg_cut.xml", "<?xml version=\"1.0\"?>\n<dlg width=\"300\">\n<body>");
  const struct {
    const char* label;
    LPCWSTR fileName;
    std::string text;
    LPCWSTR reason;
  } cases[] = {
      {"inline text cut short", nullptr, "<?xml version=\"1.0\"?><dlg width=\"300\"", L"not well-formed"},
      {"inline text with another root", nullptr, "<?xml version=\"1.0\"?><other width=\"300\"/>",
       L"no \"dlg\" root"},
      {"file cut short", L"dlg_cut.xml", "", L"not well-formed"},
      {"file not found", L"dlg_none.xml", "", L"not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RecordingHandler* own = new RecordingHandler;
    DuiSystem::ObtainInstance()->AddHandlerUnique(own);
    m_dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
    // A row gives a file name or inline text but never both, so each row tests one source.
    if (c.fileName != nullptr) m_dialog->SetXmlName(c.fileName);
    if (!c.text.empty()) m_dialog->SetXmlSource(CString(c.text.c_str()));
    m_dialog->BindHandler(own);
    // Create's return value alone is not checked. Whatever it returns, no window may exist.
    EXPECT_FALSE(m_dialog->Create(kTemplate) && ::IsWindow(m_dialog->GetSafeHwnd()));
    EXPECT_EQ(nullptr, m_dialog->GetSafeHwnd());
    EXPECT_FALSE(m_dialog->IsReady());
    EXPECT_EQ(0, own->readyCalls);
    // The failure text must contain the row's reason. The text itself is streamed on failure so
    // that a mismatch shows what was written.
    EXPECT_GE(m_dialog->GetBuildFailure().Find(c.reason), 0) << m_dialog->GetBuildFailure().GetString();
    if (c.fileName != nullptr) {
      EXPECT_GE(m_dialog->GetBuildFailure().Find(c.fileName), 0) << m_dialog->GetBuildFailure().GetString();
    }
    // A modal run of such a dialog ends at once.
    EXPECT_EQ(-1, m_dialog->DoModal());
    // The dialog is deleted before the next row, so no state carries over between rows.
    m_dialog.reset();
  }
  // A dialog given no XML at all is built empty, as code that fills it itself expects.
  m_dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
  EXPECT_TRUE(m_dialog->Create(kTemplate));
  EXPECT_TRUE(m_dialog->IsReady());
  EXPECT_TRUE(m_dialog->GetBuildFailure().IsEmpty());
}

// A width or height that no screen can show, or too small to see and close: the main
// dialog is refused like one whose XML cannot be used (the program then says why and ends);
// any other dialog is logged and made a size that shows, with its corner on the work area.
TEST(DialogSize, ImpossibleSizesRefuseTheMainDialogAndAreMadeVisibleForOthers) {
  kittest::ScratchKit kit;
  kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"));
  DuiSystem* system = kit.Start();
  // These are the virtual screen's size, spanning all monitors, so the expected limits hold on
  // multi-monitor machines.
  const int screenWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  ASSERT_GT(screenWidth, 0);
  // The upper limit is four screen widths, capped at 32767. On a 1920-wide virtual screen the text
  // is "32..7680".
  const std::string widthLimit = "32.." + std::to_string(std::min(32767, 4 * screenWidth));
  const std::string heightLimit = "32.." + std::to_string(std::min(32767, 4 * screenHeight));
  const struct Case {
    const char* label;
    std::string attributes;
    CSize shown;          // the other dialog's window size
    std::string problem;  // empty: the size is used as given
  } cases[] = {
      {"huge width", "width=\"99999999999\" height=\"300\"", CSize(screenWidth, 300),
       "its width 1000000 is outside " + widthLimit},
      {"negative height", "width=\"400\" height=\"-99999999999\"", CSize(400, 100),
       "its height -1000000 is outside " + heightLimit},
      {"both", "width=\"99999999999\" height=\"-99999999999\"", CSize(screenWidth, 100),
       "its width 1000000 is outside " + widthLimit + " and its height -1000000 is outside " + heightLimit},
      {"zero width", "width=\"0\" height=\"300\"", CSize(100, 300), "its width 0 is outside " + widthLimit},
      {"no size at all", "", CSize(100, 100),
       "its width 0 is outside " + widthLimit + " and its height 0 is outside " + heightLimit},
      {"one pixel", "width=\"1\" height=\"1\"", CSize(100, 100),
       "its width 1 is outside " + widthLimit + " and its height 1 is outside " + heightLimit},
      {"one pixel too narrow", "width=\"31\" height=\"300\"", CSize(100, 300),
       "its width 31 is outside " + widthLimit},
      {"one pixel too low", "width=\"400\" height=\"31\"", CSize(400, 100),
       "its height 31 is outside " + heightLimit},
      {"smallest", "width=\"32\" height=\"32\"", CSize(32, 32), ""},
      {"four screens wide", "width=\"" + std::to_string(4 * screenWidth) + "\" height=\"32\"",
       CSize(4 * screenWidth, 32), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(testsupport::WriteFileBytes(kit.File(L"kit.log"), ""));
    const CString xml(DialogXml(c.attributes, "").c_str());
    // The empty name makes this the main dialog. The next assertion checks that it is the first
    // dialog the kit lists, which is what makes it main.
    CDlgBase* main = system->CreateDialogFromXml(xml, nullptr, L"", TRUE, kTemplate, TRUE);
    ASSERT_EQ(main, system->GetDialogAt(0));
    // The main dialog must get a window exactly when the row expects no problem.
    const bool mainBuilt = main->Create(kTemplate) && ::IsWindow(main->GetSafeHwnd());
    EXPECT_EQ(c.problem.empty(), mainBuilt);
    // A second dialog from the same XML, named "other". Unlike the main one, it must always be
    // built.
    CDlgBase* other = system->CreateDialogFromXml(xml, nullptr, L"other", TRUE, kTemplate, TRUE);
    ASSERT_TRUE(other->Create(kTemplate));
    PumpPending();

    CRect window;
    other->GetWindowRect(&window);
    // The other dialog's shown size. For example, "huge width" becomes screenWidth x 300, and a
    // height of 31 or less becomes 100, as in "one pixel too low" (400 x 100).
    EXPECT_EQ(c.shown, window.Size());
    EXPECT_EQ(CRect(0, 0, c.shown.cx, c.shown.cy), other->GetBounds());
    CRect workArea;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    // Only the top-left corner has to lie in the work area; a window four screens wide still
    // overhangs to the right.
    EXPECT_TRUE(workArea.PtInRect(window.TopLeft())) << window.left << "," << window.top;

    const std::string log = kittest::ReadText(kit.File(L"kit.log"));
    if (c.problem.empty()) {
      EXPECT_TRUE(main->GetBuildFailure().IsEmpty());
      EXPECT_EQ(std::string::npos, log.find("ERROR")) << log;
    } else {
      std::string failure;
      ASSERT_TRUE(WideToUtf8(main->GetBuildFailure().GetString(), failure));
      // When the XML is given as inline text, the failure names its source as "the dialog's XML
      // text".
      EXPECT_EQ("The dialog the dialog's XML text cannot be built: " + c.problem, failure);
      // One ERROR line for each: the main dialog refused, the other one resized.
      const std::string resized = c.problem + "; it is made " + std::to_string(c.shown.cx) + " x " +
                                  std::to_string(c.shown.cy);
      // ErrorLines returns only the ERROR lines, and the log was emptied at the start of the row,
      // so exactly these two must appear.
      const std::vector<std::string> errors = kittest::ErrorLines(kit.File(L"kit.log"));
      EXPECT_EQ((std::vector<std::string>{failure, "The dialog the dialog's XML text: " + resized}), errors) << log;
    }
    // Both dialogs are deleted through the kit, so the next row's main dialog is again the first
    // one listed.
    system->DeleteDialog(other);
    system->DeleteDialog(main);
  }
}

// Popups take the same check, against the screens themselves: a popup cannot be dragged to
// show a part beyond them. The skin picker opened by its button and a menu opened by a
// "menu:" button, each from a file of the row's size, clicked for real. A menu taller than
// the screens is fitted without a word; its markup asked for nothing wrong.
TEST(DialogSize, PopupsOfImpossibleSizeAreLoggedAndShownWithinTheScreens) {
  kittest::ScratchKit kit;
  kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>
<res type="xml" name="dlg_skin" file="dlg_skin.xml"/>)"));
  kit.Start();
  // The rectangle spans all monitors and starts at the virtual screen's origin, which can be
  // negative.
  const CRect screens(CPoint(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)),
                      CSize(GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)));
  ASSERT_GT(screens.Width(), 0);
  // Popup sizes are checked against the screens themselves, from 0 up to their full width or
  // height, not against the dialog limits above.
  const std::string across = "0.." + std::to_string(screens.Width());
  const std::string down = "0.." + std::to_string(screens.Height());
  // Builds `count` menu items. A hundred of them make a menu taller than the screens.
  auto menuRows = [](int count) {
    std::string rows;
    for (int i = 0; i < count; ++i) rows += "<menuitem title=\"Row " + std::to_string(i) + "\"/>";
    return rows;
  };
  const struct Case {
    const char* label;
    LPCWSTR button;  // the button clicked: the skin button, or a "menu:" button
    std::string file;
    CSize shown;
    std::string problem;  // empty: the size is used as given, nothing logged
  } cases[] = {
      {"picker that fits", L"button.skin", R"(<popup width="140" height="110"/>)", CSize(140, 110), ""},
      {"picker larger than the screens", L"button.skin", R"(<popup width="32767" height="32767"/>)",
       screens.Size(),
       "The popup dlg_skin.xml: its width 32767 is outside " + across + " and its height 32767 is outside " +
           down + "; it is made " + std::to_string(screens.Width()) + " x " + std::to_string(screens.Height())},
      {"picker wider than the screens", L"button.skin", R"(<popup width="99999" height="110"/>)",
       CSize(screens.Width(), 110),
       "The popup dlg_skin.xml: its width 99999 is outside " + across + "; it is made " +
           std::to_string(screens.Width()) + " x 110"},
      // A menu, like a drop-down list, is as tall as its rows: a long one is the usual case.
      {"menu taller than the screens", L"open", "<menu width=\"160\">" + menuRows(100) + "</menu>",
       CSize(160, screens.Height()), ""},
      {"menu taller and wider than the screens", L"open", "<menu width=\"3000\">" + menuRows(100) + "</menu>",
       screens.Size(),
       "The popup menu_rows.xml: its width 3000 is outside " + across + "; it is made " +
           std::to_string(screens.Width()) + " x " + std::to_string(screens.Height())},
      {"menu of no size at all", L"open", R"(<menu width="0" top-height="1" bottom-height="-1"/>)", CSize(100, 100),
       "The popup menu_rows.xml: its width 0 and its height 0 leave nothing to see; it is made 100 x 100"},
      {"picker of a negative size", L"button.skin", R"(<popup width="-5" height="-5"/>)", CSize(100, 100),
       "The popup dlg_skin.xml: its width -5 is outside " + across + " and its height -5 is outside " + down +
           "; it is made 100 x 100"},
  };

  // One dialog serves every row. The base holds the skin button, and the body holds "open", whose
  // `menu:` action opens the popup from menu_rows.xml.
  CDlgBase* dialog = DuiSystem::ObtainInstance()->CreateDialogFromXml(
      CString(DialogXml("width=\"300\" height=\"200\"",
                        R"(<base><button name="button.skin" id="904" pos="250,4,270,24"/></base>
<body><button name="open" pos="20,60,120,90" action="menu:menu_rows.xml"/></body>)")
                  .c_str()),
      nullptr, L"", TRUE, kTemplate, TRUE);
  ASSERT_TRUE(dialog->Create(kTemplate));
  // Moves the dialog off the screen's corner so the cursor moves below land on its buttons.
  dialog->SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dialog->ShowWindow(SW_SHOW);
  PumpPending();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(testsupport::WriteFileBytes(kit.File(L"kit.log"), ""));
    // Rewrites the file of the popup that this row's button opens, so each click reads the row's
    // markup.
    kit.Write(c.button == std::wstring(L"open") ? L"menu_rows.xml" : L"dlg_skin.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + c.file);
    CControlBase* button = dialog->FindBaseControlByName(c.button);
    if (button == nullptr) button = dialog->FindControlByName(c.button);
    ASSERT_NE(nullptr, button);
    CPoint centre = button->GetBounds().CenterPoint();
    dialog->ClientToScreen(&centre);
    // From beside the button, so that the move onto it is real whatever the last row left.
    SetCursorPos(centre.x - 1, centre.y);
    PumpPending();
    SetCursorPos(centre.x, centre.y);
    // Clicking before the dialog registers the hover would not press the button, so the test waits
    // for it.
    ASSERT_TRUE(PumpUntil([&] { return dialog->GetHoveredControl() == button; }));
    testsupport::PressAndRelease();
    CDlgPopup* popup = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
      // The open menu is found through its button and the skin picker through the dialog, so the
      // wait covers both kinds.
      popup = c.button == std::wstring(L"open") ? button->GetOpenPopup() : dialog->GetSkinPicker();
      return popup != nullptr && popup->IsWindowVisible();
    }));
    PumpPending();

    CRect window;
    popup->GetWindowRect(&window);
    EXPECT_EQ(c.shown, window.Size());
    CRect within;
    // If the window's intersection with the screens equals the window, then the popup lies wholly
    // within the screens.
    within.IntersectRect(window, screens);
    EXPECT_EQ(window, within) << window.left << "," << window.top;
    const std::vector<std::string> errors = kittest::ErrorLines(kit.File(L"kit.log"));
    // An empty problem means the log must have no ERROR line at all, which is the case for a menu
    // that was only fitted.
    EXPECT_EQ(c.problem.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.problem}, errors);
    // The popup is closed before the next row, which reopens it from a rewritten file.
    popup->DestroyWindow();
    PumpPending();
  }
  DuiSystem::ObtainInstance()->DeleteDialog(dialog);
}

// A dialog of more controls than one load builds is refused whole, as one whose XML cannot
// be used: the main dialog with the reason (the program says it and ends), any other gets
// no window. Controls of the files its panels include count with its own.
TEST(DialogControlCount, DialogOfMoreControlsThanOneLoadBuildsIsRefusedWithOneError) {
  kittest::ScratchKit kit;
  kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"));
  // The most controls one load may build. A body of exactly this many rects must still build.
  const int limit = 5000;
  auto rects = [](int count) {
    std::string text;
    text.reserve(size_t(count) * 40);
    for (int i = 0; i < count; ++i) text += "<rect name=\"r" + std::to_string(i) + "\" pos=\"0,0,20,20\"/>\n";
    return text;
  };
  // 3000 controls per include. Two includes give 6000, which is over 5000 only when counted
  // together.
  kit.Write(L"part.xml", "<?xml version=\"1.0\"?>\n<div>" + rects(3000) + "</div>");
  DuiSystem* system = kit.Start();
  const struct {
    const char* label;
    std::string body;
    size_t built;  // body controls of a dialog that is built; 0: refused
  } cases[] = {
      {"100,000 siblings", rects(100000), 0},
      {"two included files over the limit together",
       R"(<div pos="0,0,100,100" xml="part.xml"/><div pos="0,0,100,100" xml="part.xml"/>)", 0},
      {"siblings at the limit", rects(limit), size_t(limit)},
  };
  // The reason is the same for both dialogs. Only the way each source is named differs between
  // them.
  const std::string problem = "it and the files it includes hold more than " + std::to_string(limit) + " controls";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(testsupport::WriteFileBytes(kit.File(L"kit.log"), ""));
    const CString xml(DialogXml("width=\"300\" height=\"200\"", "<body>" + c.body + "</body>").c_str());
    CDlgBase* main = system->CreateDialogFromXml(xml, nullptr, L"", TRUE, kTemplate, TRUE);
    ASSERT_EQ(main, system->GetDialogAt(0));
    // Neither the main nor the other dialog gets a window when the count is over the limit.
    // Refusal is not limited to the main dialog here.
    EXPECT_EQ(c.built != 0, main->Create(kTemplate) && ::IsWindow(main->GetSafeHwnd()));
    CDlgBase* other = system->CreateDialogFromXml(xml, nullptr, L"other", TRUE, kTemplate, TRUE);
    EXPECT_EQ(c.built != 0, other->Create(kTemplate) && ::IsWindow(other->GetSafeHwnd()));
    PumpPending();

    const std::vector<std::string> errors = kittest::ErrorLines(kit.File(L"kit.log"));
    if (c.built != 0) {
      // At the limit every rect is built and none are dropped: 5000 body controls in each dialog.
      EXPECT_EQ(c.built, main->GetBodyControls().size());
      EXPECT_EQ(c.built, other->GetBodyControls().size());
      EXPECT_TRUE(errors.empty()) << errors.front();
    } else {
      std::string failure;
      ASSERT_TRUE(WideToUtf8(main->GetBuildFailure().GetString(), failure));
      EXPECT_EQ("The dialog the dialog's XML text cannot be built: " + problem, failure);
      // One ERROR line per refused dialog. The named one is given as "other (the dialog's XML
      // text)".
      EXPECT_EQ((std::vector<std::string>{failure,
                                          "The dialog other (the dialog's XML text) cannot be built: " + problem}),
                errors);
    }
    system->DeleteDialog(other);
    system->DeleteDialog(main);
  }
}

// When both a file name and inline text are set, the width of 222 from the file is used, not the
// 333 from the text.
TEST_F(DialogTest, XmlFileTakesPrecedenceOverInlineText) {
  m_kit.Write(L"xml\\dlg_probe.xml", DialogXml("width=\"222\" height=\"111\"", ""));
  m_dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
  m_dialog->SetXmlName(L"dlg_probe.xml");
  m_dialog->SetXmlSource(CString(DialogXml("width=\"333\" height=\"111\"", "").c_str()));
  ASSERT_TRUE(m_dialog->Create(kTemplate));
  EXPECT_EQ(222, m_dialog->GetDialogSize().cx);
}

// No appwin attribute and appwin="0" both give a tool window, which has no taskbar button. Only
// appwin="1" removes that style.
TEST_F(DialogTest, AppwinDecidesTheTaskbarButton) {
  struct Case {
    const char* attribute;
    bool toolWindow;
  } cases[] = {{"", true}, {"appwin=\"0\"", true}, {"appwin=\"1\"", false}};
  for (const Case& c : cases) {
    CDlgBase& dlg = Open(DialogXml(std::string("width=\"200\" height=\"100\" ") + c.attribute, ""));
    EXPECT_EQ(c.toolWindow, (dlg.GetExStyle() & WS_EX_TOOLWINDOW) != 0) << c.attribute;
  }
}

TEST_F(DialogTest, QueuedValuesAreAppliedWhileTheDialogInitialises) {
  const std::string body =
      "<body>"
      "<rect name=\"r1\" pos=\"10,10,50,50\"/>"
      "<button name=\"b1\" pos=\"60,10,120,40\" title=\"Before\"/>"
      "<chkbtn name=\"c1\" pos=\"10,60,40,90\" check=\"true\"/>"
      "<chkbtn name=\"c2\" pos=\"50,60,80,90\"/>"
      "<chkbtn name=\"c3\" pos=\"90,60,120,90\"/>"
      "</body>";
  // PresetControl queues values before the window exists. The dialog applies them as it
  // initialises, after the XML values, so they win.
  CDlgBase& dlg = Open(DialogXml("width=\"300\" height=\"200\"", body), nullptr, [](CDlgBase& d) {
    // An empty control name addresses the dialog itself, so this turns the 300-pixel-wide XML
    // dialog into a 500-pixel one.
    d.PresetControl(L"", L"width", L"500");
    d.PresetControl(L"r1", L"visible", L"0");
    d.PresetControl(L"r1", L"title", L"ignored");  // a rectangle has no title
    d.PresetControl(L"r1", L"image", L"none.png");
    d.PresetControl(L"b1", L"title", L"After");
    d.PresetControl(L"b1", L"disable", L"1");
    d.PresetControl(L"c1", L"check", L"TRUE");
    d.PresetControl(L"c2", L"check", L"true");
    d.PresetControl(L"c3", L"check", L"1");
    // A name that matches no control is ignored and does not stop the rest of the queue from
    // applying.
    d.PresetControl(L"missing", L"visible", L"0");
    d.PresetControl(L"b1", L"Visible", L"0");  // kinds are case-sensitive
  });
  CRect window;
  dlg.GetWindowRect(&window);
  EXPECT_EQ(500, window.Width()) << "a queued width overrides the XML";
  EXPECT_FALSE(dlg.FindControlByName(L"r1")->IsVisible());
  auto* button = dynamic_cast<CControlBaseFont*>(dlg.FindControlByName(L"b1"));
  ASSERT_NE(nullptr, button);
  EXPECT_EQ(CString(L"After"), button->GetTitleText());
  EXPECT_TRUE(button->IsDisabled());
  // The "Visible" entry is ignored, so b1 is still shown.
  EXPECT_TRUE(button->IsVisible());
  // c1 is checked in the XML but ends unchecked after "TRUE", c2 is checked after "true", and c3
  // stays unchecked after "1". Only the exact lowercase text turns the check on.
  EXPECT_FALSE(dynamic_cast<CCheckButton*>(dlg.FindControlByName(L"c1"))->IsChecked());
  EXPECT_TRUE(dynamic_cast<CCheckButton*>(dlg.FindControlByName(L"c2"))->IsChecked());
  EXPECT_FALSE(dynamic_cast<CCheckButton*>(dlg.FindControlByName(L"c3"))->IsChecked());
}

// frame.png becomes one base decoration covering the whole 200 x 100 dialog, but only when the XML
// has a body, even an empty one.
TEST_F(DialogTest, FramePictureIsMadeOnlyWithABody) {
  CDlgBase& with = Open(DialogXml("width=\"200\" height=\"100\" frame=\"frame.png\"", "<body/>"));
  ASSERT_EQ(1u, with.GetBaseDecorations().size());
  EXPECT_EQ(CRect(0, 0, 200, 100), with.GetBaseDecorations()[0]->GetBounds());
  CDlgBase& without = Open(DialogXml("width=\"200\" height=\"100\" frame=\"frame.png\"", ""));
  EXPECT_TRUE(without.GetBaseDecorations().empty());
}

// Calls ApplyAttribute directly on a dialog that has no window. `loading` says whether the call is
// part of building from XML.
TEST(DialogAttributes, ResultsOfTheDialogAttributes) {
  kittest::ScratchKit kit;
  kit.Start();
  CDlgBase dlg(kTemplate, nullptr);
  struct Case {
    LPCWSTR name;
    LPCWSTR value;
    BOOL loading;
    HRESULT result;
  } cases[] = {
      {L"resize", L"", TRUE, E_FAIL},          {L"resize", L"1", TRUE, 1},
      {L"resize", L"1", FALSE, 0},             {L"img-ecm", L"1", TRUE, 0},
      {L"width", L"40", TRUE, 1},              {L"crbk", L"102030", TRUE, 1},
      {L"img-shadow", L"", TRUE, E_FAIL},      {L"img-shadow", L"missing.png", TRUE, E_FAIL},
      {L"img-shadow", L"skin:nothing", TRUE, E_FAIL}, {L"Width", L"40", TRUE, E_FAIL},
      {L"nosuch", L"1", TRUE, E_FAIL},         {L"name", L"main", TRUE, 1},
  };
  for (const Case& c : cases) {
    // For example, resize="1" gives 1 while loading and 0 outside loading. Attribute names are
    // case-sensitive, so "Width" fails, and an unusable shadow image gives E_FAIL.
    EXPECT_EQ(c.result, dlg.ApplyAttribute(c.name, c.value, c.loading)) << kittest::Narrow(c.name);
  }
  // Only the successful calls leave their values: the width of 40 and the resize setting.
  EXPECT_EQ(40, dlg.GetDialogSize().cx);
  EXPECT_EQ(1, dlg.GetResize());
  EXPECT_EQ(nullptr, dlg.GetShadowImage());
  EXPECT_TRUE(dlg.MatchesTag(L"dlg"));
  EXPECT_FALSE(dlg.MatchesTag(L"Dlg"));
}

// A shadow size of 0 gets no shadow window. 25 gets one but keeps a size of 0, while 6 gets one
// and keeps 6.
TEST_F(DialogTest, ShadowWindowOnlyForAUsableShadowSize) {
  struct Case {
    const char* size;
    bool attached;
    int kept;
  } cases[] = {{"0", false, 0}, {"25", true, 0}, {"6", true, 6}};
  for (const Case& c : cases) {
    CDlgBase& dlg = Open(DialogXml(std::string("width=\"200\" height=\"100\" shadow-size=\"") + c.size + "\"", ""));
    HWND shadow = dlg.GetShadow().GetShadowWindow();
    // Neither a null window nor the value -1 counts as an attached shadow window.
    EXPECT_EQ(c.attached, shadow != nullptr && shadow != reinterpret_cast<HWND>(-1)) << c.size;
    EXPECT_EQ(c.kept, dlg.GetShadow().GetShadowSize()) << c.size;
  }
}

// ---------------------------------------------------------------------------------------
// Window

// Hiding or destroying a dialog window takes Wine about two seconds without a window
// manager, so the dialog tests are split over several suites.
class DialogWindowTest : public DialogTest {};

// Pixels are read back from the screen, so the window is made topmost and brought to the
// foreground to keep other windows from covering it.
TEST_F(DialogWindowTest, PaintsBackgroundAndControlsThroughTheMemoryBitmap) {
  CDlgBase& dlg = Open(DialogXml("width=\"200\" height=\"120\" topmost=\"1\" crbk=\"102030\"",
                                 "<body><rect name=\"r1\" pos=\"20,20,60,60\" color=\"FF0000\"/></body>"));
  dlg.SetForegroundWindow();
  dlg.InvalidateRect(nullptr, TRUE);
  dlg.UpdateWindow();
  PumpPending();
  HDC dc = GetDC(dlg.m_hWnd);
  // crbk="102030" paints the background as RGB(0x10, 0x20, 0x30), and the red rect shows at its
  // centre, (40, 40).
  EXPECT_EQ(RGB(0x10, 0x20, 0x30), GetPixel(dc, 5, 5)) << "background colour";
  EXPECT_EQ(RGB(0x10, 0x20, 0x30), GetPixel(dc, 150, 100));
  EXPECT_EQ(RGB(0xFF, 0, 0), GetPixel(dc, 40, 40)) << "the rectangle";
  ReleaseDC(dlg.m_hWnd, dc);
}

// One base probe and one hidden body probe, so the test covers both lists and hidden controls.
TEST_F(DialogWindowTest, AnimationTimerTicksEveryTopLevelControl) {
  CDlgBase& dlg = Open(DialogXml("width=\"200\" height=\"100\"",
                                 "<base><probe name=\"base.p\" pos=\"0,0,10,10\"/></base>"
                                 "<body><probe name=\"body.p\" pos=\"20,0,30,10\" show=\"0\"/></body>"));
  auto* base = dynamic_cast<ProbeControl*>(Named(L"base.p"));
  auto* body = dynamic_cast<ProbeControl*>(Named(L"body.p"));
  ASSERT_TRUE(base != nullptr && body != nullptr);
  EXPECT_TRUE(PumpUntil([&] { return base->ticks >= 2 && body->ticks >= 2; })) << "hidden controls tick too";
  // A timer id that is not the animation timer's must not tick the controls. The count read next
  // is the baseline for the real tick.
  dlg.OnTimerTick(dlg.GetAnimationTimerId() + 1000);
  const int before = base->ticks;
  dlg.OnTimerTick(dlg.GetAnimationTimerId());
  EXPECT_EQ(before + 1, base->ticks);
}

// For a resizable 300 x 200 dialog, x from 0 to 2 is the left edge and x from 297 to 299 the right
// edge. Near the bottom the corners reach y = 197, where the middle of the edge is still client
// area.
TEST_F(DialogWindowTest, HitTestGivesSizingBordersOnlyWhenResizable) {
  CDlgBase& dlg = Open(DialogXml("width=\"300\" height=\"200\" resize=\"1\"", ""));
  EXPECT_NE(0u, dlg.GetStyle() & WS_THICKFRAME);
  struct Case {
    int x, y;
    LRESULT hit;
  } cases[] = {
      {1, 1, HTTOPLEFT},       {3, 197, HTBOTTOMLEFT}, {298, 2, HTTOPRIGHT}, {297, 197, HTBOTTOMRIGHT},
      {2, 100, HTLEFT},        {297, 100, HTRIGHT},    {296, 100, HTCLIENT}, {150, 2, HTTOP},
      {150, 198, HTBOTTOM},    {150, 197, HTCLIENT},   {3, 100, HTCLIENT},   {150, 100, HTCLIENT},
  };
  auto hitAt = [&](int x, int y) {
    CPoint p(x, y);
    dlg.ClientToScreen(&p);
    return dlg.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
  };
  for (const Case& c : cases) EXPECT_EQ(c.hit, hitAt(c.x, c.y)) << c.x << "," << c.y;

  // Maximised, the border width is 0, so even the outermost pixels are client area.
  dlg.ShowWindow(SW_MAXIMIZE);
  PumpPending();
  EXPECT_EQ(0, dlg.GetBorderWidth());
  EXPECT_EQ(HTCLIENT, hitAt(0, 0)) << "a maximised window has no sizing edges";
  EXPECT_EQ(HTCLIENT, hitAt(1, 100));

  // Without resize="1", even the corner pixel is client area.
  CDlgBase& fixed = Open(DialogXml("width=\"300\" height=\"200\"", ""));
  CPoint corner(1, 1);
  fixed.ClientToScreen(&corner);
  EXPECT_EQ(HTCLIENT, fixed.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)));
}

// The XML size is also the minimum size. A resize to 100 x 50 leaves the dialog at 300 x 200, and
// 400 x 250 is applied in full.
TEST_F(DialogWindowTest, KeepsItsMinimumSize) {
  CDlgBase& dlg = Open(DialogXml("width=\"300\" height=\"200\" resize=\"1\"", ""));
  dlg.SetWindowPos(nullptr, 0, 0, 100, 50, SWP_NOMOVE | SWP_NOZORDER);
  CRect window;
  dlg.GetWindowRect(&window);
  EXPECT_EQ(300, window.Width());
  EXPECT_EQ(200, window.Height());
  dlg.SetWindowPos(nullptr, 0, 0, 400, 250, SWP_NOMOVE | SWP_NOZORDER);
  dlg.GetWindowRect(&window);
  EXPECT_EQ(400, window.Width());
  EXPECT_EQ(CRect(0, 0, 400, 250), dlg.GetBounds()) << "the dialog's bounds follow the client area";
}

TEST_F(DialogWindowTest, EndDialogMessageEndsWithItsCodeAndStopsTheTimers) {
  // Any code is passed through unchanged, including one such as 42 that is no standard button id.
  for (int code : {IDOK, IDCANCEL, IDYES, IDNO, 42}) {
    CDlgBase& dlg = Open(DialogXml("width=\"200\" height=\"100\"", ""));
    const UINT timer = dlg.GetAnimationTimerId();
    ASSERT_TRUE(dlg.HasTimerId(timer));
    // The message is posted, so it takes effect only when the queue is pumped.
    dlg.PostMessage(WM_KIT_ENDDIALOG, WPARAM(code), 0);
    ASSERT_TRUE(PumpUntil([&] { return dlg.IsEndRequested(); })) << code;
    EXPECT_EQ(code, dlg.GetModalResult());
    // Ending the dialog also kills the animation timer.
    EXPECT_FALSE(dlg.HasTimerId(timer)) << code;
  }
}

TEST_F(DialogWindowTest, CloseButtonEndsOrHidesTheDialog) {
  CDlgBase& ending = Open(DialogXml("width=\"200\" height=\"100\"",
                                    "<base><button name=\"button.close\" id=\"902\" pos=\"170,0,200,30\"/></base>"));
  // A press on the control with id 902 is not enough. Only the click that follows ends the dialog,
  // with IDCANCEL.
  ending.OnChildEvent(902, EVENT_PRESS, 0, 0);
  PumpPending();
  EXPECT_FALSE(ending.IsEndRequested()) << "only a click closes";
  ending.OnChildEvent(902, EVENT_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return ending.IsEndRequested(); }));
  EXPECT_EQ(IDCANCEL, ending.GetModalResult());

  CDlgBase& closing = Open(DialogXml("width=\"200\" height=\"100\"",
                                     "<base><button name=\"button.close\" pos=\"170,0,200,30\"/></base>"));
  // This close button has no id, yet WM_CLOSE still ends the dialog with IDCANCEL.
  closing.SendMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([&] { return closing.IsEndRequested(); }));
  EXPECT_EQ(IDCANCEL, closing.GetModalResult());

  CDlgBase& hiding = Open(DialogXml("width=\"200\" height=\"100\"",
                                    "<base><button name=\"button.close\" id=\"55\" action=\"hide-window\" "
                                    "pos=\"170,0,200,30\"/></base>"));
  // With action="hide-window", the press alone hides the window, and the dialog is not ended.
  hiding.OnChildEvent(55, EVENT_PRESS, 0, 0);
  EXPECT_FALSE(hiding.IsWindowVisible()) << "hidden already on the press";
  PumpPending();
  EXPECT_FALSE(hiding.IsEndRequested());
}

// The system close command always does something, whatever the XML holds.
TEST_F(DialogWindowTest, WithoutCloseButtonWmCloseEndsTheDialog) {
  CDlgBase& dlg = Open(DialogXml("width=\"200\" height=\"100\"", ""));
  dlg.SendMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([&] { return dlg.IsEndRequested(); }));
  EXPECT_EQ(IDCANCEL, dlg.GetModalResult());
}

// Hiding on close needs a way back: the main dialog has one only through a tray icon, so
// without one it ends instead. Other dialogs hide as their XML says.
TEST_F(DialogWindowTest, MainDialogHidesOnCloseOnlyWithATrayIcon) {
  const std::string hiding = DialogXml("width=\"200\" height=\"100\"",
                                       "<base><button name=\"button.close\" action=\"hide-window\" "
                                       "pos=\"170,0,200,30\"/></base>");
  DuiSystem* kit = DuiSystem::ObtainInstance();
  // "main" is created first, so the kit lists it at index 0 and treats it as the main dialog.
  CDlgBase* main = kit->CreateDialogFromXml(CString(hiding.c_str()), nullptr, L"main", TRUE, kTemplate, TRUE);
  ASSERT_NE(nullptr, main);
  ASSERT_EQ(main, kit->GetDialogAt(0));
  ASSERT_TRUE(main->Create(kTemplate));
  CDlgBase* other = kit->CreateDialogFromXml(CString(hiding.c_str()), nullptr, L"other", TRUE, kTemplate, TRUE);
  ASSERT_TRUE(other->Create(kTemplate));
  PumpPending();
  // A cbSize of 0 in the tray record means no tray icon has been added.
  ASSERT_EQ(0u, kit->GetTrayIconRecord().cbSize);

  // A dialog that is not main hides as its XML says and stays alive.
  other->SendMessage(WM_CLOSE);
  PumpPending();
  EXPECT_FALSE(other->IsWindowVisible());
  EXPECT_FALSE(other->IsEndRequested());

  // The main dialog has no tray icon to come back through, so the same XML ends it with IDCANCEL
  // instead of hiding it.
  main->SendMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([&] { return main->IsEndRequested(); }));
  EXPECT_EQ(IDCANCEL, main->GetModalResult());
}

// A task for the UI thread that records the thread it ran on and the outcome it was told.
class RecordingTask : public Orlenta::IBaseTask {
 public:
  // Marked to run on the UI thread, so the worker hands it over to the main dialog's window rather
  // than running it itself.
  explicit RecordingTask(BOOL result) : IBaseTask(1), m_result(result) { SetRunsOnUiThread(); }
  BOOL RunTask(TaskQueue*) override {
    ranOn = GetCurrentThreadId();
    return m_result;
  }
  // Stores the outcome value the queue reports. It stays 0 until the task is finished.
  void FinishTask(TaskQueue*, UINT outcome) override { finished = outcome; }
  DWORD ranOn = 0;
  UINT finished = 0;

 private:
  BOOL m_result;
};

TEST_F(DialogWindowTest, RunsOnlyTheTasksItsKitsWorkerHandsOver) {
  CDlgBase& dlg = Open(DialogXml("width=\"200\" height=\"100\"", ""));
  TaskQueue* queue = DuiSystem::ObtainInstance()->GetTaskQueue();
  // While the kit lists no dialog, there is no window to hand UI tasks to.
  EXPECT_EQ(nullptr, queue->GetMainDialogWindow()) << "a dialog the kit does not list is not its main dialog";
  // As the kit's main dialog (it leaves the list when the fixture deletes it).
  DuiSystem::ObtainInstance()->AppendDialog(&dlg);
  EXPECT_EQ(dlg.m_hWnd, queue->GetMainDialogWindow());
  for (BOOL result : {TRUE, FALSE}) {
    auto* task = new RecordingTask(result);
    // The extra reference keeps the task alive after the queue is done with it, so its fields can
    // still be read. The Release below drops it.
    task->AddRef();
    queue->AddTask(task);
    // The worker is woken so that it takes the task and hands it to the dialog window, which the
    // pump below serves.
    queue->WakeWorker();
    ASSERT_TRUE(PumpUntil([&] { return task->finished != 0; }));
    EXPECT_EQ(GetCurrentThreadId(), task->ranOn);
    // TRUE and FALSE from RunTask are reported as different outcomes, 3 and 1.
    EXPECT_EQ(result ? 3u : 1u, task->finished);
    task->Release();
  }

  // Any process can send this message number to the window: what is not the worker's
  // hand-over is ignored, and none of its values is followed as a pointer.
  RecordingTask task(TRUE);
  task.AddRef();
  const struct {
    WPARAM wParam;
    LPARAM lParam;
  } foreign[] = {
      {WPARAM(&task), LPARAM(queue)},  // a live task and the kit's queue, yet nothing handed over
      {WPARAM(&task), 0},
      {0, LPARAM(queue)},
      {0x10, 0x20},
      {0x10, LPARAM(queue)},
      {WPARAM(&task), 0x20},
  };
  for (const auto& message : foreign) {
    SCOPED_TRACE(message.wParam);
    // Each foreign message is both sent and posted, so the synchronous path and the queued path
    // are both checked.
    EXPECT_EQ(0, dlg.SendMessage(WM_KIT_RUNTASK, message.wParam, message.lParam));
    PostMessageW(dlg.m_hWnd, WM_KIT_RUNTASK, message.wParam, message.lParam);
    PumpPending();
    EXPECT_EQ(0u, task.ranOn);
    EXPECT_EQ(0u, task.finished);
  }

  // Destroying the window clears the kit's main dialog window even though the dialog object is
  // still listed.
  m_dialog->DestroyWindow();
  EXPECT_EQ(nullptr, queue->GetMainDialogWindow()) << "a destroyed dialog no longer receives tasks";
}

// A whole repaint with nothing changed copies the last composed picture; a part of the
// window, or any control asking for a redraw, has the controls drawn again.
TEST_F(DialogWindowTest, WholeRepaintWithNothingChangedCopiesTheComposedPicture) {
  CDlgBase& dlg = Open(DialogXml("width=\"200\" height=\"120\" topmost=\"1\" crbk=\"102030\"",
                                 "<body><probe name=\"p\" pos=\"20,20,60,60\"/>"
                                 "<rect name=\"r1\" pos=\"80,20,120,60\" color=\"FF0000\"/></body>"));
  // RDW_UPDATENOW paints before RedrawWindow returns, so draw counts can be read straight after.
  const auto repaint = [&](const RECT* part) {
    ::RedrawWindow(dlg.m_hWnd, part, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  };
  const auto pixel = [&](int x, int y) {
    HDC dc = GetDC(dlg.m_hWnd);
    const COLORREF color = GetPixel(dc, x, y);
    ReleaseDC(dlg.m_hWnd, dc);
    return color;
  };
  auto* probe = static_cast<ProbeControl*>(Named(L"p"));
  CControlBase* rect = Named(L"r1");
  ASSERT_TRUE(probe != nullptr && rect != nullptr);
  repaint(nullptr);
  // After one whole repaint the dialog holds a composed picture. The draw count after it is the
  // baseline.
  ASSERT_TRUE(dlg.IsComposedPictureCurrent());
  int draws = probe->draws;

  repaint(nullptr);
  EXPECT_EQ(draws, probe->draws) << "copied, not drawn again";
  EXPECT_EQ(RGB(0, 0x80, 0), pixel(40, 40));
  EXPECT_EQ(RGB(0xFF, 0, 0), pixel(100, 40));
  EXPECT_EQ(RGB(0x10, 0x20, 0x30), pixel(150, 100));

  // A 50 x 50 part overlapping the probe at 20..60, so the probe is drawn again.
  const RECT part = {0, 0, 50, 50};
  repaint(&part);
  EXPECT_EQ(++draws, probe->draws) << "a part of the window is drawn again";

  // Outside loading, a colour change is accepted and returns 1.
  ASSERT_EQ(1, rect->ApplyAttribute(L"color", L"0000FF", FALSE));
  // The rect's redraw request marks the composed picture stale, so the next whole repaint draws
  // every control again and shows blue.
  rect->RequestRedraw(TRUE, FALSE);
  EXPECT_FALSE(dlg.IsComposedPictureCurrent());
  repaint(nullptr);
  EXPECT_EQ(++draws, probe->draws);
  EXPECT_EQ(RGB(0, 0, 0xFF), pixel(100, 40)) << "the new look, not the kept picture";
  EXPECT_TRUE(dlg.IsComposedPictureCurrent());
}

class DialogBehaviourTest : public DialogTest {};

// "under" (10..60) and "over" (40..90) overlap, while "apart" (120..150) touches neither.
TEST_F(DialogBehaviourTest, RepaintOfAControlRefreshesTheControlsDrawnOverIt) {
  CDlgBase& dlg = Open(DialogXml("width=\"200\" height=\"100\" topmost=\"1\"",
                                 "<body>"
                                 "<rect name=\"under\" pos=\"10,10,60,60\" color=\"FF0000\"/>"
                                 "<rect name=\"over\" pos=\"40,40,90,90\" color=\"00FF00\"/>"
                                 "<rect name=\"apart\" pos=\"120,10,150,40\" color=\"0000FF\"/>"
                                 "</body>"));
  dlg.UpdateWindow();
  PumpPending();
  CControlBase* under = Named(L"under");
  CControlBase* over = Named(L"over");
  CControlBase* apart = Named(L"apart");
  ASSERT_TRUE(over->IsImageCurrent() && apart->IsImageCurrent());
  // Redrawing "under" invalidates the control whose bounds overlap it but not the distant one.
  // Otherwise the repaint of "under" would paint over "over".
  dlg.OnChildRedraw(under->GetBounds(), TRUE, under);
  EXPECT_FALSE(under->IsImageCurrent());
  EXPECT_FALSE(over->IsImageCurrent()) << "drawn over the repainted control";
  EXPECT_TRUE(apart->IsImageCurrent());
  dlg.UpdateWindow();
  HDC dc = GetDC(dlg.m_hWnd);
  // (50, 50) lies in both rects and stays green, the colour of the later "over", which is drawn
  // after the repaint.
  EXPECT_EQ(RGB(0, 0xFF, 0), GetPixel(dc, 50, 50)) << "the later control stays on top";
  ReleaseDC(dlg.m_hWnd, dc);
}

TEST_F(DialogBehaviourTest, WindowButtonsMinimiseAndMaximise) {
  CDlgBase& dlg = Open(DialogXml("width=\"200\" height=\"100\" resize=\"1\"",
                                 "<base><button name=\"button.min\" pos=\"0,0,10,10\"/>"
                                 "<button id=\"901\" pos=\"10,0,20,10\"/></base>"));
  // The minimise button has no id in the XML, so its id is read from the control that was built.
  const UINT minId = dlg.FindBaseControlByName(L"button.min")->GetObjectId();
  // Id 901 maximises on a click only. The press before it leaves the window unchanged.
  dlg.OnChildEvent(901, EVENT_PRESS, 0, 0);
  EXPECT_FALSE(dlg.IsZoomed()) << "only a click";
  dlg.OnChildEvent(901, EVENT_CLICK, 0, 0);
  EXPECT_TRUE(dlg.IsZoomed());
  // HandleMaximizeRequest on a maximised dialog restores it and returns FALSE.
  EXPECT_FALSE(dlg.HandleMaximizeRequest()) << "a second request restores";
  EXPECT_FALSE(dlg.IsZoomed());
  dlg.OnChildEvent(minId, EVENT_CLICK, 0, 0);
  EXPECT_TRUE(dlg.IsIconic());
}

TEST_F(DialogBehaviourTest, DoubleClickOnTheCaptionMaximises) {
  CDlgBase& dlg = Open(DialogXml("width=\"200\" height=\"100\" resize=\"1\"",
                                 "<base><area name=\"win.caption\" pos=\"0,0,-0,30\"/>"
                                 "<button id=\"906\" pos=\"0,0,-0,30\" response=\"0\"/></base>"));
  // y = 50 lies below the 30-pixel-high caption area, so the double-click does nothing.
  dlg.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 50));
  PumpPending();
  EXPECT_FALSE(dlg.IsZoomed()) << "below the caption";
  dlg.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 10));
  EXPECT_TRUE(PumpUntil([&] { return dlg.IsZoomed() != FALSE; })) << "the base control with id 906 is the caption";
}

TEST_F(DialogBehaviourTest, KeepsOneOpenPopupAndClosesIt) {
  // The cursor is parked away from the dialog so that no control is hovered, which the focus check
  // below depends on.
  SetCursorPos(0, 0);
  CDlgBase& dlg = Open(DialogXml("width=\"200\" height=\"100\"", "<body><button name=\"b\" pos=\"0,0,80,20\"/></body>"));
  // b gets the keyboard focus, which the second OpenPopup takes away because b is not hovered.
  dlg.MoveKeyboardFocus(Named(L"b"));

  auto* first = new CDlgPopup;  // deletes itself with its window
  WeakRef<CWnd> firstRef = first->GetWeakRef();
  // The rectangle is in client coordinates, and OpenPopup places the popup at their screen
  // equivalent.
  dlg.OpenPopup(CRect(10, 20, 110, 60), WM_USER + 20, first);
  ASSERT_TRUE(first->IsWindow());
  EXPECT_EQ(first, dlg.GetOpenPopup());
  CRect placed;
  first->GetWindowRect(&placed);
  CPoint corner(10, 20);
  dlg.ClientToScreen(&corner);
  EXPECT_EQ(corner, CPoint(placed.left, placed.top)) << "placed in screen coordinates";

  auto* second = new CDlgPopup;
  WeakRef<CWnd> secondRef = second->GetWeakRef();
  dlg.OpenPopup(CRect(10, 20, 110, 60), WM_USER + 20, second);
  EXPECT_FALSE(first->IsOpen()) << "opening another popup closes the first";
  EXPECT_EQ(second, dlg.GetOpenPopup());
  EXPECT_EQ(nullptr, dlg.GetKeyboardFocusOwner()) << "a focus control that is not hovered loses the focus";
  // The first popup is closed by the dialog and deletes itself, which the weak reference shows
  // once it is empty.
  EXPECT_TRUE(PumpUntil([&] { return !firstRef; }));

  // A popup that went by itself is no longer the open one.
  second->DestroyWindow();
  EXPECT_TRUE(PumpUntil([&] { return !secondRef; }));
  EXPECT_EQ(nullptr, dlg.GetOpenPopup());
  // Called when no popup is open, to show that such a call is harmless.
  dlg.ClosePopup();

  auto* third = new CDlgPopup;
  WeakRef<CWnd> thirdRef = third->GetWeakRef();
  dlg.OpenPopup(CRect(0, 0, 50, 50), WM_USER + 20, third);
  dlg.ClosePopup();
  EXPECT_EQ(nullptr, dlg.GetOpenPopup());
  EXPECT_TRUE(PumpUntil([&] { return !thirdRef; }));
}

// A popup whose window cannot be made is freed by the dialog it was handed to.
TEST_F(DialogBehaviourTest, APopupWhoseWindowWasRefusedIsFreed) {
  // Counts live instances, so the test sees whether the refused popup was deleted.
  struct CountedPopup : CDlgPopup {
    explicit CountedPopup(int& live) : m_live(live) { ++m_live; }
    ~CountedPopup() override { --m_live; }
    int& m_live;
  };
  CDlgBase& dlg = Open(DialogXml("width=\"200\" height=\"100\"", ""));
  int live = 0;
  {
    // Window creation is refused only while `refuse` is in scope, so only this OpenPopup is
    // affected.
    kittest::RefuseWindowCreation refuse;
    ASSERT_TRUE(refuse.IsInstalled());
    dlg.OpenPopup(CRect(10, 20, 110, 60), WM_USER + 20, new CountedPopup(live));
  }
  EXPECT_EQ(0, live) << "freed, not leaked";
  EXPECT_EQ(nullptr, dlg.GetOpenPopup());
  dlg.ClosePopup();
}

TEST_F(DialogBehaviourTest, AutoCloseTimerHidesTheDialog) {
  SetCursorPos(0, 0);
  CDlgBase& dlg = Open(DialogXml("width=\"200\" height=\"100\"", ""));
  // The auto-close timer is started only once mouse tracking has stopped, since the cursor was
  // parked outside.
  ASSERT_TRUE(PumpUntil([&] { return !dlg.IsTracking(); })) << "the mouse is away from the window";
  // A delay of 0 starts no timer.
  dlg.StartAutoCloseTimer(0);
  EXPECT_EQ(0u, dlg.GetAutoCloseTimerId());
  dlg.StartAutoCloseTimer(50);
  ASSERT_NE(0u, dlg.GetAutoCloseTimerId());
  // After 50 ms the timer hides the dialog and clears its own id.
  EXPECT_TRUE(PumpUntil([&] { return !dlg.IsWindowVisible(); }));
  EXPECT_EQ(0u, dlg.GetAutoCloseTimerId());
}

TEST_F(DialogBehaviourTest, TooltipShowsOneToolForTheOwner) {
  CDlgBase& dlg = Open(DialogXml("width=\"200\" height=\"100\"", "<body><button name=\"b\" id=\"31\" pos=\"0,0,80,20\"/></body>"));
  CControlBase* owner = Named(L"b");
  // Given an owner, the dialog limits the tip width to the owner's width, 80 for bounds 0..80, and
  // records the owner's id, 31.
  dlg.ShowDialogTooltip(L"Tip text", TRUE, 0, CRect(0, 0, 80, 20), owner);
  EXPECT_EQ(1, dlg.GetTooltip().GetToolCount());
  // The single tool is registered on the dialog window with tool id 1.
  EXPECT_EQ(CString(L"Tip text"), dlg.GetTooltip().GetToolText(dlg.m_hWnd, 1));
  EXPECT_EQ(80, dlg.GetTooltip().GetMaxTipWidth()) << "the owner's width";
  EXPECT_EQ(31u, dlg.GetWindowTooltipOwner());
  dlg.ShowDialogTooltip(L"", FALSE, 0, CRect(), owner);
  EXPECT_EQ(0, dlg.GetTooltip().GetToolCount()) << "an empty text removes the tool";
}

// A dialog whose layout hook throws, as application code might.
class ThrowingDialog : public CDlgBase {
 public:
  // The resize hook throws only while `armed` is set, so creating the dialog does not throw.
  ThrowingDialog() : CDlgBase(kTemplate, nullptr) {}
  void OnClientAreaResized(CRect) override {
    if (armed) throw std::runtime_error("layout failed");
  }
  bool armed = false;
};

TEST(DialogErrors, ExceptionsInWindowHandlersAreLoggedAndTheDialogCarriesOn) {
  kittest::ScratchKit kit;
  kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"
                                                       R"(<res type="cfg" name="enableDragFile" value="1"/>)"));
  kit.Start();
  {
    ThrowingDialog dlg;
    dlg.SetXmlSource(L"<?xml version=\"1.0\"?><dlg width=\"200\" height=\"100\" resize=\"1\"/>");
    ASSERT_TRUE(dlg.Create(kTemplate));
    EXPECT_NE(0u, dlg.GetExStyle() & WS_EX_ACCEPTFILES);
    dlg.armed = true;
    // The resize runs the throwing hook inside the window's message handling. The dialog must log
    // the exception and stay a window.
    dlg.SetWindowPos(nullptr, 0, 0, 260, 120, SWP_NOMOVE | SWP_NOZORDER);
    dlg.armed = false;
    EXPECT_TRUE(dlg.IsWindow());
  }
  // The log is closed first so that everything written is in the file before it is read.
  DuiSystem::ObtainInstance()->CloseLog();
  std::string log = kittest::ReadText(kit.File(L"kit.log"));
  EXPECT_NE(std::string::npos, log.find("layout failed")) << log;
}

// ---------------------------------------------------------------------------------------
// Input

class DialogInputTest : public DialogTest {
 protected:
  // Sets the cursor and handles what follows, without waiting for the cursor to arrive.
  static void MoveCursor(CPoint screen) {
    SetCursorPos(screen.x, screen.y);
    PumpPending();
  }
  // Sends one mouse-button event, with `flags` saying which, at the current cursor position.
  static void Button(DWORD flags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
    PumpPending();
  }
  // Moves the mouse by real input so that tracking and leaving work as for a user.
  static void MoveTo(CPoint screen) {
    MoveCursor(screen);
    PumpUntil([screen] {
      CPoint now;
      GetCursorPos(&now);
      return now == screen;
    });
    PumpPending();
  }

  // b1 and b3 are tab stops and b2 is not. b4 is a tab stop but disabled, and p1 is a probe.
  CDlgBase& OpenButtons(RecordingHandler* handler) {
    const std::string body =
        "<body>"
        "<button name=\"b1\" pos=\"20,20,80,50\" tabstop=\"true\"/>"
        "<button name=\"b2\" pos=\"100,20,160,50\" tabstop=\"0\"/>"
        "<button name=\"b3\" pos=\"180,20,240,50\" tabstop=\"1\"/>"
        "<button name=\"b4\" pos=\"20,70,80,100\" tabstop=\"1\" disable=\"1\"/>"
        "<probe name=\"p1\" pos=\"100,70,240,150\"/>"
        "</body>";
    CDlgBase& dlg = Open(DialogXml("width=\"300\" height=\"200\" topmost=\"1\"", body), handler);
    // The dialog is brought to the foreground with the focus, so real input and posted keys reach
    // it.
    dlg.SetForegroundWindow();
    dlg.SetFocus();
    PumpPending();
    return dlg;
  }
};

TEST_F(DialogInputTest, HoverPressAndClickReachTheHandler) {
  RecordingHandler* handler = new RecordingHandler;
  DuiSystem::ObtainInstance()->AddHandlerUnique(handler);
  CDlgBase& dlg = OpenButtons(handler);
  CControlBase* b1 = Named(L"b1");

  MoveTo(CentreOnScreen(b1));
  ASSERT_TRUE(PumpUntil([&] { return dlg.GetHoveredControl() == b1; }));
  // Hovering starts the dialog's mouse tracking, which is what reports the later leave.
  EXPECT_TRUE(dlg.IsTracking());

  Button(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(PumpUntil([&] { return dlg.IsLeftDown(); }));
  EXPECT_EQ(b1, dlg.GetKeyboardFocusOwner()) << "the pressed control takes the focus";
  // Pressing on a control captures the mouse for the dialog window, so the release is seen even
  // outside it.
  EXPECT_TRUE(dlg.IsCapturedForControl());
  EXPECT_EQ(dlg.m_hWnd, GetCapture());
  Button(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return handler->ClicksOf(L"b1") == 1; }));
  EXPECT_FALSE(dlg.IsCapturedForControl());
  EXPECT_EQ(b1, dlg.GetHoveredControl()) << "released inside, still hovered";

  // Leaving the window: the hover ends.
  CRect window;
  dlg.GetWindowRect(&window);
  // 40 pixels beyond the bottom-right corner is outside the window, so the tracking reports the
  // leave.
  MoveTo(CPoint(window.right + 40, window.bottom + 40));
  ASSERT_TRUE(PumpUntil([&] { return dlg.GetHoveredControl() == nullptr; }));
  EXPECT_FALSE(dlg.IsTracking());
}

TEST_F(DialogInputTest, PressInsideReleaseOutsideGivesNoClick) {
  RecordingHandler* handler = new RecordingHandler;
  DuiSystem::ObtainInstance()->AddHandlerUnique(handler);
  CDlgBase& dlg = OpenButtons(handler);
  CControlBase* b1 = Named(L"b1");
  MoveTo(CentreOnScreen(b1));
  ASSERT_TRUE(PumpUntil([&] { return dlg.GetHoveredControl() == b1; }));
  Button(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(PumpUntil([&] { return dlg.IsLeftDown(); }));
  // (200, 180) is inside the 300 x 200 window but on no control, since b3 ends at y = 50 and the
  // probe at y = 150.
  CPoint away(200, 180);
  dlg.ClientToScreen(&away);
  MoveTo(away);
  // While the button is held, the pressed control stays hovered even with the pointer over empty
  // space.
  EXPECT_EQ(b1, dlg.GetHoveredControl()) << "the pressed control keeps the mouse";
  Button(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return !dlg.IsLeftDown(); }));
  PumpPending();
  EXPECT_EQ(0, handler->ClicksOf(L"b1"));
  EXPECT_EQ(nullptr, dlg.GetHoveredControl()) << "released outside: no longer hovered";
}

// A deactivation forgets the hovered control; a user who then clicks the button the
// pointer has rested on all along, without moving, presses that button.
TEST_F(DialogInputTest, PressWithoutAMoveFindsTheControlUnderThePointer) {
  RecordingHandler* handler = new RecordingHandler;
  DuiSystem::ObtainInstance()->AddHandlerUnique(handler);
  CDlgBase& dlg = OpenButtons(handler);
  CControlBase* b1 = Named(L"b1");
  MoveTo(CentreOnScreen(b1));
  ASSERT_TRUE(PumpUntil([&] { return dlg.GetHoveredControl() == b1; }));
  // The deactivation clears the hovered control even though the pointer has not moved.
  dlg.SendMessage(WM_NCACTIVATE, FALSE, 0);
  ASSERT_EQ(nullptr, dlg.GetHoveredControl());

  INPUT inputs[2] = {};
  inputs[0].type = inputs[1].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  // Both events are sent together with no move before them, so the press itself has to find b1
  // under the pointer.
  SendInput(2, inputs, sizeof(INPUT));
  EXPECT_TRUE(PumpUntil([&] { return handler->ClicksOf(L"b1") == 1; }));
  EXPECT_FALSE(dlg.IsLeftDown());
}

// The press starts the system's window move, which a real release ends.
TEST_F(DialogInputTest, PressOnEmptyBackgroundTakesTheFocusFromTheOldControlAndReturns) {
  CDlgBase& dlg = OpenButtons(nullptr);
  CControlBase* b3 = Named(L"b3");
  dlg.MoveKeyboardFocus(b3);
  // (280, 180) is on no control, so the press lands on the dialog's background.
  CPoint empty(280, 180);
  dlg.ClientToScreen(&empty);
  MoveTo(empty);
  EXPECT_EQ(nullptr, dlg.GetHoveredControl());
  INPUT inputs[2] = {};
  inputs[0].type = inputs[1].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, inputs, sizeof(INPUT));
  // The focus leaves b3. The release was already queued, so the window move the press started ends
  // as well.
  EXPECT_TRUE(PumpUntil([&] { return dlg.GetKeyboardFocusOwner() != b3; }));
  EXPECT_FALSE(dlg.IsLeftDown());
}

// Posts a key press to the dialog with the modifier keys the thread believes are down.
void PressKey(CDlgBase& dlg, UINT key, bool shift = false, bool ctrl = false) {
  // Sets the thread's key state so that the dialog reads Shift and Ctrl as pressed or not, and
  // clears Alt. Both are reset after the key is handled, so no modifier leaks into the next call.
  BYTE state[256] = {};
  GetKeyboardState(state);
  state[VK_SHIFT] = shift ? 0x80 : 0;
  state[VK_CONTROL] = ctrl ? 0x80 : 0;
  state[VK_MENU] = 0;
  SetKeyboardState(state);
  // An lParam of 1 is a repeat count of one.
  dlg.PostMessage(WM_KEYDOWN, key, 1);
  PumpPending();
  state[VK_SHIFT] = state[VK_CONTROL] = 0;
  SetKeyboardState(state);
}

TEST_F(DialogInputTest, TabAndShiftTabMoveTheFocusAndWrap) {
  CDlgBase& dlg = OpenButtons(nullptr);
  CControlBase* b1 = Named(L"b1");
  CControlBase* b3 = Named(L"b3");

  // The Tab order runs through b1 and then b3. b2 is no stop, and b4 is skipped because it is
  // disabled.
  PressKey(dlg, VK_TAB);
  EXPECT_EQ(b1, dlg.GetKeyboardFocusOwner()) << "first stop";
  PressKey(dlg, VK_TAB);
  EXPECT_EQ(b3, dlg.GetKeyboardFocusOwner()) << "b2 is no stop";
  PressKey(dlg, VK_TAB);
  EXPECT_EQ(b1, dlg.GetKeyboardFocusOwner()) << "the disabled b4 is skipped and the order wraps";
  PressKey(dlg, VK_TAB, true);
  EXPECT_EQ(b3, dlg.GetKeyboardFocusOwner()) << "Shift+Tab wraps backwards";
  PressKey(dlg, VK_TAB, true);
  EXPECT_EQ(b1, dlg.GetKeyboardFocusOwner());

  auto* probe = dynamic_cast<ProbeControl*>(Named(L"p1"));
  ASSERT_NE(nullptr, probe);
  // With Ctrl down, Tab leaves the focus where it is, and the probe receives Tab together with the
  // recorded modifiers.
  PressKey(dlg, VK_TAB, false, true);
  EXPECT_EQ(b1, dlg.GetKeyboardFocusOwner()) << "Ctrl+Tab is no focus move";
  ASSERT_FALSE(probe->keys.empty());
  EXPECT_EQ(UINT(VK_TAB), probe->keys.back().first);
  EXPECT_EQ(0x11u, probe->keys.back().second);
}

TEST_F(DialogInputTest, EscapeAndEnterNeverEndTheDialog) {
  CDlgBase& dlg = OpenButtons(nullptr);
  auto* probe = dynamic_cast<ProbeControl*>(Named(L"p1"));
  for (UINT key : {UINT(VK_ESCAPE), UINT(VK_RETURN)}) {
    // Neither key ends or hides the dialog, but each is still offered to the probe.
    PressKey(dlg, key);
    PumpPending();
    EXPECT_FALSE(dlg.IsEndRequested()) << key;
    EXPECT_TRUE(dlg.IsWindowVisible()) << key;
    ASSERT_FALSE(probe->keys.empty());
    EXPECT_EQ(key, probe->keys.back().first) << "the controls are offered the key first";
  }
}

TEST_F(DialogInputTest, WheelNotchesGoToTheControlUnderTheMouse) {
  CDlgBase& dlg = OpenButtons(nullptr);
  auto* probe = dynamic_cast<ProbeControl*>(Named(L"p1"));
  CPoint at = CentreOnScreen(probe);
  struct Case {
    short delta;
    LRESULT handled;
    std::vector<UINT> directions;
  } cases[] = {{240, TRUE, {0, 0}}, {-120, TRUE, {1}}, {60, FALSE, {}}, {-359, TRUE, {1, 1}}};
  for (const Case& c : cases) {
    probe->scrolls.clear();
    // The signed delta is cast to WORD for the high word. For example, -120 is stored as 0xFF88
    // and read back as -120.
    LRESULT result = dlg.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(c.delta)), MAKELPARAM(at.x, at.y));
    EXPECT_EQ(c.handled, result) << c.delta;
    EXPECT_EQ(c.directions, probe->scrolls) << c.delta;
  }
  // The centre of b1, a button that takes no wheel, so the message goes unhandled and the probe
  // records nothing.
  CPoint outside = CentreOnScreen(Named(L"b1"));
  probe->scrolls.clear();
  EXPECT_EQ(FALSE, dlg.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(120))), MAKELPARAM(outside.x, outside.y)));
  EXPECT_TRUE(probe->scrolls.empty());
}

TEST_F(DialogInputTest, EventsOfBaseControlsWinOverBodyControlsWithTheSameId) {
  CDlgBase& dlg = Open(DialogXml("width=\"200\" height=\"100\"",
                                 "<base><button name=\"base.b\" id=\"77\" pos=\"0,0,20,20\"/></base>"
                                 "<body><button name=\"body.b\" id=\"77\" pos=\"30,0,50,20\"/></body>"));
  // The handler is added after the dialog is built, so only the events below are recorded.
  RecordingHandler* handler = new RecordingHandler;
  DuiSystem::ObtainInstance()->AddHandlerUnique(handler);
  // Both controls have id 77. The event is reported as coming from the base control's name only.
  dlg.OnChildEvent(77, EVENT_CLICK, 0, 0);
  EXPECT_EQ(1, handler->ClicksOf(L"base.b"));
  EXPECT_EQ(0, handler->ClicksOf(L"body.b"));
  // An id that no control has produces no message.
  dlg.OnChildEvent(12345, EVENT_CLICK, 0, 0);
  EXPECT_EQ(1u, handler->messages.size()) << "an unknown id is ignored";
}

}  // namespace
