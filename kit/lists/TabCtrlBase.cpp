// Construction, attributes, loading from XML and "tabxml" files, and the tab operations.
#include "kit/lists/TabCtrlBase.h"

#include <shlwapi.h>

#include <algorithm>
#include <vector>

#include "kit/ControlEvent.h"
#include "kit/DuiPanel.h"
#include "kit/DuiSystem.h"
#include "kit/ImageFactory.h"
#include "kit/ControlBudget.h"
#include "kit/IntText.h"
#include "kit/XmlAccess.h"

namespace {

const kit::AttributeWord kTabTypes[] = {{L"horizontal", 0}, {L"vertical", 1}};
const kit::AttributeWord kTabImageModes[] = {{L"normal", 0}, {L"extrude", 1}, {L"mid", 2}};

// The image of a tab: a frame count of -1 means three; anything below 1 counts as one
// frame, so the width is never divided by zero.
int UsableFrameCount(int frameCount) {
  if (frameCount == -1) return 3;
  return frameCount < 1 ? 1 : frameCount;
}

TabEntry MakeTabEntry(int id, const CString& name, const CString& title, const CString& action, CDuiPanel* page,
                      BOOL outlink, int frameCount) {
  TabEntry tab;
  tab.id = id;
  tab.name = name;
  tab.title = title;
  tab.action = action;
  tab.outlink = outlink;
  tab.page = page;
  tab.frameCount = frameCount;
  return tab;
}

// A load of tabs from markup on one control for the scope's life; loads nest.
class TabLoadDepth {
 public:
  explicit TabLoadDepth(int& depth) : m_depth(depth) { ++m_depth; }
  ~TabLoadDepth() { --m_depth; }
  TabLoadDepth(const TabLoadDepth&) = delete;
  TabLoadDepth& operator=(const TabLoadDepth&) = delete;

