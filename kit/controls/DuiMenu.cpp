// Sections: construction and lifetime, attributes, loading, rows and layout, presets,
// lookups, events and closing.
#include "kit/IntText.h"
#include "kit/ObjectWatch.h"
#include "kit/controls/DuiMenu.h"

#include <cwchar>
#include <vector>

#include "kit/ControlBudget.h"
#include "kit/ControlEvent.h"
#include "kit/DrawUtils.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/XmlAccess.h"
#include "kit/controls/Rectangle.h"
#include "kit/controls/TextPainter.h"

namespace {

// The first row starts this far down, and the last ends this far up, when the file says 0.
constexpr int kDefaultMargin = 2;
// Separator rows, whatever "sep-height" says.
constexpr int kSeparatorRowHeight = 4;
const Gdiplus::ARGB kSeparatorColor = 0xFEE3E5E6;
// Room kept right of the longest simple title.
constexpr int kTitleRoom = 4;
// The id that marks a separator line among the rows.
constexpr UINT kSeparatorLineId = static_cast<UINT>(-1);

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction and lifetime

CDuiMenu::CDuiMenu(CString fontFace, int fontSize, int fontStyle)
    : m_fontFace(fontFace), m_fontSize(fontSize), m_fontStyle(fontStyle) {}

CDuiMenu::~CDuiMenu() {
  CDuiHandler* handler = GetHandler();
  if (handler != nullptr && m_handlerBorrowed && handler->GetAttachedObject() == this) {
    handler->AttachObject(m_handlerPreviousObject.Get());
  }
  // The rows hold the images only while they draw; they go with the popup base.
  m_presets.clear();
}

// A menu that closed keeps the handler until its object goes, which may be after a menu
// opened since has gone (the tray icon answers while a closed tray menu's row handler
// still runs a dialog). The new menu passes over such menus to what they would give the
// handler back to, so the handler ends up there whichever of them is freed last.
void CDuiMenu::BindMenuHandler(CDuiHandler* handler) {
  if (handler == nullptr) return;
  CDuiObject* previous = handler->GetAttachedObject();
  while (auto* closed = dynamic_cast<CDuiMenu*>(previous)) {
    if (!closed->m_handlerBorrowed || closed->IsWindowOpen()) break;
    previous = closed->m_handlerPreviousObject.Get();
  }
  m_handlerPreviousObject = previous;
  m_handlerBorrowed = TRUE;
  BindHandler(handler);
}

CDuiMenu* CDuiMenu::LoadForOpener(CDuiObject* owner, HWND ownerWindow, const CString& file, CPoint point,
                                  CDuiHandler* handler, BOOL* refusedLogged) {
  auto* menu = new CDuiMenu(DuiSystem::ResolveFontFace(CString()), 12, 0);
  menu->SetAutoClose(FALSE);
  menu->SetOwnerObject(owner);
  if (handler != nullptr) menu->BindMenuHandler(handler);
  const WeakRef<CDuiMenu> ref = menu;
  if (menu->LoadMenuXml(file, ownerWindow, WM_KIT_MENUCLOSED, CString(), point.x, point.y)) return menu;
  if (refusedLogged != nullptr) {
    const CDuiMenu* refused = ref.Get();
    *refusedLogged = refused != nullptr && refused->m_refusedForCount;
  }
  Discard(ref);
  return nullptr;
}

void CDuiMenu::Discard(const WeakRef<CDuiMenu>& ref) {
  CDuiMenu* menu = ref.Get();
  if (menu == nullptr) return;  // went with a window destroyed during its creation
  if (menu->IsWindow()) {
    menu->DestroyWindow();  // frees itself
  } else {
    menu->DeleteWhenReleased();
  }
}

void CDuiMenu::ShowAt(CRect rc) {
  MoveWindow(&rc, TRUE);
  ShowWindow(SW_SHOW);
  m_autoClose = TRUE;
}

// ---------------------------------------------------------------------------------------
// Attributes

const kit::AttributeRow<CDuiMenu> CDuiMenu::kAttributes[] = {
    {L"title", kit::TextField<&CDuiMenu::m_title, kit::kAnswerOne>{}},
    {L"font", kit::TextField<&CDuiMenu::m_fontFace, kit::kAnswerOne>{}},
    {L"fontwidth", kit::IntField<&CDuiMenu::m_fontSize, kit::kAnswerOne>{}},
    {L"item-height", kit::IntField<&CDuiMenu::m_itemHeight, kit::kAnswerOne>{}},
    {L"frame-width", kit::IntField<&CDuiMenu::m_menuFrameWidth, kit::kAnswerOne>{}},
    {L"top-height", kit::IntField<&CDuiMenu::m_topHeight, kit::kAnswerOne>{}},
    {L"bottom-height", kit::IntField<&CDuiMenu::m_bottomHeight, kit::kAnswerOne>{}},
    {L"left", kit::IntField<&CDuiMenu::m_textLeft, kit::kAnswerOne>{}},
    {L"sep-height", kit::IntField<&CDuiMenu::m_separatorHeight, kit::kAnswerOne>{}},
    {L"crrowhover", kit::ColorField<&CDuiMenu::m_rowHoverColor, kit::kAnswerOne>{}},
    {L"img-rowhover", &CDuiMenu::ApplyRowHoverImage},
    {L"img-popuparrow", &CDuiMenu::ApplyPopupArrowImage},
};

HRESULT CDuiMenu::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CDlgPopup>(*this, kAttributes, name, value, loading);
}

