// The kit's top-level window: a dialog whose content is a tree of kit controls read from a
// dialog XML file rather than Windows controls.
//
// The window is made from an empty dialog template; WM_INITDIALOG builds everything from
// the XML in a fixed order (attributes, "base" controls, "body" controls, queued control
// values, background, shadow, the 30 ms animation timer, the tooltip) and then tells the
// attached handler the dialog is ready. The dialog paints through one memory bitmap, has
// no non-client area of its own (it does its own hit testing for sizing), routes mouse and
// key input to its controls and keeps the hover and keyboard focus bookkeeping.
//
// Sections of the implementation: DlgBase.cpp (construction, XML, lookup), DlgBaseWindow.cpp
// (painting, frame, private messages, timers), DlgBaseInput.cpp (mouse, keys, focus, tooltip,
// events of controls).
//
// UI thread only. The object is owned by whoever constructed it (the kit), never by its
// window: destroying the window leaves the object alive. A dialog deleted while one of its
// own messages, ticks or control events is being handled (a click handler closing its
// dialog) goes through DeleteSafely: it loses its window and timers at once and the object
// lives until control returns to the message loop that was running then, so the routes
// still on the stack read a whole dialog.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

#include "kit/AttributeTable.h"
#include "kit/ControlBase.h"
#include "kit/DuiObject.h"
#include "kit/ImageSlot.h"
#include "kit/PictureBudget.h"
#include "kit/Timer.h"
#include "kit/WndShadow.h"
#include "platform/DeviceContext.h"
#include "platform/Dialog.h"
#include "platform/GdiObject.h"
#include "platform/ToolTipCtrl.h"

class CControlBase;
class CDlgPopup;
class CDlgSkin;
class CDuiMenu;
class CDuiHandler;
class XmlDocumentHolder;
class XmlNodeHandle;

// A control value queued before the dialog's window exists; applied once while it
// initialises. An empty control name with kind "width" or "height" sizes the dialog.
struct PendingControlSetting {
  CString controlName;
  CString kind;
  CString value;
};

class CDlgBase : public CDialog, public CTimer, public CDuiObject {
 protected:
  UINT m_templateIdGiven;
  BOOL m_ready = FALSE;
  BOOL m_showWhenReady = TRUE;  // FALSE: the window stays hidden once it is built
  CString m_xmlName;
  CString m_inlineXml;
  // The object that opened the dialog (a control's "dlg:" action): it may be deleted
  // while the dialog is up, so only a weak reference is kept.
  WeakRef<CDuiObject> m_ownerObject;
  DWORD m_uiThreadId;
  UINT m_animationTimerId = 0;
  UINT m_autoCloseTimerId = 0;

  // Dialog attributes.
  int m_resize = 0;
  int m_width = 0;
  int m_height = 0;
  int m_topmost = 0;
  CString m_title;
  // The window's icons at the sizes the system shows them (SM_CXICON and SM_CXSMICON),
  // made once; owned.
  HICON m_icon = nullptr;
  HICON m_smallIcon = nullptr;
  // Why the window could not be built from the dialog XML; empty when it was.
  CString m_buildFailure;
  int m_appWin = 0;
  // The popup opened through OpenPopup. Popups delete themselves with their window, so
  // the dialog keeps only a weak reference and checks it before each use.
  WeakRef<CDlgPopup> m_openPopup;
  // The skin picker the skin button opened last. It is not the open popup above: other
  // popups opening and closing leave it alone. It too frees itself with its window.
  WeakRef<CDlgSkin> m_skinPicker;

  // Background: colour and the prepared picture.
  COLORREF m_backgroundColor = 0xEFE2BA;
  CSize m_pictureSize = CSize(100, 100);
  CString m_frame;
  CDC m_backgroundDC;
  CBitmap m_backgroundBitmap;
  // The prepared picture is as large as the picture it was made from: it holds that
  // picture's pixels of the kit's budget of decoded pictures for as long as it lives.
  kit::PictureHold m_backgroundHold;
  HGDIOBJ m_backgroundPrevious = nullptr;
  BOOL m_pictureMode = FALSE;
  // Built hidden: the background is prepared when the window is first shown or painted.
  BOOL m_backgroundPending = FALSE;
  int m_frameSize = 3;
  int m_widthLt = 0;
  int m_heightLt = 0;
  int m_widthRb = 0;
  int m_heightRb = 0;
  CString m_bkImage;
  COLORREF m_crBk = 0;
  COLORREF m_crTransparent = 0xFFFFFF;
  int m_translucent = 255;
  int m_borderHeight = 3;
  int m_borderWidth = 3;
  int m_fadeWidth = 100;
  int m_fadeHeight = 100;

