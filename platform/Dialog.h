// A window made from a dialog template resource, run modeless or in a modal loop.
//
// Create makes the window modeless from the template (looked up in the resource module,
// else in the executable); the object is hooked to it before its first message, and
// WM_INITDIALOG reaches OnInitDialog. DoModal creates it, disables its owner, runs
// RunModalLoop until EndDialog and destroys the window again. A program that created the
// window itself (Create) can run RunModalLoop on it directly.
//
// Ending: EndDialog(code) ends the modal loop with code. The dialog manager's IDOK and
// IDCANCEL commands (Enter and Esc through IsDialogMessage in PreTranslateMessage, or
// WM_CLOSE) reach OnOK and OnCancel, which end with IDOK and IDCANCEL.
// A WM_QUIT taken by the modal loop ends it (result -1) and is posted again, so the loop
// outside sees it as well.
//
// The object is not deleted with the window: whoever constructed it deletes it.
#pragma once

#include "platform/Wnd.h"

class CDialog : public CWnd {
  UINT m_templateId;
  // Owner given at construction or to Create.
  HWND m_parent;
  int m_modalResult = -1;
  bool m_endRequested = false;

 public:
  // Construction
  explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);

  // Creates the window modeless from the template (the one given at construction when
  // templateId is 0); it is shown only when the template says WS_VISIBLE.
  BOOL Create(UINT templateId = 0, CWnd* parent = nullptr);

  // Attributes
  UINT GetTemplateId() const { return m_templateId; }
  // The code given to EndDialog; -1 until then.
  int GetModalResult() const { return m_modalResult; }
  bool IsEndRequested() const { return m_endRequested; }

  // Operations
  // Creates the window when there is none, disables the owner, shows the dialog, runs the
  // modal loop, re-enables the owner and destroys the window. Returns the EndDialog code;
  // -1 when the window could not be created or the loop ended on WM_QUIT.
  INT_PTR DoModal();
  // Pumps the thread's messages (through PreTranslateMessage) until EndDialog, WM_QUIT
  // (posted again afterwards) or the window's destruction. Returns the EndDialog code, -1
  // on WM_QUIT or when the window went without one.
  int RunModalLoop();
  // Ends the modal loop (now running, or the next one) with result and hides the window.
  void EndDialog(int result);

  // Overridables
  // WM_INITDIALOG; TRUE lets the dialog manager give the focus to the first control.
  virtual BOOL OnInitDialog() { return TRUE; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  // Key messages of the dialog or its children go to the dialog manager
  // (IsDialogMessage), which eats them.
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  // IDOK and IDCANCEL from buttons or the dialog manager.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // The dialog manager needs a dialog procedure to send WM_INITDIALOG at all; the
  // object's window procedure answers everything before it is asked.
  static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
};
