/*
 * Holds the module that SetResourceModule named, and answers the executable's own handle while
 * none is set.
 */
#include "ResourceModule.h"

namespace platform {

namespace {

HMODULE g_resourceModule = nullptr;

}  // namespace

HMODULE ResourceModule() {
  return g_resourceModule != nullptr ? g_resourceModule : ::GetModuleHandleW(nullptr);
}

void SetResourceModule(HMODULE module) { g_resourceModule = module; }

}  // namespace platform
