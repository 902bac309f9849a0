// A copy of the running test program with extra resources added, loaded as data and made
// the resource module until the object goes: lets tests load pictures "from the program's
// resources" without building a resource script for every case.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/TestPaths.h"

namespace testsupport {

struct ExtraResource {
  LPCWSTR type;  // e.g. L"PNG", L"BMP", L"UI"
  UINT id;
  std::string bytes;
};

class ResourceModuleCopy {
 public:
  // Check IsLoaded(): the copy, its resources or the load may fail.
  explicit ResourceModuleCopy(const std::vector<ExtraResource>& resources);
  ~ResourceModuleCopy();
  ResourceModuleCopy(const ResourceModuleCopy&) = delete;
  ResourceModuleCopy& operator=(const ResourceModuleCopy&) = delete;

  bool IsLoaded() const { return m_module != nullptr; }
  HMODULE Module() const { return m_module; }

 private:
  ScratchDir m_scratch;
  HMODULE m_module = nullptr;
};

}  // namespace testsupport
