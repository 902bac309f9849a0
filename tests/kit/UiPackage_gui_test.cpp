// The UI package the build packs (Tessamond.ui beside the test programs' folder), read
// through the kit as the program reads it: its index, every dialog file down to each
// attribute, the dialogs built into windows, the names and layout the main handler relies
// on, the message box's button sets, the notification window and the skin picker.
#include <windows.h>

#include <gdiplus.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/MessagePumping.h"

#include "kit/ControlBase.h"
#include "kit/ControlBaseFont.h"
#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiPanel.h"
#include "kit/DuiSystem.h"
#include "kit/KitMessages.h"
#include "kit/XmlAccess.h"
#include "kit/controls/CheckButton.h"
#include "kit/controls/DlgSkin.h"
#include "kit/controls/DuiRadioButton.h"
#include "kit/controls/SelectBox.h"
#include "tests/kit/KitFixture.h"

namespace {

using testsupport::PumpPending;

constexpr UINT kTemplate = 102;

// Every control name the main handler reacts to or looks up.
const LPCWSTR kMainHandlerNames[] = {
    L"tishikaijishijian", L"xiugaitishi",   L"xiufufangshi1",  L"xiufufangshi2",  L"xiufufangshi3",
    L"xiufufangshi4",     L"baocunweizhi1", L"baocunweizhi2",  L"ziqidongtixing1", L"ziqidongtixing2",
    L"ziqidongtixing3",   L"richeditlujing", L"baocunlujing",  L"xuanzemulu",      L"huifumoren",
    L"btnyes",            L"SetClose",      L"qidongxiangshezhi", L"kaijixiaozhushou", L"liulanqifanghu",
    L"loudongxiufufangshi", L"budingbaocunshezhi", L"ruanjianziqidongtixing", L"ziwobaohu1",
    L"div_shezhi",        L"xuanzexiang",   L"yixuanze",
};

// The sections the navigation scrolls to, with the pane's scroll position of each and the
// name of the heading that has to show at the top of the pane there.
struct Section {
  LPCWSTR item;
  int position;
  LPCWSTR heading;
};
const Section kSections[] = {
    {L"kaijixiaozhushou", 0, L"biaoti1"},      {L"liulanqifanghu", 140, L"biaoti2"},
    {L"loudongxiufufangshi", 340, L"biaoti3"}, {L"budingbaocunshezhi", 630, L"biaoti4"},
    {L"ruanjianziqidongtixing", 920, L"biaoti5"},
};

const LPCWSTR kDialogs[] = {L"dlg_main", L"dlg_login", L"dlg_msgbox", L"dlg_notifymsg", L"dlg_skin"};

// The folder of the test program; the build packs the UI package one folder up.
CString ProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  CString folder(path);
  return folder.Left(folder.ReverseFind(L'\\') + 1);
}

std::string Narrow(const CString& text) { return kittest::Narrow(text); }

// Every element below a control list: the controls and, for containers, their children.
// Select box "item" elements are cells, not controls: they are handed over with their box.
void ForEachControlElement(XmlNodeHandle list, const std::function<void(XmlNodeHandle, XmlNodeHandle)>& visit,
                           XmlNodeHandle parent = XmlNodeHandle()) {
  for (XmlNodeHandle element = list.GetFirstChild(); element.IsValid(); element = element.GetNextSibling()) {
    LPCWSTR tag = element.GetName();
    if (tag == nullptr || *tag == L'\0') continue;
    visit(element, parent);
    if (wcscmp(tag, L"selectbox") != 0) ForEachControlElement(element, visit, element);
  }
}

// The control lists of a dialog file: "base" and "body" of a dialog, the root of a popup.
std::vector<XmlNodeHandle> ControlLists(const XmlDocumentHolder& doc) {
  std::vector<XmlNodeHandle> lists;
  if (XmlNodeHandle popup = doc.GetChild(L"popup"); popup.IsValid()) lists.push_back(popup);
  if (XmlNodeHandle dlg = doc.GetChild(L"dlg"); dlg.IsValid()) {
    for (LPCWSTR part : {L"base", L"body"}) {
      if (XmlNodeHandle list = dlg.GetChild(part); list.IsValid()) lists.push_back(list);
    }
  }
  return lists;
}

CString Attribute(XmlNodeHandle element, LPCWSTR name) {
  XmlAttributeHandle attribute = element.GetAttribute(name);
  return attribute.IsValid() ? CString(attribute.GetValue()) : CString();
}

