// Popup windows against real windows: their size at creation, the pixels they hand to the
// layered window, the controls they build from popup XML and the input they route, the
// close on deactivation, the one close notice to the owner window, and openers that keep
// using their control after a popup freed itself.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/MessagePumping.h"

#include "KitFixture.h"
#include "RefuseWindowCreation.h"
#include "TestControls.h"
#include "kit/ControlBase.h"
#include "kit/ControlEvent.h"
#include "kit/ControlFactoryRecord.h"
#include "kit/DlgBase.h"
#include "kit/DlgPopup.h"
#include "kit/DuiSystem.h"
#include "platform/Geometry.h"
#include "tests/support/TestPaths.h"

namespace {

using testsupport::PumpUntil;
using testsupport::PumpPending;
using testsupport::ClickAt;

// Message id every popup here is created with, and the one OwnerProc counts; the owner sees each
// close notice under this id.
const UINT kCloseNotice = WM_USER + 20;

// A control that fills itself with one colour and keeps what reached it.
class ProbeControl : public CControlBase {
 public:
  ProbeControl(HWND host, CDuiObject* parent) : CControlBase(host, parent) {}
  static LPCWSTR GetFactoryTag() { return L"probe"; }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  BOOL MatchesTag(LPCTSTR tag) const override { return wcscmp(tag, GetFactoryTag()) == 0; }

  // The cache is filled only when BeginImageRefresh allows it, but the frame is presented on every
  // paint. RGB(200, 30, 30) reads back through Rgb() as 0xC81E1E (200 = 0xC8, 30 = 0x1E), which
  // the paint test expects inside the probe.
  void DrawContent(CDC* pDC, CRect) override {
    if (BeginImageRefresh(pDC)) GetImageCacheDC()->FillSolidRect(0, 0, m_bounds.Width(), m_bounds.Height(), kColor);
    PresentImageFrame(pDC);
  }
  // Reports a press on every button-down, wherever it lands, and claims the message by returning
  // TRUE.
  BOOL HandleLeftButtonDown(UINT, CPoint) override {
    ReportToParent(EVENT_PRESS, 0, 0);
    return TRUE;
  }
  // The release point is kept even when it falls outside, but a click is reported only inside
  // m_bounds. A release at (21, 21) inside (10, 10, 50, 40) gives EVENT_CLICK.
  BOOL HandleLeftButtonUp(UINT, CPoint point) override {
    lastUp = point;
    if (m_bounds.PtInRect(point)) ReportToParent(EVENT_CLICK, 0, 0);
    return TRUE;
  }
  // Each call adds one entry, so a wheel message worth two notches shows as two entries.
  BOOL HandleScroll(BOOL, UINT direction, CPoint) override {
    scrolls.push_back(direction);
    return TRUE;
  }
  BOOL HandleKeyDown(UINT key, UINT, UINT) override {
    keys.push_back(key);
    return TRUE;
  }
  // Returns FALSE so the tick is counted without claiming it.
  BOOL HandleTimerTick() override {
    ++ticks;
    return FALSE;
  }
  // Events the probe reports to its parent come back here when the popup routes them to the
  // control, so this list holds what arrived, in order.
  LRESULT DispatchControlEvent(UINT, UINT event, WPARAM, LPARAM) override {
    events.push_back(event);
    return 0;
  }

