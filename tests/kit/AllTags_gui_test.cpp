// One dialog file with a control of every tag the kit builds: it loads, paints, and each
// control that takes the mouse takes a real click. The controls wear the UI package's own
// skin pictures where it has them and small drawn ones where it has none, so the dialog
// also serves as the README's picture of every tag: with TM_ALLTAGS_PICTURE naming a PNG
// file, the test saves the painted dialog there before its clicks.
#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include <gtest/gtest.h>

#include "kit/ControlBase.h"
#include "kit/DlgBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "tests/kit/AllTagsFixture.h"
#include "tests/kit/KitFixture.h"
#include "tests/support/MessagePumping.h"

namespace {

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
    saved = testsupport::FindImageEncoder(L"image/png", &png) && picture.Save(path, &png, nullptr) == Gdiplus::Ok;
  }
  DeleteObject(bitmap);
  return saved;
}

class AllTags : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(kittest::WriteAllTagsFiles(m_kit));
    m_kit.Start();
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
  m_dialog = kittest::CreateAllTagsDialog();
  ASSERT_NE(nullptr, m_dialog);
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
