#include "kit/controls/DuiComboBox.h"

#include <shlwapi.h>

#include "kit/ColorText.h"
#include "kit/ControlBudget.h"
#include "kit/DlgBase.h"
#include "kit/DuiSystem.h"
#include "kit/ImageSlot.h"
#include "kit/KitMessages.h"
#include "kit/SafeLog.h"
#include "kit/XmlAccess.h"
#include "kit/controls/PopupList.h"
#include "kit/IntText.h"

// ---------------------------------------------------------------------------------------
// Construction

CDuiComboBox::CDuiComboBox(HWND host, CDuiObject* parent) : CDuiEdit(host, parent) { m_readOnly = TRUE; }

CDuiComboBox::~CDuiComboBox() { LetGoOfList(); }

// The list holds a reference to its box: it is cut loose and asked to close, so that
// nothing it does later reaches the box (freed, or showing another list). The close is
// posted: the box may be deleted from inside one of the list's own reports.
void CDuiComboBox::LetGoOfList() {
  if (CPopupList* list = GetOpenList()) {
    list->SetOwnerObject(nullptr);
    if (list->IsWindow()) list->ShowWindow(SW_HIDE);
    list->RequestCloseNow();
  }
  m_openList = nullptr;
}

void CDuiComboBox::ForgetOpenList(const CPopupList* list) {
  if (list != nullptr && m_openList.Get() == list) m_openList = nullptr;
}

BOOL CDuiComboBox::MatchesTag(LPCTSTR tag) const {
  if (tag == nullptr) return FALSE;
  return (wcscmp(tag, GetFactoryTag()) == 0 || wcscmp(tag, CDuiEdit::GetFactoryTag()) == 0) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Attributes and loading

const kit::AttributeRow<CDuiComboBox> CDuiComboBox::kAttributes[] = {
    {L"head-image", &CDuiComboBox::ApplyHeadImage},
    {L"del-image", &CDuiComboBox::ApplyDeleteImage},
    {L"img-scroll", kit::TextField<&CDuiComboBox::m_scrollImage, kit::kAnswerOne>{}},
    {L"value", kit::TextField<&CDuiComboBox::m_value, kit::kAnswerOne>{}},
    {L"xml", kit::TextField<&CDuiComboBox::m_listContentFile, kit::kAnswerOne>{}},
    {L"list-height", kit::IntField<&CDuiComboBox::m_listHeight, kit::kAnswerOne>{}},
    {L"crdesc", &CDuiComboBox::ApplyDescColor},
    {L"crhover", &CDuiComboBox::ApplyHoverColor},
};

HRESULT CDuiComboBox::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CDuiEdit>(*this, kAttributes, name, value, loading);
}

// Nothing is loaded here: the list loads the picture when it opens.
HRESULT CDuiComboBox::ApplyPictureText(const CString& value, BOOL loading, UINT& id, CString& file) {
  CString name;
  if (!ImageSlot::ResolveAttributeText(value, name)) return E_FAIL;
  if (name.Find(L'.') >= 0) {
    file = name;
  } else {
    id = static_cast<UINT>(kit::ParseIntText(name));
  }
  return loading ? 1 : 0;
}

HRESULT CDuiComboBox::ApplyHeadImage(const CString& value, BOOL loading) {
  return ApplyPictureText(value, loading, m_headImageId, m_headImageFile);
}

HRESULT CDuiComboBox::ApplyDeleteImage(const CString& value, BOOL loading) {
  return ApplyPictureText(value, loading, m_deleteImageId, m_deleteImageFile);
}

HRESULT CDuiComboBox::ApplyDescColor(const CString& value, BOOL) {
  if (value.Find(L',') >= 0) {
    ParseColorText(value, m_descColor, m_descColor);
  } else {
    ParseHexColor(value, m_descColor);
  }
  return 1;
}

