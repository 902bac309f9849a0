// "text": the title wrapped over several lines inside the bounds, with an optional picture
// at the left, a shadow, a hover colour, a background colour or a blend of what lies
// beneath, and a vertical scroll bar of its own that shows when the text is taller than
// the control. One substring of the title (the mark) can take a colour of its own; a
// marked title is drawn on one line.
//
// The control takes no keyboard focus and reports nothing itself; the value changes of
// its scroll bar reach the control's action or handler under the control's own id.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include "kit/ControlBaseFont.h"
#include "kit/ControlFactoryRecord.h"

class CArea;
class CDuiScrollVertical;

class CDuiText : public CControlBaseFont {
 public:
  // The ids of the two children every text control builds.
  static constexpr UINT kScrollBarId = 1;
  static constexpr UINT kAreaId = 2;

 protected:
  WeakRef<CDuiScrollVertical> m_scrollBar;  // owned through the child list; NULL once removed
  WeakRef<CArea> m_area;                    // owned through the child list; takes no input; NULL once removed
  BOOL m_scrollImage = FALSE;                 // "img-scroll" loaded a picture into the bar
  int m_scrollWidth = 8;                      // pixels
  BOOL m_hasHoverColor = FALSE;
  BOOL m_hasShadowColor = FALSE;
  BYTE m_hasBackColor = 0;
  Gdiplus::ARGB m_backColor = 0xFF008000;
  Gdiplus::ARGB m_textColor = 0xFE000000;
  Gdiplus::ARGB m_hoverColor = 0xFF805050;
  Gdiplus::ARGB m_shadowColor = 0xFF505050;
  Gdiplus::ARGB m_markColor = 0xFFED801B;
  CString m_markText;
  int m_markStart = 0;      // index in the title where the search for the mark begins
  int m_mouseState = 0;     // 0 normal, 1 over the control, 2 left button went down on it
  int m_contentHeight = 0;  // pixels, as measured at the last paint
  int m_backTransparency = 0;  // percent: 0 shows what lies beneath, 100 white

 public:
  // The form the control registry uses.
  CDuiText(HWND host, CDuiObject* parent);
  CDuiText(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title, Gdiplus::ARGB textColor,
           BOOL visible, BOOL disabled);
  ~CDuiText() override = default;

  static LPCWSTR GetFactoryTag() { return L"text"; }

  // Attributes
  CDuiScrollVertical* GetScrollBar() const { return m_scrollBar; }
  CArea* GetArea() const { return m_area; }
  BOOL HasScrollImage() const { return m_scrollImage; }
  int GetScrollWidth() const { return m_scrollWidth; }
  Gdiplus::ARGB GetTextColor() const { return m_textColor; }
  Gdiplus::ARGB GetHoverColor() const { return m_hoverColor; }
  Gdiplus::ARGB GetShadowColor() const { return m_shadowColor; }
  Gdiplus::ARGB GetBackColor() const { return m_backColor; }
  Gdiplus::ARGB GetMarkColor() const { return m_markColor; }
  BOOL HasHoverColor() const { return m_hasHoverColor; }
  BOOL HasShadowColor() const { return m_hasShadowColor; }
  BOOL HasBackColor() const { return m_hasBackColor != 0; }
  const CString& GetMarkText() const { return m_markText; }
  int GetMarkStart() const { return m_markStart; }
  int GetMouseState() const { return m_mouseState; }
  int GetContentHeight() const { return m_contentHeight; }
  int GetBackTransparency() const { return m_backTransparency; }
  // The width the title is laid out at: the bounds less the left picture and its gap, and
  // less the scroll bar's columns when the bar has a picture.
  int GetTextLayoutWidth() const;

  // Operations. The setters repaint (with the look refreshed) only when something
  // changed, and only a visible control with a parent.
  void SetMarkColor(Gdiplus::ARGB color) { m_markColor = color; }
  void SetMarkText(CString mark);
  void SetTitleAndMarkText(CString title, CString mark);
  void SetMark(CString mark, Gdiplus::ARGB color, int start);
  void SetTitleAndMark(CString title, CString mark, Gdiplus::ARGB color, int start);
  // Measures the wrapped title, shows the scroll bar when the text is taller than the
  // control (hides it otherwise) and gives the bar the height as its range.
  int MeasureContentHeight();
  HRESULT ApplyScrollImageAttribute(CString value, BOOL loading);

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  LRESULT OnChildEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) override;
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  void ApplyBounds(CRect rc) override;
  BOOL HandleMouseMove(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonDown(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonUp(UINT flags, CPoint point) override;
  BOOL HandleScroll(BOOL vertical, UINT direction, CPoint point) override;
  LRESULT DispatchControlEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) override;

 private:
  static const kit::AttributeRow<CDuiText> kAttributes[];

  HRESULT ApplyTextColor(const CString& value, BOOL loading);
  HRESULT ApplyMarkColor(const CString& value, BOOL loading);

  void CreateChildren();
  void RepaintRefreshed();
  BOOL ChangeMouseState(int state);
  // The x at which the title starts: after the left picture and a 5-pixel gap.
  int TextLeft() const;
  void PaintBackground(CDC* cache, CDC* pDC, int offset);
  void PaintText(CDC* cache, int height);
};
