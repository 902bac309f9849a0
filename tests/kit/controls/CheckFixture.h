// A kit over a scratch folder holding a six-frame strip of plain colours, a canvas to draw
// on, and a parent that notes what the control reported and what it looked like then.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShapeCanvas.h"
#include "tests/kit/KitFixture.h"

namespace controltest {

// The frames of the strip: 10 x 10 pixels each, one colour per look.
const COLORREF kFrameColors[6] = {RGB(250, 0, 0),   RGB(0, 250, 0),   RGB(0, 0, 250),
                                  RGB(250, 250, 0), RGB(0, 250, 250), RGB(250, 0, 250)};
const COLORREF kBackground = RGB(40, 40, 40);

// A 24-bit bottom-up BMP of six 10 x 10 frames side by side.
inline std::string SixFrameStrip() {
  const int width = 60, height = 10, stride = width * 3;
  const int imageBytes = stride * height;
  std::string bmp(54 + imageBytes, '\0');
  auto put32 = [&bmp](size_t at, unsigned value) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<unsigned>(bmp.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  bmp[26] = 1;
  bmp[28] = 24;
  put32(34, imageBytes);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const COLORREF c = kFrameColors[x / 10];
      const size_t at = 54 + y * stride + x * 3;
      bmp[at] = static_cast<char>(GetBValue(c));
      bmp[at + 1] = static_cast<char>(GetGValue(c));
      bmp[at + 2] = static_cast<char>(GetRValue(c));
    }
  }
  return bmp;
}

// A parent that runs a probe on every reported event, so a test can see the control's
// state at the moment its event arrived.
class ProbingParent : public kittest::RecordingParent {
 public:
  using RecordingParent::RecordingParent;
  LRESULT OnChildEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) override {
    if (probe) probe();
    return RecordingParent::OnChildEvent(id, event, wParam, lParam);
  }
  std::function<void()> probe;
};

// A parent that stands in for a dialog or popup window whose list of controls (owned
// here) is what radio groups walk.
class WindowParent : public kittest::RecordingParent {
 public:
  using RecordingParent::RecordingParent;
  ~WindowParent() override {
    for (CControlBase* control : controls) delete control;
  }
  const std::vector<CControlBase*>* GetWindowControls() const override { return &controls; }
};

class KitCanvasTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    m_kit.Write(L"six.bmp", SixFrameStrip());
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(
      <res type="str" name="product" value="Tessamond"/>
    )"));
    m_system = m_kit.Start();
    Canvas().Fill(kBackground);
  }

  kittest::ScratchKit m_kit;
  DuiSystem* m_system = nullptr;
};

}  // namespace controltest
