// One entry of the kit's control registry: the tag it answers and how to build the class.
#pragma once

#include <windows.h>

#include <new>

class CControlBase;
class CDuiObject;

struct ControlFactoryRecord {
  // The tag this factory answers (the class's static GetFactoryTag).
  LPCWSTR (*tagGetter)() = nullptr;
  // A new control when tag equals the class's own, else NULL (the class's CreateIfTag).
  CControlBase* (*creator)(LPCWSTR tag, HWND host, CDuiObject* parent) = nullptr;
  // Runs when the kit is released; NULL for the kit's own controls.
  void (*cleanup)() = nullptr;
};

// The CreateIfTag of a control class T: exact comparison with T::GetFactoryTag, then T
// built with (host, parent). An allocation that fails gives NULL like a tag that differs.
template <typename T>
CControlBase* CreateControlIfTag(LPCWSTR tag, HWND host, CDuiObject* parent) {
  if (tag == nullptr || wcscmp(tag, T::GetFactoryTag()) != 0) return nullptr;
  return new (std::nothrow) T(host, parent);
}

// A registry record for control class T with its GetFactoryTag and CreateIfTag.
template <typename T>
ControlFactoryRecord* MakeControlFactory() {
  auto* record = new ControlFactoryRecord;
  record->tagGetter = &T::GetFactoryTag;
  record->creator = &T::CreateIfTag;
  return record;
}
