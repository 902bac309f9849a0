#include "kit/controls/DuiRichEdit.h"

#include <imm.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwchar>
#include <cstring>
#include <string>

#include "kit/DlgBase.h"
#include "kit/DrawUtils.h"
#include "kit/DuiSystem.h"
#include "kit/controls/TxtWinHost.h"
#include "kit/IntText.h"
#include "kit/SafeLog.h"

namespace {

COLORREF ToColorRef(Gdiplus::ARGB colour) {
  return RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

BOOL IsFunctionKey(UINT key) { return (key >= VK_F1 && key <= VK_F16) ? TRUE : FALSE; }

// With a Chinese input method active, the method takes the keys it processes (VK_PROCESSKEY
// and the other codes with bit 0x80) and the function keys.
BOOL ChineseInputMethodActive() {
  HKL layout = GetKeyboardLayout(0);
  if (LOWORD(reinterpret_cast<UINT_PTR>(layout)) != 0x0804 || !ImmIsIME(layout)) return FALSE;
  wchar_t description[256] = {};
  return ImmGetDescriptionW(layout, description, 255) > 0 ? TRUE : FALSE;
}

// The notifications a parent window may act on; the others stay with the control.
BOOL IsForwardedNotification(DWORD code) {
  switch (code) {
    case EN_MSGFILTER:
    case EN_SELCHANGE:
    case EN_DROPFILES:
    case EN_PROTECTED:
    case EN_STOPNOUNDO:
    case EN_SAVECLIPBOARD:
    case EN_OLEOPFAILED:
    case EN_OBJECTPOSITIONS:
    case EN_LINK:
    case EN_DRAGDROPDONE:
      return TRUE;
    default:
      return FALSE;
  }
}

// How much of text, in UTF-16 units, holds at most `characters` characters as the text
// services count them and at most `lines` lines. They keep a line end written as CR LF as
// one character and count the two halves of a surrogate pair as two; a cut never falls
// inside either. Past `lines` lines the text is cut before the line end that would start one
// more, and *byLines says so.
size_t UnitsWithin(LPCWSTR text, size_t length, size_t characters, size_t lines, bool* byLines) {
  size_t kept = 0;
  size_t counted = 0;
  size_t line = 1;
  *byLines = false;
  while (kept < length) {
    const wchar_t ch = text[kept];
    const bool lineEnd = ch == L'\r' || ch == L'\n';
    if (lineEnd && line == lines) {
      *byLines = true;
      break;
    }
    const bool crLf = ch == L'\r' && kept + 1 < length && text[kept + 1] == L'\n';
    const bool surrogates = IS_HIGH_SURROGATE(ch) && kept + 1 < length && IS_LOW_SURROGATE(text[kept + 1]);
    const size_t weight = surrogates ? 2 : 1;
    if (counted + weight > characters) break;
    kept += (crLf || surrogates) ? 2 : 1;
    counted += weight;
    if (lineEnd) ++line;
  }
  return kept;
}

// The text the clipboard holds as Unicode; false when it holds none or cannot be opened.
bool ReadClipboardText(HWND owner, std::wstring& text) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner)) return false;
  bool read = false;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text.assign(chars, wcsnlen(chars, GlobalSize(data) / sizeof(wchar_t)));
      GlobalUnlock(data);
      read = true;
    }
  }
  CloseClipboard();
  return read;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

CDuiRichEdit::CDuiRichEdit(HWND host, CDuiObject* parent) : CDuiPanel(host, parent) {
  m_tabStop = TRUE;
  m_frameCount = 4;
}

CDuiRichEdit::~CDuiRichEdit() {
  if (m_host != nullptr) {
    if (ITextServices* services = m_host->GetTextServices()) services->OnTxInPlaceDeactivate();
    CTxtWinHost* host = m_host;
    m_host = nullptr;
    host->Release();
  }
}

// ---------------------------------------------------------------------------------------
// Attributes

BOOL CDuiRichEdit::MatchesTag(LPCTSTR tag) const {
  if (tag == nullptr) return FALSE;
  return (wcscmp(tag, GetFactoryTag()) == 0 || wcscmp(tag, CDuiPanel::GetFactoryTag()) == 0) ? TRUE : FALSE;
}

