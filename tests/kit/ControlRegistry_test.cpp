/*
 * Tests the control-factory registry held by DuiSystem. For a tag, factories are asked in
 * registration order, and the first one that builds a control ends the search. Records can be
 * removed by tag, and the same record is listed only once. Cleanup functions run when the list is
 * cleared or the kit is destroyed, not on removal. Compile-time concepts decide which classes
 * MakeControlFactory accepts. The kit's built-in list is then checked tag by tag against an
 * expected order. g_calls is shared by the recorded factories and cleared in each SetUp.
 */
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "TestControls.h"
#include "kit/DuiButton.h"
#include "kit/DuiPanel.h"
#include "kit/DuiPicture.h"
#include "kit/DuiScrollHorizontal.h"
#include "kit/DuiScrollVertical.h"
#include "kit/controls/Area.h"
#include "kit/controls/CheckButton.h"
#include "kit/controls/Circle.h"
#include "kit/controls/DuiActiveX.h"
#include "kit/controls/DuiAnimateImage.h"
#include "kit/controls/DuiButtonVorsel.h"
#include "kit/controls/DuiComboBox.h"
#include "kit/controls/DuiEdit.h"
#include "kit/controls/DuiFlash.h"
#include "kit/controls/DuiFrame.h"
#include "kit/controls/DuiLayout.h"
#include "kit/controls/DuiMediaPlayer.h"
#include "kit/controls/DuiNativeWnd.h"
#include "kit/controls/DuiPictureVorsel.h"
#include "kit/controls/DuiProgress.h"
#include "kit/controls/DuiProgressVorsel.h"
#include "kit/controls/DuiRadioButton.h"
#include "kit/controls/DuiRichEdit.h"
#include "kit/controls/DuiSlider.h"
#include "kit/controls/DuiText.h"
#include "kit/controls/DuiWebBrowser.h"
#include "kit/controls/HideButton.h"
#include "kit/controls/ImageString.h"
#include "kit/controls/LinkButton.h"
#include "kit/controls/MenuItem.h"
#include "kit/controls/Rectangle.h"
#include "kit/controls/RectangleVorsel.h"
#include "kit/controls/SelectBox.h"
#include "kit/controls/TextButton.h"
#include "kit/lists/DuiGridCtrl.h"
#include "kit/lists/DuiGridCtrlVorsel.h"
#include "kit/lists/DuiListCtrl.h"
#include "kit/lists/DuiTabCtrl.h"
#include "kit/lists/DuiTabCtrlVorsel.h"
#include "kit/lists/DuiTreeCtrl.h"
#include "kit/lists/DuiTreeCtrlVorsel.h"

