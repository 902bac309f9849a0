#include "app/SettingsModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/TextConvert.h"
#include "tests/kit/KitFixture.h"
#include "tests/support/TestPaths.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

// The twelve values, listed independently of the model's own table so that a value the
// model forgets to read or write shows up here.
struct Field {
  const char* name;
  std::string CSettingsModel::*narrow;
  CString CSettingsModel::*wide;
};

const Field kFields[] = {
    {"TishiKaijiShijian", &CSettingsModel::m_strTishiKaijiShijian, nullptr},
    {"TishiKaijiShijianMoren", &CSettingsModel::m_strTishiKaijiShijianMoren, nullptr},
    {"XiugaiTishi", &CSettingsModel::m_strXiugaiTishi, nullptr},
    {"XiugaiTishiMoren", &CSettingsModel::m_strXiugaiTishiMoren, nullptr},
    {"XiufuFangshi", &CSettingsModel::m_strXiufuFangshi, nullptr},
    {"XiufuFangshiMoren", &CSettingsModel::m_strXiufuFangshiMoren, nullptr},
    {"BaocunLujing", nullptr, &CSettingsModel::m_strBaocunLujing},
    {"BaocunLujingMoren", nullptr, &CSettingsModel::m_strBaocunLujingMoren},
    {"Baocun_Shanchu", &CSettingsModel::m_strBaocun_Shanchu, nullptr},
    {"Baocun_ShanchuMoren", &CSettingsModel::m_strBaocun_ShanchuMoren, nullptr},
    {"TixingFangshi", &CSettingsModel::m_strTixingFangshi, nullptr},
    {"TixingFangshiMoren", &CSettingsModel::m_strTixingFangshiMoren, nullptr},
};

void ExpectSameValues(const CSettingsModel& expected, const CSettingsModel& actual) {
  for (const Field& f : kFields) {
    if (f.narrow) {
      EXPECT_EQ(expected.*f.narrow, actual.*f.narrow) << f.name;
    } else {
      EXPECT_STREQ(expected.*f.wide, actual.*f.wide) << f.name;
    }
  }
}

// A model whose every value differs from the initial ones and from any file below, so a
// value that was not replaced by a load is easy to tell.
CSettingsModel PrimedModel() {
  CSettingsModel m;
  for (const Field& f : kFields) {
    if (f.narrow)
      m.*f.narrow = std::string("was-") + f.name;
    else
      m.*f.wide = CString(L"C:\\was\\") + CString(f.name);
  }
  return m;
}

