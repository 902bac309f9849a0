// "radiobtn": a radio button. Checking it unchecks the other members of its group: the
// radio buttons with the same "group" text in the same container (the dialog's body, the
// popup, or the parent control's children). Buttons without a group in one container
// form one group; nested containers are groups of their own.
#pragma once

#include <windows.h>

#include <vector>

#include "kit/ControlFactoryRecord.h"
#include "kit/controls/CheckControlBase.h"

class CDuiRadioButton : public CCheckControlBase {
 protected:
  CString m_group;
  CString m_value;  // what the group stands for while this member is checked

 public:
  // The form the control registry uses.
  CDuiRadioButton(HWND host, CDuiObject* parent);
  CDuiRadioButton(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title, BOOL visible,
                  BOOL disabled);
  ~CDuiRadioButton() override = default;

  static LPCWSTR GetFactoryTag() { return L"radiobtn"; }

  // Attributes
  CString GetGroupName() const { return m_group; }
  CString GetValue() const { return m_value; }
  // The value of the group's checked member; empty when none is checked.
  CString GetGroupValue() const;

  // Operations
  // As the check box's setter; a change in either direction also walks the group first.
  BOOL SetChecked(BOOL checked);
  // Unchecks the other members of the group, hidden and disabled ones included, so a
  // group never shows two choices. FALSE without a parent.
  BOOL UncheckGroup();
  // Unchecked without a group walk or an event, also while disabled.
  void ClearChecked();

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;

 protected:
  BOOL ApplyChecked(BOOL checked) override { return SetChecked(checked); }
  void CheckByClick() override;
  void CheckByKey() override { SetChecked(TRUE); }

 private:
  static const kit::AttributeRow<CDuiRadioButton> kAttributes[];

  HRESULT ApplyGroup(const CString& value, BOOL loading);
  // The list the group lives in; NULL without a parent or a list.
  const std::vector<CControlBase*>* GroupList() const;
  // Calls visit on every radio button of the list with this button's group, this one too.
  template <typename Visit>
  void ForEachMember(Visit visit) const;
};
