#include "kit/controls/CheckControlBase.h"

#include <shlwapi.h>

#include <algorithm>

#include "kit/ColorText.h"
#include "kit/ControlEvent.h"
#include "kit/controls/TextPainter.h"

namespace {

const Gdiplus::ARGB kGrey = 0xFF808080;

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

CCheckControlBase::CCheckControlBase(HWND host, CDuiObject* parent) : CControlBaseFont(host, parent) {
  InitLooks();
}

CCheckControlBase::CCheckControlBase(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title,
                                     BOOL visible, BOOL disabled)
    : CControlBaseFont(host, parent, id, rc, title, visible, disabled, TRUE, CString(), 12, 0) {
  InitLooks();
  // A control made disabled shows so from the start.
  if (m_disable) m_state = DisabledState();
}

// The strip holds one frame per look; the title sits in the middle of the height.
void CCheckControlBase::InitLooks() {
  m_tabStop = TRUE;
  m_valign = VALIGN_MIDDLE;
  SetImageFrameCount(CHECK_STATE_COUNT);
}

// ---------------------------------------------------------------------------------------
// Attributes

// The colour and the focus frame answer 1 whether loading or not.
const kit::AttributeRow<CCheckControlBase> CCheckControlBase::kAttributes[] = {
    {L"check", &CCheckControlBase::ApplyCheck},
    {L"crtext", kit::ColorField<&CCheckControlBase::m_textColor, kit::kAnswerOne>{}},
    {L"showfocus", kit::FlagField<&CCheckControlBase::m_showFocus, kit::kAnswerOne>{}},
};

HRESULT CCheckControlBase::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CControlBaseFont>(*this, kAttributes, name, value, loading);
}

// Only the exact text "true" checks; "TRUE" and "1" uncheck.
HRESULT CCheckControlBase::ApplyCheck(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  ApplyChecked(value == L"true" ? TRUE : FALSE);
  return HandledResult(loading);
}

// ---------------------------------------------------------------------------------------
// State

BOOL CCheckControlBase::StoreChecked(BOOL checked) {
  const BOOL changed = checked != m_checked;
  m_checked = checked;
  // Also without a change, so a hover look left over is dropped.
  m_state = RestingState();
  return changed;
}

BOOL CCheckControlBase::ChangeState(int state) {
  if (state == m_state) return FALSE;
  m_state = state;
  RequestRedraw(FALSE, FALSE);
  return TRUE;
}

void CCheckControlBase::SetDisabledFlag(BOOL disable) {
  if (disable == m_disable) return;
  m_disable = disable;
  m_state = disable ? DisabledState() : RestingState();
  InvalidateInHost(&m_bounds, TRUE);
}

// Losing the focus always clears it, also while hidden or disabled: a control hidden with
// the focus must not keep answering Space. Gaining it needs a visible, enabled control.
BOOL CCheckControlBase::SetKeyboardFocus(BOOL focus) {
  if (focus && (!m_show || m_disable)) return FALSE;
  m_focus = focus ? TRUE : FALSE;
  // The focus rectangle is part of the cached looks.
  RequestRedraw(TRUE, TRUE);
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Input

BOOL CCheckControlBase::HandleMouseMove(UINT, CPoint point) {
  if (m_disable || m_pressed) return FALSE;
  return ChangeState(m_bounds.PtInRect(point) ? HoverState() : RestingState());
}

BOOL CCheckControlBase::HandleLeftButtonDown(UINT, CPoint point) {
  if (m_disable || !m_bounds.PtInRect(point)) return FALSE;
  m_pressed = TRUE;
  if (m_checked) m_focus = TRUE;  // the focus look follows with the next rebuild
  return ChangeState(HoverState());
}

BOOL CCheckControlBase::HandleLeftButtonUp(UINT, CPoint point) {
  if (m_disable) {
    m_pressed = FALSE;
    return FALSE;
  }
  const BOOL wasPressed = m_pressed;
  m_pressed = FALSE;
  if (!m_bounds.PtInRect(point)) return ChangeState(RestingState());
  if (wasPressed) {
    // The handler sees the new flag when the click reaches it.
    CheckByClick();
    ReportToParent(EVENT_CLICK, 0, 0);
  }
  return ChangeState(HoverState());
}

BOOL CCheckControlBase::HandleKeyDown(UINT key, UINT, UINT modifiers) {
  if (m_disable) return FALSE;
  const BOOL shortcut = m_shortcutKey != 0 && key == m_shortcutKey && modifiers == m_shortcutModifiers;
  const BOOL space = m_focus && key == VK_SPACE && modifiers == 0;
  if (!shortcut && !space) return FALSE;
  CheckByKey();
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Drawing

// Every look is painted once into a column of its own, when it is first shown; a change of
// look only picks another column. The picture stays at the left edge whatever the alignment.
void CCheckControlBase::DrawContent(CDC* pDC, CRect) {
  const int width = m_bounds.Width();
  const int height = m_bounds.Height();
  if (BeginLookRefresh(pDC)) {
    // Looks drawn later show the focus as it is now, as if all were drawn at once.
    m_looksFocused = m_focus && m_showFocus;
  }
  const int look = std::clamp(m_state, 0, CHECK_STATE_COUNT - 1);
  int left = 0;
  if (CDC* cache = TakeLookColumn(look, left)) {
    if (Gdiplus::Image* image = GetImage()) {
      Gdiplus::Graphics graphics(cache->GetSafeHdc());
      const int frameWidth = GetImageFrameWidth();
      const int imageHeight = GetImageHeight();
      graphics.DrawImage(image, Gdiplus::Rect(left, (height - imageHeight) / 2, frameWidth, imageHeight),
                         look * frameWidth, 0, frameWidth, imageHeight, Gdiplus::UnitPixel);
    }
    if (!m_title.IsEmpty()) PaintTitle(cache, look, left, width, height);
  }
  PresentLook(pDC, look);
}

// Centre and right alignment place the title as if the picture stood before it there; the
// disabled unchecked look greys the title, the disabled checked one keeps its colour.
void CCheckControlBase::PaintTitle(CDC* cache, int look, int columnLeft, int width, int height) {
  TextPainter painter(cache, m_fontFace, m_fontSize, m_fontStyle);
  const CSize text = painter.Measure(m_title);
  const int frameWidth = GetImageFrameWidth();
  int y0 = 0;
  if (m_valign == VALIGN_MIDDLE) y0 = (height - text.cy) / 2;
  if (m_valign == VALIGN_BOTTOM) y0 = height - text.cy;
  int x0 = 0;
  if (m_align == ALIGN_CENTER) x0 = (width - frameWidth - text.cx - 3) / 2;
  if (m_align == ALIGN_RIGHT) x0 = width - frameWidth - text.cx - 3;

  const Gdiplus::ARGB color = look == CHECK_STATE_DISABLED ? kGrey : m_textColor;
  const int left = columnLeft + x0;
  painter.Draw(m_title, ToRectF(left + frameWidth + 3, y0, width - x0 - frameWidth - 3, text.cy), color);
  if (m_looksFocused) {
    Gdiplus::Pen focusPen{Gdiplus::Color(kGrey), 1.0f};
    focusPen.SetDashStyle(Gdiplus::DashStyleDot);
    painter.GetGraphics().DrawRectangle(&focusPen, left, y0, frameWidth + text.cx + 6, text.cy);
  }
}
