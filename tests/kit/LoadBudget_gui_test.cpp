// What one load parses, of every kind, draws from one budget, paid each time a document is
// parsed: at the limit everything is read and nothing is logged; past it the load is
// refused as one past its controls is (a file loaded on its own keeps the whole elements
// before the one that passed it), never an element with part of its markup, and one ERROR
// names the file and the limit. The limits are lowered for the tests so that small files
// reach them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/ControlBudget.h"
#include "kit/ControlFactoryRecord.h"
#include "kit/DlgBase.h"
#include "kit/DlgPopup.h"
#include "kit/DuiHandler.h"
#include "kit/DuiPanel.h"
#include "kit/DuiScrollVertical.h"
#include "kit/DuiSystem.h"
#include "kit/XmlAccess.h"
#include "kit/controls/DlgSkin.h"
#include "kit/controls/DuiComboBox.h"
#include "kit/controls/DuiMenu.h"
#include "kit/controls/PopupList.h"
#include "kit/lists/DuiGridCtrl.h"
#include "kit/lists/DuiTabCtrl.h"
#include "kit/lists/DuiTreeCtrl.h"
#include "platform/TextConvert.h"
#include "tests/kit/BitmapFile.h"
#include "tests/kit/KitFixture.h"
#include "tests/kit/PackageBuilder.h"
#include "tests/support/MessagePumping.h"

namespace {

std::string Repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

std::string DialogFile(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<dlg width=\"300\" height=\"200\"><body>" + body + "</body></dlg>\n";
}

std::string Narrow(const CString& text) {
  std::string out;
  WideToUtf8(text.GetString(), out);
  return out;
}

// A control that keeps every attribute applied to it, as "name=value", in order.
class RecordingControl : public CControlBase {
 public:
  using CControlBase::CControlBase;
  static LPCWSTR GetFactoryTag() { return L"recording"; }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  BOOL MatchesTag(LPCTSTR tag) const override { return wcscmp(tag, GetFactoryTag()) == 0; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override {
    applied.push_back(Narrow(name + L"=" + value));
    return CControlBase::ApplyAttribute(name, value, loading);
  }
  std::vector<std::string> applied;
};

// Opens a dialog from its ready call, the way an application's popup may.
class OpensDialogWhenReady : public CDuiHandler {
 public:
  void OnObjectReady() override {
    opened = std::make_unique<CDlgBase>(102, nullptr);
    opened->SetXmlName(L"dlg_opened.xml");
    opened->Create(102);
  }
  std::unique_ptr<CDlgBase> opened;
};

// The characters of every attribute value in xml (written without quotes or references).
size_t ValueCharacters(const std::string& xml) {
  size_t count = 0;
  for (size_t at = xml.find("=\""); at != std::string::npos; at = xml.find("=\"", at)) {
    const size_t end = xml.find('"', at + 2);
    count += end - (at + 2);
    at = end + 1;
  }
  return count;
}

class LoadBudgetTest : public ::testing::Test {
 public:
  kittest::ScratchKit m_kit;
  std::unique_ptr<CDlgBase> m_dialog;

  template <typename T>
  T* Named(LPCWSTR name) {
    return dynamic_cast<T*>(m_dialog->FindControlByName(name));
  }

 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml",
                kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"));
    m_kit.Start();
  }
  void TearDown() override {
    Close();
    kit::ControlBudget::SetMarkupLimitForTest(0);
    kit::ControlBudget::SetElementLimitForTest(0);
    kit::ControlBudget::SetAttributeLimitForTest(0);
    kit::ControlBudget::SetTextLimitForTest(0);
  }

  // Builds the dialog of xml\<name> with an empty log; false when it was refused.
  bool Open(LPCWSTR name, const std::string& file) {
    Close();
    m_kit.Write((CString(L"xml\\") + name).GetString(), file);
    EXPECT_TRUE(testsupport::WriteFileBytes(m_kit.File(L"kit.log"), ""));
    m_dialog = std::make_unique<CDlgBase>(102, nullptr);
    m_dialog->SetXmlName(name);
    const bool made = m_dialog->Create(102) != FALSE;
    testsupport::PumpPending();
    return made && ::IsWindow(m_dialog->GetSafeHwnd());
  }
  void Close() {
    if (m_dialog == nullptr) return;
    if (::IsWindow(m_dialog->GetSafeHwnd())) m_dialog->DestroyWindow();
    m_dialog.reset();
    testsupport::PumpPending();
  }
  std::vector<std::string> Errors() { return kittest::ErrorLines(m_kit.File(L"kit.log")); }
  // A dialog of one combo box "k" holding boxItems entries of its own, in a list
  // listHeight high whose file xml\list.xml holds fileItems more, with the list opened by
  // the box's button; NULL when the dialog or the list did not open.
  CPopupList* OpenComboList(int fileItems, int boxItems, int listHeight) {
    m_kit.Write(L"xml\\list.xml", "<?xml version=\"1.0\"?>\n<popup>" +
                                      Repeat("<item name=\"f\" value=\"f\"/>", fileItems) + "</popup>\n");
    if (!Open(L"dlg_combo.xml", DialogFile("<combobox name=\"k\" pos=\"10,10,200,34\" list-height=\"" +
                                           std::to_string(listHeight) + "\" xml=\"list.xml\">" +
                                           Repeat("<item name=\"c\" value=\"v\"/>", boxItems) + "</combobox>"))) {
      return nullptr;
    }
    auto* combo = Named<CDuiComboBox>(L"k");
    combo->DispatchControlEvent(combo->GetObjectId(), combo->GetObjectId(), CDuiEdit::kPartSmallImage,
                                CDuiEdit::kPhasePressed);
    testsupport::PumpPending();
    return combo->GetOpenList();
  }
};

// Each kind of element a loader walks, built into a dialog of `count` of them. fixed and
// each give the elements the load reads: fixed + each x count, the dialog's own root,
// body and the control among the fixed. One more and the dialog is refused.
TEST_F(LoadBudgetTest, EveryKindOfElementCountsAndOneMoreRefusesTheDialog) {
  const int count = 40;
  const int extra = 25;
  struct Kind {
    const char* label;
    std::function<std::string(int)> body;
    int fixed;
    int each;
    std::function<int(LoadBudgetTest&)> kept;
  };
  const Kind kinds[] = {
      {"combo box items",
       [](int n) {
         return "<combobox name=\"k\" pos=\"10,10,200,34\">" + Repeat("<item name=\"c\" value=\"v\"/>", n) +
                "</combobox>";
       },
       3, 1, [](LoadBudgetTest& t) { return t.Named<CDuiComboBox>(L"k")->GetItemCount(); }},
      {"grid columns",
       [](int n) {
         return "<gridctrl name=\"k\" pos=\"0,0,200,100\">" + Repeat("<column/>", n) + "</gridctrl>";
       },
       3, 1, [](LoadBudgetTest& t) { return t.Named<CDuiGridCtrl>(L"k")->GetColumnCount(); }},
      // Elements are paid in document order, each row with its cell, however the grid
      // walks them.
      {"grid cells",
       [](int n) {
         return "<gridctrl name=\"k\" pos=\"0,0,200,100\"><column/>" +
                Repeat("<row><item title=\"c\"/></row>", n) + "</gridctrl>";
       },
       4, 2,
       [](LoadBudgetTest& t) {
         auto* grid = t.Named<CDuiGridCtrl>(L"k");
         int cells = 0;
         for (int row = 0; row < grid->GetRowCount(); ++row)
           cells += grid->GetSubItem(row, 0) != nullptr ? 1 : 0;
         return cells;
       }},
      {"tab pages",
       [](int n) {
         return "<tabctrl name=\"k\" pos=\"0,0,200,100\">" + Repeat("<tab title=\"t\"/>", n) + "</tabctrl>";
       },
       3, 1, [](LoadBudgetTest& t) { return t.Named<CDuiTabCtrl>(L"k")->GetTabCount(); }},
      {"tree columns",
       [](int n) {
         return "<treectrl name=\"k\" pos=\"0,0,200,100\">" + Repeat("<column/>", n) + "</treectrl>";
       },
       3, 1,
       [](LoadBudgetTest& t) { return static_cast<int>(t.Named<CDuiTreeCtrl>(L"k")->GetColumns().size()); }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.label);
    const int limit = kind.fixed + kind.each * count;
    kit::ControlBudget::SetElementLimitForTest(limit);

    ASSERT_TRUE(Open(L"dlg_elements.xml", DialogFile(kind.body(count))));
    EXPECT_EQ(count, kind.kept(*this));
    EXPECT_EQ(std::vector<std::string>{}, Errors());

    EXPECT_FALSE(Open(L"dlg_elements.xml", DialogFile(kind.body(count + extra))));
    EXPECT_EQ(std::vector<std::string>{"The dialog dlg_elements.xml cannot be built: dlg_elements.xml passes the "
                                       "limit of " + std::to_string(limit) + " elements one load reads"},
              Errors());
  }
}

// A file a panel includes counts against the dialog that includes it, and the dialog's
// refusal names the file being read when the budget ran out.
TEST_F(LoadBudgetTest, AnIncludedFileSharesTheDialogsBudgetAndIsNamed) {
  m_kit.Write(L"xml\\part.xml", "<?xml version=\"1.0\"?>\n<div><combobox name=\"b\" pos=\"0,40,200,64\">" +
                                    Repeat("<item name=\"c\"/>", 30) + "</combobox></div>\n");
  // dlg, body, combo a, its 20 items, the div, the included file's div, combo b: 26 before
  // b's items.
  kit::ControlBudget::SetElementLimitForTest(26 + 30 - 10);
  EXPECT_FALSE(Open(L"dlg_include.xml",
                    DialogFile("<combobox name=\"a\" pos=\"0,0,200,24\">" + Repeat("<item name=\"c\"/>", 20) +
                               "</combobox><div name=\"d\" pos=\"0,0,300,200\" xml=\"part.xml\"/>")));
  EXPECT_EQ(std::vector<std::string>{"The dialog dlg_include.xml cannot be built: part.xml passes the limit of 46 "
                                     "elements one load reads"},
            Errors());
}

// The list a combo box reads from its own file when it opens is a load of its own: the
// box's items, read with the dialog, are not counted again. A file past the limit adds
// none of its entries.
TEST_F(LoadBudgetTest, AComboListFileIsALoadOfItsOwn) {
  const int limit = 50;
  kit::ControlBudget::SetElementLimitForTest(limit);
  // The list file's root and limit - 1 items fill its share.
  const int fit = limit - 1;
  for (const int items : {fit, limit + 30}) {
    SCOPED_TRACE(items);
    CPopupList* list = OpenComboList(items, 3, 200);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(items == fit ? 3 + fit : 3, list->GetItemCount());
    CString name;
    EXPECT_TRUE(list->GetItemName(list->GetItemCount() - 1, name));
    EXPECT_STREQ(items == fit ? L"f" : L"c", name);
    const std::vector<std::string> expected =
        items == fit ? std::vector<std::string>{}
                     : std::vector<std::string>{
                           "The popup list.xml is shown empty: list.xml passes the limit of 50 elements one load reads"};
    EXPECT_EQ(expected, Errors());
  }
}

// A list whose file was refused keeps its own scroll bar, which is no part of the file:
// the mouse, the wheel and the keys reaching its window lay out and scroll the box's own
// entries through it. Freeing it with the refused content left the list laying out through
// a freed scroll bar on the next mouse move.
TEST_F(LoadBudgetTest, AComboListRefusedItsFileKeepsItsScrollBar) {
  kit::ControlBudget::SetElementLimitForTest(50);
  // 12 entries of 24 pixels in a list 100 high: it scrolls.
  CPopupList* list = OpenComboList(80, 12, 100);
  ASSERT_NE(nullptr, list);
  ASSERT_EQ(1u, Errors().size()) << "the file was refused";
  ASSERT_EQ(std::vector<CControlBase*>{list->GetScrollBar()}, list->GetControls());
  EXPECT_EQ(12, list->GetItemCount());
  EXPECT_TRUE(list->GetScrollBar()->IsVisible());

  const CPoint inThird = list->GetItemRect(2).CenterPoint();
  list->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(inThird.x, inThird.y));
  EXPECT_EQ(2, list->GetCurrentItem());
  CRect window;
  list->GetWindowRect(&window);
  list->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), MAKELPARAM(window.left + 5, window.top + 5));
  EXPECT_EQ(120, list->GetScrollBar()->GetPosition());
  for (int i = 0; i < 11; ++i) list->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(11, list->GetCurrentItem());
  EXPECT_EQ(list->GetItemRect(11).bottom - 100, list->GetScrollOffset()) << "the last entry just scrolled into view";
}

