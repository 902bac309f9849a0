// The resources the program's start-up relies on, read from the built Tessamond.exe: the
// empty dialog template every kit window is made from, the manifest and the version block.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CString.h"

namespace {

CString ProgramPath() {
  CString dir(TM_PROGRAM_DIR);
  if (dir.Right(1) != L"\\") dir += L'\\';
  return dir + L"Tessamond.exe";
}

class ProgramResources : public testing::Test {
 protected:
  HMODULE m_module = nullptr;

  void SetUp() override {
    m_module = LoadLibraryExW(ProgramPath(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m_module, nullptr);
  }
  void TearDown() override {
    if (m_module != nullptr) FreeLibrary(m_module);
  }

  std::vector<BYTE> Resource(LPCWSTR type, UINT id) const {
    HRSRC info = FindResourceW(m_module, MAKEINTRESOURCEW(id), type);
    if (info == nullptr) return {};
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(m_module, info)));
    return std::vector<BYTE>(data, data + SizeofResource(m_module, info));
  }
};

// Reads an extended dialog template's header as the dialog manager does.
struct TemplateReader {
  const BYTE* p;
  WORD Word() { WORD v; memcpy(&v, p, 2); p += 2; return v; }
  DWORD Dword() { DWORD v; memcpy(&v, p, 4); p += 4; return v; }
  BYTE Byte() { return *p++; }
  std::wstring Text() {
    std::wstring s;
    for (WORD c = Word(); c != 0; c = Word()) s.push_back(wchar_t(c));
    return s;
  }
};

TEST_F(ProgramResources, DialogTemplateIsTheEmptyPopupTheKitBuildsOn) {
  const std::vector<BYTE> bytes = Resource(MAKEINTRESOURCEW(5), 102);
  ASSERT_GE(bytes.size(), 26u);
  TemplateReader r{bytes.data()};
  EXPECT_EQ(r.Word(), 1);       // extended template
  EXPECT_EQ(r.Word(), 0xFFFF);
  r.Dword();                    // help id
  EXPECT_EQ(r.Dword(), DWORD(WS_EX_APPWINDOW));
  EXPECT_EQ(r.Dword(), DWORD(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS));
  EXPECT_EQ(r.Word(), 0);       // no controls
  EXPECT_EQ(r.Word(), 0);
  EXPECT_EQ(r.Word(), 0);
  EXPECT_EQ(r.Word(), 159);
  EXPECT_EQ(r.Word(), 70);
  EXPECT_EQ(r.Word(), 0);       // no menu
  EXPECT_EQ(r.Word(), 0);       // the standard dialog class
  EXPECT_EQ(r.Text(), L"Tessamond");
  EXPECT_EQ(r.Word(), 9);       // points
  EXPECT_EQ(r.Word(), 0);       // weight
  EXPECT_EQ(r.Byte(), 0);       // not italic
  EXPECT_EQ(r.Byte(), 1);       // DEFAULT_CHARSET
  EXPECT_EQ(r.Text(), L"MS Shell Dlg");
}

TEST_F(ProgramResources, ManifestAsksForNoElevationAndDeclaresDpiAwareness) {
  const std::vector<BYTE> bytes = Resource(MAKEINTRESOURCEW(24), 1);
  const std::string manifest(bytes.begin(), bytes.end());
  EXPECT_NE(manifest.find(R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)"), std::string::npos);
  EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos);
}

TEST_F(ProgramResources, VersionBlockNamesTheProgramInChinesePrc) {
  const CString path = ProgramPath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                             &length));
  ASSERT_GE(length, 4u);
  EXPECT_EQ(translation[0], 0x0804);
  EXPECT_EQ(translation[1], 936);

  const struct {
    LPCWSTR key;
    LPCWSTR value;
  } strings[] = {
      {L"FileDescription", L"Tessamond"}, {L"InternalName", L"Tessamond"},   {L"ProductName", L"Tessamond"},
      {L"OriginalFilename", L"Tessamond.exe"}, {L"FileVersion", L"1.0.0.1"}, {L"ProductVersion", L"1.0.0.1"},
  };
  for (const auto& s : strings) {
    LPCWSTR text = nullptr;
    const CString query = CString(L"\\StringFileInfo\\080403a8\\") + s.key;
    ASSERT_TRUE(VerQueryValueW(block.data(), query, reinterpret_cast<void**>(const_cast<LPWSTR*>(&text)), &length))
        << s.key;
    EXPECT_STREQ(text, s.value) << s.key;
  }
}

}  // namespace
