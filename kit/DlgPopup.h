// Base of every popup window of the kit (menus, drop-down lists, the skin picker).
//
// A popup is a top-level tool window owned by the window that opens it, a timer owner (a
// 30 ms animation tick for its controls) and an object of the kit's tree with the tag
// "popup". It builds its controls from popup XML, paints them itself into a 32-bit bitmap
// that it hands to UpdateLayeredWindow (per-pixel alpha, colour key or a constant
// translucency), routes mouse and key input to them, closes itself when it loses
// activation unless "autoclose" is 0, tells its owner window once when it closes, and
// deletes itself after its window is destroyed, but never while one of its own messages
// or its tick is still running: a handler reached from a click, key or tick (a combo
// box's choice, a menu row, a control closing its popup) may run a nested message loop,
// or close the popup at once, and the popup's route is still on the stack when it
// returns. The object then goes when control returns to the message loop that was
// running when it closed (CWndHold).
//
// Openers never keep a plain pointer to a popup: the popup may have closed and freed
// itself at any message. They keep its window handle or a WeakRef of the popup's own type
// (WeakRef<CDuiMenu>, WeakRef<CPopupList>) and check it before each use.
//
// UI thread only; the animation tick arrives there too (CTimer posts it).
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <memory>
#include <vector>

#include "kit/AttributeTable.h"
#include "kit/ControlBudget.h"
#include "kit/DuiObject.h"
#include "kit/Timer.h"
#include "platform/CString.h"
#include "platform/DeviceContext.h"
#include "platform/GdiObject.h"
#include "platform/Geometry.h"
#include "platform/Wnd.h"

class CControlBase;
class XmlDocumentHolder;
class XmlNodeHandle;

class CDlgPopup : public CWnd, public CTimer, public CDuiObject {
 public:
  // How the background picture fills the window ("bkmode").
  enum BackgroundMode { kModeImage = 0, kModeFrame = 1, kModeMid = 2 };

 protected:
  // Set when the window is created and when the controls are loaded; cleared when
  // closing is requested.
  BOOL m_open = FALSE;
  BOOL m_tracking = FALSE;    // TrackMouseEvent is active
  BOOL m_buttonHeld = FALSE;  // the left button went down on the hovered control
  BOOL m_doubleClick = FALSE;
  BOOL m_captured = FALSE;
  // The control, popup or dialog that opened the popup; reads NULL once that is gone.
  WeakRef<CDuiObject> m_ownerObject;
  std::shared_ptr<Gdiplus::Image> m_background;
  int m_backgroundWidth = 0;
  int m_backgroundHeight = 0;
  int m_x = 0;  // screen position given at creation
  int m_y = 0;
  int m_width = 0;
  int m_height = 0;
  UINT m_messageId = 0;  // sent to the owner window when the popup closes
  int m_backgroundMode = kModeFrame;
  BOOL m_bkAlpha = TRUE;
  int m_translucent = 255;
  int m_frameSize = 4;
  int m_borderLeft = 0;
  int m_borderTop = 0;
  int m_borderRight = 0;
  int m_borderBottom = 0;
  BOOL m_created = FALSE;
  BOOL m_autoClose = TRUE;
  BOOL m_topmost = TRUE;
  int m_imageEcm = 0;
  std::vector<CControlBase*> m_controls;     // owned, in XML order
  std::vector<CControlBase*> m_decorations;  // owned; "area" and "frame", never hit-tested
  CControlBase* m_hoveredControl = nullptr;  // in m_controls
  CControlBase* m_focusControl = nullptr;    // in m_controls
  UINT m_timerId = 0;
  CString m_contentFile;
  CString m_contentText;

  // The owner window has been told that the popup closes; it is told only once.
  BOOL m_closeReported = FALSE;
  // The last frame handed to UpdateLayeredWindow: a 32-bit bottom-up DIB section kept
  // between paints (made again when the size changes), with what the update was given.
  CBitmap m_frame;
  const DWORD* m_frameBits = nullptr;
  CSize m_frameBitmapSize;
  DWORD m_frameFlags = 0;
  BYTE m_frameAlpha = 255;
  // The size last asked for the window (its creation or a resize), before the window
  // system's own limits, which would hide what the skin asked for.
  CSize m_askedSize;
  // A size outside the screens was logged; later ones are fitted quietly.
  BOOL m_sizeReported = FALSE;

 public:
  CDlgPopup();
  ~CDlgPopup() override;

