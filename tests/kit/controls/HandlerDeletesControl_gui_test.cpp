// A handler may take away the very control whose event it is handling. For every tag
// whose control reports events, and every event it reports, a handler removes the control
// the first time it hears that event; the routes and the control stop there, the
// container keeps working, and nothing of the control is read again (run with the heap
// that fills freed blocks to see a stray read at once).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/ControlBase.h"
#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/XmlAccess.h"
#include "tests/kit/BitmapFile.h"
#include "tests/kit/KitFixture.h"
#include "tests/kit/PixelCanvas.h"
#include "tests/support/MessagePumping.h"

namespace {

constexpr UINT kTemplate = 102;

// Every report of the base routes, and a shortcut, for each control under test.
const char kAllReports[] =
    "duimsg=\"mousemove|mouseldown|mouselup|mouseldblclk|mouserdown|mouserup|mouserdblclk|keydown\" shortcut=\"Q\"";

// The mouse gestures, or the keys alone: a control's keys report what its press would
// report first otherwise.
enum class Gesture { kMouse, kKeys };

struct Reporter {
  const char* tag;
  const char* element;     // attributes and content of the control's element
  POINT hot;               // where the gestures act, from the holder's top-left
  std::vector<UINT> own;   // the events the class reports itself under the gestures
  bool heard = true;       // its reports reach a handler at all
};

// The text-entry controls report their parts with their own id as the event code.
constexpr UINT kPartReport = 0x10000;

// Each control sits in a holder panel at (10, 10); the gestures press, drag, release,
// double-click, right-click, type and leave at `hot`.
const Reporter kReporters[] = {
    {"div", R"(pos="10,10,210,110")", {60, 40}, {}},
    {"layout", R"(pos="10,10,210,110" split-width="6"><layout-div div-pos="40"/><layout-div/></layout)",
     {60, 52}, {}},
    {"nativewnd", R"(pos="10,10,210,110")", {60, 40}, {}},
    {"button", R"(pos="10,10,210,40" title="b")", {60, 25}, {EVENT_PRESS, EVENT_CLICK}},
    {"imgbtn", R"(pos="10,10,210,40" image="button.bmp")", {60, 25}, {EVENT_PRESS, EVENT_CLICK}},
    {"chkbtn", R"(pos="10,10,210,40" title="c")", {60, 25}, {EVENT_CLICK}},
    {"radiobtn", R"(pos="10,10,210,40" title="r" group="g")", {60, 25}, {EVENT_CLICK}},
    {"hidebtn", R"(pos="10,10,210,40" title="WWWWWWWWWWWW")", {40, 14}, {EVENT_PRESS, EVENT_CLICK}},
    {"linkbtn", R"(pos="10,10,210,40" title="WWWWWWWWWWWW")", {16, 16}, {EVENT_PRESS, EVENT_CLICK}},
    {"textbtn", R"(pos="10,10,210,40" title="WWWWWWWWWWWW")", {16, 16}, {EVENT_PRESS, EVENT_CLICK}},
    {"listctrl",
     R"(pos="10,10,210,110" row-height="24"><row id="1" title="first"/><row id="2" title="second"/></listctrl)",
     {50, 22}, {EVENT_PRESS, EVENT_DOUBLE_CLICK}},
    {"gridctrl",
     R"(pos="10,10,210,110" row-height="24" header-height="20"><column title="one" width="90"/>)"
     R"(<row id="r1" check="0"><item title="a"/></row><row id="r2"><item title="b"/></row></gridctrl)",
     {50, 42}, {EVENT_DOUBLE_CLICK, EVENT_RBUTTON_UP}},
    {"treectrl",
     R"(pos="10,10,210,110" row-height="24"><column/><node id="n1"><item title="parent"/>)"
     R"(<node id="n2"><item title="child"/></node></node></treectrl)",
     {70, 22}, {EVENT_DOUBLE_CLICK}},
    {"imgstr", R"(pos="10,10,210,40" image="digits.bmp" value="42")", {60, 25}, {}},
    {"rect", R"(pos="10,10,210,110" color="120,180,60")", {60, 40}, {}},
    {"animateimg", R"(pos="10,10,210,110" image="button.bmp")", {60, 40}, {}},
    // A scroll bar's reports end in its own dispatcher, which takes its arrows' events:
    // no handler hears them, so none can take the bar away.
    {"scrollv", R"(pos="10,10,22,110" maxrange="100")", {16, 90}, {}, false},
    {"scrollh", R"(pos="10,10,210,22" maxrange="100")", {180, 16}, {}, false},
    {"selectbox", R"(pos="10,10,210,110" col="2" row="1"><item color="200,0,0"/><item color="0,0,200"/></selectbox)",
     {60, 60}, {EVENT_PRESS}},
    {"img", R"(pos="10,10,210,110" image="button.bmp")", {60, 40}, {}},
    {"progress", R"(pos="10,10,210,40" value="40")", {60, 25}, {}},
    {"slider", R"(pos="10,10,210,40" value="30")", {150, 25}, {EVENT_VALUE_CHANGED}},
    {"tabctrl",
     R"(pos="10,10,210,110" item-width="60" tab-height="20"><tab name="one" title="one" pos="0,20,-0,-0"/>)"
     R"(<tab name="two" title="two" pos="0,20,-0,-0"/></tabctrl)",
     {100, 20}, {EVENT_PRESS}},
    {"text", R"(pos="10,10,210,110" title="plain text")", {60, 40}, {}},
    {"menuitem", R"(pos="10,10,210,40" title="item")", {60, 25}, {EVENT_PRESS, EVENT_CLICK}},
    {"edit", R"(pos="10,10,210,40" title="edit")", {60, 25}, {kPartReport}},
    {"richedit", R"(pos="10,10,210,110" title="rich edit")", {60, 40}, {kPartReport}},
    {"combobox", R"(pos="10,10,210,40")", {60, 25}, {kPartReport}},
    {"activex", R"(pos="10,10,210,110")", {60, 40}, {}},
    {"webbrowser", R"(pos="10,10,210,110")", {60, 40}, {}},
    {"flash", R"(pos="10,10,210,110")", {60, 40}, {}},
    {"mediaplayer", R"(pos="10,10,210,110")", {60, 40}, {}},
    {"progressVorsel", R"(pos="10,10,210,40" value="60")", {60, 25}, {}},
    {"gridctrlvorsel",
     R"(pos="10,10,210,110" row-height="24" header-height="20"><column title="one" width="90"/>)"
     R"(<row id="v1"><item title="e"/></row></gridctrlvorsel)",
     {50, 42}, {EVENT_DOUBLE_CLICK}},
    {"treectrlvorsel", R"(pos="10,10,210,110"><column/><node id="m1"><item title="custom"/></node></treectrlvorsel)",
     {50, 22}, {EVENT_HOVER}},
    {"circle", R"(pos="10,10,210,110" color="200,80,80")", {110, 60}, {}},
    {"tabctrlvorsel",
     R"(pos="10,10,210,110" tab-type="vertical" tab-width="60" item-height="20"><tab name="one" title="one" pos="60,0,-0,-0"/>)"
     R"(<tab name="two" title="two" pos="60,0,-0,-0"/></tabctrlvorsel)",
     {40, 40}, {EVENT_PRESS}},
    {"rectvorsel", R"(pos="10,10,210,110" color="60,120,200")", {60, 40}, {}},
    {"imgvorsel", R"(pos="10,10,210,110" image="button.bmp")", {60, 40}, {EVENT_HOVER, EVENT_PRESS, EVENT_CLICK}},
    {"buttonvorsel", R"(pos="10,10,210,40" image="button.bmp" title="custom")", {60, 25},
     {EVENT_HOVER, EVENT_PRESS, EVENT_CLICK}},
};

// Hears the events of the control named "target"; the first time it hears `deleteOn`, it
// removes the control from its parent.
class DeletingHandler : public CDuiHandler {
 public:
  LRESULT OnDuiMessage(UINT, CString name, UINT event, WPARAM, LPARAM) override {
    if (name != L"target") return 0;
    CControlBase* control = dialog->FindControlByName(L"target");
    if (control != nullptr && event == control->GetObjectId()) event = kPartReport;
    heard.insert(event);
    if (deleteOn != 0 && event == deleteOn && !deleted) {
      auto* parent = control != nullptr ? dynamic_cast<CControlBase*>(control->GetParent()) : nullptr;
      if (parent != nullptr) deleted = parent->RemoveChild(control);
    }
    return 0;
  }

