#include "kit/lists/DuiTabCtrlVorsel.h"

#include <shlwapi.h>

#include <cwchar>

#include "kit/XmlAccess.h"
#include "kit/IntText.h"

BOOL CDuiTabCtrlVorsel::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
}

BOOL CDuiTabCtrlVorsel::InsertTabWithImageFile(int frameCount, int id, CString name, CString title, CString action,
                                               CString file, CDuiPanel* page, BOOL outlink, int width,
                                               int showIconNum) {
  return InsertFileTab(frameCount, id, name, title, action, file, page, outlink, width, showIconNum);
}

// Text that is no number reads as 0: the tab's own entry.
int CDuiTabCtrlVorsel::ReadShowIconNum(XmlNodeHandle element) const {
  const CString text = element.GetAttribute(L"show-icon-num").GetValue();
  return text.IsEmpty() ? 0 : kit::ParseIntText(text);
}

// The current tab borrows the rectangle of the tab it names, so the named tab's entry is
// the one copied in the selected look. A number that names no tab (negative, or beyond the
// last tab after deletions) counts as 0.
void CDuiTabCtrlVorsel::BeforeCurrentEntryComposed() {
  const int current = GetCurrentTab();
  if (current < 0 || current >= GetTabCount()) return;
  TabEntry& tab = m_tabs[current];
  const int named = tab.showIconNum;
  if (named <= 0 || named >= GetTabCount()) return;
  tab.tabRect = m_tabs[named].tabRect;
}