// Text of every kind counts its characters: at the limit it is whole; one character past
// it the dialog is refused, naming the limit, rather than built with the value cut and
// every later one empty.
TEST_F(LoadBudgetTest, TextCountsAndOneCharacterMoreRefusesTheDialog) {
  const std::string text(200, 'x');
  const std::string after = "<text name=\"after\" pos=\"0,100,100,120\" title=\"more text\"/>";
  struct Place {
    const char* label;
    std::string before;  // the markup up to the text
    std::string behind;  // the markup after it
    std::function<CString(LoadBudgetTest&)> read;
  };
  const Place places[] = {
      {"a text's title", "<text name=\"k\" pos=\"0,0,200,80\" title=\"", "\"/>",
       [](LoadBudgetTest& t) { return t.Named<CControlBaseFont>(L"k")->GetTitleText(); }},
      {"a combo box item's name", "<combobox name=\"k\" pos=\"0,0,200,24\"><item name=\"", "\"/></combobox>",
       [](LoadBudgetTest& t) { return t.Named<CDuiComboBox>(L"k")->GetChoices().at(0).name; }},
      {"a grid cell's title", "<gridctrl name=\"k\" pos=\"0,0,200,100\"><column/><row><item title=\"",
       "\"/></row></gridctrl>",
       [](LoadBudgetTest& t) {
         GridCell* cell = t.Named<CDuiGridCtrl>(L"k")->GetSubItem(0, 0);
         return cell != nullptr ? cell->title : CString(L"(none)");
       }},
      // Read by the tab control and again by its page: it costs its length once.
      {"a tab's name", "<tabctrl name=\"k\" pos=\"0,0,200,100\"><tab name=\"", "\"/></tabctrl>",
       [](LoadBudgetTest& t) {
         for (size_t length : {200, 150}) {
           const CString name(std::wstring(length, L'x').c_str());
           if (t.Named<CDuiTabCtrl>(L"k")->FindTabByName(name) == 0) return name;
         }
         return CString(L"(none)");
       }},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.label);
    const std::string file = DialogFile(place.before + text + place.behind + after);
    // The dialog's own attributes are paid with the rest of its file.
    const std::string markup = file.substr(file.find("<dlg"));
    const size_t whole = ValueCharacters(markup);
    const size_t before = ValueCharacters(markup.substr(0, markup.find(place.before) + place.before.size()) + "\"");

    kit::ControlBudget::SetTextLimitForTest(whole);
    ASSERT_TRUE(Open(L"dlg_text.xml", file));
    EXPECT_EQ(CString(std::wstring(text.begin(), text.end()).c_str()), place.read(*this));
    EXPECT_EQ(std::vector<std::string>{}, Errors());

    for (const size_t limit : {whole - 1, before + 150}) {
      kit::ControlBudget::SetTextLimitForTest(limit);
      EXPECT_FALSE(Open(L"dlg_text.xml", file));
      EXPECT_EQ(std::vector<std::string>{"The dialog dlg_text.xml cannot be built: dlg_text.xml passes the limit "
                                         "of " + std::to_string(limit) + " characters of text one load reads"},
                Errors());
    }
  }
}

