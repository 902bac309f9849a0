// The rich edit and its text host over the system's real text services, without a window:
// what the host tells the text services, the text operations, pictures and their
// reports, and what the control paints into a bitmap.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kit/DuiSystem.h"
#include "kit/controls/DuiRichEdit.h"
#include "kit/controls/RichEditLibrary.h"
#include "kit/controls/TxtWinHost.h"
#include "tests/kit/BitmapFile.h"
#include "tests/kit/KitFixture.h"
#include "tests/kit/PixelCanvas.h"
#include "tests/kit/TestControls.h"

namespace {

using Attributes = std::vector<std::pair<LPCWSTR, LPCWSTR>>;
using testsupport::PixelCanvas;

// Reads one device capability of the whole screen, such as LOGPIXELSX or LOGPIXELSY, and releases
// the screen's device context before returning. The tests use it so that expected twips and
// HIMETRIC values follow whatever dots per inch the machine runs at, not a fixed 96.
int ScreenDpi(int index) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, index);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// Fixture that starts a scratch kit and builds rich edits against a recording parent, with no
// window anywhere. The controls live in m_controls, so a reference returned by Make stays valid
// until the test clears that vector or ends.
class RichEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    m_kit.Start();
  }

  // A control loaded as the dialog loader does: attributes in order, "pos" last, then
  // the text host.
  CDuiRichEdit& Make(const Attributes& attributes, LPCWSTR pos = L"10,10,210,50") {
    // No owner dialog is given, and the fixture's recording parent is the parent; that parent
    // collects the events and redraws the tests inspect.
    auto edit = std::make_unique<CDuiRichEdit>(nullptr, &m_parent);
    // Attributes are applied in the vector's order, so a later entry in a test's list is applied
    // after an earlier one.
    for (const auto& [name, value] : attributes) edit->ApplyAttribute(name, value, TRUE);
    edit->ApplyAttribute(L"pos", pos, TRUE);
    edit->OnAttributesApplied();
    // Ownership moves into the vector. The returned reference points at the heap object, which
    // does not move when the vector grows.
    m_controls.push_back(std::move(edit));
    return *m_controls.back();
  }

  // A four-frame strip of plain colours.
  CString FramePicture(LPCWSTR name, COLORREF colour) {
    // A 64 by 16 bitmap cut into 16 by 16 frames gives four frames, all of the one colour.
    // Whichever frame the control draws, the pixels show that colour.
    m_kit.Write(name, kittest::BitmapFileBytes(64, 16, [colour](int, int) { return colour; }));
    return CString(name);
  }

  kittest::ScratchKit m_kit;
  // An object of the kit like the controls: a test that lets every object go frees it.
  std::unique_ptr<kittest::RecordingParent> m_parentObject =
      std::make_unique<kittest::RecordingParent>(CRect(0, 0, 400, 300), L"dlg");
  // A reference bound to the object m_parentObject holds; it is declared after the pointer, so the
  // pointer is built first. After m_parentObject.reset() the reference dangles, so the one test
  // that resets it must not use m_parent afterwards.
  kittest::RecordingParent& m_parent = *m_parentObject;
  // Declared last, so the controls are destroyed before the parent they point at.
  std::vector<std::unique_ptr<CDuiRichEdit>> m_controls;
};

// ---------------------------------------------------------------------------------------
// Registry and the library's life

TEST_F(RichEditTest, TagBuildsTheRichEditAfterTextAndTheKitFreesTheLibrary) {
  {
    // A parent local to this block, so the factory-built control and its parent are both gone
    // before the library checks that follow.
    kittest::RecordingParent parent;
    std::unique_ptr<CControlBase> control(
        DuiSystem::ObtainInstance()->CreateControlForTag(L"richedit", nullptr, &parent));
    ASSERT_NE(nullptr, dynamic_cast<CDuiRichEdit*>(control.get()));
    EXPECT_STREQ(L"richedit", control->GetTag());
    EXPECT_STREQ(L"div", control->GetBaseTag());
    // The base tag "div" also matches, while the check below shows that matching is
    // case-sensitive.
    EXPECT_TRUE(control->MatchesTag(L"div"));
    EXPECT_FALSE(control->MatchesTag(L"RichEdit"));
    EXPECT_TRUE(control->IsTabStop());
    std::vector<std::wstring> tags;
    // Tags are collected in the order the kit holds its factories, so a tag's index is its place
    // in that order.
    for (const auto& record : DuiSystem::ObtainInstance()->GetControlFactories()) tags.push_back(record->tagGetter());
    // Returns the tag's index, or tags.size() when the tag is absent.
    const auto at = [&](LPCWSTR tag) { return std::find(tags.begin(), tags.end(), tag) - tags.begin(); };
    EXPECT_LT(at(L"text"), at(L"richedit"));
    EXPECT_LT(at(L"richedit"), at(L"circle"));
  }

  Make({{L"title", L"loads the library"}});
  EXPECT_NE(nullptr, GetCreateTextServicesEntry());
  m_controls.clear();
  // Only the controls and the kit instance are gone here. The recording parent is still a live
  // object of the kit, so the library must stay loaded.
  DuiSystem::DestroyInstance();
  EXPECT_NE(nullptr, GetCreateTextServicesEntry()) << "freed while an object of the kit lives";
  // Dropping the last object of the kit is what frees the library; m_parent must not be touched
  // after this.
  m_parentObject.reset();
  EXPECT_EQ(nullptr, GetCreateTextServicesEntry()) << "the last object went and the library stayed";
}

