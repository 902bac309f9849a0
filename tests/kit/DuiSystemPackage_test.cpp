#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <psapi.h>
#include <gdiplus.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "PackageBuilder.h"
#include "PictureBytes.h"
#include "kit/ControlBudget.h"
#include "kit/ImageFactory.h"
#include "kit/PathNames.h"
#include "platform/TextConvert.h"
#include "kit/XmlAccess.h"
#include "platform/ResourceModule.h"

namespace {

using kittest::BuildPackage;
using kittest::PackageLayout;
using kittest::PackageMember;
using kittest::ResourceXml;
using kittest::ScratchKit;

const std::string kLogEntry = R"(<res type="cfg" name="logfile" value="kit.log"/>)";

// The folder of the test program, where the build puts the test plug-ins; the UI package
// the build packs lies one folder up.
CString ProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  CString folder(path);
  return folder.Left(folder.ReverseFind(L'\\') + 1);
}

// Messages of the log lines written so far.
std::vector<std::string> LogMessages(const ScratchKit& kit) {
  std::vector<std::string> messages;
  for (const std::string& line : kittest::SplitCrLf(kittest::ReadText(kit.File(L"kit.log")))) {
    size_t colon = line.find("] : ");
    if (colon != std::string::npos) messages.push_back(line.substr(colon + 4));
  }
  return messages;
}

bool Logged(const ScratchKit& kit, const std::string& message) {
  std::vector<std::string> messages = LogMessages(kit);
  return std::find(messages.begin(), messages.end(), message) != messages.end();
}

std::string AsText(const BYTE* bytes, DWORD size) { return std::string(reinterpret_cast<const char*>(bytes), size); }

// A 16 x 16 icon file with one 32-bit image, as the shell reads icons from ".ico" files.
std::string IconFile() {
  std::string ico;
  kittest::AppendLe(ico, 0, 2);  // reserved
  kittest::AppendLe(ico, 1, 2);  // icon
  kittest::AppendLe(ico, 1, 2);  // one image
  const DWORD pixels = 16 * 16 * 4, mask = 16 * 4, header = 40;
  ico += std::string("\x10\x10\x00\x00", 4);  // width, height, no palette, reserved
  kittest::AppendLe(ico, 1, 2);                  // planes
  kittest::AppendLe(ico, 32, 2);                 // bits per pixel
  kittest::AppendLe(ico, header + pixels + mask, 4);
  kittest::AppendLe(ico, 6 + 16, 4);  // offset of the image
  kittest::AppendLe(ico, header, 4);
  kittest::AppendLe(ico, 16, 4);
  kittest::AppendLe(ico, 32, 4);  // height of colour and mask together
  kittest::AppendLe(ico, 1, 2);
  kittest::AppendLe(ico, 32, 2);
  ico.append(24, '\0');  // no compression, sizes and palette left to the reader
  for (DWORD i = 0; i < 16 * 16; ++i) ico += std::string("\x00\x00\xFF\xFF", 4);
  ico.append(mask, '\0');
  return ico;
}

std::string RedPng(int width, int height) { return kittest::SolidPng(width, height); }

// ---------------------------------------------------------------------------------------
// Choosing and opening the package

