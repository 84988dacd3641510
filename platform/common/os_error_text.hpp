#pragma once
// How every system writes an error's text.

#include <string>

namespace hub::platform {

// "<message> (os error <code>)", the message's trailing line breaks and blanks removed.
std::string with_os_error_code(std::string message, int code);

}  // namespace hub::platform
