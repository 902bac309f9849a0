// The base of the application's event handlers. An application derives its handler from
// it, overrides the notifications it cares about and attaches it to a dialog or control;
// the kit then owns it and calls it on the UI thread for the events that reach it.
//
// The kit never calls the three notifications directly but through a HandlerCall, whose
// DeliverObjectReady, DeliverDuiMessage and DeliverTimerEvent keep an exception thrown by
// the application's code from leaving the handler: it is logged at LOGSEV_ERROR instead.
#pragma once

#include <windows.h>

#include <memory>

#include "platform/CString.h"
#include "platform/Lifetime.h"

class CControlBase;
class CDuiObject;
class DuiSystem;

class CDuiHandler : public virtual Lifetime {
 protected:
  // The dialog or control served, not owned. A handler outlives the dialogs the kit
  // deletes, so it forgets the object when the object goes: its lookups then find nothing.
  WeakRef<CDuiObject> m_object;

 public:
  CDuiHandler() = default;
  virtual ~CDuiHandler() { EndReach(); }
  CDuiHandler(const CDuiHandler&) = delete;
  CDuiHandler& operator=(const CDuiHandler&) = delete;

  // Attributes
  CDuiObject* GetAttachedObject() const { return m_object.Get(); }
  void AttachObject(CDuiObject* object);
  WeakRef<CDuiHandler> GetRef() { return WeakRef<CDuiHandler>(this); }

  // Operations on the controls under the attached object, found by the kit's lookups.
  CControlBase* FindControlById(UINT id);
  CControlBase* FindControlByName(CString name);
  // Shows or hides the named control and has its parent repaint the area it covers.
  void ShowControl(CString name, BOOL bShow);
  void SetControlDisabled(CString name, BOOL bDisable);
  // Only controls that have a title (text-and-image controls) take or give one.
  void SetControlTitle(CString name, CString title);
  CString GetControlTitle(CString name);

  // Overridables
  // The attached dialog has built its controls.
  virtual void OnObjectReady() {}
  // A control event (uMsg a ControlEvent code) or a message of the kit's own (reserved ids).
  virtual LRESULT OnDuiMessage(UINT uID, CString name, UINT uMsg, WPARAM wParam, LPARAM lParam);
  // A named timer of the main dialog fired.
  virtual void OnTimerEvent(UINT timerId, CString timerName) { (void)timerId, (void)timerName; }

 private:
  // The kit's entry points into the handler, reached only through HandlerCall: each calls
  // its notification and answers 0 (or nothing) when the application's code throws.
  friend class HandlerCall;
  void DeliverObjectReady();
  LRESULT DeliverDuiMessage(UINT uID, const CString& name, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void DeliverTimerEvent(UINT timerId, const CString& timerName);
};

// One call of the kit into a handler. While the handler runs it may drop itself or other
// handlers, delete dialogs or release the kit (deleting every handler and listed dialog),
// and start a new kit. So whoever calls keeps nothing of those across the call but this,
// and reads them again afterwards only through it: a second call through it reaches the
// handler only while the handler and the kit the call began under both still exist (the
// one survival test, LifetimeWatch).
class HandlerCall {
 public:
  // With a NULL handler every call answers 0.
  explicit HandlerCall(CDuiHandler* handler);

  LRESULT Message(UINT uID, const CString& name, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void ObjectReady();
  void TimerEvent(UINT timerId, const CString& timerName);

  // The handler, NULL once it is deleted or the kit the call began under is released.
  CDuiHandler* Handler() const;
  // The kit the call began under while it exists; NULL when it is released (or there was
  // none): nothing of it may be read then.
  DuiSystem* Kit() const;

 private:
  LifetimeWatch<CDuiHandler> m_handler;
};
