/*
 * Turns a UI package into members a test can edit and back again. ReadPackageMembers unpacks every
 * member of a ZIP file into a name and its bytes, and FindPackageMember picks one out to change.
 * BuildPackage writes the list out as a fresh archive: a local header and the data for each
 * member, then a central directory, then an end record. A member's flags, or lyingDirectory, make
 * the stated CRC-32, sizes or directory offset disagree with the bytes.
 */
#include "tests/e2e/PackageRewrite.h"

#include <zlib.h>

#include "platform/TextConvert.h"
#include "platform/ZipArchive.h"
#include "tests/support/TestPaths.h"

namespace e2e {

namespace {

// Little-endian, as ZIP stores every field: Put16(out, 0x0102) appends 02 then 01.
void Put16(std::string& out, unsigned value) {
  out.push_back(char(value & 0xFF));
  out.push_back(char((value >> 8) & 0xFF));
}

// Low half first, so Put32(out, 0x04034b50) appends 50 4B 03 04.
void Put32(std::string& out, unsigned long value) {
  Put16(out, unsigned(value & 0xFFFF));
  Put16(out, unsigned((value >> 16) & 0xFFFF));
}

}  // namespace

bool ReadPackageMembers(const CString& path, std::vector<PackageMember>& members) {
  std::string bytes;
  if (!testsupport::ReadFileBytes(path, bytes)) return false;
  CZipArchive archive;
  if (!archive.Open(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size())) return false;
  // Cleared only once the archive opens; a member that fails to extract returns false with the
  // members read so far left in the vector.
  members.clear();
  for (int i = 0; i < archive.GetMemberCount(); ++i) {
    std::vector<BYTE> data;
    if (archive.Extract(i, data, 0x4000000) != ZipResult::Ok) return false;
    PackageMember member;
    WideToUtf8(std::wstring(archive.GetMember(i).name.GetString()), member.name);
    member.bytes.assign(data.begin(), data.end());
    members.push_back(std::move(member));
  }
  return true;
}

PackageMember* FindPackageMember(std::vector<PackageMember>& members, const CString& name) {
  CString wanted = name;
  // Folded to "/" and lower case so that a "\"-separated, mixed-case name matches the stored name,
  // which is lowered byte by byte below.
  wanted.Replace(L'\\', L'/');
  std::string key;
  WideToUtf8(std::wstring(wanted.MakeLower().GetString()), key);
  for (PackageMember& member : members) {
    std::string lower = member.name;
    for (char& c : lower) c = char(tolower(static_cast<unsigned char>(c)));
    if (lower == key) return &member;
  }
  return nullptr;
}

std::string BuildPackage(const std::vector<PackageMember>& members, bool lyingDirectory) {
  std::string archive;
  std::string directory;
  for (const PackageMember& member : members) {
    const bool packed = !member.packed.empty();
    const std::string& data = packed ? member.packed : member.bytes;
    unsigned long crc = packed ? member.statedCrc
                               : crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()));
    // Flipping only the lowest bit makes the stated CRC differ from the real one in exactly one
    // bit.
    if (member.wrongCrc) crc ^= 0x1;
    const unsigned long stored = static_cast<unsigned long>(data.size());
    // A stored member carries this value in both size fields: 10 bytes with wrongSize state 11 as
    // compressed and uncompressed size, while only 10 follow the name.
    const unsigned long size = packed ? member.statedSize : stored + (member.wrongSize ? 1 : 0);
    const unsigned method = packed ? 8 : 0;
    // Taken before the header is written, so the central directory entry points at this header's
    // first byte.
    const unsigned long offset = static_cast<unsigned long>(archive.size());
    // Local header: no flags, no time.
    Put32(archive, 0x04034b50);
    Put16(archive, 20);
    Put16(archive, 0);
    Put16(archive, method);
    Put32(archive, 0);
    Put32(archive, crc);
    Put32(archive, packed ? stored : size);
    Put32(archive, size);
    Put16(archive, unsigned(member.name.size()));
    Put16(archive, 0);
    archive += member.name;
    archive += data;

    Put32(directory, 0x02014b50);
    Put16(directory, 20);
    Put16(directory, 20);
    Put16(directory, 0);
    Put16(directory, method);
    Put32(directory, 0);
    Put32(directory, crc);
    Put32(directory, packed ? stored : size);
    Put32(directory, size);
    Put16(directory, unsigned(member.name.size()));
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, 0);
    Put32(directory, 0);
    Put32(directory, offset);
    directory += member.name;
  }
  const unsigned long directoryOffset = static_cast<unsigned long>(archive.size());
  archive += directory;
  Put32(archive, 0x06054b50);
  Put16(archive, 0);
  Put16(archive, 0);
  Put16(archive, unsigned(members.size()));
  Put16(archive, unsigned(members.size()));
  Put32(archive, static_cast<unsigned long>(directory.size()));
  // With lyingDirectory the stated offset is 0x100000 bytes past where the directory starts, so a
  // reader following it lands beyond the archive's end.
  Put32(archive, lyingDirectory ? directoryOffset + 0x100000 : directoryOffset);
  Put16(archive, 0);
  return archive;
}

}  // namespace e2e
