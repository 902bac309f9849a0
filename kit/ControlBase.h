// Base of every control: parent link, the flags that decide visibility, enabling and hit
// testing, children and decorations, the "pos" syntax, the drawing tree with each control's
// image cache, repaint requests toward the parent, tree searches and the owner chain.
//
// Sections of ControlBase.cpp: construction, attributes (ControlBaseAttributes.cpp),
// position, drawing and the image cache, repaint requests, tree, owner chain, input
// defaults. The input routes, focus, tab stops and tooltips are in ControlBaseInput.cpp;
// the event dispatcher and the handler delivery in ControlBaseActions.cpp.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "kit/AttributeTable.h"
#include "kit/DuiObject.h"
#include "kit/PositionText.h"
#include "platform/DeviceContext.h"
#include "platform/GdiObject.h"
#include "platform/Wnd.h"

class CDlgBase;
class CDlgPopup;
class IDuiHostWnd;

// The events a control reports to its parent besides those its own class sends; set from
// the "duimsg" attribute.
struct EventReportFlags {
  BOOL mouseMove = FALSE;
  BOOL mouseLeftDown = FALSE;
  BOOL mouseLeftUp = FALSE;
  BOOL mouseLeftDoubleClick = FALSE;
  BOOL mouseRightDown = FALSE;
  BOOL mouseRightUp = FALSE;
  BOOL mouseRightDoubleClick = FALSE;
  BOOL keyDown = FALSE;
};

// A memory bitmap selected into a memory DC of its own. The DC selects its starting bitmap
// back before it goes, so the bitmap can always be freed afterwards.
//
// A surface may hold only an area of a larger picture: its DC then takes the picture's
// coordinates, so whatever is drawn outside the area is dropped and what is copied from
// outside it is not copied. Its pixels come from the kit's budget of drawing surfaces
// (kit/PictureBudget.h), taken for the owner named in a refusal (a control or a window;
// NULL names none).
class ControlImageSurface {
 public:
  ControlImageSurface() = default;
  ControlImageSurface(const ControlImageSurface&) = delete;
  ControlImageSurface& operator=(const ControlImageSurface&) = delete;
  ~ControlImageSurface() { Release(); }

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  // The area held, in the coordinates its DC takes; empty while there is none.
  CRect GetArea() const { return CRect(m_origin.x, m_origin.y, m_origin.x + m_width, m_origin.y + m_height); }
  // The DC holding the bitmap; NULL while there is none.
  CDC* GetDC() { return m_dc.GetSafeHdc() != nullptr ? &m_dc : nullptr; }

  // A surface of width x height compatible with reference. A size without area, one past
  // the budget, or one GDI refuses, leaves no surface (and the size 0 x 0) and gives FALSE.
  BOOL Create(int width, int height, CDC* reference, const CDuiObject* owner);
  // The same holding only area; the bitmap is kept when it has area's size already.
  BOOL Cover(const CRect& area, CDC* reference, const CDuiObject* owner);
  // The same as a 32-bit top-down DIB section, which GDI copies to a window without
  // converting its pixels.
  BOOL CreateDib(int width, int height, CDC* reference, const CDuiObject* owner);
  // The pixels of a surface made by CreateDib, rows of GetWidth() pixels from the top, each
  // 0xAARRGGBB; NULL for any other surface. Call GdiFlush after GDI drew on it.
  DWORD* GetDibPixels() const { return m_dibPixels; }
  // Makes the surface width wide, keeping what it holds at its left; FALSE when there is
  // no surface, the budget refuses or GDI does.
  BOOL Widen(int width, const CDuiObject* owner);
  void Release();

 private:
  BOOL Select(int width, int height, CDC* reference);
  void MoveOrigin(CPoint origin);

  int m_width = 0;
  int m_height = 0;
  CPoint m_origin;
  uint64_t m_pixels = 0;  // taken from the budget
  CBitmap m_bitmap;
  CDC m_dc;
  HGDIOBJ m_previousBitmap = nullptr;
  DWORD* m_dibPixels = nullptr;
};

