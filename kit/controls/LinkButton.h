// "linkbtn": a hyperlink. Only the drawn title reacts to the mouse; a click on it opens
// the "href" target through the Windows shell.
#pragma once

#include <windows.h>

#include "kit/ControlFactoryRecord.h"
#include "kit/controls/TextButtonBase.h"

class CLinkButton : public CTextButtonBase {
 protected:
  CString m_href;
  // The extent of the drawn title in the control's coordinates; set by each rebuild of the
  // cached look, empty until the first one, so an unpainted link does not react.
  CRect m_linkRect;

 public:
  // The form the control registry uses.
  CLinkButton(HWND host, CDuiObject* parent);
  CLinkButton(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title, CString href,
              Gdiplus::ARGB textColor, Gdiplus::ARGB hoverColor, Gdiplus::ARGB pressedColor,
              Gdiplus::ARGB disabledColor, BOOL visible, BOOL disabled);
  ~CLinkButton() override = default;

  static LPCWSTR GetFactoryTag() { return L"linkbtn"; }

  // Attributes
  const CString& GetLinkTarget() const { return m_href; }
  CRect GetLinkRect() const { return m_linkRect; }

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  void SetDisabledFlag(BOOL disable) override { ApplyDisabledLook(disable); }

 protected:
  // Only the drawn title is active.
  CRect GetActiveRect() const override { return m_linkRect; }
  void OnClicked() override;

 private:
  static const kit::AttributeRow<CLinkButton> kAttributes[];
};
