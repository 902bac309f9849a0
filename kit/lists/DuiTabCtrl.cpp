#include "kit/lists/DuiTabCtrl.h"

#include <cwchar>

// Exact: a panel hands its visibility on to the children that answer "tabctrl", and the
// custom tab control is not one of them.
BOOL CDuiTabCtrl::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
}