  // Input state.
  BOOL m_tracking = FALSE;
  BOOL m_leftDown = FALSE;
  BOOL m_dragFinished = FALSE;
  BOOL m_captured = FALSE;

  BOOL m_autoCloseArmed = FALSE;
  UINT m_autoCloseDelay = 0;
  int m_imageEcm = 0;
  CToolTipCtrl m_tooltip;
  UINT m_tooltipOwnerId = 0;
  WeakRef<CDuiHandler> m_trayMenuHandler;  // not owned; NULL once the handler is dropped
  CString m_trayMenuXml;
  // The last tray menu opened, while its object lives (its window may be gone already).
  WeakRef<CDuiMenu> m_trayMenu;
  // Its window was destroyed (it ended, or went with the window that owned it) and no
  // new one was made since.
  BOOL m_windowGone = FALSE;

  std::vector<CControlBase*> m_bodyControls;      // owned
  std::vector<CControlBase*> m_bodyDecorations;   // owned: "area" and "frame" of "body"
  CControlBase* m_hoveredControl = nullptr;       // in m_baseControls or m_bodyControls
  CControlBase* m_focusControl = nullptr;         // anywhere in the body tree
  std::vector<PendingControlSetting> m_pending;

  CWndShadow m_shadow;
  int m_shadowWlt = 0;
  int m_shadowHlt = 0;
  int m_shadowWrb = 0;
  int m_shadowHrb = 0;
  int m_shadowSize = 0;

  // Window drag by the caption strip: screen coordinates.
  CPoint m_dragStartCursor;
  CPoint m_dragCursor;
  CRect m_dragStartWindow;
  CPoint m_dragNewPosition;
  CSize m_dragWindowSize;
  int m_dragFlag = 0;

  // The last composed picture of the whole client area. While it is current (no control
  // asked to be redrawn and nothing else changed since it was composed whole), a repaint
  // of the whole window copies it instead of drawing every control again. Set from the
  // threads that may ask for a redraw, hence atomic.
  ControlImageSurface m_composed;
  std::atomic<bool> m_composedCurrent{false};

  std::vector<CControlBase*> m_baseControls;     // owned
  std::vector<CControlBase*> m_baseDecorations;  // owned: "area"/"frame" of "base", then the frame picture
  ImageSlot m_shadowImage;  // "img-shadow"

 public:
  // The strip of the client area in which the window can be dragged when "drag-flag" is set.
  static constexpr RECT kCaptionStrip = {120, 0, 880, 120};
  static constexpr UINT kAnimationPeriodMs = 30;

  // Construction
  explicit CDlgBase(UINT nIDTemplate, CWnd* pParent = nullptr);
  ~CDlgBase() override;
  // Deletes the dialog now or, while one of its own messages, ticks or control events is
  // being handled, from the turn of the message loop that was running when it was asked
  // (CWndHold). Either way it leaves the kit's
  // list and loses its timers and window at once. Calling it again meanwhile does nothing.
  void DeleteSafely();

