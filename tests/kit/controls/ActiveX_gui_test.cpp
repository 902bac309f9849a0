// The ActiveX host in a real dialog with the test object: the order of the creation calls
// on both routes and with each status the object can report, placement of windowed and
// windowless objects, the windowless object drawn into the dialog, the site's interfaces,
// and the failures that leave the control empty.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/DuiPanel.h"
#include "kit/DuiScrollVertical.h"
#include "kit/controls/ActiveXSite.h"
#include "kit/controls/DuiActiveX.h"
#include "platform/ComPtr.h"
#include "tests/kit/controls/ActiveXFixture.h"
#include "tests/support/MessagePumping.h"

using kittest::ProbeCalls;
using kittest::ProbeClsidText;

namespace {

using Calls = std::vector<std::string>;

// The calls that show the creation order.
const std::initializer_list<const char*> kCreationCalls = {
    "CreateInstance", "SetClientSite", "InitNew", "SetHostNames", "DoVerb -5", "Activated", "SetSite"};

// The name becomes the test's suffix. miscStatus and windowless go into the probe's configuration.
// moduleRoute chooses between the modulename attribute and a registered class. The expected lines
// are compared after filtering through kCreationCalls.
struct CreationCase {
  const char* name;
  DWORD miscStatus;
  BOOL windowless;
  bool moduleRoute;
  Calls expected;
};

class ActiveXCreation : public kittest::ActiveXDialogTest,
                        public ::testing::WithParamInterface<CreationCase> {};

TEST_P(ActiveXCreation, CallsComeInTheirOrder) {
  const CreationCase& c = GetParam();
  ActiveXProbeConfig config;
  config.miscStatus = c.miscStatus;
  config.windowless = c.windowless;
  Configure(config);
  // On the module route no class is registered, so the object can only come from the module that
  // the fixture copied into the program folder.
  if (!c.moduleRoute) RegisterProbeAs(kActiveXProbeClsid);
  // "modulename" comes first: a "clsid" creates the object as soon as it is applied.
  const std::string module = c.moduleRoute ? "modulename=\"ActiveXProbe.dll\" " : "";
  Open(300, 200, "<activex name=\"x\" " + module + "clsid=\"" + ProbeClsidText() + "\" pos=\"10,20,110,80\"/>");
  auto* control = Named<CDuiActiveX>(L"x");
  ASSERT_NE(nullptr, control);
  EXPECT_TRUE(control->HasObject());
  // Only the lines that start with one of the creation prefixes are kept, in the order the probe
  // saw them.
  EXPECT_EQ(c.expected, CallsStartingWith(kCreationCalls));
}

// This is the order for a plain windowed object made from a registered class. InitNew comes before
// SetClientSite, DoVerb gets the dialog window as parent, and SetSite comes last.
const Calls kWindowedOrder = {"CreateInstance IOleControl", "InitNew", "SetClientSite site",
                              "SetHostNames UIActiveX (null)", "DoVerb -5 index=0 parent=window",
                              "Activated windowed 0x00000000", "SetSite site"};

// Compared with that order, OLEMISC_SETCLIENTSITEFIRST moves SetClientSite ahead of InitNew. A
// windowless object changes only the Activated line. An object invisible at run time gets neither
// DoVerb nor Activated. The module route asks CreateInstance for IOleObject instead of
// IOleControl.
INSTANTIATE_TEST_SUITE_P(
    Routes, ActiveXCreation,
    ::testing::Values(
        CreationCase{"ClassId", 0, FALSE, false, kWindowedOrder},
        CreationCase{"ClientSiteFirst", OLEMISC_SETCLIENTSITEFIRST, FALSE, false,
                     {"CreateInstance IOleControl", "SetClientSite site", "InitNew", "SetHostNames UIActiveX (null)",
                      "DoVerb -5 index=0 parent=window", "Activated windowed 0x00000000", "SetSite site"}},
        CreationCase{"Windowless", 0, TRUE, false,
                     {"CreateInstance IOleControl", "InitNew", "SetClientSite site", "SetHostNames UIActiveX (null)",
                      "DoVerb -5 index=0 parent=window", "Activated windowless 0x00000000", "SetSite site"}},
        CreationCase{"InvisibleAtRunTime", OLEMISC_INVISIBLEATRUNTIME, FALSE, false,
                     {"CreateInstance IOleControl", "InitNew", "SetClientSite site", "SetHostNames UIActiveX (null)",
                      "SetSite site"}},
        CreationCase{"Module", 0, FALSE, true,
                     {"CreateInstance IOleObject", "InitNew", "SetClientSite site", "SetHostNames UIActiveX (null)",
                      "DoVerb -5 index=0 parent=window", "Activated windowed 0x00000000", "SetSite site"}}),
    [](const ::testing::TestParamInfo<CreationCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------

class ActiveXPlacement : public kittest::ActiveXDialogTest {};

TEST_F(ActiveXPlacement, WindowedObjectRunsInAChildWindowAtTheBounds) {
  RegisterProbeAs(kActiveXProbeClsid);
  // Delayed, so the object is activated at its first placement rather than at "clsid".
  Open(400, 300, "<activex name=\"x\" delaycreate=\"true\" clsid=\"" + ProbeClsidText() + "\" pos=\"100,50,300,250\"/>");
  auto* control = Named<CDuiActiveX>(L"x");
  ASSERT_NE(nullptr, control);
  // The window context is reported in dialog coordinates, the same as the control's position.
  EXPECT_TRUE(Called("WindowContext 100,50,300,250")) << "the context is in dialog coordinates";
  // The frame info size must equal sizeof(OLEINPLACEFRAMEINFO), with an accelerator table of one
  // entry.
  EXPECT_TRUE(Called("FrameInfo cb=" + std::to_string(sizeof(OLEINPLACEFRAMEINFO)) + " accel=yes entries=1"));
  // The object lives in its own child window, so its rectangles start at the origin. The 200 by
  // 200 control gives 0,0,200,200.
  EXPECT_TRUE(Called("SetObjectRects 0,0,200,200")) << "the object's rectangles are moved to the origin";

  // The control's child window has class ActiveXWnd and title DuiActiveX, and the dialog is its
  // parent.
  const HWND child = control->GetOwnWnd();
  ASSERT_NE(nullptr, child);
  wchar_t name[32] = {};
  GetClassNameW(child, name, 32);
  EXPECT_STREQ(L"ActiveXWnd", name);
  GetWindowTextW(child, name, 32);
  EXPECT_STREQ(L"DuiActiveX", name);
  EXPECT_EQ(m_dialog->m_hWnd, GetParent(child));
  EXPECT_EQ(CRect(100, 50, 300, 250), WindowRectIn(child, m_dialog->m_hWnd));

  // A later placement moves the window and sizes the object in HIMETRIC.
  ProbeCalls().clear();
  // The new 100 by 50 bounds move the child window and set the object's extent in HIMETRIC, as
  // MulDiv(2540, pixels, dpi). At 96 dpi, for example, that is 2646 by 1323.
  control->SetBounds(CRect(20, 30, 120, 80));
  EXPECT_EQ(CRect(20, 30, 120, 80), WindowRectIn(child, m_dialog->m_hWnd));
  HDC screen = GetDC(nullptr);
  const std::string extent = "SetExtent 1 " + std::to_string(MulDiv(2540, 100, GetDeviceCaps(screen, LOGPIXELSX))) + "," +
                             std::to_string(MulDiv(2540, 50, GetDeviceCaps(screen, LOGPIXELSY)));
  ReleaseDC(nullptr, screen);
  EXPECT_EQ((Calls{extent, "SetObjectRects 0,0,100,50"}), CallsStartingWith({"SetExtent", "SetObjectRects"}));
}

// In a scrolling panel the object's window goes where the control is drawn and hides once
// the control is scrolled out of the panel's view.
TEST_F(ActiveXPlacement, WindowedObjectFollowsItsScrollingPanel) {
  RegisterProbeAs(kActiveXProbeClsid);
  // The pane sits at 10,10, so the control's 20,10 appears at 30,20 in the dialog. The rectangle
  // at y=1000 makes the content tall enough for the pane to scroll.
  Open(400, 300, "<div name=\"pane\" pos=\"10,10,390,110\"><activex name=\"x\" clsid=\"" + ProbeClsidText() +
                     "\" pos=\"20,10,120,60\"/><rect pos=\"0,1000,10,1010\" color=\"FF0000\"/></div>");
  auto* control = Named<CDuiActiveX>(L"x");
  auto* pane = Named<CDuiPanel>(L"pane");
  ASSERT_NE(nullptr, control);
  const HWND window = control->GetOwnWnd();
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(CRect(30, 20, 130, 70), WindowRectIn(window, m_dialog->m_hWnd));

  // A step of one hundredth of the range is expected to move the window up by exactly the pane's
  // offset. The offset must be positive for that check to mean anything.
  pane->SetScrollPosition(pane->GetVerticalBar()->GetRange() / 100);
  const int offset = pane->GetVerticalOffset();
  ASSERT_LT(0, offset);
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] { return WindowRectIn(window, m_dialog->m_hWnd) == CRect(30, 20 - offset, 130, 70 - offset); }))
      << "offset " << offset;
  // Scrolling to the end takes the control out of the pane's view, so its window must be hidden.
  // Scrolling back to zero shows it again at its first place.
  pane->SetScrollPosition(pane->GetVerticalBar()->GetRange());
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !IsWindowVisible(window); }));
  pane->SetScrollPosition(0);
  EXPECT_TRUE(testsupport::PumpUntil([&] {
    return IsWindowVisible(window) && WindowRectIn(window, m_dialog->m_hWnd) == CRect(30, 20, 130, 70);
  }));
}

