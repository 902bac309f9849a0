// "edit": a text entry box the kit draws itself (a four-frame background, an optional
// picture at the left, an optional picture or picture button at the right, and the text or
// the tip as a placeholder), with a system edit window over its input area only while it is
// being edited. Editing starts when the box takes the dialog's keyboard focus or a press in
// its input area, and ends when it loses the focus, its small button is pressed, or it is
// disabled, hidden or destroyed; only the end of editing copies the typed text into the
// title.
//
// Presses and releases are reported to the parent with the box's own id in the place of
// the event code and (part, phase) as parameters: part 1 the small button, 2 the input
// area; phase 1 pressed, 2 released. The combo box opens its list on these reports.
//
// The native window is made, read and destroyed on the thread of the window that holds
// the box only; it follows the box's place when a panel around it scrolls.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <memory>

#include "kit/ControlBaseFont.h"
#include "kit/ControlFactoryRecord.h"
#include "kit/ImageSlot.h"
#include "kit/NativeChildPlacement.h"
#include "platform/EditCtrl.h"
#include "platform/GdiObject.h"

class CDuiEdit : public CControlBaseFont {
 public:
  // The parts and phases of the reports.
  static constexpr LPARAM kPartSmallImage = 1;
  static constexpr LPARAM kPartInput = 2;
  static constexpr LPARAM kPhasePressed = 1;
  static constexpr LPARAM kPhaseReleased = 2;

 protected:
  // One of the two side pictures, cut into frames by its shape (see ApplyFrameRule).
  struct SidePicture {
    ImageSlot slot;  // the whole picture
    int frameWidth = 0;
    int height = 0;
    int frameCount = 0;
  };

  SidePicture m_left;
  SidePicture m_small;
  BOOL m_smallIsButton = FALSE;  // the small picture is a four-frame button

  BOOL m_password = FALSE;
  BOOL m_multiline = FALSE;
  BOOL m_wantReturn = TRUE;
  BOOL m_autoHScroll = FALSE;
  BOOL m_autoVScroll = FALSE;
  BOOL m_number = FALSE;
  BOOL m_readOnly = FALSE;
  int m_maxChar = -1;  // 0 or less: no limit

  // Set while the box holds the dialog's keyboard focus and while its small button is
  // toggled down.
  BYTE m_down = 0;
  // Set from a press on the small button until the next left release.
  BYTE m_pressed = 0;
  int m_imageState = 0;  // frame of the side pictures: 0 normal, 1 over, 2 down, 3 disabled
  int m_editState = 0;   // frame of the background, same codes
  CRect m_inputArea;
  Gdiplus::ARGB m_textColor = 0xFF000000;
  Gdiplus::ARGB m_tipColor = 0xFF000000;
  CFont m_editFont;  // the native window's font only
  std::unique_ptr<CEdit> m_nativeEdit;
  // Where the native window was last placed, client coordinates of the host.
  kit::NativeChildPlace m_nativePlace;

 public:
  // The form the control registry uses.
  CDuiEdit(HWND host, CDuiObject* parent);
  CDuiEdit(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title, BOOL password, BOOL visible,
           BOOL disabled);
  ~CDuiEdit() override;

  static LPCWSTR GetFactoryTag() { return L"edit"; }

  // Attributes
  BOOL IsPassword() const { return m_password; }
  BOOL IsMultiline() const { return m_multiline; }
  BOOL IsReadOnly() const { return m_readOnly; }
  int GetMaxChar() const { return m_maxChar; }
  BOOL IsDown() const { return m_down != 0; }
  BOOL IsPressed() const { return m_pressed != 0; }
  int GetImageState() const { return m_imageState; }
  int GetEditState() const { return m_editState; }
  const CRect& GetInputArea() const { return m_inputArea; }
  Gdiplus::ARGB GetTextColor() const { return m_textColor; }
  Gdiplus::ARGB GetTipColor() const { return m_tipColor; }
  int GetLeftFrameWidth() const { return m_left.frameWidth; }
  int GetLeftFrameCount() const { return m_left.frameCount; }
  int GetSmallFrameWidth() const { return m_small.frameWidth; }
  int GetSmallImageHeight() const { return m_small.height; }
  int GetSmallFrameCount() const { return m_small.frameCount; }
  BOOL IsSmallImageButton() const { return m_smallIsButton; }
  BOOL IsSmallImageDown() const { return m_imageState == 2 ? TRUE : FALSE; }
  // The native edit window while the box is being edited; NULL otherwise.
  CEdit* GetNativeEdit() const { return m_nativeEdit.get(); }
  // The small picture's place; empty without a small picture.
  CRect GetSmallImageRect() const;

  // Operations
  // The typed text: the native window's text is first copied into the title.
  CString GetEditText();
  void CreateEditFont();
  void CreateNativeEdit();
  void DestroyNativeEdit();
  HRESULT ApplyLeftImageAttribute(CString value, BOOL loading);
  HRESULT ApplySmallImageAttribute(CString value, BOOL loading);
  BOOL LoadLeftImageResource(UINT id, CString type);
  BOOL LoadLeftImageFile(CString file);
  BOOL LoadSmallImageResource(UINT id, CString type);
  BOOL LoadSmallImageFile(CString file);

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  BOOL IsPointInInputArea(CPoint point) override;
  void ApplyBounds(CRect rc) override;
  void ShowOwnedWindow(BOOL show) override;
  void SetDisabledFlag(BOOL disable) override;
  BOOL SetKeyboardFocus(BOOL focus) override;
  BOOL HandleMouseMove(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonDown(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonUp(UINT flags, CPoint point) override;
  BOOL HandleKeyDown(UINT key, UINT repeatCount, UINT modifiers) override;
  BOOL HandleTimerTick() override;
  LRESULT DispatchControlEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) override;
  void SetTitleText(CString title) override;

 protected:
  // Reports (part, phase) to the parent; FALSE when the box was deleted meanwhile.
  void ReportPart(LPARAM part, LPARAM phase);
  // Asks the parent to repaint the bounds when a state differs from the remembered ones.
  BOOL RedrawIfStatesChanged(int imageBefore, int editBefore);
  // Moves the native window to where the input area is shown now, clipped to the panels
  // around the box.
  void PlaceNativeEdit();
  // How far the box's place in the host window lies from its bounds: the panels around it
  // hold it in their scrolled content.
  CPoint ShiftToHost() const;

 private:
  static const kit::AttributeRow<CDuiEdit> kAttributes[];

  void InitDefaults();
  HRESULT ApplyLeftImage(const CString& value, BOOL loading) { return ApplyLeftImageAttribute(value, loading); }
  HRESULT ApplySmallImage(const CString& value, BOOL loading) { return ApplySmallImageAttribute(value, loading); }
  HRESULT ApplyTextColor(const CString& value, BOOL loading);
  HRESULT ApplyTipColor(const CString& value, BOOL loading);
  HRESULT ApplySideImage(BOOL small, const CString& value, BOOL loading);
  BOOL TakeSidePicture(SidePicture& picture, BOOL small, ImageSlot& loaded);
  BOOL OnOwnerThread() const;
  // The native window's rectangle in the box's own coordinates.
  CRect NativeEditRect() const;
};
