#include "ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Record signatures and fixed sizes of the three records the reader looks at.
constexpr DWORD kEndRecordSignature = 0x06054b50;
constexpr DWORD kDirectoryEntrySignature = 0x02014b50;
constexpr DWORD kLocalHeaderSignature = 0x04034b50;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kDirectoryEntrySize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kMaxCommentSize = 0xFFFF;

// A 64-bit archive puts these in the 32-bit fields and the real values elsewhere.
constexpr DWORD kWideValue32 = 0xFFFFFFFF;

constexpr WORD kFlagEncrypted = 0x0001;
constexpr WORD kFlagUtf8Name = 0x0800;
constexpr WORD kMethodStored = 0;
constexpr WORD kMethodDeflate = 8;

const struct {
  ZipResult result;
  LPCWSTR text;
} kResultTexts[] = {
    {ZipResult::Ok, L"ok"},
    {ZipResult::NotOpen, L"no archive is open"},
    {ZipResult::NotAnArchive, L"not a ZIP archive (no end of central directory record)"},
    {ZipResult::UnsupportedArchive, L"archive spans several disks or needs 64-bit offsets"},
    {ZipResult::BadDirectory, L"central directory is damaged or lies outside the archive"},
    {ZipResult::NotFound, L"no such member"},
    {ZipResult::Encrypted, L"member is encrypted"},
    {ZipResult::UnsupportedMethod, L"member is neither stored nor deflate-compressed"},
    {ZipResult::UnsupportedMember, L"member needs 64-bit sizes or offsets"},
    {ZipResult::TooLarge, L"member is larger than allowed"},
    {ZipResult::BadLocalHeader, L"member's local header or data lies outside the archive"},
    {ZipResult::DataError, L"member's compressed data is damaged"},
    {ZipResult::SizeMismatch, L"member's data does not have its stated size"},
    {ZipResult::CrcMismatch, L"member's CRC-32 does not match"},
    {ZipResult::OutOfMemory, L"out of memory"},
};

// Code page 437, upper half: names without the UTF-8 flag are in this code page whatever
// the machine's ANSI code page is, so the table is ours rather than the system's.
const wchar_t kCodePage437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

WORD Read16(const BYTE* p) {
  return static_cast<WORD>(p[0] | (p[1] << 8));
}

DWORD Read32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

// True when [offset, offset + length) lies inside [0, limit), written so that nothing can
// wrap round in a 32-bit size_t.
bool FitsWithin(size_t offset, size_t length, size_t limit) {
  return offset <= limit && length <= limit - offset;
}

std::wstring DecodeName(const BYTE* bytes, size_t length, bool utf8) {
  std::wstring name;
  if (length == 0) return name;
  if (utf8) {
    // Invalid sequences become U+FFFD rather than failing the whole directory.
    const int count = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes),
                                          static_cast<int>(length), nullptr, 0);
    if (count > 0) {
      name.resize(static_cast<size_t>(count));
      MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes), static_cast<int>(length),
                          name.data(), count);
    }
    return name;
  }
  name.reserve(length);
  for (size_t i = 0; i < length; ++i)
    name.push_back(bytes[i] < 0x80 ? static_cast<wchar_t>(bytes[i]) : kCodePage437High[bytes[i] - 0x80]);
  return name;
}

// Inflates a raw deflate stream that must unpack to exactly declared bytes into out,
// which grows with what the stream gives (doubling from a first block, or at once to the
// room out already has) and never past declared: a stream that holds less than its
// member states costs what it holds. produced is what the stream gave before it ended or
// failed; out keeps that many bytes.
ZipResult InflateRaw(const BYTE* in, size_t inSize, size_t declared, std::vector<BYTE>& out, size_t& produced) {
  constexpr size_t kFirstBlock = 64 * 1024;
  produced = 0;
  out.clear();
  z_stream stream = {};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return ZipResult::OutOfMemory;
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = static_cast<uInt>(inSize);
  BYTE spare = 0;  // zlib refuses a null output pointer, even with no room behind it
  int status = Z_OK;
  bool tooLong = false;
  bool outOfMemory = false;
  for (;;) {
    if (produced == out.size()) {
      if (produced == declared) {
        // All the stated bytes are out but the stream has not ended: one more byte of
        // room tells a stream that has only its end marker left from one that holds more.
        stream.next_out = &spare;
        stream.avail_out = 1;
        status = inflate(&stream, Z_FINISH);
        tooLong = stream.avail_out == 0;
        break;
      }
      try {
        out.resize(std::min(declared, std::max({kFirstBlock, out.size() * 2, out.capacity()})));
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
        break;
      }
    }
    stream.next_out = out.data() + produced;
    stream.avail_out = static_cast<uInt>(out.size() - produced);
    status = inflate(&stream, Z_NO_FLUSH);
    produced = out.size() - stream.avail_out;
    // Z_OK means progress; anything else ends the stream, well or badly (Z_BUF_ERROR: the
    // input ran out before the stream ended).
    if (status != Z_OK) break;
  }
  inflateEnd(&stream);
  out.resize(produced);
  if (outOfMemory) return ZipResult::OutOfMemory;
  if (tooLong) return ZipResult::SizeMismatch;
  switch (status) {
    case Z_STREAM_END:
      return produced == declared ? ZipResult::Ok : ZipResult::SizeMismatch;
    case Z_MEM_ERROR:
      return ZipResult::OutOfMemory;
    default:  // damaged, or the input ran out before the stream ended
      return ZipResult::DataError;
  }
}