// ---------------------------------------------------------------------------------------
// The text host

TEST_F(RichEditTest, HostWordWrapFollowsTheHorizontalScrollStyles) {
  struct Case {
    Attributes attributes;
    bool wraps;
  };
  // The default wraps. Either horizontal scrolling attribute turns word wrap off, while vertical
  // scrolling leaves it on.
  const Case cases[] = {
      {{}, true},
      {{{L"hscrollbar", L"1"}}, false},
      {{{L"autohscroll", L"true"}}, false},
      {{{L"vscrollbar", L"1"}, {L"autovscroll", L"1"}}, true},
  };
  for (const Case& c : cases) {
    CDuiRichEdit& edit = Make(c.attributes);
    ASSERT_NE(nullptr, edit.GetTextHost());
    // The pointer difference &c - cases gives the failing case's index.
    EXPECT_EQ(c.wraps, (edit.GetTextHost()->GetHostFlags() & CTxtWinHost::kWordWrap) != 0)
        << "case " << (&c - cases);
  }
}

TEST_F(RichEditTest, HostStyleAndPropertyBitsComeFromTheAttributes) {
  CDuiRichEdit& plain = Make({});
  CDuiRichEdit& edit = Make({{L"multiline", L"1"}, {L"readonly", L"1"}, {L"password", L"1"}, {L"rich", L"0"},
                             {L"vscrollbar", L"1"}});
  ASSERT_NE(nullptr, edit.GetTextHost());
  DWORD bits = 0;
  // Asking with the mask ~0u returns every bit the host sets. A plain box gives rich text, hidden
  // selection and word wrap.
  plain.GetTextHost()->TxGetPropertyBits(~0u, &bits);
  EXPECT_EQ(DWORD(TXTBIT_RICHTEXT | TXTBIT_HIDESELECTION | TXTBIT_WORDWRAP), bits)
      << "single-line by default although the stored style starts multi-line";
  EXPECT_EQ(0u, plain.GetHostStyle() & ES_MULTILINE);

  edit.GetTextHost()->TxGetPropertyBits(~0u, &bits);
  // rich="0" removes TXTBIT_RICHTEXT, and multiline, readonly and password each add their own bit.
  EXPECT_EQ(DWORD(TXTBIT_MULTILINE | TXTBIT_READONLY | TXTBIT_USEPASSWORD | TXTBIT_HIDESELECTION | TXTBIT_WORDWRAP),
            bits);
  edit.GetTextHost()->TxGetPropertyBits(TXTBIT_READONLY | TXTBIT_RICHTEXT, &bits);
  // Only requested bits come back: READONLY is set and RICHTEXT was cleared by rich="0", so
  // READONLY is the whole answer.
  EXPECT_EQ(DWORD(TXTBIT_READONLY), bits) << "masked by the request";
  DWORD scrollBars = 0;
  edit.GetTextHost()->TxGetScrollBars(&scrollBars);
  // A vertical scroll bar comes with ES_DISABLENOSCROLL, so the bar shows even when there is
  // nothing to scroll.
  EXPECT_EQ(DWORD(WS_VSCROLL | ES_DISABLENOSCROLL), scrollBars);
  WCHAR mask = 0;
  edit.GetTextHost()->TxGetPasswordChar(&mask);
  EXPECT_EQ(L'*', mask) << "a password box masks what it shows";
  plain.GetTextHost()->TxGetPasswordChar(&mask);
  // Zero means no mask character, so the text shows as typed.
  EXPECT_EQ(0, mask);
}