  // Attributes
  BOOL IsReady() const { return m_ready; }
  // A dialog whose window is gone is still its holder's to delete, but can no longer be
  // shown: the kit's lookups pass it over. One whose window is still to be made is found.
  BOOL HasLostWindow() const { return m_windowGone; }
  // Takes effect when the window is created: a dialog that is only shown later (the
  // notification window) is built without appearing on screen.
  void SetShowWhenReady(BOOL show) { m_showWhenReady = show; }
  const CString& GetXmlName() const { return m_xmlName; }
  void SetXmlName(const CString& name) { m_xmlName = name; }
  const CString& GetInlineXml() const { return m_inlineXml; }
  // A text beginning with "<?xml" becomes the inline XML, anything else the XML name.
  void SetXmlSource(const CString& nameOrText);
  void SetObjectName(const CString& name) { m_name = name; }
  void SetOwnerObject(CDuiObject* owner) { m_ownerObject = owner; }
  void SetDialogSize(int cx, int cy) { m_width = cx, m_height = cy; }
  SIZE GetDialogSize() const { return SIZE{m_width, m_height}; }
  const CString& GetTitle() const { return m_title; }
  int GetResize() const { return m_resize; }
  int GetTopmost() const { return m_topmost; }
  int GetAppWin() const { return m_appWin; }
  int GetDragFlag() const { return m_dragFlag; }
  COLORREF GetBackgroundColor() {
    PreparePendingBackground();
    return m_backgroundColor;
  }
  COLORREF GetTransparentColor() const { return m_crTransparent; }
  int GetImageEcm() const { return m_imageEcm; }
  int GetTranslucent() const { return m_translucent; }
  int GetShadowSize() const { return m_shadowSize; }
  Gdiplus::Image* GetShadowImage() const { return m_shadowImage.image.get(); }
  CSize GetShadowImageSize() const { return CSize(m_shadowImage.width, m_shadowImage.height); }
  const CWndShadow& GetShadow() const { return m_shadow; }
  HICON GetDialogIcon() const { return m_icon; }
  HICON GetSmallDialogIcon() const { return m_smallIcon; }
  // A dialog whose XML cannot be loaded (or has no "dlg" root) gets no window: creation
  // fails and this says which file and why.
  const CString& GetBuildFailure() const { return m_buildFailure; }
  int GetBorderWidth() const { return m_borderWidth; }
  int GetBorderHeight() const { return m_borderHeight; }
  UINT GetAnimationTimerId() const { return m_animationTimerId; }
  UINT GetAutoCloseTimerId() const { return m_autoCloseTimerId; }
  const std::vector<CControlBase*>& GetBodyControls() const { return m_bodyControls; }
  const std::vector<CControlBase*>& GetBodyDecorations() const { return m_bodyDecorations; }
  const std::vector<CControlBase*>& GetBaseControls() const { return m_baseControls; }
  const std::vector<CControlBase*>& GetBaseDecorations() const { return m_baseDecorations; }
  const std::vector<PendingControlSetting>& GetPendingSettings() const { return m_pending; }
  CControlBase* GetHoveredControl() const { return m_hoveredControl; }
  CControlBase* GetKeyboardFocusOwner() const { return m_focusControl; }
  CToolTipCtrl& GetTooltip() {
    EnsureTooltip();
    return m_tooltip;
  }
  // Makes the tooltip window (parent the dialog, style 0) unless there is one; FALSE
  // when the dialog has no window or the tooltip cannot be made.
  BOOL EnsureTooltip();
  // The popup opened through OpenPopup while its window exists; NULL otherwise.
  CDlgPopup* GetOpenPopup() const { return m_openPopup.Get(); }
  // The skin picker the skin button opened, while its window exists; NULL otherwise.
  CDlgSkin* GetSkinPicker() const { return m_skinPicker.Get(); }
  BOOL IsTracking() const { return m_tracking; }
  BOOL IsLeftDown() const { return m_leftDown; }
  BOOL IsCapturedForControl() const { return m_captured; }
  // What the tray menu opens with; the tray icon's creation sets both.
  void SetTrayMenuHandler(CDuiHandler* handler);
  void SetTrayMenuXml(const CString& xml) { m_trayMenuXml = xml; }
  CDuiHandler* GetTrayMenuHandler() const { return m_trayMenuHandler.Get(); }
  const CString& GetTrayMenuXml() const { return m_trayMenuXml; }
  BOOL IsComposedPictureCurrent() const { return m_composedCurrent.load() ? TRUE : FALSE; }
  // Invalidates rc of the window and, when the window is a dialog's, tells the dialog that
  // what it shows is changing, so its next repaint draws the controls again. Every
  // invalidation of a dialog's window by the kit goes through here. A dialog still building
  // its controls is hidden and painted whole once shown: it is only told.
  static void InvalidateContent(HWND window, LPCRECT rc, BOOL erase);
  // The same for this dialog's own window.
  void InvalidateOwnContent(LPCRECT rc, BOOL erase);
  // Logs "TestMainThread failed" when called from a thread other than the one that built it.
  BOOL TestMainThread() const;

