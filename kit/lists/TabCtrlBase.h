// What both tab controls ("tabctrl" and "tabctrlvorsel") are: a strip of tabs along the top
// ("tab-type" "horizontal") or down the left ("vertical"), one page panel per tab of which
// only the current one shows, tabs read from "tab" elements and from included "tabxml"
// files, the strip rendered into three cached state bands, pages that slide when the
// current tab changes, and the mouse, wheel, key and tooltip behaviour of the strip.
//
// The variant changes four things through the hooks at the end: the root element of its
// "tabxml" files, the "show-icon-num" of its "tab" elements, the composition of its
// vertical strip, and the extra argument of its file insert.
//
// Sections: TabCtrlBase.cpp (construction, attributes, loading, tab operations),
// TabCtrlBaseDraw.cpp (layout, drawing, slide), TabCtrlBaseInput.cpp (mouse, wheel, keys,
// tooltips).
#pragma once

#include <windows.h>

#include <vector>

#include "kit/ControlBaseFont.h"
#include "kit/ControlFactoryRecord.h"
#include "kit/ImageSlot.h"
#include "kit/PositionText.h"
#include "kit/lists/TabRecords.h"

class CDuiPanel;
class XmlNodeHandle;

class CTabCtrlBase : public CControlBaseFont {
 protected:
  int m_tabType = 0;  // 0 horizontal, 1 vertical
  std::vector<TabEntry> m_tabs;
  // Element i is the gap after tab i; one fewer than there were tabs appended.
  std::vector<CRect> m_separatorRects;
  Gdiplus::ARGB m_textColor = 0xE1FFFFFF;
  Gdiplus::ARGB m_hoverTextColor = 0;  // 0: unset
  Gdiplus::ARGB m_pushTextColor = 0;   // 0: unset
  int m_itemWidth = 0;  // effective width of a tab of a horizontal strip
  int m_itemWidthSetting = 0;
  int m_itemWidthMin = 0;
  int m_tabHeight = 0;  // height of a horizontal strip
  int m_itemHeight = 0;  // effective height of a tab of a vertical strip
  int m_itemHeightSetting = 0;
  int m_itemHeightMin = 0;
  int m_tabWidth = 0;  // width of a vertical strip
  BOOL m_tabsLoaded = FALSE;
  int m_hoverTab = -1;
  int m_currentTab = 0;
  BOOL m_animate = FALSE;
  int m_previousTab = -1;
  int m_animateCount = 10;
  int m_slideOffsetX = 0;
  int m_slideOffsetY = 0;
  int m_insetLeft = 0;
  int m_insetRight = 0;
  int m_insetTop = 0;
  int m_insetBottom = 0;
  int m_buttonPosCount = 0;
  EdgeTerm m_buttonPos[kMaxEdgeTerms];
  int m_tabImageMode = 0;  // 0 normal, 1 extrude, 2 mid
  int m_nineGridLeft = 0;
  int m_nineGridTop = 0;
  int m_nineGridRight = 0;
  int m_nineGridBottom = 0;
  BOOL m_showTabTips = TRUE;
  int m_tooltipTab = -1;
  ImageSlot m_separatorImage;
  ImageSlot m_hoverImage;   // two frames: hover, selected
  ImageSlot m_buttonImage;  // four frames, three used: normal, hover, pressed
  // Loads of tabs from markup running on this control: a "tab" element's "tabxml" file is
  // read inside the load of the element. While one runs, appended tabs wait for one layout
  // at its end instead of each laying every tab out again.
  int m_tabLoads = 0;
  BOOL m_appendLayoutDue = FALSE;
  BOOL m_refreshDue = FALSE;

 public:
  CTabCtrlBase(HWND host, CDuiObject* parent);
  CTabCtrlBase(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title, BOOL visible, BOOL disabled,
               BOOL response);
  ~CTabCtrlBase() override;

