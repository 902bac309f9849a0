// "richedit": a text box for rich and plain text without a window of its own. The system's
// rich edit text services keep the text, selection and caret and draw into the dialog's
// device context through the control's text host (CTxtWinHost). Around the text the
// control draws a four-frame box picture (normal, hover, focused, disabled), an optional
// picture at its left edge and an optional small picture at its right edge, which acts as
// a button when it is a strip of four frames.
//
// Sections of DuiRichEdit.cpp: construction, attributes, the text host, geometry and
// pictures, drawing, focus, mouse, keys, enabling. The text operations for handlers are in
// DuiRichEditText.cpp.
#pragma once

#include <windows.h>

#include <richedit.h>

#include "kit/AttributeTable.h"
#include "kit/DuiPanel.h"
#include "kit/ImageSlot.h"

class CTxtWinHost;
struct IDropTarget;

class CDuiRichEdit : public CDuiPanel {
 protected:
  // A picture beside the text: one image cut into frames.
  struct SidePicture {
    ImageSlot slot;  // the whole image (width is the full width)
    int frameWidth = 0;
    int frameHeight = 0;
    int frameCount = 0;
    CRect rect;  // where it is drawn, host client coordinates
  };

  SidePicture m_left;
  SidePicture m_small;
  BOOL m_smallIsButton = FALSE;
  BYTE m_down = 0;
  BYTE m_buttonPressed = 0;
  int m_pictureState = 0;  // 0 normal, 1 hover, 2 pressed or focused, 3 disabled
  int m_boxState = 0;      // 0 normal, 1 hover, 2 focused, 3 disabled
  CRect m_textRect;
  CString m_textFile;
  CTxtWinHost* m_host = nullptr;  // one reference held
  BOOL m_password = FALSE;
  BOOL m_multiline = FALSE;
  BOOL m_wantReturn = TRUE;
  BOOL m_wantCtrlReturn = TRUE;
  BOOL m_hScrollBar = FALSE;
  BOOL m_vScrollBar = FALSE;
  BOOL m_autoHScroll = FALSE;
  BOOL m_autoVScroll = FALSE;
  BOOL m_readOnly = FALSE;
  BOOL m_number = FALSE;  // stored only
  BOOL m_rich = TRUE;
  BOOL m_wordWrap = FALSE;
  Gdiplus::ARGB m_textColour = 0xFF000000;
  int m_maxChar = 32767;
  int m_selectionStart = -1;
  int m_selectionEnd = -1;
  DWORD m_hostStyle = ES_MULTILINE;
  BYTE m_created = 0;
  BYTE m_cutReported = 0;

 public:
  // The most characters a rich edit holds when "maxchar" is 0 or less.
  static constexpr int kDefaultCharacterLimit = 32767;
  // The most characters markup can give a rich edit. The text services lay out a text of
  // many short lines in time that grows faster than its length, so a limit of millions
  // would let a package of a megabyte hang the program; a larger "maxchar" is cut to this.
  static constexpr int kMaxMarkupCharacterLimit = 65536;
  // The most lines a rich edit takes as a whole text. Their layout grows with the square of
  // their number, whatever their length: 8192 empty lines take about a second, the 32,767
  // of a text of line ends only twenty.
  static constexpr int kMaxLines = 8192;

  // The form the control registry uses.
  CDuiRichEdit(HWND host, CDuiObject* parent);
  ~CDuiRichEdit() override;

  static LPCWSTR GetFactoryTag() { return L"richedit"; }

