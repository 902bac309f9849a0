// Input routes over small synthetic control trees: every control writes what reaches it
// into one journal, so each test compares the order in which hooks ran and reports left.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "TestControls.h"
#include "kit/ControlEvent.h"

namespace {

using kittest::RecordingParent;
using Lines = std::vector<std::string>;

std::string At(CPoint p) { return "@" + std::to_string(p.x) + "," + std::to_string(p.y); }

bool CarriesPoint(UINT event) {
  switch (event) {
    case EVENT_DOUBLE_CLICK: case EVENT_HOVER: case EVENT_HOVER_END: case EVENT_LBUTTON_DOWN:
    case EVENT_LBUTTON_UP: case EVENT_RBUTTON_DOWN: case EVENT_RBUTTON_UP: case EVENT_RBUTTON_DBLCLK:
      return true;
    default:
      return false;
  }
}

// The form a reported event takes in the journal: "<receiver> got <event> from <id>", with
// the point for mouse reports and key and modifiers for key reports.
std::string DescribeEvent(const std::string& receiver, UINT id, UINT event, WPARAM wParam, LPARAM lParam) {
  std::string line = receiver + " got " + std::to_string(event) + " from " + std::to_string(id);
  if (CarriesPoint(event)) line += " " + At(*reinterpret_cast<const CPoint*>(lParam));
  if (event == EVENT_KEY_PRESS) line += " key " + std::to_string(wParam) + "/" + std::to_string(lParam);
  return line;
}

// A window standing in for a dialog (or popup) that journals the reports of its controls.
class JournalWindow : public RecordingParent {
 public:
  JournalWindow(Lines& journal, LPCWSTR tag = L"dlg") : RecordingParent(CRect(0, 0, 400, 300), tag), m_journal(journal) {}
  LRESULT OnChildEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) override {
    m_journal.push_back(DescribeEvent("window", id, event, wParam, lParam));
    return 0;
  }

 private:
  Lines& m_journal;
};

// A control that journals each hook the routes call ("A.down @x,y") and answers TRUE from
// the hooks named in answers. It starts with no report flags.
class Probe : public CControlBase {
 public:
  Probe(Lines& journal, std::string label, CDuiObject* parent, UINT id, CRect rc)
      : CControlBase(nullptr, parent, id, rc, TRUE, FALSE, TRUE), m_journal(journal), m_label(std::move(label)) {
    m_report = EventReportFlags();
    if (auto* control = dynamic_cast<CControlBase*>(parent)) control->AppendChild(this);
  }

  void SetDoubleClick(BOOL on) { m_doubleClick = on; }
  void SetContentOffset(CPoint offset) { m_offset = offset; }
  void Set(LPCWSTR attribute, LPCWSTR value) { ApplyAttribute(attribute, value, TRUE); }

  std::set<std::string> answers;  // hook names that answer TRUE
  BOOL accepts = TRUE;

  LRESULT OnChildEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) override {
    m_journal.push_back(DescribeEvent(m_label, id, event, wParam, lParam));
    return 0;
  }
  BOOL MapPointToContent(CPoint& point) override {
    point.Offset(m_offset.x, m_offset.y);
    return m_offset != CPoint(0, 0);
  }
  BOOL AcceptsMouseAt(UINT, CPoint) override { return accepts; }
  BOOL HandleMouseMove(UINT, CPoint p) override { return Log("move", p); }
  BOOL HandleLeftButtonDown(UINT, CPoint p) override { return Log("down", p); }
  BOOL HandleLeftButtonUp(UINT, CPoint p) override { return Log("up", p); }
  BOOL HandleLeftDoubleClick(UINT, CPoint p) override { return Log("dbl", p); }
  BOOL HandleRightButtonDown(UINT, CPoint p) override { return Log("rdown", p); }
  BOOL HandleRightButtonUp(UINT, CPoint p) override { return Log("rup", p); }
  BOOL HandleRightDoubleClick(UINT, CPoint p) override { return Log("rdbl", p); }
  BOOL HandleScroll(BOOL, UINT direction, CPoint) override { return Log("scroll" + std::to_string(direction)); }
  BOOL HandleTimerTick() override { return Log("tick"); }
  BOOL HandleKeyDown(UINT key, UINT repeat, UINT modifiers) override {
    BOOL shortcut = CControlBase::HandleKeyDown(key, repeat, modifiers);
    return Log("key") || shortcut;
  }
  BOOL SetKeyboardFocus(BOOL focus) override { return Log(focus ? "focus" : "blur"); }

 private:
  BOOL Log(const std::string& hook, CPoint p) {
    m_journal.push_back(m_label + "." + hook + " " + At(p));
    return answers.count(hook) ? TRUE : FALSE;
  }
  BOOL Log(const std::string& hook) {
    m_journal.push_back(m_label + "." + hook);
    return answers.count(hook) ? TRUE : FALSE;
  }

  Lines& m_journal;
  std::string m_label;
  CPoint m_offset;
};

