/*
 * Tests how CDuiPanel hosts a plug-in panel: it loads the module named by the "plugin" attribute,
 * passes it setup, bounds, input, events, ticks, flags and drawing, and releases it before the
 * module unloads. The fixture copies the test module into a scratch kit, writes the resources and
 * starts the system. It then loads the module itself and installs Observe, so each plug-in call is
 * added to g_calls for the tests to compare. Other tests use an in-process plug-in whose calls
 * mostly throw, to check that the panel contains and logs failures. The rest cover the IDuiHostWnd
 * interface: counting, tooltips, host window, stored background and forwarding to an outer host.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/DuiHandler.h"
#include "kit/DuiPanel.h"
#include "kit/DuiSystem.h"
#include "kit/SkinWindowExchange.h"
#include "kit/XmlAccess.h"
#include "tests/kit/KitFixture.h"
#include "tests/kit/PixelCanvas.h"
#include "tests/kit/TestControls.h"

using kittest::RecordingParent;
using kittest::ResourceXml;
using kittest::ScratchKit;

namespace {

// Returns the executable's folder with its trailing backslash. ReverseFind gives the index of the
// last '\\', and +1 keeps the separator. With no backslash, -1 + 1 gives Left(0), an empty string.
CString ProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  CString folder = path;
  return folder.Left(folder.ReverseFind(L'\\') + 1);
}

// What the test plug-in module reported, one line per call.
std::vector<std::string> g_calls;
// g_calls is global, so it outlives each test; tests clear it before each phase they compare.
void __cdecl Observe(LPCWSTR line) { g_calls.push_back(kittest::Narrow(line)); }

// A panel whose plug-in a test can hand over directly.
class HostPanel : public CDuiPanel {
 public:
  using CDuiPanel::CDuiPanel;
  using CDuiPanel::AttachPlugin;
};

// Each test gets a fresh scratch kit, the module copy and the observer installed by SetUp.
class PluginHosting : public ::testing::Test {
 protected:
  void SetUp() override {
    // FALSE lets the copy overwrite an existing file. ModuleLoaded looks for this kit-folder copy.
    ASSERT_TRUE(CopyFileW(ProgramFolder() + L"TestPlugin.dll", m_kit.File(L"TestPlugin.dll"), FALSE));
    // These values come back in the plug-in's "Host" line: APP_COPYRIGHT's "[APP_NAME]" is
    // reported as "(c) Tessamond", so bracketed names are expanded.
    m_kit.Write(L"xml\\resource.xml", ResourceXml(R"(
        <res type="cfg" name="logfile" value="kit.log"/>
        <res type="cfg" name="APP_REGISTRY" value="Software\Tessamond"/>
        <res type="str" name="APP_NAME" value="Tessamond"/>
        <res type="str" name="APP_VER" value="1.2"/>
        <res type="str" name="APP_COPYRIGHT" value="(c) [APP_NAME]"/>
        <res type="str" name="APP_URL_HOME" value="home"/>
        <res type="str" name="APP_URL_DOWNLOAD" value="down"/>)"));
    // The started system is kept for its log path and for adding handlers.
    m_system = m_kit.Start();
    // The test's own load of the module keeps the observer reachable until the test
    // lets go; then the panel's release is the one that unloads it.
    m_module = LoadLibraryW(m_kit.File(L"TestPlugin.dll"));
    // Later asserts need this handle; without it the observer could not be installed.
    ASSERT_NE(nullptr, m_module);
    using SetObserver = void(__cdecl*)(void(__cdecl*)(LPCWSTR));
    // The cast goes through void* to turn FARPROC into the export's real signature.
    auto setObserver =
        reinterpret_cast<SetObserver>(reinterpret_cast<void*>(GetProcAddress(m_module, "TestPluginSetObserver")));
    ASSERT_NE(nullptr, setObserver);
    setObserver(&Observe);
    // Earlier tests may have left calls behind; only calls made after setup are compared.
    g_calls.clear();
    // 102 appears as the second number of the plug-in's "InitializePanel" line, and the desktop
    // window is what QueryHostWindow returns.
    m_dialog.templateId = 102;
    m_dialog.window = GetDesktopWindow();
  }
  void TearDown() override {
    // Null after DropOwnLoad, so the test's own load is freed exactly once.
    if (m_module != nullptr) FreeLibrary(m_module);
  }

  // EXPECT rather than ASSERT, because ASSERT cannot return from a function that yields a value.
  std::unique_ptr<HostPanel> Load(LPCWSTR xml) {
    XmlDocumentHolder doc;
    EXPECT_TRUE(doc.LoadFromText(xml, 0));
    auto panel = std::make_unique<HostPanel>(nullptr, &m_dialog);
    panel->LoadFromXmlNode(doc.GetChild(L"div"), TRUE);
    return panel;
  }
  // Lets go of the test's own load: the module stays only as long as a panel holds it.
  void DropOwnLoad() {
    // From here the module stays mapped only through the panel's own load.
    FreeLibrary(m_module);
    m_module = nullptr;
  }
  // GetModuleHandleW adds no reference, so checking does not keep the module mapped.
  bool ModuleLoaded() const { return GetModuleHandleW(m_kit.File(L"TestPlugin.dll")) != nullptr; }

  ScratchKit m_kit;
  DuiSystem* m_system = nullptr;
  HMODULE m_module = nullptr;
  // Records tooltip shows, hides and the tooltip owner for the tests to read back.
  RecordingParent m_dialog{CRect(0, 0, 800, 600), L"dlg"};
};

TEST_F(PluginHosting, HostsAPluginModuleEndToEnd) {
  // Loading the div is enough to load the module, create the plug-in and initialize it.
  auto panel = Load(LR"(<div name="plug" plugin="TestPlugin.dll" pos="10,20,210,220"/>)");
  ASSERT_NE(nullptr, panel->GetPlugin());
  EXPECT_EQ(L"TestPlugin.dll", panel->GetPluginName());
  // The first number in "InitializePanel" matches the one in "Release", and the next test uses it
  // to tell two instances apart.
  const std::vector<std::string> initial = {
      // Attributes come before "pos", so the plug-in first sees empty bounds.
      "InitializePanel 1 102 1 plug 0,0,0,0",
      "Host Tessamond|1.2|Software\\Tessamond|(c) Tessamond|home|down|7|1033|1",
      "ApplyBounds 10,20,210,220",
  };
  EXPECT_EQ(initial, g_calls);

  // Input, events and ticks go to the plug-in.
  g_calls.clear();
  // Both calls return TRUE here, and each is recorded: 'A' arrives as 65.
  EXPECT_TRUE(panel->RouteLeftButtonDown(0, CPoint(50, 60)));
  EXPECT_TRUE(panel->RouteKeyDown('A', 1, 0));
  // The plug-in hears of the wheel; the panel, with nothing to scroll, still declines it.
  EXPECT_FALSE(panel->RouteScroll(TRUE, 1, CPoint(50, 60)));
  EXPECT_EQ(77, panel->DispatchControlEvent(999, 2, 0, 0));
  panel->RouteTimerTick();
  panel->SetDisabledFlag(TRUE);
  panel->SetVisibleFlag(FALSE);
  const std::vector<std::string> calls = {
      "HandleLeftButtonDown 50,60", "HandleKeyDown 65", "HandleScroll 1", "DispatchControlEvent 999 2",
      "HandleTimerTick 0 ''",       "SetDisabledFlag 1", "SetVisibleFlag 0",
  };
  EXPECT_EQ(calls, g_calls);
  // Visibility is restored before drawing below.
  panel->SetVisibleFlag(TRUE);

  // The plug-in draws inside the panel's rectangle.
  testsupport::PixelCanvas canvas(300, 300);
  canvas.Fill(RGB(255, 255, 255));
  panel->DrawTree(canvas.dc(), CRect(0, 0, 300, 300));
  // (100,100) lies inside bounds 10,20,210,220 and shows the plug-in's colour; (5,5) lies outside
  // and keeps the white fill.
  EXPECT_TRUE(testsupport::Near(canvas.At(100, 100), RGB(10, 120, 200), 2));
  EXPECT_TRUE(testsupport::Near(canvas.At(5, 5), RGB(255, 255, 255), 2));

  // The object is released before its module is freed.
  DropOwnLoad();
  // Still loaded after the test's load is dropped, so the panel holds its own reference.
  ASSERT_TRUE(ModuleLoaded());
  g_calls.clear();
  panel.reset();
  // Release must come before the module's Detach report; the reverse order would call into
  // unmapped code.
  EXPECT_EQ((std::vector<std::string>{"Release 1", "Detach"}), g_calls);
  EXPECT_FALSE(ModuleLoaded());
}

TEST_F(PluginHosting, ASecondPluginReleasesTheFirst) {
  auto panel = Load(LR"(<div name="plug" plugin="TestPlugin.dll" pos="0,0,100,100"/>)");
  g_calls.clear();
  // A new plugin attribute on a loaded panel releases the old instance first, then initializes the
  // second. That one sees name and bounds at once, since pos was already applied.
  EXPECT_EQ(0, panel->ApplyAttribute(L"plugin", L"TestPlugin.dll", FALSE));
  ASSERT_GE(g_calls.size(), 2u);
  EXPECT_EQ("Release 1", g_calls[0]);
  EXPECT_EQ("InitializePanel 2 102 1 plug 0,0,100,100", g_calls[1]);

  // A plug-in that does not load leaves the one there is.
  g_calls.clear();
  // The failed load returns 0 and makes no calls; the earlier plug-in stays attached.
  EXPECT_EQ(0, panel->ApplyAttribute(L"plugin", L"Absent.dll", FALSE));
  EXPECT_TRUE(g_calls.empty());
  EXPECT_NE(nullptr, panel->GetPlugin());

  DropOwnLoad();
  panel.reset();
  // The replacement, instance 2, is the one released on destruction.
  EXPECT_EQ((std::vector<std::string>{"Release 2", "Detach"}), g_calls);
}

TEST_F(PluginHosting, APluginThatDoesNotLoadLeavesAPlainContainer) {
  // The 500-high child overflows the 200-high panel. One wheel step moves the scroll position to
  // 10, while the plug-in panel in the first test declined the wheel.
  auto panel = Load(LR"(<div plugin="Absent.dll" pos="0,0,300,200"><rect pos="0,0,100,500"/></div>)");
  EXPECT_EQ(nullptr, panel->GetPlugin());
  EXPECT_EQ(L"", panel->GetPluginName());
  EXPECT_TRUE(panel->RouteScroll(TRUE, 1, CPoint(10, 10)));
  EXPECT_EQ(10, panel->GetScrollPosition());
  // With no plug-in, the panel declines focus but accepts the mouse.
  EXPECT_FALSE(panel->SetKeyboardFocus(TRUE));
  EXPECT_TRUE(panel->AcceptsMouseAt(0, CPoint(10, 10)));
}

// ---------------------------------------------------------------------------------------
// An in-process plug-in whose calls throw.

class ThrowingPlugin : public IDuiPluginPanel {
 public:
  // m_releases points at a counter outside the object, so the count survives the panel. AddRef,
  // ReservedCall and AcceptsMouseAt return normally; every other method throws.
  explicit ThrowingPlugin(int* releases) : m_releases(releases) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { throw std::runtime_error("query"); }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  // The counter goes up before the throw, so the test sees the call even though it fails.
  ULONG STDMETHODCALLTYPE Release() override {
    ++*m_releases;
    throw std::runtime_error("release refused");
  }
  UINT STDMETHODCALLTYPE ReservedCall() override { return 0; }
  // Throws an int rather than std::exception; the log reports it as "unknown exception".
  void STDMETHODCALLTYPE InitializePanel(UINT, HWND, LPCTSTR, RECT, IDuiHostWnd*) override { throw 5; }
  void STDMETHODCALLTYPE ApplyBounds(RECT) override { throw std::runtime_error("bounds"); }
  void STDMETHODCALLTYPE SetVisibleFlag(BOOL) override { throw std::runtime_error("visible"); }
  void STDMETHODCALLTYPE SetDisabledFlag(BOOL) override { throw std::runtime_error("disabled"); }
  BOOL STDMETHODCALLTYPE SetKeyboardFocus(BOOL) override { throw std::runtime_error("focus"); }
  void STDMETHODCALLTYPE DrawContent(CDC*, RECT) override { throw std::runtime_error("draw"); }
  BOOL STDMETHODCALLTYPE HandleTimerTick(UINT, LPCTSTR) override { throw std::runtime_error("tick"); }
  LRESULT STDMETHODCALLTYPE DispatchControlEvent(UINT, UINT, WPARAM, LPARAM) override {
    throw std::runtime_error("event");
  }
  BOOL STDMETHODCALLTYPE MapPointToContent(POINT*) override { throw std::runtime_error("map"); }
  BOOL STDMETHODCALLTYPE AcceptsMouseAt(UINT, POINT) override { return TRUE; }
  BOOL STDMETHODCALLTYPE HandleMouseMove(UINT, POINT) override { throw std::runtime_error("move"); }
  BOOL STDMETHODCALLTYPE HandleLeftButtonDown(UINT, POINT) override { throw std::runtime_error("down"); }
  BOOL STDMETHODCALLTYPE HandleLeftButtonUp(UINT, POINT) override { throw std::runtime_error("up"); }
  BOOL STDMETHODCALLTYPE HandleScroll(BOOL, UINT, POINT) override { throw std::runtime_error("scroll"); }
  BOOL STDMETHODCALLTYPE HandleKeyDown(UINT, UINT, UINT) override { throw std::runtime_error("key"); }
  BOOL STDMETHODCALLTYPE HandleLeftDoubleClick(UINT, POINT) override { throw std::runtime_error("dbl"); }
  void STDMETHODCALLTYPE SetImageCurrent(BOOL, DWORD) override { throw std::runtime_error("image"); }
  BOOL STDMETHODCALLTYPE HandleRightButtonDown(UINT, POINT) override { throw std::runtime_error("rdown"); }
  BOOL STDMETHODCALLTYPE HandleRightButtonUp(UINT, POINT) override { throw std::runtime_error("rup"); }
  BOOL STDMETHODCALLTYPE HandleRightDoubleClick(UINT, POINT) override { throw std::runtime_error("rdbl"); }

 private:
  // Not owned; the caller's int must outlive this object.
  int* m_releases;
};

TEST_F(PluginHosting, ExceptionsNeverLeaveAPluginCall) {
  int releases = 0;
  // Lives on the stack, outside the braces, so it outlives the panel that releases it.
  ThrowingPlugin plugin(&releases);
  {
    auto panel = Load(LR"(<div pos="0,0,300,200"/>)");
    // No module handle is passed, so destroying the panel has no library to free.
    panel->AttachPlugin(&plugin, nullptr, L"inline");
    // A throwing plug-in call yields FALSE, or 0 for events, instead of an exception.
    EXPECT_FALSE(panel->RouteKeyDown('A', 1, 0));
    EXPECT_FALSE(panel->RouteLeftButtonDown(0, CPoint(10, 10)));
    EXPECT_FALSE(panel->RouteLeftButtonUp(0, CPoint(10, 10)));
    EXPECT_FALSE(panel->RouteRightButtonDown(0, CPoint(10, 10)));
    EXPECT_EQ(0, panel->DispatchControlEvent(999, 2, 0, 0));
    EXPECT_FALSE(panel->RouteTimerTick());
    panel->SetBounds(CRect(0, 0, 200, 200));
    panel->SetVisibleFlag(FALSE);
    panel->SetVisibleFlag(TRUE);
    panel->SetDisabledFlag(TRUE);
    panel->SetImageCurrent(FALSE);
    testsupport::PixelCanvas canvas(300, 300);
    panel->DrawTree(canvas.dc(), CRect(0, 0, 300, 300));
  }
  // Exactly one release, although Release threw.
  EXPECT_EQ(1, releases);
  const std::string log = kittest::ReadText(m_system->GetLogPath());
  EXPECT_NE(std::string::npos, log.find("ERROR"));
  EXPECT_NE(std::string::npos, log.find("CDuiPanel plugin call HandleKeyDown failed: key"));
  EXPECT_NE(std::string::npos, log.find("CDuiPanel plugin call InitializePanel failed: unknown exception"));
  // Each failure logs the call name with the exception's message.
  EXPECT_NE(std::string::npos, log.find("CDuiPanel plugin call Release failed: release refused"));
}

// ---------------------------------------------------------------------------------------
// The host interface

TEST_F(PluginHosting, HostInterfaceCountsAndAnswersForTheDialog) {
  auto panel = Load(LR"(<div name="plug" pos="0,0,300,200"><rect name="tipper" id="70" pos="0,0,40,20"/></div>)");
  IDuiHostWnd* host = panel->GetHostInterface();
  // One reference after GetHostInterface. The sequence below shows the count never drops below
  // zero and the object stays usable at 0.
  EXPECT_EQ(1u, panel->PeekHostInterface()->GetRefCount());
  EXPECT_EQ(2u, host->AddRef());
  EXPECT_EQ(1u, host->Release());
  EXPECT_EQ(0u, host->Release());
  EXPECT_EQ(0u, host->Release());  // one too many ends nothing
  void* out = nullptr;
  EXPECT_EQ(S_OK, host->QueryInterface(IID_IUnknown, &out));
  EXPECT_EQ(static_cast<void*>(host), out);
  // A null out-pointer gives E_POINTER instead of a write.
  EXPECT_EQ(E_POINTER, host->QueryInterface(IID_IUnknown, nullptr));
  EXPECT_EQ(0, host->ReservedCall11(1, 2));
  EXPECT_EQ(0, host->ReservedCall14(1, 2, 3));

  EXPECT_EQ(GetDesktopWindow(), host->QueryHostWindow());
  // The owner id round-trips unchanged.
  host->SetHostTooltipOwner(70);
  EXPECT_EQ(70u, host->QueryHostTooltipOwner());
  // The id 70 resolves to the child "tipper". Passing width 0 records 40, tipper's width; a later
  // test passes 50 and records 50.
  host->ShowHostTooltip(70, L"tip", TRUE, 0, CRect(1, 2, 3, 4));
  ASSERT_EQ(1u, m_dialog.tooltips.size());
  EXPECT_EQ(panel->FindChildByName(L"tipper"), m_dialog.tooltips[0].owner);
  EXPECT_EQ(40, m_dialog.tooltips[0].width);
  EXPECT_EQ(CRect(1, 2, 3, 4), m_dialog.tooltips[0].rc);
  host->HideHostTooltip();
  EXPECT_EQ(1, m_dialog.tooltipHides);
}

// Keeps one background choice, as the application's handler does.
class BackgroundKeeper : public CDuiHandler {
 public:
  // Answers only messages addressed to the skin window's id and name. A save keeps the kind, plus
  // either the CString that lParam points at or lParam itself. Queries answer 0 until something
  // has been saved. QUERY_KIND writes through wParam. QUERY_VALUE uses wParam as the kind to
  // choose between a DWORD and a CString out-pointer.
  LRESULT OnDuiMessage(UINT uID, CString name, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uID != kSkinWindowId || name != kSkinWindowName) return 0;
    if (uMsg == BKSTORE_SAVE) {
      kind = int(wParam);
      if (kind == BKKIND_PICTURE_FILE) {
        file = *reinterpret_cast<const CString*>(lParam);
      } else {
        value = DWORD(lParam);
      }
      return 1;
    }
    if (kind < 0) return 0;
    if (uMsg == BKSTORE_QUERY_KIND) *reinterpret_cast<int*>(wParam) = kind;
    if (uMsg == BKSTORE_QUERY_VALUE && wParam != BKKIND_PICTURE_FILE) *reinterpret_cast<DWORD*>(lParam) = value;
    if (uMsg == BKSTORE_QUERY_VALUE && wParam == BKKIND_PICTURE_FILE) *reinterpret_cast<CString*>(lParam) = file;
    return 1;
  }
  // -1 means nothing has been saved yet.
  int kind = -1;
  DWORD value = 0;
  CString file;
};

// A plug-in reads and stores the window background through the kit's first handler.
TEST_F(PluginHosting, HostInterfaceReachesTheStoredWindowBackground) {
  auto panel = Load(LR"(<div name="plug" pos="0,0,300,200"/>)");
  IDuiHostWnd* host = panel->PeekHostInterface();
  int kind = -1;
  UINT picture = 0;
  COLORREF colour = 0;
  CString file;
  // With no handler, both query and store fail.
  EXPECT_FALSE(host->QueryWindowBackground(&kind, &picture, &colour, &file)) << "no handler keeps one";
  EXPECT_FALSE(host->StoreWindowBackground(1, 0, 0x0000FF, nullptr));

  auto* keeper = new BackgroundKeeper;
  m_system->AddHandlerUnique(keeper);
  // The handler is present but still returns 0, because kind is -1.
  EXPECT_FALSE(host->QueryWindowBackground(&kind, &picture, &colour, &file)) << "nothing stored yet";
  EXPECT_TRUE(host->StoreWindowBackground(1, 0, 0x0000FF, nullptr));
  ASSERT_TRUE(host->QueryWindowBackground(&kind, &picture, &colour, &file));
  EXPECT_EQ(1, kind);
  EXPECT_EQ(COLORREF(0x0000FF), colour);
  EXPECT_TRUE(host->StoreWindowBackground(2, 0, 0, L"C:\\pictures\\sea.png"));
  ASSERT_TRUE(host->QueryWindowBackground(&kind, &picture, &colour, &file));
  EXPECT_EQ(2, kind);
  EXPECT_STREQ(L"C:\\pictures\\sea.png", file);
  // Each store replaces the last; this one comes back through the picture out-value.
  EXPECT_TRUE(host->StoreWindowBackground(0, 31, 0, nullptr));
  ASSERT_TRUE(host->QueryWindowBackground(&kind, &picture, &colour, &file));
  EXPECT_EQ(31u, picture);
}

// A panel that a plug-in runs outside the program's windows asks its outer host, and so
// do the controls inside it.
TEST_F(PluginHosting, ControlsInsideAPluginReachTheOuterHost) {
  auto outerPanel = Load(LR"(<div pos="0,0,300,200"/>)");
  // No dialog above, so the inner panel has no window of its own to report.
  RecordingParent pluginSide(CRect(0, 0, 300, 200));  // no dialog above
  XmlDocumentHolder doc;
  ASSERT_TRUE(doc.LoadFromText(LR"(<div pos="0,0,300,200"/>)", 0));
  HostPanel inner(nullptr, &pluginSide);
  inner.LoadFromXmlNode(doc.GetChild(L"div"), TRUE);
  kittest::SwatchControl* control = new kittest::SwatchControl(nullptr, &inner);
  control->SetBounds(CRect(0, 0, 10, 10));
  inner.AppendChild(control);

  EXPECT_EQ(nullptr, control->GetOwnerHostInterface());
  EXPECT_EQ(nullptr, control->GetHostHwnd());
  // Its own interface as its outer host would ask itself for ever: it is not followed.
  inner.SetOuterHost(inner.PeekHostInterface());
  EXPECT_EQ(nullptr, inner.PeekHostInterface()->QueryHostWindow());

  // Once a real outer host is set, the control and the inner panel both answer through it.
  inner.SetOuterHost(outerPanel->PeekHostInterface());
  EXPECT_EQ(outerPanel->PeekHostInterface(), control->GetOwnerHostInterface());
  EXPECT_EQ(GetDesktopWindow(), control->GetHostHwnd());
  EXPECT_EQ(GetDesktopWindow(), inner.PeekHostInterface()->QueryHostWindow());
  control->SetTooltipOwnerId(control->GetObjectId());
  // The owner id lands on the outer panel's dialog.
  EXPECT_EQ(control->GetObjectId(), m_dialog.tooltipOwner);
  EXPECT_EQ(control->GetObjectId(), control->GetTooltipOwnerId());
  control->ShowTooltip(control, L"tip", FALSE, 50, CRect(0, 0, 10, 10));
  ASSERT_EQ(1u, m_dialog.tooltips.size());
  EXPECT_EQ(50, m_dialog.tooltips[0].width);
  control->HideTooltip();
  EXPECT_EQ(1, m_dialog.tooltipHides);
  POINT point = {5, 5};
  // The conversion uses the desktop window, the outer dialog's window, so the result matches
  // ClientToScreen on it.
  control->ClientToScreenInHost(&point);  // through the outer panel's dialog window
  POINT expected = {5, 5};
  ClientToScreen(GetDesktopWindow(), &expected);
  EXPECT_EQ(expected.x, point.x);
  EXPECT_EQ(expected.y, point.y);
}

}  // namespace