  static constexpr COLORREF kColor = RGB(200, 30, 30);
  std::vector<UINT> events;
  std::vector<UINT> scrolls;
  std::vector<UINT> keys;
  // Starts at (0, 0), so a later (-1, -1) shows the popup delivered a release of its own.
  CPoint lastUp{0, 0};
  int ticks = 0;
};

// A popup that counts its live objects, so a test sees it free itself.
class CountedPopup : public CDlgPopup {
 public:
  // s_live rises here and falls in the destructor; tests reset it in SetUp and poll it to see a
  // popup delete itself.
  CountedPopup() { ++s_live; }
  ~CountedPopup() override { --s_live; }
  static int s_live;
};
// Process-wide count shared by every test; fixture tests reset it before each run.
int CountedPopup::s_live = 0;

// Owner windows: the close notices they got, and optionally a popup they destroy at once
// from inside the notice.
struct OwnerLog {
  // Notices carrying wParam 1 and lParam 0.
  int notices = 0;
  // Notices with any other wParam or lParam.
  int badNotices = 0;
  // When set, OwnerProc destroys this window from inside the notice, so the popup meets its own
  // destruction re-entrantly.
  HWND destroyOnNotice = nullptr;
};
// Global because OwnerProc is a plain window procedure with no per-window state; SetUp replaces it
// with a fresh log.
OwnerLog g_owner;

// Counts each close notice as good or bad by its parameters, then destroys destroyOnNotice if one
// is set, before returning; other messages go to DefWindowProcW.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCloseNotice) {
    if (wParam == 1 && lParam == 0) {
      ++g_owner.notices;
    } else {
      ++g_owner.badNotices;
    }
    if (g_owner.destroyOnNotice != nullptr) DestroyWindow(g_owner.destroyOnNotice);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeOwner(int x, int y) {
  // The static lambda registers the class once per process; later calls reuse it. Its result is
  // ignored, so a failed registration only shows as a null window, which SetUp asserts against.
  static const ATOM atom = [] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &OwnerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"PopupTestOwner";
    return RegisterClassExW(&wc);
  }();
  (void)atom;
  // A borderless 200 by 150 window with no owner. At (400, 300) from SetUp it covers the screen
  // point (500, 350) that the deactivation test clicks.
  return CreateWindowExW(0, L"PopupTestOwner", L"", WS_POPUP, x, y, 200, 150, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}




// Screen rectangle of the window as a CRect, so tests compare it with EXPECT_EQ.
CRect WindowRect(HWND hwnd) {
  RECT rc = {};
  GetWindowRect(hwnd, &rc);
  return CRect(rc);
}

// Keeps the low 24 bits of a frame pixel and drops the top byte, so colour checks ignore alpha.
DWORD Rgb(DWORD pixel) { return pixel & 0xFFFFFF; }

// A client point of the popup as the mouse messages carry it.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

class PopupWindow : public ::testing::Test {
 protected:
  // The kit starts before the factory is added; the factory makes "probe" tags in popup XML build
  // ProbeControl. The owner is shown without activation so that a popup, once shown, becomes the
  // active window.
  void SetUp() override {
    m_kit.Start();
    DuiSystem::ObtainInstance()->AddControlFactory(MakeControlFactory<ProbeControl>());
    g_owner = OwnerLog();
    CountedPopup::s_live = 0;
    m_owner = MakeOwner(400, 300);
    ASSERT_NE(nullptr, m_owner);
    ShowWindow(m_owner, SW_SHOWNOACTIVATE);
  }
  void TearDown() override {
    // The owner goes first; then the loop is pumped so any popup still closing can reach its
    // deletion.
    if (IsWindow(m_owner)) DestroyWindow(m_owner);
    // A popup closed inside one of its messages goes at the loop's turn.
    PumpUntil([] { return CountedPopup::s_live == 0; });
    EXPECT_EQ(0, CountedPopup::s_live) << "every popup freed itself with its window";
  }

