// The native window host in a real dialog: adopting windows and window objects, keeping
// them at the control's place, showing them with the containing panel, passing Enter and
// Esc, and destroying them with the control or the dialog.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ControlDialogFixture.h"
#include "kit/DuiPanel.h"
#include "kit/DuiScrollVertical.h"
#include "kit/controls/DuiNativeWnd.h"
#include "platform/Wnd.h"

namespace {

std::vector<WPARAM> g_chars;

LRESULT CALLBACK HostedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR) {
    g_chars.push_back(wParam);
    return 1;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LPCWSTR HostedClass() {
  static const ATOM atom = [] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &HostedProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"NativeHostTestChild";
    return RegisterClassExW(&wc);
  }();
  (void)atom;
  return L"NativeHostTestChild";
}

// A window object that counts its deletions.
class CountedWnd : public CWnd {
 public:
  ~CountedWnd() override { ++s_deleted; }
  static int s_deleted;
};
int CountedWnd::s_deleted = 0;

CRect WindowRectInClient(HWND child, HWND dialog) {
  CRect rc;
  GetWindowRect(child, &rc);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

class NativeWindowHost : public kittest::ControlDialogTest {
 protected:
  void SetUp() override {
    ControlDialogTest::SetUp();
    g_chars.clear();
    CountedWnd::s_deleted = 0;
    Open(300, 200,
         "<div name=\"pane\" pos=\"0,0,-0,-0\"><nativewnd name=\"host\" pos=\"20,30,120,90\"/></div>"
         "<nativewnd name=\"later\" delaycreate=\"true\" pos=\"150,30,250,90\"/>");
    m_host = Named<CDuiNativeWnd>(L"host");
    ASSERT_NE(nullptr, m_host);
  }
  HWND MakeChild(DWORD style = WS_VISIBLE) {
    return CreateWindowExW(0, HostedClass(), L"", WS_CHILD | style, 200, 120, 10, 10, m_dialog->m_hWnd, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }

  CDuiNativeWnd* m_host = nullptr;
};

TEST_F(NativeWindowHost, AdoptedWindowIsHiddenPlacedAndShownWithItsPanel) {
  HWND child = MakeChild();
  ASSERT_TRUE(IsWindowVisible(child));
  ASSERT_TRUE(m_host->AdoptWindow(child));
  EXPECT_EQ(child, m_host->GetOwnWnd());
  EXPECT_FALSE(IsWindowVisible(child));
  EXPECT_EQ(CRect(20, 30, 120, 90), WindowRectInClient(child, m_dialog->m_hWnd));

  auto* pane = Named<CDuiPanel>(L"pane");
  pane->SetVisibleFlag(TRUE);
  EXPECT_TRUE(IsWindowVisible(child));
  pane->SetVisibleFlag(FALSE);
  EXPECT_FALSE(IsWindowVisible(child));
  pane->SetVisibleFlag(TRUE);

  // Later placements move it along.
  m_host->SetBounds(CRect(40, 50, 100, 80));
  EXPECT_EQ(CRect(40, 50, 100, 80), WindowRectInClient(child, m_dialog->m_hWnd));

  // The same window again: kept, hidden and placed by "pos" once more.
  ASSERT_TRUE(m_host->AdoptWindow(child));
  EXPECT_TRUE(IsWindow(child));
  EXPECT_FALSE(IsWindowVisible(child));
  EXPECT_EQ(CRect(20, 30, 120, 90), WindowRectInClient(child, m_dialog->m_hWnd));

  // Another window: the first is destroyed.
  HWND second = MakeChild();
  ASSERT_TRUE(m_host->AdoptWindow(second));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(second, m_host->GetOwnWnd());
}

TEST_F(NativeWindowHost, RefusedHandlesLeaveNothingHeld) {
  EXPECT_FALSE(m_host->AdoptWindow(nullptr));
  HWND child = MakeChild();
  ASSERT_TRUE(m_host->AdoptWindow(child));
  EXPECT_FALSE(m_host->AdoptWindow(nullptr)) << "NULL changes nothing";
  EXPECT_TRUE(IsWindow(child));

  HWND gone = MakeChild();
  DestroyWindow(gone);
  EXPECT_FALSE(m_host->AdoptWindow(gone));
  EXPECT_FALSE(IsWindow(child)) << "the window held before goes first";
  EXPECT_EQ(nullptr, m_host->GetOwnWnd()) << "nothing is kept of a handle that is no window";
  m_host->ShowOwnedWindow(TRUE);  // nothing to show
  EXPECT_FALSE(m_host->HandleKeyDown(VK_RETURN, 1, 0));
}

TEST_F(NativeWindowHost, WindowObjectsAreOwnedOnceAdopted) {
  auto* object = new CountedWnd;
  ASSERT_TRUE(object->CreateEx(0, HostedClass(), L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), m_dialog->m_hWnd));
  const HWND window = object->m_hWnd;
  ASSERT_TRUE(m_host->AdoptWindowObject(object));
  EXPECT_EQ(object, m_host->GetHostedWindowObject());
  EXPECT_EQ(window, m_host->GetOwnWnd());

  ASSERT_TRUE(m_host->AdoptWindowObject(object)) << "the same object again";
  EXPECT_EQ(0, CountedWnd::s_deleted);
  EXPECT_TRUE(IsWindow(window));

  m_host->ReleaseHostedWindow();
  EXPECT_EQ(1, CountedWnd::s_deleted);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(nullptr, m_host->GetOwnWnd());
  EXPECT_EQ(nullptr, m_host->GetHostedWindowObject());

  // An object without a window stays the caller's.
  CountedWnd empty;
  EXPECT_FALSE(m_host->AdoptWindowObject(&empty));
  EXPECT_FALSE(m_host->AdoptWindowObject(nullptr));
  EXPECT_EQ(nullptr, m_host->GetHostedWindowObject());
}

TEST_F(NativeWindowHost, EnterAndEscapeReachTheHostedWindow) {
  ASSERT_TRUE(m_host->AdoptWindow(MakeChild()));
  for (WPARAM key : {WPARAM(VK_RETURN), WPARAM('A'), WPARAM(VK_ESCAPE), WPARAM(VK_SPACE)}) {
    PostMessageW(m_dialog->m_hWnd, WM_KEYDOWN, key, 1);
    Pump();
  }
  EXPECT_EQ((std::vector<WPARAM>{13, 27}), g_chars);
  EXPECT_TRUE(m_dialog->IsWindowVisible()) << "Enter and Esc do not end the dialog";
}

TEST_F(NativeWindowHost, DelayCreateIsKeptWithoutEffect) {
  auto* later = Named<CDuiNativeWnd>(L"later");
  ASSERT_NE(nullptr, later);
  EXPECT_TRUE(later->IsDelayCreate());
  EXPECT_EQ(E_FAIL, later->ApplyAttribute(L"delaycreate", L"", FALSE));
  EXPECT_EQ(0, later->ApplyAttribute(L"delaycreate", L"True", FALSE));
  EXPECT_FALSE(later->IsDelayCreate());
  EXPECT_EQ(E_FAIL, later->ApplyAttribute(L"title", L"x", FALSE));
  EXPECT_EQ(CRect(150, 30, 250, 90), later->GetBounds());
  EXPECT_EQ(m_dialog.get(), later->GetOwnerDialogThroughPopups());
  EXPECT_TRUE(later->ClearCreatedFlag());
}

// The control destroys its window and object itself: removing it from its panel takes
// both while the dialog and its other windows stay. At the dialog's end the window
// objects are deleted by their controls (destroying the dialog's window would only take
// the windows).
TEST_F(NativeWindowHost, DestroyingTheControlDestroysTheHostedWindowAndItsObject) {
  auto* object = new CountedWnd;
  ASSERT_TRUE(object->CreateEx(0, HostedClass(), L"", WS_CHILD, CRect(0, 0, 5, 5), m_dialog->m_hWnd));
  const HWND window = object->m_hWnd;
  ASSERT_TRUE(m_host->AdoptWindowObject(object));
  auto* later = new CountedWnd;
  ASSERT_TRUE(later->CreateEx(0, HostedClass(), L"", WS_CHILD, CRect(0, 0, 5, 5), m_dialog->m_hWnd));
  const HWND laterWindow = later->m_hWnd;
  ASSERT_TRUE(Named<CDuiNativeWnd>(L"later")->AdoptWindowObject(later));

  ASSERT_TRUE(Named<CDuiPanel>(L"pane")->RemoveChild(m_host));
  m_host = nullptr;
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(1, CountedWnd::s_deleted);
  EXPECT_TRUE(IsWindow(laterWindow)) << "the other control's window stays";
  EXPECT_TRUE(m_dialog->IsWindow());

  m_dialog.reset();
  Pump();
  EXPECT_FALSE(IsWindow(laterWindow));
  EXPECT_EQ(2, CountedWnd::s_deleted);
}

// Inside a scrolling panel the window goes where the control is drawn, cut to the
// panel's view, and hides once none of it shows; hiding the control itself hides it too.
TEST_F(NativeWindowHost, TheWindowFollowsItsScrollingPanelAndHidesOutOfView) {
  Open(300, 200,
       "<div name=\"pane\" pos=\"10,10,290,110\"><nativewnd name=\"scrolled\" pos=\"20,30,120,90\"/>"
       "<rect pos=\"0,1000,10,1010\" color=\"FF0000\"/></div>");
  auto* pane = Named<CDuiPanel>(L"pane");
  auto* host = Named<CDuiNativeWnd>(L"scrolled");
  ASSERT_NE(nullptr, host);
  HWND child = MakeChild();
  ASSERT_TRUE(host->AdoptWindow(child));
  pane->SetVisibleFlag(TRUE);
  ASSERT_TRUE(IsWindowVisible(child));
  ASSERT_EQ(CRect(30, 40, 130, 100), WindowRectInClient(child, m_dialog->m_hWnd));

  const int range = pane->GetVerticalBar()->GetRange();
  const struct {
    int position;  // of the panel's bar, in hundredths of its range
    bool shown;
  } cases[] = {{0, true}, {5, true}, {100, false}, {0, true}};
  for (const auto& c : cases) {
    pane->SetScrollPosition(range * c.position / 100);
    const int offset = pane->GetVerticalOffset();
    const CRect expected(30, 40 - offset, 130, 100 - offset);
    EXPECT_TRUE(testsupport::PumpUntil([&] {
      return IsWindowVisible(child) == (c.shown ? TRUE : FALSE) &&
             (!c.shown || WindowRectInClient(child, m_dialog->m_hWnd) == expected);
    })) << "position " << c.position << " offset " << offset;
    if (!c.shown || expected.top >= 10) continue;
    // Only the part inside the panel shows.
    CRect region;
    ASSERT_NE(ERROR, GetWindowRgnBox(child, &region)) << "offset " << offset;
    region.OffsetRect(expected.TopLeft());
    EXPECT_EQ(CRect(30, std::max<LONG>(10, expected.top), 130, std::min<LONG>(110, expected.bottom)), region);
  }

  host->SetVisibleFlag(FALSE);
  EXPECT_FALSE(IsWindowVisible(child)) << "the control's own flag";
  host->SetVisibleFlag(TRUE);
  EXPECT_TRUE(IsWindowVisible(child));
}

// A grid places the controls of its cells as it draws and hides those outside its rows'
// window: a native window there goes and comes with its control.
TEST_F(NativeWindowHost, AWindowInAGridCellHidesWhenItsRowScrollsOut) {
  std::string rows;
  for (int i = 0; i < 10; ++i) {
    rows += "<row><item>" + std::string(i == 0 ? "<nativewnd name=\"cell\" pos=\"2,2,30,30\"/>" : "") +
            "</item></row>";
  }
  Open(300, 200, "<gridctrl name=\"grid\" pos=\"0,0,280,150\"><column width=\"100\"/>" + rows + "</gridctrl>");
  auto* grid = Named<CDuiPanel>(L"grid");
  auto* cell = Named<CDuiNativeWnd>(L"cell");
  ASSERT_NE(nullptr, grid);
  ASSERT_NE(nullptr, cell);
  HWND child = MakeChild();
  ASSERT_TRUE(cell->AdoptWindow(child));
  auto repaint = [&] {
    grid->RequestRedraw(TRUE, FALSE);
    m_dialog->InvalidateRect(nullptr, TRUE);
    m_dialog->UpdateWindow();
  };
  grid->SetVisibleFlag(TRUE);  // the grid shows its children as any panel does
  repaint();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return cell->IsVisible() && IsWindowVisible(child); }));
  EXPECT_EQ(cell->GetBounds(), WindowRectInClient(child, m_dialog->m_hWnd));

  grid->GetVerticalBar()->SetPosition(grid->GetVerticalBar()->GetRange());
  repaint();
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !cell->IsVisible(); })) << "the grid hides the control";
  EXPECT_FALSE(IsWindowVisible(child));

  grid->GetVerticalBar()->SetPosition(0);
  repaint();
  EXPECT_TRUE(testsupport::PumpUntil([&] { return cell->IsVisible() && IsWindowVisible(child); }));
}

}  // namespace
