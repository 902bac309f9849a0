// The kit's popup menu: a popup window whose rows are menu items (CMenuItem), separator
// lines and any other control placed by its "pos". It is opened by a control's "menu:"
// action, by the main dialog's tray icon and by a menu item with sub-items; it is not in
// the control registry.
//
// A menu file is an XML document whose "menu" element holds the menu's attributes and its
// rows: "menuitem" elements (full items, sub-menus and included files), "item" elements
// (simple items numbered from 100) and other controls. The menu stacks the rows, widens
// itself for the longest simple title and sizes its window to the stack. A click on a row
// is passed on as the row's action or to the event handler; then the menu, and the menus
// it was opened from, close.
//
// Like every popup the menu frees itself once its window is gone, but never while one of
// its own messages is still being dispatched (see CDlgPopup): a row's handler may run a
// nested message loop (a message box) during which the menu loses the activation and
// closes. Openers keep a WeakRef<CDuiMenu> and use the menu only while its window
// exists.
//
// UI thread only.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <vector>

#include "kit/DlgPopup.h"
#include "kit/ImageSlot.h"
#include "kit/KitMessages.h"
#include "kit/controls/MenuItem.h"

class TextPainter;

// A change queued for a named item before the menu's window exists.
struct MenuItemPreset {
  CString name;
  CString title;          // applied when not empty
  BOOL visible = TRUE;    // FALSE hides the item
  BOOL disabled = FALSE;  // TRUE disables the item
  int check = -1;         // -1 leaves the check state
};

class CDuiMenu : public CDlgPopup {
 protected:
  CString m_title;
  CString m_fontFace;
  int m_fontSize;  // pixels
  int m_fontStyle;
  int m_textLeft = 30;
  int m_itemHeight = 30;
  int m_menuWidth = 113;
  int m_menuFrameWidth = 0;
  int m_topHeight = 0;     // 0 counts as 2
  int m_bottomHeight = 0;  // 0 counts as 2
  int m_separatorHeight = 4;  // read from the file; separator rows always take 4 pixels
  int m_pointX = 0;  // screen position of the window's top-left corner
  int m_pointY = 0;
  HWND m_ownerWindow = nullptr;
  Gdiplus::ARGB m_rowHoverColor = 0xFE479CEB;
  std::vector<MenuItemPreset> m_presets;
  ImageSlot m_rowHoverImage;
  ImageSlot m_popupArrowImage;  // two columns; the width kept is that of one

  // The handler the menu was given and the object that handler served before; it gets
  // that object back when the menu goes.
  WeakRef<CDuiObject> m_handlerPreviousObject;
  BOOL m_handlerBorrowed = FALSE;
  // The last load was refused for holding too many rows, and said so in the log.
  BOOL m_refusedForCount = FALSE;

 public:
  CDuiMenu(CString fontFace, int fontSize, int fontStyle);
  ~CDuiMenu() override;

  // The first steps every opener takes: a menu in the kit's default font, auto-close off,
  // owner as its owner object and handler (when given) attached, loaded from file with its
  // hidden window at point. NULL (and nothing left behind) when the file does not load;
  // refusedLogged, when given, tells whether the load refused the file with an ERROR of
  // its own (too many rows), which the opener need not repeat.
  static CDuiMenu* LoadForOpener(CDuiObject* owner, HWND ownerWindow, const CString& file, CPoint point,
                                 CDuiHandler* handler, BOOL* refusedLogged = nullptr);

  // Attributes
  const CString& GetTitle() const { return m_title; }
  const CString& GetMenuFontFace() const { return m_fontFace; }
  int GetMenuFontSize() const { return m_fontSize; }
  int GetTextLeft() const { return m_textLeft; }
  int GetItemHeight() const { return m_itemHeight; }
  int GetMenuWidth() const { return m_menuWidth; }
  int GetMenuFrameWidth() const { return m_menuFrameWidth; }
  int GetSeparatorHeight() const { return m_separatorHeight; }
  Gdiplus::ARGB GetRowHoverColor() const { return m_rowHoverColor; }
  void SetRowHoverColor(Gdiplus::ARGB color) { m_rowHoverColor = color; }
  HWND GetOwnerWindow() const { return m_ownerWindow; }
  CPoint GetPoint() const { return CPoint(m_pointX, m_pointY); }
  const CString& GetMenuFileName() const { return m_contentFile; }
  void SetAutoClose(BOOL autoClose) { m_autoClose = autoClose; }
  const std::vector<MenuItemPreset>& GetPresets() const { return m_presets; }
  void AddPresets(const std::vector<MenuItemPreset>& presets);

