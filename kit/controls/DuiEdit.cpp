/*
 * A skinned edit box that paints its own background, side pictures and text, and lends a native
 * Windows edit control for typing only while it is pressed into or holds the focus. Attributes set
 * the flags that shape that native window and load a left picture and a small right picture, each
 * cut into frames. Focus changes, disabling and hiding create or destroy the native window, and
 * text typed into it is copied back into m_title before it goes, so painting shows the same text
 * afterwards. Mouse handlers track m_imageState and m_editState, which pick the frames drawn, and
 * report presses and releases of the input area or the small picture to the parent.
 */
#include "kit/controls/DuiEdit.h"

#include <shlwapi.h>

#include <algorithm>

#include "kit/ColorText.h"
#include "kit/DrawUtils.h"
#include "kit/DuiSystem.h"
#include "kit/ImageFactory.h"
#include "kit/IntText.h"
#include "kit/SafeLog.h"

namespace {

// Applies a colour attribute: decimal forms have a comma, anything else is hexadecimal.
void ReadColor(const CString& value, Gdiplus::ARGB& color) {
  if (value.Find(L',') >= 0) {
    ParseColorText(value, color, color);
  } else {
    ParseHexColor(value, color);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

CDuiEdit::CDuiEdit(HWND host, CDuiObject* parent) : CControlBaseFont(host, parent) { InitDefaults(); }

CDuiEdit::CDuiEdit(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title, BOOL password, BOOL visible,
                   BOOL disabled)
    : CControlBaseFont(host, parent, id, rc, title, visible, disabled, TRUE, CString(), 12, 0) {
  InitDefaults();
  m_password = password;
  // Bounds are applied only after the defaults, while no side picture is loaded yet, so both frame
  // widths are 0 here: bounds (0,0,200,30) give an input area of (6,4,197,26).
  ApplyBounds(rc);
}

void CDuiEdit::InitDefaults() {
  m_tabStop = TRUE;
  m_frameCount = 4;
  CreateEditFont();
}

CDuiEdit::~CDuiEdit() { DestroyNativeEdit(); }

void CDuiEdit::CreateEditFont() {
  LOGFONTW info = {};
  info.lfHeight = 18;
  info.lfCharSet = GB2312_CHARSET;
  info.lfOutPrecision = OUT_DEFAULT_PRECIS;
  info.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  info.lfQuality = DEFAULT_QUALITY;
  info.lfPitchAndFamily = FF_SWISS;
  // An empty name asks DuiSystem for its face; lstrcpynW cuts it to fit the fixed LOGFONT field,
  // terminator included.
  const CString face = DuiSystem::ResolveFontFace(CString());
  lstrcpynW(info.lfFaceName, face, LF_FACESIZE);
  CFont font;
  // When creation fails the earlier font, if any, stays in m_editFont.
  if (!font.CreateFontIndirect(&info)) return;
  // The old font stays with a native window that still uses it until it is replaced.
  if (m_nativeEdit != nullptr && m_nativeEdit->IsWindow()) m_nativeEdit->SetFont(font);
  m_editFont = std::move(font);
}

// ---------------------------------------------------------------------------------------
// Attributes

const kit::AttributeRow<CDuiEdit> CDuiEdit::kAttributes[] = {
    {L"password", kit::FlagField<&CDuiEdit::m_password, kit::kAnswerOne>{}},
    {L"multiline", kit::FlagField<&CDuiEdit::m_multiline, kit::kAnswerOne>{}},
    {L"wantreturn", kit::FlagField<&CDuiEdit::m_wantReturn, kit::kAnswerOne>{}},
    {L"autohscroll", kit::FlagField<&CDuiEdit::m_autoHScroll, kit::kAnswerOne>{}},
    {L"autovscroll", kit::FlagField<&CDuiEdit::m_autoVScroll, kit::kAnswerOne>{}},
    {L"number", kit::FlagField<&CDuiEdit::m_number, kit::kAnswerOne>{}},
    {L"readonly", kit::FlagField<&CDuiEdit::m_readOnly, kit::kAnswerOne>{}},
    {L"maxchar", kit::IntField<&CDuiEdit::m_maxChar, kit::kAnswerOne>{}},
    {L"left-image", &CDuiEdit::ApplyLeftImage},
    {L"small-image", &CDuiEdit::ApplySmallImage},
    {L"crtext", &CDuiEdit::ApplyTextColor},
    {L"crtip", &CDuiEdit::ApplyTipColor},
};

HRESULT CDuiEdit::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CControlBaseFont>(*this, kAttributes, name, value, loading);
}

// This answers 1 whether or not the text parses, while loading or after.
HRESULT CDuiEdit::ApplyTextColor(const CString& value, BOOL) {
  ReadColor(value, m_textColor);
  return 1;
}

HRESULT CDuiEdit::ApplyTipColor(const CString& value, BOOL) {
  ReadColor(value, m_tipColor);
  return 1;
}

HRESULT CDuiEdit::ApplyLeftImageAttribute(CString value, BOOL loading) {
  return ApplySideImage(FALSE, value, loading);
}

HRESULT CDuiEdit::ApplySmallImageAttribute(CString value, BOOL loading) {
  return ApplySideImage(TRUE, value, loading);
}

// A name containing a dot is a file; anything else is read as a resource number and tried first as
// PNG, then as BMP. The result is E_FAIL when the text does not resolve or every load fails,
// otherwise 1 while loading and 0 after.
HRESULT CDuiEdit::ApplySideImage(BOOL small, const CString& value, BOOL loading) {
  CString name;
  if (!ImageSlot::ResolveAttributeText(value, name)) return E_FAIL;
  BOOL loaded = FALSE;
  if (name.Find(L'.') >= 0) {
    loaded = small ? LoadSmallImageFile(name) : LoadLeftImageFile(name);
  } else {
    const UINT id = static_cast<UINT>(kit::ParseIntText(name));
    loaded = small ? (LoadSmallImageResource(id, L"PNG") || LoadSmallImageResource(id, L"BMP"))
                   : (LoadLeftImageResource(id, L"PNG") || LoadLeftImageResource(id, L"BMP"));
  }
  if (!loaded) return E_FAIL;
  return loading ? 1 : 0;
}

// The frame rule: a picture less than three times as wide as high is a row of squares; a
// wider one holds four frames, and as the small picture it is a button. A picture without
// height (data GDI+ could not decode) counts as a failed load: it would leave the rule
// without a divisor.
BOOL CDuiEdit::TakeSidePicture(SidePicture& picture, BOOL small, ImageSlot& loaded) {
  if (loaded.image == nullptr) return FALSE;
  const UINT w = loaded.image->GetWidth();
  const UINT h = loaded.image->GetHeight();
  if (h == 0) return FALSE;
  // The picture is replaced only once the checks pass, so a failed or height-less load keeps the
  // old picture; the ImageSlot handed in loses its image.
  picture.slot.image = std::move(loaded.image);
  picture.slot.width = static_cast<int>(w);
  picture.slot.height = static_cast<int>(h);
  picture.height = static_cast<int>(h);
  // Integer division decides. 48x24 gives 2, so two square 24-pixel frames; 70x24 also gives 2 (48
  // of 70 pixels used); 72x24 gives 3, so four frames 18 pixels wide; 96x24 gives four frames of
  // 24.
  if (w / h < 3) {
    picture.frameWidth = static_cast<int>(h);
    picture.frameCount = static_cast<int>(w / h);
    if (small) m_smallIsButton = FALSE;
  } else {
    picture.frameWidth = static_cast<int>(w / 4);
    picture.frameCount = 4;
    if (small) m_smallIsButton = TRUE;
  }
  return TRUE;
}

BOOL CDuiEdit::LoadLeftImageResource(UINT id, CString type) {
  ImageSlot loaded;
  return loaded.LoadResource(id, type, m_imageEcm, 1) && TakeSidePicture(m_left, FALSE, loaded);
}

BOOL CDuiEdit::LoadLeftImageFile(CString file) {
  ImageSlot loaded;
  return loaded.LoadFile(file, m_imageEcm, 1) && TakeSidePicture(m_left, FALSE, loaded);
}

BOOL CDuiEdit::LoadSmallImageResource(UINT id, CString type) {
  ImageSlot loaded;
  return loaded.LoadResource(id, type, m_imageEcm, 1) && TakeSidePicture(m_small, TRUE, loaded);
}

BOOL CDuiEdit::LoadSmallImageFile(CString file) {
  ImageSlot loaded;
  return loaded.LoadFile(file, m_imageEcm, 1) && TakeSidePicture(m_small, TRUE, loaded);
}

BOOL CDuiEdit::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Geometry

void CDuiEdit::ApplyBounds(CRect rc) {
  m_bounds = rc;
  // The input area reads the current frame widths, so a picture loaded after the bounds were set
  // moves it only on the next ApplyBounds.
  m_inputArea = CRect(rc.left + m_left.frameWidth + 6, rc.top + 4, rc.right - m_small.frameWidth - 3, rc.bottom - 4);
  PlaceNativeEdit();
}

CRect CDuiEdit::GetSmallImageRect() const {
  if (m_small.slot.image == nullptr) return CRect();
  // The small picture sits 2 pixels in from the right edge, centred vertically: bounds 30 high and
  // a picture 20 high put its top 5 pixels down.
  const int left = m_bounds.right - m_small.frameWidth - 2;
  const int top = m_bounds.top + (m_bounds.Height() - m_small.height) / 2;
  return CRect(left, top, left + m_small.frameWidth, top + m_small.height);
}

CRect CDuiEdit::NativeEditRect() const {
  // A single-line window is placed as if 24 pixels tall: bounds 30 high put it 3 pixels below the
  // input area's top. A multi-line one starts 2 pixels down and fills the rest.
  const int top = m_multiline ? m_inputArea.top + 2 : m_inputArea.top + (m_bounds.Height() - 24) / 2;
  return CRect(m_inputArea.left, top, m_inputArea.right, m_inputArea.bottom);
}

CPoint CDuiEdit::ShiftToHost() const {
  // Each control ancestor's content offset is subtracted in turn; the walk stops at the first
  // parent that is not a CControlBase. The combo box uses this sum to place its list under the box
  // as shown.
  CPoint total(0, 0);
  for (CDuiObject* object = m_parent; object != nullptr;) {
    auto* container = dynamic_cast<CControlBase*>(object);
    if (container == nullptr) break;
    CPoint shift(0, 0);
    if (container->MapPointToContent(shift)) total.Offset(-shift.x, -shift.y);
    object = container->GetParent();
  }
  return total;
}

// The native window goes where the box is drawn through the scrolling panels around it,
// cut to what those panels show of it.
void CDuiEdit::PlaceNativeEdit() {
  if (m_nativeEdit == nullptr || !m_nativeEdit->IsWindow()) return;
  kit::MoveNativeChild(m_nativeEdit->GetSafeHwnd(), kit::FindNativeChildPlace(m_parent, NativeEditRect()),
                       m_nativePlace);
}

// ---------------------------------------------------------------------------------------
// The native edit window

// The window belongs to the thread that makes it and only that thread can destroy it, so
// a call from another thread is logged and refused.
BOOL CDuiEdit::OnOwnerThread() const {
  TestMainThread();
  HWND host = m_hostWnd != nullptr ? m_hostWnd : GetHostHwnd();
  // Without a host window there is no thread to compare with, and the call counts as the owner's.
  if (host == nullptr) return TRUE;
  if (::GetWindowThreadProcessId(host, nullptr) == ::GetCurrentThreadId()) return TRUE;
  kitlog::LogSafely(LOGSEV_ERROR, L"%s: the native edit of %s is left alone on another thread", L"CDuiEdit",
                    static_cast<LPCWSTR>(m_name));
  return FALSE;
}

void CDuiEdit::CreateNativeEdit() {
  // A read-only or disabled box never gets a native window, and a second one is never made while
  // one exists.
  if (m_readOnly || m_disable || m_nativeEdit != nullptr) return;
  if (!OnOwnerThread()) return;
  HWND host = m_hostWnd != nullptr ? m_hostWnd : GetHostHwnd();
  if (host == nullptr) return;

  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  if (m_multiline) style |= ES_MULTILINE;
  if (m_wantReturn) style |= ES_WANTRETURN;
  if (m_autoHScroll) style |= ES_AUTOHSCROLL;
  if (m_autoVScroll) style |= ES_AUTOVSCROLL;
  if (m_number) style |= ES_NUMBER;

  auto edit = std::make_unique<CEdit>();
  // On failure m_nativeEdit stays empty, so a later press or focus tries again.
  if (!edit->Create(style, NativeEditRect(), host, m_id)) {
    kitlog::LogSafely(LOGSEV_ERROR, L"%s: no native edit window for %s (error %u)", L"CDuiEdit",
                      static_cast<LPCWSTR>(m_name), ::GetLastError());
    return;
  }
  m_nativeEdit = std::move(edit);
  // The remembered place is cleared so the new window is not compared with where a previous one
  // stood.
  m_nativePlace = {};
  PlaceNativeEdit();
  m_nativeEdit->SetFont(m_editFont, TRUE);
  m_nativeEdit->SetText(m_title);
  if (m_password) m_nativeEdit->SetPasswordChar(L'*');
  if (m_maxChar > 0) m_nativeEdit->LimitText(m_maxChar);
  m_nativeEdit->SetSel(m_title.GetLength(), -1);
  m_nativeEdit->ScrollCaret();
  m_nativeEdit->SetFocus();
}

void CDuiEdit::DestroyNativeEdit() {
  if (m_nativeEdit == nullptr) return;
  // A dialog's window goes before its controls are deleted, and the native window, its
  // child, went with it. That is no other thread: there is nothing to read, destroy or
  // post to, and the old handle may already name another window.
  const HWND host = m_hostWnd != nullptr ? m_hostWnd : GetHostHwnd();
  if (host != nullptr && !::IsWindow(host)) {
    m_nativeEdit->Detach();
    m_nativeEdit.reset();
    m_nativePlace = {};
    return;
  }
  if (!OnOwnerThread()) {
    // Its own thread destroys it; the text typed so far is not read across threads.
    HWND window = m_nativeEdit->Detach();
    if (window != nullptr) ::PostMessageW(window, WM_CLOSE, 0, 0);
    m_nativeEdit.reset();
    return;
  }
  // The typed text is kept before the window goes, so later painting and GetEditText still show
  // it.
  if (m_nativeEdit->IsWindow()) m_title = m_nativeEdit->GetText();
  // Moving the pointer out first leaves m_nativeEdit empty while DestroyEdit runs, so anything
  // reached from inside that call finds no window.
  std::unique_ptr<CEdit> edit = std::move(m_nativeEdit);
  edit->DestroyEdit();
  m_nativePlace = {};
}

CString CDuiEdit::GetEditText() {
  // From another thread, or with no window, the last stored title is returned.
  if (m_nativeEdit != nullptr && m_nativeEdit->IsWindow() && OnOwnerThread()) m_title = m_nativeEdit->GetText();
  return m_title;
}

void CDuiEdit::SetTitleText(CString title) {
  // The title is stored first, so it shows in painting even when no native window exists.
  m_title = title;
  if (m_nativeEdit == nullptr || !m_nativeEdit->IsWindow()) return;
  m_nativeEdit->SetText(m_title);
  m_nativeEdit->SetSel(m_title.GetLength(), -1);
  m_nativeEdit->ScrollCaret();
}

// ---------------------------------------------------------------------------------------
// Focus, enabling, showing

BOOL CDuiEdit::SetKeyboardFocus(BOOL focus) {
  // Focus puts both states at 2 and marks the box down; losing it resets them to 0. The result is
  // TRUE, with a redraw, only when a state actually changed.
  const int imageBefore = m_imageState;
  const int editBefore = m_editState;
  if (focus) {
    m_down = 1;
    m_imageState = m_editState = 2;
    CreateNativeEdit();
  } else {
    m_down = 0;
    m_imageState = m_editState = 0;
    DestroyNativeEdit();
  }
  if (imageBefore == m_imageState && editBefore == m_editState) return FALSE;
  InvalidateInHost(&m_bounds, TRUE);
  return TRUE;
}

void CDuiEdit::SetDisabledFlag(BOOL disable) {
  // Both sides are reduced to TRUE or FALSE, so different non-zero values count as the same flag.
  if ((m_disable ? TRUE : FALSE) == (disable ? TRUE : FALSE)) return;
  m_disable = disable;
  if (disable) {
    // State 3 selects the fourth background frame and the side pictures' frame 3 where one exists.
    m_imageState = m_editState = 3;
    DestroyNativeEdit();
  } else {
    // Enabling again returns to 2 if the box was still down, otherwise to 0.
    m_imageState = m_editState = m_down ? 2 : 0;
  }
  InvalidateInHost(&m_bounds, TRUE);
}

void CDuiEdit::ShowOwnedWindow(BOOL show) {
  // Showing creates nothing; the native window comes back only on the next press or focus.
  if (!show) DestroyNativeEdit();
}

// ---------------------------------------------------------------------------------------
// Mouse and keys

void CDuiEdit::ReportPart(LPARAM part, LPARAM phase) { ReportToParent(m_id, static_cast<WPARAM>(part), phase); }

// The parent is asked to redraw only when a state changed and the box is shown.
BOOL CDuiEdit::RedrawIfStatesChanged(int imageBefore, int editBefore) {
  if (imageBefore == m_imageState && editBefore == m_editState) return FALSE;
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, FALSE, this);
  return TRUE;
}

BOOL CDuiEdit::HandleMouseMove(UINT, CPoint point) {
  const int imageBefore = m_imageState;
  const int editBefore = m_editState;
  if (m_disable) return FALSE;
  if (m_bounds.PtInRect(point)) {
    m_editState = 1;
    // While the picture state is 2 (down) a move leaves it alone; otherwise hovering the small
    // picture gives 1 and the rest of the box 0.
    if (m_imageState != 2) m_imageState = GetSmallImageRect().PtInRect(point) ? 1 : 0;
  } else if (m_imageState != 2) {
    m_imageState = m_editState = 0;
  }
  return RedrawIfStatesChanged(imageBefore, editBefore);
}

BOOL CDuiEdit::HandleLeftButtonDown(UINT, CPoint point) {
  const int imageBefore = m_imageState;
  const int editBefore = m_editState;
  if (m_disable) return FALSE;
  if (m_bounds.PtInRect(point)) {
    if (GetSmallImageRect().PtInRect(point)) {
      // A small picture that is not a button ignores the press: no state change, no report.
      if (!m_smallIsButton) return FALSE;
      // Each press toggles down. The first gives picture state 2 and a pressed report, the second
      // state 1; the native window goes either way. The combo box opens its list on this pressed
      // report.
      m_down = m_down ? 0 : 1;
      m_pressed = 1;
      m_imageState = m_down ? 2 : 1;
      ReportPart(kPartSmallImage, kPhasePressed);
      DestroyNativeEdit();
    } else {
      // A press in the input area lifts a down button before the native window is made.
      if (m_down) {
        m_down = 0;
        m_imageState = 1;
      }
      CreateNativeEdit();
      ReportPart(kPartInput, kPhasePressed);
    }
  } else {
    m_imageState = m_editState = 0;
  }
  return RedrawIfStatesChanged(imageBefore, editBefore);
}

BOOL CDuiEdit::HandleLeftButtonUp(UINT, CPoint point) {
  const int imageBefore = m_imageState;
  const int editBefore = m_editState;
  if (m_disable) {
    // Even when disabled, the pressed flag is cleared so a later release starts clean.
    m_pressed = 0;
    return FALSE;
  }
  if (m_bounds.PtInRect(point)) {
    m_editState = 1;
    if (GetSmallImageRect().PtInRect(point)) {
      if (m_smallIsButton) {
        m_imageState = m_down ? 2 : 1;
        m_pressed = 0;
        ReportPart(kPartSmallImage, kPhaseReleased);
      }
    } else {
      m_imageState = m_down ? 2 : 0;
      m_pressed = 0;
      ReportPart(kPartInput, kPhaseReleased);
    }
  } else if (!m_down) {
    m_imageState = m_editState = 0;
  }
  m_pressed = 0;
  return RedrawIfStatesChanged(imageBefore, editBefore);
}

// The dialog takes Enter before a focused native window sees it; a multi-line box gets
// its line breaks from here.
BOOL CDuiEdit::HandleKeyDown(UINT key, UINT, UINT modifiers) {
  // Only Enter is handled, and only while a native window exists; the modifiers travel as the
  // message's lParam.
  if (key != VK_RETURN || m_nativeEdit == nullptr || !m_nativeEdit->IsWindow()) return FALSE;
  m_nativeEdit->SendMessage(WM_CHAR, VK_RETURN, static_cast<LPARAM>(modifiers));
  return TRUE;
}

// The animation tick keeps the native window over the box while panels around it scroll.
BOOL CDuiEdit::HandleTimerTick() {
  PlaceNativeEdit();
  return FALSE;
}

BOOL CDuiEdit::IsPointInInputArea(CPoint point) {
  // While down the point never counts as input area. Over the small picture it counts only in
  // picture state 0, elsewhere only in state 1.
  if (m_imageState == 2) return FALSE;
  const BOOL overSmall = GetSmallImageRect().PtInRect(point) ? TRUE : FALSE;
  if (overSmall) return m_imageState == 0 ? TRUE : FALSE;
  return m_imageState == 1 ? TRUE : FALSE;
}

LRESULT CDuiEdit::DispatchControlEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam) {
  return CControlBaseFont::DispatchControlEvent(id, event, wParam, lParam);
}

