/*
 * Checks that a started kit builds each standard control from its tag and registers the tags in a
 * fixed order. kTags and the checks array in the first test run in parallel, entry by entry, so a
 * new tag needs an entry at the same place in both. The first test builds each control and checks
 * its class, its tag and case-sensitive matching. The second reads the factory records and checks
 * that each tag sits no earlier than the one listed before it.
 */
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/DuiSystem.h"
#include "kit/controls/Area.h"
#include "kit/controls/CheckButton.h"
#include "kit/controls/Circle.h"
#include "kit/controls/DuiFrame.h"
#include "kit/controls/DuiRadioButton.h"
#include "kit/controls/DuiText.h"
#include "kit/controls/HideButton.h"
#include "kit/controls/LinkButton.h"
#include "kit/controls/Rectangle.h"
#include "kit/controls/RectangleVorsel.h"
#include "kit/controls/SelectBox.h"
#include "kit/controls/TextButton.h"
#include "tests/kit/KitFixture.h"
#include "tests/kit/TestControls.h"

namespace {

// In the order the kit registers its tags.
const LPCWSTR kTags[] = {L"chkbtn", L"radiobtn", L"hidebtn",   L"linkbtn", L"textbtn", L"area",
                         L"frame",  L"rect",     L"selectbox", L"text",    L"circle",  L"rectvorsel"};

// True when the cast succeeds, so a class derived from T also passes.
template <typename T>
bool Is(CControlBase* control) {
  return dynamic_cast<T*>(control) != nullptr;
}

TEST(StandardControlRegistry, EveryTagBuildsItsClassAnsweringOnlyItsOwnTag) {
  kittest::ScratchKit kit;
  DuiSystem* system = kit.Start();
  kittest::RecordingParent parent;
  bool (*const checks[])(CControlBase*) = {
      &Is<CCheckButton>, &Is<CDuiRadioButton>, &Is<CHideButton>, &Is<CLinkButton>, &Is<CTextButton>,
      &Is<CArea>,        &Is<CDuiFrame>,       &Is<CRectangle>,  &Is<CSelectBox>,  &Is<CDuiText>,    &Is<CCircle>,
      &Is<CRectangleVorsel>};
  for (size_t i = 0; i < std::size(kTags); ++i) {
    std::unique_ptr<CControlBase> control(system->CreateControlForTag(kTags[i], nullptr, &parent));
    ASSERT_NE(nullptr, control) << kittest::Narrow(kTags[i]);
    EXPECT_TRUE(checks[i](control.get())) << kittest::Narrow(kTags[i]);
    EXPECT_STREQ(kTags[i], control->GetTag());
    EXPECT_EQ(nullptr, control->GetBaseTag());
    // Each control matches exactly one tag of the list: its own.
    for (LPCWSTR other : kTags) EXPECT_EQ(wcscmp(other, kTags[i]) == 0, control->MatchesTag(other) != FALSE);
    EXPECT_FALSE(control->MatchesTag(L"CHKBTN"));
  }
  // An unknown tag gives no control; this one differs from "rect" only in case.
  EXPECT_EQ(nullptr, system->CreateControlForTag(L"Rect", nullptr, &parent));
}

TEST(StandardControlRegistry, TagsTakeTheirPlacesInTheRegistrationOrder) {
  kittest::ScratchKit kit;
  DuiSystem* system = kit.Start();
  std::vector<std::wstring> registered;
  for (const auto& record : system->GetControlFactories()) registered.push_back(record->tagGetter());
  // Positions need only be non-decreasing, so other tags may be registered between these; find
  // takes the first record with the tag.
  size_t last = 0;
  for (LPCWSTR tag : kTags) {
    auto it = std::find(registered.begin(), registered.end(), tag);
    ASSERT_NE(registered.end(), it) << kittest::Narrow(tag);
    const size_t at = static_cast<size_t>(it - registered.begin());
    EXPECT_GE(at, last) << kittest::Narrow(tag);
    last = at;
  }
}

}  // namespace