// A container P (0,0)-(300,200) in a dialog, holding A (10,10)-(60,60) and B (100,10)-(160,60).
struct Tree {
  Lines journal;
  JournalWindow dialog{journal};
  Probe* p = new Probe(journal, "P", &dialog, 50, CRect(0, 0, 300, 200));
  Probe* a = new Probe(journal, "A", p, 51, CRect(10, 10, 60, 60));
  Probe* b = new Probe(journal, "B", p, 52, CRect(100, 10, 160, 60));
  ~Tree() { delete p; }
  // The journal since the last call.
  Lines Take() {
    Lines lines;
    lines.swap(journal);
    return lines;
  }
};

// ---------------------------------------------------------------------------------------
// Mouse moves, hover and the pressed-inside capture

TEST(MouseRoute, EveryChildSeesMovesAndTheOneUnderThePointerBecomesHovered) {
  Tree t;
  t.a->answers = {"move"};
  EXPECT_TRUE(t.p->RouteMouseMove(0, CPoint(20, 20)));
  EXPECT_EQ((Lines{"P.move @20,20", "A.move @20,20", "B.move @20,20"}), t.Take());
  EXPECT_EQ(t.a, t.p->GetHoveredChild());

  // While A holds the pointer, moves inside it go to A alone.
  t.p->RouteMouseMove(0, CPoint(30, 30));
  EXPECT_EQ((Lines{"A.move @30,30"}), t.Take());

  // Leaving A clears it; a child that answers FALSE never becomes hovered.
  EXPECT_TRUE(t.p->RouteMouseMove(0, CPoint(120, 20)));
  EXPECT_EQ((Lines{"P.move @120,20", "A.move @120,20", "B.move @120,20"}), t.Take());
  EXPECT_EQ(nullptr, t.p->GetHoveredChild());
  // Nothing was hovered before or after, and nobody answered.
  t.a->answers.clear();
  EXPECT_FALSE(t.p->RouteMouseMove(0, CPoint(200, 150)));
}

TEST(MouseRoute, PressInsideKeepsTheMouseUntilTheRelease) {
  Tree t;
  t.a->answers = {"move"};
  t.b->answers = {"move"};
  t.p->RouteMouseMove(0, CPoint(20, 20));
  t.p->RouteLeftButtonDown(MK_LBUTTON, CPoint(20, 20));
  t.Take();

  // Dragged over B: A gets the moves and the release, B nothing.
  t.p->RouteMouseMove(MK_LBUTTON, CPoint(120, 20));
  t.p->RouteLeftButtonUp(0, CPoint(130, 20));
  EXPECT_EQ((Lines{"A.move @120,20", "A.up @130,20"}), t.Take());
  EXPECT_FALSE(t.a->IsVisible() && t.p->GetHoveredChild() == t.b);

  // After the release the next move chooses again.
  t.p->RouteMouseMove(0, CPoint(120, 20));
  EXPECT_EQ(t.b, t.p->GetHoveredChild());
}

