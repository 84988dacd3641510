#pragma once
// The freedesktop.org files that name a URL scheme's handler: the desktop entry and the
// user's mimeapps.list. Pure text work, so it is built and tested on every system.

#include <string>
#include <string_view>

namespace hub::platform {

// One argument of a desktop entry's Exec line, written as the value of the key: quoted
// when it holds a reserved character, with the escapes of a quoted argument and then of a
// string value, and "%" doubled so it is not read as a field code.
std::string quote_exec_argument(std::string_view argument);

// A desktop entry that starts `program` with the link as its one argument (%u) and
// declares it a handler of `scheme`.
std::string url_handler_desktop_entry(std::string_view program, std::string_view name, std::string_view scheme);

// `mimeapps` (a mimeapps.list, possibly empty) with `desktop_id` as the default
// application of x-scheme-handler/<scheme>. Every other line is kept as it was.
std::string mimeapps_with_default_handler(std::string_view mimeapps, std::string_view scheme,
                                          std::string_view desktop_id);

}  // namespace hub::platform
