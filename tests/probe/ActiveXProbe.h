// The test ActiveX object: what a test sets before the kit creates one, and how it hears
// what the object was asked and told. Shared by the probe module and the tests that load
// it; plain C calls only, so nothing allocated on one side is freed on the other.
#pragma once

#include <windows.h>

#include <oaidl.h>

// {6F1C2E3A-7B4D-4C8E-9A1F-2D3B4C5E6F70}
static const CLSID kActiveXProbeClsid = {0x6f1c2e3a, 0x7b4d, 0x4c8e, {0x9a, 0x1f, 0x2d, 0x3b, 0x4c, 0x5e, 0x6f, 0x70}};

struct ActiveXProbeConfig {
  DWORD miscStatus = 0;          // answered by GetMiscStatus
  BOOL windowless = FALSE;       // activates windowless (else in a child window of its own)
  HRESULT initNewResult = S_OK;  // answered by InitNew
  COLORREF fillColor = RGB(0, 128, 255);  // what Draw and the object's window paint
  int hitInset = 0;              // QueryHitPoint hits inside the bounds shrunk by this much
  HRESULT uiModeResult = S_OK;   // answered by the player's put_uiMode
  BOOL standIns = TRUE;          // answers the browser, player and Flash interfaces
  BOOL overReleaseSite = FALSE;  // lets go of its client site twice when told to drop it
  LONG deactivateInVerb = 0;     // this verb (when not 0) ends with the object deactivated in place
  BOOL refuseAdvise = FALSE;     // the browser's connection point refuses every sink
  BOOL keepFrame = FALSE;        // keeps the in-place frame of its last activation
};

using ActiveXProbeObserver = void(__cdecl*)(LPCWSTR line);

// Exported by the probe module (undecorated):
//   void ActiveXProbeConfigure(const ActiveXProbeConfig*)   for the objects made from now on
//   void ActiveXProbeSetObserver(ActiveXProbeObserver)      one line per call the object gets
//   HRESULT ActiveXProbeFireEvent(DISPID, DISPPARAMS*, VARIANT*)
//                                                           to the browser event sink advised
//                                                           last; E_FAIL without one
//   HRESULT ActiveXProbeAskKeptFrame(HWND*, BOOL release)   GetWindow of the frame kept with
//                                                           keepFrame (E_PENDING without one),
//                                                           then lets it go when told to
//   HRESULT DllGetClassObject(REFCLSID, REFIID, void**)     the probe's factory for any class
using ActiveXProbeConfigureFn = void(__cdecl*)(const ActiveXProbeConfig*);
using ActiveXProbeSetObserverFn = void(__cdecl*)(ActiveXProbeObserver);
using ActiveXProbeFireEventFn = HRESULT(__cdecl*)(DISPID, DISPPARAMS*, VARIANT*);
using ActiveXProbeAskKeptFrameFn = HRESULT(__cdecl*)(HWND*, BOOL);