TEST(MouseRoute, HoverReportsComeWithEveryMoveInsideAndOneEndAfterLeaving) {
  Tree t;
  t.a->Set(L"duimsg", L"mousemove");
  const CPoint path[] = {{20, 20}, {25, 25}, {120, 20}, {200, 150}, {30, 30}};
  for (CPoint point : path) t.p->RouteMouseMove(0, point);
  Lines reports;
  for (const std::string& line : t.Take()) {
    if (line.rfind("P got", 0) == 0) reports.push_back(line);
  }
  EXPECT_EQ((Lines{"P got 7 from 51 @20,20", "P got 7 from 51 @25,25", "P got 8 from 51 @120,20",
                   "P got 7 from 51 @30,30"}),
            reports);
}

TEST(MouseRoute, ScrollBarChildrenGetThePointBeforeTheContentOffset) {
  Lines journal;
  JournalWindow dialog(journal);
  Probe* panel = new Probe(journal, "P", &dialog, 50, CRect(0, 0, 300, 200));
  panel->SetContentOffset(CPoint(0, 100));
  new Probe(journal, "bar", panel, 1, CRect(280, 0, 300, 200));
  new Probe(journal, "item", panel, 7, CRect(0, 100, 280, 150));
  panel->RouteMouseMove(0, CPoint(10, 20));
  EXPECT_EQ((Lines{"P.move @10,120", "bar.move @10,20", "item.move @10,120"}), journal);
  delete panel;
}

TEST(MouseRoute, HiddenOrUnresponsiveControlsTakeNoInput) {
  for (LPCWSTR attribute : {L"show", L"response"}) {
    Tree t;
    t.p->Set(attribute, L"0");
    EXPECT_FALSE(t.p->RouteMouseMove(0, CPoint(20, 20)));
    EXPECT_FALSE(t.p->RouteLeftButtonDown(0, CPoint(20, 20)));
    EXPECT_FALSE(t.p->RouteLeftButtonUp(0, CPoint(20, 20)));
    EXPECT_FALSE(t.p->RouteLeftDoubleClick(0, CPoint(20, 20)));
    EXPECT_FALSE(t.p->RouteRightButtonDown(0, CPoint(20, 20)));
    EXPECT_FALSE(t.p->RouteScroll(TRUE, 1, CPoint(20, 20)));
    EXPECT_FALSE(t.p->RouteKeyDown(VK_SPACE, 1, 0));
    EXPECT_TRUE(t.Take().empty());
  }
}

TEST(MouseRoute, TooltipIsSetUpOnceWhenThePointerEnters) {
  Tree t;
  t.a->answers = {"move"};
  t.a->Set(L"tip", L"Save the settings");
  t.a->Set(L"tip-width", L"150");
  t.p->RouteMouseMove(0, CPoint(120, 20));
  t.p->RouteMouseMove(0, CPoint(20, 20));
  t.p->RouteMouseMove(0, CPoint(30, 30));
  ASSERT_EQ(1u, t.dialog.tooltips.size());
  EXPECT_EQ(t.a, t.dialog.tooltips[0].owner);
  EXPECT_STREQ(L"Save the settings", t.dialog.tooltips[0].text);
  EXPECT_EQ(CRect(10, 10, 60, 60), t.dialog.tooltips[0].rc);
  EXPECT_EQ(150, t.dialog.tooltips[0].width);
  EXPECT_EQ(51u, t.a->GetTooltipOwnerId());

  // Another tip replaced it: entering again shows it again.
  t.dialog.tooltipOwner = 99;
  t.p->RouteMouseMove(0, CPoint(120, 20));
  t.p->RouteMouseMove(0, CPoint(20, 20));
  EXPECT_EQ(2u, t.dialog.tooltips.size());
}