class CControlBase : public CDuiObject {
 protected:
  CDuiObject* m_parent;  // not owned
  HWND m_hostWnd;
  HWND m_ownWnd = nullptr;  // a native window the control hosts
  CString m_positionText;   // the last applied "pos"

  BOOL m_show = TRUE;
  BOOL m_subShow = TRUE;
  BOOL m_disable = FALSE;
  BOOL m_response = TRUE;
  BOOL m_tabStop = FALSE;
  // The control takes double clicks as such; otherwise a double click counts as a press.
  BOOL m_doubleClick = FALSE;
  // Whether the last left press fell inside the control, until the release.
  BOOL m_pressedInside = FALSE;
  UINT m_shortcutKey = 0;  // virtual-key code; 0 for none
  UINT m_shortcutModifiers = 0;
  // The cached image shows the current look.
  BOOL m_imageCurrent = FALSE;
  // An animation is running.
  BOOL m_running = FALSE;
  int m_imageEcm = 0;  // passed to the skin image loader with every image of the control

  std::vector<CControlBase*> m_children;     // owned, in creation order
  std::vector<CControlBase*> m_decorations;  // owned; drawn and searched, never hit-tested
  WeakRef<CControlBase> m_hoveredChild;  // the child that takes the mouse; in m_children; NULL once removed

  ControlImageSurface m_imageCache;
  ControlImageSurface m_secondImageCache;
  // For controls with several looks: the column of the image cache holding each look drawn
  // since the last refresh, counted from 1 (0 while not drawn), and the background under
  // the control, over which each look is drawn.
  std::vector<int> m_lookColumns;
  ControlImageSurface m_lookBackground;
  // How far apart the looks side by side in the image cache lie; 0 for the control's width.
  int m_frameStride = 0;

  // "width" and "height", used by two-item positions.
  int m_fixedWidth = 0;
  int m_fixedHeight = 0;
  int m_menuPosCount = 0;
  EdgeTerm m_menuPos[kMaxEdgeTerms];

  CString m_tip;
  int m_tipWidth = 0;  // pixels; 0 lets the tooltip choose
  CString m_action;
  int m_taskMsg = 0;
  // The popup this control opened last. A popup frees itself when its window goes, so
  // only a weak reference is kept.
  WeakRef<CDlgPopup> m_popup;
  HCURSOR m_cursor = nullptr;
  EventReportFlags m_report;
  BOOL m_hoverEndSent = TRUE;
  int m_processMsg = 1;

  // Ids of controls built from XML: 1000 to 20000, then again from 10000.
  static UINT s_nextControlId;

 private:
  // The key press this control was last offered while a KeyPressScope lived.
  UINT m_keyPressSeen = 0;
  // The key press being routed; 0 outside every KeyPressScope (UI thread only).
  static UINT s_keyPress;
  static UINT s_lastKeyPress;
  // Timer ticks: whether this control's own HandleTimerTick is the one that does nothing
  // (it says so when it runs); and the shape of the control tree, counted up at every
  // change of a child list or of a control's wish for ticks, at which every control below
  // this one was last found so, 0 when not (UI thread only).
  BOOL m_tickIdle = FALSE;
  UINT m_subtreeIdleAt = 0;
  static UINT s_tickShape;
  // The removed controls that wait to be freed (see DetachAndFreeWhenReleased) and were taken out of
  // this one, and, while this one waits, the control it was taken out of with its
  // neighbours in that control's list. Whichever of two linked controls goes first unlinks
  // the other, so a free costs the same however many others wait.
  CControlBase* m_firstWaiting = nullptr;
  CControlBase* m_waitingIn = nullptr;
  CControlBase* m_previousWaiting = nullptr;
  CControlBase* m_nextWaiting = nullptr;