// Read when the text host is created; later changes go through the Apply setters.
const kit::AttributeRow<CDuiRichEdit> CDuiRichEdit::kAttributes[] = {
    {L"password", kit::FlagField<&CDuiRichEdit::m_password, kit::kAnswerOne>{}},
    {L"multiline", kit::FlagField<&CDuiRichEdit::m_multiline, kit::kAnswerOne>{}},
    {L"wantreturn", kit::FlagField<&CDuiRichEdit::m_wantReturn, kit::kAnswerOne>{}},
    {L"wantctrlreturn", kit::FlagField<&CDuiRichEdit::m_wantCtrlReturn, kit::kAnswerOne>{}},
    {L"hscrollbar", kit::FlagField<&CDuiRichEdit::m_hScrollBar, kit::kAnswerOne>{}},
    {L"vscrollbar", kit::FlagField<&CDuiRichEdit::m_vScrollBar, kit::kAnswerOne>{}},
    {L"autohscroll", kit::FlagField<&CDuiRichEdit::m_autoHScroll, kit::kAnswerOne>{}},
    {L"autovscroll", kit::FlagField<&CDuiRichEdit::m_autoVScroll, kit::kAnswerOne>{}},
    {L"readonly", kit::FlagField<&CDuiRichEdit::m_readOnly, kit::kAnswerOne>{}},
    {L"number", kit::FlagField<&CDuiRichEdit::m_number, kit::kAnswerOne>{}},
    {L"rich", kit::FlagField<&CDuiRichEdit::m_rich, kit::kAnswerOne>{}},
    {L"wordwrap", kit::FlagField<&CDuiRichEdit::m_wordWrap, kit::kAnswerOne>{}},
    {L"file", kit::TextField<&CDuiRichEdit::m_textFile, kit::kAnswerOne>{}},
    {L"maxchar", &CDuiRichEdit::ApplyMaxCharAttribute},
    {L"startchar", kit::IntField<&CDuiRichEdit::m_selectionStart, kit::kAnswerOne>{}},
    {L"endchar", kit::IntField<&CDuiRichEdit::m_selectionEnd, kit::kAnswerOne>{}},
    {L"crtext", kit::ColorField<&CDuiRichEdit::m_textColour, kit::kAnswerOne>{}},
    {L"left-image", &CDuiRichEdit::ApplyLeftImage},
    {L"small-image", &CDuiRichEdit::ApplySmallImage},
};

HRESULT CDuiRichEdit::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CDuiPanel>(*this, kAttributes, name, value, loading);
}

HRESULT CDuiRichEdit::ApplyMaxCharAttribute(const CString& value, BOOL loading) {
  m_maxChar = kit::ParseIntText(value);
  if (m_maxChar > kMaxMarkupCharacterLimit) {
    kitlog::LogSafely(LOGSEV_ERROR, L"Load %s: its maxchar %d is past the most a rich edit takes from markup, %d characters",
                      DescribeForLog().GetString(), m_maxChar, kMaxMarkupCharacterLimit);
    m_maxChar = kMaxMarkupCharacterLimit;
  }
  return kit::AnswerFor(kit::kAnswerOne, loading);
}

HRESULT CDuiRichEdit::ApplyLeftImage(const CString& value, BOOL loading) {
  return LoadSidePicture(m_left, value, loading, nullptr);
}

HRESULT CDuiRichEdit::ApplySmallImage(const CString& value, BOOL loading) {
  return LoadSidePicture(m_small, value, loading, &m_smallIsButton);
}