  // Attributes
  CTxtWinHost* GetTextHost() const { return m_host; }
  const CRect& GetTextRect() const { return m_textRect; }
  const CRect& GetLeftPictureRect() const { return m_left.rect; }
  const CRect& GetSmallPictureRect() const { return m_small.rect; }
  int GetLeftFrameCount() const { return m_left.frameCount; }
  int GetSmallFrameCount() const { return m_small.frameCount; }
  CSize GetSmallFrameSize() const { return CSize(m_small.frameWidth, m_small.frameHeight); }
  BOOL IsSmallPictureButton() const { return m_smallIsButton; }
  int GetPictureState() const { return m_pictureState; }
  int GetBoxState() const { return m_boxState; }
  BOOL IsDown() const { return m_down != 0; }
  const CString& GetTextFile() const { return m_textFile; }
  BOOL IsPassword() const { return m_password; }
  BOOL IsMultiline() const { return m_multiline; }
  BOOL IsReadOnly() const { return m_readOnly; }
  BOOL IsNumber() const { return m_number; }
  BOOL IsRich() const { return m_rich; }
  BOOL IsWordWrap() const { return m_wordWrap; }
  BOOL HasHScrollBar() const { return m_hScrollBar; }
  BOOL HasAutoHScroll() const { return m_autoHScroll; }
  BOOL WantsReturn() const { return m_wantReturn; }
  void SetWantReturn(BOOL want) { m_wantReturn = want; }
  BOOL WantsCtrlReturn() const { return m_wantCtrlReturn; }
  void SetWantCtrlReturn(BOOL want) { m_wantCtrlReturn = want; }
  DWORD GetHostStyle() const { return m_hostStyle; }
  void SetHostStyle(DWORD style) { m_hostStyle = style; }
  int GetMaximumCharacters() const { return m_maxChar; }
  // The characters the user may type in at most: "maxchar", or kDefaultCharacterLimit when
  // that is 0 or less.
  int GetCharacterLimit() const { return m_maxChar > 0 ? m_maxChar : kDefaultCharacterLimit; }
  // The characters content given as a whole may have: the typing limit when that is larger,
  // else kDefaultCharacterLimit. A small "maxchar" bounds what the user adds, not the text
  // the control starts with.
  int GetContentLimit() const {
    return GetCharacterLimit() > kDefaultCharacterLimit ? GetCharacterLimit() : kDefaultCharacterLimit;
  }
  void SetMaximumCharacters(int count) { m_maxChar = count; }
  Gdiplus::ARGB GetTextColour() const { return m_textColour; }
  int GetSelectionStartAttribute() const { return m_selectionStart; }
  int GetSelectionEndAttribute() const { return m_selectionEnd; }
  BOOL IsCreated() const { return m_created != 0; }

  // The control's font as the text takes it: the stock GUI font with the control's face,
  // size and style. The caller deletes it.
  HFONT CreateTextFont() const;

  // Setters that also tell an existing text host.
  void ApplyRichFlag(BOOL rich);
  void ApplyReadOnly(BOOL readOnly);
  void ApplyWordWrap(BOOL wrap);
  void ApplyTextColour(Gdiplus::ARGB colour);
  void ApplyMaximumCharacters();

  // Text. Content given to the control as a whole (the title, a file, ReplaceAllText) is
  // cut to the content limit and to kMaxLines lines before the text services see it: they
  // would lay out every line past them first. The first cut of a control is logged as one
  // ERROR. Within those bounds it shows whole, even past "maxchar".
  // Stores text as the title and replaces the whole content with it.
  void ReplaceAllText(LPCWSTR text);
  // Replaces the content with a UTF-16 little-endian file's text, which ends at its first
  // NUL or its last whole character; FALSE without a text host or when the file cannot be
  // read.
  bool LoadTextFromFile(LPCWSTR path);