DWORD Crc32(const std::vector<BYTE>& bytes) {
  const uLong initial = crc32(0, Z_NULL, 0);
  return bytes.empty() ? initial : crc32(initial, bytes.data(), static_cast<uInt>(bytes.size()));
}

}  // namespace

LPCWSTR ZipResultText(ZipResult result) {
  for (const auto& entry : kResultTexts)
    if (entry.result == result) return entry.text;
  return L"unknown error";
}

bool CZipArchive::Open(const BYTE* data, size_t size, ZipResult* error) {
  Close();
  ZipResult result = ZipResult::NotAnArchive;
  if (data != nullptr && size >= kEndRecordSize) {
    m_data = data;
    // The end record sits at the very end unless a comment (at most 64 KiB) follows it.
    // Searching backwards, a record is taken when its comment reaches exactly to the end
    // of the buffer and its directory lies before it and starts like one; this skips
    // stray signature bytes in a comment without reading a whole directory per candidate.
    const size_t last = size - kEndRecordSize;
    const size_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
    bool found = false;
    for (size_t pos = last + 1; pos-- > first && !found;) {
      const BYTE* record = data + pos;
      if (Read32(record) != kEndRecordSignature) continue;
      if (static_cast<size_t>(Read16(record + 20)) != size - kEndRecordSize - pos) continue;
      const DWORD directorySize = Read32(record + 12);
      const DWORD directoryOffset = Read32(record + 16);
      if (directorySize == kWideValue32 || directoryOffset == kWideValue32) {
        result = ZipResult::UnsupportedArchive;
        continue;
      }
      if (!FitsWithin(directoryOffset, directorySize, pos)) continue;
      const bool empty = Read16(record + 10) == 0 && directorySize == 0;
      if (!empty && (directorySize < 4 || Read32(data + directoryOffset) != kDirectoryEntrySignature))
        continue;
      found = true;
      result = ReadDirectory(pos);
    }
    if (result != ZipResult::Ok) Close();
  }
  if (error != nullptr) *error = result;
  return result == ZipResult::Ok;
}

void CZipArchive::Close() {
  m_data = nullptr;
  m_directoryOffset = 0;
  m_members.clear();
  m_index.clear();
}

int CZipArchive::FindMember(LPCWSTR name) const {
  if (!IsOpen() || name == nullptr) return -1;
  const auto it = m_index.find(FoldName(name, wcslen(name)));
  return it == m_index.end() ? -1 : it->second;
}

ZipResult CZipArchive::Extract(LPCWSTR name, std::vector<BYTE>& out, size_t maxSize) const {
  out.clear();
  if (!IsOpen()) return ZipResult::NotOpen;
  const int index = FindMember(name);
  return index < 0 ? ZipResult::NotFound : Extract(index, out, maxSize);
}

ZipResult CZipArchive::Extract(int index, std::vector<BYTE>& out, size_t maxSize, size_t* unpacked) const {
  out.clear();
  if (unpacked != nullptr) *unpacked = 0;
  if (!IsOpen()) return ZipResult::NotOpen;
  if (index < 0 || index >= GetMemberCount()) return ZipResult::NotFound;
  const ZipMember& member = GetMember(index);
  if (member.flags & kFlagEncrypted) return ZipResult::Encrypted;
  if (member.method != kMethodStored && member.method != kMethodDeflate) return ZipResult::UnsupportedMethod;
  if (member.size == kWideValue32 || member.compressedSize == kWideValue32 ||
      member.localHeaderOffset == kWideValue32)
    return ZipResult::UnsupportedMember;
  if (member.size > maxSize) return ZipResult::TooLarge;
  if (member.method == kMethodStored && member.compressedSize != member.size) return ZipResult::SizeMismatch;
  size_t dataOffset = 0;
  if (!FindMemberData(member, dataOffset)) return ZipResult::BadLocalHeader;

  ZipResult result = ZipResult::Ok;
  size_t produced = 0;
  if (member.method == kMethodStored) {
    try {
      out.resize(member.size);
      if (member.size != 0) std::memcpy(out.data(), m_data + dataOffset, member.size);
      produced = member.size;
    } catch (const std::bad_alloc&) {
      result = ZipResult::OutOfMemory;
    }
  } else {
    result = InflateRaw(m_data + dataOffset, member.compressedSize, member.size, out, produced);
  }
  if (unpacked != nullptr) *unpacked = produced;
  if (result == ZipResult::Ok) {
    if (Crc32(out) != member.crc) result = ZipResult::CrcMismatch;
  }
  if (result != ZipResult::Ok) out.clear();
  return result;
}

