// The module that the program's own resources (pictures, icons) are loaded from.
//
// It is the executable unless the program names another one, for instance a module that
// holds its resources alone. Read and set on the UI thread.
#pragma once

#include <windows.h>

namespace platform {

HMODULE ResourceModule();
// NULL goes back to the executable.
void SetResourceModule(HMODULE module);

}  // namespace platform
