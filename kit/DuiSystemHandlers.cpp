// The kit's list of event handlers, the broadcast to them, and control lookups for them.
#include <algorithm>

#include "kit/ControlBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"

void DuiSystem::AddHandlerUnique(CDuiHandler* handler) {
  if (handler == nullptr) return;
  if (std::find(m_handlers.begin(), m_handlers.end(), handler) != m_handlers.end()) return;
  m_handlers.push_back(handler);
}

BOOL DuiSystem::DropHandler(CDuiHandler* handler) {
  auto it = std::find(m_handlers.begin(), m_handlers.end(), handler);
  if (handler == nullptr || it == m_handlers.end()) return FALSE;
  m_handlers.erase(it);
  delete handler;
  return TRUE;
}

CDuiHandler* DuiSystem::GetFirstHandler() const { return m_handlers.empty() ? nullptr : m_handlers.front(); }

// A handler may attach another handler while it is told, which grows the list: walk by
// index and tell only those listed when the broadcast began.
LRESULT DuiSystem::BroadcastToHandlers(UINT uID, const CString& name, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  const size_t count = m_handlers.size();
  for (size_t i = 0; i < count && i < m_handlers.size(); ++i) {
    if (m_handlers[i] != nullptr) m_handlers[i]->DeliverDuiMessage(uID, name, uMsg, wParam, lParam);
  }
  return 0;
}

void DuiSystem::DispatchTimerToHandlers(UINT timerId, const CString& timerName) {
  const size_t count = m_handlers.size();
  for (size_t i = 0; i < count && i < m_handlers.size(); ++i) {
    if (m_handlers[i] != nullptr) m_handlers[i]->DeliverTimerEvent(timerId, timerName);
  }
}

// Each handler leaves the list before it is deleted, so a destructor that reaches the
// kit never finds itself or an already deleted handler there.
void DuiSystem::DeleteHandlers() {
  while (!m_handlers.empty()) {
    CDuiHandler* handler = m_handlers.back();
    m_handlers.pop_back();
    delete handler;
  }
}

CControlBase* DuiSystem::FindControlById(UINT id, CDuiObject* parent) {
  if (parent == nullptr) return nullptr;
  auto* control = dynamic_cast<CControlBase*>(parent);
  if (control != nullptr && control->GetObjectId() == id) return control;
  // FIXME: the controls of every listed dialog are searched next once the kit keeps its
  // dialog list.
  return parent->SearchControlById(id);
}

CControlBase* DuiSystem::FindControlByName(const CString& name, CDuiObject* parent) {
  if (parent == nullptr) return nullptr;
  auto* control = dynamic_cast<CControlBase*>(parent);
  if (control != nullptr && control->GetObjectName() == name) return control;
  return parent->SearchControlByName(name);
}
