// A kit dialog built from XML text for the text entry tests, driven with real input: the
// pump pre-translates every message as the program's does (so typed keys pass the dialog
// before the native edit), clicks and keys go through SendInput, and an event handler
// records what reaches it.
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
#include "tests/support/KeyboardInput.h"

namespace entrytest {

constexpr UINT kTemplate = 102;
constexpr DWORD kWaitMs = 4000;

inline void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) platform::PumpMessage(&msg);
}

inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = kWaitMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    Pump();
    if (done()) return true;
    if (GetTickCount() - start > timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

struct HandlerCall {
  UINT id;
  CString name;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

class RecordingHandler : public CDuiHandler {
 public:
  LRESULT OnDuiMessage(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam) override {
    calls.push_back({id, name, msg, wParam, lParam});
    if (onCall) onCall(calls.back());
    return 0;
  }
  // The calls for the control with that name whose message is its own id (the part
  // reports of the edit and the combo box).
  std::vector<HandlerCall> OwnReports(LPCWSTR name) const {
    std::vector<HandlerCall> out;
    for (const HandlerCall& call : calls) {
      if (call.name == name && call.msg == call.id) out.push_back(call);
    }
    return out;
  }
  std::vector<HandlerCall> calls;
  std::function<void(const HandlerCall&)> onCall;
};

inline std::string DialogXml(const std::string& body, int width = 400, int height = 300) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) + "\">\n<body>" + body + "</body>\n</dlg>\n";
}

class TextEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"));
    m_kit.Start();
    m_handler = new RecordingHandler;
    DuiSystem::ObtainInstance()->AddHandlerUnique(m_handler);
  }
  void TearDown() override {
    if (m_dialog && m_dialog->IsWindow()) m_dialog->DestroyWindow();
    Pump();
    m_dialog.reset();
    Pump();
  }

  // Builds the dialog, shows it in front with the keyboard focus; `before` may queue values.
  CDlgBase& Open(const std::string& xml, const std::function<void(CDlgBase&)>& before = {}) {
    m_dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
    m_dialog->SetXmlSource(CString(xml.c_str()));
    m_dialog->BindHandler(m_handler);
    if (before) before(*m_dialog);
    EXPECT_TRUE(m_dialog->Create(kTemplate));
    m_dialog->SetForegroundWindow();
    m_dialog->SetFocus();
    Pump();
    return *m_dialog;
  }

  template <typename T = CControlBase>
  T* Named(LPCWSTR name) {
    return dynamic_cast<T*>(m_dialog->FindControlByName(name));
  }

  CPoint ToScreen(CPoint client) const {
    m_dialog->ClientToScreen(&client);
    return client;
  }

  // Moves the pointer onto a client point of the dialog and waits until the dialog saw it.
  void MoveTo(CPoint client) {
    const CPoint screen = ToScreen(client);
    SetCursorPos(screen.x, screen.y);
    PumpUntil([screen] {
      CPoint now;
      GetCursorPos(&now);
      return now == screen;
    });
    Pump();
  }

  static void Button(DWORD flags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
  }

  // A real click on a client point; waits until the release has been handled.
  void ClickAt(CPoint client, const std::function<bool()>& done) {
    MoveTo(client);
    Button(MOUSEEVENTF_LEFTDOWN);
    Button(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(PumpUntil(done)) << "the click at " << client.x << "," << client.y << " had no effect";
  }

  // A real key stroke; waits until done holds.
  static void Key(WORD key, unsigned modifiers, const std::function<bool()>& done) {
    testsupport::PressKey(key, modifiers);
    EXPECT_TRUE(PumpUntil(done)) << "key " << key << " had no effect";
  }

  kittest::ScratchKit m_kit;
  RecordingHandler* m_handler = nullptr;  // owned by the kit
  std::unique_ptr<CDlgBase> m_dialog;
};

}  // namespace entrytest
