// The rich edit's operations for handlers: each is one message (two where noted) to the
// text services. Every getter sizes its buffer for the most the text services can write
// into it, and ranges are held to the text there is.
#include <algorithm>
#include <vector>

#include "kit/controls/DuiRichEdit.h"
#include "kit/controls/TxtWinHost.h"

namespace {

// 1200 is the UTF-16 code page, so lengths and buffers below are counted in wchar_t units rather
// than bytes.
constexpr DWORD kCodePageUtf16 = 1200;

}  // namespace

// ---------------------------------------------------------------------------------------
// Text

long CDuiRichEdit::QueryTextLength() {
  GETTEXTLENGTHEX request = {GTL_DEFAULT, kCodePageUtf16};
  // The message returns the count without a terminating zero. A negative result is possible, which
  // is why the callers clamp it at 0.
  return long(SendSimple(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&request)));
}

CString CDuiRichEdit::QueryText() {
  if (m_host == nullptr) return CString();
  // The length is read in a separate message before the text, so the buffer matches the text as it
  // is at this moment. For example, 5 characters give a 6-element buffer.
  const long length = std::max(0L, QueryTextLength());
  std::vector<wchar_t> buffer(size_t(length) + 1, L'\0');
  GETTEXTEX request = {};
  // cb is in bytes, not characters. The text services write no more than this, including their
  // terminating zero.
  request.cb = DWORD(buffer.size() * sizeof(wchar_t));
  request.flags = GT_DEFAULT;
  request.codepage = kCodePageUtf16;
  SendSimple(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&request), reinterpret_cast<LPARAM>(buffer.data()));
  // This guarantees a terminator even if the text services filled every element, so the CString
  // constructor stops inside the buffer.
  buffer.back() = L'\0';
  return CString(buffer.data());
}

BOOL CDuiRichEdit::IsTextModified() { return SendSimple(EM_GETMODIFY) == 1 ? TRUE : FALSE; }

LRESULT CDuiRichEdit::MarkTextModified(BOOL modified) { return SendSimple(EM_SETMODIFY, modified); }

// ---------------------------------------------------------------------------------------
// Selection

