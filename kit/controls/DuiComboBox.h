// "combobox": an edit box with a list of choices. Each choice has a name (shown as the
// box's text when chosen), a value (what the program sets and reads), an optional
// description and picture. A press on the box or its drop-down arrow, or Down while it
// holds the focus, opens a drop-down list (CPopupList) under it; choosing there sets the
// text and value and closes the list; the list's delete button asks the program to remove
// an entry. The box is read-only unless "readonly" is 0.
//
// The box keeps only a weak reference to its open list, which frees itself with its
// window; a box destroyed while its list is open detaches and closes it first.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <vector>

#include "kit/controls/DuiEdit.h"

class CPopupList;

struct ComboChoice {
  UINT imageId = 0;
  CString imageFile;
  CString name;
  CString desc;
  CString value;
  Gdiplus::ARGB textColor = 0xFF000000;
  Gdiplus::ARGB descColor = 0xFF000000;
};

class CDuiComboBox : public CDuiEdit {
 protected:
  UINT m_headImageId = 0;
  UINT m_deleteImageId = 0;
  CString m_headImageFile;
  CString m_deleteImageFile;
  int m_listHeight = 0;  // 0: the list is as tall as its entries
  CString m_scrollImage;
  CString m_listContentFile;
  WeakRef<CPopupList> m_openList;  // the list frees itself with its window
  std::vector<ComboChoice> m_choices;
  CString m_value;
  Gdiplus::ARGB m_descColor = 0xFFFFFFFF;
  Gdiplus::ARGB m_hoverColor = 0xE10093D1;

 public:
  CDuiComboBox(HWND host, CDuiObject* parent);
  ~CDuiComboBox() override;

  static LPCWSTR GetFactoryTag() { return L"combobox"; }

  // Attributes
  CString GetValue() const { return m_value; }
  int GetItemCount() const { return static_cast<int>(m_choices.size()); }
  const std::vector<ComboChoice>& GetChoices() const { return m_choices; }
  int GetListHeight() const { return m_listHeight; }
  UINT GetHeadImageId() const { return m_headImageId; }
  const CString& GetHeadImageFile() const { return m_headImageFile; }
  UINT GetDeleteImageId() const { return m_deleteImageId; }
  const CString& GetDeleteImageFile() const { return m_deleteImageFile; }
  Gdiplus::ARGB GetHoverColor() const { return m_hoverColor; }
  // The drop-down list the box opened, until it is freed or the box lets go of it (a press
  // after the list closed opens another): one that closed may still wait to be freed, its
  // window gone or going (CDlgPopup::IsWindowOpen tells).
  CPopupList* GetOpenList() const { return m_openList.Get(); }

  // Operations
  void SelectByValue(CString value);
  int AddItem(CString name, CString desc, CString value, UINT imageId, CString image, Gdiplus::ARGB textColor,
              Gdiplus::ARGB descColor);
  void ClearItems();
  // The list is going away: the box stops referring to it.
  void ForgetOpenList(const CPopupList* list);

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return CDuiEdit::GetFactoryTag(); }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  BOOL LoadFromXmlNode(XmlNodeHandle element, BOOL loadChildren) override;
  BOOL HandleKeyDown(UINT key, UINT repeatCount, UINT modifiers) override;
  LRESULT DispatchControlEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) override;

 private:
  static const kit::AttributeRow<CDuiComboBox> kAttributes[];

  HRESULT ApplyHeadImage(const CString& value, BOOL loading);
  HRESULT ApplyDeleteImage(const CString& value, BOOL loading);
  HRESULT ApplyDescColor(const CString& value, BOOL loading);
  HRESULT ApplyHoverColor(const CString& value, BOOL loading);
  HRESULT ApplyPictureText(const CString& value, BOOL loading, UINT& id, CString& file);
  void OpenList();
  void CloseList();
  // Cuts the list loose and asks it to close, if it has one.
  void LetGoOfList();
  BOOL HasDeleteImage() const { return m_deleteImageId != 0 || !m_deleteImageFile.IsEmpty(); }
};