TEST_F(RichEditTest, HostAlignmentFontAndExtentInTheTextServicesUnits) {
  CDuiRichEdit& left = Make({});
  CDuiRichEdit& centred = Make({{L"align", L"center"}});
  CDuiRichEdit& right = Make({{L"align", L"right"}, {L"fontwidth", L"12"}, {L"font", L""}});
  EXPECT_EQ(PFA_LEFT, left.GetTextHost()->QueryHostAlignment());
  EXPECT_EQ(PFA_CENTER, centred.GetTextHost()->QueryHostAlignment());
  EXPECT_EQ(PFA_RIGHT, right.GetTextHost()->QueryHostAlignment());
  PARAFORMAT2 para = {};
  centred.QueryParagraphFormat(para);
  EXPECT_EQ(PFA_CENTER, para.wAlignment) << "the text services took the host's paragraph";

  const CHARFORMAT2W& format = right.GetTextHost()->GetDefaultCharFormat();
  // At 120 dots per inch the same 12-pixel font gives 12 * 1440 / 120 = 144 twips.
  EXPECT_EQ(12 * 1440 / ScreenDpi(LOGPIXELSY), format.yHeight) << "twips: 180 at 96 dots per inch";
  // The default format carries exactly these members: size, offset, face, charset, colour and the
  // bold, italic and underline bits, and no others.
  EXPECT_EQ(DWORD(CFM_SIZE | CFM_OFFSET | CFM_FACE | CFM_CHARSET | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE),
            format.dwMask & 0xFFFFFFFFu);

  const RECT rc = {10, 20, 10 + 254, 20 + 127};
  // The rectangle is 254 by 127 pixels; only its size reaches the extent, not its position.
  right.GetTextHost()->SetTextRect(&rc);
  const SIZEL extent = right.GetTextHost()->QueryHostExtent();
  EXPECT_EQ(MulDiv(254, 2540, ScreenDpi(LOGPIXELSX)), extent.cx) << "HIMETRIC: 6720 at 96 dots per inch";
  // At 96 dots per inch, 127 * 2540 / 96 is 3360.2, which MulDiv rounds to 3360.
  EXPECT_EQ(MulDiv(127, 2540, ScreenDpi(LOGPIXELSY)), extent.cy);
}

TEST_F(RichEditTest, HostTakesARequestedSizeBeforeTheControlHearsOfIt) {
  CDuiRichEdit& edit = Make({}, L"30,40,230,90");
  CTxtWinHost* host = edit.GetTextHost();
  RECT before = {};
  host->QueryHostTextRect(&before);
  REQRESIZE request = {};
  request.rc = {0, 0, 100, 40};
  // The host keeps its top-left corner and takes only the width and height of the requested
  // rectangle. A 100 by 40 request at the origin therefore spans before.left to before.left + 100.
  EXPECT_EQ(S_OK, host->TxNotify(EN_REQUESTRESIZE, &request));
  RECT after = {};
  host->QueryHostTextRect(&after);
  EXPECT_EQ(before.left, after.left);
  EXPECT_EQ(before.top, after.top);
  EXPECT_EQ(before.left + 100, after.right);
  EXPECT_EQ(before.top + 40, after.bottom);
}

TEST_F(RichEditTest, HostAnswersItsOwnInterfacesOnlyAndCountsPlainly) {
  CDuiRichEdit& edit = Make({});
  CTxtWinHost* host = edit.GetTextHost();
  // A baseline, because the text services may already hold references of their own.
  const ULONG count = host->GetRefCount();
  void* asUnknown = nullptr;
  void* asHost = nullptr;
  ASSERT_EQ(S_OK, host->QueryInterface(IID_IUnknown, &asUnknown));
  ASSERT_EQ(S_OK, host->QueryInterface(IID_ITextHost, &asHost));
  EXPECT_EQ(asUnknown, asHost);
  EXPECT_EQ(static_cast<ITextHost*>(host), asHost);
  // Each successful QueryInterface adds one reference, so the two queries raise the count by two.
  EXPECT_EQ(count + 2, host->GetRefCount());
  // Preset to a non-null value, so the check below proves that a failed query clears the out
  // pointer.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, host->QueryInterface(IID_ITextServices, &other));
  EXPECT_EQ(nullptr, other);
  // Gives back the two references the queries took, returning the count to the baseline.
  host->Release();
  host->Release();
  EXPECT_EQ(count, host->GetRefCount());
}

// ---------------------------------------------------------------------------------------
// Text

