// Small COM holders for the places that talk to hosted objects: an interface pointer that
// releases itself, and owners for a BSTR and a VARIANT. UI thread, like the objects they
// hold.
#pragma once

#include <windows.h>

#include <oleauto.h>
#include <ocidl.h>
#include <unknwn.h>

#include <utility>

namespace platform {

// One counted reference to an interface, released when the holder goes or is reset.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes a new reference to `p`.
  explicit ComPtr(T* p) : m_p(p) {
    if (m_p != nullptr) m_p->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.m_p) {}
  ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(m_p, other.m_p);
    return *this;
  }
  ~ComPtr() { Reset(); }

  T* Get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

  void Reset() {
    if (T* p = std::exchange(m_p, nullptr)) p->Release();
  }
  // For out-parameters: whatever was held is released first.
  T** Put() {
    Reset();
    return &m_p;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }
  // Gives the reference away to the caller.
  T* Detach() { return std::exchange(m_p, nullptr); }

  // The object's interface `riid` into `out`; the HRESULT of QueryInterface. NULL gives
  // E_POINTER.
  template <class U>
  HRESULT As(REFIID riid, ComPtr<U>& out) const {
    if (m_p == nullptr) {
      out.Reset();
      return E_POINTER;
    }
    return m_p->QueryInterface(riid, out.PutVoid());
  }

 private:
  T* m_p = nullptr;
};

// A BSTR owned by the holder.
class BstrHolder {
 public:
  BstrHolder() = default;
  // A copy of `text` of its full length; NULL text gives a NULL BSTR.
  explicit BstrHolder(LPCWSTR text) : m_text(text != nullptr ? SysAllocString(text) : nullptr) {}
  // From narrow text through the ANSI code page.
  static BstrHolder FromNarrow(const char* text);
  BstrHolder(const BstrHolder&) = delete;
  BstrHolder& operator=(const BstrHolder&) = delete;
  BstrHolder(BstrHolder&& other) noexcept : m_text(std::exchange(other.m_text, nullptr)) {}
  ~BstrHolder() { SysFreeString(m_text); }

  BSTR Get() const { return m_text; }
  BSTR* Put() {
    SysFreeString(std::exchange(m_text, nullptr));
    return &m_text;
  }
  // "" for a NULL BSTR.
  LPCWSTR Text() const { return m_text != nullptr ? m_text : L""; }

 private:
  BSTR m_text = nullptr;
};

// A VARIANT cleared when the holder goes.
class VariantHolder {
 public:
  VariantHolder() { VariantInit(&m_value); }
  VariantHolder(const VariantHolder&) = delete;
  VariantHolder& operator=(const VariantHolder&) = delete;
  ~VariantHolder() { VariantClear(&m_value); }

  VARIANT* Get() { return &m_value; }
  const VARIANT& Value() const { return m_value; }
  // A copy of `text` as VT_BSTR; FALSE (and VT_EMPTY) when it cannot be allocated.
  BOOL SetText(LPCWSTR text);

 private:
  VARIANT m_value;
};

// Calls a method or sets a property of a late-bound object by its name: GetIDsOfNames,
// then Invoke with the arguments given in their natural order. The HRESULT of whichever
// step failed, else Invoke's.
HRESULT InvokeByName(IDispatch* object, LPCWSTR name, WORD flags, VARIANT* args, UINT argCount,
                     VARIANT* result = nullptr);

// Connects `sink` to the connection point `eventsIid` of `source`: the point is kept in
// `point` and the cookie in `cookie`. When any step fails, `point` is empty and `cookie`
// 0. The HRESULT of the step that failed, else Advise's.
HRESULT AdviseSink(IUnknown* source, REFIID eventsIid, IUnknown* sink, ComPtr<IConnectionPoint>& point,
                   DWORD& cookie);
// Unadvises the cookie and lets the point go; nothing without a point.
void UnadviseSink(ComPtr<IConnectionPoint>& point, DWORD cookie);

}  // namespace platform