TEST_F(ActiveXPlacement, WindowlessObjectIsDrawnIntoTheDialog) {
  ActiveXProbeConfig config;
  config.windowless = TRUE;
  config.fillColor = RGB(0x20, 0xC0, 0x40);
  Configure(config);
  RegisterProbeAs(kActiveXProbeClsid);
  Open(300, 200, "<activex name=\"x\" clsid=\"" + ProbeClsidText() + "\" pos=\"40,30,140,90\"/>");
  auto* control = Named<CDuiActiveX>(L"x");
  ASSERT_NE(nullptr, control);
  ASSERT_NE(nullptr, control->GetSite());
  EXPECT_TRUE(control->GetSite()->IsWindowless());
  // A windowless object is given the control's bounds in dialog coordinates, because it draws into
  // the dialog itself.
  EXPECT_TRUE(Called("SetObjectRects 40,30,140,90")) << "a windowless object keeps dialog coordinates";

  // Its zero-sized child window stands in as the control's window.
  const HWND child = control->GetOwnWnd();
  ASSERT_NE(nullptr, child);
  // The zero-sized child window stays at 0,0,0,0 even after SetBounds.
  EXPECT_EQ(CRect(0, 0, 0, 0), WindowRectIn(child, m_dialog->m_hWnd));
  control->SetBounds(CRect(40, 30, 140, 90));
  EXPECT_EQ(CRect(0, 0, 0, 0), WindowRectIn(child, m_dialog->m_hWnd)) << "never moved";

  // The dialog is shown and painted before the pixels are read, so they hold what the object drew.
  m_dialog->ShowWindow(SW_SHOW);
  m_dialog->InvalidateRect(nullptr, TRUE);
  m_dialog->UpdateWindow();
  Pump();
  HDC dc = GetDC(m_dialog->m_hWnd);
  const struct {
    int x, y;
    bool inside;
  } points[] = {{40, 30, true}, {139, 89, true}, {90, 60, true}, {39, 60, false}, {140, 60, false}, {90, 90, false}};
  for (const auto& p : points) {
    const COLORREF pixel = GetPixel(dc, p.x, p.y);
    if (p.inside) {
      EXPECT_EQ(RGB(0x20, 0xC0, 0x40), pixel) << p.x << "," << p.y;
    } else {
      EXPECT_NE(RGB(0x20, 0xC0, 0x40), pixel) << p.x << "," << p.y;
    }
  }
  ReleaseDC(m_dialog->m_hWnd, dc);
  // The probe must have been asked to draw in the control's rectangle at least once.
  EXPECT_FALSE(CallsStartingWith({"Draw 1 40,30,140,90"}).empty());
}