namespace {

using kittest::RecordingParent;
using kittest::ScratchKit;

// What the test factories saw, in order.
std::vector<std::string> g_calls;

// The registry's record for T, noting under T's call name each time the registry asks it.
template <typename T>
ControlFactoryRecord* RecordedFactory() {
  // The lambda replaces the record's creator so that every consultation is logged, whether or not
  // the tag matches. It then delegates to CreateControlIfTag, which test 551 shows returns null
  // for another class's tag. It captures nothing, so it can serve as a plain function.
  ControlFactoryRecord* record = MakeControlFactory<T>();
  record->creator = [](LPCWSTR tag, HWND host, CDuiObject* parent) -> CControlBase* {
    g_calls.push_back(T::kCallName);
    return CreateControlIfTag<T>(tag, host, parent);
  };
  return record;
}

class ButtonLike : public CControlBase {
 public:
  using CControlBase::CControlBase;
  static constexpr const char* kCallName = "button";
  static LPCWSTR GetFactoryTag() { return L"button"; }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
};

// Derived from a registered control, as the lifetimes page's recipe writes one: its own
// tag and GetTag, no factory function.
class ImageButtonLike : public ButtonLike {
 public:
  using ButtonLike::ButtonLike;
  static constexpr const char* kCallName = "imgbtn";
  static LPCWSTR GetFactoryTag() { return L"imgbtn"; }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
};

// A second factory for "button", registered after the first.
class LateButton : public CControlBase {
 public:
  using CControlBase::CControlBase;
  // It shares "button" with ButtonLike, so it answers only when no earlier factory has answered
  // (see test 634).
  static constexpr const char* kCallName = "late";
  static LPCWSTR GetFactoryTag() { return L"button"; }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
};

class MixedCase : public CControlBase {
 public:
  using CControlBase::CControlBase;
  // A tag with a capital letter, used to check that matching is case-sensitive.
  static LPCWSTR GetFactoryTag() { return L"progressVorsel"; }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
};

class RegistryFixture : public ::testing::Test {
 protected:
  // Clearing right after Start leaves each test with an empty factory list.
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
  // An arbitrary handle, only compared with what the built control reports.
  HWND m_host = reinterpret_cast<HWND>(0x1234);
};

using ControlRegistry = RegistryFixture;

// LateButton is registered, but its factory is never asked for "button" because ButtonLike answers
// first. For "imgbtn", the button factory is asked and declines before the imgbtn factory builds
// the control.
TEST_F(ControlRegistry, CreatesByExactTagAskingFactoriesInRegistrationOrder) {
  m_system->AddControlFactory(RecordedFactory<ButtonLike>());
  m_system->AddControlFactory(RecordedFactory<ImageButtonLike>());
  m_system->AddControlFactory(RecordedFactory<LateButton>());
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

  // Only the exact spelling matches: a different case, an empty tag, a trailing space or an
  // unregistered tag all build nothing.
  EXPECT_NE(nullptr, Create(L"progressVorsel"));
  for (LPCWSTR unknown : {L"Button", L"progressvorsel", L"", L"button ", L"scroll"}) {
    EXPECT_EQ(nullptr, Create(unknown)) << kittest::Narrow(unknown);
  }
}

// A control derived from a registered one, written with only its tag and its GetTag,
// builds itself for its tag whether it is listed before or after its base, and the base
// still builds its own.
TEST_F(ControlRegistry, ADerivedControlBuildsItsOwnTagListedBeforeOrAfterItsBase) {
  // The list is rebuilt on each round, so the two orders never mix.
  for (const bool derivedFirst : {false, true}) {
    SCOPED_TRACE(derivedFirst ? "derived first" : "base first");
    m_system->ClearControlFactories();
    if (derivedFirst) m_system->AddControlFactory(MakeControlFactory<ImageButtonLike>());
    m_system->AddControlFactory(MakeControlFactory<ButtonLike>());
    if (!derivedFirst) m_system->AddControlFactory(MakeControlFactory<ImageButtonLike>());
    std::unique_ptr<CControlBase> derived = Create(L"imgbtn");
    ASSERT_NE(nullptr, dynamic_cast<ImageButtonLike*>(derived.get()));
    EXPECT_STREQ(L"imgbtn", derived->GetTag());
    std::unique_ptr<CControlBase> base = Create(L"button");
    ASSERT_NE(nullptr, base);
    EXPECT_EQ(nullptr, dynamic_cast<ImageButtonLike*>(base.get()));
  }
}

// What MakeControlFactory asks of a class, told at compile time: each class below fails
// one check, and the build refuses to register it with that check's message.
class InheritsEverything : public ButtonLike {  // would answer and build "button"
 public:
  using ButtonLike::ButtonLike;
};
// It declares its own factory tag but inherits ButtonLike's GetTag, so the control it built would
// still report "button".
class OwnTagButNotGetTag : public ButtonLike {  // would be built for "owntag", answering "button"
 public:
  using ButtonLike::ButtonLike;
  static LPCWSTR GetFactoryTag() { return L"owntag"; }
};
// Only a default constructor exists, so it cannot be built from a host and a parent.
class NoHostConstructor : public CControlBase {
 public:
  NoHostConstructor() : CControlBase(nullptr, nullptr) {}
  static LPCWSTR GetFactoryTag() { return L"nohost"; }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
};
class NotAControl {
 public:
  NotAControl(HWND, CDuiObject*) {}
  static LPCWSTR GetFactoryTag() { return L"plain"; }
  LPCTSTR GetTag() const { return GetFactoryTag(); }
};
// Each class fails exactly one concept, and RegistrableControl is false for all of them.
// CControlBase fails as well, since it declares no factory tag of its own.
static_assert(!kit::DeclaresOwnGetTag<InheritsEverything> && !kit::RegistrableControl<InheritsEverything>);
static_assert(!kit::DeclaresOwnGetTag<OwnTagButNotGetTag> && !kit::RegistrableControl<OwnTagButNotGetTag>);
static_assert(!kit::BuiltFromHostAndParent<NoHostConstructor> && !kit::RegistrableControl<NoHostConstructor>);
static_assert(!kit::ConcreteControl<NotAControl> && !kit::RegistrableControl<NotAControl>);
static_assert(!kit::RegistrableControl<CControlBase>);
static_assert(kit::RegistrableControl<ButtonLike> && kit::RegistrableControl<ImageButtonLike> &&
              kit::RegistrableControl<LateButton> && kit::RegistrableControl<MixedCase>);

// A fold over the pack: true only when every listed class satisfies RegistrableControl.
template <typename... T>
constexpr bool kAllRegistrable = (kit::RegistrableControl<T> && ...);
// Every class of the kit's list, in its order.
static_assert(kAllRegistrable<CDuiPanel, CDuiLayout, CDuiNativeWnd, CDuiButton, CImageButton, CCheckButton,
                              CDuiRadioButton, CHideButton, CLinkButton, CTextButton, CDuiListCtrl, CDuiGridCtrl,
                              CDuiTreeCtrl, CArea, CDuiFrame, CImageString, CRectangle, CDuiAnimateImage,
                              CDuiScrollVertical, CDuiScrollHorizontal, CSelectBox, CDuiPicture, CDuiProgress,
                              CDuiSlider, CDuiTabCtrl, CDuiText, CMenuItem, CDuiEdit, CDuiRichEdit, CDuiComboBox,
                              CDuiActiveX, CDuiWebBrowserCtrl, CDuiFlashCtrl, CDuiMediaPlayer, CDuiProgressVorsel,
                              CDuiGridCtrlVorsel, CDuiTreeCtrlVorsel, CCircle, CDuiTabCtrlVorsel, CRectangleVorsel,
                              CDuiPictureVorsel, CDuiButtonVorsel>);

TEST_F(ControlRegistry, RemovingAFactoryLetsTheNextOneAnswer) {
  m_system->AddControlFactory(MakeControlFactory<ButtonLike>());
  m_system->AddControlFactory(MakeControlFactory<ImageButtonLike>());
  size_t before = m_system->GetControlFactories().size();

  // Removal matches the tag exactly: the second "button" finds nothing left, and "Imgbtn" differs
  // from "imgbtn" in case.
  EXPECT_TRUE(m_system->RemoveControlFactory(L"button"));
  EXPECT_FALSE(m_system->RemoveControlFactory(L"button"));
  EXPECT_FALSE(m_system->RemoveControlFactory(L"Imgbtn"));
  EXPECT_EQ(before - 1, m_system->GetControlFactories().size());
  EXPECT_EQ(nullptr, Create(L"button"));
  EXPECT_NE(nullptr, Create(L"imgbtn"));

  // A factory added after the removal now answers "button".
  m_system->AddControlFactory(MakeControlFactory<LateButton>());
  EXPECT_NE(nullptr, dynamic_cast<LateButton*>(Create(L"button").get()));
}

TEST_F(ControlRegistry, SameRecordIsListedOnceAndRecordsWithoutFunctionsAreSkipped) {
  size_t before = m_system->GetControlFactories().size();
  ControlFactoryRecord* record = MakeControlFactory<ButtonLike>();
  m_system->AddControlFactory(record);
  // Adding the same pointer twice, or adding nullptr, lists nothing more. The record without a tag
  // getter or creator is still listed, which makes the growth two.
  m_system->AddControlFactory(record);
  m_system->AddControlFactory(nullptr);
  m_system->AddControlFactory(new ControlFactoryRecord);  // neither tag nor creator
  EXPECT_EQ(before + 2, m_system->GetControlFactories().size());
  EXPECT_EQ(record, m_system->GetControlFactories()[before].get());
  EXPECT_NE(nullptr, Create(L"button"));
  // An empty tag removes nothing, not even the record that has no tag getter.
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
  // Two records for the same tag, each with a cleanup that counts its calls.
  for (int i = 0; i < 2; ++i) {
    ControlFactoryRecord* record = MakeControlFactory<ButtonLike>();
    record->cleanup = &CountCleanup;
    system->AddControlFactory(record);
  }
  // Removal drops one record without running its cleanup.
  EXPECT_TRUE(system->RemoveControlFactory(L"button"));
  EXPECT_EQ(0, g_cleanups);

  // Only the record still listed runs its cleanup at destroy, so the count becomes 1, not 2.
  DuiSystem::DestroyInstance();
  EXPECT_EQ(1, g_cleanups);

  system = kit.Start();
  system->ClearControlFactories();
  ControlFactoryRecord* record = MakeControlFactory<ButtonLike>();
  record->cleanup = &CountCleanup;
  system->AddControlFactory(record);
  // ClearControlFactories runs the cleanup itself, so destroying the instance afterwards finds
  // nothing left to clean, and the count stays at 2.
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
  // Re-registering after a clear gives back the same number of records. Every built-in record has
  // a tag getter and no cleanup.
  system->RegisterBuiltinControls();
  EXPECT_EQ(builtIn, system->GetControlFactories().size());
  for (const auto& record : system->GetControlFactories()) {
    ASSERT_NE(nullptr, record->tagGetter);
    EXPECT_EQ(nullptr, record->cleanup);
  }
}

// The kit registers every tag of its list, in the list's order, each once, and each
// factory builds a control that answers its own tag. A control added to the kit's list
// (DuiSystem::RegisterBuiltinControls) adds its tag here, where the list has it.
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
  // The size check catches an entry lost or added in the literal above.
  ASSERT_EQ(42u, expected.size());

