#pragma once

#include <string>

namespace hub::platform {

// The system's message for an error code, trailing line break removed, followed by
// " (os error <code>)": for example "No such file or directory (os error 2)".
std::string describe_os_error(int code);

// The same for the calling thread's last error (errno on POSIX, GetLastError on Windows).
std::string describe_last_os_error();

}  // namespace hub::platform
