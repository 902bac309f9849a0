// Control actions, the standard dialog buttons, handler delivery and action tasks, with a
// recording launcher and recording dialog hooks in place of the real ones.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "TestControls.h"
#include "kit/ActionHooks.h"
#include "kit/ActionLauncher.h"
#include "kit/ActionString.h"
#include "kit/ControlActions.h"
#include "kit/ControlBaseFont.h"
#include "kit/ControlEvent.h"
#include "kit/DuiHandler.h"
#include "kit/PositionText.h"

namespace {

using kittest::Narrow;
using kittest::RecordingParent;
using kittest::ScratchKit;
using Lines = std::vector<std::string>;

// Launcher and dialog hooks that write what they were asked into one journal; installed
// for the lifetime of the object.
class RecordingEnvironment : public IActionLauncher, public IActionHooks {
 public:
  // Installs itself as both launcher and hooks, keeping the previous ones. m_launcher is declared
  // before m_hooks, so the launcher is swapped first.
  RecordingEnvironment() : m_launcher(IActionLauncher::Install(this)), m_hooks(IActionHooks::Install(this)) {}
  ~RecordingEnvironment() override {
    IActionLauncher::Install(m_launcher == this ? nullptr : m_launcher);
    IActionHooks::Install(m_hooks == this ? nullptr : m_hooks);
  }

  BOOL OpenLink(const CString& url) override {
    journal.push_back("link " + Narrow(url));
    return TRUE;
  }
  // Elevated and wait print as digits right after the bracketed parameters, so "run c:\a.exe [x]
  // 11" means elevated and waiting.
  BOOL LaunchProcess(const CString& path, const CString& parameters, BOOL elevated, BOOL wait) override {
    journal.push_back("run " + Narrow(path) + " [" + Narrow(parameters) + "] " + std::to_string(elevated) +
                      std::to_string(wait));
    return TRUE;
  }
  void ShowDialog(const CString& name, CDuiObject* owner) override {
    journal.push_back("dialog " + Narrow(name));
    owners.push_back(owner);
  }
  void OpenMenu(CControlBase* control, const CString& menuFile, CPoint anchor) override {
    // The anchor is journaled as "@x,y", which is how the menu-position tests below are observed
    // from the control side.
    journal.push_back("menu " + Narrow(menuFile) + " @" + std::to_string(anchor.x) + "," + std::to_string(anchor.y));
    (void)control;
  }
  // Every look-up is journaled, but `found` stays null. So close-window and show-window here
  // record their "find" line and go no further.
  CDuiObject* FindDialogByName(const CString& name) override {
    journal.push_back("find " + Narrow(name));
    return found;
  }

  Lines journal;
  std::vector<CDuiObject*> owners;
  CDuiObject* found = nullptr;

 private:
  IActionLauncher* m_launcher;
  IActionHooks* m_hooks;
};

// A handler that journals every event and answers with a fixed value.
class JournalHandler : public CDuiHandler {
 public:
  JournalHandler(Lines& journal, std::string label, LRESULT answer = 0)
      : m_journal(journal), m_label(std::move(label)), m_answer(answer) {}
  // A line reads label, id, name, event, wParam, lParam. From the tables, EVENT_CLICK shows as 2
  // and EVENT_PRESS as 1. An empty name leaves two spaces, as in "first 30  1 0 0".
  LRESULT OnDuiMessage(UINT uID, CString name, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    m_journal.push_back(m_label + " " + std::to_string(uID) + " " + Narrow(name) + " " + std::to_string(uMsg) + " " +
                        std::to_string(wParam) + " " + std::to_string(lParam));
    return m_answer;
  }

 private:
  Lines& m_journal;
  std::string m_label;
  LRESULT m_answer;
};

class ThrowingHandler : public CDuiHandler {
 public:
  // Three different throw types: two standard exceptions with messages, and a bare int. For the
  // int, only the method name can appear in the log, which is why the log test looks for
  // "OnObjectReady".
  LRESULT OnDuiMessage(UINT, CString, UINT, WPARAM, LPARAM) override { throw std::runtime_error("handler broke"); }
  void OnObjectReady() override { throw 42; }
  void OnTimerEvent(UINT, CString) override { throw std::logic_error("timer broke"); }
};

// A control in a panel in a dialog; the dialog's handler answers 77.
struct ActionFixture {
  ScratchKit kit;
  // Members initialise in declaration order. The kit is started before the recording environment
  // installs itself and before any control is made.
  DuiSystem* system = kit.Start();
  RecordingEnvironment environment;
  Lines& journal = environment.journal;
  RecordingParent dialog{CRect(0, 0, 400, 300), L"dlg"};
  JournalHandler handler{journal, "handler", 77};
  // The fixture deletes only the panel. The button is appended to it as a child and is never
  // deleted on its own.
  CControlBase* panel = new CControlBase(nullptr, &dialog, 300, CRect(0, 0, 400, 300), TRUE, FALSE, TRUE);
  CControlBaseFont* button = new CControlBaseFont(nullptr, panel);