 public:
  // The form the control registry uses; the id comes from the control counter.
  CControlBase(HWND host, CDuiObject* parent);
  // The form for controls that code builds itself; visible sets show and sub-show.
  CControlBase(HWND host, CDuiObject* parent, UINT id, CRect rc, BOOL visible, BOOL disabled,
               BOOL response);
  ~CControlBase() override;

  // Attributes
  CDuiObject* GetParent() const { return m_parent; }
  // For a container that adopts a control made elsewhere.
  void SetParentObject(CDuiObject* parent) { m_parent = parent; }
  HWND GetHostWnd() const { return m_hostWnd; }
  HWND GetOwnWnd() const { return m_ownWnd; }
  void SetOwnWnd(HWND wnd) { m_ownWnd = wnd; }
  const CString& GetPositionText() const { return m_positionText; }
  BOOL IsVisible() const { return m_show; }
  BOOL IsSubShow() const { return m_subShow; }
  BOOL IsDisabled() const { return m_disable; }
  BOOL IsResponsive() const { return m_response; }
  BOOL IsTabStop() const { return m_tabStop; }
  BOOL TakesDoubleClicks() const { return m_doubleClick; }
  UINT GetShortcutKey() const { return m_shortcutKey; }
  UINT GetShortcutModifiers() const { return m_shortcutModifiers; }
  BOOL IsImageCurrent() const { return m_imageCurrent; }
  BOOL IsRunning() const { return m_running; }
  int GetImageEcm() const { return m_imageEcm; }
  int GetFixedWidth() const { return m_fixedWidth; }
  int GetFixedHeight() const { return m_fixedHeight; }
  int GetMenuPosCount() const { return m_menuPosCount; }
  const EdgeTerm* GetMenuPos() const { return m_menuPos; }
  const CString& GetTipText() const { return m_tip; }
  int GetTipWidth() const { return m_tipWidth; }
  const CString& GetActionText() const { return m_action; }
  int GetTaskMsg() const { return m_taskMsg; }
  HCURSOR GetCursor() const { return m_cursor; }
  const EventReportFlags& GetEventReportFlags() const { return m_report; }
  int GetProcessMsg() const { return m_processMsg; }
  const std::vector<CControlBase*>& GetChildren() const { return m_children; }
  const std::vector<CControlBase*>& GetDecorations() const { return m_decorations; }
  CControlBase* GetHoveredChild() const { return m_hoveredChild.Get(); }
  // The image cache's DC, NULL while the control has none.
  CDC* GetImageCacheDC() { return m_imageCache.GetDC(); }
  CSize GetImageCacheSize() const { return CSize(m_imageCache.GetWidth(), m_imageCache.GetHeight()); }
  // The part of the control's looks the cache holds, in its DC's coordinates.
  CRect GetImageCacheArea() const { return m_imageCache.GetArea(); }
  CDC* GetSecondImageCacheDC() { return m_secondImageCache.GetDC(); }

  // Position
  // The "pos" attribute: stores the text and places the control inside its parent.
  HRESULT ApplyPositionSpec(CString spec, BOOL loading);
  // Places the control by its stored text inside the given rectangle instead of the
  // parent's. FALSE when the text is empty or has neither 2 nor 4 items.
  BOOL ApplyPositionWithin(int left, int top, int right, int bottom);
  // The same for a control in a list's cell, without asking for a repaint: the list places
  // its cells' controls each time it paints their rows, and asks once for all of a cell's
  // that moved (kit::lists::CellControlsRedraw).
  BOOL PlaceInCell(const CRect& cell);
  HRESULT ApplyMenuPosAttribute(CString value, BOOL loading);

  // Drawing
  // Draws the control, its decorations and its children where they meet rcUpdate.
  void DrawTree(CDC* pDC, CRect rcUpdate);
  // Marks the cache current and (re)creates it at cx x cy when its size differs.
  void PrepareImageCache(int cx, int cy, CDC* pDC);
  // The same for the second cache, which is recreated on every call.
  void PrepareSecondImageCache(int cx, int cy, CDC* pDC);

