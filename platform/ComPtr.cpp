/*
 * Out-of-line helpers for the COM holders: narrow text into a BSTR, text into a VARIANT,
 * late-bound calls through IDispatch, and pairing connection-point Advise with Unadvise.
 * AdviseSink leaves the caller's point set only after Advise succeeded. UnadviseSink therefore
 * calls Unadvise only for a connection that was made, and empties the point so a second call does
 * nothing.
 */
#include "platform/ComPtr.h"

#include <ocidl.h>

#include "platform/TextConvert.h"

#include <algorithm>
#include <vector>

namespace platform {

BstrHolder BstrHolder::FromNarrow(const char* text) {
  BstrHolder holder;
  std::wstring wide;
  // Null text, text AnsiToWide rejects, or a failed allocation all return a holder with a NULL
  // BSTR.
  if (text == nullptr || !AnsiToWide(text, wide)) return holder;
  BSTR bstr = SysAllocStringLen(wide.c_str(), static_cast<UINT>(wide.size()));
  if (bstr == nullptr) return holder;
  *holder.Put() = bstr;
  return holder;
}

BOOL VariantHolder::SetText(LPCWSTR text) {
  // Clearing first frees the previous contents. If allocation then fails, the variant stays
  // VT_EMPTY.
  VariantClear(&m_value);
  BSTR bstr = SysAllocString(text != nullptr ? text : L"");
  if (bstr == nullptr) return FALSE;
  m_value.vt = VT_BSTR;
  m_value.bstrVal = bstr;
  return TRUE;
}

HRESULT InvokeByName(IDispatch* object, LPCWSTR name, WORD flags, VARIANT* args, UINT argCount, VARIANT* result) {
  if (object == nullptr || name == nullptr) return E_POINTER;
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  // DISPPARAMS hold the arguments last first.
  std::vector<VARIANT> reversed(args, args + argCount);
  std::reverse(reversed.begin(), reversed.end());
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params = {};
  params.rgvarg = reversed.empty() ? nullptr : reversed.data();
  params.cArgs = argCount;
  // A property put must name its value DISPID_PROPERTYPUT. That value is rgvarg[0], the last
  // argument given.
  if ((flags & DISPATCH_PROPERTYPUT) != 0) {
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr);
}

HRESULT AdviseSink(IUnknown* source, REFIID eventsIid, IUnknown* sink, ComPtr<IConnectionPoint>& point,
                   DWORD& cookie) {
  // Reset before any check, so every early return leaves point empty and cookie 0.
  point.Reset();
  cookie = 0;
  if (source == nullptr || sink == nullptr) return E_POINTER;
  ComPtr<IConnectionPointContainer> container;
  HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, container.PutVoid());
  // A QueryInterface that succeeds with a null result still fails, as E_NOINTERFACE.
  if (FAILED(hr) || !container) return FAILED(hr) ? hr : E_NOINTERFACE;
  hr = container->FindConnectionPoint(eventsIid, point.Put());
  if (FAILED(hr) || !point) {
    point.Reset();
    return FAILED(hr) ? hr : E_FAIL;
  }
  DWORD given = 0;
  hr = point->Advise(sink, &given);
  if (FAILED(hr)) {
    // Nothing is connected: no point is kept that a later unadvise would be sent to.
    point.Reset();
    return hr;
  }
  cookie = given;
  return hr;
}

void UnadviseSink(ComPtr<IConnectionPoint>& point, DWORD cookie) {
  if (!point) return;
  // Unadvise's HRESULT is ignored, and the point is released either way.
  point->Unadvise(cookie);
  point.Reset();
}

}  // namespace platform
