#pragma once
// Makes the running program the current user's handler of a URL scheme, so that opening a
// link of that scheme starts it with the whole link as its one argument.
//
// Windows: the scheme's keys under HKEY_CURRENT_USER\Software\Classes. Elsewhere: a desktop
// entry under $XDG_DATA_HOME/applications and the user's default in
// $XDG_CONFIG_HOME/mimeapps.list (see desktop_entry.hpp).

#include <string>

#include "platform/os_error.hpp"

namespace hub::platform {

struct UrlSchemeHandler {
    std::string scheme;        // "mirecastle"
    std::string identifier;    // the application identifier, which names the registration
    std::string display_name;  // what the desktop shows for the handler
};

// Writes the registration for the running executable, overwriting what an earlier start
// wrote and leaving everything else alone. The first failure stops the writes and is
// returned; the program itself may drop it.
Status register_url_scheme_handler(const UrlSchemeHandler& handler);

}  // namespace hub::platform