HRESULT CDuiMenu::ApplyRowHoverImage(const CString& value, BOOL loading) {
  if (!kit::LoadAttributeImage(m_rowHoverImage, value, m_imageEcm, 1)) return E_FAIL;
  return HandledResult(loading);
}

HRESULT CDuiMenu::ApplyPopupArrowImage(const CString& value, BOOL loading) {
  if (!kit::LoadAttributeImage(m_popupArrowImage, value, m_imageEcm, 2)) return E_FAIL;
  return HandledResult(loading);
}

BOOL CDuiMenu::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && (wcscmp(tag, L"menu") == 0 || wcscmp(tag, L"popup") == 0)) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Loading

BOOL CDuiMenu::LoadMenuXml(CString xmlFile, HWND ownerWindow, UINT messageId, CString itemName, int x, int y) {
  m_ownerWindow = ownerWindow;
  m_messageId = messageId;
  m_pointX = x;
  m_pointY = y;
  DuiSystem* kit = DuiSystem::Existing();
  // The file is parsed inside the menu's load, which pays for what it holds.
  kit::ControlBudget::Include include(kit::ControlBudget::Files::kMenu, xmlFile, nullptr);
  const kit::ControlBudget::Scope building(xmlFile);
  XmlDocumentHolder document;
  if (kit == nullptr || !kit->LoadXmlFile(document, xmlFile)) return FALSE;
  m_contentFile = xmlFile;
  XmlNodeHandle menu = document.GetChild(L"menu");
  if (!menu.IsValid()) return FALSE;
  // The handler's ready call may delete the menu or release the kit: held, a deletion
  // waits until this returns, and nothing of the menu or the kit is used after such a call.
  const ObjectWatch watch(this);
  BOOL loaded = FALSE;
  if (itemName.IsEmpty()) {
    include.Enter();
    loaded = LoadFromXmlNode(menu, TRUE);
  } else {
    LoadFromXmlNode(menu, FALSE);
    loaded = FindAndLoadItem(menu, itemName);
  }
  if (watch.Lost()) return FALSE;
  // Part of a menu would offer choices that are not the file's: it is not shown at all.
  m_refusedForCount = kit::ControlBudget::Refused() ? TRUE : FALSE;
  if (m_refusedForCount) {
    CString problem = kit::ControlBudget::TakeMarkupRefusal();
    if (problem.IsEmpty()) {
      problem.Format(L"it and the menus it includes hold more than %d rows", int(kit::ControlBudget::kMaxControlsPerLoad));
    }
    kit->WriteLog(LOGSEV_ERROR, L"The menu %s is not shown: %s", xmlFile.GetString(), problem.GetString());
    return FALSE;
  }
  return loaded;
}