  // Operations for handlers (DuiRichEditText.cpp). Without a text host each answers the
  // empty value of its type.
  long QueryTextLength();
  CString QueryText();
  BOOL IsTextModified();
  LRESULT MarkTextModified(BOOL modified);
  void QuerySelectionRange(CHARRANGE& range);
  void QuerySelectionBounds(long& start, long& end);
  LRESULT ApplySelectionRange(CHARRANGE range);
  LRESULT ApplySelectionBounds(long start, long end);
  LRESULT SelectEverything();
  LRESULT ClearSelection();
  LRESULT ReplaceSelectionText(LPCWSTR text, BOOL canUndo);
  LRESULT InsertTextAt(long position, LPCWSTR text, BOOL canUndo);
  LRESULT AppendTextAtEnd(LPCWSTR text, BOOL canUndo);
  CString QuerySelectedText();
  CString QueryTextRange(long start, long end);
  BOOL QueryZoom(int& numerator, int& denominator);
  BOOL ApplyZoom(int numerator, int denominator);
  BOOL CancelZoom();
  WORD QuerySelectionKind();
  BOOL QueryUrlDetection();
  BOOL EnableUrlDetection(BOOL enable);
  DWORD QueryNotifyMask();
  DWORD ApplyNotifyMask(DWORD mask);
  BOOL AcceptDroppedFiles();
  LRESULT ConcealSelection(BOOL hide, BOOL changeStyle);
  LRESULT BringCaretIntoView();
  DWORD QueryDefaultCharFormat(CHARFORMAT2W& format);
  DWORD QuerySelectionCharFormat(CHARFORMAT2W& format);
  BOOL ApplyDefaultCharFormat(CHARFORMAT2W& format);
  BOOL ApplySelectionCharFormat(CHARFORMAT2W& format);
  BOOL ApplyWordCharFormat(CHARFORMAT2W& format);
  DWORD QueryParagraphFormat(PARAFORMAT2& format);
  BOOL ApplyParagraphFormat(PARAFORMAT2& format);
  BOOL UndoEdit();
  BOOL RedoEdit();
  LRESULT ClearSelectionText();
  LRESULT CopyToClipboard();
  LRESULT CutToClipboard();
  LRESULT PasteFromClipboard();
  LRESULT DiscardUndoHistory();
  LRESULT ApplyUndoLimit(int limit);
  int QueryLineCount();
  CString QueryLineText(int line, int maxLength);
  LRESULT QueryLineStart(int line);
  LRESULT QueryLineLength(int line);
  long QueryLineOfChar(long index);
  CPoint QueryCharPosition(long index);
  long QueryCharAtPoint(CPoint point);
  BOOL ScrollLinesBy(int lines, int chars);
  LRESULT ScrollLineUp();
  LRESULT ScrollLineDown();
  LRESULT ScrollPageUp();
  LRESULT ScrollPageDown();
  LRESULT ScrollToTop();
  LRESULT ScrollToBottom();
  LRESULT ScrollLineLeft();
  LRESULT ScrollLineRight();
  LRESULT ScrollPageLeft();
  LRESULT ScrollPageRight();
  LRESULT ScrollToLeftEnd();
  LRESULT ScrollToRightEnd();
  LRESULT StreamTextIn(int format, EDITSTREAM& stream);
  LRESULT StreamTextOut(int format, EDITSTREAM& stream);
  // A reference the caller releases; NULL without a text host or a drop target.
  IDropTarget* QueryDropTarget();

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return CDuiPanel::GetFactoryTag(); }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  BOOL OnAttributesApplied() override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  BOOL IsPointInInputArea(CPoint point) override;
  void ApplyBounds(CRect rc) override;
  void ShowOwnedWindow(BOOL show) override { (void)show; }
  void SetDisabledFlag(BOOL disable) override;
  BOOL SetKeyboardFocus(BOOL focus) override;
  BOOL HandleMouseMove(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonDown(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonUp(UINT flags, CPoint point) override;
  BOOL HandleKeyDown(UINT key, UINT repeatCount, UINT modifiers) override;
  void SetTitleText(CString title) override;

  // Every message to the text services goes through here. S_FALSE without a text host
  // (the result untouched). Enter passes the "wantreturn" and "wantctrlreturn" filter; a
  // paste (WM_PASTE, Ctrl+V) is cut to the typing limit.
  virtual HRESULT SendToTextServices(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Whether a view change of the text services becomes a repaint request.
  virtual bool RedrawOnViewChange() { return true; }
  // Every notification of the text services; those a parent window may act on go to
  // the host window as WM_NOTIFY.
  virtual void OnTextServicesNotify(DWORD code, void* data);

 private:
  static const kit::AttributeRow<CDuiRichEdit> kAttributes[];

  HRESULT ApplyFileAttribute(const CString& value, BOOL loading);
  HRESULT ApplyMaxCharAttribute(const CString& value, BOOL loading);
  // The length of text, in UTF-16 units, that stays within the content limit.
  size_t LengthWithinLimit(LPCWSTR text, size_t length);
  // Pastes the clipboard's text cut to the room the typing limit leaves, when all of it
  // would not fit; false when the text services should paste as they do (it fits, the box
  // is read-only, or the clipboard holds no text).
  bool PasteCutToRoom();
  // Replaces everything with text already within the content limit. The text services take
  // it whole whatever their typing limit, which afterwards is "maxchar" again.
  void PlaceWholeText(LPCWSTR text);
  HRESULT ApplyLeftImage(const CString& value, BOOL loading);
  HRESULT ApplySmallImage(const CString& value, BOOL loading);
  HRESULT LoadSidePicture(SidePicture& picture, const CString& value, BOOL loading, BOOL* isButton);

  void CreateTextHost();
  void PlaceSidePictures();
  // A repaint of the bounds through the parent, without refreshing a cached image.
  void RedrawThroughParent();
  LRESULT SendSimple(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  // The characters a key press makes with the keyboard as it is now; none for
  // Ctrl or Alt combinations except AltGr.
  void TypeCharactersFor(UINT key);
};
