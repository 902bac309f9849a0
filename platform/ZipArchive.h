// Read-only access to a ZIP archive held in memory: the UI package.
//
// The reader understands what the package needs and nothing more: one disk, 32-bit sizes
// and offsets, members stored or deflate-compressed, no encryption, no writing. Every
// size and offset comes from a file on disk, so each one is checked against the buffer
// before it is used; a damaged archive or member fails with a ZipResult that the caller
// can log (ZipResultText), never with a crash, a hang or wrong bytes.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/CString.h"

enum class ZipResult {
  Ok,
  NotOpen,             // no archive is open
  NotAnArchive,        // no end of central directory record in the buffer
  UnsupportedArchive,  // spans several disks or needs 64-bit offsets
  BadDirectory,        // central directory damaged or outside the buffer
  NotFound,            // no member of that name or index
  Encrypted,           // member is encrypted
  UnsupportedMethod,   // member is neither stored nor deflate-compressed
  UnsupportedMember,   // member needs 64-bit sizes or offsets
  TooLarge,            // member is above the caller's size limit
  BadLocalHeader,      // member's local header or data lies outside the archive
  DataError,           // member's compressed data is damaged or cut short
  SizeMismatch,        // member's data does not have the size the directory states
  CrcMismatch,         // member's data does not have the CRC-32 the directory states
  OutOfMemory,
};

// A short English description of a result, for log lines.
LPCWSTR ZipResultText(ZipResult result);

// One member as the central directory describes it.
struct ZipMember {
  CString name;              // decoded as UTF-8 (flag bit 11) or code page 437
  DWORD size = 0;            // uncompressed size in bytes
  DWORD compressedSize = 0;  // bytes of member data in the archive
  DWORD crc = 0;             // CRC-32 of the uncompressed bytes
  WORD method = 0;           // 0 stored, 8 deflate
  WORD flags = 0;            // general purpose flags
  DWORD localHeaderOffset = 0;
};

class CZipArchive {
  // Data
  const BYTE* m_data = nullptr;  // the caller's bytes, not a copy
  size_t m_directoryOffset = 0;  // member data must lie before the central directory
  std::vector<ZipMember> m_members;
  std::unordered_map<std::wstring, int> m_index;  // folded name -> first member of that name

 public:
  // Construction
  CZipArchive() = default;
  ~CZipArchive() = default;
  CZipArchive(const CZipArchive&) = delete;
  CZipArchive& operator=(const CZipArchive&) = delete;

  // Attributes
  bool IsOpen() const { return m_data != nullptr; }
  int GetMemberCount() const { return static_cast<int>(m_members.size()); }
  // index must be in [0, GetMemberCount()).
  const ZipMember& GetMember(int index) const { return m_members[static_cast<size_t>(index)]; }

  // Operations

  // Reads the central directory of the archive in data[0, size). The archive keeps a
  // reference, not a copy: the bytes must stay in place and unchanged until Close or
  // destruction. An archive already open is closed first. On failure the archive stays
  // closed and *error (when given) says why.
  bool Open(const BYTE* data, size_t size, ZipResult* error = nullptr);
  void Close();

  // The index of the member called name, or -1. Case is ignored and "\" matches "/".
  // When several members share a name, the first in the central directory wins.
  int FindMember(LPCWSTR name) const;

  // Decompresses a member into out (resized to the member's size) and checks its size and
  // CRC-32. Members above maxSize bytes are refused before anything is decompressed. out
  // grows with the data as it unpacks, never past the size the directory states, so a
  // member that states more than its data holds costs only what it holds; the room out
  // already has is used first, so a caller that passes the same vector each time reuses
  // its memory. *unpacked (when given) is how many bytes the data unpacked to, whether or
  // not it then failed. On any failure out is left empty.
  ZipResult Extract(int index, std::vector<BYTE>& out, size_t maxSize, size_t* unpacked = nullptr) const;
  ZipResult Extract(LPCWSTR name, std::vector<BYTE>& out, size_t maxSize) const;

  // Implementation
 private:
  ZipResult ReadDirectory(size_t endRecord);
  bool FindMemberData(const ZipMember& member, size_t& dataOffset) const;
  static std::wstring FoldName(LPCWSTR name, size_t length);
};
