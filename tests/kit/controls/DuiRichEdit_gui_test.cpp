// The rich edit in a real dialog, typed into with real key presses: the characters keys
// make, Enter and its two filters, the editing shortcuts, the length limit.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/DlgBase.h"
#include "kit/DuiSystem.h"
#include "kit/controls/DuiRichEdit.h"
#include "platform/MessagePump.h"
#include "tests/kit/BitmapFile.h"
#include "tests/kit/KitFixture.h"
#include "tests/kit/PixelCanvas.h"
#include "tests/support/KeyboardInput.h"
#include "tests/support/MessagePumping.h"

namespace {

constexpr UINT kTemplate = 102;

// The program's pump: the dialog pre-translates the key presses.
void PumpPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) platform::PumpMessage(&msg);
}

void Dispatch(MSG* msg) { platform::PumpMessage(msg); }

class RichEditInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"));
    m_kit.Start();
  }
  void TearDown() override {
    m_dialog.reset();
    PumpPending();
  }

  // A shown dialog holding the given controls, active and with the keyboard focus.
  CDlgBase& Open(const std::string& body) {
    const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"320\" height=\"200\">"
                            "<body>" + body + "</body></dlg>\n";
    m_dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
    m_dialog->SetXmlSource(CString(xml.c_str()));
    EXPECT_TRUE(m_dialog->Create(kTemplate));
    m_dialog->ShowWindow(SW_SHOW);
    m_dialog->SetForegroundWindow();
    m_dialog->SetFocus();
    PumpPending();
    EXPECT_TRUE(testsupport::PumpUntil([&] { return GetForegroundWindow() == m_dialog->m_hWnd; }));
    return *m_dialog;
  }

  CDuiRichEdit& Edit(LPCWSTR name) {
    auto* edit = dynamic_cast<CDuiRichEdit*>(m_dialog->FindControlByName(name));
    EXPECT_NE(nullptr, edit);
    return *edit;
  }

  // The edit takes the dialog's focus, empty or with text and the caret at its end.
  CDuiRichEdit& Focused(LPCWSTR name, LPCWSTR text = L"") {
    CDuiRichEdit& edit = Edit(name);
    m_dialog->MoveKeyboardFocus(&edit);
    edit.SetTitleText(text);
    edit.ApplySelectionBounds(-1, -1);
    return edit;
  }

  static void Press(WORD key, unsigned modifiers = testsupport::kNoModifier) {
    ASSERT_TRUE(testsupport::PressKeyAndWait(key, modifiers, &Dispatch)) << "key " << key << " never arrived";
  }

  kittest::ScratchKit m_kit;
  std::unique_ptr<CDlgBase> m_dialog;
};

const char kOneEdit[] = "<richedit name=\"e\" pos=\"10,10,300,40\" fontname=\"Tahoma\" fontwidth=\"14\"/>";

TEST_F(RichEditInputTest, KeysTypeWhatTheKeyboardMakes) {
  Open(kOneEdit);
  struct Case {
    WORD key;
    bool shift;
    LPCWSTR typed;
  };
  const Case cases[] = {
      {'A', false, L"a"},           {'A', true, L"A"},          {'7', false, L"7"},
      {'2', true, L"@"},            {'9', true, L"("},          {VK_SPACE, false, L" "},
      {VK_OEM_1, false, L";"},      {VK_OEM_1, true, L":"},     {VK_OEM_7, false, L"'"},
      {VK_OEM_7, true, L"\""},      {VK_OEM_COMMA, false, L","}, {VK_OEM_COMMA, true, L"<"},
      {VK_OEM_PERIOD, false, L"."}, {VK_OEM_2, false, L"/"},    {VK_OEM_2, true, L"?"},
      {VK_OEM_MINUS, false, L"-"},  {VK_OEM_MINUS, true, L"_"}, {VK_OEM_PLUS, false, L"="},
      {VK_OEM_PLUS, true, L"+"},    {VK_OEM_4, false, L"["},    {VK_OEM_6, true, L"}"},
      {VK_OEM_5, false, L"\\"},     {VK_OEM_3, false, L"`"},    {VK_OEM_3, true, L"~"},
      {VK_NUMPAD1, false, L"1"},    {VK_NUMPAD0, false, L"0"},  {VK_MULTIPLY, false, L"*"},
      {VK_ADD, false, L"+"},        {VK_SUBTRACT, false, L"-"}, {VK_DIVIDE, false, L"/"},
  };
  for (const Case& c : cases) {
    CDuiRichEdit& edit = Focused(L"e");
    if (c.shift) {
      Press(c.key, testsupport::kShift);
    } else {
      Press(c.key);
    }
    EXPECT_EQ(CString(c.typed), edit.QueryText()) << "key 0x" << std::hex << c.key << (c.shift ? " with Shift" : "");
  }
}

