#include "kit/DuiScrollVertical.h"

#include "kit/DuiButton.h"

namespace {

const BOOL kVertical = TRUE;
const int kImageColumns = 4;
const int kImageRows = 3;

}  // namespace

CDuiScrollVertical::CDuiScrollVertical(HWND host, CDuiObject* parent) : CDuiScroll(host, parent) {
  CreateArrows();
  PlaceThumb();
}

CDuiScrollVertical::CDuiScrollVertical(HWND host, CDuiObject* parent, CRect rc)
    : CDuiScroll(host, parent, 1, rc) {
  CreateArrows();
  for (CControlBase* arrow : m_children) PlaceArrow(arrow);
  PlaceThumb();
}

// The arrows animate on hover like any image button and take no tab stop.
void CDuiScrollVertical::CreateArrows() {
  m_upArrow = new CImageButton(m_hostWnd, this, 1, CRect(), CString(), TRUE, FALSE);
  m_downArrow = new CImageButton(m_hostWnd, this, 2, CRect(), CString(), TRUE, FALSE);
  for (CImageButton* arrow : {m_upArrow, m_downArrow}) {
    arrow->ApplyAttribute(L"tabstop", L"0", FALSE);
    AppendChild(arrow);
  }
}

BOOL CDuiScrollVertical::MatchesTag(LPCTSTR tag) const {
  if (tag == nullptr) return FALSE;
  return (wcscmp(tag, GetFactoryTag()) == 0 || wcscmp(tag, CDuiScroll::GetFactoryTag()) == 0) ? TRUE : FALSE;
}

HRESULT CDuiScrollVertical::ApplyAttribute(CString name, CString value, BOOL loading) {
  HRESULT result = CDuiScroll::ApplyAttribute(name, value, loading);
  if (result != E_FAIL) return result;
  if (name == L"upimg") return ApplyArrowImage(m_upArrow, value, loading);
  if (name == L"downimg") return ApplyArrowImage(m_downArrow, value, loading);
  return E_FAIL;
}

void CDuiScrollVertical::DrawContent(CDC* pDC, CRect) { DrawAlong(kVertical, pDC); }

BOOL CDuiScrollVertical::HandleMouseMove(UINT, CPoint point) { return MouseMoveAlong(kVertical, point, m_dragAnchor); }

BOOL CDuiScrollVertical::HandleLeftButtonDown(UINT, CPoint point) {
  return LeftButtonDownAlong(kVertical, point, m_dragAnchor);
}

BOOL CDuiScrollVertical::HandleLeftButtonUp(UINT, CPoint point) {
  return LeftButtonUpAlong(kVertical, point, m_dragAnchor);
}

BOOL CDuiScrollVertical::SetImageFile(CString name) { return LoadBarImageFile(name, kImageColumns, kImageRows); }

BOOL CDuiScrollVertical::SetImageResource(UINT id, CString type) {
  return LoadBarImageResource(id, type, kImageColumns, kImageRows);
}

int CDuiScrollVertical::MoveThumbBy(int delta) { return MoveThumbAlong(kVertical, delta); }

int CDuiScrollVertical::PlaceThumb() { return PlaceThumbAlong(kVertical); }