// A file loaded into a panel on its own, outside a dialog's building, keeps the whole
// elements before the one that passed a limit, and none after: never a control built
// with some of its attributes left out or emptied.
TEST_F(LoadBudgetTest, AFileLoadedOnItsOwnKeepsOnlyWholeElements) {
  const std::string part = "<?xml version=\"1.0\"?>\n<div><text name=\"a\" pos=\"0,0,90,20\" title=\"aaaa\"/>"
                           "<text name=\"b\" pos=\"0,20,90,40\" title=\"bbbbbbbb\"/>"
                           "<text name=\"c\" pos=\"0,40,90,60\" title=\"cc\"/></div>\n";
  // The characters of the values up to the end of b's title; the declaration's are not paid.
  const size_t upToB = ValueCharacters(part.substr(0, part.find("bbbbbbbb") + 8) + "\"") - 3;
  const struct {
    const char* label;
    std::function<void()> lower;  // so that b passes the limit
    std::string line;
  } limits[] = {
      {"elements", [] { kit::ControlBudget::SetElementLimitForTest(2); },
       "Load xml part.xml passes the limit of 2 elements one load reads"},
      {"attributes: b's title", [] { kit::ControlBudget::SetAttributeLimitForTest(5); },
       "Load xml part.xml passes the limit of 5 attributes one load reads"},
      {"characters: inside b's title",
       [&] { kit::ControlBudget::SetTextLimitForTest(upToB - 3); },
       "Load xml part.xml passes the limit of " + std::to_string(upToB - 3) +
           " characters of text one load reads"},
  };
  m_kit.Write(L"xml\\part.xml", part);
  for (const auto& limit : limits) {
    SCOPED_TRACE(limit.label);
    ASSERT_TRUE(Open(L"dlg_own.xml", DialogFile("<div name=\"d\" pos=\"0,0,300,200\"/>")));
    limit.lower();
    EXPECT_TRUE(Named<CDuiPanel>(L"d")->LoadXmlFile(L"part.xml"));
    kit::ControlBudget::SetElementLimitForTest(0);
    kit::ControlBudget::SetAttributeLimitForTest(0);
    kit::ControlBudget::SetTextLimitForTest(0);
    ASSERT_NE(nullptr, Named<CControlBaseFont>(L"a"));
    EXPECT_EQ(CString(L"aaaa"), Named<CControlBaseFont>(L"a")->GetTitleText());
    EXPECT_EQ(nullptr, Named<CControlBase>(L"b"));
    EXPECT_EQ(nullptr, Named<CControlBase>(L"c"));
    std::vector<std::string> texts;
    for (CControlBase* child : Named<CDuiPanel>(L"d")->GetChildren()) {
      if (child->MatchesTag(L"text")) texts.push_back(Narrow(CString(child->GetObjectName())));
    }
    EXPECT_EQ(std::vector<std::string>{"a"}, texts) << "no text without its name";
    EXPECT_EQ(std::vector<std::string>{limit.line}, Errors());
  }
}

// A control that costs many plain ones to build (a list, grid or tree; a rich edit's text
// services; a hosted COM object) draws that many from the load's control budget before it
// is built: a dialog of its share loads, one more is refused with one line, long before a
// dialog of plain controls would be. A COM class that cannot be created is said once for
// the load, not once for each control.
TEST_F(LoadBudgetTest, CostlyControlsDrawTheirWeightFromTheControlBudget) {
  const std::string guidNull = "CoCreateInstance {00000000-0000-0000-0000-000000000000} failed";
  const std::string noFlash = "CoCreateInstance {D27CDB6E-AE6D-11CF-96B8-444553540000} failed";
  const struct {
    const char* tag;
    int share;             // controls of the tag that one load may build
    std::string comLine;   // the one line for a class that is not there, or empty
  } costly[] = {
      {"listctrl", 1000, ""},   {"gridctrl", 1000, ""},      {"treectrl", 1000, ""},
      {"gridctrlvorsel", 1000, ""}, {"treectrlvorsel", 1000, ""}, {"richedit", 200, ""},
      {"activex", 100, guidNull}, {"webbrowser", 100, ""},     {"flash", 100, noFlash},
      {"mediaplayer", 100, ""},
  };
  const std::string refusal =
      "The dialog dlg_costly.xml cannot be built: it and the files it includes hold more than 5000 controls";
  for (const auto& c : costly) {
    SCOPED_TRACE(c.tag);
    const std::string one = std::string("<") + c.tag + " pos=\"0,0,90,20\"/>";
    const std::vector<std::string> said = c.comLine.empty() ? std::vector<std::string>{}
                                                            : std::vector<std::string>{c.comLine};

    EXPECT_TRUE(Open(L"dlg_costly.xml", DialogFile(Repeat(one, c.share))));
    EXPECT_EQ(said, Errors());

    EXPECT_FALSE(Open(L"dlg_costly.xml", DialogFile(Repeat(one, c.share + 1))));
    std::vector<std::string> refused = said;
    refused.push_back(refusal);
    EXPECT_EQ(refused, Errors());
  }
}

// Nodes that name the same picture file share one decoded picture: a tree of a hundred
// thousand such nodes decodes it once, not once for each.
TEST_F(LoadBudgetTest, TreeNodesNamingOnePictureShareIt) {
  m_kit.Write(L"pic.bmp", kittest::BitmapFileBytes(4, 4, [](int, int) { return RGB(0x33, 0x66, 0x99); }));
  ASSERT_TRUE(
      Open(L"dlg_tree.xml", DialogFile("<treectrl name=\"k\" pos=\"0,0,200,100\"><column/>" +
                                       Repeat("<node image=\"pic.bmp\" check=\"1\"/>", 3) + "</treectrl>")));
  auto* tree = Named<CDuiTreeCtrl>(L"k");
  ASSERT_EQ(3, tree->GetNodeCount());
  const TreeEntry* first = tree->GetNode(1);
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, first->image);
  for (int id : {2, 3}) EXPECT_EQ(first->image.get(), tree->GetNode(id)->image.get()) << id;
}

