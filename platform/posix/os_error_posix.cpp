#include "platform/os_error.hpp"

#include <cerrno>
#include <cstring>

#include "os_error_text.hpp"

namespace hub::platform {

std::string describe_os_error(int code) {
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* message = strerror_r(code, buffer, sizeof buffer);
    return with_os_error_code(message ? message : "Unknown error", code);
}

std::string describe_last_os_error() { return describe_os_error(errno); }

Failure last_os_failure() { return os_failure(errno); }

}  // namespace hub::platform