// ---------------------------------------------------------------------------------------
// Drawing: straight into the target, no cached look.

void CDuiEdit::DrawContent(CDC* pDC, CRect) {
  if (pDC == nullptr) return;
  PlaceNativeEdit();
  Gdiplus::Graphics graphics(pDC->GetSafeHdc());

  if (Gdiplus::Image* background = m_image.image.get()) {
    // The background is drawn as a nine-grid with a 4-pixel border; m_editState picks the frame
    // column: state 1 with frames 40 wide reads from x = 40.
    DrawNineGridImage(4, m_bounds, &graphics, background, m_editState * m_image.width, 0, m_image.width,
                      static_cast<int>(background->GetHeight()));
  }
  if (Gdiplus::Image* left = m_left.slot.image.get()) {
    // A state beyond the picture's frames falls back to frame 0: state 3 on a two-frame picture
    // draws frame 0.
    const int frame = m_imageState < m_left.frameCount ? m_imageState : 0;
    const Gdiplus::Rect dest(m_bounds.left + 2, m_bounds.top + (m_bounds.Height() - m_left.height) / 2,
                             m_left.frameWidth, m_left.height);
    graphics.DrawImage(left, dest, frame * m_left.frameWidth, 0, m_left.frameWidth, m_left.height,
                       Gdiplus::UnitPixel);
  }
  if (Gdiplus::Image* small = m_small.slot.image.get()) {
    const int frame = m_imageState < m_small.frameCount ? m_imageState : 0;
    const CRect rc = GetSmallImageRect();
    graphics.DrawImage(small, Gdiplus::Rect(rc.left, rc.top, rc.Width(), rc.Height()), frame * m_small.frameWidth, 0,
                       m_small.frameWidth, m_small.height, Gdiplus::UnitPixel);
  }

  CString text;
  Gdiplus::ARGB color = m_textColor;
  if (!m_title.IsEmpty()) {
    // A password shows one asterisk for each character of the title.
    text = m_password ? CString(L'*', m_title.GetLength()) : m_title;
  } else if (!m_tip.IsEmpty()) {
    text = m_tip;
    color = m_tipColor;
  }
  // With neither title nor tip, no font or format is built.
  if (text.IsEmpty()) return;
  Gdiplus::FontFamily family(m_fontFace);
  Gdiplus::Font font(&family, static_cast<Gdiplus::REAL>(m_fontSize), m_fontStyle, Gdiplus::UnitPixel);
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  if (m_multiline) {
    format.SetLineAlignment(Gdiplus::StringAlignmentNear);
  } else {
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    // A single line is vertically centred, never wraps, and counts trailing spaces in its measure.
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  }
  const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(m_inputArea.left),
                              static_cast<Gdiplus::REAL>(m_inputArea.top + 2),
                              static_cast<Gdiplus::REAL>(m_inputArea.Width()),
                              static_cast<Gdiplus::REAL>(m_inputArea.Height() - 2));
  Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
  // GDI+ lays out all it is given on every paint; only what the input area can show goes.
  DrawShownString(graphics, text, &font, layout, &format, &brush);
}