// A document pays when it is parsed, every time it is parsed, for all it holds, whether or
// not a loader walks it; an element's attribute of one name is applied once; and a handler
// called during a load loads apart from it. Each case lowers one limit so that the load
// passes it, and the dialog is refused, or would have if it were paid where it was walked.
TEST_F(LoadBudgetTest, EveryParsePaysForAllItHolds) {
  DuiSystem::ObtainInstance()->AddControlFactory(MakeControlFactory<RecordingControl>());
  // The text and grid controls a panel holds, besides its scroll bars.
  const auto contentOf = [](LoadBudgetTest& t, LPCWSTR panel) {
    std::vector<CControlBase*> content;
    auto* holder = t.Named<CDuiPanel>(panel);
    if (holder == nullptr) {
      ADD_FAILURE() << "no panel " << Narrow(panel);
      return content;
    }
    for (CControlBase* child : holder->GetChildren()) {
      if (child->MatchesTag(L"text") || child->MatchesTag(L"gridctrl")) content.push_back(child);
    }
    return content;
  };
  const auto includes = [](int count, const std::string& file) {
    std::string divs;
    for (int i = 1; i <= count; ++i) {
      divs += "<div name=\"d" + std::to_string(i) + "\" pos=\"0,0,100,100\" xml=\"" + file + "\"/>";
    }
    return divs;
  };
  const auto valuesOf = [](const std::string& file) { return ValueCharacters(file.substr(file.find('<', 1))); };
  const std::string gridFile = "<?xml version=\"1.0\"?>\n<div><gridctrl pos=\"0,0,90,90\"><column/>" +
                               Repeat("<row><item title=\"c\"/></row>", 10) + "</gridctrl></div>\n";
  const std::string noteFile = "<?xml version=\"1.0\"?>\n<div>" + std::string(300, 'n') +
                               "<text pos=\"0,0,90,20\" title=\"ok\"/></div>\n";
  const std::string noteDialog = DialogFile(includes(3, "note.xml"));
  const size_t noteLimit = valuesOf(noteDialog) + 2 * (300 + valuesOf(noteFile)) + 100;
  const std::string commentFile = "<?xml version=\"1.0\"?>\n<div><!--" + std::string(4000, 'c') +
                                  "--><text pos=\"0,0,90,20\" title=\"ok\"/></div>\n";
  const std::string commentDialog = DialogFile(includes(3, "comment.xml"));
  const size_t commentLimit = commentDialog.size() + 2 * commentFile.size() + 1000;
  std::string pages;
  for (int i = 1; i <= 3; ++i) pages += "<tab name=\"p" + std::to_string(i) + "\" div=\"comment.xml\"/>";
  const std::string pagesDialog = DialogFile("<tabctrl name=\"t\" pos=\"0,0,200,200\">" + pages + "</tabctrl>");
  const size_t pagesLimit = pagesDialog.size() + commentFile.size() + 1000;
  std::string images;
  for (int i = 0; i < 100000; ++i) images += " image=\"v" + std::to_string(i) + ".bmp\"";
  const std::string popupContent = "<popup>" + Repeat("<text pos=\"0,0,9,9\"/>", 10) + "</popup>";

  struct Case {
    const char* label;
    std::function<void(LoadBudgetTest&)> arrange;  // writes the files and lowers the limit
    std::string dialog;                            // dlg_parse.xml
    std::function<void(LoadBudgetTest&)> check;    // of the dialog when it is built
    std::vector<std::string> lines;
  };
  const auto refused = [](const std::string& why) {
    return std::vector<std::string>{"The dialog dlg_parse.xml cannot be built: " + why};
  };
  const auto none = [](LoadBudgetTest&) {};
  const Case cases[] = {
      // dlg, body and four divs; each grid file holds 23 elements: two copies and five more.
      {"a file read again after its last copy was freed pays again",
       [&](LoadBudgetTest& t) {
         t.m_kit.Write(L"xml\\grid.xml", gridFile);
         kit::ControlBudget::SetElementLimitForTest(6 + 2 * 23 + 5);
       },
       DialogFile(includes(4, "grid.xml")), none, refused("grid.xml passes the limit of 57 elements one load reads")},
      // dlg, body, the div; then the file's div, the combo box and its item: 6 before the
      // item's children, which no loader walks.
      {"elements no loader walks are paid for",
       [](LoadBudgetTest& t) {
         t.m_kit.Write(L"xml\\part.xml", "<?xml version=\"1.0\"?>\n<div><combobox name=\"k\" pos=\"0,0,90,20\">"
                                          "<item name=\"c\">" + Repeat("<x/>", 20) + "</item></combobox></div>\n");
         kit::ControlBudget::SetElementLimitForTest(6 + 10);
       },
       DialogFile(includes(1, "part.xml")), none, refused("part.xml passes the limit of 16 elements one load reads")},
      // A div's own text is never read, yet it is held: two files whole, the third past
      // the share inside that text.
      {"text no loader reads is paid for on each parse",
       [&](LoadBudgetTest& t) {
         t.m_kit.Write(L"xml\\note.xml", noteFile);
         kit::ControlBudget::SetTextLimitForTest(noteLimit);
       },
       noteDialog, none,
       refused("note.xml passes the limit of " + std::to_string(noteLimit) + " characters of text one load reads")},
      // A comment is parsed and dropped; its bytes are paid all the same. The third copy
      // does not fit and is not read.
      {"bytes of markup are paid on each parse",
       [&](LoadBudgetTest& t) {
         t.m_kit.Write(L"xml\\comment.xml", commentFile);
         kit::ControlBudget::SetMarkupLimitForTest(commentLimit);
       },
       commentDialog, none,
       refused("comment.xml is not read, as it passes the limit of " + std::to_string(commentLimit) +
               " bytes of markup one load parses")},
      // A tab page names its file with div=, whose failures are said; a file the load has
      // no room left for is said by the dialog's one line, and nothing more is said of it.
      {"a page's file past the bytes left is said once",
       [&](LoadBudgetTest& t) {
         t.m_kit.Write(L"xml\\comment.xml", commentFile);
         kit::ControlBudget::SetMarkupLimitForTest(pagesLimit);
       },
       pagesDialog, none,
       refused("comment.xml is not read, as it passes the limit of " + std::to_string(pagesLimit) +
               " bytes of markup one load parses")},
      // Each name once, with its last value, where that value stands; "pos" still last.
      {"an attribute named 100,000 times is applied once",
       [](LoadBudgetTest&) {},
       DialogFile("<recording name=\"k\" pos=\"0,0,9,9\" tip=\"a\"" + images + " tip=\"b\" pos=\"1,1,9,9\"/>"),
       [](LoadBudgetTest& t) {
         EXPECT_EQ((std::vector<std::string>{"name=k", "image=v99999.bmp", "tip=b", "pos=1,1,9,9"}),
                   t.Named<RecordingControl>(L"k")->applied);
       },
       {}},
      // The dialog's width and height, then the control's name and four more.
      {"attributes past the load's share refuse the dialog",
       [](LoadBudgetTest&) { kit::ControlBudget::SetAttributeLimitForTest(2 + 5); },
       DialogFile("<recording name=\"k\" a1=\"1\" a2=\"2\" a3=\"3\" a4=\"4\" a5=\"5\" a6=\"6\"/>"), none,
       refused("dlg_parse.xml passes the limit of 7 attributes one load reads")},
      {"a file named in a repeated xml attribute is included once",
       [](LoadBudgetTest& t) {
         t.m_kit.Write(L"xml\\a.xml", "<?xml version=\"1.0\"?>\n<div><text name=\"a\" pos=\"0,0,9,9\"/></div>\n");
         t.m_kit.Write(L"xml\\b.xml", "<?xml version=\"1.0\"?>\n<div><text name=\"b\" pos=\"0,0,9,9\"/></div>\n");
       },
       DialogFile("<div name=\"d1\" pos=\"0,0,100,100\"" + Repeat(" xml=\"a.xml\"", 1500) + " xml=\"b.xml\"/>"),
       [contentOf](LoadBudgetTest& t) {
         const auto content = contentOf(t, L"d1");
         ASSERT_EQ(1u, content.size());
         EXPECT_STREQ(L"b", content.front()->GetObjectName());
       },
       {}},
      // "300", "200", then the title: the dialog is refused for its text, not its size.
      {"the dialog's own attributes are paid within its load",
       [](LoadBudgetTest&) { kit::ControlBudget::SetTextLimitForTest(6 + 50); },
       "<?xml version=\"1.0\"?>\n<dlg width=\"300\" height=\"200\" title=\"" + std::string(100, 't') + "\"/>\n",
       none, refused("dlg_parse.xml passes the limit of 56 characters of text one load reads")},
      // The popup's eleven elements and the opened dialog's twelve each fit the limit;
      // together they would not.
      {"a dialog a popup's handler opens while the popup loads is a load of its own",
       [](LoadBudgetTest& t) {
         t.m_kit.Write(L"xml\\dlg_opened.xml", DialogFile(Repeat("<text pos=\"0,0,9,9\"/>", 10)));
         kit::ControlBudget::SetElementLimitForTest(15);
       },
       DialogFile(""),
       [&](LoadBudgetTest&) {
         OpensDialogWhenReady handler;
         auto* popup = new CDlgPopup;
         popup->BindHandler(&handler);
         popup->LoadContentText(CString(std::wstring(popupContent.begin(), popupContent.end()).c_str()));
         FreeUnopenedPopup(popup);
         ASSERT_NE(nullptr, handler.opened);
         EXPECT_TRUE(::IsWindow(handler.opened->GetSafeHwnd()));
         EXPECT_EQ(10u, handler.opened->GetBodyControls().size());
         if (::IsWindow(handler.opened->GetSafeHwnd())) handler.opened->DestroyWindow();
         testsupport::PumpPending();
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    kit::ControlBudget::SetMarkupLimitForTest(0);
    kit::ControlBudget::SetElementLimitForTest(0);
    kit::ControlBudget::SetAttributeLimitForTest(0);
    kit::ControlBudget::SetTextLimitForTest(0);
    c.arrange(*this);
    // A case whose one line is the dialog's refusal expects no dialog.
    const bool built = c.lines.empty() || c.lines.front().find("The dialog ") != 0;
    EXPECT_EQ(built, Open(L"dlg_parse.xml", c.dialog));
    if (built) c.check(*this);
    EXPECT_EQ(c.lines, Errors());
  }
}

// A nest of elements a million deep, cut where the load's element limit falls inside it,
// at every kind of load: each is refused as a load past the limit (a dialog or menu whole,
// a popup shown empty, the resource index whole), the cut part freed without a stack frame
// for each level, and one line names the limit and the file. Freed one frame a level, such
// a nest overflowed the stack.
class DeepMarkup : public LoadBudgetTest {};

TEST_F(DeepMarkup, ANestCutAtTheElementLimitIsRefusedAtEveryKindOfLoad) {
  const int depth = 1000000;
  std::string nest;
  nest.reserve(size_t(depth) * 7);
  for (int i = 0; i < depth; ++i) nest += "<n>";
  for (int i = 0; i < depth; ++i) nest += "</n>";
  const auto passes = [](const std::string& file) {
    return file + " passes the limit of 320000 elements one load reads";
  };
  const auto refusedDialog = [&](LoadBudgetTest& t, LPCWSTR name) {
    t.m_dialog = std::make_unique<CDlgBase>(102, nullptr);
    t.m_dialog->SetXmlName(name);
    const bool made = t.m_dialog->Create(102) != FALSE && ::IsWindow(t.m_dialog->GetSafeHwnd());
    testsupport::PumpPending();
    EXPECT_FALSE(made) << "the dialog is refused whole";
  };
  const auto emptyPopup = [](CDlgPopup* popup, LPCWSTR file) {
    EXPECT_TRUE(popup->LoadContentFile(file));
    EXPECT_TRUE(popup->GetControls().empty());
    FreeUnopenedPopup(WeakRef<CDlgPopup>(popup));
  };
  struct Case {
    const char* label;
    LPCWSTR file;  // written with the nest inside, below the folder of the program
    std::vector<std::string> around;  // the elements the nest stands in, outermost first
    std::function<void(LoadBudgetTest&)> load;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a dialog", L"xml\\dlg_deep.xml", {"dlg", "body"},
       [&](LoadBudgetTest& t) { refusedDialog(t, L"dlg_deep.xml"); },
       {"The dialog dlg_deep.xml cannot be built: " + passes("dlg_deep.xml")}},
      {"a dialog file beside the program", L"dlg_beside.xml", {"dlg", "body"},
       [&](LoadBudgetTest& t) { refusedDialog(t, L"dlg_beside.xml"); },
       {"The dialog dlg_beside.xml cannot be built: " + passes("dlg_beside.xml")}},
      {"a file a dialog's panel includes", L"xml\\deep.xml", {"div"},
       [&](LoadBudgetTest& t) {
         t.m_kit.Write(L"xml\\dlg_inc.xml", DialogFile("<div pos=\"0,0,100,100\" xml=\"deep.xml\"/>"));
         refusedDialog(t, L"dlg_inc.xml");
       },
       {"The dialog dlg_inc.xml cannot be built: " + passes("deep.xml")}},
      {"a tab file", L"xml\\deep.xml", {"tabctrl", "tab"},
       [&](LoadBudgetTest& t) {
         t.m_kit.Write(L"xml\\dlg_tabs.xml",
                       DialogFile("<tabctrl pos=\"0,0,200,200\"><tab tabxml=\"deep.xml\"/></tabctrl>"));
         refusedDialog(t, L"dlg_tabs.xml");
       },
       {"The dialog dlg_tabs.xml cannot be built: " + passes("deep.xml")}},
      {"a popup", L"xml\\deep.xml", {"popup"},
       [&](LoadBudgetTest&) { emptyPopup(new CDlgPopup, L"deep.xml"); },
       {"The popup deep.xml is shown empty: " + passes("deep.xml")}},
      {"the skin picker", L"xml\\deep.xml", {"popup"},
       [&](LoadBudgetTest&) { emptyPopup(new CDlgSkin, L"deep.xml"); },
       {"The popup deep.xml is shown empty: " + passes("deep.xml")}},
      {"a menu", L"xml\\deep.xml", {"menu"},
       [](LoadBudgetTest&) {
         auto* menu = new CDuiMenu(DuiSystem::ResolveFontFace(CString()), 12, 0);
         EXPECT_FALSE(menu->LoadMenuXml(L"deep.xml", nullptr, WM_USER, L"", 0, 0));
         FreeUnopenedPopup(WeakRef<CDlgPopup>(menu));
       },
       {"The menu deep.xml is not shown: " + passes("deep.xml")}},
      // The log's name is in the index: the program is told instead.
      {"the resource index", L"xml\\deep.xml", {"root", "res"},
       [&](LoadBudgetTest& t) {
         DuiSystem::DestroyInstance();
         t.m_kit.Write(L"xml\\resource.xml",
                       kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"
                                            R"(<res type="res" file="xml\deep.xml"/>)"));
         DuiSystem* system = t.m_kit.Start();
         EXPECT_EQ(CString(), system->LookupConfig(L"logfile")) << "the index is refused whole";
         const std::string told = Narrow(system->GetPackageFailure());
         EXPECT_EQ(0u, told.find("the resource index ")) << told;
         EXPECT_NE(std::string::npos, told.find(passes("xml\\deep.xml"))) << told;
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Close();
    std::string opening;
    std::string closing;
    for (const std::string& tag : c.around) {
      opening += "<" + tag + ">";
      closing = "</" + tag + ">" + closing;
    }
    m_kit.Write(c.file, "<?xml version=\"1.0\"?>\n" + opening + nest + closing + "\n");
    ASSERT_TRUE(testsupport::WriteFileBytes(m_kit.File(L"kit.log"), ""));
    c.load(*this);
    EXPECT_EQ(c.lines, Errors());
  }
}

// Within the limits a nest can still be hundreds of thousands deep: looking a menu's item
// up by its name walks it without a stack frame for each level.
TEST_F(DeepMarkup, AMenuItemIsLookedUpThroughADeepNest) {
  const int depth = 300000;
  std::string nest;
  for (int i = 0; i < depth; ++i) nest += "<n>";
  for (int i = 0; i < depth; ++i) nest += "</n>";
  m_kit.Write(L"xml\\deep_menu.xml", "<?xml version=\"1.0\"?>\n<menu>" + nest + "</menu>\n");
  ASSERT_TRUE(testsupport::WriteFileBytes(m_kit.File(L"kit.log"), ""));
  auto* menu = new CDuiMenu(DuiSystem::ResolveFontFace(CString()), 12, 0);
  EXPECT_FALSE(menu->LoadMenuXml(L"deep_menu.xml", nullptr, WM_USER, L"nosuch", 0, 0));
  FreeUnopenedPopup(WeakRef<CDlgPopup>(menu));
  EXPECT_EQ(std::vector<std::string>{}, Errors());
}

// Reading the resource index is a load too: a file it includes pays again at each read,
// and an index past a limit is refused whole, naming the limit and the file, rather than
// read up to the cut.
TEST(ResourceIndexBudget, AFileIncludedAgainPaysAgain) {
  kittest::ScratchKit kit;
  const std::string strings = Repeat("<res type=\"str\" name=\"a\" value=\"x\"/>", 20);
  kit.Write(L"xml\\a.xml", "<?xml version=\"1.0\"?>\n<root>" + strings + "</root>\n");
  kit.Write(L"xml\\b.xml", "<?xml version=\"1.0\"?>\n<root><res type=\"str\" name=\"late\" value=\"here\"/></root>\n");
  kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)" +
                                                        Repeat(R"(<res type="res" file="xml\a.xml"/>)", 3) +
                                                        R"(<res type="res" file="xml\b.xml"/>)"));
  // The index's root and five entries, and three reads of a.xml (21 elements each): one
  // element fewer and the third read passes the limit.
  const int whole = 6 + 3 * 21 + 2;
  for (const int limit : {whole, whole - 3}) {
    SCOPED_TRACE(limit);
    DuiSystem::DestroyInstance();
    kit::ControlBudget::SetElementLimitForTest(limit);
    DuiSystem* system = kit.Start();
    kit::ControlBudget::SetElementLimitForTest(0);
    const std::string told = kittest::Narrow(system->GetPackageFailure());
    if (limit == whole) {
      EXPECT_EQ("", told);
      EXPECT_EQ(CString(L"here"), system->LookupString(L"late"));
      continue;
    }
    EXPECT_EQ(CString(), system->LookupString(L"a"));
    EXPECT_EQ(CString(), system->LookupConfig(L"logfile"));
    const std::string said = "a.xml passes the limit of " + std::to_string(limit) + " elements one load reads";
    EXPECT_EQ(0u, told.find("the resource index ")) << told;
    EXPECT_EQ(told.size() - said.size(), told.rfind(said)) << told;
  }
}

