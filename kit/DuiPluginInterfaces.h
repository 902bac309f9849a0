// The two interfaces between a panel and a UI plug-in living in a DLL.
//
// IDuiPluginPanel is what the plug-in's "CreateObject" returns when asked for
// "IDuiPluginPanel": the object draws and takes input inside the panel's rectangle. The
// panel hands it IDuiHostWnd, through which the plug-in asks the program for its names,
// folders and window. Both sides are built by the same compiler, so the C++ vtable order
// below is the contract; never reorder or insert operations.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "platform/CString.h"

class CDC;

class IDuiHostWnd : public IUnknown {
 public:
  // Each of these fills out and returns &out.
  virtual CString* STDMETHODCALLTYPE QueryAppName(CString& out) = 0;
  virtual CString* STDMETHODCALLTYPE QueryAppFolder(CString& out) = 0;
  virtual CString* STDMETHODCALLTYPE QueryAppVersion(CString& out) = 0;
  virtual LANGID STDMETHODCALLTYPE QueryLanguageId() = 0;
  virtual CString* STDMETHODCALLTYPE QueryRegistryPath(CString& out) = 0;
  virtual CString* STDMETHODCALLTYPE QueryRightsText(CString& out) = 0;
  virtual CString* STDMETHODCALLTYPE QueryHomeUrl(CString& out) = 0;
  virtual CString* STDMETHODCALLTYPE QueryDownloadUrl(CString& out) = 0;
  // Slots kept for plug-ins built against them; they answer 0.
  virtual int STDMETHODCALLTYPE ReservedCall11(WPARAM wParam, LPARAM lParam) = 0;
  virtual int STDMETHODCALLTYPE ReservedCall12(WPARAM wParam, LPARAM lParam) = 0;
  virtual int STDMETHODCALLTYPE ReservedCall13(WPARAM wParam, LPARAM lParam, WPARAM wParam2, LPARAM lParam2) = 0;
  virtual int STDMETHODCALLTYPE ReservedCall14(WPARAM wParam, LPARAM lParam, WPARAM wParam2) = 0;
  virtual UINT STDMETHODCALLTYPE QueryAppId() = 0;
  virtual BOOL STDMETHODCALLTYPE QueryWindowBackground(int* kind, UINT* picture, COLORREF* colour, CString* file) = 0;
  virtual BOOL STDMETHODCALLTYPE StoreWindowBackground(int kind, UINT picture, COLORREF colour, LPCTSTR file) = 0;
  // Client coordinates of the host window to the screen.
  virtual void STDMETHODCALLTYPE MapClientToScreen(POINT* pt) = 0;
  virtual HWND STDMETHODCALLTYPE QueryHostWindow() = 0;
  virtual void STDMETHODCALLTYPE ShowHostTooltip(UINT ownerId, LPCTSTR text, BOOL ownerWidth, int width, RECT rc) = 0;
  virtual void STDMETHODCALLTYPE HideHostTooltip() = 0;
  virtual void STDMETHODCALLTYPE SetHostTooltipOwner(UINT id) = 0;
  virtual UINT STDMETHODCALLTYPE QueryHostTooltipOwner() = 0;
};

class IDuiPluginPanel : public IUnknown {
 public:
  // Never called by the kit; kept so that the slots after it stay where plug-ins expect.
  virtual UINT STDMETHODCALLTYPE ReservedCall() = 0;
  // host is the panel's own interface; it lives as long as the panel and is not AddRef'd.
  virtual void STDMETHODCALLTYPE InitializePanel(UINT templateId, HWND dialog, LPCTSTR panelName, RECT bounds,
                                                 IDuiHostWnd* host) = 0;
  virtual void STDMETHODCALLTYPE ApplyBounds(RECT rc) = 0;
  virtual void STDMETHODCALLTYPE SetVisibleFlag(BOOL show) = 0;
  virtual void STDMETHODCALLTYPE SetDisabledFlag(BOOL disable) = 0;
  virtual BOOL STDMETHODCALLTYPE SetKeyboardFocus(BOOL focus) = 0;
  virtual void STDMETHODCALLTYPE DrawContent(CDC* pDC, RECT rcUpdate) = 0;
  // The kit passes timer id 0 and an empty name.
  virtual BOOL STDMETHODCALLTYPE HandleTimerTick(UINT timerId, LPCTSTR timerName) = 0;
  virtual LRESULT STDMETHODCALLTYPE DispatchControlEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) = 0;
  virtual BOOL STDMETHODCALLTYPE MapPointToContent(POINT* point) = 0;
  virtual BOOL STDMETHODCALLTYPE AcceptsMouseAt(UINT flags, POINT point) = 0;
  virtual BOOL STDMETHODCALLTYPE HandleMouseMove(UINT flags, POINT point) = 0;
  virtual BOOL STDMETHODCALLTYPE HandleLeftButtonDown(UINT flags, POINT point) = 0;
  virtual BOOL STDMETHODCALLTYPE HandleLeftButtonUp(UINT flags, POINT point) = 0;
  virtual BOOL STDMETHODCALLTYPE HandleScroll(BOOL vertical, UINT direction, POINT point) = 0;
  virtual BOOL STDMETHODCALLTYPE HandleKeyDown(UINT key, UINT repeatCount, UINT modifiers) = 0;
  virtual BOOL STDMETHODCALLTYPE HandleLeftDoubleClick(UINT flags, POINT point) = 0;
  virtual void STDMETHODCALLTYPE SetImageCurrent(BOOL current, DWORD reserved) = 0;
  virtual BOOL STDMETHODCALLTYPE HandleRightButtonDown(UINT flags, POINT point) = 0;
  virtual BOOL STDMETHODCALLTYPE HandleRightButtonUp(UINT flags, POINT point) = 0;
  virtual BOOL STDMETHODCALLTYPE HandleRightDoubleClick(UINT flags, POINT point) = 0;
};
