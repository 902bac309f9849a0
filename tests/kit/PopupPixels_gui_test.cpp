// The kit's popups over a picture of their own, in their real windows: such a popup is a
// layered window that shows, and takes clicks, by the alpha of its frame. Over an opaque
// picture every pixel of the frame must stay opaque, whatever the controls draw on it; a
// control that leaves alpha 0 behind makes a hole that shows and takes what lies beneath.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/MessagePumping.h"

#include "KitFixture.h"
#include "MenuWindows.h"
#include "kit/ControlBase.h"
#include "kit/DlgBase.h"
#include "kit/DlgPopup.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/KitMessages.h"
#include "kit/TaskQueue.h"
#include "kit/controls/DuiComboBox.h"
#include "kit/controls/DuiMenu.h"
#include "kit/controls/MenuItem.h"
#include "kit/controls/PopupList.h"
#include "tests/kit/BitmapFile.h"
#include "tests/kit/FrameAlpha.h"
#include "tests/kit/PictureBytes.h"
#include "tests/kit/ThinFrame.h"

namespace {

using testsupport::ClickAt;
using testsupport::MoveCursorTo;
using testsupport::PumpPending;
using testsupport::PumpUntil;

constexpr UINT kTemplate = 102;
constexpr UINT kCloseNotice = WM_USER + 20;

// Rows of every look: pictures, a check row, a separator, a sub-menu. The menu's picture is
// stretched in nine parts at scales whose part edges fall between pixels.
const char kMenuXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<menu width="160" bkimg="back.png" framesize="4">
  <menuitem name="plain" id="31" title="Plain" image="row.bmp"/>
  <menuitem name="check" id="32" title="Check" select="1" check="true"/>
  <menuitem separator="1"/>
  <menuitem name="sub" id="35" title="More">
    <menuitem name="sub.one" id="41" title="One" image="row.bmp"/>
  </menuitem>
  <item title="Simple"/>
</menu>
)";

// What the program's skin picker holds, in a popup of its own.
const char kPopupXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<popup width="200" height="180" bkimg="back.png">
  <text pos="10,4,-10,24" title="Pictures and colours" crtext="1F2329" response="0"/>
  <textbtn name="page" pos="10,26,60,44" title="Page" crtext="333333" crhover="2F80ED"/>
  <rect pos="10,46,-10,47" color="E3E7EC" response="0"/>
  <area pos="70,26,100,44" color="E3E7EC" begin-transparent="0" end-transparent="0"/>
  <area pos="100,26,130,44" color="2F80ED" begin-transparent="0" end-transparent="60"/>
  <img pos="160,26" width="16" height="16" image="row.bmp" response="0"/>
  <selectbox name="box" pos="10,50,-10,130" col="3" row="2" crframe="FFFFFF" crhover="70,255,255,255">
    <item image="row.bmp"/><item image="row.bmp"/><item image="row.bmp"/><item image="row.bmp"/>
  </selectbox>
  <text pos="10,132,100,152" title="On white" crback="FFFFFF" response="0"/>
  <text pos="100,132,190,152" title="Half seen" bk-transparent="50" response="0"/>
  <textbtn pos="-80,-24,-10,-6" title="Local picture" crtext="2F80ED"/>
</popup>
)";

const char kListXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<popup bkimg="back.png"/>
)";

class NoHandler : public CDuiHandler {
 public:
  LRESULT OnDuiMessage(UINT, CString, UINT, WPARAM, LPARAM) override { return 0; }
};

// An opaque magenta window over place, not activated: what a hole in a popup above it shows.
HWND MakeWindowBeneath(const CRect& place) {
  static const ATOM atom = [] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
    wc.lpszClassName = L"PopupPixelsBeneath";
    return RegisterClassExW(&wc);
  }();
  (void)atom;
  HWND window = CreateWindowExW(0, L"PopupPixelsBeneath", L"", WS_POPUP, place.left, place.top, place.Width(),
                                place.Height(), nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window != nullptr) ShowWindow(window, SW_SHOWNOACTIVATE);
  return window;
}

