/*
 * Tests CZipArchive, a reader that opens a ZIP archive held in memory and extracts members by
 * index or by name into a byte vector under a size limit the caller gives. Fixtures come from two
 * sources: archives written by other tools under tests/data/zip, whose members are compared with
 * their source files, and archives built here by BuildArchive, whose Layout records where each
 * record sits so a test can damage one field. Open and Extract outcomes are checked as ZipResult
 * values, and failed extractions must leave the output vector empty. A closing mutation test
 * flips, zeroes and truncates bytes of a real archive and requires that any member reported as
 * read holds exactly its original bytes.
 */
#include "platform/ZipArchive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/TestPaths.h"

// Failure messages name the result rather than dumping its bytes.
void PrintTo(ZipResult result, std::ostream* os);

namespace {

constexpr size_t kKitLimit = 0x400000;  // the largest member the kit extracts (4 MiB)

const BYTE* Bytes(const std::string& s) {
  return reinterpret_cast<const BYTE*>(s.data());
}
std::string Text(const std::vector<BYTE>& v) {
  return std::string(v.begin(), v.end());
}

// For failure messages.
std::string Utf8(LPCWSTR text) {
  // A null name prints as "(null)", so the nullptr lookup case can still appear in failure
  // messages.
  if (text == nullptr) return "(null)";
  // With a length of -1 the conversion counts the terminator, so for "ab" n is 3.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<size_t>(n) : 1u, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  // Drops the terminator the conversion wrote; when n is 0 the string holds one '\0' for this
  // reason, so the result is empty instead of calling pop_back on an empty string.
  out.pop_back();
  return out;
}

std::string ReadData(LPCWSTR relative) {
  std::string bytes;
  // EXPECT rather than ASSERT: a missing fixture is reported, an empty string comes back, and the
  // calling test fails on its own checks.
  EXPECT_TRUE(testsupport::ReadFileBytes(testsupport::DataFile(relative), bytes)) << Utf8(relative);
  return bytes;
}

// --- A small archive writer, so that each malformed case starts from a known layout ---

struct TestMember {
  std::string name;  // raw name bytes as stored
  std::string data;
  // 8 deflates data through RawDeflate; any other value stores data unchanged under that method
  // number.
  WORD method = 8;
  // Written unchanged into both headers; 0x0800 is the bit the name tests use to mark a UTF-8
  // name.
  WORD flags = 0;
};

// Where the builder put each record, for cases that damage one field.
struct Layout {
  // Offset of each member's local header signature within the archive.
  std::vector<size_t> local;
  // Offsets of the directory entries, already made absolute in the archive rather than relative to
  // the directory.
  std::vector<size_t> central;
  // Offset of each member's payload, just past its local name.
  std::vector<size_t> data;
  // Offset of the end record's signature; its fields sit at fixed distances from it, e.g. the
  // member counts at +8 and +10, the directory size at +12, its offset at +16 and the comment
  // length at +20.
  size_t end = 0;
};

// Little-endian, as ZIP stores its fields; only the low 16 bits of v are written.
void Put16(std::string& s, size_t at, unsigned v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& s, size_t at, DWORD v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}

DWORD Get32(const std::string& s, size_t at) {
  const BYTE* p = Bytes(s) + at;
  // p[3] is widened to DWORD before the shift, so a top byte of 0x80 or more does not land in the
  // sign bit of an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
}

void Append16(std::string& s, unsigned v) {
  // The comma operator grows the string by two zero bytes, then overwrites them in place.
  s.append(2, '\0'), Put16(s, s.size() - 2, v);
}
void Append32(std::string& s, DWORD v) {
  s.append(4, '\0'), Put32(s, s.size() - 4, v);
}

std::string RawDeflate(const std::string& in) {
  z_stream z = {};
  // Negative window bits give a raw deflate stream with no zlib header or trailer, the form a
  // method 8 member stores.
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound sizes the buffer so a single deflate call with Z_FINISH can complete, which the
  // EXPECT below relies on.
  std::string out(deflateBound(&z, static_cast<uLong>(in.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(Z_STREAM_END, deflate(&z, Z_FINISH));
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

DWORD Crc(const std::string& s) {
  // crc32 with a null buffer returns the starting value, so this is the CRC of the whole string in
  // one pass.
  return crc32(crc32(0, Z_NULL, 0), Bytes(s), static_cast<uInt>(s.size()));
}

// Writes local headers with payloads, then the central directory, then an end record with the
// optional comment; the fields both header kinds share are built once per member as fixed. No
// extra fields, zero timestamps and a single disk keep every offset predictable for the damage
// tables.
std::string BuildArchive(const std::vector<TestMember>& members, const std::string& comment = "",
                         Layout* layout = nullptr) {
  Layout l;
  std::string zip, central;
  for (const TestMember& m : members) {
    // The CRC and uncompressed size come from m.data and the compressed size from payload, so a
    // stored member states two equal sizes.
    const std::string payload = m.method == 8 ? RawDeflate(m.data) : m.data;
    std::string fixed;
    Append16(fixed, 20);  // version needed
    Append16(fixed, m.flags);
    Append16(fixed, m.method);
    Append32(fixed, 0);  // time and date
    Append32(fixed, Crc(m.data));
    Append32(fixed, static_cast<DWORD>(payload.size()));
    Append32(fixed, static_cast<DWORD>(m.data.size()));
    Append16(fixed, static_cast<unsigned>(m.name.size()));
    Append16(fixed, 0);  // extra length

    // Taken before the signature is appended, so it points at the signature, matching the offset
    // the directory entry stores.
    l.local.push_back(zip.size());
    Append32(zip, 0x04034b50);
    zip += fixed + m.name;
    l.data.push_back(zip.size());
    zip += payload;

    // Relative to the separate central buffer until the directory's start is known; corrected
    // below.
    l.central.push_back(central.size());
    Append32(central, 0x02014b50);
    Append16(central, 20);  // version made by
    central += fixed;
    Append16(central, 0);  // comment length
    Append16(central, 0);  // disk
    Append16(central, 0);  // internal attributes
    Append32(central, 0);  // external attributes
    // This lands at entry offset 42: 4 signature, 2 version made by, 26 fixed, then 2+2+2+4 for
    // comment length, disk and attributes.
    Append32(central, static_cast<DWORD>(l.local.back()));
    central += m.name;
  }
  const size_t directory = zip.size();
  // Adds the bytes of local records ahead of the directory, so an entry at 0 in central becomes
  // absolute offset directory.
  for (size_t& at : l.central) at += directory;
  zip += central;
  l.end = zip.size();
  Append32(zip, 0x06054b50);
  Append32(zip, 0);  // disk numbers
  Append16(zip, static_cast<unsigned>(members.size()));
  Append16(zip, static_cast<unsigned>(members.size()));
  Append32(zip, static_cast<DWORD>(central.size()));
  Append32(zip, static_cast<DWORD>(directory));
  Append16(zip, static_cast<unsigned>(comment.size()));
  zip += comment;
  if (layout) *layout = l;
  return zip;
}

std::string LongText(size_t length) {
  std::string s;
  // Numbering cycles every 97 entries, so the text deflates well without being one repeated byte;
  // resize then cuts it to exactly length bytes.
  for (int i = 0; s.size() < length; ++i) s += "entry " + std::to_string(i % 97) + " of the list; ";
  s.resize(length);
  return s;
}

// --- Archives written by other tools ---

struct ToolMember {
  LPCWSTR archive;
  LPCWSTR name;    // as the reader should decode it
  LPCWSTR source;  // file under tests/data/zip/src, or nullptr for no bytes
  WORD method;
  // Compared through a mask of itself, so other flag bits a tool happened to set are ignored.
  WORD flagsSet;  // flags the fixture is there to exercise
};

// One row per member of a tool archive; the rows per archive give the member count the first test
// expects, and a nullptr source means an empty member, as for the xml/ directory entry.
const ToolMember kToolMembers[] = {
    {L"zip-stored.zip", L"hello.txt", L"hello.txt", 0, 0},
    {L"zip-stored.zip", L"lines.txt", L"lines.txt", 0, 0},
    {L"zip-stored.zip", L"xml/", nullptr, 0, 0},
    {L"zip-stored.zip", L"xml/resource.xml", L"xml\\resource.xml", 0, 0},
    {L"zip-comment.zip", L"hello.txt", L"hello.txt", 0, 0},
    {L"zip-comment.zip", L"lines.txt", L"lines.txt", 8, 0},
    {L"zip-comment.zip", L"noise.bin", L"noise.bin", 0, 0},
    {L"zip-comment.zip", L"xml/resource.xml", L"xml\\resource.xml", 8, 0},
    {L"zip-streamed.zip", L"hello.txt", L"hello.txt", 8, 0x0008},
    {L"zip-streamed.zip", L"lines.txt", L"lines.txt", 8, 0x0008},
    {L"zip-streamed.zip", L"noise.bin", L"noise.bin", 8, 0x0008},
    {L"zip-streamed.zip", L"xml/resource.xml", L"xml\\resource.xml", 8, 0x0008},
    {L"zip-stdin.zip", L"-", L"lines.txt", 8, 0},
    {L"py-mixed.zip", L"Hello.TXT", L"hello.txt", 0, 0},
    {L"py-mixed.zip", L"lines.txt", L"lines.txt", 8, 0},
    {L"py-mixed.zip", L"Überblick/ドキュメント.xml", L"xml\\resource.xml", 8, 0x0800},
    {L"py-mixed.zip", L"empty.txt", nullptr, 8, 0},
};

TEST(ZipToolArchives, EveryMemberReadsBackAsItsSource) {
  std::map<std::wstring, int> counts;
  for (const ToolMember& t : kToolMembers) ++counts[t.archive];
  for (const auto& [archiveName, count] : counts) {
    SCOPED_TRACE(Utf8(archiveName.c_str()));
    const std::string bytes = ReadData((L"zip\\" + archiveName).c_str());
    CZipArchive zip;
    // Starts as NotOpen so the check proves Open writes Ok on success.
    ZipResult why = ZipResult::NotOpen;
    zip.Open(Bytes(bytes), bytes.size(), &why);
    ASSERT_EQ(ZipResult::Ok, why);
    EXPECT_EQ(count, zip.GetMemberCount());
  }
  for (const ToolMember& t : kToolMembers) {
    SCOPED_TRACE(Utf8(t.archive) + " " + Utf8(t.name));
    const std::string bytes = ReadData((std::wstring(L"zip\\") + t.archive).c_str());
    const std::string expected = t.source ? ReadData((std::wstring(L"zip\\src\\") + t.source).c_str()) : "";
    CZipArchive zip;
    ASSERT_TRUE(zip.Open(Bytes(bytes), bytes.size()));
    const int index = zip.FindMember(t.name);
    ASSERT_GE(index, 0);
    const ZipMember& m = zip.GetMember(index);
    EXPECT_STREQ(t.name, m.name);
    EXPECT_EQ(t.method, m.method);
    EXPECT_EQ(t.flagsSet, m.flags & t.flagsSet);
    EXPECT_EQ(expected.size(), m.size);
    // Prefilled so the comparison proves Extract replaces the contents instead of appending, empty
    // members included.
    std::vector<BYTE> out(3, 0xCC);
    EXPECT_EQ(ZipResult::Ok, zip.Extract(index, out, kKitLimit));
    EXPECT_TRUE(Text(out) == expected);
  }
}

TEST(ZipToolArchives, NamesMatchIgnoringCaseWithEitherSeparator) {
  const std::string bytes = ReadData(L"zip\\py-mixed.zip");
  CZipArchive zip;
  ASSERT_TRUE(zip.Open(Bytes(bytes), bytes.size()));
  const int utf8 = zip.FindMember(L"Überblick/ドキュメント.xml");
  const int hello = zip.FindMember(L"Hello.TXT");
  ASSERT_GE(utf8, 0);
  ASSERT_GE(hello, 0);
  const struct {
    LPCWSTR asked;
    int expected;
  } cases[] = {
      {L"hello.txt", hello},
      {L"HELLO.TXT", hello},
      {L"überblick\\ドキュメント.XML", utf8},  // non-ASCII letters fold too
      {L"ÜBERBLICK/ドキュメント.xml", utf8},
      {L"Überblick", -1},
      {L"ドキュメント.xml", -1},
      {L"/Hello.TXT", -1},
      {L"Hello.TXT ", -1},
      {L"", -1},
      {nullptr, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, zip.FindMember(c.asked)) << Utf8(c.asked);

  std::vector<BYTE> out;
  EXPECT_EQ(ZipResult::Ok, zip.Extract(L"hello.TXT", out, kKitLimit));
  EXPECT_EQ("Hello, package.\n", Text(out));
  EXPECT_EQ(ZipResult::NotFound, zip.Extract(L"missing.txt", out, kKitLimit));
  // The failed lookup also emptied out, which held the text extracted just before.
  EXPECT_TRUE(out.empty());
}

// --- Names, comments and limits, on archives built here ---

TEST(ZipNames, DecodedAsCodePage437WithoutTheUtf8Flag) {
  // The first member's backslash stays in its decoded name, yet FindMember below reaches it with a
  // slash; the third holds the second's bytes without the flag, so it decodes to a different name.
  const std::string zip = BuildArchive({
      {"caf\x82\\me\xA4.txt", "cp437", 0, 0},  // é and ñ in code page 437, "\" in the name
      {"caf\xC3\xA9.txt", "utf8", 0, 0x0800},  // é in UTF-8
      {"caf\xC3\xA9.bin", "raw", 0, 0},        // the same bytes read as code page 437
  });
  CZipArchive archive;
  ASSERT_TRUE(archive.Open(Bytes(zip), zip.size()));
  EXPECT_STREQ(L"café\\meñ.txt", archive.GetMember(0).name);
  EXPECT_STREQ(L"café.txt", archive.GetMember(1).name);
  EXPECT_STREQ(L"caf\u251C\u2310.bin", archive.GetMember(2).name);
  // Matches although the stored name has a backslash and lowercase accented letters, so case
  // folding covers é and ñ.
  EXPECT_EQ(0, archive.FindMember(L"CAFÉ/MEÑ.TXT"));
  EXPECT_EQ(1, archive.FindMember(L"Café.txt"));
  EXPECT_EQ(2, archive.FindMember(L"caf├⌐.bin"));
}

TEST(ZipNames, FirstOfTwoMembersWithOneNameWins) {
  // The names differ only in case and separator, so lookup by name reaches the first; index 1
  // still reaches the second.
  const std::string zip = BuildArchive({{"a/b.txt", "first", 0}, {"A\\B.TXT", "second", 0}});
  CZipArchive archive;
  ASSERT_TRUE(archive.Open(Bytes(zip), zip.size()));
  std::vector<BYTE> out;
  EXPECT_EQ(ZipResult::Ok, archive.Extract(L"a/B.txt", out, kKitLimit));
  EXPECT_EQ("first", Text(out));
  EXPECT_EQ(ZipResult::Ok, archive.Extract(1, out, kKitLimit));
  EXPECT_EQ("second", Text(out));
}

TEST(ZipEndRecord, FoundBehindCommentsEvenOnesThatLookLikeARecord) {
  const std::vector<TestMember> members = {{"x.txt", LongText(500)}};
  // A comment holding an end record of an empty archive, then more text: the stray record
  // does not reach the end of the buffer, so it is passed over.
  std::string fake = BuildArchive({});
  // 0xFFFF is the longest comment a 16-bit length field states, leaving the 22-byte end record 22
  // + 65535 bytes before the buffer's end.
  const std::string comments[] = {"", "short", "PK\x05\x06" + fake + " and more text",
                                  std::string(0xFFFF, 'c')};
  for (const std::string& comment : comments) {
    SCOPED_TRACE(comment.size());
    const std::string zip = BuildArchive(members, comment);
    CZipArchive archive;
    ASSERT_TRUE(archive.Open(Bytes(zip), zip.size()));
    std::vector<BYTE> out;
    EXPECT_EQ(ZipResult::Ok, archive.Extract(L"x.txt", out, kKitLimit));
    EXPECT_EQ(LongText(500), Text(out));
  }
  // A comment one byte longer than a record field can state puts the record out of reach.
  std::string tooFar = BuildArchive(members, std::string(0xFFFF, 'c'));
  // The record now starts 65558 bytes from the end, one byte beyond any comment length the field
  // can state.
  tooFar.push_back('c');
  CZipArchive archive;
  ZipResult why = ZipResult::Ok;
  EXPECT_FALSE(archive.Open(Bytes(tooFar), tooFar.size(), &why));
  EXPECT_EQ(ZipResult::NotAnArchive, why);
}

TEST(ZipLimits, MemberOfExactlyTheLimitIsReadOneByteMoreIsRefused) {
  const std::string exact = LongText(kKitLimit);
  const std::string over = LongText(kKitLimit + 1);
  const std::string zip =
      BuildArchive({{"exact.txt", exact, 8}, {"over.txt", over, 8}, {"over.bin", over, 0}});
  CZipArchive archive;
  ASSERT_TRUE(archive.Open(Bytes(zip), zip.size()));
  std::vector<BYTE> out;
  EXPECT_EQ(ZipResult::Ok, archive.Extract(L"exact.txt", out, kKitLimit));
  EXPECT_TRUE(Text(out) == exact);
  // Prefilled so the check shows a refused member leaves out empty.
  out.assign(4, 1);
  EXPECT_EQ(ZipResult::TooLarge, archive.Extract(L"over.txt", out, kKitLimit));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(ZipResult::TooLarge, archive.Extract(L"over.bin", out, kKitLimit));
  // The limit is inclusive: raising it by one admits the same kKitLimit + 1 bytes.
  EXPECT_EQ(ZipResult::Ok, archive.Extract(L"over.bin", out, kKitLimit + 1));
  EXPECT_TRUE(Text(out) == over);
}

// A member whose directory states far more than its data unpacks to costs what the data
// holds: the output grows with the stream, and the caller learns how much it unpacked.
// Room the output already has is used again.
TEST(ZipLimits, OutputGrowsWithTheDataNotWithTheStatedSize) {
  Layout layout;
  const std::string whole = LongText(kKitLimit);
  std::string zip = BuildArchive({{"few.txt", "a few bytes"}, {"whole.txt", whole}}, "", &layout);
  // Entry +24 is the uncompressed size; member 0 now claims 4 MiB while its stream inflates to the
  // 11 bytes of "a few bytes".
  Put32(zip, layout.central[0] + 24, DWORD(kKitLimit));
  CZipArchive archive;
  ASSERT_TRUE(archive.Open(Bytes(zip), zip.size()));
  std::vector<BYTE> out;
  size_t unpacked = 99;
  EXPECT_EQ(ZipResult::SizeMismatch, archive.Extract(0, out, kKitLimit, &unpacked));
  EXPECT_EQ(11u, unpacked);
  EXPECT_TRUE(out.empty());
  // A 64 KiB bound shows the output was not reserved to the stated 4 MiB.
  EXPECT_LE(out.capacity(), size_t(64 * 1024));

  EXPECT_EQ(ZipResult::Ok, archive.Extract(1, out, kKitLimit, &unpacked));
  EXPECT_EQ(size_t(kKitLimit), unpacked);
  EXPECT_TRUE(Text(out) == whole);
  // out now keeps 4 MiB of room from member 1; the same SizeMismatch and count show reused room
  // changes nothing.
  EXPECT_EQ(ZipResult::SizeMismatch, archive.Extract(0, out, kKitLimit, &unpacked));
  EXPECT_EQ(11u, unpacked);
}

TEST(ZipLifetime, CloseForgetsTheArchiveAndOpenReplacesIt) {
  const std::string one = BuildArchive({{"one.txt", "1"}});
  const std::string two = BuildArchive({{"two.txt", "2"}, {"three.txt", "3"}});
  CZipArchive archive;
  std::vector<BYTE> out;
  EXPECT_EQ(ZipResult::NotOpen, archive.Extract(0, out, kKitLimit));
  ASSERT_TRUE(archive.Open(Bytes(one), one.size()));
  // A second Open without Close replaces the first archive: its names vanish and indices refer to
  // the new members.
  ASSERT_TRUE(archive.Open(Bytes(two), two.size()));
  EXPECT_EQ(2, archive.GetMemberCount());
  EXPECT_EQ(-1, archive.FindMember(L"one.txt"));
  EXPECT_EQ(1, archive.FindMember(L"three.txt"));
  // A failed open leaves nothing of the previous archive behind.
  EXPECT_FALSE(archive.Open(Bytes(one), one.size() - 1));
  EXPECT_FALSE(archive.IsOpen());
  EXPECT_EQ(0, archive.GetMemberCount());
  EXPECT_EQ(ZipResult::NotOpen, archive.Extract(L"two.txt", out, kKitLimit));
  ASSERT_TRUE(archive.Open(Bytes(one), one.size()));
  archive.Close();
  EXPECT_FALSE(archive.IsOpen());
  EXPECT_EQ(-1, archive.FindMember(L"one.txt"));
}

// --- Damaged archives ---

// The base archive: member 0 deflated, member 1 stored.
const std::string kDeflatedText = LongText(2000);
const std::string kStoredBytes = LongText(100);

std::string BaseArchive(Layout* layout) {
  // Every damage case starts from this layout, so member 0 is the 2000-byte deflated a.txt and
  // member 1 the 100-byte stored b.bin.
  return BuildArchive({{"a.txt", kDeflatedText, 8}, {"b.bin", kStoredBytes, 0}}, "", layout);
}

using Damage = void (*)(std::string& zip, const Layout& at);

// clang-format off
const struct {
  const char* what;
  ZipResult expected;
  // Edits a fresh copy through Layout offsets: end+4 disk number, end+8 and end+10 member counts,
  // end+12 directory size, end+16 directory offset, end+20 comment length; an offset of all ones
  // reads as UnsupportedArchive while 0xFFFFFFF0 reads as NotAnArchive.
  Damage damage;
} kDamagedArchives[] = {
  {"empty buffer", ZipResult::NotAnArchive, [](auto& z, auto&) { z.clear(); }},
  {"end record only, claiming members", ZipResult::NotAnArchive,
   [](auto& z, auto& at) { z.erase(0, at.end); }},
  {"cut in half", ZipResult::NotAnArchive, [](auto& z, auto&) { z.resize(z.size() / 2); }},
  {"last byte missing", ZipResult::NotAnArchive, [](auto& z, auto&) { z.pop_back(); }},
  {"bytes after the end record", ZipResult::NotAnArchive, [](auto& z, auto&) { z += "xx"; }},
  {"comment longer than the buffer", ZipResult::NotAnArchive,
   [](auto& z, auto& at) { Put16(z, at.end + 20, 5); }},
  {"directory starts at the end record", ZipResult::NotAnArchive,
   [](auto& z, auto& at) { Put32(z, at.end + 16, static_cast<DWORD>(at.end)); }},
  {"directory size runs past the end record", ZipResult::NotAnArchive,
   [](auto& z, auto& at) { Put32(z, at.end + 12, Get32(z, at.end + 12) + 1); }},
  {"directory offset near 4 GiB", ZipResult::NotAnArchive,
   [](auto& z, auto& at) { Put32(z, at.end + 16, 0xFFFFFFF0); }},
  {"more entries than the directory holds", ZipResult::BadDirectory,
   [](auto& z, auto& at) { Put16(z, at.end + 8, 3), Put16(z, at.end + 10, 3); }},
  {"name runs past the directory", ZipResult::BadDirectory,
   [](auto& z, auto& at) { Put16(z, at.central[1] + 28, 0xFFFF); }},
  {"second entry's signature broken", ZipResult::BadDirectory,
   [](auto& z, auto& at) { z[at.central[1] + 1] = 'Q'; }},
  {"archive on several disks", ZipResult::UnsupportedArchive,
   [](auto& z, auto& at) { Put16(z, at.end + 4, 1); }},
  {"64-bit directory offset", ZipResult::UnsupportedArchive,
   [](auto& z, auto& at) { Put32(z, at.end + 16, 0xFFFFFFFF); }},
};

const struct {
  const char* what;
  int member;
  ZipResult expected;
  // Entry offsets used: +8 flags, +10 method, +16 CRC, +20 compressed size, +24 uncompressed size,
  // +28 name length, +42 local header offset; local+28 is the extra field length.
  Damage damage;
  // Only the above-limit case lowers this, to 1999, one byte under a.txt's 2000.
  size_t limit = kKitLimit;
} kDamagedMembers[] = {
  {"local header inside the directory", 0, ZipResult::BadLocalHeader,
   [](auto& z, auto& at) { Put32(z, at.central[0] + 42, static_cast<DWORD>(at.central[0])); }},
  {"local header offset near 4 GiB", 0, ZipResult::BadLocalHeader,
   [](auto& z, auto& at) { Put32(z, at.central[0] + 42, 0xFFFFFFF0); }},
  {"local header signature broken", 0, ZipResult::BadLocalHeader,
   [](auto& z, auto& at) { z[at.local[0]] = 'Q'; }},
  {"local extra field runs into the directory", 1, ZipResult::BadLocalHeader,
   [](auto& z, auto& at) { Put16(z, at.local[1] + 28, 0xFFFF); }},
  {"compressed size runs into the directory", 0, ZipResult::BadLocalHeader,
   [](auto& z, auto& at) { Put32(z, at.central[0] + 20, Get32(z, at.central[0] + 20) + 200); }},
  {"compressed data cut short", 0, ZipResult::DataError,
   [](auto& z, auto& at) { Put32(z, at.central[0] + 20, Get32(z, at.central[0] + 20) / 2); }},
  {"compressed data with an invalid block type", 0, ZipResult::DataError,
   [](auto& z, auto& at) { z[at.data[0]] = 0x07; }},
  {"deflated member's CRC mismatch", 0, ZipResult::CrcMismatch,
   [](auto& z, auto& at) { z[at.central[0] + 16] ^= 1; }},
  {"stated size one byte smaller than the inflated data", 0, ZipResult::SizeMismatch,
   [](auto& z, auto& at) { Put32(z, at.central[0] + 24, Get32(z, at.central[0] + 24) - 1); }},
  {"stated size much smaller than the inflated data", 0, ZipResult::SizeMismatch,
   [](auto& z, auto& at) { Put32(z, at.central[0] + 24, 10); }},
  {"stated size one byte larger than the inflated data", 0, ZipResult::SizeMismatch,
   [](auto& z, auto& at) { Put32(z, at.central[0] + 24, Get32(z, at.central[0] + 24) + 1); }},
  {"stored member's sizes disagree", 1, ZipResult::SizeMismatch,
   [](auto& z, auto& at) { Put32(z, at.central[1] + 20, Get32(z, at.central[1] + 20) - 1); }},
  {"stored bytes changed", 1, ZipResult::CrcMismatch,
   [](auto& z, auto& at) { z[at.data[1] + 50] ^= 0x20; }},
  {"encrypted", 0, ZipResult::Encrypted, [](auto& z, auto& at) { z[at.central[0] + 8] |= 1; }},
  {"unknown method", 1, ZipResult::UnsupportedMethod,
   [](auto& z, auto& at) { Put16(z, at.central[1] + 10, 12); }},
  {"64-bit sizes", 0, ZipResult::UnsupportedMember,
   [](auto& z, auto& at) { Put32(z, at.central[0] + 24, 0xFFFFFFFF); }},
  {"above the caller's limit", 0, ZipResult::TooLarge, [](auto&, auto&) {}, 1999},
  {"index past the last member", 2, ZipResult::NotFound, [](auto&, auto&) {}},
  {"archive of no members", 0, ZipResult::NotFound, [](auto& z, auto&) { z = BuildArchive({}); }},
};
// clang-format on

TEST(ZipDamage, DamagedArchivesAreRefused) {
  Layout layout;
  const std::string base = BaseArchive(&layout);
  for (const auto& c : kDamagedArchives) {
    SCOPED_TRACE(c.what);
    std::string zip = base;
    c.damage(zip, layout);
    CZipArchive archive;
    ZipResult why = ZipResult::Ok;
    EXPECT_FALSE(archive.Open(Bytes(zip), zip.size(), &why));
    EXPECT_EQ(c.expected, why);
    // Every result needs its own text rather than the fallback.
    EXPECT_STRNE(L"unknown error", ZipResultText(why));
    EXPECT_FALSE(archive.IsOpen());
    EXPECT_EQ(0, archive.GetMemberCount());
  }
}

TEST(ZipDamage, DamagedMembersAreRefusedAndLeaveNoBytes) {
  Layout layout;
  const std::string base = BaseArchive(&layout);
  for (const auto& c : kDamagedMembers) {
    SCOPED_TRACE(c.what);
    std::string zip = base;
    c.damage(zip, layout);
    CZipArchive archive;
    // Open must still succeed: these faults only show when the member itself is read.
    ASSERT_TRUE(archive.Open(Bytes(zip), zip.size()));
    std::vector<BYTE> out(5, 0xCC);
    const ZipResult result = archive.Extract(c.member, out, c.limit);
    EXPECT_EQ(c.expected, result);
    EXPECT_STRNE(L"unknown error", ZipResultText(result));
    EXPECT_TRUE(out.empty());
  }
}

TEST(ZipDamage, OneBadMemberLeavesTheOthersReadable) {
  Layout layout;
  std::string zip = BaseArchive(&layout);
  // Damages a.txt's compressed stream and shrinks its stated size, so which check fails first is
  // left open; only a non-Ok result is required.
  zip[layout.data[0] + 3] ^= 0x55;
  Put32(zip, layout.central[0] + 24, 5);
  CZipArchive archive;
  ASSERT_TRUE(archive.Open(Bytes(zip), zip.size()));
  std::vector<BYTE> out;
  EXPECT_NE(ZipResult::Ok, archive.Extract(L"a.txt", out, kKitLimit));
  EXPECT_EQ(ZipResult::Ok, archive.Extract(L"b.bin", out, kKitLimit));
  EXPECT_EQ(kStoredBytes, Text(out));
}

// Single-byte changes and truncations of a real multi-member archive: whatever the
// reader makes of them, it must not crash or hang, and any member it reports as read
// must hold exactly the original bytes.
TEST(ZipMutation, DamagedCopiesNeverYieldWrongBytes) {
  const std::string original = ReadData(L"zip\\zip-comment.zip");
  const struct {
    LPCWSTR name;
    LPCWSTR source;
  } members[] = {{L"hello.txt", L"hello.txt"},
                 {L"lines.txt", L"lines.txt"},
                 {L"noise.bin", L"noise.bin"},
                 {L"xml/resource.xml", L"xml\\resource.xml"}};
  std::map<std::wstring, std::string> expected;
  for (const auto& m : members) expected[m.name] = ReadData((std::wstring(L"zip\\src\\") + m.source).c_str());
  ASSERT_GT(original.size(), 4000u);

  int read = 0, refused = 0, wrong = 0;
  // Counts failed opens and failed extractions as refused, matching reads as read, and an Ok
  // extraction with other bytes as wrong.
  auto check = [&](const std::string& zip) {
    CZipArchive archive;
    if (!archive.Open(Bytes(zip), zip.size())) {
      ++refused;
      return;
    }
    std::vector<BYTE> out;
    for (const auto& [name, bytes] : expected) {
      if (archive.Extract(name.c_str(), out, kKitLimit) != ZipResult::Ok) {
        ++refused;
        continue;
      }
      ++read;
      if (Text(out) != bytes) ++wrong;
    }
    // By index too: a member whose name was damaged must still read right or not at all.
    for (int i = 0; i < archive.GetMemberCount(); ++i) {
      if (archive.Extract(i, out, kKitLimit) != ZipResult::Ok) continue;
      bool known = false;
      // A damaged name cannot say which member it was, so any source file's bytes are accepted.
      for (const auto& [name, bytes] : expected) known = known || Text(out) == bytes;
      if (!known) ++wrong;
    }
  };

  // A fixed seed makes every run try the same byte values.
  std::mt19937 random(20240101);
  std::string zip = original;
  for (size_t at = 0; at < original.size(); ++at) {
    for (int round = 0; round < 2; ++round) {
      // 1 + random() % 255 lies from 1 to 255, so the XOR always changes the byte.
      zip[at] = static_cast<char>(original[at] ^ (1 + random() % 255));
      check(zip);
    }
    // Restored before moving on, so each copy differs from the original in one byte only.
    zip[at] = original[at];
  }
  // Field values that matter most for sizes and offsets: all-ones and zero.
  for (size_t at = 0; at < original.size(); ++at) {
    for (char value : {'\0', '\xFF'}) {
      // Skipped when the byte already holds the value, since that copy would be the original.
      if (original[at] == value) continue;
      zip[at] = value;
      check(zip);
    }
    zip[at] = original[at];
  }
  // Every prefix from the empty buffer up to one byte short.
  for (size_t length = 0; length < original.size(); ++length) check(original.substr(0, length));
  check(original);

  EXPECT_EQ(0, wrong);
  // Both thresholds stop the test passing on a reader that refuses everything or accepts
  // everything.
  EXPECT_GT(read, 1000);
  EXPECT_GT(refused, 1000);
}

}  // namespace

// gtest uses this overload to show a ZipResult in a failed assertion, printing ZipResultText as
// UTF-8.
void PrintTo(ZipResult result, std::ostream* os) {
  *os << Utf8(ZipResultText(result));
}