TEST_F(RichEditInputTest, EditingKeysAndTheLengthLimit) {
  Open(std::string(kOneEdit) + "<richedit name=\"short\" pos=\"10,50,300,80\" maxchar=\"3\"/>");
  CDuiRichEdit& edit = Focused(L"e", L"abc");
  Press(VK_BACK);
  EXPECT_EQ(CString(L"ab"), edit.QueryText());
  Press(VK_LEFT);
  Press(VK_DELETE);
  EXPECT_EQ(CString(L"a"), edit.QueryText());

  CDuiRichEdit& limited = Focused(L"short");
  for (WORD key : {'A', 'B', 'C', 'D', 'E'}) Press(key);
  EXPECT_EQ(CString(L"abc"), limited.QueryText());

  // A rich edit without the focus takes no keys.
  Press('Q');
  EXPECT_EQ(CString(L"a"), edit.QueryText());
}

// A "maxchar" below the text the box starts with limits typing only: the title, a file's
// text and a title set later show whole, and nothing is logged. At its full text the box
// takes no key; shortened below the limit it takes keys up to "maxchar" again, not up to
// the length it started with.
TEST_F(RichEditInputTest, SmallMaxcharLimitsTypingNotTheStartingText) {
  const std::string start = "abcdefghijklmnopqrstuvwxyz!";  // 27 characters
  std::string fileBytes;
  for (char ch : start) fileBytes += std::string{ch, '\0'};
  m_kit.Write(L"start.txt", fileBytes);
  Open("<richedit name=\"title\" pos=\"10,10,300,40\" maxchar=\"10\" title=\"" + start + "\"/>"
       "<richedit name=\"file\" pos=\"10,50,300,80\" maxchar=\"10\" file=\"start.txt\"/>"
       "<richedit name=\"set\" pos=\"10,90,300,120\" maxchar=\"10\"/>");
  Edit(L"set").SetTitleText(CString(start.c_str()));
  for (LPCWSTR name : {L"title", L"file", L"set"}) {
    SCOPED_TRACE(kittest::Narrow(name));
    CDuiRichEdit& edit = Edit(name);
    EXPECT_EQ(start, kittest::Narrow(edit.QueryText()));
    m_dialog->MoveKeyboardFocus(&edit);
    edit.ApplySelectionBounds(27, 27);
    Press('Q');
    EXPECT_EQ(start, kittest::Narrow(edit.QueryText())) << "typed past maxchar";
    edit.ApplySelectionBounds(8, 27);
    edit.ClearSelectionText();
    for (WORD key : {'A', 'B', 'C', 'D'}) Press(key);
    EXPECT_EQ("abcdefghab", kittest::Narrow(edit.QueryText()));
  }
  EXPECT_EQ(std::vector<std::string>{}, kittest::ErrorLines(m_kit.File(L"kit.log")));
}

// Disabling does not move the dialog's focus; the box takes no keys until enabled again.
TEST_F(RichEditInputTest, DisabledBoxTakesNoKeys) {
  Open(kOneEdit);
  CDuiRichEdit& edit = Focused(L"e", L"abc");
  edit.SetDisabledAndRedraw(TRUE);
  ASSERT_EQ(&edit, m_dialog->GetKeyboardFocusOwner());
  Press('Q');
  Press(VK_BACK);
  Press(VK_LEFT);
  Press(VK_DELETE);
  Press(VK_RETURN);
  Press('X', testsupport::kControl);
  EXPECT_EQ(CString(L"abc"), edit.QueryText());
  edit.SetDisabledAndRedraw(FALSE);
  Press('Q');
  EXPECT_EQ(CString(L"abcq"), edit.QueryText()) << "the caret stayed at the end";
}

