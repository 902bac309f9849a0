// The dialog's skin button end to end: a real click opens the skin picker below it, the
// picks change the background of the dialog through the handler that keeps the choice,
// the picker closes when the dialog takes the activation back, and a second press never
// leaves two pickers.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BitmapFile.h"
#include "KitFixture.h"
#include "RecordingSkinHandler.h"
#include "kit/ControlBase.h"
#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/KitMessages.h"
#include "kit/controls/DlgSkin.h"
#include "kit/controls/SelectBox.h"
#include "platform/MessagePump.h"
#include "tests/support/MessagePumping.h"
#include "tests/support/TestPaths.h"

namespace {

constexpr UINT kTemplate = 102;
constexpr DWORD kWaitMs = 3000;

// Where the dialog is put on screen, and the client points the tests read or click.
const CPoint kDialogOrigin(100, 100);
const CPoint kEmptyBackground(30, 150);  // never under the picker
const COLORREF kKitColour = 0xEFE2BA;    // no choice stored, no default picture
const COLORREF kSea = RGB(0x10, 0x50, 0x90);
const COLORREF kSky = RGB(0x80, 0xC0, 0xF0);

// Runs the thread's messages through the windows' pre-translation, as the program's pump does.
void PumpPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) platform::PumpMessage(&msg);
}

