// The native window host in a real dialog: adopting windows and window objects, keeping
// them at the control's place, showing them with the containing panel, passing Enter and
// Esc, and destroying them with the control or the dialog.
#include <windows.h>

#include <vector>

#include <gtest/gtest.h>

#include "ControlDialogFixture.h"
#include "kit/DuiPanel.h"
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

TEST_F(NativeWindowHost, DestroyingTheDialogDestroysTheHostedWindowAndItsObject) {
  auto* object = new CountedWnd;
  ASSERT_TRUE(object->CreateEx(0, HostedClass(), L"", WS_CHILD, CRect(0, 0, 5, 5), m_dialog->m_hWnd));
  const HWND window = object->m_hWnd;
  ASSERT_TRUE(m_host->AdoptWindowObject(object));
  HWND plain = MakeChild();
  ASSERT_TRUE(Named<CDuiNativeWnd>(L"later")->AdoptWindow(plain));

  m_dialog->DestroyWindow();
  m_dialog.reset();
  Pump();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(plain));
  EXPECT_EQ(1, CountedWnd::s_deleted);
}

}  // namespace
