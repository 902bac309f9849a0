// "imgstr": shows its title, typically a number, as a row of glyph pictures cut from one
// strip. The mask names the character each frame of the strip shows, in frame order.
#pragma once

#include <windows.h>

#include "kit/ControlBaseFont.h"
#include "kit/ControlFactoryRecord.h"

class CImageString : public CControlBaseFont {
 protected:
  CString m_mask;

 public:
  // The form the control registry uses; the title starts as "0".
  CImageString(HWND host, CDuiObject* parent);
  // Forms for code that builds image strings: not responsive, the base font.
  CImageString(HWND host, CDuiObject* parent, UINT id, CRect rc, int number, UINT align, UINT valign, BOOL visible,
               BOOL disabled);
  CImageString(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title, UINT align, UINT valign,
               BOOL visible, BOOL disabled);
  ~CImageString() override = default;

  static LPCWSTR GetFactoryTag() { return L"imgstr"; }

  // Attributes
  const CString& GetMask() const { return m_mask; }
  // The frame of the title's character at position: its first place in the mask; -1 past
  // the title's end or for a character the mask lacks.
  int GetGlyphIndex(int position) const;

  // Operations
  // The title becomes n in decimal; repaints.
  void SetNumber(int n);
  // The strip is cut into as many frames as the mask has characters. An empty mask is
  // refused with E_FAIL.
  HRESULT SetMask(CString mask, BOOL loading);

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override {
    return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
  }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;

 private:
  static const kit::AttributeRow<CImageString> kAttributes[];
};