  // A popup loaded from the given XML and created at rc, owned by the owner window.
  CountedPopup* Open(const std::string& xml, CRect rc) {
    // Allocated with new because a created popup deletes itself with its window; only when
    // creation fails is it still the caller's to delete.
    auto* popup = new CountedPopup;
    // Each char is widened on its own, so the XML handed in stays plain ASCII.
    std::wstring wide(xml.begin(), xml.end());
    popup->LoadContentText(wide.c_str());
    if (!popup->CreatePopup(rc, kCloseNotice, m_owner)) {
      delete popup;
      return nullptr;
    }
    return popup;
  }
  // Shows the popup (which activates it) and paints it through WM_PAINT.
  static void ShowAndPaint(CDlgPopup* popup) {
    // SW_SHOW activates the popup, which matters to the deactivation test; RDW_UPDATENOW paints at
    // once, so the frame can be read right after.
    ShowWindow(popup->GetSafeHwnd(), SW_SHOW);
    RedrawWindow(popup->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }

  kittest::ScratchKit m_kit;
  HWND m_owner = nullptr;
};

TEST_F(PopupWindow, CreationSizeComesFromTheAttributesTheRectangleOrThePicture) {
  const std::string picture = kittest::Narrow(testsupport::DataFile(L"images\\nine-frames.png"));
  struct Case {
    const char* name;
    std::string attributes;
    CRect expected;
    bool visible;
  };
  // The rectangle is 120 by 80 at (50, 60). With both sizes set, 90 by 40 is kept from its
  // top-left corner: (50, 60, 140, 100). In image mode the picture's 60 by 60 wins over width and
  // height: (50, 60, 110, 120), and that popup alone is shown at creation.
  const Case cases[] = {
      {"no size attributes: the rectangle", "", CRect(50, 60, 170, 140), false},
      {"both set: the corner of the rectangle", "width=\"90\" height=\"40\"", CRect(50, 60, 140, 100), false},
      {"only one set: the rectangle", "width=\"90\"", CRect(50, 60, 170, 140), false},
      {"a picture in image mode: its size, shown", "bkmode=\"image\" width=\"90\" height=\"40\" bkimg=\"" + picture + "\"",
       CRect(50, 60, 110, 120), true},
      {"a picture framed: the rectangle", "bkimg=\"" + picture + "\"", CRect(50, 60, 170, 140), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountedPopup* popup = Open("<popup " + c.attributes + "/>", CRect(50, 60, 170, 140));
    ASSERT_NE(nullptr, popup);
    HWND hwnd = popup->GetSafeHwnd();
    EXPECT_EQ(c.expected, WindowRect(hwnd));
    EXPECT_EQ(c.expected.Width(), popup->GetPopupWidth());
    EXPECT_EQ(c.expected.Height(), popup->GetPopupHeight());
    EXPECT_EQ(c.visible, IsWindowVisible(hwnd) != FALSE);
    EXPECT_EQ(m_owner, GetWindow(hwnd, GW_OWNER));
    // Exactly WS_EX_TOOLWINDOW of the two bits: no WS_EX_APPWINDOW, so the popup gets no taskbar
    // button.
    EXPECT_EQ(WS_EX_TOOLWINDOW, GetWindowLongW(hwnd, GWL_EXSTYLE) & (WS_EX_TOOLWINDOW | WS_EX_APPWINDOW));
    CRect client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(c.expected.Size(), client.Size()) << "the whole window is client area";
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_NE(0u, popup->GetAnimationTimerId());
    // The object outlives DestroyWindow and is freed only from the message loop, hence the pump
    // before the next case.
    DestroyWindow(hwnd);
    EXPECT_TRUE(PumpUntil([] { return CountedPopup::s_live == 0; })) << "never freed from the message loop";
  }
}

// Draws into the layered window's frame bitmap and reads it back pixel by pixel, first the default
// look, then two pictures.
TEST_F(PopupWindow, PaintsALayeredFrameWithTheDefaultLookOrThePicture) {
  // Default look: blue frame, white inside, a probe control on top; colour key 0.
  CountedPopup* popup =
      Open("<popup><probe name=\"p\" pos=\"10,10,30,30\"/><area pos=\"60,10,70,20\" color=\"000000\" begin-transparent=\"0\" end-transparent=\"0\"/></popup>", CRect(60, 60, 160, 120));
  ASSERT_NE(nullptr, popup);
  ShowAndPaint(popup);
  // The frame bitmap has the 100 by 60 size of the window.
  ASSERT_EQ(CSize(100, 60), popup->GetFrameBitmapSize());
  EXPECT_NE(0, GetWindowLongW(popup->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
  // (0, 0), (99, 59) and (50, 59) sit on the outermost ring, while (1, 50) and (98, 58) sit one
  // pixel inside it: the frame is one pixel wide.
  EXPECT_EQ(0x0093D1u, Rgb(popup->GetFramePixel(0, 0)));
  EXPECT_EQ(0x0093D1u, Rgb(popup->GetFramePixel(99, 59)));
  EXPECT_EQ(0x0093D1u, Rgb(popup->GetFramePixel(50, 59)));
  EXPECT_EQ(0xFFFFFFu, Rgb(popup->GetFramePixel(1, 50)));
  EXPECT_EQ(0xFFFFFFu, Rgb(popup->GetFramePixel(98, 58)));
  // The probe's pos 10,10,30,30 covers (10, 10) up to (29, 29); (30, 30) is just past it and shows
  // the white inside.
  EXPECT_EQ(0xC81E1Eu, Rgb(popup->GetFramePixel(10, 10)));
  EXPECT_EQ(0xC81E1Eu, Rgb(popup->GetFramePixel(29, 29)));
  EXPECT_EQ(0xFFFFFFu, Rgb(popup->GetFramePixel(30, 30)));
  EXPECT_EQ(0u, Rgb(popup->GetFramePixel(65, 15))) << "decorations are drawn; black is the see-through key";
  // Colour-key mode with full constant alpha: only the key colour turns see-through.
  EXPECT_EQ(static_cast<DWORD>(ULW_COLORKEY), popup->GetFrameUpdateFlags());
  EXPECT_EQ(255, popup->GetFrameConstantAlpha());
  ASSERT_EQ(1u, popup->GetDecorations().size()) << "an area is a decoration";
  ASSERT_EQ(1u, popup->GetControls().size());
  DestroyWindow(popup->GetSafeHwnd());

  // A picture: its own alpha plus the constant translucency.
  const std::string picture = kittest::Narrow(testsupport::DataFile(L"images\\nine-frames.png"));
  // The rectangle is 10 by 10, but image mode sizes the window from the picture, hence 60 by 60.
  popup = Open("<popup bkmode=\"image\" translucent=\"128\" bkimg=\"" + picture + "\"/>", CRect(60, 60, 70, 70));
  ASSERT_NE(nullptr, popup);
  ShowAndPaint(popup);
  ASSERT_EQ(CSize(60, 60), popup->GetFrameBitmapSize());
  EXPECT_EQ(static_cast<DWORD>(ULW_ALPHA), popup->GetFrameUpdateFlags());
  EXPECT_EQ(128, popup->GetFrameConstantAlpha());
  // The top byte of a frame pixel holds its alpha.
  EXPECT_NE(0u, popup->GetFramePixel(30, 30) >> 24) << "the picture's alpha reaches the frame";
  DestroyWindow(popup->GetSafeHwnd());

  popup = Open("<popup bkalpha=\"0\" bkimg=\"" + picture + "\"/>", CRect(60, 60, 140, 100));
  ASSERT_NE(nullptr, popup);
  ShowAndPaint(popup);
  // With this bkalpha the frame is pushed with neither ULW_COLORKEY nor ULW_ALPHA.
  EXPECT_EQ(0u, popup->GetFrameUpdateFlags());
  DestroyWindow(popup->GetSafeHwnd());
}

TEST_F(PopupWindow, RoutesMouseWheelAndKeysToItsControls) {
  // The popup has no size attributes, so its window keeps the rectangle (100, 100, 200, 160).
  CountedPopup* popup = Open("<popup><probe name=\"p\" pos=\"10,10,50,40\"/></popup>", CRect(100, 100, 200, 160));
  ASSERT_NE(nullptr, popup);
  HWND hwnd = popup->GetSafeHwnd();
  ShowAndPaint(popup);
  auto* probe = dynamic_cast<ProbeControl*>(popup->FindControlByName(L"p"));
  ASSERT_NE(nullptr, probe);
  EXPECT_EQ(CRect(10, 10, 50, 40), probe->GetBounds());

  // The cursor goes to the screen point of client (20, 20), which lies inside the probe.
  SetCursorPos(100 + 20, 100 + 20);
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, At(20, 20));
  EXPECT_EQ(probe, popup->GetHoveredControl());
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
  // Capture is taken on button-down and dropped on button-up, so a release outside the window
  // would still reach the popup.
  EXPECT_EQ(hwnd, GetCapture()) << "the popup holds the mouse while the button is down";
  SendMessageW(hwnd, WM_LBUTTONUP, 0, At(21, 21));
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_EQ((std::vector<UINT>{EVENT_PRESS, EVENT_CLICK}), probe->events)
      << "the events come back to the control through the popup";

  // The wheel: less than a notch does nothing; two notches toward the user, two steps.
  const LPARAM screen = MAKELPARAM(120, 120);
  // 119 is below the notch size of 120, so nothing happens; -240 is two notches toward the user,
  // giving two steps in direction 1.
  SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 119), screen);
  EXPECT_TRUE(probe->scrolls.empty());
  SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), screen);
  EXPECT_EQ((std::vector<UINT>{1, 1}), probe->scrolls);