TEST_F(ActiveXPlacement, WindowlessObjectTakesMessagesWhereItIsHit) {
  ActiveXProbeConfig config;
  config.windowless = TRUE;
  // With an inset of 10, only points more than 10 pixels inside the bounds are hits. So 60,50 is
  // delivered, while 45,35, which is 5 pixels in, is not.
  config.hitInset = 10;
  Configure(config);
  RegisterProbeAs(kActiveXProbeClsid);
  Open(300, 200, "<activex name=\"x\" clsid=\"" + ProbeClsidText() + "\" pos=\"40,30,140,90\"/>");
  auto* control = Named<CDuiActiveX>(L"x");
  ASSERT_NE(nullptr, control);

  const struct {
    UINT msg;
    int x, y;
    bool delivered;
    BOOL handled;
  } cases[] = {
      {WM_LBUTTONDOWN, 60, 50, true, TRUE},   {WM_LBUTTONDOWN, 45, 35, false, FALSE},
      {WM_SETCURSOR, 60, 50, true, FALSE},    {WM_CONTEXTMENU, 0, 0, true, FALSE},
      {WM_KEYDOWN, 0, 0, false, FALSE},  // the control does not hold the dialog's focus
      {WM_TIMER, 0, 0, false, FALSE},
  };
  for (const auto& c : cases) {
    ProbeCalls().clear();
    BOOL handled = FALSE;
    // A delivered message returns the probe's result. Only the button press counts as handled. The
    // cursor and context-menu messages reach the object unhandled. Keyboard and timer messages
    // never reach it, and a missed message answers 0.
    const LRESULT result = control->HandleWindowMessage(c.msg, 0, MAKELPARAM(c.x, c.y), handled);
    EXPECT_EQ(c.delivered ? 0x77 : 0, result) << std::hex << c.msg << " at " << std::dec << c.x << "," << c.y;
    EXPECT_EQ(c.handled, handled) << std::hex << c.msg;
    EXPECT_EQ(c.delivered, !CallsStartingWith({"OnWindowMessage"}).empty()) << std::hex << c.msg;
  }

  // While the object holds the capture every mouse message is its own, hit or not.
  IOleInPlaceSiteWindowless* site = control->GetSite();
  // While the object holds the capture, a mouse move at 1,1, far outside the bounds, still goes to
  // it and is handled. GetCapture answers S_OK while the capture is held and S_FALSE after it is
  // released.
  ASSERT_EQ(S_OK, site->SetCapture(TRUE));
  BOOL handled = FALSE;
  EXPECT_EQ(0x77, control->HandleWindowMessage(WM_MOUSEMOVE, 0, MAKELPARAM(1, 1), handled));
  EXPECT_TRUE(handled);
  EXPECT_EQ(S_OK, site->GetCapture());
  ASSERT_EQ(S_OK, site->SetCapture(FALSE));
  EXPECT_EQ(S_FALSE, site->GetCapture());
}

