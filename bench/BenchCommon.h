// What the benchmarks share: where they lie, how they read their counts from the command
// line, and how they sum up the runs.
#pragma once

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/CString.h"

namespace bench {

// The folder of the running benchmark, with a trailing "\".
inline CString ProgramFolder() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  PathRemoveFileSpecW(path);
  return CString(path) + L"\\";
}

// The number after each "--name" on the command line (at least 1) into the int given.
inline void ReadCountOptions(std::initializer_list<std::pair<LPCWSTR, int*>> options) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 1; argv != nullptr && i + 1 < argc; i += 2) {
    const int value = std::max(1, _wtoi(argv[i + 1]));
    for (const auto& [name, count] : options) {
      if (wcscmp(argv[i], name) == 0) *count = value;
    }
  }
  LocalFree(argv);
}

// The resource index's text with its log threshold at DEBUG: a traced run writes its
// start-up steps and what each load did. False when the index names no log level.
inline bool WithDebugLogLevel(std::string& index) {
  const std::string key = "name=\"loglevel\" value=\"";
  const size_t at = index.find(key);
  if (at == std::string::npos) return false;
  const size_t valueStart = at + key.size();
  const size_t valueEnd = index.find('"', valueStart);
  if (valueEnd == std::string::npos) return false;
  index.replace(valueStart, valueEnd - valueStart, 1, '1');
  return true;
}

// The median of the runs, with the lowest and highest value.
struct Spread {
  double median = 0;
  double low = 0;
  double high = 0;
};

inline Spread SpreadOf(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  const double median = values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
  return Spread{median, values.front(), values.back()};
}

}  // namespace bench
