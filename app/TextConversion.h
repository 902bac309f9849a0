// Numbers as the narrow decimal text the settings keep them in.
#pragma once

#include <string>

// The number in decimal: a minus sign for negative numbers, no leading zeros, no group
// separators, whatever the locale.
std::string IntToDecimalString(int value);