  // Operations
  // Loads the menu from a file (the rows of the element named itemName, or of the whole
  // "menu" element when it is empty) and creates its hidden window at (x, y), owned by
  // ownerWindow, which hears messageId when the menu closes (the openers pass
  // WM_KIT_MENUCLOSED). FALSE when the file does not
  // load, has no "menu" element or no element of that name; no window exists then. FALSE
  // too when the handler's ready call took the menu away: it may be freed by then.
  BOOL LoadMenuXml(CString xmlFile, HWND ownerWindow, UINT messageId, CString itemName, int x, int y);
  // Adds the rows of another menu file (or of its element named itemName). A file already
  // being loaded into the menu is refused and logged: it would include itself without end.
  BOOL AppendMenuXml(CString xmlFile, CString itemName);
  // One control per child element; menu items remember xmlFile. No layout.
  BOOL CreateItemControls(XmlNodeHandle menuNode, CString xmlFile);
  // Depth first: the first element named itemName is loaded as this menu.
  BOOL FindAndLoadItem(XmlNodeHandle node, CString itemName);
  // Simple items: imageResourceId -1 for none, position -1 (or out of range) appends.
  // Both return the number of controls in the menu.
  int AddItem(CString title, UINT id, int imageResourceId, BOOL checkItem, int position);
  int AddItemWithImageFile(CString title, UINT id, CString imageFile, BOOL checkItem, int position);
  int AddSeparator();
  // Stacks the rows and sizes the window to them.
  void LayoutItems();
  void PresetItemTitle(CString name, CString title);
  void PresetItemVisible(CString name, BOOL visible);
  void PresetItemDisabled(CString name, BOOL disabled);
  void PresetItemCheck(CString name, int check);
  // The menu this one was opened from; NULL for the first of a chain.
  CDuiMenu* FindParentMenu() const;
  // The first row showing the hover look; NULL when none does.
  CMenuItem* FindHoveredItem() const;
  // The first row whose bounds hold pt; NULL when none does.
  CMenuItem* ItemAtPoint(CPoint pt) const;
  // Attaches handler to the menu for as long as the menu lives; the object the handler
  // served before gets it back afterwards.
  void BindMenuHandler(CDuiHandler* handler);
  // Creates the window with its top-left corner at point, the menu width wide and high.
  BOOL CreateMenuWindow(HWND parent, CPoint point, UINT messageId);
  BOOL CreateMenuWindow(HWND parent, CPoint point, UINT messageId, UINT resourceId, int mode, int frameSize);
  BOOL CreateMenuWindow(HWND parent, CPoint point, UINT messageId, CString imageFile, int mode, int frameSize);
  // Frees a menu that failed to load and was never shown, whether or not it has a window.
  static void Discard(const WeakRef<CDuiMenu>& ref);
  // The opener's last step: the window moved to rc (screen), shown, auto-close on.
  void ShowAt(CRect rc);
  // Closes this menu because one of its rows was chosen, with the menu it was opened from
  // when that one waits on it.
  void CloseChain();

  // Overridables
  void OnPopupCreated(CRect rcClient) override;
  void PaintPopupContent(CDC* pDC, CRect rcClient) override;
  LRESULT RouteEventToControl(UINT uID, UINT uEvent, WPARAM wParam, LPARAM lParam) override;
  BOOL RequestClose() override;
  BOOL MatchesTag(LPCTSTR tag) const override;
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  BOOL LoadFromXmlNode(XmlNodeHandle node, BOOL bLoadChildren) override;
  BOOL IsTallAsItsRows() const override { return TRUE; }

 protected:
  void OnClose() override;

 private:
  static const kit::AttributeRow<CDuiMenu> kAttributes[];

  HRESULT ApplyRowHoverImage(const CString& value, BOOL loading);
  HRESULT ApplyPopupArrowImage(const CString& value, BOOL loading);

  // A simple row, the menu widened for its title as measured by painter.
  CMenuItem* MakeSimpleItem(const CString& title, UINT id, BOOL checkItem, TextPainter& painter);
  CMenuItem* MakeSimpleItem(const CString& title, UINT id, BOOL checkItem);
  CControlBase* MakeSeparator();
  int InsertSimpleItem(CMenuItem* item, int position);
  void AddSimpleItems(XmlNodeHandle node);
  // The menu waiting on this one closes too (its auto-close back on), and the activation
  // goes back to the owner window when this menu held it.
  void CloseParentMenu();
  void ReleaseSubMenuReference();
};
