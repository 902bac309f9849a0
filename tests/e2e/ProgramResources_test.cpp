// The resources the program's start-up relies on, read from the built Tessamond.exe: the
// empty dialog template every kit window is made from, the manifest and the version block;
// and the libraries the loader binds before the program's first line runs, read from its
// import tables.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/CString.h"

namespace {

// The built program in the folder TM_PROGRAM_DIR names, with a backslash added when the folder
// lacks one.
CString ProgramPath() {
  CString dir(TM_PROGRAM_DIR);
  if (dir.Right(1) != L"\\") dir += L'\\';
  return dir + L"Tessamond.exe";
}

class ProgramResources : public testing::Test {
 protected:
  HMODULE m_module = nullptr;

  void SetUp() override {
    // Loaded as a data file, the program's resources can be read without its code being prepared
    // to run or its imports bound.
    m_module = LoadLibraryExW(ProgramPath(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m_module, nullptr);
  }
  void TearDown() override {
    // Guarded because TearDown still runs after the assertion in SetUp failed and left no module.
    if (m_module != nullptr) FreeLibrary(m_module);
  }

  // The bytes of the resource of that type and id, copied out of the module so they outlive it;
  // empty when there is no such resource, which the size checks in the tests then catch.
  std::vector<BYTE> Resource(LPCWSTR type, UINT id) const {
    HRSRC info = FindResourceW(m_module, MAKEINTRESOURCEW(id), type);
    if (info == nullptr) return {};
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(m_module, info)));
    return std::vector<BYTE>(data, data + SizeofResource(m_module, info));
  }
};

// Reads an extended dialog template's header as the dialog manager does.
struct TemplateReader {
  // Every read advances this cursor, so the calls must follow the order of the template's fields.
  const BYTE* p;
  WORD Word() { WORD v; memcpy(&v, p, 2); p += 2; return v; }
  DWORD Dword() { DWORD v; memcpy(&v, p, 4); p += 4; return v; }
  BYTE Byte() { return *p++; }
  // A NUL-terminated UTF-16 string read one WORD at a time; the terminator is consumed as well.
  std::wstring Text() {
    std::wstring s;
    for (WORD c = Word(); c != 0; c = Word()) s.push_back(wchar_t(c));
    return s;
  }
};

TEST_F(ProgramResources, DialogTemplateIsTheEmptyPopupTheKitBuildsOn) {
  // Type 5 is RT_DIALOG.
  const std::vector<BYTE> bytes = Resource(MAKEINTRESOURCEW(5), 102);
  // 26 bytes hold the fixed header up to the height: 2+2+4+4+4 for version, signature, help id and
  // the two styles, then five WORDs for the control count, x, y, width and height.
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
  // Width 159 and height 70, in dialog units.
  EXPECT_EQ(r.Word(), 159);
  EXPECT_EQ(r.Word(), 70);
  EXPECT_EQ(r.Word(), 0);       // no menu
  // A zero WORD here selects the predefined dialog class, the "#32770" that ProgramRun's waits
  // look for.
  EXPECT_EQ(r.Word(), 0);       // the standard dialog class
  EXPECT_EQ(r.Text(), L"Tessamond");
  // The font fields are present only because DS_SETFONT is in the style; without it the template
  // would end after the title.
  EXPECT_EQ(r.Word(), 9);       // points
  EXPECT_EQ(r.Word(), 0);       // weight
  EXPECT_EQ(r.Byte(), 0);       // not italic
  EXPECT_EQ(r.Byte(), 1);       // DEFAULT_CHARSET
  EXPECT_EQ(r.Text(), L"MS Shell Dlg");
}

