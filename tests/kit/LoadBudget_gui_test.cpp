// What one load parses, of every kind, draws from one budget, paid each time a document is
// parsed: at the limit everything is read and nothing is logged; past it what was parsed
// before is kept, the rest is cut, and one ERROR names the file and the limit. The limits
// are lowered for the tests so that small files reach them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ControlBudget.h"
#include "kit/ControlFactoryRecord.h"
#include "kit/DlgBase.h"
#include "kit/DlgPopup.h"
#include "kit/DuiHandler.h"
#include "kit/DuiPanel.h"
#include "kit/DuiSystem.h"
#include "kit/controls/DuiComboBox.h"
#include "kit/controls/PopupList.h"
#include "kit/lists/DuiGridCtrl.h"
#include "kit/lists/DuiTabCtrl.h"
#include "kit/lists/DuiTreeCtrl.h"
#include "platform/TextConvert.h"
#include "tests/kit/BitmapFile.h"
#include "tests/kit/KitFixture.h"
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
  static CControlBase* CreateIfTag(LPCWSTR tag, HWND host, CDuiObject* parent) {
    return CreateControlIfTag<RecordingControl>(tag, host, parent);
  }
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
};

// Each kind of element a loader walks, built into a dialog of `count` of them. fixed and
// each give the elements the load reads: fixed + each x count, the dialog's own root,
// body and the control among the fixed.
TEST_F(LoadBudgetTest, EveryKindOfElementStopsAtTheLimitAndSaysSoOnce) {
  const int count = 40;
  const int extra = 25;
  struct Kind {
    const char* label;
    std::function<std::string(int)> body;
    int fixed;
    int each;
    std::function<int(LoadBudgetTest&)> kept;
    int keptPast;  // of count + extra in the file
  };
  const Kind kinds[] = {
      {"combo box items",
       [](int n) {
         return "<combobox name=\"k\" pos=\"10,10,200,34\">" + Repeat("<item name=\"c\" value=\"v\"/>", n) +
                "</combobox>";
       },
       3, 1, [](LoadBudgetTest& t) { return t.Named<CDuiComboBox>(L"k")->GetItemCount(); }, count},
      {"grid columns",
       [](int n) {
         return "<gridctrl name=\"k\" pos=\"0,0,200,100\">" + Repeat("<column/>", n) + "</gridctrl>";
       },
       3, 1, [](LoadBudgetTest& t) { return t.Named<CDuiGridCtrl>(L"k")->GetColumnCount(); }, count},
      // Elements are paid in document order, each row with its cell, however the grid
      // walks them: past the limit the rows kept are whole.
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
       },
       count},
      {"tab pages",
       [](int n) {
         return "<tabctrl name=\"k\" pos=\"0,0,200,100\">" + Repeat("<tab title=\"t\"/>", n) + "</tabctrl>";
       },
       3, 1, [](LoadBudgetTest& t) { return t.Named<CDuiTabCtrl>(L"k")->GetTabCount(); }, count},
      {"tree columns",
       [](int n) {
         return "<treectrl name=\"k\" pos=\"0,0,200,100\">" + Repeat("<column/>", n) + "</treectrl>";
       },
       3, 1,
       [](LoadBudgetTest& t) { return static_cast<int>(t.Named<CDuiTreeCtrl>(L"k")->GetColumns().size()); },
       count},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.label);
    const int limit = kind.fixed + kind.each * count;
    kit::ControlBudget::SetElementLimitForTest(limit);

    ASSERT_TRUE(Open(L"dlg_elements.xml", DialogFile(kind.body(count))));
    EXPECT_EQ(count, kind.kept(*this));
    EXPECT_EQ(std::vector<std::string>{}, Errors());

    ASSERT_TRUE(Open(L"dlg_elements.xml", DialogFile(kind.body(count + extra))));
    EXPECT_EQ(kind.keptPast, kind.kept(*this));
    EXPECT_EQ(std::vector<std::string>{"Load xml dlg_elements.xml: only its first " + std::to_string(limit) +
                                       " elements are read"},
              Errors());
  }
}

