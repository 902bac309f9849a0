// A real kit dialog (template 102) built from XML text, with a handler that records the
// events it receives, for driving row controls with real pointer input under Xvfb.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/ActionHooks.h"
#include "kit/DlgBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "tests/kit/lists/ListFixture.h"
#include "tests/support/MessagePumping.h"

namespace liststest {

struct HandledEvent {
  UINT id;
  CString name;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

class RecordingHandler : public CDuiHandler {
 public:
  LRESULT OnDuiMessage(UINT uID, CString name, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    events.push_back({uID, name, uMsg, wParam, lParam});
    if (onEvent) onEvent(events.back());
    return 0;
  }
  std::vector<HandledEvent> Of(UINT msg) const {
    std::vector<HandledEvent> found;
    for (const HandledEvent& e : events) {
      if (e.msg == msg) found.push_back(e);
    }
    return found;
  }
  std::vector<HandledEvent> events;
  std::function<void(const HandledEvent&)> onEvent;
};

// Records the dialogs that "dlg:" actions open instead of opening them.
class RecordingHooks : public IActionHooks {
 public:
  RecordingHooks() { m_previous = Install(this); }
  ~RecordingHooks() override { Install(m_previous == this ? nullptr : m_previous); }
  void ShowDialog(const CString& name, CDuiObject* owner) override { shown.push_back({name, owner}); }
  void OpenMenu(CControlBase*, const CString&, CPoint) override {}
  CDuiObject* FindDialogByName(const CString&) override { return nullptr; }
  std::vector<std::pair<CString, CDuiObject*>> shown;

 private:
  IActionHooks* m_previous;
};

class DialogRowTest : public RowControlTest {
 protected:
  void TearDown() override {
    if (m_dialog != nullptr && m_dialog->m_hWnd != nullptr) m_dialog->DestroyWindow();
    m_dialog.reset();
    testsupport::PumpPending();
    RowControlTest::TearDown();
  }

  // The dialog with the given body, shown in front, ready and painted once.
  CDlgBase& Open(const std::string& body, int width = 320, int height = 280) {
    const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"" + std::to_string(width) +
                            "\" height=\"" + std::to_string(height) + "\"><body>" + body + "</body></dlg>";
    m_dialog = std::make_unique<CDlgBase>(102, nullptr);
    m_dialog->SetXmlSource(CString(xml.c_str()));
    m_dialog->BindHandler(&m_handler);
    EXPECT_TRUE(m_dialog->Create(102));
    m_dialog->SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_dialog->ShowWindow(SW_SHOW);
    m_dialog->SetForegroundWindow();
    m_dialog->UpdateWindow();
    testsupport::PumpPending();
    return *m_dialog;
  }

  template <class T>
  T* Named(LPCWSTR name) {
    return dynamic_cast<T*>(m_dialog->FindControlByName(name));
  }

  // Repaints the whole client area now.
  void Repaint() {
    m_dialog->InvalidateRect(nullptr, TRUE);
    m_dialog->UpdateWindow();
    testsupport::PumpPending();
  }

  // A real click at a point of the dialog's client area; messages are run until the
  // handler has received one more event of code msg (or two seconds passed).
  bool ClickAndWaitFor(CPoint client, UINT msg) {
    const size_t before = m_handler.Of(msg).size();
    CPoint screen = client;
    m_dialog->ClientToScreen(&screen);
    testsupport::ClickAt(screen.x, screen.y);
    return testsupport::PumpUntil([&] { return m_handler.Of(msg).size() > before; });
  }

  // The real pointer away from the dialog, so that no move of its own reaches it.
  void ParkPointer() {
    SetCursorPos(2, 2);
    testsupport::PumpUntil([] {
      POINT cursor;
      return GetCursorPos(&cursor) && cursor.x == 2 && cursor.y == 2;
    });
    testsupport::PumpPending();
  }

  // Moves the real pointer to a client point and runs what that caused.
  void MoveTo(CPoint client) {
    CPoint screen = client;
    m_dialog->ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    testsupport::PumpUntil([&] {
      POINT cursor;
      return GetCursorPos(&cursor) && cursor.x == screen.x && cursor.y == screen.y;
    });
    testsupport::PumpPending();
  }

  RecordingHandler m_handler;
  std::unique_ptr<CDlgBase> m_dialog;
};

}  // namespace liststest