  // A key sent to the popup window reaches the probe.
  SendMessageW(hwnd, WM_KEYDOWN, 'A', 1);
  EXPECT_EQ((std::vector<UINT>{'A'}), probe->keys);

  // The animation tick reaches the controls.
  EXPECT_TRUE(PumpUntil([&] { return probe->ticks > 0; }));
  DestroyWindow(hwnd);
}

TEST_F(PopupWindow, ClosesOnDeactivationAndTellsItsOwnerOnce) {
  CountedPopup* popup = Open("<popup><probe pos=\"10,10,50,40\"/></popup>", CRect(100, 100, 200, 160));
  ASSERT_NE(nullptr, popup);
  HWND hwnd = popup->GetSafeHwnd();
  ShowWindow(hwnd, SW_SHOW);
  // Shown with SW_SHOW, the popup takes activation asynchronously, so the test waits for it before
  // taking it away.
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == hwnd; }));
  // A click on another window takes the activation away.
  ClickAt(500, 350);
  // Deactivation closes the popup and its window goes; the object is freed later from the loop.
  EXPECT_TRUE(PumpUntil([] { return CountedPopup::s_live == 0; })) << "the popup closed and freed itself";
  EXPECT_FALSE(IsWindow(hwnd));
  // Exactly one notice, carrying wParam 1 and lParam 0.
  EXPECT_EQ(1, g_owner.notices);
  EXPECT_EQ(0, g_owner.badNotices);

  // With autoclose 0 it stays, and a press in progress ends with a release nowhere.
  popup = Open("<popup autoclose=\"0\"><probe name=\"p\" pos=\"10,10,50,40\"/></popup>", CRect(100, 100, 200, 160));
  ASSERT_NE(nullptr, popup);
  hwnd = popup->GetSafeHwnd();
  ShowWindow(hwnd, SW_SHOW);
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == hwnd; }));
  auto* probe = dynamic_cast<ProbeControl*>(popup->FindControlByName(L"p"));
  // The press starts on the probe; ReleaseCapture then ends the capture without a button-up, and
  // the probe gets a release at (-1, -1).
  SetCursorPos(120, 120);
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, At(20, 20));
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
  ReleaseCapture();
  // Activation moves to the owner, yet with autoclose 0 the popup stays and sends no further
  // notice.
  SetActiveWindow(m_owner);
  PumpPending();
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(1, CountedPopup::s_live);
  EXPECT_EQ(CPoint(-1, -1), probe->lastUp);
  EXPECT_EQ(1, g_owner.notices);
  DestroyWindow(hwnd);
}