// Every control of a tree, decorations and internal parts included.
void ForEachControl(const std::vector<CControlBase*>& list, const std::function<void(CControlBase*)>& visit) {
  for (CControlBase* control : list) {
    if (control == nullptr) continue;
    visit(control);
    ForEachControl(control->GetChildren(), visit);
    ForEachControl(control->GetDecorations(), visit);
  }
}

// Records the events that reach it.
class RecordingHandler : public CDuiHandler {
 public:
  LRESULT OnDuiMessage(UINT, CString name, UINT uMsg, WPARAM, LPARAM) override {
    events.push_back({name, uMsg});
    return 0;
  }
  struct Event {
    CString name;
    UINT code;
  };
  std::vector<Event> events;
};

class UiPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyFileW(ProgramFolder() + L"..\\Tessamond.ui", m_kit.File(L"Tessamond.ui"), FALSE))
        << "the build packs Tessamond.ui beside the tests folder";
    m_system = m_kit.Start(L"Tessamond.ui", 2052);
    ASSERT_TRUE(m_system->IsPackageOpen());
    ASSERT_TRUE(m_system->LoadXmlFile(m_index, L"xml\\resource.xml"));
  }

  void TearDown() override {
    m_dialogs.clear();
    PumpPending();
  }

  // The "res" entries of the index of one type.
  std::vector<XmlNodeHandle> Entries(LPCWSTR type) const {
    std::vector<XmlNodeHandle> entries;
    XmlNodeHandle root = m_index.GetChild(L"root");
    for (XmlNodeHandle entry = root.GetChild(L"res"); entry.IsValid(); entry = entry.GetNextSiblingNamed(L"res")) {
      if (Attribute(entry, L"type") == type) entries.push_back(entry);
    }
    return entries;
  }

  BOOL ImageLoads(const CString& name) {
    std::shared_ptr<Gdiplus::Image> image;
    return m_system->LoadSkinImage(image, m_system->LookupSkinImage(name), FALSE) && image != nullptr;
  }

  // A dialog of the package built into its window, as the kit builds every dialog.
  CDlgBase& Build(LPCWSTR name, const std::function<void(CDlgBase&)>& preset = nullptr) {
    auto dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
    dialog->SetXmlName(name);
    if (preset) preset(*dialog);
    EXPECT_TRUE(dialog->Create(kTemplate)) << Narrow(name);
    PumpPending();
    m_dialogs.push_back(std::move(dialog));
    return *m_dialogs.back();
  }

  kittest::ScratchKit m_kit;
  DuiSystem* m_system = nullptr;
  XmlDocumentHolder m_index;
  RecordingHandler m_handler;  // outlives the dialogs
  std::vector<std::unique_ptr<CDlgBase>> m_dialogs;
};

// ---------------------------------------------------------------------------------------
// The index

TEST_F(UiPackage, IndexHoldsTheConfigurationTextsAndPicturesTheKitAndProgramAskFor) {
  EXPECT_FALSE(m_system->LookupConfig(L"appMutex").IsEmpty());
  EXPECT_FALSE(m_system->LookupConfig(L"logfile").IsEmpty());
  EXPECT_GE(_wtoi(m_system->LookupConfig(L"loglevel")), 1);
  // The tray icon's double click has to reach the handler, which shows the login dialog.
  EXPECT_EQ(CString(L"1"), m_system->LookupConfig(L"trayDbClickMsg"));

  EXPECT_EQ(CString(L"Tessamond"), m_system->LookupString(L"APP_NAME"));
  for (LPCWSTR name : {L"APP_VER", L"APP_COPYRIGHT", L"APP_URL_HOME", L"APP_URL_DOWNLOAD"}) {
    EXPECT_FALSE(m_system->LookupString(name).IsEmpty()) << Narrow(name);
  }

  for (LPCWSTR name : {L"IDB_ICON_ERROR", L"IDB_ICON_QUESTION", L"IDB_ICON_WARN", L"IDB_ICON_INFO",
                       L"IDB_ICON_CHECK", L"IDB_TRAY_ICON", L"SKIN_PIC_BK"}) {
    EXPECT_TRUE(ImageLoads(name)) << Narrow(name);
  }
  HICON icon = nullptr;
  EXPECT_TRUE(m_system->LoadSkinIcon(m_system->LookupSkinImage(L"IDB_TRAY_ICON"), &icon));
  if (icon != nullptr) DestroyIcon(icon);

  // Every picture and dialog file the index names is in the package.
  for (XmlNodeHandle entry : Entries(L"img")) {
    EXPECT_TRUE(ImageLoads(Attribute(entry, L"name"))) << Narrow(Attribute(entry, L"name"));
  }
  std::set<std::wstring> dialogs;
  for (XmlNodeHandle entry : Entries(L"xml")) {
    XmlDocumentHolder doc;
    const CString name = Attribute(entry, L"name");
    EXPECT_TRUE(m_system->LoadXmlFile(doc, name)) << Narrow(name);
    dialogs.insert(std::wstring(name));
  }
  for (LPCWSTR name : kDialogs) EXPECT_EQ(1u, dialogs.count(name)) << Narrow(name);
}