  // Attributes
  int GetTabType() const { return m_tabType; }
  int GetTabCount() const { return static_cast<int>(m_tabs.size()); }
  // NULL for an index outside 0 to count - 1.
  TabEntry* GetTabEntry(int index);
  int GetCurrentTab() const { return m_currentTab; }
  int GetHoverTab() const { return m_hoverTab; }
  int GetPreviousTab() const { return m_previousTab; }
  int GetTooltipTab() const { return m_tooltipTab; }
  const std::vector<CRect>& GetSeparatorRects() const { return m_separatorRects; }
  int GetItemWidth() const { return m_itemWidth; }
  int GetItemHeight() const { return m_itemHeight; }
  int GetTabHeight() const { return m_tabHeight; }
  int GetTabWidth() const { return m_tabWidth; }
  BOOL AreTabsLoaded() const { return m_tabsLoaded; }
  BOOL IsAnimated() const { return m_animate; }
  int GetAnimateCount() const { return m_animateCount; }
  int GetSlideOffsetX() const { return m_slideOffsetX; }
  int GetSlideOffsetY() const { return m_slideOffsetY; }
  int GetTabImageMode() const { return m_tabImageMode; }
  BOOL ShowsTabTips() const { return m_showTabTips; }
  Gdiplus::ARGB GetTextColor() const { return m_textColor; }
  Gdiplus::ARGB GetHoverTextColor() const { return m_hoverTextColor; }
  Gdiplus::ARGB GetPushTextColor() const { return m_pushTextColor; }
  int GetButtonPosCount() const { return m_buttonPosCount; }
  const ImageSlot& GetSeparatorImageSlot() const { return m_separatorImage; }
  const ImageSlot& GetHoverImageSlot() const { return m_hoverImage; }
  const ImageSlot& GetTabButtonImageSlot() const { return m_buttonImage; }
  // The strip: the control's rectangle cut to the strip's height (width) from the top
  // (left).
  CRect GetStripRect() const;

  HRESULT ApplyTabButtonPosAttribute(CString value, BOOL loading);
  BOOL SetSeparatorImageFile(CString name);
  BOOL SetHoverImageFile(CString name);
  BOOL SetTabButtonImageFile(CString name);
  BOOL SetSeparatorImageResource(UINT id, CString type);
  BOOL SetHoverImageResource(UINT id, CString type);
  BOOL SetTabButtonImageResource(UINT id, CString type);

  // Operations
  // Appends the tabs of the file's top-level element (the class's own tag) to this
  // control; the element's attributes apply to the control. Always TRUE: a file that does
  // not load, or that includes itself on the way, adds nothing (and is logged).
  BOOL LoadTabXml(CString name);
  // frameCount -1: three frames. An empty file gives a tab without image.
  BOOL InsertTabWithImageFile(int frameCount, int id, CString name, CString title, CString action, CString file,
                              CDuiPanel* page, BOOL outlink, int width);
  BOOL InsertTabWithImageResource(int frameCount, int id, CString name, CString title, CString action,
                                  UINT resourceId, CDuiPanel* page, BOOL outlink, int width, CString type);
  BOOL InsertTabWithImageIndex(int id, CString name, CString title, CString action, int imageIndex,
                               CDuiPanel* page, BOOL outlink, int width);
  BOOL AppendTabEntry(TabEntry entry);
  // -1 when there is none or the name is empty.
  int FindTabByName(CString name) const;
  // Returns the former current tab.
  int SelectTab(int index);
  void DeleteTab(int index);
  void DeleteTabByName(CString name);
  void SetTabVisible(int index, BOOL visible);
  void SetTabVisibleByName(CString name, BOOL visible);
  BOOL IsTabVisible(int index) const;
  BOOL IsTabVisibleByName(CString name) const;
  void SetItemWidth(int width, int minimum, BOOL relayout);
  void SetItemHeight(int height, int minimum, BOOL relayout);
  void RefreshTabLayout();
  // An empty page for this control; NULL when the control has neither a host window nor
  // a dialog or popup above it.
  CDuiPanel* CreatePagePanel();
  BOOL IsPointInTabButton(const TabEntry& tab, CPoint point) const;
  void ShowTabTooltip(int index, CString text);
  void HideTabTooltip();

