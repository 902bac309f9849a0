// A real dialog built from dialog XML for the GUI tests of single controls: a kit over a
// scratch folder, a handler that records the events it gets, and the helpers that find a
// control and turn its points into screen points.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/ControlBase.h"
#include "kit/DlgBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "platform/MessagePump.h"
#include "tests/kit/KitFixture.h"
#include "tests/support/MessagePumping.h"

namespace kittest {

struct HandledEvent {
  UINT id;
  CString name;
  UINT event;
  WPARAM wParam;
  LPARAM lParam;
};

class EventRecordingHandler : public CDuiHandler {
 public:
  LRESULT OnDuiMessage(UINT uID, CString name, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    events.push_back({uID, name, uMsg, wParam, lParam});
    return 0;
  }
  std::vector<HandledEvent> Of(LPCWSTR name, UINT event) const {
    std::vector<HandledEvent> found;
    for (const HandledEvent& e : events) {
      if (e.name == name && e.event == event) found.push_back(e);
    }
    return found;
  }
  std::vector<HandledEvent> events;
};

class ControlDialogTest : public ::testing::Test {
 protected:
  static constexpr UINT kTemplate = 102;

  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml", ResourceXml(""));
    m_kit.Start();
  }
  void TearDown() override {
    m_dialog.reset();
    testsupport::PumpPending();
  }

  // A dialog of the given size whose body is `body`, with the recording handler attached;
  // shown in the foreground and painted.
  CDlgBase& Open(int width, int height, const std::string& body) {
    const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"" + std::to_string(width) +
                            "\" height=\"" + std::to_string(height) + "\">\n<body>" + body + "</body>\n</dlg>\n";
    m_handler = new EventRecordingHandler;
    DuiSystem::ObtainInstance()->AddHandlerUnique(m_handler);
    m_dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
    m_dialog->SetXmlSource(CString(xml.c_str()));
    m_dialog->BindHandler(m_handler);
    EXPECT_TRUE(m_dialog->Create(kTemplate));
    m_dialog->SetForegroundWindow();
    Pump();
    return *m_dialog;
  }

  // Runs the thread's messages through the windows' pre-translation, as the program does.
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) platform::PumpMessage(&msg);
  }

  template <typename T = CControlBase>
  T* Named(LPCWSTR name) {
    return dynamic_cast<T*>(m_dialog->FindControlByName(name));
  }

  // A point in the dialog's client area on the screen.
  POINT Screen(int x, int y) {
    POINT p{x, y};
    m_dialog->ClientToScreen(&p);
    return p;
  }

  ScratchKit m_kit;
  std::unique_ptr<CDlgBase> m_dialog;
  EventRecordingHandler* m_handler = nullptr;  // owned by the kit
};

}  // namespace kittest