// The <item> elements under a document's root; -1 when it has no root.
int Items(const XmlDocumentHolder& doc) {
  XmlNodeHandle root = doc.GetChild(L"root");
  if (!root.IsValid()) return -1;
  int count = 0;
  for (XmlNodeHandle item = root.GetChild(L"item"); item.IsValid(); item = item.GetNextSiblingNamed(L"item")) ++count;
  return count;
}

// Markup parsed while no load is open (by a loader that opened none, or a program reading
// one document) is a load of its own: each way a document enters pays the same limits as
// any load, is left empty or cut at them, and one line names the limit and the file. At
// the limit the document is read whole and nothing is said, so no way pays twice.
TEST(LoadOfItsOwn, MarkupParsedWithNoLoadOpenPaysTheLimits) {
  const std::string markup = "<?xml version=\"1.0\"?>\n<root>" + Repeat("<item/>", 10) + "</root>\n";
  std::wstring text;
  ASSERT_TRUE(Utf8ToWide(markup, text));
  kittest::ScratchKit kit;
  kit.Write(L"xml\\plain.xml", markup);
  kit.Write(L"Tessamond.ui",
            kittest::BuildPackage({{"xml/resource.xml",
                                    kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)")},
                                   {"xml/packed.xml", markup}}));
  DuiSystem* system = kit.Start(L"Tessamond.ui");
  ASSERT_TRUE(system->IsPackageOpen());
  const CString path = kit.File(L"xml\\plain.xml");

  const struct {
    const char* label;
    std::string source;  // as the line names it
    std::function<void(XmlDocumentHolder&)> parse;
  } ways[] = {
      {"a text", "the XML text",
       [&](XmlDocumentHolder& doc) { doc.LoadFromText(text.c_str(), XmlDocumentHolder::kParseDefault); }},
      {"bytes paid, then their text", "the XML text",
       [&](XmlDocumentHolder& doc) {
         if (doc.PayBytes(markup.size())) doc.LoadFromPaidText(text.c_str(), XmlDocumentHolder::kParseMinimal);
       }},
      {"a file by its path", Narrow(path), [&](XmlDocumentHolder& doc) { doc.LoadFromFile(path); }},
      {"a file beside the program", "plain.xml",
       [&](XmlDocumentHolder& doc) { system->LoadXmlFile(doc, L"plain.xml"); }},
      {"a package member", "packed.xml", [&](XmlDocumentHolder& doc) { system->LoadXmlFile(doc, L"packed.xml"); }},
  };
  // The root and its ten items; the markup's bytes, one for each character of the text.
  const struct {
    const char* label;
    void (*lower)(size_t);
    size_t whole;
    int keptPast;  // items left one under whole: the elements before the one past, or none
    const char* before;
    const char* after;
  } limits[] = {
      {"elements", kit::ControlBudget::SetElementLimitForTest, 11, 9, " passes the limit of ", " elements one load reads"},
      {"bytes", kit::ControlBudget::SetMarkupLimitForTest, markup.size(), -1, " is not read, as it passes the limit of ",
       " bytes of markup one load parses"},
  };
  for (const auto& way : ways) {
    for (const auto& limit : limits) {
      for (const bool past : {false, true}) {
        SCOPED_TRACE(std::string(way.label) + ", " + limit.label + (past ? ", one past" : ", at the limit"));
        ASSERT_TRUE(testsupport::WriteFileBytes(kit.File(L"kit.log"), ""));
        const size_t lowered = past ? limit.whole - 1 : limit.whole;
        limit.lower(lowered);
        XmlDocumentHolder doc;
        way.parse(doc);
        limit.lower(0);
        const std::vector<std::string> errors = kittest::ErrorLines(kit.File(L"kit.log"));
        if (!past) {
          EXPECT_EQ(10, Items(doc));
          EXPECT_EQ(std::vector<std::string>{}, errors);
          continue;
        }
        EXPECT_EQ(limit.keptPast, Items(doc));
        EXPECT_EQ(std::vector<std::string>{"Load xml " + way.source + limit.before + std::to_string(lowered) +
                                           limit.after},
                  errors);
      }
    }
  }
}

