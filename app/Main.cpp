// The program's entry point and its one application object.
#include <windows.h>

#include "app/TessamondApp.h"

// Constructed by the static initialisation; it does no work until WinMain.
CTessamondApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int showCommand) {
  return CWinApp::GetApp()->WinMain(instance, commandLine, showCommand);
}
