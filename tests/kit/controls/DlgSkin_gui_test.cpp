// The skin picker in a real popup window, opened by a control of a plain test window that
// stands in for a dialog: the picks it passes to that window, its two pages, the file
// request on a press, and the close that frees it.
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/MessagePumping.h"

#include "kit/ControlBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/KitMessages.h"
#include "kit/controls/DlgSkin.h"
#include "kit/controls/SelectBox.h"
#include "tests/kit/BitmapFile.h"
#include "tests/kit/FrameAlpha.h"
#include "tests/kit/KitFixture.h"
#include "tests/kit/PictureBytes.h"
#include "tests/kit/TestControls.h"

namespace {

using testsupport::PumpUntil;
using testsupport::PumpPending;

class CountedSkin : public CDlgSkin {
 public:
  CountedSkin() { ++s_live; }
  ~CountedSkin() override { --s_live; }
  static int s_live;
};
int CountedSkin::s_live = 0;

// What the owner window received as WM_KIT_SETBACKGROUND; the choice is copied while the
// sender still holds it.
struct Received {
  WPARAM wParam;
  LPARAM lParam;
  bool hasChoice;
  SelectBoxChoice choice;
};
std::vector<Received> g_received;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KIT_SETBACKGROUND) {
    Received r{wParam, lParam, false, {}};
    if (wParam == CDlgSkin::kChoiceMade && lParam != 0) {
      r.hasChoice = true;
      r.choice = *reinterpret_cast<const SelectBoxChoice*>(lParam);
    }
    g_received.push_back(r);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeOwner() {
  static const ATOM atom = [] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &OwnerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.lpszClassName = L"SkinPickerTestOwner";
    return RegisterClassExW(&wc);
  }();
  (void)atom;
  return CreateWindowExW(0, L"SkinPickerTestOwner", L"", WS_POPUP, 400, 300, 200, 150, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// A plain window that counts the presses it gets: it lies under the picker, where a press
// that falls through the picker lands.
int g_pressesBeneath = 0;

LRESULT CALLBACK BeneathProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN || message == WM_MOUSEACTIVATE) ++g_pressesBeneath;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeWindowBeneath(const CRect& screen) {
  static const ATOM atom = [] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &BeneathProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = L"SkinPickerTestBeneath";
    return RegisterClassExW(&wc);
  }();
  (void)atom;
  g_pressesBeneath = 0;
  HWND window = CreateWindowExW(0, L"SkinPickerTestBeneath", L"", WS_POPUP, screen.left, screen.top, screen.Width(),
                                screen.Height(), nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window != nullptr) ShowWindow(window, SW_SHOWNOACTIVATE);
  return window;
}

// Counts every event that reaches an event handler; the picker lets none through.
class CountingHandler : public CDuiHandler {
 public:
  LRESULT OnDuiMessage(UINT, CString, UINT, WPARAM, LPARAM) override {
    ++s_calls;
    return 0;
  }
  static int s_calls;
};
int CountingHandler::s_calls = 0;



const char kSkinXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<popup width="200" height="150">
  <button name="skin.button.image" pos="10,5,40,25"/>
  <button name="skin.button.color" pos="50,5,80,25"/>
  <button pos="90,5,120,25"/>
  <rect name="skin.pic.select" pos="10,26,40,28" color="FF0000"/>
  <selectbox name="skin.box.image" pos="10,30,190,110" col="3" row="2">
    <item image="sky.bmp"/><item image="sea.bmp"/>
  </selectbox>
  <selectbox name="skin.box.color" pos="10,30,190,110" col="3" row="2" show="0">
    <item color="FF0000"/><item color="128,0,0,255"/>
  </selectbox>
  <button name="skin.button.customize" pos="10,115,60,135"/>
</popup>
)";

// The picker's place on screen: away from the owner, so that a click on the owner takes
// the activation from the picker.
const CPoint kPickerOrigin(100, 100);

class SkinPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml",
                kittest::ResourceXml(R"(<res type="xml" name="dlg_skin" file="skin.xml"/>)"));
    m_kit.Write(L"skin.xml", SkinXml());
    m_kit.Write(L"sky.bmp", kittest::BitmapFileBytes(6, 6, [](int, int) { return RGB(90, 160, 230); }));
    m_kit.Write(L"sea.bmp", kittest::BitmapFileBytes(6, 6, [](int, int) { return RGB(20, 60, 160); }));
    DuiSystem* system = m_kit.Start();
    system->AddHandlerUnique(new CountingHandler);
    CountingHandler::s_calls = 0;
    CountedSkin::s_live = 0;
    g_received.clear();
    m_owner = MakeOwner();
    ASSERT_NE(nullptr, m_owner);
    ShowWindow(m_owner, SW_SHOWNOACTIVATE);
    m_opener =
        std::make_unique<CControlBase>(m_owner, &m_dialog, 904, CRect(150, 5, 170, 25), TRUE, FALSE, TRUE);
  }
  void TearDown() override {
    if (m_opener) m_opener->ClosePopup();
    PumpUntil([] { return CountedSkin::s_live == 0; });
    if (m_beneath != nullptr) DestroyWindow(m_beneath);
    if (IsWindow(m_owner)) DestroyWindow(m_owner);
    PumpPending();
    EXPECT_EQ(0, CountedSkin::s_live) << "the picker freed itself with its window";
    EXPECT_EQ(0, CountingHandler::s_calls) << "no event of the picker's controls reached a handler";
  }

  // Opens the picker from the opener control, shows it and waits for its activation.
  CDlgSkin* Open() {
    auto* skin = new CountedSkin;
    skin->LoadContentFile(L"dlg_skin");
    const CPoint client(kPickerOrigin.x - 400, kPickerOrigin.y - 300);
    if (!m_opener->OpenPopup(skin, WM_KIT_SETBACKGROUND, CRect(client, CSize(200, 150)))) return nullptr;
    HWND hwnd = skin->GetSafeHwnd();
    ShowWindow(hwnd, SW_SHOW);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(PumpUntil([hwnd] { return GetActiveWindow() == hwnd; }));
    return skin;
  }
  static void MoveTo(CDlgSkin* skin, int x, int y) {
    SetCursorPos(kPickerOrigin.x + x, kPickerOrigin.y + y);
    SendMessageW(skin->GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  }
  static void Click(CDlgSkin* skin, int x, int y) {
    MoveTo(skin, x, y);
    SendMessageW(skin->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(skin->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  static bool Shown(CDlgSkin* skin, LPCWSTR name) {
    CControlBase* control = skin->FindControlByName(name);
    return control != nullptr && control->IsVisible();
  }

  // The picker's file: the plain test popup, drawn over a colour key.
  virtual std::string SkinXml() const { return kSkinXml; }

  kittest::ScratchKit m_kit;
  HWND m_owner = nullptr;
  HWND m_beneath = nullptr;  // a window under the picker, for the tests that need one
  kittest::RecordingParent m_dialog{CRect(0, 0, 200, 150), L"dlg"};
  std::unique_ptr<CControlBase> m_opener;
};

// Picture cells sit at (10, 30) in 60 x 40 cells, three to a row; so do colour cells.
TEST_F(SkinPicker, PicksReachTheOwnerWindowAndThePickerClosesWhenItLosesActivation) {
  CDlgSkin* skin = Open();
  ASSERT_NE(nullptr, skin);
  HWND hwnd = skin->GetSafeHwnd();
  EXPECT_EQ(m_owner, GetWindow(hwnd, GW_OWNER));
  EXPECT_EQ(skin, m_opener->GetOpenPopup());
  EXPECT_TRUE(skin->IsImagePageShown());

  // The second picture.
  Click(skin, 100, 50);
  ASSERT_EQ(1u, g_received.size());
  EXPECT_EQ(CDlgSkin::kChoiceMade, g_received[0].wParam);
  ASSERT_TRUE(g_received[0].hasChoice);
  EXPECT_EQ(SelectBoxChoice::kPicture, g_received[0].choice.kind);
  EXPECT_EQ(0xFF000000u, g_received[0].choice.color);
  EXPECT_EQ(1, g_received[0].choice.index);

  // The colour page, and its translucent blue.
  Click(skin, 60, 15);
  ASSERT_FALSE(skin->IsImagePageShown());
  Click(skin, 100, 50);
  ASSERT_EQ(2u, g_received.size());
  ASSERT_TRUE(g_received[1].hasChoice);
  EXPECT_EQ(SelectBoxChoice::kColor, g_received[1].choice.kind);
  EXPECT_EQ(0x800000FFu, g_received[1].choice.color);

  // Customising asks on the press, through the queue, before any release.
  MoveTo(skin, 30, 125);
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 125));
  EXPECT_EQ(2u, g_received.size()) << "posted, not sent";
  PumpPending();
  ASSERT_EQ(3u, g_received.size());
  EXPECT_EQ(CDlgSkin::kChooseFile, g_received[2].wParam);
  EXPECT_EQ(0, g_received[2].lParam);
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(30, 125));
  EXPECT_EQ(3u, g_received.size()) << "the release asks nothing more";

  // A click on the owner takes the activation away: the picker closes, tells its owner
  // once (wParam 1) and frees itself; the opener sees it gone.
  testsupport::ClickAt(500, 350);
  EXPECT_TRUE(PumpUntil([] { return CountedSkin::s_live == 0; }));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(nullptr, m_opener->GetOpenPopup());
  ASSERT_EQ(4u, g_received.size());
  EXPECT_EQ(1u, g_received[3].wParam);
  EXPECT_EQ(0, g_received[3].lParam);
}