// A picture at least three times as wide as high is a strip of four frames (for the small
// picture, the button layout); anything narrower is a row of square frames.
HRESULT CDuiRichEdit::LoadSidePicture(SidePicture& picture, const CString& value, BOOL loading, BOOL* isButton) {
  CString name;
  BOOL loaded = FALSE;
  if (ImageSlot::ResolveAttributeText(value, name)) {
    if (name.Find(L'.') >= 0) {
      loaded = picture.slot.LoadFile(name, m_imageEcm, 1);
    } else {
      const UINT id = UINT(kit::ParseIntText(name));
      loaded = picture.slot.LoadResource(id, L"PNG", m_imageEcm, 1) || picture.slot.LoadResource(id, L"BMP", m_imageEcm, 1);
    }
  }
  const int width = picture.slot.width;
  const int height = picture.slot.height;
  if (!loaded || width <= 0 || height <= 0) {
    picture.slot.Reset();
    picture.frameWidth = picture.frameHeight = picture.frameCount = 0;
    PlaceSidePictures();
    return E_FAIL;
  }
  const BOOL strip = (unsigned(width) / unsigned(height)) >= 3 ? TRUE : FALSE;
  picture.frameWidth = strip ? width / 4 : height;
  picture.frameHeight = height;
  picture.frameCount = strip ? 4 : width / height;
  if (isButton != nullptr) *isButton = strip;
  PlaceSidePictures();
  return HandledResult(loading);
}

void CDuiRichEdit::ApplyRichFlag(BOOL rich) {
  m_rich = rich;
  if (m_host != nullptr) m_host->SetHostRich(rich);
}

void CDuiRichEdit::ApplyReadOnly(BOOL readOnly) {
  m_readOnly = readOnly;
  if (m_host != nullptr) m_host->SetHostReadOnly(readOnly);
}

void CDuiRichEdit::ApplyWordWrap(BOOL wrap) {
  m_wordWrap = wrap;
  if (m_host != nullptr) m_host->SetHostWordWrap(wrap);
}

void CDuiRichEdit::ApplyTextColour(Gdiplus::ARGB colour) {
  m_textColour = colour;
  if (m_host != nullptr) m_host->SetHostTextColour(ToColorRef(colour));
}

void CDuiRichEdit::ApplyMaximumCharacters() {
  if (m_host != nullptr) m_host->SetHostMaxLength(m_maxChar);
}

HFONT CDuiRichEdit::CreateTextFont() const {
  LOGFONTW font = {};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
  wcsncpy(font.lfFaceName, m_fontFace, LF_FACESIZE - 1);
  font.lfFaceName[LF_FACESIZE - 1] = L'\0';
  font.lfHeight = -m_fontSize;
  font.lfCharSet = DEFAULT_CHARSET;
  if ((m_fontStyle & 1) != 0) font.lfWeight = FW_BOLD;
  font.lfItalic = (m_fontStyle & 2) != 0 ? TRUE : FALSE;
  font.lfUnderline = (m_fontStyle & 4) != 0 ? TRUE : FALSE;
  return CreateFontIndirectW(&font);
}

// ---------------------------------------------------------------------------------------
// The text host

BOOL CDuiRichEdit::OnAttributesApplied() {
  CreateTextHost();
  if (m_host != nullptr) m_host->SetTextRect(&m_textRect);
  return TRUE;
}