// ---------------------------------------------------------------------------------------
// Dialog files

TEST_F(UiPackage, DialogFilesUseOnlyRegisteredTagsAndAttributesTheirControlsRead) {
  for (LPCWSTR dialogName : kDialogs) {
    SCOPED_TRACE(Narrow(dialogName));
    XmlDocumentHolder doc;
    ASSERT_TRUE(m_system->LoadXmlFile(doc, dialogName));
    const bool popup = doc.GetChild(L"popup").IsValid();
    XmlNodeHandle root = popup ? doc.GetChild(L"popup") : doc.GetChild(L"dlg");
    ASSERT_TRUE(root.IsValid());

    // The root's attributes, read by the window class that builds it.
    std::unique_ptr<CDuiObject> window;
    if (popup) {
      window = std::make_unique<CDlgSkin>();
    } else {
      window = std::make_unique<CDlgBase>(kTemplate, nullptr);
    }
    for (XmlAttributeHandle a = root.GetFirstAttribute(); a.IsValid(); a = a.GetNext()) {
      EXPECT_NE(E_FAIL, window->ApplyAttribute(a.GetName(), a.GetValue(), TRUE)) << Narrow(a.GetName());
    }

    for (XmlNodeHandle list : ControlLists(doc)) {
      ForEachControlElement(list, [&](XmlNodeHandle element, XmlNodeHandle) {
        const CString tag = element.GetName();
        std::unique_ptr<CControlBase> control(m_system->CreateControlForTag(tag, nullptr, nullptr));
        ASSERT_NE(nullptr, control) << "no control has the tag " << Narrow(tag);
        for (XmlAttributeHandle a = element.GetFirstAttribute(); a.IsValid(); a = a.GetNext()) {
          EXPECT_NE(E_FAIL, control->ApplyAttribute(a.GetName(), a.GetValue(), TRUE))
              << Narrow(tag) << " " << Narrow(Attribute(element, L"name")) << ": " << Narrow(a.GetName()) << "=\""
              << Narrow(a.GetValue()) << "\"";
        }
        if (tag == L"selectbox") {
          for (XmlNodeHandle item = element.GetChild(L"item"); item.IsValid();
               item = item.GetNextSiblingNamed(L"item")) {
            const CString image = Attribute(item, L"image");
            EXPECT_TRUE(!image.IsEmpty() || !Attribute(item, L"color").IsEmpty());
            if (!image.IsEmpty()) {
              EXPECT_TRUE(ImageLoads(image)) << Narrow(image);
            }
          }
        }
      });
    }

    // Picture names behind "skin:" and texts in brackets, wherever they stand.
    std::function<void(XmlNodeHandle)> walk = [&](XmlNodeHandle element) {
      for (XmlAttributeHandle a = element.GetFirstAttribute(); a.IsValid(); a = a.GetNext()) {
        const CString value = a.GetValue();
        if (value.Left(5) == L"skin:") {
          EXPECT_TRUE(ImageLoads(value)) << Narrow(value);
        }
        CString expanded = value;
        m_system->ExpandStringReferences(expanded);
        EXPECT_LT(expanded.Find(L'['), 0) << "a text reference without a text: " << Narrow(value);
      }
      for (XmlNodeHandle child = element.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
        if (child.GetName() != nullptr && *child.GetName() != L'\0') walk(child);
      }
    };
    walk(root);
  }
}

TEST_F(UiPackage, NoDialogUsesReservedNamesAndOnlyTheMainDialogUsesTheMainHandlersNames) {
  for (LPCWSTR dialogName : kDialogs) {
    SCOPED_TRACE(Narrow(dialogName));
    XmlDocumentHolder doc;
    ASSERT_TRUE(m_system->LoadXmlFile(doc, dialogName));
    const bool main = wcscmp(dialogName, L"dlg_main") == 0;
    if (XmlNodeHandle dlg = doc.GetChild(L"dlg"); dlg.IsValid() && !main) {
      EXPECT_NE(CString(L"dlg_main"), Attribute(dlg, L"name"));
    }
    for (XmlNodeHandle list : ControlLists(doc)) {
      ForEachControlElement(list, [&](XmlNodeHandle element, XmlNodeHandle) {
        const CString name = Attribute(element, L"name");
        // 100 is the running-instance message; the two names are the kit's own events.
        EXPECT_NE(100, _wtoi(Attribute(element, L"id"))) << Narrow(name);
        EXPECT_NE(CString(L"skin.wnd"), name);
        EXPECT_NE(CString(L"tray.icon"), name);
        if (main) return;
        // A dialog without a handler of its own hands its events to every handler.
        for (LPCWSTR handlerName : kMainHandlerNames) EXPECT_NE(CString(handlerName), name);
      });
    }
  }
}

