// "hidebtn": a line of text ("text") followed by a clickable title that shows only while
// the mouse is over the control.
#pragma once

#include <windows.h>

#include "kit/ControlFactoryRecord.h"
#include "kit/controls/TextButtonBase.h"

class CHideButton : public CTextButtonBase {
 protected:
  Gdiplus::ARGB m_tipColor = 0xFF383838;  // of the leading text
  // Where the title is drawn, in the control's coordinates; set by each rebuild of the
  // cached look, empty until the first one.
  CRect m_titleRect;
  CString m_text;  // the leading text
  BOOL m_mouseInside = FALSE;

 public:
  // The form the control registry uses.
  CHideButton(HWND host, CDuiObject* parent);
  CHideButton(HWND host, CDuiObject* parent, UINT id, CRect rc, CString text, CString title,
              Gdiplus::ARGB tipColor, Gdiplus::ARGB textColor, Gdiplus::ARGB hoverColor,
              Gdiplus::ARGB pressedColor, Gdiplus::ARGB disabledColor, BOOL visible, BOOL disabled);
  ~CHideButton() override = default;

  static LPCWSTR GetFactoryTag() { return L"hidebtn"; }

  // Attributes
  Gdiplus::ARGB GetTipColor() const { return m_tipColor; }
  const CString& GetLeadingText() const { return m_text; }
  CRect GetTitleRect() const { return m_titleRect; }
  BOOL IsMouseInside() const { return m_mouseInside; }
  // The column of the cached look on show: 0 while the mouse is away, else state + 1.
  int GetShownColumn() const { return m_mouseInside ? m_state + 1 : 0; }

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;

 protected:
  CRect GetActiveRect() const override;
  BOOL NotePointer(CPoint point) override;

 private:
  static const kit::AttributeRow<CHideButton> kAttributes[];
};