// ---------------------------------------------------------------------------------------

class ActiveXSite : public kittest::ActiveXDialogTest {};

TEST_F(ActiveXSite, EveryInterfaceHasOneIdentityAndOthersAreRefused) {
  RegisterProbeAs(kActiveXProbeClsid);
  Open(300, 200, "<activex name=\"x\" clsid=\"" + ProbeClsidText() + "\" show-scroll=\"0\" pos=\"10,10,110,60\"/>");
  auto* control = Named<CDuiActiveX>(L"x");
  ASSERT_NE(nullptr, control);
  CActiveXCtrl* site = control->GetSite();
  ASSERT_NE(nullptr, site);

  IUnknown* identity = nullptr;
  // COM identity requires every interface the site gives to lead back to the same IUnknown, so
  // each one is compared with this first answer.
  ASSERT_EQ(S_OK, site->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
  const IID given[] = {IID_IOleClientSite,     IID_IOleInPlaceSiteWindowless, IID_IOleInPlaceSiteEx,
                       IID_IOleInPlaceSite,    IID_IOleWindow,                IID_IOleControlSite,
                       IID_IObjectWithSite,    IID_IOleContainer,             IID_IDocHostUIHandler};
  for (const IID& iid : given) {
    IUnknown* asked = nullptr;
    ASSERT_EQ(S_OK, site->QueryInterface(iid, reinterpret_cast<void**>(&asked)));
    IUnknown* back = nullptr;
    ASSERT_EQ(S_OK, asked->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)));
    EXPECT_EQ(identity, back) << "every path leads to the same object";
    back->Release();
    asked->Release();
  }
  for (const IID& iid : {IID_IDispatch, IID_IOleInPlaceFrame, IID_IParseDisplayName, IID_IEnumUnknown}) {
    // The out pointer starts non-null so the test can check that a refusal also clears it.
    void* asked = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, site->QueryInterface(iid, &asked));
    EXPECT_EQ(nullptr, asked);
  }
  identity->Release();

  // The container lists the hosted object exactly once until it is reset.
  IEnumUnknown* objects = nullptr;
  ASSERT_EQ(S_OK, site->EnumObjects(OLECONTF_EMBEDDINGS, &objects));
  IUnknown* item = nullptr;
  // With a count of one, a null fetched pointer is allowed. The second Next then finds the list
  // empty, answering S_FALSE with zero fetched. After Reset, asking for five items still yields
  // the single object.
  ASSERT_EQ(S_OK, objects->Next(1, &item, nullptr)) << "the count of fetched items is optional";
  EXPECT_EQ(S_OK, item->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&identity)));
  // The IUnknown pointer is passed through void* because the QueryInterface above wrote an
  // IOleObject into it.
  EXPECT_EQ(control->GetObjectInterface(), static_cast<IOleObject*>(static_cast<void*>(identity)));
  identity->Release();
  item->Release();
  ULONG fetched = 9;
  EXPECT_EQ(S_FALSE, objects->Next(1, &item, &fetched));
  EXPECT_EQ(0u, fetched);
  objects->Reset();
  EXPECT_EQ(S_OK, objects->Next(5, &item, &fetched));
  EXPECT_EQ(1u, fetched);
  item->Release();
  IEnumUnknown* clone = nullptr;
  EXPECT_EQ(E_NOTIMPL, objects->Clone(&clone));
  objects->Release();

  // The document-host answers follow the control's flags.
  DOCHOSTUIINFO info = {};
  info.cbSize = sizeof(info);
  EXPECT_EQ(S_OK, site->GetHostInfo(&info));
  // show-scroll="0" adds DOCHOSTUIFLAG_SCROLL_NO to the flat-border flag. Setting show-contextmenu
  // to 0 makes ShowContextMenu answer S_OK, so the browser's own menu is suppressed.
  EXPECT_EQ(DWORD(DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO), info.dwFlags);
  EXPECT_EQ(S_FALSE, site->ShowContextMenu(0, nullptr, nullptr, nullptr)) << "the browser's own menu by default";
  ASSERT_EQ(1, control->ApplyAttribute(L"show-contextmenu", L"0", TRUE));
  EXPECT_EQ(S_OK, site->ShowContextMenu(0, nullptr, nullptr, nullptr));

  // GetWindow answers on every path.
  HWND window = reinterpret_cast<HWND>(1);
  EXPECT_EQ(S_OK, site->GetWindow(&window));
  EXPECT_EQ(control->GetOwnWnd(), window);
  // Hiding the control keeps the same window and only hides it. Showing the control again makes it
  // visible.
  control->SetVisibleFlag(FALSE);
  window = reinterpret_cast<HWND>(1);
  EXPECT_EQ(S_OK, site->GetWindow(&window)) << "hidden in the tree: the same window, kept hidden";
  EXPECT_EQ(control->GetOwnWnd(), window);
  EXPECT_FALSE(IsWindowVisible(window));
  control->SetVisibleFlag(TRUE);
  EXPECT_TRUE(IsWindowVisible(window));

  // Once the control lets go, the site answers without touching it.
  site->AddRef();
  control->ReleaseObject();
  window = reinterpret_cast<HWND>(1);
  EXPECT_EQ(E_UNEXPECTED, site->GetWindow(&window));
  EXPECT_EQ(nullptr, window);
  EXPECT_EQ(E_UNEXPECTED, site->ShowObject());
  EXPECT_EQ(E_NOTIMPL, site->ShowContextMenu(0, nullptr, nullptr, nullptr));
  EXPECT_EQ(E_UNEXPECTED, site->OnInPlaceActivateEx(nullptr, 0));
  IEnumUnknown* none = nullptr;
  EXPECT_EQ(E_UNEXPECTED, site->EnumObjects(0, &none));
  site->Release();
}

