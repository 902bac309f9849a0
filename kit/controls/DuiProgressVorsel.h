// "progressVorsel": the progress bar that can paint its track and filled part in plain
// colours under the images, and that takes every mouse move and release reaching it.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include "kit/AttributeTable.h"
#include "kit/ControlFactoryRecord.h"
#include "kit/controls/ProgressBarBase.h"

class CDuiProgressVorsel : public CProgressBarBase {
 protected:
  Gdiplus::ARGB m_backColor = 0xFF000000;
  Gdiplus::ARGB m_foreColor = 0xFF000000;
  int m_drawByColor = 0;  // exactly 1 paints the colours

 public:
  // The form the control registry uses.
  CDuiProgressVorsel(HWND host, CDuiObject* parent) : CProgressBarBase(host, parent) {}
  CDuiProgressVorsel(HWND host, CDuiObject* parent, UINT id, CRect rc, int value, BOOL visible, BOOL disabled)
      : CProgressBarBase(host, parent, id, rc, value, visible, disabled) {}
  ~CDuiProgressVorsel() override = default;

  static LPCWSTR GetFactoryTag() { return L"progressVorsel"; }

  // Attributes
  Gdiplus::ARGB GetBackColor() const { return m_backColor; }
  Gdiplus::ARGB GetForeColor() const { return m_foreColor; }
  int GetDrawByColor() const { return m_drawByColor; }

  // Operations
  // which 1: the fore colour, 2: the back colour, anything else neither; repaints.
  void SetColor(int which, Gdiplus::ARGB color);

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override {
    return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
  }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  // The bar counts as handling every move and release that reaches it.
  BOOL HandleMouseMove(UINT, CPoint) override { return TRUE; }
  BOOL HandleLeftButtonUp(UINT, CPoint) override { return TRUE; }

 protected:
  void DrawTrack(Gdiplus::Graphics& graphics, int width, int height, int fillWidth) override;

 private:
  static const kit::AttributeRow<CDuiProgressVorsel> kAttributes[];
};