// The text after " : " of each log line that tells what a load did.
std::vector<std::string> LoadLines(const CString& path) {
  std::vector<std::string> lines;
  for (const std::string& line : kittest::SplitCrLf(kittest::ReadText(path))) {
    const size_t at = line.find(" : load done: ");
    if (at != std::string::npos) lines.push_back(line.substr(at + 3));
  }
  return lines;
}

// Every load says when it ends, at DEBUG level, what it did: the files it parsed with their
// bytes, elements, attributes and characters, and the controls, rows and pictures it made,
// so that a benchmark can tell a load that read all it was given from one that stopped
// short. The resource index, read before the log opens, says it once the log is open. With
// DEBUG lines off nothing is said.
TEST(LoadTallies, EveryLoadSaysWhatItDidAtDebugLevel) {
  const std::string part = "<?xml version=\"1.0\"?>\n<div><text name=\"p\" pos=\"0,0,10,10\"/></div>\n";
  const std::string dialog = DialogFile(Repeat("<text name=\"a\" pos=\"0,0,50,20\" title=\"hi\"/>", 2) +
                                        "<treectrl name=\"t\" pos=\"0,30,200,100\"><column/>" +
                                        Repeat("<node image=\"pic.bmp\"/>", 2) + "</treectrl>" +
                                        "<div name=\"d\" pos=\"0,0,300,200\" xml=\"part.xml\"/>");
  for (const char* level : {"1", "2"}) {
    SCOPED_TRACE(level);
    const std::string index = kittest::ResourceXml(
        std::string("<res type=\"cfg\" name=\"logfile\" value=\"kit.log\"/>") +
        "<res type=\"cfg\" name=\"loglevel\" value=\"" + level + "\"/>");
    kittest::ScratchKit kit;
    kit.Write(L"xml\\resource.xml", index);
    kit.Write(L"xml\\part.xml", part);
    kit.Write(L"xml\\dlg_tally.xml", dialog);
    kit.Write(L"pic.bmp", kittest::BitmapFileBytes(4, 4, [](int, int) { return RGB(0x33, 0x66, 0x99); }));
    kit.Start();
    {
      CDlgBase shown(102, nullptr);
      shown.SetXmlName(L"dlg_tally.xml");
      ASSERT_TRUE(shown.Create(102));
      testsupport::PumpPending();
      shown.DestroyWindow();
      testsupport::PumpPending();
    }
    if (strcmp(level, "1") == 0) {
      // The index: its root and two entries, whose values are "cfg", "logfile", "kit.log",
      // "cfg", "loglevel" and "1".
      const std::string indexLine = "load done: files 1, bytes " + std::to_string(index.size()) +
                                    ", elements 3, attributes 6, characters 29, controls 0, rows 0, pictures 0; ";
      // The dialog: dlg, body, two texts, the tree with its column and two nodes, the div,
      // and the included file's div and text; 2 + 2 x 3 + 2 + 2 + 3 + 2 attributes; the
      // values "300" "200", 2 x ("a" "0,0,50,20" "hi"), "t" "0,30,200,100", 2 x "pic.bmp",
      // "d" "0,0,300,200" "part.xml", "p" "0,0,10,10"; the texts, the tree, the div and
      // the included text built; two nodes; one picture, decoded once.
      const std::string dialogLine = "load done: files 2, bytes " + std::to_string(dialog.size() + part.size()) +
                                     ", elements 11, attributes 17, characters 87, controls 5, rows 2, pictures 1; ";
      const std::vector<std::string> lines = LoadLines(kit.File(L"kit.log"));
      ASSERT_EQ(2u, lines.size());
      EXPECT_EQ(0u, lines[0].find(indexLine)) << lines[0];
      EXPECT_NE(std::string::npos, lines[0].find("resource.xml")) << lines[0];
      EXPECT_EQ(dialogLine + "dlg_tally.xml", lines[1]);
    } else {
      EXPECT_EQ(std::vector<std::string>{}, LoadLines(kit.File(L"kit.log")));
    }
  }
}

// Opens a menu from its ready call, as a handler may open another menu.
class OpensMenuWhenReady : public CDuiHandler {
 public:
  OpensMenuWhenReady(CDlgBase& owner, LPCWSTR file) : m_owner(owner), m_file(file) {}
  void OnObjectReady() override {
    opened = CDuiMenu::LoadForOpener(&m_owner, m_owner.GetSafeHwnd(), m_file, CPoint(120, 120), nullptr);
  }
  CDuiMenu* opened = nullptr;

 private:
  CDlgBase& m_owner;
  CString m_file;
};

// What a handler opens from a menu's ready call, while the menu is still loading, is a load
// of its own: its pictures go through a share of its own and are counted in its own line,
// and its includes form a chain of their own, in which the menu's file is no cycle.
class MenuReadyLoad : public ::testing::Test {
 public:
  kittest::ScratchKit m_kit;
  std::unique_ptr<CDlgBase> m_owner;

 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"
                                                           R"(<res type="cfg" name="loglevel" value="1"/>)"));
    m_kit.Write(L"xml\\dlg_owner.xml", DialogFile(""));
    m_kit.Start();
    m_owner = std::make_unique<CDlgBase>(102, nullptr);
    m_owner->SetXmlName(L"dlg_owner.xml");
    ASSERT_TRUE(m_owner->Create(102));
  }
  void TearDown() override {
    if (m_owner != nullptr && ::IsWindow(m_owner->GetSafeHwnd())) m_owner->DestroyWindow();
    testsupport::PumpPending();
  }
  CDuiMenu* OpenMenu(LPCWSTR file, CDuiHandler* handler) {
    return CDuiMenu::LoadForOpener(m_owner.get(), m_owner->GetSafeHwnd(), file, CPoint(100, 100), handler);
  }
  static std::string MenuFile(const std::string& rows) {
    return "<?xml version=\"1.0\"?>\n<menu width=\"160\">" + rows + "</menu>\n";
  }
};

// The menu decodes the picture a moment before the dialog names it: through the menu's
// share the dialog would find it decoded and count none.
TEST_F(MenuReadyLoad, ADialogOpenedFromItCountsItsOwnPictures) {
  const std::string tree = "<treectrl name=\"t\" pos=\"0,0,100,100\"><column/><node image=\"pic.bmp\"/></treectrl>";
  m_kit.Write(L"xml\\dlg_opened.xml", DialogFile(tree));
  m_kit.Write(L"menu_ready.xml", MenuFile(tree));
  m_kit.Write(L"pic.bmp", kittest::BitmapFileBytes(4, 4, [](int, int) { return RGB(0x33, 0x66, 0x99); }));
  OpensDialogWhenReady handler;
  CDuiMenu* menu = OpenMenu(L"menu_ready.xml", &handler);
  ASSERT_NE(nullptr, menu);
  ASSERT_NE(nullptr, handler.opened);
  EXPECT_TRUE(::IsWindow(handler.opened->GetSafeHwnd()));
  // The pictures each load decoded, by the file it read; the resource index's first.
  std::vector<std::string> pictures;
  for (const std::string& line : LoadLines(m_kit.File(L"kit.log"))) {
    const size_t at = line.find("pictures ");
    if (at != std::string::npos) pictures.push_back(line.substr(at));
  }
  ASSERT_EQ(4u, pictures.size());
  EXPECT_EQ((std::vector<std::string>{"pictures 0; dlg_owner.xml", "pictures 1; dlg_opened.xml",
                                      "pictures 1; menu_ready.xml"}),
            std::vector<std::string>(pictures.begin() + 1, pictures.end()));
  menu->DestroyWindow();
  handler.opened->DestroyWindow();
  testsupport::PumpPending();
}