namespace {

// Depth first: the first element below node named itemName. Walked in document order
// without recursion, however deep the markup nests.
XmlNodeHandle FindNamedElement(XmlNodeHandle node, const CString& itemName) {
  std::vector<XmlNodeHandle> levels{node.GetFirstChild()};
  while (!levels.empty()) {
    const XmlNodeHandle child = levels.back();
    if (!child.IsValid()) {
      levels.pop_back();
      if (!levels.empty()) levels.back() = levels.back().GetNextSibling();
      continue;
    }
    if (child.GetName()[0] == L'\0') {  // text between the elements
      levels.back() = child.GetNextSibling();
      continue;
    }
    XmlAttributeHandle name = child.GetAttribute(L"name");
    if (name.IsValid() && itemName == name.GetValue()) return child;
    levels.push_back(child.GetFirstChild());
  }
  return XmlNodeHandle();
}

}  // namespace

// Only the first element of the name is tried: its load may have ended in the handler
// taking the menu away, and a second attempt would run on what is gone.
BOOL CDuiMenu::FindAndLoadItem(XmlNodeHandle node, CString itemName) {
  XmlNodeHandle element = FindNamedElement(node, itemName);
  return element.IsValid() ? LoadFromXmlNode(element, TRUE) : FALSE;
}

BOOL CDuiMenu::LoadFromXmlNode(XmlNodeHandle node, BOOL bLoadChildren) {
  CDuiObject::SetBounds(CRect(0, 0, m_menuWidth, m_itemHeight));
  if (!node.IsValid()) return FALSE;
  // FALSE: the handler took the menu away in its ready call.
  if (!CDlgPopup::LoadFromXmlNode(node, bLoadChildren)) return FALSE;
  if (!bLoadChildren) return TRUE;

  m_menuWidth = m_width;
  if (kit::ControlBudget::Refused()) return FALSE;  // the loader refuses the menu
  if (!IsWindow()) {
    const CRect rc(m_pointX, m_pointY, m_pointX + m_menuWidth, m_pointY + m_menuWidth);
    // Without a window there is no menu to show: the opener discards it.
    if (!CreatePopup(rc, m_messageId, m_ownerWindow)) return FALSE;
  }
  AddSimpleItems(node);
  if (kit::ControlBudget::Refused()) return FALSE;
  LayoutItems();
  m_open = TRUE;
  return TRUE;
}

// From the first "item" on, every following node is a simple item whatever its name. The
// rows are measured with one painter and laid out once, by the caller: a painter and a
// layout for each row made a long menu take time growing with the square of its rows.
void CDuiMenu::AddSimpleItems(XmlNodeHandle node) {
  XmlNodeHandle item = node.GetChild(L"item");
  if (!item.IsValid()) return;
  CClientDC screen(nullptr);
  TextPainter painter(&screen, m_fontFace, m_fontSize, m_fontStyle);
  UINT id = 100;
  for (; item.IsValid(); item = item.GetNextSibling()) {
    auto text = [&item](LPCWSTR name) {
      XmlAttributeHandle attribute = item.GetAttribute(name);
      return attribute.IsValid() ? CString(attribute.GetValue()) : CString();
    };
    const CString type = text(L"type");
    const CString image = text(L"image");
    const CString title = text(L"title");
    // Simple rows count against the load's controls as the file's other rows do.
    if (!kit::ControlBudget::Available()) return;
    kit::ControlBudget::Count();
    if (type == L"separator") {
      m_controls.push_back(MakeSeparator());
      continue;
    }
    CMenuItem* row = MakeSimpleItem(title, id, FALSE, painter);
    if (image.Find(L'.') >= 0) {
      row->SetImageFile(image);
    } else if (!image.IsEmpty()) {
      row->SetImageResource(static_cast<UINT>(kit::ParseIntText(image)), L"PNG");
    }
    m_controls.push_back(row);
    ++id;
  }
}