TEST_F(PopupWindow, ManyCloseRequestsGiveOneNoticeAndAnOwnerMayDestroyThePopupInIt) {
  CountedPopup* popup = Open("<popup autoclose=\"0\"><probe name=\"button.close\" pos=\"0,0,20,20\"/></popup>",
                             CRect(100, 100, 200, 160));
  ASSERT_NE(nullptr, popup);
  HWND hwnd = popup->GetSafeHwnd();
  // A press on the close control closes at the press, before any click; more requests
  // queue behind it.
  SetCursorPos(105, 105);
  // The move comes first so the close control at (5, 5) is under the mouse when the press arrives.
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, At(5, 5));
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
  // Closing begins at the press itself, before any button-up or click.
  EXPECT_FALSE(popup->IsOpen());
  // A direct request and a posted WM_CLOSE after the close began still give one notice in total.
  popup->RequestClose();
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntil([] { return CountedPopup::s_live == 0; }));
  EXPECT_EQ(1, g_owner.notices);

  // The owner destroys the popup while it is being told.
  popup = Open("<popup/>", CRect(100, 100, 200, 160));
  ASSERT_NE(nullptr, popup);
  // The owner destroys the popup from inside the notice; the popup survives the re-entrant
  // destruction, frees itself once, and the count reaches 2.
  g_owner.destroyOnNotice = popup->GetSafeHwnd();
  SendMessageW(popup->GetSafeHwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntil([] { return CountedPopup::s_live == 0; }));
  EXPECT_EQ(2, g_owner.notices);
}

