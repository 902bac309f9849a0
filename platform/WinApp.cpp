/*
 * Keeps the last constructed application in a global for GetApp and runs it. WinMain records the
 * arguments, then either ends at once or loops GetMessageW through PumpMessage.
 */
#include "platform/WinApp.h"

#include "platform/MessagePump.h"

namespace {

CWinApp* g_app = nullptr;

}  // namespace

CWinApp::CWinApp(LPCWSTR appName) : m_appName(appName != nullptr ? appName : L"") {
  g_app = this;
}

CWinApp::~CWinApp() {
  // Cleared only when this object is still the one registered.
  if (g_app == this) g_app = nullptr;
}

CWinApp* CWinApp::GetApp() { return g_app; }

int CWinApp::WinMain(HINSTANCE instance, LPCWSTR cmdLine, int cmdShow) {
  m_hInstance = instance != nullptr ? instance : ::GetModuleHandleW(nullptr);
  m_lpCmdLine = cmdLine != nullptr ? cmdLine : L"";
  m_nCmdShow = cmdShow;
  m_exitCode = 0;
  if (!InitInstance()) return ExitInstance();
  return Run();
}

int CWinApp::Run() {
  MSG msg;
  for (;;) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      m_exitCode = int(msg.wParam);
      break;
    }
    // A GetMessageW error ends the loop with the exit code left as it was.
    if (got == -1) break;
    platform::PumpMessage(&msg);
  }
  return ExitInstance();
}
