// The plain window wrapper: its own and superclassed window classes, the five routed
// messages, centring over the owner inside the work area, sizing by client area, and the
// modal loop.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/WindowWnd.h"
#include "tests/support/MessagePumping.h"

namespace {

// Records the routed messages in `seen` in the order they arrive, and keeps the handle that was
// passed to OnWindowDestroyed.
class RecordingWindow : public CWindowWnd {
 public:
  LPCWSTR ClassNameToRegister() const override { return L"WindowWndTestClass"; }
  LRESULT OnSetFocusMessage(UINT, WPARAM, LPARAM, BOOL& handled) override {
    seen.push_back(WM_SETFOCUS);
    // Setting handled to FALSE lets the default processing run after this handler.
    handled = FALSE;  // the default processing runs too
    return 0;
  }
  LRESULT OnEraseBackgroundMessage(UINT, WPARAM, LPARAM, BOOL&) override {
    seen.push_back(WM_ERASEBKGND);
    // `handled` is left as it came in, and the 7 reaches SendToWindow, so a routed handler counts
    // as handled unless it says otherwise.
    return 7;
  }
  void OnWindowDestroyed(HWND hwnd) override { destroyed = hwnd; }

  std::vector<UINT> seen;
  HWND destroyed = nullptr;
};

// Registers its own class name built on the system EDIT class, so its windows behave as edit
// controls.
class EditSuperclass : public CWindowWnd {
 public:
  LPCWSTR ClassNameToRegister() const override { return L"WindowWndTestEdit"; }
  LPCWSTR SuperclassSourceName() const override { return L"EDIT"; }
};

TEST(WindowWnd, OwnClassRoutesItsMessagesAndReportsItsEnd) {
  RecordingWindow window;
  const HWND hwnd = window.CreateNativeWindow(nullptr, L"caption", WS_OVERLAPPEDWINDOW, 0, 10, 10, 200, 100);
  ASSERT_NE(nullptr, hwnd);
  EXPECT_EQ(hwnd, window.GetHandle());
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  EXPECT_STREQ(L"WindowWndTestClass", name);

  HDC dc = GetDC(hwnd);
  // WM_ERASEBKGND gets a real DC from this window in wParam, released right after.
  EXPECT_EQ(7, window.SendToWindow(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)));
  ReleaseDC(hwnd, dc);
  window.SendToWindow(WM_SETFOCUS);
  EXPECT_EQ((std::vector<UINT>{WM_ERASEBKGND, WM_SETFOCUS}), window.seen);
  // Unrouted messages keep the default processing.
  window.SendToWindow(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"new"));
  GetWindowTextW(hwnd, name, 64);
  EXPECT_STREQ(L"new", name);

  // A second window of the same class: registering again counts as success.
  RecordingWindow second;
  // The overload that takes a rectangle; the class registered by the first window is used again.
  ASSERT_NE(nullptr, second.CreateNativeWindow(nullptr, L"", WS_POPUP, 0, CRect(0, 0, 10, 10)));
  second.DestroyNative();
  EXPECT_EQ(nullptr, second.GetHandle());

  window.DestroyNative();
  // OnWindowDestroyed received the old handle, and GetHandle returns null afterwards.
  EXPECT_EQ(hwnd, window.destroyed);
  EXPECT_EQ(nullptr, window.GetHandle());
}

