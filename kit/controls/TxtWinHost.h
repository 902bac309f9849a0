// The windowless text host of one rich edit control: it creates the system's rich edit text
// services and answers their questions (where to draw, which formats and property bits
// apply) and requests (caret, repaint, cursor, notifications) on the control's behalf.
// Everything the text services would ask of a window goes to the control and the window
// that hosts it.
//
// The text services read the back style, the default character format and the maximum
// length only when they are created: those are set before creation, and later changes of
// the character format and the length are also pushed to them as messages.
//
// The ITextHost methods keep the platform's calling convention for that interface, which
// is the compiler's default for member functions (thiscall on 32-bit x86); IUnknown's are
// stdcall as everywhere in COM.
#pragma once

#include <windows.h>

#include <imm.h>
#include <richedit.h>
#include <textserv.h>

class CDuiRichEdit;

class CTxtWinHost : public ITextHost {
 public:
  // Bits of the host's flags.
  enum HostFlag : DWORD {
    kAutoWordSelection = 0x1,
    kWordWrap = 0x2,
    kAllowBeep = 0x4,
    kRich = 0x8,
    kSaveSelection = 0x10,
    kInPlaceActive = 0x20,
    kTransparent = 0x40,
    kTimer = 0x80,
    kCaptured = 0x100,
  };
  static constexpr LONG kDefaultMaxLength = 32767;

 private:
  CDuiRichEdit* m_owner = nullptr;  // not owned
  ULONG m_refCount = 0;             // plain count: UI thread only
  ITextServices* m_services = nullptr;
  DWORD m_style = ES_MULTILINE;
  DWORD m_flags = 0;
  LONG m_selectionBarWidth = 0;
  LONG m_maxLength = kDefaultMaxLength;
  RECT m_textRect = {};
  SIZEL m_extent = {};
  CHARFORMAT2W m_charFormat = {};
  PARAFORMAT2 m_paraFormat = {};
  LONG m_acceleratorPos = -1;
  WCHAR m_passwordChar = 0;

  CTxtWinHost() = default;

 public:
  // A new host for control, initialised with params (may be NULL). On success *out holds
  // the host with one reference; on failure the host is deleted and *out stays as it was.
  static BOOL CreateForControl(CDuiRichEdit* control, const CREATESTRUCTW* params, CTxtWinHost** out);

  virtual ~CTxtWinHost();
  CTxtWinHost(const CTxtWinHost&) = delete;
  CTxtWinHost& operator=(const CTxtWinHost&) = delete;

  BOOL Initialize(CDuiRichEdit* control, const CREATESTRUCTW* params);

  // Attributes
  ITextServices* GetTextServices() const { return m_services; }
  DWORD GetHostStyle() const { return m_style; }
  DWORD GetHostFlags() const { return m_flags; }
  ULONG GetRefCount() const { return m_refCount; }
  const CHARFORMAT2W& GetDefaultCharFormat() const { return m_charFormat; }
  const PARAFORMAT2& GetDefaultParaFormat() const { return m_paraFormat; }
  LONG GetHostMaxLength() const { return m_maxLength; }
  WCHAR GetHostPasswordChar() const { return m_passwordChar; }

