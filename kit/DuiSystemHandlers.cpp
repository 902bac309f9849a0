// The kit's list of event handlers, the broadcast to them, and control lookups for them.
#include <algorithm>

#include "kit/ControlBase.h"
#include "kit/DlgBase.h"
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

// The main dialog's timer ticks are posted to the UI thread, so this runs there and walks
// the list without a lock; a handler may still attach another while it is told.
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
  CControlBase* found = parent->SearchControlById(id);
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
    if (dialog == nullptr) continue;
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
  if (bInit) handler->DeliverObjectReady();
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// The window background kept by the first handler

namespace {

constexpr UINT kSkinWindowId = 905;
const wchar_t kSkinWindowName[] = L"skin.wnd";
enum SkinRequest : UINT { kQueryKind = 1, kQueryValue = 2, kStoreChoice = 3 };
enum BackgroundKind : int { kPictureResource = 0, kColor = 1, kPictureFile = 2 };

}  // namespace

// An output the caller did not give is never passed to the handler, which would write
// through it: the value of that kind then counts as not found.
LRESULT DuiSystem::QueryWindowBackground(int* kind, DWORD* picture, DWORD* colour, CString* file) {
  CDuiHandler* handler = GetFirstHandler();
  if (handler == nullptr) return 0;
  int storedKind = kind != nullptr ? *kind : 0;
  if (handler->DeliverDuiMessage(kSkinWindowId, kSkinWindowName, kQueryKind, WPARAM(&storedKind), 0) == 0) return 0;
  if (kind != nullptr) *kind = storedKind;
  LPARAM value = 0;
  switch (storedKind) {
    case kPictureResource: value = LPARAM(picture); break;
    case kColor: value = LPARAM(colour); break;
    case kPictureFile: value = LPARAM(file); break;
    default: return 0;
  }
  if (value == 0) return 0;
  return handler->DeliverDuiMessage(kSkinWindowId, kSkinWindowName, kQueryValue, WPARAM(storedKind), value);
}

// Numbers travel by value, a picture file as a CString* valid only during the call.
LRESULT DuiSystem::StoreWindowBackground(int kind, DWORD picture, DWORD colour, CString file) {
  CDuiHandler* handler = GetFirstHandler();
  if (handler == nullptr) return 0;
  LPARAM value = 0;
  switch (kind) {
    case kPictureResource: value = LPARAM(picture); break;
    case kColor: value = LPARAM(colour); break;
    case kPictureFile: value = LPARAM(&file); break;
    default: return 1;
  }
  return handler->DeliverDuiMessage(kSkinWindowId, kSkinWindowName, kStoreChoice, WPARAM(kind), value);
}
