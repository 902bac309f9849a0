/*
 * Hosts the Flash player as an ActiveX object driven only through late-bound dispatch calls.
 * OnBeforeCreate sets the class to create; OnObjectCreated then swaps in the player's dispatch
 * interface and sets its window mode, local security and script access. OpenUrl sets the movie and
 * starts playing it. Every refusal from the player is only logged, so set-up and playing carry on.
 * "transparent" is read only in OnObjectCreated, so it changes the window mode only when it is set
 * before the object exists.
 */
#include "kit/controls/DuiFlash.h"

#include "kit/DuiSystem.h"
#include "kit/SafeLog.h"
#include "platform/ComPtr.h"

namespace {

// The player's class and its dual interface.
const CLSID kFlashClsid = {0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const IID kFlashIid = {0xD27CDB6C, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// A refusal changes nothing for the control: it is noted at DEBUG and the set-up goes on.
void NoteFailure(LPCWSTR name, HRESULT hr) {
  if (FAILED(hr)) {
    kitlog::LogSafely(LOGSEV_DEBUG, L"Flash %s failed, 0x%08X", name, static_cast<unsigned>(hr));
  }
}

void PutText(IDispatch* flash, LPCWSTR property, LPCWSTR text) {
  platform::VariantHolder value;
  // A text that cannot be copied is noted as out of memory, and the property is not put.
  if (!value.SetText(text)) return NoteFailure(property, E_OUTOFMEMORY);
  NoteFailure(property, platform::InvokeByName(flash, property, DISPATCH_PROPERTYPUT, value.Get(), 1));
}

void CallMethod(IDispatch* flash, LPCWSTR method) {
  NoteFailure(method, platform::InvokeByName(flash, method, DISPATCH_METHOD, nullptr, 0));
}

}  // namespace

const kit::AttributeRow<CDuiFlashCtrl> CDuiFlashCtrl::kAttributes[] = {
    {L"transparent", [](CDuiFlashCtrl& self, const CString& value, BOOL) -> HRESULT {
       self.m_transparent = kit::ParseFlagText(value) != FALSE;
       // Answers 1 whether loading or not, and any value is accepted.
       return 1;
     }},
};

CDuiFlashCtrl::~CDuiFlashCtrl() {
  // Drops the single reference taken in OnObjectCreated.
  if (m_flash != nullptr) m_flash->Release();
  m_flash = nullptr;
}

HRESULT CDuiFlashCtrl::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CDuiActiveX>(*this, kAttributes, name, value, loading);
}

void CDuiFlashCtrl::OnBeforeCreate() { m_clsid = kFlashClsid; }

void CDuiFlashCtrl::OnObjectCreated(IUnknown* object) {
  // Leaves the interface held when the same object comes again; an object without the interface
  // leaves NULL, and the rest of the set-up is skipped.
  ReplaceObjectInterface(m_flash, object, kFlashIid);
  if (m_flash == nullptr) return;
  if (m_transparent) PutText(m_flash, L"WMode", L"transparent");
  CallMethod(m_flash, L"DisableLocalSecurity");
  PutText(m_flash, L"AllowScriptAccess", L"always");
}

int CDuiFlashCtrl::OpenUrl(CString url) {
  // No player or an empty address leaves m_url as it was; the answer is 0 in every case.
  if (m_flash == nullptr || url.IsEmpty()) return 0;
  m_url = url;
  // m_url keeps the text as given, while the player gets the path from ResolveMediaPath.
  PutText(m_flash, L"Movie", ResolveMediaPath(url));
  CallMethod(m_flash, L"Play");
  return 0;
}
