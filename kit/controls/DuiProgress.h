// "progress": the kit's horizontal progress bar, drawn from its images.
#pragma once

#include <windows.h>

#include "kit/ControlFactoryRecord.h"
#include "kit/controls/ProgressBarBase.h"

class CDuiProgress : public CProgressBarBase {
 public:
  // The form the control registry uses.
  CDuiProgress(HWND host, CDuiObject* parent) : CProgressBarBase(host, parent) {}
  CDuiProgress(HWND host, CDuiObject* parent, UINT id, CRect rc, int value, BOOL visible, BOOL disabled)
      : CProgressBarBase(host, parent, id, rc, value, visible, disabled) {}
  ~CDuiProgress() override = default;

  static LPCWSTR GetFactoryTag() { return L"progress"; }

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override {
    return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
  }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
};
