#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "TestControls.h"

namespace {

using kittest::RecordingParent;
using kittest::ScratchKit;

// What the test factories saw, in order.
std::vector<std::string> g_calls;

class ButtonLike : public CControlBase {
 public:
  using CControlBase::CControlBase;
  static LPCWSTR GetFactoryTag() { return L"button"; }
  static CControlBase* CreateIfTag(LPCWSTR tag, HWND host, CDuiObject* parent) {
    g_calls.push_back("button");
    return CreateControlIfTag<ButtonLike>(tag, host, parent);
  }
};

class ImageButtonLike : public ButtonLike {
 public:
  using ButtonLike::ButtonLike;
  static LPCWSTR GetFactoryTag() { return L"imgbtn"; }
  static CControlBase* CreateIfTag(LPCWSTR tag, HWND host, CDuiObject* parent) {
    g_calls.push_back("imgbtn");
    return CreateControlIfTag<ImageButtonLike>(tag, host, parent);
  }
};

// A second factory for "button", registered after the first.
class LateButton : public CControlBase {
 public:
  using CControlBase::CControlBase;
  static LPCWSTR GetFactoryTag() { return L"button"; }
  static CControlBase* CreateIfTag(LPCWSTR tag, HWND host, CDuiObject* parent) {
    g_calls.push_back("late");
    return CreateControlIfTag<LateButton>(tag, host, parent);
  }
};

class MixedCase : public CControlBase {
 public:
  using CControlBase::CControlBase;
  static LPCWSTR GetFactoryTag() { return L"progressVorsel"; }
  static CControlBase* CreateIfTag(LPCWSTR tag, HWND host, CDuiObject* parent) {
    return CreateControlIfTag<MixedCase>(tag, host, parent);
  }
};

class RegistryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    m_system = m_kit.Start();
    // These tests own the whole list; the kit's own controls would answer first.
    m_system->ClearControlFactories();
  }
  std::unique_ptr<CControlBase> Create(LPCWSTR tag) {
    return std::unique_ptr<CControlBase>(m_system->CreateControlForTag(tag, m_host, &m_parent));
  }

  ScratchKit m_kit;
  DuiSystem* m_system = nullptr;
  RecordingParent m_parent;
  HWND m_host = reinterpret_cast<HWND>(0x1234);
};

using ControlRegistry = RegistryFixture;

TEST_F(ControlRegistry, CreatesByExactTagAskingFactoriesInRegistrationOrder) {
  m_system->AddControlFactory(MakeControlFactory<ButtonLike>());
  m_system->AddControlFactory(MakeControlFactory<ImageButtonLike>());
  m_system->AddControlFactory(MakeControlFactory<LateButton>());
  m_system->AddControlFactory(MakeControlFactory<MixedCase>());

  std::unique_ptr<CControlBase> button = Create(L"button");
  ASSERT_NE(nullptr, dynamic_cast<ButtonLike*>(button.get()));
  EXPECT_EQ(nullptr, dynamic_cast<ImageButtonLike*>(button.get()));
  EXPECT_EQ(m_host, button->GetHostWnd());
  EXPECT_EQ(&m_parent, button->GetParentObject());
  EXPECT_EQ((std::vector<std::string>{"button"}), g_calls);  // the first answer ends the search

  g_calls.clear();
  EXPECT_NE(nullptr, dynamic_cast<ImageButtonLike*>(Create(L"imgbtn").get()));
  EXPECT_EQ((std::vector<std::string>{"button", "imgbtn"}), g_calls);

  EXPECT_NE(nullptr, Create(L"progressVorsel"));
  for (LPCWSTR unknown : {L"Button", L"progressvorsel", L"", L"button ", L"scroll"}) {
    EXPECT_EQ(nullptr, Create(unknown)) << kittest::Narrow(unknown);
  }
}

TEST_F(ControlRegistry, RemovingAFactoryLetsTheNextOneAnswer) {
  m_system->AddControlFactory(MakeControlFactory<ButtonLike>());
  m_system->AddControlFactory(MakeControlFactory<ImageButtonLike>());
  size_t before = m_system->GetControlFactories().size();

  EXPECT_TRUE(m_system->RemoveControlFactory(L"button"));
  EXPECT_FALSE(m_system->RemoveControlFactory(L"button"));
  EXPECT_FALSE(m_system->RemoveControlFactory(L"Imgbtn"));
  EXPECT_EQ(before - 1, m_system->GetControlFactories().size());
  EXPECT_EQ(nullptr, Create(L"button"));
  EXPECT_NE(nullptr, Create(L"imgbtn"));

  m_system->AddControlFactory(MakeControlFactory<LateButton>());
  EXPECT_NE(nullptr, dynamic_cast<LateButton*>(Create(L"button").get()));
}

