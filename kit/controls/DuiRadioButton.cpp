#include "kit/controls/DuiRadioButton.h"

#include <cwchar>

#include "kit/DuiSystem.h"

CDuiRadioButton::CDuiRadioButton(HWND host, CDuiObject* parent) : CCheckControlBase(host, parent) {}

CDuiRadioButton::CDuiRadioButton(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title,
                                 BOOL visible, BOOL disabled)
    : CCheckControlBase(host, parent, id, rc, title, visible, disabled) {}

BOOL CDuiRadioButton::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Attributes

HRESULT CDuiRadioButton::ApplyAttribute(CString name, CString value, BOOL loading) {
  HRESULT result = CCheckControlBase::ApplyAttribute(name, value, loading);
  if (result != E_FAIL) return result;
  if (name != L"group" && name != L"value") return E_FAIL;
  CString text = value;
  DuiSystem::ObtainInstance()->ExpandStringReferences(text);
  if (name == L"value") {
    m_value = text;
    return 1;
  }
  m_group = text;
  // A "check" written before "group" walked the group of the empty name; the group the
  // button ends up in must not keep a second checked member.
  if (m_checked) UncheckGroup();
  return 1;
}

// ---------------------------------------------------------------------------------------
// Group

const std::vector<CControlBase*>* CDuiRadioButton::GroupList() const {
  CDuiObject* parent = GetParentObject();
  if (parent == nullptr) return nullptr;
  if (parent->MatchesTag(L"dlg") || parent->MatchesTag(L"popup")) return parent->GetWindowControls();
  if (auto* control = dynamic_cast<CControlBase*>(parent)) return &control->GetChildren();
  return nullptr;
}

template <typename Visit>
void CDuiRadioButton::ForEachMember(Visit visit) const {
  const std::vector<CControlBase*>* list = GroupList();
  if (list == nullptr) return;
  // By index: a repaint request may reach code that changes the list.
  for (size_t i = 0; i < list->size(); ++i) {
    CControlBase* control = (*list)[i];
    if (control == nullptr || !control->MatchesTag(GetFactoryTag())) continue;
    auto* member = dynamic_cast<CDuiRadioButton*>(control);
    if (member != nullptr && member->m_group == m_group) visit(member);
  }
}

BOOL CDuiRadioButton::UncheckGroup() {
  if (GetParentObject() == nullptr) return FALSE;
  ForEachMember([this](CDuiRadioButton* member) {
    if (member != this) member->ClearChecked();
  });
  return TRUE;
}

// Hidden and disabled members do not count, this button included: a checked member the
// user cannot see or change is not the group's choice.
CString CDuiRadioButton::GetGroupValue() const {
  CString value;
  bool found = false;
  ForEachMember([&](const CDuiRadioButton* member) {
    if (!found && member->m_checked && member->m_show && !member->m_disable) {
      value = member->m_value;
      found = true;
    }
  });
  return value;
}

// ---------------------------------------------------------------------------------------
// Checking

BOOL CDuiRadioButton::SetChecked(BOOL checked) {
  if (m_disable) return m_checked;
  if (StoreChecked(checked)) {
    UncheckGroup();
    RequestRedraw(FALSE, FALSE);
  }
  return m_checked;
}

// A disabled member keeps its disabled look.
void CDuiRadioButton::ClearChecked() {
  m_checked = FALSE;
  m_state = m_disable ? DisabledState() : RestingState();
  RequestRedraw(FALSE, FALSE);
}

// A click always ends with the button checked and the group walked, also when it was
// checked before.
void CDuiRadioButton::CheckByClick() {
  m_checked = TRUE;
  UncheckGroup();
}
