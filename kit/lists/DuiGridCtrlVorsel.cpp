/*
 * Sets up the grid variant by giving the shared grid base its own look. It adds one attribute of
 * its own, tried after the base's, and stores three per-row words that only callers set and the
 * grid never reads.
 */
#include "kit/lists/DuiGridCtrlVorsel.h"

namespace {

const GridLook kVorselLook = {
    TRUE,   // autoLeftPos
    7,      // checkX
    7,      // ownImageShift
    5.0f,   // textShift
    20,     // hoverTrim
    20,     // separatorImageTrim
    FALSE,  // columnSeparators
    TRUE,   // reportsHover
    TRUE,   // setsUserWords
};

}  // namespace

CDuiGridCtrlVorsel::CDuiGridCtrlVorsel(HWND host, CDuiObject* parent)
    : CDuiGridCtrlBase(host, parent, kVorselLook) {}

BOOL CDuiGridCtrlVorsel::MatchesTag(LPCTSTR tag) const {
  if (tag == nullptr) return FALSE;
  return (wcscmp(tag, GetFactoryTag()) == 0 || wcscmp(tag, L"div") == 0) ? TRUE : FALSE;
}

// "show-left-image" is a number ("true" reads as 0) and answers 0.
const kit::AttributeRow<CDuiGridCtrlVorsel> CDuiGridCtrlVorsel::kAttributes[] = {
    {L"show-left-image", kit::IntField<&CDuiGridCtrlVorsel::m_showLeftImage, kit::kAnswerZero>{}},
};

HRESULT CDuiGridCtrlVorsel::ApplyAttribute(CString name, CString value, BOOL loading) {
  const HRESULT result = CDuiGridCtrlBase::ApplyAttribute(name, value, loading);
  // A non-negative result means the base took the name; only a negative one sends it on to the
  // local table.
  if (result >= 0) return result;
  return kit::ApplyAttributeRow(*this, kAttributes, name, value, loading);
}

// Each setter checks the index first, so a row outside the grid is dropped with nothing changed.
void CDuiGridCtrlVorsel::SetRowUserFlag(int row, int value) {
  if (IsRow(row)) m_rows[row].userFlag = value;
}
void CDuiGridCtrlVorsel::SetRowUserValue(int row, int value) {
  if (IsRow(row)) m_rows[row].userValue = value;
}
void CDuiGridCtrlVorsel::SetRowUserData(int row, int value) {
  if (IsRow(row)) m_rows[row].userData = value;
}