TEST_F(ControlRegistry, SameRecordIsListedOnceAndRecordsWithoutFunctionsAreSkipped) {
  size_t before = m_system->GetControlFactories().size();
  ControlFactoryRecord* record = MakeControlFactory<ButtonLike>();
  m_system->AddControlFactory(record);
  m_system->AddControlFactory(record);
  m_system->AddControlFactory(nullptr);
  m_system->AddControlFactory(new ControlFactoryRecord);  // neither tag nor creator
  EXPECT_EQ(before + 2, m_system->GetControlFactories().size());
  EXPECT_EQ(record, m_system->GetControlFactories()[before].get());
  EXPECT_NE(nullptr, Create(L"button"));
  EXPECT_FALSE(m_system->RemoveControlFactory(L""));
  EXPECT_TRUE(m_system->RemoveControlFactory(L"button"));
}

int g_cleanups = 0;
void CountCleanup() { ++g_cleanups; }

TEST(ControlRegistryRelease, CleanupsRunWhenTheKitIsReleasedButNotOnRemoval) {
  ScratchKit kit;
  DuiSystem* system = kit.Start();
  system->ClearControlFactories();
  g_cleanups = 0;
  for (int i = 0; i < 2; ++i) {
    ControlFactoryRecord* record = MakeControlFactory<ButtonLike>();
    record->cleanup = &CountCleanup;
    system->AddControlFactory(record);
  }
  EXPECT_TRUE(system->RemoveControlFactory(L"button"));
  EXPECT_EQ(0, g_cleanups);

  DuiSystem::DestroyInstance();
  EXPECT_EQ(1, g_cleanups);

  system = kit.Start();
  system->ClearControlFactories();
  ControlFactoryRecord* record = MakeControlFactory<ButtonLike>();
  record->cleanup = &CountCleanup;
  system->AddControlFactory(record);
  system->ClearControlFactories();
  EXPECT_EQ(2, g_cleanups);
  EXPECT_TRUE(system->GetControlFactories().empty());
  DuiSystem::DestroyInstance();
  EXPECT_EQ(2, g_cleanups);
}

TEST(ControlRegistryRelease, KitStartsWithItsBuiltInList) {
  ScratchKit kit;
  DuiSystem* system = kit.Start();
  size_t builtIn = system->GetControlFactories().size();
  system->ClearControlFactories();
  system->RegisterBuiltinControls();
  EXPECT_EQ(builtIn, system->GetControlFactories().size());
  for (const auto& record : system->GetControlFactories()) {
    ASSERT_NE(nullptr, record->tagGetter);
    EXPECT_EQ(nullptr, record->cleanup);
  }
}

// The kit registers every tag of its list, in the list's order, and each factory builds
// a control that answers its own tag.
TEST(ControlRegistryRelease, BuiltInTagsFollowTheKitOrder) {
  const std::vector<std::wstring> expected = {
      L"div",        L"layout",         L"nativewnd",      L"button",     L"imgbtn",        L"chkbtn",
      L"radiobtn",   L"hidebtn",        L"linkbtn",        L"textbtn",    L"listctrl",      L"gridctrl",
      L"treectrl",   L"area",           L"frame",          L"imgstr",     L"rect",          L"animateimg",
      L"scrollv",    L"scrollh",        L"selectbox",      L"img",        L"progress",      L"slider",
      L"tabctrl",    L"text",           L"menuitem",       L"edit",       L"richedit",      L"combobox",
      L"activex",    L"webbrowser",     L"flash",          L"mediaplayer", L"progressVorsel", L"gridctrlvorsel",
      L"treectrlvorsel", L"circle",     L"tabctrlvorsel",  L"rectvorsel", L"imgvorsel",     L"buttonvorsel",
  };
  ASSERT_EQ(42u, expected.size());

  ScratchKit kit;
  DuiSystem* system = kit.Start();
  RecordingParent parent;
  std::vector<std::wstring> registered;
  for (const auto& record : system->GetControlFactories()) {
    const std::wstring tag = record->tagGetter();
    registered.push_back(tag);
    std::unique_ptr<CControlBase> control(system->CreateControlForTag(tag.c_str(), nullptr, &parent));
    ASSERT_NE(nullptr, control) << kittest::Narrow(tag.c_str());
    EXPECT_STREQ(tag.c_str(), control->GetTag());
    EXPECT_TRUE(control->MatchesTag(tag.c_str()));
  }
  EXPECT_EQ(expected, registered);
  for (LPCWSTR tag : {L"button", L"imgbtn", L"scrollv", L"scrollh", L"img"}) {
    std::unique_ptr<CControlBase> control(system->CreateControlForTag(tag, nullptr, &parent));
    EXPECT_NE(nullptr, control) << kittest::Narrow(tag);
  }
}

}  // namespace
