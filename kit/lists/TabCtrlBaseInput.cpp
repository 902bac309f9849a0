// The strip's answers to the kit's input routes: hover, clicks on tabs and on their small
// buttons, the wheel and keys handed to the current page, and tooltips over tabs. Points
// are in the parent's coordinates, as the tabs' rectangles are.
#include "kit/ControlEvent.h"
#include "kit/DuiPanel.h"
#include "kit/DuiSystem.h"
#include "kit/lists/TabCtrlBase.h"

// Outside the strip the control takes the mouse for its pages; inside it only over a tab.
BOOL CTabCtrlBase::AcceptsMouseAt(UINT, CPoint point) {
  if (!GetStripRect().PtInRect(point)) return TRUE;
  for (const TabEntry& tab : m_tabs) {
    if (tab.visible && tab.tabRect.PtInRect(point)) return TRUE;
  }
  return FALSE;
}

BOOL CTabCtrlBase::IsPointInTabButton(const TabEntry& tab, CPoint point) const {
  CRect button = tab.buttonRect;
  button.OffsetRect(m_bounds.left, m_bounds.top);
  return button.PtInRect(point);
}

// A tab's tooltip: its title when the title was cut, else its page's tip, else none.
void CTabCtrlBase::UpdateTabTooltip(int index) {
  if (!m_showTabTips || !IsValidTab(index)) return;
  const TabEntry& tab = m_tabs[index];
  if (tab.titleClipped) {
    ShowTabTooltip(index, tab.title);
  } else if (tab.page != nullptr && !tab.page->GetTipText().IsEmpty()) {
    ShowTabTooltip(index, tab.page->GetTipText());
  } else {
    HideTabTooltip();
  }
}

void CTabCtrlBase::ShowTabTooltip(int index, CString text) {
  if (index == m_tooltipTab || !IsValidTab(index)) return;
  ShowTooltip(this, text, TRUE, 0, m_tabs[index].tabRect);
  m_tooltipTab = index;
}

void CTabCtrlBase::HideTabTooltip() {
  HideTooltip();
  m_tooltipTab = -1;
}

// A tab becomes the hovered one on the first move over it and shows its tooltip from the
// next; the current tab is never the hovered one and shows its tooltip at once.
BOOL CTabCtrlBase::HandleMouseMove(UINT, CPoint point) {
  const int formerHover = m_hoverTab;
  BOOL buttonChanged = FALSE;
  const BOOL inside = m_bounds.PtInRect(point);
  if (inside) {
    if (IsValidTab(m_hoverTab) && m_tabs[m_hoverTab].tabRect.PtInRect(point)) {
      UpdateTabTooltip(m_hoverTab);
    } else {
      m_hoverTab = -1;
      if (IsValidTab(m_currentTab) && m_tabs[m_currentTab].tabRect.PtInRect(point)) {
        UpdateTabTooltip(m_currentTab);
      } else {
        for (size_t i = 0; i < m_tabs.size(); ++i) {
          if (m_tabs[i].tabRect.PtInRect(point)) {
            m_hoverTab = static_cast<int>(i);
            break;
          }
        }
      }
    }
    if (m_buttonImage.image != nullptr) {
      for (TabEntry& tab : m_tabs) {
        const int state = IsPointInTabButton(tab, point) ? 1 : 0;
        if (tab.buttonState != state) {
          tab.buttonState = state;
          buttonChanged = TRUE;
        }
      }
    }
  } else {
    m_hoverTab = -1;
    m_tooltipTab = -1;
  }
  if (m_hoverTab == formerHover && !buttonChanged) return FALSE;
  RequestRedraw(FALSE, FALSE);
  return TRUE;
}

BOOL CTabCtrlBase::HandleLeftButtonDown(UINT, CPoint point) {
  if (m_bounds.PtInRect(point) && m_buttonImage.image != nullptr) {
    for (size_t i = 0; i < m_tabs.size(); ++i) {
      if (!IsPointInTabButton(m_tabs[i], point)) continue;
      m_tabs[i].buttonState = 2;
      RequestRedraw(FALSE, FALSE);
      ReportToParent(EVENT_TAB_BUTTON, i, 0);
      return TRUE;
    }
  }
  if (!IsValidTab(m_hoverTab) || m_hoverTab == m_currentTab || !m_tabs[m_hoverTab].tabRect.PtInRect(point)) {
    return FALSE;
  }
  const int index = m_hoverTab;
  const CString& action = m_tabs[index].action;
  DuiSystem* kit = DuiSystem::Existing();
  if (!action.IsEmpty() && kit != nullptr) {
    kit->QueueActionTask(m_id, EVENT_CLICK, index, 0, m_name, action, m_parent);
  }
  SwitchTo(index, TRUE);
  return TRUE;
}

// A pressed tab button keeps its look until the next move.
BOOL CTabCtrlBase::HandleLeftButtonUp(UINT, CPoint) { return FALSE; }

// The wheel over the current tab scrolls its page. The page's route takes only wheels
// over the page itself, so over the strip the page is asked directly.
BOOL CTabCtrlBase::HandleScroll(BOOL vertical, UINT direction, CPoint point) {
  if (!IsValidTab(m_currentTab)) return FALSE;
  CDuiPanel* page = m_tabs[m_currentTab].page;
  if (page == nullptr || !m_tabs[m_currentTab].tabRect.PtInRect(point)) return FALSE;
  if (page->ContainsPoint(point)) return page->RouteScroll(vertical, direction, point);
  return page->IsVisible() && page->IsResponsive() ? page->HandleScroll(vertical, direction, point) : FALSE;
}

// Keys go to the current page wherever the mouse is. Inside a window's key routing the
// page takes each press once, also when the route reaches it again as a child.
BOOL CTabCtrlBase::HandleKeyDown(UINT key, UINT repeatCount, UINT modifiers) {
  if (!IsValidTab(m_currentTab)) return FALSE;
  CDuiPanel* page = m_tabs[m_currentTab].page;
  return page != nullptr ? page->RouteKeyDown(key, repeatCount, modifiers) : FALSE;
}
