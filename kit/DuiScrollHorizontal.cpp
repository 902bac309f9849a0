#include "kit/DuiScrollHorizontal.h"

#include "kit/DuiButton.h"

namespace {

const BOOL kVertical = FALSE;
const int kImageColumns = 3;
const int kImageRows = 4;

}  // namespace

CDuiScrollHorizontal::CDuiScrollHorizontal(HWND host, CDuiObject* parent) : CDuiScroll(host, parent) {
  CreateArrows();
  PlaceThumb();
}

CDuiScrollHorizontal::CDuiScrollHorizontal(HWND host, CDuiObject* parent, CRect rc)
    : CDuiScroll(host, parent, 2, rc) {
  CreateArrows();
  for (CControlBase* arrow : m_children) PlaceArrow(arrow);
  PlaceThumb();
}

// The arrows animate on hover like any image button and take no tab stop.
void CDuiScrollHorizontal::CreateArrows() {
  m_leftArrow = new CImageButton(m_hostWnd, this, 3, CRect(), CString(), TRUE, FALSE);
  m_rightArrow = new CImageButton(m_hostWnd, this, 4, CRect(), CString(), TRUE, FALSE);
  for (CImageButton* arrow : {m_leftArrow, m_rightArrow}) {
    arrow->ApplyAttribute(L"tabstop", L"0", FALSE);
    AppendChild(arrow);
  }
}

BOOL CDuiScrollHorizontal::MatchesTag(LPCTSTR tag) const {
  if (tag == nullptr) return FALSE;
  return (wcscmp(tag, GetFactoryTag()) == 0 || wcscmp(tag, CDuiScroll::GetFactoryTag()) == 0) ? TRUE : FALSE;
}

HRESULT CDuiScrollHorizontal::ApplyAttribute(CString name, CString value, BOOL loading) {
  HRESULT result = CDuiScroll::ApplyAttribute(name, value, loading);
  if (result != E_FAIL) return result;
  if (name == L"leftimg") return ApplyArrowImage(m_leftArrow, value, loading);
  if (name == L"rightimg") return ApplyArrowImage(m_rightArrow, value, loading);
  return E_FAIL;
}

void CDuiScrollHorizontal::DrawContent(CDC* pDC, CRect) { DrawAlong(kVertical, pDC); }

BOOL CDuiScrollHorizontal::HandleMouseMove(UINT, CPoint point) { return MouseMoveAlong(kVertical, point, m_dragAnchor); }

BOOL CDuiScrollHorizontal::HandleLeftButtonDown(UINT, CPoint point) {
  return LeftButtonDownAlong(kVertical, point, m_dragAnchor);
}

BOOL CDuiScrollHorizontal::HandleLeftButtonUp(UINT, CPoint point) {
  return LeftButtonUpAlong(kVertical, point, m_dragAnchor);
}

BOOL CDuiScrollHorizontal::SetImageFile(CString name) { return LoadBarImageFile(name, kImageColumns, kImageRows); }

BOOL CDuiScrollHorizontal::SetImageResource(UINT id, CString type) {
  return LoadBarImageResource(id, type, kImageColumns, kImageRows);
}

int CDuiScrollHorizontal::MoveThumbBy(int delta) { return MoveThumbAlong(kVertical, delta); }

int CDuiScrollHorizontal::PlaceThumb() { return PlaceThumbAlong(kVertical); }