// A file a panel includes counts against the dialog that includes it, and the line names
// the file being read when the budget ran out.
TEST_F(LoadBudgetTest, AnIncludedFileSharesTheDialogsBudgetAndIsNamed) {
  m_kit.Write(L"xml\\part.xml", "<?xml version=\"1.0\"?>\n<div><combobox name=\"b\" pos=\"0,40,200,64\">" +
                                    Repeat("<item name=\"c\"/>", 30) + "</combobox></div>\n");
  // dlg, body, combo a, its 20 items, the div, the included file's div, combo b: 26 before
  // b's items.
  kit::ControlBudget::SetElementLimitForTest(26 + 30 - 10);
  ASSERT_TRUE(Open(L"dlg_include.xml",
                   DialogFile("<combobox name=\"a\" pos=\"0,0,200,24\">" + Repeat("<item name=\"c\"/>", 20) +
                              "</combobox><div name=\"d\" pos=\"0,0,300,200\" xml=\"part.xml\"/>")));
  EXPECT_EQ(20, Named<CDuiComboBox>(L"a")->GetItemCount());
  EXPECT_EQ(20, Named<CDuiComboBox>(L"b")->GetItemCount());
  EXPECT_EQ(std::vector<std::string>{"Load xml part.xml: only its first 46 elements are read"}, Errors());
}

// The list a combo box reads from its own file when it opens is a load of its own: the
// box's items, read with the dialog, are not counted again.
TEST_F(LoadBudgetTest, AComboListFileIsALoadOfItsOwn) {
  const int limit = 50;
  kit::ControlBudget::SetElementLimitForTest(limit);
  // The list file's root and limit - 1 items fill its share.
  const int fit = limit - 1;
  for (const int items : {fit, limit + 30}) {
    SCOPED_TRACE(items);
    m_kit.Write(L"xml\\list.xml", "<?xml version=\"1.0\"?>\n<popup>" +
                                      Repeat("<item name=\"f\" value=\"f\"/>", items) + "</popup>\n");
    ASSERT_TRUE(
        Open(L"dlg_combo.xml",
             DialogFile("<combobox name=\"k\" pos=\"10,10,200,34\" list-height=\"200\" xml=\"list.xml\">" +
                        Repeat("<item name=\"c\" value=\"v\"/>", 3) + "</combobox>")));
    auto* combo = Named<CDuiComboBox>(L"k");
    combo->DispatchControlEvent(combo->GetObjectId(), combo->GetObjectId(), CDuiEdit::kPartSmallImage,
                                CDuiEdit::kPhasePressed);
    testsupport::PumpPending();
    CPopupList* list = combo->GetOpenList();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(3 + fit, list->GetItemCount());
    CString name;
    EXPECT_TRUE(list->GetItemName(3 + fit - 1, name));
    EXPECT_STREQ(L"f", name);
    const std::vector<std::string> expected =
        items == fit ? std::vector<std::string>{}
                       : std::vector<std::string>{"Load xml list.xml: only its first 50 elements are read"};
    EXPECT_EQ(expected, Errors());
  }
}

