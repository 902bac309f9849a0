// The general container ("div"): builds its children from XML, measures their content and
// scrolls it with two bars of its own (vertical id 1, horizontal id 2; those ids are
// reserved inside a panel). It can take further content from a separate XML file and host
// a UI plug-in from a DLL, which draws and handles input inside the panel's rectangle and
// reaches the program through the panel's IDuiHostWnd.
//
// Children live in content coordinates: the host window's coordinates as if the panel
// were not scrolled. The bars live in the panel's own coordinates.
//
// The plug-in side (the host interface and every call into the plug-in) is in
// DuiPanelHost.cpp.
#pragma once

#include <windows.h>

#include <exception>

#include "kit/ControlBaseFont.h"
#include "kit/ControlFactoryRecord.h"
#include "kit/DuiPluginInterfaces.h"

class CDuiScrollHorizontal;
class CDuiScrollVertical;
class XmlNodeHandle;

class CDuiPanel : public CControlBaseFont {
 public:
  // The panel's IDuiHostWnd, embedded in the panel. Its count is a courtesy to plug-ins:
  // the panel's parent owns the panel, so a count of 0 ends nothing.
  class XDuiPanel : public IDuiHostWnd {
   public:
    explicit XDuiPanel(CDuiPanel* panel) : m_panel(panel) {}
    ULONG GetRefCount() const { return m_refCount; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    CString* STDMETHODCALLTYPE QueryAppName(CString& out) override;
    CString* STDMETHODCALLTYPE QueryAppFolder(CString& out) override;
    CString* STDMETHODCALLTYPE QueryAppVersion(CString& out) override;
    LANGID STDMETHODCALLTYPE QueryLanguageId() override;
    CString* STDMETHODCALLTYPE QueryRegistryPath(CString& out) override;
    CString* STDMETHODCALLTYPE QueryRightsText(CString& out) override;
    CString* STDMETHODCALLTYPE QueryHomeUrl(CString& out) override;
    CString* STDMETHODCALLTYPE QueryDownloadUrl(CString& out) override;
    int STDMETHODCALLTYPE ReservedCall11(WPARAM, LPARAM) override { return 0; }
    int STDMETHODCALLTYPE ReservedCall12(WPARAM, LPARAM) override { return 0; }
    int STDMETHODCALLTYPE ReservedCall13(WPARAM, LPARAM, WPARAM, LPARAM) override { return 0; }
    int STDMETHODCALLTYPE ReservedCall14(WPARAM, LPARAM, WPARAM) override { return 0; }
    UINT STDMETHODCALLTYPE QueryAppId() override;
    BOOL STDMETHODCALLTYPE QueryWindowBackground(int* kind, UINT* picture, COLORREF* colour, CString* file) override;
    BOOL STDMETHODCALLTYPE StoreWindowBackground(int kind, UINT picture, COLORREF colour, LPCTSTR file) override;
    void STDMETHODCALLTYPE MapClientToScreen(POINT* pt) override;
    HWND STDMETHODCALLTYPE QueryHostWindow() override;
    void STDMETHODCALLTYPE ShowHostTooltip(UINT ownerId, LPCTSTR text, BOOL ownerWidth, int width, RECT rc) override;
    void STDMETHODCALLTYPE HideHostTooltip() override;
    void STDMETHODCALLTYPE SetHostTooltipOwner(UINT id) override;
    UINT STDMETHODCALLTYPE QueryHostTooltipOwner() override;

   private:
    CString* LookupStringInto(CString& out, LPCWSTR name);

    CDuiPanel* m_panel;
    ULONG m_refCount = 0;
  };

 protected:
  XDuiPanel m_hostInterface{this};
  // Before the children were built, a repaint request does not look at siblings.
  BOOL m_childrenLoaded = FALSE;
  CString m_xmlName;
  // Measured from the panel's top and left edges; they only grow.
  int m_contentHeight = 0;
  int m_contentWidth = 0;
  WeakRef<CDuiScrollVertical> m_vScroll;    // a child; NULL once removed
  WeakRef<CDuiScrollHorizontal> m_hScroll;  // a child; NULL once removed
  int m_scrollWidth = 8;                      // thickness of both bars, pixels
  int m_lastVerticalOffset = 0;
  int m_lastHorizontalOffset = 0;
  int m_scroll = 1;
  // A release over the panel ends a thumb drag of the vertical bar.
  int m_leftButtonFlag = 0;
  HMODULE m_pluginModule = nullptr;
  CString m_pluginName;
  IDuiPluginPanel* m_plugin = nullptr;
  // The host of an enclosing plug-in, for a panel that a plug-in runs; not owned.
  IDuiHostWnd* m_outerHost = nullptr;

 public:
  // The form the control registry uses.
  CDuiPanel(HWND host, CDuiObject* parent);
  ~CDuiPanel() override;

  static LPCWSTR GetFactoryTag() { return L"div"; }

