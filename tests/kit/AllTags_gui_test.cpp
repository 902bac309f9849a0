// One dialog file with a control of every tag the kit builds: it loads, paints, and each
// control that takes the mouse takes a real click. The controls wear the UI package's own
// skin pictures where it has them and small drawn ones where it has none, so the dialog
// also serves as the README's picture of every tag: with TM_ALLTAGS_PICTURE naming a PNG
// file, the test saves the painted dialog there before its clicks.
#include <windows.h>
#include <gdiplus.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/ControlBase.h"
#include "kit/DlgBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "tests/kit/BitmapFile.h"
#include "tests/kit/KitFixture.h"
#include "tests/support/MessagePumping.h"
#include "tests/support/TestPaths.h"

namespace {

constexpr UINT kTemplate = 102;

struct TagUse {
  const wchar_t* tag;
  bool clicked;         // the control takes the mouse
  POINT clickOffset;    // from the control's top-left; (-1, -1) for its centre
};

// In the kit's registration order. The embedded-object hosts without a class to make
// (no class id, and no Flash here) host nothing to click.
const TagUse kTags[] = {
    {L"div", true, {-1, -1}},         {L"layout", true, {20, 20}},        {L"nativewnd", false, {-1, -1}},
    {L"button", true, {-1, -1}},      {L"imgbtn", true, {-1, -1}},        {L"chkbtn", true, {-1, -1}},
    {L"radiobtn", true, {-1, -1}},    {L"hidebtn", true, {-1, -1}},       {L"linkbtn", true, {-1, -1}},
    {L"textbtn", true, {-1, -1}},     {L"listctrl", true, {40, 12}},      {L"gridctrl", true, {40, 32}},
    {L"treectrl", true, {60, 12}},    {L"area", false, {-1, -1}},         {L"frame", false, {-1, -1}},
    {L"imgstr", false, {-1, -1}},     {L"rect", true, {-1, -1}},          {L"animateimg", true, {-1, -1}},
    {L"scrollv", true, {6, 50}},      {L"scrollh", true, {65, 6}},        {L"selectbox", true, {-1, -1}},
    {L"img", true, {-1, -1}},         {L"progress", true, {-1, -1}},      {L"slider", true, {-1, -1}},
    {L"tabctrl", true, {90, 10}},     {L"text", true, {-1, -1}},          {L"menuitem", false, {-1, -1}},
    {L"edit", true, {-1, -1}},        {L"richedit", true, {-1, -1}},      {L"combobox", false, {-1, -1}},
    {L"activex", false, {-1, -1}},    {L"webbrowser", true, {-1, -1}},    {L"flash", false, {-1, -1}},
    {L"mediaplayer", true, {-1, -1}},
    {L"progressVorsel", true, {-1, -1}}, {L"gridctrlvorsel", true, {40, 32}}, {L"treectrlvorsel", true, {40, 12}},
    {L"circle", true, {-1, -1}},      {L"tabctrlvorsel", true, {30, 30}}, {L"rectvorsel", true, {-1, -1}},
    {L"imgvorsel", true, {-1, -1}},   {L"buttonvorsel", true, {-1, -1}},
};

// The pictures of the UI package the dialog uses, copied to skins\ of the scratch folder.
const wchar_t* const kSkinFiles[] = {L"checkbox.png", L"radio.png", L"scrollbar.png"};

// Digits 0 to 9 in a 3 x 5 grid, one row of three bits per entry, the top row first.
const unsigned char kDigitRows[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// A strip of ten 12 x 16 glyphs, "0" to "9", lit segments on a dark panel.
COLORREF DigitPixel(int x, int y) {
  const int digit = x / 12;
  const int col = (x % 12 - 3) / 2;
  const int row = (y - 3) / 2;
  const bool inside = x % 12 >= 3 && col < 3 && y >= 3 && row < 5;
  const bool lit = inside && ((kDigitRows[digit][row] >> (2 - col)) & 1) != 0;
  return lit ? RGB(120, 230, 140) : RGB(40, 48, 60);
}

// The four looks of a button (normal, hover, pressed, disabled), each w pixels wide.
COLORREF LookShade(int x, int w) {
  static const COLORREF shades[] = {RGB(214, 222, 234), RGB(196, 210, 230), RGB(170, 188, 214), RGB(232, 232, 232)};
  return shades[(x / w) % 4];
}

// A triangle pointing up, down, left or right in the middle of each w x h look.
kittest::PixelFunction ArrowPicture(wchar_t direction, int w, int h) {
  return [=](int x, int y) {
    const double fx = x % w + 0.5 - w / 2.0;
    const double fy = y + 0.5 - h / 2.0;
    double across = fx, along = fy;  // along: from the apex toward the base
    if (direction == L'd') along = -fy;
    if (direction == L'l') across = fy, along = fx;
    if (direction == L'r') across = fy, along = -fx;
    const double depth = along + 2.5;
    const bool edge = x % w == 0 || x % w == w - 1 || y == 0 || y == h - 1;
    if (edge) return RGB(150, 162, 180);
    return depth >= 0 && depth <= 4 && std::abs(across) <= depth + 0.5 ? RGB(70, 80, 100) : LookShade(x, w);
  };
}

// A track and its filled part side by side, 20 x 12 each, for bars and sliders.
COLORREF BarPixel(int x, int y) {
  const bool fill = x >= 20;
  const bool edge = x % 20 == 0 || x % 20 == 19 || y == 0 || y == 11;
  if (fill) return edge ? RGB(40, 120, 60) : (y < 5 ? RGB(120, 205, 130) : RGB(80, 175, 95));
  return edge ? RGB(150, 162, 180) : RGB(236, 240, 246);
}

// Four looks of a slider thumb, 12 x 20 each.
COLORREF ThumbPixel(int x, int y) {
  const bool edge = x % 12 == 0 || x % 12 == 11 || y == 0 || y == 19;
  static const COLORREF fills[] = {RGB(110, 150, 210), RGB(140, 180, 235), RGB(80, 120, 190), RGB(190, 190, 190)};
  return edge ? RGB(50, 80, 140) : fills[x / 12];
}

// Four looks of a text field, 12 x 12 each: white with a border that darkens on hover and focus.
COLORREF FieldPixel(int x, int y) {
  const bool edge = x % 12 == 0 || x % 12 == 11 || y == 0 || y == 11;
  static const COLORREF borders[] = {RGB(150, 162, 180), RGB(90, 140, 210), RGB(40, 110, 200), RGB(200, 200, 200)};
  return edge ? borders[x / 12] : RGB(255, 255, 255);
}

bool FindPngEncoder(CLSID* clsid) {
  UINT count = 0, bytes = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
  std::vector<BYTE> buffer(bytes);
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, bytes, encoders) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (wcscmp(encoders[i].MimeType, L"image/png") == 0) {
      *clsid = encoders[i].Clsid;
      return true;
    }
  }
  return false;
}

