// The skin picker: a popup built from the dialog XML "dlg_skin" with two pages of cells, the
// built-in background pictures and plain colours, switched by two buttons. The user's pick
// goes to the window that opened it as the popup's message (WM_KIT_SETBACKGROUND):
// kChoiceMade with the select box's SelectBoxChoice, sent so that the record is still
// alive, or kChooseFile when the user wants a picture file of their own.
//
// The picker handles its controls' events itself; no action or event handler sees them.
// Controls it expects: the page buttons "skin.button.image" and "skin.button.color" (40
// pixels apart), the marker "skin.pic.select" under the active page button, the select
// boxes "skin.box.image" and "skin.box.color" (one shown at a time, pictures first) and the
// button "skin.button.customize".
#pragma once

#include <windows.h>

#include "kit/DlgPopup.h"

class CDlgSkin : public CDlgPopup {
 protected:
  BOOL m_imagePage = TRUE;  // the picture page is the one shown

 public:
  // wParam of the popup's message to its owner window.
  static constexpr WPARAM kChoiceMade = 1001;  // lParam: the SelectBoxChoice, during the send only
  static constexpr WPARAM kChooseFile = 1002;  // posted; lParam as the button reported it
  // How far the marker moves between the page buttons, in pixels.
  static constexpr int kPageButtonSpacing = 40;

  CDlgSkin() = default;
  ~CDlgSkin() override = default;

  // Attributes
  BOOL IsImagePageShown() const { return m_imagePage; }
  // TRUE while a picker is sending that very choice to its owner (pickers live on the UI
  // thread). The owner follows kChoiceMade's lParam only then: the same message from
  // another thread or process carries an address that means nothing here.
  static BOOL IsChoiceBeingSent(LPARAM choice);

  // Operations
  // Sends choice to owner as kChoiceMade, the way the picker hands on a pick.
  static void SendChoice(HWND owner, UINT message, LPARAM choice);

  // Overridables
  void OnPopupCreated(CRect rcClient) override;
  void PaintPopupContent(CDC* pDC, CRect rcClient) override;
  LRESULT RouteEventToControl(UINT uID, UINT uEvent, WPARAM wParam, LPARAM lParam) override;

 private:
  // Shows the picture page (or the colour page) and moves the marker by offset pixels.
  void SwitchPage(BOOL imagePage, int offset);
};