void CDuiRichEdit::CreateTextHost() {
  if (m_created) return;

  DWORD style = m_hostStyle;
  if (m_vScrollBar) style |= WS_VSCROLL | ES_DISABLENOSCROLL;
  if (m_hScrollBar) style |= WS_HSCROLL | ES_DISABLENOSCROLL;
  if (m_autoVScroll) style |= ES_AUTOVSCROLL;
  if (m_autoHScroll) style |= ES_AUTOHSCROLL;
  if (!m_multiline) style &= ~DWORD(ES_MULTILINE);
  if (m_readOnly) style |= ES_READONLY;
  if (m_password) style |= ES_PASSWORD;
  style &= ~DWORD(ES_CENTER | ES_RIGHT);
  if (m_align == ALIGN_CENTER) style |= ES_CENTER;
  if (m_align == ALIGN_RIGHT) style |= ES_RIGHT;
  m_hostStyle = style;

  CREATESTRUCTW params = {};
  params.style = LONG(style);
  params.x = m_bounds.left;
  params.y = m_bounds.top;
  params.cx = m_bounds.Width();
  params.cy = m_bounds.Height();
  // The text comes last, once the host has its properties and its rectangle: the text
  // services lay the whole text out again at each change of them, and a text laid out in
  // a rectangle of no width first wraps at every word.
  params.lpszName = nullptr;
  CTxtWinHost* host = nullptr;
  if (!CTxtWinHost::CreateForControl(this, &params, &host)) return;
  m_host = host;

  m_host->MakeTransparent();
  LRESULT options = 0;
  SendToTextServices(EM_GETLANGOPTIONS, 0, 0, &options);
  options = (options & ~LRESULT(IMF_AUTOFONT)) | IMF_AUTOKEYBOARD | IMF_DUALFONT;
  SendToTextServices(EM_SETLANGOPTIONS, 0, options, nullptr);
  m_host->ActivateInPlace();

  m_host->SetHostRich(m_rich);
  m_host->SetHostWordWrap(m_wordWrap);
  m_host->SetHostTextColour(ToColorRef(m_textColour));
  // The starting text may be longer than what the user may type: "maxchar" comes after it.
  m_host->SetHostMaxLength(GetContentLimit());
  if (HFONT font = CreateTextFont()) {
    m_host->ApplyFont(font);
    DeleteObject(font);
  }

  m_host->SetTextRect(&m_textRect);

  // A file's text replaces the title's, which is then never laid out.
  bool fromFile = false;
  DuiSystem* kit = DuiSystem::Existing();
  if (!m_textFile.IsEmpty() && kit != nullptr) {
    CString path;
    for (const CString& candidate : kit->DiskCandidates(m_textFile, CString())) {
      if (GetFileAttributesW(candidate) != INVALID_FILE_ATTRIBUTES) {
        path = candidate;
        break;
      }
    }
    if (!path.IsEmpty()) fromFile = LoadTextFromFile(path);
  }
  if (!fromFile && !m_title.IsEmpty()) {
    m_title.Truncate(int(LengthWithinLimit(m_title, size_t(m_title.GetLength()))));
    m_host->GetTextServices()->TxSetText(m_title);
  }
  m_host->SetHostMaxLength(m_maxChar);
  ApplySelectionBounds(m_selectionStart, m_selectionEnd);
  m_created = 1;
}

void CDuiRichEdit::SetTitleText(CString title) {
  m_title = title;
  ReplaceAllText(title);
}

void CDuiRichEdit::ReplaceAllText(LPCWSTR text) {
  m_title = text;
  m_title.Truncate(int(LengthWithinLimit(m_title, size_t(m_title.GetLength()))));
  if (m_host == nullptr) return;
  PlaceWholeText(m_title);
}

// Text services cut what passes their limit (Windows) or take its length as their new limit
// (Wine): either way the limit is lifted to the content's for the replacement and then is
// "maxchar" again.
void CDuiRichEdit::PlaceWholeText(LPCWSTR text) {
  SendToTextServices(EM_EXLIMITTEXT, 0, GetContentLimit(), nullptr);
  SelectEverything();
  SendToTextServices(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text), nullptr);
  m_host->SetHostMaxLength(m_maxChar);
}

bool CDuiRichEdit::LoadTextFromFile(LPCWSTR path) {
  m_textFile = path;
  DuiSystem* kit = DuiSystem::Existing();
  if (m_host == nullptr || kit == nullptr) return false;
  BYTE* bytes = nullptr;
  DWORD size = 0;
  if (!kit->LoadSkinFileBytes(path, &bytes, &size) || bytes == nullptr) return false;
  // The file is UTF-16 little-endian text up to its first NUL or its last whole character;
  // an odd last byte is half a character and is dropped.
  std::wstring text(size / 2, L'\0');
  if (!text.empty()) memcpy(text.data(), bytes, text.size() * sizeof(wchar_t));
  delete[] bytes;
  text.resize(wcsnlen(text.c_str(), text.size()));
  text.resize(LengthWithinLimit(text.c_str(), text.size()));
  PlaceWholeText(text.c_str());
  return true;
}

