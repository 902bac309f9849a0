/*
 * Hosts the windowless rich-edit text services for a CDuiRichEdit. CreateForControl builds the
 * host with one reference, copies default character and paragraph formats and the style bits from
 * the control, loads the rich-edit library and creates ITextServices with this object as its
 * ITextHost. The control later changes properties through the SetHost methods; each updates the
 * host's copy and, when services exist, calls OnTxPropertyBitsChange so the services read it back
 * through the matching TxGet method. Callbacks that reach into the control run inside Guarded, so
 * exceptions are logged instead of escaping into the services. Caret, IME and coordinate calls go
 * to the control's host window, while scroll bars and timers are not provided.
 */
#include "kit/controls/TxtWinHost.h"

#include <cstring>
#include <exception>
#include <new>

#include "kit/DuiSystem.h"
#include "kit/SafeLog.h"
#include "kit/controls/DuiRichEdit.h"
#include "kit/controls/RichEditLibrary.h"
#include "platform/TextConvert.h"

// No import library defines these two.
EXTERN_C const IID IID_ITextServices = {0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
EXTERN_C const IID IID_ITextHost = {0xC5BDD8D0, 0xD26E, 0x11CE, {0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

namespace {

// TxGetScrollBars reports only these bits of m_style.
constexpr DWORD kScrollBarStyles = WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL;

// Asks the screen DC for LOGPIXELSX or LOGPIXELSY, falling back to 96 when no DC is available or
// the answer is not positive.
int ScreenDpi(int index) {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, index) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// Nothing is written when no DuiSystem exists, and a null reason is logged as blank text. Any
// exception from conversion or logging is swallowed, which keeps the function noexcept.
void LogCallFailure(LPCWSTR what, const char* reason) noexcept {
  try {
    if (!DuiSystem::HasInstance()) return;
    std::wstring wide;
    AnsiToWide(reason != nullptr ? reason : "", wide);
    kitlog::LogSafely(LOGSEV_ERROR, L"CTxtWinHost::%s failed: %s", what, wide.c_str());
  } catch (...) {
    // Nothing more can be done without a log.
  }
}

// The text services call the host from inside their own code: nothing may be thrown back
// into them.
template <typename F>
void Guarded(LPCWSTR what, F&& call) noexcept {
  // Standard exceptions log their what() text; anything else logs as unknown.
  try {
    call();
  } catch (const std::exception& e) {
    LogCallFailure(what, e.what());
  } catch (...) {
    LogCallFailure(what, "unknown exception");
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

BOOL CTxtWinHost::CreateForControl(CDuiRichEdit* control, const CREATESTRUCTW* params, CTxtWinHost** out) {
  // With nothrow new, an allocation failure returns FALSE instead of throwing.
  auto* host = new (std::nothrow) CTxtWinHost;
  if (host == nullptr) return FALSE;
  // Deleting the half-built host runs the destructor, which lets go of any text services already
  // obtained.
  if (!host->Initialize(control, params)) {
    delete host;
    return FALSE;
  }
  // *out is written only on success.
  if (out != nullptr) *out = host;
  return TRUE;
}

CTxtWinHost::~CTxtWinHost() {
  // The services are deactivated before their reference is released.
  if (m_services != nullptr) {
    m_services->OnTxInPlaceDeactivate();
    m_services->Release();
    m_services = nullptr;
  }
}

BOOL CTxtWinHost::Initialize(CDuiRichEdit* control, const CREATESTRUCTW* params) {
  // m_owner is set first because both format builders below read the font and colour from it.
  m_owner = control;
  // The creator holds this first reference.
  m_refCount = 1;
  BuildDefaultCharFormat();
  BuildDefaultParaFormat();

  // Without params the style stays ES_MULTILINE alone.
  m_style = ES_MULTILINE;
  SetFlag(kRich, control->IsRich());
  const int maxChar = control->GetMaximumCharacters();
  m_maxLength = maxChar > 0 ? maxChar : kDefaultMaxLength;

  if (params != nullptr) {
    // The params style replaces ES_MULTILINE outright, so a multi-line box must include that bit
    // itself. Word wrap is switched on when there is neither horizontal auto-scroll nor a
    // horizontal bar.
    m_style = DWORD(params->style);
    if ((m_style & (ES_AUTOHSCROLL | WS_HSCROLL)) == 0) SetFlag(kWordWrap, TRUE);
  }
  // ES_CENTER wins over ES_RIGHT; with neither, the left alignment from BuildDefaultParaFormat
  // stays.
  if ((m_style & ES_CENTER) != 0) {
    m_paraFormat.wAlignment = PFA_CENTER;
  } else if ((m_style & ES_RIGHT) != 0) {
    m_paraFormat.wAlignment = PFA_RIGHT;
  }
  // Read once, when the text services are created: a password box masks from the start,
  // and the box's own picture shows through the text.
  if ((m_style & ES_PASSWORD) != 0) m_passwordChar = L'*';
  SetFlag(kTransparent, TRUE);
  SetFlag(kInPlaceActive, TRUE);

  // From here on every failure just returns FALSE and leaves cleanup to CreateForControl.
  if (!LoadRichEditLibrary()) return FALSE;
  IUnknown* object = nullptr;
  // Creation must answer S_OK and hand back an object; that IUnknown is released right after the
  // ITextServices query, keeping only the queried reference.
  if (GetCreateTextServicesEntry()(nullptr, this, &object) != S_OK || object == nullptr) return FALSE;
  void* services = nullptr;
  const HRESULT hr = object->QueryInterface(IID_ITextServices, &services);
  object->Release();
  if (FAILED(hr) || services == nullptr) return FALSE;
  m_services = static_cast<ITextServices*>(services);

  if (params != nullptr && params->lpszName != nullptr) {
    // The window name becomes the initial text, and failing to set it fails the whole creation.
    if (FAILED(m_services->TxSetText(params->lpszName))) return FALSE;
  }
  return TRUE;
}

void CTxtWinHost::BuildDefaultCharFormat() {
  // The structure is zeroed first so effects start cleared and TakeFontInto only has to add bits.
  std::memset(&m_charFormat, 0, sizeof(m_charFormat));
  m_charFormat.cbSize = sizeof(m_charFormat);
  // The control's font is created only so its LOGFONT can be read, then deleted. Without a font,
  // the size and face stay zero.
  if (HFONT font = m_owner->CreateTextFont()) {
    LOGFONTW logFont = {};
    GetObjectW(font, sizeof(logFont), &logFont);
    DeleteObject(font);
    TakeFontInto(logFont);
  }
  const Gdiplus::ARGB colour = m_owner->GetTextColour();
  // ARGB becomes COLORREF by dropping alpha and feeding red, green and blue to RGB; for example,
  // 0xFF112233 gives RGB(0x11, 0x22, 0x33).
  m_charFormat.crTextColor = RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
  m_charFormat.yOffset = 0;
  // The mask names the fields the services take from this default; yOffset 0 keeps text on the
  // baseline.
  m_charFormat.dwMask = CFM_SIZE | CFM_OFFSET | CFM_FACE | CFM_CHARSET | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
}

void CTxtWinHost::BuildDefaultParaFormat() {
  std::memset(&m_paraFormat, 0, sizeof(m_paraFormat));
  m_paraFormat.cbSize = sizeof(m_paraFormat);
  // Every paragraph field counts, so the zeroed ones apply as zero.
  m_paraFormat.dwMask = PFM_ALL;
  m_paraFormat.wAlignment = PFA_LEFT;
  m_paraFormat.cTabCount = 1;
  m_paraFormat.rgxTabs[0] = 720;  // twips: half an inch
}

void CTxtWinHost::TakeFontInto(const LOGFONTW& font) {
  // Pixel height becomes twips at 1440 per inch; for example, lfHeight -16 at 96 dpi gives
  // 16*1440/96 = 240 twips, which is 12 points.
  m_charFormat.yHeight = font.lfHeight * -1440 / ScreenDpi(LOGPIXELSY);
  // A weight of FW_BOLD (700) or heavier counts as bold.
  if (font.lfWeight >= FW_BOLD) m_charFormat.dwEffects |= CFE_BOLD;
  if (font.lfItalic) m_charFormat.dwEffects |= CFE_ITALIC;
  if (font.lfUnderline) m_charFormat.dwEffects |= CFE_UNDERLINE;
  m_charFormat.bCharSet = font.lfCharSet;
  m_charFormat.bPitchAndFamily = font.lfPitchAndFamily;
  // At most LF_FACESIZE-1 characters are copied and the end is terminated explicitly, because
  // wcsncpy adds no terminator when the source fills the count.
  wcsncpy(m_charFormat.szFaceName, font.lfFaceName, LF_FACESIZE - 1);
  m_charFormat.szFaceName[LF_FACESIZE - 1] = L'\0';
}

// ---------------------------------------------------------------------------------------
// Property operations

HWND CTxtWinHost::HostWindow() const { return m_owner != nullptr ? m_owner->GetHostWnd() : nullptr; }

// Before the services exist, only the stored value changes.
void CTxtWinHost::SignalPropertyChange(DWORD bit, DWORD value) {
  if (m_services != nullptr) m_services->OnTxPropertyBitsChange(bit, value);
}

void CTxtWinHost::PushDefaultCharFormat() {
  if (m_services == nullptr) return;
  LRESULT result = 0;
  // SCF_DEFAULT sets the format for new text, and SCF_ALL applies it to the text already present;
  // the result is ignored.
  m_services->TxSendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&m_charFormat), &result);
  m_services->TxSendMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&m_charFormat), &result);
}

void CTxtWinHost::SetTextRect(const RECT* rc) {
  if (rc == nullptr) return;
  m_textRect = *rc;
  // Pixels become HIMETRIC at 2540 per inch, rounded by MulDiv; for example, 96 pixels at 96 dpi
  // give 2540.
  m_extent.cx = MulDiv(rc->right - rc->left, 2540, ScreenDpi(LOGPIXELSX));
  m_extent.cy = MulDiv(rc->bottom - rc->top, 2540, ScreenDpi(LOGPIXELSY));
  SignalPropertyChange(TXTBIT_VIEWINSETCHANGE, TRUE);
}

void CTxtWinHost::ApplyFont(HFONT font) {
  if (font == nullptr) return;
  LOGFONTW logFont = {};
  // A handle that GetObjectW cannot read is ignored and nothing is signalled.
  if (GetObjectW(font, sizeof(logFont), &logFont) == 0) return;
  TakeFontInto(logFont);
  SignalPropertyChange(TXTBIT_CHARFORMATCHANGE, TRUE);
  PushDefaultCharFormat();
}

void CTxtWinHost::SetHostTextColour(COLORREF colour) {
  m_charFormat.crTextColor = colour;
  SignalPropertyChange(TXTBIT_CHARFORMATCHANGE, TRUE);
  PushDefaultCharFormat();
}

void CTxtWinHost::MakeTransparent() {
  SetFlag(kTransparent, TRUE);
  SignalPropertyChange(TXTBIT_BACKSTYLECHANGE, 0);
}

void CTxtWinHost::SetHostReadOnly(BOOL readOnly) {
  // Only ES_READONLY changes, and TxGetPropertyBits reports it from m_style.
  m_style = readOnly ? (m_style | ES_READONLY) : (m_style & ~DWORD(ES_READONLY));
  SignalPropertyChange(TXTBIT_READONLY, readOnly ? TXTBIT_READONLY : 0);
}

void CTxtWinHost::SetHostRich(BOOL rich) {
  SetFlag(kRich, rich);
  SignalPropertyChange(TXTBIT_RICHTEXT, rich ? TXTBIT_RICHTEXT : 0);
}

void CTxtWinHost::SetHostWordWrap(BOOL wrap) { SignalPropertyChange(TXTBIT_WORDWRAP, wrap ? TXTBIT_WORDWRAP : 0); }

void CTxtWinHost::SetHostAllowBeep(BOOL allow) {
  SignalPropertyChange(TXTBIT_ALLOWBEEP, allow ? TXTBIT_ALLOWBEEP : 0);
}

void CTxtWinHost::SetHostSaveSelection(BOOL save) {
  SetFlag(kSaveSelection, save);
  SignalPropertyChange(TXTBIT_SAVESELECTION, save ? TXTBIT_SAVESELECTION : 0);
}

void CTxtWinHost::SetHostMaxLength(LONG length) {
  // Zero or a negative length falls back to kDefaultMaxLength, as in Initialize, and the limit is
  // also sent as EM_EXLIMITTEXT.
  m_maxLength = length > 0 ? length : kDefaultMaxLength;
  SignalPropertyChange(TXTBIT_MAXLENGTHCHANGE, TRUE);
  if (m_services != nullptr) {
    LRESULT result = 0;
    m_services->TxSendMessage(EM_EXLIMITTEXT, 0, m_maxLength, &result);
  }
}

void CTxtWinHost::SetHostExtent(const SIZEL* extent) {
  if (extent == nullptr) return;
  m_extent = *extent;
  SignalPropertyChange(TXTBIT_EXTENTCHANGE, TRUE);
}

void CTxtWinHost::SetHostAlignment(WORD alignment) {
  m_paraFormat.wAlignment = alignment;
  SignalPropertyChange(TXTBIT_PARAFORMATCHANGE, 0);
}

void CTxtWinHost::SetHostLeftIndent(LONG indent) {
  m_paraFormat.dxOffset = indent;
  SignalPropertyChange(TXTBIT_PARAFORMATCHANGE, 0);
}

void CTxtWinHost::SetHostAcceleratorPos(LONG position) {
  m_acceleratorPos = position;
  SignalPropertyChange(TXTBIT_SHOWACCELERATOR, 0);
}

WCHAR CTxtWinHost::SetHostPasswordChar(WCHAR ch) {
  const WCHAR previous = m_passwordChar;
  m_passwordChar = ch;
  // A zero character signals the services to stop using a password mask; the previous character is
  // returned.
  SignalPropertyChange(TXTBIT_USEPASSWORD, ch != 0 ? TXTBIT_USEPASSWORD : 0);
  return previous;
}

LONG CTxtWinHost::SetHostSelectionBarWidth(LONG width) {
  const LONG previous = m_selectionBarWidth;
  m_selectionBarWidth = width;
  // Any non-zero width sets ES_SELECTIONBAR, and zero clears it.
  m_style = width != 0 ? (m_style | ES_SELECTIONBAR) : (m_style & ~DWORD(ES_SELECTIONBAR));
  SignalPropertyChange(TXTBIT_SELBARCHANGE, TRUE);
  return previous;
}

void CTxtWinHost::SetHostDisabled(BOOL disabled) {
  // CFE_AUTOCOLOR is set in both cases, so after this call the text takes the system colour rather
  // than crTextColor; only CFE_DISABLED follows the argument.
  m_charFormat.dwMask |= CFM_COLOR | CFM_DISABLED;
  m_charFormat.dwEffects |= CFE_AUTOCOLOR | CFE_DISABLED;
  if (!disabled) m_charFormat.dwEffects &= ~DWORD(CFE_DISABLED);
  SignalPropertyChange(TXTBIT_CHARFORMATCHANGE, TRUE);
  PushDefaultCharFormat();
}

// Only the stored copy changes; nothing is signalled or sent here.
void CTxtWinHost::ReplaceDefaultCharFormat(const CHARFORMAT2W& format) { m_charFormat = format; }

void CTxtWinHost::ReplaceDefaultParaFormat(const PARAFORMAT2& format) { m_paraFormat = format; }

void CTxtWinHost::ActivateInPlace() {
  SetFlag(kInPlaceActive, TRUE);
  // The flag is set first and cleared again when there are no services or activation fails.
  if (m_services == nullptr || FAILED(m_services->OnTxInPlaceActivate(nullptr))) SetFlag(kInPlaceActive, FALSE);
}

void CTxtWinHost::DeactivateInPlace() {
  // The flag stays set if deactivation fails or no services exist.
  if (m_services != nullptr && SUCCEEDED(m_services->OnTxInPlaceDeactivate())) SetFlag(kInPlaceActive, FALSE);
}

BOOL CTxtWinHost::SetCursorAt(const RECT* area, POINT point) {
  // The hit test uses area, or the text rectangle when no area is given; a point outside returns
  // FALSE without touching the cursor.
  const RECT used = area != nullptr ? *area : m_textRect;
  if (!PtInRect(&used, point)) return FALSE;
  // A point inside with no services returns TRUE but sets no cursor.
  if (m_services == nullptr) return TRUE;
  HWND window = HostWindow();
  HDC dc = GetDC(window);
  // A null client rectangle is passed only when the host is in-place active and no area was given;
  // otherwise the tested rectangle goes along.
  const RECT* client = ((m_flags & kInPlaceActive) != 0 && area == nullptr) ? nullptr : &used;
  m_services->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, dc, nullptr, client, point.x, point.y);
  // The DC came from the host window and is released to it.
  if (dc != nullptr) ReleaseDC(window, dc);
  return TRUE;
}

void CTxtWinHost::QueryHostTextRect(RECT* rc) const {
  if (rc != nullptr) *rc = m_textRect;
}

// ---------------------------------------------------------------------------------------
// IUnknown

HRESULT STDMETHODCALLTYPE CTxtWinHost::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITextHost)) {
    *out = static_cast<ITextHost*>(this);
    // The reference handed out through *out is counted.
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CTxtWinHost::AddRef() { return ++m_refCount; }

ULONG STDMETHODCALLTYPE CTxtWinHost::Release() {
  const ULONG count = --m_refCount;
  // Dropping to zero deletes the host, so nothing may touch it after the final Release.
  if (count == 0) delete this;
  return count;
}

// ---------------------------------------------------------------------------------------
// ITextHost

HDC CTxtWinHost::TxGetDC() { return GetDC(nullptr); }

// Pairs with TxGetDC: both use the screen DC.
INT CTxtWinHost::TxReleaseDC(HDC hdc) { return ReleaseDC(nullptr, hdc); }

// No scroll bar is drawn for the text: it scrolls by keyboard, caret and the control's
// scroll operations only.
WINBOOL CTxtWinHost::TxShowScrollBar(INT, WINBOOL) { return TRUE; }
WINBOOL CTxtWinHost::TxEnableScrollBar(INT, INT) { return TRUE; }
WINBOOL CTxtWinHost::TxSetScrollRange(INT, LONG, INT, WINBOOL) { return TRUE; }
WINBOOL CTxtWinHost::TxSetScrollPos(INT, INT, WINBOOL) { return TRUE; }

void CTxtWinHost::TxInvalidateRect(LPCRECT rc, WINBOOL) {
  if (m_owner == nullptr) return;
  // A null rectangle invalidates the whole text rectangle.
  const RECT area = rc != nullptr ? *rc : m_textRect;
  Guarded(L"TxInvalidateRect", [&] { m_owner->InvalidateInHost(&area, TRUE); });
}

void CTxtWinHost::TxViewChange(WINBOOL) {
  if (m_owner == nullptr) return;
  Guarded(L"TxViewChange", [&] {
    CDuiObject* parent = m_owner->GetParent();
    // The parent repaints the control's whole bounds, and only when the control redraws on view
    // change, is visible and has a parent.
    if (m_owner->RedrawOnViewChange() && m_owner->IsVisible() && parent != nullptr) {
      parent->OnChildRedraw(m_owner->GetBounds(), TRUE, m_owner);
    }
  });
}

WINBOOL CTxtWinHost::TxCreateCaret(HBITMAP bitmap, INT width, INT height) {
  // The caret is created on the host window.
  return CreateCaret(HostWindow(), bitmap, width, height);
}

WINBOOL CTxtWinHost::TxShowCaret(WINBOOL show) { return show ? ShowCaret(HostWindow()) : HideCaret(HostWindow()); }

WINBOOL CTxtWinHost::TxSetCaretPos(INT x, INT y) { return SetCaretPos(x, y); }

// The text services run without host timers.
WINBOOL CTxtWinHost::TxSetTimer(UINT, UINT) {
  // The request is recorded, but FALSE tells the services no timer was made.
  SetFlag(kTimer, TRUE);
  return FALSE;
}

void CTxtWinHost::TxKillTimer(UINT) { SetFlag(kTimer, FALSE); }

void CTxtWinHost::TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) {}