  // Creation. rc is in screen coordinates; "width" and "height", when both are set,
  // replace its size. The window starts hidden (a picture in "image" mode shows it at
  // once). FALSE when the window cannot be made: the object then stays the caller's.
  BOOL CreatePopup(CRect rc, UINT uMessageID, HWND parent);
  BOOL CreatePopup(CRect rc, UINT uMessageID, CWnd* parent) {
    return CreatePopup(rc, uMessageID, parent != nullptr ? parent->GetSafeHwnd() : HWND(nullptr));
  }
  // As CreatePopup with the size of rc, the given mode and frame size, and a background
  // picture from a PNG resource or a picture file.
  BOOL CreatePopupWithResourceImage(CRect rc, UINT uMessageID, UINT uResourceId, int nMode, int nFrameSize,
                                    HWND parent);
  BOOL CreatePopupWithImageFile(CRect rc, UINT uMessageID, CString file, int nMode, int nFrameSize,
                                HWND parent);

  // Content. Both return TRUE whether or not anything loaded.
  // Both answer FALSE when the handler's ready call took the popup away (deleted it or
  // its window, or released the kit): the caller uses the popup no more then.
  BOOL LoadContentFile(CString name);
  BOOL LoadContentText(CString text);

  // Attributes
  void SetOwnerObject(CDuiObject* owner);
  BOOL IsOpen() const { return m_open; }
  // Open with its window there: an opener that allows one popup at a time waits for no
  // more than this. A popup whose window went, or is about to, is not open so, though its
  // object may wait a while to be freed.
  BOOL IsWindowOpen() const { return m_open && IsWindow(); }
  BOOL IsCreated() const { return m_created; }
  UINT GetMessageId() const { return m_messageId; }
  int GetPopupWidth() const { return m_width; }
  int GetPopupHeight() const { return m_height; }
  int GetBackgroundMode() const { return m_backgroundMode; }
  BOOL GetBkAlpha() const { return m_bkAlpha; }
  int GetTranslucent() const { return m_translucent; }
  int GetFrameSize() const { return m_frameSize; }
  BOOL IsAutoClose() const { return m_autoClose; }
  BOOL IsTopmost() const { return m_topmost; }
  BOOL HasBackgroundImage() const { return m_background != nullptr; }
  CSize GetBackgroundSize() const { return CSize(m_backgroundWidth, m_backgroundHeight); }
  UINT GetAnimationTimerId() const { return m_timerId; }
  const CString& GetContentFile() const { return m_contentFile; }
  const CString& GetContentText() const { return m_contentText; }
  const std::vector<CControlBase*>& GetControls() const { return m_controls; }
  const std::vector<CControlBase*>& GetDecorations() const { return m_decorations; }
  CControlBase* GetHoveredControl() const { return m_hoveredControl; }
  // The last painted frame: its size, a pixel as 0xAARRGGBB (0 outside the frame), and
  // the flags and constant alpha UpdateLayeredWindow was given.
  CSize GetFrameBitmapSize() const { return m_frameBitmapSize; }
  DWORD GetFramePixel(int x, int y) const;
  DWORD GetFrameUpdateFlags() const { return m_frameFlags; }
  BYTE GetFrameConstantAlpha() const { return m_frameAlpha; }

  // Operations
  CControlBase* CreateChildForTag(CString tag);
  // Controls in list order (each with its descendants), then the decorations.
  CControlBase* FindControlById(UINT id);
  CControlBase* FindControlByName(CString name);
  // The cursor position handled as a plain mouse move.
  void RefreshHoverAtCursor();
  // To the owner window; FALSE without one.
  BOOL SendToParentWindow(UINT msg, WPARAM wParam, LPARAM lParam);
  BOOL PostToParentWindow(UINT msg, WPARAM wParam, LPARAM lParam);
  // An event with the popup's own id to the object that opened it.
  void SendEventToOwner(UINT uEvent, WPARAM wParam, LPARAM lParam);
  void SetFocusControl(CControlBase* control);
  CControlBase* GetFocusControl() const { return m_focusControl; }
  CControlBase* FindNextTabStop();
  CControlBase* FindPrevTabStop();
  void SetFrameSize(int size);
  // Background pictures; the size is kept on success, and the window repainted.
  BOOL LoadBackgroundFile(CString file);
  BOOL LoadBackgroundResource(UINT id);
  // Posts WM_CLOSE and clears the open flag (the form menu items call).
  void RequestCloseNow();
  // Paints at once through the window DC.
  void PaintPopupNow();