std::vector<std::wstring> FolderEntries(const CString& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(folder + L"*", &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name(data.cFileName);
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

// A well-formed settings file whose values all differ from the initial ones.
const char kStoredFile[] =
    "<?xml version='1.0' encoding='UTF-8'?>\r\n"
    "<Shezhi>\r\n"
    "\t<KaijiXiaozhushou>\r\n"
    "\t\t<TishiKaijiShijian>0</TishiKaijiShijian>\r\n"
    "\t\t<TishiKaijiShijianMoren>2</TishiKaijiShijianMoren>\r\n"
    "\t</KaijiXiaozhushou>\r\n"
    "\t<LiulanqiXiufu>\r\n"
    "\t\t<XiugaiTishi>3</XiugaiTishi>\r\n"
    "\t\t<XiugaiTishiMoren>4</XiugaiTishiMoren>\r\n"
    "\t</LiulanqiXiufu>\r\n"
    "\t<LoudongXiufuFangshi>\r\n"
    "\t\t<XiufuFangshi>5</XiufuFangshi>\r\n"
    "\t\t<XiufuFangshiMoren>6</XiufuFangshiMoren>\r\n"
    "\t</LoudongXiufuFangshi>\r\n"
    "\t<BudingBaocunWeizhi>\r\n"
    "\t\t<BaocunLujing>E:\\\xE8\xA1\xA5\xE4\xB8\x81\\</BaocunLujing>\r\n"
    "\t\t<BaocunLujingMoren>F:\\Stored\\</BaocunLujingMoren>\r\n"
    "\t\t<Baocun_Shanchu>7</Baocun_Shanchu>\r\n"
    "\t\t<Baocun_ShanchuMoren>8</Baocun_ShanchuMoren>\r\n"
    "\t</BudingBaocunWeizhi>\r\n"
    "\t<ZiqidongTixing>\r\n"
    "\t\t<TixingFangshi>9</TixingFangshi>\r\n"
    "\t\t<TixingFangshiMoren>10</TixingFangshiMoren>\r\n"
    "\t</ZiqidongTixing>\r\n"
    "</Shezhi>\r\n";

CSettingsModel StoredModel() {
  CSettingsModel m;
  m.m_strTishiKaijiShijian = "0";
  m.m_strTishiKaijiShijianMoren = "2";
  m.m_strXiugaiTishi = "3";
  m.m_strXiugaiTishiMoren = "4";
  m.m_strXiufuFangshi = "5";
  m.m_strXiufuFangshiMoren = "6";
  m.m_strBaocunLujing = L"E:\\补丁\\";
  m.m_strBaocunLujingMoren = L"F:\\Stored\\";
  m.m_strBaocun_Shanchu = "7";
  m.m_strBaocun_ShanchuMoren = "8";
  m.m_strTixingFangshi = "9";
  m.m_strTixingFangshiMoren = "10";
  return m;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Starts the kit with its log in kit.log at the given level.
void StartWithLog(kittest::ScratchKit& kit, int level) {
  kit.Write(L"xml\\resource.xml",
            kittest::ResourceXml(std::string(R"(<res type="cfg" name="logfile" value="kit.log"/>)") +
                                 R"(<res type="cfg" name="loglevel" value=")" + std::to_string(level) + R"("/>)"));
  kit.Start();
}

TEST(SettingsFile, InitialValuesSaveAsTheReferenceFile) {
  ScratchDir dir;
  CSettingsModel model;
  ASSERT_TRUE(model.Save(dir.Path()));

  std::string actual, expected;
  ASSERT_TRUE(ReadFileBytes(dir.File(L"ShezhiConfig.xml"), actual));
  ASSERT_TRUE(ReadFileBytes(testsupport::DataFile(L"settings\\ShezhiConfig-initial.xml"), expected));
  EXPECT_EQ(expected, actual);
  EXPECT_EQ(std::vector<std::wstring>{L"ShezhiConfig.xml"}, FolderEntries(dir.Path()));
}

TEST(SettingsFile, PathsFittingTheAnsiCodePageWriteTheSameBytesAsThroughIt) {
  // Passing the text through the ANSI code page on its way to UTF-8 must make no difference
  // for text the code page can hold. Only characters of the current code page are used.
  std::wstring sample;
  for (wchar_t ch : std::wstring(L"C:\\Café Ölçü ñ §±\\")) {
    char narrow[8];
    BOOL lossy = FALSE;
    int n =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &ch, 1, narrow, sizeof(narrow), nullptr, &lossy);
    if (n > 0 && !lossy) sample += ch;
  }
  std::string viaAnsi;
  {
    int n = WideCharToMultiByte(CP_ACP, 0, sample.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(n, '\0');
    WideCharToMultiByte(CP_ACP, 0, sample.c_str(), -1, ansi.data(), n, nullptr, nullptr);
    int w = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
    std::wstring wide(w, L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide.data(), w);
    int u = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    viaAnsi.assign(u, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, viaAnsi.data(), u, nullptr, nullptr);
    viaAnsi.resize(u - 1);
  }

  ScratchDir dir;
  CSettingsModel model;
  model.m_strBaocunLujing = sample.c_str();
  ASSERT_TRUE(model.Save(dir.Path()));
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(dir.File(L"ShezhiConfig.xml"), bytes));
  EXPECT_NE(std::string::npos, bytes.find("<BaocunLujing>" + viaAnsi + "</BaocunLujing>")) << bytes;
}

TEST(SettingsFile, ValuesRoundTripExactly) {
  const std::vector<std::string> numbers = {"0", "1", "7", "abc", "-3", ""};
  const std::vector<CString> paths = {
      L"C:\\a&b\\<x>\\y>z\\",
      CString(L"D:\\") + CString(L'p', 246) + L"\\",  // 250 characters
      L"D:\\补丁\\下载目录\\",
      L"G:\\\"quoted\" 'single'\\",
      L"",
      L"H:\\emoji \U0001F600\\",
  };
  ASSERT_EQ(250, paths[1].GetLength());

  ScratchDir dir;  // one folder: every save replaces the file of the previous case
  for (size_t i = 0; i < numbers.size() || i < paths.size(); ++i) {
    CSettingsModel saved;
    size_t k = 0;
    for (const Field& f : kFields) {
      // Each field gets a different case, so swapped or shared values are caught too.
      if (f.narrow) {
        saved.*f.narrow = numbers[(i + k) % numbers.size()];
      } else {
        saved.*f.wide = paths[(i + k) % paths.size()];
      }
      ++k;
    }
    SCOPED_TRACE(testing::Message() << "case " << i);
    ASSERT_TRUE(saved.Save(dir.Path()));
    CSettingsModel loaded = PrimedModel();
    EXPECT_TRUE(loaded.Load(dir.Path()));
    ExpectSameValues(saved, loaded);
  }
  EXPECT_EQ(std::vector<std::wstring>{L"ShezhiConfig.xml"}, FolderEntries(dir.Path()));
}

// How a load from a damaged or unusual file ends: which values it gives, whether it reports
// every value as read, and that it leaves the file as it found it.
struct LoadCase {
  const char* label;
  bool fileExists;
  std::string content;
  CSettingsModel expected;
  bool complete;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
};

void ExpectLoad(const LoadCase& c) {
  SCOPED_TRACE(c.label);
  ScratchDir dir;
  const CString file = dir.File(L"ShezhiConfig.xml");
  if (c.fileExists) {
    ASSERT_TRUE(WriteFileBytes(file, c.content));
    SetFileAttributesW(file, c.attributes);
  }

  CSettingsModel model = PrimedModel();
  BOOL result = TRUE;
  EXPECT_NO_THROW(result = model.Load(dir.Path()));
  EXPECT_EQ(c.complete, result != FALSE);
  ExpectSameValues(c.expected, model);

  // The load neither creates nor rewrites the file.
  std::string after;
  EXPECT_EQ(c.fileExists, ReadFileBytes(file, after) != FALSE);
  if (c.fileExists) {
    EXPECT_EQ(c.content, after);
  }
  SetFileAttributesW(file, FILE_ATTRIBUTE_NORMAL);
}

TEST(SettingsLoad, DamagedOrUnusualFilesNeverThrowAndKeepWhatCannotBeRead) {
  const std::string stored = kStoredFile;
  CSettingsModel oneMissing = StoredModel();
  oneMissing.m_strXiugaiTishi = PrimedModel().m_strXiugaiTishi;
  CSettingsModel withReference = StoredModel();
  withReference.m_strXiufuFangshi = "${LiulanqiXiufu.XiugaiTishi}";
  withReference.m_strBaocunLujing = L"${application.dir}";

  CSettingsModel outOfRange = StoredModel();
  outOfRange.m_strTishiKaijiShijian = PrimedModel().m_strTishiKaijiShijian;
  outOfRange.m_strBaocun_ShanchuMoren = PrimedModel().m_strBaocun_ShanchuMoren;
  // Nesting below the root: the parser's stack must never see thousands of levels.
  auto nested = [&](int levels) {
    std::string inner;
    for (int i = 0; i < levels; ++i) inner += "<n a='>'>";
    for (int i = 0; i < levels; ++i) inner += "</n>";
    return Replaced(stored, "</Shezhi>", "<Extra>" + inner + "</Extra></Shezhi>");
  };
  // Far larger than settings take, and still well-formed.
  const std::string huge = Replaced(stored, "</Shezhi>", "<!--" + std::string(1024 * 1024, '-') + "--></Shezhi>");

  const LoadCase cases[] = {
      {"missing file", false, "", PrimedModel(), false},
      {"numbers out of range", true,
       Replaced(Replaced(stored, ">0</TishiKaijiShijian>", ">99999999999</TishiKaijiShijian>"),
                ">8</Baocun_ShanchuMoren>", ">-2147483649x</Baocun_ShanchuMoren>"),
       outOfRange, false},
      {"numbers at the ends of the range", true,
       Replaced(Replaced(stored, ">0</TishiKaijiShijian>", ">2147483647</TishiKaijiShijian>"),
                ">8</Baocun_ShanchuMoren>", ">-2147483648</Baocun_ShanchuMoren>"),
       [] {
         CSettingsModel m = StoredModel();
         m.m_strTishiKaijiShijian = "2147483647";
         m.m_strBaocun_ShanchuMoren = "-2147483648";
         return m;
       }(),
       true},
      {"nested 20000 deep", true, nested(20000), PrimedModel(), false},
      {"nested just past the limit", true, nested(255), PrimedModel(), false},
      {"nested deep within the limit", true, nested(254), StoredModel(), true},
      {"document type declaration", true,
       Replaced(stored, "<Shezhi>", "<!DOCTYPE Shezhi [<!ENTITY e \"<a>x</a>\">]><Shezhi>"), PrimedModel(),
       false},
      {"far larger than a settings file", true, huge, PrimedModel(), false},
      {"empty file", true, "", PrimedModel(), false},
      {"not well-formed", true, Replaced(stored, "</Shezhi>", ""), PrimedModel(), false},
      {"cut in the middle", true, stored.substr(0, stored.size() / 2), PrimedModel(), false},
      {"not XML at all", true, "TishiKaijiShijian=0\r\n", PrimedModel(), false},
      {"foreign root", true, Replaced(Replaced(stored, "<Shezhi>", "<Other>"), "</Shezhi>", "</Other>"),
       StoredModel(), true},
      {"one key missing", true, Replaced(stored, "\t\t<XiugaiTishi>3</XiugaiTishi>\r\n", ""), oneMissing,
       false},
      {"extra elements and attributes", true,
       Replaced(Replaced(stored, "<LiulanqiXiufu>", "<LiulanqiXiufu mode=\"x\"><Unknown>u</Unknown>"),
                "</Shezhi>", "<Extra><TishiKaijiShijian>99</TishiKaijiShijian></Extra></Shezhi>"),
       StoredModel(), true},
      {"UTF-8 byte order mark", true, "\xEF\xBB\xBF" + stored, StoredModel(), true},
      {"read-only file", true, stored, StoredModel(), true, FILE_ATTRIBUTE_READONLY},
      {"character references", true,
       Replaced(Replaced(stored, "<XiugaiTishi>3<", "<XiugaiTishi>&#51;<"), "E:\\\xE8\xA1\xA5",
                "E:\\&#x8865;"),
       StoredModel(), true},
      {"references are not expanded", true,
       Replaced(Replaced(stored, "<XiufuFangshi>5<", "<XiufuFangshi>${LiulanqiXiufu.XiugaiTishi}<"),
                "E:\\\xE8\xA1\xA5\xE4\xB8\x81\\", "${application.dir}"),
       withReference, true},
  };

  for (const LoadCase& c : cases) ExpectLoad(c);
}

// Each encoding the parser reads, with a character before the nesting one of whose bytes is
// a quote or a bracket: U+4E22 (0x22 '"' and 0x4E 'N' in either byte order) opens a quote
// that would hide everything after it from a check that reads the bytes as ASCII.
TEST(SettingsLoad, NestingAndDocumentTypeAreFoundInEveryEncoding) {
  const std::string stored = kStoredFile;
  const std::string quoteMaker = "\xE4\xB8\xA2";  // U+4E22
  const std::string deep = [] {
    std::string inner;
    for (int i = 0; i < 300; ++i) inner += "<n>";
    for (int i = 0; i < 300; ++i) inner += "</n>";
    return inner;
  }();
  const struct Shape {
    const char* label;
    std::string text;  // UTF-8, declared so
    bool read;
  } shapes[] = {
      {"nested past the limit", Replaced(stored, "</Shezhi>", "<Extra a=\"" + quoteMaker + "\">" + deep + "</Extra></Shezhi>"),
       false},
      {"document type declaration",
       Replaced(stored, "<Shezhi>",
                "<!-- " + quoteMaker + " --><?note a=\"" + quoteMaker + "\"?><!DOCTYPE Shezhi [<!ENTITY e \"<a>x</a>\">]><Shezhi>"),
       false},
      {"shallow", Replaced(stored, "</Shezhi>", "<Extra a=\"" + quoteMaker + "\"><n><n/></n></Extra></Shezhi>"), true},
  };
  enum class Units { kBytes, kLittleEndian, kBigEndian };
  const struct Encoding {
    const char* label;
    const char* declared;
    Units units;
    std::string mark;
    std::string lead = "";  // white space before the root, in a file without a declaration
  } encodings[] = {
      {"UTF-8", "UTF-8", Units::kBytes, ""},
      {"UTF-8 with mark", "UTF-8", Units::kBytes, "\xEF\xBB\xBF"},
      {"UTF-8 undeclared", nullptr, Units::kBytes, ""},
      {"UTF-16LE with mark", "UTF-16", Units::kLittleEndian, "\xFF\xFE"},
      {"UTF-16LE without mark", "UTF-16", Units::kLittleEndian, ""},
      {"UTF-16LE without mark, white space first", nullptr, Units::kLittleEndian, "", " \r\n"},
      {"UTF-16BE with mark", "UTF-16", Units::kBigEndian, "\xFE\xFF"},
      {"UTF-16BE without mark", "UTF-16", Units::kBigEndian, ""},
      {"UTF-16BE without mark, white space first", nullptr, Units::kBigEndian, "", "\t"},
  };
  for (const Encoding& e : encodings) {
    for (const Shape& shape : shapes) {
      const std::string declaration = "<?xml version='1.0' encoding='UTF-8'?>";
      std::string text = !e.lead.empty() ? e.lead + Replaced(shape.text, declaration, "")
                         : Replaced(shape.text, declaration,
                                    e.declared != nullptr ? "<?xml version='1.0' encoding='" + std::string(e.declared) + "'?>"
                                                          : "<?xml version='1.0'?>");
      std::string bytes = e.mark;
      if (e.units == Units::kBytes) {
        bytes += text;
      } else {
        std::wstring wide;
        ASSERT_TRUE(Utf8ToWide(text, wide));
        for (wchar_t unit : wide) {
          const char low = char(unit & 0xFF);
          const char high = char((unit >> 8) & 0xFF);
          bytes += e.units == Units::kLittleEndian ? std::string{low, high} : std::string{high, low};
        }
      }
      const std::string label = std::string(e.label) + ", " + shape.label;
      ExpectLoad({label.c_str(), true, bytes, shape.read ? StoredModel() : PrimedModel(), shape.read});
    }
  }
  // An 8-bit encoding that is not read here is refused before the parser, as the parser
  // would refuse it.
  ExpectLoad({"GBK", true, Replaced(stored, "encoding='UTF-8'", "encoding='GBK'"), PrimedModel(), false});
  ExpectLoad({"windows-1252", true, Replaced(Replaced(stored, "encoding='UTF-8'", "encoding='windows-1252'"),
                                             "E:\\\xE8\xA1\xA5\xE4\xB8\x81\\", "E:\\&#x8865;&#x4E01;\\"),
              StoredModel(), true});
}

TEST(SettingsLoad, FileHeldExclusivelyByAnotherKeepsTheValues) {
  ScratchDir dir;
  const CString file = dir.File(L"ShezhiConfig.xml");
  ASSERT_TRUE(WriteFileBytes(file, kStoredFile));
  HANDLE held = CreateFileW(file, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);

  CSettingsModel model = PrimedModel();
  EXPECT_FALSE(model.Load(dir.Path()));
  ExpectSameValues(PrimedModel(), model);
  CloseHandle(held);

  EXPECT_TRUE(model.Load(dir.Path()));
  ExpectSameValues(StoredModel(), model);
}

// Another program holds the file for a moment at start (a backup, a scan): the load waits for
// it rather than fall back to the initial values.
TEST(SettingsLoad, FileHeldForAMomentAtStartIsReadOnceReleased) {
  kittest::ScratchKit kit;
  StartWithLog(kit, 2);
  const CString file = kit.File(L"ShezhiConfig.xml");
  ASSERT_TRUE(WriteFileBytes(file, kStoredFile));
  HANDLE held = CreateFileW(file, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);

  CSettingsModel model = PrimedModel();
  BOOL result = FALSE;
  std::thread loader([&] { result = model.Load(kit.Folder()); });
  // Released once the load has found the file in use, as a program that holds it briefly.
  const ULONGLONG deadline = GetTickCount64() + 10000;
  bool waiting = false;
  while (!waiting && GetTickCount64() < deadline) {
    waiting = kittest::ReadText(kit.File(L"kit.log")).find("in use") != std::string::npos;
    if (!waiting) Sleep(1);
  }
  CloseHandle(held);
  loader.join();
  EXPECT_TRUE(waiting) << "the load said nothing of the file in use";
  EXPECT_TRUE(result);
  ExpectSameValues(StoredModel(), model);
}

// A settings file that exists but cannot be read at all gives the initial values; the first
// save must not lose what it held: it is kept byte for byte beside the new file, once, and
// never over a copy kept before.
struct UnreadCase {
  const char* label;
  std::string content;
  bool holdThroughLoad;  // another program holds it without sharing for longer than the load waits
  bool kept;
};

TEST(SettingsSave, FileTheLoadCouldNotReadIsKeptBesideTheNewOne) {
  const std::string stored = kStoredFile;
  // The same settings in GBK, which the parser does not know.
  const std::string gbk = Replaced(Replaced(stored, "encoding='UTF-8'", "encoding='GBK'"),
                                   "\xE8\xA1\xA5\xE4\xB8\x81", "\xB2\xB9\xB6\xA1");
  auto nestedOpen = [](int levels) {
    std::string open;
    for (int i = 0; i < levels; ++i) open += "<n>";
    return open;
  };
  const UnreadCase cases[] = {
      {"unknown encoding", gbk, false, true},
      {"far larger than a settings file",
       Replaced(stored, "</Shezhi>", "<!--" + std::string(1100000, ' ') + "--></Shezhi>"), false, true},
      {"cut in the middle", stored.substr(0, stored.size() / 2), false, true},
      {"not XML at all", "TishiKaijiShijian=0\r\n", false, true},
      {"nested past the limit", Replaced(stored, "</Shezhi>", nestedOpen(300) + "</Shezhi>"), false, true},
      {"held by another program through the load", stored, true, true},
      // Nothing of these is lost by replacing them.
      {"one key missing", Replaced(stored, "\t\t<XiugaiTishi>3</XiugaiTishi>\r\n", ""), false, false},
      {"empty file", "", false, false},
  };

  for (const UnreadCase& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDir dir;
    const CString file = dir.File(L"ShezhiConfig.xml");
    ASSERT_TRUE(WriteFileBytes(file, c.content));
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.holdThroughLoad) {
      held = CreateFileW(file, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(INVALID_HANDLE_VALUE, held);
    }
    CSettingsModel model;
    model.Load(dir.Path());
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    // The user changes one box and presses OK.
    model.m_strTixingFangshi = "2";
    ASSERT_TRUE(model.Save(dir.Path()));

    CSettingsModel reread;
    EXPECT_TRUE(reread.Load(dir.Path()));
    EXPECT_EQ("2", reread.m_strTixingFangshi);
    std::string kept;
    EXPECT_EQ(c.kept, ReadFileBytes(dir.File(L"ShezhiConfig.xml.unreadable"), kept) != FALSE);
    if (c.kept) {
      EXPECT_TRUE(kept == c.content) << "the kept copy holds the stored bytes";
    }

    // Later saves replace the file they wrote and keep nothing more.
    model.m_strTixingFangshi = "3";
    ASSERT_TRUE(model.Save(dir.Path()));
    std::vector<std::wstring> expected = {L"ShezhiConfig.xml"};
    if (c.kept) expected.push_back(L"ShezhiConfig.xml.unreadable");
    EXPECT_EQ(expected, FolderEntries(dir.Path()));
  }
}

TEST(SettingsSave, CopyKeptBeforeIsNeverOverwritten) {
  ScratchDir dir;
  const std::string first = "first unreadable file";
  const std::string second = "<Shezhi><KaijiXiaozhushou>";
  ASSERT_TRUE(WriteFileBytes(dir.File(L"ShezhiConfig.xml.unreadable"), first));
  ASSERT_TRUE(WriteFileBytes(dir.File(L"ShezhiConfig.xml"), second));
  CSettingsModel model;
  EXPECT_FALSE(model.Load(dir.Path()));
  ASSERT_TRUE(model.Save(dir.Path()));

  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(dir.File(L"ShezhiConfig.xml.unreadable"), bytes));
  EXPECT_EQ(first, bytes);
  ASSERT_TRUE(ReadFileBytes(dir.File(L"ShezhiConfig.xml.unreadable-2"), bytes));
  EXPECT_EQ(second, bytes);
  EXPECT_EQ(3u, FolderEntries(dir.Path()).size());
}

// Writes like WriteFile until the disk "fills up" at s_diskSpace bytes: what fits is
// written, and the call fails as on a full disk.
class FillingDisk {
 public:
  explicit FillingDisk(ULONGLONG space) {
    s_left = space;
    CSettingsModel::SetKeptCopyWriterForTests(&Write);
  }
  ~FillingDisk() { CSettingsModel::SetKeptCopyWriterForTests(nullptr); }

 private:
  static BOOL WINAPI Write(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED) {
    const DWORD fits = DWORD(std::min<ULONGLONG>(size, s_left));
    *written = 0;
    if (fits > 0 && !WriteFile(file, data, fits, written, nullptr)) return FALSE;
    s_left -= *written;
    if (*written == size) return TRUE;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  static inline ULONGLONG s_left = 0;
};

// Copying the file the load could not read may fail part way (a disk that fills up): nothing
// cut may stand under a kept name or use up one of its numbers, and the settings file stays
// as it was. The next save keeps the whole file under the first number.
TEST(SettingsSave, CopyThatFailsPartWayLeavesNoKeptCopyAndUsesNoNumber) {
  constexpr ULONGLONG kMiB = 1024 * 1024;
  // Too large for the load to read at all.
  std::string content(3 * kMiB, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = char('a' + i % 26);
  const struct {
    const char* label;
    ULONGLONG space;
  } cases[] = {
      {"disk full at once", 0},
      {"disk full within the second mebibyte", kMiB + kMiB / 2},
      {"disk full at the last byte", 3 * kMiB - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDir dir;
    const CString file = dir.File(L"ShezhiConfig.xml");
    ASSERT_TRUE(WriteFileBytes(file, content));
    CSettingsModel model;
    EXPECT_FALSE(model.Load(dir.Path()));
    model.m_strTixingFangshi = "2";
    {
      FillingDisk disk(c.space);
      SettingsSaveFailure failure;
      EXPECT_FALSE(model.Save(dir.Path(), &failure));
      EXPECT_EQ(DWORD(ERROR_DISK_FULL), failure.error) << kittest::Narrow(failure.detail);
      EXPECT_EQ(std::vector<std::wstring>{L"ShezhiConfig.xml"}, FolderEntries(dir.Path()))
          << "neither a cut copy nor the temporary one is left";
    }
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(file, bytes));
    EXPECT_TRUE(bytes == content) << "the settings file is unchanged";

    ASSERT_TRUE(model.Save(dir.Path()));
    std::vector<std::wstring> entries = FolderEntries(dir.Path());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ((std::vector<std::wstring>{L"ShezhiConfig.xml", L"ShezhiConfig.xml.unreadable"}), entries);
    ASSERT_TRUE(ReadFileBytes(dir.File(L"ShezhiConfig.xml.unreadable"), bytes));
    EXPECT_TRUE(bytes == content) << "the whole file is kept, under the first number";
    CSettingsModel reread;
    EXPECT_TRUE(reread.Load(dir.Path()));
    EXPECT_EQ("2", reread.m_strTixingFangshi);
  }
}

// Sets every time of a file to an hour before now.
bool MakeHourOld(const CString& path) {
  HANDLE file = CreateFileW(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER value;
  value.LowPart = now.dwLowDateTime;
  value.HighPart = now.dwHighDateTime;
  value.QuadPart -= 3600ULL * 10 * 1000 * 1000;
  const FILETIME old = {value.LowPart, value.HighPart};
  const bool set = SetFileTime(file, &old, &old, &old) != FALSE;
  CloseHandle(file);
  return set;
}

// A save killed before it put its temporary file in place leaves that file; a later save
// removes those of processes that have ended, and those last written before the process
// that now holds their id started (ids come back: Wine gives the first program after each
// start of its server nearly the same one), this process among them; nothing else.
TEST(SettingsSave, RemovesTemporaryFilesOfSavesWhoseProcessEnded) {
  // Two processes of this program, held suspended: one ended by the test, one still there.
  // The handles stay open until the end, so neither id can be given to another process.
  wchar_t self[MAX_PATH] = {};
  ASSERT_NE(0u, GetModuleFileNameW(nullptr, self, MAX_PATH));
  auto startSuspended = [&](PROCESS_INFORMATION& info) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    std::wstring command = std::wstring(L"\"") + self + L"\" --gtest_list_tests";
    return CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                          &startup, &info) != FALSE;
  };
  PROCESS_INFORMATION ended = {}, running = {};
  ASSERT_TRUE(startSuspended(running));
  ASSERT_TRUE(startSuspended(ended));
  TerminateProcess(ended.hProcess, 1);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ended.hProcess, 10000));

  ScratchDir dir;
  auto tempName = [](DWORD pid, int n) {
    CString name;
    name.Format(L"ShezhiConfig.xml.%lu-%d.tmp", pid, n);
    return std::wstring(name.GetString());
  };
  const std::vector<std::wstring> removed = {tempName(ended.dwProcessId, 1), tempName(ended.dwProcessId, 7)};
  // Left before the running process and this one started, by earlier holders of their ids.
  const std::vector<std::wstring> reusedIds = {tempName(running.dwProcessId, 2), tempName(GetCurrentProcessId(), 998)};
  const std::vector<std::wstring> staying = {
      tempName(running.dwProcessId, 1), tempName(GetCurrentProcessId(), 999),
      L"ShezhiConfig.xml.unreadable",   L"ShezhiConfig.xml.x-1.tmp",
      L"ShezhiConfig.xml.tmp",          L"Other.xml." + std::to_wstring(ended.dwProcessId) + L"-1.tmp",
  };
  for (const auto& name : removed) ASSERT_TRUE(WriteFileBytes(dir.File(name.c_str()), "left"));
  for (const auto& name : reusedIds) {
    ASSERT_TRUE(WriteFileBytes(dir.File(name.c_str()), "left"));
    ASSERT_TRUE(MakeHourOld(dir.File(name.c_str())));
  }
  for (const auto& name : staying) ASSERT_TRUE(WriteFileBytes(dir.File(name.c_str()), "kept"));

  CSettingsModel model;
  ASSERT_TRUE(model.Save(dir.Path()));
  std::vector<std::wstring> expected = staying;
  expected.push_back(L"ShezhiConfig.xml");
  std::vector<std::wstring> actual = FolderEntries(dir.Path());
  std::sort(expected.begin(), expected.end());
  std::sort(actual.begin(), actual.end());
  EXPECT_EQ(expected, actual);

  TerminateProcess(running.hProcess, 1);
  WaitForSingleObject(running.hProcess, 10000);
  for (PROCESS_INFORMATION* info : {&ended, &running}) {
    CloseHandle(info->hThread);
    CloseHandle(info->hProcess);
  }
}