// The second menu includes the first one's file, which the first menu's chain holds while
// it loads: in a chain of its own that is no cycle, and its rows are read.
TEST_F(MenuReadyLoad, AMenuOpenedFromItIncludesTheFirstMenusFile) {
  m_kit.Write(L"menu_outer.xml", MenuFile("<menuitem name=\"o1\"/>"));
  m_kit.Write(L"menu_inner.xml", MenuFile("<menuitem name=\"i1\"/><menuitem menu=\"menu_outer.xml\"/>"));
  OpensMenuWhenReady handler(*m_owner, L"menu_inner.xml");
  CDuiMenu* menu = OpenMenu(L"menu_outer.xml", &handler);
  ASSERT_NE(nullptr, menu);
  ASSERT_NE(nullptr, handler.opened);
  std::string rows;
  for (CControlBase* control : handler.opened->GetControls()) {
    rows += (rows.empty() ? "" : " ") + Narrow(control->GetObjectName());
  }
  EXPECT_EQ("i1 o1", rows);
  EXPECT_EQ(std::vector<std::string>{}, kittest::ErrorLines(m_kit.File(L"kit.log")));
  handler.opened->DestroyWindow();
  menu->DestroyWindow();
  testsupport::PumpPending();
}

// Opens the list of the dialog's combo box "k" as a press on its button does.
CDuiComboBox* OpenComboList(CDlgBase& dialog) {
  auto* combo = dynamic_cast<CDuiComboBox*>(dialog.FindControlByName(L"k"));
  if (combo == nullptr) return nullptr;
  combo->DispatchControlEvent(combo->GetObjectId(), combo->GetObjectId(), CDuiEdit::kPartSmallImage,
                              CDuiEdit::kPhasePressed);
  testsupport::PumpPending();
  return combo;
}

// A menu's and a drop-down list's own background picture is decoded by the load that
// reads their file, as every other picture a file names is, and the load says so.
TEST(LoadTallies, APopupsBackgroundPictureIsOneOfItsLoadsPictures) {
  kittest::ScratchKit kit;
  kit.Write(L"xml\\resource.xml", kittest::ResourceXml("<res type=\"cfg\" name=\"logfile\" value=\"kit.log\"/>"
                                                       "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>"));
  kit.Write(L"pic.bmp", kittest::BitmapFileBytes(4, 4, [](int, int) { return RGB(0x33, 0x66, 0x99); }));
  kit.Write(L"xml\\menu_bk.xml", "<?xml version=\"1.0\"?>\n<menu bkimg=\"pic.bmp\"><item title=\"a\"/></menu>\n");
  kit.Write(L"xml\\list_bk.xml", "<?xml version=\"1.0\"?>\n<popup bkimg=\"pic.bmp\"><item name=\"f\"/></popup>\n");
  kit.Write(L"xml\\dlg_bk.xml",
            DialogFile("<combobox name=\"k\" pos=\"10,10,200,34\" list-height=\"200\" xml=\"list_bk.xml\"/>"));
  kit.Start();
  {
    CDlgBase dialog(102, nullptr);
    dialog.SetXmlName(L"dlg_bk.xml");
    ASSERT_TRUE(dialog.Create(102));
    testsupport::PumpPending();
    CDuiComboBox* combo = OpenComboList(dialog);
    ASSERT_NE(nullptr, combo);
    EXPECT_NE(nullptr, combo->GetOpenList());
    CDuiMenu* menu = CDuiMenu::LoadForOpener(&dialog, dialog.GetSafeHwnd(), L"menu_bk.xml", CPoint(10, 10), nullptr);
    EXPECT_NE(nullptr, menu);
    if (menu != nullptr) menu->DestroyWindow();
    testsupport::PumpPending();
    dialog.DestroyWindow();
    testsupport::PumpPending();
  }
  std::map<std::string, std::string> pictures;
  for (const std::string& line : LoadLines(kit.File(L"kit.log"))) {
    const size_t count = line.find("pictures ");
    const size_t end = line.find("; ");
    if (count == std::string::npos || end == std::string::npos) continue;
    pictures[line.substr(end + 2)] = line.substr(count, end - count);
  }
  EXPECT_EQ("pictures 1", pictures["list_bk.xml"]);
  EXPECT_EQ("pictures 1", pictures["menu_bk.xml"]);
}

// Pictures decoded outside every load, a dialog's background once it shows and a combo
// box's own pictures for its list as it opens, are said on a line of their own, as a load
// says its pictures; a load's pictures stay on its line.
TEST(LoadTallies, PicturesDecodedOutsideEveryLoadAreSaidOnALineOfTheirOwn) {
  kittest::ScratchKit kit;
  kit.Write(L"xml\\resource.xml", kittest::ResourceXml("<res type=\"cfg\" name=\"logfile\" value=\"kit.log\"/>"
                                                       "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>"));
  for (LPCWSTR name : {L"bk.bmp", L"head.bmp", L"del.bmp", L"item.bmp"}) {
    kit.Write(name, kittest::BitmapFileBytes(8, 8, [](int, int) { return RGB(0x33, 0x66, 0x99); }));
  }
  kit.Write(L"xml\\dlg_outside.xml",
            "<?xml version=\"1.0\"?>\n<dlg width=\"300\" height=\"200\" bkimg=\"bk.bmp\"><base/><body>"
            "<combobox name=\"k\" pos=\"10,10,200,34\" list-height=\"200\" head-image=\"head.bmp\" "
            "del-image=\"del.bmp\"><item name=\"a\" image=\"item.bmp\"/></combobox></body></dlg>\n");
  kit.Start();
  {
    CDlgBase dialog(102, nullptr);
    dialog.SetXmlName(L"dlg_outside.xml");
    ASSERT_TRUE(dialog.Create(102));
    dialog.ShowWindow(SW_SHOWNA);
    testsupport::PumpPending();
    CDuiComboBox* combo = OpenComboList(dialog);
    ASSERT_NE(nullptr, combo);
    EXPECT_NE(nullptr, combo->GetOpenList());
    dialog.DestroyWindow();
    testsupport::PumpPending();
  }
  std::vector<std::string> outside;
  for (const std::string& line : kittest::SplitCrLf(kittest::ReadText(kit.File(L"kit.log")))) {
    const size_t at = line.find(" : pictures done: ");
    if (at != std::string::npos) outside.push_back(line.substr(at + 3));
  }
  EXPECT_EQ((std::vector<std::string>{"pictures done: pictures 1; the background of dlg_outside.xml",
                                      "pictures done: pictures 3; the list of k"}),
            outside);
  const std::vector<std::string> loads = LoadLines(kit.File(L"kit.log"));
  ASSERT_FALSE(loads.empty());
  EXPECT_NE(std::string::npos, loads.back().find("pictures 0; dlg_outside.xml")) << loads.back();
}

// What a load built, from its DEBUG line: "controls N, rows R".
std::string BuiltBy(const std::vector<std::string>& loads, const std::string& file) {
  const std::string end = "; " + file;
  for (auto line = loads.rbegin(); line != loads.rend(); ++line) {
    if (line->size() < end.size() || line->compare(line->size() - end.size(), end.size(), end) != 0) continue;
    const size_t from = line->find("controls ");
    const size_t to = line->find(", pictures");
    if (from != std::string::npos && to != std::string::npos) return line->substr(from, to - from);
  }
  return "(no load of " + file + ")";
}

// A load that is refused whole past a limit (a dialog, a popup, a menu) builds nothing of
// a file cut at the element limit: it is refused before anything of the cut part is built,
// with one line. The cut part holds a nest deeper than controls may go and a list's rows:
// built, the nest would say a line of its own and the rows would count.
class RefusedLoad : public LoadBudgetTest {
 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml",
                kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"
                                     R"(<res type="cfg" name="loglevel" value="1"/>)"));
    m_kit.Start();
  }
};