TEST_F(RichEditTest, TitleAndTextRoundTrip) {
  CDuiRichEdit& edit = Make({{L"title", L"abc"}});
  // IsCreated reports that the text services exist for this control.
  EXPECT_TRUE(edit.IsCreated());
  EXPECT_EQ(CString(L"abc"), edit.QueryText());
  edit.SetTitleAndRedraw(L"xyz");
  EXPECT_EQ(CString(L"xyz"), edit.QueryText());
  edit.AppendTextAtEnd(L"123", FALSE);
  EXPECT_EQ(CString(L"xyz123"), edit.QueryText());
  EXPECT_EQ(CString(L"xyz"), edit.GetTitleText()) << "the title is what was set, not what was typed";
  // The length counts the six characters of "xyz123".
  EXPECT_EQ(6, edit.QueryTextLength());
  edit.InsertTextAt(0, L">", FALSE);
  EXPECT_EQ(CString(L">xyz123"), edit.QueryText());
}

TEST_F(RichEditTest, InitialSelectionAndRangesStayInsideTheText) {
  CDuiRichEdit& edit = Make({{L"title", L"hello world"}, {L"startchar", L"0"}, {L"endchar", L"-1"}});
  long start = -5;
  long end = -5;
  // Preset to -5, so a call that writes nothing fails the checks below.
  edit.QuerySelectionBounds(start, end);
  EXPECT_EQ(0, start);
  EXPECT_GE(end, 11) << "start 0 and end -1 select the whole initial text (and its closing paragraph mark)";
  EXPECT_EQ(CString(L"hello world"), edit.QuerySelectedText());

  struct Range {
    long start, end;
    LPCWSTR text;
  };
  // An end of -1 runs to the text's end, and an end past it is clipped. A negative start is
  // clipped to 0, so -3..2 gives "he". Equal bounds give nothing, and a start past the end gives
  // nothing rather than a swapped range.
  const Range ranges[] = {
      {0, 5, L"hello"}, {6, -1, L"world"}, {6, 1000, L"world"}, {-3, 2, L"he"}, {7, 7, L""}, {9, 3, L""},
  };
  for (const Range& r : ranges) {
    EXPECT_EQ(CString(r.text), edit.QueryTextRange(r.start, r.end)) << r.start << ".." << r.end;
  }
  // Characters 6 and 7 of "hello world" are 'w' and 'o'.
  edit.ApplySelectionBounds(6, 8);
  EXPECT_EQ(CString(L"wo"), edit.QuerySelectedText());
}

TEST_F(RichEditTest, LinesOfAMultiLineText) {
  CDuiRichEdit& edit = Make({{L"multiline", L"1"}}, L"10,10,300,120");
  edit.SetTitleText(L"first\rsecond line\rthird");
  EXPECT_EQ(3, edit.QueryLineCount());
  // The line's text may keep its line end, so it is trimmed before comparing.
  EXPECT_EQ(CString(L"second line"), edit.QueryLineText(1, 100).TrimRight(L"\r\n"));
  EXPECT_EQ(CString(L"sec"), edit.QueryLineText(1, 3)) << "cut at the size given";
  EXPECT_EQ(CString(), edit.QueryLineText(1, 0));
  EXPECT_EQ(6, edit.QueryLineStart(1));
  EXPECT_EQ(1, edit.QueryLineOfChar(8));
}

TEST_F(RichEditTest, FileBesideTheProgramReplacesTheTitle) {
  // Builds UTF-16 little-endian bytes after a byte order mark, writing each character low byte
  // first.
  std::string utf16 = "\xFF\xFE";
  for (wchar_t ch : std::wstring(L"from file \x4E2D")) {
    utf16 += char(ch & 0xFF);
    utf16 += char(ch >> 8);
  }
  // substr(2) drops the byte order mark, so the file holds bare UTF-16 text, and the load must
  // still read it as such.
  m_kit.Write(L"notes.txt", utf16.substr(2));
  CDuiRichEdit& edit = Make({{L"title", L"title text"}, {L"file", L"notes.txt"}});
  EXPECT_EQ(CString(L"from file \x4E2D"), edit.QueryText());
  EXPECT_EQ(CString(L"title text"), edit.GetTitleText());

  // For a file that cannot be read, the title stays as the shown text. A later successful load
  // still replaces it.
  CDuiRichEdit& missing = Make({{L"title", L"kept"}, {L"file", L"absent.txt"}});
  EXPECT_EQ(CString(L"kept"), missing.QueryText());
  EXPECT_FALSE(missing.LoadTextFromFile(m_kit.File(L"absent.txt")));
  EXPECT_TRUE(missing.LoadTextFromFile(m_kit.File(L"notes.txt")));
  EXPECT_EQ(CString(L"from file \x4E2D"), missing.QueryText());
}