// ---------------------------------------------------------------------------------------
// Dialogs built

TEST_F(UiPackage, EveryDialogBuildsAControlForEachElement) {
  for (LPCWSTR dialogName : {L"dlg_main", L"dlg_login", L"dlg_msgbox", L"dlg_notifymsg"}) {
    SCOPED_TRACE(Narrow(dialogName));
    XmlDocumentHolder doc;
    ASSERT_TRUE(m_system->LoadXmlFile(doc, dialogName));
    XmlNodeHandle dlg = doc.GetChild(L"dlg");
    CDlgBase& dialog = Build(dialogName);
    EXPECT_TRUE(dialog.IsReady());
    EXPECT_EQ(CString(dialogName), dialog.GetObjectName());
    EXPECT_EQ(_wtoi(Attribute(dlg, L"width")), dialog.GetDialogSize().cx);
    EXPECT_GT(dialog.GetDialogSize().cx, 0);
    EXPECT_GT(dialog.GetDialogSize().cy, 0);
    EXPECT_FALSE(dialog.GetTitle().IsEmpty());
    EXPECT_LT(dialog.GetTitle().Find(L'['), 0);

    auto count = [](XmlNodeHandle list) {
      size_t n = 0;
      for (XmlNodeHandle e = list.GetFirstChild(); e.IsValid(); e = e.GetNextSibling()) {
        if (e.GetName() != nullptr && *e.GetName() != L'\0') ++n;
      }
      return n;
    };
    EXPECT_EQ(count(dlg.GetChild(L"base")), dialog.GetBaseControls().size() + dialog.GetBaseDecorations().size() -
                                                (Attribute(dlg, L"frame").IsEmpty() ? 0 : 1));
    EXPECT_EQ(count(dlg.GetChild(L"body")), dialog.GetBodyControls().size() + dialog.GetBodyDecorations().size());
    dialog.DestroyWindow();
  }
}

TEST_F(UiPackage, MainDialogHoldsEveryControlItsHandlerFindsByName) {
  CDlgBase& dialog = Build(L"dlg_main");
  EXPECT_EQ(CString(L"dlg_main"), dialog.GetObjectName());
  for (LPCWSTR name : kMainHandlerNames) {
    // The handler would take the patch folder back from this one's title, which nothing
    // updates, and lose the folder the user picked.
    if (wcscmp(name, L"baocunlujing") == 0) {
      EXPECT_EQ(nullptr, dialog.FindControlByName(name));
      continue;
    }
    EXPECT_NE(nullptr, dialog.FindControlByName(name)) << Narrow(name);
  }
  for (LPCWSTR name : {L"tishikaijishijian", L"xiugaitishi"}) {
    EXPECT_NE(nullptr, dynamic_cast<CCheckButton*>(dialog.FindControlByName(name))) << Narrow(name);
  }
  EXPECT_NE(nullptr, dynamic_cast<CControlBaseFont*>(dialog.FindControlByName(L"richeditlujing")));
  EXPECT_NE(nullptr, dynamic_cast<CDuiPanel*>(dialog.FindControlByName(L"div_shezhi")));
  EXPECT_NE(nullptr, dynamic_cast<CDuiPanel*>(dialog.FindControlByName(L"xuanzexiang")));
  EXPECT_NE(nullptr, dialog.FindBaseControlByName(L"button.skin"));

  // Built, no control carries the instance message's id or the kit's event names.
  for (auto* list : {&dialog.GetBodyControls(), &dialog.GetBodyDecorations(), &dialog.GetBaseControls(),
                     &dialog.GetBaseDecorations()}) {
    ForEachControl(*list, [](CControlBase* control) {
      EXPECT_NE(100u, control->GetObjectId()) << Narrow(control->GetObjectName());
      EXPECT_NE(CString(L"skin.wnd"), control->GetObjectName());
      EXPECT_NE(CString(L"tray.icon"), control->GetObjectName());
    });
  }
}