void CTxtWinHost::TxSetCapture(WINBOOL capture) {
  // Capture becomes keyboard focus on the control, and the flag follows the request even if that
  // call throws.
  if (m_owner != nullptr) Guarded(L"TxSetCapture", [&] { m_owner->SetKeyboardFocus(capture ? TRUE : FALSE); });
  SetFlag(kCaptured, capture);
}

void CTxtWinHost::TxSetFocus() {
  if (m_owner != nullptr) Guarded(L"TxSetFocus", [&] { m_owner->SetKeyboardFocus(TRUE); });
}

// The cursor is always set; the second argument is ignored.
void CTxtWinHost::TxSetCursor(HCURSOR cursor, WINBOOL) { SetCursor(cursor); }

WINBOOL CTxtWinHost::TxScreenToClient(LPPOINT point) { return ScreenToClient(HostWindow(), point); }

WINBOOL CTxtWinHost::TxClientToScreen(LPPOINT point) { return ClientToScreen(HostWindow(), point); }

// There is nothing to activate, so this always succeeds.
HRESULT CTxtWinHost::TxActivate(LONG*) { return S_OK; }

HRESULT CTxtWinHost::TxDeactivate(LONG) { return S_OK; }

HRESULT CTxtWinHost::TxGetClientRect(LPRECT rc) {
  // The client rectangle is the text rectangle that SetTextRect last stored.
  if (rc == nullptr) return E_INVALIDARG;
  *rc = m_textRect;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetViewInset(LPRECT rc) {
  if (rc == nullptr) return E_INVALIDARG;
  // No inset: the text fills the client rectangle.
  SetRectEmpty(rc);
  return S_OK;
}

HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMATW** format) {
  if (format == nullptr) return E_INVALIDARG;
  *format = reinterpret_cast<const CHARFORMATW*>(&m_charFormat);
  return S_OK;
}

HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT** format) {
  if (format == nullptr) return E_INVALIDARG;
  *format = reinterpret_cast<const PARAFORMAT*>(&m_paraFormat);
  return S_OK;
}

COLORREF CTxtWinHost::TxGetSysColor(int index) { return GetSysColor(index); }

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE* style) {
  if (style == nullptr) return E_INVALIDARG;
  *style = (m_flags & kTransparent) != 0 ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD* length) {
  if (length == nullptr) return E_INVALIDARG;
  *length = DWORD(m_maxLength);
  return S_OK;
}

HRESULT CTxtWinHost::TxGetScrollBars(DWORD* scrollBars) {
  if (scrollBars == nullptr) return E_INVALIDARG;
  *scrollBars = m_style & kScrollBarStyles;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetPasswordChar(TCHAR* ch) {
  if (ch == nullptr) return E_INVALIDARG;
  *ch = m_passwordChar;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG* position) {
  if (position == nullptr) return E_INVALIDARG;
  *position = m_acceleratorPos;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(LPSIZEL extent) {
  if (extent == nullptr) return E_INVALIDARG;
  *extent = m_extent;
  return S_OK;
}

// Format changes from the services are accepted without updating the stored defaults.
HRESULT CTxtWinHost::OnTxCharFormatChange(const CHARFORMATW*) { return S_OK; }

HRESULT CTxtWinHost::OnTxParaFormatChange(const PARAFORMAT*) { return S_OK; }

HRESULT CTxtWinHost::TxGetPropertyBits(DWORD mask, DWORD* bits) {
  if (bits == nullptr) return E_INVALIDARG;
  // The bits are rebuilt from m_style and m_flags on each call, then masked to those asked for.
  DWORD value = 0;
  if ((m_flags & kRich) != 0) value |= TXTBIT_RICHTEXT;
  if ((m_style & ES_MULTILINE) != 0) value |= TXTBIT_MULTILINE;
  if ((m_style & ES_READONLY) != 0) value |= TXTBIT_READONLY;
  if ((m_style & ES_PASSWORD) != 0) value |= TXTBIT_USEPASSWORD;
  // The selection is hidden while unfocused unless the style has ES_NOHIDESEL.
  if ((m_style & ES_NOHIDESEL) == 0) value |= TXTBIT_HIDESELECTION;
  if ((m_flags & kSaveSelection) != 0) value |= TXTBIT_SAVESELECTION;
  if ((m_flags & kAutoWordSelection) != 0) value |= TXTBIT_AUTOWORDSEL;
  if ((m_flags & kWordWrap) != 0) value |= TXTBIT_WORDWRAP;
  if ((m_flags & kAllowBeep) != 0) value |= TXTBIT_ALLOWBEEP;
  *bits = value & mask;
  return S_OK;
}

HRESULT CTxtWinHost::TxNotify(DWORD code, void* data) {
  // A resize request keeps the text rectangle's top-left and takes its size from the request's
  // right and bottom. For example, a text rectangle at (10,20) with a request of right 300 and
  // bottom 40 becomes (10,20)-(310,60).
  if (code == EN_REQUESTRESIZE && data != nullptr) {
    const RECT& requested = static_cast<const REQRESIZE*>(data)->rc;
    const RECT rc = {m_textRect.left, m_textRect.top, m_textRect.left + requested.right,
                     m_textRect.top + requested.bottom};
    SetTextRect(&rc);
  }
  // The owner hears every notification; for resize requests this comes after the rectangle has
  // changed.
  if (m_owner != nullptr) Guarded(L"TxNotify", [&] { m_owner->OnTextServicesNotify(code, data); });
  return S_OK;
}

// The IME context comes from the host window and goes back to it in TxImmReleaseContext.
HIMC CTxtWinHost::TxImmGetContext() { return ImmGetContext(HostWindow()); }

void CTxtWinHost::TxImmReleaseContext(HIMC context) { ImmReleaseContext(HostWindow(), context); }

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG* width) {
  if (width == nullptr) return E_INVALIDARG;
  *width = m_selectionBarWidth;
  return S_OK;
}