TEST(SkinPackage, IndexComesFromThePackageUnlessAPlainFileOverridesIt) {
  const std::string package = BuildPackage({
      {"xml/resource.xml", ResourceXml(R"(<res type="cfg" name="from" value="package"/>
                                          <res type="res" file="xml\inc.xml"/>)")},
      {"xml/inc.xml", ResourceXml(R"(<res type="cfg" name="inc" value="package"/>)")},
  });
  {
    ScratchKit kit;
    kit.Write(L"Tessamond.ui", package);
    DuiSystem* system = kit.Start(L"Tessamond.ui");
    EXPECT_TRUE(system->IsPackageOpen());
    EXPECT_STREQ(L"package", system->LookupConfig(L"from"));
    EXPECT_STREQ(L"package", system->LookupConfig(L"inc"));
  }
  {
    // A plain include beside the program wins over the member; the index itself still
    // comes from the package.
    ScratchKit kit;
    kit.Write(L"Tessamond.ui", package);
    kit.Write(L"xml\\inc.xml", ResourceXml(R"(<res type="cfg" name="inc" value="plain"/>)"));
    DuiSystem* system = kit.Start(L"Tessamond.ui");
    EXPECT_STREQ(L"package", system->LookupConfig(L"from"));
    EXPECT_STREQ(L"plain", system->LookupConfig(L"inc"));
  }
  {
    ScratchKit kit;
    kit.Write(L"Tessamond.ui", package);
    kit.Write(L"xml\\resource.xml", ResourceXml(R"(<res type="cfg" name="from" value="plain"/>)"));
    DuiSystem* system = kit.Start(L"Tessamond.ui");
    EXPECT_TRUE(system->IsPackageOpen());
    EXPECT_STREQ(L"plain", system->LookupConfig(L"from"));
    EXPECT_STREQ(L"", system->LookupConfig(L"inc"));
  }
  {
    // A damaged plain index is the one that failed, and the reason given names it.
    ScratchKit kit;
    kit.Write(L"Tessamond.ui", package);
    kit.Write(L"xml\\resource.xml", "<?xml version=\"1.0\"?><root><res type=\"cfg\"</root>");
    DuiSystem* system = kit.Start(L"Tessamond.ui");
    const CString failure = system->GetPackageFailure();
    EXPECT_GE(failure.Find(L"xml\\resource.xml"), 0) << kittest::Narrow(failure.GetString());
    EXPECT_GE(failure.Find(L"offset"), 0) << kittest::Narrow(failure.GetString());
    EXPECT_LT(failure.Find(L"in the UI package"), 0) << kittest::Narrow(failure.GetString());
  }
}

TEST(SkinPackage, IncludeCyclesInsideThePackageEnd) {
  ScratchKit kit;
  kit.Write(L"Tessamond.ui", BuildPackage({
                                 {"xml/resource.xml", ResourceXml(R"(
                                     <res type="cfg" name="order" value="main"/>
                                     <res type="res" file="xml\resource.xml"/>
                                     <res type="res" file="XML/Inc.xml"/>
                                     <res type="cfg" name="main-end" value="yes"/>)")},
                                 {"xml/inc.xml", ResourceXml(R"(
                                     <res type="cfg" name="order" value="inc"/>
                                     <res type="res" file="xml/resource.xml"/>
                                     <res type="res" file="xml\inc.xml"/>)")},
                             }));
  DuiSystem* system = kit.Start(L"Tessamond.ui");
  EXPECT_STREQ(L"inc", system->LookupConfig(L"order"));
  EXPECT_STREQ(L"yes", system->LookupConfig(L"main-end"));
}

TEST(SkinPackage, UnreadablePackagesLeaveTheTablesEmpty) {
  const std::string index = ResourceXml(R"(<res type="cfg" name="from" value="package"/>)");
  const std::string good = BuildPackage({{"xml/resource.xml", index}});
  PackageLayout layout;
  std::string outsideDirectory = BuildPackage({{"xml/resource.xml", index}}, &layout);
  kittest::PutLe(outsideDirectory, layout.end + 16, 0x7FFFFFF0, 4);  // directory offset
  std::string damagedIndex = BuildPackage({{"xml/resource.xml", index}}, &layout);
  kittest::PutLe(damagedIndex, layout.central[0] + kittest::kCentralCrc, 0x12345678, 4);

  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"not an archive", "this is a text file, not a package"},
      {"empty file", ""},
      {"cut short", good.substr(0, good.size() / 2)},
      {"directory outside the file", outsideDirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchKit kit;
    kit.Write(L"Tessamond.ui", c.bytes);
    // A plain index in the "xml" folder is not read in its place: the package was there.
    kit.Write(L"xml\\resource.xml", ResourceXml(R"(<res type="cfg" name="from" value="plain"/>)"));
    DuiSystem* system = kit.Start(L"Tessamond.ui");
    EXPECT_FALSE(system->IsPackageOpen());
    EXPECT_STREQ(L"", system->LookupConfig(L"from"));
    EXPECT_FALSE(system->LoadSkinPackage());
  }

  // An archive that opens but whose index member is damaged: the package stays open and
  // the tables empty.
  ScratchKit kit;
  kit.Write(L"Tessamond.ui", damagedIndex);
  DuiSystem* system = kit.Start(L"Tessamond.ui");
  EXPECT_TRUE(system->IsPackageOpen());
  EXPECT_STREQ(L"", system->LookupConfig(L"from"));
}

TEST(SkinPackage, OnlyTheFileNameMarksAPackage) {
  ScratchKit kit;
  // A folder whose name holds ".ui": the resource file in it is a plain index.
  kit.Write(L"old.ui\\resource.xml", ResourceXml(R"(<res type="cfg" name="from" value="folder"/>)"));
  DuiSystem* system = kit.Start(L"old.ui\\resource.xml");
  EXPECT_FALSE(system->IsPackageOpen());
  EXPECT_STREQ(L"folder", system->LookupConfig(L"from"));
}

class ResourcePackage : public ::testing::Test {
 protected:
  void SetUp() override {
    m_module = LoadLibraryW(ProgramFolder() + L"TestPlugin.dll");
    ASSERT_NE(nullptr, m_module);
    platform::SetResourceModule(m_module);
  }
  void TearDown() override {
    DuiSystem::DestroyInstance();
    platform::SetResourceModule(nullptr);
    if (m_module != nullptr) FreeLibrary(m_module);
  }
  HMODULE m_module = nullptr;
};

TEST_F(ResourcePackage, ResourceNumbersChooseThePackageOrPlainFiles) {
  struct Case {
    LPCWSTR resourceFile;
    bool packageOpen;
    LPCWSTR from;  // "plain" when the plain index was read
  };
  const Case cases[] = {
      {L"res:1", true, L"plain"},     // the UI package the build packed; the plain index wins
      {L"res:2", false, L""},         // a resource that is no archive: nothing is read
      {L"res:3", false, L"plain"},    // no such resource
      {L"res:0", false, L"plain"},
      {L"res:x", false, L"plain"},
      {L"res:65537", false, L"plain"},  // not resource 1 cut to 16 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kittest::Narrow(c.resourceFile));
    ScratchKit kit;
    kit.Write(L"xml\\resource.xml", ResourceXml(R"(<res type="cfg" name="from" value="plain"/>)"));
    DuiSystem* system = kit.Start(c.resourceFile);
    EXPECT_EQ(c.packageOpen, system->IsPackageOpen() != FALSE);
    EXPECT_STREQ(c.from, system->LookupConfig(L"from"));
    if (c.packageOpen) {
      DWORD size = 0;
      EXPECT_NE(nullptr, system->ExtractPackageMember(L"xml\\resource.xml", &size));
      EXPECT_TRUE(system->LoadSkinPackage());
    }
  }
}

// ---------------------------------------------------------------------------------------
// Members

class PackageMembers : public ::testing::Test {
 protected:
  // Starts a kit over a package with a logging index and the given further members.
  DuiSystem* Open(std::vector<PackageMember> members, PackageLayout* layout = nullptr) {
    members.insert(members.begin(), {"xml/resource.xml", ResourceXml(kLogEntry)});
    m_kit.Write(L"Tessamond.ui", BuildPackage(members, layout));
    DuiSystem* system = m_kit.Start(L"Tessamond.ui");
    EXPECT_TRUE(system->IsPackageOpen());
    return system;
  }
  ScratchKit m_kit;
};

TEST_F(PackageMembers, OneExtractionPerMemberWhateverTheNameSpelling) {
  DuiSystem* system = Open({{"skins/Logo.txt", "logo bytes"}, {"readme.txt", "stored", 0}});
  DWORD size = 0;
  BYTE* first = system->ExtractPackageMember(L"skins\\logo.txt", &size);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(10u, size);
  EXPECT_EQ("logo bytes", AsText(first, size));
  EXPECT_EQ(0, first[size]);
  EXPECT_EQ(0, first[size + 1]);

  for (LPCWSTR name : {L"SKINS/LOGO.TXT", L"skins/Logo.txt", L"Skins\\LOGO.txt"}) {
    DWORD again = 0;
    EXPECT_EQ(first, system->ExtractPackageMember(name, &again)) << kittest::Narrow(name);
    EXPECT_EQ(size, again);
  }
  MemFileInfo cached;
  ASSERT_TRUE(system->FindCachedMember(cached, L"SKINS\\LOGO.TXT"));
  EXPECT_EQ(first, cached.buffer);

  BYTE* stored = system->ExtractPackageMember(L"readme.txt", &size);
  ASSERT_NE(nullptr, stored);
  EXPECT_EQ("stored", AsText(stored, size));

  system->ClearMemberCache();
  EXPECT_FALSE(system->FindCachedMember(cached, L"skins/logo.txt"));
  BYTE* fresh = system->ExtractPackageMember(L"skins/logo.txt", &size);
  ASSERT_NE(nullptr, fresh);
  EXPECT_EQ("logo bytes", AsText(fresh, size));
}

TEST_F(PackageMembers, SizeLimitsAndDamagedMembersAreLoggedFailures) {
  const std::string limit(DuiSystem::kMaxMemberSize, 'x');
  PackageLayout layout;
  // Member 0 is the index; the ones below follow in this order.
  DuiSystem* system = Open({{"limit.bin", limit},
                            {"over.bin", limit + "x"},
                            {"empty.txt", ""},
                            {"crc.txt", "checked text"},
                            {"secret.txt", "encrypted text", 0, 1},
                            {"grows.txt", std::string(5000, 'g')},
                            {"stored-size.txt", "0123456789", 0},
                            {"far.txt", "data out of reach"}},
                           &layout);
  // Damage the central directory, which the kit trusts for sizes and checks.
  std::string bytes = kittest::ReadText(m_kit.File(L"Tessamond.ui"));
  kittest::PutLe(bytes, layout.central[4] + kittest::kCentralCrc, 0xDEADBEEF, 4);
  kittest::PutLe(bytes, layout.central[6] + kittest::kCentralUncompressedSize, 100, 4);  // inflates to 5000
  kittest::PutLe(bytes, layout.central[7] + kittest::kCentralUncompressedSize, 12, 4);
  kittest::PutLe(bytes, layout.central[8] + kittest::kCentralLocalOffset, 0x7FFFFF00, 4);
  m_kit.Write(L"Tessamond.ui", bytes);
  ASSERT_TRUE(system->LoadSkinPackage());

  DWORD size = 7;
  BYTE* whole = system->ExtractPackageMember(L"limit.bin", &size);
  ASSERT_NE(nullptr, whole);
  EXPECT_EQ(DuiSystem::kMaxMemberSize, size);
  EXPECT_EQ(0, memcmp(whole, limit.data(), limit.size()));

  struct Case {
    LPCWSTR name;
    const char* message;
  };
  const Case cases[] = {
      {L"over.bin", "Load zip file over.bin failed, file too large: it is larger than 4194304 bytes"},
      {L"empty.txt", "Load zip file empty.txt failed, file is empty"},
      {L"missing.txt", "Load zip file missing.txt failed, not found file"},
      {L"sub\\missing.txt", "Load zip file sub/missing.txt failed, not found file"},
      {L"crc.txt", "Load zip file crc.txt failed, could not unzip file"},
      {L"secret.txt", "Load zip file secret.txt failed, could not unzip file"},
      {L"grows.txt", "Load zip file grows.txt failed, could not unzip file"},
      {L"stored-size.txt", "Load zip file stored-size.txt failed, could not unzip file"},
      {L"far.txt", "Load zip file far.txt failed, could not unzip file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    size = 7;
    EXPECT_EQ(nullptr, system->ExtractPackageMember(c.name, &size));
    EXPECT_EQ(0u, size);
    MemFileInfo cached;
    EXPECT_FALSE(system->FindCachedMember(cached, c.name));
    EXPECT_TRUE(Logged(m_kit, c.message));
  }
}

// The name a printf pattern gives the i-th member.
std::string MemberText(const char* pattern, int i) {
  char name[64];
  snprintf(name, sizeof(name), pattern, i);
  return name;
}
CString MemberName(const char* pattern, int i) { return CString(MemberText(pattern, i).c_str()); }

// A member of kMaxMemberSize bytes, deflated once and stored under every name given, so a
// package of hundreds of them is built in moments and takes a few megabytes.
std::vector<PackageMember> LargeMembers(const char* pattern, int count) {
  const std::string bytes(DuiSystem::kMaxMemberSize, 'm');
  PackageMember member;
  member.packed = kittest::RawDeflate(bytes);
  member.unpackedSize = DuiSystem::kMaxMemberSize;
  member.unpackedCrc = crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()));
  std::vector<PackageMember> members;
  for (int i = 0; i < count; ++i) {
    member.name = MemberText(pattern, i);
    members.push_back(member);
  }
  return members;
}

// The memory the process has in use now (its working set), in bytes.
SIZE_T WorkingSet() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  return K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)) ? counters.WorkingSetSize : 0;
}