// Each call makes two icons: the ones a later call replaces, and the last ones when the
// window goes, are destroyed; the window always shows the newest.
TEST(WindowWnd, WindowIconsAreOwnedAndFreed) {
  constexpr UINT kIconResource = 201;  // WindowIcon.rc
  RecordingWindow window;
  const HWND hwnd = window.CreateNativeWindow(nullptr, L"icons", WS_OVERLAPPEDWINDOW, 0, 10, 10, 200, 100);
  ASSERT_NE(nullptr, hwnd);
  // GetIconInfo succeeds only for a live icon. It hands back bitmaps that the caller must delete,
  // so both are freed here.
  auto alive = [](HICON icon) {
    ICONINFO info = {};
    if (icon == nullptr || !GetIconInfo(icon, &info)) return false;
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    return true;
  };
  // Reads the width of the mask bitmap, which is present in every icon, unlike the color bitmap.
  auto width = [](HICON icon) {
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info)) return 0;
    BITMAP bitmap = {};
    GetObjectW(info.hbmMask, sizeof(bitmap), &bitmap);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return int(bitmap.bmWidth);
  };

  window.SetWindowIcon(kIconResource);
  const HICON big = window.GetOwnBigIcon();
  const HICON small = window.GetOwnSmallIcon();
  ASSERT_TRUE(alive(big));
  ASSERT_TRUE(alive(small));
  // The big icon is sized to SM_CXICON and the small one to SM_CXSMICON.
  EXPECT_EQ(GetSystemMetrics(SM_CXICON), width(big));
  EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), width(small));
  EXPECT_EQ(big, reinterpret_cast<HICON>(window.SendToWindow(WM_GETICON, ICON_BIG)));
  EXPECT_EQ(small, reinterpret_cast<HICON>(window.SendToWindow(WM_GETICON, ICON_SMALL)));

  window.SetWindowIcon(kIconResource);
  // The second call destroyed the first pair.
  EXPECT_FALSE(alive(big));
  EXPECT_FALSE(alive(small));
  const HICON secondBig = window.GetOwnBigIcon();
  const HICON secondSmall = window.GetOwnSmallIcon();
  EXPECT_TRUE(alive(secondBig));
  EXPECT_EQ(secondBig, reinterpret_cast<HICON>(window.SendToWindow(WM_GETICON, ICON_BIG)));

  window.DestroyNative();
  // DestroyNative frees the last pair as the window goes.
  EXPECT_FALSE(alive(secondBig));
  EXPECT_FALSE(alive(secondSmall));
}

TEST(WindowWnd, SuperclassKeepsTheSystemClassBehaviour) {
  EditSuperclass edit;
  const HWND hwnd = edit.CreateNativeWindow(nullptr, L"typed", WS_POPUP, 0, 0, 0, 100, 20);
  ASSERT_NE(nullptr, hwnd);
  // The caption "typed" becomes the edit text, which is 5 characters long.
  EXPECT_EQ(5, edit.SendToWindow(WM_GETTEXTLENGTH));
  // Selecting everything (0 to -1) and then replacing the selection leaves exactly "ok".
  edit.SendToWindow(EM_SETSEL, 0, -1);
  edit.SendToWindow(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"ok"));
  wchar_t text[16] = {};
  GetWindowTextW(hwnd, text, 16);
  EXPECT_STREQ(L"ok", text);
  edit.DestroyNative();
}

TEST(WindowWnd, CentresOverItsOwnerInsideTheWorkArea) {
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int workWidth = work.right - work.left;
  // Traced numbers, relative to the work area. In the first case the owner spans 400x300 with its
  // centre at (300,250), so a 200x100 window goes to (200,200). In the second case the owner's
  // centre x is right-50, so the centred left edge would be right-200, and it is moved back to
  // right-300. In the last case the window is wider than the work area, so its right edge is
  // pinned to work.right: left = right - (workWidth + 100). The top is the owner's centre 100
  // minus 50.
  const struct {
    RECT owner;
    int width, height;
    POINT expected;
  } cases[] = {
      // Centred over an owner in the middle.
      {{work.left + 100, work.top + 100, work.left + 500, work.top + 400}, 200, 100, {work.left + 200, work.top + 200}},
      // An owner at the right edge: kept inside on the right.
      {{work.right - 100, work.top + 100, work.right, work.top + 300}, 300, 100, {work.right - 300, work.top + 150}},
      // An owner beyond the left edge: kept inside on the left.
      {{work.left - 400, work.top + 100, work.left, work.top + 300}, 300, 100, {work.left, work.top + 150}},
      // Wider than the work area, owner on the right: the right edge wins.
      {{work.right - 100, work.top, work.right, work.top + 200}, workWidth + 100, 100, {work.right - workWidth - 100, work.top + 50}},
  };
  for (const auto& c : cases) {
    RecordingWindow owner;
    ASSERT_NE(nullptr, owner.CreateNativeWindow(nullptr, L"", WS_POPUP, 0, c.owner));
    RecordingWindow window;
    ASSERT_NE(nullptr, window.CreateNativeWindow(owner.GetHandle(), L"", WS_POPUP, 0, 0, 0, c.width, c.height));
    window.CenterOnOwner();
    RECT rc = {};
    GetWindowRect(window.GetHandle(), &rc);
    EXPECT_EQ(c.expected.x, rc.left) << c.owner.left << "," << c.width;
    EXPECT_EQ(c.expected.y, rc.top) << c.owner.top;
    // Centring moves the window but never resizes it.
    EXPECT_EQ(c.width, rc.right - rc.left) << "the size stays";
    window.DestroyNative();
    owner.DestroyNative();
  }
}

