// A kit over a scratch folder with the pictures the row controls draw: a six-frame check
// strip whose frames are solid colours, a row picture, a two-frame image strip, a
// separator and a title font entry; controls are loaded from XML text under a recording
// parent and painted onto a DIB canvas.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit/DuiSystem.h"
#include "kit/XmlAccess.h"
#include "platform/GdiObject.h"
#include "tests/kit/BitmapFile.h"
#include "tests/kit/KitFixture.h"
#include "tests/kit/PixelCanvas.h"
#include "tests/kit/TestControls.h"

namespace liststest {

// Frame f of the check strip is kCheckColors[f]; frames are 16 x 16.
inline const COLORREF kCheckColors[6] = {RGB(200, 0, 0),   RGB(0, 160, 0),   RGB(0, 0, 200),
                                         RGB(200, 200, 0), RGB(0, 200, 200), RGB(200, 0, 200)};
inline const COLORREF kRowImageColor = RGB(30, 90, 150);    // 20 x 20
inline const COLORREF kTallImageColor = RGB(120, 60, 10);   // 12 x 40
inline const COLORREF kStripColors[2] = {RGB(250, 120, 0), RGB(90, 0, 160)};  // 2 frames of 10 x 10
inline const COLORREF kBackground = RGB(40, 40, 40);

class RowControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"check.bmp", kittest::BitmapFileBytes(96, 16, [](int x, int) { return kCheckColors[x / 16]; }));
    m_kit.Write(L"row.bmp", kittest::BitmapFileBytes(20, 20, [](int, int) { return kRowImageColor; }));
    m_kit.Write(L"tall.bmp", kittest::BitmapFileBytes(12, 40, [](int, int) { return kTallImageColor; }));
    m_kit.Write(L"strip.bmp", kittest::BitmapFileBytes(20, 10, [](int x, int) { return kStripColors[x / 10]; }));
    m_kit.Write(L"sep.bmp", kittest::BitmapFileBytes(4, 2, [](int, int) { return RGB(0, 0, 0); }));
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(
      <res type="img" name="checks" file="check.bmp"/>
      <res type="img" name="face" file="row.bmp"/>
      <res type="font" name="heading" font="Tahoma" size="18" bold="true"/>
      <res type="str" name="greeting" value="Hello"/>
    )"));
    m_system = m_kit.Start();
    // Controls built inside cells need a window to be built for.
    m_host = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    m_bitmaps = platform::LiveGdiHandleCount(platform::GdiHandleKind::Bitmap);
  }
  void TearDown() override {
    if (m_host != nullptr) DestroyWindow(m_host);
    EXPECT_EQ(m_bitmaps, platform::LiveGdiHandleCount(platform::GdiHandleKind::Bitmap)) << "a bitmap was left behind";
  }

  // A control of class T loaded from xml (its root element) and placed at rc.
  template <class T>
  std::unique_ptr<T> Load(const std::wstring& xml, CRect rc) {
    XmlDocumentHolder doc;
    EXPECT_TRUE(doc.LoadFromText(xml.c_str(), 0));
    auto control = std::make_unique<T>(m_host, &m_parent);
    XmlNodeHandle root = doc.GetChild(T::GetFactoryTag());
    EXPECT_TRUE(root.IsValid());
    control->LoadFromXmlNode(root, TRUE);
    control->SetBounds(rc);
    return control;
  }

  // Paints a control with a stale image onto a canvas filled with kBackground.
  template <class T>
  void Paint(T& control, testsupport::PixelCanvas& canvas) {
    canvas.Fill(kBackground);
    control.SetImageCurrent(FALSE);
    control.DrawContent(canvas.dc(), control.GetBounds());
  }

  kittest::ScratchKit m_kit;
  DuiSystem* m_system = nullptr;
  kittest::RecordingParent m_parent{CRect(0, 0, 400, 400)};
  HWND m_host = nullptr;

 private:
  long m_bitmaps = 0;
};

// The background seen through the rows' white veil of `transparency` percent.
inline COLORREF Veiled(COLORREF under, int transparency) {
  const int alpha = (100 - transparency) * 255 / 100;
  auto mix = [alpha](int s) { return (s * alpha + 255 * (255 - alpha)) / 255; };
  return RGB(mix(GetRValue(under)), mix(GetGValue(under)), mix(GetBValue(under)));
}

// A handler that deletes rows (or all of them) from inside every event it receives from
// `rows`, a list or grid control.
template <typename Rows>
class RowDeletingParent : public kittest::RecordingParent {
 public:
  using RecordingParent::RecordingParent;
  LRESULT OnChildEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) override {
    RecordingParent::OnChildEvent(id, event, wParam, lParam);
    if (rows == nullptr) return 0;
    if (++count % 3 == 0) {
      rows->ClearRows();
    } else {
      rows->DeleteRow(static_cast<int>(wParam));
      rows->DeleteRow(0);
    }
    return 0;
  }
  Rows* rows = nullptr;
  int count = 0;
};

}  // namespace liststest