TEST_F(PopupWindow, AnOpenerReopensAfterItsPopupClosedItself) {
  kittest::RecordingParent dialog(CRect(0, 0, 200, 150), L"dlg");
  // The opener lives on the owner window, so popup rectangles are given in the owner's client
  // coordinates.
  CControlBase opener(m_owner, &dialog, 5, CRect(10, 10, 60, 30), TRUE, FALSE, TRUE);

  ASSERT_TRUE(opener.OpenPopup(new CountedPopup, kCloseNotice, CRect(10, 30, 110, 90)));
  CDlgPopup* first = opener.GetOpenPopup();
  ASSERT_NE(nullptr, first);
  // (10, 30, 110, 90) moved by the owner's client origin at (400, 300) gives (410, 330, 510, 390).
  EXPECT_EQ(CRect(410, 330, 510, 390), WindowRect(first->GetSafeHwnd())) << "the host's client point on screen";
  // The popup closes itself; the opener is not told, and must not touch it again.
  PostMessageW(first->GetSafeHwnd(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(PumpUntil([] { return CountedPopup::s_live == 0; }));
  // After the popup freed itself the opener holds no pointer to it, so ClosePopup finds nothing to
  // close.
  EXPECT_EQ(nullptr, opener.GetOpenPopup());
  opener.ClosePopup();

  // Reopening closes nothing that is gone, and a second opening closes the first.
  ASSERT_TRUE(opener.OpenPopup(new CountedPopup, kCloseNotice, CRect(10, 30, 110, 90)));
  HWND second = opener.GetOpenPopup()->GetSafeHwnd();
  // A second OpenPopup closes the popup already open; the earlier window goes, and one popup
  // remains live.
  ASSERT_TRUE(opener.OpenPopup(new CountedPopup, kCloseNotice, CRect(10, 30, 110, 90)));
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(second) && CountedPopup::s_live == 1; }));
  EXPECT_EQ(1, CountedPopup::s_live);
  opener.ClosePopup();
  EXPECT_EQ(nullptr, opener.GetOpenPopup());
  EXPECT_TRUE(PumpUntil([] { return CountedPopup::s_live == 0; }));
  // One notice for the self-closed popup, one for the popup replaced by reopening, and one for
  // ClosePopup.
  EXPECT_EQ(3, g_owner.notices);
}

// The opener hands the popup over: when its window cannot be made, the popup cannot free
// itself with it, and the opener frees it.
TEST_F(PopupWindow, AnOpenerFreesAPopupWhoseWindowWasRefused) {
  kittest::RecordingParent dialog(CRect(0, 0, 200, 150), L"dlg");
  CControlBase opener(m_owner, &dialog, 5, CRect(10, 10, 60, 30), TRUE, FALSE, TRUE);
  {
    // Refuses window creation while in scope; the guard ends at the closing brace so the second
    // open below succeeds.
    kittest::RefuseWindowCreation refuse;
    ASSERT_TRUE(refuse.IsInstalled());
    EXPECT_FALSE(opener.OpenPopup(new CountedPopup, kCloseNotice, CRect(10, 30, 110, 90)));
  }
  // The opener deleted the popup it was handed when no window could be made.
  EXPECT_EQ(0, CountedPopup::s_live) << "freed, not leaked";
  EXPECT_EQ(nullptr, opener.GetOpenPopup());
  opener.ClosePopup();
  // No window was ever made, so no notice was sent.
  EXPECT_EQ(0, g_owner.notices);

  // The refused open left nothing behind that blocks a new one.
  ASSERT_TRUE(opener.OpenPopup(new CountedPopup, kCloseNotice, CRect(10, 30, 110, 90))) << "the next one opens";
  opener.ClosePopup();
  EXPECT_TRUE(PumpUntil([] { return CountedPopup::s_live == 0; }));
}

