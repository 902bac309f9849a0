// Numbers as the narrow decimal text the settings keep them in.
#pragma once

#include <string>

// The number in decimal: a minus sign for negative numbers, no leading zeros, no group
// separators, whatever the locale.
std::string IntToDecimalString(int value);

// What a narrow setting's text holds as a number.
enum class DecimalText { kNumber, kNotANumber, kOutOfRange };

// Reads a number as the settings keep it: leading white space, an optional sign and the
// digits, up to the first character that is not one (what atoi reads). value is set only
// for kNumber; a number that does not fit an int is kOutOfRange.
DecimalText ReadDecimalInt(const std::string& text, int& value);
