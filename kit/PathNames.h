// Names that must not be opened when a package hands them in. A name from markup or the
// resource index is also tried as a path of its own, and on Windows opening, or only
// asking about, "\\host\share\x.png" or "//host/x" signs in to that host with the user's
// credentials; "\\?\" and "\\.\" names reach devices and skip the checks made on names.
#pragma once

namespace kit {

// Whether name names a device in every folder: its last part, before any extension and
// trailing spaces, is CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9 or LPT0-9 (any case).
bool IsDeviceFileName(const wchar_t* name);

// Whether name reaches beyond this machine's files: it begins with two separators ("\" or
// "/" in any mix: a network share, "\\?\" or "\\.\"), with the object prefix "\??\", or
// its last part is a device name. Drive and relative paths are local.
bool IsNetworkOrDeviceName(const wchar_t* name);

}  // namespace kit