TEST_F(SkinPicker, PageButtonsSwitchOnceAndMoveTheMarkerBetweenThem) {
  CDlgSkin* skin = Open();
  ASSERT_NE(nullptr, skin);
  CControlBase* marker = skin->FindControlByName(L"skin.pic.select");
  ASSERT_NE(nullptr, marker);
  EXPECT_TRUE(Shown(skin, L"skin.box.image"));
  EXPECT_FALSE(Shown(skin, L"skin.box.color"));

  struct Step {
    const char* what;
    int x;  // the button pressed and released
    bool imagePage;
    int markerLeft;
  };
  const Step steps[] = {
      {"the picture button on the picture page", 20, true, 10},
      {"the colour button", 60, false, 50},
      {"the colour button again", 60, false, 50},
      {"the button without a name", 100, false, 50},
      {"the picture button", 20, true, 10},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Click(skin, step.x, 15);
    EXPECT_EQ(step.imagePage, skin->IsImagePageShown() != FALSE);
    EXPECT_EQ(CRect(step.markerLeft, 26, step.markerLeft + 30, 28), marker->GetBounds());
    EXPECT_EQ(step.imagePage, Shown(skin, L"skin.box.image"));
    EXPECT_EQ(!step.imagePage, Shown(skin, L"skin.box.color"));
  }
  EXPECT_TRUE(g_received.empty()) << "page buttons tell the owner nothing";

  // The page shown is the one that takes the press: the picture page's first cell.
  Click(skin, 40, 50);
  ASSERT_EQ(1u, g_received.size());
  EXPECT_EQ(SelectBoxChoice::kPicture, g_received[0].choice.kind);
  EXPECT_EQ(0, g_received[0].choice.index);
}


// The picker as the program shows it: a picture lies behind its controls, so its window
// takes the alpha of every pixel of its frame (UpdateLayeredWindow with ULW_ALPHA). What a
// select box draws must be opaque there; a see-through pixel shows what lies beneath and
// lets a click through to the window beneath.
class LayeredSkinPicker : public SkinPicker {
 protected:
  void SetUp() override {
    SkinPicker::SetUp();
    m_kit.Write(L"back.png", kittest::SolidPng(200, 150, 0xF0F0F0FF));
  }
  std::string SkinXml() const override {
    std::string xml = kSkinXml;
    const std::string plain = "<popup width=\"200\" height=\"150\">";
    xml.replace(xml.find(plain), plain.size(), "<popup width=\"200\" height=\"150\" bkimg=\"back.png\">");
    return xml;
  }
  static CPoint OnScreen(int x, int y) { return CPoint(kPickerOrigin.x + x, kPickerOrigin.y + y); }

  // Where both select boxes lie in the picker, and the centres of their first two cells.
  const CRect kBox{10, 30, 190, 110};
  const CPoint kFirstCell{40, 50};
  const CPoint kSecondCell{100, 50};
};