BOOL CDuiMenu::AppendMenuXml(CString xmlFile, CString itemName) {
  DuiSystem* system = DuiSystem::Existing();
  if (system == nullptr) return FALSE;
  // A file that includes itself would never finish; nor would files that each include the
  // next twice.
  kit::ControlBudget::Include include(kit::ControlBudget::Files::kMenu, xmlFile, L"CDuiMenu::AppendMenuXml");
  if (include.Refused()) return FALSE;
  const kit::ControlBudget::Scope building(xmlFile);
  XmlDocumentHolder document;
  if (!system->LoadXmlFile(document, xmlFile)) return FALSE;
  XmlNodeHandle menu = document.GetChild(L"menu");
  if (!menu.IsValid()) return TRUE;
  include.Enter();
  if (!itemName.IsEmpty()) {
    LoadFromXmlNode(menu, FALSE);
    FindAndLoadItem(menu, itemName);
  } else {
    CreateItemControls(menu, xmlFile);
  }
  return TRUE;
}

BOOL CDuiMenu::CreateItemControls(XmlNodeHandle menuNode, CString xmlFile) {
  DuiSystem* kit = DuiSystem::Existing();
  if (!menuNode.IsValid() || kit == nullptr) return FALSE;
  for (XmlNodeHandle element = menuNode.GetFirstChild(); element.IsValid(); element = element.GetNextSibling()) {
    LPCWSTR tag = element.GetName();
    if (tag[0] == L'\0') continue;
    CControlBase* control = kit->CreateControlForTag(tag, m_hWnd, this);
    if (control == nullptr) continue;
    if (!control->LoadFromXmlNode(element, TRUE)) {
      delete control;
      continue;
    }
    if (control->MatchesTag(L"area") || control->MatchesTag(L"frame")) {
      m_decorations.push_back(control);
      continue;
    }
    m_controls.push_back(control);
    if (control->MatchesTag(CMenuItem::GetFactoryTag())) static_cast<CMenuItem*>(control)->SetMenuFile(xmlFile);
  }
  return TRUE;
}

BOOL CDuiMenu::CreateMenuWindow(HWND parent, CPoint point, UINT messageId) {
  return CreatePopup(CRect(point.x, point.y, point.x + m_menuWidth, point.y + m_menuWidth), messageId, parent);
}

BOOL CDuiMenu::CreateMenuWindow(HWND parent, CPoint point, UINT messageId, UINT resourceId, int mode,
                                int frameSize) {
  return CreatePopupWithResourceImage(CRect(point.x, point.y, point.x + m_menuWidth, point.y + m_menuWidth),
                                      messageId, resourceId, mode, frameSize, parent);
}

BOOL CDuiMenu::CreateMenuWindow(HWND parent, CPoint point, UINT messageId, CString imageFile, int mode,
                                int frameSize) {
  return CreatePopupWithImageFile(CRect(point.x, point.y, point.x + m_menuWidth, point.y + m_menuWidth),
                                  messageId, imageFile, mode, frameSize, parent);
}

// ---------------------------------------------------------------------------------------
// Rows and layout

CMenuItem* CDuiMenu::MakeSimpleItem(const CString& title, UINT id, BOOL checkItem, TextPainter& painter) {
  const CSize extent = painter.Measure(title);
  if (extent.cx > m_menuWidth - m_textLeft - kTitleRoom) m_menuWidth = m_textLeft + extent.cx + kTitleRoom;
  auto* item = new CMenuItem(m_hWnd, this, id, CRect(), title, m_textLeft, checkItem, TRUE, FALSE);
  item->SetTextFont(m_fontFace, m_fontSize, m_fontStyle);
  return item;
}