TEST(MouseRoute, TooltipWidthChoice) {
  Tree t;
  const struct {
    BOOL ownerWidth;
    int width;
    int expected;
  } cases[] = {{TRUE, 200, 50}, {FALSE, 200, 200}, {FALSE, 0, 0}, {FALSE, -5, 0}};
  for (const auto& c : cases) {
    t.dialog.tooltips.clear();
    t.a->ShowTooltip(t.a, L"tip", c.ownerWidth, c.width, CRect(1, 2, 3, 4));
    ASSERT_EQ(1u, t.dialog.tooltips.size());
    EXPECT_EQ(c.expected, t.dialog.tooltips[0].width) << c.ownerWidth << " " << c.width;
  }
  // Without a dialog there is no tooltip and no owner.
  Lines journal;
  Probe loose(journal, "L", nullptr, 5, CRect(0, 0, 10, 10));
  loose.ShowTooltip(&loose, L"tip", FALSE, 0, CRect());
  loose.SetTooltipOwnerId(5);
  EXPECT_EQ(0u, loose.GetTooltipOwnerId());
}

TEST(MouseRoute, CursorIsSetOnlyInsideAControlThatNamesOne) {
  Tree t;
  t.a->Set(L"cursor", L"hand");
  HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  SetCursor(arrow);
  t.p->RouteMouseMove(0, CPoint(120, 20));
  EXPECT_EQ(arrow, GetCursor());
  t.p->RouteMouseMove(0, CPoint(20, 20));
  EXPECT_EQ(hand, GetCursor());
  SetCursor(arrow);
}

// ---------------------------------------------------------------------------------------
// Presses and focus

TEST(PressRoute, HitTestTakesTheTopmostLiveChildAndSkipsDisabledOnes) {
  Tree t;
  Probe* over = new Probe(t.journal, "C", t.p, 53, CRect(40, 40, 90, 90));  // overlaps A, later in the list
  t.p->RouteLeftButtonDown(0, CPoint(50, 50));
  EXPECT_EQ(over, t.p->GetHoveredChild());
  t.p->RouteLeftButtonUp(0, CPoint(50, 50));

  over->Set(L"disable", L"1");
  t.p->RouteLeftButtonDown(0, CPoint(50, 50));
  EXPECT_EQ(t.a, t.p->GetHoveredChild());
  t.p->RouteLeftButtonUp(0, CPoint(50, 50));

  // A disabled child the last move left hovered still gets a press over empty space;
  // controls test their own disable flag.
  over->answers = {"move"};
  over->Set(L"disable", L"0");
  t.p->RouteMouseMove(0, CPoint(80, 80));
  over->Set(L"disable", L"1");
  t.Take();
  t.p->RouteLeftButtonDown(0, CPoint(250, 150));
  EXPECT_EQ((Lines{"A.blur", "C.focus", "C.down @250,150"}), t.Take());
}

TEST(PressRoute, FocusIsGivenOnceToTheControlTakingThePress) {
  Tree t;
  // Nested one level deeper too: a panel inside the container.
  Probe* panel = new Probe(t.journal, "Q", t.p, 54, CRect(200, 100, 300, 200));
  Probe* inner = new Probe(t.journal, "I", panel, 55, CRect(210, 110, 250, 150));

  t.p->RouteLeftButtonDown(0, CPoint(20, 20));
  t.p->RouteLeftButtonUp(0, CPoint(20, 20));
  EXPECT_EQ((Lines{"A.focus", "A.down @20,20", "A.up @20,20"}), t.Take());
  EXPECT_TRUE(t.a->IsDialogFocus());

  // Already focused: no focus calls at all.
  t.p->RouteLeftButtonDown(0, CPoint(20, 20));
  t.p->RouteLeftButtonUp(0, CPoint(20, 20));
  EXPECT_EQ((Lines{"A.down @20,20", "A.up @20,20"}), t.Take());

  t.p->RouteLeftButtonDown(0, CPoint(220, 120));
  EXPECT_EQ((Lines{"A.blur", "I.focus", "I.down @220,120"}), t.Take());
  EXPECT_EQ(inner, t.dialog.focus);
  t.p->RouteLeftButtonUp(0, CPoint(220, 120));

  // The empty area of the container (reached by a move, which clears the hovered child)
  // gives the container the focus and the press.
  t.p->RouteMouseMove(0, CPoint(280, 10));
  t.Take();
  t.p->RouteLeftButtonDown(0, CPoint(280, 10));
  EXPECT_EQ((Lines{"I.blur", "P.focus", "P.down @280,10"}), t.Take());
  EXPECT_FALSE(t.a->IsDialogFocus());
  EXPECT_TRUE(t.p->IsDialogFocus());
}

