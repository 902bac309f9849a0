// The kit's list of event handlers, the broadcast to them, and control lookups for them.
#include <algorithm>

#include "kit/ControlBase.h"
#include "kit/DlgBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/SkinWindowExchange.h"

namespace {

// Tells the handlers listed when the call began, in list order. A handler may attach
// another while it is told (told next time) or drop one, itself included: a dropped
// handler is not told any more and every other one still is. A handler that releases
// the kit (an exit from the tray) ends the telling: the others went with the kit.
template <class Tell>
void TellListedHandlers(const std::vector<CDuiHandler*>& handlers, Tell tell) {
  std::vector<HandlerCall> calls;
  calls.reserve(handlers.size());
  for (CDuiHandler* handler : handlers) {
    if (handler != nullptr) calls.emplace_back(handler);
  }
  for (HandlerCall& call : calls) {
    if (call.Kit() == nullptr) return;
    tell(call);
  }
}

}  // namespace

void DuiSystem::AddHandlerUnique(CDuiHandler* handler) {
  if (handler == nullptr) return;
  if (std::find(m_handlers.begin(), m_handlers.end(), handler) != m_handlers.end()) return;
  m_handlers.push_back(handler);
}

// What held the handler (dialogs, controls, menus, the tray menu) holds it weakly and
// reads NULL from here on, so no walk over them is needed.
BOOL DuiSystem::DropHandler(CDuiHandler* handler) {
  auto it = std::find(m_handlers.begin(), m_handlers.end(), handler);
  if (handler == nullptr || it == m_handlers.end()) return FALSE;
  m_handlers.erase(it);
  delete handler;
  return TRUE;
}

CDuiHandler* DuiSystem::GetFirstHandler() const { return m_handlers.empty() ? nullptr : m_handlers.front(); }

LRESULT DuiSystem::BroadcastToHandlers(UINT uID, CString name, UINT uMsg, WPARAM wParam,
                                       LPARAM lParam) {
  TellListedHandlers(
      m_handlers, [&](HandlerCall& call) { call.Message(uID, name, uMsg, wParam, lParam); });
  return 0;
}

// The main dialog's timer ticks are posted to the UI thread, so this runs there and walks
// the list without a lock.
void DuiSystem::DispatchTimerToHandlers(UINT timerId, CString timerName) {
  TellListedHandlers(m_handlers,
                     [&](HandlerCall& call) { call.TimerEvent(timerId, timerName); });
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

CControlBase* DuiSystem::FindControlUnder(UINT id, CDuiObject* parent) {
  if (parent == nullptr) return nullptr;
  auto* control = dynamic_cast<CControlBase*>(parent);
  if (control != nullptr && control->GetObjectId() == id) return control;
  return parent->SearchControlById(id);
}

CControlBase* DuiSystem::FindControlById(UINT id, CDuiObject* parent) {
  if (parent == nullptr) return nullptr;
  CControlBase* found = FindControlUnder(id, parent);
  return found != nullptr ? found : FindControlInAllDialogs(id);
}

CControlBase* DuiSystem::FindControlByName(const CString& name, CDuiObject* parent) {
  if (parent == nullptr) return nullptr;
  auto* control = dynamic_cast<CControlBase*>(parent);
  if (control != nullptr && control->GetObjectName() == name) return control;
  return parent->SearchControlByName(name);
}

CControlBase* DuiSystem::FindControlInAllDialogs(UINT id) {
  for (CDlgBase* dialog : m_dialogs) {
    if (dialog == nullptr || dialog->HasLostWindow()) continue;
    if (CControlBase* control = dialog->FindControlById(id)) return control;
  }
  return nullptr;
}

CControlBase* DuiSystem::FindControlInDialog(CString dialogName, CString controlName) {
  CDlgBase* dialog = FindDialogByName(dialogName);
  if (dialog == nullptr) return nullptr;
  CControlBase* control = dialog->FindControlByName(controlName);
  return control != nullptr ? control : dialog->FindBaseControlByName(controlName);
}

BOOL DuiSystem::AttachHandler(CDuiObject* object, CDuiHandler* handler, CString controlName, BOOL bInit) {
  if (object == nullptr || handler == nullptr) return FALSE;
  AddHandlerUnique(handler);
  if (controlName.IsEmpty()) {
    object->BindHandler(handler);
  } else {
    CControlBase* control = FindControlByName(controlName, object);
    if (control == nullptr) return FALSE;
    control->BindHandler(handler);
  }
  if (bInit) HandlerCall(handler).ObjectReady();
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// The window background kept by the first handler

// An output the caller did not give is never passed to the handler, which would write
// through it: the value of that kind then counts as not found. Answering the first
// question the handler may drop itself or release the kit (a dialog built meanwhile asks):
// the second then reaches nobody and nothing of this kit is read.
LRESULT DuiSystem::QueryWindowBackground(int* kind, DWORD* picture, DWORD* colour, CString* file) {
  HandlerCall call(GetFirstHandler());
  int storedKind = kind != nullptr ? *kind : 0;
  if (call.Message(kSkinWindowId, kSkinWindowName, BKSTORE_QUERY_KIND, WPARAM(&storedKind), 0) == 0) return 0;
  if (kind != nullptr) *kind = storedKind;
  LPARAM value = 0;
  switch (storedKind) {
    case BKKIND_PICTURE_RESOURCE: value = LPARAM(picture); break;
    case BKKIND_COLOR: value = LPARAM(colour); break;
    case BKKIND_PICTURE_FILE: value = LPARAM(file); break;
    default: return 0;
  }
  if (value == 0) return 0;
  return call.Message(kSkinWindowId, kSkinWindowName, BKSTORE_QUERY_VALUE, WPARAM(storedKind), value);
}

// Numbers travel by value, a picture file as a CString* valid only during the call.
LRESULT DuiSystem::StoreWindowBackground(int kind, DWORD picture, DWORD colour, CString file) {
  LPARAM value = 0;
  switch (kind) {
    case BKKIND_PICTURE_RESOURCE: value = LPARAM(picture); break;
    case BKKIND_COLOR: value = LPARAM(colour); break;
    case BKKIND_PICTURE_FILE: value = LPARAM(&file); break;
    default: return GetFirstHandler() != nullptr ? 1 : 0;
  }
  return HandlerCall(GetFirstHandler()).Message(kSkinWindowId, kSkinWindowName, BKSTORE_SAVE, WPARAM(kind), value);
}