  // Attributes
  BOOL AreChildrenLoaded() const { return m_childrenLoaded; }
  const CString& GetXmlName() const { return m_xmlName; }
  int GetContentHeight() const { return m_contentHeight; }
  int GetContentWidth() const { return m_contentWidth; }
  CDuiScrollVertical* GetVerticalBar() const { return m_vScroll; }
  CDuiScrollHorizontal* GetHorizontalBar() const { return m_hScroll; }
  int GetScrollWidth() const { return m_scrollWidth; }
  BOOL IsScrollOn() const { return m_scroll != 0; }
  int GetLeftButtonFlag() const { return m_leftButtonFlag; }
  const CString& GetPluginName() const { return m_pluginName; }
  HMODULE GetPluginModule() const { return m_pluginModule; }
  IDuiPluginPanel* GetPlugin() const { return m_plugin; }
  IDuiHostWnd* GetOuterHost() const { return m_outerHost; }
  // For a plug-in that builds panels inside itself: the host it was given.
  void SetOuterHost(IDuiHostWnd* host) { m_outerHost = host; }
  // The embedded interface itself, without a reference.
  XDuiPanel* PeekHostInterface() { return &m_hostInterface; }

  // Operations
  // Loads the first top-level "div" of an XML file into the panel; its children join
  // those already there. FALSE, logged, when the file or its "div" does not load.
  BOOL LoadXmlFile(CString name);
  HRESULT ApplyXmlAttribute(CString value, BOOL loading);
  HRESULT ApplyPluginAttribute(CString value, BOOL loading);
  HRESULT ApplyScrollImageAttribute(CString value, BOOL loading);
  HRESULT ApplyHScrollImageAttribute(CString value, BOOL loading);
  // Builds a child with the panel's host window, else the window of the nearest dialog
  // or popup above it; NULL without either.
  CControlBase* CreateChildForTag(CString tag);
  // Stores position as the vertical bar's, unclamped, and asks for a repaint.
  void SetScrollPosition(int position);
  int GetScrollPosition() const;
  // The current scroll offsets of the content, pixels.
  int GetVerticalOffset() const;
  int GetHorizontalOffset() const;

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  LRESULT OnChildEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnChildRedraw(CRect rc, BOOL refreshImage, CControlBase* child) override;
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  BOOL LoadFromXmlNode(XmlNodeHandle element, BOOL loadChildren) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  BOOL DrawChildren(CDC* pDC, CRect rcUpdate) override;
  void SetImageCurrent(BOOL current, DWORD reserved = 0) override;
  void ApplyBounds(CRect rc) override;
  void SetVisibleFlag(BOOL show) override;
  void SetDisabledFlag(BOOL disable) override;
  // Panels of one load that name one picture share it: the pages of a tab control each take
  // the tab's picture with the other attributes of its element, lists, grids and trees
  // their strip of row pictures.
  BOOL SetImageFile(CString name) override;
  BOOL SetKeyboardFocus(BOOL focus) override;
  BOOL MapPointToContent(CPoint& point) override;
  BOOL AcceptsMouseAt(UINT flags, CPoint point) override;
  BOOL HandleMouseMove(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonDown(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonUp(UINT flags, CPoint point) override;
  BOOL HandleLeftDoubleClick(UINT flags, CPoint point) override;
  BOOL HandleScroll(BOOL vertical, UINT direction, CPoint point) override;
  BOOL HandleKeyDown(UINT key, UINT repeatCount, UINT modifiers) override;
  BOOL HandleRightButtonDown(UINT flags, CPoint point) override;
  BOOL HandleRightButtonUp(UINT flags, CPoint point) override;
  BOOL HandleRightDoubleClick(UINT flags, CPoint point) override;
  BOOL HandleTimerTick() override;
  LRESULT DispatchControlEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) override;
  virtual void CreateChildrenFromXml(CRect rc, XmlNodeHandle element);
  // The embedded interface after an AddRef.
  virtual IDuiHostWnd* GetHostInterface();

 protected:
  // Takes a loaded plug-in over: the previous one is released and its module freed, then
  // the new one is initialised. Also the way tests attach an object of their own.
  void AttachPlugin(IDuiPluginPanel* plugin, HMODULE module, const CString& name);
  // Releases the plug-in object, then frees its module.
  void ReleasePlugin();

  // Every call into the plug-in goes through these: an exception never leaves the call,
  // it is logged at LOGSEV_ERROR and the fallback answers.
  template <typename F>
  static void PluginCall(LPCWSTR what, F&& call) noexcept {
    try {
      call();
    } catch (const std::exception& e) {
      LogPluginFailure(what, e.what());
    } catch (...) {
      LogPluginFailure(what, "unknown exception");
    }
  }
  template <typename R, typename F>
  static R PluginCall(LPCWSTR what, R fallback, F&& call) noexcept {
    try {
      return call();
    } catch (const std::exception& e) {
      LogPluginFailure(what, e.what());
    } catch (...) {
      LogPluginFailure(what, "unknown exception");
    }
    return fallback;
  }
  static void LogPluginFailure(LPCWSTR what, const char* reason) noexcept;

 private:
  static const kit::AttributeRow<CDuiPanel> kAttributes[];

  // The first "div" of the file given to LoadFromXmlNode; logs only when asked.
  BOOL LoadXmlContent(const CString& name, BOOL log);
  HRESULT ApplyBarImage(CControlBaseFont* bar, const CString& value, BOOL loading);
  void ExtendContent(const CControlBase* child);
  // Shows each bar exactly when the content overflows that way and gives it the
  // content's extent as its range.
  void RefreshBars();
  BOOL NeedsVerticalScroll() const { return m_contentHeight > m_bounds.Height(); }
  BOOL NeedsHorizontalScroll() const { return m_contentWidth > m_bounds.Width(); }
};