// A save that cannot complete reports failure and leaves the old file byte for byte, with
// no temporary file beside it.
struct SaveFailureCase {
  const char* label;
  std::function<HANDLE(const CString& file)> obstruct;  // returns a handle to close after
  std::function<void(CSettingsModel&)> change;
};

TEST(SettingsSave, FailureLeavesTheOldFileIntact) {
  const SaveFailureCase cases[] = {
      {"file held open exclusively",
       [](const CString& file) {
         return CreateFileW(file, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
       },
       [](CSettingsModel&) {}},
      // Read-only is how a user pins the settings.
      {"file marked read-only",
       [](const CString& file) {
         SetFileAttributesW(file, FILE_ATTRIBUTE_READONLY);
         return INVALID_HANDLE_VALUE;
       },
       [](CSettingsModel&) {}},
      {"value the XML writer refuses", [](const CString&) { return INVALID_HANDLE_VALUE; },
       [](CSettingsModel& m) { m.m_strXiugaiTishi = "bad\x01value"; }},
      {"path the XML writer refuses", [](const CString&) { return INVALID_HANDLE_VALUE; },
       [](CSettingsModel& m) { m.m_strBaocunLujingMoren = L"C:\\bell\x07\\"; }},
  };

  for (const SaveFailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDir dir;
    const CString file = dir.File(L"ShezhiConfig.xml");
    ASSERT_TRUE(WriteFileBytes(file, kStoredFile));
    HANDLE held = c.obstruct(file);
    const DWORD attributes = GetFileAttributesW(file);

    CSettingsModel model;
    model.m_strTixingFangshi = "3";
    c.change(model);
    BOOL result = TRUE;
    EXPECT_NO_THROW(result = model.Save(dir.Path()));
    EXPECT_FALSE(result);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);

    std::string after;
    ASSERT_TRUE(ReadFileBytes(file, after));
    EXPECT_EQ(std::string(kStoredFile), after);
    EXPECT_EQ(std::vector<std::wstring>{L"ShezhiConfig.xml"}, FolderEntries(dir.Path()));
    EXPECT_EQ(attributes, GetFileAttributesW(file)) << "whatever the file was marked with stays";
    SetFileAttributesW(file, FILE_ATTRIBUTE_NORMAL);
  }
}

