// Sections: construction, check state and groups, sub-menus, attributes and loading,
// drawing, mouse.
#include "kit/controls/MenuItem.h"

#include <cwchar>

#include "kit/ControlBudget.h"
#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DuiSystem.h"
#include "kit/XmlAccess.h"
#include "kit/controls/DuiMenu.h"
#include "kit/controls/TextPainter.h"

namespace {

// Look counts of the cached strip.
constexpr int kCheckLooks = 6;
// A plain item uses the first four states; a check item adds the checked-hover and
// checked-disabled looks.
constexpr int kPlainLooks = 4;
constexpr int kSeparatorLooks = 1;

// Distance of the sub-menu arrow from the row's right edge.
constexpr int kArrowMargin = 6;

// DrawContent paints the title light over the hover fill, grey when disabled, and dark in every
// other look.
const Gdiplus::ARGB kLightText = 0xFEFFFFFF;
const Gdiplus::ARGB kGreyText = 0xFE808080;
const Gdiplus::ARGB kDarkText = 0xFE383838;

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

CMenuItem::CMenuItem(HWND host, CDuiObject* parent) : CControlBaseFont(host, parent) { m_valign = VALIGN_MIDDLE; }

CMenuItem::CMenuItem(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title, int textLeft,
                     BOOL checkItem, BOOL visible, BOOL disabled)
    : CControlBaseFont(host, parent, id, rc, title, visible, disabled, TRUE, CString(), 12, 0),
      m_checkItem(checkItem),
      m_textLeft(textLeft) {
  // The title sits centred vertically in the row unless a "valign" attribute changes it.
  m_valign = VALIGN_MIDDLE;
}

CMenuItem::~CMenuItem() {
  // The sub-menu must not find its way back to a row that is gone.
  if (CDuiMenu* subMenu = GetSubMenu()) {
    // The owner is cleared before the close request, so nothing the closing sub-menu does can
    // reach back to this item.
    subMenu->SetOwnerObject(nullptr);
    subMenu->RequestCloseNow();
  }
  // The reference is dropped even when GetSubMenu found no window.
  m_subMenu = nullptr;
}

void CMenuItem::SetHoverImage(Gdiplus::Image* image, int width, int height) {
  m_hoverImage = image;
  m_hoverImageWidth = width;
  m_hoverImageHeight = height;
}

void CMenuItem::SetArrowImage(Gdiplus::Image* image, int columnWidth, int height) {
  m_arrowImage = image;
  m_arrowWidth = columnWidth;
  m_arrowHeight = height;
}

// The menu object may outlive its window for a while (it is freed once the routes on it
// return): a sub-menu without its window is closed already.
CDuiMenu* CMenuItem::GetSubMenu() const {
  CDuiMenu* subMenu = m_subMenu.Get();
  // A sub-menu whose window is gone counts as closed, so ShowSubMenu may open a fresh one.
  return subMenu != nullptr && subMenu->IsWindow() ? subMenu : nullptr;
}

BOOL CMenuItem::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Check state and groups

BOOL CMenuItem::SetChecked(BOOL checked) {
  if (!m_checkItem) return FALSE;
  // A disabled item keeps its flag and reports it unchanged.
  if (m_disable) return m_checked;
  // Both values are reduced to TRUE or FALSE, so any nonzero argument counts as the same checked
  // value.
  const BOOL changed = (checked ? TRUE : FALSE) != m_checked;
  m_checked = checked ? TRUE : FALSE;
  // The resting look is set even when the flag does not change, which drops a hover look.
  m_state = RestingState();
  if (changed) {
    // The group is walked only on a real change, so checking an item that is already checked
    // leaves the other items alone.
    if (!m_group.IsEmpty()) UncheckGroup();
    if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, FALSE, this);
  }
  return m_checked;
}

void CMenuItem::ClearChecked() {
  m_checked = FALSE;
  m_state = MENU_ITEM_NORMAL;
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, FALSE, this);
}

const std::vector<CControlBase*>* CMenuItem::GroupContainer() const {
  if (m_parent == nullptr) return nullptr;
  if (const std::vector<CControlBase*>* controls = m_parent->GetWindowControls()) return controls;
  // Without a window list, the group is searched among the children of the parent control.
  if (auto* control = dynamic_cast<CControlBase*>(m_parent)) return &control->GetChildren();
  return nullptr;
}