TEST(PressRoute, ControlsInsideAPopupDoNotTakeTheDialogFocus) {
  Lines journal;
  JournalWindow dialog(journal);
  JournalWindow popup(journal, L"popup");
  popup.owner = &dialog;
  Probe item(journal, "M", &popup, 60, CRect(0, 0, 50, 20));
  item.RouteLeftButtonDown(0, CPoint(5, 5));
  EXPECT_EQ((Lines{"M.down @5,5"}), journal);
  EXPECT_EQ(nullptr, dialog.focus);
}

TEST(PressRoute, DoubleClickWithAndWithoutTheFlag) {
  // Without the flag the second click is a press (through the child's press route, with
  // focus and report); with it, a double click report and the double-click hook.
  const struct {
    BOOL flag;
    Lines expected;
  } cases[] = {
      {FALSE, {"A.down @20,20", "A.focus", "P got 9 from 51 @20,20", "A.down @20,20"}},
      {TRUE, {"P got 3 from 51 @20,20", "A.dbl @20,20"}},
  };
  for (const auto& c : cases) {
    Tree t;
    t.a->SetDoubleClick(c.flag);
    t.a->Set(L"duimsg", L"mouseldblclk|mouseldown");
    t.a->answers = {"move"};
    t.p->RouteMouseMove(0, CPoint(20, 20));
    t.Take();
    t.p->RouteLeftDoubleClick(0, CPoint(20, 20));
    Lines got = t.Take();
    // The focus and press report come from the press route, after A declined the press.
    EXPECT_EQ(c.expected, got) << "flag " << c.flag;
  }
  // Answered double click: nothing more.
  Tree t;
  t.a->answers = {"move", "down"};
  t.p->RouteMouseMove(0, CPoint(20, 20));
  t.Take();
  EXPECT_TRUE(t.p->RouteLeftDoubleClick(0, CPoint(20, 20)));
  EXPECT_EQ((Lines{"A.down @20,20"}), t.Take());
}

TEST(PressRoute, ButtonReportsFollowTheirFlags) {
  // duimsg name, the input, the report expected at P (empty: none).
  struct Case {
    LPCWSTR report;
    std::function<void(Tree&)> input;
    std::string expected;
  };
  const Case cases[] = {
      {L"mouseldown", [](Tree& t) { t.p->RouteLeftButtonDown(0, CPoint(20, 20)); }, "P got 9 from 51 @20,20"},
      {L"mouselup", [](Tree& t) {
         t.p->RouteLeftButtonDown(0, CPoint(20, 20));
         t.p->RouteLeftButtonUp(0, CPoint(250, 150));
       }, "P got 10 from 51 @250,150"},
      {L"mouserdown", [](Tree& t) { t.p->RouteRightButtonDown(0, CPoint(20, 20)); }, "P got 11 from 51 @20,20"},
      {L"mouserup", [](Tree& t) { t.p->RouteRightButtonUp(0, CPoint(250, 150)); }, "P got 12 from 51 @250,150"},
      {L"mouserdblclk", [](Tree& t) {
         t.a->SetDoubleClick(TRUE);
         t.p->RouteRightDoubleClick(0, CPoint(20, 20));
       }, "P got 15 from 51 @20,20"},
      {L"mousemove", [](Tree& t) { t.p->RouteMouseMove(0, CPoint(20, 20)); }, "P got 7 from 51 @20,20"},
      {L"keydown", [](Tree& t) {
         t.a->answers.insert("key");
         t.p->RouteKeyDown('Q', 1, 0);
       }, "P got 13 from 51 key 81/0"},
  };
  for (const Case& c : cases) {
    for (bool flagged : {false, true}) {
      Tree t;
      t.a->answers = {"move"};
      t.p->RouteMouseMove(0, CPoint(20, 20));  // A is hovered: presses go there
      if (flagged) t.a->Set(L"duimsg", c.report);
      t.Take();
      c.input(t);
      Lines reports;
      for (const std::string& line : t.Take()) {
        if (line.rfind("P got", 0) == 0) reports.push_back(line);
      }
      EXPECT_EQ(flagged ? Lines{c.expected} : Lines{}, reports) << kittest::Narrow(c.report);
    }
  }
}