CMenuItem* CDuiMenu::MakeSimpleItem(const CString& title, UINT id, BOOL checkItem) {
  CClientDC screen(nullptr);
  TextPainter painter(&screen, m_fontFace, m_fontSize, m_fontStyle);
  return MakeSimpleItem(title, id, checkItem, painter);
}

CControlBase* CDuiMenu::MakeSeparator() { return new CRectangle(m_hWnd, this, CRect(), kSeparatorColor); }

int CDuiMenu::InsertSimpleItem(CMenuItem* item, int position) {
  if (position >= 0 && static_cast<size_t>(position) < m_controls.size()) {
    m_controls.insert(m_controls.begin() + position, item);
  } else {
    m_controls.push_back(item);
  }
  LayoutItems();
  return static_cast<int>(m_controls.size());
}

int CDuiMenu::AddItem(CString title, UINT id, int imageResourceId, BOOL checkItem, int position) {
  CMenuItem* item = MakeSimpleItem(title, id, checkItem);
  if (imageResourceId != -1) item->SetImageResource(static_cast<UINT>(imageResourceId), L"PNG");
  return InsertSimpleItem(item, position);
}

int CDuiMenu::AddItemWithImageFile(CString title, UINT id, CString imageFile, BOOL checkItem, int position) {
  CMenuItem* item = MakeSimpleItem(title, id, checkItem);
  if (!imageFile.IsEmpty()) item->SetImageFile(imageFile);
  return InsertSimpleItem(item, position);
}

int CDuiMenu::AddSeparator() {
  m_controls.push_back(MakeSeparator());
  LayoutItems();
  return static_cast<int>(m_controls.size());
}