  // Operations: building
  void PresetControl(CString controlName, CString kind, CString value);
  void ApplyPendingSize();
  void ApplyPendingControlSettings();
  void CreateBaseControlsFromXml(CRect rcClient, XmlNodeHandle base);
  CControlBase* CreateChildForTag(CString tag);

  // Operations: lookup (exact, case-sensitive)
  CControlBase* FindControlById(UINT id);
  CControlBase* FindControlByName(const CString& name);
  CControlBase* FindBaseControlById(UINT id);
  CControlBase* FindBaseControlByName(const CString& name);

  // Operations: focus, hover, tooltip, popups
  void MoveKeyboardFocus(CControlBase* control);
  CControlBase* FindNextTabStop();
  CControlBase* FindPrevTabStop();
  void RefreshHoverAtCursor();
  void ShowDialogTooltip(CString text, BOOL bOwnerWidth, int width, CRect rc, CControlBase* owner);
  void HideDialogTooltip();
  void OpenPopup(CRect rc, UINT uMessageID, CDlgPopup* popup);
  void ClosePopup();

  // Operations: window
  void StartAutoCloseTimer(UINT delayMs);
  void ApplyLayeredStyle();
  void ResetWindowRegion();
  void InitBackground();
  void PreparePendingBackground();
  void LoadBackgroundResource(UINT id, const CString& type);
  void LoadBackgroundFile(const CString& file);
  void SetBackgroundColor(COLORREF color);
  void BuildBackgroundCache(CBitmap* picture, kit::PictureHold hold);

  // Overridables (dialog)
  virtual CDuiObject* GetOwnerObject() const override { return m_ownerObject.Get(); }
  virtual CControlBase* SetControlBounds(CControlBase* control, CRect rc);
  virtual CControlBase* SetControlBoundsById(UINT id, CRect rc);
  virtual CControlBase* ShowControl(CControlBase* control, BOOL bShow);
  virtual CControlBase* ShowControlById(UINT id, BOOL bShow);
  virtual CControlBase* DisableControl(CControlBase* control, BOOL bDisable);
  virtual CControlBase* DisableControlById(UINT id, BOOL bDisable);
  virtual void DrawControls(CDC* pDC, LPCRECT rcUpdate);
  // The background and every control inside rcUpdate, drawn into memory (client coordinates).
  void ComposeInto(CDC* memory, const CRect& rcUpdate);
  virtual void RefreshAllControls();
  virtual void CreateChildrenFromXml(CRect rcClient, XmlNodeHandle body);
  virtual void OnClientAreaResized(CRect rcClient) { (void)rcClient; }
  virtual LRESULT RouteEventToControl(UINT uID, UINT uEvent, WPARAM wParam, LPARAM lParam);
  virtual void HandleCloseRequest();
  virtual void HandleMinimizeRequest();
  virtual BOOL HandleMaximizeRequest();
  virtual void HandleSkinRequest();

  // Overridables (window)
  BOOL PreTranslateMessage(MSG* msg) override;
  void PostNcDestroy() override {}
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // Overridables (timers): on the UI thread.
  void OnNamedTimer(UINT uTimerID, const CString& name) override;
  void OnTimerTick(UINT uTimerID) override;