TEST_F(ActiveXSite, ReleaseClosesTheObjectAndClearsItsSite) {
  RegisterProbeAs(kActiveXProbeClsid);
  Open(300, 200, "<activex name=\"x\" clsid=\"" + ProbeClsidText() + "\" pos=\"10,10,110,60\"/>");
  auto* control = Named<CDuiActiveX>(L"x");
  ASSERT_NE(nullptr, control);
  const HWND child = control->GetOwnWnd();
  ProbeCalls().clear();
  control->ReleaseObject();
  // Releasing the object clears its site first, then closes it, then clears its client site, and
  // only after that is it destroyed.
  EXPECT_EQ((Calls{"SetSite null", "Close 1", "SetClientSite null", "Destroyed"}),
            CallsStartingWith({"SetSite", "Close", "SetClientSite", "Destroyed"}))
      << ::testing::PrintToString(ProbeCalls());
  EXPECT_FALSE(IsWindow(child)) << "the host window goes with the site";
  EXPECT_EQ(nullptr, control->GetOwnWnd());
  // With no object left, GetControl answers E_PENDING.
  EXPECT_EQ(E_PENDING, control->GetControl(IID_IOleObject, reinterpret_cast<void**>(&control)));
}

TEST_F(ActiveXSite, AnObjectReleasingItsSiteTooOftenCannotFreeItUnderTheControl) {
  ActiveXProbeConfig config;
  // This probe releases its site more often than it took it. Three rounds of opening, releasing
  // and closing the dialog must each still see Destroyed and a null site.
  config.overReleaseSite = TRUE;
  Configure(config);
  RegisterProbeAs(kActiveXProbeClsid);
  for (int round = 0; round < 3; ++round) {
    Open(300, 200, "<activex name=\"x\" clsid=\"" + ProbeClsidText() + "\" pos=\"10,10,110,60\"/>");
    auto* control = Named<CDuiActiveX>(L"x");
    ASSERT_NE(nullptr, control);
    ASSERT_NE(nullptr, control->GetSite());
    ProbeCalls().clear();
    control->ReleaseObject();
    EXPECT_TRUE(Called("Destroyed")) << ::testing::PrintToString(ProbeCalls());
    EXPECT_EQ(nullptr, control->GetSite());
    m_dialog.reset();  // and the dialog goes with its control
    // Pending work is run before the next round opens a new dialog.
    testsupport::PumpPending();
  }
}

// ---------------------------------------------------------------------------------------
// The host window and the frame when the object or the control goes first. The suite runs
// with Wine's checking heap: a freed object that is used again faults at once.

class ActiveXHostWindow : public kittest::ActiveXDialogTest {
 protected:
  // The client site of the control, with a reference.
  static platform::ComPtr<IOleClientSite> ClientSite(CDuiActiveX* control) {
    platform::ComPtr<IOleClientSite> site;
    // The reference taken by QueryInterface is owned by the returned ComPtr.
    control->GetSite()->QueryInterface(IID_IOleClientSite, site.PutVoid());
    return site;
  }
};