TEST_F(RefusedLoad, NothingOfAFileCutAtTheElementLimitIsBuilt) {
  const int levels = 2001;
  const std::string content = Repeat("<div pos=\"0,0,-0,-0\">", levels) + Repeat("</div>", levels) +
                              "<listctrl pos=\"0,0,100,100\">" + Repeat("<row title=\"r\"/>", 50) +
                              "</listctrl>" + Repeat("<x/>", 100);
  // The cut falls among the last hundred elements, after the nest and the list, whatever
  // the few elements around them.
  const int limit = levels + 51 + 60;
  const std::string passes =
      "cut.xml passes the limit of " + std::to_string(limit) + " elements one load reads";
  const auto dialogWith = [&](const std::string& body) {
    return [this, &limit, body] {
      kit::ControlBudget::SetElementLimitForTest(limit);
      EXPECT_FALSE(Open(L"dlg_cut.xml", DialogFile(body))) << "the dialog is refused whole";
    };
  };
  const std::string refusedDialog = "The dialog dlg_cut.xml cannot be built: " + passes;
  const struct {
    const char* label;
    std::string file;  // xml\cut.xml
    std::function<void()> load;
    std::string line;
    std::string loadOf;  // the file the load's DEBUG line names
    std::string built;   // what it says it built: the controls before the cut file
  } cases[] = {
      {"a file a dialog's panel includes", "<div>" + content + "</div>",
       dialogWith("<div pos=\"0,0,100,100\" xml=\"cut.xml\"/>"), refusedDialog, "dlg_cut.xml",
       "controls 1, rows 0"},
      {"a tab file", "<tabctrl><tab title=\"p\">" + content + "</tab></tabctrl>",
       dialogWith("<tabctrl pos=\"0,0,200,200\"><tab tabxml=\"cut.xml\"/></tabctrl>"), refusedDialog,
       "dlg_cut.xml", "controls 1, rows 0"},
      {"a page's file", "<div>" + content + "</div>",
       dialogWith("<tabctrl pos=\"0,0,200,200\"><tab title=\"p\" div=\"cut.xml\"/></tabctrl>"), refusedDialog,
       "dlg_cut.xml", "controls 2, rows 0"},
      {"a popup", "<popup>" + content + "</popup>",
       [&] {
         kit::ControlBudget::SetElementLimitForTest(limit);
         auto* popup = new CDlgPopup;
         EXPECT_TRUE(popup->LoadContentFile(L"cut.xml"));
         EXPECT_TRUE(popup->GetControls().empty());
         FreeUnopenedPopup(WeakRef<CDlgPopup>(popup));
       },
       "The popup cut.xml is shown empty: " + passes, "cut.xml", "controls 0, rows 0"},
      {"a menu", "<menu>" + content + "</menu>",
       [&] {
         kit::ControlBudget::SetElementLimitForTest(limit);
         EXPECT_EQ(nullptr, CDuiMenu::LoadForOpener(m_dialog.get(), m_dialog->GetSafeHwnd(), L"cut.xml",
                                                    CPoint(10, 10), nullptr));
       },
       "The menu cut.xml is not shown: " + passes, "cut.xml", "controls 0, rows 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    kit::ControlBudget::SetElementLimitForTest(0);
    ASSERT_TRUE(Open(L"dlg_opener.xml", DialogFile("")));
    m_kit.Write(L"xml\\cut.xml", "<?xml version=\"1.0\"?>\n" + c.file + "\n");
    ASSERT_TRUE(testsupport::WriteFileBytes(m_kit.File(L"kit.log"), ""));
    c.load();
    kit::ControlBudget::SetElementLimitForTest(0);
    testsupport::PumpPending();
    EXPECT_EQ(std::vector<std::string>{c.line}, Errors());
    EXPECT_EQ(c.built, BuiltBy(LoadLines(m_kit.File(L"kit.log")), c.loadOf));
  }
}

// A package member larger than a package may hold (4 MiB), named by any way a load reads
// one, is refused with one line that names the limit and the member, in the words the main
// dialog's refusal uses; every load that names it says it again.
TEST(MemberLimit, AMemberPastItIsRefusedWithOneLineALoadNamingTheLimit) {
  const std::string past(DuiSystem::kMaxMemberSize + 1, ' ');
  const std::string tooLarge = "it is larger than " + std::to_string(DuiSystem::kMaxMemberSize) + " bytes";
  const auto skipped = [&](const std::string& member) {
    return "Load zip file " + member + " failed, file too large: " + tooLarge;
  };
  const std::string logEntry = R"(<res type="cfg" name="logfile" value="kit.log"/>)";
  kittest::ScratchKit kit;
  const auto start = [&](const std::string& resources) {
    DuiSystem::DestroyInstance();
    kit.Write(
        L"Tessamond.ui",
        kittest::BuildPackage({
            {"xml/resource.xml", resources},
            {"xml/big.xml", "<?xml version=\"1.0\"?>\n<div>" + past + "</div>\n"},
            {"big.png", past},
            {"xml/dlg_div.xml", DialogFile("<div pos=\"0,0,100,100\" xml=\"big.xml\"/>")},
            {"xml/dlg_tab.xml",
             DialogFile("<tabctrl pos=\"0,0,200,200\"><tab tabxml=\"big.xml\"/></tabctrl>")},
            {"xml/dlg_page.xml",
             DialogFile("<tabctrl pos=\"0,0,200,200\"><tab title=\"p\" div=\"big.xml\"/></tabctrl>")},
            {"xml/dlg_img.xml", DialogFile("<img pos=\"0,0,10,10\" image=\"big.png\"/>")},
            {"xml/menu_inc.xml", "<?xml version=\"1.0\"?>\n<menu><menuitem menu=\"big.xml\"/></menu>\n"},
            {"xml/dlg_owner.xml", DialogFile("")},
        }));
    DuiSystem* system = kit.Start(L"Tessamond.ui");
    EXPECT_TRUE(system->IsPackageOpen());
  };
  const auto dialog = [](LPCWSTR name) {
    return [name] {
      CDlgBase shown(102, nullptr);
      shown.SetXmlName(name);
      EXPECT_TRUE(shown.Create(102)) << "a member past the limit is left out, not the dialog";
      testsupport::PumpPending();
      shown.DestroyWindow();
      testsupport::PumpPending();
    };
  };
  start(kittest::ResourceXml(logEntry));
  const struct {
    const char* label;
    std::function<void()> load;
    std::string line;
  } ways[] = {
      {"a dialog's own file",
       [] {
         CDlgBase refused(102, nullptr);
         refused.SetXmlName(L"big.xml");
         EXPECT_FALSE(refused.Create(102));
         testsupport::PumpPending();
       },
       "The dialog big.xml cannot be built: xml\\big.xml in the UI package: " + tooLarge},
      {"a panel's xml=", dialog(L"dlg_div.xml"), skipped("xml/big.xml")},
      {"a tab file", dialog(L"dlg_tab.xml"),
       "LoadTabXml big.xml failed: xml\\big.xml in the UI package: " + tooLarge},
      {"a page's div=", dialog(L"dlg_page.xml"),
       "CDuiPanel::LoadXmlFile big.xml failed: xml\\big.xml in the UI package: " + tooLarge},
      {"a picture", dialog(L"dlg_img.xml"), skipped("big.png")},
      {"a menu a menu includes",
       [] {
         CDlgBase owner(102, nullptr);
         owner.SetXmlName(L"dlg_owner.xml");
         ASSERT_TRUE(owner.Create(102));
         CDuiMenu* menu =
             CDuiMenu::LoadForOpener(&owner, owner.GetSafeHwnd(), L"menu_inc.xml", CPoint(10, 10), nullptr);
         if (menu != nullptr) menu->DestroyWindow();
         testsupport::PumpPending();
         owner.DestroyWindow();
         testsupport::PumpPending();
       },
       skipped("xml/big.xml")},
      {"a popup's file",
       [] {
         auto* popup = new CDlgPopup;
         EXPECT_TRUE(popup->LoadContentFile(L"big.xml"));
         FreeUnopenedPopup(WeakRef<CDlgPopup>(popup));
       },
       skipped("xml/big.xml")},
      // Read before the log opens, whose name is in the index: said once it is open.
      {"the resource index",
       [&] { start(kittest::ResourceXml(logEntry + R"(<res type="res" file="xml\big.xml"/>)")); },
       skipped("xml/big.xml")},
  };
  for (const auto& way : ways) {
    for (const int load : {1, 2}) {
      SCOPED_TRACE(std::string(way.label) + ", load " + std::to_string(load));
      ASSERT_TRUE(testsupport::WriteFileBytes(kit.File(L"kit.log"), ""));
      way.load();
      EXPECT_EQ(std::vector<std::string>{way.line}, kittest::ErrorLines(kit.File(L"kit.log")));
    }
  }
}

}  // namespace
