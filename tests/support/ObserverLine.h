// The test modules (the UI plug-in and the ActiveX object) tell a test what they were asked
// through an observer the test installs: one formatted line a call, made here.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <string>

#include "platform/WideFormat.h"

namespace testsupport {

template <typename Observer>
void TellObserver(Observer observer, LPCWSTR format, va_list args) {
  if (observer == nullptr) return;
  const std::wstring line = platform::FormatWideV(format, args);
  observer(line.c_str());
}

}  // namespace testsupport