HRESULT CDuiComboBox::ApplyHoverColor(const CString& value, BOOL) {
  if (value.Find(L',') >= 0) {
    ParseColorText(value, m_hoverColor, m_hoverColor);
  } else {
    ParseHexColor(value, m_hoverColor);
  }
  return 1;
}

// Attributes come before the items, so the "value" attribute shows through the items that
// match it: the last one in the document wins.
BOOL CDuiComboBox::LoadFromXmlNode(XmlNodeHandle element, BOOL) {
  if (!element.IsValid()) return FALSE;
  CDuiObject::LoadFromXmlNode(element, TRUE);
  for (XmlNodeHandle item = element.GetChild(L"item"); item.IsValid(); item = item.GetNextSiblingNamed(L"item")) {
    ListItemFields fields;
    fields.Read(item);
    ComboChoice choice;
    choice.imageId = fields.imageId;
    choice.imageFile = fields.imageFile;
    choice.name = fields.name;
    choice.desc = fields.desc;
    choice.value = fields.value;
    choice.textColor = fields.textColor;
    choice.descColor = fields.descColor;
    m_choices.push_back(choice);
    if (!choice.value.IsEmpty() && choice.value == m_value) SetTitleAndRedraw(choice.name);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Choices

void CDuiComboBox::SelectByValue(CString value) {
  m_value = value;
  if (CPopupList* list = GetOpenList()) list->SelectByValue(value);
  SetTitleAndRedraw(CString());
  for (const ComboChoice& choice : m_choices) {
    if (choice.value == value) {
      SetTitleAndRedraw(choice.name);
      break;
    }
  }
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, FALSE, this);
}

int CDuiComboBox::AddItem(CString name, CString desc, CString value, UINT imageId, CString image,
                          Gdiplus::ARGB textColor, Gdiplus::ARGB descColor) {
  ListItemFields fields;
  fields.imageId = imageId;
  if (!image.IsEmpty()) fields.ApplyImageText(image);
  ComboChoice choice;
  choice.imageId = fields.imageId;
  choice.imageFile = fields.imageFile;
  choice.name = name;
  choice.desc = desc;
  choice.value = value;
  choice.textColor = textColor;
  choice.descColor = descColor;
  m_choices.push_back(choice);
  if (!value.IsEmpty() && value == m_value) SetTitleAndRedraw(name);
  if (CPopupList* list = GetOpenList()) {
    return list->AddItem(name, desc, value, choice.imageId, choice.imageFile, textColor, descColor);
  }
  return 0;
}

void CDuiComboBox::ClearItems() {
  m_choices.clear();
  m_imageState = m_editState = 0;
  InvalidateInHost(&m_bounds, TRUE);
  CloseList();
}

// ---------------------------------------------------------------------------------------
// The list

void CDuiComboBox::CloseList() {
  if (GetOpenList() != nullptr) {
    if (CDlgBase* dialog = GetOwnerDialog(TRUE)) {
      if (dialog->GetOpenPopup() == GetOpenList()) {
        dialog->ClosePopup();
      } else {
        GetOpenList()->RequestCloseNow();
      }
    } else {
      ClosePopup();
    }
  }
  m_openList = nullptr;
}

void CDuiComboBox::OpenList() {
  // A list that closed and still waits to be freed goes on its own; what it still reports
  // or does as it goes reaches neither this box nor the new list.
  LetGoOfList();

  // A line under the box, where the box is shown (panels around it may be scrolled).
  CRect line = m_bounds;
  const CPoint shift = ShiftToHost();
  line.OffsetRect(shift.x, shift.y);
  line.top = line.bottom;

  // The list's own pictures, its entries' and those of the content file's load are one
  // share: each picture they name is found and decoded once, and a missing one is said once.
  const kit::ControlBudget::PictureScope pictures(L"the list of " + m_name);
  auto* list = new CPopupList;
  m_openList = list;
  list->SetOwnerObject(this);
  list->SetReportId(m_id);
  list->SetListWidth(m_bounds.Width());
  list->SetListHeight(m_listHeight);
  if (!m_scrollImage.IsEmpty()) list->ApplyScrollImageAttribute(m_scrollImage, FALSE);
  if (m_headImageId != 0) {
    list->LoadHeadImageResource(m_headImageId, L"PNG");
  } else if (!m_headImageFile.IsEmpty()) {
    list->LoadHeadImageFile(m_headImageFile);
  }
  if (m_deleteImageId != 0) {
    list->LoadDeleteImageResource(m_deleteImageId, L"PNG");
  } else if (!m_deleteImageFile.IsEmpty()) {
    list->LoadDeleteImageFile(m_deleteImageFile);
  }

  // The close notice travels as the kit's own message; the reports carry the box's id. A
  // list whose window cannot be made is freed by the opener it was handed to.
  const WeakRef<CDlgPopup> opened = list;
  if (CDlgBase* dialog = GetOwnerDialog(TRUE)) {
    dialog->OpenPopup(line, WM_KIT_POPUPLIST_CLOSED, list);
  } else {
    OpenPopup(list, WM_KIT_POPUPLIST_CLOSED, line);
  }
  if (opened.Get() == nullptr || !list->IsWindow()) {
    kitlog::LogSafely(LOGSEV_ERROR, L"%s: the drop-down list of %s could not be opened", L"CDuiComboBox",
                      static_cast<LPCWSTR>(m_name));
    m_openList = nullptr;
    if (opened.Get() != nullptr) FreeUnopenedPopup(opened);
    return;
  }

  list->SetFont(m_fontFace, m_fontSize, m_fontStyle);
  list->SetHoverColor(m_hoverColor);
  {
    // Laid out once for all the choices; the hold ends before the content file's load,
    // whose handler may close the list.
    const CPopupList::LayoutHold once(*list);
    for (const ComboChoice& choice : m_choices) {
      list->AddItem(choice.name, choice.desc, choice.value, choice.imageId, choice.imageFile, choice.textColor,
                    choice.descColor);
    }
  }
  // The handler's ready call may have taken the list (or the kit) away.
  if (!m_listContentFile.IsEmpty() && !list->LoadContentFile(m_listContentFile)) return;
  if (m_readOnly) {
    SelectByValue(m_value);
  } else if (CPopupList* open = GetOpenList()) {
    // The list marks the stored value's entry; what was typed stays until one is chosen.
    open->SelectByValue(m_value);
  }
  if (CPopupList* open = GetOpenList()) open->ShowWindow(SW_SHOW);
}

BOOL CDuiComboBox::HandleKeyDown(UINT key, UINT, UINT modifiers) {
  if (!m_down || key != VK_DOWN || modifiers != 0 || !IsDialogFocus()) return FALSE;
  ReportToParent(m_id, kPartSmallImage, kPhasePressed);
  return TRUE;
}

LRESULT CDuiComboBox::DispatchControlEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) {
  const BOOL partReport = (event == m_id && (wParam == kPartSmallImage || wParam == kPartInput)) ? TRUE : FALSE;
  CPopupList* list = GetOpenList();
  // One list at a time, as long as its window is open: a list that closed waits to be
  // freed until its loop turns, which may be long after (a loop that never brings the
  // turn), and the box opens another meanwhile.
  if (partReport && lParam == kPhasePressed && (list == nullptr || !list->IsWindowOpen())) {
    OpenList();
  } else if (wParam == CPopupList::kChoice && list != nullptr) {
    CString name;
    CString value;
    if (list->GetItemName(static_cast<int>(lParam), name) && list->GetItemValue(static_cast<int>(lParam), value)) {
      m_value = value;
      SetTitleAndRedraw(name);
      m_imageState = m_editState = 0;
      InvalidateInHost(&m_bounds, TRUE);
      CloseList();
    }
  } else if (wParam == CPopupList::kDeleteRequest && list != nullptr && HasDeleteImage()) {
    list->DeleteItem(static_cast<int>(lParam));
  }
  return CDuiEdit::DispatchControlEvent(id, event, wParam, lParam);
}
