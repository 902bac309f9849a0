// Controls reaching the window they paint into: invalidation, focus and screen points.
#include <gtest/gtest.h>

#include "TestControls.h"

namespace {

using kittest::RecordingParent;

// A visible popup STATIC window at (100,80), 200x150. It is validated at construction so Pending()
// starts empty.
class HostWindow {
 public:
  HostWindow() {
    m_hwnd = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 100, 80, 200, 150, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    Validate();
  }
  ~HostWindow() { DestroyWindow(m_hwnd); }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  HWND Get() const { return m_hwnd; }
  void Validate() const { ValidateRect(m_hwnd, nullptr); }
  // The pending update rectangle; empty when nothing is invalid.
  CRect Pending() const {
    CRect rc;
    // GetUpdateRect returns zero when there is no update region, and then rc is made explicitly
    // empty.
    if (!GetUpdateRect(m_hwnd, &rc, FALSE)) rc.SetRectEmpty();
    return rc;
  }

 private:
  HWND m_hwnd = nullptr;
};

TEST(ControlHost, InvalidatesItsHostOrTheDialogWindowButNeverThroughAPopup) {
  HostWindow host;
  ASSERT_NE(nullptr, host.Get());
  CRect area(10, 20, 30, 40);

  // A control that has its own HWND invalidates that window directly.
  CControlBase hosted(host.Get(), nullptr);
  hosted.InvalidateInHost(&area, FALSE);
  EXPECT_EQ(area, host.Pending());
  host.Validate();

  // This parent has a window but no owner, so a nested control without a window reaches it through
  // the parent chain.
  RecordingParent dialog(CRect(), L"dlg");
  dialog.window = host.Get();
  CControlBase inDialog(nullptr, &dialog);
  auto* nested = new CControlBase(nullptr, &inDialog);
  inDialog.AppendChild(nested);
  nested->InvalidateInHost(&area, TRUE);
  EXPECT_EQ(area, host.Pending());
  host.Validate();

  // A parent with an owner is treated as a popup: invalidation is dropped even though it has a
  // window.
  RecordingParent popup(CRect(), L"popup");
  popup.window = host.Get();
  popup.owner = &dialog;
  CControlBase inPopup(nullptr, &popup);
  inPopup.InvalidateInHost(&area, TRUE);
  EXPECT_TRUE(host.Pending().IsRectEmpty());

  CControlBase orphan(nullptr, nullptr);
  orphan.InvalidateInHost(&area, TRUE);  // nowhere to go: nothing happens
  EXPECT_TRUE(host.Pending().IsRectEmpty());
}

TEST(ControlHost, PointsAndFocusGoThroughTheOwningDialogAlsoFromPopups) {
  HostWindow host;
  RecordingParent dialog(CRect(), L"dlg");
  dialog.window = host.Get();
  RecordingParent popup(CRect(), L"popup");
  popup.owner = &dialog;
  CControlBase inPopup(nullptr, &popup);

  // The popup itself has no window, so the host HWND, screen points and focus are all resolved
  // through its owner dialog.
  EXPECT_EQ(host.Get(), inPopup.GetHostHwnd());
  CPoint point(5, 6);
  inPopup.ClientToScreenInHost(&point);
  POINT expected = {5, 6};
  ClientToScreen(host.Get(), &expected);
  EXPECT_EQ(CPoint(expected), point);

  EXPECT_TRUE(inPopup.FocusHostWindow());
  EXPECT_EQ(host.Get(), GetFocus());

  CControlBase orphan(nullptr, nullptr);
  // A control with no host leaves the point as it was and reports a null HWND.
  CPoint unchanged(5, 6);
  orphan.ClientToScreenInHost(&unchanged);
  EXPECT_EQ(CPoint(5, 6), unchanged);
  EXPECT_EQ(nullptr, orphan.GetHostHwnd());
}

}  // namespace