size_t CDuiRichEdit::LengthWithinLimit(LPCWSTR text, size_t length) {
  const size_t limit = size_t(GetContentLimit());
  bool byLines = false;
  const size_t kept = UnitsWithin(text, length, limit, size_t(kMaxLines), &byLines);
  if (kept < length && m_cutReported == 0) {
    m_cutReported = 1;
    if (byLines) {
      kitlog::LogSafely(LOGSEV_ERROR, L"Load %s: its text is cut to its limit of %d lines",
                        DescribeForLog().GetString(), kMaxLines);
    } else {
      kitlog::LogSafely(LOGSEV_ERROR, L"Load %s: its text is cut to its limit of %d characters",
                        DescribeForLog().GetString(), int(limit));
    }
  }
  return kept;
}

HRESULT CDuiRichEdit::SendToTextServices(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  ITextServices* services = m_host != nullptr ? m_host->GetTextServices() : nullptr;
  if (services == nullptr) return S_FALSE;
  if (msg == WM_KEYDOWN && LOWORD(wParam) == VK_RETURN) {
    if (!m_wantReturn || (GetKeyState(VK_CONTROL) < 0 && !m_wantCtrlReturn)) return S_OK;
  }
  const bool paste = msg == WM_PASTE || (msg == WM_KEYDOWN && LOWORD(wParam) == 'V' && GetKeyState(VK_CONTROL) < 0);
  if (paste && PasteCutToRoom()) {
    if (result != nullptr) *result = 0;
    return S_OK;
  }
  LRESULT local = 0;
  return services->TxSendMessage(msg, wParam, lParam, result != nullptr ? result : &local);
}

// The text services stop typing at their limit but paste past it, so a paste that does not
// fit is cut here to the room left, the selection it replaces counting as room, and goes in
// as one step the user can undo. It goes in as plain text: a cut can fall anywhere in the
// clipboard's rich text. A paste that fits, or a read-only box, is left to the services.
bool CDuiRichEdit::PasteCutToRoom() {
  std::wstring text;
  if (m_host->IsHostReadOnly() || !ReadClipboardText(m_hostWnd, text)) return false;
  long start = 0;
  long end = 0;
  QuerySelectionBounds(start, end);
  const long kept = QueryTextLength() - (end - start);
  const size_t room = size_t(std::max(0L, long(GetCharacterLimit()) - kept));
  bool byLines = false;
  const size_t fits = UnitsWithin(text.c_str(), text.size(), room, text.size() + 1, &byLines);
  if (fits == text.size()) return false;
  text.resize(fits);
  ReplaceSelectionText(text.c_str(), TRUE);
  return true;
}

LRESULT CDuiRichEdit::SendSimple(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  SendToTextServices(msg, wParam, lParam, &result);
  return result;
}

void CDuiRichEdit::OnTextServicesNotify(DWORD code, void* data) {
  if (data == nullptr || !IsForwardedNotification(code)) return;
  auto* header = static_cast<NMHDR*>(data);
  header->hwndFrom = m_hostWnd;
  header->idFrom = UINT_PTR(GetWindowLongPtrW(m_hostWnd, GWLP_ID));
  header->code = code;
  SendMessageW(m_hostWnd, WM_NOTIFY, WPARAM(header->idFrom), reinterpret_cast<LPARAM>(data));
}

// ---------------------------------------------------------------------------------------
// Geometry and pictures

void CDuiRichEdit::ApplyBounds(CRect rc) {
  m_bounds = rc;
  PlaceSidePictures();
  if (m_host != nullptr) m_host->SetTextRect(&m_textRect);
}

void CDuiRichEdit::PlaceSidePictures() {
  const CRect& rc = m_bounds;
  m_textRect = CRect(rc.left + m_left.frameWidth + 6, rc.top + 4, rc.right - m_small.frameWidth - 3, rc.bottom - 4);
  const int height = rc.Height();
  m_left.rect = CRect(CPoint(rc.left + 2, rc.top + (height - m_left.frameHeight) / 2),
                      CSize(m_left.frameWidth, m_left.frameHeight));
  m_small.rect = CRect(CPoint(rc.right - m_small.frameWidth - 2, rc.top + (height - m_small.frameHeight) / 2),
                       CSize(m_small.frameWidth, m_small.frameHeight));
}

