// A real dialog with the test ActiveX object at hand: the probe module is copied into the
// kit's program folder and loaded from there (the same module the "modulename" route
// loads), its factory can stand in for any class id, and every call the object gets is
// collected as a line of text.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/controls/DuiActiveX.h"
#include "tests/kit/ControlDialogFixture.h"
#include "tests/probe/ActiveXProbe.h"

namespace kittest {

inline std::vector<std::string>& ProbeCalls() {
  static std::vector<std::string> calls;
  return calls;
}

inline void __cdecl ObserveProbe(LPCWSTR line) { ProbeCalls().push_back(Narrow(line)); }

inline CString TestProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  CString folder = path;
  return folder.Left(folder.ReverseFind(L'\\') + 1);
}

class ActiveXDialogTest : public ControlDialogTest {
 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml",
                ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/><res type="cfg" name="loglevel" value="0"/>)"));
    m_kit.Start();
    ASSERT_TRUE(CopyFileW(TestProgramFolder() + L"ActiveXProbe.dll", m_kit.File(L"ActiveXProbe.dll"), FALSE));
    m_module = LoadLibraryW(m_kit.File(L"ActiveXProbe.dll"));
    ASSERT_NE(nullptr, m_module);
    m_configure = reinterpret_cast<ActiveXProbeConfigureFn>(
        reinterpret_cast<void*>(GetProcAddress(m_module, "ActiveXProbeConfigure")));
    m_fire = reinterpret_cast<ActiveXProbeFireEventFn>(
        reinterpret_cast<void*>(GetProcAddress(m_module, "ActiveXProbeFireEvent")));
    auto setObserver = reinterpret_cast<ActiveXProbeSetObserverFn>(
        reinterpret_cast<void*>(GetProcAddress(m_module, "ActiveXProbeSetObserver")));
    ASSERT_NE(nullptr, m_configure);
    ASSERT_NE(nullptr, m_fire);
    ASSERT_NE(nullptr, setObserver);
    setObserver(&ObserveProbe);
    ProbeCalls().clear();
    Configure(ActiveXProbeConfig());
  }

  void TearDown() override {
    ControlDialogTest::TearDown();
    for (DWORD cookie : m_registrations) CoRevokeClassObject(cookie);
    m_registrations.clear();
    auto setObserver = reinterpret_cast<ActiveXProbeSetObserverFn>(
        reinterpret_cast<void*>(GetProcAddress(m_module, "ActiveXProbeSetObserver")));
    if (setObserver != nullptr) setObserver(nullptr);
    if (m_module != nullptr) FreeLibrary(m_module);
  }

  void Configure(const ActiveXProbeConfig& config) { m_configure(&config); }

  // The probe's factory answers CoCreateInstance for clsid in this process.
  void RegisterProbeAs(REFCLSID clsid) {
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
    auto entry = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(m_module, "DllGetClassObject")));
    ASSERT_NE(nullptr, entry);
    IUnknown* factory = nullptr;
    ASSERT_EQ(S_OK, entry(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie));
    factory->Release();
    m_registrations.push_back(cookie);
  }

  HRESULT FireBrowserEvent(DISPID id, DISPPARAMS* params = nullptr, VARIANT* result = nullptr) {
    return m_fire(id, params, result);
  }

  // GetWindow of the in-place frame the probe kept (keepFrame); `release` lets it go after.
  HRESULT AskKeptFrame(HWND* window, bool release) {
    auto ask = reinterpret_cast<ActiveXProbeAskKeptFrameFn>(
        reinterpret_cast<void*>(GetProcAddress(m_module, "ActiveXProbeAskKeptFrame")));
    return ask != nullptr ? ask(window, release ? TRUE : FALSE) : E_NOTIMPL;
  }

  // The probe's lines that start with one of the prefixes, in order.
  static std::vector<std::string> CallsStartingWith(std::initializer_list<const char*> prefixes) {
    std::vector<std::string> picked;
    for (const std::string& line : ProbeCalls()) {
      for (const char* prefix : prefixes) {
        if (line.rfind(prefix, 0) == 0) {
          picked.push_back(line);
          break;
        }
      }
    }
    return picked;
  }

  static bool Called(const std::string& line) {
    for (const std::string& call : ProbeCalls()) {
      if (call == line) return true;
    }
    return false;
  }

  std::string Log() const { return ReadText(m_kit.File(L"kit.log")); }

  static CRect WindowRectIn(HWND window, HWND client) {
    CRect rc;
    GetWindowRect(window, &rc);
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  }

  HMODULE m_module = nullptr;
  ActiveXProbeConfigureFn m_configure = nullptr;
  ActiveXProbeFireEventFn m_fire = nullptr;
  std::vector<DWORD> m_registrations;
};

// The braced text of the probe's class, for "clsid".
inline std::string ProbeClsidText() { return "{6F1C2E3A-7B4D-4C8E-9A1F-2D3B4C5E6F70}"; }

}  // namespace kittest