  // Overridables
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  BOOL LoadFromXmlNode(XmlNodeHandle node, BOOL loadChildren) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  BOOL DrawChildren(CDC* pDC, CRect rcUpdate) override;
  void ApplyBounds(CRect rc) override;
  void SetVisibleFlag(BOOL show) override;
  BOOL AcceptsMouseAt(UINT flags, CPoint point) override;
  BOOL HandleMouseMove(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonDown(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonUp(UINT flags, CPoint point) override;
  BOOL HandleScroll(BOOL vertical, UINT direction, CPoint point) override;
  BOOL HandleKeyDown(UINT key, UINT repeatCount, UINT modifiers) override;
  BOOL HandleTimerTick() override;

 protected:
  // What the variant changes.
  // The top-level element of a "tabxml" file.
  virtual LPCWSTR GetTabXmlRootTag() const = 0;
  // The "show-icon-num" of a "tab" element; 0 for a control that has none.
  virtual int ReadShowIconNum(XmlNodeHandle element) const;
  // Just before the vertical strip copies the current tab's entry from the selected band.
  virtual void BeforeCurrentEntryComposed() {}

  BOOL InsertFileTab(int frameCount, int id, CString name, CString title, CString action, CString file,
                     CDuiPanel* page, BOOL outlink, int width, int showIconNum);
  void DrawHorizontalStrip(CDC* pDC, CRect rcUpdate);
  void DrawVerticalStrip(CDC* pDC, CRect rcUpdate);

 private:
  static const kit::AttributeRow<CTabCtrlBase> kAttributes[];
  struct StripPaint;

  HRESULT ApplySeparatorImage(const CString& value, BOOL loading);
  HRESULT ApplyHoverImage(const CString& value, BOOL loading);
  HRESULT ApplyTabButtonImage(const CString& value, BOOL loading);
  HRESULT ApplyTabButtonPos(const CString& value, BOOL loading);
  HRESULT ApplyAnimateCount(const CString& value, BOOL loading);
  HRESULT ApplyImageSlot(ImageSlot& slot, int frames, const CString& value, BOOL loading);

  BOOL AppendInsertedTab(TabEntry& tab, int width);
  // What appending does after the record is in: the strip laid out, the tab size fitted,
  // a repaint asked for.
  void LayOutAppendedTabs();
  // At the end of the outermost load: the layout its tabs waited for.
  void FinishTabLoad();
  // The current and hovered tab moved back into the strip when they point past its end.
  void RepairTabIndices();
  // One "tab" element: a page and a tab, or the tabs of its "tabxml" file.
  void LoadTabElement(XmlNodeHandle element, int& index, BOOL& allVisible);
  // Shows the current tab's page and hides the others, with or without repaint requests;
  // with focus the dialog's window takes the focus after the current page was shown.
  void ShowCurrentPage(BOOL redraw, BOOL focus);
  // Both ways of a switch: the mouse (with the tooltip hidden) and SelectTab. FALSE when
  // the control went while its parent handled the press.
  BOOL SwitchTo(int index, BOOL hideTooltip);
  void StartSlide();
  // Lays every tab out (appending: hidden ones too, buttons reset).
  void LayoutTabs(BOOL appending);
  void PlaceTabButton(TabEntry& tab, int spanWidth, int spanHeight);
  void RefitItemSize(BOOL relayout);
  void FitItemSize(int& size, int setting, int minimum, long long span, BOOL relayout);
  // Index bookkeeping after tab `index` went.
  void ShiftIndicesAfterDelete(int index);
  void DrawStrip(CDC* pDC, BOOL vertical);
  void RenderBands(CDC* pDC, BOOL vertical, int band);
  void PaintTab(StripPaint& paint, TabEntry& tab, int band, int x, int y, BOOL vertical);
  void DrawTabButtons(CDC* cache, BOOL vertical, int band);
  void ComposeStrip(CDC* pDC, CDC* cache, BOOL vertical, int band);
  BOOL DrawSlide(CDC* pDC, CRect rcUpdate);
  // The offset of the running slide held within +-span.
  static int ClampSlideOffset(int offset, int span);
  BOOL IsValidTab(int index) const { return index >= 0 && index < GetTabCount(); }
  void UpdateTabTooltip(int index);
};
