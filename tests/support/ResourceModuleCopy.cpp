/*
 * Copies the running executable into the scratch folder, writes each extra resource into the copy
 * under the neutral language, loads the copy as a data file and makes it the resource module until
 * destruction. Any failed step returns early, leaving m_module null.
 */
#include "ResourceModuleCopy.h"

#include "platform/ResourceModule.h"

namespace testsupport {

ResourceModuleCopy::ResourceModuleCopy(const std::vector<ExtraResource>& resources) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const CString copy = m_scratch.File(L"resources.dll");
  if (!CopyFileW(self, copy, FALSE)) return;
  HANDLE update = BeginUpdateResourceW(copy, FALSE);
  if (update == nullptr) return;
  const WORD neutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
  bool ok = true;
  for (const ExtraResource& r : resources) {
    // A mutable copy, since UpdateResourceW takes a non-const data pointer.
    std::string bytes = r.bytes;
    ok = ok && UpdateResourceW(update, r.type, MAKEINTRESOURCEW(r.id), neutral, bytes.data(),
                               static_cast<DWORD>(bytes.size()));
  }
  // After the first failure ok stays false, later updates are skipped and the whole update is
  // discarded.
  if (!EndUpdateResourceW(update, ok ? FALSE : TRUE) || !ok) return;
  m_module = LoadLibraryExW(copy, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (m_module != nullptr) platform::SetResourceModule(m_module);
}

ResourceModuleCopy::~ResourceModuleCopy() {
  if (m_module == nullptr) return;
  platform::SetResourceModule(nullptr);
  FreeLibrary(m_module);
}

}  // namespace testsupport
