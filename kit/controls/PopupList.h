// The drop-down window of the combo box: a vertical list of entries (name, optional
// description and picture) with one current entry that follows the mouse and the Up and
// Down keys, is drawn highlighted (taller when any entry has a description) and carries a
// delete button when a delete picture is set. A click on the current entry or Enter
// reports a choice (11) to the owner, a release on the delete button a delete request
// (12), both with the entry's index; the owner decides what to do. A vertical scroll bar
// shows when the window is less tall than the entries need: a fixed list height smaller
// than they are, or a list taller than the screens, which is fitted to them.
//
// The list is not registered under a tag; an XML file (root "popup") may give it
// attributes and further "item" entries. Like every popup it frees itself with its window.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <memory>
#include <vector>

#include "kit/DlgPopup.h"

class CDuiScrollVertical;

struct PopupListEntry {
  UINT imageId = 0;
  CString imageFile;
  std::shared_ptr<Gdiplus::Image> image;
  int imageWidth = 0;
  int imageHeight = 0;
  CString name;
  CString desc;
  CString value;
  CRect rect;  // content coordinates, set by the layout
  Gdiplus::ARGB textColor = 0xFF000000;
  Gdiplus::ARGB descColor = 0xFF000000;
};

class CPopupList : public CDlgPopup {
 public:
  // The codes the list reports to its owner, with the entry index.
  static constexpr WPARAM kChoice = 11;
  static constexpr WPARAM kDeleteRequest = 12;

 protected:
  CRect m_deleteRect;    // content coordinates
  int m_deleteState = 0;  // 0 normal, 1 over the delete button, 2 pressed on it
  std::vector<PopupListEntry> m_entries;
  int m_current = -1;  // -1 only while the list is empty
  int m_listWidth = 191;
  int m_listHeight = 0;  // 0: as tall as the content
  CString m_fontFace;
  int m_fontSize = 12;
  int m_fontStyle = 0;
  Gdiplus::ARGB m_hoverColor = 0xE10093D1;
  BOOL m_noDescriptions = TRUE;
  int m_contentHeight = 0;
  WeakRef<CDuiScrollVertical> m_scrollBar;  // owned through the control list; NULL once removed
  int m_scrollWidth = 8;
  std::shared_ptr<Gdiplus::Image> m_headImage;  // two frames: normal, current
  int m_headFrameWidth = 0;
  int m_headHeight = 0;
  std::shared_ptr<Gdiplus::Image> m_deleteImage;  // four frames, of which 0 to 2 are used
  int m_deleteFrameWidth = 0;
  int m_deleteHeight = 0;
  // The id the reports carry as their event code: the combo box's own id. The window
  // message that tells the owner window of the close is a separate private message.
  UINT m_reportId = 0;
  int m_layoutHolds = 0;
  bool m_layoutAsked = false;

 public:
  CPopupList();
  ~CPopupList() override;

  // Attributes
  int GetItemCount() const { return static_cast<int>(m_entries.size()); }
  int GetCurrentItem() const { return m_current; }
  CRect GetItemRect(int index) const;
  const CRect& GetDeleteRect() const { return m_deleteRect; }
  int GetDeleteState() const { return m_deleteState; }
  int GetListWidth() const { return m_listWidth; }
  int GetListHeight() const { return m_listHeight; }
  int GetContentHeight() const { return m_contentHeight; }
  BOOL HasDescriptions() const { return m_noDescriptions ? FALSE : TRUE; }
  int GetScrollWidth() const { return m_scrollWidth; }
  CDuiScrollVertical* GetScrollBar() const { return m_scrollBar; }
  Gdiplus::ARGB GetHoverColor() const { return m_hoverColor; }
  const CString& GetListFontFace() const { return m_fontFace; }
  int GetListFontSize() const { return m_fontSize; }
  int GetListFontStyle() const { return m_fontStyle; }
  BOOL HasHeadImage() const { return m_headImage != nullptr; }
  BOOL HasDeleteImage() const { return m_deleteImage != nullptr; }
  UINT GetReportId() const { return m_reportId; }
  void SetReportId(UINT id) { m_reportId = id; }

