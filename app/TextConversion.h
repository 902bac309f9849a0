// Conversions between the text forms the settings use: UTF-8 in the settings file, UTF-16
// in the dialog, and narrow decimal strings for the numeric choices.
#pragma once

#include <string>

#include "platform/CString.h"

// UTF-8 bytes to UTF-16. Malformed sequences become U+FFFD.
CString Utf8ToWide(const std::string& utf8);

// UTF-16 to UTF-8 bytes. A lone surrogate becomes U+FFFD.
std::string WideToUtf8(const CString& wide);

// The number in decimal: a minus sign for negative numbers, no leading zeros, no group
// separators, whatever the locale.
std::string IntToDecimalString(int value);