TEST_F(UiPackage, SectionItemsLeadTheNavigationToTheirSectionsInThePane) {
  CDlgBase& dialog = Build(L"dlg_main");
  CControlBase* first = dialog.FindControlByName(L"kaijixiaozhushou");
  ASSERT_NE(nullptr, first);
  const CRect firstRect = first->GetBounds();
  ASSERT_GT(firstRect.Height(), 0);

  // The navigation's index from an item's place: equal items stacked without gaps.
  auto indexOf = [&](LPCWSTR name) {
    const CRect r = dialog.FindControlByName(name)->GetBounds();
    const int q = (r.bottom - firstRect.top) / firstRect.Height();
    return (r.bottom - firstRect.top) % firstRect.Height() == 0 ? q - 1 : q;
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(Narrow(kSections[i].item));
    const CRect r = dialog.FindControlByName(kSections[i].item)->GetBounds();
    EXPECT_EQ(firstRect.Height(), r.Height());
    EXPECT_EQ(firstRect.top + i * firstRect.Height(), r.top);
    EXPECT_EQ(i, indexOf(kSections[i].item));
  }
  // The two items without a section of their own scroll nowhere.
  EXPECT_LT(indexOf(L"qidongxiangshezhi"), 0);
  EXPECT_GT(indexOf(L"ziwobaohu1"), 4);
  // At the start the pane is at the top: the marker lies on the first section's item.
  EXPECT_EQ(firstRect, dialog.FindControlByName(L"yixuanze")->GetBounds());

  auto* pane = dynamic_cast<CDuiPanel*>(dialog.FindControlByName(L"div_shezhi"));
  ASSERT_NE(nullptr, pane);
  const CRect paneRect = pane->GetBounds();
  // Tall enough that every position of the navigation lies within the bar's range.
  EXPECT_GT(pane->GetContentHeight(), 920 + paneRect.Height());
  for (const Section& section : kSections) {
    SCOPED_TRACE(Narrow(section.heading));
    pane->SetScrollPosition(section.position);
    const int offset = pane->GetVerticalOffset();
    CControlBase* heading = dialog.FindControlByName(section.heading);
    ASSERT_NE(nullptr, heading);
    const int top = heading->GetBounds().top - paneRect.top;
    EXPECT_GE(top, offset);
    EXPECT_LE(top, offset + 16) << "the section's heading shows at the top of the pane";
  }
  pane->SetScrollPosition(0);

  // Nothing reaches under the vertical bar, so no horizontal bar appears.
  for (CControlBase* child : pane->GetChildren()) {
    if (child->GetObjectId() == 1 || child->GetObjectId() == 2) continue;
    EXPECT_LE(child->GetBounds().right, paneRect.right - 8) << Narrow(child->GetObjectName());
  }
}