TEST(SettingsSave, MissingFolderReportsFailure) {
  ScratchDir dir;
  CSettingsModel model;
  EXPECT_FALSE(model.Save(dir.Path() + L"no-such-folder\\"));
  EXPECT_TRUE(FolderEntries(dir.Path()).empty());
}

TEST(SettingsLog, FailuresAreReportedInTheKitLogAtError) {
  kittest::ScratchKit kit;
  StartWithLog(kit, 4);
  const CString settingsFile = kit.File(L"ShezhiConfig.xml");
  auto errorLines = [&] {
    std::vector<std::string> errors;
    for (const std::string& line : kittest::SplitCrLf(kittest::ReadText(kit.File(L"kit.log"))))
      if (line.rfind("ERROR ", 0) == 0) errors.push_back(line);
    return errors;
  };
  auto lastErrorMentions = [&](const char* text) {
    std::vector<std::string> errors = errorLines();
    return !errors.empty() && errors.back().find(text) != std::string::npos;
  };

  CSettingsModel model;
  EXPECT_FALSE(model.Load(kit.Folder()));
  // No settings file yet is how every first start begins: no error.
  EXPECT_TRUE(errorLines().empty());
  size_t count = errorLines().size();

  ASSERT_TRUE(WriteFileBytes(settingsFile, "<Shezhi><KaijiXiaozhushou>"));
  EXPECT_FALSE(model.Load(kit.Folder()));
  EXPECT_EQ(count + 1, errorLines().size());
  EXPECT_TRUE(lastErrorMentions("ShezhiConfig.xml"));
  count = errorLines().size();

  ASSERT_TRUE(WriteFileBytes(
      settingsFile, Replaced(kStoredFile, "\t\t<TixingFangshiMoren>10</TixingFangshiMoren>\r\n", "")));
  EXPECT_FALSE(model.Load(kit.Folder()));
  EXPECT_EQ(count + 1, errorLines().size());
  EXPECT_TRUE(lastErrorMentions("ZiqidongTixing.TixingFangshiMoren"));
  count = errorLines().size();

  EXPECT_TRUE(model.Save(kit.Folder()));
  EXPECT_TRUE(model.Load(kit.Folder()));
  EXPECT_EQ(count, errorLines().size());

  HANDLE held = CreateFileW(settingsFile, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  EXPECT_FALSE(model.Save(kit.Folder()));
  CloseHandle(held);
  EXPECT_EQ(count + 1, errorLines().size());
  EXPECT_TRUE(lastErrorMentions("ShezhiConfig.xml"));
}

TEST(SettingsLog, MissingFileIsNotedBelowError) {
  kittest::ScratchKit kit;
  kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"));
  kit.Start();
  CSettingsModel model;
  EXPECT_FALSE(model.Load(kit.Folder()));
  std::vector<std::string> mentions;
  for (const std::string& line : kittest::SplitCrLf(kittest::ReadText(kit.File(L"kit.log"))))
    if (line.find("ShezhiConfig.xml") != std::string::npos) mentions.push_back(line);
  ASSERT_EQ(1u, mentions.size());
  EXPECT_EQ(0u, mentions[0].rfind("INFO ", 0)) << mentions[0];
}

}  // namespace