TEST(PopupContent, AMissingFileLeavesThePopupEmptyAndAttributesAnswerAsTheirTableSays) {
  kittest::ScratchKit kit;
  // Nothing is written to the kit, so the XML file named below does not exist.
  kit.Start();
  CDlgPopup* popup = new CDlgPopup;
  // Loading a missing file still returns TRUE, builds no controls and records no file name.
  EXPECT_TRUE(popup->LoadContentFile(L"no-such-popup.xml"));
  EXPECT_TRUE(popup->GetControls().empty());
  EXPECT_TRUE(popup->GetContentFile().IsEmpty());
  EXPECT_TRUE(popup->MatchesTag(L"popup"));
  // Tag matching is case-sensitive.
  EXPECT_FALSE(popup->MatchesTag(L"Popup"));

  struct Case {
    LPCWSTR name;
    LPCWSTR value;
    BOOL loading;
    HRESULT expected;
  };
  // Each row gives the value ApplyAttribute returns: 1, 0 or E_FAIL. The same bkmode value returns
  // 1 while loading and 0 otherwise, and an empty value or an unknown name fails.
  const Case cases[] = {
      {L"bkmode", L"mid", TRUE, 1},      {L"bkmode", L"mid", FALSE, 0},     {L"bkmode", L"tile", TRUE, E_FAIL},
      {L"bkmode", L"", TRUE, E_FAIL},    {L"bkimg", L"", TRUE, E_FAIL},     {L"bkimg", L"skin:none", TRUE, E_FAIL},
      {L"bkimg", L"gone.png", TRUE, 1},  {L"bkalpha", L"0", TRUE, 0},       {L"translucent", L"9", TRUE, 0},
      {L"width", L"5", FALSE, 1},        {L"framesize", L"7", TRUE, 1},     {L"height-rb", L"2", TRUE, 1},
      {L"img-ecm", L"1", TRUE, 0},       {L"autoclose", L"0", TRUE, 1},     {L"topmost", L"0", TRUE, 1},
      {L"colour", L"1", TRUE, E_FAIL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, popup->ApplyAttribute(c.name, c.value, c.loading)) << kittest::Narrow(c.name);
  }
  // "tile" and the empty mode failed, so the last mode taken, "mid", stays. The framesize of 7 and
  // autoclose of 0 also held.
  EXPECT_EQ(CDlgPopup::kModeMid, popup->GetBackgroundMode());
  EXPECT_FALSE(popup->HasBackgroundImage()) << "a picture that does not load is not reported";
  EXPECT_EQ(7, popup->GetFrameSize());
  EXPECT_FALSE(popup->IsAutoClose());
  // Never created: the object is the caller's.
  delete popup;
}

TEST(PopupContent, AFileBuildsControlsAndDecorationsInDocumentOrder) {
  kittest::ScratchKit kit;
  // The file is written before Start, so the kit finds it when loading.
  kit.Write(L"menu_a.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<popup id=\"77\" name=\"pop\" width=\"120\" height=\"80\">\n"
            "  <frame id=\"5\" name=\"deco\" pos=\"0,0,-0,-0\"/>\n"
            "  <nosuchtag id=\"6\"/>\n"
            "  <rect id=\"5\" name=\"first\" pos=\"10,10,-10,30\"/>\n"
            "  <rect id=\"8\" name=\"second\" pos=\"-30,40,-10,60\"/>\n"
            "</popup>\n");
  kit.Start();
  // Never given a window, so the unique_ptr frees it at the end of the test.
  auto popup = std::make_unique<CountedPopup>();
  EXPECT_TRUE(popup->LoadContentFile(L"menu_a.xml"));
  EXPECT_EQ(CString(L"menu_a.xml"), popup->GetContentFile());
  EXPECT_EQ(77u, popup->GetObjectId());
  EXPECT_EQ(CString(L"pop"), popup->GetObjectName());
  // Loading alone makes the popup open; no window exists yet.
  EXPECT_TRUE(popup->IsOpen());
  ASSERT_EQ(2u, popup->GetControls().size()) << "an unknown tag is skipped";
  ASSERT_EQ(1u, popup->GetDecorations().size());
  // Controls are placed inside (0, 0, width, height) and found before decorations.
  EXPECT_EQ(CRect(10, 10, 110, 30), popup->GetControls()[0]->GetBounds());
  EXPECT_EQ(CRect(90, 40, 110, 60), popup->GetControls()[1]->GetBounds());
  // The frame decoration and the first rect both have id 5, and the rect is found, so controls are
  // searched before decorations. The skipped tag's id 6 finds nothing.
  EXPECT_EQ(CString(L"first"), popup->FindControlById(5)->GetObjectName());
  EXPECT_EQ(CString(L"deco"), popup->FindControlByName(L"deco")->GetObjectName());
  EXPECT_EQ(nullptr, popup->FindControlById(6));
  // ShowControlById returns the control it changed, here after hiding it.
  EXPECT_EQ(popup->GetControls()[1], popup->ShowControlById(8, FALSE));
  EXPECT_FALSE(popup->GetControls()[1]->IsVisible());
  // An id matching no control gives null.
  EXPECT_EQ(nullptr, popup->DisableControlById(99, TRUE));
}

}  // namespace