// A person clicks into the box and types: the press gives it the dialog's focus.
TEST_F(RichEditInputTest, ClickThenType) {
  CDlgBase& dlg = Open(kOneEdit);
  CDuiRichEdit& edit = Edit(L"e");
  CPoint at = edit.GetBounds().CenterPoint();
  dlg.ClientToScreen(&at);
  SetCursorPos(at.x, at.y);
  ASSERT_TRUE(testsupport::PumpUntil([&] {
    PumpPending();
    return dlg.GetHoveredControl() == &edit;
  }));
  testsupport::PressAndRelease();
  ASSERT_TRUE(testsupport::PumpUntil([&] {
    PumpPending();
    return dlg.GetKeyboardFocusOwner() == &edit && !dlg.IsLeftDown();
  }));
  Press('H');
  Press('I');
  EXPECT_EQ(CString(L"hi"), edit.QueryText());
}

TEST_F(RichEditInputTest, EnterFollowsWantReturnAndWantCtrlReturn) {
  Open("<richedit name=\"both\" multiline=\"1\" pos=\"10,10,300,50\"/>"
       "<richedit name=\"none\" multiline=\"1\" wantreturn=\"0\" pos=\"10,60,300,100\"/>"
       "<richedit name=\"plain\" multiline=\"1\" wantctrlreturn=\"0\" pos=\"10,110,300,150\"/>");
  CDuiRichEdit& both = Focused(L"both", L"ab");
  both.ApplySelectionBounds(1, 1);
  Press(VK_RETURN);
  EXPECT_EQ(CString(L"a\rb"), both.QueryText());

  CDuiRichEdit& none = Focused(L"none", L"ab");
  none.ApplySelectionBounds(1, 1);
  Press(VK_RETURN);
  Press(VK_RETURN, testsupport::kControl);
  EXPECT_EQ(CString(L"ab"), none.QueryText());

  CDuiRichEdit& plain = Focused(L"plain", L"ab");
  plain.ApplySelectionBounds(1, 1);
  Press(VK_RETURN, testsupport::kControl);
  EXPECT_EQ(CString(L"ab"), plain.QueryText()) << "Ctrl+Enter filtered";
  Press(VK_RETURN);
  EXPECT_EQ(CString(L"a\rb"), plain.QueryText());
}

TEST_F(RichEditInputTest, ControlShortcutsEditInsteadOfTyping) {
  Open(kOneEdit);
  CDuiRichEdit& edit = Focused(L"e", L"keep me");
  Press('A', testsupport::kControl);
  EXPECT_EQ(CString(L"keep me"), edit.QueryText());
  long start = -1;
  long end = -1;
  edit.QuerySelectionBounds(start, end);
  EXPECT_EQ(0, start);
  EXPECT_GE(end, 7) << "Ctrl+A selected everything";
  EXPECT_EQ(CString(L"keep me"), edit.QuerySelectedText());
  Press('C', testsupport::kControl);
  EXPECT_EQ(CString(L"keep me"), edit.QueryText());
  // Pasted at the end, the copy shows as a second "keep me".
  edit.ApplySelectionBounds(-1, -1);
  Press('V', testsupport::kControl);
  EXPECT_EQ(CString(L"keep mekeep me"), edit.QueryText()) << "Ctrl+V pastes what Ctrl+C copied";
  Press('A', testsupport::kControl);
  Press('Z');
  EXPECT_EQ(CString(L"z"), edit.QueryText()) << "typing replaces the selection";
}

// Puts text on the clipboard as the user's copy in another program would.
bool PutOnClipboard(HWND owner, const std::wstring& text) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool put = false;
  if (memory != nullptr) {
    memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!put) GlobalFree(memory);
  }
  CloseClipboard();
  return put;
}

