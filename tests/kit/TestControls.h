// Small objects for the control tests: a parent that records what its children ask of it,
// windows that answer the dialog and popup tags, and controls with a cached look.
#pragma once

#include <windows.h>

#include <ostream>
#include <vector>

#include "kit/ControlBase.h"
#include "kit/DuiObject.h"

namespace kittest {

struct ReportedEvent {
  UINT id;
  UINT event;
  WPARAM wParam;
  LPARAM lParam;
};

struct RedrawRequest {
  CRect rc;
  BOOL refreshImage;
  CControlBase* child;
};

// A parent with a rectangle that keeps the requests of its children. It answers the tag
// it is given ("dlg" and "popup" make it stand in for those windows) and, as a window, the
// owner and window handle it is given.
class RecordingParent : public CDuiObject {
 public:
  explicit RecordingParent(CRect bounds = CRect(), LPCWSTR tag = L"") : m_tag(tag) { m_bounds = bounds; }

  BOOL MatchesTag(LPCTSTR tag) const override { return (!m_tag.IsEmpty() && m_tag == tag) ? TRUE : FALSE; }
  LRESULT OnChildEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) override {
    events.push_back({id, event, wParam, lParam});
    return 0;
  }
  LRESULT OnChildRedraw(CRect rc, BOOL refreshImage, CControlBase* child) override {
    redraws.push_back({rc, refreshImage, child});
    return 0;
  }
  CDuiObject* GetOwnerObject() const override { return owner; }
  HWND GetObjectWindow() const override { return window; }
  UINT GetWindowTemplateId() const override { return templateId; }
  void OnControlRemoving(CControlBase* control) override { removing.push_back(control); }
  CControlBase* GetWindowFocusControl() const override { return focus; }
  void SetWindowFocusControl(CControlBase* control) override { focus = control; }
  void ShowWindowTooltip(CControlBase* tipOwner, const CString& text, CRect rc, int width) override {
    tooltips.push_back({tipOwner, text, rc, width});
  }
  void HideWindowTooltip() override { ++tooltipHides; }
  void SetWindowTooltipOwner(UINT id) override { tooltipOwner = id; }
  UINT GetWindowTooltipOwner() const override { return tooltipOwner; }
  // A window searches the controls listed in controls, and their descendants.
  CControlBase* SearchControlById(UINT id) override {
    for (CControlBase* control : controls) {
      if (control->GetObjectId() == id) return control;
      if (CControlBase* found = control->FindChildById(id)) return found;
    }
    return nullptr;
  }
  CControlBase* SearchControlByName(const CString& name) override {
    for (CControlBase* control : controls) {
      if (control->GetObjectName() == name) return control;
      if (CControlBase* found = control->FindChildByName(name)) return found;
    }
    return nullptr;
  }

  std::vector<ReportedEvent> events;
  std::vector<RedrawRequest> redraws;
  std::vector<CControlBase*> removing;
  std::vector<CControlBase*> controls;  // not owned
  struct Tooltip {
    CControlBase* owner;
    CString text;
    CRect rc;
    int width;
  };
  std::vector<Tooltip> tooltips;
  int tooltipHides = 0;
  UINT tooltipOwner = 0;
  CControlBase* focus = nullptr;
  CDuiObject* owner = nullptr;
  HWND window = nullptr;
  UINT templateId = 0;

 private:
  CString m_tag;
};

// A control with its own tag and the tag of a base class, so that tag tests can tell
// them apart.
class TaggedControl : public CControlBase {
 public:
  using CControlBase::CControlBase;
  static LPCWSTR GetFactoryTag() { return L"tagged"; }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return L"base"; }
  BOOL MatchesTag(LPCTSTR tag) const override {
    return (wcscmp(tag, GetTag()) == 0 || wcscmp(tag, GetBaseTag()) == 0) ? TRUE : FALSE;
  }
};

// A control that fills its look with one colour per frame and counts how often it
// painted the look into its cache and how often it was drawn at all.
class SwatchControl : public CControlBase {
 public:
  SwatchControl(HWND host, CDuiObject* parent, COLORREF color = RGB(200, 30, 30), int frames = 1)
      : CControlBase(host, parent), m_color(color), m_frames(frames) {}

  void DrawContent(CDC* pDC, CRect) override {
    ++draws;
    if (BeginImageRefresh(pDC, m_frames)) {
      ++paints;
      CDC* cache = GetImageCacheDC();
      const int width = m_bounds.Width();
      for (int i = 0; i < (m_frames > 0 ? m_frames : 1); ++i) {
        cache->FillSolidRect(i * width, 0, width, m_bounds.Height(), m_color + i);
      }
    }
    PresentImageFrame(pDC, frame);
  }

  int draws = 0;
  int paints = 0;
  int frame = 0;

 private:
  COLORREF m_color;
  int m_frames;
};

}  // namespace kittest

// Rectangles print as (left, top, right, bottom) in failure messages.
inline void PrintTo(const CRect& rc, std::ostream* os) {
  *os << "(" << rc.left << ", " << rc.top << ", " << rc.right << ", " << rc.bottom << ")";
}