TEST_F(RichEditTest, FileTextEndsAtItsLastWholeCharacterOrFirstNul) {
  struct Case {
    std::string bytes;
    LPCWSTR text;
  };
  // Text ends at the last whole two-byte character or at the first NUL character, whichever comes
  // first. "a\0b\0\0\0c\0" stops at the zero pair at offset 4, giving "ab". "\x2D\x4E\x41" keeps
  // one whole character and drops the odd byte. A single byte gives no character at all.
  const Case cases[] = {
      {std::string("a\0b\0c\0", 6), L"abc"},
      // The odd last byte is half a character; the text must not run on past the data.
      {std::string("a\0b\0c\0d", 7), L"abc"},
      {std::string("\x2D\x4E", 2), L"\x4E2D"},
      {std::string("\x2D\x4E\x41", 3), L"\x4E2D"},
      {std::string("a\0b\0\0\0c\0", 8), L"ab"},
      {std::string("a\0\0\0\x42", 5), L"a"},
      {std::string("x", 1), L""},
      {std::string(), L""},
  };
  // One control is reused, so each load replaces the text of the previous case.
  CDuiRichEdit& edit = Make({{L"title", L"title text"}});
  for (const Case& c : cases) {
    m_kit.Write(L"odd.txt", c.bytes);
    // Every case loads successfully, even the empty file and the one-byte file.
    EXPECT_TRUE(edit.LoadTextFromFile(m_kit.File(L"odd.txt"))) << c.bytes.size() << " bytes";
    EXPECT_EQ(kittest::Narrow(c.text), kittest::Narrow(edit.QueryText())) << c.bytes.size() << " bytes";
  }
}

TEST_F(RichEditTest, MaximumCharactersBelowOneMeansTheDefault) {
  struct Case {
    LPCWSTR value;
    LONG limit;
  };
  // Values below one fall back to 32767; a positive value is taken as given.
  const Case cases[] = {{L"0", 32767}, {L"-4", 32767}, {L"12", 12}};
  for (const Case& c : cases) {
    CDuiRichEdit& edit = Make({{L"maxchar", c.value}});
    EXPECT_EQ(c.limit, edit.GetTextHost()->GetHostMaxLength()) << c.value;
    LRESULT told = 0;
    // The limit is read back from the text services themselves, which shows the host passed it on
    // and did not merely store it.
    edit.SendToTextServices(EM_GETLIMITTEXT, 0, 0, &told);
    EXPECT_EQ(c.limit, LONG(told))
        << "the text services were told: " << c.value;
  }
}

TEST_F(RichEditTest, ReturnKeyFilter) {
  CDuiRichEdit& edit = Make({{L"multiline", L"1"}, {L"title", L"ab"}});
  edit.ApplySelectionBounds(1, 1);
  edit.SetWantReturn(FALSE);
  // The filter still answers S_OK: the dropped key counts as handled.
  EXPECT_EQ(S_OK, edit.SendToTextServices(WM_KEYDOWN, VK_RETURN, 0, nullptr));
  EXPECT_EQ(CString(L"ab"), edit.QueryText()) << "dropped without wantreturn";
  edit.SetWantReturn(TRUE);
  // No WM_CHAR is sent, yet the key-down alone inserts the '\r' between the two letters.
  edit.SendToTextServices(WM_KEYDOWN, VK_RETURN, 0, nullptr);
  EXPECT_EQ(CString(L"a\rb"), edit.QueryText()) << "the key-down itself makes the paragraph";
}

// ---------------------------------------------------------------------------------------
// Pictures and their reports

