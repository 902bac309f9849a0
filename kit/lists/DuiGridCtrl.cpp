/*
 * Sets up the plain grid: the shared base gets a look with zero offsets and trims and with column
 * separators on.
 */
#include "kit/lists/DuiGridCtrl.h"

namespace {

const GridLook kPlainLook = {
    FALSE,  // autoLeftPos
    0,      // checkX
    0,      // ownImageShift
    0.0f,   // textShift
    0,      // hoverTrim
    0,      // separatorImageTrim
    TRUE,   // columnSeparators
    FALSE,  // reportsHover
    FALSE,  // setsUserWords
};

}  // namespace

CDuiGridCtrl::CDuiGridCtrl(HWND host, CDuiObject* parent) : CDuiGridCtrlBase(host, parent, kPlainLook) {}

BOOL CDuiGridCtrl::MatchesTag(LPCTSTR tag) const {
  // A null tag matches nothing; otherwise the own tag or the base tag "div" matches.
  if (tag == nullptr) return FALSE;
  return (wcscmp(tag, GetFactoryTag()) == 0 || wcscmp(tag, L"div") == 0) ? TRUE : FALSE;
}
