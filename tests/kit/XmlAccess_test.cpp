/*
 * Exercises the XML wrapper over pugixml. XmlDocumentHolder loads text or files under named option
 * sets and reports pugi status codes, and node and attribute handles walk the loaded tree. The
 * tests cover how each option set treats references and CDATA, and encoding detection for UTF-8
 * and UTF-16 files under non-ASCII paths. They also check that a failed load empties the document,
 * that empty handles answer empty strings rather than null, and how any-kind and named navigation
 * differ.
 */
#include "kit/XmlAccess.h"

#include <gtest/gtest.h>

#include "tests/support/TestPaths.h"

namespace {

// One input holds a reference in an attribute, a tab in another attribute, a CDATA section and
// text with a reference, so each mode's differences show in a single document.
const wchar_t kEntityXml[] =
    L"<root a=\"x&amp;y\" t=\"1\t2\"><![CDATA[cd]]>text&lt;</root>";

TEST(XmlAccess, ParseModesTreatEntitiesAndCdataDifferently) {
  struct Case {
    unsigned int options;
    LPCWSTR attribute;
    LPCWSTR tab;
    LPCWSTR firstText;
  };
  const Case cases[] = {
      // Minimal: references stay as written, CDATA is skipped.
      {XmlDocumentHolder::kParseMinimal, L"x&amp;y", L"1\t2", L"text&lt;"},
      // Default: references expanded, CDATA kept; attribute whitespace conversion is
      // always cleared, so the tab survives.
      {XmlDocumentHolder::kParseDefault, L"x&y", L"1\t2", L"cd"},
      {XmlDocumentHolder::kParseFile, L"x&y", L"1\t2", L"cd"},
  };
  for (const Case& c : cases) {
    // The options value is traced so a failing case can be identified.
    SCOPED_TRACE(c.options);
    XmlDocumentHolder doc;
    ASSERT_EQ(pugi::status_ok, doc.LoadFromText(kEntityXml, c.options).status);
    XmlNodeHandle root = doc.GetChild(L"root");
    EXPECT_STREQ(c.attribute, root.GetAttribute(L"a").GetValue());
    EXPECT_STREQ(c.tab, root.GetAttribute(L"t").GetValue());
    // The first child is the CDATA node when CDATA is kept and the text node when it is skipped.
    EXPECT_STREQ(c.firstText, root.GetFirstChild().GetValue());
  }
}

TEST(XmlAccess, FileOnDiskExpandsEntitiesAndDetectsEncoding) {
  testsupport::ScratchDir dir;
  // A folder and a file with Chinese names, UTF-8 content without a declaration.
  CString folder = dir.File(L"界面");
  ASSERT_TRUE(CreateDirectoryW(folder, nullptr));
  CString utf8Path = folder + L"\\资源.xml";
  ASSERT_TRUE(testsupport::WriteFileBytes(
      utf8Path, "<root a=\"x&amp;y\" zh=\"\xE4\xB8\xAD\xE6\x96\x87\"><![CDATA[cd]]></root>"));
  XmlDocumentHolder doc;
  // No byte-order mark is written, so UTF-8 must be recognised from the bytes alone.
  ASSERT_EQ(pugi::status_ok, doc.LoadFromFile(utf8Path).status);
  XmlNodeHandle root = doc.GetChild(L"root");
  EXPECT_STREQ(L"x&y", root.GetAttribute(L"a").GetValue());
  EXPECT_STREQ(L"中文", root.GetAttribute(L"zh").GetValue());
  EXPECT_STREQ(L"cd", root.GetFirstChild().GetValue());

  // UTF-16 with a byte-order mark.
  std::string utf16("\xFF\xFE", 2);
  // Each UTF-16 code unit is written low byte first, matching the FF FE mark. Every character here
  // fits in one unit.
  for (wchar_t ch : std::wstring(L"<root v=\"中\"/>")) {
    utf16.push_back(static_cast<char>(ch & 0xFF));
    utf16.push_back(static_cast<char>(ch >> 8));
  }
  CString utf16Path = dir.File(L"wide.xml");
  ASSERT_TRUE(testsupport::WriteFileBytes(utf16Path, utf16));
  // Reloading the same holder replaces the earlier document.
  ASSERT_EQ(pugi::status_ok, doc.LoadFromFile(utf16Path).status);
  EXPECT_STREQ(L"中", doc.GetChild(L"root").GetAttribute(L"v").GetValue());
}

TEST(XmlAccess, FailedLoadsReportStatusAndLeaveAnEmptyDocument) {
  XmlDocumentHolder doc;
  ASSERT_EQ(pugi::status_ok, doc.LoadFromText(L"<dlg/>", 0).status);
  ASSERT_TRUE(doc.GetChild(L"dlg").IsValid());

  // Text without an element fails, and the dlg element loaded before is gone.
  EXPECT_EQ(pugi::status_no_document_element, doc.LoadFromText(L"just text", 0).status);
  EXPECT_FALSE(doc.GetChild(L"dlg").IsValid());

  ASSERT_EQ(pugi::status_ok, doc.LoadFromText(L"<dlg/>", 0).status);
  // A missing file also clears the document loaded just before.
  EXPECT_EQ(pugi::status_file_not_found, doc.LoadFromFile(L"Z:\\no\\such\\file.xml").status);
  EXPECT_FALSE(doc.GetChild(L"dlg").IsValid());

  // Malformed, empty and null input all fail. Only that the status is not ok is checked.
  EXPECT_NE(pugi::status_ok, doc.LoadFromText(L"<root><open></root>", 0).status);
  EXPECT_NE(pugi::status_ok, doc.LoadFromText(L"", 0).status);
  EXPECT_NE(pugi::status_ok, doc.LoadFromText(nullptr, 0).status);
}

TEST(XmlAccess, EmptyHandlesAnswerEmptyTextNeverNull) {
  XmlNodeHandle node;
  XmlAttributeHandle attribute;
  EXPECT_FALSE(node.IsValid());
  EXPECT_FALSE(attribute.IsValid());
  // Every accessor of an empty handle must return a non-null empty string, and every navigation
  // must return another invalid handle.
  ASSERT_NE(nullptr, node.GetName());
  ASSERT_NE(nullptr, node.GetValue());
  ASSERT_NE(nullptr, attribute.GetName());
  ASSERT_NE(nullptr, attribute.GetValue());
  EXPECT_STREQ(L"", node.GetName());
  EXPECT_STREQ(L"", node.GetValue());
  EXPECT_STREQ(L"", attribute.GetName());
  EXPECT_STREQ(L"", attribute.GetValue());
  EXPECT_FALSE(node.GetFirstChild().IsValid());
  EXPECT_FALSE(node.GetLastChild().IsValid());
  EXPECT_FALSE(node.GetNextSibling().IsValid());
  EXPECT_FALSE(node.GetChild(L"x").IsValid());
  EXPECT_FALSE(node.GetNextSiblingNamed(L"x").IsValid());
  EXPECT_FALSE(node.GetFirstAttribute().IsValid());
  EXPECT_STREQ(L"", node.GetAttribute(L"x").GetValue());
  EXPECT_FALSE(attribute.GetNext().IsValid());
}

TEST(XmlAccess, NavigationOverElementsTextAndAttributes) {
  XmlDocumentHolder doc;
  ASSERT_EQ(pugi::status_ok,
            doc.LoadFromText(L"<dlg name=\"main\" Name=\"upper\" width=\"10\">lead<base/>"
                             L"<body><button/></body>mid<body id=\"2\"/></dlg>",
                             XmlDocumentHolder::kParseDefault)
                .status);
  XmlNodeHandle dlg = doc.GetChild(L"dlg");
  ASSERT_TRUE(dlg.IsValid());
  EXPECT_STREQ(L"dlg", dlg.GetName());
  EXPECT_STREQ(L"", dlg.GetValue());  // an element has no value of its own
  // Element lookup is case-sensitive, so DLG does not find dlg.
  EXPECT_FALSE(doc.GetChild(L"DLG").IsValid());

  // Attribute names compare exactly.
  EXPECT_STREQ(L"main", dlg.GetAttribute(L"name").GetValue());
  EXPECT_STREQ(L"upper", dlg.GetAttribute(L"Name").GetValue());
  EXPECT_FALSE(dlg.GetAttribute(L"NAME").IsValid());
  EXPECT_STREQ(L"", dlg.GetAttribute(L"NAME").GetValue());

  std::wstring names;
  // Attributes are walked in document order, and an invalid handle ends the loop.
  for (XmlAttributeHandle a = dlg.GetFirstAttribute(); a.IsValid(); a = a.GetNext()) {
    names += a.GetName();
    names += L';';
  }
  EXPECT_EQ(L"name;Name;width;", names);

  // Any-kind navigation sees the text nodes; named navigation sees elements only.
  XmlNodeHandle first = dlg.GetFirstChild();
  // The first child is the text node lead: its name is empty and its value holds the text.
  EXPECT_STREQ(L"", first.GetName());
  EXPECT_STREQ(L"lead", first.GetValue());
  EXPECT_STREQ(L"base", first.GetNextSibling().GetName());
  // The second body is last, since no text follows it.
  EXPECT_STREQ(L"body", dlg.GetLastChild().GetName());
  XmlNodeHandle body = dlg.GetChild(L"body");
  EXPECT_STREQ(L"button", body.GetFirstChild().GetName());
  // GetNextSiblingNamed skips the text node mid and finds the second body.
  XmlNodeHandle secondBody = body.GetNextSiblingNamed(L"body");
  EXPECT_STREQ(L"2", secondBody.GetAttribute(L"id").GetValue());
  EXPECT_FALSE(secondBody.GetNextSiblingNamed(L"body").IsValid());
  // GetNextSibling, by contrast, stops at that text node.
  EXPECT_STREQ(L"mid", body.GetNextSibling().GetValue());
}

}  // namespace
