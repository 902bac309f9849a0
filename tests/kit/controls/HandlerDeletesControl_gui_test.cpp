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
#include "tests/kit/KitFixture.h"
#include "tests/kit/PixelCanvas.h"
#include "tests/kit/controls/ReportingTags.h"
#include "tests/support/MessagePumping.h"

namespace {

constexpr UINT kTemplate = 102;

using kittest::Gesture;
using kittest::kPartReport;
using kittest::kReporters;
using kittest::Reporter;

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
    kittest::WriteReporterPictures(m_kit);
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
    const std::string xml = kittest::ReporterElement(reporter, "target");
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
  // The dialog's messages hold it while they hand input on, and so does this: a control
  // removed on the way is freed once the gestures are over.
  void Gestures(const Reporter& reporter, Gesture gesture) {
    CControlBase* holder = Holder();
    ASSERT_NE(nullptr, holder);
    const CWndHold hold(m_dialog.get());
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