  ScratchKit kit;
  DuiSystem* system = kit.Start();
  RecordingParent parent;
  std::vector<std::wstring> registered;
  // Every record's factory must build a control for its own tag, and that control must report the
  // tag through both GetTag and MatchesTag.
  for (const auto& record : system->GetControlFactories()) {
    const std::wstring tag = record->tagGetter();
    registered.push_back(tag);
    std::unique_ptr<CControlBase> control(system->CreateControlForTag(tag.c_str(), nullptr, &parent));
    ASSERT_NE(nullptr, control) << kittest::Narrow(tag.c_str());
    EXPECT_STREQ(tag.c_str(), control->GetTag());
    EXPECT_TRUE(control->MatchesTag(tag.c_str()));
  }
  EXPECT_EQ(expected, registered);
  // Each tag is searched for only after its own position, so a tag that appears twice is reported
  // once, at its first occurrence.
  for (size_t i = 0; i < registered.size(); ++i) {
    EXPECT_EQ(registered.end(), std::find(registered.begin() + i + 1, registered.end(), registered[i]))
        << kittest::Narrow(registered[i].c_str())
        << " is listed twice: a class without a GetFactoryTag of its own answers its base's tag";
  }
  // These five tags are built once more by name through CreateControlForTag, after the loop over
  // the records.
  for (LPCWSTR tag : {L"button", L"imgbtn", L"scrollv", L"scrollh", L"img"}) {
    std::unique_ptr<CControlBase> control(system->CreateControlForTag(tag, nullptr, &parent));
    EXPECT_NE(nullptr, control) << kittest::Narrow(tag);
  }
}

}  // namespace