TEST_F(ActiveXHostWindow, AnObjectDeactivatingFromTheWindowsOwnMessageLeavesNothingBehind) {
  RegisterProbeAs(kActiveXProbeClsid);
  // Focus asks the object to become UI active; a click asks an object that is not yet
  // active in place (its window made through GetWindow) to activate. Either verb ends
  // here with the object deactivated, which takes the window whose message runs it.
  const struct {
    const char* name;
    LONG verb;
    DWORD miscStatus;
  } cases[] = {{"focus", OLEIVERB_UIACTIVATE, 0}, {"mouse activation", OLEIVERB_INPLACEACTIVATE, OLEMISC_INVISIBLEATRUNTIME}};
  for (const auto& c : cases) {
    ActiveXProbeConfig config;
    config.deactivateInVerb = c.verb;
    config.miscStatus = c.miscStatus;
    Configure(config);
    Open(300, 200, "<activex name=\"x\" clsid=\"" + ProbeClsidText() + "\" pos=\"10,10,110,60\"/>");
    auto* control = Named<CDuiActiveX>(L"x");
    ASSERT_NE(nullptr, control) << c.name;
    HWND window = nullptr;
    // GetWindow also gives the window the focus or the click is sent to.
    ASSERT_EQ(S_OK, control->GetSite()->GetWindow(&window)) << c.name;
    ProbeCalls().clear();
    if (c.verb == OLEIVERB_UIACTIVATE) {
      ::SetFocus(window);
    } else {
      // WM_MOUSEACTIVATE carries the dialog as top-level window, plus the hit test and the button
      // message, in the form the system sends them.
      SendMessageW(window, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(m_dialog->m_hWnd),
                   MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    }
    Pump();
    EXPECT_TRUE(Called("Deactivating in verb " + std::to_string(c.verb))) << c.name << " "
                                                                          << ::testing::PrintToString(ProbeCalls());
    // The window whose message started the deactivation must be gone, the control's window
    // cleared, and the site no longer in place.
    EXPECT_FALSE(IsWindow(window)) << c.name;
    EXPECT_EQ(nullptr, control->GetOwnWnd()) << c.name;
    EXPECT_FALSE(control->GetSite()->IsInPlaceActive()) << c.name;
    m_dialog.reset();
    Pump();
  }
}

TEST_F(ActiveXHostWindow, AFrameKeptByTheObjectAnswersAfterItsControlIsGone) {
  ActiveXProbeConfig config;
  config.keepFrame = TRUE;
  Configure(config);
  RegisterProbeAs(kActiveXProbeClsid);
  Open(300, 200, "<activex name=\"x\" clsid=\"" + ProbeClsidText() + "\" pos=\"10,10,110,60\"/>");
  HWND window = nullptr;
  // Passing false keeps the probe's reference to the frame. GetWindow on the frame answers with
  // the dialog.
  ASSERT_EQ(S_OK, AskKeptFrame(&window, false));
  EXPECT_EQ(m_dialog->m_hWnd, window) << "the frame is the dialog";

  m_dialog.reset();
  Pump();
  EXPECT_TRUE(Called("Destroyed")) << "the object went with its control; only the frame is left";
  window = reinterpret_cast<HWND>(1);
  // After the dialog is gone, the kept frame answers E_FAIL with a null window. Passing true lets
  // the probe drop the frame.
  EXPECT_EQ(E_FAIL, AskKeptFrame(&window, true));
  EXPECT_EQ(nullptr, window);
}

// An object that asks for its window while the control is hidden gets the control's own
// child window, inside the dialog and hidden, and is shown with the control.
TEST_F(ActiveXHostWindow, AnObjectMadeWhileHiddenStaysInTheDialogUntilShown) {
  RegisterProbeAs(kActiveXProbeClsid);
  const std::string clsid = "clsid=\"" + ProbeClsidText() + "\"";
  const struct {
    const char* name;
    std::string attributes;
    // A non-null function recreates the object after Open. For "made again" the calls are cleared
    // once more, so the check sees only that recreation.
    void (*after)(CDuiActiveX*);  // what makes the object while hidden
  } cases[] = {
      {"made hidden", clsid, nullptr},
      {"made at its first placement", "delaycreate=\"true\" " + clsid, nullptr},
      {"made again", clsid, [](CDuiActiveX* x) { x->CreateObject(); }},
  };
  for (const auto& c : cases) {
    ProbeCalls().clear();
    Open(300, 200, "<div name=\"pane\" show=\"0\" pos=\"0,0,-0,-0\"><activex name=\"x\" " + c.attributes +
                       " pos=\"40,30,140,90\"/></div>");
    auto* control = Named<CDuiActiveX>(L"x");
    auto* pane = Named<CDuiPanel>(L"pane");
    ASSERT_NE(nullptr, control) << c.name;
    if (c.after != nullptr) {
      ProbeCalls().clear();
      c.after(control);
    }
    // The probe logs the window the site gave while the control was hidden.
    EXPECT_TRUE(Called("Site window given 0x00000000")) << c.name << " " << ::testing::PrintToString(ProbeCalls());
    const HWND window = control->GetOwnWnd();
    ASSERT_NE(nullptr, window) << c.name;
    EXPECT_EQ(m_dialog->m_hWnd, GetParent(window)) << c.name;
    EXPECT_FALSE(IsWindowVisible(window)) << c.name;
    // The object's own window must be a child of the control's window, not of the desktop or the
    // dialog.
    HWND objectWindow = GetWindow(window, GW_CHILD);
    EXPECT_NE(nullptr, objectWindow) << c.name << ": the object's own window is inside";

    pane->SetVisibleFlag(TRUE);
    EXPECT_TRUE(IsWindowVisible(window)) << c.name;
    // Showing the pane places the control's window at its bounds. Hiding the pane hides it again.
    EXPECT_EQ(CRect(40, 30, 140, 90), WindowRectIn(window, m_dialog->m_hWnd)) << c.name;
    pane->SetVisibleFlag(FALSE);
    EXPECT_FALSE(IsWindowVisible(window)) << c.name;
    m_dialog.reset();
    Pump();
  }
}

TEST_F(ActiveXHostWindow, WindowlessActivationAfterTheWindowExistsKeepsTheControlsOwnWindow) {
  ActiveXProbeConfig config;
  config.windowless = TRUE;
  Configure(config);
  RegisterProbeAs(kActiveXProbeClsid);
  Open(300, 200, "<div name=\"pane\" pos=\"0,0,-0,-0\"><activex name=\"x\" clsid=\"" + ProbeClsidText() +
                     "\" pos=\"40,30,140,90\"/></div>");
  auto* control = Named<CDuiActiveX>(L"x");
  ASSERT_NE(nullptr, control);
  CActiveXCtrl* site = control->GetSite();
  ASSERT_TRUE(site->IsWindowless());

  // Deactivated, asked for its window (which makes the child), then activated again.
  platform::ComPtr<IOleInPlaceObject> inPlace;
  // The object is deactivated through its IOleInPlaceObject so that the site leaves the in-place
  // state before the window exists.
  ASSERT_EQ(S_OK, control->GetControl(IID_IOleInPlaceObject, inPlace.PutVoid()));
  inPlace->InPlaceDeactivate();
  ASSERT_FALSE(site->IsInPlaceActive());
  HWND window = nullptr;
  // GetWindow while inactive makes the control's child window, which must not be the dialog.
  ASSERT_EQ(S_OK, site->GetWindow(&window));
  ASSERT_NE(m_dialog->m_hWnd, window);
  const CRect bounds = control->GetBounds();
  // Reactivation uses the control's bounds, the dialog as parent and the control's client site. A
  // windowless activation must then keep the existing child as the control's window.
  ASSERT_EQ(S_OK, control->GetObjectInterface()->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, ClientSite(control).Get(), 0,
                                                        m_dialog->m_hWnd, &bounds));
  ASSERT_TRUE(site->IsInPlaceActive());
  EXPECT_TRUE(site->IsWindowless());
  EXPECT_EQ(window, control->GetOwnWnd()) << "not the dialog";

  // What the object does through the site reaches the child, never the dialog.
  HWND asked = nullptr;
  EXPECT_EQ(S_OK, site->GetWindow(&asked));
  EXPECT_EQ(window, asked);
  // Capture asked through the site lands on the child window.
  ASSERT_EQ(S_OK, site->SetCapture(TRUE));
  EXPECT_EQ(window, ::GetCapture());
  ASSERT_EQ(S_OK, site->SetCapture(FALSE));
  Named<CDuiPanel>(L"pane")->SetVisibleFlag(FALSE);
  EXPECT_TRUE(m_dialog->IsWindowVisible()) << "hiding the panel leaves the dialog shown";
}

