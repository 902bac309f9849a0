// Carrying out control actions: the parts shared by a control's own dispatcher and by
// action tasks, the task side itself, and the hand-over of "taskmsg" events to the task
// queue.
#pragma once

#include <windows.h>

#include "kit/DuiObject.h"
#include "platform/CString.h"
#include "platform/Geometry.h"

class CControlBase;
struct EdgeTerm;

// An event of a "taskmsg" control, queued to be carried out later on the UI thread.
struct ActionTaskRequest {
  UINT id = 0;  // the reporting control
  CString name;
  UINT message = 0;  // the ControlEvent
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  CString action;
  // The dialog that held the control; reads NULL once that dialog is gone, and the task
  // then goes nowhere (a request made without one takes the path of a task without one).
  WeakRef<CDuiObject> parent;
  // The reporting control, when a control reported the event: once it is gone, or no
  // longer under its dialog, the task goes nowhere.
  WeakRef<CControlBase> control;
  // The kit the control was built under (DuiSystem::CurrentGeneration): only that one
  // takes the task.
  unsigned kitGeneration = 0;
};

class ControlActions {
 public:
  // Queues a request; TRUE when it was taken.
  using TaskSink = BOOL (*)(const ActionTaskRequest& request);

  // The task queue installs its sink at start-up (NULL removes it). Without one, queued
  // events are logged and dropped.
  static void SetTaskSink(TaskSink sink);
  static BOOL QueueTask(const ActionTaskRequest& request);

  // The task side of the action grammar, on the UI thread: "dlg:", "link:", "run:",
  // "close-window:" and "show-window:" on a click; an empty action goes to the handler of
  // the control with the task's id under its dialog, or, for an event no control reported
  // (the tray icon's), to every handler of the request's kit. A request whose kit, dialog
  // or reporting control is gone does nothing.
  static void PerformTask(const ActionTaskRequest& request);

  // "link:" and "run:": what both sides do on a click.
  static void OpenLink(const CString& url);
  static void RunCommandText(const CString& argument);
  // Posts WM_KIT_ENDDIALOG with result to the dialog's window; FALSE without a window.
  static BOOL PostDialogResult(CDuiObject* dialog, UINT result);
  // Brings the dialog's window to the front and shows it.
  static void BringDialogForward(CDuiObject* dialog);

  // Where a "menu:" menu opens, in the control's coordinates: the middle of its bottom
  // edge, or the first two "menupos" items resolved inside its bounds.
  static CPoint MenuAnchor(const CControlBase& control);
  // The menu window's rectangle moved left by its width when the third "menupos" item is
  // counted from the far edge, and up by its height for the fourth (four items only).
  static CRect AlignMenuRect(CRect menuRect, int menuPosCount, const EdgeTerm* menuPos);
};
