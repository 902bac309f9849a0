// The web browser, Flash and media player controls with the test object standing in for
// each component, and a smoke test of the real web browser and media player this platform
// has: navigation and its events, the Flash set-up and movie, the player's URL and
// interface mode, tag matching and media paths.
#include <windows.h>

#include <exdispid.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/DuiPanel.h"
#include "kit/DuiSystem.h"
#include "kit/controls/ActiveXSite.h"
#include "kit/controls/DuiFlash.h"
#include "kit/controls/DuiMediaPlayer.h"
#include "kit/controls/DuiWebBrowser.h"
#include "tests/kit/controls/ActiveXFixture.h"
#include "platform/ComPtr.h"
#include "tests/support/MessagePumping.h"

using kittest::ProbeCalls;

namespace {

using Calls = std::vector<std::string>;

// Registering the probe's factory under one of these class ids makes the matching control's
// creation reach the probe instead of the platform's component. The values serve only as keys and
// are never inspected here.
const CLSID kWebBrowserClsid = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
const CLSID kFlashClsid = {0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const CLSID kMediaPlayerClsid = {0x6BF52A52, 0x394A, 0x11D3, {0xB1, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6}};

// Each test registers the probe before opening the dialog, because the control creates its object
// while its markup is applied. A registration made after Open would come too late.
class WebBrowserEvents : public kittest::ActiveXDialogTest {
 protected:
  // The extra attributes are spliced in before the position, so a caller can pass an empty string.
  // Callers assert the result against null before using it.
  CDuiWebBrowserCtrl* OpenBrowser(const std::string& attributes) {
    RegisterProbeAs(kWebBrowserClsid);
    Open(300, 200, "<webbrowser name=\"web\" " + attributes + " pos=\"10,10,210,110\"/>");
    return Named<CDuiWebBrowserCtrl>(L"web");
  }
};

// With duimsg="invoke", every DISPID fired at the sink becomes exactly one handler event whose
// event id is the DISPID. That includes the unknown 999. The event's wParam is the DISPPARAMS
// pointer and its lParam is the result VARIANT pointer, both passed through unchanged.
TEST_F(WebBrowserEvents, WithInvokeEveryEventReachesTheHandler) {
  CDuiWebBrowserCtrl* web = OpenBrowser("duimsg=\"invoke\"");
  ASSERT_NE(nullptr, web);
  EXPECT_TRUE(web->IsInvoke());
  EXPECT_TRUE(Called("Advise"));

  // The cancel argument is passed by reference, so anything along the way could write through it.
  // The check after the loop shows that this mode leaves it as VARIANT_TRUE.
  VARIANT cancel;
  VARIANT_BOOL cancelFlag = VARIANT_TRUE;
  cancel.vt = VT_BYREF | VT_BOOL;
  cancel.pboolVal = &cancelFlag;
  DISPPARAMS params = {&cancel, nullptr, 1, 0};
  VARIANT result;
  VariantInit(&result);
  for (DISPID id : {DISPID(DISPID_BEFORENAVIGATE2), DISPID(DISPID_DOCUMENTCOMPLETE), DISPID(DISPID_FILEDOWNLOAD), DISPID(999)}) {
    // The event list is cleared on each pass, so the count of one covers only the event just
    // fired.
    m_handler->events.clear();
    EXPECT_EQ(S_OK, FireBrowserEvent(id, &params, &result)) << id;
    const auto events = m_handler->Of(L"web", static_cast<UINT>(id));
    ASSERT_EQ(1u, events.size()) << id;
    EXPECT_EQ(reinterpret_cast<WPARAM>(&params), events[0].wParam);
    EXPECT_EQ(reinterpret_cast<LPARAM>(&result), events[0].lParam);
  }
  EXPECT_EQ(VARIANT_TRUE, cancelFlag) << "the control itself cancels nothing in this mode";
}

// Without invoke, the control answers the events itself and forwards none to the handler. Only
// FILEDOWNLOAD with a by-reference bool gets its flag cleared. A by-value bool and a missing
// argument stay untouched, BEFORENAVIGATE2 keeps TRUE, and NAVIGATEERROR is answered with
// E_NOTIMPL.
TEST_F(WebBrowserEvents, WithoutInvokeNavigationAndDownloadsGoOn) {
  CDuiWebBrowserCtrl* web = OpenBrowser("");
  ASSERT_NE(nullptr, web);
  EXPECT_FALSE(web->IsInvoke());
  const struct {
    DISPID id;
    VARTYPE cancelType;  // VT_EMPTY: no argument at all
    HRESULT answer;
    VARIANT_BOOL cancelAfter;
  } cases[] = {
      {DISPID_BEFORENAVIGATE2, VT_BYREF | VT_BOOL, S_OK, VARIANT_TRUE},
      {DISPID_FILEDOWNLOAD, VT_BYREF | VT_BOOL, S_OK, VARIANT_FALSE},
      {DISPID_FILEDOWNLOAD, VT_BOOL, S_OK, VARIANT_TRUE},
      {DISPID_FILEDOWNLOAD, VT_EMPTY, S_OK, VARIANT_TRUE},
      {DISPID_NAVIGATEERROR, VT_BYREF | VT_BOOL, E_NOTIMPL, VARIANT_TRUE},
      {DISPID_DOCUMENTCOMPLETE, VT_EMPTY, S_OK, VARIANT_TRUE},
  };
  // The flag starts at VARIANT_TRUE in every case, so a VARIANT_FALSE afterwards can only come
  // from the control.
  for (const auto& c : cases) {
    VARIANT_BOOL flag = VARIANT_TRUE;
    VARIANT cancel;
    VariantInit(&cancel);
    cancel.vt = c.cancelType;
    // The by-reference case points at the local flag. The other cases set boolVal, so the by-value
    // case can be read back from the variant itself.
    if (c.cancelType == (VT_BYREF | VT_BOOL)) {
      cancel.pboolVal = &flag;
    } else {
      cancel.boolVal = VARIANT_TRUE;
    }
    // A VT_EMPTY case passes a count of zero arguments, so the event sees no cancel argument at
    // all rather than an empty one.
    DISPPARAMS params = {&cancel, nullptr, c.cancelType == VT_EMPTY ? 0u : 1u, 0};
    EXPECT_EQ(c.answer, FireBrowserEvent(c.id, &params)) << c.id << " " << c.cancelType;
    // The by-value case is read from the variant. The others are read from the flag, which the
    // VT_EMPTY case never exposes, so it stays TRUE there.
    EXPECT_EQ(c.cancelAfter, c.cancelType == VT_BOOL ? cancel.boolVal : flag) << c.id << " " << c.cancelType;
  }
  // No event carrying the control's name may reach the handler in this mode.
  for (const auto& e : m_handler->events) EXPECT_NE(CString(L"web"), e.name) << e.event;
}

TEST_F(WebBrowserEvents, NavigationCallsReachTheBrowserAndDestructionUnadvises) {
  CDuiWebBrowserCtrl* web = OpenBrowser("url=\"http://example.invalid/a b\"");
  ASSERT_NE(nullptr, web);
  EXPECT_TRUE(Called("Navigate http://example.invalid/a b len=26"));
  EXPECT_EQ(S_OK, web->OpenUrl(L"file:///x.html"));
  EXPECT_EQ(S_OK, web->GoBack());
  EXPECT_EQ(S_OK, web->GoForward());
  EXPECT_EQ(S_OK, web->Reload());
  EXPECT_EQ(S_OK, web->StopLoading());
  bool busy = false;
  // The busy flag and the location url are the probe's fixed answers, so these checks only show
  // that the values are passed back.
  EXPECT_EQ(S_OK, web->QueryBusy(busy));
  EXPECT_TRUE(busy);
  EXPECT_EQ(CString(L"file:///probe/here.html"), web->QueryLocationUrl());
  // The "Navigate file" prefix leaves out the http navigation made at creation, so only the calls
  // made here are compared.
  EXPECT_EQ((Calls{"Navigate file:///x.html len=14", "GoBack", "GoForward", "Refresh", "Stop"}),
            CallsStartingWith({"Navigate file", "GoBack", "GoForward", "Refresh", "Stop"}));
  // The pointer QueryBrowser hands out is released by the test, which treats it as an owned
  // reference.
  IWebBrowser2* browser = web->QueryBrowser();
  ASSERT_NE(nullptr, browser);
  browser->Release();

  // Destroying the dialog must unadvise with the cookie the probe gave at Advise, then close the
  // object, and only then let it be destroyed.
  ProbeCalls().clear();
  m_dialog.reset();
  Pump();
  EXPECT_EQ((Calls{"Unadvise 81", "Close 1", "Destroyed"}), CallsStartingWith({"Unadvise", "Close", "Destroyed"}));
  // Once the sink has gone, the probe has nothing to fire into and answers E_FAIL.
  EXPECT_EQ(E_FAIL, FireBrowserEvent(DISPID_BEFORENAVIGATE2)) << "no sink is left to reach";
}

// A connection refused leaves nothing to unadvise, and no cookie of an earlier object is
// sent to the one made after it.
TEST_F(WebBrowserEvents, ARefusedConnectionIsNeverUnadvised) {
  CDuiWebBrowserCtrl* web = OpenBrowser("");
  ASSERT_NE(nullptr, web);
  ASSERT_TRUE(Called("Advise"));
  // Refusal is set only after the first object connected. CreateObject therefore first unadvises
  // that object's cookie and then meets the refused Advise on the new one.
  ActiveXProbeConfig config;
  config.refuseAdvise = TRUE;
  Configure(config);
  ProbeCalls().clear();
  web->CreateObject();
  EXPECT_EQ((Calls{"Unadvise 81", "Advise refused"}), CallsStartingWith({"Unadvise", "Advise"}));
  ProbeCalls().clear();
  // Releasing the second object must send no Unadvise, since its connection was refused and no
  // cookie was kept.
  web->ReleaseObject();
  EXPECT_TRUE(CallsStartingWith({"Unadvise"}).empty()) << ::testing::PrintToString(ProbeCalls());
  EXPECT_TRUE(Called("Destroyed"));
}

TEST_F(WebBrowserEvents, WithoutABrowserTheOperationsAnswerMinusOne) {
  // With standIns off, the probe is still created, so HasObject is true, but no Advise happens.
  // Every browser operation then answers -1, QueryBusy resets busy to false, the url is empty and
  // QueryBrowser gives null.
  ActiveXProbeConfig config;
  config.standIns = FALSE;
  Configure(config);
  CDuiWebBrowserCtrl* web = OpenBrowser("");
  ASSERT_NE(nullptr, web);
  EXPECT_TRUE(web->HasObject());
  EXPECT_FALSE(Called("Advise"));
  EXPECT_EQ(-1, web->OpenUrl(L"x"));
  EXPECT_EQ(-1, web->GoBack());
  bool busy = true;
  EXPECT_EQ(-1, web->QueryBusy(busy));
  EXPECT_FALSE(busy);
  EXPECT_TRUE(web->QueryLocationUrl().IsEmpty());
  EXPECT_EQ(nullptr, web->QueryBrowser());
}

// ---------------------------------------------------------------------------------------

class FlashAndPlayer : public kittest::ActiveXDialogTest {};

// The three Flash settings are made before SetClientSite. The movie path, resolved against the
// program folder, is set after it, followed by Play.
TEST_F(FlashAndPlayer, FlashIsSetUpBeforeItsSiteAndPlaysTheMovie) {
  RegisterProbeAs(kFlashClsid);
  Open(300, 200, "<flash name=\"f\" transparent=\"1\" url=\"movie.swf\" pos=\"10,10,110,60\"/>");
  auto* flash = Named<CDuiFlashCtrl>(L"f");
  ASSERT_NE(nullptr, flash);
  EXPECT_TRUE(flash->IsTransparent());
  ASSERT_NE(nullptr, flash->GetFlash());
  // The program folder is narrowed because the probe's lines are narrow strings. The expected
  // movie line is that folder followed by "movie.swf".
  const std::string folder = kittest::Narrow(DuiSystem::GetAppFolder());
  EXPECT_EQ((Calls{"Flash put WMode transparent", "Flash call DisableLocalSecurity", "Flash put AllowScriptAccess always",
                   "SetClientSite site", "Flash put Movie " + folder + "movie.swf", "Flash call Play"}),
            CallsStartingWith({"Flash", "SetClientSite"}));

  ProbeCalls().clear();
  // An empty url answers 0 without calling the object. An absolute url is passed on unchanged and
  // becomes the control's url.
  EXPECT_EQ(0, flash->OpenUrl(L""));
  EXPECT_TRUE(ProbeCalls().empty()) << "an empty url opens nothing";
  EXPECT_EQ(0, flash->OpenUrl(L"http://host/clip.swf"));
  EXPECT_EQ(CString(L"http://host/clip.swf"), flash->GetUrl());
  EXPECT_EQ((Calls{"Flash put Movie http://host/clip.swf", "Flash call Play"}), CallsStartingWith({"Flash"}));
}

// The player is closed before its URL is set to the resolved path. Hiding the panel switches the
// player's interface mode, while hiding the control itself hides its window and leaves the mode
// alone.
TEST_F(FlashAndPlayer, PlayerTakesItsUrlAndHidesItsInterfaceWithThePanel) {
  RegisterProbeAs(kMediaPlayerClsid);
  Open(300, 200, "<div name=\"pane\" pos=\"0,0,-0,-0\"><mediaplayer name=\"m\" url=\"clip.wmv\" pos=\"10,10,110,60\"/></div>");
  auto* player = Named<CDuiMediaPlayer>(L"m");
  ASSERT_NE(nullptr, player);
  ASSERT_NE(nullptr, player->GetPlayer());
  const std::string folder = kittest::Narrow(DuiSystem::GetAppFolder());
  EXPECT_EQ((Calls{"close", "put_URL " + folder + "clip.wmv"}), CallsStartingWith({"close", "put_URL"}));

  const HWND window = player->GetOwnWnd();
  ASSERT_NE(nullptr, window);
  auto* pane = Named<CDuiPanel>(L"pane");
  // The pane is made visible before the calls are cleared, so the recorded lines begin from a
  // shown pane.
  pane->SetVisibleFlag(TRUE);
  ProbeCalls().clear();
  pane->SetVisibleFlag(FALSE);
  EXPECT_TRUE(IsWindowVisible(window)) << "the player hides its own interface";
  pane->SetVisibleFlag(TRUE);
  EXPECT_TRUE(IsWindowVisible(window));
  // One change each way gives exactly these two lines: Invisible when the pane is hidden, full
  // when it is shown again.
  EXPECT_EQ((Calls{"put_uiMode Invisible", "put_uiMode full"}), CallsStartingWith({"put_uiMode"}));

  ProbeCalls().clear();
  player->SetVisibleFlag(FALSE);
  EXPECT_TRUE(CallsStartingWith({"put_uiMode"}).empty()) << "the control's own flag does not reach the player";
  EXPECT_FALSE(IsWindowVisible(window)) << "its window is hidden with the control";
  player->SetVisibleFlag(TRUE);
  EXPECT_TRUE(IsWindowVisible(window));

  // An empty url still answers 0, but it only closes the player and sets no URL.
  EXPECT_EQ(0, player->OpenUrl(L""));
  EXPECT_EQ((Calls{"close"}), CallsStartingWith({"close", "put_URL"})) << "an empty url only closes";
}

TEST_F(FlashAndPlayer, APlayerThatKeepsItsInterfaceHasItsWindowHidden) {
  ActiveXProbeConfig config;
  // When the player refuses the interface mode with E_NOTIMPL, hiding the panel falls back to
  // hiding the player's window.
  config.uiModeResult = E_NOTIMPL;
  Configure(config);
  RegisterProbeAs(kMediaPlayerClsid);
  Open(300, 200, "<div name=\"pane\" pos=\"0,0,-0,-0\"><mediaplayer name=\"m\" pos=\"10,10,110,60\"/></div>");
  auto* player = Named<CDuiMediaPlayer>(L"m");
  ASSERT_NE(nullptr, player);
  const HWND window = player->GetOwnWnd();
  ASSERT_NE(nullptr, window);
  auto* pane = Named<CDuiPanel>(L"pane");
  pane->SetVisibleFlag(TRUE);
  pane->SetVisibleFlag(FALSE);
  EXPECT_FALSE(IsWindowVisible(window));
  pane->SetVisibleFlag(TRUE);
  EXPECT_TRUE(IsWindowVisible(window));
}

// Both ids are registered, so the attribute's probe class could be made if the control used it.
// The media player's own class id is the one that comes back.
TEST_F(FlashAndPlayer, VariantsKeepTheirOwnClassAndTags) {
  RegisterProbeAs(kActiveXProbeClsid);
  RegisterProbeAs(kMediaPlayerClsid);
  // The attribute's class only makes creation happen; the variant's own class is made.
  Open(300, 200, "<mediaplayer name=\"m\" clsid=\"" + kittest::ProbeClsidText() + "\" pos=\"10,10,110,60\"/>");
  auto* player = Named<CDuiMediaPlayer>(L"m");
  ASSERT_NE(nullptr, player);
  EXPECT_TRUE(IsEqualCLSID(kMediaPlayerClsid, player->GetClsid()));

  // These controls are built with null arguments outside any dialog, and only tag matching is used
  // on them.
  CDuiActiveX plain(nullptr, nullptr);
  CDuiWebBrowserCtrl web(nullptr, nullptr);
  CDuiFlashCtrl flash(nullptr, nullptr);
  CDuiMediaPlayer media(nullptr, nullptr);
  const struct {
    CDuiActiveX* control;
    const char* matches;  // the tags it answers, from activex webbrowser flash mediaplayer ActiveX
  } cases[] = {{&plain, "10000"}, {&web, "11000"}, {&flash, "10100"}, {&media, "10010"}};
  const LPCWSTR tags[] = {L"activex", L"webbrowser", L"flash", L"mediaplayer", L"ActiveX"};
  for (const auto& c : cases) {
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(c.matches[i] == '1', c.control->MatchesTag(tags[i]) != FALSE)
          << kittest::Narrow(c.control->GetTag()) << " " << kittest::Narrow(tags[i]);
    }
  }
}

// A text starting with "skin:" resolves to empty. "skin:" anywhere else is kept as it is. A
// relative name with an extension, sub-folder included, is prefixed with the program folder. A
// name without an extension, a drive path and a url stay unchanged.
TEST_F(FlashAndPlayer, MediaPathsResolveAgainstTheProgramFolder) {
  CDuiActiveX control(nullptr, nullptr);
  const CString folder = DuiSystem::GetAppFolder();
  const struct {
    LPCWSTR text;
    CString expected;
  } cases[] = {
      {L"skin:nothing", L""},
      {L"a skin:b.swf", L"a skin:b.swf"},
      {L"movie.swf", folder + L"movie.swf"},
      {L"sub\\movie.swf", folder + L"sub\\movie.swf"},
      {L"noext", L"noext"},
      {L"C:\\media\\clip.wmv", L"C:\\media\\clip.wmv"},
      {L"http://host/clip.wmv", L"http://host/clip.wmv"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, control.ResolveMediaPath(c.text)) << kittest::Narrow(c.text);
}

// ---------------------------------------------------------------------------------------
// The real components of this platform.

class ActiveXRealComponents : public kittest::ActiveXDialogTest {};

// No class is registered here, so the platform's own browser is made. It runs windowed and in
// place, and its window sits at the control's bounds in dialog coordinates.
TEST_F(ActiveXRealComponents, WebBrowserActivatesAndReportsNavigation) {
  m_kit.Write(L"page.html", "<html><body>page</body></html>");
  Open(320, 240, "<webbrowser name=\"web\" duimsg=\"invoke\" pos=\"10,10,310,230\"/>");
  auto* web = Named<CDuiWebBrowserCtrl>(L"web");
  ASSERT_NE(nullptr, web);
  ASSERT_TRUE(web->HasObject());
  ASSERT_NE(nullptr, web->GetSite());
  EXPECT_TRUE(web->GetSite()->IsInPlaceActive());
  EXPECT_FALSE(web->GetSite()->IsWindowless());
  ASSERT_NE(nullptr, web->GetOwnWnd());
  EXPECT_EQ(CRect(10, 10, 310, 230), WindowRectIn(web->GetOwnWnd(), m_dialog->m_hWnd));

  CString url = L"file:///" + m_kit.File(L"page.html");
  // A file url needs forward slashes, so the kit's backslash path is converted before it is
  // opened.
  url.Replace(L'\\', L'/');
  EXPECT_EQ(S_OK, web->OpenUrl(url));
  // Navigation is asynchronous. The test pumps messages for up to 5000 ms until the invoke-mode
  // handler has seen BEFORENAVIGATE2 for the control.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !m_handler->Of(L"web", DISPID_BEFORENAVIGATE2).empty(); }, 5000));
}

// This process's "Shell Embedding" windows, top-level or child.
struct BrowserWindows {
  // The process id is taken once at construction, so windows of other processes are skipped.
  DWORD process = GetCurrentProcessId();
  std::vector<HWND> windows;
};

// The same callback serves top-level and child enumeration. It always returns TRUE so the
// enumeration goes on. A class name longer than the 64-character buffer is cut short and cannot
// match.
BOOL CALLBACK CollectBrowserWindow(HWND window, LPARAM param) {
  auto* found = reinterpret_cast<BrowserWindows*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (process == found->process && wcscmp(name, L"Shell Embedding") == 0) found->windows.push_back(window);
  return TRUE;
}

// Each top-level window is checked itself, and then every descendant through EnumChildWindows.
BOOL CALLBACK CollectBrowserWindowsUnder(HWND top, LPARAM param) {
  CollectBrowserWindow(top, param);
  EnumChildWindows(top, &CollectBrowserWindow, param);
  return TRUE;
}

// The browser takes the window its site gives as the parent of its own; made while its
// control is hidden it still belongs inside the dialog, hidden until the control shows.
TEST_F(ActiveXRealComponents, WebBrowserMadeWhileHiddenStaysInsideTheDialog) {
  // The pane starts hidden, so the browser is created inside a hidden control. The pump gives it
  // time to make its windows before they are collected.
  Open(320, 240, "<div name=\"pane\" show=\"0\" pos=\"0,0,-0,-0\"><webbrowser name=\"web\" pos=\"10,10,310,230\"/></div>");
  auto* web = Named<CDuiWebBrowserCtrl>(L"web");
  ASSERT_NE(nullptr, web);
  ASSERT_TRUE(web->HasObject());
  Pump();
  BrowserWindows found;
  EnumWindows(&CollectBrowserWindowsUnder, reinterpret_cast<LPARAM>(&found));
  ASSERT_FALSE(found.windows.empty());
  for (HWND window : found.windows) {
    EXPECT_EQ(m_dialog->m_hWnd, GetAncestor(window, GA_ROOT)) << "not on the desktop";
    EXPECT_FALSE(IsWindowVisible(window));
  }
  Named<CDuiPanel>(L"pane")->SetVisibleFlag(TRUE);
  for (HWND window : found.windows) EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(ActiveXRealComponents, MediaPlayerActivatesAndTakesAUrl) {
  Open(320, 240, "<mediaplayer name=\"m\" pos=\"10,10,310,230\"/>");
  auto* player = Named<CDuiMediaPlayer>(L"m");
  ASSERT_NE(nullptr, player);
  ASSERT_NE(nullptr, player->GetPlayer());
  ASSERT_NE(nullptr, player->GetSite());
  EXPECT_TRUE(player->GetSite()->IsInPlaceActive());
  EXPECT_FALSE(player->GetSite()->IsWindowless());
  ASSERT_NE(nullptr, player->GetOwnWnd());
  // The holder keeps the path as a BSTR for the call. put_URL is only checked for S_OK, and
  // nothing is played or awaited.
  platform::BstrHolder url(m_kit.File(L"clip.wmv"));
  EXPECT_EQ(S_OK, player->GetPlayer()->put_URL(url.Get()));
  // This platform's player releases its client site once more than it takes it: closing
  // the dialog below must still leave the site to its control.
}

}  // namespace