// ---------------------------------------------------------------------------------------

class ActiveXFailures : public kittest::ActiveXDialogTest {};

TEST_F(ActiveXFailures, AnUnknownClassIsLoggedOnceAndNotRetried) {
  // No class id is given, so creation fails once. IsCreated is true but HasObject is false, and
  // the later SetBounds must not try again.
  Open(300, 200, "<activex name=\"x\" pos=\"10,10,110,60\"/>");
  auto* control = Named<CDuiActiveX>(L"x");
  ASSERT_NE(nullptr, control);
  control->SetBounds(CRect(20, 20, 120, 70));
  EXPECT_FALSE(control->HasObject());
  EXPECT_TRUE(control->IsCreated());
  const std::string log = Log();
  const std::string line = "CoCreateInstance {00000000-0000-0000-0000-000000000000} failed";
  const size_t first = log.find(line);
  ASSERT_NE(std::string::npos, first) << log;
  // Searching again from just past the first match proves the failure was logged only once.
  EXPECT_EQ(std::string::npos, log.find(line, first + 1)) << "no retry at later placements";
  void* object = nullptr;
  // GetControl answers E_PENDING when there is no object, and E_POINTER when the out pointer is
  // null.
  EXPECT_EQ(E_PENDING, control->GetControl(IID_IOleObject, &object));
  EXPECT_EQ(E_POINTER, control->GetControl(IID_IOleObject, nullptr));

  // Texts that name no class change nothing but still count as handled.
  EXPECT_EQ(0, control->ApplyAttribute(L"clsid", L"No.Such.ProgId", FALSE));
  EXPECT_EQ(E_FAIL, control->ApplyAttribute(L"clsid", L"", FALSE));
  EXPECT_EQ(E_FAIL, control->ApplyAttribute(L"url", L"", FALSE));
  EXPECT_EQ(E_FAIL, control->ApplyAttribute(L"delaycreate", L"", FALSE));
  EXPECT_EQ(E_FAIL, control->ApplyAttribute(L"ActiveX", L"1", FALSE));
}