TEST(PressRoute, PressReportsOnlyInsideTheControl) {
  Lines journal;
  JournalWindow dialog(journal);
  Probe button(journal, "A", &dialog, 51, CRect(10, 10, 60, 60));
  button.Set(L"duimsg", L"mouseldown|mouserdown");
  button.RouteLeftButtonDown(0, CPoint(100, 100));
  button.RouteRightButtonDown(0, CPoint(100, 100));
  EXPECT_EQ((Lines{"A.focus", "A.down @100,100", "A.rdown @100,100"}), journal);
}

// ---------------------------------------------------------------------------------------
// Wheel

TEST(ScrollRoute, HoveredChildFirstThenOwnHookThenChildrenUnderThePoint) {
  Tree t;
  t.a->answers = {"move", "scroll1"};
  t.p->RouteMouseMove(0, CPoint(20, 20));
  t.Take();
  EXPECT_TRUE(t.p->RouteScroll(TRUE, 1, CPoint(20, 20)));
  EXPECT_EQ((Lines{"A.scroll1"}), t.Take());

  // Outside the hovered child: the container's own hook, then B under the point.
  t.b->answers = {"scroll0"};
  EXPECT_TRUE(t.p->RouteScroll(TRUE, 0, CPoint(120, 20)));
  EXPECT_EQ((Lines{"P.scroll0", "B.scroll0"}), t.Take());

  // Outside the container: nothing.
  EXPECT_FALSE(t.p->RouteScroll(TRUE, 0, CPoint(350, 20)));
  EXPECT_TRUE(t.Take().empty());
}

// ---------------------------------------------------------------------------------------
// Keys

TEST(KeyRoute, ShortcutsFirePressThenClickOnlyWithTheirModifiers) {
  const struct {
    LPCWSTR shortcut;
    UINT key;
    UINT modifiers;
    bool fires;
  } cases[] = {
      {L"Ctrl+F5", VK_F5, 0x11, true},  {L"Ctrl+F5", VK_F5, 0, false},
      {L"Ctrl+F5", VK_F6, 0x11, false}, {L"F5", VK_F5, 0, true},
      {L"F5", VK_F5, 0x11, false},
  };
  for (const auto& c : cases) {
    Lines journal;
    JournalWindow dialog(journal);
    Probe button(journal, "A", &dialog, 51, CRect(10, 10, 60, 60));
    button.Set(L"shortcut", c.shortcut);
    EXPECT_EQ(c.fires ? TRUE : FALSE, button.RouteKeyDown(c.key, 1, c.modifiers)) << kittest::Narrow(c.shortcut);
    Lines expected = {"A.key"};
    if (c.fires) expected = {"window got 1 from 51", "window got 2 from 51", "A.key"};
    EXPECT_EQ(expected, journal) << kittest::Narrow(c.shortcut) << " " << c.modifiers;
  }
}

