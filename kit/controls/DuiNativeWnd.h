// "nativewnd": a place in the control tree for an ordinary Windows child window that the
// kit does not draw. Code that owns such a window hands it over, as a handle or as a
// window object; from then on the control keeps it at the control's bounds, shows and
// hides it with the containing panel, passes it Enter and Esc, and destroys it with itself.
// The hosted handle lives in the control base's own-window field.
#pragma once

#include <windows.h>

#include "kit/ControlBase.h"
#include "kit/ControlFactoryRecord.h"
#include "kit/NativeChildPlacement.h"
#include "platform/Wnd.h"

class CDlgBase;

class CDuiNativeWnd : public CControlBase {
 protected:
  CWnd* m_windowObject = nullptr;  // owned; the object of the hosted window when handed over as one
  BYTE m_created = 0;      // cleared when "delaycreate" changes
  BYTE m_delayCreate = 0;  // "delaycreate"; kept, with no further effect
  // Shown by the containing panel (or the control's own flag) since it was adopted; the
  // window also needs the whole tree above it shown and some of it in view.
  bool m_showWanted = false;
  kit::NativeChildPlace m_lastPlace;  // where the window was put last

 public:
  // The form the control registry uses.
  CDuiNativeWnd(HWND host, CDuiObject* parent) : CControlBase(host, parent) {}
  // Destroys the hosted window and deletes its object.
  ~CDuiNativeWnd() override;

  static LPCWSTR GetFactoryTag() { return L"nativewnd"; }

  // Attributes
  CWnd* GetHostedWindowObject() const { return m_windowObject; }
  bool IsDelayCreate() const { return m_delayCreate != 0; }
  void SetDelayCreate(bool delay);
  BOOL ClearCreatedFlag() {
    m_created = 0;
    return TRUE;
  }
  CDlgBase* GetOwnerDialogThroughPopups() const { return GetOwnerDialog(TRUE); }

  // Operations
  // Takes the window over: the window held before is destroyed (unless it is the same
  // one), the new one hidden and placed by the control's "pos". false for NULL or a
  // handle that is no window; the control then holds nothing and the caller keeps the
  // window.
  bool AdoptWindow(HWND window);
  // The same for a window object, which the control then owns and deletes. On false the
  // caller keeps the object.
  bool AdoptWindowObject(CWnd* window);
  // Destroys the hosted window, forgets its handle and deletes its object.
  void ReleaseHostedWindow();

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override {
    return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
  }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  // The hosted window paints itself; it is only kept where the control is drawn.
  void DrawContent(CDC*, CRect) override { PlaceHostedWindow(); }
  void ApplyBounds(CRect rc) override;
  void SetVisibleFlag(BOOL show) override;
  void ShowOwnedWindow(BOOL show) override;
  // The window follows the panels around it as they scroll.
  BOOL HandleTimerTick() override;
  // Enter and Esc go to the hosted window as WM_CHAR; TRUE when it answers non-zero.
  BOOL HandleKeyDown(UINT key, UINT repeatCount, UINT modifiers) override;

 private:
  static const kit::AttributeRow<CDuiNativeWnd> kAttributes[];

  HRESULT ApplyDelayCreate(const CString& value, BOOL loading);
  void DropWindowObject();
  // Puts the window over the control as it is shown now, through scrolling panels, and
  // shows or hides it by the rule of kit::PlaceAndShowNativeChild.
  void PlaceHostedWindow();
};
