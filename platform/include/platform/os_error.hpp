#pragma once

#include <string>
#include <system_error>

namespace hub::platform {

// The system's message for an error code, trailing line break removed, followed by
// " (os error <code>)": for example "No such file or directory (os error 2)".
std::string describe_os_error(int code);

// The same for the calling thread's last error (errno on POSIX, GetLastError on Windows).
std::string describe_last_os_error();

// An error code described by its own category: a system error as above, a C library
// (errno) value by the C library's text, so that the two numbering schemes never mix where
// they differ (on Windows). Any other category's message stands alone.
std::string describe_error(const std::error_code& error);

}  // namespace hub::platform