TEST(WindowWnd, ResizesByClientArea) {
  RecordingWindow window;
  ASSERT_NE(nullptr, window.CreateNativeWindow(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 300, 200));
  // The size given is for the client area, so the outer window grows by the frame of
  // WS_OVERLAPPEDWINDOW.
  window.ResizeClientArea(250, 120);
  RECT client = {};
  GetClientRect(window.GetHandle(), &client);
  EXPECT_EQ(250, client.right);
  EXPECT_EQ(120, client.bottom);
  // -1 keeps the current client width and changes only the height.
  window.ResizeClientArea(-1, 80);
  GetClientRect(window.GetHandle(), &client);
  EXPECT_EQ(250, client.right) << "-1 keeps the width";
  EXPECT_EQ(80, client.bottom);
  window.DestroyNative();
}

// Records whether its owner was enabled when a posted WM_SETFOCUS reached it.
class ModalWindow : public RecordingWindow {
 public:
  // Runs when RunModal dispatches the posted WM_SETFOCUS, which shows the owner's state while the
  // loop is running.
  LRESULT OnSetFocusMessage(UINT, WPARAM, LPARAM, BOOL&) override {
    ownerEnabled = ::IsWindowEnabled(::GetWindow(GetHandle(), GW_OWNER));
    return 0;
  }
  BOOL ownerEnabled = TRUE;
};

TEST(WindowWnd, ModalLoopDisablesTheOwnerUntilTheWindowCloses) {
  RecordingWindow owner;
  ASSERT_NE(nullptr, owner.CreateNativeWindow(nullptr, L"", WS_POPUP, 0, 0, 0, 50, 50));
  // The modal loop ends in two ways: the window is closed through PostClose, or a WM_QUIT is
  // posted before the loop starts.
  for (bool quit : {false, true}) {
    ModalWindow dialog;
    ASSERT_NE(nullptr, dialog.CreateNativeWindow(owner.GetHandle(), L"", WS_POPUP, 0, 0, 0, 40, 40));
    PostMessageW(dialog.GetHandle(), WM_SETFOCUS, 0, 0);
    if (quit) {
      PostQuitMessage(3);
    } else {
      dialog.PostClose();
    }
    EXPECT_TRUE(dialog.RunModal());
    EXPECT_FALSE(dialog.ownerEnabled) << "disabled while the loop ran";
    EXPECT_TRUE(IsWindowEnabled(owner.GetHandle()));
    MSG msg = {};
    // After a quit, the WM_QUIT is put back in the queue with code 3 for an outer loop to see;
    // after a close, no WM_QUIT is waiting.
    const bool quitPassedOn = PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    EXPECT_EQ(quit, quitPassedOn);
    if (quit) {
      EXPECT_EQ(3u, msg.wParam);
      // Quitting leaves the dialog window alive, so it has to be destroyed here.
      dialog.DestroyNative();
    } else {
      EXPECT_FALSE(IsWindow(dialog.GetHandle())) << "WM_CLOSE destroyed it";
    }
  }
  owner.DestroyNative();
}

}  // namespace