bool PumpUntil(const std::function<bool()>& done) {
  const DWORD start = GetTickCount();
  for (;;) {
    PumpPending();
    if (done()) return true;
    if (GetTickCount() - start > kWaitMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

using kittest::SkinHandler;

// The skin pickers that exist beside the window being created, at each creation of a
// window owned by the dialog: a second picker made while the first still stands shows
// here as a count above zero.
HWND g_watchedOwner = nullptr;
std::vector<int> g_pickersAtCreation;

struct PickerSearch {
  HWND owner;
  HWND except;
  int count;
};

BOOL CALLBACK CountPicker(HWND hwnd, LPARAM data) {
  auto* search = reinterpret_cast<PickerSearch*>(data);
  if (hwnd != search->except && GetWindow(hwnd, GW_OWNER) == search->owner &&
      dynamic_cast<CDlgSkin*>(CWnd::FromHandle(hwnd)) != nullptr) {
    ++search->count;
  }
  return TRUE;
}

int CountPickers(HWND owner, HWND except) {
  PickerSearch search{owner, except, 0};
  EnumThreadWindows(GetCurrentThreadId(), &CountPicker, LPARAM(&search));
  return search.count;
}

LRESULT CALLBACK WatchCreations(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && g_watchedOwner != nullptr) {
    const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
    if (create->lpcs->hwndParent == g_watchedOwner) {
      g_pickersAtCreation.push_back(CountPickers(g_watchedOwner, HWND(wParam)));
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

std::string DataText(LPCWSTR relative) {
  std::string bytes;
  EXPECT_TRUE(testsupport::ReadFileBytes(testsupport::DataFile(relative), bytes)) << "fixture missing";
  return bytes;
}

class DialogSkinButton : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml", DataText(L"skin\\resource.xml"));
    m_kit.Write(L"dlg_skinbutton.xml", DataText(L"skin\\dlg_skinbutton.xml"));
    m_kit.Write(L"dlg_skin.xml", DataText(L"skin\\dlg_skin.xml"));
    // As large as the dialog, so that neither picture fades.
    m_kit.Write(L"pictures\\sea.bmp", kittest::BitmapFileBytes(300, 200, [](int, int) { return kSea; }));
    m_kit.Write(L"pictures\\sky.bmp", kittest::BitmapFileBytes(300, 200, [](int, int) { return kSky; }));
    m_kit.Start();
    m_handler = new SkinHandler;
    DuiSystem::ObtainInstance()->AddHandlerUnique(m_handler);
    g_pickersAtCreation.clear();
    m_hook = SetWindowsHookExW(WH_CBT, &WatchCreations, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, m_hook);
  }
  void TearDown() override {
    g_watchedOwner = nullptr;
    if (m_hook != nullptr) UnhookWindowsHookEx(m_hook);
    m_dialog.reset();
    PumpPending();
  }

  CDlgBase& Open() {
    SetCursorPos(0, 0);
    m_dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
    m_dialog->SetXmlSource(L"dlg_skinbutton");
    EXPECT_TRUE(m_dialog->Create(kTemplate));
    m_dialog->SetWindowPos(nullptr, kDialogOrigin.x, kDialogOrigin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_dialog->ShowWindow(SW_SHOW);
    PumpPending();
    g_watchedOwner = m_dialog->m_hWnd;
    return *m_dialog;
  }

  CPoint OnScreen(CPoint client) const {
    m_dialog->ClientToScreen(&client);
    return client;
  }

  COLORREF PixelAt(CPoint client) {
    m_dialog->UpdateWindow();
    PumpPending();
    HDC dc = GetDC(m_dialog->m_hWnd);
    const COLORREF c = GetPixel(dc, client.x, client.y);
    ReleaseDC(m_dialog->m_hWnd, dc);
    return c;
  }

  // A real press and release on the skin button; waits until a picker is open and active.
  CDlgSkin* PressSkinButton() {
    CControlBase* button = m_dialog->FindBaseControlByName(L"button.skin");
    EXPECT_NE(nullptr, button);
    if (button == nullptr) return nullptr;
    // From a pixel beside the centre, so that the move is real even when the cursor was
    // left on the centre by an earlier press.
    const CPoint at = OnScreen(button->GetBounds().CenterPoint());
    SetCursorPos(at.x - 1, at.y);
    PumpPending();
    SetCursorPos(at.x, at.y);
    EXPECT_TRUE(PumpUntil([&] { return m_dialog->GetHoveredControl() == button; }));
    testsupport::PressAndRelease();
    CDlgSkin* picker = nullptr;
    EXPECT_TRUE(PumpUntil([&] {
      picker = m_dialog->GetSkinPicker();
      return picker != nullptr && picker->IsOpen() && GetActiveWindow() == picker->GetSafeHwnd();
    }));
    return picker;
  }

  // A click in the picker at a point of its client area. The cursor goes there, but the
  // mouse messages are sent: under Wine, real pointer input passes through the layered
  // picker to the window beneath. Nothing is pumped between them, so a mouse-leave that
  // Wine's view of the pointer would queue cannot end the hover before the press.
  static void ClickInPicker(CDlgSkin* picker, CPoint client) {
    CPoint screen = client;
    ::ClientToScreen(picker->GetSafeHwnd(), &screen);
    SetCursorPos(screen.x, screen.y);
    const HWND hwnd = picker->GetSafeHwnd();
    const LPARAM at = MAKELPARAM(client.x, client.y);
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, at);
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
  }

  // Picks a cell of the shown select box; the choice reaches the dialog on the press, and
  // the dialog stores it and reloads its background before the press returns.
  void PickCell(CDlgSkin* picker, CPoint client) {
    m_handler->requests.clear();
    ClickInPicker(picker, client);
    PumpPending();
  }

  kittest::ScratchKit m_kit;
  SkinHandler* m_handler = nullptr;  // owned by the kit
  HHOOK m_hook = nullptr;
  std::unique_ptr<CDlgBase> m_dialog;
};

TEST_F(DialogSkinButton, PickerOpensBelowTheButtonAndItsPicksBecomeTheStoredBackground) {
  CDlgBase& dlg = Open();
  EXPECT_EQ(kKitColour, PixelAt(kEmptyBackground));
  EXPECT_EQ(nullptr, dlg.GetSkinPicker());
  m_handler->requests.clear();

  CDlgSkin* picker = PressSkinButton();
  ASSERT_NE(nullptr, picker);
  WeakRef<CWnd> pickerRef = picker->GetWeakRef();
  const HWND pickerWindow = picker->GetSafeHwnd();
  EXPECT_EQ(dlg.m_hWnd, GetWindow(pickerWindow, GW_OWNER));
  EXPECT_TRUE(picker->IsWindowVisible());
  EXPECT_EQ(nullptr, dlg.GetOpenPopup()) << "the picker is not the dialog's open popup";
  EXPECT_EQ(WM_KIT_SETBACKGROUND, picker->GetMessageId());
  EXPECT_EQ(CString(L"dlg_skin.xml"), picker->GetContentFile());
  // The button (250, 4)-(270, 24): 95 pixels to its left and its height down; the size is
  // the picker's own.
  CRect placed;
  picker->GetWindowRect(&placed);
  EXPECT_EQ(CRect(OnScreen(CPoint(155, 24)), CSize(140, 110)), placed);
  EXPECT_TRUE(picker->IsImagePageShown());

  // The second picture: stored as its file, then every dialog asks for the choice again.
  PickCell(picker, CPoint(100, 50));
  ASSERT_EQ(std::vector<UINT>({3, 1, 2}), m_handler->Codes());
  EXPECT_EQ(2u, m_handler->requests[0].wParam);
  EXPECT_EQ(CString(L"pictures\\sky.bmp"), m_handler->requests[0].file);
  EXPECT_EQ(kSky, PixelAt(kEmptyBackground));
  EXPECT_EQ(kSky, PixelAt(CPoint(150, 100)));

  // The colour page and its first colour.
  ClickInPicker(picker, CPoint(65, 15));  // "skin.button.color"
  ASSERT_FALSE(picker->IsImagePageShown());
  PickCell(picker, CPoint(40, 50));
  ASSERT_EQ(std::vector<UINT>({3, 1, 2}), m_handler->Codes());
  EXPECT_EQ(1u, m_handler->requests[0].wParam);
  EXPECT_EQ(LPARAM(RGB(0x20, 0x40, 0x60)), m_handler->requests[0].value);
  EXPECT_EQ(RGB(0x20, 0x40, 0x60), PixelAt(kEmptyBackground));
  EXPECT_TRUE(picker->IsWindowVisible()) << "a pick leaves the picker open";

  // A real click on the dialog takes the activation: the picker closes and frees itself;
  // its close notice changes and stores nothing.
  m_handler->requests.clear();
  const CPoint away = OnScreen(kEmptyBackground);
  SetCursorPos(away.x, away.y);
  testsupport::PressAndRelease();
  EXPECT_TRUE(PumpUntil([&] { return !pickerRef; }));
  EXPECT_FALSE(IsWindow(pickerWindow));
  EXPECT_EQ(nullptr, dlg.GetSkinPicker());
  EXPECT_TRUE(m_handler->requests.empty());
  EXPECT_EQ(RGB(0x20, 0x40, 0x60), PixelAt(kEmptyBackground));
}

TEST_F(DialogSkinButton, SecondPressLeavesOneFreshPickerWhetherOrNotTheFirstClosesItself) {
  const std::string skinXml = DataText(L"skin\\dlg_skin.xml");
  std::string staying = skinXml;
  staying.replace(staying.find("<popup "), 7, "<popup autoclose=\"0\" ");
  struct Case {
    const char* label;
    const std::string* xml;
  } cases[] = {
      {"closes when the dialog takes the activation", &skinXml},
      {"stays open without the activation", &staying},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    m_kit.Write(L"dlg_skin.xml", *c.xml);
    g_pickersAtCreation.clear();
    CDlgBase& dlg = Open();

    CDlgSkin* first = PressSkinButton();
    ASSERT_NE(nullptr, first);
    WeakRef<CWnd> firstRef = first->GetWeakRef();
    ClickInPicker(first, CPoint(65, 15));  // "skin.button.color"
    ASSERT_FALSE(first->IsImagePageShown());

    CDlgSkin* second = PressSkinButton();
    ASSERT_NE(nullptr, second);
    // Closed inside the press, the first picker is freed when the loop turns next.
    EXPECT_TRUE(PumpUntil([&] { return !firstRef; })) << "the first picker is gone and freed";
    EXPECT_EQ(1, CountPickers(dlg.m_hWnd, nullptr));
    EXPECT_TRUE(second->IsImagePageShown()) << "a new picker starts on the picture page";
    EXPECT_EQ(std::vector<int>({0, 0}), g_pickersAtCreation) << "no picker was made beside another";

    // Ending the dialog while its picker is open frees the picker with the dialog's window.
    WeakRef<CWnd> secondRef = second->GetWeakRef();
    g_watchedOwner = nullptr;
    m_dialog.reset();
    EXPECT_TRUE(PumpUntil([&] { return !secondRef; }));
  }
}

TEST_F(DialogSkinButton, WithoutTheSkinButtonNoPickerOpens) {
  m_kit.Write(L"dlg_skinbutton.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="200"><base><button name="other" id="904" pos="250,4,270,24"/></base></dlg>
)");
  CDlgBase& dlg = Open();
  dlg.HandleSkinRequest();
  dlg.OnChildEvent(904, EVENT_CLICK, 0, 0);  // the skin button's id, another name
  PumpPending();
  EXPECT_EQ(nullptr, dlg.GetSkinPicker());
  EXPECT_EQ(0, CountPickers(dlg.m_hWnd, nullptr));
  EXPECT_TRUE(g_pickersAtCreation.empty());
}

}  // namespace