TEST_F(RichEditTest, SmallPictureIsAButtonOnlyAsAFourFrameStrip) {
  // 64 by 16 makes four 16 by 16 frames and 32 by 16 makes two; only the four-frame strip becomes
  // a button.
  m_kit.Write(L"strip.bmp", kittest::BitmapFileBytes(64, 16, [](int, int) { return RGB(1, 2, 3); }));
  m_kit.Write(L"squares.bmp", kittest::BitmapFileBytes(32, 16, [](int, int) { return RGB(1, 2, 3); }));
  CDuiRichEdit& button = Make({{L"small-image", L"strip.bmp"}, {L"left-image", L"squares.bmp"}}, L"10,10,210,50");
  EXPECT_TRUE(button.IsSmallPictureButton());
  EXPECT_EQ(4, button.GetSmallFrameCount());
  EXPECT_EQ(CSize(16, 16), button.GetSmallFrameSize());
  EXPECT_EQ(2, button.GetLeftFrameCount());
  // The button sits 2 pixels inside the right edge: 208 - 16 = 192 to 208. It is centred in the
  // height 10..50: (40 - 16) / 2 = 12, which gives 22..38.
  EXPECT_EQ(CRect(210 - 16 - 2, 22, 210 - 2, 38), button.GetSmallPictureRect());
  EXPECT_EQ(CRect(12, 22, 28, 38), button.GetLeftPictureRect());
  // The text rectangle runs from past the left picture (10 + 16 + 6 = 32) to before the button
  // (210 - 16 - 3 = 191), and 4 pixels in from the top and bottom: 14..46.
  EXPECT_EQ(CRect(10 + 16 + 6, 14, 210 - 16 - 3, 46), button.GetTextRect());

  CDuiRichEdit& plain = Make({{L"small-image", L"squares.bmp"}}, L"10,60,210,100");
  EXPECT_FALSE(plain.IsSmallPictureButton());
  EXPECT_EQ(2, plain.GetSmallFrameCount());

  // A picture file that cannot be loaded fails with E_FAIL and leaves no left picture.
  EXPECT_EQ(E_FAIL, plain.ApplyAttribute(L"left-image", L"nothing.bmp", TRUE));
  EXPECT_EQ(E_FAIL, plain.ApplyAttribute(L"left-image", L"", TRUE));
  EXPECT_EQ(0, plain.GetLeftFrameCount());

  // Press and release on the button, then on the text, of each control.
  m_parent.events.clear();
  const CPoint onButton = button.GetSmallPictureRect().CenterPoint();
  button.HandleLeftButtonDown(0, onButton);
  button.HandleLeftButtonUp(0, onButton);
  button.HandleLeftButtonDown(0, CPoint(60, 30));
  button.HandleLeftButtonUp(0, CPoint(60, 30));
  const UINT id = button.GetObjectId();
  ASSERT_EQ(4u, m_parent.events.size());
  // The events come in the order of the presses. wParam is 1 on the button and 2 on the text;
  // lParam is 1 for a press and 2 for a release. Both id and event carry the control's object id.
  const std::pair<WPARAM, LPARAM> expected[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(id, m_parent.events[i].id);
    EXPECT_EQ(id, m_parent.events[i].event);
    EXPECT_EQ(expected[i].first, m_parent.events[i].wParam) << i;
    EXPECT_EQ(expected[i].second, m_parent.events[i].lParam) << i;
  }

  m_parent.events.clear();
  const CPoint onSquares = plain.GetSmallPictureRect().CenterPoint();
  plain.HandleLeftButtonDown(0, onSquares);
  // The press lands on the two-frame picture, which is not a button, so the parent hears nothing.
  EXPECT_TRUE(m_parent.events.empty()) << "square frames are no button";
}

TEST_F(RichEditTest, LooksFollowHoverFocusAndDisabling) {
  m_kit.Write(L"strip.bmp", kittest::BitmapFileBytes(64, 16, [](int, int) { return RGB(1, 2, 3); }));
  CDuiRichEdit& edit = Make({{L"small-image", L"strip.bmp"}}, L"10,10,210,50");
  const CPoint onText(60, 30);
  const CPoint onButton = edit.GetSmallPictureRect().CenterPoint();
  const CPoint outside(300, 200);
  struct Step {
    const char* what;
    std::function<BOOL()> act;
    BOOL changed;
    int picture, box;
  };
  // The picture and box states go 0 at rest, 1 hovered, 2 focused and 3 disabled, as these steps
  // and the disabled checks show. A move that changes nothing returns FALSE, and while focused,
  // moving away keeps state 2.
  const Step steps[] = {
      {"over the text", [&] { return edit.HandleMouseMove(0, onText); }, TRUE, 0, 1},
      {"over the button", [&] { return edit.HandleMouseMove(0, onButton); }, TRUE, 1, 1},
      {"again", [&] { return edit.HandleMouseMove(0, onButton); }, FALSE, 1, 1},
      {"away", [&] { return edit.HandleMouseMove(0, outside); }, TRUE, 0, 0},
      {"focused", [&] { return edit.SetKeyboardFocus(TRUE); }, TRUE, 2, 2},
      {"focused and away", [&] { return edit.HandleMouseMove(0, outside); }, FALSE, 2, 2},
      {"focus lost", [&] { return edit.SetKeyboardFocus(FALSE); }, TRUE, 0, 0},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(step.changed, step.act()) << step.what;
    EXPECT_EQ(step.picture, edit.GetPictureState()) << step.what;
    EXPECT_EQ(step.box, edit.GetBoxState()) << step.what;
  }
  m_parent.redraws.clear();
  edit.SetDisabledFlag(TRUE);
  // A disabled control ignores the move and reports no change.
  EXPECT_FALSE(edit.HandleMouseMove(0, onText)) << "a disabled box keeps its look";
  EXPECT_FALSE(edit.HandleLeftButtonDown(0, onButton));
  EXPECT_EQ(3, edit.GetBoxState());
  EXPECT_TRUE(m_parent.events.empty());
}