TEST_F(UiPackage, EveryControlOfTheMainDialogThatTheHandlerHearsTakesARealClick) {
  CDlgBase& dialog = Build(L"dlg_main");
  dialog.BindHandler(&m_handler);
  SetForegroundWindow(dialog.m_hWnd);
  PumpPending();
  auto* pane = dynamic_cast<CDuiPanel*>(dialog.FindControlByName(L"div_shezhi"));
  ASSERT_NE(nullptr, pane);
  const CRect paneRect = pane->GetBounds();
  const int height = pane->GetContentHeight();
  const int overflow = height - paneRect.Height();

  // Nothing lies over these controls: a click at their middle reaches the handler by name.
  const LPCWSTR clicked[] = {
      L"qidongxiangshezhi", L"kaijixiaozhushou", L"liulanqifanghu", L"loudongxiufufangshi",
      L"budingbaocunshezhi", L"ruanjianziqidongtixing", L"ziwobaohu1", L"tishikaijishijian", L"xiugaitishi",
      L"xiufufangshi1", L"xiufufangshi4", L"xuanzemulu", L"baocunweizhi2", L"ziqidongtixing1",
      L"ziqidongtixing3", L"huifumoren", L"btnyes", L"SetClose",
  };
  for (LPCWSTR name : clicked) {
    SCOPED_TRACE(Narrow(name));
    CControlBase* control = dialog.FindControlByName(name);
    ASSERT_NE(nullptr, control);
    CPoint point = control->GetBounds().CenterPoint();
    if (control->GetParentObject() == pane) {
      // Scrolled so that the control shows near the top of the pane.
      const int wanted = std::max(0, static_cast<int>(control->GetBounds().top - paneRect.top) - 20);
      pane->SetScrollPosition(std::min(height, wanted * height / overflow + 1));
      ::RedrawWindow(dialog.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      point.y -= pane->GetVerticalOffset();
      ASSERT_TRUE(paneRect.PtInRect(point));
    }
    dialog.ClientToScreen(&point);
    m_handler.events.clear();
    testsupport::ClickAt(point.x, point.y);
    EXPECT_TRUE(testsupport::PumpUntil([&] {
      for (const auto& e : m_handler.events) {
        if (e.name == name && e.code == EVENT_CLICK) return true;
      }
      return false;
    }));
  }
}

TEST_F(UiPackage, RadioGroupsOfTheMainDialogAreIndependent) {
  CDlgBase& dialog = Build(L"dlg_main");
  const std::vector<std::vector<LPCWSTR>> groups = {
      {L"xiufufangshi1", L"xiufufangshi2", L"xiufufangshi3", L"xiufufangshi4"},
      {L"baocunweizhi1", L"baocunweizhi2"},
      {L"ziqidongtixing1", L"ziqidongtixing2", L"ziqidongtixing3"},
  };
  auto radio = [&](LPCWSTR name) { return dynamic_cast<CDuiRadioButton*>(dialog.FindControlByName(name)); };
  std::set<std::wstring> groupNames;
  for (const auto& group : groups) {
    ASSERT_NE(nullptr, radio(group[0])) << Narrow(group[0]);
    for (LPCWSTR name : group) {
      ASSERT_NE(nullptr, radio(name)) << Narrow(name);
      EXPECT_EQ(radio(group[0])->GetGroupName(), radio(name)->GetGroupName()) << Narrow(name);
      EXPECT_EQ(radio(group[0])->GetParentObject(), radio(name)->GetParentObject()) << Narrow(name);
    }
    groupNames.insert(std::wstring(radio(group[0])->GetGroupName()));
  }
  EXPECT_EQ(3u, groupNames.size());

  // Checking one choice of each group leaves the other groups' choices alone.
  for (const auto& group : groups) radio(group[0])->SetChecked(TRUE);
  for (const auto& group : groups) EXPECT_TRUE(radio(group[0])->IsChecked()) << Narrow(group[0]);
  radio(L"xiufufangshi2")->SetChecked(TRUE);
  EXPECT_FALSE(radio(L"xiufufangshi1")->IsChecked());
  EXPECT_TRUE(radio(L"baocunweizhi1")->IsChecked());
  EXPECT_TRUE(radio(L"ziqidongtixing1")->IsChecked());
}

TEST_F(UiPackage, MessageBoxShowsOneButtonSetWhoseButtonsEndItWithTheirResults) {
  struct Case {
    UINT type;
    std::vector<UINT> results;  // of the set's buttons from left to right
  };
  const Case cases[] = {
      {MB_OK | MB_ICONINFORMATION, {IDOK}},
      {MB_OKCANCEL | MB_ICONQUESTION, {IDOK, IDCANCEL}},
      {MB_YESNOCANCEL | MB_ICONWARNING, {IDYES, IDNO, IDCANCEL}},
      {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}},
      {MB_RETRYCANCEL | MB_ICONERROR, {IDOK, IDCANCEL}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const UINT set = c.type & 0x0F;
    // Preset as the kit's message box does it.
    CDlgBase& dialog = Build(L"dlg_msgbox", [&](CDlgBase& d) {
      d.PresetControl(L"msgbox.text", L"title", L"磁盘空间不足，是否清理临时文件？");
      d.PresetControl(L"msgbox.title", L"title", L"提示");
      for (UINT n = 0; n < 10; ++n) {
        CString name;
        name.Format(L"msgbox.type.%u", n);
        d.PresetControl(name, L"visible", n == set ? L"1" : L"0");
      }
      d.PresetControl(L"msgbox.icon", L"image", L"skin:IDB_ICON_QUESTION");
    });
    auto* text = dynamic_cast<CControlBaseFont*>(dialog.FindControlByName(L"msgbox.text"));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(CString(L"磁盘空间不足，是否清理临时文件？"), text->GetTitleText());
    auto* title = dynamic_cast<CControlBaseFont*>(dialog.FindControlByName(L"msgbox.title"));
    ASSERT_NE(nullptr, title);
    EXPECT_EQ(CString(L"提示"), title->GetTitleText());
    auto* icon = dynamic_cast<CControlBaseFont*>(dialog.FindControlByName(L"msgbox.icon"));
    ASSERT_NE(nullptr, icon);
    EXPECT_NE(nullptr, icon->GetImage());

    CControlBase* shown = nullptr;
    for (UINT n = 0; n < 10; ++n) {
      CString name;
      name.Format(L"msgbox.type.%u", n);
      CControlBase* group = dialog.FindControlByName(name);
      if (group != nullptr && group->IsVisible()) {
        EXPECT_EQ(set, n);
        shown = group;
      }
    }
    ASSERT_NE(nullptr, shown);
    std::vector<CControlBase*> buttons = shown->GetChildren();
    buttons.erase(std::remove_if(buttons.begin(), buttons.end(),
                                 [](CControlBase* b) { return !b->MatchesTag(L"button"); }),
                  buttons.end());
    std::sort(buttons.begin(), buttons.end(),
              [](CControlBase* a, CControlBase* b) { return a->GetBounds().left < b->GetBounds().left; });
    ASSERT_EQ(c.results.size(), buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
      buttons[i]->DispatchControlEvent(buttons[i]->GetObjectId(), EVENT_CLICK, 0, 0);
      MSG msg = {};
      ASSERT_TRUE(PeekMessageW(&msg, dialog.m_hWnd, WM_KIT_ENDDIALOG, WM_KIT_ENDDIALOG, PM_REMOVE))
          << Narrow(buttons[i]->GetObjectName());
      EXPECT_EQ(c.results[i], msg.wParam) << Narrow(buttons[i]->GetObjectName());
    }
    dialog.DestroyWindow();
  }
}

TEST_F(UiPackage, NotificationWindowHasTheControlsTheKitFillsAndItsCloseButtonOnlyHides) {
  CDlgBase& dialog = Build(L"dlg_notifymsg");
  for (LPCWSTR name : {L"notify.text", L"notify.title", L"notify.icon"}) {
    EXPECT_NE(nullptr, dynamic_cast<CControlBaseFont*>(dialog.FindControlByName(name))) << Narrow(name);
  }
  CControlBase* close = dialog.FindBaseControlByName(L"button.close");
  ASSERT_NE(nullptr, close);
  // Ending the modeless notification window would leave the kit without one.
  EXPECT_EQ(CString(L"hide-window"), close->GetActionText());
  EXPECT_NE(0, dialog.GetTopmost());
}

TEST_F(UiPackage, SkinPickerOffersEveryBackgroundPictureAndTheColours) {
  CDlgBase& dialog = Build(L"dlg_main");
  EXPECT_NE(nullptr, dialog.FindBaseControlByName(L"button.skin"));

  CDlgSkin picker;
  picker.LoadContentFile(m_system->LookupXmlFile(L"dlg_skin"));
  CControlBase* imagePage = picker.FindControlByName(L"skin.button.image");
  CControlBase* colorPage = picker.FindControlByName(L"skin.button.color");
  CControlBase* marker = picker.FindControlByName(L"skin.pic.select");
  auto* images = dynamic_cast<CSelectBox*>(picker.FindControlByName(L"skin.box.image"));
  auto* colors = dynamic_cast<CSelectBox*>(picker.FindControlByName(L"skin.box.color"));
  ASSERT_NE(nullptr, imagePage);
  ASSERT_NE(nullptr, colorPage);
  ASSERT_NE(nullptr, marker);
  ASSERT_NE(nullptr, images);
  ASSERT_NE(nullptr, colors);
  EXPECT_NE(nullptr, picker.FindControlByName(L"skin.button.customize"));

  // The marker moves by the picker's fixed step between the two page buttons.
  EXPECT_EQ(CDlgSkin::kPageButtonSpacing, colorPage->GetBounds().left - imagePage->GetBounds().left);
  EXPECT_EQ(imagePage->GetBounds().left, marker->GetBounds().left);
  EXPECT_TRUE(images->IsVisible());
  EXPECT_FALSE(colors->IsVisible());

  // A picked cell n becomes the picture "SKIN_PIC_n": one cell for each.
  int pictures = 0;
  while (!m_system->LookupSkinImage(CString(L"SKIN_PIC_") + std::to_wstring(pictures).c_str()).IsEmpty()) ++pictures;
  EXPECT_GT(pictures, 0);
  EXPECT_EQ(pictures, images->GetImageCount());
  EXPECT_LE(pictures, images->GetCapacity());
  EXPECT_GT(colors->GetCapacity(), 0);
}

// ---------------------------------------------------------------------------------------
// The main dialog's look

// Saves a rectangle of a window's client area (of the screen for a NULL window) as a PNG
// file; used to look at the dialogs by eye.
void SavePicture(HWND window, CRect rc, const CString& path) {
  HDC source = GetDC(window);
  HDC memory = CreateCompatibleDC(source);
  HBITMAP bitmap = CreateCompatibleBitmap(source, rc.Width(), rc.Height());
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, rc.Width(), rc.Height(), source, rc.left, rc.top, SRCCOPY);
  SelectObject(memory, previous);
  {
    Gdiplus::Bitmap picture(bitmap, nullptr);
    const CLSID png = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    picture.Save(path, &png, nullptr);
  }
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, source);
}

