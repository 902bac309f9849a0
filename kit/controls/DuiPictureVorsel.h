// "imgvorsel": the kit's picture under a class and tag of its own that reports mouse
// moves, presses and releases with the pointer's coordinates, so a plain image can serve
// as a hot spot, and that shows nothing while its sub-show flag is off. The drawing and
// attributes are the picture's own code.
#pragma once

#include <windows.h>

#include "kit/ControlFactoryRecord.h"
#include "kit/DuiPicture.h"

class CDuiPictureVorsel : public CDuiPicture {
 public:
  // The form the control registry uses.
  CDuiPictureVorsel(HWND host, CDuiObject* parent) : CDuiPicture(host, parent) {}
  // The form for code: id and visibility as given, enabled and responsive.
  CDuiPictureVorsel(HWND host, CDuiObject* parent, UINT id, CRect rc, BOOL visible);
  ~CDuiPictureVorsel() override = default;

  static LPCWSTR GetFactoryTag() { return L"imgvorsel"; }

  // Operations
  // FALSE and nothing happens when mode is the current one and, for "frame" (3), the
  // frame size is too; otherwise both are stored, the look repainted, and TRUE.
  BOOL SetDrawMode(int mode, int frameSize);

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override {
    return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
  }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  // Each reports its event with (x, y) of the point and answers TRUE, whatever the point
  // and the control's state.
  BOOL HandleMouseMove(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonDown(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonUp(UINT flags, CPoint point) override;
};
