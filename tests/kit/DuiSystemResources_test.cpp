/*
 * These tests check how DuiSystem reads its resource index and answers lookups. Each test writes
 * XML files into a ScratchKit, calls Start to get the DuiSystem, then checks the config, string,
 * image, xml-file and font lookups. The tests cover include handling and its read budget, the
 * language and style filters, and how string references expand within a size bound. They also
 * cover the static helpers that map language ids, OS versions and font faces to tags. Start
 * returns the system that DuiSystem::ObtainInstance hands back later, and a language source set
 * through SetSystemLanguageSource must be in place before Start.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "KitFixture.h"

namespace {

using kittest::ResourceXml;
using kittest::ScratchKit;

// Entries are applied in document order and a later one overwrites an earlier one. An include is
// read at the point where it appears. Trace for "b": main-1, then inc, then main-2, which stays.
// For "a", inc's value overwrites main-1 and nothing follows it. A missing include does not stop
// reading. Other tag names, an upper-case type, unknown types and a cfg without a value store
// nothing.
TEST(ResourceIndex, LaterEntriesWinAndIncludesCountAtTheirPlace) {
  ScratchKit kit;
  kit.Write(L"xml\\resource.xml", ResourceXml(R"(
    <res type="cfg" name="a" value="main-1"/>
    <res type="cfg" name="b" value="main-1"/>
    <res type="res" file="xml\inc.xml"/>
    <res type="cfg" name="b" value="main-2"/>
    <res type="res" file="xml\missing.xml"/>
    <res type="cfg" name="after-missing" value="read"/>
    <other type="cfg" name="ignored" value="x"/>
    <res type="CFG" name="wrong-case" value="x"/>
    <res type="unknown" name="u" value="x"/>
    <res type="cfg" name="no-value"/>
  )"));
  kit.Write(L"xml\\inc.xml", ResourceXml(R"(
    <res type="cfg" name="a" value="inc"/>
    <res type="cfg" name="b" value="inc"/>
    <res type="cfg" name="only-inc" value="inc"/>
  )"));
  DuiSystem* system = kit.Start();

  EXPECT_STREQ(L"inc", system->LookupConfig(L"a"));
  EXPECT_STREQ(L"main-2", system->LookupConfig(L"b"));
  EXPECT_STREQ(L"inc", system->LookupConfig(L"only-inc"));
  EXPECT_STREQ(L"read", system->LookupConfig(L"after-missing"));
  EXPECT_STREQ(L"", system->LookupConfig(L"ignored"));
  EXPECT_STREQ(L"", system->LookupConfig(L"wrong-case"));
  EXPECT_STREQ(L"", system->LookupConfig(L"u"));
  EXPECT_STREQ(L"", system->LookupConfig(L"no-value"));
  // Config names compare case-sensitively, so "A" does not find "a" and an absent name gives an
  // empty string.
  EXPECT_STREQ(L"", system->LookupConfig(L"A"));
}

TEST(ResourceIndex, IncludeCyclesAreCutAtTheFirstRepeat) {
  ScratchKit kit;
  // main includes itself, then inc, which includes main again. Were main read a second
  // time inside inc, "order" would end as "main"; cut there, inc's value stands.
  kit.Write(L"xml\\resource.xml", ResourceXml(R"(
    <res type="cfg" name="order" value="main"/>
    <res type="res" file="xml\resource.xml"/>
    <res type="res" file="xml\inc.xml"/>
    <res type="cfg" name="main-end" value="yes"/>
  )"));
  kit.Write(L"xml\\inc.xml", ResourceXml(R"(
    <res type="cfg" name="order" value="inc"/>
    <res type="res" file="xml\resource.xml"/>
    <res type="res" file="xml\inc.xml"/>
    <res type="cfg" name="inc-end" value="yes"/>
  )"));
  DuiSystem* system = kit.Start();
  // The self-include on main's second line is cut, so reading goes on to inc. Inside inc, both
  // includes are cut as repeats.
  EXPECT_STREQ(L"inc", system->LookupConfig(L"order"));
  EXPECT_STREQ(L"yes", system->LookupConfig(L"inc-end"));
  // Once inc returns, main goes on reading, so entries after a cut or finished include are still
  // stored.
  EXPECT_STREQ(L"yes", system->LookupConfig(L"main-end"));
}

TEST(ResourceIndex, IncludesThatFanOutStopAtABudgetOfReads) {
  ScratchKit kit;
  // Every level includes the next ten times: ten million reads were there no budget. The
  // entries of the first files read stay; the budget is reported once the log is open.
  auto includes = [](int level) {
    std::string entries;
    for (int i = 0; i < 10; ++i) entries += "<res type=\"res\" file=\"xml\\f" + std::to_string(level) + ".xml\"/>";
    return entries;
  };
  kit.Write(L"xml\\resource.xml", ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>
    <res type="cfg" name="before" value="yes"/>)" + includes(1) + R"(<res type="cfg" name="after" value="yes"/>)"));
  // f1 through f6 each include the next level, and f7 is the leaf.
  for (int level = 1; level < 7; ++level) {
    kit.Write(CString(L"xml\\f") + CString(std::to_wstring(level).c_str()) + L".xml", ResourceXml(includes(level + 1)));
  }
  kit.Write(L"xml\\f7.xml", ResourceXml(R"(<res type="cfg" name="leaf" value="yes"/>)"));
  DuiSystem* system = kit.Start();

  // Includes are followed depth first, so the first chain reaches f7 after 8 reads, well inside
  // the budget. "before" comes ahead of every include and is stored.
  EXPECT_STREQ(L"yes", system->LookupConfig(L"before"));
  EXPECT_STREQ(L"yes", system->LookupConfig(L"leaf"));
  // Entries after the skipped includes are still read. Only further file reads stop.
  EXPECT_STREQ(L"yes", system->LookupConfig(L"after"));
  // The "logfile" config entry named this file. The budget message can only appear in it because
  // the log was opened before the fan-out began.
  const std::string log = kittest::ReadText(kit.File(L"kit.log"));
  const std::string line = "skipped, more than 1000 resource files read";
  const size_t at = log.find(line);
  ASSERT_NE(std::string::npos, at) << log;
  // An "ERROR" mark must appear at or before the message.
  EXPECT_NE(std::string::npos, log.rfind("ERROR", at));
  EXPECT_EQ(std::string::npos, log.find(line, at + 1)) << "reported once";
}

TEST(ResourceIndex, DocumentSearchOrderAndFailures) {
  ScratchKit kit;
  // Start still gives a usable system when the index file does not exist. The tables then start
  // empty.
  DuiSystem* system = kit.Start(L"no-such-index.xml");
  EXPECT_STREQ(L"", system->LookupConfig(L"from"));

  kit.Write(L"idx.xml", ResourceXml(R"(<res type="cfg" name="from" value="app"/>)"));
  kit.Write(L"xml\\idx.xml", ResourceXml(R"(<res type="cfg" name="from" value="xml"/>)"));
  kit.Write(L"xml\\only.xml", ResourceXml(R"(<res type="cfg" name="from" value="xml-only"/>)"));
  kit.Write(L"abs.xml", ResourceXml(R"(<res type="cfg" name="from" value="path"/>)"));
  // The root element is never closed, so this file does not parse.
  kit.Write(L"broken.xml", "<root><res type=\"cfg\" name=\"from\" value=\"broken\">");
  kit.Write(L"noroot.xml", "<other><res type=\"cfg\" name=\"from\" value=\"noroot\"/></other>");
  kit.Write(L"amp.xml", ResourceXml(R"(<res type="cfg" name="amp" value="a&amp;b"/>)"));

  struct Case {
    CString name;
    BOOL result;
    LPCWSTR from;  // value of "from" afterwards
  };
  // Every row runs against the same system in order. Each expected "from" therefore depends on the
  // rows above it: after abs.xml sets "path", the failing and empty rows leave it unchanged.
  const Case cases[] = {
      {L"idx.xml", TRUE, L"app"},  // beside the program before the "xml" folder
      {L"only.xml", TRUE, L"xml-only"},
      {kit.File(L"abs.xml"), TRUE, L"path"},
      {L"broken.xml", FALSE, L"path"},  // the tables keep what they held
      {L"noroot.xml", TRUE, L"path"},   // parsed, nothing to read
      {L"missing.xml", FALSE, L"path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kittest::Narrow(c.name));
    // The result is TRUE for a parsed file, even one with no root to read, and FALSE for a parse
    // failure or a missing file.
    EXPECT_EQ(c.result, system->ReadResourceIndex(c.name, L""));
    EXPECT_STREQ(c.from, system->LookupConfig(L"from"));
  }

  // A plain file has its references expanded.
  ASSERT_TRUE(system->ReadResourceIndex(L"amp.xml", L""));
  // The entity in the stored value is decoded when the file is read.
  EXPECT_STREQ(L"a&b", system->LookupConfig(L"amp"));
}

TEST(ResourceIndex, LanguageFiltersStringsAndIncludes) {
  // An entry without lang is kept for every language. A lang-tagged entry is kept only when the
  // tag equals the current tag exactly, so "ZH-CN" never matches. The lang-tagged include is read
  // only for zh-cn.
  const std::string entries = R"(
    <res type="str" name="any" value="every language"/>
    <res type="str" name="greeting" value="hello"/>
    <res type="str" lang="zh-cn" name="greeting" value="你好"/>
    <res type="str" lang="zh-tw" name="greeting" value="您好"/>
    <res type="str" lang="ZH-CN" name="wrong-case" value="x"/>
    <res type="res" lang="zh-cn" file="xml\cn.xml"/>
  )";
  struct Case {
    int languageId;
    LPCWSTR greeting;
    LPCWSTR fromInclude;
  };
  // The tags come from LanguageTagFor: 1028, 3076 and 4100 map to zh-tw, 2052 to zh-cn, and 1033
  // to en-us. The tagged greeting after the plain one replaces it, while en-us skips both tagged
  // lines.
  const Case cases[] = {
      {1033, L"hello", L""},
      {2052, L"你好", L"cn"},
      {1028, L"您好", L""},
      {3076, L"您好", L""},
      {4100, L"您好", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.languageId);
    // Each case gets a fresh kit because the language id is fixed when Start reads the index.
    ScratchKit kit;
    kit.Write(L"xml\\resource.xml", ResourceXml(entries));
    kit.Write(L"xml\\cn.xml", ResourceXml(R"(<res type="cfg" name="include" value="cn"/>)"));
    DuiSystem* system = kit.Start(L"", c.languageId);
    EXPECT_STREQ(L"every language", system->LookupString(L"any"));
    EXPECT_STREQ(c.greeting, system->LookupString(L"greeting"));
    EXPECT_STREQ(c.fromInclude, system->LookupConfig(L"include"));
    EXPECT_STREQ(L"", system->LookupString(L"wrong-case"));
  }
}

TEST(ResourceIndex, StyleFiltersAndTheDefaultStyle) {
  // The "defaultStyle" entries choose a style only when Start was given none. Unstyled entries
  // such as "logo" are kept under every style.
  const std::string entries = R"(
    <res type="img" style="blue" name="early" file="early-blue.png"/>
    <res type="cfg" name="defaultStyle" value="blue"/>
    <res type="cfg" name="defaultStyle" value="red"/>
    <res type="img" style="blue" name="bk" file="bk-blue.png"/>
    <res type="img" style="red" name="bk" file="bk-red.png"/>
    <res type="img" name="logo" file="logo.png"/>
    <res type="xml" style="red" name="dlg_main" file="main-red.xml"/>
    <res type="xml" style="blue" name="dlg_main" file="main-blue.xml"/>
    <res type="str" style="red" name="title" value="Red"/>
    <res type="str" style="blue" name="title" value="Blue"/>
    <res type="style" name="blue" value="Blue skin"/>
  )";
  struct Case {
    LPCWSTR style;
    LPCWSTR current;
    LPCWSTR early;
    LPCWSTR bk;
    LPCWSTR dialog;
    LPCWSTR title;
  };
  const Case cases[] = {
      // No style given: the first "defaultStyle" chooses one; styled entries before it
      // are dropped.
      {L"", L"blue", L"", L"bk-blue.png", L"main-blue.xml", L"Blue"},
      // A given style is kept whatever "defaultStyle" says.
      {L"red", L"red", L"", L"bk-red.png", L"main-red.xml", L"Red"},
      {L"Blue", L"Blue", L"", L"", L"", L""},  // styles compare exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kittest::Narrow(c.style));
    ScratchKit kit;
    kit.Write(L"xml\\resource.xml", ResourceXml(entries));
    // The third argument of Start is the style. A styled entry is kept only when its style equals
    // the current one.
    DuiSystem* system = kit.Start(L"", 1033, c.style);
    EXPECT_STREQ(c.current, system->GetStyle());
    EXPECT_STREQ(c.early, system->LookupSkinImage(L"early"));
    EXPECT_STREQ(c.bk, system->LookupSkinImage(L"bk"));
    EXPECT_STREQ(L"logo.png", system->LookupSkinImage(L"logo"));
    EXPECT_STREQ(c.dialog, system->LookupXmlFile(L"dlg_main"));
    EXPECT_STREQ(c.title, system->LookupString(L"title"));
    // The config table still records every "defaultStyle" entry, so the later "red" overwrites the
    // value. Only the first one chose the style.
    EXPECT_STREQ(L"red", system->LookupConfig(L"defaultStyle"));
  }
}

// Fonts are filtered only by the os list, not by language. A failed lookup returns FALSE and
// leaves the output untouched.
TEST(ResourceIndex, FontsWithFlagsSizesAndSystemLists) {
  ScratchKit kit;
  // The prefix reports Windows 7.
  ASSERT_STREQ(L"win7", DuiSystem::GetOsTag());
  kit.Write(L"xml\\resource.xml", ResourceXml(R"(
    <res type="font" name="title" font="Tahoma" size="14" bold="true" italic="true" underline="true" strikeout="true" os=""/>
    <res type="font" name="capital" font="Arial" size="12px" bold="True"/>
    <res type="font" name="nosize" size="big" underline="1"/>
    <res type="font" name="listed" font="A" os="winxp,win7"/>
    <res type="font" name="upper" font="B" os="WINXP,WIN7"/>
    <res type="font" name="padded" font="C" os="winxp, win7"/>
    <res type="font" name="unlisted" font="D" os="winxp,win8"/>
    <res type="font" name="trailing" font="E" os="win7,"/>
    <res type="font" name="lang" lang="zh-cn" font="F"/>
    <res type="font" name="lang" lang="en-us" font="G"/>
  )"));
  DuiSystem* system = kit.Start();

  DuiFontInfo font;
  ASSERT_TRUE(system->LookupFont(font, L"title"));
  EXPECT_STREQ(L"title", font.name);
  EXPECT_STREQ(L"Tahoma", font.face);
  EXPECT_EQ(14, font.size);
  // All four flags set to "true" give the union 1|2|4|8. An empty os attribute does not exclude
  // the font.
  EXPECT_EQ(1 | 2 | 4 | 8, font.style);

  ASSERT_TRUE(system->LookupFont(font, L"capital"));
  // "12px" still yields 12, so leading digits are taken as the size.
  EXPECT_EQ(12, font.size);
  EXPECT_EQ(0, font.style);  // only the exact "true" sets a flag

  ASSERT_TRUE(system->LookupFont(font, L"nosize"));
  // A size with no digits gives 0, and "1" is not read as true.
  EXPECT_EQ(0, font.size);
  EXPECT_EQ(0, font.style);
  // An empty face is filled in for the running system, which is what ResolveFontFace gives for
  // en-us on a major version above 5.
  EXPECT_STREQ(L"Segoe UI", font.face);  // no face on a recent English system

  ASSERT_TRUE(system->LookupFont(font, L"listed"));
  EXPECT_STREQ(L"winxp,win7", font.os);
  // The os list matches without regard to case, and a trailing comma is allowed.
  EXPECT_TRUE(system->LookupFont(font, L"upper"));
  EXPECT_TRUE(system->LookupFont(font, L"trailing"));
  EXPECT_FALSE(system->LookupFont(font, L"padded"));  // pieces are not trimmed
  ASSERT_TRUE(system->LookupFont(font, L"lang"));
  EXPECT_STREQ(L"G", font.face);  // fonts are not filtered by language

  // The face is set to a marker first, which shows that the next two failed lookups do not write
  // into the output.
  font.face = L"untouched";
  EXPECT_FALSE(system->LookupFont(font, L"unlisted"));
  EXPECT_FALSE(system->LookupFont(font, L"absent"));
  EXPECT_STREQ(L"untouched", font.face);
}

TEST(ResourceLookups, SkinImagePrefixOnlyAtTheStart) {
  ScratchKit kit;
  kit.Write(L"xml\\resource.xml", ResourceXml(R"(
    <res type="img" name="logo" file="skins\logo.png"/>
    <res type="img" name="a skin:b" file="odd.png"/>
  )"));
  DuiSystem* system = kit.Start();
  // A "skin:" prefix is stripped once and only at the start, and only in exactly this case. A name
  // that merely contains it is looked up as written.
  EXPECT_STREQ(L"skins\\logo.png", system->LookupSkinImage(L"logo"));
  EXPECT_STREQ(L"skins\\logo.png", system->LookupSkinImage(L"skin:logo"));
  EXPECT_STREQ(L"", system->LookupSkinImage(L"SKIN:logo"));
  EXPECT_STREQ(L"", system->LookupSkinImage(L"skin:skin:logo"));
  EXPECT_STREQ(L"odd.png", system->LookupSkinImage(L"a skin:b"));
  EXPECT_STREQ(L"", system->LookupSkinImage(L"missing"));
  // Images and xml files are kept in separate tables.
  EXPECT_STREQ(L"", system->LookupXmlFile(L"logo"));
}

TEST(ResourceLookups, StringReferencesExpand) {
  ScratchKit kit;
  kit.Write(L"xml\\resource.xml", ResourceXml(R"(
    <res type="str" name="APP_NAME" value="Tessamond"/>
    <res type="str" name="APP_VER" value="2.1"/>
    <res type="str" name="about" value="About [APP_NAME] [APP_VER]"/>
    <res type="str" name="nested" value="&lt;[APP_NAME]&gt;"/>
    <res type="str" name="leading" value="[APP_VER]!"/>
    <res type="str" name="zh" value="关于 [APP_NAME]"/>
  )"));
  DuiSystem* system = kit.Start();
  system->SetStringValue(L"added", L"new");

  struct Case {
    LPCWSTR text;
    LPCWSTR expanded;
  };
  // A reference is a bracketed name that matches a stored string exactly. Unknown, empty, unclosed
  // and lower-cased names stay as they are. In "[[APP_NAME]]" the inner pair expands and the outer
  // brackets remain. Stored values such as "about" and "nested" are expanded in turn, and nested's
  // entities were decoded when read.
  const Case cases[] = {
      {L"[APP_NAME] [APP_VER]", L"Tessamond 2.1"},
      {L"[MISSING] [APP_VER]", L"[MISSING] 2.1"},
      {L"[APP_NAME]/[APP_NAME]", L"Tessamond/Tessamond"},
      {L"x [nested]", L"x <Tessamond>"},
      {L"[about]", L"About Tessamond 2.1"},
      // A value that begins with a reference is inserted as stored.
      {L"[leading]", L"[APP_VER]!"},
      {L"a [leading]", L"a [APP_VER]!"},
      {L"[[APP_NAME]]", L"[Tessamond]"},
      {L"[]", L"[]"},
      {L"[APP_NAME", L"[APP_NAME"},
      {L"APP_NAME]", L"APP_NAME]"},
      {L"[app_name]", L"[app_name]"},
      {L"[zh]", L"关于 Tessamond"},
      {L"[added]", L"new"},
      {L"", L""},
  };
  for (const Case& c : cases) {
    CString text = c.text;
    system->ExpandStringReferences(text);
    EXPECT_STREQ(c.expanded, text) << kittest::Narrow(c.text);
  }
  // Expansion happens at lookup time, so LookupString reflects later SetStringValue calls.
  EXPECT_STREQ(L"About Tessamond 2.1", system->LookupString(L"about"));
  EXPECT_STREQ(L"", system->LookupString(L"missing"));

  system->SetStringValue(L"APP_NAME", L"Renamed");
  EXPECT_STREQ(L"About Renamed 2.1", system->LookupString(L"about"));
}

TEST(ResourceLookups, CyclicReferencesStopExpanding) {
  ScratchKit kit;
  kit.Start();
  // ObtainInstance returns the system that Start set up.
  DuiSystem* system = DuiSystem::ObtainInstance();
  system->SetStringValue(L"self", L"x[self]");
  system->SetStringValue(L"ping", L"1[pong]");
  system->SetStringValue(L"pong", L"2[ping]");
  system->SetStringValue(L"double", L"d[double][double]");
  system->SetStringValue(L"lead", L"[lead]");

  struct Case {
    LPCWSTR text;
    LPCWSTR prefix;
  };
  // Each cycle repeats its text until the expansion bound stops it. The result therefore starts
  // with at least eight copies and stays under 1<<20 characters. "lead" begins with a reference,
  // so it is inserted as stored and not expanded again.
  const Case cases[] = {
      {L"[self]", L"xxxxxxxx"},
      {L"[ping]", L"12121212"},
      {L"[double]", L"dddddddd"},
      {L"[lead]", L"[lead]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kittest::Narrow(c.text));
    CString text = c.text;
    system->ExpandStringReferences(text);
    EXPECT_EQ(0, text.Find(c.prefix));
    EXPECT_LT(text.GetLength(), 1 << 20);
  }
}

TEST(ResourceLookups, ExpansionStaysWithinItsBudget) {
  ScratchKit kit;
  kit.Start();
  DuiSystem* system = DuiSystem::ObtainInstance();
  // 30000 characters are stored here, so four copies (120000) go past the 64K bound used below,
  // while one copy fits.
  system->SetStringValue(L"big", CString(L'x', 30000));
  system->SetStringValue(L"fan", L"[big][big][big][big]");
  system->SetStringValue(L"A", L"[B][B][B][B]");
  system->SetStringValue(L"B", L"[A][A][A][A]");
  system->SetStringValue(L"name", L"value");

  // Texts full of brackets: a pass per "[" over the rest of the text would never end.
  const CString openings = CString(L'[', 1000000) + L"]";
  const CString unclosed = CString(L'[', 1000000) + L"[name";

  struct Case {
    const CString text;
    LPCWSTR prefix;
  };
  const Case cases[] = {
      {L"[fan]", L"[big]"},  // one replacement would grow past the bound: it is not made
      {L"<[big]>", L"<xxxx"},
      {L"[A]", L"["},  // "[A]" and "[B]" take turns at the start until the bound
      {openings, L"[[[["},
      {unclosed, L"[[[["},
      {L"[[name]", L"[value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kittest::Narrow(c.text.Left(20)));
    CString text = c.text;
    system->ExpandStringReferences(text);
    EXPECT_EQ(0, text.Find(c.prefix));
    // The bound is 65536 characters, or the input's own length when that is larger. Texts already
    // that long do not grow.
    EXPECT_LE(text.GetLength(), std::max(64 * 1024, c.text.GetLength()));
  }
}

TEST(SystemTags, LanguageTags) {
  struct Case {
    int languageId;
    LPCWSTR tag;
  };
  // Every id other than the listed zh ids falls back to en-us.
  const Case cases[] = {{1028, L"zh-tw"}, {3076, L"zh-tw"}, {4100, L"zh-tw"}, {2052, L"zh-cn"},
                        {1033, L"en-us"}, {1031, L"en-us"}, {0x0004, L"en-us"}};
  for (const Case& c : cases) EXPECT_STREQ(c.tag, DuiSystem::LanguageTagFor(c.languageId)) << c.languageId;

  ScratchKit kit;
  DuiSystem* system = kit.Start(L"", 2052);
  EXPECT_STREQ(L"zh-cn", DuiSystem::GetLanguageTag());
  system->SetLanguageId(0);  // the system's own language: en-us in the test prefix
  // Setting language 0 resolves through GetSystemDefaultLangID, so the current tag follows the
  // system's default language.
  EXPECT_STREQ(DuiSystem::LanguageTagFor(GetSystemDefaultLangID()), DuiSystem::GetLanguageTag());
}

// Language 0 is the system's default language for every filter and for the faces alike:
// a kit started with 0 on a Chinese system keeps the Chinese strings and includes.
TEST(SystemTags, LanguageZeroFollowsTheSystemLanguageInEveryFilter) {
  struct SystemLanguage {
    // The constructor installs a function that stands in for the system language. The destructor
    // clears it with nullptr so that later tests use the system's own language again.
    explicit SystemLanguage(LANGID (*source)()) { DuiSystem::SetSystemLanguageSource(source); }
    ~SystemLanguage() { DuiSystem::SetSystemLanguageSource(nullptr); }
  };
  struct Case {
    LANGID (*system)();
    const char* label;
    LPCWSTR greeting;  // the "str" entry kept
    LPCWSTR included;  // the value of "inc", read only through the include of that language
    LPCWSTR face;      // the face an empty font name gets on a system later than XP
  };
  const Case cases[] = {
      {[]() -> LANGID { return 2052; }, "zh-cn system", L"你好", L"zh-cn", L"微软雅黑"},
      {[]() -> LANGID { return 1028; }, "zh-tw system", L"您好", L"zh-tw", L"Segoe UI"},
      {[]() -> LANGID { return 1033; }, "en-us system", L"hello", L"en-us", L"Segoe UI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The source is set before the kit starts, because Start resolves language 0 through it.
    SystemLanguage language(c.system);
    ScratchKit kit;
    kit.Write(L"xml\\resource.xml", ResourceXml(R"(
      <res type="str" lang="zh-cn" name="greeting" value="你好"/>
      <res type="str" lang="zh-tw" name="greeting" value="您好"/>
      <res type="str" lang="en-us" name="greeting" value="hello"/>
      <res type="res" lang="zh-cn" file="xml\zh-cn.xml"/>
      <res type="res" lang="zh-tw" file="xml\zh-tw.xml"/>
      <res type="res" lang="en-us" file="xml\en-us.xml"/>
    )"));
    for (const char* tag : {"zh-cn", "zh-tw", "en-us"}) {
      kit.Write(CString((std::string("xml\\") + tag + ".xml").c_str()),
                ResourceXml(std::string("<res type=\"cfg\" name=\"inc\" value=\"") + tag + "\"/>"));
    }
    // With language 0 and each system tag, only that tag's greeting and include survive, and
    // GetLanguageTag reports that same tag.
    DuiSystem* system = kit.Start(L"", 0);
    EXPECT_STREQ(c.greeting, system->LookupString(L"greeting"));
    EXPECT_STREQ(c.included, system->LookupConfig(L"inc"));
    EXPECT_STREQ(c.included, DuiSystem::GetLanguageTag());
    // The face rule below applies only when the major version is above 5.
    ASSERT_GT(DuiSystem::QueryOsMajorVersion(), 5);
    EXPECT_STREQ(c.face, DuiSystem::ResolveFontFace(L""));
  }
}

TEST(SystemTags, OsTagsAndLists) {
  const DWORD nt = VER_PLATFORM_WIN32_NT;
  const DWORD nine = VER_PLATFORM_WIN32_WINDOWS;
  struct Case {
    DWORD platform, major, minor;
    LPCWSTR tag;
  };
  // Windows 9x tags depend on the minor version, NT 3 and 4 both give winnt, and any pair not
  // listed gives an empty tag.
  const Case cases[] = {
      {nine, 4, 0, L"win95"},   {nine, 4, 10, L"win98"}, {nine, 4, 90, L"winme"},  {nine, 4, 1, L""},
      {nt, 3, 51, L"winnt"},    {nt, 4, 0, L"winnt"},    {nt, 5, 0, L"win2000"},   {nt, 5, 1, L"winxp"},
      {nt, 5, 2, L"win2003"},   {nt, 6, 0, L"vista"},    {nt, 6, 1, L"win7"},      {nt, 6, 2, L"win8"},
      {nt, 6, 3, L""},          {nt, 10, 0, L""},        {VER_PLATFORM_WIN32s, 3, 1, L""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.tag, DuiSystem::OsTagFor(c.platform, c.major, c.minor)) << c.major << "." << c.minor;
  }

  struct ListCase {
    LPCWSTR list;
    LPCWSTR tag;
    BOOL listed;
  };
  // Lists split on commas, compare without regard to case and do not trim spaces. A leading or
  // middle empty piece matches an empty tag, while a trailing comma adds nothing that matches, and
  // an empty list matches nothing.
  const ListCase lists[] = {
      {L"winxp,win7", L"win7", TRUE}, {L"winxp,win7", L"win8", FALSE}, {L"WIN7", L"win7", TRUE},
      {L"win7 ", L"win7", FALSE},     {L" win7", L"win7", FALSE},      {L"win7,", L"win7", TRUE},
      {L"win8,", L"", FALSE},         {L",win8", L"", TRUE},           {L"", L"win7", FALSE},
      {L"win7,,winxp", L"winxp", TRUE},
  };
  for (const ListCase& c : lists) {
    EXPECT_EQ(c.listed, DuiSystem::IsOsInList(c.list, c.tag)) << kittest::Narrow(c.list);
  }

  // The test prefix reports Windows 7.
  EXPECT_EQ(6, DuiSystem::QueryOsMajorVersion());
  // Only the current tag is checked, and matching ignores case, so "Win7" counts.
  EXPECT_TRUE(DuiSystem::IsCurrentOsListed(L"winxp,Win7"));
  EXPECT_FALSE(DuiSystem::IsCurrentOsListed(L"winxp,win8"));
}

TEST(SystemTags, FontFaceForTheRunningSystem) {
  struct Case {
    LPCWSTR face;
    int major;
    LPCWSTR language;
    LPCWSTR chosen;
  };
  // An empty face becomes the zh-cn face for zh-cn and "Segoe UI" otherwise when the major version
  // is 6 or above, and "Tahoma" below that. Below 6, the exact names "Segoe UI" and the zh-cn face
  // become "Tahoma", but a differently cased name or any other face is kept. From 6 up, named
  // faces are kept.
  const Case cases[] = {
      {L"", 6, L"zh-cn", L"微软雅黑"},    {L"", 6, L"en-us", L"Segoe UI"},   {L"", 6, L"zh-tw", L"Segoe UI"},
      {L"", 5, L"zh-cn", L"Tahoma"},       {L"", 0, L"en-us", L"Tahoma"},      {L"Segoe UI", 5, L"en-us", L"Tahoma"},
      {L"微软雅黑", 5, L"zh-cn", L"Tahoma"}, {L"Segoe UI", 6, L"zh-cn", L"Segoe UI"},
      {L"微软雅黑", 10, L"en-us", L"微软雅黑"}, {L"segoe ui", 5, L"en-us", L"segoe ui"},
      {L"Arial", 5, L"en-us", L"Arial"},   {L"Arial", 6, L"zh-cn", L"Arial"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.chosen, DuiSystem::FontFaceFor(c.face, c.major, c.language))
        << kittest::Narrow(c.face) << " " << c.major;
  }

  ScratchKit kit;
  kit.Start(L"", 2052);
  // ResolveFontFace uses the current language tag, here zh-cn from 2052, together with the running
  // system's major version.
  EXPECT_STREQ(L"微软雅黑", DuiSystem::ResolveFontFace(L""));
  EXPECT_STREQ(L"Segoe UI", DuiSystem::ResolveFontFace(L"Segoe UI"));
}

}  // namespace
