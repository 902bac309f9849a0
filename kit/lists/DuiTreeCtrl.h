// "treectrl": nodes as rows of one height, indented by level, with check boxes, images,
// cells and controls in cells; scrolled by the panel's vertical bar. The model, the
// attributes and the shared input are CDuiTreeCtrlBase's.
#pragma once

#include "kit/lists/DuiTreeCtrlBase.h"

class CDuiTreeCtrl : public CDuiTreeCtrlBase {
 public:
  CDuiTreeCtrl(HWND host, CDuiObject* parent) : CDuiTreeCtrlBase(host, parent) {}
  ~CDuiTreeCtrl() override = default;

  static LPCWSTR GetFactoryTag() { return L"treectrl"; }

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return L"div"; }
  // Expands the path to the node and scrolls the least that shows its whole row.
  BOOL EnsureNodeVisible(int nodeId) override;
  int UpdateScrollOffset() override;
  long long GetContentHeight() const override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  BOOL HandleLeftButtonDown(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonUp(UINT flags, CPoint point) override;

 protected:
  int LayoutRow(TreeEntry& node, long long y) override;

 private:
  void PaintRow(PaintTools& tools, int index, int top, int rowOffset);
  // After a release on a node: its direct children that follow it take its check state
  // when it has a parent, and each is reported. FALSE when the tree went meanwhile.
  BOOL VisitChildren(int nodeId);
};