  // Repaint requests; the parent decides what to invalidate.
  void SetVisibleAndRedraw(BOOL show);
  void SetDisabledAndRedraw(BOOL disable);
  void RequestRedraw(BOOL refreshImage, BOOL evenIfHidden);
  void RequestRedrawRect(CRect rc, BOOL evenIfHidden);

  // Tree
  // Depth first: each child, then its own descendants; after the children the
  // decorations in the same way.
  CControlBase* FindChildById(UINT id);
  CControlBase* FindChildByName(const CString& name);
  void AppendChild(CControlBase* control);
  // "area" and "frame" elements that a container puts aside.
  void AppendDecoration(CControlBase* control);
  // Takes a child (never a decoration) out of the tree at once, after every pointer into
  // it was dropped; it is freed when its window's last hold ends (at once without one).
  BOOL RemoveChild(CControlBase* control);
  BOOL RemoveChildByIdOrName(const CString& name, UINT id);
  void RemoveChildrenWithTag(const CString& tag);
  void RemoveAllChildren();
  // Whether control is this control or one of its children or decorations, at any depth.
  BOOL IsInSubtree(const CControlBase* control) const;

  // Owner chain
  // The dialog holding this control; through popups to the dialog that opened them when
  // throughPopups is set. Defined with the dialog class.
  CDlgBase* GetOwnerDialog(BOOL throughPopups) const;
  // The object that answers "dlg" on the way up, the same walk as GetOwnerDialog.
  CDuiObject* FindOwnerDialogObject(BOOL throughPopups) const;
  // How a line of the log names the control: its tag, its name and its dialog's file.
  CString DescribeForLog() const;
  // The window that controls built inside this one are made for: the control's own host
  // window, else the window of the nearest dialog or popup above it. FALSE without either.
  BOOL FindWindowForChildren(HWND& window) const;
  // Logs "TestMainThread failed" when the owning dialog (through popups) exists and the
  // caller is not on the thread that built it; nothing else happens. Defined with the
  // dialog class.
  void TestMainThread() const;
  // The host interface of the plug-in this control runs inside: the outer host of the
  // nearest panel above that has one, walking up through dialogs and popups to their
  // owners. NULL for a control the program's own windows hold.
  IDuiHostWnd* GetOwnerHostInterface() const;
  // The window of the owning dialog (through popups); inside a plug-in, the host's
  // window; NULL without either.
  HWND GetHostHwnd() const;
  void ClientToScreenInHost(POINT* point) const;
  // Sends a ControlEvent with this control's id to the parent and answers the parent's
  // answer. The window object the control lives in (and every one above it) is held for
  // the report: events also come from outside the kit's ways in (a browser's own code
  // calls its event sink, the program calls an operation that reports), and a handler
  // reached through the report may remove the control, delete its dialog or release the
  // kit; what goes then stays whole until control returns to the message loop that was
  // running when it was taken away (CWndHold), so the caller goes on with a control that
  // lives. A control taken out of its tree reports nothing more (0).
  LRESULT ReportToParent(UINT event, WPARAM wParam, LPARAM lParam);
  // The same report for a control that goes on afterwards: FALSE when the report took it
  // away (see LifetimeWatch), and the caller then leaves it alone. A control taken out of
  // its tree, or below one that was, is freed when the routes still running on its window
  // return.
  BOOL StillInTreeAfterReport(UINT event, WPARAM wParam, LPARAM lParam);
  // The window object the control is drawn in (its dialog or popup); NULL without one.
  CWnd* FindHostWindowObject() const;

