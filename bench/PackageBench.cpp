// What a UI package full of large members costs the settings window, next to the package
// the build packs, measured in the same run:
//
//   sound     the package the build packs
//   zeros     the same, its main dialog also showing N members of 4 MiB of zeros each
//             (packed to a few kilobytes)
//   lying     the same, its main dialog showing 4 members 100 times each whose directory
//             says 4 MiB and whose data unpacks to a few bytes
//   richedit  the same, its main dialog also holding a rich edit whose title is N short
//             lines
//
//   start to first paint  from CreateProcess until the main window is visible with nothing
//                         left to paint
//
// The programs run in turn, several times (medians are printed, with the lowest and
// highest value), each from a folder of its own, and are closed by the system close
// command.
//
//   PackageBench [--runs N] [--members N] [--lines N]
//
// It is not a test: it asserts no times. Exit code 0 when every run could be measured.
#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchCommon.h"
#include "tests/e2e/DialogLayout.h"
#include "tests/e2e/PackageRewrite.h"
#include "tests/e2e/ProgramRun.h"
#include "tests/e2e/UiPackageFile.h"
#include "tests/kit/PackageBuilder.h"
#include "tests/support/TestPaths.h"

namespace {

using bench::ProgramFolder;
using bench::Spread;
using bench::SpreadOf;

constexpr DWORD kTimeoutMs = 300000;
constexpr DWORD kLargeMember = 0x400000;

struct Options {
  int runs = 3;
  int members = 1200;
  int lines = 50000;
};

// A member whose deflated bytes are given, the directory stating the size and CRC-32
// given.
e2e::PackageMember Prepacked(const std::string& name, const std::string& packed, DWORD size, DWORD crc) {
  e2e::PackageMember member;
  member.name = name;
  member.packed = packed;
  member.statedSize = size;
  member.statedCrc = crc;
  return member;
}

// The built package's members with the main dialog showing each of the pictures named
// (one "img" control a name), and those members added.
std::string PackageShowing(std::vector<e2e::PackageMember> members, const CString& mainFile,
                           const std::vector<std::string>& shown, const std::vector<e2e::PackageMember>& added,
                           const std::string& more = std::string()) {
  e2e::PackageMember* main = e2e::FindPackageMember(members, mainFile);
  if (main != nullptr) {
    std::string controls = more;
    for (const std::string& name : shown) {
      controls += "<img pos=\"0,0\" width=\"1\" height=\"1\" image=\"" + name + "\" response=\"0\" />\n";
    }
    const size_t body = main->bytes.rfind("</body>");
    if (body != std::string::npos) main->bytes.insert(body, controls);
  }
  members.insert(members.end(), added.begin(), added.end());
  return e2e::BuildPackage(members);
}

// The folder beside this tool that holds a copy of the program and the package given.
bool PrepareFolder(LPCWSTR name, const std::string& package, CString& exe) {
  const CString build = ProgramFolder() + L"..\\";
  const CString folder = ProgramFolder() + name + L"\\";
  CreateDirectoryW(folder, nullptr);
  exe = folder + L"Tessamond.exe";
  return CopyFileW(build + L"Tessamond.exe", exe, FALSE) &&
         testsupport::WriteFileBytes(folder + L"Tessamond.ui", package);
}

// Milliseconds from the start to the main window's first paint; negative when it did not
// come.
double StartToPaint(const CString& exe, const CString& title) {
  e2e::ProgramRun run;
  if (!run.Start(exe)) return -1;
  HWND window = run.WaitForDialog(kTimeoutMs, title);
  if (window == nullptr || !run.WaitForPaint(window, kTimeoutMs)) return -1;
  const double ms = e2e::CounterToMs(run.GetStartCounter(), e2e::ReadCounter());
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  if (!run.WaitForExit(30000)) run.Kill();
  return ms;
}

Options ReadOptions() {
  Options options;
  bench::ReadCountOptions({{L"--runs", &options.runs}, {L"--members", &options.members}, {L"--lines", &options.lines}});
  return options;
}

}  // namespace