void CDuiRichEdit::QuerySelectionRange(CHARRANGE& range) {
  SendSimple(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

// EM_EXGETSEL overwrites both fields, so the values passed in for start and end never affect the
// result.
void CDuiRichEdit::QuerySelectionBounds(long& start, long& end) {
  CHARRANGE range = {start, end};
  SendSimple(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
  start = range.cpMin;
  end = range.cpMax;
}

LRESULT CDuiRichEdit::ApplySelectionRange(CHARRANGE range) {
  return SendSimple(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

LRESULT CDuiRichEdit::ApplySelectionBounds(long start, long end) {
  CHARRANGE range = {start, end};
  return ApplySelectionRange(range);
}

// An end of -1 extends the selection to the end of the text.
LRESULT CDuiRichEdit::SelectEverything() { return ApplySelectionBounds(0, -1); }

// A start of -1 removes the selection and leaves the caret where it is.
LRESULT CDuiRichEdit::ClearSelection() { return ApplySelectionBounds(-1, 0); }

LRESULT CDuiRichEdit::ReplaceSelectionText(LPCWSTR text, BOOL canUndo) {
  return SendSimple(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text));
}

// This moves the caret to position with an empty selection, then replaces that empty selection.
// The returned value comes from the selection step, not from the replacement.
LRESULT CDuiRichEdit::InsertTextAt(long position, LPCWSTR text, BOOL canUndo) {
  const LRESULT result = ApplySelectionBounds(position, position);
  ReplaceSelectionText(text, canUndo);
  return result;
}

LRESULT CDuiRichEdit::AppendTextAtEnd(LPCWSTR text, BOOL canUndo) {
  // Passing -1 for both bounds puts the caret after the last character, so the replacement
  // appends.
  const LRESULT result = ApplySelectionBounds(-1, -1);
  ReplaceSelectionText(text, canUndo);
  return result;
}

// Room for twice the characters: a text service that writes line ends as two characters
// still stays inside the buffer.
CString CDuiRichEdit::QuerySelectedText() {
  if (m_host == nullptr) return CString();
  CHARRANGE range = {0, 0};
  QuerySelectionRange(range);
  const long length = std::max(0L, QueryTextLength());
  // The selection is held to the current text. For example, with length 10 and a selection of {3,
  // -1}: start is 3, end is 10, and the buffer gets 15 elements.
  const long start = std::clamp(range.cpMin, 0L, length);
  const long end = (range.cpMax < 0 || range.cpMax > length) ? length : range.cpMax;
  // An empty or inverted range returns before any message is sent, which also covers an empty
  // control.
  if (end <= start) return CString();
  std::vector<wchar_t> buffer(size_t(end - start) * 2 + 1, L'\0');
  SendSimple(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data()));
  buffer.back() = L'\0';
  return CString(buffer.data());
}

// An end of -1, or past the text, means the end of the text.
CString CDuiRichEdit::QueryTextRange(long start, long end) {
  if (m_host == nullptr) return CString();
  const long length = std::max(0L, QueryTextLength());
  start = std::clamp(start, 0L, length);
  if (end < 0 || end > length) end = length;
  if (end <= start) return CString();
  // This has the same twice-plus-one sizing as QuerySelectedText. For example, a range of 4..9
  // gives an 11-element buffer.
  std::vector<wchar_t> buffer(size_t(end - start) * 2 + 1, L'\0');
  TEXTRANGEW range = {{start, end}, buffer.data()};
  SendSimple(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
  buffer.back() = L'\0';
  return CString(buffer.data());
}

// ---------------------------------------------------------------------------------------
// Zoom, kinds and options

BOOL CDuiRichEdit::QueryZoom(int& numerator, int& denominator) {
  // The numerator and denominator are written directly into the caller's variables.
  return SendSimple(EM_GETZOOM, reinterpret_cast<WPARAM>(&numerator), reinterpret_cast<LPARAM>(&denominator)) == 1
             ? TRUE
             : FALSE;
}

BOOL CDuiRichEdit::ApplyZoom(int numerator, int denominator) {
  // Ratios with a part above 64 are refused here without sending any message. Smaller values are
  // left to the text services to judge.
  if (numerator > 64 || denominator > 64) return FALSE;
  return SendSimple(EM_SETZOOM, numerator, denominator) == 1 ? TRUE : FALSE;
}

// A zoom of 0/0 switches zooming off.
BOOL CDuiRichEdit::CancelZoom() { return SendSimple(EM_SETZOOM, 0, 0) == 1 ? TRUE : FALSE; }

// Only the low word is kept, which holds the SEL_ flags describing what the selection contains.
WORD CDuiRichEdit::QuerySelectionKind() { return LOWORD(SendSimple(EM_SELECTIONTYPE)); }

BOOL CDuiRichEdit::QueryUrlDetection() { return SendSimple(EM_GETAUTOURLDETECT) == 1 ? TRUE : FALSE; }

BOOL CDuiRichEdit::EnableUrlDetection(BOOL enable) {
  // EM_AUTOURLDETECT returns 0 on success, the opposite of most messages here.
  return (m_host != nullptr && SendSimple(EM_AUTOURLDETECT, enable) == 0) ? TRUE : FALSE;
}

DWORD CDuiRichEdit::QueryNotifyMask() { return DWORD(SendSimple(EM_GETEVENTMASK)); }

// This replaces the whole mask and returns the mask that was in place before.
DWORD CDuiRichEdit::ApplyNotifyMask(DWORD mask) { return DWORD(SendSimple(EM_SETEVENTMASK, 0, mask)); }

BOOL CDuiRichEdit::AcceptDroppedFiles() {
  return (m_host != nullptr && SendSimple(EM_SETEVENTMASK, 0, ENM_DROPFILES | ENM_LINK) == 0) ? TRUE : FALSE;
}

LRESULT CDuiRichEdit::ConcealSelection(BOOL hide, BOOL changeStyle) {
  return SendSimple(EM_HIDESELECTION, hide, changeStyle);
}

LRESULT CDuiRichEdit::BringCaretIntoView() { return SendSimple(EM_SCROLLCARET); }

// ---------------------------------------------------------------------------------------
// Formats

DWORD CDuiRichEdit::QueryDefaultCharFormat(CHARFORMAT2W& format) {
  // cbSize must be set before sending so the text services know which structure they are filling
  // in.
  format.cbSize = sizeof(format);
  SendSimple(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  // dwMask tells which attributes the returned values are valid for.
  return format.dwMask;
}

DWORD CDuiRichEdit::QuerySelectionCharFormat(CHARFORMAT2W& format) {
  format.cbSize = sizeof(format);
  SendSimple(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  return format.dwMask;
}

BOOL CDuiRichEdit::ApplyDefaultCharFormat(CHARFORMAT2W& format) {
  if (m_host == nullptr) return FALSE;
  format.cbSize = sizeof(format);
  if (SendSimple(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)) != 1) return FALSE;
  // After a successful set, the caller's structure is overwritten with the selection's format as
  // read back. The host then stores that copy, so the caller and the host end up holding the same
  // values.
  SendSimple(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  m_host->ReplaceDefaultCharFormat(format);
  return TRUE;
}

BOOL CDuiRichEdit::ApplySelectionCharFormat(CHARFORMAT2W& format) {
  if (m_host == nullptr) return FALSE;
  format.cbSize = sizeof(format);
  return SendSimple(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)) == 1 ? TRUE : FALSE;
}

BOOL CDuiRichEdit::ApplyWordCharFormat(CHARFORMAT2W& format) {
  if (m_host == nullptr) return FALSE;
  format.cbSize = sizeof(format);
  // With SCF_WORD, an empty selection applies the format to the whole word at the caret.
  return SendSimple(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, reinterpret_cast<LPARAM>(&format)) == 1 ? TRUE
                                                                                                          : FALSE;
}

DWORD CDuiRichEdit::QueryParagraphFormat(PARAFORMAT2& format) {
  format.cbSize = sizeof(format);
  SendSimple(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
  return format.dwMask;
}

BOOL CDuiRichEdit::ApplyParagraphFormat(PARAFORMAT2& format) {
  if (m_host == nullptr) return FALSE;
  format.cbSize = sizeof(format);
  if (SendSimple(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format)) != 1) return FALSE;
  // The host keeps its own copy of the paragraph format, and it is only updated when the text
  // services accepted the change.
  m_host->ReplaceDefaultParaFormat(format);
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Editing and the clipboard

BOOL CDuiRichEdit::UndoEdit() { return SendSimple(EM_UNDO) == 1 ? TRUE : FALSE; }
BOOL CDuiRichEdit::RedoEdit() { return SendSimple(EM_REDO) == 1 ? TRUE : FALSE; }
LRESULT CDuiRichEdit::ClearSelectionText() { return SendSimple(WM_CLEAR); }
LRESULT CDuiRichEdit::CopyToClipboard() { return SendSimple(WM_COPY); }
LRESULT CDuiRichEdit::CutToClipboard() { return SendSimple(WM_CUT); }
LRESULT CDuiRichEdit::PasteFromClipboard() { return SendSimple(WM_PASTE); }
LRESULT CDuiRichEdit::DiscardUndoHistory() { return SendSimple(EM_EMPTYUNDOBUFFER); }
// A limit of 0 turns undo off.
LRESULT CDuiRichEdit::ApplyUndoLimit(int limit) { return SendSimple(EM_SETUNDOLIMIT, WPARAM(limit)); }

// ---------------------------------------------------------------------------------------
// Lines and positions

int CDuiRichEdit::QueryLineCount() { return int(SendSimple(EM_GETLINECOUNT)); }

// The first word of the buffer tells the text services its size; they write no ending
// zero, which the extra character provides.
CString CDuiRichEdit::QueryLineText(int line, int maxLength) {
  if (m_host == nullptr || maxLength <= 0) return CString();
  // The size travels in the buffer's first 16-bit element, so it cannot exceed 0xFFFF. For
  // example, a maxLength of 100000 is reduced to 65535.
  maxLength = std::min(maxLength, 0xFFFF);
  std::vector<wchar_t> buffer(size_t(maxLength) + 1, L'\0');
  // The text services read this count and then overwrite it with the start of the line.
  buffer[0] = wchar_t(maxLength);
  const LRESULT copied = SendSimple(EM_GETLINE, WPARAM(line), reinterpret_cast<LPARAM>(buffer.data()));
  // The copied count is 0 for an empty line as well as for a line that does not exist, so both
  // cases return an empty string.
  if (copied <= 0) return CString();
  // The length is taken from the copied count because the buffer holds no terminating zero after
  // the line.
  return CString(buffer.data(), int(std::min<LRESULT>(copied, maxLength)));
}

LRESULT CDuiRichEdit::QueryLineStart(int line) { return SendSimple(EM_LINEINDEX, WPARAM(line)); }

LRESULT CDuiRichEdit::QueryLineLength(int line) { return SendSimple(EM_LINELENGTH, WPARAM(line)); }

// In EM_EXLINEFROMCHAR the index is passed in lParam, and wParam is unused.
long CDuiRichEdit::QueryLineOfChar(long index) { return long(SendSimple(EM_EXLINEFROMCHAR, 0, index)); }

CPoint CDuiRichEdit::QueryCharPosition(long index) {
  POINTL point = {0, 0};
  // The rich edit form of EM_POSFROMCHAR takes a pointer to a POINTL in wParam and the character
  // index in lParam.
  SendSimple(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), index);
  return CPoint(point.x, point.y);
}

long CDuiRichEdit::QueryCharAtPoint(CPoint point) {
  POINTL at = {point.x, point.y};
  return long(SendSimple(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&at)));
}

// ---------------------------------------------------------------------------------------
// Scrolling and streams

BOOL CDuiRichEdit::ScrollLinesBy(int lines, int chars) {
  // EM_LINESCROLL takes the horizontal character count in wParam and the line count in lParam, the
  // reverse of this method's parameter order.
  return SendSimple(EM_LINESCROLL, WPARAM(chars), lines) == 1 ? TRUE : FALSE;
}

LRESULT CDuiRichEdit::ScrollLineUp() { return SendSimple(WM_VSCROLL, SB_LINEUP); }
LRESULT CDuiRichEdit::ScrollLineDown() { return SendSimple(WM_VSCROLL, SB_LINEDOWN); }
LRESULT CDuiRichEdit::ScrollPageUp() { return SendSimple(WM_VSCROLL, SB_PAGEUP); }
LRESULT CDuiRichEdit::ScrollPageDown() { return SendSimple(WM_VSCROLL, SB_PAGEDOWN); }
LRESULT CDuiRichEdit::ScrollToTop() { return SendSimple(WM_VSCROLL, SB_TOP); }
LRESULT CDuiRichEdit::ScrollToBottom() { return SendSimple(WM_VSCROLL, SB_BOTTOM); }
// Horizontal scrolling reuses the vertical codes. SB_LINEUP has the same value as SB_LINELEFT,
// SB_PAGEUP as SB_PAGELEFT, and SB_TOP as SB_LEFT.
LRESULT CDuiRichEdit::ScrollLineLeft() { return SendSimple(WM_HSCROLL, SB_LINEUP); }
LRESULT CDuiRichEdit::ScrollLineRight() { return SendSimple(WM_HSCROLL, SB_LINEDOWN); }
LRESULT CDuiRichEdit::ScrollPageLeft() { return SendSimple(WM_HSCROLL, SB_PAGEUP); }
LRESULT CDuiRichEdit::ScrollPageRight() { return SendSimple(WM_HSCROLL, SB_PAGEDOWN); }
LRESULT CDuiRichEdit::ScrollToLeftEnd() { return SendSimple(WM_HSCROLL, SB_TOP); }
LRESULT CDuiRichEdit::ScrollToRightEnd() { return SendSimple(WM_HSCROLL, SB_BOTTOM); }

LRESULT CDuiRichEdit::StreamTextIn(int format, EDITSTREAM& stream) {
  // The format holds SF_ flags. The text services pull data through the callback in stream until
  // it reports no more.
  return SendSimple(EM_STREAMIN, WPARAM(format), reinterpret_cast<LPARAM>(&stream));
}

LRESULT CDuiRichEdit::StreamTextOut(int format, EDITSTREAM& stream) {
  return SendSimple(EM_STREAMOUT, WPARAM(format), reinterpret_cast<LPARAM>(&stream));
}

IDropTarget* CDuiRichEdit::QueryDropTarget() {
  ITextServices* services = m_host != nullptr ? m_host->GetTextServices() : nullptr;
  IDropTarget* target = nullptr;
  // A missing host, missing text services, or a failing call all return nullptr. On success, by
  // COM rule the caller owns the reference and must release it.
  if (services == nullptr || FAILED(services->TxGetDropTarget(&target))) return nullptr;
  return target;
}