  CDlgBase* dialog = nullptr;
  UINT deleteOn = 0;
  bool deleted = false;
  std::set<UINT> heard;
};

class HandlerDeletesControl : public ::testing::TestWithParam<Reporter> {
 protected:
  void SetUp() override {
    m_kit.Write(L"button.bmp", kittest::BitmapFileBytes(240, 30, [](int x, int) {
                  return RGB(60 + (x / 60) * 40, 90, 160);
                }));
    m_kit.Write(L"digits.bmp", kittest::BitmapFileBytes(100, 16, [](int x, int) { return RGB(x * 2, 40, 40); }));
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    m_kit.Start();
  }
  void TearDown() override {
    CloseDialog();
    testsupport::PumpPending();
  }

  // A dialog with an empty panel named "holder" and the handler.
  void Open() {
    const char xml[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"300\" height=\"200\">"
                       "<body><div name=\"holder\" pos=\"0,0,-0,-0\"/></body></dlg>";
    m_handler = new DeletingHandler;
    DuiSystem::ObtainInstance()->AddHandlerUnique(m_handler);
    m_dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
    m_dialog->SetXmlSource(CString(xml));
    m_dialog->BindHandler(m_handler);
    ASSERT_TRUE(m_dialog->Create(kTemplate));
    m_handler->dialog = m_dialog.get();
  }

  // A fresh control named "target" in the holder, built the way a panel builds its
  // children; the handler removes it on deleteOn (0: never).
  CControlBase* Place(const Reporter& reporter, UINT deleteOn) {
    CControlBase* holder = Holder();
    if (CControlBase* old = holder->FindChildByName(L"target")) holder->RemoveChild(old);
    const std::string xml = std::string("<") + reporter.tag + " name=\"target\" " + kAllReports + " " +
                            reporter.element + (std::strchr(reporter.element, '<') != nullptr ? ">" : "/>");
    XmlDocumentHolder doc;
    EXPECT_EQ(pugi::status_ok, doc.LoadFromText(CString(xml.c_str()), XmlDocumentHolder::kParseDefault).status);
    HWND window = nullptr;
    EXPECT_TRUE(holder->FindWindowForChildren(window));
    CControlBase* control =
        DuiSystem::ObtainInstance()->CreateControlForTag(CString(reporter.tag), window, holder);
    EXPECT_NE(nullptr, control);
    if (control == nullptr) return nullptr;
    control->LoadFromXmlNode(doc.GetChild(CString(reporter.tag)), TRUE);
    holder->AppendChild(control);
    // Painted once: some buttons take the mouse only over their title as drawn.
    testsupport::PixelCanvas canvas(300, 200);
    holder->DrawTree(canvas.dc(), CRect(0, 0, 300, 200));
    m_handler->deleteOn = deleteOn;
    m_handler->deleted = false;
    m_handler->heard.clear();
    return control;
  }

  void CloseDialog() {
    if (m_dialog != nullptr && m_dialog->m_hWnd != nullptr) m_dialog->DestroyWindow();
    m_dialog.reset();
  }

  CControlBase* Holder() { return m_dialog->FindControlByName(L"holder"); }

  // The gestures every control gets, through the holder's routes as the dialog hands them
  // on. The mouse: hover, press, drag, release, double click, the right button, keys, the
  // wheel, a move away and a tick. The keys: the shortcut, Space, Down and Enter.
  void Gestures(const Reporter& reporter, Gesture gesture) {
    CControlBase* holder = Holder();
    ASSERT_NE(nullptr, holder);
    if (gesture == Gesture::kKeys) {
      for (UINT key : {UINT('Q'), UINT(VK_SPACE), UINT(VK_DOWN), UINT(VK_RETURN)}) {
        CControlBase::KeyPressScope scope;
        holder->RouteKeyDown(key, 1, 0);
      }
      testsupport::PumpPending();
      return;
    }
    const CPoint hot(reporter.hot.x, reporter.hot.y);
    const CPoint dragged(hot.x + 20, hot.y);
    const CPoint away(280, 180);
    holder->RouteMouseMove(0, hot);
    holder->RouteLeftButtonDown(MK_LBUTTON, hot);
    holder->RouteMouseMove(MK_LBUTTON, dragged);
    holder->RouteLeftButtonUp(0, dragged);
    holder->RouteMouseMove(0, hot);
    holder->RouteLeftButtonDown(MK_LBUTTON, hot);
    holder->RouteLeftButtonUp(0, hot);
    holder->RouteLeftDoubleClick(MK_LBUTTON, hot);
    holder->RouteLeftButtonUp(0, hot);
    holder->RouteRightButtonDown(MK_RBUTTON, hot);
    holder->RouteRightButtonUp(0, hot);
    holder->RouteRightDoubleClick(MK_RBUTTON, hot);
    holder->RouteRightButtonUp(0, hot);
    for (UINT key : {UINT(VK_SPACE), UINT(VK_DOWN), UINT(VK_RETURN)}) {
      CControlBase::KeyPressScope scope;
      holder->RouteKeyDown(key, 1, 0);
    }
    holder->RouteScroll(TRUE, 1, hot);
    holder->RouteMouseMove(0, away);
    holder->RouteTimerTick();
    testsupport::PumpPending();
  }

  kittest::ScratchKit m_kit;
  std::unique_ptr<CDlgBase> m_dialog;
  DeletingHandler* m_handler = nullptr;  // owned by the kit
};

TEST_P(HandlerDeletesControl, EveryEventItReportsMayTakeItAway) {
  const Reporter& reporter = GetParam();
  Open();
  for (Gesture gesture : {Gesture::kMouse, Gesture::kKeys}) {
    const char* gestureName = gesture == Gesture::kMouse ? "mouse" : "keys";
    // First without deleting: which events the control reports under the gestures.
    ASSERT_NE(nullptr, Place(reporter, 0));
    Gestures(reporter, gesture);
    const std::set<UINT> reported = m_handler->heard;
    EXPECT_EQ(reporter.heard, !reported.empty()) << reporter.tag << " under the " << gestureName;
    if (gesture == Gesture::kMouse) {
      for (UINT event : reporter.own) {
        EXPECT_TRUE(reported.count(event)) << reporter.tag << " did not report its own event " << event;
      }
    }
    std::string list;
    for (UINT event : reported) list += " " + std::to_string(event);
    std::fprintf(stderr, "%s reports under the %s:%s\n", reporter.tag, gestureName, list.c_str());

    for (UINT event : reported) {
      SCOPED_TRACE(std::string(reporter.tag) + " removed on event " + std::to_string(event) + " of the " +
                   gestureName);
      std::fprintf(stderr, "%s: removed on event %u of the %s\n", reporter.tag, event, gestureName);
      const void* target = Place(reporter, event);
      ASSERT_NE(nullptr, target);
      Gestures(reporter, gesture);
      EXPECT_TRUE(m_handler->deleted);
      EXPECT_EQ(nullptr, m_dialog->FindControlByName(L"target"));
      // The holder goes on taking input with the control gone.
      CControlBase* holder = Holder();
      ASSERT_NE(nullptr, holder);
      EXPECT_NE(target, holder->GetHoveredChild());
      Gestures(reporter, Gesture::kMouse);
      Gestures(reporter, Gesture::kKeys);
    }
  }
}

std::string TagName(const ::testing::TestParamInfo<Reporter>& info) { return info.param.tag; }

INSTANTIATE_TEST_SUITE_P(EveryReportingTag, HandlerDeletesControl, ::testing::ValuesIn(kReporters), TagName);

}  // namespace