// A paste is cut to the room the limit leaves, counting the selection it replaces as room,
// as typing is: with a small "maxchar", with one above the kit's own limit and a long text,
// and with none (the kit's own limit). A paste that fits goes in whole; a read-only box
// takes none. Ctrl+V and a handler's paste alike.
TEST_F(RichEditInputTest, PasteIsCutToTheLimit) {
  Open("<richedit name=\"ten\" pos=\"10,10,300,40\" maxchar=\"10\"/>"
       "<richedit name=\"large\" pos=\"10,50,300,80\" maxchar=\"50000\"/>"
       "<richedit name=\"plain\" pos=\"10,90,300,120\"/>"
       "<richedit name=\"lines\" pos=\"10,130,300,160\" maxchar=\"10\" multiline=\"1\"/>"
       "<richedit name=\"fixed\" pos=\"10,165,300,195\" maxchar=\"10\" readonly=\"1\"/>");
  const std::wstring digits = L"0123456789ABCDEFGHIJKL";  // 22 characters
  const std::wstring longText(40000, L'x');
  const struct Case {
    const char* name;
    LPCWSTR edit;
    std::wstring start;
    long selStart, selEnd;  // -1, -1: the caret at the end
    std::wstring pasted;
    std::wstring kept;
  } cases[] = {
      {"maxchar 10", L"ten", L"abcdef", -1, -1, digits, L"abcdef0123"},
      {"maxchar 10 over a selection", L"ten", L"abcdefghij", 2, 5, digits, L"ab012fghij"},
      {"maxchar 10, full", L"ten", L"abcdefghij", -1, -1, digits, L"abcdefghij"},
      {"maxchar 10, in the middle", L"ten", L"ab", 1, 1, digits, L"a01234567b"},
      {"maxchar 10, a line end is one character", L"lines", L"abcdef", -1, -1, L"12\r\n34", L"abcdef12\r3"},
      {"maxchar 10, fits", L"ten", L"ab", 1, 1, L"0123", L"a0123b"},
      {"maxchar 10, read-only", L"fixed", L"ab", 1, 1, digits, L"ab"},
      {"maxchar 50000", L"large", longText, -1, -1, std::wstring(20001, L'y'), longText + std::wstring(10000, L'y')},
      {"no maxchar", L"plain", std::wstring(32760, L'x'), -1, -1, digits, std::wstring(32760, L'x') + L"0123456"},
  };
  for (const bool byKeys : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (byKeys ? ", Ctrl+V" : ", by a handler"));
      ASSERT_TRUE(PutOnClipboard(m_dialog->m_hWnd, c.pasted));
      CDuiRichEdit& edit = Focused(c.edit, c.start.c_str());
      edit.ApplySelectionBounds(c.selStart, c.selEnd);
      if (byKeys) {
        Press('V', testsupport::kControl);
      } else {
        edit.PasteFromClipboard();
      }
      EXPECT_EQ(long(c.kept.size()), edit.QueryTextLength());
      EXPECT_TRUE(edit.QueryText() == CString(c.kept.c_str())) << "the pasted text is cut at its start, in place";
    }
  }
  // One undo takes the whole cut paste back.
  ASSERT_TRUE(PutOnClipboard(m_dialog->m_hWnd, digits));
  CDuiRichEdit& edit = Focused(L"ten", L"abcdef");
  edit.DiscardUndoHistory();
  Press('V', testsupport::kControl);
  Press('Z', testsupport::kControl);
  EXPECT_EQ(CString(L"abcdef"), edit.QueryText());
}