size_t CountLogged(const ScratchKit& kit, const std::string& part) {
  size_t count = 0;
  for (const std::string& message : LogMessages(kit)) count += message.find(part) != std::string::npos ? 1 : 0;
  return count;
}

// 1,200 members that each fit unpack to 4.7 GB together: unpacking stops at the budget,
// said once, and the cache holds no more than its cap meanwhile.
TEST_F(PackageMembers, MembersThatTogetherOutgrowTheBudgetAreRefusedOnce) {
  DuiSystem* system = Open(LargeMembers("skins/p%04d.png", 1200));
  const SIZE_T before = WorkingSet();
  ASSERT_NE(0u, before);
  SIZE_T peak = before;
  int unpacked = 0;
  int firstRefused = -1;
  for (int i = 0; i < 1200; ++i) {
    DWORD size = 0;
    BYTE* bytes = system->ExtractPackageMember(MemberName("skins/p%04d.png", i), &size);
    if (bytes != nullptr) {
      ++unpacked;
      EXPECT_EQ(firstRefused, -1) << "member " << i << " unpacked after one was refused";
    } else if (firstRefused < 0) {
      firstRefused = i;
    }
    peak = std::max(peak, WorkingSet());
  }
  // The index took a few hundred bytes of the budget first.
  EXPECT_EQ(int(DuiSystem::kMaxUnpackedBytes / DuiSystem::kMaxMemberSize) - 1, unpacked);
  EXPECT_LT(peak - before, SIZE_T(DuiSystem::kMaxCachedMemberBytes + (48 << 20)));

  const std::string budget = "the UI package's members together unpack to more than 268435456 bytes";
  EXPECT_EQ(1u, CountLogged(m_kit, budget));
  const std::string refused = MemberText("skins/p%04d.png", firstRefused);
  EXPECT_EQ(1u, CountLogged(m_kit, "Load zip file " + refused + " failed, " + budget));

  // The member unpacked last is still answered from the cache; the package chosen again
  // starts a fresh budget.
  DWORD size = 0;
  EXPECT_NE(nullptr, system->ExtractPackageMember(MemberName("skins/p%04d.png", unpacked - 1), &size));
  ASSERT_TRUE(system->LoadSkinPackage());
  EXPECT_NE(nullptr, system->ExtractPackageMember(MemberName("skins/p%04d.png", 1199), &size));
}

