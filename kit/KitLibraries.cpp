#include "kit/KitLibraries.h"

#include <objbase.h>
#include <gdiplus.h>

#include <atomic>

#include "kit/SharedFonts.h"
#include "kit/controls/RichEditLibrary.h"

namespace {

std::atomic<long> g_users{0};

// What the kit runs, and what a release let go of while objects still lived. UI thread.
ULONG_PTR g_gdiplusToken = 0;
bool g_gdiplusLetGo = false;
bool g_richEditLetGo = false;
// CoInitialize calls of this thread whose CoUninitialize waits for the last object: COM
// is left on the thread that entered it.
thread_local int t_comLetGo = 0;

void EndGdiplus() {
  kit::ReleaseSharedFonts();
  Gdiplus::GdiplusShutdown(g_gdiplusToken);
  g_gdiplusToken = 0;
}

void EndWaitingCom() {
  for (; t_comLetGo > 0; --t_comLetGo) CoUninitialize();
}

}  // namespace

KitLibraries::Use::Use() { ++g_users; }

KitLibraries::Use::~Use() {
  if (--g_users == 0) LastUserGone();
}

long KitLibraries::CountUsers() { return g_users.load(); }

void KitLibraries::Start() {
  if (g_gdiplusToken == 0) {
    Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback
    Gdiplus::GdiplusStartup(&g_gdiplusToken, &input, nullptr);
  }
  // What is still running serves the new kit; its own release lets go of it again. The
  // apartments a release left are balanced on their own: this kit enters its own.
  g_gdiplusLetGo = false;
  g_richEditLetGo = false;
}

BOOL KitLibraries::IsGdiplusRunning() { return g_gdiplusToken != 0 ? TRUE : FALSE; }

void KitLibraries::LetGoOfRichEdit() {
  if (CountUsers() == 0) {
    FreeRichEditLibrary();
  } else {
    g_richEditLetGo = true;
  }
}

void KitLibraries::LetGoOfCom() {
  ++t_comLetGo;
  if (CountUsers() == 0) EndWaitingCom();
}

void KitLibraries::LetGoOfGdiplus() {
  if (g_gdiplusToken == 0) return;
  if (CountUsers() == 0) {
    EndGdiplus();
  } else {
    g_gdiplusLetGo = true;
  }
}

// In the order of the release: the rich edit library, COM, then GDI+. Each flag is
// cleared before its library ends, so nothing that runs meanwhile ends it twice.
void KitLibraries::LastUserGone() {
  if (g_richEditLetGo) {
    g_richEditLetGo = false;
    FreeRichEditLibrary();
  }
  EndWaitingCom();
  if (g_gdiplusLetGo) {
    g_gdiplusLetGo = false;
    if (g_gdiplusToken != 0) EndGdiplus();
  }
}
