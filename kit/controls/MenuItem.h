// "menuitem": one row of a menu (CDuiMenu). A row is a plain item (icon, title, hover
// fill; a click reports EVENT_CLICK), a check item ("select"; a "group" makes it a radio
// item), an item with sub-items (its XML element has children: hovering opens a sub-menu
// built from them beside the row) or a separator ("separator"). An element with a "menu"
// attribute is no row at all: it pulls the rows of that menu file into the menu.
//
// The menu lays the rows out and hands each one its text offset, frame inset, hover colour
// or hover image and arrow image. An item keeps only a weak reference to the sub-menu it
// opened: a menu frees itself when its window goes.
//
// UI thread only.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include "kit/ControlBaseFont.h"
#include "kit/ControlFactoryRecord.h"
#include "platform/Wnd.h"

class CDuiMenu;

// The look an item shows; also the index of that look in its cached strip.
enum MenuItemState {
  MENU_ITEM_NORMAL = 0,          // check item: unchecked
  MENU_ITEM_HOVER = 1,           // check item: unchecked, mouse over it
  MENU_ITEM_PRESSED = 2,         // check item: checked
  MENU_ITEM_DISABLED = 3,        // check item: unchecked, disabled
  MENU_ITEM_CHECKED_HOVER = 4,   // check items only
  MENU_ITEM_CHECKED_DISABLED = 5,
};

class CMenuItem : public CControlBaseFont {
 protected:
  int m_state = MENU_ITEM_NORMAL;
  BOOL m_checked = FALSE;
  // The left button went down on the item and has not come up yet.
  BOOL m_pressed = FALSE;
  BOOL m_checkItem = FALSE;
  BOOL m_separator = FALSE;
  BOOL m_hasSubItems = FALSE;
  WeakRef<CDuiMenu> m_subMenu;
  // At load, a file to include; afterwards the file the item was read from, where its
  // sub-menu's rows are.
  CString m_menuFile;
  int m_textLeft = 30;   // pixels from the row's left edge to the title; the icon is centred there
  int m_frameWidth = 0;  // inset of the hover fill on each side
  CString m_group;
  CString m_value;
  Gdiplus::ARGB m_hoverColor = 0xFE479CEB;
  // Borrowed from the menu that lays the item out (it owns the rows too).
  Gdiplus::Image* m_hoverImage = nullptr;
  int m_hoverImageWidth = 0;
  int m_hoverImageHeight = 0;
  Gdiplus::Image* m_arrowImage = nullptr;
  int m_arrowWidth = 0;  // of one of its two columns
  int m_arrowHeight = 0;

 public:
  // The form the control registry uses.
  CMenuItem(HWND host, CDuiObject* parent);
  // The form a menu uses for its simple items.
  CMenuItem(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title, int textLeft, BOOL checkItem,
            BOOL visible, BOOL disabled);
  // Closes a sub-menu that is still open and cuts it loose.
  ~CMenuItem() override;

  static LPCWSTR GetFactoryTag() { return L"menuitem"; }

  // Attributes
  int GetState() const { return m_state; }
  BOOL IsChecked() const { return m_checked; }
  BOOL IsCheckItem() const { return m_checkItem; }
  BOOL IsSeparator() const { return m_separator; }
  BOOL HasSubItems() const { return m_hasSubItems; }
  CString GetGroupName() const { return m_group; }
  CString GetValue() const { return m_value; }
  const CString& GetMenuFile() const { return m_menuFile; }
  void SetMenuFile(const CString& file) { m_menuFile = file; }
  int GetTextLeft() const { return m_textLeft; }
  void SetTextLeft(int textLeft) { m_textLeft = textLeft; }
  int GetFrameWidth() const { return m_frameWidth; }
  void SetFrameWidth(int width) { m_frameWidth = width; }
  Gdiplus::ARGB GetHoverColor() const { return m_hoverColor; }
  void SetHoverColor(Gdiplus::ARGB color) { m_hoverColor = color; }
  void SetHoverImage(Gdiplus::Image* image, int width, int height);
  void SetArrowImage(Gdiplus::Image* image, int columnWidth, int height);
  // The open sub-menu while its window exists; NULL otherwise.
  CDuiMenu* GetSubMenu() const;

  // Operations
  // Nothing for an item that is not a check item (FALSE) or while disabled. Sets the flag
  // and the resting look; a change unchecks the rest of the group. No event. Returns the
  // flag.
  BOOL SetChecked(BOOL checked);
  // Unchecked and the resting look, without the group walk or the disabled test.
  void ClearChecked();
  // Clears every other visible, enabled item of the same group in the same container.
  // FALSE without a parent.
  BOOL UncheckGroup();
  // The "value" of the checked item of this item's group (this one included); empty when
  // none is checked.
  CString GetGroupValue();
  // The menu holding the item, walking up through popups to their openers; NULL outside
  // any menu.
  CDuiMenu* FindOwnerMenu() const;
  // Opens the sub-menu beside the row; nothing when one is open or there are no sub-items.
  void ShowSubMenu();
  // Forgets the sub-menu (which is closing by another route).
  void ForgetSubMenu() { m_subMenu = nullptr; }

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  // FALSE for an element that includes another menu file: its rows take its place.
  BOOL LoadFromXmlNode(XmlNodeHandle element, BOOL loadChildren) override;
  // Rows of one menu load that name one picture share it.
  BOOL SetImageFile(CString name) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  void SetDisabledFlag(BOOL disable) override;
  BOOL HandleMouseMove(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonDown(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonUp(UINT flags, CPoint point) override;

 private:
  static const kit::AttributeRow<CMenuItem> kAttributes[];

  HRESULT ApplyCheck(const CString& value, BOOL loading);

  // The look the item rests in: checked or not, without the mouse.
  int RestingState() const { return m_checked ? MENU_ITEM_PRESSED : MENU_ITEM_NORMAL; }
  int HoverState() const { return m_checkItem && m_checked ? MENU_ITEM_CHECKED_HOVER : MENU_ITEM_HOVER; }
  void RedrawAfterStateChange();
  // The controls among which the group is kept: the window's list or the parent's children.
  const std::vector<CControlBase*>* GroupContainer() const;
  // Closes the open sub-menu, gives the owner menu its auto-close back and the activation.
  void CloseSubMenu();
  void PaintLooks(CDC* cache, int looks, int width, int height);
};
