// One entry of the kit's control registry: the tag it answers and how to build the class.
#pragma once

#include <windows.h>

#include <concepts>
#include <cwchar>
#include <new>
#include <type_traits>

class CControlBase;
class CDuiObject;

struct ControlFactoryRecord {
  // The tag this factory answers (the class's static GetFactoryTag).
  LPCWSTR (*tagGetter)() = nullptr;
  // A new control when tag equals the class's own, else NULL.
  CControlBase* (*creator)(LPCWSTR tag, HWND host, CDuiObject* parent) = nullptr;
  // Runs when the kit is released; NULL for the kit's own controls.
  void (*cleanup)() = nullptr;
};

namespace kit {

// What the registry asks of a control class T, each named for the message of the check
// in MakeControlFactory.
template <typename T>
concept ConcreteControl = std::is_base_of_v<CControlBase, T> && !std::is_abstract_v<T>;
template <typename T>
concept BuiltFromHostAndParent = std::is_constructible_v<T, HWND, CDuiObject*>;
template <typename T>
concept NamesFactoryTag = requires {
  { T::GetFactoryTag() } -> std::same_as<LPCWSTR>;
};
// Whether T itself declares GetTag: one it inherits answers its base's tag, so the control
// would not answer the tag it is built for.
template <typename T>
concept DeclaresOwnGetTag =
    requires { &T::GetTag; } && std::is_same_v<decltype(&T::GetTag), LPCTSTR (T::*)() const>;

// Whether the registry can build T for its tag: all of the above.
template <typename T>
concept RegistrableControl =
    ConcreteControl<T> && BuiltFromHostAndParent<T> && NamesFactoryTag<T> && DeclaresOwnGetTag<T>;

}  // namespace kit

// Control class T for tag: exact comparison with T::GetFactoryTag, then T built with
// (host, parent). An allocation that fails gives NULL like a tag that differs.
template <typename T>
CControlBase* CreateControlIfTag(LPCWSTR tag, HWND host, CDuiObject* parent) {
  if (tag == nullptr || wcscmp(tag, T::GetFactoryTag()) != 0) return nullptr;
  return new (std::nothrow) T(host, parent);
}

// A registry record for control class T: its GetFactoryTag, and T built for that tag. The
// record is made from T alone, so a class derived from a registered control builds itself
// for its own tag without a factory function of its own; what it cannot inherit is
// checked here. A GetFactoryTag it inherits cannot be told apart at compile time: its tag
// is then its base's, listed twice, which the registry's test of the kit's list refuses.
template <typename T>
ControlFactoryRecord* MakeControlFactory() {
  static_assert(kit::ConcreteControl<T>, "a registered control is a concrete class derived from CControlBase");
  static_assert(kit::BuiltFromHostAndParent<T>,
                "a registered control needs a public constructor from (HWND host, CDuiObject* parent)");
  static_assert(kit::NamesFactoryTag<T>, "a registered control needs a static LPCWSTR GetFactoryTag() naming its tag");
  static_assert(kit::DeclaresOwnGetTag<T>,
                "a registered control declares its own GetTag() returning its GetFactoryTag(): without one "
                "it inherits its base's and answers the base's tag");
  auto* record = new ControlFactoryRecord;
  record->tagGetter = &T::GetFactoryTag;
  record->creator = &CreateControlIfTag<T>;
  return record;
}
