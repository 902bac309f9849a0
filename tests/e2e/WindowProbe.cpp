// Shows a kit program's main window once and takes its picture, for `make run` on a
// machine without a screen: starts the program, waits for its dialog to be painted and
// ready for input, saves what the screen shows of it, then closes it with a real click on
// its own close button and reports how it ended.
//
//   WindowProbe <program.exe> <picture.png> [close button name]
//
// The close button defaults to "SetClose"; its place comes from the dialog XML of the UI
// package beside the program. Exit code 0 when the picture was saved and the program
// ended with exit code 0 after the click.
#include <windows.h>
#include <objbase.h>
#include <gdiplus.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <cstdio>
#include <string>

#include "tests/e2e/DialogLayout.h"
#include "tests/e2e/ProgramRun.h"
#include "tests/e2e/UserClick.h"
#include "tests/e2e/WindowPicture.h"

namespace {

constexpr DWORD kStartTimeoutMs = 30000;
constexpr DWORD kExitTimeoutMs = 10000;

void Say(const CString& text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
  std::string utf8(size_t(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), utf8.data(), bytes, nullptr, nullptr);
  fputs(utf8.c_str(), stdout);
  fputs("\n", stdout);
  fflush(stdout);
}

CString FolderOf(const CString& path) {
  CString folder = path;
  PathRemoveFileSpecW(folder.GetBuffer(folder.GetLength() + 1));
  folder.ReleaseBuffer();
  return folder + L"\\";
}

int Probe(const CString& exe, const CString& picturePath, const CString& closeButton) {
  e2e::ProgramRun run;
  if (!run.Start(exe)) {
    Say(L"WindowProbe: cannot start " + exe);
    return 2;
  }
  e2e::DialogLayout layout;
  if (!layout.LoadFromPackage(FolderOf(exe) + L"Tessamond.ui", L"dlg_main")) {
    Say(L"WindowProbe: no dialog \"dlg_main\" in the UI package beside the program");
    return 2;
  }
  HWND dialog = run.WaitForDialog(kStartTimeoutMs, layout.GetTitle());
  if (dialog == nullptr) {
    Say(L"WindowProbe: the program showed no window");
    return 3;
  }
  if (!run.WaitForPaint(dialog, kStartTimeoutMs)) {
    Say(L"WindowProbe: the window did not finish painting");
    return 3;
  }
  run.WaitForInputIdle(kStartTimeoutMs);
  SetForegroundWindow(dialog);

  e2e::WindowPicture picture;
  CString saved = picturePath;
  if (!picture.CaptureWindow(dialog)) {
    Say(L"WindowProbe: cannot read the window from the screen");
    return 4;
  }
  if (!picture.SavePng(saved)) {
    saved = saved.Left(saved.ReverseFind(L'.')) + L".bmp";
    if (!picture.SaveBmp(saved)) {
      Say(L"WindowProbe: cannot write " + saved);
      return 4;
    }
  }
  Say(L"WindowProbe: picture of the window saved as " + saved);

  POINT button = {};
  if (!layout.FindOnScreen(dialog, closeButton, button)) {
    Say(L"WindowProbe: the UI package does not place \"" + closeButton + L"\"; ending the program");
    return 5;
  }
  e2e::ClickLikeAUser(button);
  DWORD exitCode = 0;
  if (!run.WaitForExit(kExitTimeoutMs, &exitCode)) {
    Say(L"WindowProbe: the program did not end after a click on \"" + closeButton + L"\"");
    return 6;
  }
  CString text;
  text.Format(L"WindowProbe: closed through \"%s\", exit code %lu", closeButton.GetString(), exitCode);
  Say(text);
  return exitCode == 0 ? 0 : 7;
}

}  // namespace

int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 3) {
    fputs("usage: WindowProbe <program.exe> <picture.png> [close button name]\n", stderr);
    return 1;
  }
  const CString exe = argv[1];
  const CString picture = argv[2];
  const CString closeButton = argc > 3 ? CString(argv[3]) : CString(L"SetClose");
  LocalFree(argv);

  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  const int result = Probe(exe, picture, closeButton);
  Gdiplus::GdiplusShutdown(token);
  return result;
}