CRect WholeFrame(const CDlgPopup& popup) { return CRect(CPoint(0, 0), popup.GetFrameBitmapSize()); }

CPoint OnScreen(CWnd& window, CPoint client) {
  window.ClientToScreen(&client);
  return client;
}

class PopupPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    m_kit.Write(L"back.png", kittest::SolidPng(40, 40, 0xF0F0F0FF));
    m_kit.Write(L"row.bmp", kittest::BitmapFileBytes(16, 16, [](int, int) { return RGB(20, 60, 160); }));
    m_kit.Write(L"menu_test.xml", kMenuXml);
    m_kit.Write(L"list.xml", kListXml);
    m_kit.Write(L"popup.xml", kPopupXml);
    m_kit.Start();
  }
  void TearDown() override {
    if (m_dialog != nullptr && m_dialog->IsWindow()) m_dialog->DestroyWindow();
    PumpPending();
    m_dialog.reset();
    PumpPending();
  }

  // A shown dialog with a "menu:" button and a drop-down list of pictures.
  CDlgBase& OpenDialog() {
    m_dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
    m_dialog->SetXmlSource(CString(R"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="200"><body>
  <button name="open" pos="20,20,120,50" action="menu:menu_test.xml"/>
  <combobox name="pick" pos="140,20,280,50" xml="list.xml">
    <item name="Alpha" value="a" image="row.bmp"/><item name="Beta" value="b" desc="second" image="row.bmp"/>
    <item name="Gamma" value="c"/>
  </combobox>
</body></dlg>)"));
    m_dialog->BindHandler(&m_handler);
    EXPECT_TRUE(m_dialog->Create(kTemplate));
    m_dialog->SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_dialog->ShowWindow(SW_SHOW);
    m_dialog->SetForegroundWindow();
    PumpPending();
    return *m_dialog;
  }

  // A real click on a control of the dialog; waits for the popup it opens.
  CDlgPopup* ClickOpener(LPCWSTR name) {
    CControlBase* opener = m_dialog->FindControlByName(name);
    EXPECT_NE(nullptr, opener);
    if (opener == nullptr) return nullptr;
    const CPoint centre = OnScreen(*m_dialog, opener->GetBounds().CenterPoint());
    ClickAt(centre.x, centre.y);
    auto open = [&]() -> CDlgPopup* {
      CDlgPopup* popup = opener->GetOpenPopup();
      if (popup == nullptr) popup = m_dialog->GetOpenPopup();
      return popup != nullptr && popup->IsWindowVisible() ? popup : nullptr;
    };
    EXPECT_TRUE(PumpUntil([&] { return open() != nullptr; }));
    PumpPending();
    return open();
  }

  // Hovers a client point of the popup for real and waits for its next frame.
  static void Hover(CDlgPopup* popup, CPoint client) {
    const CPoint screen = OnScreen(*popup, client);
    ASSERT_TRUE(MoveCursorTo(screen.x - 3, screen.y));
    ASSERT_TRUE(MoveCursorTo(screen.x, screen.y));
    PumpPending();
  }

  kittest::ScratchKit m_kit;
  NoHandler m_handler;
  std::unique_ptr<CDlgBase> m_dialog;
};

