// Base of the controls that show a title in a font, aligned, or an image strip cut into
// frames: buttons, check boxes, pictures, scroll bars, panels and most standard controls.
#pragma once

#include <windows.h>

#include "kit/ControlBase.h"
#include "kit/ImageSlot.h"

// Alignment codes of "align" and "valign".
enum TextAlignment : UINT {
  ALIGN_LEFT = 0,
  ALIGN_CENTER = 0x4000,
  ALIGN_RIGHT = 0x8000,
  VALIGN_TOP = 0,
  VALIGN_MIDDLE = 0x1000,
  VALIGN_BOTTOM = 0x2000,
};

// The DrawText flag of a horizontal (DT_LEFT, DT_CENTER, DT_RIGHT) or vertical (DT_TOP,
// DT_VCENTER, DT_BOTTOM) code; 0 for any other code.
UINT AlignToDrawTextFlags(UINT align);
UINT VAlignToDrawTextFlags(UINT valign);

class CControlBaseFont : public CControlBase {
 protected:
  CString m_title;
  CString m_fontFace;
  int m_fontSize = 12;  // pixels
  int m_fontStyle = 0;  // bold 1, italic 2, underline 4, strikeout 8
  UINT m_align = ALIGN_LEFT;
  UINT m_valign = VALIGN_TOP;
  ImageSlot m_image;    // width is that of one frame
  int m_frameCount = 4;

 public:
  // The form the control registry uses.
  CControlBaseFont(HWND host, CDuiObject* parent);
  // The form for controls that code builds itself.
  CControlBaseFont(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title, BOOL visible,
                   BOOL disabled, BOOL response, CString face, int size, int style);
  ~CControlBaseFont() override = default;

  // Attributes
  const CString& GetFontFace() const { return m_fontFace; }
  int GetFontSize() const { return m_fontSize; }
  int GetFontStyle() const { return m_fontStyle; }
  UINT GetHorizontalAlignment() const { return m_align; }
  UINT GetVerticalAlignment() const { return m_valign; }
  Gdiplus::Image* GetImage() const { return m_image.image.get(); }
  int GetImageFrameWidth() const { return m_image.width; }
  int GetImageHeight() const { return m_image.height; }
  int GetImageFrameCount() const { return m_frameCount; }

  // Operations
  // Stores the title and asks the parent to repaint the control.
  void SetTitleAndRedraw(CString title);
  // The count of frames the next image is cut into; below 1 counts as 1.
  void SetImageFrameCount(int count);
  // A text with a '.' names a file; anything else is a resource number, tried as "PNG"
  // and then as "BMP".
  BOOL LoadImageBySpec(CString text);
  HRESULT ApplyImageAttribute(CString value, BOOL loading);
  HRESULT ApplySkinAttribute(CString value, BOOL loading);
  HRESULT ApplyFontAttribute(CString value, BOOL loading);

  // Overridables
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  // No repaint.
  virtual void SetTitleText(CString title) { m_title = title; }
  virtual CString GetTitleText() const { return m_title; }
  // The setters of alignment and font repaint only when something changed.
  virtual void SetTextAlignment(UINT align, UINT valign);
  virtual void SetHorizontalAlignment(UINT align);
  virtual void SetVerticalAlignment(UINT valign);
  virtual void SetTextFont(CString face, int size, int style);
  // Load the control image and ask for a repaint; FALSE leaves the control without one.
  virtual BOOL SetImageFile(CString name);
  virtual BOOL SetImageResource(UINT id, CString type);

 protected:
  void RedrawIfShown();

 private:
  static const kit::AttributeRow<CControlBaseFont> kAttributes[];

  HRESULT ApplyImageCount(const CString& value, BOOL loading);
};