 private:
  int& m_depth;
};

void TakeImageSize(TabEntry& tab) {
  if (tab.image == nullptr) return;
  tab.frameHeight = static_cast<int>(tab.image->GetHeight());
  tab.frameWidth = static_cast<int>(tab.image->GetWidth() / static_cast<UINT>(tab.frameCount));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

CTabCtrlBase::CTabCtrlBase(HWND host, CDuiObject* parent) : CControlBaseFont(host, parent) {
  m_align = ALIGN_CENTER;
  m_valign = VALIGN_MIDDLE;
  m_frameCount = 3;
}

CTabCtrlBase::CTabCtrlBase(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title, BOOL visible,
                           BOOL disabled, BOOL response)
    : CControlBaseFont(host, parent, id, rc, title, visible, disabled, response, CString(), 12, 0) {
  m_align = ALIGN_CENTER;
  m_valign = VALIGN_MIDDLE;
  m_frameCount = 3;
}

// The images go with the records and slots; the pages go with the children, which the
// base destructor deletes.
CTabCtrlBase::~CTabCtrlBase() = default;

// ---------------------------------------------------------------------------------------
// Attributes

const kit::AttributeRow<CTabCtrlBase> CTabCtrlBase::kAttributes[] = {
    {L"tab-type", kit::WordField<&CTabCtrlBase::m_tabType, kTabTypes, kit::kAnswerZero>{}},
    {L"img-sep", &CTabCtrlBase::ApplySeparatorImage},
    {L"img-hover", &CTabCtrlBase::ApplyHoverImage},
    {L"img-tabbtn", &CTabCtrlBase::ApplyTabButtonImage},
    {L"tabbtnpos", &CTabCtrlBase::ApplyTabButtonPos},
    {L"item-width", kit::IntField<&CTabCtrlBase::m_itemWidthSetting, kit::kAnswerOne>{}},
    {L"item-width-min", kit::IntField<&CTabCtrlBase::m_itemWidthMin, kit::kAnswerOne>{}},
    {L"item-height", kit::IntField<&CTabCtrlBase::m_itemHeightSetting, kit::kAnswerOne>{}},
    {L"item-height-min", kit::IntField<&CTabCtrlBase::m_itemHeightMin, kit::kAnswerOne>{}},
    {L"tab-height", kit::IntField<&CTabCtrlBase::m_tabHeight, kit::kAnswerOne>{}},
    {L"tab-width", kit::IntField<&CTabCtrlBase::m_tabWidth, kit::kAnswerOne>{}},
    {L"tab-left-pading", kit::IntField<&CTabCtrlBase::m_insetLeft, kit::kAnswerOne>{}},
    {L"tab-right-pading", kit::IntField<&CTabCtrlBase::m_insetRight, kit::kAnswerOne>{}},
    {L"tab-top-pading", kit::IntField<&CTabCtrlBase::m_insetTop, kit::kAnswerOne>{}},
    {L"tab-bottom-pading", kit::IntField<&CTabCtrlBase::m_insetBottom, kit::kAnswerOne>{}},
    {L"animate", kit::IntField<&CTabCtrlBase::m_animate, kit::kAnswerOne>{}},
    {L"animate-count", &CTabCtrlBase::ApplyAnimateCount},
    {L"crtext", kit::lists::ColorAttribute<&CTabCtrlBase::m_textColor>{}},
    {L"crhover", kit::lists::ColorAttribute<&CTabCtrlBase::m_hoverTextColor>{}},
    {L"crpush", kit::lists::ColorAttribute<&CTabCtrlBase::m_pushTextColor>{}},
    {L"width-lt", kit::IntField<&CTabCtrlBase::m_nineGridLeft, kit::kAnswerOne>{}},
    {L"height-lt", kit::IntField<&CTabCtrlBase::m_nineGridTop, kit::kAnswerOne>{}},
    {L"width-rb", kit::IntField<&CTabCtrlBase::m_nineGridRight, kit::kAnswerOne>{}},
    {L"height-rb", kit::IntField<&CTabCtrlBase::m_nineGridBottom, kit::kAnswerOne>{}},
    {L"tabimg-mode", kit::WordField<&CTabCtrlBase::m_tabImageMode, kTabImageModes, kit::kAnswerZero>{}},
    {L"tab-tip", kit::IntField<&CTabCtrlBase::m_showTabTips, kit::kAnswerOne>{}},
};

HRESULT CTabCtrlBase::ApplyAttribute(CString name, CString value, BOOL loading) {
  const HRESULT result = CControlBaseFont::ApplyAttribute(name, value, loading);
  if (result >= 0) return result;
  return kit::ApplyAttributeRow(*this, kAttributes, name, value, loading);
}

// A slide of no steps, or of a text that is no number, takes one step.
HRESULT CTabCtrlBase::ApplyAnimateCount(const CString& value, BOOL) {
  m_animateCount = std::max(1, kit::ParseIntText(value));
  return 1;
}

HRESULT CTabCtrlBase::ApplyImageSlot(ImageSlot& slot, int frames, const CString& value, BOOL loading) {
  if (!kit::LoadAttributeImage(slot, value, m_imageEcm, frames)) return E_FAIL;
  return HandledResult(loading);
}

HRESULT CTabCtrlBase::ApplySeparatorImage(const CString& value, BOOL loading) {
  return ApplyImageSlot(m_separatorImage, 1, value, loading);
}
HRESULT CTabCtrlBase::ApplyHoverImage(const CString& value, BOOL loading) {
  return ApplyImageSlot(m_hoverImage, 2, value, loading);
}
HRESULT CTabCtrlBase::ApplyTabButtonImage(const CString& value, BOOL loading) {
  return ApplyImageSlot(m_buttonImage, 4, value, loading);
}
HRESULT CTabCtrlBase::ApplyTabButtonPos(const CString& value, BOOL loading) {
  return ApplyTabButtonPosAttribute(value, loading);
}

HRESULT CTabCtrlBase::ApplyTabButtonPosAttribute(CString value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  m_buttonPosCount = ParseEdgeTerms(value, m_buttonPos);
  return HandledResult(loading);
}

BOOL CTabCtrlBase::SetSeparatorImageFile(CString name) { return m_separatorImage.LoadFile(name, m_imageEcm, 1); }
BOOL CTabCtrlBase::SetHoverImageFile(CString name) { return m_hoverImage.LoadFile(name, m_imageEcm, 2); }
BOOL CTabCtrlBase::SetTabButtonImageFile(CString name) { return m_buttonImage.LoadFile(name, m_imageEcm, 4); }
BOOL CTabCtrlBase::SetSeparatorImageResource(UINT id, CString type) {
  return m_separatorImage.LoadResource(id, type, m_imageEcm, 1);
}
BOOL CTabCtrlBase::SetHoverImageResource(UINT id, CString type) {
  return m_hoverImage.LoadResource(id, type, m_imageEcm, 2);
}
BOOL CTabCtrlBase::SetTabButtonImageResource(UINT id, CString type) {
  return m_buttonImage.LoadResource(id, type, m_imageEcm, 4);
}

CRect CTabCtrlBase::GetStripRect() const {
  CRect strip = m_bounds;
  if (m_tabType == 1) {
    strip.right = std::min<long long>(strip.right, static_cast<long long>(strip.left) + m_tabWidth);
  } else {
    strip.bottom = std::min<long long>(strip.bottom, static_cast<long long>(strip.top) + m_tabHeight);
  }
  return strip;
}

// ---------------------------------------------------------------------------------------
// Loading

int CTabCtrlBase::ReadShowIconNum(XmlNodeHandle) const { return 0; }

BOOL CTabCtrlBase::LoadFromXmlNode(XmlNodeHandle node, BOOL loadChildren) {
  CControlBaseFont::LoadFromXmlNode(node, TRUE);
  if (!node.IsValid()) return FALSE;

  // Sizes the hover image implies when the element gives none.
  const BOOL vertical = m_tabType == 1;
  const BOOL hasHover = m_hoverImage.image != nullptr;
  if (hasHover && !vertical && m_tabHeight == 0) m_tabHeight = m_hoverImage.height;
  if (hasHover && vertical && m_tabWidth == 0) m_tabWidth = m_hoverImage.width;
  m_itemWidth = m_itemWidthSetting;
  m_itemHeight = m_itemHeightSetting;
  if (hasHover && !vertical && m_itemWidthSetting == 0) m_itemWidth = m_hoverImage.width;
  if (hasHover && vertical && m_itemHeightSetting == 0) m_itemHeight = m_hoverImage.height;

  int index = GetTabCount();
  BOOL allVisible = TRUE;
  const BOOL outermost = m_tabLoads == 0;
  {
    const TabLoadDepth loading(m_tabLoads);
    const kit::ControlBudget::PictureScope pictures;
    for (XmlNodeHandle tab = node.GetChild(L"tab"); tab.IsValid(); tab = tab.GetNextSiblingNamed(L"tab")) {
      // Once a page was refused the load is refused or cut there: no tab after it is read.
      if (kit::ControlBudget::Spent()) break;
      LoadTabElement(tab, index, allVisible);
    }
  }
  if (outermost) FinishTabLoad();
  if (loadChildren) {
    ShowCurrentPage(FALSE, FALSE);
    if (!allVisible) RefreshTabLayout();
    m_tabsLoaded = TRUE;
  }
  return TRUE;
}

void CTabCtrlBase::LoadTabElement(XmlNodeHandle element, int& index, BOOL& allVisible) {
  auto attribute = [&element](LPCWSTR name) { return CString(element.GetAttribute(name).GetValue()); };
  const CString idText = attribute(L"id");
  const int id = idText.IsEmpty() ? index : kit::ParseIntText(idText);
  const CString name = attribute(L"name");
  if (!name.IsEmpty() && FindTabByName(name) != -1) return;

  const CString tabXml = attribute(L"tabxml");
  if (!tabXml.IsEmpty()) {
    LoadTabXml(tabXml);
    index = GetTabCount();
    return;
  }

  const CString action = attribute(L"action");
  const CString outlinkText = attribute(L"outlink");
  const BOOL outlink = (outlinkText == L"1" || outlinkText == L"true") ? TRUE : FALSE;
  CString image = attribute(L"image");
  const CString imageIndexText = attribute(L"img-index");
  const int imageIndex = imageIndexText.IsEmpty() ? -1 : kit::ParseIntText(imageIndexText);
  const int showIconNum = ReadShowIconNum(element);
  const CString frameCountText = attribute(L"img-count");
  const int frameCount = frameCountText.IsEmpty() ? -1 : kit::ParseIntText(frameCountText);
  CString visibleText = attribute(L"visible");
  if (visibleText.IsEmpty()) visibleText = attribute(L"show");
  const BOOL visible = (visibleText.IsEmpty() || visibleText == L"1" || visibleText == L"true") ? TRUE : FALSE;
  const CString active = attribute(L"active");
  const CString div = attribute(L"div");
  const CString scroll = attribute(L"scroll");

  CString title;
  CDuiPanel* page = CreatePagePanel();
  // A page is a control of the load: a tab whose page the budget refused is not added.
  if (page == nullptr && kit::ControlBudget::Spent()) return;
  if (page != nullptr) {
    page->ApplyAttribute(L"name", name, FALSE);
    page->ApplyAttribute(L"scroll", scroll == L"1" ? L"1" : L"0", FALSE);
    AppendChild(page);
    if (!div.IsEmpty()) page->LoadXmlFile(div);
    page->LoadFromXmlNode(element, TRUE);
    title = page->GetTitleText();
  }

  if (image.Find(L"skin:") == 0) image = DuiSystem::LookupSkinImageIfAny(image);
  if (image.Find(L'.') >= 0) {
    InsertFileTab(frameCount, id, name, title, action, image, page, outlink, 0, showIconNum);
  } else if (imageIndex != -1) {
    InsertTabWithImageIndex(id, name, title, action, imageIndex, page, outlink, 0);
    m_tabs.back().showIconNum = showIconNum;
  } else if (!image.IsEmpty()) {
    InsertTabWithImageResource(frameCount, id, name, title, action, static_cast<UINT>(kit::ParseIntText(image)), page, outlink,
                               0, L"PNG");
    m_tabs.back().showIconNum = showIconNum;
  } else {
    InsertFileTab(frameCount, id, name, title, action, CString(), page, outlink, 0, 0);
  }

  if (!visible) {
    m_tabs.back().visible = FALSE;
    allVisible = FALSE;
  }
  if (active == L"true") {
    m_currentTab = index;
    m_hoverTab = index;
  }
  if (!visible && m_currentTab == index) {
    m_currentTab = index + 1;
    m_hoverTab = index + 1;
  }
  ++index;
}

BOOL CTabCtrlBase::LoadTabXml(CString name) {
  DuiSystem* system = DuiSystem::Existing();
  if (system == nullptr) return TRUE;
  // A file that includes itself would never finish.
  kit::ControlBudget::Include include(kit::ControlBudget::Files::kDialogXml, name, L"LoadTabXml");
  if (include.Refused()) return TRUE;
  // Inside the load of a "tab" element the pages are shown and the strip laid out once,
  // when that load ends; only the current tab is put right here, as the tabs after this
  // file count from it.
  const BOOL nested = m_tabLoads > 0;
  if (!nested) {
    for (const TabEntry& tab : m_tabs) {
      if (tab.page != nullptr) tab.page->SetVisibleFlag(FALSE);
    }
  }
  {
    // The file is parsed inside its load: it pays for what it holds each time it is read.
    // Loaded on its own, it keeps the whole elements before a limit it passes.
    const kit::ControlBudget::Scope building(name, kit::ControlBudget::PastLimit::kKeepsWholeElements);
    XmlDocumentHolder doc;
    CString why;
    if (!system->LoadXmlFile(doc, name, &why)) {
      system->WriteLog(LOGSEV_ERROR, L"LoadTabXml %s failed: %s", (LPCWSTR)name, (LPCWSTR)why);
    } else {
      XmlNodeHandle root = doc.GetChild(GetTabXmlRootTag());
      if (root.IsValid()) {
        include.Enter();
        LoadFromXmlNode(root, FALSE);
        if (building.IsOutermost() && kit::ControlBudget::Refused()) kit::ControlBudget::ReportPartLoad(name);
      }
    }
  }
  if (nested) {
    RepairTabIndices();
    m_refreshDue = TRUE;
    return TRUE;
  }
  ShowCurrentPage(FALSE, FALSE);
  RefreshTabLayout();
  return TRUE;
}

CDuiPanel* CTabCtrlBase::CreatePagePanel() {
  HWND window = nullptr;
  DuiSystem* kit = DuiSystem::Existing();
  if (kit == nullptr || !FindWindowForChildren(window)) return nullptr;
  CControlBase* control = kit->CreateControlForTag(L"div", window, this);
  auto* page = dynamic_cast<CDuiPanel*>(control);
  if (page == nullptr) delete control;
  return page;
}

// ---------------------------------------------------------------------------------------
// Inserting

// The insert's rectangle matters only for its width, the default tab size of the layout.
BOOL CTabCtrlBase::AppendInsertedTab(TabEntry& tab, int width) {
  tab.tabRect = CRect(m_bounds.left, m_bounds.top, m_bounds.left + width, m_bounds.bottom);
  return AppendTabEntry(tab);
}

BOOL CTabCtrlBase::InsertFileTab(int frameCount, int id, CString name, CString title, CString action, CString file,
                                 CDuiPanel* page, BOOL outlink, int width, int showIconNum) {
  TabEntry tab = MakeTabEntry(id, name, title, action, page, outlink, UsableFrameCount(frameCount));
  tab.showIconNum = showIconNum;
  // Tabs read from markup find each picture once for the whole load.
  if (!file.IsEmpty()) tab.image = kit::lists::LoadSharedImage(file, m_imageEcm, kit::ControlBudget::Pictures());
  TakeImageSize(tab);
  int w = width != 0 ? width : tab.frameWidth;
  if (w == 0) w = m_hoverImage.width;
  return AppendInsertedTab(tab, w);
}

BOOL CTabCtrlBase::InsertTabWithImageFile(int frameCount, int id, CString name, CString title, CString action,
                                          CString file, CDuiPanel* page, BOOL outlink, int width) {
  return InsertFileTab(frameCount, id, name, title, action, file, page, outlink, width, 0);
}

BOOL CTabCtrlBase::InsertTabWithImageResource(int frameCount, int id, CString name, CString title, CString action,
                                              UINT resourceId, CDuiPanel* page, BOOL outlink, int width,
                                              CString type) {
  TabEntry tab = MakeTabEntry(id, name, title, action, page, outlink, UsableFrameCount(frameCount));
  std::shared_ptr<Gdiplus::Image> image;
  if (CreateImageFromResource(resourceId, type, m_imageEcm, image)) tab.image = std::move(image);
  TakeImageSize(tab);
  return AppendInsertedTab(tab, width != 0 ? width : tab.frameWidth);
}

BOOL CTabCtrlBase::InsertTabWithImageIndex(int id, CString name, CString title, CString action, int imageIndex,
                                           CDuiPanel* page, BOOL outlink, int width) {
  TabEntry tab = MakeTabEntry(id, name, title, action, page, outlink, 1);
  tab.imageIndex = imageIndex;
  if (m_image.image != nullptr && m_frameCount > 0) {
    tab.frameHeight = m_image.height;
    tab.frameWidth = m_image.width;
  }
  return AppendInsertedTab(tab, width != 0 ? width : tab.frameWidth);
}

BOOL CTabCtrlBase::AppendTabEntry(TabEntry entry) {
  if (!m_tabs.empty()) m_separatorRects.emplace_back();
  m_tabs.push_back(std::move(entry));
  if (m_tabLoads > 0) {
    // A layout of every tab for each tab appended made a load of many tabs quadratic.
    m_appendLayoutDue = TRUE;
    m_refreshDue = FALSE;
    return TRUE;
  }
  LayOutAppendedTabs();
  return TRUE;
}

void CTabCtrlBase::LayOutAppendedTabs() {
  LayoutTabs(TRUE);
  RefitItemSize(TRUE);
  RequestRedraw(TRUE, FALSE);
}

// Ends as the last tab appended or the last "tabxml" file read would have left the strip.
// The extra first pass gives the tabs before the first one with a size that size, as the
// layouts of the tabs appended after it did.
void CTabCtrlBase::FinishTabLoad() {
  if (m_appendLayoutDue) {
    m_appendLayoutDue = FALSE;
    LayoutTabs(TRUE);
    LayOutAppendedTabs();
  }
  if (m_refreshDue) {
    m_refreshDue = FALSE;
    RefreshTabLayout();
  }
}

// ---------------------------------------------------------------------------------------
// Tab operations

TabEntry* CTabCtrlBase::GetTabEntry(int index) { return IsValidTab(index) ? &m_tabs[index] : nullptr; }

int CTabCtrlBase::FindTabByName(CString name) const {
  if (name.IsEmpty()) return -1;
  for (size_t i = 0; i < m_tabs.size(); ++i) {
    if (m_tabs[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int CTabCtrlBase::SelectTab(int index) {
  const int former = m_currentTab;
  if (index == m_currentTab || !IsValidTab(index)) return former;
  SwitchTo(index, FALSE);
  return former;
}

// The parent's handler may delete tabs, or remove the whole control, while it takes the
// press: after the report nothing is assumed about the tabs but what is read again.
BOOL CTabCtrlBase::SwitchTo(int index, BOOL hideTooltip) {
  m_hoverTab = -1;
  if (m_tabs[index].outlink) {
    ReportToParent(EVENT_PRESS, index, 0);
    RequestRedraw(FALSE, FALSE);
    return TRUE;
  }
  m_previousTab = m_currentTab;
  m_currentTab = index;
  if (hideTooltip) {
    HideTabTooltip();
    if (FindOwnerDialogObject(TRUE) != nullptr) {
      if (IDuiHostWnd* host = GetOwnerHostInterface()) host->HideHostTooltip();
    }
  }
  ReportToParent(EVENT_PRESS, index, 0);
  ShowCurrentPage(TRUE, TRUE);
  if (m_animate) StartSlide();
  RequestRedraw(FALSE, FALSE);
  return TRUE;
}

void CTabCtrlBase::ShowCurrentPage(BOOL redraw, BOOL focus) {
  for (size_t i = 0; i < m_tabs.size(); ++i) {
    CDuiPanel* page = m_tabs[i].page;
    if (page == nullptr) continue;
    const BOOL current = static_cast<int>(i) == m_currentTab ? TRUE : FALSE;
    if (redraw) {
      page->SetVisibleAndRedraw(current);
    } else {
      page->SetVisibleFlag(current);
    }
    if (current && focus) FocusHostWindow();
  }
}

void CTabCtrlBase::DeleteTab(int index) {
  if (!IsValidTab(index)) return;
  if (CDuiPanel* page = m_tabs[index].page) RemoveChild(page);
  m_tabs.erase(m_tabs.begin() + index);
  ShiftIndicesAfterDelete(index);
  RefitItemSize(FALSE);
  RefreshTabLayout();
}

// The tabs after the deleted one move down one place, and the indices that point at them
// move with them, so the same tab stays current. A deleted current tab leaves its index
// to the tab that follows it.
void CTabCtrlBase::ShiftIndicesAfterDelete(int index) {
  auto shift = [index](int& value, BOOL keepAtIndex) {
    if (value > index) {
      --value;
    } else if (value == index && !keepAtIndex) {
      value = -1;
    }
  };
  shift(m_currentTab, TRUE);
  shift(m_previousTab, FALSE);
  shift(m_hoverTab, FALSE);
  shift(m_tooltipTab, FALSE);
  // A slide needs the page it leaves.
  if (m_previousTab == -1 || m_previousTab == m_currentTab) m_running = FALSE;
}

void CTabCtrlBase::DeleteTabByName(CString name) {
  const int index = FindTabByName(name);
  if (index != -1) {
    DeleteTab(index);
    return;
  }
  RefitItemSize(FALSE);
  RefreshTabLayout();
}

void CTabCtrlBase::SetTabVisible(int index, BOOL visible) {
  if (!IsValidTab(index)) return;
  m_tabs[index].visible = visible;
  RefreshTabLayout();
}

void CTabCtrlBase::SetTabVisibleByName(CString name, BOOL visible) { SetTabVisible(FindTabByName(name), visible); }

BOOL CTabCtrlBase::IsTabVisible(int index) const { return IsValidTab(index) ? m_tabs[index].visible : FALSE; }

BOOL CTabCtrlBase::IsTabVisibleByName(CString name) const { return IsTabVisible(FindTabByName(name)); }