// The program file's PE headers and import tables, read from the file as it lies on disk.
class ProgramImage {
 public:
  // A file that cannot be opened returns before parsing. A file that is empty, 1 GiB or larger, or
  // reads short leaves m_bytes empty, so Parse finds no DOS header and Valid stays false.
  explicit ProgramImage(const CString& path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER size = {};
    DWORD read = 0;
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (LONGLONG(1) << 30)) {
      m_bytes.resize(size_t(size.QuadPart));
      if (!ReadFile(file, m_bytes.data(), DWORD(m_bytes.size()), &read, nullptr) || read != m_bytes.size()) {
        m_bytes.clear();
      }
    }
    CloseHandle(file);
    Parse();
  }

  bool Valid() const { return m_valid; }
  WORD Machine() const { return m_machine; }

  // The libraries the loader binds at start, in the order the import directory names them.
  std::vector<std::string> StartImports() const {
    std::vector<std::string> names;
    // The import directory is an array of descriptors ended by an all-zero one. The walk stops at
    // a zero Name or an entry that does not fit in the file, and an m_importRva of 0 gives an
    // empty list.
    for (DWORD at = m_importRva; at != 0; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
      const auto* entry = At<IMAGE_IMPORT_DESCRIPTOR>(at);
      if (entry == nullptr || entry->Name == 0) break;
      names.push_back(Lower(Text(entry->Name)));
    }
    return names;
  }

 private:
  // The whole file; every table is read from here, not from a loaded image.
  std::vector<char> m_bytes;
  bool m_valid = false;
  WORD m_machine = 0;
  DWORD m_importRva = 0;
  std::vector<IMAGE_SECTION_HEADER> m_sections;

  template <typename T>
  std::optional<T> Read(size_t offset) const {
    // Written as a subtraction so that offset plus sizeof(T) cannot wrap: with 100 bytes, offset
    // 98 and a 4-byte T, 100 - 98 = 2 < 4 gives nullopt.
    if (offset > m_bytes.size() || m_bytes.size() - offset < sizeof(T)) return std::nullopt;
    T value;
    memcpy(&value, m_bytes.data() + offset, sizeof(T));
    return value;
  }

  // The file offset of an address relative to the image base, if a section holds it.
  std::optional<size_t> Offset(DWORD rva) const {
    for (const IMAGE_SECTION_HEADER& s : m_sections) {
      // An address counts as inside a section up to the larger of its memory and file sizes.
      // Example: a section at 0x1000 with raw data at 0x400 maps address 0x1234 to offset 0x400 +
      // 0x234 = 0x634.
      const DWORD size = std::max(s.Misc.VirtualSize, s.SizeOfRawData);
      if (rva >= s.VirtualAddress && rva - s.VirtualAddress < size) {
        return size_t(s.PointerToRawData) + (rva - s.VirtualAddress);
      }
    }
    return std::nullopt;
  }

  template <typename T>
  const T* At(DWORD rva) const {
    const std::optional<size_t> offset = Offset(rva);
    // The pointer aims into m_bytes, so it stays usable only while this object lives.
    if (!offset || *offset > m_bytes.size() || m_bytes.size() - *offset < sizeof(T)) return nullptr;
    return reinterpret_cast<const T*>(m_bytes.data() + *offset);
  }

  // Reads up to the first NUL or the end of the file; an address no section holds starts at the
  // end and gives "".
  std::string Text(DWORD rva) const {
    const std::optional<size_t> offset = Offset(rva);
    std::string text;
    for (size_t i = offset.value_or(m_bytes.size()); i < m_bytes.size() && m_bytes[i] != '\0'; ++i) {
      text.push_back(m_bytes[i]);
    }
    return text;
  }

  // Changes only ASCII letters, so "KERNEL32.dll" becomes "kernel32.dll" and every other byte is
  // kept.
  static std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return text;
  }

  void Parse() {
    // The DOS header's e_lfanew gives the offset of the "PE\0\0" signature; the file header
    // follows 4 bytes later, and the optional header comes right after it.
    const auto dos = Read<IMAGE_DOS_HEADER>(0);
    if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    const size_t nt = size_t(dos->e_lfanew);
    const auto signature = Read<DWORD>(nt);
    const auto file = Read<IMAGE_FILE_HEADER>(nt + 4);
    if (!signature || *signature != IMAGE_NT_SIGNATURE || !file) return;
    m_machine = file->Machine;
    const size_t optional = nt + 4 + sizeof(IMAGE_FILE_HEADER);
    const auto magic = Read<WORD>(optional);
    if (!magic) return;
    const IMAGE_DATA_DIRECTORY* directories = nullptr;
    DWORD directoryCount = 0;
    std::optional<IMAGE_OPTIONAL_HEADER64> header64;
    std::optional<IMAGE_OPTIONAL_HEADER32> header32;
    // The magic picks the layout to read, since the 32- and 64-bit optional headers place the data
    // directories at different offsets.
    if (*magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC && (header64 = Read<IMAGE_OPTIONAL_HEADER64>(optional))) {
      directories = header64->DataDirectory;
      directoryCount = header64->NumberOfRvaAndSizes;
    } else if (*magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC && (header32 = Read<IMAGE_OPTIONAL_HEADER32>(optional))) {
      directories = header32->DataDirectory;
      directoryCount = header32->NumberOfRvaAndSizes;
    } else {
      return;
    }
    // IMAGE_DIRECTORY_ENTRY_IMPORT is index 1, so at least two directories must be declared before
    // it is read; otherwise m_importRva stays 0.
    if (directoryCount > IMAGE_DIRECTORY_ENTRY_IMPORT) m_importRva = directories[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    // The section table starts after the size the file header states for the optional header, not
    // after sizeof the struct.
    const size_t sections = optional + file->SizeOfOptionalHeader;
    for (WORD i = 0; i < file->NumberOfSections; ++i) {
      const auto section = Read<IMAGE_SECTION_HEADER>(sections + i * sizeof(IMAGE_SECTION_HEADER));
      if (!section) return;
      m_sections.push_back(*section);
    }
    // Set only after every section header was read; a file cut short inside the table stays not
    // valid.
    m_valid = true;
  }
};