  // Popups opened by the control (ControlBasePopup.cpp). OpenPopup closes the previous
  // popup, converts rc from the host window's client coordinates to the screen and creates
  // popup there, owned by the host window; the result is the creation's. The control keeps
  // only a weak reference: a popup that closed itself is never touched again.
  BOOL OpenPopup(CDlgPopup* popup, UINT uMessageID, CRect rc);
  // Records a popup opened (and created) elsewhere as the one this control opened last.
  void RememberPopup(CDlgPopup* popup);
  // Asks the popup opened last to close, when it still exists, and forgets it.
  void ClosePopup();
  // The popup opened last while it exists; NULL once it is gone.
  CDlgPopup* GetOpenPopup() const { return m_popup.Get(); }

  // Input routes (ControlBaseInput.cpp). The window holding the controls hands each input
  // to its top-level controls; a route walks down the tree along the hovered child, gives
  // each control's Handle* hook its turn and sends the reports the control asked for. A
  // route on a control that is hidden or does not respond does nothing and answers FALSE;
  // TRUE means something along the route handled the input or wants a repaint. Points are
  // in the coordinates the control's bounds use.
  BOOL RouteMouseMove(UINT flags, CPoint point);
  BOOL RouteLeftButtonDown(UINT flags, CPoint point);
  BOOL RouteLeftButtonUp(UINT flags, CPoint point);
  BOOL RouteLeftDoubleClick(UINT flags, CPoint point);
  BOOL RouteRightButtonDown(UINT flags, CPoint point);
  BOOL RouteRightButtonUp(UINT flags, CPoint point);
  BOOL RouteRightDoubleClick(UINT flags, CPoint point);
  struct ButtonRoute;
  // direction 1: the wheel turned toward the user. The point is not mapped on the way.
  BOOL RouteScroll(BOOL vertical, UINT direction, CPoint point);
  // modifiers: the modifier code the shortcut attribute uses.
  BOOL RouteKeyDown(UINT key, UINT repeatCount, UINT modifiers);
  // One key press as a window routes it to its controls. While a scope lives each control
  // is offered the press at most once, however many paths lead to it (the hovered
  // control, the walk over all controls, a container that forwards to its page); a second
  // offer answers FALSE. Scopes nest: a modal loop inside a key handler routes its own
  // presses.
  class KeyPressScope {
   public:
    KeyPressScope();
    ~KeyPressScope();
    KeyPressScope(const KeyPressScope&) = delete;
    KeyPressScope& operator=(const KeyPressScope&) = delete;

   private:
    UINT m_outer;
  };
  // The animation tick of the holding window; reaches every control, shown or not, that
  // has anything to do on it.
  BOOL RouteTimerTick();

  // Whether this control is the focus control of its dialog (not looking past popups).
  BOOL IsDialogFocus() const;
  // The next (previous) tab stop after current, looking at the children and, inside, along
  // the hovered child only; wraps to the first (last). NULL when there is none.
  CControlBase* FindNextTabStop(CControlBase* current);
  CControlBase* FindPrevTabStop(CControlBase* current);

  // The tooltip of the dialog holding this control (through popups). With ownerWidth the
  // tip is as wide as owner; otherwise width when it is positive.
  void ShowTooltip(CControlBase* owner, CString text, BOOL ownerWidth, int width, CRect rc);
  void HideTooltip();
  void SetTooltipOwnerId(UINT id);
  // 0 without a dialog.
  UINT GetTooltipOwnerId() const;

  // Delivers an event of this control to the nearest handler up the owner chain, or to
  // every listed handler when there is none (ControlBaseActions.cpp). The id passed on is
  // always this control's.
  LRESULT NotifyHandler(UINT event, WPARAM wParam, LPARAM lParam);