void SaveClientPicture(HWND window, const CString& path) {
  CRect rc;
  GetClientRect(window, &rc);
  SavePicture(window, rc, path);
}

TEST_F(UiPackage, MainDialogPaintsItsCaptionOnTheDefaultBackgroundAndItsContentOnWhite) {
  CDlgBase& dialog = Build(L"dlg_main");
  ::RedrawWindow(dialog.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  PumpPending();
  HDC dc = GetDC(dialog.m_hWnd);
  const COLORREF caption = GetPixel(dc, 300, 6);
  const COLORREF nav = GetPixel(dc, 20, 420);
  const COLORREF pane = GetPixel(dc, 600, 380);
  ReleaseDC(dialog.m_hWnd, dc);
  // Without a handler's choice the default picture shows: a blue caption.
  EXPECT_GT(GetBValue(caption), GetRValue(caption) + 60) << std::hex << caption;
  EXPECT_EQ(RGB(0xF4, 0xF6, 0xF9), nav);
  EXPECT_EQ(RGB(0xFF, 0xFF, 0xFF), pane);

  // For a look by eye: TM_UI_SNAPSHOT names a folder that takes pictures of the main
  // dialog at each section and of the other dialogs.
  wchar_t folder[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"TM_UI_SNAPSHOT", folder, MAX_PATH) == 0) return;
  const CString prefix = CString(folder) + L"\\";
  auto* settings = dynamic_cast<CDuiPanel*>(dialog.FindControlByName(L"div_shezhi"));
  ASSERT_NE(nullptr, settings);
  for (const Section& section : kSections) {
    settings->SetScrollPosition(section.position);
    ::RedrawWindow(dialog.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    SaveClientPicture(dialog.m_hWnd, prefix + L"dlg_main-" + std::to_wstring(section.position).c_str() + L".png");
  }
  struct Other {
    LPCWSTR name;
    std::function<void(CDlgBase&)> preset;
  };
  const Other others[] = {
      {L"dlg_msgbox",
       [](CDlgBase& d) {
         d.PresetControl(L"msgbox.text", L"title", L"发现三个高危漏洞，是否立即修复？修复过程中请勿关闭电脑。");
         for (UINT n = 0; n < 10; ++n) {
           CString name;
           name.Format(L"msgbox.type.%u", n);
           d.PresetControl(name, L"visible", n == 3 ? L"1" : L"0");
         }
         d.PresetControl(L"msgbox.icon", L"image", L"skin:IDB_ICON_QUESTION");
       }},
      {L"dlg_login", nullptr},
      {L"dlg_notifymsg",
       [](CDlgBase& d) {
         d.PresetControl(L"notify.text", L"title", L"本次开机用时 23 秒，击败了全国 86% 的电脑。");
         d.PresetControl(L"notify.icon", L"image", L"skin:IDB_ICON_CHECK");
       }},
  };
  // The skin picker where the main dialog's skin button opens it.
  auto* picker = new CDlgSkin;
  picker->LoadContentFile(m_system->LookupXmlFile(L"dlg_skin"));
  CRect button = dialog.FindBaseControlByName(L"button.skin")->GetBounds();
  CPoint corner(button.left - 95, button.bottom);
  dialog.ClientToScreen(&corner);
  if (picker->CreatePopup(CRect(corner, CSize(10, 10)), WM_KIT_SETBACKGROUND, dialog.m_hWnd)) {
    HWND hwnd = picker->GetSafeHwnd();
    ShowWindow(hwnd, SW_SHOW);
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpPending();
    CRect screen;
    GetWindowRect(hwnd, &screen);
    screen = CRect(screen.left - 120, screen.top - 40, screen.right + 20, screen.bottom + 20);
    SavePicture(nullptr, screen, prefix + L"dlg_skin.png");
    ::DestroyWindow(hwnd);
    PumpPending();
  } else {
    delete picker;
  }

  for (const Other& other : others) {
    CDlgBase& shown = Build(other.name, other.preset);
    ::RedrawWindow(shown.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    SaveClientPicture(shown.m_hWnd, prefix + other.name + L".png");
    shown.DestroyWindow();
  }
}

}  // namespace