// The popup's picture stretched in nine parts over a larger window, its corners and edges
// as wide as the frame: wherever the picture is, the screen shows it and nothing of the
// window beneath, at every frame size (0 stretches the whole picture as the centre).
TEST_F(PopupPixels, NinePartPictureCoversThePopupOnScreenAtEveryFrameSize) {
  const CRect place(420, 120, 580, 248);  // 160 x 128 over a 40 x 40 picture
  HWND beneath = MakeWindowBeneath(place);
  ASSERT_NE(nullptr, beneath);
  ASSERT_TRUE(MoveCursorTo(place.left - 40, place.top - 40));
  for (int frameSize = 0; frameSize <= 8; ++frameSize) {
    SCOPED_TRACE("frame size " + std::to_string(frameSize));
    auto* popup = new CDlgPopup;
    ASSERT_TRUE(popup->CreatePopupWithImageFile(place, kCloseNotice, L"back.png", 1, frameSize, beneath));
    popup->ShowWindow(SW_SHOW);
    popup->PaintPopupNow();
    PumpPending();
    ASSERT_EQ(static_cast<DWORD>(ULW_ALPHA), popup->GetFrameUpdateFlags());
    EXPECT_EQ("", kittest::SeeThroughPixels(*popup, WholeFrame(*popup)));
    EXPECT_EQ("", kittest::ScreenPixelsOtherThan(place, RGB(0xF0, 0xF0, 0xF0)));
    popup->DestroyWindow();
    PumpPending();
  }
  DestroyWindow(beneath);
  PumpPending();
}

// A picture of one-pixel borders in each form the decoders take, as a popup's nine-part
// picture of frame size 1, read off the screen: each part lands where it lies in the
// picture, the borders one crisp pixel, the centre clean and its dot in the middle.
TEST_F(PopupPixels, ThinFramedPictureInEveryFormLandsOnScreenAsItsParts) {
  const std::vector<kittest::ThinFrameFile> files = kittest::ThinFrameFiles();
  for (const CRect& place : {CRect(420, 120, 461, 141), CRect(420, 120, 441, 161)}) {
    for (size_t i = 0; i < files.size(); ++i) {
      const kittest::ThinFrameFile& file = files[i];
      if (file.lossy) continue;
      SCOPED_TRACE(std::string(file.form) + " at " + std::to_string(place.Width()) + " x " +
                   std::to_string(place.Height()));
      const CString name = file.Name(i).c_str();
      m_kit.Write(name, file.Bytes());
      auto* popup = new CDlgPopup;
      ASSERT_TRUE(popup->CreatePopupWithImageFile(place, kCloseNotice, name, 1, 1, nullptr));
      popup->ShowWindow(SW_SHOWNOACTIVATE);
      popup->PaintPopupNow();
      PumpPending();
      const std::vector<COLORREF> shown = kittest::ScreenPixels(place);
      ASSERT_EQ(size_t(place.Width() * place.Height()), shown.size()) << "the screen could not be read";
      kittest::ExpectThinFrame([&](int x, int y) { return shown[size_t(y * place.Width() + x)]; }, place.Width(),
                               place.Height(), file.colours);
      popup->DestroyWindow();
      PumpPending();
    }
  }
}

TEST_F(PopupPixels, MenuAndSubMenuRowsAreOpaqueOverTheirPicture) {
  OpenDialog();
  auto* menu = dynamic_cast<CDuiMenu*>(ClickOpener(L"open"));
  ASSERT_NE(nullptr, menu);
  ASSERT_EQ(static_cast<DWORD>(ULW_ALPHA), menu->GetFrameUpdateFlags());
  EXPECT_EQ("", kittest::SeeThroughPixels(*menu, WholeFrame(*menu)));

  // A hovered row with a picture, then the sub-menu row, which opens its menu.
  auto* plain = dynamic_cast<CMenuItem*>(menu->FindControlByName(L"plain"));
  auto* sub = dynamic_cast<CMenuItem*>(menu->FindControlByName(L"sub"));
  ASSERT_NE(nullptr, plain);
  ASSERT_NE(nullptr, sub);
  Hover(menu, plain->GetBounds().CenterPoint());
  EXPECT_TRUE(PumpUntil([&] { return plain->GetState() == MENU_ITEM_HOVER; }));
  menu->PaintPopupNow();
  EXPECT_EQ("", kittest::SeeThroughPixels(*menu, WholeFrame(*menu))) << "a row hovered";
  Hover(menu, sub->GetBounds().CenterPoint());
  ASSERT_TRUE(PumpUntil([&] { return sub->GetSubMenu() != nullptr && sub->GetSubMenu()->IsWindowVisible(); }));
  CDuiMenu* subMenu = sub->GetSubMenu();
  subMenu->PaintPopupNow();
  EXPECT_EQ("", kittest::SeeThroughPixels(*subMenu, WholeFrame(*subMenu))) << "the sub-menu";
  menu->PaintPopupNow();
  EXPECT_EQ("", kittest::SeeThroughPixels(*menu, WholeFrame(*menu))) << "the sub-menu's row open";
}