// The package's vertical bar picture (four looks side by side, caps above and below)
// turned on its diagonal for the horizontal bar (looks above each other, caps left and right).
bool WriteTransposed(const CString& from, const CString& to) {
  Gdiplus::Bitmap picture(from);
  CLSID png = {};
  if (picture.GetLastStatus() != Gdiplus::Ok || !FindPngEncoder(&png)) return false;
  picture.RotateFlip(Gdiplus::Rotate90FlipX);
  return picture.Save(to, &png, nullptr) == Gdiplus::Ok;
}

// What the screen shows of the window's client area, saved as a PNG.
bool SaveClientPicture(HWND window, const CString& path) {
  CRect rc;
  GetClientRect(window, &rc);
  HDC source = GetDC(window);
  HDC memory = CreateCompatibleDC(source);
  HBITMAP bitmap = CreateCompatibleBitmap(source, rc.Width(), rc.Height());
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, rc.Width(), rc.Height(), source, 0, 0, SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
  ReleaseDC(window, source);
  bool saved = false;
  {
    Gdiplus::Bitmap picture(bitmap, nullptr);
    CLSID png = {};
    saved = FindPngEncoder(&png) && picture.Save(path, &png, nullptr) == Gdiplus::Ok;
  }
  DeleteObject(bitmap);
  return saved;
}