// Members whose directory states 4 MiB but whose data unpacks to a few bytes, asked for
// 400 times through the picture loader: each is tried and logged once and counts the few
// bytes it unpacked, so a sound picture still loads and the whole budget is still there.
TEST_F(PackageMembers, MembersThatFailToUnpackAreTriedOnceAndCountWhatTheyUnpacked) {
  std::vector<PackageMember> members;
  for (int i = 0; i < 4; ++i) {
    PackageMember lying;
    lying.name = MemberText("skins/lie%d.png", i);
    lying.packed = kittest::RawDeflate("a few bytes");
    lying.unpackedSize = DuiSystem::kMaxMemberSize;
    members.push_back(lying);
  }
  members.push_back({"skins/red.png", RedPng(3, 3)});
  const std::vector<PackageMember> large = LargeMembers("big%02d.bin", 64);
  members.insert(members.end(), large.begin(), large.end());
  DuiSystem* system = Open(members);

  for (int i = 0; i < 400; ++i) {
    std::shared_ptr<Gdiplus::Image> image;
    EXPECT_FALSE(system->LoadSkinImage(image, MemberName("skins\\lie%d.png", i % 4), FALSE));
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(1u, CountLogged(m_kit, "Load zip file " + MemberText("skins/lie%d.png", i) +
                                         " failed, could not unzip file"));
  }
  EXPECT_EQ(4u, CountLogged(m_kit, "Load zip file"));

  std::shared_ptr<Gdiplus::Image> image;
  ASSERT_TRUE(system->LoadSkinImage(image, L"red.png", FALSE));
  EXPECT_EQ(3u, image->GetWidth());
  // The index, the lying members and the picture took a few kilobytes of the budget: all
  // but the last of the members that fill it whole are unpacked.
  int unpacked = 0;
  for (int i = 0; i < 64; ++i) {
    DWORD size = 0;
    unpacked += system->ExtractPackageMember(MemberName("big%02d.bin", i), &size) != nullptr ? 1 : 0;
  }
  EXPECT_EQ(int(DuiSystem::kMaxUnpackedBytes / DuiSystem::kMaxMemberSize) - 1, unpacked);

  // A package chosen again tries its members afresh.
  ASSERT_TRUE(system->LoadSkinPackage());
  EXPECT_FALSE(system->LoadSkinImage(image, L"skins\\lie0.png", FALSE));
  EXPECT_EQ(2u, CountLogged(m_kit, "Load zip file skins/lie0.png failed, could not unzip file"));
}

// Past its cap the cache drops the members asked for longest ago; a dropped member is
// unpacked again when asked for, with the same bytes.
TEST_F(PackageMembers, CacheDropsTheLongestUnusedMembersPastItsCap) {
  const int capacity = int(DuiSystem::kMaxCachedMemberBytes / DuiSystem::kMaxMemberSize);
  DuiSystem* system = Open(LargeMembers("m%02d.bin", capacity + 4));
  DWORD size = 0;
  for (int i = 0; i < capacity + 4; ++i) {
    ASSERT_NE(nullptr, system->ExtractPackageMember(MemberName("m%02d.bin", i), &size)) << i;
    // The first member is asked for all along, so it is never the longest unused.
    ASSERT_NE(nullptr, system->ExtractPackageMember(L"m00.bin", &size));
  }
  MemFileInfo cached;
  EXPECT_TRUE(system->FindCachedMember(cached, L"m00.bin"));
  EXPECT_FALSE(system->FindCachedMember(cached, L"m01.bin"));
  EXPECT_TRUE(system->FindCachedMember(cached, MemberName("m%02d.bin", capacity + 3)));
  int held = 0;
  for (int i = 0; i < capacity + 4; ++i) held += system->FindCachedMember(cached, MemberName("m%02d.bin", i)) ? 1 : 0;
  EXPECT_LE(held, capacity);

  BYTE* again = system->ExtractPackageMember(L"m01.bin", &size);
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(DuiSystem::kMaxMemberSize, size);
  EXPECT_EQ('m', again[0]);
  EXPECT_EQ('m', again[size - 1]);
  EXPECT_EQ(0, again[size]);
}

TEST(PackageMembersWithoutPackage, AnswerNullWithoutALogLine) {
  ScratchKit kit;
  kit.Write(L"xml\\resource.xml", ResourceXml(kLogEntry));
  kit.Write(L"logo.txt", "plain");
  DuiSystem* system = kit.Start(L"Tessamond.ui");
  DWORD size = 7;
  EXPECT_EQ(nullptr, system->ExtractPackageMember(L"logo.txt", &size));
  EXPECT_EQ(0u, size);
  EXPECT_EQ(1u, LogMessages(kit).size());  // the start banner only
}

// ---------------------------------------------------------------------------------------
// Dialog XML and raw files

std::string DialogXml(const std::string& title) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg title=\"" + title + "\"/>\n";
}

CString DialogTitle(const XmlDocumentHolder& doc) { return doc.GetChild(L"dlg").GetAttribute(L"title").GetValue(); }

TEST(XmlFileLoading, SearchOrderFromPlainFilesToPackageMembers) {
  ScratchKit kit;
  kit.Write(L"Tessamond.ui",
            BuildPackage({
                {"xml/resource.xml", ResourceXml(kLogEntry + R"(<res type="xml" name="dlg_named" file="xml\named.xml"/>)")},
                {"root.xml", DialogXml("member root")},
                {"xml/both.xml", DialogXml("member xml")},
                {"both.xml", DialogXml("member root")},
                {"xml/sub.xml", DialogXml("member xml")},
                {"xml/named.xml", DialogXml("named member")},
                {"xml/entity.xml", DialogXml("a &amp; b, 设置")},
                {"xml/broken.xml", "<dlg title="},
            }));
  kit.Write(L"beside.xml", DialogXml("beside"));
  kit.Write(L"root.xml", DialogXml("beside"));
  kit.Write(L"xml\\sub.xml", DialogXml("plain xml folder"));
  kit.Write(L"abs\\path.xml", DialogXml("by path"));
  DuiSystem* system = kit.Start(L"Tessamond.ui");
  ASSERT_TRUE(system->IsPackageOpen());

  struct Case {
    CString name;
    BOOL result;
    LPCWSTR title;
  };
  const Case cases[] = {
      {L"root.xml", TRUE, L"beside"},  // a plain file beside the program wins
      {L"xml:beside.xml", TRUE, L"beside"},
      {L"sub.xml", TRUE, L"plain xml folder"},
      {kit.File(L"abs\\path.xml"), TRUE, L"by path"},
      {L"both.xml", TRUE, L"member root"},  // the member of that name before "xml\" + name
      {L"xml:named.xml", TRUE, L"named member"},
      {L"dlg_named", TRUE, L"named member"},
      {L"entity.xml", TRUE, L"a &amp; b, 设置"},  // members parse without escapes
      {L"broken.xml", FALSE, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kittest::Narrow(c.name));
    XmlDocumentHolder doc;
    EXPECT_EQ(c.result, system->LoadXmlFile(doc, c.name));
    EXPECT_STREQ(c.title, DialogTitle(doc));
  }

  XmlDocumentHolder doc;
  EXPECT_FALSE(system->LoadXmlFile(doc, L"dlg_unknown"));
  EXPECT_TRUE(Logged(kit, "DuiSystem::LoadXmlFile dlg_unknown failed, not found xml in zip file"));
}

TEST(XmlFileLoading, WithoutAPackageOnlyPlainFilesCount) {
  ScratchKit kit;
  kit.Write(L"xml\\resource.xml",
            ResourceXml(kLogEntry + R"(<res type="xml" name="dlg_main" file="xml\main.xml"/>)"));
  kit.Write(L"xml\\main.xml", DialogXml("main"));
  DuiSystem* system = kit.Start();
  XmlDocumentHolder doc;
  EXPECT_TRUE(system->LoadXmlFile(doc, L"dlg_main"));
  EXPECT_STREQ(L"main", DialogTitle(doc));
  EXPECT_FALSE(system->LoadXmlFile(doc, L"xml:absent.xml"));
  EXPECT_TRUE(Logged(kit, "DuiSystem::LoadXmlFile absent.xml failed, not found xml file"));
}