// What the screen shows: two password boxes typed into with different letters show the
// same mask over their box picture.
TEST_F(RichEditInputTest, PasswordIsMaskedOnTheScreen) {
  const COLORREF box = RGB(150, 210, 240);
  m_kit.Write(L"box.bmp", kittest::BitmapFileBytes(64, 16, [box](int, int) { return box; }));
  const std::string style = "password=\"1\" image=\"box.bmp\" fontname=\"Tahoma\" fontwidth=\"20\"";
  CDlgBase& dlg = Open("<richedit name=\"narrow\" pos=\"10,10,210,50\" " + style + "/>" +
                       "<richedit name=\"wide\" pos=\"10,60,210,100\" " + style + "/>");
  CDuiRichEdit& narrow = Focused(L"narrow");
  for (WORD key : {'I', 'I', 'I', 'I'}) Press(key);
  CDuiRichEdit& wide = Focused(L"wide");
  for (WORD key : {'W', 'W', 'W', 'W'}) Press(key, testsupport::kShift);
  EXPECT_EQ(CString(L"iiii"), narrow.QueryText());
  EXPECT_EQ(CString(L"WWWW"), wide.QueryText());
  // No caret on the screen while the pixels are read.
  dlg.MoveKeyboardFocus(nullptr);
  ::RedrawWindow(dlg.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  PumpPending();

  testsupport::PixelCanvas screen(320, 110);
  HDC dc = GetDC(dlg.m_hWnd);
  BitBlt(screen.hdc(), 0, 0, 320, 110, dc, 0, 0, SRCCOPY);
  ReleaseDC(dlg.m_hWnd, dc);
  int ink = 0;
  int differ = 0;
  for (int y = 10; y < 50; ++y) {
    for (int x = 10; x < 210; ++x) {
      const COLORREF top = screen.At(x, y);
      ink += testsupport::Near(top, box, 40) ? 0 : 1;
      differ += top != screen.At(x, y + 50) ? 1 : 0;
    }
  }
  EXPECT_TRUE(testsupport::Near(screen.At(14, 14), box, 8)) << "the box picture";
  EXPECT_GT(ink, 20) << "the mask is drawn over the box";
  EXPECT_EQ(0, differ) << "four masked letters look alike whatever they are";
}

// Content far past a rich edit's limit is cut to it before the text services see it (they
// would lay out every line first, for minutes), and each cut control says so in one line
// naming its dialog's file. The limit is the kit's own, or a larger "maxchar": a smaller one
// does not shrink it. A "maxchar" far past what the text services lay out in a few seconds
// is cut too, and so is a text of more lines than they lay out in a second, however short.
// A CR LF is one character to the text services and to the cut.
class RichEditContentLimit : public RichEditInputTest {};

TEST_F(RichEditContentLimit, ContentPastTheLimitIsCutBeforeItIsLaidOut) {
  auto lines = [](int count, const std::string& line) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line;
    return text;
  };
  std::string fileText;
  for (int i = 0; i < 8000; ++i) fileText += std::string("l\0i\0n\0e\0\n\0", 10);
  m_kit.Write(L"long.txt", fileText);
  const std::string over = lines(8000, "line&#10;");  // 40,000 characters
  const struct Case {
    const char* name;
    std::string attributes;
    long kept;
  } cases[] = {
      {"plain", "title=\"" + over + "\"", 32767},
      {"zero", "maxchar=\"0\" title=\"" + over + "\"", 32767},
      {"hundred", "maxchar=\"100\" title=\"" + lines(400, std::string(99, 'x') + "&#10;") + "\"", 32767},
      {"crlf", "maxchar=\"33001\" title=\"" + lines(400, std::string(98, 'x') + "&#13;&#10;") + "\"", 33001},
      {"huge", "maxchar=\"500000\" title=\"" + lines(1000, std::string(79, 'x') + "&#10;") + "\"",
       CDuiRichEdit::kMaxMarkupCharacterLimit},
      {"breaks", "title=\"" + lines(10000, "&#10;") + "\"", CDuiRichEdit::kMaxLines - 1},
      {"short", "maxchar=\"5\" title=\"abcde\"", 5},
      {"file", "file=\"long.txt\"", 32767},
  };
  std::string body;
  for (const Case& c : cases) body += std::string("<richedit name=\"") + c.name + "\" pos=\"10,10,300,40\" multiline=\"1\" " + c.attributes + "/>";
  m_kit.Write(L"xml\\edits.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"320\" height=\"200\"><body>" + body +
                  "</body></dlg>\n");
  m_dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
  m_dialog->SetXmlName(L"edits.xml");
  ASSERT_TRUE(m_dialog->Create(kTemplate));
  m_dialog->ShowWindow(SW_SHOW);
  m_dialog->UpdateWindow();
  PumpPending();

  for (const Case& c : cases) {
    CDuiRichEdit& edit = Edit(CString(c.name));
    EXPECT_EQ(c.kept, edit.QueryTextLength()) << c.name;
  }
  const std::string limit = std::to_string(CDuiRichEdit::kMaxMarkupCharacterLimit);
  const std::vector<std::string> expected = {
      "Load richedit \"plain\" of edits.xml: its text is cut to its limit of 32767 characters",
      "Load richedit \"zero\" of edits.xml: its text is cut to its limit of 32767 characters",
      "Load richedit \"hundred\" of edits.xml: its text is cut to its limit of 32767 characters",
      "Load richedit \"crlf\" of edits.xml: its text is cut to its limit of 33001 characters",
      "Load richedit \"huge\" of edits.xml: its maxchar 500000 is past the most a rich edit takes from markup, " +
          limit + " characters",
      "Load richedit \"huge\" of edits.xml: its text is cut to its limit of " + limit + " characters",
      "Load richedit \"breaks\" of edits.xml: its text is cut to its limit of " +
          std::to_string(CDuiRichEdit::kMaxLines) + " lines",
      "Load richedit \"file\" of edits.xml: its text is cut to its limit of 32767 characters",
  };
  EXPECT_EQ(expected, kittest::ErrorLines(m_kit.File(L"kit.log")));
}

}  // namespace