  // Overridables
  CDuiObject* GetOwnerObject() const override { return m_ownerObject.Get(); }
  HWND GetObjectWindow() const override { return m_hWnd; }
  const std::vector<CControlBase*>* GetWindowControls() const override { return &m_controls; }
  CControlBase* SearchControlById(UINT id) override { return FindControlById(id); }
  CControlBase* SearchControlByName(const CString& name) override { return FindControlByName(name); }
  CControlBase* GetWindowFocusControl() const override { return m_focusControl; }
  void SetWindowFocusControl(CControlBase* control) override { m_focusControl = control; }

  virtual void OnPopupCreated(CRect rcClient);
  virtual void CreateChildrenFromXml(CRect rc, XmlNodeHandle node);
  virtual void PaintPopupBackground(CDC* pDC, CRect rcClient);
  virtual void PaintPopupContent(CDC* pDC, CRect rcClient);
  virtual BOOL HandlePopupMouseMove(CPoint point);
  virtual BOOL HandlePopupLeftButtonDown(CPoint point);
  virtual BOOL HandlePopupLeftButtonUp(CPoint point);
  virtual BOOL HandlePopupLeftDoubleClick(CPoint point);
  virtual BOOL HandlePopupKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual LRESULT RouteEventToControl(UINT uID, UINT uEvent, WPARAM wParam, LPARAM lParam);
  virtual BOOL RequestClose();
  virtual CControlBase* SetControlBounds(CControlBase* control, CRect rc);
  virtual CControlBase* SetControlBoundsById(UINT id, CRect rc);
  virtual CControlBase* ShowControl(CControlBase* control, BOOL bShow);
  virtual CControlBase* ShowControlById(UINT id, BOOL bShow);
  virtual CControlBase* DisableControl(CControlBase* control, BOOL bDisable);
  virtual CControlBase* DisableControlById(UINT id, BOOL bDisable);
  virtual void RefreshAllControls();
  // Whether the popup is as tall as its rows (a drop-down list, a menu). Such a popup taller
  // than the screens is the usual long list, not a fault of its markup: it is fitted to them
  // without a word.
  virtual BOOL IsTallAsItsRows() const { return FALSE; }

  void OnTimerTick(UINT uTimerID) override;

  BOOL MatchesTag(LPCTSTR tag) const override;
  LRESULT OnChildEvent(UINT uID, UINT uEvent, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnChildRedraw(CRect rc, BOOL bRefreshImage, CControlBase* child) override;
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  // FALSE only when the handler's ready call took the popup away (see ObjectWatch): the
  // object may be freed by then, and the caller must not touch it.
  BOOL LoadFromXmlNode(XmlNodeHandle node, BOOL bLoadChildren) override;

 protected:
  // Message handlers
  void PostNcDestroy() override;
  int OnCreate(LPCREATESTRUCTW cs) override;
  void OnWindowPosChanging(WINDOWPOS* pos) override;
  void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) override;
  LRESULT OnNcHitTest(CPoint screenPoint) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  BOOL OnNcActivate(BOOL active) override;
  void OnMouseLeave() override;
  void OnMouseHover(UINT flags, CPoint point) override;
  void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnClose() override;
  void OnPaint() override;
  void OnDestroy() override;

  // Implementation
  void PaintPopup(CDC* pDC);
  // The mouse-move steps that both WM_MOUSEMOVE and RefreshHoverAtCursor take.
  void HandleMouseMoveAt(UINT flags, CPoint point);
  HRESULT ApplyBackgroundImageAttribute(CString value, BOOL loading);
  // The content file, or words for the content text, for messages.
  CString ContentSourceName() const;
  // Logs that the content's load was refused and drops the controls built from it.
  virtual void RefuseContent();
  // Builds the content from a document parsed inside building, the content's load.
  BOOL LoadContent(const XmlDocumentHolder& document, const kit::ControlBudget::Scope& building);

 private:
  static const kit::AttributeRow<CDlgPopup> kAttributes[];


  CControlBase* FindTabStop(BOOL backward);
  // Stores a new frame bitmap of size when the current one differs; FALSE when none can be
  // made.
  BOOL PrepareFrame(CSize size);
};

// Frees a popup whose CreatePopup failed: without a window it cannot free itself. One whose
// window was made and destroyed again during the creation went with that window already;
// the weak reference tells the two apart.
void FreeUnopenedPopup(const WeakRef<CDlgPopup>& popup);