  ActionFixture() {
    dialog.BindHandler(&handler);
    dialog.controls = {panel};
    panel->AppendChild(button);
    button->ApplyAttribute(L"id", L"500", TRUE);
    button->ApplyAttribute(L"name", L"btn", TRUE);
    // This rectangle fixes the default menu anchor at its bottom centre: x = (10 + 110) / 2 = 60,
    // y = 40, giving "@60,40" below.
    button->ApplyAttribute(L"pos", L"10,10,110,40", TRUE);
  }
  ~ActionFixture() { delete panel; }
  // wParam 3 and lParam 4 are the last two numbers of every journal line the fixture produces.
  LRESULT Send(UINT event) { return button->DispatchControlEvent(button->GetObjectId(), event, 3, 4); }
};

// ---------------------------------------------------------------------------------------
// The action text

TEST(ActionText, PrefixesAreExactAndCaseSensitive) {
  // Prefixes must match exactly. "DLG:", a leading space, or a missing colon all give kOther, with
  // the whole text as the argument. "dlg:" is still kDialog, with an empty argument.
  const struct {
    LPCWSTR text;
    ActionString::Kind kind;
    LPCWSTR argument;
  } cases[] = {
      {L"", ActionString::kNone, L""},
      {L"dlg:dlg_about", ActionString::kDialog, L"dlg_about"},
      {L"popup:anything", ActionString::kPopup, L"anything"},
      {L"menu:menu_main", ActionString::kMenu, L"menu_main"},
      {L"link:http://example.test/a?b=c", ActionString::kLink, L"http://example.test/a?b=c"},
      {L"run:tool.exe", ActionString::kRun, L"tool.exe"},
      {L"close-window:dlg_main", ActionString::kCloseWindow, L"dlg_main"},
      {L"show-window:dlg_main", ActionString::kShowWindow, L"dlg_main"},
      {L"dlg:", ActionString::kDialog, L""},
      {L"DLG:dlg_about", ActionString::kOther, L"DLG:dlg_about"},
      {L" link:x", ActionString::kOther, L" link:x"},
      {L"dlg", ActionString::kOther, L"dlg"},
  };
  for (const auto& c : cases) {
    ActionString action = ActionString::Parse(c.text);
    EXPECT_EQ(c.kind, action.kind) << Narrow(c.text);
    EXPECT_STREQ(c.argument, action.argument) << Narrow(c.text);
  }
}

TEST(ActionText, RunCommandParsing) {
  ScratchKit kit;
  DuiSystem* system = kit.Start();
  // The "updater" entry uses {platpath}, a "..", and "|" before its parameters, so one look-up
  // exercises folder substitution, path canonicalising and parameter splitting.
  system->SetStringValue(L"updater", L"{platpath}Bin\\..\\Up.exe|-s -q");
  system->SetStringValue(L"Mixed", L"c:\\never.exe");
  const CString folder = DuiSystem::GetAppFolder();
  const struct {
    LPCWSTR argument;
    CString path;
    LPCWSTR parameters;
    BOOL elevated;
    BOOL wait;
  } cases[] = {
      {L"C:\\Tools\\App.EXE", L"c:\\tools\\app.exe", L"", FALSE, FALSE},
      {L"admin@c:\\a\\..\\b.exe|--x --y&", L"c:\\b.exe", L"--x --y", TRUE, TRUE},
      {L"c:\\b.exe|a&b&", L"c:\\b.exe", L"a&b&", FALSE, FALSE},  // an earlier '&' keeps them all
      {L"c:\\b.exe&", L"c:\\b.exe", L"", FALSE, TRUE},
      {L"Updater", folder + L"Up.exe", L"-s -q", FALSE, FALSE},  // "str" entry, value as written
      {L"admin@updater&", folder + L"Up.exe", L"-s -q", TRUE, TRUE},
      {L"Mixed", L"", L"", FALSE, FALSE},  // the key is lower-cased before the look-up
      {L"missing", L"", L"", FALSE, FALSE},
      {L"", L"", L"", FALSE, FALSE},
      {L"{platpath}tool.exe|P", folder + L"tool.exe", L"p", FALSE, FALSE},
  };
  for (const auto& c : cases) {
    RunCommand command = RunCommand::Parse(c.argument);
    CString expected = c.path;
    // The expected path goes through the same canonicalising, so the comparison does not depend on
    // how CanonicalizePath spells a path. Empty paths are left empty.
    if (!expected.IsEmpty()) DuiSystem::CanonicalizePath(expected);
    EXPECT_STREQ(expected, command.path) << Narrow(c.argument);
    EXPECT_STREQ(c.parameters, command.parameters) << Narrow(c.argument);
    EXPECT_EQ(c.elevated, command.elevated) << Narrow(c.argument);
    EXPECT_EQ(c.wait, command.wait) << Narrow(c.argument);
  }
}

TEST(ActionText, ProgramsStartWithTheQuotedPathBeforeTheirParameters) {
  // The path is always quoted and the parameters follow after one space, unchanged. With no
  // parameters there is only the quoted path, with no trailing space.
  EXPECT_STREQ(L"\"c:\\p q\\a.exe\" -x \"y z\"", CShellActionLauncher::BuildCommandLine(L"c:\\p q\\a.exe", L"-x \"y z\""));
  EXPECT_STREQ(L"\"c:\\a.exe\"", CShellActionLauncher::BuildCommandLine(L"c:\\a.exe", L""));
}

// ---------------------------------------------------------------------------------------
// The control side

TEST(ControlActionsTest, EachActionFormByEvent) {
  // Which events each form answers, per the rows: dialogs, links and runs only on a click; menus
  // on press and click; popups on neither. An unresolvable run or an empty argument does nothing.
  // A handled action returns 0, while show-window and unknown text reach the handler, which
  // answers 77.
  const struct {
    LPCWSTR action;
    UINT event;
    Lines expected;
    LRESULT result;
  } cases[] = {
      {L"", EVENT_CLICK, {"handler 500 btn 2 3 4"}, 77},
      {L"", EVENT_PRESS, {"handler 500 btn 1 3 4"}, 77},
      {L"dlg:dlg_about", EVENT_CLICK, {"dialog dlg_about"}, 0},
      {L"dlg:dlg_about", EVENT_PRESS, {}, 0},
      {L"popup:anything", EVENT_CLICK, {}, 0},
      {L"popup:anything", EVENT_HOVER, {}, 0},
      {L"menu:menu_main", EVENT_PRESS, {"menu menu_main @60,40"}, 0},
      {L"menu:menu_main", EVENT_CLICK, {"menu menu_main @60,40"}, 0},
      {L"link:http://example.test/", EVENT_CLICK, {"link http://example.test/"}, 0},
      {L"link:http://example.test/", EVENT_PRESS, {}, 0},
      {L"link:", EVENT_CLICK, {}, 0},
      {L"run:c:\\tools\\a.exe|-v", EVENT_CLICK, {"run c:\\tools\\a.exe [-v] 00"}, 0},
      {L"run:c:\\tools\\a.exe", EVENT_DOUBLE_CLICK, {}, 0},
      {L"run:missing", EVENT_CLICK, {}, 0},
      {L"close-window:dlg_main", EVENT_CLICK, {"find dlg_main"}, 0},
      {L"close-window:dlg_main", EVENT_PRESS, {}, 0},
      {L"close-window:", EVENT_CLICK, {}, 0},
      // Not a form of the control side: the handler gets the event.
      {L"show-window:dlg_main", EVENT_CLICK, {"handler 500 btn 2 3 4"}, 77},
      {L"something else", EVENT_CLICK, {"handler 500 btn 2 3 4"}, 77},
  };
  for (const auto& c : cases) {
    ActionFixture f;
    f.button->ApplyAttribute(L"action", c.action, TRUE);
    EXPECT_EQ(c.result, f.Send(c.event)) << Narrow(c.action) << " event " << c.event;
    EXPECT_EQ(c.expected, f.journal) << Narrow(c.action) << " event " << c.event;
    // An opened dialog is owned by the button's dialog, not by the panel between them.
    if (!f.environment.owners.empty()) {
      EXPECT_EQ(&f.dialog, f.environment.owners[0]);
    }
  }
}

TEST(ControlActionsTest, StandardButtonsNeverReachTheHandler) {
  const struct {
    LPCWSTR name;
    LPCWSTR id;
  } cases[] = {{L"button.ok", L"500"},     {L"button.cancel", L"500"}, {L"button.yes", L"500"},
               {L"button.no", L"500"},     {L"any", L"910"},           {L"any", L"913"},
               {L"button.cancel", L"911"}};
  // A standard button by name, or by id 910 to 913 whatever its name, never reaches the handler.
  // This holds for press, click and hover, and even when no window exists to post to.
  for (const auto& c : cases) {
    ActionFixture f;
    f.button->ApplyAttribute(L"name", c.name, TRUE);
    f.button->ApplyAttribute(L"id", c.id, TRUE);
    // No dialog window: nothing can be posted, and the handler still sees nothing.
    for (UINT event : {EVENT_PRESS, EVENT_CLICK, EVENT_HOVER}) EXPECT_EQ(0, f.Send(event));
    EXPECT_TRUE(f.journal.empty()) << Narrow(c.name) << " " << Narrow(c.id);
  }
  // An action comes first: a "button.ok" with a link opens the link.
  ActionFixture f;
  f.button->ApplyAttribute(L"name", L"button.ok", TRUE);
  f.button->ApplyAttribute(L"action", L"link:http://example.test/", TRUE);
  f.Send(EVENT_CLICK);
  EXPECT_EQ((Lines{"link http://example.test/"}), f.journal);
}

TEST(ControlActionsTest, MenuAnchorAndPlacement) {
  const struct {
    LPCWSTR menuPos;
    CPoint anchor;
  } anchors[] = {{nullptr, CPoint(60, 40)}, {L"5", CPoint(60, 40)}, {L"0,0,-0,-0", CPoint(10, 10)},
                 {L"-10,|2", CPoint(100, 27)}, {L"50%,0", CPoint(60, 10)}};
  // Worked anchors on rect (10,10)-(110,40). "-10,|2" gives x = 110 - 10 = 100 and y = centre 25 +
  // 2 = 27. "50%,0" gives x = 10 + 50 of 100 = 60 and y = 10. A single item such as "5" falls back
  // to the bottom centre, (60,40).
  for (const auto& c : anchors) {
    CControlBase control(nullptr, nullptr, 1, CRect(10, 10, 110, 40), TRUE, FALSE, TRUE);
    if (c.menuPos != nullptr) control.ApplyMenuPosAttribute(c.menuPos, TRUE);
    EXPECT_EQ(c.anchor, ControlActions::MenuAnchor(control)) << (c.menuPos ? Narrow(c.menuPos) : "none");
  }
  // Four items, the last two from the far edge: the menu's bottom-right corner lands on
  // the anchor. Only the marks count, and only with four items.
  const struct {
    LPCWSTR menuPos;
    CRect expected;
  } placements[] = {{L"0,0,-0,-0", CRect(100, 150, 180, 210)}, {L"0,0,-50,0", CRect(100, 210, 180, 270)},
                    {L"0,0,10,-7", CRect(180, 150, 260, 210)}, {L"0,0,-0", CRect(180, 210, 260, 270)}};
  // The 80 x 60 menu at (180,210) is placed by the marks of items three and four. "-0,-0" moves it
  // up and left by its size, so the bottom-right lands on (180,210). "-50,0" moves only x, "10,-7"
  // only y, and three items move nothing.
  for (const auto& c : placements) {
    EdgeTerm terms[kMaxEdgeTerms];
    int count = ParseEdgeTerms(c.menuPos, terms);
    EXPECT_EQ(c.expected, ControlActions::AlignMenuRect(CRect(180, 210, 260, 270), count, terms)) << Narrow(c.menuPos);
  }
}

// ---------------------------------------------------------------------------------------
// Handler delivery

TEST(HandlerDelivery, NearestHandlerUpTheOwnerChain) {
  // The button's dialog "second" has no handler, so delivery climbs through second's owner, the
  // opener, to "first". The popup's item climbs through the button the same way.
  ScratchKit kit;
  DuiSystem* system = kit.Start();
  Lines journal;
  // Dialog "first" with a handler holds an opener control; dialog "second", without a
  // handler, was opened by it and holds a panel with the button; a popup opened by the
  // button holds an item.
  RecordingParent first(CRect(), L"dlg");
  JournalHandler firstHandler(journal, "first");
  first.BindHandler(&firstHandler);
  CControlBase opener(nullptr, &first, 10, CRect(), TRUE, FALSE, TRUE);
  RecordingParent second(CRect(), L"dlg");
  second.owner = &opener;
  CControlBase* panel = new CControlBase(nullptr, &second, 20, CRect(), TRUE, FALSE, TRUE);
  CControlBase* button = new CControlBase(nullptr, panel, 21, CRect(), TRUE, FALSE, TRUE);
  panel->AppendChild(button);
  button->ApplyAttribute(L"name", L"deep", TRUE);
  RecordingParent popup(CRect(), L"popup");
  popup.owner = button;
  CControlBase item(nullptr, &popup, 30, CRect(), TRUE, FALSE, TRUE);

  button->NotifyHandler(EVENT_CLICK, 1, 2);
  item.NotifyHandler(EVENT_PRESS, 0, 0);
  EXPECT_EQ((Lines{"first 21 deep 2 1 2", "first 30  1 0 0"}), journal);

  // A handler on the way wins: here the panel's; and the control's own before that.
  journal.clear();
  JournalHandler panelHandler(journal, "panel");
  panel->BindHandler(&panelHandler);
  item.NotifyHandler(EVENT_PRESS, 0, 0);
  JournalHandler ownHandler(journal, "own", 5);
  button->BindHandler(&ownHandler);
  EXPECT_EQ(5, button->DispatchControlEvent(99, EVENT_CLICK, 0, 0));  // the control's own id goes on
  EXPECT_EQ((Lines{"panel 30  1 0 0", "own 21 deep 2 0 0"}), journal);
  EXPECT_EQ(button, ownHandler.GetAttachedObject());
  (void)system;
  // Only the panel is deleted; the button is held by it as a child.
  delete panel;
}

// AddHandlerUnique ignores the repeated "one", leaving two. With no handler up the chain, each
// listed handler hears the event in list order.
TEST(HandlerDelivery, EveryListedHandlerWhenThereIsNone) {
  ScratchKit kit;
  DuiSystem* system = kit.Start();
  Lines journal;
  auto* one = new JournalHandler(journal, "one");
  auto* two = new JournalHandler(journal, "two");
  system->AddHandlerUnique(one);
  system->AddHandlerUnique(two);
  system->AddHandlerUnique(one);
  EXPECT_EQ(2u, system->GetHandlers().size());
  EXPECT_EQ(one, system->GetFirstHandler());

  RecordingParent dialog(CRect(), L"dlg");
  CControlBase button(nullptr, &dialog, 40, CRect(), TRUE, FALSE, TRUE);
  button.ApplyAttribute(L"name", L"lonely", TRUE);
  EXPECT_EQ(0, button.NotifyHandler(EVENT_CLICK, 0, 0));
  EXPECT_EQ((Lines{"one 40 lonely 2 0 0", "two 40 lonely 2 0 0"}), journal);

  // Dropping succeeds once, then reports FALSE, and the next listed handler becomes first.
  EXPECT_TRUE(system->DropHandler(one));
  EXPECT_FALSE(system->DropHandler(one));
  EXPECT_EQ(two, system->GetFirstHandler());
}

// Each handler is out of the list when the release deletes it.
class ListCheckingHandler : public CDuiHandler {
 public:
  explicit ListCheckingHandler(int& deleted) : m_deleted(deleted) {}
  // At deletion time the handler must already be out of the system's list, and the counter proves
  // each is deleted exactly once.
  ~ListCheckingHandler() override {
    const auto& list = DuiSystem::ObtainInstance()->GetHandlers();
    EXPECT_EQ(list.end(), std::find(list.begin(), list.end(), this));
    ++m_deleted;
  }