TEST(FileBytes, SearchOrderAndOwnedCopies) {
  ScratchKit kit;
  kit.Write(L"Tessamond.ui", BuildPackage({
                                 {"xml/resource.xml", ResourceXml(kLogEntry)},
                                 {"both.txt", "member"},
                                 {"root.txt", "root member"},
                                 {"skins/root.txt", "skins member"},
                                 {"skins/deep.txt", "skins member"},
                             }));
  kit.Write(L"both.txt", "beside");
  kit.Write(L"empty.txt", "");
  DuiSystem* system = kit.Start(L"Tessamond.ui");

  struct Case {
    CString name;
    BOOL result;
    const char* text;
  };
  const Case cases[] = {
      {L"both.txt", TRUE, "beside"},
      {kit.File(L"both.txt"), TRUE, "beside"},
      {L"root.txt", TRUE, "root member"},
      {L"deep.txt", TRUE, "skins member"},
      {L"empty.txt", TRUE, ""},
      {L"absent.txt", FALSE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kittest::Narrow(c.name));
    BYTE* bytes = reinterpret_cast<BYTE*>(1);
    ASSERT_EQ(c.result, system->LoadSkinFileBytes(c.name, &bytes));
    if (!c.result) {
      EXPECT_EQ(nullptr, bytes);
      continue;
    }
    ASSERT_NE(nullptr, bytes);
    size_t length = strlen(c.text);
    EXPECT_EQ(std::string(c.text), AsText(bytes, static_cast<DWORD>(length)));
    EXPECT_EQ(0, bytes[length]);
    EXPECT_EQ(0, bytes[length + 1]);
    delete[] bytes;
  }

  // The caller's copy is its own: the cached member is untouched by changes to it.
  BYTE* copy = nullptr;
  ASSERT_TRUE(system->LoadSkinFileBytes(L"root.txt", &copy));
  MemFileInfo cached;
  ASSERT_TRUE(system->FindCachedMember(cached, L"root.txt"));
  EXPECT_NE(cached.buffer, copy);
  copy[0] = 'X';
  EXPECT_EQ('r', cached.buffer[0]);
  delete[] copy;
  EXPECT_TRUE(Logged(kit, "Load zip file deep.txt failed, not found file"));
}

TEST(SkinImages, ImagesBitmapsAndIconsFollowTheFileSearch) {
  ScratchKit kit;
  kit.Write(L"Tessamond.ui", BuildPackage({
                                 {"xml/resource.xml", ResourceXml(kLogEntry)},
                                 {"pic.png", RedPng(3, 3)},
                                 {"skins/deep.png", RedPng(5, 4)},
                                 {"skins/broken.png", "not a picture"},
                             }));
  kit.Write(L"pic.png", RedPng(2, 2));
  kit.Write(L"pic.ico", IconFile());
  kit.Write(L"path\\own.png", RedPng(6, 6));
  DuiSystem* system = kit.Start(L"Tessamond.ui");

  struct Case {
    CString name;
    BOOL found;
    int width;
    int height;
  };
  const Case cases[] = {
      {L"pic.png", TRUE, 2, 2},  // beside the program before the member
      {kit.File(L"path\\own.png"), TRUE, 6, 6},
      {L"deep.png", TRUE, 5, 4},  // only under "skins\"
      {L"broken.png", FALSE, 0, 0},
      {L"absent.png", FALSE, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kittest::Narrow(c.name));
    std::shared_ptr<Gdiplus::Image> image;
    ASSERT_EQ(c.found, system->LoadSkinImage(image, c.name, FALSE));
    if (c.found) {
      ASSERT_NE(nullptr, image);
      EXPECT_EQ(static_cast<UINT>(c.width), image->GetWidth());
      EXPECT_EQ(static_cast<UINT>(c.height), image->GetHeight());
    } else {
      EXPECT_EQ(nullptr, image);
    }

    CBitmap bitmap;
    CSize size(-1, -1);
    ASSERT_EQ(c.found, system->LoadSkinBitmap(c.name, bitmap, size));
    if (c.found) {
      EXPECT_NE(nullptr, bitmap.GetSafeHandle());
      EXPECT_EQ(c.width, size.cx);
      EXPECT_EQ(c.height, size.cy);
    } else {
      EXPECT_EQ(nullptr, bitmap.GetSafeHandle());
      EXPECT_EQ(-1, size.cx);
    }
  }

  // A member is decoded as a picture; a plain file gives the icon the shell shows for it.
  HICON icon = nullptr;
  ASSERT_TRUE(system->LoadSkinIcon(L"deep.png", &icon));
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP colour = {};
  GetObjectW(info.hbmColor, sizeof(colour), &colour);
  EXPECT_EQ(5, colour.bmWidth);
  EXPECT_EQ(4, colour.bmHeight);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);

  icon = nullptr;
  EXPECT_TRUE(system->LoadSkinIcon(L"pic.ico", &icon));
  if (icon != nullptr) DestroyIcon(icon);
  icon = nullptr;
  EXPECT_FALSE(system->LoadSkinIcon(L"absent.png", &icon));
  EXPECT_EQ(nullptr, icon);
}

// A member shown by several controls is decoded once and shared: every holder keeps it
// whole until the last lets go, and a request after that decodes it again. Files on disk
// are read afresh each time, and a package read again is decoded again.
TEST(SkinImages, HoldersOfAMemberShareOnePicture) {
  ScratchKit kit;
  const auto package = [](int size) {
    return BuildPackage({{"xml/resource.xml", ResourceXml(kLogEntry)}, {"skins/deep.png", RedPng(size, 4)}});
  };
  kit.Write(L"Tessamond.ui", package(5));
  kit.Write(L"disk.png", RedPng(2, 2));
  DuiSystem* system = kit.Start(L"Tessamond.ui");
  const auto widthOf = [&](LPCWSTR name) {
    std::shared_ptr<Gdiplus::Image> image;
    return system->LoadSkinImage(image, name, FALSE) ? int(image->GetWidth()) : -1;
  };

  std::shared_ptr<Gdiplus::Image> first;
  std::shared_ptr<Gdiplus::Image> second;
  ASSERT_TRUE(system->LoadSkinImage(first, L"deep.png", FALSE));
  ASSERT_TRUE(system->LoadSkinImage(second, L"deep.png", FALSE));
  EXPECT_EQ(first.get(), second.get());
  std::shared_ptr<Gdiplus::Image> profiled;
  ASSERT_TRUE(system->LoadSkinImage(profiled, L"deep.png", TRUE));
  EXPECT_NE(first.get(), profiled.get()) << "the colour-managed decode is a picture of its own";
  first.reset();
  EXPECT_EQ(5u, second->GetWidth()) << "freeing one holder leaves the other's picture whole";
  HDC screen = GetDC(nullptr);
  {
    Gdiplus::Graphics graphics(screen);
    EXPECT_EQ(Gdiplus::Ok, graphics.DrawImage(second.get(), 0, 0));
  }
  ReleaseDC(nullptr, screen);
  const std::weak_ptr<Gdiplus::Image> gone = second;
  second.reset();
  EXPECT_TRUE(gone.expired()) << "the kit keeps no picture nobody shows";
  EXPECT_EQ(5, widthOf(L"deep.png"));

  EXPECT_EQ(2, widthOf(L"disk.png"));
  kit.Write(L"disk.png", RedPng(3, 3));
  EXPECT_EQ(3, widthOf(L"disk.png"));

  kit.Write(L"Tessamond.ui", package(7));
  ASSERT_TRUE(system->LoadSkinPackage());
  EXPECT_EQ(7, widthOf(L"deep.png"));
}

