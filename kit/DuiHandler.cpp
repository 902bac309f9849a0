#include "kit/DuiHandler.h"

#include <exception>

#include "kit/ControlBase.h"
#include "kit/ControlBaseFont.h"
#include "kit/ControlBudget.h"
#include "kit/DuiSystem.h"
#include "kit/SafeLog.h"

namespace {

void LogHandlerFailure(LPCWSTR entry, const char* what) noexcept {
  kitlog::LogCaughtSafely(what, L"Event handler %s failed", entry);
}

}  // namespace

LRESULT CDuiHandler::OnDuiMessage(UINT, CString, UINT, WPARAM, LPARAM) { return 0; }

void CDuiHandler::AttachObject(CDuiObject* object) {
  m_object = object;
}

CControlBase* CDuiHandler::FindControlById(UINT id) {
  DuiSystem* kit = DuiSystem::Existing();
  return kit != nullptr ? kit->FindControlById(id, GetAttachedObject()) : nullptr;
}

CControlBase* CDuiHandler::FindControlByName(CString name) {
  DuiSystem* kit = DuiSystem::Existing();
  return kit != nullptr ? kit->FindControlByName(name, GetAttachedObject()) : nullptr;
}

// The parent repaints whether the control is now shown or hidden: hidden, the area it
// covered must be drawn without it.
void CDuiHandler::ShowControl(CString name, BOOL bShow) {
  CControlBase* control = FindControlByName(name);
  if (control == nullptr) return;
  control->SetVisibleFlag(bShow);
  if (CDuiObject* parent = control->GetParent()) parent->OnChildRedraw(control->GetBounds(), TRUE, control);
}

void CDuiHandler::SetControlDisabled(CString name, BOOL bDisable) {
  CControlBase* control = FindControlByName(name);
  if (control == nullptr || control->IsDisabled() == bDisable) return;
  control->SetDisabledFlag(bDisable);
  CDuiObject* parent = control->GetParent();
  if (control->IsVisible() && parent != nullptr) parent->OnChildRedraw(control->GetBounds(), TRUE, control);
}

void CDuiHandler::SetControlTitle(CString name, CString title) {
  auto* control = dynamic_cast<CControlBaseFont*>(FindControlByName(name));
  if (control != nullptr) control->SetTitleAndRedraw(title);
}

CString CDuiHandler::GetControlTitle(CString name) {
  auto* control = dynamic_cast<CControlBaseFont*>(FindControlByName(name));
  return control != nullptr ? control->GetTitleText() : CString();
}

void CDuiHandler::DeliverObjectReady() {
  try {
    OnObjectReady();
  } catch (const std::exception& e) {
    LogHandlerFailure(L"OnObjectReady", e.what());
  } catch (...) {
    LogHandlerFailure(L"OnObjectReady", nullptr);
  }
}

LRESULT CDuiHandler::DeliverDuiMessage(UINT uID, const CString& name, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  try {
    return OnDuiMessage(uID, name, uMsg, wParam, lParam);
  } catch (const std::exception& e) {
    LogHandlerFailure(L"OnDuiMessage", e.what());
  } catch (...) {
    LogHandlerFailure(L"OnDuiMessage", nullptr);
  }
  return 0;
}

void CDuiHandler::DeliverTimerEvent(UINT timerId, const CString& timerName) {
  try {
    OnTimerEvent(timerId, timerName);
  } catch (const std::exception& e) {
    LogHandlerFailure(L"OnTimerEvent", e.what());
  } catch (...) {
    LogHandlerFailure(L"OnTimerEvent", nullptr);
  }
}

HandlerCall::HandlerCall(CDuiHandler* handler) : m_handler(handler) {}

// A handler held while no kit existed (a dialog the program built before its kit) stays
// callable until it goes; one held under a kit goes with that kit's release at the latest.
CDuiHandler* HandlerCall::Handler() const { return m_handler.Get(); }

DuiSystem* HandlerCall::Kit() const { return DuiSystem::OfGeneration(m_handler.Generation()); }

// A handler's code is no part of the load that calls it: a dialog or popup it opens (from
// the ready call of a popup being loaded, say) is a load of its own, whole or refused whole.

LRESULT HandlerCall::Message(UINT uID, const CString& name, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  const kit::ControlBudget::Apart apart;
  CDuiHandler* handler = Handler();
  return handler != nullptr ? handler->DeliverDuiMessage(uID, name, uMsg, wParam, lParam) : 0;
}

void HandlerCall::ObjectReady() {
  const kit::ControlBudget::Apart apart;
  if (CDuiHandler* handler = Handler()) handler->DeliverObjectReady();
}

void HandlerCall::TimerEvent(UINT timerId, const CString& timerName) {
  const kit::ControlBudget::Apart apart;
  if (CDuiHandler* handler = Handler()) handler->DeliverTimerEvent(timerId, timerName);
}