BOOL CDuiRichEdit::IsPointInInputArea(CPoint point) {
  if (m_pictureState == 2) return FALSE;
  const BOOL overSmall = m_small.rect.PtInRect(point);
  return ((overSmall && m_pictureState == 0) || (!overSmall && m_pictureState != 0)) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Drawing: straight into the target at every paint, no cached image.

void CDuiRichEdit::DrawContent(CDC* pDC, CRect rcUpdate) {
  HDC hdc = pDC->GetSafeHdc();
  {
    Gdiplus::Graphics graphics(hdc);
    Gdiplus::Image* frame = m_image.image.get();
    if (frame != nullptr && m_image.width > 0) {
      DrawNineGridImage(4, m_bounds, &graphics, frame, m_image.width * m_boxState, 0, m_image.width, m_image.height);
    }
    for (const SidePicture* picture : {&m_left, &m_small}) {
      Gdiplus::Image* image = picture->slot.image.get();
      if (image == nullptr) continue;
      const int frameIndex = m_pictureState < picture->frameCount ? m_pictureState : 0;
      const CRect& rect = picture->rect;
      graphics.DrawImage(image, Gdiplus::Rect(rect.left, rect.top, rect.Width(), rect.Height()),
                         picture->frameWidth * frameIndex, 0, picture->frameWidth, picture->frameHeight,
                         Gdiplus::UnitPixel);
    }
  }
  CRect overlap;
  ITextServices* services = m_host != nullptr ? m_host->GetTextServices() : nullptr;
  if (services == nullptr || !overlap.IntersectRect(rcUpdate, m_bounds)) return;
  RECTL bounds = {m_textRect.left, m_textRect.top, m_textRect.right, m_textRect.bottom};
  services->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, hdc, nullptr, &bounds, nullptr, &overlap, nullptr, 0,
                   TXTVIEW_ACTIVE);
}

// ---------------------------------------------------------------------------------------
// Focus

BOOL CDuiRichEdit::SetKeyboardFocus(BOOL focus) {
  CDuiPanel::SetKeyboardFocus(focus);
  const int oldPicture = m_pictureState;
  const int oldBox = m_boxState;
  m_down = focus ? 1 : 0;
  m_pictureState = focus ? 2 : 0;
  m_boxState = focus ? 2 : 0;
  if (m_host != nullptr) {
    m_host->ActivateInPlace();
    SendToTextServices(focus ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0, nullptr);
  }
  if (oldPicture == m_pictureState && oldBox == m_boxState) return FALSE;
  CDlgBase::InvalidateContent(m_hostWnd, &m_bounds, TRUE);
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Mouse. Presses and releases report (id, id, part, phase) to the parent: part 1 the small
// button, 2 the text area; phase 1 down, 2 up. None of them reaches the text services.

void CDuiRichEdit::RedrawThroughParent() {
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, FALSE, this);
}

BOOL CDuiRichEdit::HandleMouseMove(UINT, CPoint point) {
  if (m_disable) return FALSE;
  const int oldPicture = m_pictureState;
  const int oldBox = m_boxState;
  if (m_bounds.PtInRect(point)) {
    m_boxState = 1;
    if (m_pictureState != 2) m_pictureState = m_small.rect.PtInRect(point) ? 1 : 0;
  } else if (m_pictureState != 2) {
    m_pictureState = 0;
    m_boxState = 0;
  }
  if (oldPicture == m_pictureState && oldBox == m_boxState) return FALSE;
  RedrawThroughParent();
  return TRUE;
}

BOOL CDuiRichEdit::HandleLeftButtonDown(UINT, CPoint point) {
  if (m_disable) return FALSE;
  const int oldPicture = m_pictureState;
  const int oldBox = m_boxState;
  UINT part = 0;
  if (m_bounds.PtInRect(point)) {
    if (m_small.rect.PtInRect(point)) {
      if (m_smallIsButton) {
        m_down = m_down ? 0 : 1;
        m_buttonPressed = 1;
        m_pictureState = m_down ? 2 : 1;
        part = 1;
      }
    } else {
      if (m_down) {
        m_down = 0;
        m_pictureState = 1;
      }
      part = 2;
    }
  } else {
    m_pictureState = 0;
    m_boxState = 0;
  }
  const BOOL changed = (oldPicture != m_pictureState || oldBox != m_boxState) ? TRUE : FALSE;
  if (changed) RedrawThroughParent();
  // Reported last: the handler may take this control out of its tree.
  if (part != 0) ReportToParent(m_id, part, 1);
  return changed;
}