// ---------------------------------------------------------------------------------------
// Plug-ins

// A picture of many frames that each fit but together do not is refused before any
// decoder sees it, with one line naming it and the limits, whichever loader asks.
TEST(SkinImages, PicturesWhoseFramesTogetherOutgrowTheLimitAreRefused) {
  ScratchKit kit;
  kit.Write(L"Tessamond.ui", BuildPackage({
                                 {"xml/resource.xml", ResourceXml(kLogEntry)},
                                 {"skins/spinner.gif", kittest::AnimatedGif(200, 4096, 4096)},
                             }));
  kit.Write(L"pages.tif", kittest::MultiPageTiff(3, 4096, 4096));
  DuiSystem* system = kit.Start(L"Tessamond.ui");

  struct Case {
    CString name;
    std::string logged;
  };
  const Case cases[] = {
      {L"spinner.gif",
       "Load picture the UI package member spinner.gif failed, 200 frames of 3355443200 pixels in all on 4096 x 4096 "
       "is more than 1000 frames or 16777216 pixels"},
      {L"pages.tif", "Load picture " + kittest::Narrow(kit.File(L"pages.tif")) +
                         " failed, 3 frames of 50331648 pixels in all on 4096 x 4096 is more than 1000 frames or "
                         "16777216 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    const size_t before = LogMessages(kit).size();
    std::shared_ptr<Gdiplus::Image> image;
    EXPECT_FALSE(system->LoadSkinImage(image, c.name, FALSE));
    EXPECT_EQ(nullptr, image);
    CBitmap bitmap;
    CSize size(-1, -1);
    EXPECT_FALSE(system->LoadSkinBitmap(c.name, bitmap, size));
    HICON icon = nullptr;
    if (c.name.Find(L".gif") >= 0) {  // a file gives the icon the shell shows for it
      EXPECT_FALSE(system->LoadSkinIcon(c.name, &icon));
    }
    // One line a loader (besides the member not found outside "skins\").
    std::vector<std::string> refusals;
    const std::vector<std::string> messages = LogMessages(kit);
    for (size_t i = before; i < messages.size(); ++i) {
      if (messages[i].rfind("Load picture", 0) == 0) refusals.push_back(messages[i]);
    }
    EXPECT_EQ(std::vector<std::string>(c.name.Find(L".gif") >= 0 ? 3 : 2, c.logged), refusals);
  }
}

// A picture whose size its header does not give where the reader looks, that declares no
// pixels, or that is of no kind the reader knows, is refused before any decoder sees it,
// with one line naming it; one its header admits and no decoder can read is refused after,
// with one line too.
TEST(SkinImages, PicturesWhoseSizeCannotBeReadAreRefused) {
  // A frame header of 20000 x 20000 behind one stray byte, which decoders skip.
  const std::string strayByteJpeg = std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20) +
                                    "\x42" + std::string("\xFF\xC0\0\x0B\x08\x4E\x20\x4E\x20\x01\x01\x11\0", 13);
  // A frame header of 800 x 0: the height would come in a segment after the first scan.
  const std::string heightLaterJpeg = std::string("\xFF\xD8\xFF\xC0\0\x0B\x08\0\0\x03\x20\x01\x01\x11\0", 15) +
                                      std::string("\xFF\xDA\0\x08\x01\x01\0\0\x3F\0", 10) + std::string(64, '\x55') +
                                      std::string("\xFF\xDC\0\x04\x02\x58\xFF\xD9", 8);
  // A cursor file holding a PNG: an icon's layout, of a type no decoder takes.
  const std::string png = RedPng(8, 8);
  std::string cursor = std::string("\0\0\2\0\1\0\x08\x08\0\0\x04\0\x04\0", 14);
  kittest::AppendLe(cursor, DWORD(png.size()), 4);
  kittest::AppendLe(cursor, 22, 4);
  cursor += png;
  // A PNG whose header is whole and whose pixels are not.
  const std::string damaged = png.substr(0, 33) + std::string(40, '\x5A');
  ScratchKit kit;
  kit.Write(L"Tessamond.ui", BuildPackage({
                                 {"xml/resource.xml", ResourceXml(kLogEntry)},
                                 {"skins/photo.jpg", strayByteJpeg},
                                 {"skins/zeros.png", std::string(4096, '\0')},
                                 {"skins/cut.png", RedPng(3, 3).substr(0, 20)},
                                 {"skins/red.png", RedPng(3, 3)},
                                 {"skins/tall.jpg", heightLaterJpeg},
                                 {"skins/pointer.cur", cursor},
                                 {"skins/damaged.png", damaged},
                             }));
  DuiSystem* system = kit.Start(L"Tessamond.ui");
  struct Case {
    LPCWSTR name;
    std::string logged;
  };
  const Case cases[] = {
      {L"photo.jpg", "Load picture the UI package member photo.jpg failed, 20000 x 20000 pixels is more than 16777216"},
      {L"zeros.png",
       "Load picture the UI package member zeros.png failed, it is no PNG, JPEG, GIF, BMP, TIFF or icon picture"},
      {L"cut.png", "Load picture the UI package member cut.png failed, its size cannot be read from its header"},
      {L"tall.jpg",
       "Load picture the UI package member tall.jpg failed, its header gives it 800 x 0 pixels, nothing to show"},
      {L"pointer.cur",
       "Load picture the UI package member pointer.cur failed, it is no PNG, JPEG, GIF, BMP, TIFF or icon picture"},
      {L"damaged.png", "Load picture the UI package member damaged.png failed, it cannot be decoded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    const size_t before = CountLogged(kit, "Load picture");
    std::shared_ptr<Gdiplus::Image> image;
    EXPECT_FALSE(system->LoadSkinImage(image, c.name, FALSE));
    CBitmap bitmap;
    CSize size(-1, -1);
    EXPECT_FALSE(system->LoadSkinBitmap(c.name, bitmap, size));
    HICON icon = nullptr;
    EXPECT_FALSE(system->LoadSkinIcon(c.name, &icon));
    EXPECT_EQ(3u, CountLogged(kit, c.logged));
    EXPECT_EQ(before + 3, CountLogged(kit, "Load picture"));
  }
  std::shared_ptr<Gdiplus::Image> image;
  ASSERT_TRUE(system->LoadSkinImage(image, L"red.png", FALSE));
  EXPECT_EQ(3u, image->GetWidth());
}

// A name from markup or the resource index that is a network or device name is never
// opened, nor asked about: each lookup says so once and goes on to the package, as if the
// file did not exist. Device-syntax names lead to real files here, which must not be read.
TEST(RemoteNames, AreLookedForInThePackageOnly) {
  ScratchKit kit;
  const CString folder = kit.Folder();
  CString slashed = folder;
  slashed.Replace(L'\\', L'/');
  const CString names[] = {
      L"\\\\?\\" + folder + L"x",  L"\\\\.\\" + folder + L"x", L"\\??\\" + folder + L"x", L"//?/" + slashed + L"x",
      L"\\\\tmhost\\share\\x",      L"//tmhost/share/x",        L"\\/tmhost/share\\x",    L"skins\\NUL",
  };
  std::vector<PackageMember> members = {{"xml/resource.xml", ""}};
  std::string includes;
  for (const CString& name : names) {
    std::string member = kittest::Narrow(name);
    std::replace(member.begin(), member.end(), '\\', '/');
    members.push_back({member + ".txt", "from the package"});
    members.push_back({member + ".png", RedPng(3, 2)});
    members.push_back({member + ".xml", ResourceXml(R"(<res type="cfg" name="from" value="package"/>)")});
    includes += "<res type=\"res\" file=\"" + kittest::Narrow(name) + ".xml\"/>";
  }
  members[0].data = ResourceXml(kLogEntry + includes);
  kit.Write(L"Tessamond.ui", BuildPackage(members));
  kit.Write(L"x.txt", "from the disk");
  kit.Write(L"x.png", RedPng(5, 5));
  kit.Write(L"x.xml", ResourceXml(R"(<res type="cfg" name="from" value="disk"/>)"));
  DuiSystem* system = kit.Start(L"Tessamond.ui");
  EXPECT_STREQ(L"package", system->LookupConfig(L"from"));

  for (const CString& name : names) {
    SCOPED_TRACE(kittest::Narrow(name));
    const std::string refusal = "is refused: network and device names are never opened";
    // Each include was refused once while the index was read, before the log opened.
    EXPECT_EQ(1u, CountLogged(kit, "The file name " + kittest::Narrow(name) + ".xml " + refusal));

    BYTE* bytes = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(system->LoadSkinFileBytes(name + L".txt", &bytes, &size));
    EXPECT_EQ("from the package", AsText(bytes, size));
    delete[] bytes;
    EXPECT_EQ(1u, CountLogged(kit, "The file name " + kittest::Narrow(name) + ".txt " + refusal));

    std::shared_ptr<Gdiplus::Image> image;
    ASSERT_TRUE(system->LoadSkinImage(image, name + L".png", FALSE));
    EXPECT_EQ(3u, image->GetWidth());
    EXPECT_EQ(1u, CountLogged(kit, "The file name " + kittest::Narrow(name) + ".png " + refusal));

    XmlDocumentHolder doc;
    ASSERT_TRUE(system->LoadXmlFile(doc, name + L".xml"));
    EXPECT_STREQ(L"package", doc.GetChild(L"root").GetChild(L"res").GetAttribute(L"value").GetValue());
    EXPECT_EQ(2u, CountLogged(kit, "The file name " + kittest::Narrow(name) + ".xml " + refusal));
  }

  // A local path keeps its meaning.
  BYTE* bytes = nullptr;
  ASSERT_TRUE(system->LoadSkinFileBytes(folder + L"x.txt", &bytes));
  EXPECT_STREQ("from the disk", reinterpret_cast<const char*>(bytes));
  delete[] bytes;
}

TEST(RemoteNames, AreToldFromLocalNames) {
  struct Case {
    LPCWSTR name;
    bool remote;
  };
  const Case cases[] = {
      {L"\\\\host\\share\\x.png", true}, {L"//host/x", true},          {L"\\/host/x", true},
      {L"\\\\?\\C:\\x.png", true},       {L"\\\\.\\pipe\\x", true},    {L"\\??\\UNC\\host\\x", true},
      {L"NUL", true},                    {L"skins\\con.png", true},    {L"C:\\dir\\COM1.xml", true},
      {L"lpt9 .txt", true},              {L"C:NUL", true},             {L"AUX:", true},
      {L"x.png", false},                 {L"skins\\x.png", false},     {L"..\\x.png", false},
      {L"C:\\dir\\x.png", false},        {L"\\dir\\x.png", false},     {L"/dir/x.png", false},
      {L"C:x.png", false},               {L"console.png", false},      {L"COM10.png", false},
      {L"", false},                      {L"\\?x", false},             {L"dir\\\\x.png", false},
      {L"skins\\COM1:x.png", true},     {L"NUL::", true},             {L"x.png:NUL", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.remote, kit::IsNetworkOrDeviceName(c.name)) << kittest::Narrow(c.name);
}

class PluginModules : public ::testing::Test {
 protected:
  void SetUp() override {
    for (LPCWSTR dll : {L"TestPlugin.dll", L"TestPluginBare.dll"}) {
      ASSERT_TRUE(CopyFileW(ProgramFolder() + dll, m_kit.File(dll), FALSE)) << kittest::Narrow(dll);
    }
    m_kit.Write(L"xml\\resource.xml", ResourceXml(kLogEntry + R"(
        <res type="xml" name="panel" file="TestPlugin.dll"/>
        <res type="xml" name="escape" file="..\TestPlugin.dll"/>)"));
    m_system = m_kit.Start();
  }
  bool IsLoaded(LPCWSTR dll) const { return GetModuleHandleW(m_kit.File(dll)) != nullptr; }

  ScratchKit m_kit;
  DuiSystem* m_system = nullptr;
};

struct TestPluginObject {
  wchar_t marker[32];
  int errorOnEntry;
  void* reserved;
};

TEST_F(PluginModules, LoadsFromTheProgramFolderByFileOrXmlName) {
  for (LPCWSTR name : {L"TestPlugin.dll", L"panel"}) {
    SCOPED_TRACE(kittest::Narrow(name));
    HMODULE module = nullptr;
    void* object = nullptr;
    ASSERT_TRUE(m_system->LoadPluginModule(&module, &object, name, L"IDuiPluginPanel"));
    ASSERT_NE(nullptr, module);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(module, GetModuleHandleW(m_kit.File(L"TestPlugin.dll")));
    // The module reports what its entry point was called with.
    using LastCreation = const TestPluginObject*(__cdecl*)();
    auto lastCreation = reinterpret_cast<LastCreation>(reinterpret_cast<void*>(GetProcAddress(module, "TestPluginLastCreation")));
    ASSERT_NE(nullptr, lastCreation);
    const TestPluginObject* created = lastCreation();
    EXPECT_STREQ(L"test plug-in object", created->marker);
    EXPECT_EQ(0, created->errorOnEntry);
    EXPECT_EQ(nullptr, created->reserved);
    static_cast<IUnknown*>(object)->Release();
    FreeLibrary(module);
  }
  EXPECT_FALSE(IsLoaded(L"TestPlugin.dll"));
  EXPECT_TRUE(Logged(m_kit, "Load UI plugin TestPlugin.dll succ"));
  EXPECT_TRUE(Logged(m_kit, "Create UI plugin TestPlugin.dll - IDuiPluginPanel object succ"));
}

TEST_F(PluginModules, FailuresFreeTheModuleAndAreLogged) {
  struct Case {
    CString name;
    LPCWSTR interfaceName;
    std::string message;
  };
  const Case cases[] = {
      {L"TestPluginBare.dll", L"IDuiPluginPanel", "Load UI plugin TestPluginBare.dll failed, not found CreateObject function"},
      {L"TestPlugin.dll", L"IOther", "Create UI plugin TestPlugin.dll - IOther object failed"},
      {L"Absent.dll", L"IDuiPluginPanel", "Load UI plugin Absent.dll failed, errorcode is 2"},
      // Names that reach outside the program's folder are refused before anything loads.
      {L"..\\TestPlugin.dll", L"IDuiPluginPanel",
       "Load UI plugin ..\\TestPlugin.dll failed, not a file name in the program folder"},
      {L"sub\\TestPlugin.dll", L"IDuiPluginPanel",
       "Load UI plugin sub\\TestPlugin.dll failed, not a file name in the program folder"},
      {L"sub/TestPlugin.dll", L"IDuiPluginPanel",
       "Load UI plugin sub/TestPlugin.dll failed, not a file name in the program folder"},
      {L"escape", L"IDuiPluginPanel",
       "Load UI plugin ..\\TestPlugin.dll failed, not a file name in the program folder"},
      {m_kit.File(L"TestPlugin.dll"), L"IDuiPluginPanel",
       "Load UI plugin " + kittest::Narrow(m_kit.File(L"TestPlugin.dll")) +
           " failed, not a file name in the program folder"},
      {L"C:TestPlugin.dll", L"IDuiPluginPanel",
       "Load UI plugin C:TestPlugin.dll failed, not a file name in the program folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    HMODULE module = reinterpret_cast<HMODULE>(1);
    void* object = reinterpret_cast<void*>(1);
    EXPECT_FALSE(m_system->LoadPluginModule(&module, &object, c.name, c.interfaceName));
    EXPECT_EQ(nullptr, module);
    EXPECT_EQ(nullptr, object);
    EXPECT_FALSE(IsLoaded(L"TestPlugin.dll"));
    EXPECT_FALSE(IsLoaded(L"TestPluginBare.dll"));
    EXPECT_TRUE(Logged(m_kit, c.message));
  }
}

// Every panel of a file that names the same file that is no plug-in fails alike: one load
// tries it and says so once, and a load after it tries again. A good plug-in named in the
// same load still loads.
TEST_F(PluginModules, AFileThatIsNoPluginIsTriedAndSaidOnceALoad) {
  m_kit.Write(L"NotAModule.dll", "plain text, not a module\r\n");
  const struct {
    LPCWSTR name;
    std::string message;
  } failures[] = {
      {L"NotAModule.dll", "Load UI plugin NotAModule.dll failed, errorcode is 193"},
      {L"Absent.dll", "Load UI plugin Absent.dll failed, errorcode is 2"},
      {L"TestPluginBare.dll", "Load UI plugin TestPluginBare.dll failed, not found CreateObject function"},
      {L"sub\\x.dll", "Load UI plugin sub\\x.dll failed, not a file name in the program folder"},
  };
  auto count = [&](const std::string& message) {
    const std::vector<std::string> messages = LogMessages(m_kit);
    return std::count(messages.begin(), messages.end(), message);
  };
  for (int load = 1; load <= 2; ++load) {
    const kit::ControlBudget::Scope scope(L"panels.xml");
    for (int panel = 0; panel < 3; ++panel) {
      for (const auto& f : failures) {
        HMODULE module = reinterpret_cast<HMODULE>(1);
        void* object = reinterpret_cast<void*>(1);
        EXPECT_FALSE(m_system->LoadPluginModule(&module, &object, f.name, L"IDuiPluginPanel")) << f.message;
        EXPECT_EQ(nullptr, module);
        EXPECT_EQ(nullptr, object);
      }
    }
    HMODULE module = nullptr;
    void* object = nullptr;
    ASSERT_TRUE(m_system->LoadPluginModule(&module, &object, L"TestPlugin.dll", L"IDuiPluginPanel"));
    static_cast<IUnknown*>(object)->Release();
    FreeLibrary(module);
    for (const auto& f : failures) EXPECT_EQ(load, count(f.message)) << f.message;
  }
  EXPECT_FALSE(IsLoaded(L"TestPluginBare.dll"));
}

// ---------------------------------------------------------------------------------------
// The package the build packs

TEST(BuiltPackage, EveryDialogAndImageItsIndexNamesLoads) {
  ScratchKit kit;
  ASSERT_TRUE(CopyFileW(ProgramFolder() + L"..\\Tessamond.ui", kit.File(L"Tessamond.ui"), FALSE));
  DuiSystem* system = kit.Start(L"Tessamond.ui");
  ASSERT_TRUE(system->IsPackageOpen());

  // The index as the kit reads it, to list what it names.
  DWORD size = 0;
  BYTE* index = system->ExtractPackageMember(L"xml\\resource.xml", &size);
  ASSERT_NE(nullptr, index);
  std::wstring text;
  ASSERT_TRUE(Utf8ToWide(reinterpret_cast<const char*>(index), text));
  XmlDocumentHolder doc;
  ASSERT_EQ(pugi::status_ok, doc.LoadFromText(text.c_str(), XmlDocumentHolder::kParseMinimal).status);

  int dialogs = 0;
  int files = 0;
  XmlNodeHandle root = doc.GetChild(L"root");
  for (XmlNodeHandle entry = root.GetChild(L"res"); entry.IsValid(); entry = entry.GetNextSiblingNamed(L"res")) {
    CString type = entry.GetAttribute(L"type").GetValue();
    CString name = entry.GetAttribute(L"name").GetValue();
    SCOPED_TRACE(kittest::Narrow(name));
    if (type == L"xml") {
      XmlDocumentHolder dialog;
      EXPECT_TRUE(system->LoadXmlFile(dialog, name));
      ++dialogs;
    } else if (type == L"img") {
      std::shared_ptr<Gdiplus::Image> image;
      EXPECT_TRUE(system->LoadSkinImage(image, system->LookupSkinImage(L"skin:" + name), FALSE));
      ++files;
    }
  }
  EXPECT_GT(dialogs, 0);
  EXPECT_GT(files, 0);
}

}  // namespace