  // Overridables
  void SetBounds(CRect rc) override;
  CRect GetBounds() const override { return m_bounds; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;

  virtual CDuiObject* GetParentObject() const { return m_parent; }
  // Every concrete control paints itself, following the pattern of BeginImageRefresh.
  virtual void DrawContent(CDC* pDC, CRect rcUpdate);
  // Whether the control has anything of its own to draw. One without keeps no image cache
  // and draws nothing, whatever its size and number of looks.
  virtual BOOL HasLook() const { return TRUE; }
  virtual BOOL DrawChildren(CDC* pDC, CRect rcUpdate);
  virtual BOOL IsPointInInputArea(CPoint point);
  // Sets the flag here and on every child at any depth; decorations keep theirs.
  virtual void SetImageCurrent(BOOL current, DWORD reserved = 0);
  // Stores the rectangle without any repaint.
  virtual void ApplyBounds(CRect rc);
  // Places the control again by its stored text inside its parent, then its children.
  virtual void ReapplyPosition();
  virtual void InvalidateInHost(LPCRECT rc, BOOL erase);
  virtual void SetVisibleFlag(BOOL show) { m_show = show; }
  virtual void SetSubShow(BOOL subShow) { m_subShow = subShow; }
  virtual BOOL IsVisibleInTree() const;
  virtual void ShowOwnedWindow(BOOL show) { (void)show; }
  virtual void SetDisabledFlag(BOOL disable) { m_disable = disable; }
  // Shown and the point inside the bounds (right and bottom edges excluded).
  virtual BOOL ContainsPoint(CPoint point) const;
  // Gives the Windows focus to the owning dialog's window; FALSE without a dialog.
  virtual BOOL FocusHostWindow();
  virtual BOOL SetKeyboardFocus(BOOL focus);
  virtual BOOL MapPointToContent(CPoint& point);
  virtual BOOL AcceptsMouseAt(UINT flags, CPoint point);
  // The input hooks answer TRUE when the control changed its look and wants a repaint.
  virtual BOOL HandleMouseMove(UINT flags, CPoint point);
  virtual BOOL HandleSetCursor(UINT flags, CPoint point);
  virtual BOOL HandleLeftButtonDown(UINT flags, CPoint point);
  virtual BOOL HandleLeftButtonUp(UINT flags, CPoint point);
  virtual BOOL HandleLeftDoubleClick(UINT flags, CPoint point);
  virtual BOOL HandleScroll(BOOL vertical, UINT direction, CPoint point);
  virtual BOOL HandleKeyDown(UINT key, UINT repeatCount, UINT modifiers);
  virtual BOOL EnableEventReport(CString name);
  virtual BOOL HandleRightButtonDown(UINT flags, CPoint point);
  virtual BOOL HandleRightButtonUp(UINT flags, CPoint point);
  virtual BOOL HandleRightDoubleClick(UINT flags, CPoint point);
  // The base does nothing, and marks the control as one no tick needs to reach; a control
  // that starts to want ticks after its base ran calls WantTimerTicks.
  virtual BOOL HandleTimerTick();
  void WantTimerTicks();
  // What an event reported by this control means: a queued task ("taskmsg"), the
  // control's action, the end of the dialog for the standard buttons, or a handler call.
  // The handler's answer on the handler path, 0 on every other.
  virtual LRESULT DispatchControlEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam);
  // child (a direct child) and its descendants are about to leave this control: drop
  // every pointer kept to them.
  virtual void OnChildRemoving(CControlBase* child) { (void)child; }
  CControlBase* SearchControlById(UINT id) override { return FindChildById(id); }
  CControlBase* SearchControlByName(const CString& name) override { return FindChildByName(name); }