class AllTags : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"button.bmp", kittest::BitmapFileBytes(240, 30, [](int x, int) {
                  return RGB(60 + (x / 60) * 40, 90, 160);
                }));
    m_kit.Write(L"digits.bmp", kittest::BitmapFileBytes(120, 16, DigitPixel));
    m_kit.Write(L"frames.bmp", kittest::BitmapFileBytes(80, 40, [](int x, int) {
                  return x < 40 ? RGB(250, 0, 0) : RGB(0, 0, 250);
                }));
    m_kit.Write(L"bar.bmp", kittest::BitmapFileBytes(40, 12, BarPixel));
    m_kit.Write(L"thumb.bmp", kittest::BitmapFileBytes(48, 20, ThumbPixel));
    m_kit.Write(L"field.bmp", kittest::BitmapFileBytes(48, 12, FieldPixel));
    m_kit.Write(L"drop.bmp", kittest::BitmapFileBytes(64, 16, ArrowPicture(L'd', 16, 16)));
    m_kit.Write(L"up.bmp", kittest::BitmapFileBytes(48, 20, ArrowPicture(L'u', 12, 20)));
    m_kit.Write(L"down.bmp", kittest::BitmapFileBytes(48, 20, ArrowPicture(L'd', 12, 20)));
    m_kit.Write(L"left.bmp", kittest::BitmapFileBytes(80, 12, ArrowPicture(L'l', 20, 12)));
    m_kit.Write(L"right.bmp", kittest::BitmapFileBytes(80, 12, ArrowPicture(L'r', 20, 12)));
    for (const wchar_t* name : kSkinFiles) {
      std::string bytes;
      ASSERT_TRUE(testsupport::ReadFileBytes(testsupport::SourceDir() + L"ui\\skins\\" + name, bytes));
      m_kit.Write(CString(L"skins\\") + name, bytes);
    }
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(<res type="img" name="IDB_CHECKBOX" file="skins\checkbox.png"/>
<res type="img" name="IDB_RADIO" file="skins\radio.png"/>
<res type="img" name="IDB_SCROLL_V" file="skins\scrollbar.png"/>
)"));
    m_kit.Start();
    ASSERT_TRUE(WriteTransposed(m_kit.File(L"skins\\scrollbar.png"), m_kit.File(L"scrollbar_h.png")));
    SetCursorPos(0, 0);
  }
  void TearDown() override {
    if (m_dialog != nullptr && m_dialog->m_hWnd != nullptr) m_dialog->DestroyWindow();
    m_dialog.reset();
    testsupport::PumpPending();
  }

  kittest::ScratchKit m_kit;
  std::unique_ptr<CDlgBase> m_dialog;
};

// The pixel of the dialog's client area, as painted on screen.
COLORREF ScreenPixel(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF color = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return color;
}

TEST_F(AllTags, EveryTagBuildsPaintsAndTakesAClick) {
  std::string xml;
  ASSERT_TRUE(testsupport::ReadFileBytes(testsupport::DataFile(L"alltags\\all_tags.xml"), xml));
  m_dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
  m_dialog->SetXmlSource(CString(xml.c_str()));
  ASSERT_TRUE(m_dialog->Create(kTemplate));
  m_dialog->SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  m_dialog->ShowWindow(SW_SHOW);
  m_dialog->SetForegroundWindow();
  m_dialog->UpdateWindow();
  testsupport::PumpPending();

  for (const TagUse& use : kTags) {
    const CString name = CString(L"t_") + use.tag;
    CControlBase* control = m_dialog->FindControlByName(name);
    ASSERT_NE(nullptr, control) << kittest::Narrow(use.tag);
    EXPECT_TRUE(control->MatchesTag(use.tag)) << kittest::Narrow(use.tag);
  }
  // Painted: a plain shape and the current pages of both tab controls.
  m_dialog->InvalidateRect(nullptr, TRUE);
  m_dialog->UpdateWindow();
  testsupport::PumpPending();
  EXPECT_EQ(RGB(120, 180, 60), ScreenPixel(m_dialog->m_hWnd, 570, 60));
  EXPECT_EQ(RGB(250, 240, 200), ScreenPixel(m_dialog->m_hWnd, 150, 330));
  EXPECT_EQ(RGB(240, 250, 200), ScreenPixel(m_dialog->m_hWnd, 200, 420));
  wchar_t picture[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"TM_ALLTAGS_PICTURE", picture, MAX_PATH) > 0) {
    EXPECT_TRUE(SaveClientPicture(m_dialog->m_hWnd, picture)) << "cannot save the picture";
  }

  for (const TagUse& use : kTags) {
    if (!use.clicked) continue;
    CControlBase* control = m_dialog->FindControlByName(CString(L"t_") + use.tag);
    ASSERT_NE(nullptr, control);
    const CRect rc = control->GetBounds();
    CPoint point = use.clickOffset.x < 0 ? rc.CenterPoint() : CPoint(rc.left + use.clickOffset.x, rc.top + use.clickOffset.y);
    m_dialog->ClientToScreen(&point);
    testsupport::ClickAt(point.x, point.y);
    testsupport::PumpPending();
    // The press went to this control (or to a control or window inside it).
    CControlBase* focus = m_dialog->GetWindowFocusControl();
    HWND focusWindow = GetFocus();
    const bool inside = (focus != nullptr && control->IsInSubtree(focus)) ||
                        (focusWindow != nullptr && focusWindow != m_dialog->m_hWnd &&
                         IsChild(m_dialog->m_hWnd, focusWindow));
    EXPECT_TRUE(inside) << kittest::Narrow(use.tag);
  }
  // The tab clicks switched pages.
  EXPECT_EQ(RGB(200, 240, 250), ScreenPixel(m_dialog->m_hWnd, 150, 330));
  EXPECT_EQ(RGB(250, 200, 240), ScreenPixel(m_dialog->m_hWnd, 200, 420));
}

}  // namespace