 private:
  int& m_deleted;
};

// Leaving the scope destroys the kit, whose release deletes both handlers added to it.
TEST(HandlerDelivery, ReleaseDeletesEveryHandlerOnce) {
  int deleted = 0;
  {
    ScratchKit kit;
    DuiSystem* system = kit.Start();
    system->AddHandlerUnique(new ListCheckingHandler(deleted));
    system->AddHandlerUnique(new ListCheckingHandler(deleted));
  }
  EXPECT_EQ(2, deleted);
}

TEST(HandlerDelivery, ExceptionsFromHandlersAreCaughtAndLogged) {
  ScratchKit kit;
  // A log file at level 0 is configured so the caught errors are written to kit.log and can be
  // read back below.
  kit.Write(L"xml\\resource.xml",
            kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/><res type="cfg" name="loglevel" value="0"/>)"));
  DuiSystem* system = kit.Start();
  Lines journal;
  system->AddHandlerUnique(new ThrowingHandler);
  system->AddHandlerUnique(new JournalHandler(journal, "after"));

  RecordingParent dialog(CRect(), L"dlg");
  CControlBase button(nullptr, &dialog, 40, CRect(), TRUE, FALSE, TRUE);
  // The throwing handler is listed first. The broadcast still reaches "after", and the failed call
  // yields 0 instead of propagating.
  EXPECT_NO_THROW(EXPECT_EQ(0, button.NotifyHandler(EVENT_CLICK, 0, 0)));
  EXPECT_EQ((Lines{"after 40  2 0 0"}), journal);  // the broadcast goes on

  ThrowingHandler direct;
  dialog.BindHandler(&direct);
  EXPECT_NO_THROW(EXPECT_EQ(0, button.DispatchControlEvent(40, EVENT_CLICK, 0, 0)));
  EXPECT_NO_THROW(HandlerCall(&direct).ObjectReady());
  EXPECT_NO_THROW(HandlerCall(&direct).TimerEvent(1, L"t"));

  std::string log = kittest::ReadText(kit.File(L"kit.log"));
  EXPECT_NE(std::string::npos, log.find("ERROR")) << log;
  EXPECT_NE(std::string::npos, log.find("handler broke")) << log;
  EXPECT_NE(std::string::npos, log.find("timer broke")) << log;
  EXPECT_NE(std::string::npos, log.find("OnObjectReady")) << log;
}

// ---------------------------------------------------------------------------------------
// The handler's operations on controls

TEST(HandlerOperations, FindShowDisableAndTitles) {
  ScratchKit kit;
  kit.Start();
  RecordingParent dialog(CRect(0, 0, 400, 300), L"dlg");
  CDuiHandler handler;
  dialog.BindHandler(&handler);
  EXPECT_EQ(&dialog, handler.GetAttachedObject());
  // A bare CDuiHandler answers 0 to any event.
  EXPECT_EQ(0, handler.OnDuiMessage(1, L"x", EVENT_CLICK, 0, 0));

  CControlBaseFont titled(nullptr, &dialog);
  titled.ApplyAttribute(L"name", L"titled", TRUE);
  titled.ApplyAttribute(L"id", L"600", TRUE);
  CControlBase plain(nullptr, &dialog, 601, CRect(5, 5, 20, 20), TRUE, FALSE, TRUE);
  plain.ApplyAttribute(L"name", L"plain", TRUE);
  dialog.controls = {&titled, &plain};

  EXPECT_EQ(&plain, handler.FindControlByName(L"plain"));
  EXPECT_EQ(&titled, handler.FindControlById(600));
  EXPECT_EQ(nullptr, handler.FindControlByName(L"none"));
  // A window is searched, never returned as a control, even when its id matches.
  dialog.ApplyAttribute(L"id", L"601", TRUE);
  EXPECT_EQ(&plain, handler.FindControlById(601));
  // A control as the parent may be the answer itself.
  EXPECT_EQ(&plain, DuiSystem::ObtainInstance()->FindControlById(601, &plain));

  handler.SetControlTitle(L"titled", L"Save");
  EXPECT_STREQ(L"Save", handler.GetControlTitle(L"titled"));
  // Only the font-bearing control keeps a title. The plain control ignores SetControlTitle and
  // reads back empty, and so does an unknown name.
  handler.SetControlTitle(L"plain", L"ignored");
  handler.SetControlTitle(L"none", L"ignored");
  EXPECT_STREQ(L"", handler.GetControlTitle(L"plain"));
  EXPECT_STREQ(L"", handler.GetControlTitle(L"none"));

  // Showing and hiding both repaint the covered area.
  dialog.redraws.clear();
  handler.ShowControl(L"plain", FALSE);
  handler.ShowControl(L"plain", TRUE);
  handler.ShowControl(L"none", FALSE);
  // Hiding and showing each repaint the control's rect (5,5)-(20,20) with image refresh. An
  // unknown name repaints nothing.
  ASSERT_EQ(2u, dialog.redraws.size());
  for (const auto& redraw : dialog.redraws) {
    EXPECT_EQ(CRect(5, 5, 20, 20), redraw.rc);
    EXPECT_TRUE(redraw.refreshImage);
    EXPECT_EQ(&plain, redraw.child);
  }

  // Disabling repaints only on a change, and only a shown control.
  dialog.redraws.clear();
  // Repeating the same disabled state repaints nothing. A hidden control changes its flag without
  // any repaint.
  handler.SetControlDisabled(L"plain", TRUE);
  handler.SetControlDisabled(L"plain", TRUE);
  EXPECT_TRUE(plain.IsDisabled());
  EXPECT_EQ(1u, dialog.redraws.size());
  plain.SetVisibleFlag(FALSE);
  handler.SetControlDisabled(L"plain", FALSE);
  EXPECT_FALSE(plain.IsDisabled());
  EXPECT_EQ(1u, dialog.redraws.size());
}

// ---------------------------------------------------------------------------------------
// Action tasks

struct TaskCapture {
  // The sink is a plain function pointer with no context, so requests collect in a function-local
  // static. The constructor clears it, and the destructor removes the sink so later tests run
  // without a task queue.
  static std::vector<ActionTaskRequest>& Requests() {
    static std::vector<ActionTaskRequest> requests;
    return requests;
  }
  static BOOL Sink(const ActionTaskRequest& request) {
    Requests().push_back(request);
    return TRUE;
  }
  TaskCapture() {
    Requests().clear();
    ControlActions::SetTaskSink(&Sink);
  }
  ~TaskCapture() { ControlActions::SetTaskSink(nullptr); }
};

// With "taskmsg" set, the click is captured as a request instead of performed. Send returns 0 and
// nothing is journaled until PerformTask runs the request.
TEST(ActionTasks, TaskMsgControlsQueueTheirEvents) {
  ActionFixture f;
  TaskCapture capture;
  f.button->ApplyAttribute(L"taskmsg", L"1", TRUE);
  f.button->ApplyAttribute(L"action", L"link:http://example.test/", TRUE);
  EXPECT_EQ(0, f.Send(EVENT_CLICK));
  EXPECT_TRUE(f.journal.empty());  // nothing happens yet
  ASSERT_EQ(1u, TaskCapture::Requests().size());
  const ActionTaskRequest& request = TaskCapture::Requests()[0];
  EXPECT_EQ(500u, request.id);
  EXPECT_STREQ(L"btn", request.name);
  EXPECT_EQ(static_cast<UINT>(EVENT_CLICK), request.message);
  EXPECT_EQ(3u, request.wParam);
  EXPECT_EQ(4, request.lParam);
  EXPECT_STREQ(L"link:http://example.test/", request.action);
  EXPECT_EQ(&f.dialog, request.parent.Get());

  ControlActions::PerformTask(request);
  EXPECT_EQ((Lines{"link http://example.test/"}), f.journal);
}

// The task side differs from the control side, per the rows. Menu and popup do nothing,
// show-window does its look-up, and a run with "admin@" and "&" journals "11". An empty action
// goes to the handler even for a "button.ok" name.
TEST(ActionTasks, TaskSideOfEachForm) {
  const struct {
    LPCWSTR action;
    UINT event;
    Lines expected;
  } cases[] = {
      {L"dlg:dlg_about", EVENT_CLICK, {"dialog dlg_about"}},
      {L"dlg:", EVENT_CLICK, {}},
      {L"dlg:dlg_about", EVENT_PRESS, {}},
      {L"link:http://example.test/", EVENT_CLICK, {"link http://example.test/"}},
      {L"run:admin@c:\\a.exe|x&", EVENT_CLICK, {"run c:\\a.exe [x] 11"}},
      {L"close-window:dlg_main", EVENT_CLICK, {"find dlg_main"}},
      {L"show-window:dlg_main", EVENT_CLICK, {"find dlg_main"}},
      {L"show-window:", EVENT_CLICK, {}},
      {L"popup:x", EVENT_CLICK, {}},
      {L"menu:menu_main", EVENT_CLICK, {}},
      {L"other", EVENT_CLICK, {}},
      // The standard buttons are not tested on this side.
      {L"", EVENT_CLICK, {"handler 500 button.ok 2 3 4"}},
  };
  for (const auto& c : cases) {
    ActionFixture f;
    f.button->ApplyAttribute(L"name", L"button.ok", TRUE);
    ActionTaskRequest request;
    request.id = 500;
    request.name = L"button.ok";
    request.message = c.event;
    request.wParam = 3;
    request.lParam = 4;
    request.action = c.action;
    request.parent = f.dialog.GetRef();
    // The request must carry the current generation; one ahead counts as a gone kit, as the next
    // test shows.
    request.kitGeneration = DuiSystem::CurrentGeneration();
    ControlActions::PerformTask(request);
    EXPECT_EQ(c.expected, f.journal) << Narrow(c.action);
    if (!f.environment.owners.empty()) {
      EXPECT_EQ(&f.dialog, f.environment.owners[0]);
    }
  }
}

// Whatever its action, a task whose dialog, reporting control or kit went before it ran
// does nothing: no handler hears it, no dialog opens, nothing is found by name. A task
// made without a dialog or control (the tray icon's) still reaches its kit's handlers.
TEST(ActionTasks, TaskWhoseDialogControlOrKitIsGoneDoesNothing) {
  ScratchKit kit;
  DuiSystem* system = kit.Start();
  RecordingEnvironment environment;
  Lines journal;
  system->AddHandlerUnique(new JournalHandler(journal, "listed"));

  WeakRef<CDuiObject> goneDialog;
  WeakRef<CControlBase> goneControl;
  {
    RecordingParent dialog(CRect(), L"dlg");
    CControlBase control(nullptr, &dialog);
    // Both objects die at the end of the block, so their weak references read null afterwards.
    goneDialog = dialog.GetRef();
    goneControl = &control;
  }
  ASSERT_EQ(nullptr, goneDialog.Get());
  ASSERT_EQ(nullptr, goneControl.Get());
  RecordingParent liveDialog(CRect(), L"dlg");

  const struct {
    const char* what;
    bool dialogGone, controlGone, kitGone;
  } gone[] = {
      {"dialog", true, false, false},
      {"control", false, true, false},
      {"kit", false, false, true},
  };
  for (const auto& g : gone) {
    for (LPCWSTR action : {L"", L"dlg:dlg_about", L"close-window:dlg_main", L"link:http://example.test/"}) {
      ActionTaskRequest request;
      request.id = 21;
      request.name = L"btn";
      request.message = EVENT_CLICK;
      request.action = action;
      request.parent = g.dialogGone ? goneDialog : liveDialog.GetRef();
      // The control is set only for the gone-control case. An unset control does not count as
      // gone, as the tray request below shows.
      if (g.controlGone) request.control = goneControl;
      request.kitGeneration = g.kitGone ? DuiSystem::CurrentGeneration() + 1 : DuiSystem::CurrentGeneration();
      ControlActions::PerformTask(request);
      EXPECT_TRUE(journal.empty()) << g.what << " " << Narrow(action);
      EXPECT_TRUE(environment.journal.empty()) << g.what << " " << Narrow(action);
      EXPECT_TRUE(environment.owners.empty()) << g.what << " " << Narrow(action);
    }
  }

  // With no dialog and no control, the request still reaches the kit's listed handlers, giving
  // "listed 21 btn 2 0 0".
  ActionTaskRequest tray;
  tray.id = 21;
  tray.name = L"btn";
  tray.message = EVENT_CLICK;
  tray.kitGeneration = DuiSystem::CurrentGeneration();
  ControlActions::PerformTask(tray);
  EXPECT_EQ((Lines{"listed 21 btn 2 0 0"}), journal);
}

// With no sink installed, a taskmsg control's click is dropped: Send returns 0 and nothing is
// journaled.
TEST(ActionTasks, WithoutATaskQueueTheEventIsDropped) {
  ActionFixture f;
  f.button->ApplyAttribute(L"taskmsg", L"1", TRUE);
  EXPECT_EQ(0, f.Send(EVENT_CLICK));
  EXPECT_TRUE(f.journal.empty());
}

}  // namespace