TEST(KeyRoute, HoveredChildFirstThenOwnHookThenEveryChild) {
  Tree t;
  t.a->answers = {"move"};
  t.p->RouteMouseMove(0, CPoint(20, 20));
  t.p->Set(L"duimsg", L"keydown");
  t.Take();

  // Nobody takes it: A is asked twice, and the container still reports.
  EXPECT_FALSE(t.p->RouteKeyDown('Q', 1, 0));
  EXPECT_EQ((Lines{"A.key", "P.key", "A.key", "B.key", "window got 13 from 50 key 81/0"}), t.Take());

  // B takes it in the walk: reported by the container.
  t.b->answers = {"key"};
  EXPECT_TRUE(t.p->RouteKeyDown('Q', 1, 0));
  EXPECT_EQ((Lines{"A.key", "P.key", "A.key", "B.key", "window got 13 from 50 key 81/0"}), t.Take());

  // The hovered child takes it: no report at the container.
  t.a->answers = {"move", "key"};
  EXPECT_TRUE(t.p->RouteKeyDown('Q', 1, 0));
  EXPECT_EQ((Lines{"A.key"}), t.Take());
}

TEST(KeyRoute, ControlsBuiltByCodeReportEveryKey) {
  Lines journal;
  JournalWindow dialog(journal);
  CControlBase control(nullptr, &dialog, 70, CRect(0, 0, 10, 10), TRUE, FALSE, TRUE);
  EXPECT_FALSE(control.RouteKeyDown(VK_RETURN, 1, 0));
  EXPECT_EQ((Lines{"window got 13 from 70 key 13/0"}), journal);
  // Built from XML: no key reports unless asked for.
  CControlBase loaded(nullptr, &dialog);
  journal.clear();
  loaded.RouteKeyDown(VK_RETURN, 1, 0);
  EXPECT_TRUE(journal.empty());
}

// ---------------------------------------------------------------------------------------
// Timer ticks

TEST(TickRoute, TicksReachHiddenAndUnresponsiveControls) {
  Tree t;
  t.p->Set(L"show", L"0");
  t.a->Set(L"response", L"0");
  Probe* deep = new Probe(t.journal, "D", t.b, 56, CRect(100, 10, 120, 30));
  deep->Set(L"show", L"0");
  Probe* decoration = new Probe(t.journal, "F", nullptr, 57, CRect());
  t.p->AppendDecoration(decoration);

  EXPECT_FALSE(t.p->RouteTimerTick());
  EXPECT_EQ((Lines{"P.tick", "A.tick", "B.tick", "D.tick"}), t.Take());
  deep->answers = {"tick"};
  EXPECT_TRUE(t.p->RouteTimerTick());
}

// A control with nothing to do on a tick, as most are, that counts the ticks reaching it.
class Idle : public CControlBase {
 public:
  Idle(CControlBase* parent, int& ticks) : CControlBase(nullptr, parent, 0, CRect(), TRUE, FALSE, TRUE), m_ticks(ticks) {
    parent->AppendChild(this);
  }
  BOOL HandleTimerTick() override {
    ++m_ticks;
    return CControlBase::HandleTimerTick();
  }

 private:
  int& m_ticks;
};