TEST_F(LayeredSkinPicker, CellsAreOpaqueInThePickersOwnWindowAndARealClickChoosesThePictureUnderIt) {
  // The pointer away from where the picker opens: a cell under it would show hovered.
  ASSERT_TRUE(testsupport::MoveCursorTo(kPickerOrigin.x - 50, kPickerOrigin.y - 50));
  m_beneath = MakeWindowBeneath(CRect(kPickerOrigin, CSize(200, 150)));
  ASSERT_NE(nullptr, m_beneath);
  CDlgSkin* skin = Open();
  ASSERT_NE(nullptr, skin);
  HWND hwnd = skin->GetSafeHwnd();
  ASSERT_EQ(static_cast<DWORD>(ULW_ALPHA), skin->GetFrameUpdateFlags());
  auto* box = dynamic_cast<CSelectBox*>(skin->FindControlByName(L"skin.box.image"));
  ASSERT_NE(nullptr, box);

  // The pictures, the grid and the empty cells over the picker's own picture.
  EXPECT_EQ("", kittest::SeeThroughPixels(*skin, kBox));
  EXPECT_TRUE(kittest::OpaqueNear(*skin, kFirstCell.x, kFirstCell.y, RGB(90, 160, 230))) << std::hex
      << skin->GetFramePixel(kFirstCell.x, kFirstCell.y);
  EXPECT_TRUE(kittest::OpaqueNear(*skin, kSecondCell.x, kSecondCell.y, RGB(20, 60, 160))) << std::hex
      << skin->GetFramePixel(kSecondCell.x, kSecondCell.y);

  // The pointer over the second picture: its cell darkens under the half-black hover fill.
  const CPoint second = OnScreen(kSecondCell.x, kSecondCell.y);
  ASSERT_TRUE(testsupport::MoveCursorTo(second.x, second.y));
  EXPECT_TRUE(PumpUntil([&] {
    return box->GetHoverCell() == CPoint(1, 0) && kittest::OpaqueNear(*skin, kSecondCell.x, kSecondCell.y, RGB(10, 30, 80));
  })) << std::hex << skin->GetFramePixel(kSecondCell.x, kSecondCell.y);
  EXPECT_EQ("", kittest::SeeThroughPixels(*skin, kBox));

  // A real click there reaches the picker, not the window beneath it.
  testsupport::ClickAt(second.x, second.y);
  ASSERT_TRUE(PumpUntil([] { return !g_received.empty() || g_pressesBeneath > 0; }));
  EXPECT_EQ(0, g_pressesBeneath) << "the click fell through the picker";
  ASSERT_EQ(1u, g_received.size());
  ASSERT_TRUE(g_received[0].hasChoice);
  EXPECT_EQ(SelectBoxChoice::kPicture, g_received[0].choice.kind);
  EXPECT_EQ(1, g_received[0].choice.index);
  EXPECT_TRUE(IsWindow(hwnd));
  // The selected cell's frame comes from the third layer of the box's picture.
  EXPECT_TRUE(PumpUntil([&] { return box->GetSelectedCell() == CPoint(1, 0) && kittest::SeeThroughPixels(*skin, kBox).empty(); }))
      << kittest::SeeThroughPixels(*skin, kBox);

  // The colour page: its cells are blended by the box itself, the second at half alpha
  // over the picker's picture.
  const CPoint colourButton = OnScreen(60, 15);
  testsupport::ClickAt(colourButton.x, colourButton.y);
  ASSERT_TRUE(PumpUntil([&] { return !skin->IsImagePageShown() && kittest::OpaqueNear(*skin, kFirstCell.x, kFirstCell.y, RGB(255, 0, 0)); }))
      << std::hex << skin->GetFramePixel(kFirstCell.x, kFirstCell.y);
  EXPECT_TRUE(kittest::OpaqueNear(*skin, kSecondCell.x, kSecondCell.y, RGB(0x78, 0x78, 0xF7))) << std::hex
      << skin->GetFramePixel(kSecondCell.x, kSecondCell.y);
  EXPECT_EQ("", kittest::SeeThroughPixels(*skin, kBox));
  EXPECT_EQ(0, g_pressesBeneath);
}

}  // namespace