BOOL CDuiRichEdit::HandleLeftButtonUp(UINT, CPoint point) {
  if (m_disable) return FALSE;
  const int oldPicture = m_pictureState;
  const int oldBox = m_boxState;
  UINT part = 0;
  if (m_bounds.PtInRect(point)) {
    m_boxState = 1;
    if (m_smallIsButton && m_small.rect.PtInRect(point)) {
      m_pictureState = m_down ? 2 : 1;
      part = 1;
    } else {
      m_pictureState = m_down ? 2 : 0;
      part = 2;
    }
  } else if (!m_down) {
    m_pictureState = 0;
    m_boxState = 0;
  }
  m_buttonPressed = 0;
  const BOOL changed = (oldPicture != m_pictureState || oldBox != m_boxState) ? TRUE : FALSE;
  if (changed) RedrawThroughParent();
  // Reported last: the handler may take this control out of its tree.
  if (part != 0) ReportToParent(m_id, part, 2);
  return changed;
}

// ---------------------------------------------------------------------------------------
// Keys. The kit routes key-downs only: the control hands each to the text services and
// then the characters that key makes with the keyboard as it is, the way a window's
// message translation would.

BOOL CDuiRichEdit::HandleKeyDown(UINT key, UINT, UINT modifiers) {
  // Disabling leaves the dialog's focus where it was: a disabled box takes no keys.
  if (m_disable || !IsDialogFocus()) return FALSE;
  if (ChineseInputMethodActive() && ((key & 0x80) != 0 || IsFunctionKey(key))) return FALSE;
  if (IsFunctionKey(key)) {
    SendToTextServices(WM_KEYDOWN, key, modifiers, nullptr);
    return FALSE;
  }
  SendToTextServices(WM_KEYDOWN, key, modifiers, nullptr);
  TypeCharactersFor(key);
  return TRUE;
}

void CDuiRichEdit::TypeCharactersFor(UINT key) {
  // Enter has made its paragraph as a key-down already.
  if (key == VK_RETURN) return;
  BYTE state[256] = {};
  if (!GetKeyboardState(state)) return;
  const bool control = (state[VK_CONTROL] & 0x80) != 0;
  const bool alt = (state[VK_MENU] & 0x80) != 0;
  // Ctrl or Alt combinations are commands (Ctrl+C, Ctrl+A, ...), not text. Ctrl and the
  // right Alt together are AltGr, which types the layout's third-level characters.
  const bool altGr = control && alt && (state[VK_RMENU] & 0x80) != 0;
  if ((control || alt) && !altGr) return;

  wchar_t chars[8] = {};
  int count = 0;
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
    // These codes arrive only while Num Lock is on; they are the digits in every layout.
    chars[0] = wchar_t(L'0' + (key - VK_NUMPAD0));
    count = 1;
  } else {
    HKL layout = GetKeyboardLayout(0);
    const UINT scanCode = MapVirtualKeyExW(key, MAPVK_VK_TO_VSC, layout);
    count = ToUnicodeEx(key, scanCode, state, chars, 7, 0, layout);
  }
  // A negative count is a dead key, kept by the layout for the next key.
  for (int i = 0; i < count && i < 7; ++i) {
    if (chars[i] == L'\r' || chars[i] == L'\n') continue;
    SendToTextServices(WM_CHAR, chars[i], 0, nullptr);
  }
}

// ---------------------------------------------------------------------------------------
// Enabling

void CDuiRichEdit::SetDisabledFlag(BOOL disable) {
  if ((disable ? TRUE : FALSE) == (m_disable ? TRUE : FALSE)) return;
  m_disable = disable;
  m_pictureState = m_boxState = disable ? 3 : (m_down ? 2 : 0);
  CDlgBase::InvalidateContent(m_hostWnd, &m_bounds, TRUE);
  if (m_host != nullptr) m_host->SetHostDisabled(disable);
}