  // Property operations. Each that changes a property tells the text services.
  void SetTextRect(const RECT* rc);
  void ApplyFont(HFONT font);
  void SetHostTextColour(COLORREF colour);
  void MakeTransparent();
  void SetHostReadOnly(BOOL readOnly);
  BOOL IsHostReadOnly() const { return (m_style & ES_READONLY) != 0 ? TRUE : FALSE; }
  void SetHostRich(BOOL rich);
  BOOL IsHostRich() const { return (m_flags & kRich) != 0 ? TRUE : FALSE; }
  void SetHostWordWrap(BOOL wrap);
  void SetHostAllowBeep(BOOL allow);
  BOOL QueryHostAllowBeep() const { return (m_flags & kAllowBeep) != 0 ? TRUE : FALSE; }
  void SetHostSaveSelection(BOOL save);
  void SetHostMaxLength(LONG length);
  void SetHostExtent(const SIZEL* extent);
  SIZEL QueryHostExtent() const { return m_extent; }
  void SetHostAlignment(WORD alignment);
  WORD QueryHostAlignment() const { return m_paraFormat.wAlignment; }
  void SetHostLeftIndent(LONG indent);
  LONG QueryHostLeftIndent() const { return m_paraFormat.dxOffset; }
  void SetHostAcceleratorPos(LONG position);
  WCHAR SetHostPasswordChar(WCHAR ch);
  LONG SetHostSelectionBarWidth(LONG width);
  void SetHostDisabled(BOOL disabled);
  void ReplaceDefaultCharFormat(const CHARFORMAT2W& format);
  void ReplaceDefaultParaFormat(const PARAFORMAT2& format);
  void ActivateInPlace();
  void DeactivateInPlace();
  // Lets the text services set the cursor for a point inside area (the text rectangle
  // when area is NULL); FALSE for a point outside.
  BOOL SetCursorAt(const RECT* area, POINT point);
  void QueryHostTextRect(RECT* rc) const;
  BOOL IsHostCaptured() const { return (m_flags & kCaptured) != 0 ? TRUE : FALSE; }
  BOOL QueryHostTimerState() const { return (m_flags & kTimer) != 0 ? TRUE : FALSE; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // ITextHost, in the interface's order.
  HDC TxGetDC() override;
  INT TxReleaseDC(HDC hdc) override;
  WINBOOL TxShowScrollBar(INT bar, WINBOOL show) override;
  WINBOOL TxEnableScrollBar(INT flags, INT arrows) override;
  WINBOOL TxSetScrollRange(INT bar, LONG minPos, INT maxPos, WINBOOL redraw) override;
  WINBOOL TxSetScrollPos(INT bar, INT pos, WINBOOL redraw) override;
  void TxInvalidateRect(LPCRECT rc, WINBOOL mode) override;
  void TxViewChange(WINBOOL update) override;
  WINBOOL TxCreateCaret(HBITMAP bitmap, INT width, INT height) override;
  WINBOOL TxShowCaret(WINBOOL show) override;
  WINBOOL TxSetCaretPos(INT x, INT y) override;
  WINBOOL TxSetTimer(UINT id, UINT timeout) override;
  void TxKillTimer(UINT id) override;
  void TxScrollWindowEx(INT dx, INT dy, LPCRECT scroll, LPCRECT clip, HRGN updateRegion, LPRECT update,
                        UINT flags) override;
  void TxSetCapture(WINBOOL capture) override;
  void TxSetFocus() override;
  void TxSetCursor(HCURSOR cursor, WINBOOL text) override;
  WINBOOL TxScreenToClient(LPPOINT point) override;
  WINBOOL TxClientToScreen(LPPOINT point) override;
  HRESULT TxActivate(LONG* oldState) override;
  HRESULT TxDeactivate(LONG newState) override;
  HRESULT TxGetClientRect(LPRECT rc) override;
  HRESULT TxGetViewInset(LPRECT rc) override;
  HRESULT TxGetCharFormat(const CHARFORMATW** format) override;
  HRESULT TxGetParaFormat(const PARAFORMAT** format) override;
  COLORREF TxGetSysColor(int index) override;
  HRESULT TxGetBackStyle(TXTBACKSTYLE* style) override;
  HRESULT TxGetMaxLength(DWORD* length) override;
  HRESULT TxGetScrollBars(DWORD* scrollBars) override;
  HRESULT TxGetPasswordChar(TCHAR* ch) override;
  HRESULT TxGetAcceleratorPos(LONG* position) override;
  HRESULT TxGetExtent(LPSIZEL extent) override;
  HRESULT OnTxCharFormatChange(const CHARFORMATW* format) override;
  HRESULT OnTxParaFormatChange(const PARAFORMAT* format) override;
  HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) override;
  HRESULT TxNotify(DWORD code, void* data) override;
  HIMC TxImmGetContext() override;
  void TxImmReleaseContext(HIMC context) override;
  HRESULT TxGetSelectionBarWidth(LONG* width) override;

 private:
  HWND HostWindow() const;
  void SetFlag(DWORD flag, BOOL on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
  void SignalPropertyChange(DWORD bit, DWORD value);
  // The default character format to the text services as a message as well: they read
  // the format their host reports only when they are created.
  void PushDefaultCharFormat();
  void BuildDefaultCharFormat();
  void BuildDefaultParaFormat();
  // Height in twips, effects, character set, pitch and family and face from the font.
  void TakeFontInto(const LOGFONTW& font);
};