// Names separated by single spaces; an empty list gives "".
std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

TEST_F(ProgramResources, ManifestAsksForNoElevationAndDeclaresDpiAwareness) {
  // Type 24 is RT_MANIFEST, and id 1 is the manifest Windows applies to an executable when its
  // process starts.
  const std::vector<BYTE> bytes = Resource(MAKEINTRESOURCEW(24), 1);
  const std::string manifest(bytes.begin(), bytes.end());
  // Matched as exact text, so a change of attribute order or spacing fails the test too.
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
  // 0x0804 is the language id of Chinese (PRC), and 936 is the code page that goes with it.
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
    // The table key is the language then the code page, in hex: 0804 and 03a8, and 0x03a8 is 936.
    const CString query = CString(L"\\StringFileInfo\\080403a8\\") + s.key;
    ASSERT_TRUE(VerQueryValueW(block.data(), query, reinterpret_cast<void**>(const_cast<LPWSTR*>(&text)), &length))
        << s.key;
    EXPECT_STREQ(text, s.value) << s.key;
  }
}

// Windows binds a program's own manifest only when the architecture it names is the
// program's.
TEST_F(ProgramResources, ManifestNamesTheArchitectureTheProgramIsBuiltFor) {
  const std::vector<BYTE> bytes = Resource(MAKEINTRESOURCEW(24), 1);
  const std::string manifest(bytes.begin(), bytes.end());
  const size_t identity = manifest.find("<assemblyIdentity ");
  ASSERT_NE(identity, std::string::npos);
  // The text from "<assemblyIdentity " to the next '>', so only this element's attributes are
  // searched.
  const std::string element = manifest.substr(identity, manifest.find('>', identity) - identity);
  const std::string key = "processorArchitecture=\"";
  const size_t at = element.find(key);
  ASSERT_NE(at, std::string::npos) << element;
  // The text between the quotes: processorArchitecture="amd64" yields amd64.
  const std::string named = element.substr(at + key.size(), element.find('"', at + key.size()) - at - key.size());

  const ProgramImage image(ProgramPath());
  ASSERT_TRUE(image.Valid());
  // Only x86 and x64 builds are expected; any other machine value fails the test.
  switch (image.Machine()) {
    case IMAGE_FILE_MACHINE_I386: EXPECT_EQ(named, "x86"); break;
    case IMAGE_FILE_MACHINE_AMD64: EXPECT_EQ(named, "amd64"); break;
    default: ADD_FAILURE() << "unexpected machine " << image.Machine() << ", manifest names " << named;
  }
}

// The libraries kept out of the start (platform/LateBound.cpp loads each on the first call):
// a call into one of them that it does not define is bound through the ordinary import
// library instead, which puts the library back in the import directory.
TEST(ProgramImports, LibrariesBoundOnFirstCallAreNotLoadedAtStart) {
  const ProgramImage image(ProgramPath());
  ASSERT_TRUE(image.Valid());
  // Already lower-cased by StartImports, so comparing with lower-case names ignores the case the
  // linker wrote.
  const std::vector<std::string> atStart = image.StartImports();
  // Shown with the test's output: the libraries every start pays for.
  std::printf("bound at start: %s\n", Joined(atStart).c_str());
  for (const char* name : {"kernel32.dll", "user32.dll"}) {
    // Exactly one: a library named twice in the import directory fails as much as a missing one.
    EXPECT_EQ(std::count(atStart.begin(), atStart.end(), name), 1) << name << " missing from " << Joined(atStart);
  }
  for (const char* name : {"comdlg32.dll", "comctl32.dll", "iphlpapi.dll"}) {
    EXPECT_EQ(std::count(atStart.begin(), atStart.end(), name), 0) << name << " is bound at start: " << Joined(atStart);
  }
}

}  // namespace