// Each row takes its rectangle without a repaint request of its own: the window is
// repainted once at the end and the row under the cursor found once. A request per row
// looked at every later row, and the hover was worked out again over every row, so a long
// menu took time growing with the square of its rows.
void CDuiMenu::LayoutItems() {
  int y = m_topHeight != 0 ? m_topHeight : kDefaultMargin;
  for (CControlBase* control : m_controls) {
    if (control == nullptr) continue;
    CRect rc;
    if (control->MatchesTag(CMenuItem::GetFactoryTag())) {
      auto* item = static_cast<CMenuItem*>(control);
      item->SetFrameWidth(m_menuFrameWidth);
      if (!item->IsVisible()) {
        rc = CRect(0, 0, 0, 0);
      } else if (item->IsSeparator()) {
        rc = CRect(m_textLeft + 1, y + 1, m_menuWidth - 1, y + 2);
        y += kSeparatorRowHeight;
      } else {
        rc = CRect(2, y, m_menuWidth - 2, y + m_itemHeight);
        y += m_itemHeight;
        item->SetTextLeft(m_textLeft);
        if (m_rowHoverImage.image != nullptr) {
          item->SetHoverImage(m_rowHoverImage.image.get(), m_rowHoverImage.width, m_rowHoverImage.height);
        } else {
          item->SetHoverColor(m_rowHoverColor);
        }
        if (m_popupArrowImage.image != nullptr) {
          item->SetArrowImage(m_popupArrowImage.image.get(), m_popupArrowImage.width, m_popupArrowImage.height);
        }
      }
    } else if (control->GetObjectId() == kSeparatorLineId) {
      rc = CRect(m_textLeft + 4, y + 1, m_menuWidth - 9, y + 2);
      y += kSeparatorRowHeight;
    } else {
      continue;
    }
    control->ApplyBounds(rc);
    control->SetImageCurrent(FALSE);
  }
  y += m_bottomHeight != 0 ? m_bottomHeight : kDefaultMargin;

  if (IsWindow()) SetWindowPos(nullptr, 0, 0, m_menuWidth, y, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CDuiObject::SetBounds(CRect(0, 0, m_menuWidth, y));
  for (CControlBase* control : m_controls) {
    if (control == nullptr || control->MatchesTag(CMenuItem::GetFactoryTag()) ||
        control->GetObjectId() == kSeparatorLineId) {
      continue;
    }
    control->ApplyPositionSpec(control->GetPositionText(), FALSE);
  }
  if (IsWindow()) {
    Invalidate(TRUE);
    RefreshHoverAtCursor();
  }
}

void CDuiMenu::PaintPopupContent(CDC*, CRect) {}

// ---------------------------------------------------------------------------------------
// Presets

void CDuiMenu::AddPresets(const std::vector<MenuItemPreset>& presets) {
  m_presets.insert(m_presets.end(), presets.begin(), presets.end());
}

void CDuiMenu::PresetItemTitle(CString name, CString title) {
  MenuItemPreset preset;
  preset.name = name;
  preset.title = title;
  m_presets.push_back(preset);
}

void CDuiMenu::PresetItemVisible(CString name, BOOL visible) {
  MenuItemPreset preset;
  preset.name = name;
  preset.visible = visible;
  m_presets.push_back(preset);
}

void CDuiMenu::PresetItemDisabled(CString name, BOOL disabled) {
  MenuItemPreset preset;
  preset.name = name;
  preset.disabled = disabled;
  m_presets.push_back(preset);
}

void CDuiMenu::PresetItemCheck(CString name, int check) {
  MenuItemPreset preset;
  preset.name = name;
  preset.check = check;
  m_presets.push_back(preset);
}

// Runs inside window creation, before the simple items exist: only named rows of the
// file are reached.
void CDuiMenu::OnPopupCreated(CRect) {
  if (m_presets.empty()) return;
  for (const MenuItemPreset& preset : m_presets) {
    CControlBase* control = FindControlByName(preset.name);
    if (control == nullptr) continue;
    if (!preset.title.IsEmpty()) {
      if (auto* titled = dynamic_cast<CControlBaseFont*>(control)) titled->SetTitleAndRedraw(preset.title);
    }
    CDuiObject* parent = control->GetParent();
    if (!preset.visible) {
      control->SetVisibleFlag(FALSE);
      if (parent != nullptr) parent->OnChildRedraw(control->GetBounds(), TRUE, control);
    }
    if (preset.disabled && !control->IsDisabled()) {
      control->SetDisabledFlag(TRUE);
      if (control->IsVisible() && parent != nullptr) parent->OnChildRedraw(control->GetBounds(), TRUE, control);
    }
    if (preset.check != -1 && control->MatchesTag(CMenuItem::GetFactoryTag())) {
      static_cast<CMenuItem*>(control)->SetChecked(preset.check);
    }
  }
  LayoutItems();
}

// ---------------------------------------------------------------------------------------
// Lookups

CDuiMenu* CDuiMenu::FindParentMenu() const {
  for (CDuiObject* object = m_ownerObject.Get(); object != nullptr;) {
    if (object->MatchesTag(L"menu")) return dynamic_cast<CDuiMenu*>(object);
    if (object->MatchesTag(L"popup") || object->MatchesTag(L"dlg")) {
      object = object->GetOwnerObject();
    } else {
      auto* control = dynamic_cast<CControlBase*>(object);
      object = control != nullptr ? control->GetParentObject() : nullptr;
    }
  }
  return nullptr;
}

CMenuItem* CDuiMenu::FindHoveredItem() const {
  for (CControlBase* control : m_controls) {
    if (control == nullptr || !control->MatchesTag(CMenuItem::GetFactoryTag())) continue;
    auto* item = static_cast<CMenuItem*>(control);
    if (item->GetState() == MENU_ITEM_HOVER) return item;
  }
  return nullptr;
}

CMenuItem* CDuiMenu::ItemAtPoint(CPoint pt) const {
  for (CControlBase* control : m_controls) {
    if (control == nullptr || !control->MatchesTag(CMenuItem::GetFactoryTag())) continue;
    if (control->GetBounds().PtInRect(pt)) return static_cast<CMenuItem*>(control);
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Events and closing

LRESULT CDuiMenu::RouteEventToControl(UINT uID, UINT uEvent, WPARAM wParam, LPARAM lParam) {
  if (uEvent != EVENT_CLICK && uEvent != EVENT_CHECK_CHANGED) return 0;
  CControlBase* control = FindControlById(uID);
  BOOL keepOpen = FALSE;
  if (control != nullptr && control->MatchesTag(CMenuItem::GetFactoryTag())) {
    keepOpen = static_cast<CMenuItem*>(control)->HasSubItems();
  }
  if (control != nullptr && !control->GetActionText().IsEmpty()) {
    if (DuiSystem* kit = DuiSystem::Existing()) {
      kit->QueueActionTask(uID, uEvent, wParam, lParam, control->GetObjectName(), control->GetActionText(),
                           control->FindOwnerDialogObject(TRUE));
    }
  } else {
    CDlgPopup::RouteEventToControl(uID, uEvent, wParam, lParam);
  }
  // The row's report holds the menu, so it is still whole here. A handler that ran a loop of
  // its own (a message box) may have made it lose the activation and close, or destroyed
  // its window: a menu no longer open has nothing left to close.
  if (uEvent != EVENT_CLICK || keepOpen || !IsWindowOpen()) return 0;
  CloseChain();
  return 0;
}

void CDuiMenu::CloseChain() {
  CloseParentMenu();
  ReleaseSubMenuReference();
  RequestCloseNow();
}

// The parent waits on this menu with its auto-close off. It is closed directly rather than
// through a made-up press on its owner, which would start the owner's window-move loop.
void CDuiMenu::CloseParentMenu() {
  CDuiMenu* parent = FindParentMenu();
  if (parent == nullptr || parent->IsAutoClose()) return;
  parent->SetAutoClose(TRUE);
  if (parent->IsWindow()) parent->RequestClose();
}

void CDuiMenu::ReleaseSubMenuReference() {
  CDuiObject* owner = m_ownerObject.Get();
  if (auto* item = dynamic_cast<CMenuItem*>(owner)) item->ForgetSubMenu();
}

// The menu lost the activation. The parent stays open when the mouse is on one of its
// items (the user went back to it), and closes with this one otherwise. A row's hover look
// can outlive the mouse by a moment (the leave notice comes late), so the cursor must
// still be on that row.
BOOL CDuiMenu::RequestClose() {
  CDuiMenu* parent = FindParentMenu();
  if (parent != nullptr && !parent->IsAutoClose()) {
    CMenuItem* hovered = parent->FindHoveredItem();
    if (hovered != nullptr && parent->IsWindow()) {
      POINT cursor = {};
      ::GetCursorPos(&cursor);
      parent->ScreenToClient(&cursor);
      if (!hovered->GetBounds().PtInRect(cursor)) hovered = nullptr;
    }
    if (hovered == nullptr) {
      CloseParentMenu();
    } else {
      parent->SetAutoClose(TRUE);
    }
  }
  ReleaseSubMenuReference();
  m_ownerObject = WeakRef<CDuiObject>();
  RequestCloseNow();
  return TRUE;
}

// A menu that still holds the activation when it closes (a row was chosen) hands it back
// to the window that owns it.
void CDuiMenu::OnClose() {
  if (!m_closeReported && ::GetActiveWindow() == m_hWnd) {
    const HWND owner = GetParent();
    if (owner != nullptr && ::IsWindowVisible(owner) && ::IsWindowEnabled(owner)) ::SetActiveWindow(owner);
  }
  if (IsWindow()) CDlgPopup::OnClose();
}