BOOL CMenuItem::UncheckGroup() {
  const std::vector<CControlBase*>* controls = GroupContainer();
  if (controls == nullptr) return FALSE;
  for (CControlBase* control : *controls) {
    // The tag test admits only menu items, which is what makes the static_cast below valid.
    if (control == this || control == nullptr || !control->MatchesTag(GetFactoryTag())) continue;
    auto* item = static_cast<CMenuItem*>(control);
    // Hidden or disabled members of the group keep their check.
    if (item->IsVisible() && !item->IsDisabled() && item->m_group == m_group) item->ClearChecked();
  }
  return TRUE;
}

CString CMenuItem::GetGroupValue() {
  const std::vector<CControlBase*>* controls = GroupContainer();
  if (controls == nullptr) return CString();
  for (CControlBase* control : *controls) {
    if (control == nullptr || !control->MatchesTag(GetFactoryTag())) continue;
    auto* item = static_cast<CMenuItem*>(control);
    // The first checked match in container order wins, and this item is included; the item does
    // not need to be a check item.
    if (item->IsVisible() && !item->IsDisabled() && item->m_group == m_group && item->m_checked) {
      return item->m_value;
    }
  }
  return CString();
}

// ---------------------------------------------------------------------------------------
// Sub-menus

CDuiMenu* CMenuItem::FindOwnerMenu() const {
  for (CDuiObject* object = m_parent; object != nullptr;) {
    // The walk jumps from a popup or dialog to the object that opened it, otherwise goes from a
    // control to its parent, and stops at the first object that is neither.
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

void CMenuItem::ShowSubMenu() {
  // A check item never reaches this point from the mouse, because HandleMouseMove calls this only
  // for plain items.
  if (GetSubMenu() != nullptr || !m_hasSubItems) return;

  auto* subMenu = new CDuiMenu(DuiSystem::ResolveFontFace(CString()), 12, 0);
  // Auto-close stays off until the sub-menu has been placed and shown.
  subMenu->SetAutoClose(FALSE);
  subMenu->SetOwnerObject(this);
  subMenu->SetRowHoverColor(m_hoverColor);

  // This is the row's top-right corner; it becomes a screen point only when the owner menu has a
  // window, otherwise it stays in the row's own coordinates.
  POINT point = {m_bounds.right, m_bounds.top};
  const int itemWidth = m_bounds.Width();
  const int itemHeight = m_bounds.Height();
  CDlgBase* dialog = GetOwnerDialog(TRUE);
  const HWND ownerWindow = dialog != nullptr ? dialog->GetSafeHwnd() : nullptr;

  CString file = m_menuFile;
  CDuiMenu* ownerMenu = FindOwnerMenu();
  if (ownerMenu != nullptr) {
    // The item's own "menu" file is used first, then the file the owner menu came from.
    if (file.IsEmpty()) file = ownerMenu->GetMenuFileName();
    // The owner menu stops closing on its own while its sub-menu is open; a failed load,
    // CloseSubMenu, or a button release outside the row turns this back on.
    ownerMenu->SetAutoClose(FALSE);
    if (ownerMenu->IsWindow()) ownerMenu->ClientToScreen(&point);
    subMenu->AddPresets(ownerMenu->GetPresets());
  }

  const WeakRef<CDuiMenu> ref = subMenu;
  if (file.IsEmpty() || !subMenu->LoadMenuXml(file, ownerWindow, WM_KIT_MENUCLOSED, m_name, point.x,
                                              point.y)) {
    // The owner menu was told to wait on a sub-menu that never came: it closes on its own
    // again. The next mouse move on the item tries once more.
    if (ownerMenu != nullptr) ownerMenu->SetAutoClose(TRUE);
    CDuiMenu::Discard(ref);
    return;
  }
  m_subMenu = subMenu;

  CRect rc;
  subMenu->GetWindowRect(&rc);
  // Past the right screen edge, the sub-menu flips to the row's left side. For example, a
  // 150-pixel row with its right edge at 1900 and a 200-pixel menu on a 1920-pixel screen: the
  // menu's right edge of 2100 moves by -350 to 1750, which is the row's left edge.
  if (rc.right > ::GetSystemMetrics(SM_CXSCREEN)) rc.OffsetRect(-(rc.Width() + itemWidth), 0);
  // Past the bottom of the screen, the sub-menu is raised so that its bottom lines up with the
  // bottom of the row.
  if (rc.bottom > ::GetSystemMetrics(SM_CYSCREEN)) rc.OffsetRect(0, -(rc.Height() - itemHeight));
  subMenu->MoveWindow(&rc, TRUE);
  subMenu->ShowWindow(SW_SHOW);
  subMenu->SetAutoClose(TRUE);
}

void CMenuItem::CloseSubMenu() {
  // The reference is cleared even when the window is already gone.
  if (CDuiMenu* subMenu = GetSubMenu()) subMenu->RequestCloseNow();
  m_subMenu = nullptr;
  if (CDuiMenu* ownerMenu = FindOwnerMenu()) {
    ownerMenu->SetAutoClose(TRUE);
    if (ownerMenu->IsWindow()) ownerMenu->SetForegroundWindow();
  }
}

// ---------------------------------------------------------------------------------------
// Attributes and loading

const kit::AttributeRow<CMenuItem> CMenuItem::kAttributes[] = {
    {L"select", kit::IntField<&CMenuItem::m_checkItem, kit::kAnswerOne>{}},
    {L"separator", kit::IntField<&CMenuItem::m_separator, kit::kAnswerOne>{}},
    {L"menu", kit::TextField<&CMenuItem::m_menuFile, kit::kAnswerOne>{}},
    {L"check", &CMenuItem::ApplyCheck},
    {L"group", kit::TextField<&CMenuItem::m_group, kit::kAnswerOne>{}},
    {L"value", kit::TextField<&CMenuItem::m_value, kit::kAnswerOne>{}},
    {L"crhover", kit::ColorField<&CMenuItem::m_hoverColor, kit::kAnswerOne>{}},
};

HRESULT CMenuItem::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CControlBaseFont>(*this, kAttributes, name, value, loading);
}

// Takes effect only when "select" came earlier in the element.
HRESULT CMenuItem::ApplyCheck(const CString& value, BOOL loading) {
  // An empty value is refused; any value other than "true" unchecks the item.
  if (value.IsEmpty()) return E_FAIL;
  SetChecked(value == L"true" ? TRUE : FALSE);
  return HandledResult(loading);
}

BOOL CMenuItem::LoadFromXmlNode(XmlNodeHandle element, BOOL) {
  const BOOL loaded = CDuiObject::LoadFromXmlNode(element, FALSE);
  // Children are not loaded as controls here; any child element only marks the row as opening a
  // sub-menu, which reads those rows from the menu file when it opens.
  if (element.GetFirstChild().IsValid()) m_hasSubItems = TRUE;
  CDuiMenu* ownerMenu = FindOwnerMenu();
  if (ownerMenu != nullptr && !m_menuFile.IsEmpty()) {
    // The included file's rows are appended to the owner menu, and the FALSE return tells the
    // loader to drop this element.
    ownerMenu->AppendMenuXml(m_menuFile, CString());
    return FALSE;
  }
  return loaded;
}

BOOL CMenuItem::SetImageFile(CString name) {
  // The strip is cut by the item's frame count; nothing is redrawn when the load fails.
  if (!m_image.LoadFile(name, m_imageEcm, m_frameCount, kit::ControlBudget::Pictures())) return FALSE;
  RedrawIfShown();
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Drawing

void CMenuItem::DrawContent(CDC* pDC, CRect) {
  // The cache holds one look per state the item can show: one for a separator, six for a check
  // item, four for a plain item.
  const int looks = m_separator ? kSeparatorLooks : (m_checkItem ? kCheckLooks : kPlainLooks);
  const int width = m_bounds.Width();
  const int height = m_bounds.Height();
  if (BeginImageRefresh(pDC, looks)) PaintLooks(GetImageCacheDC(), looks, width, height);
  // A separator always shows its single look, whatever m_state says.
  PresentImageFrame(pDC, m_separator ? 0 : m_state);
}

void CMenuItem::PaintLooks(CDC* cache, int looks, int width, int height) {
  Gdiplus::Image* image = GetImage();
  const int imageHeight = GetImageHeight();
  int columnWidth = 0;
  if (image != nullptr) {
    const int fullWidth = static_cast<int>(image->GetWidth());
    // A row with sub-items and no separate arrow image uses a two-column picture as its arrow; a
    // separator tiles the whole picture; a check item has one column per look (a 96-pixel strip
    // gives 16 pixels each); a plain item has m_frameCount columns.
    if (m_hasSubItems && m_arrowImage == nullptr) {
      columnWidth = fullWidth / 2;
    } else if (m_separator) {
      columnWidth = fullWidth;
    } else if (m_checkItem) {
      columnWidth = fullWidth / kCheckLooks;
    } else {
      columnWidth = fullWidth / (m_frameCount > 0 ? m_frameCount : 1);
    }
  }

  {
    Gdiplus::Graphics graphics(cache->GetSafeHdc());
    for (int i = 0; i < looks; ++i) {
      const int x0 = i * width;
      // Pressed counts as hover only for plain items, because for a check item that index means
      // checked.
      const bool hoverFill = i == MENU_ITEM_HOVER || i == MENU_ITEM_CHECKED_HOVER ||
                             (i == MENU_ITEM_PRESSED && !m_checkItem);
      if (hoverFill && !m_separator) {
        // The fill is inset by m_frameWidth on both sides of the look.
        const int fillWidth = width - 2 * m_frameWidth;
        if (m_hoverImage != nullptr) {
          graphics.DrawImage(m_hoverImage, Gdiplus::Rect(x0 + m_frameWidth, 0, fillWidth, height), 0, 0,
                             m_hoverImageWidth, m_hoverImageHeight, Gdiplus::UnitPixel);
        } else {
          Gdiplus::SolidBrush brush{Gdiplus::Color(m_hoverColor)};
          graphics.FillRectangle(&brush, x0 + m_frameWidth, 0, fillWidth, height);
        }
      }
      if (image != nullptr && columnWidth > 0) {
        const int y = (height - imageHeight) / 2;
        if (m_separator) {
          // The texture is shifted to each look's origin, so the tiling starts at the left of
          // every look.
          Gdiplus::TextureBrush texture(image);
          texture.TranslateTransform(static_cast<Gdiplus::REAL>(x0), static_cast<Gdiplus::REAL>(y));
          graphics.FillRectangle(&texture, x0, y, width - 2 * m_frameWidth, imageHeight);
        } else if (m_hasSubItems && m_arrowImage == nullptr) {
          // The arrow column alternates with the look index (i % 2), and the arrow sits
          // kArrowMargin pixels from the row's right edge.
          graphics.DrawImage(image, Gdiplus::Rect(x0 + width - columnWidth - kArrowMargin, y, columnWidth, imageHeight),
                             (i % 2) * columnWidth, 0, columnWidth, imageHeight, Gdiplus::UnitPixel);
        } else {
          // A plain item with fewer frames than looks reuses frame 0 for the remaining looks; with
          // a single frame, every look shows the same icon.
          const int column = (m_checkItem || i < m_frameCount) ? i : 0;
          // The icon is centred in the m_textLeft gutter: with m_textLeft 30 and a 16-pixel
          // column, it starts 7 pixels into the look.
          graphics.DrawImage(image, Gdiplus::Rect(x0 + (m_textLeft - columnWidth) / 2, y, columnWidth, imageHeight),
                             column * columnWidth, 0, columnWidth, imageHeight, Gdiplus::UnitPixel);
        }
      }
      if (m_hasSubItems && m_arrowImage != nullptr) {
        graphics.DrawImage(m_arrowImage,
                           Gdiplus::Rect(x0 + width - m_arrowWidth - kArrowMargin, (height - m_arrowHeight) / 2,
                                         m_arrowWidth, m_arrowHeight),
                           (i % 2) * m_arrowWidth, 0, m_arrowWidth, m_arrowHeight, Gdiplus::UnitPixel);
      }
    }
  }

  // An empty title still gets its fill and icons; only the text pass is skipped.
  if (m_title.IsEmpty()) return;
  TextPainter painter(cache, m_fontFace, m_fontSize, m_fontStyle);
  const CSize text = painter.Measure(m_title);
  int dx = 0;
  // The title is aligned within the space to the right of m_textLeft. For example, a 200-pixel row
  // with m_textLeft 30 and a 60-pixel title gives dx = 55 when centred, so the title starts at 85.
  if (m_align == ALIGN_CENTER) dx = (width - m_textLeft - text.cx) / 2;
  if (m_align == ALIGN_RIGHT) dx = width - m_textLeft - text.cx;
  int dy = 0;
  if (m_valign == VALIGN_MIDDLE) dy = (height - text.cy) / 2;
  if (m_valign == VALIGN_BOTTOM) dy = height - text.cy;
  for (int i = 0; i < looks; ++i) {
    Gdiplus::ARGB color = kDarkText;
    if (i == MENU_ITEM_HOVER || i == MENU_ITEM_CHECKED_HOVER || (i == MENU_ITEM_PRESSED && !m_checkItem)) {
      color = kLightText;
    } else if (i == MENU_ITEM_DISABLED) {
      color = kGreyText;
    }
    // Narrowing the rectangle by dx keeps the text area ending at the row's right edge.
    painter.Draw(m_title, ToRectF(i * width + m_textLeft + dx, dy, width - m_textLeft - dx, text.cy), color);
  }
}

// ---------------------------------------------------------------------------------------
// State and mouse

void CMenuItem::RedrawAfterStateChange() {
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, FALSE, this);
}

void CMenuItem::SetDisabledFlag(BOOL disable) {
  disable = disable ? TRUE : FALSE;
  if (disable == m_disable) return;
  m_disable = disable;
  if (disable) {
    // A checked check item has its own disabled look; every other item uses the plain disabled
    // look.
    m_state = (m_checkItem && m_checked) ? MENU_ITEM_CHECKED_DISABLED : MENU_ITEM_DISABLED;
  } else {
    m_state = RestingState();
  }
  // Rows a menu builds before its window exists have no host: the menu repaints them.
  if (m_hostWnd != nullptr) {
    InvalidateInHost(&m_bounds, TRUE);
  } else if (m_parent != nullptr) {
    m_parent->OnChildRedraw(m_bounds, FALSE, this);
  }
}

BOOL CMenuItem::HandleMouseMove(UINT, CPoint point) {
  const int before = m_state;
  // While the button is held down, mouse moves change nothing, so the pressed look lasts until the
  // release.
  if (m_disable || m_pressed) return FALSE;
  if (m_bounds.PtInRect(point)) {
    m_state = HoverState();
    // Repeated moves over the row do not reopen the sub-menu, because ShowSubMenu returns at once
    // while one is open.
    if (!m_checkItem && m_hasSubItems) ShowSubMenu();
  } else {
    // The sub-menu closes only when the pointer lands on another row of the same owner menu;
    // moving into the sub-menu itself or off the menu leaves it open.
    if (m_hasSubItems && GetSubMenu() != nullptr) {
      CDuiMenu* ownerMenu = FindOwnerMenu();
      CMenuItem* other = ownerMenu != nullptr ? ownerMenu->ItemAtPoint(point) : nullptr;
      if (other != nullptr && other != this) CloseSubMenu();
    }
    m_state = RestingState();
  }
  // The return value tells whether the look changed.
  if (m_state == before) return FALSE;
  RedrawAfterStateChange();
  return TRUE;
}

BOOL CMenuItem::HandleLeftButtonDown(UINT, CPoint point) {
  if (m_disable || !m_bounds.PtInRect(point)) return FALSE;
  const int before = m_state;
  m_pressed = TRUE;
  // The answer is settled before the report, whatever the handler does to the item.
  if (m_checkItem) {
    m_state = HoverState();
    const BOOL changed = m_state != before;
    // The value reported is the flag as it stands before the release toggles it.
    ReportToParent(EVENT_CHECK_CHANGED, m_checked, 1);
    return changed;
  }
  m_state = MENU_ITEM_PRESSED;
  const BOOL changed = m_state != before;
  ReportToParent(EVENT_PRESS, 0, 0);
  return changed;
}

// The click of a plain item is reported only when the release changes the look, that is
// after a press on the item (pressed back to hover). A check item changes its flag here
// silently; its press already reported the change.
BOOL CMenuItem::HandleLeftButtonUp(UINT, CPoint point) {
  const int before = m_state;
  BOOL click = FALSE;
  if (!m_disable) {
    if (m_bounds.PtInRect(point)) {
      if (m_checkItem) {
        m_state = HoverState();
        // The flag changes only when the press began on this item. A grouped item acts as a radio
        // item: releasing on one that is already checked keeps it checked.
        if (m_pressed) {
          if (!m_group.IsEmpty()) {
            m_checked = TRUE;
            UncheckGroup();
          } else {
            m_checked = !m_checked;
          }
        }
      } else {
        m_state = MENU_ITEM_HOVER;
        click = TRUE;
      }
    } else {
      // Releasing outside a row with sub-items hands auto-close and the activation back to the
      // owner menu.
      if (m_hasSubItems) {
        if (CDuiMenu* ownerMenu = FindOwnerMenu()) {
          ownerMenu->SetAutoClose(TRUE);
          if (ownerMenu->IsWindow()) ownerMenu->SetForegroundWindow();
        }
      }
      m_state = RestingState();
    }
  }
  // The press ends on every release, including one on a disabled item.
  m_pressed = FALSE;
  if (m_state == before) return FALSE;
  RedrawAfterStateChange();
  // The click is reported after the repaint request and after m_pressed is cleared.
  if (click) ReportToParent(EVENT_CLICK, 0, 0);
  return TRUE;
}
