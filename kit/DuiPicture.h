// A picture that only draws: one image in the control's rectangle, at its own size and
// aligned, tiled, stretched, or as a nine-grid with one or four border sizes. Dialogs
// use it for their frame picture.
#pragma once

#include <windows.h>

#include "kit/AttributeTable.h"
#include "kit/ControlBaseFont.h"
#include "kit/ControlFactoryRecord.h"

enum PictureDrawMode : int {
  PICTURE_NORMAL = 0,
  PICTURE_TILE = 1,
  PICTURE_EXTRUDE = 2,
  PICTURE_FRAME = 3,
  PICTURE_MID = 4,
};

class CDuiPicture : public CControlBaseFont {
 protected:
  int m_drawMode = PICTURE_NORMAL;
  int m_frameSize = 3;
  int m_leftWidth = 0;
  int m_topHeight = 0;
  int m_rightWidth = 0;
  int m_bottomHeight = 0;

 public:
  // The form the control registry uses.
  CDuiPicture(HWND host, CDuiObject* parent);
  // The form a dialog uses for its frame picture: fixed id 903, no title, default font.
  CDuiPicture(HWND host, CDuiObject* parent, CRect rc);
  ~CDuiPicture() override = default;

  static LPCWSTR GetFactoryTag() { return L"img"; }

  // Attributes
  int GetDrawMode() const { return m_drawMode; }
  int GetFrameSize() const { return m_frameSize; }

  // Operations
  // Nine-grid with one border size. FALSE, and no repaint, when that is already the mode.
  BOOL SetFrameMode(int frameSize);
  // Nine-grid with four border sizes; always repaints.
  BOOL SetMidMode(int leftWidth, int topHeight, int rightWidth, int bottomHeight);

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  // A picture to draw.
  BOOL HasLook() const override { return m_image.image != nullptr && m_image.width > 0 && m_image.height > 0; }

 private:
  static const kit::AttributeRow<CDuiPicture> kAttributes[];


  void RedrawRefreshed();
  void DrawByMode(Gdiplus::Graphics& graphics, CRect area);
  BOOL HasClearCentre() const;
  void DrawBorderOnly(CDC* pDC, CRect rcUpdate);
};