// Reads every entry of the central directory described by the end record at endRecord.
// Sizes and offsets of members are only checked when a member is extracted, so one bad
// member does not hide the others.
ZipResult CZipArchive::ReadDirectory(size_t endRecord) {
  const BYTE* record = m_data + endRecord;
  const WORD disk = Read16(record + 4);
  const WORD directoryDisk = Read16(record + 6);
  const WORD entriesOnDisk = Read16(record + 8);
  const WORD entries = Read16(record + 10);
  if (disk != 0 || directoryDisk != 0 || entriesOnDisk != entries) return ZipResult::UnsupportedArchive;
  const size_t directoryOffset = Read32(record + 16);
  const size_t directorySize = Read32(record + 12);
  const size_t directoryEnd = directoryOffset + directorySize;  // Open checked it fits

  m_directoryOffset = directoryOffset;
  // The count alone is not trusted with an allocation: each entry takes 46 bytes at least.
  m_members.reserve(std::min<size_t>(entries, directorySize / kDirectoryEntrySize));
  size_t pos = directoryOffset;
  for (WORD i = 0; i < entries; ++i) {
    if (!FitsWithin(pos, kDirectoryEntrySize, directoryEnd)) return ZipResult::BadDirectory;
    const BYTE* entry = m_data + pos;
    if (Read32(entry) != kDirectoryEntrySignature) return ZipResult::BadDirectory;
    const size_t nameLength = Read16(entry + 28);
    const size_t variableLength = nameLength + Read16(entry + 30) + Read16(entry + 32);
    if (!FitsWithin(pos + kDirectoryEntrySize, variableLength, directoryEnd)) return ZipResult::BadDirectory;

    ZipMember member;
    member.flags = Read16(entry + 8);
    member.method = Read16(entry + 10);
    member.crc = Read32(entry + 16);
    member.compressedSize = Read32(entry + 20);
    member.size = Read32(entry + 24);
    member.localHeaderOffset = Read32(entry + 42);
    const std::wstring name =
        DecodeName(entry + kDirectoryEntrySize, nameLength, (member.flags & kFlagUtf8Name) != 0);
    member.name = CString(name.c_str(), static_cast<int>(name.size()));
    m_index.emplace(FoldName(name.c_str(), name.size()), static_cast<int>(m_members.size()));
    m_members.push_back(std::move(member));
    pos += kDirectoryEntrySize + variableLength;
  }
  return ZipResult::Ok;
}

// Finds where a member's data starts. Only the local header's name and extra lengths are
// used: sizes come from the central directory, which is right even for members whose
// local header left them to a data descriptor.
bool CZipArchive::FindMemberData(const ZipMember& member, size_t& dataOffset) const {
  const size_t header = member.localHeaderOffset;
  if (!FitsWithin(header, kLocalHeaderSize, m_directoryOffset)) return false;
  if (Read32(m_data + header) != kLocalHeaderSignature) return false;
  const size_t variableLength =
      static_cast<size_t>(Read16(m_data + header + 26)) + Read16(m_data + header + 28);
  if (!FitsWithin(header + kLocalHeaderSize, variableLength, m_directoryOffset)) return false;
  dataOffset = header + kLocalHeaderSize + variableLength;
  return FitsWithin(dataOffset, member.compressedSize, m_directoryOffset);
}

// The lookup key of a name: "\" as "/" and lower case by the invariant locale, so the
// match does not depend on the user's language.
std::wstring CZipArchive::FoldName(LPCWSTR name, size_t length) {
  std::wstring slashed(name, length);
  for (wchar_t& ch : slashed)
    if (ch == L'\\') ch = L'/';
  std::wstring key(slashed.size(), L'\0');
  if (!slashed.empty() &&
      LCMapStringW(LOCALE_INVARIANT, LCMAP_LOWERCASE, slashed.data(), static_cast<int>(slashed.size()),
                   key.data(), static_cast<int>(key.size())) != static_cast<int>(key.size()))
    return slashed;
  return key;
}