// Text of every kind counts its characters: at the limit it is whole; past it the value
// that crosses the limit is cut where the share ends, every later value is read as empty,
// and one line says so.
TEST_F(LoadBudgetTest, TextStopsAtTheLimitAndSaysSoOnce) {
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

    const size_t limit = before + 150;
    kit::ControlBudget::SetTextLimitForTest(limit);
    ASSERT_TRUE(Open(L"dlg_text.xml", file));
    EXPECT_EQ(CString(std::wstring(150, L'x').c_str()), place.read(*this));
    EXPECT_EQ(nullptr, m_dialog->FindControlByName(L"after")) << "its name was read as empty";
    EXPECT_EQ(std::vector<std::string>{"Load xml dlg_text.xml: only its first " + std::to_string(limit) +
                                       " characters of text are read"},
              Errors());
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
// passes it, or would have if it were paid where it was walked.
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
  // Rows of the grid in each of the panels d1..d4; -1 for a panel without one.
  const auto gridRows = [contentOf](LoadBudgetTest& t) {
    std::vector<int> rows;
    for (LPCWSTR name : {L"d1", L"d2", L"d3", L"d4"}) {
      const auto content = contentOf(t, name);
      rows.push_back(content.empty() ? -1 : dynamic_cast<CDuiGridCtrl*>(content.front())->GetRowCount());
    }
    return rows;
  };
  // The title of the text in each of the panels d1..d3.
  const auto titles = [contentOf](LoadBudgetTest& t) {
    std::vector<std::string> said;
    for (LPCWSTR name : {L"d1", L"d2", L"d3"}) {
      const auto content = contentOf(t, name);
      said.push_back(content.empty() ? "(none)"
                                     : Narrow(dynamic_cast<CControlBaseFont*>(content.front())->GetTitleText()));
    }
    return said;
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
    std::function<void(LoadBudgetTest&)> check;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // dlg, body and four divs; each grid file holds 23 elements: two copies and five more.
      {"a file read again after its last copy was freed pays again",
       [&](LoadBudgetTest& t) {
         t.m_kit.Write(L"xml\\grid.xml", gridFile);
         kit::ControlBudget::SetElementLimitForTest(6 + 2 * 23 + 5);
       },
       DialogFile(includes(4, "grid.xml")),
       [&](LoadBudgetTest& t) { EXPECT_EQ((std::vector<int>{10, 10, 1, -1}), gridRows(t)); },
       {"Load xml grid.xml: only its first 57 elements are read"}},
      // dlg, body, the div; then the file's div, the combo box and its item: 6 before the
      // item's children, which no loader walks.
      {"elements no loader walks are paid for",
       [](LoadBudgetTest& t) {
         t.m_kit.Write(L"xml\\part.xml", "<?xml version=\"1.0\"?>\n<div><combobox name=\"k\" pos=\"0,0,90,20\">"
                                          "<item name=\"c\">" + Repeat("<x/>", 20) + "</item></combobox></div>\n");
         kit::ControlBudget::SetElementLimitForTest(6 + 10);
       },
       DialogFile(includes(1, "part.xml")),
       [](LoadBudgetTest& t) { EXPECT_EQ(1, t.Named<CDuiComboBox>(L"k")->GetItemCount()); },
       {"Load xml part.xml: only its first 16 elements are read"}},
      // A div's own text is never read, yet it is held: two files whole, the third cut
      // inside that text, its control's title emptied.
      {"text no loader reads is paid for on each parse",
       [&](LoadBudgetTest& t) {
         t.m_kit.Write(L"xml\\note.xml", noteFile);
         kit::ControlBudget::SetTextLimitForTest(noteLimit);
       },
       noteDialog, [&](LoadBudgetTest& t) { EXPECT_EQ((std::vector<std::string>{"ok", "ok", ""}), titles(t)); },
       {"Load xml note.xml: only its first " + std::to_string(noteLimit) + " characters of text are read"}},
      // A comment is parsed and dropped; its bytes are paid all the same. The third copy
      // does not fit and is not parsed.
      {"bytes of markup are paid on each parse",
       [&](LoadBudgetTest& t) {
         t.m_kit.Write(L"xml\\comment.xml", commentFile);
         kit::ControlBudget::SetMarkupLimitForTest(commentLimit);
       },
       commentDialog,
       [&](LoadBudgetTest& t) { EXPECT_EQ((std::vector<std::string>{"ok", "ok", "(none)"}), titles(t)); },
       {"Load xml comment.xml: only its first " + std::to_string(commentLimit) + " bytes of markup are read"}},
      // A tab page names its file with div=, whose failures are said; a file the load has
      // no room left for was said by the load's one line, and nothing more is said of it.
      {"a page's file past the bytes left is said once",
       [&](LoadBudgetTest& t) {
         t.m_kit.Write(L"xml\\comment.xml", commentFile);
         kit::ControlBudget::SetMarkupLimitForTest(pagesLimit);
       },
       pagesDialog, [](LoadBudgetTest&) {},
       {"Load xml comment.xml: only its first " + std::to_string(pagesLimit) + " bytes of markup are read"}},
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
      {"attributes past the load's share are cut",
       [](LoadBudgetTest&) { kit::ControlBudget::SetAttributeLimitForTest(2 + 5); },
       DialogFile("<recording name=\"k\" a1=\"1\" a2=\"2\" a3=\"3\" a4=\"4\" a5=\"5\" a6=\"6\"/>"),
       [](LoadBudgetTest& t) {
         EXPECT_EQ((std::vector<std::string>{"name=k", "a1=1", "a2=2", "a3=3", "a4=4"}),
                   t.Named<RecordingControl>(L"k")->applied);
       },
       {"Load xml dlg_parse.xml: only its first 7 attributes are read"}},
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
      // "300", "200", then the title, cut to the share left.
      {"the dialog's own attributes are paid within its load",
       [](LoadBudgetTest&) { kit::ControlBudget::SetTextLimitForTest(6 + 50); },
       "<?xml version=\"1.0\"?>\n<dlg width=\"300\" height=\"200\" title=\"" + std::string(100, 't') + "\"/>\n",
       [](LoadBudgetTest& t) {
         wchar_t title[200] = L"";
         ::GetWindowTextW(t.m_dialog->GetSafeHwnd(), title, 200);
         EXPECT_EQ(std::wstring(50, L't'), title);
       },
       {"Load xml dlg_parse.xml: only its first 56 characters of text are read"}},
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
    ASSERT_TRUE(Open(L"dlg_parse.xml", c.dialog));
    c.check(*this);
    EXPECT_EQ(c.lines, Errors());
  }
}