TEST_F(PopupPixels, TrayMenuRowsAreOpaqueOverTheirPicture) {
  CDlgBase& dialog = OpenDialog();
  DuiSystem* kit = DuiSystem::ObtainInstance();
  kit->GetTaskQueue()->SetMainDialogWindow(dialog.GetSafeHwnd());
  NoHandler trayHandler;
  kit->CreateTrayIcon(&trayHandler, L"", L"tip", L"menu_test.xml");
  SetCursorPos(500, 400);
  dialog.SendMessage(WM_KIT_TRAYNOTIFY, 1, WM_RBUTTONUP);
  PumpPending();
  CDuiMenu* menu = kittest::OpenMenuOfThisThread();
  ASSERT_NE(nullptr, menu);
  menu->PaintPopupNow();
  EXPECT_EQ(static_cast<DWORD>(ULW_ALPHA), menu->GetFrameUpdateFlags());
  EXPECT_EQ("", kittest::SeeThroughPixels(*menu, WholeFrame(*menu)));
  menu->DestroyWindow();
  PumpPending();
  kit->RemoveTrayIcon();
}

TEST_F(PopupPixels, DropDownListEntriesAreOpaqueOverTheirPicture) {
  OpenDialog();
  auto* list = dynamic_cast<CPopupList*>(ClickOpener(L"pick"));
  ASSERT_NE(nullptr, list);
  ASSERT_EQ(static_cast<DWORD>(ULW_ALPHA), list->GetFrameUpdateFlags());
  EXPECT_EQ("", kittest::SeeThroughPixels(*list, WholeFrame(*list)));
  // The first entry hovered: its fill and picture.
  const CRect first = list->GetItemRect(0);
  Hover(list, CPoint(first.left + 20, first.CenterPoint().y));
  list->PaintPopupNow();
  EXPECT_EQ("", kittest::SeeThroughPixels(*list, WholeFrame(*list))) << "an entry hovered";
}

TEST_F(PopupPixels, PopupOfTextsPicturesAndCellsIsOpaqueOverItsPicture) {
  OpenDialog();
  auto* popup = new CDlgPopup;
  popup->LoadContentFile(L"popup.xml");
  ASSERT_TRUE(popup->CreatePopup(CRect(400, 100, 600, 280), kCloseNotice, m_dialog->GetSafeHwnd()));
  popup->ShowWindow(SW_SHOW);
  popup->PaintPopupNow();
  ASSERT_EQ(static_cast<DWORD>(ULW_ALPHA), popup->GetFrameUpdateFlags());
  EXPECT_EQ("", kittest::SeeThroughPixels(*popup, WholeFrame(*popup)));
  // A cell hovered, and chosen: the box draws those from layers of its own.
  Hover(popup, CPoint(70, 70));
  popup->PaintPopupNow();
  EXPECT_EQ("", kittest::SeeThroughPixels(*popup, WholeFrame(*popup))) << "a cell hovered";
  const CPoint cell = OnScreen(*popup, CPoint(70, 70));
  ClickAt(cell.x, cell.y);
  PumpPending();
  popup->PaintPopupNow();
  EXPECT_EQ("", kittest::SeeThroughPixels(*popup, WholeFrame(*popup))) << "a cell chosen";
  popup->DestroyWindow();
  PumpPending();
}

}  // namespace