TEST(TickRoute, AStillTreeWithNothingToDoIsWalkedOnceAndAChangeReachesItAgain) {
  // Pages of plain controls, as a tab control of thousands of pages holds: after the first
  // tick found nothing to do below P, ticks stop at P, which still takes them itself.
  Tree t;
  int idleTicks = 0;
  std::vector<Idle*> pages;
  for (int i = 0; i < 100; ++i) {
    pages.push_back(new Idle(t.b, idleTicks));
    new Idle(pages.back(), idleTicks);
  }
  for (int tick = 0; tick < 3; ++tick) t.p->RouteTimerTick();
  EXPECT_EQ(200, idleTicks);
  EXPECT_EQ((Lines{"P.tick", "A.tick", "B.tick", "P.tick", "A.tick", "B.tick", "P.tick", "A.tick", "B.tick"}),
            t.Take());

  // A control that takes ticks, added deep in a page, gets every tick from the next on.
  // The tree changed, so the next tick walks it all; from then on the ticks go down to the
  // pages and below only the page that holds it.
  Probe* deep = new Probe(t.journal, "D", pages[50], 56, CRect());
  deep->answers = {"tick"};
  idleTicks = 0;
  EXPECT_TRUE(t.p->RouteTimerTick());
  EXPECT_EQ(200, idleTicks);
  idleTicks = 0;
  EXPECT_TRUE(t.p->RouteTimerTick());
  EXPECT_EQ(100 + 1, idleTicks);
  EXPECT_EQ((Lines{"P.tick", "A.tick", "B.tick", "D.tick", "P.tick", "A.tick", "B.tick", "D.tick"}), t.Take());
  pages[50]->RemoveChild(deep);
  idleTicks = 0;
  for (int tick = 0; tick < 3; ++tick) EXPECT_FALSE(t.p->RouteTimerTick());
  EXPECT_EQ(200, idleTicks);
}

// ---------------------------------------------------------------------------------------
// Tab stops

// A container with children in list order; tab stops marked.
struct TabRow {
  Lines journal;
  JournalWindow dialog{journal};
  Probe* p = new Probe(journal, "P", &dialog, 50, CRect(0, 0, 300, 200));
  std::vector<Probe*> items;
  ~TabRow() { delete p; }
  Probe* Add(const char* label, bool tabStop, CRect rc = CRect(0, 0, 10, 10)) {
    Probe* item = new Probe(journal, label, p, 60 + static_cast<UINT>(items.size()), rc);
    if (tabStop) item->Set(L"tabstop", L"1");
    items.push_back(item);
    return item;
  }
};

TEST(TabStops, NextAndPreviousSkipNonStopsAndWrap) {
  TabRow row;
  Probe* a = row.Add("A", true);
  Probe* b = row.Add("B", false);
  Probe* c = row.Add("C", true);
  Probe* d = row.Add("D", true);
  d->Set(L"disable", L"1");
  Probe* e = row.Add("E", true);
  e->Set(L"show", L"0");
  (void)b;

  EXPECT_EQ(c, row.p->FindNextTabStop(a));
  EXPECT_EQ(a, row.p->FindNextTabStop(c));  // wraps from the last tab stop
  EXPECT_EQ(a, row.p->FindPrevTabStop(c));
  EXPECT_EQ(c, row.p->FindPrevTabStop(a));  // wraps backwards
}

TEST(TabStops, SearchDescendsIntoTheHoveredChildOnly) {
  TabRow row;
  Probe* a = row.Add("A", true);
  Probe* group = row.Add("G", false, CRect(100, 100, 200, 200));
  Probe* x = new Probe(row.journal, "X", group, 80, CRect(110, 110, 120, 120));
  Probe* y = new Probe(row.journal, "Y", group, 81, CRect(130, 130, 140, 140));
  x->Set(L"tabstop", L"1");
  y->Set(L"tabstop", L"1");
  group->answers = {"move"};
  row.p->RouteMouseMove(0, CPoint(150, 150));
  ASSERT_EQ(group, row.p->GetHoveredChild());

  EXPECT_EQ(y, row.p->FindNextTabStop(x));
  EXPECT_EQ(x, row.p->FindNextTabStop(y));  // wraps inside the group
  // From a direct child: the group is skipped as a stop and A wraps around.
  EXPECT_EQ(a, row.p->FindNextTabStop(a));
}

TEST(TabStops, WithoutHoveredChildTheFirstChildIsTaken) {
  TabRow row;
  Probe* a = row.Add("A", true);
  row.Add("B", true);
  EXPECT_EQ(a, row.p->FindNextTabStop(nullptr));
  EXPECT_EQ(a, row.p->GetHoveredChild());
  TabRow empty;
  EXPECT_EQ(nullptr, empty.p->FindNextTabStop(nullptr));
}

}  // namespace