namespace {

TEST(PopupOwner, EventsReachTheOwnerControlWhileItLives) {
  kittest::ScratchKit kit;
  kit.Start();
  // On the stack, since no window is ever created for it.
  CDlgPopup popup;
  // A probe with no host window and no parent, used only as the target of owner events.
  auto* owner = new ProbeControl(nullptr, nullptr);
  popup.SetOwnerObject(owner);
  // SendEventToOwner lands in the owner's DispatchControlEvent, where the probe records it.
  popup.SendEventToOwner(EVENT_CLICK, 0, 0);
  EXPECT_EQ((std::vector<UINT>{EVENT_CLICK}), owner->events);
  // An owner deleted before its popup is not reached through a stale pointer.
  delete owner;
  // Deleting the owner clears the popup's owner pointer, and the later send has no owner to call.
  EXPECT_EQ(nullptr, popup.GetOwnerObject());
  popup.SendEventToOwner(EVENT_CLICK, 0, 0);
}

}  // namespace

namespace {

// A popup whose id is also a window button's id reaches the dialog's body control of that
// id, never the window button: a picker numbered like the minimise button minimises nothing.
TEST(PopupOwner, ADialogOwnerHandsTheEventToItsBodyControlOfThePopupsId) {
  kittest::ScratchKit kit;
  kit.Start();
  DuiSystem::ObtainInstance()->AddControlFactory(MakeControlFactory<ProbeControl>());
  // 102 is given to the constructor and to Create below.
  CDlgBase dialog(102, nullptr);
  dialog.SetXmlSource(
      L"<?xml version=\"1.0\"?><dlg width=\"200\" height=\"100\">"
      L"<base><probe name=\"button.min\" id=\"900\" pos=\"0,0,10,10\"/></base>"
      L"<body><probe name=\"target\" id=\"900\" pos=\"20,20,40,40\"/></body></dlg>");
  ASSERT_TRUE(dialog.Create(102));
  // Lets the new dialog finish the messages it queued while being created.
  PumpPending();
  auto* target = dynamic_cast<ProbeControl*>(dialog.FindControlByName(L"target"));
  auto* minimise = dynamic_cast<ProbeControl*>(dialog.FindBaseControlByName(L"button.min"));
  ASSERT_TRUE(target != nullptr && minimise != nullptr);

  CDlgPopup popup;
  // The id is set through the attribute path, as a loaded popup would get it.
  popup.ApplyAttribute(L"id", L"900", TRUE);
  popup.SetOwnerObject(&dialog);
  popup.SendEventToOwner(EVENT_CLICK, 0, 0);
  // Any step the dialog posts for the event is run before the checks.
  PumpPending();
  EXPECT_EQ((std::vector<UINT>{EVENT_CLICK}), target->events);
  EXPECT_TRUE(minimise->events.empty());
  // The minimise button, sharing id 900, never acted, so the dialog is not minimised.
  EXPECT_FALSE(dialog.IsIconic());
  // The dialog lives on the stack, so its window goes here and the loop is pumped before it falls
  // out of scope.
  dialog.DestroyWindow();
  PumpPending();
}

}  // namespace