// ---------------------------------------------------------------------------------------
// Painting

// Pixels of the text rectangle that are far from the box colour: the ink of the glyphs.
struct Ink {
  int count = 0;
  COLORREF darkest = RGB(255, 255, 255);
};

// Starts with white and a channel sum of 3 * 255. A pixel replaces the darkest only when its sum
// is strictly lower, so with no ink at all the darkest stays white.
Ink InkIn(const PixelCanvas& canvas, const CRect& rc, COLORREF background) {
  Ink ink;
  int darkest = 3 * 255;
  for (int y = rc.top; y < rc.bottom; ++y) {
    for (int x = rc.left; x < rc.right; ++x) {
      const COLORREF c = canvas.At(x, y);
      // Pixels within 40 of the background are skipped, so slight blending with the background
      // colour is not counted as ink.
      if (testsupport::Near(c, background, 40)) continue;
      ++ink.count;
      const int sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
      if (sum < darkest) {
        darkest = sum;
        ink.darkest = c;
      }
    }
  }
  return ink;
}

TEST_F(RichEditTest, TextSitsOverTheBoxPictureWithoutABackground) {
  const COLORREF box = RGB(120, 200, 120);
  CDuiRichEdit& edit = Make({{L"image", FramePicture(L"box.bmp", box)}, {L"title", L"MMMM"},
                             {L"fontname", L"Tahoma"}, {L"fontwidth", L"20"}},
                            L"0,0,200,40");
  PixelCanvas canvas(200, 40);
  // White first, so any place the box picture fails to cover would fail the colour checks.
  canvas.Fill(RGB(255, 255, 255));
  edit.DrawContent(canvas.dc(), CRect(0, 0, 200, 40));
  EXPECT_TRUE(testsupport::Near(canvas.At(2, 2), box, 8)) << "the frame picture";
  EXPECT_TRUE(testsupport::Near(canvas.At(190, 30), box, 8)) << "no text background over the picture";
  const Ink ink = InkIn(canvas, edit.GetTextRect(), box);
  EXPECT_GT(ink.count, 20) << "the text is drawn";
  EXPECT_TRUE(testsupport::Near(ink.darkest, RGB(0, 0, 0), 60)) << "in the default black";
}

TEST_F(RichEditTest, PasswordShowsTheSameMaskForAnyText) {
  // Each call builds a new control at the same place and returns its own painted canvas.
  auto paint = [&](LPCWSTR password, LPCWSTR text) {
    CDuiRichEdit& edit = Make({{L"password", password}, {L"title", text}, {L"fontname", L"Tahoma"},
                               {L"fontwidth", L"20"}},
                              L"0,0,200,40");
    auto canvas = std::make_unique<PixelCanvas>(200, 40);
    canvas->Fill(RGB(255, 255, 255));
    edit.DrawContent(canvas->dc(), CRect(0, 0, 200, 40));
    return canvas;
  };
  // Counts the pixels that differ, walking the first canvas's size; all canvases here are 200 by
  // 40.
  auto differ = [](const PixelCanvas& a, const PixelCanvas& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) count += a.At(x, y) != b.At(x, y) ? 1 : 0;
    }
    return count;
  };
  auto maskedNarrow = paint(L"1", L"iiiiii");
  auto maskedWide = paint(L"1", L"WWWWWW");
  auto plainNarrow = paint(L"0", L"iiiiii");
  auto plainWide = paint(L"0", L"WWWWWW");
  EXPECT_GT(InkIn(*maskedNarrow, CRect(0, 0, 200, 40), RGB(255, 255, 255)).count, 20) << "the mask shows";
  // The same six-letter length is masked into identical pixels, whichever letters are typed.
  EXPECT_EQ(0, differ(*maskedNarrow, *maskedWide)) << "masked texts of one length look alike";
  EXPECT_GT(differ(*plainNarrow, *plainWide), 20) << "unmasked they differ";
  EXPECT_GT(differ(*maskedWide, *plainWide), 20);
}