  // While a hold lasts the entries are not laid out; the last hold to end lays them out
  // once, if anything asked. Many entries added in a row then cost one layout, not one
  // each. Nothing inside a hold may run code that could free the list.
  class LayoutHold {
   public:
    explicit LayoutHold(CPopupList& list) : m_list(list) { ++m_list.m_layoutHolds; }
    ~LayoutHold();
    LayoutHold(const LayoutHold&) = delete;
    LayoutHold& operator=(const LayoutHold&) = delete;

   private:
    CPopupList& m_list;
  };

  // Operations. Every index outside the entries is refused.
  int AddItem(CString name, CString desc, CString value, UINT imageId, CString imageFile, Gdiplus::ARGB textColor,
              Gdiplus::ARGB descColor);
  void SelectByValue(CString value);
  BOOL DeleteItem(int index);
  BOOL GetItemName(int index, CString& out) const;
  BOOL GetItemDesc(int index, CString& out) const;
  BOOL GetItemValue(int index, CString& out) const;
  BOOL GetItemImage(int index, UINT& id, CString& file) const;
  void SetCurrentItem(int index);
  void SetFont(CString face, int size, int style);
  void SetHoverColor(Gdiplus::ARGB color) { m_hoverColor = color; }
  void SetListWidth(int width) { m_listWidth = width; }
  void SetListHeight(int height) { m_listHeight = height; }
  BOOL LoadHeadImageResource(UINT id, CString type);
  BOOL LoadHeadImageFile(CString file);
  BOOL LoadDeleteImageResource(UINT id, CString type);
  BOOL LoadDeleteImageFile(CString file);
  HRESULT ApplyHeadImageAttribute(CString value);
  HRESULT ApplyDeleteImageAttribute(CString value);
  HRESULT ApplyScrollImageAttribute(CString value, BOOL loading);
  // How far the content is scrolled, pixels.
  int GetScrollOffset() const;
  void LayoutItems();

  // Overridables
  void OnPopupCreated(CRect rcClient) override;
  void PaintPopupBackground(CDC* pDC, CRect rcClient) override;
  void PaintPopupContent(CDC* pDC, CRect rcClient) override;
  BOOL HandlePopupMouseMove(CPoint point) override;
  BOOL HandlePopupLeftButtonDown(CPoint point) override;
  BOOL HandlePopupLeftButtonUp(CPoint point) override;
  BOOL HandlePopupKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  BOOL LoadFromXmlNode(XmlNodeHandle node, BOOL bLoadChildren) override;
  BOOL IsTallAsItsRows() const override { return TRUE; }

 protected:
  BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
  // The list's own scroll bar is no part of the refused content: it stays.
  void RefuseContent() override;

 private:
  static const kit::AttributeRow<CPopupList> kAttributes[];

  BOOL IsValidIndex(int index) const { return index >= 0 && index < GetItemCount(); }
  // Whether an entry at shifted (scrolled into client coordinates) overlaps client; below
  // tells that it and every later entry lie under it.
  static bool EntryShows(const CRect& shifted, const CRect& client, bool& below);
  void Report(WPARAM code, LPARAM index);
  // Loads a picture text: "skin:" names, a file (has a dot) or a resource id tried as PNG,
  // then BMP.
  static BOOL LoadPictureText(const CString& value, std::shared_ptr<Gdiplus::Image>& image, int imageEcm);
  static BOOL TakeImage(std::shared_ptr<Gdiplus::Image>& loaded, std::shared_ptr<Gdiplus::Image>& target,
                        int frames, int& frameWidth, int& height);
  void RepaintScrollBar();
  // Keys move the current entry past what the window shows: the list scrolls to it.
  void ScrollToCurrent();
};

// The fields of an "item" element of a combo box or of a list's XML: "name", "desc" and
// "value" with string references expanded, "crtext" (default 0xFF001423), "crdesc"
// (default 0xFFFFFFFF) and "image" (a skin name, a file, or a resource id).
struct ListItemFields {
  CString name;
  CString desc;
  CString value;
  UINT imageId = 0;
  CString imageFile;
  Gdiplus::ARGB textColor = 0xFF001423;
  Gdiplus::ARGB descColor = 0xFFFFFFFF;

  void Read(XmlNodeHandle item);
  // An "image" text: a "skin:" name is looked up first; a text with a dot is a file
  // (id 0), any other a resource id (the file stays as it was).
  void ApplyImageText(CString text);
};