// Reading the resource index is a load too: a file it includes pays again at each read,
// and the line, said before the log opens, waits for it.
TEST(ResourceIndexBudget, AFileIncludedAgainPaysAgain) {
  kittest::ScratchKit kit;
  const std::string strings = Repeat("<res type=\"str\" name=\"a\" value=\"x\"/>", 20);
  kit.Write(L"xml\\a.xml", "<?xml version=\"1.0\"?>\n<root>" + strings + "</root>\n");
  kit.Write(L"xml\\b.xml", "<?xml version=\"1.0\"?>\n<root><res type=\"str\" name=\"late\" value=\"here\"/></root>\n");
  kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)" +
                                                        Repeat(R"(<res type="res" file="xml\a.xml"/>)", 3) +
                                                        R"(<res type="res" file="xml\b.xml"/>)"));
  // The index's root and five entries, two reads of a.xml (21 elements each) and ten more.
  const int limit = 6 + 2 * 21 + 10;
  kit::ControlBudget::SetElementLimitForTest(limit);
  DuiSystem* system = kit.Start();
  kit::ControlBudget::SetElementLimitForTest(0);
  EXPECT_EQ(CString(L"x"), system->LookupString(L"a"));
  EXPECT_EQ(CString(), system->LookupString(L"late"));
  const std::vector<std::string> errors = kittest::ErrorLines(kit.File(L"kit.log"));
  const std::string said = "a.xml: only its first " + std::to_string(limit) + " elements are read";
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ(0u, errors[0].find("Load xml ")) << errors[0];
  EXPECT_EQ(errors[0].size() - said.size(), errors[0].rfind(said)) << errors[0];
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

}  // namespace