TEST_F(ActiveXFailures, FailedInitialisationKeepsTheObjectInactive) {
  ActiveXProbeConfig config;
  // When InitNew fails, the object and its site are kept, but the object is never given a site,
  // never activated, and gets no window.
  config.initNewResult = E_FAIL;
  Configure(config);
  RegisterProbeAs(kActiveXProbeClsid);
  Open(300, 200, "<activex name=\"x\" clsid=\"" + ProbeClsidText() + "\" pos=\"10,10,110,60\"/>");
  auto* control = Named<CDuiActiveX>(L"x");
  ASSERT_NE(nullptr, control);
  EXPECT_TRUE(control->HasObject());
  EXPECT_NE(nullptr, control->GetSite());
  // The prefix "SetClientSite site" matches only a call that sets a site, not one that clears it.
  EXPECT_TRUE(CallsStartingWith({"DoVerb", "SetClientSite site", "SetSite"}).empty());
  EXPECT_EQ(nullptr, control->GetOwnWnd());
}

TEST_F(ActiveXFailures, ModuleNamesThatLeaveTheProgramFolderAreRefused) {
  // The copy in a sub-folder would load if paths were followed.
  CreateDirectoryW(m_kit.File(L"sub"), nullptr);
  // The copy sits in a sub-folder of the program folder.
  ASSERT_TRUE(CopyFileW(m_kit.File(L"ActiveXProbe.dll"), m_kit.File(L"sub\\ActiveXProbe.dll"), FALSE));
  Open(300, 200, "<activex name=\"x\" modulename=\"sub\\ActiveXProbe.dll\" clsid=\"" + ProbeClsidText() +
                     "\" pos=\"10,10,110,60\"/>");
  auto* control = Named<CDuiActiveX>(L"x");
  ASSERT_NE(nullptr, control);
  EXPECT_FALSE(control->HasObject()) << "the class is not registered, so only the module could have made it";
  // GetModuleHandleW on the sub-folder path returns null, so that copy was never loaded. The
  // refusal is logged with the name as written.
  EXPECT_EQ(nullptr, GetModuleHandleW(m_kit.File(L"sub\\ActiveXProbe.dll")));
  EXPECT_NE(std::string::npos, Log().find("ActiveX module sub\\ActiveXProbe.dll refused")) << Log();
}

TEST_F(ActiveXFailures, DelayedCreationWaitsForThePlacement) {
  RegisterProbeAs(kActiveXProbeClsid);
  // Only the exact lowercase text "true" delays creation. "TRUE" and "1" create the object as soon
  // as the class id is applied. Every case has an object after its first placement.
  const struct {
    const char* attributes;
    bool createdBeforePlacement;
  } cases[] = {
      {"delaycreate=\"true\" clsid=\"@\"", false},
      {"delaycreate=\"TRUE\" clsid=\"@\"", true},
      {"delaycreate=\"1\" clsid=\"@\"", true},
  };
  for (const auto& c : cases) {
    std::string attributes = c.attributes;
    // '@' is replaced with the probe's braced class id, so the table stays short.
    attributes.replace(attributes.find('@'), 1, ProbeClsidText());
    // Each case builds a fresh control outside any dialog, with null arguments.
    CDuiActiveX control(nullptr, nullptr);
    ProbeCalls().clear();
    // Attributes in document order, as the loader applies them.
    const size_t split = attributes.find(' ');
    // Splitting at the first space gives the two attributes in document order, so delaycreate is
    // applied before clsid.
    const std::string first = attributes.substr(0, split), second = attributes.substr(split + 1);
    for (const std::string& attribute : {first, second}) {
      const size_t eq = attribute.find('=');
      // The value drops the '=' and both quotes. For delaycreate="1", eq is 11 and the size is 15,
      // so substr(13, 1) gives "1".
      control.ApplyAttribute(CString(attribute.substr(0, eq).c_str()),
                             CString(attribute.substr(eq + 2, attribute.size() - eq - 3).c_str()), TRUE);
    }
    EXPECT_EQ(c.createdBeforePlacement, control.HasObject()) << c.attributes;
    // The first placement must create the object in every case.
    control.SetBounds(CRect(0, 0, 10, 10));
    EXPECT_TRUE(control.HasObject()) << c.attributes;
  }
}

}  // namespace
