// "flash": the ActiveX host preset to the Flash player object, reached late-bound through
// its dispatch interface. "transparent" sets the window mode; "url" loads and plays a movie.
#pragma once

#include <windows.h>

#include "kit/controls/DuiActiveX.h"

class CDuiFlashCtrl : public CDuiActiveX {
 protected:
  IDispatch* m_flash = nullptr;  // the player's interface, one reference
  bool m_transparent = false;

 public:
  CDuiFlashCtrl(HWND host, CDuiObject* parent) : CDuiActiveX(host, parent) {}
  ~CDuiFlashCtrl() override;

  static LPCWSTR GetFactoryTag() { return L"flash"; }

  // Attributes
  IDispatch* GetFlash() const { return m_flash; }
  bool IsTransparent() const { return m_transparent; }

  // Overridables
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return CDuiActiveX::GetFactoryTag(); }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  void OnBeforeCreate() override;
  // Runs before the client site is set: window mode, local security, script access.
  void OnObjectCreated(IUnknown* object) override;
  int OpenUrl(CString url) override;

 private:
  static const kit::AttributeRow<CDuiFlashCtrl> kAttributes[];
};

// Swaps the interface `riid` of `object` into `held` when the object is another one (NULL
// for a NULL object or one without it); the interface held before is released.
template <class T>
void ReplaceObjectInterface(T*& held, IUnknown* object, REFIID riid) {
  if (object != nullptr && static_cast<IUnknown*>(held) == object) return;
  T* next = nullptr;
  if (object != nullptr && FAILED(object->QueryInterface(riid, reinterpret_cast<void**>(&next)))) next = nullptr;
  if (held != nullptr) held->Release();
  held = next;
}
