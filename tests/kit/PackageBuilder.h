// Writes small UI packages for the kit's tests, and lets a test damage one field of one
// member to see how the kit copes with a broken package.
#pragma once

#include <windows.h>

#include <zlib.h>

#include <string>
#include <vector>

namespace kittest {

struct PackageMember {
  std::string name;  // as stored, "/" between folders
  std::string data;
  WORD method = 8;   // 0 stored, 8 deflate
  WORD flags = 0;
  // Already deflated data stored as it is, with the size and CRC-32 of what it unpacks to
  // (data is then not used): many large members cost their packed size only.
  std::string packed{};
  DWORD unpackedSize = 0;
  DWORD unpackedCrc = 0;
};

// Where each record of the last member list was put, for damaging one field.
struct PackageLayout {
  std::vector<size_t> local;    // local header of each member
  std::vector<size_t> central;  // central directory entry of each member
  size_t end = 0;               // end of central directory record
};

// Offsets of fields inside the records.
constexpr size_t kCentralCrc = 16;
constexpr size_t kCentralUncompressedSize = 24;
constexpr size_t kCentralLocalOffset = 42;

inline void PutLe(std::string& s, size_t at, DWORD value, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline void AppendLe(std::string& s, DWORD value, int bytes) {
  s.append(static_cast<size_t>(bytes), '\0');
  PutLe(s, s.size() - bytes, value, bytes);
}

inline DWORD GetLe32(const std::string& s, size_t at) {
  DWORD value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<BYTE>(s[at + i]);
  return value;
}

inline std::string RawDeflate(const std::string& in) {
  z_stream z = {};
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(in.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline std::string BuildPackage(const std::vector<PackageMember>& members, PackageLayout* layout = nullptr) {
  PackageLayout l;
  std::string zip, central;
  for (const PackageMember& m : members) {
    const bool prepacked = !m.packed.empty();
    const std::string payload = prepacked ? m.packed : m.method == 8 ? RawDeflate(m.data) : m.data;
    const DWORD crc = prepacked ? m.unpackedCrc
                                : crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(m.data.data()),
                                        static_cast<uInt>(m.data.size()));
    const DWORD unpackedSize = prepacked ? m.unpackedSize : static_cast<DWORD>(m.data.size());
    std::string fixed;
    AppendLe(fixed, 20, 2);  // version needed
    AppendLe(fixed, m.flags, 2);
    AppendLe(fixed, m.method, 2);
    AppendLe(fixed, 0, 4);  // time and date
    AppendLe(fixed, crc, 4);
    AppendLe(fixed, static_cast<DWORD>(payload.size()), 4);
    AppendLe(fixed, unpackedSize, 4);
    AppendLe(fixed, static_cast<DWORD>(m.name.size()), 2);
    AppendLe(fixed, 0, 2);  // extra length

    l.local.push_back(zip.size());
    AppendLe(zip, 0x04034b50, 4);
    zip += fixed + m.name + payload;

    l.central.push_back(central.size());
    AppendLe(central, 0x02014b50, 4);
    AppendLe(central, 20, 2);  // version made by
    central += fixed;
    AppendLe(central, 0, 2);  // comment length
    AppendLe(central, 0, 2);  // disk
    AppendLe(central, 0, 2);  // internal attributes
    AppendLe(central, 0, 4);  // external attributes
    AppendLe(central, static_cast<DWORD>(l.local.back()), 4);
    central += m.name;
  }
  const size_t directory = zip.size();
  for (size_t& at : l.central) at += directory;
  zip += central;
  l.end = zip.size();
  AppendLe(zip, 0x06054b50, 4);
  AppendLe(zip, 0, 4);  // disk numbers
  AppendLe(zip, static_cast<DWORD>(members.size()), 2);
  AppendLe(zip, static_cast<DWORD>(members.size()), 2);
  AppendLe(zip, static_cast<DWORD>(central.size()), 4);
  AppendLe(zip, static_cast<DWORD>(directory), 4);
  AppendLe(zip, 0, 2);  // comment length
  if (layout != nullptr) *layout = l;
  return zip;
}

}  // namespace kittest
