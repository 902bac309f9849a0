// Dialog results and window actions that post to a real window: a message-only window
// stands in for the dialog's.
#include <gtest/gtest.h>

#include "KitFixture.h"
#include "TestControls.h"
#include "kit/ActionHooks.h"
#include "kit/ControlActions.h"
#include "kit/ControlEvent.h"
#include "kit/KitMessages.h"

namespace {

using kittest::RecordingParent;

// A message-only window, destroyed with the object.
class MessageWindow {
 public:
  // Parenting the STATIC window to HWND_MESSAGE makes it message-only. It is never shown, but
  // messages posted to it wait in this thread's queue, where Take can read them. If creation fails
  // the handle is null, which the first test asserts against.
  MessageWindow() { m_hwnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr); }
  ~MessageWindow() { DestroyWindow(m_hwnd); }
  HWND Handle() const { return m_hwnd; }

  // The messages in the range waiting for the window (or the thread, for NULL), taken
  // out of the queue.
  static std::vector<MSG> Take(HWND hwnd, UINT first, UINT last) {
    std::vector<MSG> messages;
    MSG msg;
    while (PeekMessageW(&msg, hwnd, first, last, PM_REMOVE)) messages.push_back(msg);
    return messages;
  }

 private:
  HWND m_hwnd;
};

// Dialog hooks that find one dialog by name.
class OneDialog : public IActionHooks {
 public:
  // Keeps the hooks installed before it and puts them back on destruction. If they were itself, it
  // installs none, so nested hook objects unwind in order.
  OneDialog(CString name, CDuiObject* dialog) : m_name(name), m_dialog(dialog) { m_previous = Install(this); }
  ~OneDialog() override { Install(m_previous == this ? nullptr : m_previous); }
  void ShowDialog(const CString&, CDuiObject*) override {}
  void OpenMenu(CControlBase*, const CString&, CPoint) override {}
  // Only the exact name finds the dialog, so the test's "dlg_other" finds nothing.
  CDuiObject* FindDialogByName(const CString& name) override { return name == m_name ? m_dialog : nullptr; }

 private:
  CString m_name;
  CDuiObject* m_dialog;
  IActionHooks* m_previous;
};

// Both ways of being a standard button are covered: by name with an ordinary id of 1, or by any
// name with ids 910 to 913. Each maps to the dialog result in the same row.
TEST(DialogResults, StandardButtonsEndTheirDialogOnClick) {
  kittest::ScratchKit kit;
  kit.Start();
  MessageWindow window;
  ASSERT_NE(nullptr, window.Handle());
  const struct {
    LPCWSTR name;
    LPCWSTR id;
    WPARAM result;
  } cases[] = {{L"button.ok", L"1", IDOK},     {L"button.cancel", L"1", IDCANCEL}, {L"button.yes", L"1", IDYES},
               {L"button.no", L"1", IDNO},     {L"x", L"910", IDOK},               {L"x", L"911", IDCANCEL},
               {L"x", L"912", IDYES},          {L"x", L"913", IDNO}};
  for (const auto& c : cases) {
    // Only the dialog has a window. The button sits in a popup owned by the dialog, so the result
    // must travel up the owner to reach the message window.
    RecordingParent dialog(CRect(), L"dlg");
    dialog.window = window.Handle();
    // Through a popup: the dialog that opened it ends.
    RecordingParent popup(CRect(), L"popup");
    popup.owner = &dialog;
    CControlBase button(nullptr, &popup);
    button.ApplyAttribute(L"name", c.name, TRUE);
    button.ApplyAttribute(L"id", c.id, TRUE);

    // A press must post nothing; only the click ends the dialog. Draining after the press makes
    // the later count exactly the click's one message.
    button.DispatchControlEvent(button.GetObjectId(), EVENT_PRESS, 0, 0);
    EXPECT_TRUE(MessageWindow::Take(window.Handle(), WM_KIT_ENDDIALOG, WM_KIT_ENDDIALOG).empty());
    button.DispatchControlEvent(button.GetObjectId(), EVENT_CLICK, 0, 0);
    auto posted = MessageWindow::Take(window.Handle(), WM_KIT_ENDDIALOG, WM_KIT_ENDDIALOG);
    ASSERT_EQ(1u, posted.size()) << kittest::Narrow(c.name) << " " << kittest::Narrow(c.id);
    EXPECT_EQ(c.result, posted[0].wParam);
    EXPECT_EQ(0, posted[0].lParam);
  }
}

// With no window anywhere up the chain, the click has nowhere to post, and PostDialogResult on a
// null window reports FALSE.
TEST(DialogResults, WithoutAWindowNothingIsPosted) {
  kittest::ScratchKit kit;
  kit.Start();
  RecordingParent dialog(CRect(), L"dlg");
  CControlBase button(nullptr, &dialog);
  button.ApplyAttribute(L"name", L"button.ok", TRUE);
  button.DispatchControlEvent(button.GetObjectId(), EVENT_CLICK, 0, 0);
  EXPECT_FALSE(ControlActions::PostDialogResult(nullptr, IDOK));
  // Nothing went to the thread's own queue either.
  EXPECT_TRUE(MessageWindow::Take(reinterpret_cast<HWND>(-1), WM_KIT_ENDDIALOG, WM_KIT_ENDDIALOG).empty());
}

// The same "close-window" text acts differently by path. From a control's click it posts one
// WM_QUIT to the named dialog's window. As a performed task it posts WM_KIT_ENDDIALOG with
// IDCANCEL and no WM_QUIT.
TEST(DialogResults, CloseWindowQuitsTheLoopButAsATaskEndsOnlyThatDialog) {
  kittest::ScratchKit kit;
  kit.Start();
  MessageWindow window;
  RecordingParent target(CRect(), L"dlg");
  target.window = window.Handle();
  OneDialog hooks(L"dlg_main", &target);

  RecordingParent dialog(CRect(), L"dlg");
  CControlBase button(nullptr, &dialog);
  button.ApplyAttribute(L"action", L"close-window:dlg_main", TRUE);
  button.DispatchControlEvent(button.GetObjectId(), EVENT_CLICK, 0, 0);
  auto quit = MessageWindow::Take(window.Handle(), WM_QUIT, WM_QUIT);
  ASSERT_EQ(1u, quit.size());

  ActionTaskRequest request;
  request.message = EVENT_CLICK;
  request.action = L"close-window:dlg_main";
  ControlActions::PerformTask(request);
  auto ended = MessageWindow::Take(window.Handle(), WM_KIT_ENDDIALOG, WM_KIT_ENDDIALOG);
  ASSERT_EQ(1u, ended.size());
  EXPECT_EQ(static_cast<WPARAM>(IDCANCEL), ended[0].wParam);
  EXPECT_TRUE(MessageWindow::Take(window.Handle(), WM_QUIT, WM_QUIT).empty());

  // A name no dialog has: nothing.
  request.action = L"close-window:dlg_other";
  ControlActions::PerformTask(request);
  // The 0, 0 range checks that nothing at all was posted for an unknown name.
  EXPECT_TRUE(MessageWindow::Take(window.Handle(), 0, 0).empty());
}

}  // namespace
