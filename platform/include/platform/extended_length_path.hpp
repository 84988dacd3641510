#pragma once
// Windows paths of the extended-length form "\\?\C:\…", which bypass the usual path rules.
// Pure text work, so it is built and tested on every system.

#include <string>
#include <string_view>

namespace hub::platform {

// `path` without its "\\?\" prefix when the plain drive path means exactly the same file:
// at most 260 UTF-16 units in all, a drive letter and its root followed only by plain
// names, each non-empty, at most 255 units, valid UTF-16, free of control characters and
// of " * / : < > ? \ |, not ending in a blank or a dot, and not a reserved device name
// (AUX, NUL, PRN, CON, COM1-9, LPT1-9, any case, with or without an extension).
// Anything else comes back unchanged.
std::u16string strip_extended_length_prefix(std::u16string_view path);

}  // namespace hub::platform