TEST_F(RichEditTest, DisablingGreysTheTextAndEnablingKeepsTheAutomaticColour) {
  CDuiRichEdit& edit = Make({{L"title", L"MMMM"}, {L"crtext", L"E01010"}, {L"fontname", L"Tahoma"},
                             {L"fontwidth", L"20"}},
                            L"0,0,200,40");
  // Paints onto a fresh white canvas on each call and returns the darkest ink in the text
  // rectangle.
  auto darkest = [&] {
    PixelCanvas canvas(200, 40);
    canvas.Fill(RGB(255, 255, 255));
    edit.DrawContent(canvas.dc(), CRect(0, 0, 200, 40));
    return InkIn(canvas, edit.GetTextRect(), RGB(255, 255, 255)).darkest;
  };
  auto reddish = [](COLORREF c) { return GetRValue(c) > GetGValue(c) + 80; };
  EXPECT_TRUE(reddish(darkest())) << "crtext";
  edit.SetDisabledFlag(TRUE);
  EXPECT_EQ(3, edit.GetBoxState());
  EXPECT_EQ(3, edit.GetPictureState());
  // Disabling switches the text to the system's colour instead of the crtext colour.
  EXPECT_FALSE(reddish(darkest())) << "the system's colour while disabled";
  edit.SetDisabledFlag(FALSE);
  EXPECT_EQ(0, edit.GetBoxState());
  // Enabling again brings back the automatic colour, not the crtext colour.
  EXPECT_FALSE(reddish(darkest())) << "the automatic colour stays after enabling";
}

// Run with both rich edit libraries disabled (see tests/CMakeLists.txt): the control still
// shows its box and answers the empty value of every type.
class RichEditWithoutLibrary : public RichEditTest {};

TEST_F(RichEditWithoutLibrary, ShowsItsBoxAndAnswersEmptyValues) {
  // A probe: if riched20.dll loads, the library is present and the test skips. The probe's own
  // reference is freed at once.
  HMODULE library = LoadLibraryW(L"riched20.dll");
  if (library != nullptr) {
    FreeLibrary(library);
    GTEST_SKIP() << "the rich edit library is present in this run";
  }
  const COLORREF box = RGB(200, 120, 40);
  CDuiRichEdit& edit = Make({{L"image", FramePicture(L"box.bmp", box)}, {L"title", L"shown nowhere"}},
                            L"0,0,120,30");
  // Without the library there is no text host, yet the control is still built.
  EXPECT_EQ(nullptr, edit.GetTextHost());
  EXPECT_FALSE(edit.IsCreated());
  PixelCanvas canvas(120, 30);
  canvas.Fill(RGB(255, 255, 255));
  edit.DrawContent(canvas.dc(), CRect(0, 0, 120, 30));
  EXPECT_TRUE(testsupport::Near(canvas.At(60, 15), box, 8));

  // S_FALSE says that no text services took the message.
  EXPECT_EQ(S_FALSE, edit.SendToTextServices(WM_CHAR, 'a', 0, nullptr));
  edit.SetTitleText(L"new title");
  // The title is still stored, even though nothing shows it.
  EXPECT_EQ(CString(L"new title"), edit.GetTitleText());
  EXPECT_EQ(CString(), edit.QueryText());
  EXPECT_EQ(0, edit.QueryTextLength());
  EXPECT_EQ(CString(), edit.QueryTextRange(0, -1));
  EXPECT_EQ(CString(), edit.QuerySelectedText());
  EXPECT_EQ(CString(), edit.QueryLineText(0, 10));
  EXPECT_EQ(0, edit.QueryLineCount());
  EXPECT_FALSE(edit.IsTextModified());
  EXPECT_FALSE(edit.UndoEdit());
  CHARFORMAT2W format = {};
  EXPECT_FALSE(edit.ApplyDefaultCharFormat(format));
  EXPECT_EQ(nullptr, edit.QueryDropTarget());
  EXPECT_FALSE(edit.LoadTextFromFile(L"anything.txt"));

  // The recording parent is told the edit owns the focus before the edit is told it has it.
  m_parent.focus = &edit;
  EXPECT_TRUE(edit.SetKeyboardFocus(TRUE));
  EXPECT_EQ(2, edit.GetBoxState());
  // The key-down is still reported as handled without text services.
  EXPECT_TRUE(edit.HandleKeyDown('A', 1, 0));
  edit.SetDisabledFlag(TRUE);
  EXPECT_EQ(3, edit.GetBoxState());
}

}  // namespace