  // Overridables (object)
  BOOL MatchesTag(LPCTSTR tag) const override;
  LRESULT OnChildEvent(UINT uID, UINT uEvent, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnChildRedraw(CRect rc, BOOL bRefreshImage, CControlBase* child) override;
  HRESULT ApplyAttribute(CString name, CString value, BOOL bLoading) override;
  HWND GetObjectWindow() const override { return m_hWnd; }
  UINT GetWindowTemplateId() const override { return GetTemplateId(); }
  void OnControlRemoving(CControlBase* control) override;
  CControlBase* GetWindowFocusControl() const override { return m_focusControl; }
  void SetWindowFocusControl(CControlBase* control) override { m_focusControl = control; }
  void ShowWindowTooltip(CControlBase* owner, const CString& text, CRect rc, int width) override;
  void HideWindowTooltip() override { HideDialogTooltip(); }
  void SetWindowTooltipOwner(UINT id) override { m_tooltipOwnerId = id; }
  UINT GetWindowTooltipOwner() const override { return m_tooltipOwnerId; }
  CControlBase* SearchControlById(UINT id) override;
  CControlBase* SearchControlByName(const CString& name) override;
  const std::vector<CControlBase*>* GetWindowControls() const override { return &m_bodyControls; }

 protected:
  // Message handlers
  int OnCreate(LPCREATESTRUCTW cs) override;
  void OnDestroy() override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnNcPaint() override {}
  LRESULT OnNcHitTest(CPoint screenPoint) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) override;
  void OnGetMinMaxInfo(MINMAXINFO* info) override;
  void OnWindowPosChanging(WINDOWPOS* pos) override;
  void OnClose() override;
  BOOL OnNcActivate(BOOL active) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
  void OnMouseLeave() override;
  void OnMouseHover(UINT flags, CPoint point) override { (void)flags, (void)point; }
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnDropFiles(HDROP drop) override;
  HCURSOR OnQueryDragIcon() override { return m_icon; }
  LRESULT OnEndDialogMessage(WPARAM result);
  LRESULT OnRunTask(WPARAM task, LPARAM queue);
  LRESULT OnTrayNotify(WPARAM id, LPARAM mouseMessage);
  void OpenTrayMenu();
  LRESULT OnSetBackground(WPARAM what, LPARAM choice);
  LRESULT OnInstanceMessage(WPARAM appId, LPARAM lParam);

  // Implementation
  // The mouse-move algorithm; shared by WM_MOUSEMOVE and the hover refresh, so it never
  // relies on the default processing of a message.
  void TrackMouseAt(UINT flags, CPoint point);
  // Hands a WM_MOUSEWHEEL to the open popup; TRUE when it took the turn.
  BOOL WheelToOpenPopup(WPARAM wParam, LPARAM lParam);
  static BOOL InCaptionStrip(CPoint point);
  static UINT CurrentModifierCode();
  // The kinds of values queued on the dialog, in a table.
  using PendingApplier = void (*)(CDlgBase& dialog, CControlBase* control, const CString& value);
  struct PendingEntry {
    LPCWSTR kind;
    PendingApplier apply;
  };
  static const PendingEntry kPendingKinds[];
  static const kit::AttributeRow<CDlgBase> kAttributes[];
  HRESULT ApplyResize(const CString& value, BOOL loading);
  void AppendCreated(XmlNodeHandle element, std::vector<CControlBase*>& controls,
                     std::vector<CControlBase*>& decorations);
  void LoadDialogIcon();
  // Loads the dialog XML into doc; FALSE, with m_buildFailure set and logged, when a
  // dialog XML was given and cannot be used. A dialog given none is built empty.
  BOOL LoadDialogXml(XmlDocumentHolder& doc, XmlNodeHandle& root);
  // Reads the dialog's XML, applies what it says of the dialog and builds its controls;
  // FALSE when the dialog is refused.
  BOOL BuildFromXml();
  // Whether the XML or the queue gave the dialog a size (a dialog without either is filled
  // and sized by code of its own).
  BOOL HasGivenSize(const XmlNodeHandle& root) const;
  // A width or height outside kit::DialogSizeRange (too small to see and close, or larger
  // than any screen shows) is refused for the main dialog (FALSE, with m_buildFailure set
  // and logged) and made visible for any other, with an ERROR line.
  BOOL FitSizeToScreens();
  // The dialog's XML file, or words for its XML text, for messages.
  CString XmlSourceName() const;
  // Sets m_buildFailure to "The dialog ... cannot be built: " and problem, and logs it.
  void RefuseBuild(const CString& problem);
  void SetUpShadow();
  void StopAutoCloseTimer();
  static CControlBase* FindInList(const std::vector<CControlBase*>& list, UINT id, const CString* name, BOOL deep);
};