int main() {
  const Options options = ReadOptions();
  const CString builtPackage = ProgramFolder() + L"..\\Tessamond.ui";
  std::vector<e2e::PackageMember> sound;
  e2e::DialogLayout layout;
  if (!e2e::ReadPackageMembers(builtPackage, sound) || !layout.LoadFromPackage(builtPackage, L"dlg_main")) {
    fputs("PackageBench: Tessamond.exe and Tessamond.ui must be built first\n", stderr);
    return 1;
  }
  e2e::UiPackageFile index;
  const CString mainFile = index.Open(builtPackage) ? index.LookupXmlEntry(L"dlg_main") : CString();

  // The zeros: one deflate stream stored under every name.
  const std::string zeros(kLargeMember, '\0');
  const std::string packedZeros = kittest::RawDeflate(zeros);
  const DWORD zerosCrc = crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(zeros.data()), uInt(zeros.size()));
  std::vector<std::string> zeroNames;
  std::vector<e2e::PackageMember> zeroMembers;
  for (int i = 0; i < options.members; ++i) {
    char name[32];
    snprintf(name, sizeof(name), "skins/z%04d.png", i);
    zeroNames.push_back(name);
    zeroMembers.push_back(Prepacked(name, packedZeros, kLargeMember, zerosCrc));
  }
  // The lying members: a few bytes, said to be 4 MiB.
  const std::string few = "a few bytes";
  std::vector<std::string> lyingNames;
  std::vector<e2e::PackageMember> lyingMembers;
  for (int i = 0; i < 4; ++i) {
    const std::string name = "skins/lie" + std::to_string(i) + ".png";
    lyingMembers.push_back(Prepacked(name, kittest::RawDeflate(few), kLargeMember, 0));
    for (int j = 0; j < 100; ++j) lyingNames.push_back(name);
  }

  // The rich edit: short numbered lines, as a log pasted into a skin would give.
  std::string richEdit = "<richedit pos=\"20,60,400,300\" multiline=\"1\" title=\"";
  for (int i = 0; i < options.lines; ++i) richEdit += "line " + std::to_string(i) + "&#10;";
  richEdit += "\"/>\n";

  struct Variant {
    LPCWSTR folder;
    const char* what;
    std::string package;
    CString exe;
    std::vector<double> ms;
  };
  Variant variants[] = {
      {L"package-sound", "sound", PackageShowing(sound, mainFile, {}, {}), CString(), {}},
      {L"package-zeros", "zeros", PackageShowing(sound, mainFile, zeroNames, zeroMembers), CString(), {}},
      {L"package-lying", "lying", PackageShowing(sound, mainFile, lyingNames, lyingMembers), CString(), {}},
      {L"package-richedit", "richedit", PackageShowing(sound, mainFile, {}, {}, richEdit), CString(), {}},
  };
  for (Variant& v : variants) {
    if (!PrepareFolder(v.folder, v.package, v.exe)) {
      fprintf(stderr, "PackageBench: the folder for %s could not be written\n", v.what);
      return 1;
    }
  }
  for (int run = 0; run < options.runs; ++run) {
    for (Variant& v : variants) {
      const double ms = StartToPaint(v.exe, layout.GetTitle());
      if (ms < 0) {
        fprintf(stderr, "PackageBench: the %s package's window did not come\n", v.what);
        return 2;
      }
      v.ms.push_back(ms);
    }
  }

  printf("start to first paint, medians of %d runs [lowest-highest]; %d members of 4 MiB of zeros; a rich edit of %d "
         "lines\n",
         options.runs, options.members, options.lines);
  const Spread base = SpreadOf(variants[0].ms);
  for (const Variant& v : variants) {
    const Spread s = SpreadOf(v.ms);
    printf("%-8s %9.1f ms [%9.1f-%9.1f]  %+9.1f ms  x%.2f\n", v.what, s.median, s.low, s.high, s.median - base.median,
           base.median > 0 ? s.median / base.median : 0.0);
  }
  return 0;
}