 protected:
  // The drawing pattern of a control with a cached look. Call at the start of
  // DrawContent: when the look is stale, the cache is sized for frameCount frames of the
  // control's size side by side, each receives the background under the control, and TRUE
  // asks the caller to paint the look into GetImageCacheDC(), frame i at x = i × width. A
  // control without area, or one whose cache cannot be made, gets FALSE and paints
  // nothing. Only the rows the target can show are kept (the cache's DC takes the look's
  // coordinates), and of a single look only the part the target shows.
  BOOL BeginImageRefresh(CDC* pDC, int frameCount = 1);
  // The same keeping of every frame only the part the target shows: frame i is painted at
  // x = i × GetFrameStride() and must stay inside GetFrameColumn(i).
  BOOL BeginFramedRefresh(CDC* pDC, int frameCount);
  int GetFrameStride() const;
  CRect GetFrameColumn(int frame) const;
  // When the look is stale or the cache does not hold area (in the coordinates of the
  // control's looks, from its left-top): marks the look current and makes the cache hold
  // area; TRUE asks the caller to paint the look into GetImageCacheDC(). FALSE when the
  // cache holds it already or cannot be made, and, with the cache let go, when the control
  // has no look (HasLook).
  BOOL PrepareImageCacheArea(const CRect& area, CDC* pDC);
  // The part of the control that pDC can show (where its bitmap and clipping reach), in
  // coordinates from the control's left-top; empty when none.
  CRect GetShownPart(CDC* pDC) const;
  // Copies frame `frame` of the cache (held within the frames there are) to the
  // control's place in pDC.
  void PresentImageFrame(CDC* pDC, int frame = 0);
  // A control with several looks keeps only those shown, each drawn when first shown, as
  // most are never shown. BeginLookRefresh starts DrawContent as BeginImageRefresh does:
  // TRUE when the background under the control was taken again. TakeLookColumn gives the
  // cache and the left edge of a column holding that background for look when it has not
  // been drawn since, and the caller draws it there at once; NULL when it has been (or the
  // cache cannot grow). The look shown first takes the first column. PresentLook copies a
  // look to the control's place, the background while the look is not drawn.
  BOOL BeginLookRefresh(CDC* pDC);
  CDC* TakeLookColumn(int look, int& left);
  void PresentLook(CDC* pDC, int look);

 private:
  static const kit::AttributeRow<CControlBase> kAttributes[];

  HRESULT ApplyDisable(const CString& value, BOOL loading);
  HRESULT ApplyPos(const CString& value, BOOL loading);
  HRESULT ApplyWidth(const CString& value, BOOL loading);
  HRESULT ApplyHeight(const CString& value, BOOL loading);
  HRESULT ApplyMenuPos(const CString& value, BOOL loading);
  HRESULT ApplyShortcut(const CString& value, BOOL loading);
  HRESULT ApplyCursor(const CString& value, BOOL loading);
  HRESULT ApplyDuiMsg(const CString& value, BOOL loading);

  // Places the control by text inside parent; FALSE when the text has neither 2 nor 4
  // items (the bounds stay). With repaint FALSE the new bounds are only stored.
  BOOL PlaceWithin(const CString& text, const CRect& parent, BOOL repaint = TRUE);
  // The point a child gets: the scroll bars of a scrolling container (ids 1 and 2) live in
  // its own coordinates, the other children in its content coordinates.
  static CPoint PointForChild(const CControlBase* child, CPoint outer, CPoint content);
  BOOL RouteButton(UINT flags, CPoint point, const ButtonRoute& button);
  BOOL RouteDoubleClick(UINT flags, CPoint point, const ButtonRoute& button,
                        BOOL (CControlBase::*handlePress)(UINT, CPoint),
                        BOOL (CControlBase::*routePress)(UINT, CPoint));
  // Whether the child can be the next keyboard focus in a tab walk.
  static BOOL IsTabCandidate(const CControlBase* child);
  BOOL IsLive() const { return m_show && m_response; }
  BOOL TakeFocusOnPress();
  CControlBase* FindTabStop(CControlBase* current, BOOL backward);
  // Takes a child already out of the list out of every reference's reach, and frees it
  // once its window's routes have returned (at once without a window).
  void DetachAndFreeWhenReleased(CControlBase* control);
  // Lists this control, which waits to be freed, under parent (NULL: nothing to list).
  void WaitIn(CControlBase* parent);
  // Unlinks this control from every waiting list it is part of, on its way out.
  void ForgetWaiting();
  // The control and everything under it leave their tree for good: every reference to
  // them answers "gone" from now on, though they are freed only later.
  void DropReferences();
  BOOL RefreshCachedLooks(CDC* pDC, int frameCount, BOOL cutSides);
};
