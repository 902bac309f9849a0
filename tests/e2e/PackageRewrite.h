// Variants of a UI package for tests of damaged packages: its members read out, changed
// and written back as a new archive, optionally with sizes, checksums or the directory
// made to lie.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/CString.h"

namespace e2e {

struct PackageMember {
  std::string name;  // with "/" between folders
  std::string bytes;
  // The directory states a CRC-32 or a size the bytes do not have.
  bool wrongCrc = false;
  bool wrongSize = false;
  // When not empty: a deflate stream stored as it is (bytes is then not used), with the
  // size and CRC-32 the directory states for what it unpacks to.
  std::string packed{};
  unsigned long statedSize = 0;
  unsigned long statedCrc = 0;
};

// Every member of the package at path, in directory order; false when it cannot be read.
bool ReadPackageMembers(const CString& path, std::vector<PackageMember>& members);

// The member of that name (case ignored, "\" matching "/"); NULL when there is none.
PackageMember* FindPackageMember(std::vector<PackageMember>& members, const CString& name);

// The bytes of a ZIP archive holding the members uncompressed, or deflated as packed
// gives them. With lyingDirectory the end
// record places the central directory beyond the end of the archive.
std::string BuildPackage(const std::vector<PackageMember>& members, bool lyingDirectory = false);

}  // namespace e2e
